// The hotkey script object run by the script engine against a real stock box fed by frames:
// the getters, the setters and order methods (bytes in the main send queue), the quick order
// dialog, the cancel and exit methods, and a trial run that reaches nothing.
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hotkeys/ScriptImplObj.h"
#include "ordertools/QuickOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox_box_fixture.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace boxtest {
namespace {

class ScriptObjectTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        engine_ = StartTradingSession();
        engine_->GetAccount()->Update([](CAccountFigures& f) {
            f.accountType = 'M';
            f.marginPriceThreshold = 5.0;
        });
        // The code under test now takes its time from a clock that belongs to this fixture, so
        // TearDown() has to detach it before the fixture is destroyed.
        pf::SetClockSource(&clock_);
        // The old responder has to go first. In a plain assignment the new one would be built
        // while the old one still exists, and the old one's destructor would run last.
        responder_.reset();
        // Stands in for the user. A message box is recorded and gets OK, unless it asks Yes or No:
        // then the next entry of answers_ is used up, or Yes is given when the queue is empty. A
        // dialog is counted and handed to drive_ if a test has set it.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                boxFlags_.push_back(r.flags);
                if ((r.flags & pf::MB_TYPEMASK) != pf::MB_YESNO) return pf::IDOK;
                if (answers_.empty()) return pf::IDYES;
                const pf::INT_PTR a = answers_.front();
                answers_.pop_front();
                return a;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            ++dialogs_;
            if (drive_) drive_(*r.dialog);
            // A dialog that drive_ did not end, or that had no drive_, is cancelled, so no test
            // waits for input.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        box_ = OpenBox();
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
        box_->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        box_->GetStockDoc()->SetDefaultQuantity(300);
        SetAvailableRoutes({"ARCA", "INET", "SNET", "NYSE"});
        // Level I: open 10, high 10.5, low 9.8, close 10.1, last 10, bid 9.9, ask 10, sizes 5x7,
        // volume 120000, short status 'T', VWAP 10.05, listing exchange 'Q'.
        const std::string frame = Frame(
            "6MSFT,Q ,10.0000,10.5000,9.8000,10.1000,10.0000,9.9000,10.0000,5,7,120000,,,,,,,,,Acme Corp,,,T,10.0500,"
            "TUSD\x04");
        short n = static_cast<short>(frame.size());
        box_->OnServerMessage(frame.data(), &n, 0);
        // The quote is polled for up to 4 s, 2000 rounds of 2 ms, because it need not be in place
        // when OnServerMessage() returns. The VWAP stands near the end of the record and serves as
        // the sign that it was read.
        for (int i = 0; i < 2000 && box_->QuoteForOrders().vwap != 10.05; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_DOUBLE_EQ(box_->QuoteForOrders().vwap, 10.05);
        // The record refills the route list on the user-interface thread.
        for (int i = 0; i < 2000 && box_->m_RouteCombo.GetCount() == 0; ++i) {
            // The refill is work queued for this thread, so sleeping alone would never let it
            // happen.
            loop_.PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(box_->m_RouteCombo.GetCount(), 0);
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        // Level II: two bids, one ask; ARCA and INET tie on size at the best bid, the higher row wins.
        box_->m_BidList.UpdateMarketMaker("ARCA", "9.9000", "500", 'B');
        box_->m_BidList.UpdateMarketMaker("INET", "9.9000", "500", 'B');
        box_->m_BidList.UpdateMarketMaker("GSCO", "9.8000", "900", 'B');
        box_->m_AskList.UpdateMarketMaker("MASH", "10.0000", "200", 'S');
        // Empties the queue of whatever the setup sent, so a test finds just the frames of its own
        // calls.
        DrainMain();
    }

    void TearDown() override {
        pf::SetClockSource(nullptr);
        // The global pointer is cleared first, but the engine object itself is released after
        // BoxTest::TearDown(), so it still exists while the base fixture takes its part down.
        g_TradeEngine = nullptr;
        g_HotkeyScriptSite.SetItem(nullptr);
        BoxTest::TearDown();
        engine_.reset();
        ResetSessionState();
        g_ConfirmOrders.store(0);
    }

    // A working day limit buy of 100 USMSFT on ARCA, order 77, for the cancels to reach.
    void WorkingBuy77(double price) {
        COrderTicket w;
        w.SetOrderKind('S');
        w.SetSymbol("USMSFT");
        w.SetSide('B');
        w.SetTradeType('C');
        w.SetQuantity(100);
        w.SetUnfilledQty(100);
        w.SetPrice(price);
        w.SetTradeCondition("LMT");
        w.SetRoute("ARCA");
        w.SetTIFType('D');
        w.SetSendTime("01-05-2026 09:00:00");
        w.SetStatus('S');
        w.SetOrderId("77");
        engine_->GetWorkingOrders()->AddFront(w, "77");
    }

    // Runs `script` as the store does: reset, box, live flag, the site and the named item.
    bool Run(const std::string& script, bool live = true, IScriptBox* box = nullptr, bool reset = true) {
        // Reset() also drops the box, so SetBox() has to come after it. Without the reset the
        // order settings of the previous run stay in force. A null box argument means box_, not a
        // run without a box.
        if (reset) obj_.Reset();
        obj_.SetBox(box != nullptr ? box : box_);
        obj_.SetLive(live);
        // A new engine for each run, so no global of an earlier script is left. It stays in the
        // member afterwards because the tests read results from it with GetGlobal().
        engine = std::make_unique<pf::script::Engine>();
        pf::script::Limits limits;
        limits.maxSteps = 100000;
        limits.maxTime = std::chrono::seconds(5);
        engine->SetLimits(limits);
        engine->SetSite(&g_HotkeyScriptSite);
        g_HotkeyScriptSite.SetItem(&obj_);
        engine->AddNamedItem(CScriptImplObj::kItemName, obj_.GetHostObject());
        return engine->Execute(script);
    }
    // The value of `expr` after a run of "r = expr".
    pf::script::Value Eval(const std::string& expr, bool live = true, IScriptBox* box = nullptr) {
        EXPECT_TRUE(Run("r = " + expr, live, box)) << expr;
        return engine->GetGlobal("r");
    }

    static void AddPosition(CPositionList& list, const char* symbol, int qty, double avg, double bid, double ask,
                            double last, char type = 'C') {
        CPositionTranche tr;
        tr.price = avg;
        tr.quantity = qty;
        tr.kind = 'S';
        tr.tradeType = type;
        tr.SetOpenClose("OP");
        // The quantity is read before the tranche goes in and set outright afterwards, so it grows
        // by qty whatever AddTranche() does to it: 200 and then 100 for one symbol give 300. The
        // average price is not weighted; the latest call's value replaces it.
        const int before = list.GetQuantity(symbol);
        list.AddTranche(tr, symbol);
        list.SetQuantity(symbol, before + qty);
        list.SetAveragePrice(symbol, avg);
        list.SetBid(symbol, bid);
        list.SetAsk(symbol, ask);
        list.SetLastPrice(symbol, last);
    }

    pf::ManualClock clock_;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<pf::script::Engine> engine;
    CScriptImplObj obj_;
    CStockBox* box_ = nullptr;
    std::deque<pf::INT_PTR> answers_;
    std::vector<std::string> boxes_;
    // Matches boxes_ index for index until a test clears boxes_ alone.
    std::vector<unsigned> boxFlags_;
    int dialogs_ = 0;
    std::function<void(pf::Dialog&)> drive_;
};

TEST_F(ScriptObjectTest, GettersReadTheBoxAndGiveNeutralValuesWithoutOne) {
    AddPosition(*engine_->GetStockCashLongs(), "USMSFT", 400, 9.0, 9.9, 10.0, 10.0);
    using VT = pf::script::VarType;
    // The type is checked for the run with a box, the text for both. Rows count from 1, so with
    // three bids GetBid(0) and GetBid(4) give 0. The call for most shares looks at the best price
    // first: GSCO's 900 at 9.8 lose to the 500 at 9.9. IsECN() is the one getter here whose
    // neutral value is True.
    struct Case {
        const char* expr;
        VT type;
        const char* withBox;   // live run for a box
        const char* noBox;
    } cases[] = {
        {"HotkeyScriptObject.High", VT::Double, "10.5", "0"},
        {"HotkeyScriptObject.Low", VT::Double, "9.8", "0"},
        {"HotkeyScriptObject.Open", VT::Double, "10", "0"},
        {"HotkeyScriptObject.PreClose", VT::Double, "10.1", "0"},
        {"HotkeyScriptObject.BestBid", VT::Double, "9.9", "0"},
        {"HotkeyScriptObject.BestAsk", VT::Double, "10", "0"},
        {"HotkeyScriptObject.BidSize", VT::Double, "5", "0"},
        {"HotkeyScriptObject.AskSize", VT::Double, "7", "0"},
        {"HotkeyScriptObject.Volume", VT::Double, "120000", "0"},
        {"HotkeyScriptObject.Exchange", VT::Integer, "81", "0"},       // 'Q'
        {"HotkeyScriptObject.HardToBorrow", VT::Integer, "84", "0"},   // 'T'
        {"HotkeyScriptObject.Last", VT::Double, "10", "0"},
        {"HotkeyScriptObject.VWap", VT::Double, "10.05", "0"},
        {"HotkeyScriptObject.Symbol", VT::String, "MSFT", ""},
        {"HotkeyScriptObject.LongPosition", VT::Long, "400", "0"},
        {"HotkeyScriptObject.ShortPosition", VT::Long, "0", "0"},
        {"HotkeyScriptObject.CheckRoute(\"INET\")", VT::Boolean, "True", "False"},
        {"HotkeyScriptObject.CheckRoute(\"ZZZZ\")", VT::Boolean, "False", "False"},
        {"HotkeyScriptObject.GetBidMMID(1)", VT::String, "ARCA", ""},
        {"HotkeyScriptObject.GetBid(3)", VT::Double, "9.8", "0"},
        {"HotkeyScriptObject.GetBidVol(3)", VT::Long, "900", "0"},
        {"HotkeyScriptObject.GetBidMMID(0)", VT::String, "", ""},
        {"HotkeyScriptObject.GetBid(0)", VT::Double, "0", "0"},
        {"HotkeyScriptObject.GetBid(4)", VT::Double, "0", "0"},
        {"HotkeyScriptObject.GetBidVol(-1)", VT::Long, "0", "0"},
        {"HotkeyScriptObject.GetAskMMID(1)", VT::String, "MASH", ""},
        {"HotkeyScriptObject.GetAsk(1)", VT::Double, "10", "0"},
        {"HotkeyScriptObject.GetAskVol(1)", VT::Long, "200", "0"},
        {"HotkeyScriptObject.GetAskMMID(2)", VT::String, "", ""},
        {"HotkeyScriptObject.GetBidCount", VT::Integer, "3", "0"},
        {"HotkeyScriptObject.GetAskCount()", VT::Integer, "1", "0"},
        {"HotkeyScriptObject.GetBidRouteWithMostShares", VT::String, "ARCA", ""},
        {"HotkeyScriptObject.GetBidVolWithMostShares", VT::Long, "500", "0"},
        {"HotkeyScriptObject.IsECN(\"ARCA\")", VT::Boolean, "True", "True"},
        {"HotkeyScriptObject.IsECN(\"GSCO\")", VT::Boolean, "False", "True"},
    };
    CScriptImplObj noBox;
    for (const Case& c : cases) {
        const pf::script::Value v = Eval(c.expr);
        EXPECT_EQ(v.Type(), c.type) << c.expr;
        EXPECT_EQ(v.ToUtf8(), c.withBox) << c.expr;
        // The reset takes the box away from the object the same engine still holds, so running the
        // expression again shows its neutral value.
        obj_.Reset();
        ASSERT_TRUE(engine->Execute("r = " + std::string(c.expr))) << c.expr;   // no box now
        EXPECT_EQ(engine->GetGlobal("r").ToUtf8(), c.noBox) << c.expr << " without a box";
    }
    // Position getters need a live run; the routes are the combo's items between spaces.
    EXPECT_EQ(Eval("HotkeyScriptObject.LongPosition", false).ToUtf8(), "0");
    const std::string routes = Eval("HotkeyScriptObject.Routes").ToUtf8();
    std::string want;
    // A space goes before each route and one after the last, so a search for " ARCA " cannot hit
    // part of a longer name. An empty list leaves a single space.
    for (int i = 0; i < box_->m_RouteCombo.GetCount(); ++i) want += " " + box_->m_RouteCombo.GetLBText(i);
    EXPECT_EQ(routes, want + " ");
    EXPECT_NE(routes.find(" ARCA "), std::string::npos);
    obj_.Reset();
    ASSERT_TRUE(engine->Execute("r = HotkeyScriptObject.Routes"));
    EXPECT_EQ(engine->GetGlobal("r").ToUtf8(), " ");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptObjectTest, OrderMethodsSendThroughTheBox) {
    const std::string o = "HotkeyScriptObject.";
    // The quotes are bid 9.9, ask 10 and last 10. The ask plus 2 percent gives 10.2000. The bid
    // less 0.05 gives 9.8500; the price type X and the frequencies 0 and -1 that come later leave
    // the valid settings in place, so two orders go. In the fourth case the quantity changes to 50
    // between two calls, and the second order keeps the condition, route and duration of the
    // first.
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> orders;
    } cases[] = {
        {"percent over the ask, once",
         o + "SetQty 200\n" + o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"ARCA\"\n" + o + "SetTIFType \"DAY\"\n" +
             o + "SetPriceType \"ask\"\n" + o + "SetPricePercent 2\nr = " + o + "StockBuy",
         {"S USMSFT 10.2000 200 B D M  LMT ARCA"}},
        {"bid less an amount, sold twice; a frequency of 0 changes nothing",
         o + "SetQty 100\n" + o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"INET\"\n" + o + "SetTIFType \"D\"\n" +
             o + "SetFrequency 2\n" + o + "SetFrequency 0\n" + o + "SetFrequency -1\n" + o + "SetPriceType \"b\"\n" + o +
             "SetPriceType \"X\"\n" + o + "SetPriceIncrement -0.05\nr = " + o + "StockSell",
         {"S USMSFT 9.8500 100 S D M  LMT INET", "S USMSFT 9.8500 100 S D M  LMT INET"}},
        {"quantity 0 takes the document's default; short",
         o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"ARCA\"\n" + o + "SetTIFType \"D\"\n" + o +
             "SetMMID \"ARCA\"\nr = " + o + "StockShort",
         {"S USMSFT 10.0000 300 S D S ARCA LMT ARCA"}},
        {"the order persists between calls of one run",
         o + "SetQty 100\n" + o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"ARCA\"\n" + o + "SetTIFType \"D\"\n" +
             o + "StockBuy\n" + o + "SetQty 50\nr = " + o + "StockBuy()",
         {"S USMSFT 10.0000 100 B D M  LMT ARCA", "S USMSFT 10.0000 50 B D M  LMT ARCA"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.script)) << c.name;
        const auto frames = DrainMain();
        EXPECT_EQ(OrderSummaries(frames), c.orders) << c.name;
        ASSERT_FALSE(frames.empty()) << c.name;
        // The script gets one value back even when a frequency of 2 sends two orders: the
        // reference in field 18 of the last frame.
        EXPECT_EQ(engine->GetGlobal("r").ToUtf8(), FrameFields(frames.back())[18]) << c.name << ": the last reference";
        EXPECT_STREQ(obj_.GetRequest().order.GetOrigin(), "VB Script & Hotkey") << c.name;
    }
    // A market order is priced at the last trade before the box prices it.
    ASSERT_TRUE(Run(o + "SetQty 100\n" + o + "SetTradeCondition \"MKT\"\n" + o + "SetRoute \"ARCA\"\n" + o +
                    "SetTIFType \"D\"\n" + o + "StockBuy"));
    EXPECT_EQ(DrainMain().size(), 1u);
    EXPECT_DOUBLE_EQ(obj_.GetRequest().order.GetPrice(), 10.0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptObjectTest, OrderMethodResultsForTheDialogAndTheConfirmation) {
    const std::string setup =
        "HotkeyScriptObject.SetQty 100\nHotkeyScriptObject.SetTradeCondition \"LMT\"\n"
        "HotkeyScriptObject.SetRoute \"ARCA\"\nHotkeyScriptObject.SetTIFType \"D\"\n";
    // Load window: cancelled gives -1 and sends nothing; OK sends what the dialog holds.
    ASSERT_TRUE(Run(setup + "HotkeyScriptObject.SetLoadWindow True\nr = HotkeyScriptObject.StockBuy"));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(engine->GetGlobal("r").ToUtf8(), "-1");
    EXPECT_TRUE(DrainMain().empty());
    // The first run had no drive_, so the responder cancelled the dialog. This one types 700 and
    // presses OK, and the order must carry the dialog's quantity, not the 100 of the script.
    drive_ = [](pf::Dialog& d) {
        d.SetDlgItemText(IDC_QO_QUANTITY, "700");
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_TRUE(Run(setup + "HotkeyScriptObject.SetLoadWindow True\nr = HotkeyScriptObject.StockBuy"));
    EXPECT_EQ(dialogs_, 2);
    EXPECT_EQ(OrderSummaries(DrainMain()), std::vector<std::string>{"S USMSFT 10.0000 700 B D M  LMT ARCA"});
    EXPECT_GT(engine->GetGlobal("r").ToInt32(), 0);
    // A declined confirmation: 0.
    g_ConfirmOrders.store(1);
    answers_ = {pf::IDNO};
    ASSERT_TRUE(Run(setup + "r = HotkeyScriptObject.StockBuy"));
    EXPECT_EQ(engine->GetGlobal("r").ToUtf8(), "0");
    EXPECT_TRUE(DrainMain().empty());
}

TEST_F(ScriptObjectTest, CancelAndExitMethodsCallTheBoxOnlyWhenLive) {
    WorkingBuy77(10);
    AddPosition(*engine_->GetStockCashLongs(), "USAAA", 200, 10.0, 10.4, 10.5, 10.45);
    const std::string script =
        "HotkeyScriptObject.SetTradeCondition \"LMT\"\nHotkeyScriptObject.SetRoute \"ARCA\"\n"
        "HotkeyScriptObject.SetTIFType \"D\"\nc = HotkeyScriptObject.CancelOrdersForActiveStockBox\n"
        "s = HotkeyScriptObject.SellAllLongs\n";
    ASSERT_TRUE(Run(script, false));
    EXPECT_TRUE(DrainMain().empty()) << "trial run";
    EXPECT_EQ(engine->GetGlobal("c").ToUtf8(), "False");
    ASSERT_TRUE(Run(script, true));
    // The frames follow the order of the script, the cancel before the sale. The script sets no
    // quantity or price: the 200 shares come from the position and 10.4500 is its last price,
    // between the bid of 10.4 and the ask of 10.5.
    const auto frames = DrainMain();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NE(frames[0].find("77"), std::string::npos) << "the cancel of order 77: " << frames[0];
    EXPECT_EQ(OrderSummary(frames[1]), "S USAAA 10.4500 200 S D M  LMT ARCA");
    EXPECT_EQ(engine->GetGlobal("c").ToUtf8(), "True");
    EXPECT_EQ(engine->GetGlobal("s").ToUtf8(), "True");
    EXPECT_EQ(obj_.GetRequest().order.GetSide(), 'S');
    EXPECT_STREQ(obj_.GetRequest().order.GetOrigin(), "VB Script & Hotkey");
}

TEST_F(ScriptObjectTest, TrialRunSendsNothingAndShowsOnlyHelpAbout) {
    const std::string script =
        "HotkeyScriptObject.SetQty 100\nHotkeyScriptObject.SetTradeCondition \"LMT\"\n"
        "b = HotkeyScriptObject.StockBuy\nHotkeyScriptObject.MsgBox \"hello\"\nMsgBox \"built-in\"\n"
        "x = HotkeyScriptObject.CancelAllOrders\ny = HotkeyScriptObject.ExitAllPositions\n"
        "HotkeyScriptObject.HelpAbout\n";
    ASSERT_TRUE(Run(script, false));
    EXPECT_TRUE(DrainMain().empty());
    // Comparing the whole list proves both message boxes of the script were held back, the
    // object's own and the language's, while HelpAbout came through.
    EXPECT_EQ(boxes_, std::vector<std::string>{"This is 'Hotkey Script Engine'!"});
    EXPECT_NE(boxFlags_[0] & pf::MB_SETFOREGROUND, 0u);
    EXPECT_EQ(engine->GetGlobal("b").ToUtf8(), "0");
    // The same object live: its MsgBox and the language's both show.
    boxes_.clear();
    ASSERT_TRUE(Run("HotkeyScriptObject.MsgBox \"hello\"\nMsgBox \"built-in\"", true));
    EXPECT_EQ(boxes_, (std::vector<std::string>{"hello", "built-in"}));
}

// The script object's order calls against every refusal of the order gate: the box says why,
// nothing is queued, no order or cancel version stays behind, and nothing goes once the
// connection and the log-in data are back. With the gate open each call sends.
TEST_F(ScriptObjectTest, OrderCallsAreRefusedByEveryGateConditionAndNothingGoesLater) {
    const std::string o = "HotkeyScriptObject.";
    const std::string order = o + "SetQty 100\n" + o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"ARCA\"\n" + o +
                              "SetTIFType \"D\"\n" + o + "SetPriceType \"last\"\n";
    struct Call {
        const char* name;
        // True for calls that price an order. The cancels have no price, so their entries get a
        // null function and the price rule has nothing to change for them.
        bool priced;
    } calls[] = {
        {"StockBuy", true},          {"StockSell", true},        {"StockShort", true},
        {"SellAllLongs", true},      {"BuyAllShorts", true},     {"ExitAllPositions", true},
        {"ExitAllPPositions", true}, {"ExitAllNPositions", true}, {"CancelLastOrder", false},
        {"CancelFirstOrder", false}, {"CancelAllOrders", false}, {"CancelOrdersForActiveStockBox", false},
    };
    // The price rule's cells take every price below 0.
    bool belowZero = false;
    test_support::GateTable table;
    // The entries run later, inside RunGateTable(). The flag and the script texts are captured by
    // reference and must outlive that call, while the name is copied into its entry.
    for (const Call& c : calls)
        table.entries.push_back({c.name,
                                 [this, &belowZero, &order, &o, name = std::string(c.name)] {
                                     ASSERT_TRUE(Run(order + (belowZero ? o + "SetPriceIncrement -50\n" : "") + "r = " +
                                                     o + name));
                                 },
                                 c.priced ? std::function<void()>([&belowZero] { belowZero = true; }) : nullptr});
    // Builds the same starting point again: order flag, hotkey gates, empty status line and boxes,
    // fresh positions and one working order. The queue is emptied last, so nothing from the
    // preparation is taken for the result of a call.
    table.arrange = [this, &belowZero] {
        belowZero = false;
        g_HotkeysEnabled.store(1);
        box_->m_nHotkeyGate = 1;
        box_->m_StatusEdit.SetWindowText("");
        boxes_.clear();
        engine_->ResetWorkingOrders();
        // AddPosition() adds to what is there, so without the removal USWIN would grow from 200 to
        // 400 shares at the next arrangement.
        for (auto list : {engine_->GetStockCashLongs(), engine_->GetStockShorts()})
            for (const char* s : {"USWIN", "USLOSS", "USSHORT"}) list->RemovePosition(s);
        // A long above its cost, a long below its cost and a short give the different exit calls
        // something to act on, which the open gate needs to show that each one sends.
        AddPosition(*engine_->GetStockCashLongs(), "USWIN", 200, 10.0, 10.4, 10.5, 10.45);
        AddPosition(*engine_->GetStockCashLongs(), "USLOSS", 100, 20.0, 18.9, 19.0, 18.95);
        AddPosition(*engine_->GetStockShorts(), "USSHORT", 100, 20.0, 18.9, 19.0, 18.95, 'S');
        WorkingBuy77(9);
        test_support::TakeQueuedOrders();
    };
    table.said = [this] { return test_support::LineAndBoxes(box_->m_StatusEdit.GetWindowText(), boxes_); };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.sendsWhenOpen = test_support::AllSend;
    test_support::RunGateTable(table);
}

// The gate closes while a script cancel's confirmation is open (the connection lost, the log-in
// data asked for again, a server lock, the queue filled): the status line says why, the order
// keeps its version, and nothing goes once the connection and the log-in data are back.
TEST_F(ScriptObjectTest, ACancelRefusedAfterItsConfirmationSaysWhy) {
    const std::string o = "HotkeyScriptObject.";
    const std::string order = o + "SetQty 100\n" + o + "SetTradeCondition \"LMT\"\n" + o + "SetRoute \"ARCA\"\n" + o +
                              "SetTIFType \"D\"\n";
    g_ConfirmOrders.store(1);
    g_HotkeysEnabled.store(1);
    // The fixture's responder would simply answer the confirmation, so it is released before the
    // helper that closes the gate during the question takes its place.
    responder_.reset();
    test_support::GateClosingConfirmations confirmations(boxes_);
    test_support::GateTable table;
    for (const char* call : {"CancelLastOrder", "CancelFirstOrder", "CancelAllOrders", "CancelOrdersForActiveStockBox"})
        table.entries.push_back({call, [this, &order, &o, call] { ASSERT_TRUE(Run(order + "r = " + o + call)); }, nullptr});
    table.arrange = [this] {
        box_->m_nHotkeyGate = 1;
        box_->m_StatusEdit.SetWindowText("");
        engine_->ResetWorkingOrders();
        WorkingBuy77(9);
        test_support::TakeQueuedOrders();
    };
    // Reads the status line alone: boxes_ may hold the text of the confirmation, which is no
    // reason for a refusal.
    table.said = [this] { return box_->m_StatusEdit.GetWindowText(); };
    table.pump = [this] { loop_.PumpPending(); };
    table.whileAsked = confirmations.Hook();
    // Gives back a check to be run later. A count of 1 means order 77 still has its single
    // version; a cancel version left behind would make it 2.
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this] { EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("77")->Count(), 1); };
    };
    test_support::RunGateTable(table);
}

}  // namespace
}  // namespace boxtest
