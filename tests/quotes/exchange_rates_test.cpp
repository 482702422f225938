// The exchange-rate matrix's look-ups, the rate table and the converter windows headless, their
// ".exc" and ".exr" documents byte for byte, and the news window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/ExchangeRateConverter.h"
#include "quotes/ExchangeRateConverterDoc.h"
#include "quotes/ExchangeRateTable.h"
#include "quotes/ExchangeRateTableDoc.h"
#include "quotes/NewsView.h"
#include "quotes/QuoteKinds.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/ids/NewsFeed.h"
#include "shell/ReferenceData.h"
#include "tests/support/DataWindowTest.h"
#include "trading/ExchangeRates.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Bytes = ArchiveBytes;

// The data windows' default font: "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
Bytes& DefaultFont(Bytes& b, int32_t height = -12) {
    static const char face[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    char field[32] = {};
    std::memcpy(field, face, sizeof face - 1);
    return b.u8(128).u8(2).i32(0).raw(field, 32).i32(height).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
}

Bytes TableDocument(int32_t onTop, const std::vector<int32_t>& widths, const std::vector<int32_t>& order,
                    int32_t height = -12) {
    Bytes b;
    b.i32(onTop);
    for (size_t i = 0; i < 8; ++i) b.i32(widths[i]).i32(order[i]);
    return DefaultFont(b, height);
}

const std::vector<int32_t> kWidths = {85, 85, 85, 85, 85, 85, 85, 85};
const std::vector<int32_t> kOrder = {0, 1, 2, 3, 4, 5, 6, 7};

constexpr int kUsd = 0, kGbp = 1, kEur = 3, kJpy = 5;

// ---------------------------------------------------------------- the matrix

TEST(ExchangeRateMatrixTest, BaseAndRateLookUpsFallBackToUsd) {
    CExchangeRateMatrix m;
    m.SetRateAt(kUsd, kUsd, 1.0);
    m.SetRateAt(kUsd, kJpy, 0.0066);
    m.SetRateAt(kJpy, kUsd, 151.2);
    m.SetRateAt(kJpy, kEur, 163.4);
    m.SetBaseCurrency("JPY");
    EXPECT_EQ(m.GetBaseIndex(), kJpy);
    double rate = 0;
    m.GetRate("EUR", rate);
    EXPECT_DOUBLE_EQ(rate, 163.4);
    // Codes compare exactly: lower case or an unknown code reads the USD column.
    for (const char* code : {"usd", "eur", "XYZ", "", "JPY ", "EURO"}) {
        m.GetRate(code, rate);
        EXPECT_DOUBLE_EQ(rate, 151.2) << code;
    }
    for (const char* code : {"jpy", "XYZ", "", "GBPX"}) {
        m.SetBaseCurrency("JPY");
        m.SetBaseCurrency(code);
        EXPECT_EQ(m.GetBaseIndex(), kUsd) << code;
    }
    EXPECT_DOUBLE_EQ(m.GetRate("JPY"), 0.0066);
    m.SetBaseCurrency("GBP");
    EXPECT_EQ(m.GetBaseIndex(), kGbp);
}

// The simulated brokerage's file that the run and test commands place: every cell read, each
// rate the inverse of its mirror.
TEST(ExchangeRateMatrixTest, ShippedCurrencyFileIsCompleteAndConsistent) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/sim/data/Currency.csv", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(CheckCurrencyText(text), "");
    CExchangeRateMatrix m;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) m.SetRateAt(r, c, -1.0);
    m.LoadCurrencyText(text);
    EXPECT_NEAR(m.GetRateAt(kJpy, kUsd), 150.0, 15.0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_NEAR(m.GetRateAt(r, c) * m.GetRateAt(c, r), 1.0, 1e-4) << r << "," << c;
}

// ---------------------------------------------------------------- the documents

TEST(ExchangeRateDocTest, TableDefaultsAndChangesAreTheBytesOfTheFile) {
    CExchangeRateTableDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), TableDocument(0, kWidths, kOrder).v);

    const Bytes file = TableDocument(1, {20, 60, 70, 80, 90, 100, 110, 120}, {0, 2, 1, 3, 4, 7, 6, 5}, -16);
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file.v, &err)) << err;
    const ExchangeRateTableSettings& s = doc.Settings();
    EXPECT_EQ(s.alwaysOnTop, 1);
    EXPECT_EQ(s.widths[0], 20);
    EXPECT_EQ(s.widths[7], 120);
    EXPECT_EQ(s.order[1], 2);
    EXPECT_EQ(s.order[5], 7);
    EXPECT_EQ(s.font.height, -16);
    EXPECT_EQ(s.font.faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(doc.StoreToBytes(), file.v);
}

TEST(ExchangeRateDocTest, ConverterFileIsOneInt) {
    CExchangeRateConverterDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), Bytes().i32(0).v);
    ASSERT_TRUE(doc.LoadFromBytes(Bytes().i32(1).v));
    EXPECT_EQ(doc.Settings().alwaysOnTop, 1);
    EXPECT_EQ(doc.StoreToBytes(), Bytes().i32(1).v);
}

TEST(ExchangeRateDocTest, DamagedFilesAreRefusedWhole) {
    const std::vector<uint8_t> good = TableDocument(1, kWidths, kOrder).v;
    const std::vector<std::vector<uint8_t>> badTables = {
        {}, std::vector<uint8_t>(good.begin(), good.end() - 1), [&] { auto b = good; b.push_back(0); return b; }()};
    for (size_t i = 0; i < badTables.size(); ++i) {
        CExchangeRateTableDoc doc;
        doc.Settings().widths[3] = 7;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(badTables[i], &err)) << i;
        EXPECT_FALSE(err.empty()) << i;
        EXPECT_EQ(doc.Settings().widths[3], 7) << i;
        EXPECT_EQ(doc.Settings().alwaysOnTop, 0) << i;
    }
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0},
                                            std::vector<uint8_t>{1, 0, 0, 0, 0}}) {
        CExchangeRateConverterDoc doc;
        EXPECT_FALSE(doc.LoadFromBytes(bad)) << bad.size();
        EXPECT_EQ(doc.Settings().alwaysOnTop, 0);
    }
}

// ---------------------------------------------------------------- the windows

class ExchangeRateWindowTest : public test_support::DataWindowTest {
protected:
    ExchangeRateWindowTest() : DataWindowTest(31815, "ExchangeRateTest") {}
    void RegisterKinds() override {
        RegisterQuoteKinds();
        g_ExchangeRates.Reset();
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_ExchangeRates.Reset();
    }
    template <class V>
    static V* InSlot(WindowKind kind, int slot = 0) {
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<V*>(reg.WindowAtLocked(slot));
    }
    CExchangeRateTable* OpenTable() {
        return OpenNewWindow("ExchangeRateTable") == 1 ? InSlot<CExchangeRateTable>(WindowKind::ExchangeRateTable) : nullptr;
    }
    CExchangeRateConverter* OpenConverter() {
        return OpenNewWindow("ExchangeRateConverter") == 1
                   ? InSlot<CExchangeRateConverter>(WindowKind::ExchangeRateConverter)
                   : nullptr;
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream((dir_ / "data" / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void Close(pf::Document* doc) { doc->OnCloseDocument(); }
    // A selection as the user makes it: the list tells its owner.
    static void Pick(pf::Wnd* owner, pf::ListBox& list, pf::UINT id, int index) {
        list.SetCurSel(index);
        owner->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::LBN_SELCHANGE), list.GetSafeHwnd().ToLParam());
    }
};

TEST_F(ExchangeRateWindowTest, TableShowsOnesBeforeTheFileAndTheFileAfter) {
    CExchangeRateTable* t = OpenTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWindowName(), "ExchangeRateTable1");
    EXPECT_EQ(ReadFile(dir_ / "data" / "ExchangeRateTable1.exc"), TableDocument(0, kWidths, kOrder).v);
    pf::ListCtrl* list = t->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetColumnCount(), 8);
    ASSERT_EQ(list->GetItemCount(), 7);
    const char* codes[] = {"USD", "GBP", "CAD", "EUR", "AUD", "JPY", "CHF"};
    for (int c = 1; c < 8; ++c) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT | pf::LVCF_FMT;
        ASSERT_TRUE(list->GetColumn(c, &col));
        EXPECT_EQ(col.text, codes[c - 1]);
        EXPECT_EQ(col.fmt & pf::LVCFMT_JUSTIFYMASK, pf::LVCFMT_RIGHT);
    }
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(list->GetItemText(r, 0), codes[r]);
        pf::LVITEM item;
        item.mask = pf::LVIF_IMAGE;
        item.iItem = r;
        ASSERT_TRUE(list->GetItem(&item));
        EXPECT_EQ(item.iImage, r);
        for (int c = 1; c < 8; ++c) EXPECT_EQ(list->GetItemText(r, c), "1.00000000") << r << "," << c;
    }
    EXPECT_EQ(t->Flags().GetImageCount(), 7);
    EXPECT_EQ(t->Flags().GetImageSize().cx, 30);
    // The table is filled when it opens: rates read later show in the next one.
    Close(t->GetDocument());
    g_ExchangeRates.LoadCurrencyText("Currency,USD,GBP,CAD,EUR,AUD,JPY,CHF\nJPY,151.25,190.5,108.75,163.4,97.8,1,170.125\n");
    t = OpenTable();
    ASSERT_NE(t, nullptr);
    list = t->List();
    EXPECT_EQ(list->GetItemText(kJpy, 1), "151.25000000");
    EXPECT_EQ(list->GetItemText(kJpy, 7), "170.12500000");
    EXPECT_EQ(list->GetItemText(kUsd, 6), "1.00000000");
}

TEST_F(ExchangeRateWindowTest, TableTakesItsStoredLayoutAndIsLimitedToOne) {
    WriteFile("ExchangeRateTable4.exc", TableDocument(0, {40, 30, 60, 170, 80, 90, 100, 110}, {0, 3, 2, 1, 4, 5, 6, 7}).v);
    ASSERT_EQ(OpenWindowFile("ExchangeRateTable", (dir_ / "data" / "ExchangeRateTable4.exc").string()), 1);
    CExchangeRateTable* t = InSlot<CExchangeRateTable>(WindowKind::ExchangeRateTable);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWindowName(), "ExchangeRateTable4");
    EXPECT_EQ(t->List()->GetColumnWidth(3), 170);
    // A column too narrow for its rates widens on screen; the document keeps its width.
    EXPECT_GT(t->List()->GetColumnWidth(1), 30);
    EXPECT_EQ(t->GetRateDoc()->Settings().widths[1], 30);
    EXPECT_EQ(t->List()->GetColumnOrderArray(), (std::vector<int>{0, 3, 2, 1, 4, 5, 6, 7}));
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::ExchangeRateTable), 0);
}

TEST_F(ExchangeRateWindowTest, ConverterConvertsWithTheMatrixAndItsBase) {
    g_ExchangeRates.SetRateAt(kJpy, kUsd, 110.0);
    g_ExchangeRates.SetRateAt(kEur, kUsd, 0.92);
    g_ExchangeRates.SetBaseCurrency("EUR");
    CExchangeRateConverter* v = OpenConverter();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetWindowName(), "ExRateConverter1");
    EXPECT_EQ(ReadFile(dir_ / "data" / "ExRateConverter1.exr"), Bytes().i32(0).v);
    auto* source = dynamic_cast<pf::ListBox*>(v->GetDlgItem(IDC_RC_SOURCE_LIST));
    auto* target = dynamic_cast<pf::ListBox*>(v->GetDlgItem(IDC_RC_TARGET_LIST));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->GetCount(), 7);
    EXPECT_EQ(target->GetText(6), "CHF");
    EXPECT_EQ(source->GetCurSel(), kUsd);
    EXPECT_EQ(target->GetCurSel(), kEur);
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_AMOUNT), "1.00");
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_RATE), "0.9200000");
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_RESULT), "0.9200000");

    // The user picks JPY: the selection converts at once; then the amount and "計算".
    Pick(v, *target, IDC_RC_TARGET_LIST, kJpy);
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_RATE), "110.0000000");
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_RESULT), "110.0000000");
    struct Case {
        const char* amount;
        const char* result;
    } cases[] = {{"2.5", "275.0000000"}, {"abc", "0.0000000"}, {"", "0.0000000"}, {"1e400", "0.0000000"},
                 {"1e307", ""},   // the product is not finite: no result
                 {"3x", "330.0000000"}};
    for (const Case& c : cases) {
        v->SetDlgItemText(IDC_RC_AMOUNT, c.amount);
        dynamic_cast<pf::Button*>(v->GetDlgItem(IDC_RC_CALCULATE))->Click();
        EXPECT_EQ(v->GetDlgItemText(IDC_RC_RATE), "110.0000000") << c.amount;
        EXPECT_EQ(v->GetDlgItemText(IDC_RC_RESULT), c.result) << c.amount;
    }
    // From JPY to USD reads rate[USD][JPY], still 1 here.
    Pick(v, *source, IDC_RC_SOURCE_LIST, kJpy);
    Pick(v, *target, IDC_RC_TARGET_LIST, kUsd);
    EXPECT_EQ(v->GetDlgItemText(IDC_RC_RATE), "1.0000000");
}

TEST_F(ExchangeRateWindowTest, ConverterLayoutTable) {
    // W 400, H 300: B 396, D 198, E 132.
    const auto table = CExchangeRateConverter::LayoutTable(400, 300);
    const std::vector<std::pair<pf::UINT, pf::RECT>> expected = {
        {IDC_RC_LIST_GROUP, {2, 2, 398, 200}},       {IDC_RC_SOURCE_CAPTION, {4, 10, 198, 30}},
        {IDC_RC_TARGET_CAPTION, {198, 10, 396, 30}}, {IDC_RC_SOURCE_LIST, {4, 30, 198, 198}},
        {IDC_RC_TARGET_LIST, {198, 30, 396, 198}},   {IDC_RC_FIELD_GROUP, {2, 200, 398, 265}},
        {IDC_RC_AMOUNT_CAPTION, {4, 210, 132, 230}}, {IDC_RC_RATE_CAPTION, {132, 210, 264, 230}},
        {IDC_RC_RESULT_CAPTION, {264, 210, 396, 230}}, {IDC_RC_AMOUNT, {4, 230, 132, 255}},
        {IDC_RC_RATE, {132, 230, 264, 255}},         {IDC_RC_RESULT, {264, 230, 396, 255}},
        {IDC_RC_CALCULATE, {160, 270, 240, 295}},
    };
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].id, expected[i].first) << i;
        const pf::RECT& r = table[i].rect;
        const pf::RECT& e = expected[i].second;
        EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
            << table[i].id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // Too small a window: nothing has a negative size.
    for (const auto& p : CExchangeRateConverter::LayoutTable(60, 50))
        EXPECT_TRUE(p.rect.right >= p.rect.left && p.rect.bottom >= p.rect.top) << p.id;
    // The open window places its button by its own client size.
    CExchangeRateConverter* v = OpenConverter();
    ASSERT_NE(v, nullptr);
    const pf::RECT client = v->GetClientRect();
    const auto placed = CExchangeRateConverter::LayoutTable(client.right, client.bottom);
    pf::RECT button = v->GetDlgItem(IDC_RC_CALCULATE)->GetWindowRect();
    v->ScreenToClient(&button);
    EXPECT_EQ(button.left, placed.back().rect.left);
    EXPECT_EQ(button.top, placed.back().rect.top);
    EXPECT_EQ(button.right - button.left, 80);
}

// ---------------------------------------------------------------- the news window

TEST_F(ExchangeRateWindowTest, NewsOpensEmptyAndTakesAFontForItsLifeOnly) {
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::Font && r.font != nullptr) {
            r.font->font.faceName = "Noto Sans CJK JP";
            r.font->font.height = -20;
            return pf::IDOK;
        }
        return pf::ModalDefaultResult(r);
    });
    ASSERT_EQ(OpenNewWindow("News"), 1);
    CNewsView* v = InSlot<CNewsView>(WindowKind::News);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Headlines(), nullptr);
    EXPECT_EQ(v->Headlines()->GetItemCount(), 0);
    // Empty, and the window says why.
    EXPECT_EQ(v->Story()->GetWindowText(), pf::LoadString(IDS_NEWS_NO_FEED));
    ASSERT_EQ(v->Headlines()->GetColumnCount(), 3);
    pf::LVCOLUMN col;
    col.mask = pf::LVCF_TEXT;
    ASSERT_TRUE(v->Headlines()->GetColumn(2, &col));
    EXPECT_EQ(col.text, "Head Line");
    EXPECT_GT(v->Headlines()->GetColumnWidth(2), 0);
    ASSERT_NE(v->Category(), nullptr);
    EXPECT_EQ(v->Category()->GetCount(), 2);
    EXPECT_EQ(v->Category()->GetLBText(v->Category()->GetCurSel()), "Dow Jones");   // first when sorted
    // The list's place follows the client size.
    const pf::RECT client = v->GetClientRect();
    pf::RECT list = v->Headlines()->GetWindowRect();
    v->ScreenToClient(&list);
    EXPECT_EQ(list.left, 5);
    EXPECT_EQ(list.top, 35);
    EXPECT_EQ(list.bottom - list.top, client.bottom / 2 - 35);

    v->SendMessage(pf::WM_COMMAND, ID_NEWS_FONT, 0);
    EXPECT_EQ(v->Headlines()->GetFont().lf.faceName, "Noto Sans CJK JP");
    EXPECT_EQ(v->Story()->GetFont().lf.height, -20);
    EXPECT_EQ(v->Headlines()->GetItemCount(), 0);
    // Nothing stored: another window starts with the data windows' font.
    ASSERT_EQ(OpenNewWindow("News"), 1);
    CNewsView* second = InSlot<CNewsView>(WindowKind::News, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLogFont().faceName, "ＭＳ Ｐゴシック");
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "data"));
}

}  // namespace
