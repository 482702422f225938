// Sending baskets from the window: how each line becomes an order or a reason in its "Message"
// cell, reserve copies, the cash rule, target sends against fake positions, the refusals before
// anything is sent, and that the dispatcher never waits while a confirmation is open.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/TextMetrics.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "tests/baskets/baskets_fixture.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"

namespace {

using baskettest::BasketsWindowTest;

// Fields of a new-order frame.
enum Field { kKind = 0, kSymbol = 1, kPrice = 4, kQty = 5, kSide = 6, kTradeType = 9, kCondition = 11,
             kRoute = 12, kStop = 14, kOpenClose = 15, kRight = 17, kOrderId = 18 };

std::vector<std::string> Split(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame.substr(1, frame.size() - 2)) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

const char* const kSent = "送信済み";
const char* const kDeclined = "注文は送信されませんでした: 確認で取り消し";
const char* const kRouteOff = " ルート利用不可";

CBasketLine Quoted(CBasketLine l, char listing = 'Q') {
    l.listingCode = listing;
    l.last = 10.0;
    l.bid = 9.99;
    l.ask = 10.01;
    return l;
}

CBasketLine StockLine(const char* key = "USMSFT", char side = 'B', const char* condition = "LMT", double price = 10.0,
                      const char* route = "ARCA") {
    return Quoted(baskettest::MakeLine(key, 'S', side, 100, condition, price, route));
}

CBasketLine OptionLine(char side = 'B', const char* openClose = "OP", const char* condition = "LMT", double price = 1.25) {
    CBasketLine l = Quoted(baskettest::MakeLine("USMSFTAF", 'O', side, 2, condition, price, "ARCA"), 'A');
    l.last = 1.2;
    l.bid = 1.1;
    l.ask = 1.3;
    CBasketLine::SetText(l.openClose, openClose);
    CBasketLine::SetText(l.underlying, "USMSFT");
    CBasketLine::SetText(l.contractText, "JAN25 30 C");
    l.strike = 30;
    l.underlyingLast = 25.5;
    return l;
}

CBasketLine FuturesLine(char side = 'B', const char* condition = "LMT", double price = 5000, char listing = 'C') {
    CBasketLine l = Quoted(baskettest::MakeLine("USESM5", 'F', side, 1, condition, price, "ARCA"), listing);
    l.last = 5000;
    l.bid = 4999.75;
    l.ask = 5000.25;
    l.maintenancePrice = 100;
    l.secondPrice = 12.5;
    l.tickSize = 0.25;
    l.tickValue = 12.5;
    return l;
}

CBasketLine Reserve(CBasketLine l, int shown, int whole) {
    l.orderType = 'R';
    l.quantity = shown;
    l.reserveQuantity = whole;
    return l;
}

template <class F>
CBasketLine With(CBasketLine l, F&& change) {
    change(l);
    return l;
}

class BasketSendTest : public BasketsWindowTest {
protected:
    BasketSendTest() : BasketsWindowTest(31993, "BasketSendTest") {}

    void SetUp() override {
        BasketsWindowTest::SetUp();
        SetAvailableRoutes({"ARCA", "INET", "SIS", "CME", "CBOT", "ENXT", "XTRA"});
        SetAccount('M', 5.0);
        w_ = Open();
        ASSERT_NE(w_, nullptr);
    }
    void TearDown() override {
        BasketsWindowTest::TearDown();
        SetAvailableRoutes({});
        g_ConfirmOrders.store(0);
    }

    void SetAccount(char type, double threshold) {
        engine_->GetAccount()->Update([&](CAccountFigures& f) {
            f.accountType = type;
            f.marginPriceThreshold = threshold;
        });
    }

    // A basket of these lines, shown in the window, with nothing queued yet.
    void Show(const std::vector<CBasketLine>& lines, const std::string& name = "SEND") {
        for (const CBasketLine& l : lines) Store().Add(name, std::make_unique<CBasketLine>(l));
        Feed(w_, baskettest::LoginDataDone());
        ASSERT_TRUE(w_->SelectBasketByName(name));
        ASSERT_EQ(w_->Grid().GetItemCount(), static_cast<int>(lines.size()));
        Sent();
        OptionSent();
    }

    // The order frames sent since the last look, split into fields.
    static std::vector<std::vector<std::string>> Orders() {
        std::vector<std::vector<std::string>> out;
        for (const std::string& f : Sent())
            if (f.size() > 2 && (f[1] == 'S' || f[1] == 'O' || f[1] == 'F') && f[2] == ',') out.push_back(Split(f));
        return out;
    }
    static bool HasTag(const std::vector<std::string>& order, const std::string& tag) {
        for (const std::string& f : order)
            if (f == tag) return true;
        return false;
    }

    std::vector<COrderEntryInfo> Reserves() { return engine_->GetReserveOrders()->Entries(); }
    int WorkingCount() { return engine_->GetWorkingOrders()->Count(); }

    void AddPosition(const std::shared_ptr<CPositionList>& list, const char* key, int qty) {
        CPositionTranche t;
        t.quantity = qty;
        t.kind = 'S';
        t.tradeType = 'C';
        list->AddTranche(t, key);
        list->SetQuantity(key, list->GetQuantity(key) + qty);
    }
    void AddPending(const char* key, char kind, char side, char tradeType, int qty, const char* openClose = "") {
        COrderTicket t;
        t.SetOrderKind(kind);
        t.SetSymbol(key);
        t.SetSide(side);
        t.SetTradeType(tradeType);
        t.SetOpenCloseCode(openClose);
        t.SetQuantity(qty);
        t.SetUnfilledQty(qty);
        const std::string id = "P" + std::to_string(++pending_);
        t.SetOrderId(id);
        engine_->GetWorkingOrders()->AddFront(t, id);
    }

    // Every modal call answered by `answer` from now on (the fixture's recorder is let go first:
    // a responder that ends takes the installed one with it).
    void AnswerWith(std::function<pf::INT_PTR(pf::ModalRequest&)> answer) {
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>(std::move(answer));
    }

    void Press(void (CBaskets::*button)()) { (w_->*button)(); }
    void SelectRows(const std::vector<int>& rows) {
        w_->Grid().SetItemState(-1, 0, pf::LVIS_SELECTED);
        for (int r : rows) w_->Grid().SetItemState(r, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    }

    CBaskets* w_ = nullptr;
    int pending_ = 0;
};

// ---------------------------------------------------------------- each line's outcome

struct LineCase {
    const char* name;
    CBasketLine line;
    std::string message;   // the Message cell after the send
    const char* route;     // the line's route afterwards; null: as it was
};

TEST_F(BasketSendTest, EveryLineGetsItsOutcomeAndTheOthersGoOn) {
    const std::string buyStop = "買いストップオーダー価格は現在のマーケット価格以上の必要があります\n現在のストップ値は 9.5000, best bidは 9.9900.";
    const std::string sellStop = "売りストップオーダー価格は現在のマーケット価格以下の必要があります\n現在のストップ値は 10.5000, best ask は 10.0100.";
    const std::string buyStopLimit = pf::LoadString(270);
    const std::string sellStopLimit = pf::LoadString(271);
    const std::vector<LineCase> cases = {
        {"no quote seen yet", With(StockLine(), [](CBasketLine& l) { l.listingCode = ' '; }), "無効なExchange", nullptr},
        {"key of two characters", StockLine("US"), "", nullptr},
        {"unknown symbol type", With(StockLine(), [](CBasketLine& l) { l.symbolType = 'X'; }), "無効なトレード種類", nullptr},
        {"futures without maintenance", With(FuturesLine(), [](CBasketLine& l) { l.maintenancePrice = 0; }),
         "メインテナンス価格が0です", nullptr},
        {"reserve below display", Reserve(StockLine(), 200, 100), "リザーブ数はDisplay数と同じ、またはそれ以上の必要があります.", nullptr},
        {"market without a last price", With(StockLine("USMSFT", 'B', "MKT", 0), [](CBasketLine& l) { l.last = 0; }),
         "価格欄が０です, 価格を入力してください.", nullptr},
        {"limit at 0", StockLine("USMSFT", 'B', "LMT", 0), "価格欄が０です, 価格を入力してください.", nullptr},
        {"quantity 0", With(StockLine(), [](CBasketLine& l) { l.quantity = 0; }), "Quantity欄が０です、数量を入力してください", nullptr},
        {"futures short sale", FuturesLine('T'), "無効な注文サイド", nullptr},
        {"option short sale", OptionLine('T'), "無効な注文サイド", nullptr},
        {"stock side unknown", StockLine("USMSFT", 'X'), "無効な注文サイド", nullptr},
        {"unknown condition", StockLine("USMSFT", 'B', "MOO"), "無効なトレードコンディション", nullptr},
        {"futures unknown condition", FuturesLine('B', "MOC"), "無効なトレードコンディション", nullptr},
        {"option buy to cover", OptionLine('B', "CV"), "無効な注文ソース", nullptr},
        {"option sell without a code", OptionLine('S', ""), "無効な注文ソース", nullptr},
        {"buy stop below the bid", StockLine("USMSFT", 'B', "STP", 9.5), buyStop, nullptr},
        {"sell stop above the ask", StockLine("USMSFT", 'S', "STP", 10.5), sellStop, nullptr},
        {"short stop above the ask", StockLine("USMSFT", 'T', "STP", 10.5), sellStop, nullptr},
        {"option buy stop below the bid", OptionLine('B', "OP", "STP", 1.0),
         "買いストップオーダー価格は現在のマーケット価格以上の必要があります\n現在のストップ値は 1.0000, best bidは 1.1000.", nullptr},
        {"futures sell stop above the ask", FuturesLine('S', "STP", 5001, 'B'),
         "売りストップオーダー価格は現在のマーケット価格以下の必要があります\n現在のストップ値は 5001.0000, best ask は 5000.2500.",
         "CBOT"},
        {"buy stop limit not above its stop", With(StockLine("USMSFT", 'B', "STL", 10.2), [](CBasketLine& l) { l.stopLimitPrice = 10.1; }),
         buyStopLimit, nullptr},
        {"sell stop limit not below its stop", With(StockLine("USMSFT", 'S', "STL", 9.9), [](CBasketLine& l) { l.stopLimitPrice = 10.0; }),
         sellStopLimit, nullptr},
        {"sell stop limit without a limit", StockLine("USMSFT", 'S', "STL", 9.9), "価格欄が０です, 価格を入力してください.", nullptr},
        {"option sell stop limit not below its stop",
         With(OptionLine('S', "CL", "STL", 1.0), [](CBasketLine& l) { l.stopLimitPrice = 1.05; }), sellStopLimit, nullptr},
        {"futures stop on CME", FuturesLine('B', "STP", 5001), "CMEではストップマーケットオーダーが利用できません.", "CME"},
        {"futures stop limit on CBOT", With(FuturesLine('B', "STL", 5001, 'B'), [](CBasketLine& l) { l.stopLimitPrice = 5002; }),
         "CBOTではストップリミットオーダーが利用できません", "CBOT"},
        {"route not available", StockLine("USMSFT", 'B', "LMT", 10.0, "BRUT"), std::string("BRUT") + kRouteOff, nullptr},
        {"stock of a market without a route", StockLine("JP7203"), "ターゲット価格を入力してください", nullptr},
        {"stock", StockLine(), kSent, nullptr},
        {"buy stop at the bid", StockLine("USMSFT", 'B', "STP", 9.99), kSent, nullptr},
        {"sell stop at the ask", StockLine("USMSFT", 'S', "STP", 10.01), kSent, nullptr},
        {"buy stop limit above its stop", With(StockLine("USMSFT", 'B', "STL", 10.2), [](CBasketLine& l) { l.stopLimitPrice = 10.3; }),
         kSent, nullptr},
        {"sell stop limit below its stop", With(StockLine("USMSFT", 'S', "STL", 9.9), [](CBasketLine& l) { l.stopLimitPrice = 9.8; }),
         kSent, nullptr},
        {"futures on CME", FuturesLine(), kSent, "CME"},
        {"futures on CBOT quoted as the futures windows read it", FuturesLine('B', "LMT", 5000, 'O'), kSent, "CBOT"},
        {"futures stop limit on CME", With(FuturesLine('S', "STL", 4999, 'C'), [](CBasketLine& l) { l.stopLimitPrice = 4998; }),
         kSent, "CME"},
        {"option", OptionLine(), kSent, "SIS"},
        {"Euronext stock", StockLine("FRXYZ"), kSent, "ENXT"},
        {"Xetra stock", StockLine("DESAP"), kSent, "XTRA"},
    };
    std::vector<CBasketLine> lines;
    for (const LineCase& c : cases) lines.push_back(c.line);
    Show(lines);

    Press(&CBaskets::OnSendAll);

    size_t sent = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const LineCase& c = cases[i];
        const int row = static_cast<int>(i);
        EXPECT_EQ(w_->GetMessageCell(row), c.message) << c.name;
        const std::string route = c.route != nullptr ? c.route : c.line.route;
        EXPECT_STREQ(Line("SEND", row).route, route.c_str()) << c.name;
        EXPECT_EQ(w_->Grid().GetItemText(row, CBasketListCtrl::kColRoute), route) << c.name;
        if (c.message == kSent) ++sent;
    }
    const auto orders = Orders();
    EXPECT_EQ(orders.size(), sent);
    EXPECT_EQ(WorkingCount(), static_cast<int>(sent));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BasketSendTest, RoutesThatAreNotAvailableAreNamed) {
    SetAvailableRoutes({"ARCA"});
    Show({OptionLine(), FuturesLine(), StockLine("DESAP"), StockLine("NLABC")});
    Press(&CBaskets::OnSendAll);
    EXPECT_EQ(w_->GetMessageCell(0), std::string("SIS") + kRouteOff);
    EXPECT_EQ(w_->GetMessageCell(1), std::string("CME") + kRouteOff);
    EXPECT_EQ(w_->GetMessageCell(2), std::string("XTRA") + kRouteOff);
    EXPECT_EQ(w_->GetMessageCell(3), std::string("ENXT") + kRouteOff);
    EXPECT_TRUE(Orders().empty());
    // The Message column grows to the widest reason and never shrinks to a shorter one, so none
    // shows cut.
    const pf::Font font = pf::StockFont(pf::DEFAULT_GUI_FONT);
    const std::string longer = "Order not sent: the connection to the server was lost before it went out.";
    w_->SetMessageCell(1, longer);
    w_->SetMessageCell(2, "short");
    EXPECT_EQ(w_->Grid().GetColumnWidth(CBasketListCtrl::kColMessage),
              pf::TextExtent(font, longer).cx + 2 * pf::ListCtrl::kCellPadding);
}

TEST_F(BasketSendTest, TicketsCarryTheLineAsEachKindSendsIt) {
    CBasketLine stop = With(StockLine("USMSFT", 'T', "STL", 9.9), [](CBasketLine& l) { l.stopLimitPrice = 9.8; });
    CBasketLine option = OptionLine('S', "CL", "MKT", 0);
    CBasketLine put = With(OptionLine(), [](CBasketLine& l) { CBasketLine::SetText(l.symbol, "USMSFTMP"); });
    Show({stop, option, put, FuturesLine('S', "MKT", 0)});
    Press(&CBaskets::OnSendAll);
    const auto o = Orders();
    ASSERT_EQ(o.size(), 4u);
    // A stop limit short sale: a limit order flagged as a stop, sold short.
    EXPECT_EQ(o[0][kKind], "S");
    EXPECT_EQ(o[0][kSide], "S");
    EXPECT_EQ(o[0][kTradeType], "S");
    EXPECT_EQ(o[0][kCondition], "LMT");
    EXPECT_EQ(o[0][kOpenClose], "ST");
    EXPECT_EQ(o[0][kPrice], "9.9000");
    EXPECT_EQ(o[0][kStop], "9.8000");
    // An option market order takes the last price; the right follows the symbol (A..L calls).
    EXPECT_EQ(o[1][kKind], "O");
    EXPECT_EQ(o[1][kPrice], "1.2000000");
    EXPECT_EQ(o[1][kRoute], "SIS");
    EXPECT_EQ(o[1][kOpenClose], "CL");
    EXPECT_EQ(o[1][kRight], "1");
    EXPECT_EQ(o[2][kRight], "0");
    EXPECT_EQ(o[3][kKind], "F");
    EXPECT_EQ(o[3][kPrice], "5000.0000000");
    EXPECT_EQ(o[3][kRoute], "CME");
    // Every order has an id of its own.
    EXPECT_NE(o[0][kOrderId], o[1][kOrderId]);
    EXPECT_NE(o[2][kOrderId], o[3][kOrderId]);
}

// ---------------------------------------------------------------- reserves

TEST_F(BasketSendTest, ArcaLimitReserveGoesAsOneExchangeHeldOrderByEveryButton) {
    for (auto button : {&CBaskets::OnSendAll, &CBaskets::OnSendSelected, &CBaskets::OnSendTarget}) {
        Show({Reserve(StockLine(), 100, 500)}, "ARCA");
        SelectRows({0});
        Press(button);
        const auto o = Orders();
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0][kQty], "500");
        EXPECT_EQ(o[0][kCondition], "RSL");
        EXPECT_TRUE(HasTag(o[0], "?14=100"));
        EXPECT_TRUE(Reserves().empty());
        Store().RemoveBasket("ARCA");
    }
}

TEST_F(BasketSendTest, ReserveCopyJoinsTheReserveOrdersOnlyAfterYes) {
    g_ConfirmOrders.store(1);
    Show({Reserve(StockLine("USAAPL", 'B', "LMT", 150, "INET"), 100, 500)});
    size_t reservesWhileAsked = 99;
    int workingWhileAsked = 99;
    AnswerWith([&](pf::ModalRequest&) -> pf::INT_PTR {
        reservesWhileAsked = Reserves().size();
        workingWhileAsked = WorkingCount();
        return pf::IDNO;
    });
    Press(&CBaskets::OnSendAll);
    EXPECT_EQ(reservesWhileAsked, 0u);
    EXPECT_EQ(workingWhileAsked, 0);
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(Reserves().empty());
    EXPECT_EQ(WorkingCount(), 0);
    EXPECT_EQ(w_->GetMessageCell(0), kDeclined);

    std::string asked;
    AnswerWith([&](pf::ModalRequest& r) -> pf::INT_PTR {
        asked = r.text;
        return pf::IDYES;
    });
    Press(&CBaskets::OnSendAll);
    EXPECT_EQ(asked.rfind(pf::LoadString(318) + "\r\n\r\n", 0), 0u) << asked;
    EXPECT_NE(asked.find("\r\n\r\n" + pf::LoadString(319)), std::string::npos);
    const auto o = Orders();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0][kQty], "100");
    EXPECT_EQ(o[0][kCondition], "LMT");
    const auto reserves = Reserves();
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(reserves[0].id, o[0][kOrderId]);
    const CTicketPtr copy = reserves[0].versions->GetNewest();
    EXPECT_EQ(copy->GetQuantity(), 400);
    EXPECT_EQ(copy->GetUnfilledQty(), 400);
    EXPECT_EQ(copy->GetLastFill(), 100);
    EXPECT_EQ(w_->GetMessageCell(0), kSent);
}

// Every line's outcome stands in its Message cell, a declined one too, by every send button.
TEST_F(BasketSendTest, ADeclinedLineSaysSoBesideTheLinesSentAndRefused) {
    g_ConfirmOrders.store(1);
    for (auto button : {&CBaskets::OnSendAll, &CBaskets::OnSendSelected, &CBaskets::OnSendTarget}) {
        Show({StockLine("USAAA"), StockLine("USBBB"), StockLine("USCCC", 'B', "LMT", 0)}, "MIXED");
        SelectRows({0, 1, 2});
        AnswerNext(pf::IDNO);
        AnswerNext(pf::IDYES);
        Press(button);
        const auto o = Orders();
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0][kSymbol], "USBBB");
        EXPECT_EQ(w_->GetMessageCell(0), kDeclined);
        EXPECT_EQ(w_->GetMessageCell(1), kSent);
        EXPECT_EQ(w_->GetMessageCell(2), pf::LoadString(IDS_PRICE_ZERO));
        EXPECT_EQ(WorkingCount(), 1);
        engine_->GetWorkingOrders()->Remove(o[0][kOrderId]);
        Store().RemoveBasket("MIXED");
    }
}

TEST_F(BasketSendTest, WholeReserveShownAtOnceLeavesNoCopyByEveryButton) {
    for (auto button : {&CBaskets::OnSendAll, &CBaskets::OnSendSelected, &CBaskets::OnSendTarget}) {
        Show({Reserve(StockLine("USAAPL", 'B', "LMT", 150, "INET"), 500, 500)}, "FULL");
        SelectRows({0});
        Press(button);
        const auto o = Orders();
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0][kQty], "500");
        EXPECT_TRUE(Reserves().empty());
        Store().RemoveBasket("FULL");
    }
}

// ---------------------------------------------------------------- cash rule

TEST_F(BasketSendTest, CashRuleSendsCheapBuysOfMarginAccountsAsCash) {
    struct Case {
        const char* name;
        char account;
        CBasketLine line;
        const char* tradeType;
    };
    const std::vector<Case> cases = {
        {"limit under the threshold", 'M', StockLine("USMSFT", 'B', "LMT", 3.0), "C"},
        {"limit over the threshold", 'M', StockLine("USMSFT", 'B', "LMT", 6.0), "M"},
        {"market under the threshold", 'M', With(StockLine("USMSFT", 'B', "MKT", 0), [](CBasketLine& l) { l.last = 3.0; }), "C"},
        {"stop under the threshold", 'M', With(StockLine("USMSFT", 'B', "STP", 4.0), [](CBasketLine& l) { l.bid = 3.0; }), "M"},
        {"sell under the threshold", 'M', StockLine("USMSFT", 'S', "LMT", 3.0), "M"},
        {"day-trading account", 'D', StockLine("USMSFT", 'B', "LMT", 3.0), "M"},
        {"short account", 'S', StockLine("USMSFT", 'B', "LMT", 6.0), "M"},
    };
    for (const Case& c : cases) {
        SetAccount(c.account, 5.0);
        Show({c.line}, c.name);
        Press(&CBaskets::OnSendAll);
        const auto o = Orders();
        ASSERT_EQ(o.size(), 1u) << c.name;
        EXPECT_EQ(o[0][kTradeType], c.tradeType) << c.name;
    }
}

// ---------------------------------------------------------------- target send

TEST_F(BasketSendTest, FreeQuantitiesFollowPositionsAndPendingOrders) {
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 100);
    AddPosition(engine_->GetStockMarginLongs(), "USMSFT", 50);
    AddPending("USMSFT", 'S', 'S', 'C', 30);
    AddPosition(engine_->GetStockShorts(), "USIBM", 80);
    AddPending("USIBM", 'S', 'B', 'M', 100);
    AddPosition(engine_->GetOptionCashLongs(), "USMSFTAF", 5);
    AddPosition(engine_->GetOptionMarginLongs(), "USMSFTAF", 3);
    AddPending("USMSFTAF", 'O', 'S', 'M', 2, "CL");
    AddPosition(engine_->GetOptionShorts(), "USMSFTMP", 4);
    AddPosition(engine_->GetFuturesLongs(), "USESM5", 10);
    AddPending("USESM5", 'F', 'S', 'C', 2);
    AddPending("USESM5", 'F', 'S', 'M', 3);
    AddPosition(engine_->GetFuturesShorts(), "USNQM5", 4);
    AddPending("USNQM5", 'F', 'B', 'M', 1);
    struct Case {
        int kind;
        const char* key;
        int freeLong, freeShort;
    };
    for (const Case& c : std::vector<Case>{{0, "USMSFT", 120, 0}, {0, "USIBM", 0, 0}, {1, "USMSFTAF", 6, 0},
                                          {1, "USMSFTMP", 0, 4}, {2, "USESM5", 5, 0}, {2, "USNQM5", 0, 3},
                                          {0, "", 0, 0}, {1, "USESM5", 0, 0}}) {
        EXPECT_EQ(w_->GetFreeLongQuantity(c.kind, c.key), c.freeLong) << c.kind << " " << c.key;
        EXPECT_EQ(w_->GetFreeShortQuantity(c.kind, c.key), c.freeShort) << c.kind << " " << c.key;
    }
}

TEST_F(BasketSendTest, TargetBuySendsOnlyWhatTheLongLacks) {
    Show({With(StockLine(), [](CBasketLine& l) { l.quantity = 300; })});
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 100);
    Press(&CBaskets::OnSendTarget);
    auto o = Orders();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0][kQty], "200");
    EXPECT_EQ(w_->GetMessageCell(0), kSent);

    // A short held counts against the target too.
    engine_->ResetWorkingOrders();
    AddPosition(engine_->GetStockShorts(), "USMSFT", 50);
    Press(&CBaskets::OnSendTarget);
    o = Orders();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0][kQty], "250");

    engine_->ResetWorkingOrders();
    engine_->ResetStockShorts();
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 200);
    Press(&CBaskets::OnSendTarget);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(w_->GetMessageCell(0), "Long Position Existing.");
}

TEST_F(BasketSendTest, TargetShortFirstSellsExactlyTheFreeLong) {
    Show({With(StockLine("USMSFT", 'T', "LMT", 10.5), [](CBasketLine& l) { l.quantity = 200; })});
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 50);
    Press(&CBaskets::OnSendTarget);
    const auto o = Orders();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0][kSide], "S");
    EXPECT_EQ(o[0][kQty], "50");
    EXPECT_EQ(o[0][kCondition], "MKT");
    EXPECT_EQ(o[0][kTradeType], "M");
    EXPECT_EQ(o[0][kPrice], "10.0000");
    EXPECT_EQ(o[1][kSide], "S");
    EXPECT_EQ(o[1][kQty], "200");
    EXPECT_EQ(o[1][kTradeType], "S");
    EXPECT_EQ(o[1][kCondition], "LMT");
    EXPECT_NE(o[0][kOrderId], o[1][kOrderId]);

    // A short already as large as the target: nothing more is shorted.
    engine_->ResetStockCashLongs();
    engine_->ResetWorkingOrders();
    AddPosition(engine_->GetStockShorts(), "USMSFT", 200);
    Press(&CBaskets::OnSendTarget);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(w_->GetMessageCell(0), "Short Position Existing.");
}

// The short waits for the long to be sold: declined or not sent, the sell takes the short with it.
TEST_F(BasketSendTest, TargetShortIsNotSentWhenTheSellOfTheFreeLongWasNot) {
    Show({With(StockLine("USMSFT", 'T', "LMT", 10.5), [](CBasketLine& l) { l.quantity = 200; })});
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 50);
    g_ConfirmOrders.store(1);
    AnswerNext(pf::IDNO);    // the sell of the 50 held
    AnswerNext(pf::IDYES);   // a short would have been asked next
    Press(&CBaskets::OnSendTarget);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(w_->GetMessageCell(0), kDeclined);
    g_ConfirmOrders.store(0);

    // The sell cannot go out (a market sell at a last price of 0 is fine; the queue is full).
    test_support::FillMainSendQueue();
    Press(&CBaskets::OnSendTarget);
    const std::vector<std::string> queued = Sent();
    EXPECT_EQ(queued.size(), static_cast<size_t>(CSendQueue::kCapacity));
    for (const std::string& f : queued) EXPECT_EQ(f, test_support::kGateFiller);
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
}

TEST_F(BasketSendTest, TargetRowsOfOptionsFuturesAndReserves) {
    struct Case {
        const char* name;
        CBasketLine line;
        std::vector<std::string> quantities;   // of the orders sent, in order
        int reserveCopy;                       // quantity of the copy kept; 0: none
        std::string message;
    };
    const std::vector<Case> cases = {
        {"option buy to open", With(OptionLine(), [](CBasketLine& l) { l.quantity = 10; }), {"6"}, 0, kSent},
        {"option buy to open, long enough", With(OptionLine(), [](CBasketLine& l) { l.quantity = 4; }), {}, 0,
         "Long Position Existing."},
        {"option sell to open, short enough", With(OptionLine('S', "OP"), [](CBasketLine& l) { l.quantity = 3; }), {}, 0, ""},
        {"option sell to close, reserve", Reserve(OptionLine('S', "CL"), 2, 5), {"2"}, 3, kSent},
        {"futures buy", With(FuturesLine(), [](CBasketLine& l) { l.quantity = 5; }), {"4"}, 0, kSent},
        {"futures buy reserve beyond its display", Reserve(FuturesLine(), 2, 8), {"2"}, 5, kSent},
        {"futures sell reserve", Reserve(FuturesLine('S'), 2, 5), {"2"}, 3, kSent},
        {"stock sell reserve", Reserve(StockLine("USIBM", 'S', "LMT", 10.0, "INET"), 100, 300), {"100"}, 200, kSent},
        {"stock buy reserve", Reserve(StockLine("USIBM", 'B', "LMT", 10.0, "INET"), 100, 300), {"100"}, 200, kSent},
        {"Euronext buy reserve", Reserve(StockLine("FRXYZ", 'B', "LMT", 10.0, "INET"), 100, 300), {"300"}, 0, kSent},
    };
    // Option long 4 and short 3 of USMSFTAF; futures long 2 and short 1 of USESM5.
    AddPosition(engine_->GetOptionCashLongs(), "USMSFTAF", 4);
    AddPosition(engine_->GetOptionShorts(), "USMSFTAF", 3);
    AddPosition(engine_->GetFuturesLongs(), "USESM5", 2);
    AddPosition(engine_->GetFuturesShorts(), "USESM5", 1);
    for (const Case& c : cases) {
        engine_->ResetReserveOrders();
        Show({c.line}, c.name);
        Press(&CBaskets::OnSendTarget);
        const auto o = Orders();
        ASSERT_EQ(o.size(), c.quantities.size()) << c.name;
        for (size_t i = 0; i < o.size(); ++i) EXPECT_EQ(o[i][kQty], c.quantities[i]) << c.name;
        const auto reserves = Reserves();
        ASSERT_EQ(reserves.size(), c.reserveCopy > 0 ? 1u : 0u) << c.name;
        if (c.reserveCopy > 0) EXPECT_EQ(reserves[0].versions->GetNewest()->GetQuantity(), c.reserveCopy) << c.name;
        EXPECT_EQ(w_->GetMessageCell(0), c.message) << c.name;
        engine_->ResetWorkingOrders();
    }
}

// ---------------------------------------------------------------- before anything is sent

TEST_F(BasketSendTest, SessionRefusalsStopTheWholeSendWithABox) {
    struct Case {
        int loginDone, connected, locked;
        const char* text;
    };
    Show({StockLine()});
    for (const Case& c : std::vector<Case>{{0, 1, 0, "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject"},
                                          {1, 0, 0, "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject"},
                                          {1, 1, 1, "サーバーロック"}}) {
        g_LoginDataDone.store(c.loginDone);
        g_MainConnected.store(c.connected);
        g_ServerLock.store(c.locked);
        for (auto button : {&CBaskets::OnSendAll, &CBaskets::OnSendSelected, &CBaskets::OnSendTarget}) {
            ClearBoxes();
            SelectRows({0});
            Press(button);
            const auto boxes = Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
            EXPECT_TRUE(Orders().empty());
            EXPECT_EQ(w_->GetMessageCell(0), "");
        }
    }
}

TEST_F(BasketSendTest, SendSelectedTakesTheSelectedRowsOnly) {
    Show({StockLine("USAAA"), StockLine("USBBB"), StockLine("USCCC")});
    SelectRows({0, 2});
    Press(&CBaskets::OnSendSelected);
    const auto o = Orders();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0][kSymbol], "USAAA");
    EXPECT_EQ(o[1][kSymbol], "USCCC");
    EXPECT_EQ(w_->GetMessageCell(1), "");
    EXPECT_EQ(w_->GetMessageCell(2), kSent);
}

// ---------------------------------------------------------------- the store's lock

TEST_F(BasketSendTest, DispatcherAddsLinesWhileAConfirmationIsOpen) {
    g_ConfirmOrders.store(1);
    Show({FuturesLine(), StockLine("USBBB"), StockLine("USCCC")});
    bool addedWhileAsked = false;
    int asked = 0;
    AnswerWith([&](pf::ModalRequest&) -> pf::INT_PTR {
        if (++asked == 1) {
            // The dispatcher thread appends a line from the server; it must not wait for the
            // user. Meanwhile the user deletes the second line.
            // A thread that waited in vain is let go; what it uses is shared-owned.
            auto store = engine_->GetBasketStore();
            auto added = std::make_shared<std::promise<void>>();
            std::future<void> done = added->get_future();
            std::thread dispatcher([store, added] {
                store->Add("SEND", std::make_unique<CBasketLine>(StockLine("USNEW")));
                added->set_value();
            });
            addedWhileAsked = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            if (addedWhileAsked) dispatcher.join();
            else dispatcher.detach();
            Store().WithBaskets([](CSymbolArrayMap::Map& m) { m.at("SEND")->RemoveAt(1); });
        }
        return pf::IDYES;
    });
    Press(&CBaskets::OnSendAll);
    EXPECT_TRUE(addedWhileAsked);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Orders().size(), 3u);
    // The results go to the lines where they are now; the route found for the futures line is
    // kept, the deleted line is skipped, the line added meanwhile was not part of the send.
    ASSERT_EQ(Store().Lines("SEND")->size(), 3u);
    EXPECT_STREQ(Line("SEND", 0).route, "CME");
    EXPECT_EQ(w_->GetMessageCell(0), kSent);
    EXPECT_EQ(w_->GetMessageCell(1), kSent);
    EXPECT_STREQ(Line("SEND", 1).symbol, "USCCC");
    EXPECT_STREQ(Line("SEND", 2).symbol, "USNEW");
    EXPECT_EQ(w_->GetMessageCell(2), "");
}

// ---------------------------------------------------------------- the order gate

// Send All, Send Selected and Send Target against every refusal of the order gate, over a
// basket of a stock buy, an option, a futures contract, a client-held reserve and a short that
// first sells the free long: the window says why (a box for the session, the line's Message
// cell for the price), nothing is queued, no order or reserve copy stays behind, and nothing
// goes once the connection and the log-in data are back.
TEST_F(BasketSendTest, EverySendIsRefusedByEveryGateConditionAndNothingGoesLater) {
    const std::vector<CBasketLine> lines = {
        StockLine("USAAA"),
        OptionLine(),
        FuturesLine(),
        Reserve(StockLine("USIBM", 'B', "LMT", 10.0, "INET"), 100, 300),
        With(StockLine("USMSFT", 'T', "LMT", 10.5), [](CBasketLine& l) { l.quantity = 200; }),
    };
    Show(lines);
    AddPosition(engine_->GetStockCashLongs(), "USMSFT", 50);
    auto click = [this](pf::UINT id) {
        return [this, id] {
            pf::Wnd* b = w_->GetDlgItem(id);
            ASSERT_NE(b, nullptr) << id;
            w_->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED), b->GetSafeHwnd().ToLParam());
        };
    };
    // Every line priced at 0 (a market line takes its last price).
    auto priceZero = [this] {
        Store().WithBaskets([](CSymbolArrayMap::Map& m) {
            for (int i = 0; i < m.at("SEND")->Count(); ++i) {
                CBasketLine& l = *m.at("SEND")->At(i);
                l.price = 0;
                l.last = 0;
            }
        });
    };
    test_support::GateTable table;
    table.entries = {
        {"Send All", click(IDC_BK_SEND_ALL), priceZero},
        {"Send Selected", click(IDC_BK_SEND_SELECTED), priceZero},
        {"Send Target", click(IDC_BK_SEND_TARGET), priceZero},
    };
    table.arrange = [this, &lines] {
        // The log-in data of the last reconnect showed the first basket again.
        ASSERT_TRUE(w_->SelectBasketByName("SEND"));
        engine_->ResetWorkingOrders();
        engine_->ResetReserveOrders();
        Store().WithBaskets([&lines](CSymbolArrayMap::Map& m) {
            for (int i = 0; i < m.at("SEND")->Count(); ++i) *m.at("SEND")->At(i) = lines[static_cast<size_t>(i)];
        });
        for (int row = 0; row < static_cast<int>(lines.size()); ++row) w_->SetMessageCell(row, "");
        SelectRows({0, 1, 2, 3, 4});
        test_support::TakeQueuedOrders();
        ClearBoxes();
    };
    table.said = [this, &lines] {
        std::string said;
        for (const auto& box : Boxes()) said += box.text + "|";
        for (int row = 0; row < static_cast<int>(lines.size()); ++row) said += w_->GetMessageCell(row) + "|";
        return said;
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this] {
            EXPECT_EQ(WorkingCount(), 0);
            EXPECT_TRUE(Reserves().empty());
        };
    };
    table.reopened = [this] { Feed(w_, baskettest::LoginDataDone()); };
    test_support::RunGateTable(table);
    // The same basket with the gate open: every line goes.
    ASSERT_TRUE(w_->SelectBasketByName("SEND"));
    Store().WithBaskets([&lines](CSymbolArrayMap::Map& m) {
        for (int i = 0; i < m.at("SEND")->Count(); ++i) *m.at("SEND")->At(i) = lines[static_cast<size_t>(i)];
    });
    table.entries[0].press();
    EXPECT_EQ(test_support::TakeQueuedOrders().size(), lines.size());
}

}  // namespace
