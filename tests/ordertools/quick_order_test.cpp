// The quick order entry, driven headless: the lists each route offers and what they enable,
// the route list per listing market, foreign and futures symbols, the arrow-key steps, the
// values handed back on OK and the refusals that keep the dialog open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/FieldHelpers.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// One message box as the dialog asked for it. The id lets a test tell the dialog's own messages
// apart, and the flags carry the icon.
struct Box {
    uint32_t id;
    std::string text;
    unsigned flags;
};

// Tests fill a CQuickOrderDlg, usually through StockOrder, put their steps in drive_ and call
// DoModal, which runs them on the open dialog. The available routes are set outside the dialog, so
// each test starts from the same list and may replace it.
class QuickOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // Stock and futures routes are mixed on purpose: each dialog offers just the part that
        // suits its instrument and listing market, so the tests can see what is filtered out.
        SetAvailableRoutes({"ARCA", "INET", "SNET", "GNET", "NYSE", "AMEX", "BRUT", "CME", "CBOT", "HRZG"});
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back({r.templateId, r.text, r.flags});
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // Whatever the test left open is cancelled, so a refusal shows as IDCANCEL.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }
    void TearDown() override {
        // The responder holds a pointer to this fixture and must be gone before the fixture is.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        // The route list is not part of the fixture, so it is emptied here to keep one test's
        // routes from reaching the next.
        SetAvailableRoutes({});
    }
    static pf::ComboBox& Combo(pf::Dialog& d, uint32_t id) { return *dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }
    static std::vector<std::string> Items(pf::Dialog& d, uint32_t id) {
        std::vector<std::string> out;
        pf::ComboBox& c = Combo(d, id);
        for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetLBText(i));
        return out;
    }
    static std::string Selected(pf::Dialog& d, uint32_t id) {
        pf::ComboBox& c = Combo(d, id);
        return c.GetCurSel() < 0 ? std::string("<none>") : c.GetLBText(c.GetCurSel());
    }
    static bool Enabled(pf::Dialog& d, uint32_t id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static void Pick(pf::Dialog& d, uint32_t id, std::string_view text) {
        // The list is looked up at the moment of the pick, so a pick that follows a route change
        // searches the rebuilt entries.
        pf::ComboBox& c = Combo(d, id);
        const int index = c.FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text;
        c.PickItem(index);
    }
    // A complete Nasdaq buy order that tests then alter. It overwrites market, symbol, price and
    // quantity, so it has to run before any test-specific assignment. The type and TIF need not
    // suit the route, which is how the fallbacks are reached.
    static void StockOrder(CQuickOrderDlg& dlg, std::string route, std::string type, char tif = 'D') {
        dlg.m_instrumentKind = 'S';
        dlg.m_marketLetter = 'Q';
        dlg.m_symbol = "USMSFT";
        dlg.m_route = std::move(route);
        dlg.m_type = std::move(type);
        dlg.m_tifLetter = tif;
        dlg.m_qualifier = "ANY";
        dlg.m_side = 'B';
        dlg.m_price = 25.5;
        dlg.m_quantity = 300;
    }

    pf::MessageLoop loop_;
    std::function<void(pf::Dialog&)> drive_;
    std::vector<Box> boxes_;
};

TEST_F(QuickOrderTest, EachRouteOffersItsListsAndEnablesItsControls) {
    // Route, type and TIF go in; the rest is the state expected at open, before any user action.
    struct Case {
        const char* route;
        const char* type;
        char tif;
        std::vector<std::string> types;
        std::string typeSelected, tifSelected, qualifierSelected;
        bool priceOn, mmidOn, minutesOn, displayOn;
        std::string priceText;
    };
    // SNET shows AON although the order asks for ANY, and it is the one route here with the MMID
    // open. The minutes open for SEC on INET and for MIN on SNET; the display choice opens on INET
    // alone.
    const std::vector<Case> cases = {
        // MOC is not an ARCA type: the first, MKT, takes its place and the price goes back to
        // the price at open, greyed.
        {"ARCA", "MOC", 'D', {"MKT", "LMT", "PNP"}, "MKT", "DAY", "ANY", false, false, false, false, "25.5000"},
        {"INET", "LMT", 'S', {"LMT"}, "LMT", "SEC", "ANY", true, false, true, true, "25.5000"},
        {"SNET", "LMT", 'M', {"LMT"}, "LMT", "MIN", "AON", true, true, true, false, "25.5000"},
        {"NYSE", "LOO", 'I', {"MKT", "LMT", "MOC", "MOO", "LOO"}, "LOO", "IOC", "ANY", true, false, false, false,
         "25.5000"},
        // GTC is offered nowhere: the first TIF becomes the text.
        {"BRUT", "PNP", 'G', {"MKT", "LMT", "PNP"}, "PNP", "DAY", "ANY", true, false, false, false, "25.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        CQuickOrderDlg dlg;
        StockOrder(dlg, c.route, c.type, c.tif);
        if (std::string_view(c.route) == "NYSE") dlg.m_marketLetter = 'N';   // not offered on Nasdaq
        // Set in each case, so the check below can tell a cleared MMID from one that is merely
        // greyed: INET keeps "ABCD" in a field the user can't edit.
        dlg.m_mmid = "ABCD";
        drive_ = [&](pf::Dialog& d) {
            EXPECT_EQ(Items(d, IDC_QO_TYPE), c.types);
            EXPECT_EQ(Selected(d, IDC_QO_ROUTE), c.route);
            EXPECT_EQ(Selected(d, IDC_QO_TYPE), c.typeSelected);
            EXPECT_EQ(Selected(d, IDC_QO_TIF), c.tifSelected);
            EXPECT_EQ(Selected(d, IDC_QO_QUALIFIER), c.qualifierSelected);
            EXPECT_EQ(Enabled(d, IDC_QO_PRICE), c.priceOn);
            EXPECT_EQ(Enabled(d, IDC_QO_MMID), c.mmidOn);
            EXPECT_EQ(Enabled(d, IDC_QO_MINUTES), c.minutesOn);
            EXPECT_EQ(Enabled(d, IDC_QO_DISPLAY), c.displayOn);
            EXPECT_EQ(d.GetDlgItemText(IDC_QO_PRICE), c.priceText);
            // The order holds "USMSFT"; the US prefix is dropped for display.
            EXPECT_EQ(d.GetDlgItemText(IDC_QO_SYMBOL), "MSFT");
            // A market type clears the MMID.
            EXPECT_EQ(d.GetDlgItemText(IDC_QO_MMID), c.priceOn ? "ABCD" : "");
        };
        // The script never presses OK, so the responder cancels and the result says nothing of
        // interest.
        dlg.DoModal();
    }
}

TEST_F(QuickOrderTest, RouteListFollowsTheListingMarketAndTheAvailableRoutes) {
    struct Case {
        char market;
        std::string route;
        std::vector<std::string> routes;
        std::string selected;
    };
    // For 'Q' the ten routes lose NYSE and AMEX, which belong to other markets, and the futures
    // routes CME and CBOT. The six left keep the order in which they were set.
    const std::vector<Case> cases = {
        {'Q', "INET", {"ARCA", "INET", "SNET", "GNET", "BRUT", "HRZG"}, "INET"},
        {'N', "NYSE", {"ARCA", "INET", "NYSE", "BRUT", "HRZG"}, "NYSE"},   // no GNET, SNET or AMEX
        {'A', "AMEX", {"ARCA", "INET", "AMEX", "BRUT", "HRZG"}, "AMEX"},   // no GNET, SNET or NYSE
        {'U', "ARCA", {"HRZG"}, "HRZG"},                          // ARCA not admitted: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        CQuickOrderDlg dlg;
        StockOrder(dlg, c.route, "LMT");
        dlg.m_marketLetter = c.market;
        drive_ = [&](pf::Dialog& d) {
            EXPECT_EQ(Items(d, IDC_QO_ROUTE), c.routes);
            EXPECT_EQ(Selected(d, IDC_QO_ROUTE), c.selected);
            EXPECT_TRUE(Enabled(d, IDC_QO_ROUTE));
            d.ClickDlgButton(pf::IDOK);
        };
        ASSERT_EQ(dlg.DoModal(), pf::IDOK);
        // The field follows the list: for 'U' the order goes in with ARCA and comes back with
        // HRZG.
        EXPECT_EQ(dlg.m_route, c.selected);
    }

    // No admitted route at all: the route is cleared and the other lists stay empty.
    SetAvailableRoutes({"CME"});
    // CME is a futures route, so a stock order has nothing to choose from.
    CQuickOrderDlg dlg;
    StockOrder(dlg, "ARCA", "LMT");
    drive_ = [&](pf::Dialog& d) {
        EXPECT_TRUE(Items(d, IDC_QO_ROUTE).empty());
        EXPECT_TRUE(Items(d, IDC_QO_TYPE).empty());
        EXPECT_TRUE(Items(d, IDC_QO_TIF).empty());
        EXPECT_TRUE(Items(d, IDC_QO_QUALIFIER).empty());
    };
    dlg.DoModal();
    // The route is cleared although the dialog was cancelled, so a caller can't count on a cancel
    // to leave this field alone.
    EXPECT_EQ(dlg.m_route, "");
}

TEST_F(QuickOrderTest, ForeignSymbolShowsItsMarketCodeAndKeepsItsRoute) {
    CQuickOrderDlg dlg;
    StockOrder(dlg, "ENXT", "MOC");
    // The first two letters are the market code. Unlike US they stay visible, set off by a colon,
    // and the colon is gone again in the symbol handed back.
    dlg.m_symbol = "FRABC";
    drive_ = [&](pf::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_QO_SYMBOL), "FR:ABC");
        // ENXT is not among the routes set in SetUp. A foreign order keeps the route it came with
        // as the sole entry, and the list is greyed.
        EXPECT_EQ(Items(d, IDC_QO_ROUTE), std::vector<std::string>{"ENXT"});
        EXPECT_FALSE(Enabled(d, IDC_QO_ROUTE));
        EXPECT_EQ(Items(d, IDC_QO_TYPE), (std::vector<std::string>{"MKT", "LMT"}));
        // MOC is not offered here, so the first type takes its place, and OK hands back MKT.
        EXPECT_EQ(Selected(d, IDC_QO_TYPE), "MKT");
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.m_symbol, "FRABC");
    EXPECT_EQ(dlg.m_route, "ENXT");
    EXPECT_EQ(dlg.m_type, "MKT");
}

TEST_F(QuickOrderTest, FuturesOrderStepsInQuartersAndLocksTheStockOnlyControls) {
    // Filled by hand rather than by StockOrder, which would make it a stock order with a stock's
    // symbol and market.
    CQuickOrderDlg dlg;
    dlg.m_instrumentKind = 'F';
    dlg.m_priceMode = 2;
    dlg.m_symbol = "USES";
    dlg.m_route = "CBOT";
    dlg.m_type = "LMT";
    dlg.m_side = 'S';
    dlg.m_qualifier = "ANY";
    dlg.m_price = 1234.5;
    dlg.m_quantity = 2;
    std::vector<std::string> shown;
    drive_ = [&](pf::Dialog& d) {
        EXPECT_EQ(Items(d, IDC_QO_SIDE), (std::vector<std::string>{"BUY", "SELL"}));
        EXPECT_EQ(Selected(d, IDC_QO_SIDE), "SELL");
        // Both futures routes are listed and the order's own is selected, but the control is
        // greyed, so the user can't switch between them.
        EXPECT_EQ(Items(d, IDC_QO_ROUTE), (std::vector<std::string>{"CME", "CBOT"}));
        EXPECT_EQ(Selected(d, IDC_QO_ROUTE), "CBOT");
        EXPECT_EQ(Items(d, IDC_QO_TYPE), (std::vector<std::string>{"LMT", "MKT"}));
        EXPECT_EQ(Items(d, IDC_QO_TIF), std::vector<std::string>{"DAY"});
        EXPECT_TRUE(Items(d, IDC_QO_QUALIFIER).empty());
        for (uint32_t id : {IDC_QO_ROUTE, IDC_QO_MMID, IDC_QO_QUALIFIER, IDC_QO_MINUTES, IDC_QO_DISPLAY})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDC_QO_PRICE));
        shown.push_back(d.GetDlgItemText(IDC_QO_PRICE));
        // The zero in the second argument aims the step at the price. Up adds 0.25, taking 1234.5
        // to 1234.75.
        d.SendMessage(WM_EDIT_KEY_UP, 0, 0);
        shown.push_back(d.GetDlgItemText(IDC_QO_PRICE));
        d.SendMessage(WM_EDIT_KEY_LEFT, 0, 0);   // -0.5
        shown.push_back(d.GetDlgItemText(IDC_QO_PRICE));
        d.SendMessage(WM_EDIT_CTRL_UP, 0, 0);    // +0.15, always four decimals
        shown.push_back(d.GetDlgItemText(IDC_QO_PRICE));
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    // The texts show both the steps and their format: seven decimals after the plain arrow keys,
    // four after the one with Ctrl.
    EXPECT_EQ(shown, (std::vector<std::string>{"1234.5000000", "1234.7500000", "1234.2500000", "1234.4000"}));
    EXPECT_DOUBLE_EQ(dlg.m_price, 1234.4);
    // The qualifier list is empty for futures, so the ANY that went in comes back as an empty
    // string.
    EXPECT_EQ(dlg.m_qualifier, "");
    EXPECT_EQ(dlg.m_side, 'S');
}

TEST_F(QuickOrderTest, ArrowStepsChangePriceAndQuantityWithinTheirFloors) {
    struct Case {
        const char* name;
        double price;
        int quantity;
        pf::UINT message;
        // Sent along with the key message to say which field is stepped: 0 for the price, 1 for
        // the quantity.
        pf::WPARAM tag;
        std::string priceAfter, quantityAfter;
    };
    // A step that would land on 0 is dropped whole, not cut short: 0.05 less 0.05 leaves 0.0500,
    // and 500 less 500 leaves 500. From 501 the same step gives 1, which is allowed. Ctrl moves
    // the quantity by 1000, and Shift moves the price by 0.001 but not the quantity.
    const std::vector<Case> cases = {
        {"price up", 10.0, 500, WM_EDIT_KEY_UP, 0, "10.0500", "500"},
        {"price right", 10.0, 500, WM_EDIT_KEY_RIGHT, 0, "10.0100", "500"},
        {"shift left", 10.0, 500, WM_EDIT_SHIFT_LEFT, 0, "9.9990", "500"},
        {"price down to 0 ignored", 0.05, 500, WM_EDIT_KEY_DOWN, 0, "0.0500", "500"},
        {"quantity up", 10.0, 500, WM_EDIT_KEY_UP, 1, "10.0000", "1000"},
        {"500 down on 500 ignored", 10.0, 500, WM_EDIT_KEY_DOWN, 1, "10.0000", "500"},
        {"500 down on 501", 10.0, 501, WM_EDIT_KEY_DOWN, 1, "10.0000", "1"},
        {"ctrl down 1000", 10.0, 2500, WM_EDIT_CTRL_DOWN, 1, "10.0000", "1500"},
        {"no quantity step on shift", 10.0, 500, WM_EDIT_SHIFT_UP, 1, "10.0000", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuickOrderDlg dlg;
        StockOrder(dlg, "ARCA", "LMT");
        dlg.m_price = c.price;
        dlg.m_quantity = c.quantity;
        std::string price, quantity;
        drive_ = [&](pf::Dialog& d) {
            // SendMessage returns after the key has been handled, so both texts can be read
            // straight away.
            d.SendMessage(c.message, c.tag, 0);
            price = d.GetDlgItemText(IDC_QO_PRICE);
            // Both fields are read in each case, which also shows that a step on one leaves the
            // other alone.
            quantity = d.GetDlgItemText(IDC_QO_QUANTITY);
        };
        dlg.DoModal();
        EXPECT_EQ(price, c.priceAfter);
        EXPECT_EQ(quantity, c.quantityAfter);
    }
}

TEST_F(QuickOrderTest, OkHandsBackWhatTheUserChose) {
    CQuickOrderDlg dlg;
    StockOrder(dlg, "ARCA", "LMT");
    // No control shows this value; it has to come through the dialog unchanged.
    dlg.m_callerValue = 7;
    drive_ = [&](pf::Dialog& d) {
        // The side is handed back as a letter that differs from the word's initial: SHORT gives
        // 'T', since 'S' stands for SELL.
        Pick(d, IDC_QO_SIDE, "SHORT");
        Pick(d, IDC_QO_ROUTE, "INET");   // rebuilds the lists: LMT only, DAY/SEC/IOC
        // Has to follow the route, whose change rebuilds the TIF list. SEC in turn opens the
        // minutes that are filled in below.
        Pick(d, IDC_QO_TIF, "SEC");
        EXPECT_TRUE(Enabled(d, IDC_QO_MINUTES));
        EXPECT_TRUE(Enabled(d, IDC_QO_DISPLAY));
        Pick(d, IDC_QO_DISPLAY, "Subscriber Only");
        d.SetDlgItemText(IDC_QO_MINUTES, "30");
        d.SetDlgItemText(IDC_QO_PRICE, "26.1");
        d.SetDlgItemText(IDC_QO_QUANTITY, "1200");
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(dlg.m_side, 'T');
    EXPECT_EQ(dlg.m_route, "INET");
    EXPECT_EQ(dlg.m_type, "LMT");
    EXPECT_EQ(dlg.m_tifText, "SEC");
    EXPECT_EQ(dlg.m_tifLetter, 'S');
    EXPECT_EQ(dlg.m_qualifier, "ANY");
    EXPECT_EQ(dlg.m_displayFlag, 'S');
    EXPECT_EQ(dlg.m_minutes, 30);
    EXPECT_DOUBLE_EQ(dlg.m_price, 26.1);
    // The price at open is kept apart from the typed one, so the caller can see both: 25.5 before
    // and 26.1 after.
    EXPECT_DOUBLE_EQ(dlg.m_priceAtOpen, 25.5);
    EXPECT_EQ(dlg.m_quantity, 1200);
    EXPECT_EQ(dlg.m_callerValue, 7);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(QuickOrderTest, RefusalsShowTheirMessageAndKeepTheDialogOpen) {
    struct Case {
        const char* name;
        const char* route;
        const char* type;
        const char* price;
        const char* quantity;
        const char* mmid;
        uint32_t message;   // 0: a range prompt of the exchange
        // Tells the two kinds of refusal apart: the dialog's own messages use the error icon, the
        // range prompts the exclamation mark.
        unsigned icon;
    };
    // Zero and -1 are stopped at different points: zero is within the price range and is refused
    // because a limit order needs a price, while -1 fails the range check. Likewise "A,B" fits the
    // MMID's length but holds a barred character, whereas "ABCDE" is too long; "ABCD" in the first
    // test is accepted by the field.
    const std::vector<Case> cases = {
        {"limit at 0", "ARCA", "LMT", "0", "100", "", IDS_ENTER_PRICE, pf::MB_ICONERROR},
        {"limit below 0", "ARCA", "LMT", "-1", "100", "", 0, pf::MB_ICONEXCLAMATION},
        {"price not a number", "ARCA", "LMT", "abc", "100", "", 0, pf::MB_ICONEXCLAMATION},
        {"price too high", "ARCA", "LMT", "100000000000", "100", "", 0, pf::MB_ICONEXCLAMATION},
        {"quantity too high", "ARCA", "LMT", "10", "1000000", "", 0, pf::MB_ICONEXCLAMATION},
        {"comma in MMID", "SNET", "LMT", "10", "100", "A,B", IDS_QO_MMID_REFUSED, pf::MB_ICONERROR},
        {"ETX in MMID", "SNET", "LMT", "10", "100", "A\x03", IDS_QO_MMID_REFUSED, pf::MB_ICONERROR},
        {"MMID too long", "SNET", "LMT", "10", "100", "ABCDE", 0, pf::MB_ICONEXCLAMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty list, so the count below covers this case's refusal
        // alone.
        boxes_.clear();
        CQuickOrderDlg dlg;
        StockOrder(dlg, c.route, c.type);
        bool stayed = false;
        drive_ = [&](pf::Dialog& d) {
            d.SetDlgItemText(IDC_QO_PRICE, c.price);
            d.SetDlgItemText(IDC_QO_QUANTITY, c.quantity);
            d.SetDlgItemText(IDC_QO_MMID, c.mmid);
            d.ClickDlgButton(pf::IDOK);
            // Taken before the responder's cancel, so it shows that OK itself left the dialog
            // open.
            stayed = !d.IsEnded();
        };
        EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
        EXPECT_TRUE(stayed);
        // Guards the index below, and shows that a refused OK stops at one message instead of
        // running on into others.
        ASSERT_EQ(boxes_.size(), 1u);
        if (c.message != 0) {
            EXPECT_EQ(boxes_[0].id, c.message);
        }
        EXPECT_EQ(boxes_[0].flags & 0xF0, c.icon);
    }
}

// The counterpart of the "limit at 0" refusal: the same price on the same route is accepted once
// the type is MKT, so the price is required by the type and not by the field.
TEST_F(QuickOrderTest, MarketOrderAtPriceZeroPasses) {
    CQuickOrderDlg dlg;
    StockOrder(dlg, "ARCA", "MKT");
    dlg.m_price = 0;
    drive_ = [&](pf::Dialog& d) { d.ClickDlgButton(pf::IDOK); };
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dlg.m_type, "MKT");
}

TEST_F(QuickOrderTest, OpensJustBelowTheOwnerFrame) {
    // The rectangle is given as position and size: top 60 and height 360 put the bottom edge at
    // 420, where the dialog is expected to start.
    pf::Wnd frame;
    ASSERT_TRUE(frame.Create(nullptr, pf::MakeRect(40, 60, 640, 360), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE,
                             "box"));
    CQuickOrderDlg dlg(&frame);
    StockOrder(dlg, "ARCA", "LMT");
    // The frame is named twice: as the parent in the constructor and here as the frame to be
    // placed under.
    dlg.m_pOwnerFrame = &frame;
    pf::RECT placed{};
    int width = 0, height = 0;
    drive_ = [&](pf::Dialog& d) {
        pf::WINDOWPLACEMENT wp;
        // On failure this leaves the script with the sizes still at 0, and the width check below
        // then fails as well.
        ASSERT_TRUE(d.GetWindowPlacement(&wp));
        placed = wp.rcNormalPosition;
        width = dlg.m_dlgWidth;
        height = dlg.m_dlgHeight;
    };
    dlg.DoModal();
    // Waits until DoModal has returned, because the dialog refers to the frame while it is open.
    frame.DestroyWindow();
    // Without this, a dialog that never measured itself would pass the size checks by comparing 0
    // with 0.
    EXPECT_GT(width, 0);
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 420);   // the frame's bottom
    EXPECT_EQ(placed.right - placed.left, width);
    EXPECT_EQ(placed.bottom - placed.top, height);
}

}  // namespace
