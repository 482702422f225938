// The basket grid headless: clicks that select and then edit, each column's edit written into
// the line, symbol changes moving the window's subscriptions, refusals where a text is typed,
// the editors' limits, and the header's notifications reaching the document.
#include "tests/baskets/baskets_fixture.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/Edit.h"
#include "res/ids/Baskets.h"

namespace {

using baskettest::BasketsWindowTest;
using baskettest::Frame;
using baskettest::MakeLine;
using Col = CBasketListCtrl::Column;

// Opens a window for each test and drives its grid in two ways: through injected mouse and
// keyboard input, or through ApplyEdit, which skips the editor and hands over the finished text.
class BasketGrid : public BasketsWindowTest {
protected:
    BasketGrid() : BasketsWindowTest(31991, "BasketGridTest") {}

    void SetUp() override {
        BasketsWindowTest::SetUp();
        // Key state outlives a single window, so it is reset before and after each test; a key
        // left down by one test would change the input of the next.
        pf::ResetKeyboardState();
        w_ = Open();
        // A fatal failure in SetUp keeps the test body from running, so the tests use w_ without
        // checking it again.
        ASSERT_NE(w_, nullptr);
    }
    void TearDown() override {
        pf::ResetKeyboardState();
        BasketsWindowTest::TearDown();
    }

    CBasketListCtrl& Grid() { return w_->Grid(); }

    // The middle of a cell, in the grid's client coordinates.
    pf::POINT CellPoint(int row, int col) {
        pf::RECT r{};
        Grid().GetItemRect(row, &r, pf::LVIR_BOUNDS);
        int left = 0, width = 0;
        Grid().CellLeft(row, col, &left, &width);
        return pf::POINT{left + width / 2, (r.top + r.bottom) / 2};
    }
    // Null when no editor with that id is open, which is how the tests check that an edit has
    // ended or did not begin.
    pf::Wnd* Editor(int id) { return Grid().GetDlgItem(id); }

    CBaskets* w_ = nullptr;
    pf::InputInjector in_;
};

TEST_F(BasketGrid, TheFirstClickSelectsAndTheNextOneEditsTheCell) {
    // Both cells lie inside the grid's client area as the window opens.
    const pf::POINT side = CellPoint(1, Col::kColSide);
    const pf::POINT symbol = CellPoint(1, Col::kColSymbol);
    // A point beyond the client area would not hit the cell, and the test would then fail for a
    // reason that has nothing to do with editing.
    ASSERT_LT(side.x, Grid().GetClientRect().right);

    // Selecting and editing are separate clicks, so picking a row cannot open an editor by
    // accident: after this one both editor ids must still be absent.
    in_.Click(&Grid(), side);
    EXPECT_EQ(Grid().GetNextItem(-1, pf::LVNI_SELECTED), 1);
    EXPECT_EQ(Editor(CBasketListCtrl::kComboId), nullptr);
    EXPECT_EQ(Editor(CBasketListCtrl::kEditId), nullptr);

    // A drop-down list of the column's choices; the choice is written into the line.
    in_.Click(&Grid(), side);
    pf::Wnd* combo = Editor(CBasketListCtrl::kComboId);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetWindowText(), "BUY");
    // Down moves from BUY to the next choice, SELL, and Return ends the edit. The loop is pumped
    // before the line is read, so messages posted on the way are handled by then.
    in_.PressKey(pf::VK_DOWN);
    in_.PressKey(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_EQ(Line("DEMO", 1).side, 'S');
    EXPECT_EQ(Grid().GetItemText(1, Col::kColSide), "SELL");
    // One finished edit sends the store once, not once for the key that moved the choice and again
    // for Return.
    EXPECT_EQ(OfKind(Sent(), "Q").size(), 1u);
    EXPECT_EQ(Editor(CBasketListCtrl::kComboId), nullptr);

    // A text editor holding the cell's text.
    in_.Click(&Grid(), symbol);
    auto* edit = dynamic_cast<pf::Edit*>(Editor(CBasketListCtrl::kEditId));
    ASSERT_NE(edit, nullptr);
    // The editor shows the symbol without its country, although the line stores "USMSFTA".
    EXPECT_EQ(edit->GetWindowText(), "MSFTA");
    // The typed text replaces the old one instead of being added to it. The dot marks an option
    // and is not stored: ".msftb" becomes "MSFTB" after the row's country, "USMSFTB".
    in_.TypeText(".msftb");
    in_.PressKey(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_STREQ(Line("DEMO", 1).symbol, "USMSFTB");
    EXPECT_EQ(Grid().GetItemText(1, Col::kColSymbol), "MSFTB");

    // Esc ends the edit with nothing sent.
    Sent();
    in_.Click(&Grid(), symbol);
    ASSERT_NE(Editor(CBasketListCtrl::kEditId), nullptr);
    in_.TypeText("zzz");
    in_.PressKey(pf::VK_ESCAPE);
    loop_.PumpPending();
    EXPECT_STREQ(Line("DEMO", 1).symbol, "USMSFTB");
    EXPECT_TRUE(Sent().empty());

    // "No." opens nothing.
    in_.Click(&Grid(), CellPoint(1, Col::kColNo));
    EXPECT_EQ(Editor(CBasketListCtrl::kComboId), nullptr);
    EXPECT_EQ(Editor(CBasketListCtrl::kEditId), nullptr);
}

TEST_F(BasketGrid, EachColumnsEditIsWrittenIntoTheLine) {
    // Keeps the cell's text apart from the line's value, because the two may differ. The check is
    // a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        int col;
        const char* text;
        const char* cell;
        bool (*check)(const CBasketLine&);
    };
    // The cases run in order on the same line, each starting from what the one before left. A
    // numeric cell keeps the text as typed while the line holds what could be read from it: "abc"
    // stays in the cell with a period of 0, and "99999999999" stays while the quantity stops at
    // INT32_MAX. The MMID is upper-cased in both, unlike a CSV import, which keeps the file's
    // case.
    const Case cases[] = {
        {Col::kColOrderType, "RESERVE", "RESERVE", [](const CBasketLine& l) { return l.orderType == 'R'; }},
        {Col::kColOrderType, "NORMAL", "NORMAL", [](const CBasketLine& l) { return l.orderType == 'N'; }},
        {Col::kColSide, "SHORT", "SHORT", [](const CBasketLine& l) { return l.side == 'T'; }},
        {Col::kColRoute, "INET", "INET", [](const CBasketLine& l) { return std::string(l.route) == "INET"; }},
        {Col::kColCondition, "STL", "STL", [](const CBasketLine& l) { return std::string(l.condition) == "STL"; }},
        {Col::kColTif, "IOC", "IOC", [](const CBasketLine& l) { return l.tif == 'I'; }},
        {Col::kColPeriod, "15", "15", [](const CBasketLine& l) { return l.period == 15; }},
        {Col::kColPeriod, "abc", "abc", [](const CBasketLine& l) { return l.period == 0; }},
        {Col::kColQualifier, "AON", "AON", [](const CBasketLine& l) { return std::string(l.qualifier) == "AON"; }},
        {Col::kColStopLimit, "12.5", "12.5", [](const CBasketLine& l) { return l.stopLimitPrice == 12.5; }},
        {Col::kColPrice, "x", "x", [](const CBasketLine& l) { return l.price == 0; }},
        {Col::kColPrice, "26.75", "26.75", [](const CBasketLine& l) { return l.price == 26.75; }},
        {Col::kColQuantity, "300", "300", [](const CBasketLine& l) { return l.quantity == 300; }},
        {Col::kColQuantity, "99999999999", "99999999999", [](const CBasketLine& l) { return l.quantity == INT32_MAX; }},
        {Col::kColReserve, "700", "700", [](const CBasketLine& l) { return l.reserveQuantity == 700; }},
        {Col::kColMmid, "nite", "NITE", [](const CBasketLine& l) { return std::string(l.mmid) == "NITE"; }},
        {Col::kColSource, "CLOSE", "CLOSE", [](const CBasketLine& l) { return std::string(l.openClose) == "CL"; }},
        {Col::kColSource, "NONE", "NONE", [](const CBasketLine& l) { return l.openClose[0] == '\0'; }},
        {Col::kColCountry, "US", "US", [](const CBasketLine& l) { return std::string(l.symbol) == "USMSFT"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CBasketListCtrl::Heading(c.col)) + " " + c.text);
        EXPECT_TRUE(Grid().ApplyEdit(0, c.col, c.text));
        EXPECT_TRUE(c.check(Line("DEMO", 0)));
        EXPECT_EQ(Grid().GetItemText(0, c.col), c.cell);
        // Every edit sends the whole store.
        const std::vector<std::string> frames = Sent();
        EXPECT_EQ(OfKind(frames, "Q").size(), 1u);
        // Five lines in the whole store: four in DEMO and one in the other basket.
        EXPECT_EQ(OfKind(frames, "R").size(), 5u);
    }
    EXPECT_TRUE(OfKind(Sent(), "A").empty());   // no key changed

    // Cost and Message are not edited; a cancelled edit, a row without a line or a basket gone
    // from the store change nothing and send nothing.
    EXPECT_FALSE(Grid().ApplyEdit(0, Col::kColCost, "5"));
    EXPECT_FALSE(Grid().ApplyEdit(0, Col::kColMessage, "x"));
    // A null text is how a cancelled edit arrives; it is not the same as an empty text.
    EXPECT_FALSE(Grid().ApplyEdit(0, Col::kColPrice, nullptr));
    EXPECT_FALSE(Grid().ApplyEdit(9, Col::kColPrice, "1"));
    // Removed straight from the store while the grid still shows its rows, so ApplyEdit has to
    // look the basket up again instead of relying on what is displayed.
    Store().RemoveBasket("DEMO");
    EXPECT_FALSE(Grid().ApplyEdit(0, Col::kColPrice, "1"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BasketGrid, ANewSymbolMovesTheSubscriptionAndForgetsTheOldQuotes) {
    // Gives the line quote data first. Without it the checks that the listing code and last price
    // are reset could pass on a line that had none.
    Feed(w_, baskettest::Level1Stock("USMSFT", "25.6", "25.5", "25.7"));
    ASSERT_EQ(Line("DEMO", 0).listingCode, 'Q');
    Sent();
    OptionSent();

    // A leading '.' makes an option, upper-cased after the row's country.
    EXPECT_TRUE(Grid().ApplyEdit(0, Col::kColSymbol, ".msfta"));
    CBasketLine l = Line("DEMO", 0);
    EXPECT_STREQ(l.symbol, "USMSFTA");
    EXPECT_EQ(l.symbolType, 'O');
    // These values came from the old symbol's quotes and would be wrong beside the new one, so
    // they return to blank and zero until new data arrives.
    EXPECT_EQ(l.listingCode, ' ');
    EXPECT_EQ(l.last, 0);
    EXPECT_EQ(l.quantity, 100);   // the order stays as it was
    EXPECT_EQ(Grid().GetItemText(0, Col::kColSymbol), "MSFTA");
    EXPECT_EQ(OfKind(OptionSent(), "A"), (std::vector<std::string>{Frame("A,3,1,USMSFTA")}));
    EXPECT_EQ(w_->SubscriptionCount("USMSFTA", CBaskets::kOption), 2);   // with line 2
    std::vector<std::string> frames = Sent();
    EXPECT_EQ(OfKind(frames, "D"), (std::vector<std::string>{Frame("D,1,1,USMSFT")}));
    EXPECT_EQ(OfKind(frames, "Q").size(), 1u);

    // The key it already has: no subscription moves, the store goes out again.
    EXPECT_TRUE(Grid().ApplyEdit(0, Col::kColSymbol, ".MSFTA"));
    frames = Sent();
    EXPECT_TRUE(OfKind(frames, "A").empty());
    EXPECT_TRUE(OfKind(frames, "D").empty());
    EXPECT_TRUE(OptionSent().empty());
    EXPECT_EQ(OfKind(frames, "Q").size(), 1u);

    // '\' makes a futures symbol; no prefix a stock.
    EXPECT_TRUE(Grid().ApplyEdit(0, Col::kColSymbol, "\\esz5"));
    EXPECT_EQ(Line("DEMO", 0).symbolType, 'F');
    EXPECT_EQ(OfKind(OptionSent(), "A"), (std::vector<std::string>{Frame("A,5,1,USESZ5")}));
    EXPECT_EQ(w_->SubscriptionCount("USMSFTA", CBaskets::kOption), 1);
    EXPECT_TRUE(Grid().ApplyEdit(0, Col::kColSymbol, "ibm"));
    EXPECT_EQ(Line("DEMO", 0).symbolType, 'S');
    EXPECT_EQ(w_->SubscriptionCount("USIBM", CBaskets::kStock), 2);   // with line 4
    EXPECT_EQ(w_->SubscriptionCount("USESZ5", CBaskets::kFutures), 0);
    // No line used the futures key any more, so its flag must also be gone from the shared
    // subscription table, not just from this window's own count.
    EXPECT_FALSE(g_OptionSubscriptions.HasMask("USESZ5", kSubFuturesLevel1));

    // Another market changes the key and its subscription.
    EXPECT_TRUE(Grid().ApplyEdit(0, Col::kColCountry, "JP"));
    EXPECT_STREQ(Line("DEMO", 0).symbol, "JPIBM");
    EXPECT_EQ(w_->SubscriptionCount("JPIBM", CBaskets::kStock), 1);
    EXPECT_EQ(w_->SubscriptionCount("USIBM", CBaskets::kStock), 1);
}

TEST_F(BasketGrid, SeparatorsAreRefusedWhereTheyAreTypedAndEditorsStopAtTheField) {
    // The comma separates the fields of a server frame, so inside a cell it would shift those
    // after it. Control characters, tab and DEL are refused as well.
    const std::string refused[] = {"a,b",      std::string("\x01") + "X", "X\x03", "tab\there", "del\x7f",
                                   "\xF0\x9F\x98\x80"};   // no character of the server's code page
    for (const std::string& typed : refused) {
        SCOPED_TRACE(typed);
        const char* text = typed.c_str();
        ClearBoxes();
        // Both columns take free text but are stored differently, the symbol with its country in
        // front, so each needs its own check. The casts give the braced list one element type,
        // int.
        for (int col : {static_cast<int>(Col::kColMmid), static_cast<int>(Col::kColSymbol)}) {
            const std::string before = Grid().GetItemText(0, col);
            EXPECT_FALSE(Grid().ApplyEdit(0, col, text));
            EXPECT_EQ(Grid().GetItemText(0, col), before);
        }
        // One box for each refused column, so a refusal is neither silent nor reported twice.
        EXPECT_EQ(Boxes().size(), 2u);
        if (!Boxes().empty()) EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_BK_CELL_CHARACTER));
        EXPECT_STREQ(Line("DEMO", 0).symbol, "USMSFT");
        EXPECT_EQ(Line("DEMO", 0).mmid[0], '\0');
        EXPECT_TRUE(Sent().empty());
    }

    // Each text editor takes no more than the line's field holds.
    struct Limit {
        int col;
        size_t chars;
    };
    // Eighty characters are typed into each editor: 7 stay for the MMID and 62 for the symbol. The
    // limit works while typing, so nobody finds the text shortened later.
    for (const Limit& lim : {Limit{Col::kColMmid, 7}, Limit{Col::kColSymbol, 62}}) {
        SCOPED_TRACE(lim.col);
        // EditSubLabel may open a combo box or a text editor depending on the column; the cast
        // gives null unless it is the text editor.
        auto* edit = dynamic_cast<pf::Edit*>(Grid().EditSubLabel(0, lim.col));
        ASSERT_NE(edit, nullptr);
        in_.TypeText(std::string(80, 'k'));
        EXPECT_EQ(edit->GetWindowText().size(), lim.chars);
        // Leaves the editor without writing the k's into the line, so the next column starts with
        // no editor open.
        in_.PressKey(pf::VK_ESCAPE);
        loop_.PumpPending();
    }
    // Combo and fixed columns have no text limit of their own.
    EXPECT_EQ(CBasketListCtrl::MaxTextChars(Col::kColRoute), 0);
    EXPECT_EQ(CBasketListCtrl::MaxTextChars(Col::kColCost), 0);
}

TEST_F(BasketGrid, RowTextsFollowTheLine) {
    struct Case {
        CBasketLine line;
        int col;
        const char* text;
    };
    // Takes the line by value and returns the changed copy, so each case starts from a fresh
    // default line and can be written as one expression.
    auto with = [](CBasketLine l, auto&& change) {
        change(l);
        return l;
    };
    // "AB" is too short to hold a country and a symbol, so the country shows as US and both
    // letters count as the symbol, while "DESAP" splits after DE. An unknown symbol type shows
    // ERROR in the side column, although the side itself was not touched.
    const Case cases[] = {
        {with(CBasketLine(), [](CBasketLine& l) { CBasketLine::SetText(l.symbol, "AB"); }), Col::kColCountry, "US"},
        {with(CBasketLine(), [](CBasketLine& l) { CBasketLine::SetText(l.symbol, "AB"); }), Col::kColSymbol, "AB"},
        {with(CBasketLine(), [](CBasketLine& l) { CBasketLine::SetText(l.symbol, "DESAP"); }), Col::kColCountry, "DE"},
        {with(CBasketLine(), [](CBasketLine& l) { l.symbolType = 'X'; }), Col::kColSide, "ERROR"},
        {with(CBasketLine(), [](CBasketLine& l) { l.side = 'T'; }), Col::kColSide, "SHORT"},
        {with(CBasketLine(), [](CBasketLine& l) { l.tif = 'M'; }), Col::kColTif, "MIN"},
        {with(CBasketLine(), [](CBasketLine& l) { l.period = 5; }), Col::kColPeriod, "5"},
        {with(CBasketLine(), [](CBasketLine& l) { l.stopLimitPrice = 1.5; }), Col::kColStopLimit, "1.5000000"},
        {with(CBasketLine(),
              [](CBasketLine& l) {
                  // The source shows only on an option: the later case with "CL" on a default line
                  // gives NONE.
                  l.symbolType = 'O';
                  CBasketLine::SetText(l.openClose, "CV");
              }),
         Col::kColSource, "COVER"},
        {with(CBasketLine(), [](CBasketLine& l) { CBasketLine::SetText(l.openClose, "CL"); }), Col::kColSource, "NONE"},
        {CBasketLine(), Col::kColNo, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CBasketListCtrl::Heading(c.col)) + " " + c.text);
        // The second argument is a row index from zero, so 7 shows as "8" in the number column.
        EXPECT_EQ(CBasketListCtrl::RowTexts(c.line, 7)[static_cast<size_t>(c.col)], c.text);
    }
}

TEST_F(BasketGrid, HeaderChangesReachTheDocument) {
    CBasketsDoc* doc = w_->GetBasketsDoc();
    ASSERT_NE(doc, nullptr);
    pf::HeaderCtrl* header = Grid().GetHeaderCtrl();
    // Sends the grid the notification a header control gives its parent. The structure lives on
    // the stack, which is enough because SendMessage returns after the handler has run.
    auto notify = [&](pf::UINT code, int item) {
        pf::NMHEADER nm;
        nm.hdr.hwndFrom = header->GetSafeHwnd();
        nm.hdr.idFrom = static_cast<pf::UINT_PTR>(header->GetDlgCtrlID());
        nm.hdr.code = code;
        nm.iItem = item;
        Grid().SendMessage(pf::WM_NOTIFY, static_cast<pf::WPARAM>(header->GetDlgCtrlID()),
                           reinterpret_cast<pf::LPARAM>(&nm));
        // In Win32 the "changing" notification comes before the new width is in effect, so the
        // loop is run before the document is read.
        loop_.PumpPending();
    };

    // The width is set before notifying because the notification names only the column; the
    // document has to take the value from the grid.
    Grid().SetColumnWidth(3, 150);
    notify(pf::HDN_ITEMCHANGINGW, 3);
    EXPECT_EQ(doc->columnWidths[3], 150);

    std::vector<int> order(CBasketListCtrl::kColumnCount);
    // Starts from the identity order and swaps one pair, so the two swapped entries alone differ
    // from their index.
    for (int i = 0; i < CBasketListCtrl::kColumnCount; ++i) order[static_cast<size_t>(i)] = i;
    std::swap(order[1], order[2]);
    Grid().SetColumnOrderArray(order);
    notify(pf::HDN_ENDDRAG, 2);
    EXPECT_EQ(doc->columnOrder[1], 2);
    EXPECT_EQ(doc->columnOrder[2], 1);
    // The saved order is longer than the grid's. Copying the grid's columns must leave the rest of
    // the array as it was, not clear or shorten it.
    EXPECT_EQ(doc->columnOrder[49], 49);   // the entries past the grid's columns stay

    // The order reaches a new window of the document.
    std::vector<uint8_t> bytes = doc->StoreToBytes();
    CBasketsDoc copy;
    ASSERT_TRUE(copy.LoadFromBytes(bytes));
    EXPECT_EQ(copy.columnOrder, doc->columnOrder);
}

}  // namespace
