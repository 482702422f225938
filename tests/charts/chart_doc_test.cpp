// The chart document and its ".cha" file: the default file against a fixture built by hand,
// a round trip with studies, drawings and corrections, long symbol keys, the files it
// refuses, the file on disk, and the study records rebuilt from panes.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "charts/ChartPane.h"
#include "charts/ChartViewDoc.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/base/File.h"
#include "platform/ui/dlg/ModalHost.h"
#include "tests/charts/ChartDocTestSupport.h"
#include "tests/charts/ChartTestHost.h"

namespace {

using namespace chart_doc_test;

// The study defaults of a new document, kinds not listed all zero.
struct DefaultsRow {
    // One row matches one 96-byte record in the file. Values left out of an initializer are zero,
    // so {14} in ints means 14 followed by five zeros.
    int kind;
    int32_t ints[6];
    int32_t enabled[6];
    double doubles[3];
    uint32_t colours[6];
};
// The rows are looked up by kind, so their order doesn't matter, but a kind must stand here once:
// with two rows the later one would win.
const DefaultsRow kDefaults[] = {
    {4, {10, 2, 0}, {1, 1, 1, 1, 1, 1}, {2.0}, {0xCC6600, 0xFF, 0xFF}},
    {5, {14}, {1, 1, 1, 1, 1, 1}, {}, {0x8000, 0xFF, 0xFF}},
    {6, {14, 70, 30}, {1, 1, 1, 1, 1, 1}, {}, {0x808000, 0xFF, 0xFF}},
    {7, {7, 28, 14}, {1, 1, 1, 1, 1, 1}, {}, {0xFF, 0xFF, 0xFF}},
    {8, {14}, {1, 1, 1, 1, 1, 1}, {}, {0xBE00, 0xFF, 0xFF}},
    {9, {12, 26}, {1, 1, 1, 1, 1, 1}, {}, {0xFF42A0, 0xFF, 0xFF}},
    {10, {14}, {1, 1, 1, 1, 1, 1}, {}, {0xFF0000, 0xFF, 0xFF}},
    {11, {}, {}, {}, {0xFF00FF, 0xFF, 0xFF}},
    {12, {}, {}, {}, {0x8C50, 0xFF, 0xFF}},
    {13, {12, 26}, {1, 1, 1, 1, 1, 1}, {}, {0xC80000, 0xFF, 0xFF}},
    {14, {}, {}, {}, {0xFF8000, 0xFF, 0xFF}},
    {15, {5, 3, 5}, {1, 1, 1, 1, 1, 1}, {}, {0xFF00FF, 0xC800, 0xFF}},
    {16, {6, 12}, {1, 1, 1, 1, 1, 1}, {}, {0xFF, 0x828200, 0xFF}},
    {17, {14, 3, 5}, {1, 1, 1, 1, 1, 1}, {0.0, 80.0, 20.0}, {0xFF0000, 0xCB, 0xFF}},
    {18, {14}, {1, 1, 1, 1, 1, 1}, {}, {0x919100, 0xFF, 0}},
    {19, {12, 26, 9}, {1, 1, 1, 1, 1, 1}, {}, {0xFF80FF, 0xFF0000, 0x4040FF}},
    {20, {}, {}, {}, {0xA0A0, 0xFF, 0xFF}},
    {24, {20}, {1, 1, 1, 1, 1, 1}, {}, {0x400080, 0xFF, 0xFF}},
    {36, {10, 2}, {1, 1, 1, 1, 1, 1}, {2.0}, {0xFF0080, 0xFF00FF, 0x808000}},
    {37, {20}, {0, 0, 0, 1, 1, 1}, {1.5}, {0xFF, 0x808000, 0xFF0080}},
    {38, {255, 255, 255}, {1, 1, 1, 1, 1, 1}, {}, {0xFF0000, 0xFF00FF, 0x80FF}},
    {39, {}, {1, 1, 1, 1, 1, 1}, {63.0}, {0xFF80FF, 0x808080, 0xFF0080}},
    {51, {}, {1, 1, 1, 1, 1, 1}, {}, {0xFF0000, 0xFF, 0xFF}},
    {52, {2, 20, 10, 30, 40, 50}, {1, 1, 1, 1, 1, 1}, {0.0, 3.0}, {0x800080, 0xD09C24, 0x368930, 0xFF, 0xFF0000, 0xFF00FF}},
    {53, {5, 20, 10, 30, 40, 50}, {1, 1, 1, 1, 1, 1}, {0.0, 3.0}, {0x800080, 0xD09C24, 0x368930, 0xFF, 0xFF0000, 0xFF00FF}},
    {56, {}, {1, 1, 1, 1, 1, 1}, {1.0}, {0xFF0080, 0xFF, 0xFF}},
    {57, {}, {1, 1, 1, 1, 1, 1}, {}, {0xFF0000, 0xFF, 0xFF}},
};

// Offsets of single fields in the file.
constexpr size_t kColour6At = 5 * 4;
// These offsets follow from the field widths in DefaultLeadingFields. Twelve 4-byte colours end at
// 48, two ints lead to the first key at 56, and its 16 bytes end at 72. Inserting a field there
// moves every offset behind it.
constexpr size_t kBarSpacingAt = 48;
constexpr size_t kSymbolAt = 56;
constexpr size_t kSymbolKindAt = 72;
constexpr size_t kPeriodCodeAt = 100;
// The four option ints end at 120, and each font takes 64 bytes of name plus three ints, so 120 +
// 2 * 76 = 272.
constexpr size_t kStudyDefaultsAt = 272;
// The 58 study records of 96 bytes end at 272 + 5568 = 5840, and one int stands before the chart
// style.
constexpr size_t kChartStyleAt = 5844;
constexpr size_t kBoxSizeAt = 5848;
constexpr size_t kLegendBoxAt = 5908;
constexpr size_t kObjectsAt = 5912;

// Everything before the study records, as a new document writes it, built by hand.
std::vector<uint8_t> DefaultLeadingFields() {
    // The bytes are spelled out with literals, not taken from the document class, so a change to
    // the stored layout or to a default shows up as a difference.
    Le le;
    // The sixth and the eleventh entries are the same colour, 0x0080FF, written twice. The reading
    // test below relies on this pair.
    for (uint32_t c : {0x0000FFu, 0x008000u, 0x578B2Eu, 0x0000FFu, 0xFFFFFFu, 0x0080FFu, 0u, 0u, 0xC0C0C0u,
                       0xC0C0C0u, 0x0080FFu, 0u})
        le.i(static_cast<int32_t>(c));
    // The 7 is the bar spacing, at offset 48. Each key fills a fixed 16 bytes with its kind right
    // behind it, and the closing 5 is the period code, at offset 100.
    le.i(7).i(0).text("USQQQ", 16).i(1).text("USIBM", 16).i(1).i(1).i(5);
    le.i(1).i(1).i(1).i(1);
    le.text("Arial", 64).i(14).i(400).i(0).text("Arial", 64).i(14).i(400).i(0);
    // A record is written for each kind from 0 to 57, including those without a row, because the
    // file has no kind numbers: a record is found by its position alone.
    for (int kind = 0; kind < 58; ++kind) {
        DefaultsRow row{kind, {}, {}, {}, {}};
        for (const auto& r : kDefaults)
            if (r.kind == kind) row = r;
        for (int32_t x : row.ints) le.i(x);
        for (int32_t x : row.enabled) le.i(x);
        // The three doubles are not stored together. The first goes before the colours, at byte 48
        // of the record, and the other two after them, at 80 and 88. For kind 17 that gives 0.0 at
        // 48, 80.0 at 80 and 20.0 at 88.
        le.f(row.doubles[0]);
        for (uint32_t x : row.colours) le.i(static_cast<int32_t>(x));
        le.f(row.doubles[1]).f(row.doubles[2]);
    }
    // This block runs from 5840 to 5912: the chart style 2 at 5844, the box size 1.0 at 5848, and
    // the legend position 0 as the last int, at 5908.
    le.i(1).i(2).f(1.0).i(5).i(2).i(3).i(0).f(1.0).f(1.0).i(1).f(100.0).f(1.0).i(0);
    return le.v;
}

// The objects as a fresh archive writes them after the leading fields.
std::vector<uint8_t> DefaultObjects(const CChartPara& mainStudy) {
    // A single archive must write all the objects, since a class that has appeared before is
    // stored as a back-reference. The leading fields hold no objects, so starting a fresh archive
    // here gives the same references as the whole file.
    auto ar = pf::Archive::ForStoring();
    ar.WriteObject(&mainStudy);
    pf::ObArray studies;
    ar.WriteObject(&studies);
    // Three plain ints stand between the study list and the two maps. The first is the link id,
    // which is -1 in a new document.
    ar << int32_t{-1} << int32_t{0} << int32_t{1};
    pf::MapStringToOb drawings, corrections;
    ar.WriteObject(&drawings);
    ar.WriteObject(&corrections);
    return ar.Bytes();
}

// A document with something in every part of the file.
void FillDocument(CChartViewDoc& doc) {
    doc.colours[ChartViewDocData::kHorzGridColour] = 0x123456;
    doc.symbol = "USMSFT";
    doc.symbol2 = "USAAPL";
    doc.symbol2Kind = 3;
    doc.barMinutes = 5;
    doc.periodCode = 3;
    // This is the upper edge of the accepted range; 101 is refused.
    doc.barSpacing = 100;
    doc.fitMode = 1;
    doc.generalOptions = {0, 1, 0};
    doc.extendedHours = 0;
    doc.font1Face = "ＭＳ ゴシック";
    doc.font2Height = 18;
    doc.font2Italic = 1;
    doc.linkId = -335586713;   // link ids are clock-seeded: any int32 is one
    doc.alwaysOnTop = 1;
    doc.toolbarVisible = 0;
    doc.SetStudyDefaults(19, 5, 35, 5, 1, 0, 1, 0.5);
    doc.SetStudyColours(19, 0x010203, 0x040506, 0x070809);
    ChartSettings& s = doc.settings;
    // The highest style that is accepted; the refusal test shows 5 turned down.
    s.chartStyle = 4;
    s.pfBoxSize = 0.25;
    s.legendBox = 1;
    s.autoPriceRange = 0;
    s.priceRangeHigh = 250.5;
    s.spreadMultiplier2 = -2.0;
    s.mainStudy.SetPaneWeight(3.0);
    s.mainStudy.AddOverlay(Study(36, 1.0));
    s.mainStudy.AddOverlay(Study(57, 1.0));
    auto macd = Study(19, 1.5);
    // A study below a study, so the round trip also covers nested records.
    macd->AddStudy(Study(6, 1.0));
    s.studies.push_back(Study(20, 1.0));
    s.studies.push_back(macd);

    auto line = std::make_shared<CChartDrawObjInfo>();
    line->kind = 1;
    line->barIndex1 = 10;
    line->barIndex2 = 40;
    line->barFraction1 = 0.25;
    line->price1 = 101.5;
    line->price2 = 99.75;
    line->periodKey = 503;
    line->colour = 0x0080FF;
    auto fib = std::make_shared<CChartDrawObjInfo>();
    fib->mode = 1;
    fib->kind = 5;
    fib->paneId = 77;
    fib->lineWidth = 2;
    fib->levelEnabled[17] = 1;
    // Two drawings under one key, so that the order within a list is tested as well as the split
    // by symbol.
    doc.DrawingsFor("USMSFT") = {line, fib};
    auto support = std::make_shared<CChartDrawObjInfo>();
    support->price1 = 12.0;
    support->paneId = 0;
    doc.DrawingsFor("USIBM").push_back(support);

    auto fix = std::make_shared<CChartSingleQuote>(10.0, 10.5, 11.0, 9.5, 1200);
    fix->SetDate(2026, 3, 2);
    fix->SetTime(9, 35);
    // Period code 3 with 5 minutes becomes the key "USMSFT_5_5". The next one, code 61 with 0
    // minutes, keeps its code and becomes "USMSFT_61_0".
    doc.CorrectionsFor(CChartViewDoc::CorrectionKey("USMSFT", 3, 5)).push_back(fix);
    doc.CorrectionsFor(CChartViewDoc::CorrectionKey("USMSFT", 61, 0)).push_back(
        std::make_shared<CChartSingleQuote>(20.0));
}

TEST(ChartViewDoc, NewDocumentWritesTheHandBuiltDefaultFile) {
    CChartViewDoc doc;
    const auto bytes = doc.StoreToBytes();
    // The main study comes from the document itself, so this checks where its record stands in the
    // file, not how CChartPara lays out its own fields.
    const auto expected = Le{}.raw(DefaultLeadingFields()).raw(DefaultObjects(doc.settings.mainStudy)).v;
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes, expected);

    // It ends with two empty maps: the class record with count 0, then the class again by
    // back-reference with count 0.
    const char name[] = "CMapStringToOb";
    // The parts are the new-class tag, the schema, the name length, the 14 letters of the name,
    // the first count, the back-reference and the second count: 26 bytes in all.
    const size_t tail = 2 + 2 + 2 + 14 + 2 + 2 + 2;
    ASSERT_GT(bytes.size(), tail);
    const uint8_t* t = bytes.data() + bytes.size() - tail;
    EXPECT_EQ(t[0], 0xFF);
    EXPECT_EQ(t[1], 0xFF);
    // Low byte of the name length, which sits behind the tag and the schema.
    EXPECT_EQ(t[4], 14);
    EXPECT_EQ(std::memcmp(t + 6, name, 14), 0);
    EXPECT_EQ(t[20], 0);
    EXPECT_EQ(t[21], 0);
    // The tag at t[22] and t[23] is little-endian, so its top bit, which marks a class reference,
    // is in the second byte.
    EXPECT_EQ(t[23] & 0x80, 0x80);
    EXPECT_EQ(t[24], 0);
    EXPECT_EQ(t[25], 0);
}

TEST(ChartViewDoc, DefaultFileReadsBackWithColourSixFromTheEleventhPosition) {
    CChartViewDoc writer;
    auto bytes = writer.StoreToBytes();
    // The two stored copies of the colour now disagree, so the check on kHorzGridColour shows
    // which one the loader keeps.
    Put<uint32_t>(bytes, kColour6At, 0x111111);   // the first copy loses
    CChartViewDoc doc;
    // A new document already holds "USQQQ". Without another value here, the check on the symbol
    // would pass even if loading never set it.
    doc.symbol = "USX";
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(bytes, &err)) << err;
    EXPECT_EQ(doc.Loaded, 1);
    EXPECT_EQ(doc.colours[ChartViewDocData::kHorzGridColour], 0x0080FFu);
    EXPECT_EQ(doc.symbol, "USQQQ");
    EXPECT_EQ(doc.symbol2, "USIBM");
    EXPECT_EQ(doc.periodCode, 5);
    EXPECT_EQ(doc.barSpacing, 7);
    EXPECT_EQ(doc.linkId, -1);
    EXPECT_EQ(doc.font2Face, "Arial");
    EXPECT_TRUE(doc.settings.studies.empty());
    EXPECT_TRUE(doc.drawings.empty());
    EXPECT_TRUE(doc.corrections.empty());
    // The 96-byte study records hold only numbers, so this text cannot have come from them; it has
    // to be in place after loading all the same.
    EXPECT_EQ(doc.settings.studyDefaults[56].symbolText, "USYHOO");
    EXPECT_EQ(doc.settings.studyDefaults[37].doubleParam[0], 1.5);
}

TEST(ChartViewDoc, RoundTripWithStudiesDrawingsAndCorrections) {
    CChartViewDoc doc;
    FillDocument(doc);
    const auto bytes = doc.StoreToBytes();

    CChartViewDoc back;
    std::string err;
    ASSERT_TRUE(back.LoadFromBytes(bytes, &err)) << err;
    // Comparing stored bytes covers fields that are not checked one by one below, but it can't
    // notice a field that StoreToBytes leaves out. The checks that follow pin the important values
    // directly.
    EXPECT_EQ(back.StoreToBytes(), bytes);   // every stored field came back

    EXPECT_EQ(back.symbol, "USMSFT");
    EXPECT_EQ(back.font1Face, "ＭＳ ゴシック");
    EXPECT_EQ(back.settings.mainStudy.GetOverlays().size(), 2u);
    EXPECT_EQ(back.settings.mainStudy.GetPaneWeight(), 3.0);
    ASSERT_EQ(back.settings.studies.size(), 2u);
    EXPECT_EQ(back.settings.studies[1]->GetKind(), 19);
    EXPECT_EQ(back.settings.studies[1]->GetPaneWeight(), 1.5);
    ASSERT_EQ(back.settings.studies[1]->GetStudies().size(), 1u);
    EXPECT_EQ(back.settings.studyDefaults[19].intParam[1], 35);

    // Drawings stay per symbol; the 5-minute correction is not the 10-minute series'.
    ASSERT_EQ(back.drawings.size(), 2u);
    const auto& msft = back.drawings.at("USMSFT");
    ASSERT_EQ(msft.size(), 2u);
    EXPECT_EQ(msft[0]->barIndex2, 40);
    EXPECT_EQ(msft[0]->price2, 99.75);
    EXPECT_EQ(msft[1]->kind, 5);
    EXPECT_EQ(msft[1]->levelEnabled[17], 1);
    EXPECT_EQ(back.drawings.at("USIBM")[0]->price1, 12.0);
    EXPECT_EQ(back.corrections.count("USMSFT_5_5"), 1u);
    // This asks for "USMSFT_5_10". The bar length is part of the key, so corrections for 5-minute
    // bars are not found for 10-minute bars.
    EXPECT_EQ(back.corrections.count(CChartViewDoc::CorrectionKey("USMSFT", 3, 10)), 0u);
    EXPECT_EQ(back.corrections.at("USMSFT_5_5")[0]->GetVolume(), 1200u);
    EXPECT_EQ(back.corrections.count("USMSFT_61_0"), 1u);

    // The copy of the settings owns its records.
    ChartSettings copy = back.settings;
    copy.studies[0]->SetKind(24);
    EXPECT_EQ(back.settings.studies[0]->GetKind(), 20);
}

TEST(ChartViewDoc, DrawingRecordIs200BytesAfterItsTag) {
    CChartDrawObjInfo d;
    d.text = "x";
    auto ar = pf::Archive::ForStoring();
    // Serialize is called directly instead of through WriteObject, so no class tag comes before
    // the record and the offsets count from its first byte.
    d.Serialize(ar);
    ASSERT_EQ(ar.Bytes().size(), CChartDrawObjInfo::kRecordBytes);
    EXPECT_EQ(ar.Bytes()[136], 'x');   // text after the 136 bytes of numbers, zero-padded
    EXPECT_EQ(ar.Bytes()[137], 0);
    // A new record: pane 1, width 1, the default Fibonacci levels on.
    EXPECT_EQ(d.paneId, 1);
    EXPECT_EQ(d.levelEnabled, CChartDrawObjInfo::kDefaultLevelEnabled);
}

TEST(ChartViewDoc, CorrectionKeys) {
    // Period codes 1, 3 and 5 all appear as 5 in the key and only the minutes tell them apart,
    // while 30 and 61 keep their own code.
    EXPECT_EQ(CChartViewDoc::CorrectionKey("USA", 1, 1), "USA_5_1");
    EXPECT_EQ(CChartViewDoc::CorrectionKey("USA", 5, 5), "USA_5_5");
    EXPECT_EQ(CChartViewDoc::CorrectionKey("USA", 30, 30), "USA_30_30");
    EXPECT_EQ(CChartViewDoc::CorrectionKey("USA", 61, 0), "USA_61_0");
    EXPECT_NE(CChartViewDoc::CorrectionKey("USA", 5, 5), CChartViewDoc::CorrectionKey("USA", 5, 10));
}

// Keys of 16 bytes or more: the field holds the first 16 without a terminator; a longer key
// is kept whole in a trailer after the last field.
TEST(ChartViewDoc, LongSymbolKeys) {
    const std::string k16 = "USABCDEFGHIJKLMN";          // 16 characters
    const std::string k20 = "USABCDEFGHIJKLMNOPQR";      // 20
    {
        CChartViewDoc doc;
        doc.symbol = k16;
        const auto bytes = doc.StoreToBytes();
        // All 16 bytes are taken by the key, leaving no room for a terminator, so a reader has to
        // stop at the field's width.
        EXPECT_EQ(std::memcmp(bytes.data() + kSymbolAt, k16.data(), 16), 0);
        EXPECT_EQ(bytes.size(), CChartViewDoc().StoreToBytes().size());   // no trailer
        CChartViewDoc back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        EXPECT_EQ(back.symbol, k16);
        // The kind is stored directly behind the key, so a read running on to the next zero byte
        // would add the kind's byte to the symbol.
        EXPECT_EQ(back.symbolKind, 1);   // nothing past the field was taken into the key
    }
    CChartViewDoc doc;
    doc.symbol2 = k20;
    auto bytes = doc.StoreToBytes();
    const size_t plain = CChartViewDoc().StoreToBytes().size();
    // The trailer holds both keys even though only one is long: 4 + 5 bytes for "USQQQ" and 4 + 20
    // for the long one, 33 bytes in all.
    ASSERT_EQ(bytes.size(), plain + 4 + 5 + 4 + 20);
    CChartViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    EXPECT_EQ(back.symbol, "USQQQ");
    EXPECT_EQ(back.symbol2, k20);

    // The old layout (no trailer) keeps the first 16, terminated.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + static_cast<long>(plain));
    ASSERT_TRUE(back.LoadFromBytes(old));
    EXPECT_EQ(back.symbol2, k20.substr(0, 16));

    // A trailer that does not continue the stored key is another file.
    auto other = bytes;
    other[other.size() - 1] = 'Z';
    // This is the first letter of the long key in the trailer. With 'X' there, the key no longer
    // begins with the 16 bytes in the field. The letter changed on the line above lies beyond
    // those 16.
    other[other.size() - 20] = 'X';
    EXPECT_FALSE(back.LoadFromBytes(other));
}

TEST(ChartViewDoc, RefusesDamagedFilesAsAWhole) {
    CChartViewDoc full;
    FillDocument(full);
    const auto good = full.StoreToBytes();
    // The value's type decides how many bytes are overwritten, which is why the cases below spell
    // out int32_t. Each call works on its own copy of the good file.
    auto patched = [&good](size_t at, auto v) {
        auto b = good;
        Put(b, at, v);
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // A document made of the leading fields and then objects of other classes.
    auto withObjects = [](auto write) {
        auto ar = pf::Archive::ForStoring();
        write(ar);
        return Le{}.raw(DefaultLeadingFields()).raw(ar.Bytes()).v;
    };
    CChartPara para;
    pf::ObArray emptyArray;
    pf::MapStringToOb emptyMap;
    pf::MapStringToOb wrongValues;
    wrongValues.items["USA"] = std::make_shared<CChartSingleQuote>(1.0);
    auto quotes = std::make_shared<pf::ObArray>();
    quotes->items.push_back(std::make_shared<CChartSingleQuote>(1.0));
    // The container is right this time, a list under a symbol, but its element is a bar and not a
    // drawing. The check has to look inside the lists.
    pf::MapStringToOb quotesAsDrawings;
    quotesAsDrawings.items["USA"] = quotes;
    // Key bytes that are no text: read, they could only be stored back as other bytes.
    pf::MapStringToOb keyNotText;
    keyNotText.items["USKQZX"] = std::make_shared<pf::ObArray>();
    keyNotText.items["USIBM"] = std::make_shared<pf::ObArray>();
    // Four bytes are replaced by four others, so the stored key length still fits and the file's
    // structure stays whole. Only the content of the key is wrong, as 0xFF never occurs in UTF-8.
    auto spoilKey = [](std::vector<uint8_t> b) {
        const std::string from = "SKQZ";
        auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
        if (at != b.end()) std::copy_n("\xFF\xFF\xFF\x7F", 4, at);
        return b;
    };
    // Completes the object part after the main study and the study list, in the order of
    // DefaultObjects. The corrections map is always empty, so only the drawings vary.
    auto tail = [&](pf::Archive& ar, const pf::MapStringToOb& drawings) {
        ar << int32_t{-1} << int32_t{0} << int32_t{1};
        ar.WriteObject(&drawings);
        ar.WriteObject(&emptyMap);
    };

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"bar spacing 0", patched(kBarSpacingAt, int32_t{0})},
        {"bar spacing 101", patched(kBarSpacingAt, int32_t{101})},
        {"period code 6", patched(kPeriodCodeAt, int32_t{6})},
        {"instrument kind 2", patched(kSymbolKindAt, int32_t{2})},
        {"chart style 5", patched(kChartStyleAt, int32_t{5})},
        {"box size NaN", patched(kBoxSizeAt, nan)},
        {"study default NaN", patched(kStudyDefaultsAt + 24 * 96 + 48, nan)},
        {"legend position 2", patched(kLegendBoxAt, int32_t{2})},
        {"bytes after the last field", Le{}.raw(good).i(0).v},
        {"price pane record of another class", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&emptyArray);
             ar.WriteObject(&emptyArray);
             tail(ar, emptyMap);
         })},
        {"no price pane record", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(nullptr);
             ar.WriteObject(&emptyArray);
             tail(ar, emptyMap);
         })},
        {"drawings map holding a bar", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&emptyArray);
             tail(ar, wrongValues);
         })},
        {"drawings list holding bars", withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&emptyArray);
             tail(ar, quotesAsDrawings);
         })},
        {"drawings under a key that is not text", spoilKey(withObjects([&](pf::Archive& ar) {
             ar.WriteObject(&para);
             ar.WriteObject(&emptyArray);
             tail(ar, keyNotText);
         }))},
    };
    for (const auto& [name, bytes] : cases) {
        CChartViewDoc doc;
        // A marker that no stored file holds. If it survives, the loader did not copy part of a
        // file over the document before finding the fault further on.
        doc.symbol = "USKEEP";
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(bytes, &err)) << name;
        EXPECT_FALSE(err.empty()) << name;
        EXPECT_EQ(doc.symbol, "USKEEP") << name;
        EXPECT_EQ(doc.Loaded, 0) << name;
    }
    // The edges of the bar spacing are taken.
    for (int32_t spacing : {1, 100}) {
        CChartViewDoc doc;
        EXPECT_TRUE(doc.LoadFromBytes(patched(kBarSpacingAt, spacing))) << spacing;
    }

    // Cut anywhere, the file is refused and the document keeps what it had.
    for (size_t n = 0; n < good.size(); ++n) {
        CChartViewDoc doc;
        doc.symbol = "USKEEP";
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        ASSERT_FALSE(doc.LoadFromBytes(cut)) << "cut at " << n;
        ASSERT_EQ(doc.symbol, "USKEEP") << "cut at " << n;
    }
    static_assert(kObjectsAt > kLegendBoxAt);
}

// On disk: written through a temporary file in the data folder; a refused file opens the
// window from the defaults and stays as it is.
TEST(ChartViewDoc, FileInTheDataFolder) {
    namespace fs = std::filesystem;
    // Must stay alive for the whole test, since the document paths are expected inside this
    // folder.
    const chart_doc_test::ScopedDataFolder folder("kv_chartdoc");
    const fs::path dir = folder.Dir();

    const std::string path = CChartViewDoc::DocumentPath(false, 2);
    EXPECT_EQ(fs::path(path).filename(), "Chart2.cha");
    EXPECT_EQ(fs::path(path).parent_path().filename(), "data");
    EXPECT_EQ(fs::path(CChartViewDoc::DocumentPath(true, 1)).filename(), "SpreadChart1.cha");

    CChartViewDoc doc;
    FillDocument(doc);
    ASSERT_TRUE(doc.WriteToFile(path));
    for (const auto& e : fs::directory_iterator(dir / "data"))   // no temporary left behind
        EXPECT_EQ(e.path().filename(), "Chart2.cha");

    CChartViewDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(opened.GetFilePath(), path);
    EXPECT_EQ(opened.symbol, "USMSFT");
    EXPECT_EQ(opened.Loaded, 1);

    auto bytes = *pf::ReadFileBytes(path);
    // A bar spacing of 0 is out of range, so the file is well formed apart from one value that
    // gets it refused.
    Put(bytes, kBarSpacingAt, int32_t{0});
    ASSERT_TRUE(pf::WriteFileAtomic(path, bytes));
    CChartViewDoc refused;
    EXPECT_TRUE(refused.OnOpenDocument(path));   // opens from the defaults
    // The window opens, but the document is not tied to the refused file. Loaded stays 0, which is
    // how a caller can tell this from a real load.
    EXPECT_TRUE(refused.GetFilePath().empty());
    EXPECT_EQ(refused.symbol, "USQQQ");
    EXPECT_EQ(refused.Loaded, 0);
    // The damaged bytes are still on disk, so opening did not replace them with the defaults.
    EXPECT_EQ(*pf::ReadFileBytes(path), bytes);
}

TEST(ChartViewDoc, SaveStudiesFromPanes) {
    ChartTestHost host;
    // Sets the kind on the pane and also on its record, so the two agree as the test starts.
    auto pane = [&host](int kind, double weight) {
        auto p = std::make_unique<CChartPane>(&host);
        p->Kind = kind;
        p->Para.SetKind(kind);
        p->Para.SetPaneWeight(weight);
        return p;
    };
    auto price = pane(1, 4.0);
    price->Overlays.push_back(pane(36, 1.0));
    price->Tabs.push_back(pane(20, 1.0));
    price->Para.AddOverlay(Study(51, 1.0));   // a stale record the panes no longer show
    auto second = pane(2, 1.0);                // a price kind below the first: not a study pane
    auto macd = pane(19, 2.0);
    auto rsi = pane(6, 1.0);
    rsi->Para.AddStudy(Study(5, 1.0));         // grandchildren are not kept
    macd->Tabs.push_back(std::move(rsi));
    // Plain pointers in display order, the price pane first. The unique_ptrs above keep ownership
    // and must outlive both SaveStudies calls.
    CChartPane* panes[] = {price.get(), second.get(), macd.get()};

    CChartViewDoc doc;
    doc.settings.studies.push_back(Study(24, 1.0));
    // The records are rebuilt from the panes, not merged: the kind 24 record added above is gone
    // afterwards, and of the three panes only kind 19 gives a study record.
    doc.SaveStudies(panes, 3);
    ASSERT_EQ(doc.settings.studies.size(), 1u);
    const auto& rec = *doc.settings.studies[0];
    EXPECT_EQ(rec.GetKind(), 19);
    EXPECT_EQ(rec.GetPaneWeight(), 2.0);
    ASSERT_EQ(rec.GetStudies().size(), 1u);
    EXPECT_EQ(rec.GetStudies()[0]->GetKind(), 6);
    EXPECT_TRUE(rec.GetStudies()[0]->GetStudies().empty());
    EXPECT_EQ(doc.settings.mainStudy.GetKind(), 1);
    EXPECT_EQ(doc.settings.mainStudy.GetPaneWeight(), 4.0);
    // Overlay panes end up in GetOverlays and tab panes in GetStudies. The stale kind 51 is
    // dropped, leaving 36 as the only overlay and 20 as the only tab.
    ASSERT_EQ(doc.settings.mainStudy.GetOverlays().size(), 1u);
    EXPECT_EQ(doc.settings.mainStudy.GetOverlays()[0]->GetKind(), 36);
    ASSERT_EQ(doc.settings.mainStudy.GetStudies().size(), 1u);
    EXPECT_EQ(doc.settings.mainStudy.GetStudies()[0]->GetKind(), 20);

    // Only the price pane: no study records, the main record refreshed.
    doc.SaveStudies(panes, 1);
    EXPECT_TRUE(doc.settings.studies.empty());
    EXPECT_EQ(doc.settings.mainStudy.GetPaneWeight(), 4.0);
}

}  // namespace
