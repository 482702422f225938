// What the data windows share in the base: the symbol as the entry shows it, the archived
// font's face field, and the all-or-nothing open of a window document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

TEST(DataWindowTest, SymbolDisplayForms) {
    const struct {
        const char* key;
        const char* shown;
        const char* linked;
    } cases[] = {
        {"USMSFT", "MSFT", "MSFT"}, {"FRABC", "FR:ABC", "ABC"}, {"US", "US", "US"},
        {"X", "X", "X"},            {"", "", ""},              {"USA", "A", "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFormViewUpdateWnd::DisplaySymbol(c.key), c.shown) << c.key;
        EXPECT_EQ(CFormViewUpdateWnd::DisplayLinkedSymbol(c.key), c.linked) << c.key;
    }
}

TEST(DataWindowTest, AFaceTooLongForItsFieldIsCutAtACharacterBoundary) {
    pf::LogFont lf = DefaultDataWindowFont();
    // 20 two-byte characters: 40 bytes, more than the 31 the field holds before its terminator.
    lf.faceName.clear();
    for (int i = 0; i < 20; ++i) lf.faceName += "ゴ";
    pf::Archive out = pf::Archive::ForStoring();
    StoreDocFont(out, lf);
    const std::vector<uint8_t> bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), 1u + 1u + 4u + 32u + 4u + 1u + 4u + 5u + 4u + 4u);
    // Face bytes 6..37: 15 whole characters (30 bytes), then zeros.
    for (size_t i = 6 + 30; i < 6 + 32; ++i) EXPECT_EQ(bytes[i], 0) << i;

    pf::Archive in = pf::Archive::ForLoading(bytes);
    pf::LogFont back;
    LoadDocFont(in, back);
    EXPECT_TRUE(in.AtEnd());
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += "ゴ";
    EXPECT_EQ(back.faceName, fifteen);
    EXPECT_EQ(back.height, lf.height);
    EXPECT_EQ(back.weight, lf.weight);
    EXPECT_EQ(back.pitchAndFamily, lf.pitchAndFamily);
}

// A document of one int32; anything else is refused.
class IntDoc : public CDataWindowDoc {
public:
    int32_t value = 5;
    void DeleteContents() override { value = 5; }
    std::vector<uint8_t> StoreToBytes() const override {
        pf::Archive ar = pf::Archive::ForStoring();
        ar << value;
        return ar.Bytes();
    }
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) override {
        if (bytes.size() != 4) {
            if (error != nullptr) *error = "not an int";
            return false;
        }
        pf::Archive ar = pf::Archive::ForLoading(bytes);
        ar >> value;
        return true;
    }
};

TEST(DataWindowTest, OpenTakesAWholeFileOrStartsFromDefaults) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kv_dwdoc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    pf::MessageLoop loop;   // the refusal's message box is answered on this thread
    int reports = 0;
    pf::ScopedModalResponder responder([&](pf::ModalRequest& r) {
        ++reports;
        return pf::ModalDefaultResult(r);
    });
    IntDoc good;
    good.value = 42;
    ASSERT_TRUE(good.WriteToFile((dir / "good").string()));
    ASSERT_TRUE(pf::WriteFileAtomic((dir / "bad").string(), std::vector<uint8_t>{1, 2}));

    for (const bool defaultsWhenRefused : {false, true}) {
        IntDoc doc;
        doc.SetStartsFromDefaultsWhenRefused(defaultsWhenRefused);
        EXPECT_TRUE(doc.OnOpenDocument((dir / "good").string()));
        EXPECT_EQ(doc.value, 42);
        EXPECT_EQ(doc.GetFilePath(), (dir / "good").string());
        EXPECT_TRUE(doc.TookOpenedFile());

        reports = 0;
        EXPECT_EQ(doc.OnOpenDocument((dir / "bad").string()), defaultsWhenRefused);
        EXPECT_EQ(doc.value, 5);
        EXPECT_EQ(doc.GetFilePath(), "");
        EXPECT_EQ(doc.m_strLastError, "not an int");
        EXPECT_EQ(reports, 1);
        // Opened from the defaults, the window does not stand for the refused file.
        EXPECT_FALSE(doc.TookOpenedFile());

        EXPECT_EQ(doc.OnOpenDocument((dir / "missing").string()), defaultsWhenRefused);
        EXPECT_EQ(doc.GetFilePath(), "");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
