// The stop order dialog driven headless, and the market route list the order dialogs share.
#include <string>
#include <string_view>
#include <vector>

#include "ordertools/StopOrderDlg.h"
#include "platform/ui/Resource.h"
#include "tests/ordertools/OrderDialogsAFixture.h"

namespace {

using ordertest::OrderDialogTest;
using Strings = std::vector<std::string>;

// Loads the expected wording from the resources, so a changed text does not break the comparisons.
std::string Msg(unsigned id) { return pf::LoadString(id); }

// The order of this list matters: the expected route lists below keep it. ENXT and CME are here to
// show that an available route can still be left out.
const Strings kAvailable = {"ARCA", "AMEX", "NYSE", "NYS+", "HELN", "HEL+", "HELA", "HRZG",
                            "INET", "SNET", "SMON", "TRIM", "ENXT", "CME",  "BRUT"};

// The result is the available list filtered by market letter, never sorted again. 'N' drops AMEX
// and HELA, for example, while BRUT stays last because it is last in the input.
TEST(MarketRouteList, AdmitsTheRoutesOfEachListingMarketInTheServersOrder) {
    struct Case {
        char letter;
        Strings routes;
    };
    // 'X' is the widest case: everything available except ENXT and CME, 13 of the 15 routes.
    const std::vector<Case> cases = {
        {'N', {"ARCA", "NYSE", "NYS+", "HELN", "HEL+", "HRZG", "INET", "TRIM", "BRUT"}},
        {'A', {"ARCA", "AMEX", "HELA", "HRZG", "INET", "TRIM", "BRUT"}},
        {'Q', {"ARCA", "HRZG", "INET", "SNET", "SMON", "BRUT"}},
        {'U', {"HRZG"}},
        {'X', {"ARCA", "AMEX", "NYSE", "NYS+", "HELN", "HEL+", "HELA", "HRZG", "INET", "SNET", "SMON", "TRIM", "BRUT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(MarketRouteList(c.letter, kAvailable), c.routes) << c.letter;
    EXPECT_TRUE(MarketRouteList('N', {}).empty());
}

// The first two letters are the market. US is dropped and another market is set off with a colon,
// but a symbol of just "US" has nothing after the prefix and is left whole.
TEST(OrderDialogText, SymbolsShowWithoutUsAndWithTheirMarketOtherwise) {
    EXPECT_EQ(FormatSymbolForDisplay("USIBM"), "IBM");
    EXPECT_EQ(FormatSymbolForDisplay("DEBMW"), "DE:BMW");
    EXPECT_EQ(FormatSymbolForDisplay("FRABC"), "FR:ABC");
    EXPECT_EQ(FormatSymbolForDisplay("US"), "US");
    EXPECT_EQ(FormatSymbolForDisplay(""), "");
}

TEST(OrderDialogText, NumbersAndSeparators) {
    // A sign, blanks around the number and a trailing point are fine. Exponents, hex, "nan" and
    // "inf" are refused although strtod would read them, and a point needs at least one digit.
    for (std::string_view ok : {"1", " 0.25 ", "-3.5", "+2", "10."}) EXPECT_TRUE(IsDecimalNumberText(ok)) << ok;
    for (std::string_view bad : {"", " ", "abc", "1.5,X", "1e5", "0x10", "nan", "inf", "1 2", "."})
        EXPECT_FALSE(IsDecimalNumberText(bad)) << bad;
    // A comma and the control characters 1 and 3 count as separators, wherever the text is
    // otherwise harmless.
    EXPECT_TRUE(HasFrameSeparator("AR,CA"));
    EXPECT_TRUE(HasFrameSeparator(std::string_view("A\x01", 2)));
    EXPECT_TRUE(HasFrameSeparator("A\x03"));
    EXPECT_FALSE(HasFrameSeparator("ARCA"));
}

class StopOrderTest : public OrderDialogTest {
protected:
    void SetUp() override {
        OrderDialogTest::SetUp();
        // The views point into kAvailable, which lives until the program ends, so they stay valid
        // for as long as the routes are in use.
        std::vector<std::string_view> views(kAvailable.begin(), kAvailable.end());
        SetAvailableRoutes(views);
    }
    // The box's stop order for USMSFT, 100 shares, stop 10.10, on `route`.
    void Prepare(CStopOrderDlg& d, const std::string& route, char market = 'Q') {
        d.m_symbol = "USMSFT";
        d.m_quantity = 100;
        d.m_stopPrice = 10.1;
        d.m_route = route;
        d.m_marketLetter = market;
    }
};

TEST_F(StopOrderTest, OpensWithTheBoxsOrderAsABuyStop) {
    CStopOrderDlg dlg(&frame_);
    Prepare(dlg, "ARCA");
    // Overrides the symbol from Prepare, to show a market prefix other than US in the dialog.
    dlg.m_symbol = "DEBMW";
    Run<CStopOrderDlg>(dlg, [](CStopOrderDlg& d) {
        EXPECT_EQ(Text(d, IDC_SO_SYMBOL), "DE:BMW");
        // Prices open with four decimals, so 10.1 shows as 10.1000.
        EXPECT_EQ(Text(d, IDC_SO_STOP), "10.1000");
        EXPECT_EQ(Text(d, IDC_SO_QUANTITY), "100");
        EXPECT_EQ(Items(d, IDC_SO_SIDE), (Strings{"BUY", "SELL", "SHORT"}));
        EXPECT_EQ(Selected(d, IDC_SO_SIDE), "BUY");
        EXPECT_EQ(Items(d, IDC_SO_ROUTE), (Strings{"ARCA", "HRZG", "INET", "SNET", "SMON", "BRUT"}));
        EXPECT_EQ(Selected(d, IDC_SO_ROUTE), "ARCA");
        EXPECT_EQ(Items(d, IDC_SO_TYPE), (Strings{"STOP", "TRAIL", "STOP LIMIT", "STOP PNP"}));
        EXPECT_EQ(Selected(d, IDC_SO_TYPE), "STOP");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_SO_DOLLAR), pf::BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_SO_START_BID), pf::BST_CHECKED);
        EXPECT_EQ(Text(d, IDC_SO_CUSTOM_PRICE), "0.0");
        // A plain STOP needs the stop price only, so the limit, trail and start price controls are
        // disabled until another type is picked.
        EXPECT_TRUE(Enabled(d, IDC_SO_STOP));
        EXPECT_FALSE(Enabled(d, IDC_SO_LIMIT));
        EXPECT_FALSE(Enabled(d, IDC_SO_TRAIL));
        EXPECT_FALSE(Enabled(d, IDC_SO_START_ASK));
        for (unsigned id : {IDC_SO_TARGET_GROUP, IDC_SO_TARGET_TYPE, IDC_SO_TARGET_PRICE, IDC_SO_TARGET_LIMIT})
            EXPECT_FALSE(Enabled(d, id)) << id;
    }, false);
    // The member comes back in its display form, with the colon. A caller that needs DEBMW
    // afterwards must keep its own copy.
    EXPECT_EQ(dlg.m_symbol, "DE:BMW");
}

TEST_F(StopOrderTest, RouteDecidesTheTypesOnOffer) {
    struct Case {
        std::string route;
        Strings types;
        std::string code;
        bool routeEnabled;
    };
    // INET and SNET offer no plain STOP, so their first entry is STOP LIMIT and the code becomes
    // STL. The two European routes are fixed, and STOP PNP is offered on BRUT but not on HRZG.
    const std::vector<Case> cases = {
        {"ENXT", {"STOP", "TRAIL", "STOP LIMIT"}, "STP", false},
        {"XTRA", {"STOP", "TRAIL", "STOP LIMIT"}, "STP", false},
        {"INET", {"STOP LIMIT", "TRAIL"}, "STL", true},
        {"SNET", {"STOP LIMIT", "TRAIL"}, "STL", true},
        {"BRUT", {"STOP", "TRAIL", "STOP LIMIT", "STOP PNP"}, "STP", true},
        {"HRZG", {"STOP", "TRAIL", "STOP LIMIT"}, "STP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        CStopOrderDlg dlg(&frame_);
        Prepare(dlg, c.route);
        Run<CStopOrderDlg>(dlg, [&](CStopOrderDlg& d) {
            EXPECT_EQ(Items(d, IDC_SO_TYPE), c.types);
            EXPECT_EQ(Selected(d, IDC_SO_ROUTE), c.route);
            EXPECT_EQ(Enabled(d, IDC_SO_ROUTE), c.routeEnabled);
            // The edits match the type selected.
            EXPECT_TRUE(Enabled(d, IDC_SO_STOP));
            // Of the types that can open here only STOP LIMIT uses a limit, so the edit must be
            // enabled exactly when the code is STL.
            EXPECT_EQ(Enabled(d, IDC_SO_LIMIT), c.code == "STL");
        }, false);
        EXPECT_EQ(dlg.m_typeCode, c.code);
    }
}

TEST_F(StopOrderTest, ARouteTheMarketDoesNotAdmitFallsBackToTheFirst) {
    CStopOrderDlg dlg(&frame_);
    // AMEX is available but not admitted for market 'U', whose only route is HRZG. The dialog must
    // select that one and write it back to m_route.
    Prepare(dlg, "AMEX", 'U');
    Run<CStopOrderDlg>(dlg, [](CStopOrderDlg& d) {
        EXPECT_EQ(Items(d, IDC_SO_ROUTE), (Strings{"HRZG"}));
        EXPECT_EQ(Selected(d, IDC_SO_ROUTE), "HRZG");
    }, false);
    EXPECT_EQ(dlg.m_route, "HRZG");
}

TEST_F(StopOrderTest, WithoutAnAdmittedRouteNothingCanBeSent) {
    // Both routes are available, yet neither belongs to market 'N', so the list stays empty.
    SetAvailableRoutes({"CME", "ENXT"});
    CStopOrderDlg dlg(&frame_);
    Prepare(dlg, "ARCA", 'N');
    const auto r = Run<CStopOrderDlg>(dlg, {});
    // Once when the empty list opens, once for the OK.
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_EQ(r.boxes[0].text, Msg(IDS_ROUTE_UNAVAILABLE));
    EXPECT_EQ(r.boxes[1].text, Msg(IDS_ROUTE_UNAVAILABLE));
    EXPECT_EQ(r.boxes[1].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
    EXPECT_EQ(r.result, pf::IDCANCEL);
    // The ARCA passed in is cleared, so the caller is not left with a route that cannot be used.
    EXPECT_TRUE(dlg.m_route.empty());
}

TEST_F(StopOrderTest, PickingTypesAndRoutesEnablesWhatTheTypeNeeds) {
    CStopOrderDlg dlg(&frame_);
    Prepare(dlg, "ARCA");
    Run<CStopOrderDlg>(dlg, [](CStopOrderDlg& d) {
        // TRAIL swaps the edits: the stop price is disabled, while the trail, the start price
        // choice and the custom price are enabled.
        Pick(d, IDC_SO_TYPE, "TRAIL");
        EXPECT_FALSE(Enabled(d, IDC_SO_STOP));
        EXPECT_TRUE(Enabled(d, IDC_SO_TRAIL));
        EXPECT_TRUE(Enabled(d, IDC_SO_START_ASK));
        EXPECT_TRUE(Enabled(d, IDC_SO_CUSTOM_PRICE));
        Pick(d, IDC_SO_TYPE, "STOP PNP");
        EXPECT_TRUE(Enabled(d, IDC_SO_LIMIT));
        EXPECT_FALSE(Enabled(d, IDC_SO_TRAIL));
        // Changing the route fills the type list again. STOP PNP is not offered on INET, so the
        // selection moves to the first entry, STOP LIMIT, and the edits must follow it.
        Pick(d, IDC_SO_ROUTE, "INET");
        EXPECT_EQ(Items(d, IDC_SO_TYPE), (Strings{"STOP LIMIT", "TRAIL"}));
        EXPECT_TRUE(Enabled(d, IDC_SO_STOP));
        EXPECT_TRUE(Enabled(d, IDC_SO_LIMIT));
        EXPECT_FALSE(Enabled(d, IDC_SO_TRAIL));
    }, false);
    EXPECT_EQ(dlg.m_route, "INET");
    EXPECT_EQ(dlg.m_typeCode, "STL");
}

// Each case starts from the valid order of Prepare, a buy of 100 shares with a stop of 10.10, and
// spoils it through the controls. The refusal and the focus then show which check stopped it.
TEST_F(StopOrderTest, OkRefusesIncompleteOrders) {
    struct Case {
        const char* name;
        std::function<void(CStopOrderDlg&)> act;
        unsigned refusal;
        unsigned focus;
    };
    const std::vector<Case> cases = {
        {"no shares", [](CStopOrderDlg& d) { Type(d, IDC_SO_QUANTITY, "0"); }, IDS_ENTER_SHARES, IDC_SO_QUANTITY},
        {"stop 0", [](CStopOrderDlg& d) { Type(d, IDC_SO_STOP, "0"); }, IDS_ENTER_STOP_PRICE, IDC_SO_STOP},
        {"negative stop", [](CStopOrderDlg& d) { Type(d, IDC_SO_STOP, "-2"); }, IDS_ENTER_STOP_PRICE, IDC_SO_STOP},
        {"trail 0",
         [](CStopOrderDlg& d) {
             Pick(d, IDC_SO_TYPE, "TRAIL");
             Type(d, IDC_SO_TRAIL, "0");
         },
         IDS_ENTER_TRAIL_PRICE, IDC_SO_TRAIL},
        {"custom start 0",
         [](CStopOrderDlg& d) {
             Pick(d, IDC_SO_TYPE, "TRAIL");
             Type(d, IDC_SO_TRAIL, "0.5");
             // The custom price opens as 0.0 and nothing is typed, so choosing the custom start is
             // enough to be refused.
             d.ClickDlgButton(IDC_SO_START_CUSTOM);
         },
         IDS_ENTER_PRICE, IDC_SO_CUSTOM_PRICE},
        {"stop limit without limit",
         [](CStopOrderDlg& d) { Pick(d, IDC_SO_TYPE, "STOP LIMIT"); }, IDS_ENTER_STOP_AND_LIMIT, IDC_SO_STOP},
        {"buy stop limit at the limit",
         [](CStopOrderDlg& d) {
             Pick(d, IDC_SO_TYPE, "STOP LIMIT");
             // The stop from Prepare is 10.10 too. Equal stop and limit prices are already refused
             // for a buy.
             Type(d, IDC_SO_LIMIT, "10.10");
         },
         IDS_BUY_STOP_LIMIT_ORDER, IDC_SO_STOP},
        {"short stop limit below the limit",
         [](CStopOrderDlg& d) {
             // SHORT follows the sell rule and gets the sell message: a stop of 10.00 under a
             // limit of 10.10 is refused, for STOP PNP as for STOP LIMIT.
             Pick(d, IDC_SO_SIDE, "SHORT");
             Pick(d, IDC_SO_TYPE, "STOP PNP");
             Type(d, IDC_SO_STOP, "10.00");
             Type(d, IDC_SO_LIMIT, "10.10");
         },
         IDS_SELL_STOP_LIMIT_ORDER, IDC_SO_STOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStopOrderDlg dlg(&frame_);
        Prepare(dlg, "ARCA");
        const auto r = Run<CStopOrderDlg>(dlg, c.act);
        ExpectRefusal(r, Msg(c.refusal));
        EXPECT_EQ(r.focusAfterOk, c.focus);
    }
    // "ten" cannot be turned into a number, so the prompt comes from the data exchange and not
    // from the dialog's own check, which handles numbers such as 0 and -2.
    CStopOrderDlg typo(&frame_);
    Prepare(typo, "ARCA");
    ExpectPrompt(Run<CStopOrderDlg>(typo, [](CStopOrderDlg& d) { Type(d, IDC_SO_STOP, "ten"); }),
                  pf::DataExchangeMessage(pf::AFX_IDP_PARSE_REAL));
}

// Three accepted orders, each with its own dialog, cover the stop limit, the trail in price units
// and the trail in percent.
TEST_F(StopOrderTest, ValuesHandedBackAfterOk) {
    CStopOrderDlg stop(&frame_);
    Prepare(stop, "ARCA");
    ASSERT_EQ(Run<CStopOrderDlg>(stop, [](CStopOrderDlg& d) {
        Pick(d, IDC_SO_SIDE, "SELL");
        Type(d, IDC_SO_QUANTITY, "300");
        Pick(d, IDC_SO_TYPE, "STOP LIMIT");
        Type(d, IDC_SO_STOP, "10.10");
        // A sell with the stop at 10.10 above the limit of 10.00 is accepted, the reverse of the
        // refused short order above.
        Type(d, IDC_SO_LIMIT, "10.00");
    }).result, pf::IDOK);
    EXPECT_EQ(stop.m_side, 'S');
    EXPECT_EQ(stop.m_typeCode, "STL");
    EXPECT_EQ(stop.m_quantity, 300);
    EXPECT_DOUBLE_EQ(stop.m_stopPrice, 10.1);
    EXPECT_DOUBLE_EQ(stop.m_limitPrice, 10.0);
    EXPECT_EQ(stop.m_route, "ARCA");

    CStopOrderDlg trail(&frame_);
    Prepare(trail, "ARCA");
    ASSERT_EQ(Run<CStopOrderDlg>(trail, [](CStopOrderDlg& d) {
        Pick(d, IDC_SO_TYPE, "TRAIL");
        Type(d, IDC_SO_TRAIL, "0.25");
        d.ClickDlgButton(IDC_SO_START_ASK);
    }).result, pf::IDOK);
    EXPECT_EQ(trail.m_typeCode, "TRL");
    EXPECT_DOUBLE_EQ(trail.m_trailAmount, 0.25);
    // Here 2 is the ask and 3 the custom price, while in the trailing order dialog 2 is the custom
    // price.
    EXPECT_EQ(trail.m_startPriceKind, 2);
    EXPECT_DOUBLE_EQ(trail.m_customStartPrice, 0.0);
    EXPECT_EQ(trail.m_dollarFlag, 1);
    EXPECT_EQ(trail.m_percentFlag, 0);

    CStopOrderDlg custom(&frame_);
    Prepare(custom, "ARCA");
    ASSERT_EQ(Run<CStopOrderDlg>(custom, [](CStopOrderDlg& d) {
        Pick(d, IDC_SO_TYPE, "TRAIL");
        Type(d, IDC_SO_TRAIL, "2");
        // Dollar and percent exclude each other: choosing percent sets its flag and clears the
        // dollar flag that was set on opening.
        d.ClickDlgButton(IDC_SO_PERCENT);
        d.ClickDlgButton(IDC_SO_START_CUSTOM);
        Type(d, IDC_SO_CUSTOM_PRICE, "10.55");
    }).result, pf::IDOK);
    EXPECT_EQ(custom.m_startPriceKind, 3);
    EXPECT_DOUBLE_EQ(custom.m_customStartPrice, 10.55);
    EXPECT_EQ(custom.m_dollarFlag, 0);
    EXPECT_EQ(custom.m_percentFlag, 1);
}

}  // namespace
