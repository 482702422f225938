// The tick chart document and its ".cht" file: the default file against a fixture built by
// hand, a round trip with studies and overlays, long symbol keys, the files it refuses, the
// file on disk, and the study records rebuilt from the panes.
#include <gtest/gtest.h>


#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "charts/ChartTickViewDoc.h"
#include "charts/TickPricePane.h"
#include "platform/archive/ObArray.h"
#include "platform/base/File.h"
#include "platform/ui/dlg/ModalHost.h"
#include "tests/charts/ChartDocTestSupport.h"
#include "tests/charts/ChartTestHost.h"

namespace {

using namespace chart_doc_test;

// Offsets of single fields in the file.
constexpr size_t kColour6At = 4 + 5 * 4;
constexpr size_t kColour6AgainAt = 4 + 10 * 4;
constexpr size_t kBarWidthAt = 52;
constexpr size_t kSymbolAt = 60;
constexpr size_t kSymbolKindAt = 76;
constexpr size_t kStudyDefaultsAt = 244;
constexpr size_t kKeltnerRealAt = kStudyDefaultsAt + 37 * 96 + 48;
constexpr size_t kChartStyleAt = 5812;
constexpr size_t kBoxSizeAt = 5816;
constexpr size_t kTicksPerCandleAt = 5824;
constexpr size_t kLegendBoxAt = 5852;
constexpr size_t kAlwaysOnTopAt = 5856;
constexpr size_t kObjectsAt = 5860;

std::vector<uint8_t> DefaultStudyDefaults() {
    auto ar = pf::Archive::ForStoring();
    StoreStudyDefaults(ar, MakeStudyDefaults(2.5));
    return ar.Bytes();
}

// Everything before the study records, as a new document writes it, built by hand.
std::vector<uint8_t> DefaultLeadingFields() {
    Le le;
    le.i(-1);
    for (uint32_t c : {0x0000FFu, 0x008000u, 0x578B2Eu, 0x0000FFu, 0xFFFFFFu, 0xFF0000u, 0u, 0u, 0xC0C0C0u,
                       0xC0C0C0u, 0xFF0000u, 0u})
        le.i(static_cast<int32_t>(c));
    le.i(7).i(0).text("USQQQ", 16).i(1);
    le.i(1).i(1).i(1);
    le.text("Arial", 64).i(14).i(400).i(0).text("Arial", 64).i(14).i(400).i(0);
    le.raw(DefaultStudyDefaults());
    le.i(3).f(1.0).i(5).i(3).i(0).f(100.0).f(1.0).i(0);
    le.i(0);
    return le.v;
}

// The two objects as a fresh archive writes them, then the tool bar flag.
std::vector<uint8_t> DefaultObjectsAndTail(const CChartPara& mainStudy) {
    auto ar = pf::Archive::ForStoring();
    ar.WriteObject(&mainStudy);
    pf::ObArray studies;
    ar.WriteObject(&studies);
    ar << int32_t{1};
    return ar.Bytes();
}

// A document with something in every part of the file.
void FillDocument(CChartTickViewDoc& doc) {
    doc.linkId = -335586713;
    doc.colours[ChartTickViewDocData::kHorzGridColour] = 0x123456;
    doc.colours[ChartTickViewDocData::kOutlineColour] = 0x654321;
    doc.barSpacing = 100;
    doc.fitMode = 1;
    doc.symbol = "USMSFT";
    doc.symbolKind = 15;
    doc.generalOptions = {0, 1, 0};
    doc.font1Face = "ＭＳ ゴシック";
    doc.font2Height = 18;
    doc.font2Italic = 1;
    doc.alwaysOnTop = 1;
    doc.toolbarVisible = 0;
    doc.SetStudyDefaults(36, 20, 3, 0, 1, 0, 1, 2.25);
    doc.SetStudyColours(36, 0x010203, 0x040506, 0x070809);
    ChartSettings& s = doc.settings;
    s.chartStyle = 2;
    s.ticksPerCandle = 20;
    s.pfReversal = 4;
    s.pfBoxFixed = 1;
    s.pfBoxSize = 0.25;
    s.priceRangeHigh = 250.5;
    s.priceRangeLow = -3.0;
    s.legendBox = 1;
    s.mainStudy.SetPaneWeight(3.0);
    s.mainStudy.AddOverlay(Study(36, 1.0));
    s.mainStudy.AddOverlay(Study(52, 1.0));
    auto macd = Study(19, 1.5);
    macd->AddStudy(Study(6, 1.0));
    s.studies.push_back(Study(20, 1.0));
    s.studies.push_back(macd);
}

TEST(ChartTickViewDoc, NewDocumentWritesTheHandBuiltDefaultFile) {
    CChartTickViewDoc doc;
    const auto bytes = doc.StoreToBytes();
    const auto expected = Le{}.raw(DefaultLeadingFields()).raw(DefaultObjectsAndTail(doc.settings.mainStudy)).v;
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes, expected);

    // Colour 6 at positions 6 and 11 of the colour run; the tick chart's Keltner factor.
    uint32_t c6 = 0, c6again = 0;
    double keltner = 0;
    std::memcpy(&c6, bytes.data() + kColour6At, 4);
    std::memcpy(&c6again, bytes.data() + kColour6AgainAt, 4);
    std::memcpy(&keltner, bytes.data() + kKeltnerRealAt, 8);
    EXPECT_EQ(c6, 0xFF0000u);
    EXPECT_EQ(c6again, 0xFF0000u);
    EXPECT_EQ(keltner, 2.5);
    EXPECT_EQ(std::memcmp(bytes.data() + kSymbolAt, "USQQQ\0", 6), 0);
    static_assert(kObjectsAt == kAlwaysOnTopAt + 4);
}

TEST(ChartTickViewDoc, DefaultFileReadsBackWithColourSixFromTheSecondCopy) {
    auto bytes = CChartTickViewDoc().StoreToBytes();
    Put<uint32_t>(bytes, kColour6At, 0x111111);   // the first copy loses
    CChartTickViewDoc doc;
    doc.symbol = "USX";
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(bytes, &err)) << err;
    EXPECT_EQ(doc.Loaded, 1);
    EXPECT_EQ(doc.colours[ChartTickViewDocData::kHorzGridColour], 0xFF0000u);
    EXPECT_EQ(doc.symbol, "USQQQ");
    EXPECT_EQ(doc.symbolKind, 1);
    EXPECT_EQ(doc.settings.chartStyle, 3);
    EXPECT_EQ(doc.settings.ticksPerCandle, 5);
    EXPECT_EQ(doc.barSpacing, 7);
    EXPECT_EQ(doc.fitMode, 0);
    EXPECT_EQ(doc.linkId, -1);
    EXPECT_EQ(doc.toolbarVisible, 1);
    EXPECT_TRUE(doc.settings.studies.empty());
    EXPECT_EQ(doc.settings.studyDefaults[37].doubleParam[0], 2.5);
}

TEST(ChartTickViewDoc, RoundTripWithStudiesAndOverlays) {
    CChartTickViewDoc doc;
    FillDocument(doc);
    const auto bytes = doc.StoreToBytes();

    CChartTickViewDoc back;
    std::string err;
    ASSERT_TRUE(back.LoadFromBytes(bytes, &err)) << err;
    EXPECT_EQ(back.StoreToBytes(), bytes);   // every stored field came back

    EXPECT_EQ(back.linkId, -335586713);
    EXPECT_EQ(back.colours[ChartTickViewDocData::kOutlineColour], 0x654321u);
    EXPECT_EQ(back.symbol, "USMSFT");
    EXPECT_EQ(back.symbolKind, 15);
    EXPECT_EQ(back.font1Face, "ＭＳ ゴシック");
    EXPECT_EQ(back.settings.chartStyle, 2);
    EXPECT_EQ(back.settings.ticksPerCandle, 20);
    EXPECT_EQ(back.settings.priceRangeLow, -3.0);
    EXPECT_EQ(back.GetAlwaysOnTop(), 1);
    EXPECT_EQ(back.toolbarVisible, 0);
    EXPECT_EQ(back.settings.studyDefaults[36].doubleParam[0], 2.25);
    EXPECT_EQ(back.settings.studyDefaults[36].intParam[3], 0);
    EXPECT_EQ(back.settings.mainStudy.GetPaneWeight(), 3.0);
    ASSERT_EQ(back.settings.mainStudy.GetOverlays().size(), 2u);
    EXPECT_EQ(back.settings.mainStudy.GetOverlays()[1]->GetKind(), 52);
    ASSERT_EQ(back.settings.studies.size(), 2u);
    EXPECT_EQ(back.settings.studies[1]->GetKind(), 19);
    EXPECT_EQ(back.settings.studies[1]->GetPaneWeight(), 1.5);
    ASSERT_EQ(back.settings.studies[1]->GetStudies().size(), 1u);
    EXPECT_EQ(back.settings.studies[1]->GetStudies()[0]->GetKind(), 6);
}

// Keys of 16 bytes or more: the field holds the first 16 without a terminator; a longer key
// is kept whole in a trailer after the last field.
TEST(ChartTickViewDoc, LongSymbolKeys) {
    const std::string k16 = "USABCDEFGHIJKLMN";
    const std::string k20 = "USABCDEFGHIJKLMNOPQR";
    const size_t plain = CChartTickViewDoc().StoreToBytes().size();
    {
        CChartTickViewDoc doc;
        doc.symbol = k16;
        const auto bytes = doc.StoreToBytes();
        EXPECT_EQ(std::memcmp(bytes.data() + kSymbolAt, k16.data(), 16), 0);
        EXPECT_EQ(bytes.size(), plain);   // no trailer
        CChartTickViewDoc back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        EXPECT_EQ(back.symbol, k16);
        EXPECT_EQ(back.symbolKind, 1);   // nothing past the field was taken into the key
    }
    CChartTickViewDoc doc;
    doc.symbol = k20;
    const auto bytes = doc.StoreToBytes();
    ASSERT_EQ(bytes.size(), plain + 4 + 20);
    CChartTickViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    EXPECT_EQ(back.symbol, k20);

    // Without the trailer the first 16 are kept, terminated.
    ASSERT_TRUE(back.LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(plain))));
    EXPECT_EQ(back.symbol, k16);

    // A trailer that does not continue the stored key is another file.
    auto other = bytes;
    other[other.size() - 20] = 'X';
    EXPECT_FALSE(back.LoadFromBytes(other));
}

TEST(ChartTickViewDoc, RefusesDamagedFilesAsAWhole) {
    CChartTickViewDoc full;
    FillDocument(full);
    const auto good = full.StoreToBytes();
    auto patched = [&good](size_t at, auto v) {
        auto b = good;
        Put(b, at, v);
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The leading fields of a new document, then objects written by `write`, then the flag.
    auto withObjects = [](auto write) {
        auto ar = pf::Archive::ForStoring();
        write(ar);
        ar << int32_t{1};
        return Le{}.raw(DefaultLeadingFields()).raw(ar.Bytes()).v;
    };
    CChartPara para;
    pf::ObArray emptyArray;
    pf::ObArray barsArray;
    barsArray.items.push_back(std::make_shared<CChartSingleQuote>(1.0));
    pf::ObArray withNull;
    withNull.items.push_back(nullptr);

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"bar width 0", patched(kBarWidthAt, int32_t{0})},
        {"bar width 101", patched(kBarWidthAt, int32_t{101})},
        {"ticks per candle 0", patched(kTicksPerCandleAt, int32_t{0})},
        {"ticks per candle -5", patched(kTicksPerCandleAt, int32_t{-5})},
        {"chart style 1", patched(kChartStyleAt, int32_t{1})},
        {"instrument kind 2", patched(kSymbolKindAt, int32_t{2})},
        {"box size NaN", patched(kBoxSizeAt, nan)},
        {"legend position 2", patched(kLegendBoxAt, int32_t{2})},
        {"always on top 2", patched(kAlwaysOnTopAt, int32_t{2})},
        {"study default NaN", patched(kStudyDefaultsAt + 24 * 96 + 48, nan)},
        {"bytes after the last field", Le{}.raw(good).i(0).v},
        {"price pane record of another class", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&emptyArray);
             ar.WriteObject(&emptyArray);
         })},
        {"no price pane record", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(nullptr);
             ar.WriteObject(&emptyArray);
         })},
        {"study array holding a bar", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&barsArray);
         })},
        {"study array holding nothing", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&withNull);
         })},
        {"study array of another class", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&para);
         })},
    };
    for (const auto& [name, bytes] : cases) {
        CChartTickViewDoc doc;
        doc.symbol = "USKEEP";
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(bytes, &err)) << name;
        EXPECT_FALSE(err.empty()) << name;
        EXPECT_EQ(doc.symbol, "USKEEP") << name;
        EXPECT_EQ(doc.Loaded, 0) << name;
    }
    // The edges are taken.
    for (int32_t width : {1, 100}) EXPECT_TRUE(CChartTickViewDoc().LoadFromBytes(patched(kBarWidthAt, width)));
    EXPECT_TRUE(CChartTickViewDoc().LoadFromBytes(patched(kTicksPerCandleAt, int32_t{1})));
    EXPECT_TRUE(CChartTickViewDoc().LoadFromBytes(withObjects([&](pf::Archive& ar) {
        ar.WriteObject(&para);
        ar.WriteObject(&emptyArray);
    })));

    // Cut anywhere, the file is refused and the document keeps what it had.
    for (size_t n = 0; n < good.size(); ++n) {
        CChartTickViewDoc doc;
        doc.symbol = "USKEEP";
        ASSERT_FALSE(doc.LoadFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))))
            << "cut at " << n;
        ASSERT_EQ(doc.symbol, "USKEEP") << "cut at " << n;
    }
}

// On disk: written through a temporary file in the data folder; a refused file opens the
// window from the defaults (not loaded) and stays as it is.
TEST(ChartTickViewDoc, FileInTheDataFolder) {
    namespace fs = std::filesystem;
    const chart_doc_test::ScopedDataFolder folder("kv_tickdoc");
    const fs::path dir = folder.Dir();

    const std::string path = CChartTickViewDoc::DocumentPath(3);
    EXPECT_EQ(fs::path(path).filename(), "TickChart3.cht");
    EXPECT_EQ(fs::path(path).parent_path().filename(), "data");

    CChartTickViewDoc doc;
    FillDocument(doc);
    ASSERT_TRUE(doc.WriteToFile(path));
    for (const auto& e : fs::directory_iterator(dir / "data"))   // no temporary left behind
        EXPECT_EQ(e.path().filename(), "TickChart3.cht");

    CChartTickViewDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(opened.GetFilePath(), path);
    EXPECT_EQ(opened.symbol, "USMSFT");
    EXPECT_EQ(opened.Loaded, 1);

    auto bytes = *pf::ReadFileBytes(path);
    Put(bytes, kTicksPerCandleAt, int32_t{0});
    ASSERT_TRUE(pf::WriteFileAtomic(path, bytes));
    CChartTickViewDoc refused;
    EXPECT_TRUE(refused.OnOpenDocument(path));   // opens from the defaults
    EXPECT_TRUE(refused.GetFilePath().empty());
    EXPECT_EQ(refused.symbol, "USQQQ");
    EXPECT_EQ(refused.Loaded, 0);
    EXPECT_EQ(*pf::ReadFileBytes(path), bytes);
}

TEST(ChartTickViewDoc, SaveStudiesFromThePanes) {
    ChartTestHost host;
    CTickPricePane price(&host);
    price.Para.SetKind(2);
    price.Para.SetPaneWeight(4.0);
    auto pane = [&host](int kind, double weight) {
        auto p = std::make_unique<CChartPane>(&host);
        p->Kind = kind;
        p->Para.SetKind(kind);
        p->Para.SetPaneWeight(weight);
        return p;
    };
    CChartPara bollinger(36);
    price.AddOverlay(bollinger);
    auto volume = pane(20, 2.0);
    auto stray = pane(2, 1.0);   // a price kind below the first: not a study pane
    CChartPane* panes[] = {&price, volume.get(), stray.get()};

    CChartTickViewDoc doc;
    doc.SaveStudies(panes, 3);
    ASSERT_EQ(doc.settings.studies.size(), 1u);
    EXPECT_EQ(doc.settings.studies[0]->GetKind(), 20);
    EXPECT_EQ(doc.settings.studies[0]->GetPaneWeight(), 2.0);
    EXPECT_EQ(doc.settings.mainStudy.GetKind(), 2);
    ASSERT_EQ(doc.settings.mainStudy.GetOverlays().size(), 1u);
    EXPECT_EQ(doc.settings.mainStudy.GetOverlays()[0]->GetKind(), 36);

    // Only the price pane: the study array empties and the main record is refreshed.
    price.Para.SetPaneWeight(1.0);
    doc.SaveStudies(panes, 1);
    EXPECT_TRUE(doc.settings.studies.empty());
    EXPECT_EQ(doc.settings.mainStudy.GetPaneWeight(), 1.0);
    ASSERT_EQ(doc.settings.mainStudy.GetOverlays().size(), 1u);
}

}  // namespace
