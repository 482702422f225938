// The futures order box document against bytes written out by hand, its refusals, the fields
// it lends the panes, and its file name and first write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "futures/StockBoxFuturesViewDoc.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Bytes = ArchiveBytes;

// "ＭＳ Ｐゴシック" in code page 932.
const std::vector<uint8_t> kGothic = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                      0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};

// Makes the fixed 32-byte face field: the name, its terminator, then the fill. The name may have
// at most 31 bytes, or the resize would cut off the terminator. The 15 bytes of kGothic leave 16
// bytes of fill.
std::vector<uint8_t> Face(const std::vector<uint8_t>& name, uint8_t fill = 0) {
    std::vector<uint8_t> f = name;
    f.push_back(0);
    f.resize(32, fill);
    return f;
}

// The parts of a font that the tests vary; PutFont writes the rest as constants.
struct FontBytes {
    std::vector<uint8_t> face = Face(kGothic);
    int32_t height = -12;
    int32_t weight = 400;
    uint8_t italic = 0;
};

// One font takes 60 bytes: 6 before the face, 32 for the face, and 22 from the height to the
// width.
void PutFont(Bytes& b, const FontBytes& f) {
    // character set, clip precision, escapement, face, height, italic, orientation, output
    // precision, pitch and family, quality, strike-out, underline, weight, width
    b.u8(128).u8(2).i32(0).raw(f.face).i32(f.height).u8(f.italic).i32(0).u8(3).u8(50).u8(1).u8(0).u8(0);
    b.i32(f.weight).i32(0);
}

// Every value the file holds, in file order, at the values of a new box unless changed.
struct Fields {
    std::vector<uint8_t> symbol;   // code page 932
    FontBytes timeOfSaleFont, bookFont, level1Font;
    int32_t linkId = -1, alwaysOnTop = 0;
    // The flags and the widths list the same five columns in different orders: index 2 is Price
    // here but Time in the widths.
    std::array<int32_t, 5> shown{1, 0, 1, 1, 1};   // Exchange, Mmid, Price, Time, Volume
    std::array<int32_t, 5> widths{72, 48, 60, 50, 58};   // Price, Volume, Time, Mmid, Exchange
    std::array<int32_t, 50> order{};
    std::array<int32_t, 8> sizes{300, 170, 140, 120, 140, 120, 100, 120};
    int32_t printFilter = 1, defaultQuantity = 1, quantityStep = 1;
    // Prefix and text sit in one vector so that a damaged case can write a prefix that doesn't
    // match the bytes behind it.
    std::vector<uint8_t> orderTypeField = {3, 'L', 'M', 'T'};   // the prefix and the bytes
    uint8_t tif = 'D';
    std::array<int32_t, 3> tail{1, 0, 1};   // useDefaultQuantity, quantityFromPosition, timeAndSalesEnabled

    Fields() {
        // The column order of a new box is the identity, 0 to 49.
        for (int i = 0; i < 50; ++i) order[static_cast<size_t>(i)] = i;
    }
    // Sets a prefix that matches the text. It is a single byte, which suits the short texts used
    // here.
    void OrderType(const std::string& t) {
        orderTypeField = {static_cast<uint8_t>(t.size())};
        orderTypeField.insert(orderTypeField.end(), t.begin(), t.end());
    }

    // With an empty symbol and a three-letter order type the offsets are: symbol length 0, fonts 1
    // to 180, link and on-top 181, shown flags 189, widths 209, column order 229, sizes 429,
    // filter and quantities 461, order type 473, time in force 477, last flags 478 to 489. A
    // longer symbol moves everything behind it.
    std::vector<uint8_t> Build() const {
        Bytes b;
        b.u8(static_cast<uint8_t>(symbol.size())).raw(symbol);
        PutFont(b, timeOfSaleFont);
        PutFont(b, bookFont);
        PutFont(b, level1Font);
        b.i32(linkId).i32(alwaysOnTop);
        for (int32_t v : shown) b.i32(v);
        for (int32_t v : widths) b.i32(v);
        for (int32_t v : order) b.i32(v);
        for (int32_t v : sizes) b.i32(v);
        b.i32(printFilter).i32(defaultQuantity).i32(quantityStep);
        b.raw(orderTypeField);
        b.u8(tif);
        for (int32_t v : tail) b.i32(v);
        return b.v;
    }
};

std::vector<uint8_t> Ascii(const std::string& s) { return {s.begin(), s.end()}; }

// Pins the file layout from both sides: the bytes a new document stores must equal those built by
// hand, and loading them must give the same document again. Changing a default or adding a field
// breaks this test.
TEST(FuturesBoxDoc, NewBoxWritesTheHandBuilt490Bytes) {
    const CStockBoxFuturesViewDoc doc;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    ASSERT_EQ(bytes.size(), 490u);
    EXPECT_EQ(bytes, Fields().Build());
    EXPECT_EQ(bytes[0], 0);   // the symbol's one-byte length

    CStockBoxFuturesViewDoc back;
    // Set beforehand so that the empty symbol expected below can come only from the load, not from
    // a member left untouched.
    back.SetSymbol("USESZ6");
    std::string err;
    ASSERT_TRUE(back.LoadFromBytes(bytes, &err)) << err;
    EXPECT_EQ(back.GetSymbol(), "");
    // The file holds the face name in code page 932, so this checks the conversion on reading; the
    // last comparison of the test checks the way back.
    EXPECT_EQ(back.GetBookFont().faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(back.defaultOrderType, "LMT");
    EXPECT_EQ(back.defaultTif, 'D');
    EXPECT_EQ(back.StoreToBytes(), bytes);
}

// The widths and the pane sizes are all distinct, so two members exchanged in the load show up
// here. A swap made in both load and store would pass a plain round trip.
TEST(FuturesBoxDoc, EveryFieldLandsInItsMemberAndRoundTrips) {
    Fields f;
    f.symbol = Ascii("US\\ZBH7");
    f.timeOfSaleFont.height = -15;
    f.bookFont.weight = 700;
    f.level1Font.italic = 1;
    // Four different bytes, so a wrong byte order would show.
    f.linkId = 0x12345678;
    f.alwaysOnTop = 1;
    f.shown = {0, 1, 0, 1, 0};
    f.widths = {61, 52, 63, 34, 25};
    // A swap keeps the order a permutation of 0 to 49, which loading requires.
    std::swap(f.order[0], f.order[4]);
    f.sizes = {310, 171, 102, 123, 104, 125, 106, 127};
    f.printFilter = 500;
    f.defaultQuantity = 10;
    f.quantityStep = 5;
    f.OrderType("STL");
    f.tif = 'I';
    f.tail = {0, 1, 0};
    const std::vector<uint8_t> file = f.Build();
    // The seven characters of the symbol are the whole difference; "STL" is as long as the default
    // "LMT".
    ASSERT_EQ(file.size(), 490u + 7);

    CStockBoxFuturesViewDoc doc;
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file, &err)) << err;
    EXPECT_EQ(doc.GetSymbol(), "US\\ZBH7");
    EXPECT_EQ(doc.GetTimeOfSaleFont().height, -15);
    EXPECT_EQ(doc.GetBookFont().weight, 700);
    EXPECT_EQ(doc.GetLevel1Font().italic, 1);
    EXPECT_EQ(doc.GetLinkId(), 0x12345678);
    EXPECT_EQ(doc.alwaysOnTop, 1);
    // Members are listed in the file's order of the flags, so that they compare directly with the
    // array written.
    EXPECT_EQ((std::array<int32_t, 5>{doc.showExchange, doc.showMmid, doc.showPrice, doc.showTime, doc.showVolume}),
              f.shown);
    EXPECT_EQ(doc.timeOfSaleColumnWidth, f.widths);
    EXPECT_EQ(doc.columnOrder, f.order);
    EXPECT_EQ((std::array<int32_t, 8>{doc.boxWidth, doc.boxHeight, doc.bidPaneWidth, doc.bidPaneHeight,
                                      doc.askPaneWidth, doc.askPaneHeight, doc.timeOfSalePaneWidth,
                                      doc.timeOfSalePaneHeight}),
              f.sizes);
    // The value the file builder calls printFilter is held in priceFilterStep.
    EXPECT_EQ(doc.priceFilterStep, 500);
    EXPECT_EQ(doc.defaultQuantity, 10);
    EXPECT_EQ(doc.quantityStep, 5);
    EXPECT_EQ(doc.defaultOrderType, "STL");
    EXPECT_EQ(doc.defaultTif, 'I');
    EXPECT_EQ((std::array<int32_t, 3>{doc.useDefaultQuantity, doc.quantityFromPosition, doc.timeAndSalesEnabled}),
              f.tail);
    EXPECT_EQ(doc.StoreToBytes(), file);

    // Clearing must bring back the default of every stored field, checked against the same bytes
    // as a new box.
    doc.DeleteContents();
    EXPECT_EQ(doc.StoreToBytes(), Fields().Build());
}

// The name ends at its first zero, and storing pads with zeros. The 26 fill bytes behind "Arial"
// and its terminator are therefore the one place where a stored file may differ from the file
// loaded.
TEST(FuturesBoxDoc, FaceBytesBehindTheTerminatorAreWrittenAsZeros) {
    Fields f;
    f.bookFont.face = Face(Ascii("Arial"), 0xCC);   // leftover memory behind "Arial"
    CStockBoxFuturesViewDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes(f.Build()));
    EXPECT_EQ(doc.GetBookFont().faceName, "Arial");
    Fields clean = f;
    clean.bookFont.face = Face(Ascii("Arial"));
    EXPECT_EQ(doc.StoreToBytes(), clean.Build());
}

// Each case starts from a valid file and damages it in one way. A refused load must return false,
// give a reason and leave the document at the values it had.
TEST(FuturesBoxDoc, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> good = Fields().Build();
    // The cuts fall at an empty file, after the symbol length, after the first font, inside a
    // column order entry, before the last letter of the order type, before the time in force, and
    // one byte short of the end.
    for (size_t n : {size_t{0}, size_t{1}, size_t{61}, size_t{300}, size_t{476}, size_t{477}, size_t{489}})
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))});
    // The load must use up the input exactly, so a file with surplus bytes is refused even though
    // all its fields are good.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"a byte after the last field", longer});
    // Every change is applied to fresh default fields, so damage from one case doesn't reach the
    // next.
    auto with = [&](const char* what, auto change) {
        Fields f;
        change(f);
        cases.push_back({what, f.Build()});
    };
    with("symbol of 64 characters", [](Fields& f) { f.symbol = std::vector<uint8_t>(64, 'E'); });
    with("control character in the symbol", [](Fields& f) { f.symbol = Ascii("US\nES"); });
    // 0x82 is the first half of a two-byte character in code page 932, and the symbol ends before
    // the second half.
    with("symbol not in code page 932", [](Fields& f) { f.symbol = {'U', 'S', 0x82}; });
    with("order type of 11 characters", [](Fields& f) { f.OrderType("LMTLMTLMTLM"); });
    // Even read as a plain one-byte length, 0xFF asks for 255 bytes, while just 15 follow in the
    // file.
    with("order type length beyond the file", [](Fields& f) { f.orderTypeField = {0xFF, 0x00, 0x10}; });
    with("unknown order type", [](Fields& f) { f.OrderType("MOC"); });
    with("empty order type", [](Fields& f) { f.OrderType(""); });
    with("time in force X", [](Fields& f) { f.tif = 'X'; });
    with("time in force 0", [](Fields& f) { f.tif = 0; });
    with("print filter 0", [](Fields& f) { f.printFilter = 0; });
    with("print filter below 0", [](Fields& f) { f.printFilter = -100; });
    // Entry 0 then appears twice and 1 not at all. The range check alone would accept this, so
    // duplicates need a check of their own.
    with("column order repeats an entry", [](Fields& f) { f.order[1] = 0; });
    with("column order entry 50", [](Fields& f) { f.order[49] = 50; });
    with("column order entry -1", [](Fields& f) { f.order[0] = -1; });
    with("negative pane size", [](Fields& f) { f.sizes[3] = -1; });
    with("huge box width", [](Fields& f) { f.sizes[0] = 1 << 30; });
    with("negative column width", [](Fields& f) { f.widths[2] = -60; });
    with("shown flag 2", [](Fields& f) { f.shown[2] = 2; });
    with("always on top -1", [](Fields& f) { f.alwaysOnTop = -1; });
    with("default quantity 0", [](Fields& f) { f.defaultQuantity = 0; });
    with("quantity step -1", [](Fields& f) { f.quantityStep = -1; });
    with("time-and-sales flag 7", [](Fields& f) { f.tail[2] = 7; });
    with("font weight 5000", [](Fields& f) { f.level1Font.weight = 5000; });
    with("font height 100000", [](Fields& f) { f.bookFont.height = 100000; });
    with("italic flag 9", [](Fields& f) { f.timeOfSaleFont.italic = 9; });

    const std::vector<uint8_t> defaults = CStockBoxFuturesViewDoc().StoreToBytes();
    for (const Case& c : cases) {
        // A new document per case, so one wrongly accepted file can't disturb the cases after it.
        CStockBoxFuturesViewDoc doc;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_EQ(doc.StoreToBytes(), defaults) << c.what << ": the document changed";
    }
}

// The panes get pointers into the document, not copies. The test writes through them and reads the
// members, which shows that each pointer leads to the right one.
TEST(FuturesBoxDoc, PanesWriteTheirOwnFields) {
    CStockBoxFuturesViewDoc doc;
    CFuturesTimeOfSaleFields ts = doc.TimeOfSaleFields();
    // The pane's columns are Price, Volume, Time, Mmid, Exchange.
    for (size_t i = 0; i < 5; ++i) {
        // Checked before the writes below dereference the pointers.
        ASSERT_NE(ts.columnWidth[i], nullptr);
        ASSERT_NE(ts.columnShown[i], nullptr);
        *ts.columnWidth[i] = static_cast<int32_t>(10 + i);
        *ts.columnShown[i] = i == 3 ? 1 : 0;
    }
    *ts.paneWidth = 222;
    *ts.paneHeight = 111;
    // Written directly, without the permutation check that loading makes: 7 now appears twice,
    // which is fine here because the document isn't stored and loaded again.
    ts.columnOrder[49] = 7;
    *ts.printFilter = 25;
    EXPECT_EQ(ts.font, &doc.timeOfSaleFont);
    EXPECT_EQ(ts.enabled, nullptr);   // the box feeds its pane itself
    EXPECT_EQ(doc.timeOfSaleColumnWidth, (std::array<int32_t, 5>{10, 11, 12, 13, 14}));
    // Only index 3, Mmid, was set to 1. A new box has exactly the opposite flags, so a flag whose
    // pointer led elsewhere would still hold its default and fail.
    EXPECT_EQ((std::array<int32_t, 5>{doc.showPrice, doc.showVolume, doc.showTime, doc.showMmid, doc.showExchange}),
              (std::array<int32_t, 5>{0, 0, 0, 1, 0}));
    EXPECT_EQ(doc.timeOfSalePaneWidth, 222);
    EXPECT_EQ(doc.timeOfSalePaneHeight, 111);
    EXPECT_EQ(doc.columnOrder[49], 7);
    EXPECT_EQ(doc.priceFilterStep, 25);

    // The argument picks the ask side when true. Each side has its own size, but both share the
    // document's one book font.
    CFuturesBookPaneFields bid = doc.BookPaneFields(false);
    CFuturesBookPaneFields ask = doc.BookPaneFields(true);
    *bid.paneWidth = 91;
    *bid.paneHeight = 92;
    *ask.paneWidth = 93;
    *ask.paneHeight = 94;
    EXPECT_EQ((std::array<int32_t, 4>{doc.bidPaneWidth, doc.bidPaneHeight, doc.askPaneWidth, doc.askPaneHeight}),
              (std::array<int32_t, 4>{91, 92, 93, 94}));
    EXPECT_EQ(bid.font, &doc.bookFont);
    EXPECT_EQ(ask.font, &doc.bookFont);
}

// ---- the file's name, first write and open ------------------------------------------------------

class FuturesBoxFileTest : public ::testing::Test {
protected:
    // Document paths are relative to the current directory, so each test runs in a temporary one
    // with its own data folder. The process id keeps test programs running at the same time apart.
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / ("kv_futbox_file_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::current_path(dir_);
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
    }
    void TearDown() override {
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        std::error_code ec;
        // The process leaves the directory before it is removed, since a later current_path()
        // would fail in a deleted one. The error codes keep a failed cleanup from throwing.
        std::filesystem::current_path(oldDir_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path oldDir_, dir_;
};

// A file that can't be opened reads as empty, so comparing it with expected bytes fails rather
// than passes.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are on file before the caller opens it.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(FuturesBoxFileTest, NewBoxesAreNamedFutureByFreeNumberAndWriteTheirFile) {
    // Slot 0 is the new box; slots 1 and 2 carry Future1 and Future2.
    CFormViewUpdateWnd fresh, first, second;
    // Slots are given out in order of registration, and the names set below rely on that.
    ASSERT_TRUE(fresh.RegisterInKind(WindowKind::Futures));
    ASSERT_TRUE(first.RegisterInKind(WindowKind::Futures));
    ASSERT_TRUE(second.RegisterInKind(WindowKind::Futures));
    ASSERT_EQ(fresh.GetRegistrySlot(), 0);
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Futures);
    reg.SetName(1, "Future1");
    reg.SetName(2, "future2");   // names are compared without regard to case

    CStockBoxFuturesViewDoc doc;
    // Slot 0 starts at number 1. Future1 and future2 are taken, so it gets 3, and title, registry
    // name and path must all agree on it.
    EXPECT_EQ(fresh.NameWindowDocument(doc, kFuturesDocumentBase, kFuturesExtension), "Future3");
    EXPECT_EQ(doc.GetTitle(), "Future3");
    EXPECT_EQ(reg.GetName(0), "Future3");
    EXPECT_EQ(doc.GetPathName(), CStockBoxFuturesViewDoc::DocumentPath(3));
    ASSERT_TRUE(fresh.WriteWindowDocument(doc));
    EXPECT_EQ(ReadFile(dir_ / "data" / "Future3.fut"), Fields().Build());
    int files = 0;   // nothing of the temporary file is left beside it
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "data")) ++files;
    EXPECT_EQ(files, 1);

    // Slot 1 starts from its own number 2, held by slot 2, and 3 by slot 0: it takes 4.
    reg.SetName(1, "");
    // Clearing the name made Future1 free again, yet the answer is Future4: the search goes upward
    // from the slot's own number and does not return to lower ones.
    CStockBoxFuturesViewDoc doc2;
    EXPECT_EQ(first.NameWindowDocument(doc2, kFuturesDocumentBase, kFuturesExtension), "Future4");
}

// Opening a damaged file still succeeds, but with a default document that has no path, so the box
// isn't tied to the file that was refused.
TEST_F(FuturesBoxFileTest, OpeningKeepsThePathOfAGoodFileAndRefusesADamagedOne) {
    Fields f;
    f.symbol = Ascii("US\\ESZ6");
    const std::filesystem::path good = dir_ / "data" / "Future7.fut";
    WriteFile(good, f.Build());
    CStockBoxFuturesViewDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(good.string()));
    EXPECT_EQ(doc.GetSymbol(), "US\\ESZ6");
    EXPECT_EQ(doc.GetFilePath(), good.string());
    // Saved under another name: the new file holds the same bytes (the path is not in them).
    const std::filesystem::path other = dir_ / "data" / "Other.fut";
    ASSERT_TRUE(doc.WriteToFile(other.string()));
    EXPECT_EQ(ReadFile(other), f.Build());

    Fields bad;
    // One bad value in an otherwise good file is enough for a refusal.
    bad.printFilter = 0;
    const std::filesystem::path damaged = dir_ / "data" / "Future8.fut";
    WriteFile(damaged, bad.Build());
    CStockBoxFuturesViewDoc refused;
    // A symbol set before the open must be gone afterwards: the document ends at the defaults, not
    // at what it held earlier.
    refused.SetSymbol("US\\NQZ6");
    int boxes = 0;
    {
        pf::MessageLoop loop;   // the refusal is reported in a message box
        pf::ScopedModalResponder responder([&](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) ++boxes;
            return pf::ModalDefaultResult(r);
        });
        EXPECT_TRUE(refused.OnOpenDocument(damaged.string()));   // the box opens from its defaults
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(refused.GetFilePath(), "");
    EXPECT_EQ(refused.StoreToBytes(), Fields().Build());
    EXPECT_EQ(ReadFile(damaged), bad.Build());   // the refused file stays as it was
}

}  // namespace
