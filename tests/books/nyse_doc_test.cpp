// The NYSE book window's ".nys" file: every byte in its place, read back whole, and a damaged
// file refused as a whole with the window's defaults kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "books/NYSEDoc.h"
#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Spells out the expected file byte by byte, without calling the document's own serializer, so a
// store and a load that are wrong in the same way can't agree their way past these tests. Each
// call returns the builder, so a record reads left to right in file order.
struct Builder {
    Bytes b;
    Builder& u8(uint8_t v) { b.push_back(v); return *this; }
    Builder& i32(int32_t v) {
        // Going through unsigned makes negative values shift as plain bits, lowest byte first: -12
        // is 0xFFFFFFF4 and goes out as F4 FF FF FF.
        const auto u = static_cast<uint32_t>(v);
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(u >> s));
        return *this;
    }
    Builder& raw(std::initializer_list<uint8_t> v) { b.insert(b.end(), v); return *this; }
    Builder& text(const std::string& s) {   // short form: one length byte
        // The length must fit in this byte; a 256-byte string would get the prefix 0.
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// The default font in its 14 members, the face as code-page-932 bytes padded to 32.
void DefaultFontBytes(Builder& w) {
    w.u8(128).u8(2).i32(0);
    const std::initializer_list<uint8_t> face = {0x82, 0x6c, 0x82, 0x72, 0x20, 0x82, 0x6f, 0x83,
                                                 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4e};
    w.raw(face);
    // The face takes 15 bytes, so 17 zeros follow and the next member starts at a fixed offset
    // whatever the name's length.
    for (size_t i = face.size(); i < 32; ++i) w.u8(0);
    w.i32(-12).u8(0).i32(0).u8(3).u8(50).u8(1).u8(0).u8(0).i32(400).i32(0);
}

// The size is 97 bytes plus the symbol: 1 for the length, 60 for the font, 28 for seven colours
// and 8 for the last two integers. "USMSFT" therefore gives 103.
Bytes File(const std::string& symbol, uint32_t firstColor, int32_t linkId, int32_t onTop) {
    Builder w;
    w.text(symbol);
    DefaultFontBytes(w);
    w.i32(static_cast<int32_t>(firstColor));
    // The other six default level colours, red in the lowest byte.
    for (uint32_t c : {0xDFE1BFu, 0xDFBFBFu, 0xD2FFA6u, 0xA6D2D2u, 0x9F9FFFu, 0xC0C0C0u})
        w.i32(static_cast<int32_t>(c));
    w.i32(linkId).i32(onTop);
    return w.b;
}

class NyseDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory, which TearDown deletes whole.
        dir_ = std::filesystem::temp_directory_path() / ("kv_nyse_doc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    pf::MessageLoop loop_;
    // Answers every modal request with OK and keeps its text, so a test can check both how many
    // boxes came up and what they said.
    pf::ScopedModalResponder responder_{[this](pf::ModalRequest& r) {
        messages_.push_back(r.text);
        return pf::INT_PTR{pf::IDOK};
    }};
    std::vector<std::string> messages_;
    std::filesystem::path dir_;
};

TEST_F(NyseDocTest, FileHoldsEveryFieldInItsPlace) {
    CNYSEDoc fresh;
    // Pins the defaults: the empty symbol is a single 0 byte and link id -1 is four FF bytes.
    EXPECT_EQ(fresh.StoreToBytes(), File("", 0xC0C081u, -1, 0));

    CNYSEDoc doc;
    doc.SetSymbol("USMSFT");
    doc.SetLevelColor(0, 0x00123456u);
    // Four different bytes, so a wrong byte order would show; the file holds 0D 0C 0B 0A.
    doc.SetLinkId(0x0A0B0C0D);
    doc.SetAlwaysOnTop(1);
    const Bytes expected = File("USMSFT", 0x00123456u, 0x0A0B0C0D, 1);
    ASSERT_EQ(doc.StoreToBytes(), expected);

    CNYSEDoc back;
    ASSERT_TRUE(back.LoadFromBytes(expected));
    EXPECT_EQ(back.GetSymbol(), "USMSFT");
    EXPECT_EQ(back.GetLevelColor(0), 0x00123456u);
    EXPECT_EQ(back.GetLevelColor(6), 0xC0C0C0u);
    EXPECT_EQ(back.GetLinkId(), 0x0A0B0C0D);
    EXPECT_EQ(back.GetAlwaysOnTop(), 1);
    EXPECT_EQ(back.GetLogFont().faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(back.GetLogFont().height, -12);
    EXPECT_EQ(back.StoreToBytes(), expected);
}

TEST_F(NyseDocTest, EveryTruncationAndTrailingDataIsRefusedAndChangesNothing) {
    // Symbol, first colour, link id and on-top flag all differ from the document's, so even a
    // partly applied load would show in the final comparison.
    const Bytes full = File("USIBM", 0x11u, 5, 1);
    CNYSEDoc doc;
    doc.SetSymbol("KEEP");
    const Bytes before = doc.StoreToBytes();
    for (size_t n = 0; n < full.size(); ++n) {
        // Declared inside the loop so that a message left by an earlier length can't satisfy the
        // check.
        std::string err;
        ASSERT_FALSE(doc.LoadFromBytes(Bytes(full.begin(), full.begin() + static_cast<long>(n)), &err)) << n;
        EXPECT_FALSE(err.empty());
    }
    Bytes trailing = full;
    trailing.push_back(0);
    EXPECT_FALSE(doc.LoadFromBytes(trailing));
    // One comparison covers all the refused loads, since they ran on the same document.
    EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(NyseDocTest, OpenKeepsThePathOrFallsBackToDefaultsWithAMessage) {
    const std::string good = (dir_ / "NYSE1.nys").string();
    const std::string bad = (dir_ / "NYSE2.nys").string();
    const Bytes full = File("USMSFT", 0x11u, 5, 1);
    ASSERT_TRUE(pf::WriteFileAtomic(good, full));
    // Only the last integer is cut short; everything before it is still readable.
    ASSERT_TRUE(pf::WriteFileAtomic(bad, Bytes(full.begin(), full.end() - 2)));

    CNYSEDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(good));
    EXPECT_EQ(opened.GetFilePath(), good);
    EXPECT_EQ(opened.GetSymbol(), "USMSFT");
    EXPECT_TRUE(messages_.empty());

    CNYSEDoc refused;
    // A symbol set beforehand tells a reset from a document left alone: unlike LoadFromBytes, a
    // failed open doesn't keep the old contents.
    refused.SetSymbol("OLD");
    // Whether the window then opens as a new one is the window's choice; the document holds
    // nothing of the file.
    refused.OnOpenDocument(bad);
    EXPECT_EQ(refused.StoreToBytes(), CNYSEDoc().StoreToBytes());
    EXPECT_EQ(refused.GetFilePath(), "");
    // Stops here on a wrong count, because the next line indexes the first message.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("NYSE2.nys"), std::string::npos) << messages_[0];

    // Written through a rename: the file reads back as the document's bytes.
    ASSERT_TRUE(opened.WriteToFile(bad));
    CNYSEDoc again;
    ASSERT_TRUE(again.OnOpenDocument(bad));
    EXPECT_EQ(again.StoreToBytes(), full);
}

}  // namespace
