// The book windows' document file: its bytes against a hand-built file, a round trip, a damaged
// file refused as a whole, and the names and files of the windows that write it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/base/File.h"
#include "res/ResourceIds.h"
#include "tests/books/arca_fixture.h"

namespace booktest {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as empty, so a missing file fails the byte comparison in the
// caller instead of throwing.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01, and -12 as F4
// FF FF FF.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Built from the layout, not from the code: symbol, LOGFONT, seven colours, link id, always on top.
Bytes HandBuilt(const std::string& symbol, int32_t linkId, int32_t onTop, uint32_t firstColor) {
    Bytes b;
    // The length takes one byte, so a symbol passed here must not exceed 255 characters.
    // Everything after the symbol has a fixed size: the file is 97 bytes with an empty symbol and
    // 103 with USMSFT.
    b.push_back(static_cast<uint8_t>(symbol.size()));
    b.insert(b.end(), symbol.begin(), symbol.end());
    b.push_back(128);   // charset
    b.push_back(2);     // clip precision
    Put32(b, 0);        // escapement
    // "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
    const uint8_t face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    // The 15 name bytes leave 17 zeros. The field keeps its full width whatever the name, or every
    // later field would shift.
    Bytes faceField(32, 0);
    std::copy(std::begin(face), std::end(face), faceField.begin());
    b.insert(b.end(), faceField.begin(), faceField.end());
    Put32(b, static_cast<uint32_t>(-12));   // height
    b.push_back(0);                         // italic
    Put32(b, 0);                            // orientation
    b.push_back(3);                         // out precision
    b.push_back(0x32);                      // pitch and family
    b.push_back(1);                         // quality
    b.push_back(0);                         // strike-out
    b.push_back(0);                         // underline
    Put32(b, 400);                          // weight
    Put32(b, 0);                            // width
    // Only the first colour is a parameter; the other six stay at the values a new document
    // writes, so a test can change level 0 alone.
    const uint32_t colors[7] = {firstColor, 0x00DFE1BF, 0x00DFBFBF, 0x00D2FFA6, 0x00A6D2D2, 0x009F9FFF, 0x00C0C0C0};
    for (uint32_t c : colors) Put32(b, c);
    Put32(b, static_cast<uint32_t>(linkId));
    Put32(b, static_cast<uint32_t>(onTop));
    return b;
}

TEST(EcnBookDocTest, BytesOfTheLayoutAndARoundTrip) {
    CARCADoc doc;
    EXPECT_EQ(doc.StoreToBytes(), HandBuilt("", -1, 0, 0x00C0C081)) << "a new document";

    // Each value set here differs from the one a new document writes, so a setter that did nothing
    // would show in the bytes.
    doc.SetSymbol("USMSFT");
    doc.SetLinkId(0x01020304);
    doc.SetAlwaysOnTop(1);
    doc.SetLevelColor(0, 0x00112233);
    const Bytes bytes = HandBuilt("USMSFT", 0x01020304, 1, 0x00112233);
    EXPECT_EQ(doc.StoreToBytes(), bytes);

    // The bytes are loaded into the other document class, which must read the same layout and
    // write it back unchanged.
    CECNBooksISLDViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    EXPECT_EQ(back.StoreToBytes(), bytes);
    EXPECT_EQ(back.GetSymbol(), "USMSFT");
    EXPECT_EQ(back.GetLogFont().faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(back.GetLevelColor(0), 0x00112233u);
    EXPECT_EQ(back.GetLinkId(), 0x01020304);
}

TEST(EcnBookDocTest, ADamagedFileIsRefusedAndChangesNothing) {
    const Bytes good = HandBuilt("USMSFT", 7, 0, 0x00C0C081);
    std::vector<std::pair<const char*, Bytes>> bad = {
        {"empty", {}},
        {"cut in the face", Bytes(good.begin(), good.begin() + 20)},
        {"cut before always on top", Bytes(good.begin(), good.end() - 1)},
        {"a byte left over", good},
        {"symbol length past the end", Bytes{0x40, 'U', 'S'}},
    };
    // Index 3 is the "a byte left over" case; the index must follow if cases are added or moved
    // before it.
    bad[3].second.push_back(0);
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        CARCADoc doc;
        // A value set beforehand shows whether a failed load touched the document: in the later
        // cuts the stored symbol is intact and readable, yet must not replace this one.
        doc.SetSymbol("KEEP");
        std::string why;
        EXPECT_FALSE(doc.LoadFromBytes(bytes, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(doc.GetSymbol(), "KEEP");
    }
}

class ArcaDocWindowTest : public BookWindowTest {};

TEST_F(ArcaDocWindowTest, WindowsAreNamedBySlotAndWriteTheirFileWhenTheyOpen) {
    CARCA* a = OpenArca();
    CARCA* b = OpenArca();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetWindowName(), "ARCA1");
    EXPECT_EQ(b->GetWindowName(), "ARCA2");
    // Slots count from 0 and window names from 1, so slot 1 holds ARCA2.
    EXPECT_EQ(GetWindowRegistry(WindowKind::ARCA).GetName(1), "ARCA2");
    ASSERT_TRUE(fs::exists(dir_ / "data" / "ARCA2.arc"));
    // The window's identity is stored as its link id.
    EXPECT_EQ(ReadAll(dir_ / "data" / "ARCA2.arc"), HandBuilt("", b->GetBookDoc()->GetLinkId(), 0, 0x00C0C081));
    // -1 is what a new document stores, so any other value shows that opening the window gave it
    // an identity.
    EXPECT_NE(b->GetBookDoc()->GetLinkId(), -1);

    // A file of the name of a window now closed reopens under its own name and its symbol.
    Close(a);
    loop_.PumpPending();
    const fs::path saved = dir_ / "data" / "Mine.arc";
    ASSERT_TRUE(pf::WriteFileAtomic(saved.string(), HandBuilt("USIBM", -1, 0, 0x00C0C081)));
    // Empties the queue of earlier requests, so the check below sees only what opening the file
    // sends.
    test_support::DrainMainQueue();
    CARCA* c = OpenFile<CARCA>(WindowKind::ARCA, saved.string());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWindowName(), "Mine");
    EXPECT_EQ(c->GetSymbol(), "USIBM");
    EXPECT_EQ(c->SymbolEntry().GetWindowText(), "IBM");
    // Opening a file with a stored symbol subscribes to it without any typing.
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,4,1,USIBM")});
    EXPECT_TRUE(c->IsSnapshotAwaited());
}

TEST_F(ArcaDocWindowTest, ATruncatedFileIsReportedAndTheWindowStartsFromDefaults) {
    // Symbol, always on top and first colour all differ from the defaults, so any value kept from
    // the refused file would show below.
    const Bytes good = HandBuilt("USIBM", -1, 1, 0x00112233);
    const fs::path path = dir_ / "data" / "ARCA5.arc";
    // Three bytes off the end leave one byte of the last field; everything before it, symbol and
    // colours included, is still whole.
    ASSERT_TRUE(pf::WriteFileAtomic(path.string(), Bytes(good.begin(), good.end() - 3)));
    test_support::DrainMainQueue();
    OpenWindowFile("ARCA", path.string());
    loop_.PumpPending();
    // Looked up by slot because OpenFile matches on the document's path, while this window is
    // expected as a new one, named ARCA1 and not ARCA5.
    CARCA* v = InSlot<CARCA>(WindowKind::ARCA, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSymbol(), "");
    EXPECT_EQ(v->GetBookDoc()->GetLevelColor(0), CBookListCtrl::kDefaultLevelColors[0]);
    EXPECT_EQ(v->GetAlwaysOnTop(), 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "nothing subscribed";
    EXPECT_FALSE(Boxes().empty()) << "the refusal is reported";
    EXPECT_EQ(v->GetWindowName(), "ARCA1") << "a new window";
    EXPECT_EQ(ReadAll(path).size(), good.size() - 3) << "the refused file is left as it was";
}

TEST_F(ArcaDocWindowTest, FontColoursAndAlwaysOnTopGoToTheDocument) {
    CARCA* v = OpenArca();
    ASSERT_NE(v, nullptr);
    // An MDI child keeps only the value.
    v->OnAlwaysOnTop();
    EXPECT_EQ(v->GetAlwaysOnTop(), 1);
    EXPECT_EQ(v->GetBookDoc()->GetAlwaysOnTop(), 1);

    // The old responder is ended first; assignment alone would construct the new one while the old
    // still existed.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::Font && r.font != nullptr) {
            r.font->font.faceName = "Arial";
            r.font->font.height = -20;
            return pf::IDOK;
        }
        return pf::ModalDefaultResult(r);
    });
    v->OnFont();
    EXPECT_EQ(v->GetBookDoc()->GetLogFont().faceName, "Arial");
    EXPECT_EQ(v->GetBookDoc()->GetLogFont().height, -20);
}

TEST_F(ArcaDocWindowTest, ContextMenuCommandsAreEnabledAndRouted) {
    CARCA* v = OpenArca();
    ASSERT_NE(v, nullptr);
    struct Case {
        pf::UINT id;
        bool enabled;
    };
    // Always on top only with floating frames; these are MDI children.
    for (const Case c : {Case{ID_ARCA_FONT, true}, Case{ID_ARCA_COLORS, true}, Case{ID_ARCA_ALWAYS_ON_TOP, false}}) {
        pf::CmdUI ui(c.id);
        ui.DoUpdate(v, true);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    }
    // Stays 0 if no dialog is requested, so the final check also fails when the command reaches no
    // handler.
    uint32_t dialog = 0;
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::Dialog) dialog = r.templateId;
        return pf::ModalDefaultResult(r);
    });
    // SendMessage returns only after the command is handled, so the template id is already
    // recorded at the next line.
    v->SendMessage(pf::WM_COMMAND, ID_ARCA_COLORS, 0);
    EXPECT_EQ(dialog, IDD_ECN_COLOR);
}

}  // namespace
}  // namespace booktest
