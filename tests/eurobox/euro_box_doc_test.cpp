// The European box documents: their bytes against hand-built files, the round trip, refusals
// and the window name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "eurobox/EuroBoxDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/ArchiveBytes.h"

namespace {

// The default list font as the file holds it: members in the order of their names.
void DefaultFont(ArchiveBytes& b) {
    // The font is written field by field, so no compiler padding gets into the expected bytes.
    b.u8(128).u8(2).i32(0);
    const char face[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    // The face has 15 bytes, and resize pads it with 17 zeros to the fixed 32-byte field. sizeof
    // also counts the literal's terminator, hence the minus one.
    std::string field(face, sizeof face - 1);
    field.resize(32, '\0');
    b.raw(field.data(), field.size());
    // The font comes to 60 bytes: 6 before the face, 32 for it and these 22.
    b.i32(-12).u8(0).i32(0).u8(3).u8(50).u8(1).u8(0).u8(0).i32(400).i32(0);
}

// Spells the layout out without using StoreToBytes, so a change to the writer's field order,
// widths or defaults shows up as a byte mismatch. With an empty symbol it is the file of an
// untouched document.
std::vector<uint8_t> DefaultFile(bool xetra, const std::string& symbol = "") {
    ArchiveBytes b;
    b.str(symbol).str("Null").i32(0).f64(0.01);
    b.f64(0.05).f64(-0.05).f64(0.01).f64(-0.01);
    b.str(xetra ? "XTRA" : "ENXT").i32(100).i32(1).f64(0.01).u8('D').i32(0).i32(1);
    DefaultFont(b);
    b.i32(0);                 // order pane hidden
    // This int pushes every later field back by four bytes, so a document has to know its format
    // before it loads.
    if (xetra) b.i32(0);      // the Xetra file's extra pane int
    b.i32(0).i32(0);          // quote pane, book
    b.i32(-1);                // link id
    b.str("ANY").str("LMT").i32(0).i32(0).i32(0);
    const int widths[] = {0, 60, 60, 60, 95};
    // Bid and ask values alternate, here as five pairs of widths and below as fifty pairs of
    // column order. The offsets in the damage test count on 5 * 8 and 50 * 8 bytes.
    for (int w : widths) b.i32(w).i32(w);
    for (int i = 0; i < 50; ++i) b.i32(i).i32(i);
    b.i32(3).str("FR");
    const uint32_t colours[] = {0xC0C081, 0xDFE1BF, 0xDFBFBF, 0xD2FFA6, 0xA6D2D2};
    // Red sits in the low byte: 0xC0C081 is read back by a later test as RGB(129, 192, 192).
    for (uint32_t c : colours) b.i32(static_cast<int32_t>(c));
    b.i32(1).i32(0);
    return b.v;
}

TEST(EuroBoxDocTest, DefaultDocumentsWriteTheHandBuiltFiles) {
    CEuronextDoc euronext;
    CStockBoxXetraViewDoc xetra;
    EXPECT_EQ(euronext.StoreToBytes(), DefaultFile(false));
    EXPECT_EQ(xetra.StoreToBytes(), DefaultFile(true));
    // The Xetra file is four bytes longer: one more int among the pane switches.
    EXPECT_EQ(xetra.StoreToBytes().size(), euronext.StoreToBytes().size() + 4);
}

// The checks on single fields are needed beside the byte comparison, because two fields swapped in
// both reader and writer would still give the same bytes back.
TEST(EuroBoxDocTest, ReadsHandBuiltFilesAndWritesThemBackByteForByte) {
    for (const bool xetra : {false, true}) {
        SCOPED_TRACE(xetra ? "Xetra" : "Euronext");
        std::vector<uint8_t> file = DefaultFile(xetra, xetra ? "DESAP" : "FRXYZ");
        CEuroBoxDoc doc(xetra ? EuroBoxDocFormat::Xetra : EuroBoxDocFormat::Euronext);
        std::string error;
        ASSERT_TRUE(doc.LoadFromBytes(file, &error)) << error;
        EXPECT_EQ(doc.GetSymbol(), xetra ? "DESAP" : "FRXYZ");
        EXPECT_EQ(doc.listFont.faceName, "ＭＳ Ｐゴシック");
        EXPECT_EQ(doc.listFont.height, -12);
        EXPECT_EQ(doc.GetLevelColor(0), pf::RGB(129, 192, 192));
        EXPECT_EQ(doc.StoreToBytes(), file);
    }
}

TEST(EuroBoxDocTest, ChangedSettingsSurviveARoundTripInBothTwins) {
    for (const auto format : {EuroBoxDocFormat::Euronext, EuroBoxDocFormat::Xetra}) {
        CEuroBoxDoc doc(format);
        doc.SetSymbol("NLABC");
        doc.SetCountry("NL");
        // The Euronext layout has no place for this value, so it stays 0 there; a 1 would be lost
        // on the way.
        doc.xetraPaneInt = format == EuroBoxDocFormat::Xetra ? 1 : 0;
        doc.quotePaneHidden = 1;
        doc.bidColumnWidths[2] = 77;
        // Entries 0 and 3 trade places, which keeps each column in the order exactly once. A
        // repeated entry would make the load fail.
        doc.askColumnOrder[0] = 3;
        doc.askColumnOrder[3] = 0;
        doc.SetLevelColor(4, pf::RGB(1, 2, 3));
        doc.timeInForce = 'I';
        doc.SetLinkId(42);
        // A fresh document is used, so the changed values can only have come from the bytes.
        CEuroBoxDoc back(format);
        ASSERT_TRUE(back.LoadFromBytes(doc.StoreToBytes()));
        EXPECT_EQ(back.StoreToBytes(), doc.StoreToBytes());
        EXPECT_EQ(back.quotePaneHidden, 1);
        EXPECT_EQ(back.askColumnOrder[3], 0);
        EXPECT_EQ(back.GetLinkId(), 42);
        EXPECT_EQ(back.timeInForce, 'I');
    }
}

// A damaged file is refused whole: the document keeps what it had.
TEST(EuroBoxDocTest, DamagedFilesAreRefusedWhole) {
    const std::vector<uint8_t> good = DefaultFile(false, "FRXYZ");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The last int is left with three of its four bytes.
    cases.push_back({"truncated by one byte", {good.begin(), good.end() - 1}});
    cases.push_back({"truncated in the font", {good.begin(), good.begin() + 80}});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"a byte after the last field", longer});
    // The always-on-top switch: after the font, three pane ints, link id, "ANY", "LMT" and two
    // spare ints.
    std::vector<uint8_t> badFlag = good;
    // Counted from the end, so the symbol's length does not matter: 475 bytes follow the switch,
    // and its own 4 make it start 479 bytes before the end. "FR" counts as 3 because of its length
    // byte.
    const size_t aot = good.size() - (4 * 2 + 4 * 5 + 3 + 4 + 50 * 8 + 5 * 8) - 4;
    badFlag[aot] = 2;
    cases.push_back({"an always-on-top switch of 2", badFlag});
    std::vector<uint8_t> repeated = good;
    // The column order starts 435 bytes before the end. Each pair takes 8 bytes, so order + 8 is
    // the low byte of the second bid entry, which held 1.
    const size_t order = good.size() - (4 * 2 + 4 * 5 + 3 + 4 + 50 * 8);
    repeated[order + 8] = 0;   // bid order entry 1 becomes 0 again
    cases.push_back({"a column order with a repeated entry", repeated});
    // The Euronext reader over a Xetra file: four bytes too many.
    cases.push_back({"a Xetra file", DefaultFile(true, "FRXYZ")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEuronextDoc doc;
        // This symbol differs from the one in the damaged files. The symbol is the first field, so
        // a loader that stored fields while reading would already have overwritten it when it met
        // the damage.
        doc.SetSymbol("BEKEEP");
        std::string error;
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(doc.GetSymbol(), "BEKEEP");
    }
    // The untouched file is read.
    CEuronextDoc doc;
    // Shows that the refusals come from the damage and not from the base file.
    EXPECT_TRUE(doc.LoadFromBytes(good));
}

// Gives each test a private folder as its working directory, with window registries tied to an ini
// file inside it, so names and documents from elsewhere cannot disturb the numbering.
class EuroBoxNamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        // The process id keeps test programs running at the same time out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("kv_eurobox_naming_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::current_path(dir_);
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
    }
    void TearDown() override {
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        std::error_code ec;
        // The folder is left before it is removed, as some systems refuse to delete the current
        // directory. The error_code overloads keep a failed cleanup from throwing.
        std::filesystem::current_path(oldDir_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path oldDir_, dir_;
};

TEST_F(EuroBoxNamingTest, NewWindowInSlotOneBetweenEuronext1AndEuronext3IsEuronext2) {
    CFormViewUpdateWnd first, fresh, third;
    ASSERT_TRUE(first.RegisterInKind(WindowKind::Euronext));
    ASSERT_TRUE(fresh.RegisterInKind(WindowKind::Euronext));
    ASSERT_TRUE(third.RegisterInKind(WindowKind::Euronext));
    // Slots count from 0 while the names count from 1, so the free slot 1 lies between Euronext1
    // in slot 0 and Euronext3 in slot 2.
    ASSERT_EQ(fresh.GetRegistrySlot(), 1);
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Euronext);
    reg.SetName(0, "Euronext1");
    reg.SetName(2, "Euronext3");

    CEuronextDoc doc;
    EXPECT_EQ(fresh.NameWindowDocument(doc, doc.KindName(), doc.Extension()), "Euronext2");
    EXPECT_EQ(doc.GetPathName(), doc.DocumentPath(2));
    ASSERT_TRUE(fresh.WriteWindowDocument(doc));
    std::ifstream in(dir_ / "data" / "Euronext2.eur", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Taking a name and a path must leave the content alone: the file still equals the default
    // document.
    EXPECT_EQ(bytes, DefaultFile(false));

    // A Xetra window names itself in its own registry: Xetra1 is free there.
    CFormViewUpdateWnd xetraWindow;
    ASSERT_TRUE(xetraWindow.RegisterInKind(WindowKind::Xetra));
    CStockBoxXetraViewDoc xdoc;
    EXPECT_EQ(xetraWindow.NameWindowDocument(xdoc, xdoc.KindName(), xdoc.Extension()), "Xetra1");
    EXPECT_EQ(xdoc.GetPathName(), xdoc.DocumentPath(1));
}

}  // namespace
