// The futures order box's order entry: the route and order-type lists, the checks of Buy and
// Sell in their order with their texts, the ticket that reaches the main server, the Cancel of
// the box's last order, the confirmation (also after a contract the link server pushed), the
// price and quantity fields and the defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "futures/StockBoxFuturesOrders.h"
#include "net/LocalLinkServer.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "platform/ui/Messages.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "tests/futures/FuturesBoxOrdersFixture.h"

namespace {

using namespace futures_box_test;

// Takes either kind of list control, so the tests need not know which one the form uses. Any other
// window, or none, gives an empty list.
std::vector<std::string> Entries(pf::Wnd* w) {
    std::vector<std::string> out;
    if (auto* c = dynamic_cast<pf::ComboBox*>(w))
        for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetLBText(i));
    else if (auto* l = dynamic_cast<pf::ListBox*>(w))
        for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetText(i));
    return out;
}

// Gives an empty string when nothing is selected, as GetCurSel is then negative and must not be
// used as an index.
std::string Selected(pf::Wnd* w) {
    if (auto* c = dynamic_cast<pf::ComboBox*>(w)) return c->GetCurSel() >= 0 ? c->GetLBText(c->GetCurSel()) : "";
    if (auto* l = dynamic_cast<pf::ListBox*>(w)) return l->GetCurSel() >= 0 ? l->GetText(l->GetCurSel()) : "";
    return "";
}

// ---------------------------------------------------------------- rules without the window

TEST(FuturesBoxRules, RoutesFollowTheExchangeAndTheServersTableOrder) {
    struct Case {
        char exchange;
        std::vector<std::string_view> available;
        std::vector<std::string> offered;
    };
    // 'C' is offered CME alone and 'O' CBOT alone. With another letter the routes keep the order
    // of the server's table, not a fixed one, and SNET is left out.
    const Case cases[] = {
        {'C', {"CBOT", "CME"}, {"CME"}},
        {'O', {"CBOT", "CME"}, {"CBOT"}},
        {'O', {"CME", "SNET"}, {}},
        {'X', {"SNET", "CME", "LIFF", "CBOT"}, {"CME", "LIFF", "CBOT"}},
    };
    for (const Case& c : cases) {
        SetAvailableRoutes(c.available);
        EXPECT_EQ(futures_box::OfferedRoutes(c.exchange), c.offered) << c.exchange;
    }
    // The route table is shared by the whole program, so it is emptied again for the tests that
    // follow.
    SetAvailableRoutes({});
}

TEST(FuturesBoxRules, TypedSymbolKeysAndTifTexts) {
    // A key is the market, a backslash and the contract. Without a market in front "US" is put
    // there, and the colon of the typed form "XX:" is dropped.
    EXPECT_EQ(futures_box::TypedSymbolKey("\\ESZ4"), "US\\ESZ4");
    EXPECT_EQ(futures_box::TypedSymbolKey("XX:\\ABC"), "XX\\ABC");
    // Overlong input is cut and not refused: 60 of the 70 letters are kept after "US".
    EXPECT_EQ(futures_box::TypedSymbolKey(std::string(70, 'A')), "US" + std::string(60, 'A'));
    // 'Z' stands for an unknown code, which falls back to "DAY".
    const std::pair<char, std::string> tifs[] = {{'D', "DAY"}, {'M', "MIN"}, {'S', "SEC"},
                                                 {'G', "GTC"}, {'I', "IOC"}, {'Z', "DAY"}};
    for (const auto& [code, text] : tifs) EXPECT_EQ(futures_box::TifTextOf(code), text) << code;
}

// ---------------------------------------------------------------- route and order-type lists

class BoxOrderEntryTest : public BoxOrdersTest {};

TEST_F(BoxOrderEntryTest, RouteAndTypeListsPerExchangeAndAvailability) {
    EXPECT_EQ(Entries(box_->GetDlgItem(IDC_FB_ROUTE)), (std::vector<std::string>{"CME"}));
    EXPECT_EQ(Entries(box_->GetDlgItem(IDC_FB_TYPE)), (std::vector<std::string>{"LMT", "MKT", "STOP LMT"}));
    EXPECT_TRUE(Enabled(IDC_FB_BUY));
    EXPECT_TRUE(Enabled(IDC_FB_TRAIL_SELL));

    // STL stays selected on both routes; STP is not offered on CME and falls back to LMT.
    box_->ApplyOrderType("STL");
    // Moves the box to the other exchange, which rebuilds both lists. The selected type is looked
    // up again in the new list, so it has to be checked along with the entries.
    Quote('O');
    EXPECT_EQ(Entries(box_->GetDlgItem(IDC_FB_TYPE)), (std::vector<std::string>{"LMT", "MKT", "STOP", "STOP LMT"}));
    EXPECT_EQ(Selected(box_->GetDlgItem(IDC_FB_TYPE)), "STOP LMT");
    box_->ApplyOrderType("STP");
    Quote('C');
    EXPECT_EQ(Selected(box_->GetDlgItem(IDC_FB_TYPE)), "LMT");
    // The selection in the list and the type kept in the box have to fall back together; otherwise
    // the form would show LMT while the order still went out as a stop.
    EXPECT_STREQ(box_->orderType, "LMT");

    // CBOT down: no route, the buttons are off and the status line says why; the margins
    // missing say so too, and a full record with both clears the reason.
    SetAvailableRoutes({"CME"});
    // Only CME is up while the contract needs CBOT, so no route can be offered. The route text
    // must be emptied as well, or the earlier one would still be used for an order.
    Quote('O');
    EXPECT_TRUE(Entries(box_->GetDlgItem(IDC_FB_ROUTE)).empty());
    EXPECT_STREQ(box_->route, "");
    EXPECT_FALSE(Enabled(IDC_FB_BUY));
    EXPECT_FALSE(Enabled(IDC_FB_TRAIL_BUY));
    EXPECT_EQ(Status(), "ルートが使えません。後ほど試してみてください");
    // The route is back but the margins are 0, so the buttons stay off and the status line changes
    // to the new reason.
    Quote('C', 0);
    EXPECT_FALSE(Enabled(IDC_FB_SELL));
    EXPECT_EQ(Status(), "この限月の証拠金データがまだ届いていません。後ほど試してみてください");
    Quote('C');
    EXPECT_TRUE(Enabled(IDC_FB_SELL));
    EXPECT_EQ(Status(), "");
}

// ---------------------------------------------------------------- Buy and Sell checks

TEST_F(BoxOrderEntryTest, BuyAndSellChecksInOrderWithTheirTexts) {
    // A row expects its refusal in the status line or in a message box; the other must stay empty.
    // With sent set, one order must go out instead.
    struct Case {
        const char* name;
        char side;
        std::function<void(BoxOrderEntryTest&)> setup;
        std::string status;   // the status line after the refusal
        std::string box;      // or the message box
        bool sent = false;
    };
    auto lock = [](BoxOrderEntryTest&) { g_ServerLock.store(1); };
    auto noQty = [](BoxOrderEntryTest& f) { f.box_->orderQuantity = 0; };
    auto noPrice = [](BoxOrderEntryTest& f) { f.box_->orderPrice = 0; };
    auto negative = [](BoxOrderEntryTest& f) { f.box_->orderPrice = -1; };
    auto other = [](BoxOrderEntryTest& f) { f.TypeSymbol("\\NQZ6"); };
    auto noRoute = [](BoxOrderEntryTest& f) { f.box_->route[0] = '\0'; };
    // The route is written after the type is applied and directly into the box, so "CBOT" stands
    // even though the contract is quoted on CME. That lets the stop rows get past the check that
    // CME takes no stop market orders.
    auto stop = [](double price, const char* route) {
        return [price, route](BoxOrderEntryTest& f) {
            f.box_->ApplyOrderType("STP");
            std::snprintf(f.box_->route, sizeof f.box_->route, "%s", route);
            f.box_->orderPrice = price;
        };
    };
    // For this type the main price field holds the stop and the second field the limit. The limit
    // is passed as text so that a row can also try input that is not a number.
    auto stopLimit = [](double stop, const char* limit) {
        return [stop, limit](BoxOrderEntryTest& f) {
            f.box_->ApplyOrderType("STL");
            f.box_->orderPrice = stop;
            f.SetText(IDC_FB_STOP_LIMIT, limit);
        };
    };
    const std::string bad = "価格は数字で入力してください";
    // Buy and Sell answer the same failure in different words or places, so most checks have a row
    // for either side. The bid is 100 and the ask 100.5: a buy stop at 99.5 and a sell stop at
    // 100.75 are refused, a sell stop at exactly 100.5 goes out. The stop on CME is priced at 1,
    // which would fail against the bid too, so its text shows that the route is checked first.
    const std::vector<Case> cases = {
        {"buy before the log-in data", 'B', [](BoxOrderEntryTest&) { g_LoginDataDone.store(0); },
         "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject", ""},
        {"buy locked", 'B', lock, "サーバーロック", ""},
        {"sell locked", 'S', lock, "Server Lock User Account.", ""},
        {"buy quantity 0", 'B', noQty, "Quantity欄が０です、数量を入力してください", ""},
        {"sell quantity 0", 'S', noQty, "Quantity is 0, enter Quantity and try again .", ""},
        {"buy price 0", 'B', noPrice, "価格欄が０です, 価格を入力してください.", ""},
        {"buy price below 0", 'B', negative, "価格欄が０です, 価格を入力してください.", ""},
        {"sell price 0", 'S', noPrice, "Price is 0, enter Price and try again .", ""},
        {"buy another contract", 'B', other, "",
         "現在のシンボルとクオートは一致しません \n シンボルを入力して注文送信のためにENTERButtonを押してください"},
        {"sell another contract", 'S', other, "",
         "Current symbol does not match current quote.\n Please Enter Symbol and Press ENTER button to make order."},
        {"sell the prefixed form", 'S',
         [](BoxOrderEntryTest& f) {
             // The typed "XX:\\ABC" and the box's "XX\\ABC" differ as text but give the same key,
             // so the order must pass the comparison that stops another contract.
             f.box_->SetSymbol("XX\\ABC", 2);
             f.TypeSymbol("XX:\\ABC");
             f.Quote('C');
         },
         "", "", true},
        {"buy without route", 'B', noRoute, "ルートが使えません。後ほど試してみてください", ""},
        {"sell without route", 'S', noRoute, "ルートが使えません。後ほど試してみてください", ""},
        {"buy stop on CME, before its price", 'B', stop(1, "CME"), "CME doesn't support STOP MARKET order.", ""},
        {"buy stop below the bid", 'B', stop(99.5, "CBOT"), "",
         "買いストップオーダー価格は現在のマーケット価格以上の必要があります\n現在のストップ値は 99.5000, best bidは "
         "100.0000."},
        {"sell stop above the ask", 'S', stop(100.75, "CBOT"), "",
         "売りストップオーダー価格は現在のマーケット価格以下の必要があります\n現在のストップ値は 100.7500, best ask "
         "は 100.5000."},
        {"sell stop at the ask", 'S', stop(100.5, "CBOT"), "", "", true},
        {"buy stop limit equal", 'B', stopLimit(101, "101"),
         "A BUY stop order limit price has to be greater than the stop price.", ""},
        {"sell stop limit equal", 'S', stopLimit(101, "101"),
         "A SELL stop order limit price has to be less than the stop price.", ""},
        {"stop limit without a limit", 'S', stopLimit(101, "0"), "Price is 0, enter Price and try again .", ""},
        {"stop limit of letters", 'B', stopLimit(101, "1O2"), bad, ""},
        {"buy stop limit", 'B', stopLimit(101, "101.25"), "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back a complete, valid order before each setup, because the rows change the
        // symbol, type, route and global flags and would otherwise affect one another.
        box_->SetSymbol(kSym.c_str(), 2);
        TypeSymbol("\\ESZ6");
        Quote('C');
        box_->ApplyOrderType("LMT");
        box_->orderQuantity = 2;
        box_->orderPrice = 100.25;
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        // Drops whatever is still waiting from the previous row, so that the count below belongs
        // to this press alone.
        Sent();
        box_->ShowStatus("");
        shown_.clear();
        c.setup(*this);
        if (c.side == 'B') box_->OnBuy();
        else box_->OnSell();
        const auto sent = Sent();
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u);
        // The texts are compared for refusals only; an order that went out may write its own line
        // to the status.
        if (c.sent) continue;
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(shown_, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
}

// Follows one order from the box's fields through the frame to the filed ticket, then cancels it
// by the id the box kept.
TEST_F(BoxOrderEntryTest, ABuyCarriesTheBoxsFieldsAndItsCancelFollows) {
    box_->orderQuantity = 3;
    box_->orderPrice = 99.75;
    box_->OnBuy();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto f = Split(sent[0]);
    // The literal is split because F is a hexadecimal digit and would be taken into the \x01
    // escape.
    EXPECT_EQ(f[0], "\x01" "F");
    EXPECT_EQ(f[kSymbol], kSym);
    EXPECT_EQ(f[kUnderlying], "2");
    EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), 99.75);
    EXPECT_EQ(f[kQty], "3");
    EXPECT_EQ(f[kSide], "B");
    EXPECT_EQ(f[kTif], "D");
    EXPECT_EQ(f[kTradeType], "C");
    EXPECT_EQ(f[kCondition], "LMT");
    EXPECT_EQ(f[kRoute], "CME");
    EXPECT_EQ(f[kQualifier], "");
    const std::string id = IdOf(sent[0]);
    EXPECT_EQ(std::string(box_->lastOrderId), id);
    // Before the server has answered, the id is the box's own reference number written as text, so
    // both name the same order.
    EXPECT_EQ(std::to_string(box_->lastOrderRef), id);
    const CTicketPtr t = Newest(id);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->GetSecondPrice(), 5000);
    EXPECT_DOUBLE_EQ(t->GetTickSize(), 0.25);
    EXPECT_EQ(box_->statusColor, pf::RGB(128, 0, 0));
    EXPECT_FALSE(Status().empty());
    EXPECT_TRUE(Enabled(IDC_FB_CANCEL));

    box_->OnCancelOrder();
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C," + id + ",,,,\x03"});
    // The ticket is marked 'A' as soon as the cancel is sent. That mark is what the next press
    // goes by.
    EXPECT_EQ(Newest(id)->GetStatus(), 'A');
    // Its cancel is on its way: a second press sends nothing more.
    box_->OnCancelOrder();
    EXPECT_TRUE(Sent().empty());
}

// The engine files the order under the server's id when the 'o' confirmation comes; the box
// hears of it only when its message ring drains. A Cancel in between cancels the order under
// the server's id; a press that sends nothing says why in the status line.
TEST_F(BoxOrderEntryTest, CancelFindsTheOrderTheEngineRenamedAndSaysWhyWhenNoneGoesOut) {
    box_->orderPrice = 99.75;
    box_->OnBuy();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::string ref = IdOf(sent[0]);
    // Sets the flag for the messages fed below and keeps its old value. The small struct puts it
    // back when the test leaves, also when an assertion ends it early.
    const int savedSnapshot = g_OrderSnapshotStarted.exchange(1);
    struct Restore {
        int v;
        ~Restore() { g_OrderSnapshotStarted.store(v); }
    } restore{savedSnapshot};
    // Carries the server's id 700001 together with the box's own reference, which is how the
    // engine finds the order it has to rename.
    const std::string confirm = "\x01o,0,700001," + ref + ",1,0,10:00:00\x03";
    // The engine takes the length through a pointer, so it needs a variable of its own.
    short length = static_cast<short>(confirm.size());
    engine_->OnOrderServerMessage(confirm.data(), &length);
    ASSERT_TRUE(Newest("700001"));
    // The situation under test: the engine files the order as 700001 while the box still holds the
    // old reference. If the box had caught up already, the Cancel below would prove nothing.
    ASSERT_EQ(std::string(box_->lastOrderId), ref);  // the box's ring has not drained

    box_->OnCancelOrder();
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C,700001,,,,\x03"});
    EXPECT_EQ(Newest("700001")->GetStatus(), 'A');

    const std::string onItsWay = "A cancel of order 700001 is already on its way.";
    const std::string ended = "Order 700001 is no longer working.";
    // The rows build on one another and cannot be reordered: the same order goes from cancel sent,
    // to cancel accepted, to ended, and then the box's own memory of it is changed.
    const struct {
        const char* what;
        std::function<void()> setup;
        std::string status;
    } cases[] = {
        {"cancel on its way", [] {}, onItsWay},
        {"cancel accepted by the market",
         [&] {
             // Split after \x01 because b is a hexadecimal digit; the 'o' frame above can do
             // without.
             const std::string b = "\x01" "b,0,700001,R700001,,10:00:01,0,\x03";
             short n = static_cast<short>(b.size());
             engine_->OnOrderServerMessage(b.data(), &n);
         },
         "Order 700001 is being cancelled."},
        {"order ended",
         [&] {
             const std::string f = "\x01" "f,0,700001,R700001,X1,10:00:02\x03";
             short n = static_cast<short>(f.size());
             engine_->OnOrderServerMessage(f.data(), &n);
         },
         ended},
        {"nothing the engine knows", [&] {
             // Both the number and the id are replaced, so neither can lead back to order 700001.
             box_->lastOrderRef = 0;
             std::snprintf(box_->lastOrderId, sizeof box_->lastOrderId, "%s", "42");
         },
         "Order 42 is not among the working orders."},
        {"no order yet", [&] { box_->lastOrderId[0] = '\0'; }, "No order of this box to cancel."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        // Cleared after the setup, so the text found below comes from this press and not from the
        // engine message before it.
        box_->ShowStatus("");
        box_->OnCancelOrder();
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(BoxOrderEntryTest, ConfirmationAnsweredNoSendsNothingAndLeavesNothingToCancel) {
    // With confirmations on, the answer No must stop the order before it reaches the server or the
    // list of working orders.
    g_ConfirmOrders.store(1);
    answer_ = pf::IDNO;
    box_->orderPrice = 100;
    box_->OnSell();
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(shown_.size(), 1u);
    // rfind with position 0 looks only at the beginning, so this checks that the box text starts
    // with these words.
    EXPECT_EQ(shown_[0].rfind("オーダーを送信します, オーダーは:\r\n\r\n", 0), 0u) << shown_[0];
    EXPECT_NE(shown_[0].find("\r\n\r\nオーダー送信の最終確認です."), std::string::npos);
    // The id is given before the question is asked and stays after a No. The Cancel below
    // therefore has an id to look for but no order behind it, and must send nothing.
    EXPECT_NE(box_->lastOrderId[0], '\0');
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    box_->OnCancelOrder();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BoxOrderEntryTest, AContractPushedByTheLinkIsConfirmedWithItsFirstOrder) {
    // The contract travels as a pointer in WPARAM. SendMessage returns after the box has handled
    // it, so the box is already on the new contract at the next line.
    box_->SendMessage(WM_LINK_SYMBOL, reinterpret_cast<pf::WPARAM>("US\\NQZ6"), 2);
    ASSERT_EQ(box_->GetSymbol(), "US\\NQZ6");
    ASSERT_TRUE(box_->WasRetargetedByLink());
    // The pushed contract has no quote of its own yet, and without route and margins the box could
    // not order.
    Quote('C');
    box_->orderPrice = 100;
    // A No leaves the contract unconfirmed, so the next Buy asks again. Only the Yes ends the
    // questions: shown_ goes from 1 to 2 and stays there for the third order.
    answer_ = pf::IDNO;
    box_->OnBuy();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(shown_.size(), 1u);
    answer_ = pf::IDYES;
    box_->OnBuy();
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(shown_.size(), 2u);
    // Once confirmed, confirmations are off again as the user set them.
    box_->OnBuy();
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(shown_.size(), 2u);
}

// ---------------------------------------------------------------- fields

TEST_F(BoxOrderEntryTest, PricesAreReadAsTheLabelsShowThem) {
    box_->fractionMode = 1;
    box_->fractionCode = 'c';
    box_->tickStep = 1.0 / 32;
    // The form with the blank, as labels show it, and the one without, as the field writes it,
    // must both give 105 + 16/32 = 105.5.
    for (const auto& [text, price] : std::vector<std::pair<std::string, double>>{{"105 16", 105.5}, {"10516", 105.5}}) {
        SetText(IDC_FB_PRICE, text);
        box_->OnPriceEditChange();
        EXPECT_DOUBLE_EQ(box_->orderPrice, price) << text;
        EXPECT_EQ(box_->priceTextRefused, 0);
    }
    box_->OnPriceUp();
    // One step is one tick, so 16 thirty-seconds become 17, and the field is rewritten without the
    // blank.
    EXPECT_EQ(box_->ControlText(IDC_FB_PRICE), "10517");
    EXPECT_DOUBLE_EQ(box_->orderPrice, 105.5 + 1.0 / 32);

    // A text of another notation is refused, not read as far as it goes.
    SetText(IDC_FB_PRICE, "105.5");
    box_->OnPriceEditChange();
    // The refusal is remembered in a flag because orderPrice may still hold an earlier good value.
    // Buy looks at the flag and sends nothing.
    EXPECT_EQ(box_->priceTextRefused, 1);
    box_->OnBuy();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Status(), "価格は数字で入力してください");

    box_->orderPrice = 0;
    box_->OnPriceDown();
    // A step down from 0 stays at 0, so the buttons cannot produce a negative price.
    EXPECT_DOUBLE_EQ(box_->orderPrice, 0);

    // Market orders take the last price and lock the field.
    box_->ApplyOrderType("MKT");
    EXPECT_DOUBLE_EQ(box_->orderPrice, 200);
    // The last price of 200 has no thirty-seconds, so in this notation it is written as 200
    // followed by 00.
    EXPECT_EQ(box_->ControlText(IDC_FB_PRICE), "20000");
    EXPECT_FALSE(Enabled(IDC_FB_PRICE));
    EXPECT_FALSE(Enabled(IDC_FB_STOP_LIMIT));
    box_->ApplyOrderType("STL");
    EXPECT_TRUE(Enabled(IDC_FB_PRICE));
    EXPECT_TRUE(Enabled(IDC_FB_STOP_LIMIT));
    // The main field holds the stop price for this type, so its label changes when the second
    // field for the limit opens.
    EXPECT_EQ(box_->ControlText(IDC_FB_PRICE_LABEL), "StopPrice");
}

TEST_F(BoxOrderEntryTest, QuantityStepsStopAtZero) {
    box_->orderQuantity = 1;
    box_->quantityStep = 1;
    // The first step takes the quantity from 1 to 0; the second finds it at 0 and must leave it
    // there instead of going below.
    box_->OnQuantityDown();
    EXPECT_EQ(box_->orderQuantity, 0);
    EXPECT_EQ(box_->ControlText(IDC_FB_QUANTITY), "0");
    box_->OnQuantityDown();
    EXPECT_EQ(box_->orderQuantity, 0);
    SetText(IDC_FB_QUANTITY, "12");
    box_->OnQuantityEditChange();
    EXPECT_EQ(box_->orderQuantity, 12);
}

TEST_F(BoxOrderEntryTest, DefaultsComeFromTheDocumentAndItsDialog) {
    CStockBoxFuturesViewDoc* doc = box_->GetBoxDoc();
    ASSERT_NE(doc, nullptr);
    // Plays the user in the defaults dialog and fills in values that differ from the box's own, so
    // each one can be followed into the document and from there into the box.
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CDefaultSettingsDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        EXPECT_EQ(d->m_hide, 1);
        d->m_quantity = 4;
        d->m_userEnter = 1;
        d->m_openPosition = 0;
        d->m_tradeCondition = "STL";
        d->m_tifLetter = 'G';
        return pf::IDOK;
    };
    box_->OnDefaultSettings();
    // OK stores the choices in the document first; the checks after these three show that the open
    // box takes them over at once, without being reopened.
    EXPECT_EQ(doc->defaultQuantity, 4);
    EXPECT_EQ(doc->defaultOrderType, "STL");
    EXPECT_EQ(doc->defaultTif, 'G');
    EXPECT_EQ(box_->orderQuantity, 4);
    EXPECT_EQ(box_->ControlText(IDC_FB_QUANTITY), "4");
    // The document keeps the short code while the list shows "STOP LMT", so the code has to be
    // turned into its list text to be selected.
    EXPECT_STREQ(box_->orderType, "STL");
    EXPECT_EQ(Selected(box_->GetDlgItem(IDC_FB_TYPE)), "STOP LMT");
    // The form's list holds "DAY" only.
    EXPECT_STREQ(box_->tifText, "DAY");

    // A type the list does not hold falls back to its first entry.
    doc->defaultOrderType = "STP";
    box_->ApplyDefaults();
    EXPECT_STREQ(box_->orderType, "LMT");
    EXPECT_EQ(Selected(box_->GetDlgItem(IDC_FB_TYPE)), "LMT");
}

}  // namespace
