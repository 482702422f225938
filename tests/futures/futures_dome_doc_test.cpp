// The futures DOM document against bytes written out by hand, its file name and first write,
// and the frame that holds its three views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "futures/FuturesDomeDoc.h"
#include "futures/FuturesDomeFrame.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/DataWindowTest.h"

namespace {

using Bytes = ArchiveBytes;

// "ＭＳ Ｐゴシック" in code page 932.
const std::vector<uint8_t> kGothic = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                      0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};

// Lays a name out as the fixed 32-byte face field: the name, a terminating 0, then fill up to 32.
// The 15 bytes of kGothic plus the terminator take 16, so 16 fill bytes follow. resize also cuts,
// so a name of 32 bytes or more would lose its terminator.
std::vector<uint8_t> Face(const std::vector<uint8_t>& name, uint8_t fill = 0) {
    std::vector<uint8_t> f = name;
    f.push_back(0);
    f.resize(32, fill);
    return f;
}

// Holds the font values the tests vary; PutFont writes the remaining ones as constants. The face
// is kept as raw bytes, not as a string, so that a test can place bytes behind the terminator or
// leave the terminator out.
struct FontBytes {
    std::vector<uint8_t> face = Face(kGothic);
    int32_t height = -12;
    int32_t weight = 400;
    uint8_t italic = 0;
};

// Appends one font record of 60 bytes: 6 before the face, 32 for the face and 22 after it. The
// members run in alphabetical order, not in the order of a LOGFONT, and the flags are single bytes
// between 4-byte numbers, so moving one call shifts everything behind it.
void PutFont(Bytes& b, const FontBytes& f) {
    // character set, clip precision, escapement, face, height, italic, orientation, output
    // precision, pitch and family, quality, strike-out, underline, weight, width
    b.u8(128).u8(2).i32(0).raw(f.face).i32(f.height).u8(f.italic).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0);
    b.i32(f.weight).i32(0);
}

// Every value the file holds, in file order, at the values of a new window unless changed.
struct Fields {
    // The only part of variable length. Empty, it takes a single byte in the file; each character
    // adds one more.
    std::string symbol;
    FontBytes timeOfSaleFont, ladderFont, domFont;
    int32_t layoutId = -1, alwaysOnTop = 0;
    std::array<int32_t, 5> shown{1, 0, 1, 1, 1};   // Exchange, Mmid, Price, Time, Volume
    std::array<int32_t, 5> tsWidths{72, 48, 60, 50, 58};
    std::array<int32_t, 50> order{};
    // Width and height in pairs: the DOM pane, the depth pane, then the time and sales pane.
    std::array<int32_t, 6> panes{808, 100, 526, 407, 275, 407};
    int32_t printFilter = 1;
    std::array<int32_t, 8> ladderWidths{80, 60, 60, 60, 60, 80, 60, 80};
    // Default quantity, quantity step, quantity follows position, use default quantity, ladder
    // order entry. The first two are amounts and must not be 0; the other three are flags.
    std::array<int32_t, 5> quantities{1, 1, 0, 1, 1};
    int32_t timeOfSaleEnabled = 1, hideButtons = 0;

    // The column order starts as 0 to 49, each once. Left at its zeros it would repeat an entry,
    // and the document refuses such a file.
    Fields() {
        for (int i = 0; i < 50; ++i) order[static_cast<size_t>(i)] = i;
    }

    // Writes the file without any help from the document class, so an error in the document's own
    // store code cannot hide in the expected bytes. The time and sales font stands near the front,
    // the other two fonts behind the print filter. With an empty symbol the sum is 1 + 3 * 60 for
    // the fonts + 84 * 4 for the numbers = 517 bytes.
    std::vector<uint8_t> Build() const {
        Bytes b;
        b.str(symbol);
        PutFont(b, timeOfSaleFont);
        b.i32(layoutId).i32(alwaysOnTop);
        for (int32_t v : shown) b.i32(v);
        for (int32_t v : tsWidths) b.i32(v);
        for (int32_t v : order) b.i32(v);
        for (int32_t v : panes) b.i32(v);
        b.i32(printFilter);
        PutFont(b, ladderFont);
        PutFont(b, domFont);
        for (int32_t v : ladderWidths) b.i32(v);
        for (int32_t v : quantities) b.i32(v);
        b.i32(timeOfSaleEnabled).i32(hideButtons);
        return b.v;
    }
};

TEST(FuturesDomeDoc, NewWindowWritesTheHandBuilt517Bytes) {
    const CFuturesDomeDoc doc;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    EXPECT_EQ(bytes.size(), 517u);
    EXPECT_EQ(bytes, Fields().Build());
    // The byte comparison covers the face as stored in code page 932; this covers the same name as
    // the member holds it.
    EXPECT_EQ(doc.ladderFont.faceName, "ＭＳ Ｐゴシック");
}

// Gives neighbouring fields different values, so that two members read in the wrong order show up
// by name, then stores the document again and expects the same bytes. A round trip alone would
// miss a swap made both on loading and on storing.
TEST(FuturesDomeDoc, EveryFieldLandsInItsMemberAndRoundTrips) {
    Fields f;
    f.symbol = "USESZ6";
    f.timeOfSaleFont.height = -15;
    f.ladderFont.weight = 700;
    f.domFont.italic = 1;
    // Four different bytes, so a wrong byte order or a shifted read cannot give the same number.
    f.layoutId = 0x12345678;
    f.alwaysOnTop = 1;
    f.shown = {0, 1, 0, 1, 0};
    f.tsWidths = {61, 52, 63, 34, 25};
    // A swap keeps the order a permutation of 0 to 49, which loading demands.
    std::swap(f.order[0], f.order[4]);
    f.panes = {900, 120, 500, 300, 350, 301};
    f.printFilter = 500;
    f.ladderWidths = {81, 62, 63, 64, 65, 86, 67, 88};
    f.quantities = {10, 5, 1, 0, 0};
    f.timeOfSaleEnabled = 0;
    f.hideButtons = 1;
    const std::vector<uint8_t> file = f.Build();
    // The six characters of the symbol are the only growth over a new window's 517 bytes; the
    // other changes keep their width.
    ASSERT_EQ(file.size(), 517u + 6);

    CFuturesDomeDoc doc;
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file, &err)) << err;
    EXPECT_EQ(doc.GetSymbol(), "USESZ6");
    EXPECT_EQ(doc.timeOfSaleFont.height, -15);
    EXPECT_EQ(doc.ladderFont.weight, 700);
    EXPECT_EQ(doc.domFont.italic, 1);
    EXPECT_EQ(doc.GetLayoutId(), 0x12345678);
    EXPECT_EQ(doc.alwaysOnTop, 1);
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into several macro arguments.
    EXPECT_EQ((std::array<int32_t, 5>{doc.timeOfSaleShowExchange, doc.timeOfSaleShowMmid, doc.timeOfSaleShowPrice,
                                      doc.timeOfSaleShowTime, doc.timeOfSaleShowVolume}),
              f.shown);
    EXPECT_EQ(doc.timeOfSaleColumnWidth, f.tsWidths);
    EXPECT_EQ(doc.timeOfSaleColumnOrder, f.order);
    EXPECT_EQ((std::array<int32_t, 6>{doc.domPaneWidth, doc.domPaneHeight, doc.depthPaneWidth, doc.depthPaneHeight,
                                      doc.timeOfSalePaneWidth, doc.timeOfSalePaneHeight}),
              f.panes);
    EXPECT_EQ(doc.printFilter, 500);
    EXPECT_EQ(doc.ladderColumnWidth, f.ladderWidths);
    EXPECT_EQ((std::array<int32_t, 5>{doc.defaultQuantity, doc.quantityStep, doc.quantityFollowsPosition,
                                      doc.useDefaultQuantity, doc.ladderOrderEntry}),
              f.quantities);
    EXPECT_EQ(doc.timeOfSaleEnabled, 0);
    EXPECT_EQ(doc.hideButtons, 1);
    EXPECT_EQ(doc.StoreToBytes(), file);

    // Emptying the document must bring back each stored value of a new window, not just the
    // symbol, or a reused document would carry settings over.
    doc.DeleteContents();
    EXPECT_EQ(doc.StoreToBytes(), Fields().Build());
}

// Bytes behind the face's terminator mean nothing to the name, yet they must survive loading and
// storing, or a file would change merely by being opened and saved.
TEST(FuturesDomeDoc, FaceBytesBehindTheTerminatorAreKept) {
    Fields f;
    f.timeOfSaleFont.face = Face({'A', 'r', 'i', 'a', 'l'}, 0xCC);   // stack garbage behind "Arial"
    f.ladderFont.face = std::vector<uint8_t>(32, 'W');                // no terminator at all
    f.domFont.face = Face({'T', 'a', 'h', 'o', 'm', 'a', 0, 'x', 'y', 'z'});
    const std::vector<uint8_t> file = f.Build();

    CFuturesDomeDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes(file));
    EXPECT_EQ(doc.timeOfSaleFont.faceName, "Arial");
    EXPECT_EQ(doc.ladderFont.faceName, std::string(32, 'W'));
    EXPECT_EQ(doc.domFont.faceName, "Tahoma");
    EXPECT_EQ(doc.StoreToBytes(), file);

    // A face the user changed is written over the kept field, up to its terminator.
    doc.timeOfSaleFont.faceName = "MS";
    // Writing "MS" and its terminator replaces only the first three bytes of the field. From
    // "Arial" the "al", its old terminator and the 0xCC fill stay, which is what the next line
    // builds.
    Fields changed = f;
    changed.timeOfSaleFont.face = Face({'M', 'S', 0, 'a', 'l'}, 0xCC);   // "Arial" behind "MS"
    EXPECT_EQ(doc.StoreToBytes(), changed.Build());
}

// Each case spoils one thing in an otherwise good file. Loading must fail, give a message and
// leave the document at its defaults, so values read before the fault was found may not stay
// behind.
TEST(FuturesDomeDoc, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> good = Fields().Build();
    // The cuts fall at different places: nothing at all, just behind the empty symbol, inside the
    // first face (bytes 7 to 38), just behind the first font, within an entry of the column order,
    // and one byte before the end.
    for (size_t n : {size_t{0}, size_t{1}, size_t{30}, size_t{61}, size_t{300}, size_t{516}})
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"a byte after the last field", longer});
    // Starts from fresh default fields for each case, so that no earlier change adds a second
    // fault and a refusal can be put down to the one named.
    auto with = [&](const char* what, auto change) {
        Fields f;
        change(f);
        cases.push_back({what, f.Build()});
    };
    with("print filter 0", [](Fields& f) { f.printFilter = 0; });
    with("print filter below 0", [](Fields& f) { f.printFilter = -3; });
    // Entry 0 now appears twice and 1 is missing. Both values are in range, so a range check alone
    // would let this pass.
    with("column order repeats an entry", [](Fields& f) { f.order[1] = 0; });
    // The valid entries are 0 to 49, so 50 is the first one too large.
    with("column order entry 50", [](Fields& f) { f.order[49] = 50; });
    with("negative pane size", [](Fields& f) { f.panes[1] = -1; });
    with("huge pane size", [](Fields& f) { f.panes[4] = 1 << 30; });
    with("negative ladder width", [](Fields& f) { f.ladderWidths[7] = -80; });
    with("flag 2", [](Fields& f) { f.shown[2] = 2; });
    with("always on top -1", [](Fields& f) { f.alwaysOnTop = -1; });
    with("default quantity 0", [](Fields& f) { f.quantities[0] = 0; });
    with("quantity step 0", [](Fields& f) { f.quantities[1] = 0; });
    with("hide buttons 7", [](Fields& f) { f.hideButtons = 7; });
    with("font weight 5000", [](Fields& f) { f.domFont.weight = 5000; });
    with("font height 100000", [](Fields& f) { f.ladderFont.height = 100000; });
    with("symbol of 64 characters", [](Fields& f) { f.symbol = std::string(64, 'E'); });
    with("control character in the symbol", [](Fields& f) { f.symbol = std::string("US\nES"); });

    // Taken from an untouched document, since a refused load has to leave exactly this state.
    const std::vector<uint8_t> defaults = CFuturesDomeDoc().StoreToBytes();
    for (const Case& c : cases) {
        CFuturesDomeDoc doc;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_EQ(doc.StoreToBytes(), defaults) << c.what << ": the document changed";
    }
}

// ---- the file's name and first write ----------------------------------------------------------

class FuturesDomeFileTest : public ::testing::Test {
protected:
    // Works in a directory of its own, named by process id so that test processes running side by
    // side do not meet. The data directory is made first and the working directory moved there,
    // because the test looks for the written file under it.
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / ("kv_dome_file_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::current_path(dir_);
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
    }
    // Clears the registries again so that slots and names do not reach the next test, and leaves
    // the directory before deleting it. The error_code forms keep a failed clean-up from throwing.
    void TearDown() override {
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        std::error_code ec;
        std::filesystem::current_path(oldDir_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path oldDir_, dir_;
};

// Reads in binary, without newline translation. A file that cannot be opened gives an empty
// vector, so a missing file shows as a failed comparison.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FuturesDomeFileTest, NewWindowTakesTheFirstFreeNumberFromItsSlotAndWritesTheFile) {
    // Windows that only hold slots: slot 0 is the new one, slots 1 and 2 carry
    // FuturesDome1 and FuturesDome2.
    CFormViewUpdateWnd fresh, first, second;
    // The order of registration decides the slots: the window under test must come first to get
    // slot 0.
    ASSERT_TRUE(fresh.RegisterInKind(WindowKind::FuturesDome));
    ASSERT_TRUE(first.RegisterInKind(WindowKind::FuturesDome));
    ASSERT_TRUE(second.RegisterInKind(WindowKind::FuturesDome));
    ASSERT_EQ(fresh.GetRegistrySlot(), 0);
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::FuturesDome);
    reg.SetName(1, "FuturesDome1");
    reg.SetName(2, "FuturesDome2");

    CFuturesDomeDoc doc;
    // Numbers 1 and 2 are in use, so 3 is the first free one. Naming sets the document's title and
    // path and the slot's name together, and has to come before the write, which needs the path.
    EXPECT_EQ(fresh.NameWindowDocument(doc, kFuturesDomeKindName, kFuturesDomeExtension), "FuturesDome3");
    EXPECT_EQ(doc.GetTitle(), "FuturesDome3");
    EXPECT_EQ(reg.GetName(0), "FuturesDome3");
    EXPECT_EQ(doc.GetPathName(), CFuturesDomeDoc::DocumentPath(3));
    ASSERT_TRUE(fresh.WriteWindowDocument(doc));
    EXPECT_EQ(ReadFile(dir_ / "data" / "FuturesDome3.dom"), Fields().Build());
    // Nothing of the temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "data")) ++files;
    EXPECT_EQ(files, 1);

    // A document a layout opened keeps its file; the name is its title up to the first point.
    CFuturesDomeDoc opened;
    opened.SetFilePath((dir_ / "layout" / "Dome7.dom").string().c_str());
    opened.SetTitle("Dome7.dom");
    // The title "Dome7.dom" is cut at its point to "Dome7", which replaces "FuturesDome1" in slot
    // 1; no new number is drawn.
    EXPECT_EQ(first.NameWindowDocument(opened, kFuturesDomeKindName, kFuturesDomeExtension), "Dome7");
    EXPECT_EQ(reg.GetName(1), "Dome7");
    // Titled as a window opened afresh is: by its name, not its file's.
    EXPECT_EQ(opened.GetTitle(), "Dome7");
}

// ---- the frame ---------------------------------------------------------------------------------

// Stands in for each of the three views; shows which document it was given.
class PaneStandIn : public CFormViewUpdateWnd {};

class FuturesDomeSplitFrameTest : public test_support::DataWindowTest {
protected:
    FuturesDomeSplitFrameTest() : DataWindowTest(31941, "FuturesDomeSplitFrameTest") {}
    // The kind's own factories supply the document, the two frame classes and one view; the other
    // two views come from the pane factories, which the frame needs to fill its inner splitter.
    void RegisterKinds() override {
        SetFuturesDomePaneFactories([] { return new PaneStandIn; }, [] { return new PaneStandIn; });
        SetWindowKindFactories(WindowKind::FuturesDome,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<CFuturesDomeDoc>(); },
                                   [] { return new CFuturesDomeChildFrame; },
                                   [] { return new CFuturesDomeChildFrame1; },
                                   [] { return new PaneStandIn; },
                               });
    }
    // The pane factories are set through a free function and outlast the fixture, so they are
    // emptied once the base class has finished.
    void TearDown() override {
        DataWindowTest::TearDown();
        SetFuturesDomePaneFactories({}, {});
    }
};

TEST_F(FuturesDomeSplitFrameTest, FrameHoldsTheDomAboveTheLadderBesideTheTimeAndSales) {
    ASSERT_EQ(OpenNewWindow(kFuturesDomeKindName), 1);
    pf::FrameWnd* frame = main_->GetActiveFrame();
    ASSERT_NE(frame, nullptr);
    CFuturesDomeFrameCore* core = GetFuturesDomeFrameCore(frame);
    ASSERT_NE(core, nullptr);
    pf::View* dom = core->GetDomView();
    pf::View* depth = core->GetDepthView();
    pf::View* prints = core->GetTimeOfSaleView();
    ASSERT_NE(dom, nullptr);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(prints, nullptr);
    EXPECT_EQ(core->OuterSplitter().GetRowCount(), 2);
    EXPECT_EQ(core->OuterSplitter().GetColumnCount(), 1);
    EXPECT_EQ(core->InnerSplitter().GetRowCount(), 1);
    EXPECT_EQ(core->InnerSplitter().GetColumnCount(), 2);
    // The lower row of the outer splitter is the inner splitter itself, which puts ladder and time
    // and sales side by side under the DOM.
    EXPECT_EQ(core->OuterSplitter().GetPane(1, 0), &core->InnerSplitter());
    auto* doc = dynamic_cast<CFuturesDomeDoc*>(dom->GetDocument());
    ASSERT_NE(doc, nullptr);
    // All three views must share one document, or a setting changed in one pane would not be seen
    // by the others.
    EXPECT_EQ(depth->GetDocument(), doc);
    EXPECT_EQ(prints->GetDocument(), doc);
    EXPECT_EQ(frame->GetActiveView(), dom);
}

TEST_F(FuturesDomeSplitFrameTest, WithoutThePaneViewsNoFrameIsMade) {
    // Undoes what RegisterKinds set up, and must do so before the window is opened.
    SetFuturesDomePaneFactories({}, {});
    EXPECT_EQ(OpenNewWindow(kFuturesDomeKindName), 1);   // the template exists; the frame fails
    EXPECT_EQ(GetFuturesDomeFrameCore(main_->GetActiveFrame()), nullptr);
}

// The floating sizes fit fifths of the client area, each rounded down by itself. For 1001 x 503
// the widths are 3/5 = 600 and 2/5 = 400, the heights 1/5 = 100 and 4/5 = 402. The lower height is
// therefore not the client height less the upper one, which would be 403.
TEST(FuturesDomeFrame, InitialPaneSizes) {
    struct Case {
        bool floating;
        int w, h;
        FuturesDomePaneSizes want;
    };
    const Case cases[] = {
        {false, 1000, 500, {{808, 507}, {507, 526}, {507, 275}}},   // the MDI frame ignores the client
        {true, 1000, 500, {{1000, 100}, {600, 400}, {400, 400}}},
        {true, 1001, 503, {{1001, 100}, {600, 402}, {400, 402}}},   // integer divisions
    };
    for (const Case& c : cases) {
        const FuturesDomePaneSizes s = FuturesDomeInitialPaneSizes(c.floating, c.w, c.h);
        EXPECT_EQ(s.dom.cx, c.want.dom.cx);
        EXPECT_EQ(s.dom.cy, c.want.dom.cy);
        EXPECT_EQ(s.depth.cx, c.want.depth.cx);
        EXPECT_EQ(s.depth.cy, c.want.depth.cy);
        EXPECT_EQ(s.timeOfSale.cx, c.want.timeOfSale.cx);
        EXPECT_EQ(s.timeOfSale.cy, c.want.timeOfSale.cy);
    }
}

}  // namespace
