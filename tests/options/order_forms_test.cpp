// The layout-only order forms: where each control goes, what the windows set up, and their
// documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "options/OrderForms.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "res/ids/OptionForms.h"
#include "shell/controls/WindowKinds.h"
#include "tests/support/DataWindowTest.h"

namespace {

// Checks the order forms at three levels. The layout functions depend only on a width and a
// height, so the tables call them directly with fixed sizes and no window. The document tests turn
// the one saved setting into bytes and back. The window tests open real forms by kind name, then
// recompute the layout for the client area each window really has and compare it with where its
// controls stand. Box is the common form for both sides of those comparisons: position and size
// instead of edges.
struct Box {
    int x, y, w, h;
};

// Right and bottom lie just outside the rectangle, so plain differences give the size.
Box BoxOf(const pf::RECT& r) { return Box{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The first control with the id (after `skip` earlier ones with the same id).
const OrderFormControl* Find(const std::vector<OrderFormControl>& layout, pf::UINT id, int skip = 0) {
    // `skip` counts down only on a matching id, because && stops at the first false test. For id
    // 1108 with skip 1, the first match sees 1 and lowers it to 0, and the second match is
    // returned.
    for (const OrderFormControl& c : layout)
        if (c.id == id && skip-- == 0) return &c;
    // Otherwise the result points into `layout`, so the caller must keep that vector alive while
    // using it.
    return nullptr;
}

// One expected place: the control with `id`, after `skip` earlier ones of the same id, in the
// layout of `form` for a client area of w by h.
struct PlaceCase {
    const char* form;
    int w, h;
    pf::UINT id;
    int skip;
    Box expected;
};

// Any name but the first three gives the exchange layout, which serves both the Hong Kong and the
// Tokyo form.
std::vector<OrderFormControl> LayoutOf(const std::string& form, int w, int h) {
    if (form == "forex") return CStockBoxForexView::ForexLayout(w, h);
    if (form == "london") return CStockBoxLSEView::LondonLayout(w, h);
    if (form == "funds") return CStockBoxMutualFundsView::MutualFundsLayout(w, h);
    return CExchangeFormView::ExchangeLayout(w, h);
}

TEST(OrderFormLayout, ControlsGoWhereTheTablesSay) {
    // The shares are integer divisions, each rounded down before adding. Forex at width 800: x0 =
    // 72 + 20 = 92 and the step is 53 + 20 = 73, so the cell at index 7 starts at 603. Exchange at
    // width 900: a label of 50 and a value of 100 make a step of 150, so the value at index 3
    // starts at 90 + 450 + 50 = 590.
    const PlaceCase cases[] = {
        // The symbol edits at 800 x 600.
        {"forex", 800, 600, 1092, 0, {12, 12, 60, 25}},
        {"london", 800, 600, 1188, 0, {16, 12, 53, 20}},
        {"funds", 800, 600, 1153, 0, {16, 12, 80, 25}},
        // Forex: cells W/15 wide, W/40 apart from x0 = W/11 + W/40; the empty cell is skipped.
        {"forex", 800, 600, 1093, 0, {92, 10, 53, 15}},
        {"forex", 800, 600, 1105, 0, {92 + 7 * 73, 10, 53, 15}},
        {"forex", 800, 600, 1100, 0, {92 + 4 * 73, 31, 53, 15}},
        // The margin labels and the edits of the same ids under them.
        {"forex", 800, 600, 1108, 0, {16 + 114 + 40, 52, 114, 25}},
        {"forex", 800, 600, 1108, 1, {16 + 114 + 40, 79, 114, 25}},
        {"forex", 800, 600, 1121, 0, {12 + 2 * 122, 137, 114, 150}},
        {"forex", 800, 600, 1122, 0, {12 + 4 * 122, 137, 114, 100}},
        {"forex", 800, 600, 1124, 0, {12, 177, 121, 25}},
        {"forex", 800, 600, 1125, 0, {141, 177, 133, 25}},
        {"forex", 800, 600, 1128, 0, {141 + 3 * 141, 177, 133, 25}},
        {"forex", 800, 600, 33022, 0, {5 + 390 + 8, 212, 390, 25}},
        {"forex", 800, 600, 33019, 0, {5, 247, 390, 290}},
        // London: the two ids 1149, and the logs that end 10 pixels below the client area.
        {"london", 800, 600, 1149, 0, {13 + 100 + 26 + 88 + 15 + 3 * (26 + 88) + 26, 52, 88, 25}},
        {"london", 800, 600, 1149, 1, {13 + 5 * 108, 89, 100, 25}},
        {"london", 800, 600, 1150, 0, {13 + 100 + 26 + 88, 52, 15, 25}},
        {"london", 800, 600, 1148, 0, {13 + 100 + 26 + 88 + 15 + 26, 52, 88, 100}},
        {"london", 800, 600, 1209, 0, {1 + 399 + 8, 188, 399, 25}},
        {"london", 800, 600, 1221, 0, {1, 228, 399, 610 - 228}},
        {"london", 800, 600, 1145, 0, {408, 228, 399, 610 - 228}},
        // Mutual funds: the buttons W/10 apart, the log ending at 590.
        {"funds", 800, 600, 1175, 0, {26 + 2 * 240, 76, 160, 25}},
        {"funds", 800, 600, 1186, 0, {1, 138, 798, 590 - 138}},
        // Hong Kong and Tokyo at 900 x 400: label W/18, value W/9 from x 90.
        {"exchange", 900, 400, 1044, 0, {90, 5, 50, 20}},
        {"exchange", 900, 400, 1068, 0, {140, 5, 100, 20}},
        {"exchange", 900, 400, 1084, 0, {90 + 4 * 150 + 50, 5, 100, 20}},
        {"exchange", 900, 400, 1047, 0, {90 + 3 * 150 + 50, 30, 100, 20}},
        {"exchange", 900, 400, 1045, 0, {5, 55, 141, 20}},
        {"exchange", 900, 400, 1048, 0, {292, 55, 20, 20}},
        {"exchange", 900, 400, 1052, 0, {5 * 146 + 20, 55, 146, 20}},
        {"exchange", 900, 400, 1053, 0, {5, 80, 93, 20}},
        {"exchange", 900, 400, 1061, 0, {8 * 98, 80, 98, 20}},
        {"exchange", 900, 400, 1217, 0, {5, 155, 438, 25}},
        {"exchange", 900, 400, 1218, 0, {447, 155, 448, 25}},
        {"exchange", 900, 400, 108, 0, {447, 185, 448, 215}},
    };
    for (const PlaceCase& c : cases) {
        // Kept in a local because `control` points into it.
        const std::vector<OrderFormControl> layout = LayoutOf(c.form, c.w, c.h);
        const OrderFormControl* control = Find(layout, c.id, c.skip);
        // Stops the test here, since the next line reads through the pointer. The four checks
        // after it do not stop, so a misplaced control reports every coordinate that is off.
        ASSERT_NE(control, nullptr) << c.form << " " << c.id;
        const Box b = BoxOf(control->rect);
        EXPECT_EQ(b.x, c.expected.x) << c.form << " " << c.id << "/" << c.skip;
        EXPECT_EQ(b.y, c.expected.y) << c.form << " " << c.id << "/" << c.skip;
        EXPECT_EQ(b.w, c.expected.w) << c.form << " " << c.id << "/" << c.skip;
        EXPECT_EQ(b.h, c.expected.h) << c.form << " " << c.id << "/" << c.skip;
    }
}

TEST(OrderFormLayout, ListsKeepTheirChoicesAndTinyWindowsGiveNoNegativeSizes) {
    const auto forex = CStockBoxForexView::ForexLayout(800, 600);
    // The comparison covers the order as well as the texts.
    EXPECT_EQ(Find(forex, 1121)->items, (std::vector<std::string>{"LIMIT", "STOP", "STOP LIMIT", "MIT", "MARKIT",
                                                                    "MOC", "-oco-MOC", "Or Better"}));
    const auto london = CStockBoxLSEView::LondonLayout(800, 600);
    EXPECT_EQ(Find(london, 1173)->items, (std::vector<std::string>{"SETS", "SEAQ", "SEAQ INTL", "AIM"}));
    EXPECT_EQ(Find(london, 1278)->items, (std::vector<std::string>{"DAY", "MIN", "IOC"}));
    // In so small a client area an edge worked out from its size can fall before the control's
    // left or top edge. An empty rectangle is accepted, a reversed one is not.
    for (const char* form : {"forex", "london", "funds", "exchange"})
        for (const OrderFormControl& c : LayoutOf(form, 30, 20))
            EXPECT_TRUE(c.rect.right >= c.rect.left && c.rect.bottom >= c.rect.top) << form << " " << c.id;
}

// ---------------------------------------------------------------- documents

TEST(OrderFormDocs, OneIntOrNothingAndAnythingElseIsRefusedWhole) {
    CStockBoxHKEViewDoc doc;
    doc.m_AlwaysOnTop = 1;
    // The int is stored as four bytes, lowest first.
    EXPECT_EQ(doc.StoreToBytes(), (std::vector<uint8_t>{1, 0, 0, 0}));
    // Written by one form's document and read by another's: the two share the format.
    CStockBoxTSEViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(back.m_AlwaysOnTop, 1);
    // Too short and too long are both refused: 0, 3 and 5 bytes against the 4 required.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0},
                                            std::vector<uint8_t>{0, 0, 0, 0, 0}}) {
        std::string why;
        EXPECT_FALSE(back.LoadFromBytes(bad, &why)) << bad.size();
        EXPECT_FALSE(why.empty());
        // The five zero bytes show this best: had the first four been taken, the value would now
        // be 0.
        EXPECT_EQ(back.m_AlwaysOnTop, 1);   // unchanged by a refused file
    }
    // This document saves nothing, so empty input, refused above, is what it accepts, and a single
    // byte is already too much.
    CStockBoxMutualFundsViewDoc funds;
    EXPECT_TRUE(funds.StoreToBytes().empty());
    EXPECT_TRUE(funds.LoadFromBytes({}));
    EXPECT_FALSE(funds.LoadFromBytes(std::vector<uint8_t>{0}));
}

// ---------------------------------------------------------------- the windows

class OrderFormWindowTest : public test_support::DataWindowTest {
protected:
    OrderFormWindowTest() : DataWindowTest(39140, "OrderFormTest") {}
    // The tests open their windows by the names of these kinds.
    void RegisterKinds() override { RegisterOrderFormKinds(); }

    // Takes the last document in the template's list as the one just opened and returns its first
    // view. The result is null for an unknown kind, for no open document, or when the view is not
    // an order form, so callers assert on it.
    static COrderFormView* Newest(const char* kindName) {
        pf::DocTemplate* t = FindWindowKindTemplate(kindName);
        if (t == nullptr || t->GetDocuments().empty()) return nullptr;
        return dynamic_cast<COrderFormView*>(t->GetDocuments().back()->GetFirstView());
    }
    // Window rectangles are in screen coordinates and layouts in those of the parent's client
    // area, so the rectangle is converted before the two can be compared.
    static Box ClientBox(pf::Wnd* parent, pf::Wnd* control) {
        pf::RECT r = control->GetWindowRect();
        parent->ScreenToClient(&r);
        return BoxOf(r);
    }
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
    // closed by the end of the statement and can be opened at once.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream((dir_ / "data" / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty vector.
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(OrderFormWindowTest, CreatedFormsPlaceTheirControlsByTheClientSize) {
    for (const char* kind : {"Forex", "LSE", "MutualFunds"}) {
        ASSERT_EQ(OpenNewWindow(kind), 1) << kind;
        COrderFormView* v = Newest(kind);
        ASSERT_NE(v, nullptr) << kind;
        const pf::RECT client = v->GetClientRect();
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height the
        // layout needs.
        const auto layout = v->Layout(client.right, client.bottom);
        // Controls and layout entries are paired by index below, so the counts must agree before
        // the loop starts.
        ASSERT_EQ(v->CreatedControls().size(), layout.size()) << kind;
        for (size_t i = 0; i < layout.size(); ++i) {
            // Pairing by index rather than by id also tells apart controls that share an id, such
            // as the two 1108 of the forex form.
            const Box got = ClientBox(v, v->CreatedControls()[i].get());
            const Box want = BoxOf(layout[i].rect);
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
                << kind << " control " << layout[i].id;
        }
        // A list starts without a selection.
        for (const auto& w : v->CreatedControls()) {
            // The cast is null for the other kinds of control, which are passed over.
            if (auto* combo = dynamic_cast<pf::ComboBox*>(w.get())) {
                EXPECT_EQ(combo->GetCurSel(), -1) << kind;
            }
        }
    }
    // Only the slot-holding kinds hold slots; mutual funds only count.
    EXPECT_EQ(GetWindowRegistry(WindowKind::Forex).OpenCount(), 1);
    EXPECT_EQ(GetWindowRegistry(WindowKind::MutualFunds).OpenCount(), 1);
    pf::GetDocManager()->CloseAllDocuments(true);
    // Runs the messages still waiting after the close before the counts are read.
    loop_.PumpPending();
    EXPECT_EQ(GetWindowRegistry(WindowKind::Forex).OpenCount(), 0);
    EXPECT_EQ(GetWindowRegistry(WindowKind::MutualFunds).OpenCount(), 0);
}

TEST_F(OrderFormWindowTest, ExchangeFormsSetUpTheirListsAndLayOutOnceInitialised) {
    for (const char* kind : {"HKE", "TSE"}) {
        ASSERT_EQ(OpenNewWindow(kind), 1) << kind;
        COrderFormView* v = Newest(kind);
        ASSERT_NE(v, nullptr) << kind;
        EXPECT_TRUE(v->IsInitialised());
        // The boxes sort their items; the first of each is selected.
        const std::pair<pf::UINT, const char*> selected[] = {
            {IDC_XF_ORDER_TYPE, "LMT"}, {IDC_XF_QUALIFIER, "ANY"}, {IDC_XF_ROUTE, "ISLD"},
            {IDC_XF_TIF, "DAY"},        {IDC_XF_ACCOUNT_TYPE, "CASH"}};
        for (const auto& [id, text] : selected) {
            auto* combo = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(id));
            ASSERT_NE(combo, nullptr) << kind << " " << id;
            // Reads the text at the current selection, so it checks both that something is
            // selected and that it is the expected entry.
            EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), text) << kind << " " << id;
        }
        auto* tif = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_XF_TIF));
        // The choices for this box depend on the form: three for HKE, four for TSE.
        EXPECT_EQ(tif->GetCount(), std::string(kind) == "HKE" ? 3 : 4);
        auto* spin = dynamic_cast<pf::SpinButtonCtrl*>(v->GetDlgItem(IDC_XF_SPIN));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->GetPos32(), 0);
        auto* list = dynamic_cast<pf::ListCtrl*>(v->GetDlgItem(IDC_XF_RIGHT_LIST));
        ASSERT_NE(list, nullptr);
        // Tests the one style bit, whatever other extended styles the list has.
        EXPECT_NE(list->GetExtendedStyle() & pf::LVS_EX_GRIDLINES, 0u);

        const pf::RECT client = v->GetClientRect();
        // Computed from the size the window really has, so the check does not rest on a fixed
        // window size.
        const auto layout = CExchangeFormView::ExchangeLayout(client.right, client.bottom);
        for (const pf::UINT id : {IDC_XF_SYMBOL, IDC_XF_EXTRA, IDC_XF_RIGHT_CAPTION, IDC_XF_RIGHT_LIST}) {
            const Box got = ClientBox(v, v->GetDlgItem(id));
            const Box want = BoxOf(Find(layout, id)->rect);
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h) << kind << " " << id;
        }
    }
}

TEST_F(OrderFormWindowTest, AlwaysOnTopIsSavedAndADamagedFileOpensWithDefaults) {
    // The int 1, lowest byte first, so the window must open with the setting on.
    WriteFile("TSE1.tse", {1, 0, 0, 0});
    ASSERT_EQ(OpenWindowFile("TSE", (dir_ / "data" / "TSE1.tse").string()), 1);
    COrderFormView* v = Newest("TSE");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetAlwaysOnTop(), 1);
    // The command flips the setting from 1 to 0. SendMessage returns only after it was handled, so
    // the document can be read straight away.
    v->SendMessage(pf::WM_COMMAND, ID_TSE_TOPMOST, 0);
    auto* doc = dynamic_cast<COrderFormDoc*>(v->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_AlwaysOnTop, 0);
    ASSERT_TRUE(doc->OnSaveDocument((dir_ / "data" / "TSE1.tse").string()));
    // The file held 1 before, so four zeros show that the save replaced it.
    EXPECT_EQ(ReadFile(dir_ / "data" / "TSE1.tse"), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Another form's command leaves this one alone.
    v->SendMessage(pf::WM_COMMAND, ID_HKE_TOPMOST, 0);
    // Had the other form's command been obeyed, the setting would have flipped back to 1.
    EXPECT_EQ(doc->m_AlwaysOnTop, 0);

    // One byte short of an int. The first byte is 1, so the 0 expected below shows that nothing
    // was taken from the file.
    WriteFile("Forex1.for", {1, 0, 0});
    // A refused file does not stop the window from opening: the result is 1, as for a good file.
    ASSERT_EQ(OpenWindowFile("Forex", (dir_ / "data" / "Forex1.for").string()), 1);
    COrderFormView* forex = Newest("Forex");
    ASSERT_NE(forex, nullptr);
    EXPECT_EQ(forex->GetAlwaysOnTop(), 0);
    EXPECT_EQ(ReadFile(dir_ / "data" / "Forex1.for").size(), 3u);   // the refused file stays as it was
    EXPECT_FALSE(Boxes().empty());                                  // and the refusal was reported
}

}  // namespace
