// The stock box document: defaults, the ".sto" layout byte for byte, the long-string and
// long-count escapes, refusal of damaged and foreign files, and the atomic write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/base/Codepage.h"
#include "platform/base/File.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "stockbox/StockBoxDoc.h"

namespace {

using pf::RGB;
using Bytes = std::vector<uint8_t>;

// "ＭＳ Ｐゴシック" in code page 932, written out so the test does not trust the converter.
const Bytes kDefaultFaceCp932 = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};

// Builds a file's bytes row by row of the layout, independently of the document's code.
class Sto {
public:
    // The value goes through uint32_t, so a negative one is written as its two's complement, low
    // byte first: -16 becomes F0 FF FF FF.
    Sto& I(int32_t v) { return Le(static_cast<uint32_t>(v), 4); }
    Sto& U(uint32_t v) { return Le(v, 4); }
    Sto& B(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    Sto& D(double v) {
        // memcpy takes the double's bit pattern without converting it, and the shifts then put the
        // low byte first. 0.25 has the pattern 3FD0000000000000 and is written as six zero bytes,
        // D0 and 3F.
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b_.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    // ASCII text with its one-byte length (all texts of the fixture are short).
    Sto& T(const std::string& s) {
        // A plain length byte holds for up to 254 characters; 255 starts the escape tested in
        // LongTextsUseTheLengthEscapes. USMSFT is written as 6 and its six letters, with no
        // terminator.
        b_.push_back(static_cast<uint8_t>(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    Sto& Raw(const Bytes& raw) {
        b_.insert(b_.end(), raw.begin(), raw.end());
        return *this;
    }
    // One font record: 60 bytes in the file's field order.
    Sto& Font(uint8_t charSet, uint8_t clip, int32_t esc, const Bytes& face, int32_t height, uint8_t italic,
              int32_t orient, uint8_t outPrec, uint8_t pitch, uint8_t quality, uint8_t strike, uint8_t under,
              int32_t weight, int32_t width) {
        B(charSet).B(clip).I(esc);
        // The face has a fixed 32 bytes and no length in front, so Courier is followed by 25
        // zeros. The copy does not check its target: a face of more than 32 bytes may not be
        // passed.
        Bytes f(32, 0);
        std::copy(face.begin(), face.end(), f.begin());
        Raw(f);
        return I(height).B(italic).I(orient).B(outPrec).B(pitch).B(quality).B(strike).B(under).I(weight).I(width);
    }
    const Bytes& bytes() const { return b_; }

private:
    Sto& Le(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes b_;
};

// Every field set to a value of its own, so two fields swapped or out of order change the bytes.
void FillDistinct(CStockBoxDoc& doc) {
    // Each value here has its counterpart in DistinctFile, so a change to one function needs the
    // same change in the other.
    doc.SetSymbol("USMSFT");
    doc.SetDefaultPriceSource("Bid");
    doc.SetDowntickMode(1);
    doc.SetDowntickAmount(0.02);
    doc.SetUpStep(0.25);
    doc.SetDownStep(-0.5);
    doc.SetRightStep(0.03);
    doc.SetLeftStep(-0.04);
    doc.SetRoute("INET");
    for (int i = 0; i < 7; ++i) doc.SetLevelColor(i, RGB(10 + i, 20 + i, 30 + i));
    doc.SetEcnColor(RGB(1, 2, 3));
    doc.SetDefaultQuantityMode(0);
    doc.SetDefaultQuantity(250);
    doc.SetQuantityStep(50);
    doc.SetPriceStep(0.05);
    doc.SetTif("IOC");
    // Switches get numbers such as 11 and 21 instead of 1: two switches that both held 1 could
    // change places without changing a byte. It also shows that the document stores such a value
    // as given instead of turning it into 0 or 1.
    doc.SetHideClosedMarketMakers(11);
    doc.SetReserved(12);
    pf::LogFont f0 = CStockBoxDoc::DefaultFont();
    f0.faceName = "Courier";
    f0.height = -16;
    f0.width = 7;
    f0.escapement = 13;
    f0.orientation = 14;
    f0.weight = 700;
    // The three style flags get 1, 2 and 3 because the record holds strikeout before underline,
    // and equal values would hide a mix-up of the two.
    f0.italic = 1;
    f0.underline = 2;
    f0.strikeOut = 3;
    f0.charSet = 0;
    f0.outPrecision = 4;
    f0.clipPrecision = 5;
    f0.quality = 6;
    f0.pitchAndFamily = 49;
    doc.SetFont(CStockBoxDoc::FontTimeSales, f0);
    pf::LogFont f2 = CStockBoxDoc::DefaultFont();
    // The height alone sets this font apart. FontLevel2 is left at its default, so the three
    // records in the file are a changed one, the default and this one.
    f2.height = -9;
    doc.SetFont(CStockBoxDoc::FontLevel1, f2);
    doc.SetHideOrderEntry(21);
    doc.SetHideVwapLine(22);
    doc.SetHideMarketData(23);
    doc.SetHideLevel2(24);
    doc.SetLinkId(25);
    doc.SetQualifier("AON");
    doc.SetOrderType("MKT");
    doc.SetPriceLevelWidth(26);
    doc.SetHideColorBand(27);
    doc.SetAlwaysOnTop(28);
    for (int i = 0; i < 8; ++i) doc.SetLevel2ColumnWidth(i, 100 + i);
    for (int i = 0; i < 50; ++i) {
        doc.SetLevel2ColumnOrder(CStockBoxDoc::BidList, i, 1000 + i);
        doc.SetLevel2ColumnOrder(CStockBoxDoc::AskList, i, 2000 + i);
    }
    for (int i = 0; i < 6; ++i) doc.SetBookSwitch(i, 31 + i);
    doc.SetTifPeriod(37);
    doc.SetSplitterFraction(0, 0.125);
    doc.SetSplitterFraction(1, 0.75);
    doc.SetShowLevel1Quotes(41);
    doc.SetShowLevel2Quotes(42);
    doc.SetShowTrades(43);
    doc.SetShowBids(44);
    doc.SetShowAsks(45);
    doc.SetReserved2(46);
    doc.SetTsColumnSwitch(CStockBoxDoc::TsPrice, 51);
    doc.SetTsColumnSwitch(CStockBoxDoc::TsVolume, 52);
    doc.SetTsColumnSwitch(CStockBoxDoc::TsTime, 53);
    // Exchange is set before Mmid here but after it among the widths below; the numbers 51 to 55
    // and 73 to 77 follow the file, which orders the two groups differently.
    doc.SetTsColumnSwitch(CStockBoxDoc::TsExchange, 54);
    doc.SetTsColumnSwitch(CStockBoxDoc::TsMmid, 55);
    for (int i = 0; i < 9; ++i) doc.SetTsColor(i, RGB(100 + i, 0, 200 - i));
    doc.SetTsMinimumSize(65);
    for (int i = 0; i < 4; ++i) doc.SetMmidMode(i, 66 + i);
    doc.SetOneMmid("GSCO");
    doc.SetTsBackground(RGB(7, 8, 9));
    doc.SetTsPriceStepFilter(72);
    doc.SetTsColumnWidth(CStockBoxDoc::TsPrice, 73);
    doc.SetTsColumnWidth(CStockBoxDoc::TsVolume, 74);
    doc.SetTsColumnWidth(CStockBoxDoc::TsTime, 75);
    doc.SetTsColumnWidth(CStockBoxDoc::TsMmid, 76);
    doc.SetTsColumnWidth(CStockBoxDoc::TsExchange, 77);
    // Reversed, since a new document numbers its columns 0 to 7 and an order that was never stored
    // would otherwise look right.
    for (int i = 0; i < 8; ++i) doc.SetTsColumnOrder(i, 7 - i);
    doc.SetHideTimeSales(79);
    doc.GetMmidFilter() = {"NITE", "SCHB"};
}

// The same document as FillDistinct, written row by row from the file layout.
Bytes DistinctFile() {
    Sto s;
    s.T("USMSFT").T("Bid").I(1).D(0.02);                   // 1-4
    s.D(0.25).D(-0.5).D(0.03).D(-0.04);                    // 5-8
    s.T("INET");                                           // 9
    for (int i = 0; i < 7; ++i) s.U(RGB(10 + i, 20 + i, 30 + i));   // 10-16
    s.U(RGB(1, 2, 3));                                     // 17
    s.I(0).I(250).I(50).D(0.05);                           // 18-21
    s.T("IOC");                                            // 22
    s.I(11).I(12);                                         // 23-24
    // The arguments stand in the record's order: after the charset, 5 is the clip precision and 13
    // the escapement; 14 is the orientation, and 3 and 2 are strikeout and underline.
    s.Font(0, 5, 13, Bytes{'C', 'o', 'u', 'r', 'i', 'e', 'r'}, -16, 1, 14, 4, 49, 6, 3, 2, 700, 7);   // 25
    s.Font(128, 2, 0, kDefaultFaceCp932, -12, 0, 0, 3, 50, 1, 0, 0, 400, 0);                        // 26
    s.Font(128, 2, 0, kDefaultFaceCp932, -9, 0, 0, 3, 50, 1, 0, 0, 400, 0);                         // 27
    s.I(21).I(22).I(23).I(24);                             // 28-31
    s.I(25);                                               // 32
    s.T("AON").T("MKT");                                   // 33-34
    s.I(26).I(27).I(28);                                   // 35-37
    for (int i = 0; i < 8; ++i) s.I(100 + i);              // 38
    // The two lists are interleaved column by column, 1000, 2000, 1001, 2001 and so on, not one
    // list of 50 after the other.
    for (int i = 0; i < 50; ++i) s.I(1000 + i).I(2000 + i);   // 39
    s.I(31).I(32).I(33).I(34).I(35);                       // 40
    s.I(37);                                               // 41
    // The sixth book switch stands apart from the first five, behind the TIF period, which is why
    // 37 comes before 36.
    s.I(36);                                               // 42
    s.D(0.125).D(0.75);                                    // 43-44
    s.I(41).I(42).I(43).I(44).I(45);                       // 45-49
    s.I(46);                                               // 50
    s.I(51).I(52).I(53).I(54).I(55);                       // 51-55
    for (int i = 0; i < 9; ++i) s.U(RGB(100 + i, 0, 200 - i));   // 56-64
    s.I(65);                                               // 65
    s.I(66).I(67).I(68).I(69);                             // 66-69
    s.T("GSCO");                                           // 70
    s.U(RGB(7, 8, 9));                                     // 71
    s.I(72);                                               // 72
    s.I(73).I(74).I(75).I(76).I(77);                       // 73-77
    for (int i = 0; i < 8; ++i) s.I(7 - i);                // 78
    s.I(79);                                               // 79
    // The count takes two bytes, low byte first, and the two texts five each.
    // DamagedOrForeignFilesOpenAsDefaultsWithAMessage counts back these 12 bytes from the end to
    // find the count.
    s.B(2).B(0).T("NITE").T("SCHB");                       // 80
    return s.bytes();
}

Bytes ReadAll(const std::string& path) {
    // Binary mode keeps each byte as it is. A file that cannot be opened gives an empty vector, so
    // a comparison with stored bytes fails.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a folder of its own and answers message boxes in place of a user, keeping their
// texts so that a test can count and read them. Without the answer a box would wait for input and
// the test would hang.
class StockBoxDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders, which matters because TearDown removes the folder with all it holds.
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_stockbox_doc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    pf::MessageLoop loop_;   // message boxes run on this thread
    // Answers every message box and keeps its text.
    pf::ScopedModalResponder responder_{[this](pf::ModalRequest& r) {
        messages_.push_back(r.text);
        return pf::INT_PTR{pf::IDOK};
    }};
    std::vector<std::string> messages_;
    std::filesystem::path dir_;
};

TEST_F(StockBoxDocTest, NewDocumentHoldsTheDefaults) {
    CStockBoxDoc doc;
    EXPECT_EQ(doc.GetSymbol(), "");
    EXPECT_EQ(doc.GetDefaultPriceSource(), "Null");
    EXPECT_EQ(doc.GetDowntickMode(), 0);
    EXPECT_DOUBLE_EQ(doc.GetDowntickAmount(), 0.01);
    EXPECT_DOUBLE_EQ(doc.GetUpStep(), 0.05);
    EXPECT_DOUBLE_EQ(doc.GetDownStep(), -0.05);
    EXPECT_DOUBLE_EQ(doc.GetRightStep(), 0.01);
    EXPECT_DOUBLE_EQ(doc.GetLeftStep(), -0.01);
    EXPECT_EQ(doc.GetDefaultQuantityMode(), 1);
    EXPECT_EQ(doc.GetDefaultQuantity(), 100);
    EXPECT_EQ(doc.GetQuantityStep(), 1);
    EXPECT_DOUBLE_EQ(doc.GetPriceStep(), 0.01);
    EXPECT_EQ(doc.GetTif(), "DAY");
    EXPECT_EQ(doc.GetTifPeriod(), 3);
    EXPECT_EQ(doc.GetRoute(), "ARCA");
    const pf::COLORREF levels[7] = {RGB(255, 255, 128), RGB(128, 255, 0), RGB(128, 255, 255), RGB(255, 0, 0),
                                    RGB(192, 192, 192), RGB(255, 128, 255), RGB(255, 128, 0)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(doc.GetLevelColor(i), levels[i]) << i;
    EXPECT_EQ(doc.GetEcnColor(), RGB(0, 0, 0));
    EXPECT_EQ(doc.GetHideClosedMarketMakers(), 0);
    EXPECT_EQ(doc.GetReserved(), 1);
    EXPECT_EQ(doc.GetHideOrderEntry() | doc.GetHideVwapLine() | doc.GetHideMarketData() | doc.GetHideLevel2() |
                  doc.GetHideColorBand() | doc.GetHideTimeSales(),
              0);
    EXPECT_EQ(doc.GetQualifier(), "ANY");
    EXPECT_EQ(doc.GetOrderType(), "LMT");
    EXPECT_EQ(doc.GetShowLevel2Quotes(), 0);
    EXPECT_EQ(doc.GetShowLevel1Quotes(), 1);
    EXPECT_EQ(doc.GetShowTrades(), 1);
    EXPECT_EQ(doc.GetShowBids(), 0);
    EXPECT_EQ(doc.GetShowAsks(), 0);
    EXPECT_EQ(doc.GetMmidMode(CStockBoxDoc::MmidAll), 1);
    EXPECT_EQ(doc.GetMmidMode(CStockBoxDoc::MmidEcnOnly) + doc.GetMmidMode(CStockBoxDoc::MmidNoEcn) +
                  doc.GetMmidMode(CStockBoxDoc::MmidOne),
              0);
    EXPECT_EQ(doc.GetOneMmid(), "");
    EXPECT_EQ(doc.GetReserved2(), 0);
    const int switches[5] = {1, 1, 1, 0, 1};   // Price, Volume, Time, Mmid, Exchange
    // Each default width holds the widest value and the header of its column whole at the
    // 12-pixel font the presenter draws with, with 8 pixels of cell margin on each side.
    const char* widest[5][2] = {{"T36.6700", "Price"}, {"1000000", "Volume"}, {"16:00:00", "Time"},
                                {"NSDQ", "Mmid"}, {"NASDAQ", "Exchange"}};
    const pf::Font font = pf::Font::Create(-12, 0, 0, 0, 400, false, false, false, 128, 3, 2, 1, 50, "Noto Sans CJK JP");
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(doc.GetTsColumnSwitch(c), switches[c]) << c;
        for (const char* text : widest[c]) EXPECT_GE(doc.GetTsColumnWidth(c), pf::TextExtent(font, text).cx + 16) << text;
    }
    EXPECT_EQ(doc.GetTsMinimumSize(), 0);
    const pf::COLORREF ts[9] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0), RGB(255, 255, 255),
                                RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0)};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(doc.GetTsColor(i), ts[i]) << i;
    EXPECT_EQ(doc.GetTsBackground(), RGB(0, 0, 0));
    EXPECT_EQ(doc.GetTsPriceStepFilter(), 1);
    EXPECT_EQ(doc.GetLinkId(), -1);
    EXPECT_EQ(doc.GetPriceLevelWidth(), 0);
    EXPECT_EQ(doc.GetAlwaysOnTop(), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(doc.GetTsColumnOrder(i), i);
    EXPECT_DOUBLE_EQ(doc.GetSplitterFraction(0), 0.3);
    EXPECT_DOUBLE_EQ(doc.GetSplitterFraction(1), 0.6);
    const int l2w[8] = {20, 48, 72, 60, 20, 48, 72, 60};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(doc.GetLevel2ColumnWidth(i), l2w[i]) << i;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(doc.GetLevel2ColumnOrder(CStockBoxDoc::BidList)[i], i);
        EXPECT_EQ(doc.GetLevel2ColumnOrder(CStockBoxDoc::AskList)[i], i);
    }
    const int books[6] = {0, 0, 1, 1, 0, 0};   // INET, ARCA, Nasdaq L1, Nasdaq L2, NYSE, INCA
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.GetBookSwitch(i), books[i]) << i;
    EXPECT_TRUE(doc.GetMmidFilter().empty());
    EXPECT_EQ(doc.GetFilePath(), "");
    for (int i = 0; i < 3; ++i) {
        pf::LogFont lf;
        // Comparing the three fonts with DefaultFont proves nothing about its values, so its
        // fields are checked one by one after the loop.
        ASSERT_TRUE(doc.GetFont(i, &lf));
        EXPECT_EQ(lf, CStockBoxDoc::DefaultFont()) << i;
    }
    const pf::LogFont d = CStockBoxDoc::DefaultFont();
    EXPECT_EQ(d.height, -12);
    EXPECT_EQ(d.weight, 400);
    EXPECT_EQ(d.charSet, 128);
    EXPECT_EQ(d.outPrecision, 3);
    EXPECT_EQ(d.clipPrecision, 2);
    EXPECT_EQ(d.quality, 1);
    EXPECT_EQ(d.pitchAndFamily, 50);
    EXPECT_EQ(d.faceName, "ＭＳ Ｐゴシック");

    // The whole default file, as built independently from the layout for the fuzz seeds.
    EXPECT_EQ(doc.StoreToBytes(), ReadAll(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/stockbox_doc/default.sto"));
}

TEST_F(StockBoxDocTest, FileHoldsEveryFieldInItsPlaceAndReadsBackWhole) {
    CStockBoxDoc doc;
    FillDistinct(doc);
    const Bytes expect = DistinctFile();
    ASSERT_EQ(doc.StoreToBytes(), expect);

    // The framework's path writes the same bytes.
    pf::Archive ar = pf::Archive::ForStoring();
    doc.Serialize(ar);
    EXPECT_EQ(ar.Bytes(), expect);

    CStockBoxDoc back;
    std::string err;
    ASSERT_TRUE(back.LoadFromBytes(expect, &err)) << err;
    EXPECT_EQ(back.StoreToBytes(), expect);
    // A few fields by value, where a swap on both sides would cancel out in the bytes.
    EXPECT_EQ(back.GetBookSwitch(CStockBoxDoc::INCA), 36);
    EXPECT_EQ(back.GetTifPeriod(), 37);
    EXPECT_EQ(back.GetShowLevel1Quotes(), 41);
    EXPECT_EQ(back.GetShowLevel2Quotes(), 42);
    EXPECT_EQ(back.GetTsColumnSwitch(CStockBoxDoc::TsMmid), 55);
    EXPECT_EQ(back.GetTsColumnWidth(CStockBoxDoc::TsExchange), 77);
    EXPECT_EQ(back.GetLevel2ColumnOrder(CStockBoxDoc::AskList, 49), 2049);
    pf::LogFont lf;
    ASSERT_TRUE(back.GetFont(CStockBoxDoc::FontTimeSales, &lf));
    EXPECT_EQ(lf.faceName, "Courier");
    EXPECT_EQ(lf.escapement, 13);
    EXPECT_EQ(lf.orientation, 14);
    ASSERT_TRUE(back.GetFont(CStockBoxDoc::FontLevel2, &lf));
    EXPECT_EQ(lf, CStockBoxDoc::DefaultFont());
    EXPECT_EQ(back.GetMmidFilter(), (std::vector<std::string>{"NITE", "SCHB"}));
}

TEST_F(StockBoxDocTest, LongTextsUseTheLengthEscapes) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // Up to 254 the length is one byte. 255 is the mark itself, so it takes FF and then 16 bits,
    // FF 00. 65533, FFFD, is the largest length in that form. 65534 would fit 16 bits too but goes
    // to the next form: FF, FF FF and 32 bits, FE FF 00 00.
    const Case cases[] = {
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CStockBoxDoc doc;
        const std::string symbol(c.length, 'A');
        // The symbol is the first row of the file, so its length prefix starts at byte 0 and needs
        // no offset.
        doc.SetSymbol(symbol.c_str());
        const Bytes bytes = doc.StoreToBytes();
        ASSERT_GT(bytes.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
        EXPECT_EQ(bytes[c.prefix.size()], 'A');
        EXPECT_EQ(bytes[c.prefix.size() + c.length], 4);   // the next text: "Null"
        CStockBoxDoc back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        EXPECT_EQ(back.GetSymbol(), symbol);
    }
}

TEST_F(StockBoxDocTest, LargeMmidFilterUsesTheCountEscape) {
    // The filter is the last row and empty in a new document, so its count is the last two bytes.
    // Entries come after the count and do not move it.
    const size_t emptyCountAt = CStockBoxDoc().StoreToBytes().size() - 2;   // the filter's 16-bit count
    struct Case {
        size_t entries;
        Bytes count;
    };
    // 65534, FFFE, is still a plain 16-bit count. 65535 is the mark FFFF, so the number follows in
    // 32 bits; 70000 is hex 11170 and gives 70 11 01 00. Texts go over to 32 bits one value
    // earlier, at 65534.
    const Case cases[] = {
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        CStockBoxDoc doc;
        auto& filter = doc.GetMmidFilter();
        for (size_t i = 0; i < c.entries; ++i) filter.push_back("M" + std::to_string(i));
        const Bytes bytes = doc.StoreToBytes();
        ASSERT_GT(bytes.size(), emptyCountAt + c.count.size());
        EXPECT_TRUE(std::equal(c.count.begin(), c.count.end(), bytes.begin() + static_cast<long>(emptyCountAt)));
        EXPECT_EQ(bytes[emptyCountAt + c.count.size()], 2);   // "M0"
        CStockBoxDoc back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        ASSERT_EQ(back.GetMmidFilter().size(), c.entries);
        // Each name holds its number, so the right last name together with the right size shows
        // that the reading kept in step to the end.
        EXPECT_EQ(back.GetMmidFilter().back(), "M" + std::to_string(c.entries - 1));
    }
}

TEST_F(StockBoxDocTest, FaceNameIsCutAtACharacterBoundaryAndPaddedWithZeros) {
    struct Case {
        std::string face;
        std::string stored;
    };
    const Case cases[] = {
        {std::string(40, 'x'), std::string(31, 'x')},
        // Two-byte characters: 15 fit in 31 bytes; the 16th would leave no room for the terminator.
        {"ゴシックゴシックゴシックゴシックゴシック", "ゴシックゴシックゴシックゴシッ"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CStockBoxDoc doc;
        pf::LogFont lf = CStockBoxDoc::DefaultFont();
        lf.faceName = c.face;
        doc.SetFont(CStockBoxDoc::FontLevel2, lf);
        const Bytes bytes = doc.StoreToBytes();
        // symbol "", "Null", int, 5 doubles, "ARCA", 8 colours, 3 ints, double, "DAY", 2 ints, font 1
        const size_t font2 = 1 + 5 + 4 + 40 + 5 + 32 + 12 + 8 + 4 + 8 + 60;
        // font2 is 179, the sum of the rows before it, with the empty symbol counting 1 for its
        // length byte. Another 6 bytes of charset, clip precision and escapement put the face at
        // 185.
        const size_t face = font2 + 6;
        EXPECT_EQ(bytes[face + 31], 0);
        // Reads up to the first zero, so got holds the name without its padding: 31 bytes for the
        // x's and 30 for the fifteen two-byte characters.
        const std::string got(reinterpret_cast<const char*>(&bytes[face]));
        EXPECT_EQ(pf::Cp932ToUtf8(got), c.stored);
        // The rest of the 32 bytes must be zero too, so that the same document gives the same file
        // each time and nothing left in memory gets into it.
        for (size_t i = face + got.size(); i < face + 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
        CStockBoxDoc back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        ASSERT_TRUE(back.GetFont(CStockBoxDoc::FontLevel2, &lf));
        EXPECT_EQ(lf.faceName, c.stored);
    }
}

TEST_F(StockBoxDocTest, EveryTruncationIsRefusedAndChangesNothing) {
    CStockBoxDoc source;
    FillDistinct(source);
    const Bytes full = source.StoreToBytes();
    CStockBoxDoc doc;
    // A symbol of its own tells an untouched document from one that was reset to the defaults.
    doc.SetSymbol("KEEP");
    const Bytes before = doc.StoreToBytes();
    // Each length from 0 to one byte short of the whole is tried, so the data ends once at each
    // byte of the layout.
    for (size_t n = 0; n < full.size(); ++n) {
        std::string err;
        ASSERT_FALSE(doc.LoadFromBytes(std::span<const uint8_t>(full.data(), n), &err)) << n;
        EXPECT_FALSE(err.empty());
    }
    // doc is not renewed between the rounds, so a change left by a failed load is still there to
    // be found here.
    EXPECT_EQ(doc.StoreToBytes(), before);

    // The framework's Serialize on a damaged archive leaves the document as it was, too.
    pf::Archive ar = pf::Archive::ForLoading(std::span<const uint8_t>(full.data(), full.size() - 1));
    // The archive lacks just the B of SCHB, so the load fails at the last possible byte, with all
    // other fields already read. Serialize reports this by throwing, where LoadFromBytes returns
    // false.
    EXPECT_THROW(doc.Serialize(ar), pf::ArchiveError);
    EXPECT_EQ(doc.GetSymbol(), "KEEP");
}

TEST_F(StockBoxDocTest, DamagedOrForeignFilesOpenAsDefaultsWithAMessage) {
    Bytes full = DistinctFile();
    Bytes trailing = full;
    // A whole document followed by one more byte: reading all fields is not enough, the data must
    // also end there.
    trailing.push_back(0);
    Bytes nanStep = full;
    // The price step (row 21): after "USMSFT", "Bid", an int, five doubles, "INET", eight
    // colours and three ints.
    const size_t priceStepAt = 7 + 4 + 4 + 40 + 5 + 32 + 12;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&nanStep[priceStepAt], &nan, 8);
    Bytes hugeCount = full;
    // The MMID filter's count claims far more entries than bytes are left.
    const size_t countAt = full.size() - 12;
    // FF FF is the mark for a 32-bit count, and the four inserted bytes make it 7FFFFFFF,
    // 2147483647 entries, while 10 bytes are left. Making room for that many before reading would
    // use up the memory.
    hugeCount[countAt] = 0xFF;
    hugeCount[countAt + 1] = 0xFF;
    hugeCount.insert(hugeCount.begin() + static_cast<long>(countAt) + 2, {0xFF, 0xFF, 0xFF, 0x7F});
    // Taken as a stored document, the first character, [, is a text length of 91, but 23 bytes are
    // left, so the load fails at the first row.
    const std::string iniText = "[General]\nSymbol=USMSFT\n";
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"truncated", Bytes(full.begin(), full.end() - 3)},
        {"trailing byte", trailing},
        {"not a number", nanStep},
        {"count past the end", hugeCount},
        {"text file", Bytes(iniText.begin(), iniText.end())},
        {"empty", {}},
    };
    // Check the NaN case hits the price step, not some other field.
    {
        CStockBoxDoc probe;
        Bytes one = full;
        const double v = 0.07;
        std::memcpy(&one[priceStepAt], &v, 8);
        ASSERT_TRUE(probe.LoadFromBytes(one));
        EXPECT_DOUBLE_EQ(probe.GetPriceStep(), 0.07);
    }
    const Bytes defaults = CStockBoxDoc().StoreToBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("Stock1.sto");
        ASSERT_TRUE(pf::WriteFileAtomic(path, c.bytes));
        messages_.clear();
        CStockBoxDoc doc;
        // Unlike LoadFromBytes, which leaves the document alone, a failed open resets it, so OLD
        // must be gone and the defaults back.
        doc.SetSymbol("OLD");
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.StoreToBytes(), defaults);
        EXPECT_EQ(doc.GetFilePath(), "");
        EXPECT_FALSE(doc.m_strLastError.empty());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find("Stock1.sto"), std::string::npos) << messages_[0];
    }
}

TEST_F(StockBoxDocTest, OpenSetsThePathAndWriteGoesThroughARename) {
    CStockBoxDoc doc;
    FillDistinct(doc);
    const std::string path = Path("Stock2.sto");
    ASSERT_TRUE(WriteStockBoxDocument(doc, path));
    EXPECT_EQ(ReadAll(path), DistinctFile());

    CStockBoxDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(opened.GetFilePath(), path);
    EXPECT_EQ(opened.GetSymbol(), "USMSFT");
    EXPECT_FALSE(opened.IsModified());
    EXPECT_TRUE(messages_.empty());

    // Rewriting keeps nothing of the old file and leaves no temporary behind.
    CStockBoxDoc fresh;
    ASSERT_TRUE(WriteStockBoxDocument(fresh, path));
    // The default document is shorter than the one it replaces, so bytes left over from the old
    // file would show at the end.
    EXPECT_EQ(ReadAll(path), fresh.StoreToBytes());
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    // A single file in the folder means that the temporary one was renamed and not left beside it.
    EXPECT_EQ(files, 1u);

    // A folder that does not exist: false, nothing reported, nothing created.
    EXPECT_FALSE(WriteStockBoxDocument(fresh, Path("missing/Stock3.sto")));
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
