// The reserve order and trailing order dialogs driven headless: their lists, refusals and the
// values they hand back.
#include <string>
#include <string_view>
#include <vector>

#include "ordertools/ReserveOrderDlg.h"
#include "ordertools/TrailingOrderDlg.h"
#include "platform/ui/Resource.h"
#include "tests/ordertools/OrderDialogsAFixture.h"

namespace {

using ordertest::OrderDialogTest;
using Strings = std::vector<std::string>;

// Resource text for an id, so that refusals are compared with the loaded string and not with
// wording repeated in the test.
std::string Msg(unsigned id) { return pf::LoadString(id); }

class ReserveOrderTest : public OrderDialogTest {
protected:
    // The base set-up runs first and the routes are replaced after it. NYSE and ENXT are available
    // here, yet a 'Q' order must not be offered them, which the route test below relies on.
    void SetUp() override {
        OrderDialogTest::SetUp();
        SetAvailableRoutes({"ARCA", "INET", "NYSE", "ENXT"});
    }
    // The box's reserve order: USMSFT, 1000 shares at 25.50 on ARCA, a day-trading account.
    void Prepare(CReserveOrderDlg& d, const std::string& route = "ARCA") {
        // The market letter decides which of the available routes the dialog lists; with 'Q' these
        // are ARCA and INET.
        d.m_marketLetter = 'Q';
        d.m_symbol = "USMSFT";
        d.m_price = 25.5;
        d.m_tifText = "DAY";
        d.m_secondText = "ARCA";
        d.m_typeText = "LMT";
        d.m_route = route;
        d.m_qualifier = "ANY";
        d.m_reserveQuantity = 1000;
        d.m_accountType = 'D';
    }
};

TEST_F(ReserveOrderTest, TheAccountTypeDecidesTheSidesOnOffer) {
    // Cash-like letters 'C' and 'M' get no SHORT, while 'D', 'P' and 'S' do. The unknown letter
    // 'X' gets an empty list and not a default one.
    const std::vector<std::pair<char, Strings>> cases = {
        {'C', {"BUY", "SELL"}},         {'M', {"BUY", "SELL"}},          {'D', {"BUY", "SELL", "SHORT"}},
        {'P', {"BUY", "SELL", "SHORT"}}, {'S', {"BUY", "SELL", "SHORT"}}, {'X', {}},
    };
    for (const auto& c : cases) {
        const Strings& sides = c.second;
        SCOPED_TRACE(c.first);
        CReserveOrderDlg dlg(&frame_);
        Prepare(dlg);
        dlg.m_accountType = c.first;
        Run<CReserveOrderDlg>(dlg, [&](CReserveOrderDlg& d) {
            EXPECT_EQ(Items(d, IDC_RO_SIDE), sides);
            // No side is preselected, so the user has to choose one; m_side stays a blank until
            // then.
            EXPECT_EQ(Selected(d, IDC_RO_SIDE), "");
            EXPECT_EQ(Text(d, IDC_RO_SYMBOL), "MSFT");
            EXPECT_EQ(Text(d, IDC_RO_RESERVE_QTY), "1000");
        }, false);
        EXPECT_EQ(dlg.m_side, ' ');
    }
}

TEST_F(ReserveOrderTest, EuropeanRoutesAreFixedWithTheirOwnTimesInForce) {
    struct Case {
        std::string route;
        Strings routes, tifs;
        bool routeEnabled;
    };
    // ENXT and XTRA each appear as the only entry in a disabled list, even XTRA, which is not
    // among the available routes. ARCA gets the normal list for market 'Q', which can be changed.
    const std::vector<Case> cases = {
        {"ENXT", {"ENXT"}, {"DAY"}, false},
        {"XTRA", {"XTRA"}, {"DAY", "IOC"}, false},
        {"ARCA", {"ARCA", "INET"}, {"DAY", "IOC"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        CReserveOrderDlg dlg(&frame_);
        Prepare(dlg, c.route);
        Run<CReserveOrderDlg>(dlg, [&](CReserveOrderDlg& d) {
            EXPECT_EQ(Items(d, IDC_RO_ROUTE), c.routes);
            EXPECT_EQ(Selected(d, IDC_RO_ROUTE), c.route);
            EXPECT_EQ(Enabled(d, IDC_RO_ROUTE), c.routeEnabled);
            EXPECT_EQ(Items(d, IDC_RO_TIF), c.tifs);
            EXPECT_EQ(Items(d, IDC_RO_TYPE), (Strings{"LMT"}));
            EXPECT_EQ(Items(d, IDC_RO_QUALIFIER), (Strings{"ANY", "AON"}));
        }, false);
    }
}

// The order handed in carries a time in force, type and qualifier that the lists lack. Each falls
// back to its first entry, and the members must follow the lists so the caller never keeps a word
// the user did not see.
TEST_F(ReserveOrderTest, WordsTheListsDoNotHoldBecomeTheirFirstEntry) {
    CReserveOrderDlg dlg(&frame_);
    Prepare(dlg);
    dlg.m_tifText = "GTC";
    dlg.m_tifLetter = 'G';
    dlg.m_typeText = "MKT";
    dlg.m_qualifier = "XYZ";
    Run<CReserveOrderDlg>(dlg, [](CReserveOrderDlg& d) {
        EXPECT_EQ(Selected(d, IDC_RO_TIF), "DAY");
        EXPECT_EQ(Selected(d, IDC_RO_TYPE), "LMT");
        EXPECT_EQ(Selected(d, IDC_RO_QUALIFIER), "ANY");
    }, false);
    EXPECT_EQ(dlg.m_tifText, "DAY");
    // The letter is derived from the selected text, so it changes from 'G' to 'D' along with GTC
    // becoming DAY.
    EXPECT_EQ(dlg.m_tifLetter, 'D');
    EXPECT_EQ(dlg.m_typeText, "LMT");   // what the list shows is what goes back
    EXPECT_EQ(dlg.m_qualifier, "ANY");
}

// Each row breaks one rule and keeps the others valid, except where the row is there to show which
// check comes first.
TEST_F(ReserveOrderTest, OkRefusesInThisOrder) {
    struct Case {
        const char* name;
        bool pickSide;
        const char* display;
        const char* reserve;
        const char* price;
        unsigned refusal;   // 0: accepted
        unsigned focus;
    };
    // In "reserve 0" the reserve is also below the display quantity of 100, yet the message asks
    // for a reserve: the zero check runs before the comparison. Equal quantities pass, so only a
    // reserve smaller than the display is refused.
    const std::vector<Case> cases = {
        // No side is asked for before anything else is looked at.
        {"no side", false, "0", "0", "0", IDS_CHOOSE_ORDER_SIDE, 0},
        {"display 0", true, "0", "100", "25.5", IDS_ENTER_DISPLAY_QTY, IDC_RO_DISPLAY_QTY},
        {"reserve 0", true, "100", "0", "25.5", IDS_ENTER_RESERVE_QTY, IDC_RO_RESERVE_QTY},
        {"reserve below display", true, "200", "100", "25.5", IDS_RESERVE_BELOW_DISPLAY, IDC_RO_RESERVE_QTY},
        {"price 0", true, "100", "100", "0", IDS_ENTER_PRICE, IDC_RO_PRICE},
        {"negative price", true, "100", "100", "-1", IDS_ENTER_PRICE, IDC_RO_PRICE},
        {"display equal to reserve", true, "100", "100", "25.5", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReserveOrderDlg dlg(&frame_);
        Prepare(dlg);
        const auto r = Run<CReserveOrderDlg>(dlg, [&](CReserveOrderDlg& d) {
            // Since the dialog opens without a side, leaving this out is all the "no side" row
            // needs.
            if (c.pickSide) Pick(d, IDC_RO_SIDE, "BUY");
            Type(d, IDC_RO_DISPLAY_QTY, c.display);
            Type(d, IDC_RO_RESERVE_QTY, c.reserve);
            Type(d, IDC_RO_PRICE, c.price);
        });
        // An accepted row must end with OK and without any box; the rest of the loop body deals
        // with refusals only.
        if (c.refusal == 0) {
            EXPECT_EQ(r.result, pf::IDOK);
            EXPECT_TRUE(r.boxes.empty());
            continue;
        }
        ExpectRefusal(r, Msg(c.refusal));
        // A focus of 0 in the table means that the row makes no statement about the focus.
        if (c.focus != 0) {
            EXPECT_EQ(r.focusAfterOk, c.focus);
        }
    }
}

// Every field the user can change is set to something other than its opening value, so a member
// that was not written back would show up.
TEST_F(ReserveOrderTest, ValuesHandedBackAfterOk) {
    CReserveOrderDlg dlg(&frame_);
    Prepare(dlg);
    const auto r = Run<CReserveOrderDlg>(dlg, [](CReserveOrderDlg& d) {
        Pick(d, IDC_RO_SIDE, "SHORT");
        Pick(d, IDC_RO_ROUTE, "INET");
        Pick(d, IDC_RO_TIF, "IOC");
        Pick(d, IDC_RO_QUALIFIER, "AON");
        Type(d, IDC_RO_DISPLAY_QTY, "100");
        Type(d, IDC_RO_RESERVE_QTY, "900");
        Type(d, IDC_RO_PRICE, "25.75");
    });
    ASSERT_EQ(r.result, pf::IDOK);
    // SHORT goes back as the letter 'T', not as the first letter of its word.
    EXPECT_EQ(dlg.m_side, 'T');
    EXPECT_EQ(dlg.m_route, "INET");
    EXPECT_EQ(dlg.m_tifText, "IOC");
    EXPECT_EQ(dlg.m_tifLetter, 'I');
    EXPECT_EQ(dlg.m_qualifier, "AON");
    EXPECT_EQ(dlg.m_typeText, "LMT");
    EXPECT_EQ(dlg.m_displayQuantity, 100);
    EXPECT_EQ(dlg.m_reserveQuantity, 900);
    EXPECT_DOUBLE_EQ(dlg.m_price, 25.75);
    // The second text is not tied to the route list: it keeps ARCA although the route was changed
    // to INET.
    EXPECT_EQ(dlg.m_secondText, "ARCA");
}

TEST_F(ReserveOrderTest, WithoutAnAdmittedRouteNothingCanBeSent) {
    // Replaces the list from SetUp before the dialog is made. CME is not admitted for market 'Q',
    // so the route list has nothing to offer.
    SetAvailableRoutes({"CME"});
    CReserveOrderDlg dlg(&frame_);
    Prepare(dlg);
    const auto r = Run<CReserveOrderDlg>(dlg, [](CReserveOrderDlg& d) {
        // Side and display quantity are filled in, and Prepare supplies the reserve and price, so
        // the missing route is the only reason left to refuse.
        Pick(d, IDC_RO_SIDE, "BUY");
        Type(d, IDC_RO_DISPLAY_QTY, "100");
    });
    ExpectRefusal(r, Msg(IDS_ROUTE_UNAVAILABLE));
}

// ---- trailing order ----------------------------------------------------------------------

class TrailingOrderTest : public OrderDialogTest {};

// The trail is in price units and starts from the last price. The percent button is disabled, so a
// click on it returns false and the flags keep their opening values.
TEST_F(TrailingOrderTest, OpensWithAPriceTrailFromTheLastPrice) {
    CTrailingOrderDlg dlg(&frame_);
    dlg.m_trailText = "0.50";
    Run<CTrailingOrderDlg>(dlg, [](CTrailingOrderDlg& d) {
        EXPECT_EQ(Text(d, IDC_TO_TRAIL), "0.50");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_TO_DOLLAR), pf::BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_TO_PERCENT), pf::BST_UNCHECKED);
        EXPECT_FALSE(Enabled(d, IDC_TO_PERCENT));   // cannot be switched to "%"
        EXPECT_FALSE(d.ClickDlgButton(IDC_TO_PERCENT));
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_TO_START_LAST), pf::BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_TO_START_CUSTOM), pf::BST_UNCHECKED);
    });
    EXPECT_EQ(dlg.m_dollarFlag, 1);
    // In this dialog 1 means the last price and 2 the custom price. The stop order dialog numbers
    // its start prices differently, so the two must not be mixed.
    EXPECT_EQ(dlg.m_startPriceKind, 1);
    EXPECT_EQ(dlg.m_trailText, "0.50");
}

TEST_F(TrailingOrderTest, TextsMustBePositiveNumbers) {
    struct Case {
        const char* trail;
        bool custom;
        const char* start;
        unsigned refusal;   // 0: accepted
        unsigned focus;
    };
    // The custom price is checked in two ways. With the custom start chosen it must be a positive
    // number; with the last price chosen it may be empty, but "1,2" is still refused because the
    // text is handed back either way.
    const std::vector<Case> cases = {
        {"0", false, "", IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL},
        {"-0.5", false, "", IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL},
        {"abc", false, "", IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL},
        {"1.5,X", false, "", IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL},   // would split a frame
        {"", false, "", IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL},
        {"0.25", true, "0", IDS_ENTER_PRICE, IDC_TO_CUSTOM_PRICE},
        {"0.25", true, "abc", IDS_ENTER_PRICE, IDC_TO_CUSTOM_PRICE},
        {"0.25", false, "1,2", IDS_ENTER_PRICE, IDC_TO_CUSTOM_PRICE},
        {"0.25", true, "101.5", 0, 0},
        {"0.25", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trail) + " / " + c.start);
        CTrailingOrderDlg dlg(&frame_);
        const auto r = Run<CTrailingOrderDlg>(dlg, [&](CTrailingOrderDlg& d) {
            Type(d, IDC_TO_TRAIL, c.trail);
            Type(d, IDC_TO_CUSTOM_PRICE, c.start);
            if (c.custom) d.ClickDlgButton(IDC_TO_START_CUSTOM);
        });
        if (c.refusal == 0) {
            ASSERT_EQ(r.result, pf::IDOK);
            // Both values go back as the text that was typed, not as converted numbers, which is
            // why a comma has to be stopped in the dialog.
            EXPECT_EQ(dlg.m_trailText, c.trail);
            EXPECT_EQ(dlg.m_customStartText, c.start);
            EXPECT_EQ(dlg.m_startPriceKind, c.custom ? 2 : 1);
            continue;
        }
        ExpectRefusal(r, Msg(c.refusal));
        // The focus must land on the field at fault, so the trail and the custom price are told
        // apart even when only one message is shown.
        EXPECT_EQ(r.focusAfterOk, c.focus);
    }
}

}  // namespace
