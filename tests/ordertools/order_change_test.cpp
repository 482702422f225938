// The order change dialog driven headless: the lists a route offers, what it enables for the
// order's type, its refusals and the values it hands back.
#include <string>
#include <vector>

#include "ordertools/OrderChangeDlg.h"
#include "platform/ui/Resource.h"
#include "tests/ordertools/OrderDialogsAFixture.h"

namespace {

using ordertest::OrderDialogTest;
using Strings = std::vector<std::string>;

// A working buy limit order of 100 shares at 10.00 on `route`, 40 of them filled.
void FillLimitOrder(COrderChangeDlg& d, const std::string& route) {
    d.m_side = "B";
    d.m_symbol = "USMSFT";
    d.m_route = route;
    d.m_orderId = "A123";
    d.m_filledQuantity = 40;
    d.m_unfilledText = "60";
    // Current and initial values are set together. The dialog counts a field as changed when the
    // two differ, so an order filled this way opens with no change.
    d.m_quantity = d.m_initialQuantity = 100;
    d.m_type = d.m_initialType = "LMT";
    d.m_price = d.m_initialPrice = 10.0;
    d.m_stopPrice = d.m_initialStopPrice = 0.0;
    d.m_qualifier = d.m_initialQualifier = "ANY";
    d.m_tif = "DAY";
    d.m_initialTifLetter = 'D';
}

std::string Msg(unsigned id) { return pf::LoadString(id); }

// Adds no state of its own; frame_, Run and the control helpers come from OrderDialogTest. A test
// fills a dialog, hands Run a callback that works on the open dialog, and then checks the result,
// the boxes and the dialog's members. Run presses OK after the callback unless its last argument
// is false, in which case the dialog is closed without OK.
class OrderChangeTest : public OrderDialogTest {};

TEST_F(OrderChangeTest, OpensWithTheOrderAndTheListsOfItsRoute) {
    struct Case {
        std::string route, qualifier;
        Strings qualifiers, types, tifs;
        // Kept apart from the qualifier passed in, because some routes open at a different one:
        // SMON is given "AON" and shows "ANY".
        std::string selectedQualifier;
    };
    const std::vector<Case> cases = {
        {"ARCA", "ANY", {"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}, "ANY"},
        {"INET", "ANY", {"ANY"}, {"LMT"}, {"DAY", "SEC", "IOC"}, "ANY"},
        {"NYSE", "AON", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO"}, {"DAY", "MIN", "IOC"}, "AON"},
        {"HELN", "AON", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, {"DAY", "MIN", "IOC"}, "AON"},
        // Routes that reset the qualifier always open at the first one.
        {"SMON", "AON", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "IOC"}, "ANY"},
        {"BAMM", "AON", {"ANY", "AON"}, {"LMT", "MKT", "MOO", "MOC"}, {"DAY", "MIN", "IOC"}, "ANY"},
        {"QQQQ", "AON", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}, "ANY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        COrderChangeDlg dlg(&frame_);
        FillLimitOrder(dlg, c.route);
        // Overrides the "ANY" of FillLimitOrder in both the current and the initial value.
        dlg.m_qualifier = dlg.m_initialQualifier = c.qualifier;
        Run<COrderChangeDlg>(dlg, [&](COrderChangeDlg& d) {
            EXPECT_EQ(Items(d, IDC_OC_QUALIFIER), c.qualifiers);
            EXPECT_EQ(Items(d, IDC_OC_TYPE), c.types);
            EXPECT_EQ(Items(d, IDC_OC_TIF), c.tifs);
            EXPECT_EQ(Selected(d, IDC_OC_QUALIFIER), c.selectedQualifier);
            EXPECT_EQ(Selected(d, IDC_OC_TYPE), "LMT");
            EXPECT_EQ(Text(d, IDC_OC_SIDE), "BUY");
            EXPECT_EQ(Text(d, IDC_OC_SYMBOL), "USMSFT");
            EXPECT_EQ(Text(d, IDC_OC_ORDER_ID), "A123");
            EXPECT_EQ(Text(d, IDC_OC_FILLED), "40");
            EXPECT_EQ(Text(d, IDC_OC_UNFILLED), "60");
            EXPECT_EQ(Text(d, IDC_OC_QUANTITY), "100");
            // Prices are shown with four decimals, whatever the user or the order gave.
            EXPECT_EQ(Text(d, IDC_OC_PRICE), "10.0000");
            EXPECT_EQ(Text(d, IDC_OC_STOP_GROUP), "Stop Price");
            // A LMT order has no stop price and DAY takes no minutes, so both edits are off at the
            // start.
            EXPECT_FALSE(Enabled(d, IDC_OC_STOP));
            EXPECT_FALSE(Enabled(d, IDC_OC_TIF_MINUTES));
        }, false);
    }
}

TEST_F(OrderChangeTest, StopLossOnEuronextOffersOnlyStopTypesWithThePriceEditOff) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ENXT");
    dlg.m_type = dlg.m_initialType = "STOP LOSS";
    dlg.m_price = dlg.m_initialPrice = 9.5;
    dlg.m_stopPrice = dlg.m_initialStopPrice = 9.5;
    const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
        // A stop order can change to the other stop type but not to a plain limit or market order
        // on this route.
        EXPECT_EQ(Items(d, IDC_OC_TYPE), (Strings{"STOP LMT", "STOP LOSS"}));
        EXPECT_EQ(Selected(d, IDC_OC_TYPE), "STOP LOSS");
        EXPECT_FALSE(Enabled(d, IDC_OC_PRICE));
        EXPECT_TRUE(Enabled(d, IDC_OC_STOP));
        EXPECT_EQ(Text(d, IDC_OC_STOP), "9.5000");
        Type(d, IDC_OC_STOP, "9.25");
    });
    EXPECT_EQ(r.result, pf::IDOK);
    // The stop moved from 9.5 to 9.25 and nothing else changed, so OK is accepted.
    EXPECT_DOUBLE_EQ(dlg.m_stopPrice, 9.25);
    EXPECT_EQ(dlg.m_type, "STOP LOSS");
}

TEST_F(OrderChangeTest, ReserveOrderOnXetraEditsTheDisplayQuantityAlone) {
    // Shared by two separate dialogs, so that the 30 handed back by the first run does not become
    // the starting value of the second.
    auto reserve = [&](COrderChangeDlg& d) {
        FillLimitOrder(d, "XTRA");
        d.m_type = d.m_initialType = "RSL";
        d.m_displayQuantity = d.m_initialDisplayQuantity = 20;
    };
    {
        COrderChangeDlg dlg(&frame_);
        reserve(dlg);
        const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
            // RSL is the sole type in the list, so such an order cannot change its type here.
            EXPECT_EQ(Items(d, IDC_OC_TYPE), (Strings{"RSL"}));
            // The stop edit doubles as the display quantity for this type; the value comes back in
            // m_displayQuantity.
            EXPECT_EQ(Text(d, IDC_OC_STOP_GROUP), "Display Qty");
            EXPECT_EQ(Text(d, IDC_OC_STOP), "20");
            EXPECT_TRUE(Enabled(d, IDC_OC_STOP));
            Type(d, IDC_OC_STOP, "30");
        });
        EXPECT_EQ(r.result, pf::IDOK);
        EXPECT_EQ(dlg.m_displayQuantity, 30);
    }
    {
        COrderChangeDlg dlg(&frame_);
        reserve(dlg);
        const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
            Type(d, IDC_OC_STOP, "30");
            Type(d, IDC_OC_PRICE, "10.5");
        });
        // Display quantity 20 to 30 and price 10.0 to 10.5 make two changes, and one is the limit.
        ExpectRefusal(r, Msg(IDS_REPLACE_ONE_FIELD));
    }
}

// Each row: what the user does to a buy LMT 100 @ 10.00 (40 filled) on ARCA, and the
// refusal (empty: accepted).
TEST_F(OrderChangeTest, OkAcceptsOneChangeAndRefusesTheRest) {
    struct Case {
        const char* name;
        std::function<void(COrderChangeDlg&)> act;
        std::string refusal;
        // 0 means the focus is not checked, as in the rows where two fields changed and no single
        // one is at fault.
        unsigned focus = 0;
        bool prompt = false;   // the framework's prompt rather than the dialog's refusal
    };
    // The message names the filled quantity: with 40 filled, the new total must be at least 41.
    const std::string tooFew = pf::FormatString(IDS_QUANTITY_ABOVE, 40);
    const std::vector<Case> cases = {
        {"nothing", [](COrderChangeDlg&) {}, ""},
        {"price only", [](COrderChangeDlg& d) { Type(d, IDC_OC_PRICE, "10.25"); }, ""},
        {"quantity only", [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "150"); }, ""},
        {"type only", [](COrderChangeDlg& d) { Pick(d, IDC_OC_TYPE, "MKT"); }, ""},
        {"tif only", [](COrderChangeDlg& d) { Pick(d, IDC_OC_TIF, "IOC"); }, ""},
        {"quantity and price",
         [](COrderChangeDlg& d) {
             Type(d, IDC_OC_QUANTITY, "150");
             Type(d, IDC_OC_PRICE, "10.25");
         },
         Msg(IDS_REPLACE_ONE_FIELD)},
        {"price and tif",
         [](COrderChangeDlg& d) {
             Type(d, IDC_OC_PRICE, "10.25");
             Pick(d, IDC_OC_TIF, "IOC");
         },
         Msg(IDS_REPLACE_ONE_FIELD)},
        {"quantity equal to the filled", [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "40"); }, tooFew,
         IDC_OC_QUANTITY},
        {"quantity below the filled", [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "39"); }, tooFew,
         IDC_OC_QUANTITY},
        {"quantity 0", [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "0"); }, tooFew, IDC_OC_QUANTITY},
        {"limit price 0", [](COrderChangeDlg& d) { Type(d, IDC_OC_PRICE, "0"); }, Msg(IDS_ENTER_PRICE), IDC_OC_PRICE},
        {"negative limit price", [](COrderChangeDlg& d) { Type(d, IDC_OC_PRICE, "-1"); }, Msg(IDS_ENTER_PRICE),
         IDC_OC_PRICE},
        {"quantity not a number", [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "abc"); },
         pf::DataExchangeMessage(pf::AFX_IDP_PARSE_INT), IDC_OC_QUANTITY, true},
        {"price out of range", [](COrderChangeDlg& d) { Type(d, IDC_OC_PRICE, "1000000"); },
         pf::DataExchangeMessage(pf::AFX_IDP_PARSE_REAL_RANGE, {"-999999", "999999"}), IDC_OC_PRICE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row, so the edits of one case cannot count as changes in the next.
        COrderChangeDlg dlg(&frame_);
        FillLimitOrder(dlg, "ARCA");
        const auto r = Run<COrderChangeDlg>(dlg, c.act);
        if (c.refusal.empty()) {
            EXPECT_EQ(r.result, pf::IDOK);
            EXPECT_TRUE(r.boxes.empty());
        } else {
            // Text that cannot be read as a number, or lies out of range, is stopped by the data
            // exchange and its own prompt; the dialog's rules concern values that could be read.
            if (c.prompt) ExpectPrompt(r, c.refusal);
            else ExpectRefusal(r, c.refusal);
            if (c.focus != 0) {
                // After a refusal the focus sits on the field the user has to correct.
                EXPECT_EQ(r.focusAfterOk, c.focus);
            }
        }
    }
}

TEST_F(OrderChangeTest, RefusalsAreErrorBoxesWithTheApplicationTitle) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ARCA");
    const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
        // Two changes, made just to bring up a refusal whose box can be looked at.
        Type(d, IDC_OC_QUANTITY, "150");
        Type(d, IDC_OC_PRICE, "10.25");
    });
    ExpectRefusal(r, Msg(IDS_REPLACE_ONE_FIELD));
    EXPECT_EQ(r.boxes[0].caption, "Kestrelvane PRO");
}

TEST_F(OrderChangeTest, ValuesHandedBackAfterOk) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "NYSE");
    // The qualifier counts as the one permitted change, just like a price or a quantity.
    const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) { Pick(d, IDC_OC_QUALIFIER, "AON"); });
    EXPECT_EQ(r.result, pf::IDOK);
    EXPECT_EQ(dlg.m_qualifier, "AON");
    // The fields the user did not touch come back with the values they had, so the caller can take
    // the whole set.
    EXPECT_EQ(dlg.m_quantity, 100);
    EXPECT_DOUBLE_EQ(dlg.m_price, 10.0);
    EXPECT_EQ(dlg.m_type, "LMT");
    EXPECT_EQ(dlg.m_tif, "DAY");
    EXPECT_EQ(dlg.m_quantityAtOpen, 100);
    EXPECT_EQ(dlg.m_changeFlag, 1);
}

TEST_F(OrderChangeTest, GoodTillCancelOpensAsDayWhichIsTheOneChange) {
    auto gtc = [&](COrderChangeDlg& d) {
        FillLimitOrder(d, "ARCA");
        d.m_tif = "GTC";
        // 'G' records that the order was GTC. ARCA's list has DAY, MIN and IOC but no GTC, so the
        // dialog falls back to DAY, which already differs from the initial letter.
        d.m_initialTifLetter = 'G';
    };
    COrderChangeDlg plain(&frame_);
    gtc(plain);
    // The callback changes nothing; OK passes with the switch from GTC to DAY as the single
    // change.
    const auto ok = Run<COrderChangeDlg>(plain, [](COrderChangeDlg& d) { EXPECT_EQ(Selected(d, IDC_OC_TIF), "DAY"); });
    EXPECT_EQ(ok.result, pf::IDOK);
    EXPECT_EQ(plain.m_tif, "DAY");

    COrderChangeDlg more(&frame_);
    gtc(more);
    // Quantity 100 to 120 comes on top of the switch to DAY, making two changes.
    ExpectRefusal(Run<COrderChangeDlg>(more, [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "120"); }),
                  Msg(IDS_REPLACE_ONE_FIELD));
}

TEST_F(OrderChangeTest, StopLimitNeedsTheStopOnTheRightSideOfTheLimit) {
    struct Case {
        std::string side;
        const char* stop;
        const char* price;
        unsigned refusal;   // 0: accepted
    };
    // A buy needs its stop below the limit and a sell above it; equal prices are refused for both.
    // Stop 9.9 with limit 10 passes for "B", while 11 is refused. Stop 0 would also lie below 10,
    // but it is refused with a message of its own for a missing price.
    const std::vector<Case> cases = {
        {"B", "10", "10", IDS_BUY_STOP_LIMIT_ORDER},
        {"S", "10", "10", IDS_SELL_STOP_LIMIT_ORDER},
        {"B", "11", "10", IDS_BUY_STOP_LIMIT_ORDER},
        {"S", "9", "10", IDS_SELL_STOP_LIMIT_ORDER},
        {"B", "9.9", "10", 0},
        {"S", "10.1", "10", 0},
        {"B", "0", "10", IDS_ENTER_STOP_AND_LIMIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side + " " + c.stop + " " + c.price);
        COrderChangeDlg dlg(&frame_);
        FillLimitOrder(dlg, "XTRA");
        dlg.m_side = c.side;
        dlg.m_type = dlg.m_initialType = "STOP LMT";
        dlg.m_price = dlg.m_initialPrice = 10.0;
        // The order starts with a stop on the permitted side, 0.2 from the limit, so the typed
        // value decides the outcome.
        dlg.m_stopPrice = dlg.m_initialStopPrice = c.side == "B" ? 9.8 : 10.2;
        const auto r = Run<COrderChangeDlg>(dlg, [&](COrderChangeDlg& d) {
            Type(d, IDC_OC_STOP, c.stop);
            // The typed limit equals the initial 10.0 and is no change, so the stop is the one
            // field that differs and the one-change rule stays out of the way.
            Type(d, IDC_OC_PRICE, c.price);
        });
        if (c.refusal == 0) {
            EXPECT_EQ(r.result, pf::IDOK);
        } else {
            ExpectRefusal(r, Msg(c.refusal));
        }
    }
}

TEST_F(OrderChangeTest, QuantityAndPriceButtonsStepTheStoredValues) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ARCA");
    // Two above the 40 filled shares, which leaves room for exactly one step down to 41.
    dlg.m_quantity = dlg.m_initialQuantity = 42;
    // Half a cent, less than the step of 0.01, so a step down would make the price negative.
    dlg.m_price = dlg.m_initialPrice = 0.005;
    Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
        d.ClickDlgButton(IDC_OC_QTY_DOWN);
        EXPECT_EQ(Text(d, IDC_OC_QUANTITY), "41");
        d.ClickDlgButton(IDC_OC_QTY_DOWN);   // 41 is the least that leaves shares open
        EXPECT_EQ(Text(d, IDC_OC_QUANTITY), "41");
        d.ClickDlgButton(IDC_OC_QTY_UP);
        EXPECT_EQ(Text(d, IDC_OC_QUANTITY), "42");
        d.ClickDlgButton(IDC_OC_PRICE_DOWN);   // below one cent: no step down
        EXPECT_EQ(Text(d, IDC_OC_PRICE), "0.0050");
        // 0.005 plus 0.01 gives 0.0150: the step is added to the stored price and is not rounded
        // to whole cents.
        d.ClickDlgButton(IDC_OC_PRICE_UP);
        EXPECT_EQ(Text(d, IDC_OC_PRICE), "0.0150");
    }, false);
}

TEST_F(OrderChangeTest, TypeAndTimeInForceChoicesEnableTheirEdits) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "INET");
    dlg.m_tif = "SEC";
    dlg.m_initialTifLetter = 'S';
    // For SEC the same edit and member hold seconds; on a MIN order they hold minutes.
    dlg.m_tifMinutes = dlg.m_initialTifMinutes = 30;
    Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
        EXPECT_TRUE(Enabled(d, IDC_OC_TIF_MINUTES));
        EXPECT_EQ(Text(d, IDC_OC_TIF_MINUTES), "30");
        // Leaving SEC turns the edit off and clears it. Going back to SEC below enables it again,
        // but the 30 is gone and 0 stays.
        Pick(d, IDC_OC_TIF, "DAY");
        EXPECT_FALSE(Enabled(d, IDC_OC_TIF_MINUTES));
        EXPECT_EQ(Text(d, IDC_OC_TIF_MINUTES), "0");
        Pick(d, IDC_OC_TIF, "SEC");   // the seconds can be entered again
        EXPECT_TRUE(Enabled(d, IDC_OC_TIF_MINUTES));
        EXPECT_EQ(Text(d, IDC_OC_TIF_MINUTES), "0");
    }, false);

    COrderChangeDlg arca(&frame_);
    FillLimitOrder(arca, "ARCA");
    Run<COrderChangeDlg>(arca, [](COrderChangeDlg& d) {
        EXPECT_TRUE(Enabled(d, IDC_OC_PRICE));
        // A market order has no limit price, so both price edits go off; PNP needs the limit and
        // turns its edit on again.
        Pick(d, IDC_OC_TYPE, "MKT");
        EXPECT_FALSE(Enabled(d, IDC_OC_PRICE));
        EXPECT_FALSE(Enabled(d, IDC_OC_STOP));
        EXPECT_EQ(Text(d, IDC_OC_STOP), "0");
        Pick(d, IDC_OC_TYPE, "PNP");
        EXPECT_TRUE(Enabled(d, IDC_OC_PRICE));
    }, false);
}

TEST_F(OrderChangeTest, MinutesOfAMinuteOrderCountAsItsTimeInForce) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ARCA");
    dlg.m_tif = "MIN";
    dlg.m_initialTifLetter = 'M';
    dlg.m_tifMinutes = dlg.m_initialTifMinutes = 5;
    // Minutes 5 to 10 count as a change of the time in force though the list still says MIN, so
    // with quantity 100 to 120 there are two changes.
    ExpectRefusal(Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) {
        Type(d, IDC_OC_TIF_MINUTES, "10");
        Type(d, IDC_OC_QUANTITY, "120");
    }), Msg(IDS_REPLACE_ONE_FIELD));

    COrderChangeDlg only(&frame_);
    FillLimitOrder(only, "ARCA");
    only.m_tif = "MIN";
    only.m_initialTifLetter = 'M';
    only.m_tifMinutes = only.m_initialTifMinutes = 5;
    // The minutes alone are one change and are accepted.
    EXPECT_EQ(Run<COrderChangeDlg>(only, [](COrderChangeDlg& d) { Type(d, IDC_OC_TIF_MINUTES, "10"); }).result,
              pf::IDOK);
    EXPECT_EQ(only.m_tifMinutes, 10);
}

TEST_F(OrderChangeTest, AnUntouchedPriceIsNoChangeAndKeepsItsDecimals) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ARCA");
    // Five decimals do not fit the four shown. If the displayed text were read back as the price,
    // it would differ from 10.12345 and count as a second change beside the quantity.
    dlg.m_price = dlg.m_initialPrice = 10.12345;
    const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) { Type(d, IDC_OC_QUANTITY, "120"); });
    EXPECT_EQ(r.result, pf::IDOK);
    EXPECT_EQ(dlg.m_quantity, 120);
    EXPECT_DOUBLE_EQ(dlg.m_price, 10.12345);
}

TEST_F(OrderChangeTest, RunsForTheCancelReplaceThroughItsValues) {
    COrderChangeDlg dlg(&frame_);
    // A reference to the dialog's own values: filling v sets up the dialog, and after RunModal the
    // same v holds the result.
    COrderChangeValues& v = dlg.Values();
    v.side = "S";
    v.symbol = "USIBM";
    v.route = "ARCA";
    v.orderId = "X9";
    v.filled = 0;
    v.openQuantity = "200";
    // Value and original start equal here too, so the dialog opens with no change pending.
    v.quantity = v.quantityOriginal = 200;
    v.condition = v.conditionOriginal = "LMT";
    v.price = v.priceOriginal = 120.5;
    v.qualifier = v.qualifierOriginal = "ANY";
    v.tif = "DAY";
    v.tifLetter = 'D';
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        // A message box would be answered with OK; only the dialog itself is driven.
        if (req.kind != pf::ModalKind::Dialog) return pf::IDOK;
        EXPECT_EQ(req.dialog->GetDlgItemText(IDC_OC_SIDE), "SELL");
        req.dialog->SetDlgItemText(IDC_OC_PRICE, "121");
        req.dialog->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    });
    EXPECT_EQ(dlg.RunModal(frame_.GetSafeHwnd()), static_cast<int>(pf::IDOK));
    // The typed price arrives in v.price while v.priceOriginal keeps 120.5, so the caller can
    // still tell what changed.
    EXPECT_DOUBLE_EQ(v.price, 121.0);
    EXPECT_DOUBLE_EQ(v.priceOriginal, 120.5);
    EXPECT_EQ(v.quantity, 200);
    EXPECT_EQ(v.condition, "LMT");
    EXPECT_EQ(v.tif, "DAY");
}

TEST_F(OrderChangeTest, CloseHandsNothingBack) {
    COrderChangeDlg dlg(&frame_);
    FillLimitOrder(dlg, "ARCA");
    // The last argument leaves out the OK press, so the 11 stays in the edit control and does not
    // reach m_price.
    const auto r = Run<COrderChangeDlg>(dlg, [](COrderChangeDlg& d) { Type(d, IDC_OC_PRICE, "11"); }, false);
    EXPECT_EQ(r.result, pf::IDCANCEL);
    EXPECT_DOUBLE_EQ(dlg.m_price, 10.0);
}

}  // namespace
