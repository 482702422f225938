// The ladder as an order pad: what each click, right click, drag and button sends (the frames
// queued for the main server) or refuses (the box shown), the open-orders choices, the SNET
// wait, cancel-and-cover and the trailing order's typed prices.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "net/FieldHelpers.h"
#include "ordertools/LimitValueDlg.h"
#include "ordertools/OpenOrdersDlg.h"
#include "ordertools/TrailingOrderDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/AccountRecord.h"
#include "trading/CancelReplace.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

using test_support::DrainMainQueue;

const std::string kSym = "USZBZ6";

// Puts the start and end characters around a message body, as the frames in these tests carry
// them.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Commas go between fields, not after the last. Empty fields still produce their comma, so a field
// keeps its index when its neighbours are blank.
std::string Join(const std::vector<std::string>& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
    return s;
}

// A product record: exchange code, price format, last, tick, bid, ask, maintenance margin.
std::string Product(char exchange, char format, const std::string& last, const std::string& tick,
                    const std::string& bid, const std::string& ask, const std::string& maintenance = "1500") {
    // Fields that are not set stay empty strings and hold their place, so the margin is still
    // field 15 and the tick still field 17. An empty tick is passed through as an empty field.
    std::vector<std::string> f(26);
    f[0] = kSym;
    // Three letters in one field: exchange, price format and "F". The CBOT record reads "OcF" and
    // the CME record "C2F".
    f[1] = std::string(1, exchange) + format + "F";
    f[6] = last;
    f[7] = bid;
    f[8] = ask;
    f[15] = maintenance;
    f[16] = "2000";
    f[17] = tick;
    f[19] = "31.25";
    f[20] = "Dec 2026 T-Bond";
    f[25] = "TUSD";
    // The leading 6 is joined straight to the symbol without a comma, so the symbol remains field
    // 0 of the record.
    return F("6" + Join(f) + "\x04");
}

// The inverse of Join for reading frames. The start character stays on the first field, so the
// kind of a new order is compared with \x01 followed by F, and the end character stays on the
// last. Empty fields are kept, which the indices below depend on.
std::vector<std::string> Split(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Fields of a new-order frame.
enum Field { kKind = 0, kSymbol = 1, kPrice = 4, kQty = 5, kSide = 6, kTif = 7, kCondition = 11, kRoute = 12,
             // The stop field changes meaning with the condition: it holds the limit of a stop
             // limit and the trail of a trailing order, and is 0 for the other orders here. A
             // replace frame has one more field in front, so the drag test reads it at 1 + index.
             kStop = 14, kRight = 17 };

constexpr pf::UINT kMainTitle = 31981;
constexpr pf::UINT kTemplateId = 31982;

// Places the ladder in a nested splitter: a form on top, and below it the depth pane on the left
// with another form on the right. The forms just fill the remaining cells.
class LadderFrame : public pf::MDIChildWnd {
public:
    pf::SplitterWnd outer, inner;
    bool OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* ctx) override {
        // The chain stops at the first failure and reports it. The order matters: the outer
        // splitter must exist before the inner one can be created as its child, with the id of the
        // lower cell so that it fills that cell.
        return outer.CreateStatic(this, 2, 1) &&
               outer.CreateView(0, 0, [] { return new CFormViewUpdateWnd; }, pf::SIZE{600, 60}, ctx) &&
               inner.CreateStatic(&outer, 1, 2, pf::WS_CHILD | pf::WS_VISIBLE, outer.IdFromRowCol(1, 0)) &&
               inner.CreateView(0, 0, [] { return new CFuturesDepth; }, pf::SIZE{400, 500}, ctx) &&
               inner.CreateView(0, 1, [] { return new CFormViewUpdateWnd; }, pf::SIZE{100, 500}, ctx);
    }
};

class LadderDoc : public pf::Document {};

// The tests' clock, in seconds. Tests that depend on an order's age set it, and the pane reads it
// through orderClock.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }
// Counts in the same calendar as the send time "12-15-2026 10:00:00" that Working writes.
// Seconds(2026, 12, 15, 10, 0, 6) is thus exactly six seconds after such an order was sent.
int64_t Seconds(int y, int mo, int d, int h, int mi, int s) {
    return pf::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

class LadderOrdersTest : public test_support::DataWindowTest {
public:   // the tables' setups reach the fixture
    LadderOrdersTest() : DataWindowTest(kMainTitle, "LadderOrdersTest") {}
    void RegisterKinds() override {
        // The string is registered once per process, while the document template is added again
        // for every test's application object.
        static bool once = false;
        if (!once) {
            const pf::StringEntry s[] = {{kTemplateId, "\nLadderOrders\nLadderOrders\n\n\nLadderOrders.Document\nLadderOrders"}};
            pf::RegisterStrings(s);
            once = true;
        }
        app_->AddDocTemplate(std::make_unique<pf::MultiDocTemplate>(
            kTemplateId, [] { return std::make_unique<LadderDoc>(); }, [] { return new LadderFrame; },
            pf::ViewFactory{}));
    }
    void SetUp() override {
        // The base class comes first because the rest of the set-up uses the application it
        // prepares.
        DataWindowTest::SetUp();
        engine_ = std::make_unique<CTradeEngine>();
        // A borrowed pointer; engine_ owns the object. TearDown clears the global before it
        // deletes the engine.
        g_TradeEngine = engine_.get();
        engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'S'; });
        // The list is fetched on each call and not stored, so the hook still finds the right one
        // after ResetWorkingOrders. The lambda holds this fixture, which is why TearDown takes the
        // hooks out again.
        SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return g_ConfirmOrders.load() == 1; }});
        // Puts the log-in, connection and lock flags into the state in which orders go out. A test
        // then changes the one condition it is about and can blame the refusal on it.
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"CME", "CBOT", "SNET"});
        savedClock_ = CFuturesDepth::orderClock;
        CFuturesDepth::orderClock = TestClock;
        // Stands in for the user. Message boxes are recorded by their text, and Yes/No boxes get
        // answer_ while others get OK. Dialogs are counted and passed to onDialog_, or cancelled
        // when a test has set none, so an unexpected dialog cannot block the run.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                shown_.push_back(r.text);
                return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? answer_ : pf::IDOK;
            }
            ++dialogs_;
            return onDialog_ ? onDialog_(r) : pf::IDCANCEL;
        });

        pf::Document* doc = app_->GetDocManager()->OnFileNew();
        ASSERT_NE(doc, nullptr);
        for (pf::View* v : doc->GetViews())
            if (auto* p = dynamic_cast<CFuturesDepth*>(v)) pane_ = p;
        ASSERT_NE(pane_, nullptr);
        // The clicks and drops are computed from cell rectangles, so the frame gets a real size
        // before any test asks for one.
        pane_->GetParentFrame()->MoveWindow(0, 0, 700, 800);
        pane_->ResetForSymbol(kSym);
        // The pane keeps the address of the map. Tests therefore empty map_ with Clear, and it has
        // to outlive the pane.
        pane_->SetWorkingOrders(&map_);
        pane_->SetOrderEntryEnabled(1);
        pane_->orderQuantity = 2;
        Cbot();
        // Discards what the set-up itself queued, so a test's first Sent holds its own frames.
        DrainMainQueue();
    }
    void TearDown() override {
        // The order matters. The responder refers to this fixture and goes first. The base class
        // then closes the windows while the map and the engine still exist, because the pane
        // points at the map. The global engine pointer is cleared before its object is deleted.
        responder_.reset();
        pane_ = nullptr;
        DataWindowTest::TearDown();
        map_.Clear();
        SetCancelReplaceHooks({});
        CFuturesDepth::orderClock = savedClock_;
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
    }

    // 32nds quoted 100 (bid 99 31, ask 100 01) on CBOT; the same in quarters on CME.
    void Cbot(const std::string& maintenance = "1500") {
        // The reset drops what the previous record or test row left in the pane. The new record
        // gives 9931 as 99 + 31/32 = 99.96875 for the bid and 10001 as 100.03125 for the ask, one
        // 32nd either side of 100.
        pane_->ResetForSymbol(kSym);
        pane_->ApplyMessage(Product('O', 'c', "10000", "", "9931", "10001", maintenance));
    }
    void Cme() {
        pane_->ResetForSymbol(kSym);
        // Same shape with decimal prices: a tick of 0.25 and a bid and ask one tick either side of
        // 100.
        pane_->ApplyMessage(Product('C', '2', "100", "0.25", "99.75", "100.25"));
    }

    int RowOf(double price) { return pane_->RowOfPrice(price); }
    // Aims at the middle of the cell, away from its borders. A cell without a rectangle is
    // reported as a failure, and the test goes on with an empty one.
    pf::POINT CellPoint(int row, int col) {
        pf::RECT r{};
        EXPECT_TRUE(pane_->Ladder().GetSubItemRect(row, col, pf::LVIR_BOUNDS, &r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(double price, int col, bool right = false) {
        // The handler is called directly with a hand-made notification. The point is in the
        // ladder's own coordinates, and the handler has to find the row and column from it.
        pf::NMITEMACTIVATE n;
        n.ptAction = CellPoint(RowOf(price), col);
        pf::LRESULT res = 0;
        if (right) pane_->OnLadderRClick(&n.hdr, &res);
        else pane_->OnLadderClick(&n.hdr, &res);
    }
    // Drags the cell at (fromPrice, col) and drops it on the cell at (toRow, toCol).
    void Drag(double fromPrice, int col, int toRow, int toCol) {
        pf::NMLISTVIEW n;
        n.ptAction = CellPoint(RowOf(fromPrice), col);
        pf::LRESULT res = 0;
        pane_->OnLadderBeginDrag(&n.hdr, &res);
        // A cell with nothing to drag starts no drag, so no button release is sent. Tests can thus
        // call Drag on such a cell and look at the state afterwards.
        if (pane_->dragging != 1) return;
        pf::POINT p = CellPoint(toRow, toCol);
        // The drop is handled by the pane, so the point goes from the ladder's coordinates to the
        // screen and from there to the pane's. Without the conversion the drop would be off by the
        // ladder's position in the pane.
        pane_->Ladder().ClientToScreen(&p);
        pane_->ScreenToClient(&p);
        pane_->OnLButtonUp(0, p);
    }
    template <class D>
    void Answer(std::function<void(D&)> fill) {
        // Fills the dialog's members directly and closes it with OK. A dialog of another type than
        // the test expects is cancelled, so the order fails to go out and the test notices. The
        // answer stays in force until it is replaced.
        onDialog_ = [fill](pf::ModalRequest& r) -> pf::INT_PTR {
            D* d = dynamic_cast<D*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            fill(*d);
            return pf::IDOK;
        };
    }
    // A working order of the symbol, in the engine's list and the ladder's map.
    COrderTicket Working(const std::string& id, char side, double price, const char* condition,
                         const char* route = "CBOT", int unfilled = 2) {
        COrderTicket t;
        t.SetOrderKind('F');
        t.SetSymbol(kSym);
        t.SetOrderId(id);
        t.SetSide(side);
        t.SetPrice(price);
        t.SetEntryPrice(price);
        t.SetQuantity(unfilled);
        t.SetUnfilledQty(unfilled);
        t.SetTradeCondition(condition);
        t.SetRoute(route);
        t.SetTIFType('D');
        t.SetTradeType('M');
        t.SetAccount("ACC1");
        t.SetUserName("trader1");
        t.SetStatus('S');
        t.SetSendTime("12-15-2026 10:00:00");
        // The order has to be in both places: the map tells the ladder what to show and cancel,
        // while the engine's list holds the versions that a cancel or replace adds to. The
        // returned ticket is a copy, so changing it touches neither.
        engine_->GetWorkingOrders()->AddFront(t, id);
        map_.OnOrderUpdate(t, 'P');
        return t;
    }
    // Order, cancel and replace frames queued since the last call.
    std::vector<std::string> Sent() {
        // Takes everything off the queue and keeps frames whose kind is F, C or L. Frames of other
        // kinds are discarded, not left for the next call. The length is checked before the second
        // character is read.
        std::vector<std::string> out;
        for (auto& f : DrainMainQueue())
            if (f.size() > 1 && (f[1] == 'F' || f[1] == 'C' || f[1] == 'L')) out.push_back(f);
        return out;
    }
    std::string Box(uint32_t id) { return pf::LoadString(id); }

    int64_t (*savedClock_)() = nullptr;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> shown_;
    // Yes by default, so a test that expects a refusal from the user has to set No.
    pf::INT_PTR answer_ = pf::IDYES;
    int dialogs_ = 0;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    CWorkingOrderMap map_;
    CFuturesDepth* pane_ = nullptr;
};

// ---------------------------------------------------------------- gestures

TEST_F(LadderOrdersTest, EachGestureSendsItsOrderOrItsRefusal) {
    // One 32nd, 0.03125, the ladder's step for the CBOT record.
    const double tick = 1.0 / 32;
    // One row is one click. An empty side means that no order may go; an empty box as well means
    // that nothing may happen at all.
    struct Case {
        const char* name;
        std::function<void(LadderOrdersTest&)> setup;
        double price;
        int col;
        bool right;
        // Expected: either a frame with side, condition, price and stop, or a box.
        std::string side, condition;
        double sentPrice, stop;
        std::string box;
    };
    // Columns 2 and 7 place buy and sell limits. Columns 3 and 6 place stop limits on a left click
    // and plain stops on a right click. A buy stop may sit at the bid, 99.96875, but not a tick
    // lower at 99.9375. The boxes show four decimals, with exact halves going to the even digit:
    // 99.96875 as 99.9688 and 100.03125 as 100.0312.
    const std::vector<Case> cases = {
        {"buy limit", nullptr, 99.75, 2, false, "B", "LMT", 99.75, 0, ""},
        {"sell limit", nullptr, 100.25, 7, false, "S", "LMT", 100.25, 0, ""},
        {"buy stop limit", [](LadderOrdersTest& t) { t.Answer<CLimitValueDlg>([](CLimitValueDlg& d) { d.m_value = 101; }); },
         100.25, 3, false, "B", "STL", 100.25, 101, ""},
        {"sell stop limit", [](LadderOrdersTest& t) { t.Answer<CLimitValueDlg>([](CLimitValueDlg& d) { d.m_value = 99; }); },
         99.75, 6, false, "S", "STL", 99.75, 99, ""},
        {"buy stop limit whose limit is its stop",
         [](LadderOrdersTest& t) { t.Answer<CLimitValueDlg>([](CLimitValueDlg& d) { d.m_value = 100.25; }); }, 100.25, 3,
         false, "", "", 0, 0, pf::LoadString(IDS_BUY_STOP_LIMIT_ORDER)},
        {"sell stop limit above its stop",
         [](LadderOrdersTest& t) { t.Answer<CLimitValueDlg>([](CLimitValueDlg& d) { d.m_value = 100; }); }, 99.75, 6,
         false, "", "", 0, 0, pf::LoadString(IDS_SELL_STOP_LIMIT_ORDER)},
        {"stop limit without a limit",
         [](LadderOrdersTest& t) { t.Answer<CLimitValueDlg>([](CLimitValueDlg& d) { d.m_value = 0; }); }, 99.75, 6,
         false, "", "", 0, 0, pf::LoadString(IDS_PRICE_ZERO)},
        {"buy stop at the bid", nullptr, 100 - tick, 3, true, "B", "STP", 100 - tick, 0, ""},
        {"sell stop at the ask", nullptr, 100 + tick, 6, true, "S", "STP", 100 + tick, 0, ""},
        {"buy stop a tick below the bid", nullptr, 100 - 2 * tick, 3, true, "", "", 0, 0,
         "買いストップオーダー価格は現在のマーケット価格以上の必要があります\n現在のストップ値は 99.9375, best bidは 99.9688."},
        {"sell stop above the ask", nullptr, 100 + 2 * tick, 6, true, "", "", 0, 0,
         "売りストップオーダー価格は現在のマーケット価格以下の必要があります\n現在のストップ値は 100.0625, best ask は 100.0312."},
        {"stop on CME", [](LadderOrdersTest& t) { t.Cme(); }, 99.75, 3, true, "", "", 0, 0,
         "CMEではストップマーケットオーダーが利用できません."},
        {"no margins yet", [](LadderOrdersTest& t) { t.pane_->maintenanceMargin = 0; }, 99.75, 2, false, "", "", 0, 0,
         pf::LoadString(IDS_FUTURES_NO_MARGINS)},
        {"log-in data pending", [](LadderOrdersTest&) { g_LoginDataDone.store(0); }, 99.75, 2, false, "", "", 0, 0,
         pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"server lock", [](LadderOrdersTest&) { g_ServerLock.store(1); }, 99.75, 7, false, "", "", 0, 0, "サーバーロック"},
        {"route down", [](LadderOrdersTest&) { SetAvailableRoutes({"CME"}); }, 99.75, 3, true, "", "", 0, 0,
         "ルートが使えません。後ほど試してみてください"},
        {"no quantity", [](LadderOrdersTest& t) { t.pane_->orderQuantity = 0; }, 99.75, 2, false, "", "", 0, 0,
         "Quantity欄が０です、数量を入力してください"},
        {"the last and depth columns", nullptr, 99.75, 4, false, "", "", 0, 0, ""},
        {"a right click off the stop columns", nullptr, 99.75, 2, true, "", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the previous row changed: the record restores the margin and the
        // exchange, and the lines below restore quantity, flags, routes and answers. A new row
        // that alters something else must have it restored here too.
        Cbot();
        pane_->orderQuantity = 2;
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        SetAvailableRoutes({"CME", "CBOT", "SNET"});
        shown_.clear();
        onDialog_ = nullptr;
        // Runs after the defaults are back, so the row's own change is the one that counts.
        if (c.setup) c.setup(*this);
        Click(c.price, c.col, c.right);
        const std::vector<std::string> sent = Sent();
        if (c.side.empty()) {
            EXPECT_TRUE(sent.empty());
            // A row that names no box demands silence, so clicks on the idle columns must not even
            // explain themselves.
            if (c.box.empty()) EXPECT_TRUE(shown_.empty());
            else EXPECT_EQ(shown_, std::vector<std::string>{c.box});
            continue;
        }
        EXPECT_TRUE(shown_.empty()) << (shown_.empty() ? "" : shown_[0]);
        ASSERT_EQ(sent.size(), 1u);
        const auto f = Split(sent[0]);
        EXPECT_EQ(f[kKind], "\x01" "F");
        EXPECT_EQ(f[kSymbol], kSym);
        EXPECT_EQ(f[kSide], c.side);
        EXPECT_EQ(f[kCondition], c.condition);
        // The price travels as text and is compared as a number. The frame must carry 99.96875 in
        // full: rounded to the four decimals of the boxes, 99.9688, it would fail.
        EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), c.sentPrice);
        EXPECT_DOUBLE_EQ(std::stod(f[kStop]), c.stop);
        EXPECT_EQ(f[kQty], "2");
        EXPECT_EQ(f[kTif], "D");
        EXPECT_EQ(f[9], "M");   // the account's 'S' trades as margin
        EXPECT_EQ(f[kRoute], "CBOT");
    }
}

// The switch covers left clicks and drags. Right clicks in the stop columns and the buttons still
// send, so turning ladder entry off does not make the ladder read-only.
TEST_F(LadderOrdersTest, WithLadderEntryOffOnlyRightClicksAndButtonsTrade) {
    pane_->SetOrderEntryEnabled(0);
    Click(99.75, 2);
    // Gives the drag a limit order it could move; without one an empty queue would prove nothing
    // about the switch.
    Working("7", 'B', 99.75, "LMT");
    Drag(99.75, 1, RowOf(99.875), 1);
    EXPECT_TRUE(Sent().empty());
    Click(100.25, 3, true);   // a buy stop above the bid
    pane_->OnJoinBid();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Split(sent[0])[kCondition], "STP");
    EXPECT_EQ(Split(sent[1])[kCondition], "LMT");
    EXPECT_DOUBLE_EQ(std::stod(Split(sent[1])[kPrice]), 100 - 1.0 / 32);
}

TEST_F(LadderOrdersTest, ConfirmationNoSendsNothingAndLeavesNoWorkingOrder) {
    g_ConfirmOrders.store(1);
    answer_ = pf::IDNO;
    Click(99.75, 2);
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(shown_.size(), 1u);
    // Only the start of the question is compared, the heading and a blank line, because the
    // order's details follow it.
    EXPECT_EQ(shown_[0].rfind(Box(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n", 0), 0u);
    // Answering No must leave no trace in the engine either, or the ladder could show and try to
    // cancel an order the server has not seen.
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    answer_ = pf::IDYES;
    // The same click again with Yes sends one frame and lists one order, which shows that the
    // refusal left nothing that blocks a second try.
    Click(99.75, 2);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 1);
}

// ---------------------------------------------------------------- buttons

TEST_F(LadderOrdersTest, ButtonsSendMarketAndJoinOrders) {
    struct Case {
        std::function<void(CFuturesDepth&)> button;
        const char* side;
        const char* condition;
        double price;
    };
    // A market order still carries a price, the last one, 100. The join orders take the bid for a
    // buy, 99.96875, and the ask for a sell, 100.03125.
    const Case cases[] = {
        {[](CFuturesDepth& p) { p.OnMarketBuy(); }, "B", "MKT", 100},
        {[](CFuturesDepth& p) { p.OnMarketSell(); }, "S", "MKT", 100},
        {[](CFuturesDepth& p) { p.OnJoinBid(); }, "B", "LMT", 100 - 1.0 / 32},
        {[](CFuturesDepth& p) { p.OnJoinAsk(); }, "S", "LMT", 100 + 1.0 / 32},
    };
    for (const Case& c : cases) {
        c.button(*pane_);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << c.condition;
        const auto f = Split(sent[0]);
        EXPECT_EQ(f[kSide], c.side);
        EXPECT_EQ(f[kCondition], c.condition);
        EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), c.price);
    }
    // A contract that never traded has no market price to send.
    pane_->snapshot.last = 0;
    // The joined bid needs a price just as the market order needs a last one. With both at 0, the
    // two buttons show the same box and send nothing.
    pane_->snapshot.bid = 0;
    pane_->OnMarketBuy();
    pane_->OnJoinBid();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(shown_, (std::vector<std::string>{Box(IDS_PRICE_ZERO), Box(IDS_PRICE_ZERO)}));
}

TEST_F(LadderOrdersTest, TrailingOrdersReadPricesTypedAsShown) {
    struct Case {
        const char* name;
        int start;              // 1 last, 2 custom
        const char* custom;
        const char* trail;
        int dollar;
        double wantStart;       // 0: refused
        double wantTrail;
        char unit;
    };
    // Trails are read like prices in 32nds: "002" is 2/32 = 0.0625, "1" is 1/32 and "0 08" is 8/32
    // = 0.25. The dollar flag picks the unit sent, P for 1 and % for 0. A wanted start of 0 marks
    // a row that must be refused.
    const Case cases[] = {
        {"last price, one tick in points", 1, "", "002", 1, 100, 2.0 / 32, 'P'},
        {"custom start as shown", 2, "105 16", "0 08", 0, 105.5, 0.25, '%'},
        {"custom start compact", 2, "10516", "1", 1, 105.5, 1.0 / 32, 'P'},
        {"a letter in the start", 2, "105x16", "002", 1, 0, 0, 'P'},
        {"a decimal point in 32nds", 2, "105.5", "002", 1, 0, 0, 'P'},
        {"two blanks", 2, "105  16", "002", 1, 0, 0, 'P'},
        {"a zero trail", 1, "", "000", 1, 0, 0, 'P'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown_.clear();
        std::string initial;
        // The answer refers to variables of this pass, so it is set again each time round. It
        // keeps the dialog's initial trail before overwriting it, which lets the default be
        // checked below.
        Answer<CTrailingOrderDlg>([&](CTrailingOrderDlg& d) {
            initial = d.m_trailText;
            d.m_startPriceKind = c.start;
            d.m_customStartText = c.custom;
            d.m_trailText = c.trail;
            d.m_dollarFlag = c.dollar;
        });
        pane_->OnTrailBuy();
        EXPECT_EQ(initial, "001");   // one tick, compact
        const auto sent = Sent();
        if (c.wantStart == 0) {
            EXPECT_TRUE(sent.empty());
            // One box is enough here; which text it shows is left open.
            EXPECT_EQ(shown_.size(), 1u);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const auto f = Split(sent[0]);
        EXPECT_EQ(f[kCondition], "TSS");
        EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), c.wantStart);
        // The trail sits in the field that other orders use for their stop or limit, and its unit
        // goes in a field of its own.
        EXPECT_DOUBLE_EQ(std::stod(f[kStop]), c.wantTrail);
        EXPECT_EQ(f[kRight], std::string(1, c.unit));
    }
}

// Needs no window, because the reader depends on nothing but its arguments. The fraction flag
// chooses between the two notations, and each refuses the other's: "105.25" is a price with 0,
// "105 25" is not.
TEST(FuturesTypedPrice, ReadsTheShownNotationAndRefusesTheRest) {
    struct Case {
        const char* text;
        int fraction;
        char code;
        std::optional<double> want;
    };
    // Blanks around the text are ignored. With code d the count is in 320ths, so "105 160" is 105
    // + 160/320 = 105.5. "1e3" is refused in both notations, although a general number parser
    // would read it as 1000.
    const Case cases[] = {
        {"105 16", 1, 'c', 105.5}, {"10516", 1, 'c', 105.5}, {" 105 16 ", 1, 'c', 105.5},
        {"105 160", 1, 'd', 105.5},  {"105-16", 1, 'c', std::nullopt}, {"1e3", 1, 'c', std::nullopt},
        {"", 1, 'c', std::nullopt},  {"105.25", 0, ' ', 105.25},        {"105 25", 0, ' ', std::nullopt},
        {"-1", 0, ' ', std::nullopt}, {"abc", 0, ' ', std::nullopt},     {"1e3", 0, ' ', std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CFuturesDepth::ReadTypedPrice(c.text, c.fraction, c.code), c.want) << c.text;
}

// The count after the blank, or the compact form's last digits, is a fraction below one point:
// a short count is a number of steps, one at or above the denominator is no price.
TEST(FuturesTypedPrice, FractionCountsBeyondTheirDenominatorAreRefused) {
    struct Case {
        const char* text;
        char code;
        std::optional<double> want;
    };
    const std::optional<double> none;
    // The code sets the denominator: 8 for a, 16 for b, 32 for c and 320 for d. Code e counts
    // 32nds with a last digit for quarters: 317 is 31.75/32 and a lone 5 is 0.5/32, while 163 is
    // refused because 3 names no quarter. Without a blank, "10540" splits into 105 and 40, and 40
    // is beyond 32.
    const Case cases[] = {
        {"105 5", 'c', 105 + 5 / 32.0},   {"105 05", 'c', 105 + 5 / 32.0},  {"105 31", 'c', 105 + 31 / 32.0},
        {"105 32", 'c', none},            {"105 40", 'c', none},            {"10540", 'c', none},
        {"105 123", 'c', none},           {"5", 'c', 5 / 32.0},             {"105 7", 'a', 105.875},
        {"105 8", 'a', none},             {"10508", 'a', none},             {"105 15", 'b', 105.9375},
        {"105 16", 'b', none},            {"105 319", 'd', 105 + 319 / 320.0}, {"105 5", 'd', 105 + 5 / 320.0},
        {"105 320", 'd', none},           {"105320", 'f', none},            {"105 1234", 'f', none},
        {"105 317", 'e', 105 + 31.75 / 32}, {"105 5", 'e', 105 + 0.5 / 32}, {"105 163", 'e', none},
        {"105 325", 'e', none},
    };
    // The comparison is exact, so the reader must arrive at the same double as the expression in
    // the table, also for values such as 319/320 that have no exact binary form.
    for (const Case& c : cases) EXPECT_EQ(CFuturesDepth::ReadTypedPrice(c.text, 1, c.code), c.want) << c.text << " " << c.code;
}

// ---------------------------------------------------------------- cancels

TEST_F(LadderOrdersTest, OpenOrderCellCancelsOneDirectlyAndChoosesAmongSeveral) {
    // Column 1 holds the buys and column 8 the sells. One order in the cell is cancelled on the
    // click; with two or more the open-orders dialog decides.
    Working("11", 'B', 99.75, "LMT");
    Click(99.75, 1);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "\x01" "C,11,,,,\x03");
    EXPECT_EQ(dialogs_, 0);
    // The cancel adds a version with status A to the engine's list. The order stays listed until
    // the server answers, which is why a second click has to be held back.
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("11")->GetNewest()->GetStatus(), 'A');

    // An order already being cancelled is not cancelled again.
    Click(99.75, 1);
    EXPECT_TRUE(Sent().empty());

    Working("21", 'S', 100.25, "LMT");
    Working("22", 'S', 100.25, "STP");
    Working("23", 'B', 100.25, "LMT");   // the other side at that price
    Answer<COpenOrdersDlg>([](COpenOrdersDlg& d) {
        // These checks run when the dialog opens, so they see what the click passed in: the side,
        // the filter and the price of the cell.
        EXPECT_EQ(d.m_side, 'S');
        EXPECT_EQ(d.m_kindFilter, 'A');
        EXPECT_DOUBLE_EQ(d.m_price, 100.25);
        // Action 2 cancels the selected order and action 1 cancels the whole list; the last part
        // of this test uses the latter.
        d.m_action = 2;
        d.m_selectedOrderId = "22";
    });
    Click(100.25, 8);
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C,22,,,,\x03"});

    // The chosen order was filled while the dialog was open: nothing is cancelled.
    Working("31", 'S', 100.125, "LMT");
    Working("32", 'S', 100.125, "LMT");
    Answer<COpenOrdersDlg>([this](COpenOrdersDlg& d) {
        // Changes the map from inside the dialog, as a fill arriving at that moment would. The
        // ladder must look the order up again after the dialog closes and not trust what it found
        // before.
        COrderTicket filled = map_.Find("31")->ticket;
        filled.SetUnfilledQty(0);
        map_.OnOrderUpdate(filled, 'P');
        d.m_action = 2;
        d.m_selectedOrderId = "31";
    });
    Click(100.125, 8);
    EXPECT_TRUE(Sent().empty());

    // "全てキャンセル": every order of that side and price.
    Answer<COpenOrdersDlg>([](COpenOrdersDlg& d) { d.m_action = 1; });
    // Order 31 is already filled, so this one brings the cell back to two orders and the dialog
    // opens again. The cancels go out for 32 and 33, in that order.
    Working("33", 'S', 100.125, "LMT");
    Click(100.125, 8);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"\x01" "C,32,,,,\x03", "\x01" "C,33,,,,\x03"}));
}

// A last price a hair off the tick grid centres the ladder off it: the orders still belong to
// the rows their cells show them on, for a click, a drag and the choice among several.
TEST_F(LadderOrdersTest, OffGridRowsMatchOrdersByTheirTick) {
    pane_->ResetForSymbol(kSym);
    // The rows are centred on 100.0000001, so the row for 99.75 is really at 99.7500001. An exact
    // comparison of prices would find no order on it.
    pane_->ApplyMessage(Product('C', '2', "100.0000001", "0.25", "99.75", "100.25"));
    ASSERT_GE(RowOf(99.75), 0);
    // Confirms that the row really is off the grid; if the ladder rounded it, the rest of the test
    // would show nothing.
    ASSERT_NE(pane_->RowPrice(RowOf(99.75)), 99.75);

    Working("81", 'B', 99.75, "LMT");
    // The order went straight into the map, so the cells have to be redrawn before their text is
    // read.
    pane_->RefreshOpenOrderCells();
    EXPECT_EQ(pane_->Ladder().GetItemText(RowOf(99.75), 1).substr(0, 1), "L");
    Click(99.75, 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C,81,,,,\x03"});

    Working("82", 'S', 100.25, "LMT", "CME");
    Drag(100.25, 8, RowOf(100.5), 8);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 5), "\x01L,F,");

    Working("83", 'S', 99.5, "LMT", "CME");
    Working("84", 'S', 99.5, "STP", "CME");
    Answer<COpenOrdersDlg>([](COpenOrdersDlg& d) {
        // Exact on purpose. The dialog has to receive the orders' own 99.5 and not the row's
        // slightly higher price, or its list would come up empty.
        EXPECT_EQ(d.m_price, 99.5);   // the orders' price, which the list compares with
        d.m_action = 1;
    });
    Click(99.5, 8);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"\x01" "C,83,,,,\x03", "\x01" "C,84,,,,\x03"}));
}

TEST_F(LadderOrdersTest, SnetOrdersWaitSixWholeSecondsBeforeACancel) {
    COrderTicket t = Working("41", 'B', 99.75, "LMT", "SNET");
    struct Case {
        int secondsLater;
        bool sent;
    };
    // The order was sent at 10:00:00. Five seconds later it is still refused, six seconds later it
    // goes. The refused tries must leave the order unchanged, since the last row cancels the same
    // one.
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{6, true}}) {
        shown_.clear();
        g_now = Seconds(2026, 12, 15, 10, 0, c.secondsLater);
        EXPECT_EQ(pane_->CancelOrder(t), c.sent) << c.secondsLater;
        EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u) << c.secondsLater;
        EXPECT_EQ(shown_, c.sent ? std::vector<std::string>{} : std::vector<std::string>{"５秒後にオーダーのキャンセル可能です"});
    }
    // An ECN's SNET order and an order on another route cancel at once.
    g_now = Seconds(2026, 12, 15, 10, 0, 1);
    COrderTicket ecn = Working("42", 'B', 99.75, "LMT", "SNET");
    // Set on the local copy alone, which is the ticket handed to CancelOrder. The wait is
    // therefore decided from the ticket passed in.
    ecn.SetMMID("ARCA");
    EXPECT_TRUE(pane_->CancelOrder(ecn));
    EXPECT_TRUE(pane_->CancelOrder(Working("43", 'B', 99.75, "LMT", "CBOT")));
}

TEST_F(LadderOrdersTest, CancelAllAndCancelAndCover) {
    // One order on each side, so that both have to be cancelled before the position is closed.
    Working("51", 'S', 100.5, "LMT", "CBOT", 2);
    Working("52", 'B', 99, "STP", "CBOT", 1);
    // A long position of 3 with a working sell of 2: the sell is cancelled and 3 are sold.
    CPositionTranche tranche;
    tranche.quantity = 3;
    tranche.kind = 'O';
    ASSERT_TRUE(engine_->GetFuturesLongs()->AddTranche(tranche, kSym));
    // The tranche and the total quantity are set separately, and the cover order is sized from the
    // position these two calls build.
    ASSERT_TRUE(engine_->GetFuturesLongs()->SetQuantity(kSym, 3));
    pane_->OnCancelAndCover();
    auto sent = Sent();
    // Two cancels first, then the market order. Since the working sell of 2 is cancelled, it does
    // not count against the position and the full 3 are sold.
    ASSERT_EQ(sent.size(), 3u) << (shown_.empty() ? "" : shown_[0]) << (sent.empty() ? "" : sent.back());
    EXPECT_EQ(sent[0].substr(0, 3), "\x01" "C,");
    EXPECT_EQ(sent[1].substr(0, 3), "\x01" "C,");
    auto f = Split(sent[2]);
    EXPECT_EQ(f[kSide], "S");
    EXPECT_EQ(f[kCondition], "MKT");
    EXPECT_EQ(f[kQty], "3");

    // A pending futures sell whose cancel never left still closes what it will fill.
    engine_->GetFuturesLongs()->RemovePosition(kSym);
    // Leaves the ladder with no orders from the first half, so the next order is the one pending
    // order it knows.
    map_.Clear();
    tranche.quantity = 2;
    ASSERT_TRUE(engine_->GetFuturesShorts()->AddTranche(tranche, kSym));
    ASSERT_TRUE(engine_->GetFuturesShorts()->SetQuantity(kSym, 2));
    g_now = Seconds(2026, 12, 15, 10, 0, 1);
    // The short position is 2 and this buy of 1 cannot be cancelled yet, one second after it was
    // sent. It may still fill, so the cover buys 2 - 1 = 1. Buying 2 could leave the account long
    // by 1.
    Working("53", 'B', 99, "LMT", "SNET", 1);   // too young to cancel
    pane_->OnCancelAndCover();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    f = Split(sent[0]);
    EXPECT_EQ(f[kSide], "B");
    EXPECT_EQ(f[kQty], "1");

    map_.Clear();
    Working("54", 'B', 99, "LMT");
    Working("55", 'S', 101, "STL");
    // Takes both sides and a stop limit as well as a limit. The short position is still there, but
    // Cancel All sends the two cancels and no covering order.
    pane_->OnCancelAll();
    EXPECT_EQ(Sent().size(), 2u);
}

// ---------------------------------------------------------------- drags

TEST_F(LadderOrdersTest, DraggingMovesOnlyTheLimitOrdersOfThatSideAndPrice) {
    // Three orders on one price, of which the drag may take the first. The second has the right
    // side but is a stop, and the third is a limit on the sell side.
    Working("61", 'B', 99.75, "LMT");
    Working("62", 'B', 99.75, "STP");
    Working("63", 'S', 99.75, "LMT");
    const int to = RowOf(99.875);
    Drag(99.75, 1, to, 1);
    EXPECT_EQ(pane_->dragging, 0);
    // The drag image must be gone along with the drag flag, so nothing is left on screen once the
    // drop is done.
    EXPECT_EQ(pane_->dragImage, nullptr);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].substr(0, 5), "\x01L,F,");
    const auto f = Split(sent[0]);
    // A replace frame starts with L and then repeats the fields of a new order from F on, so each
    // field sits one place further than in the enum.
    EXPECT_EQ(f[1 + kSide], "B");
    EXPECT_DOUBLE_EQ(std::stod(f[1 + kPrice]), 99.875);
    EXPECT_EQ(f[1 + kCondition], "LMT");
    EXPECT_EQ(f[1 + 13], "");   // the futures order keeps its empty qualifier
    const CTicketPtr newest = engine_->GetWorkingOrders()->FindEntry("61")->GetNewest();
    // The replacement is waiting for the server: status Y with the pending mark. The entry price
    // already has the new value.
    EXPECT_EQ(newest->GetStatus(), 'Y');
    EXPECT_EQ(newest->GetReplacePending(), 1);
    EXPECT_DOUBLE_EQ(newest->GetEntryPrice(), 99.875);   // its cell moves to the new row
}

TEST_F(LadderOrdersTest, DragsThatMoveNothing) {
    Working("71", 'S', 100.25, "STP");
    Working("72", 'S', 100.25, "STL");
    // 100.25 holds a stop and a stop limit, and neither may be moved by a drag. Drag returns
    // early, so the flag was never raised.
    Drag(100.25, 8, RowOf(100.125), 8);   // only stops there: no drag starts
    EXPECT_EQ(pane_->dragging, 0);
    Working("73", 'S', 100.125, "LMT");
    struct Case {
        const char* name;
        int row, col;
    };
    // Both drops end a real drag of the limit order: one on the row it came from, one two ticks up
    // but in the sell limit column instead of the open-orders column.
    const Case cases[] = {
        {"the start row", RowOf(100.125), 8},
        {"another column", RowOf(100.1875), 7},
    };
    for (const Case& c : cases) {
        Drag(100.125, 8, c.row, c.col);
        EXPECT_EQ(pane_->dragging, 0) << c.name;
        EXPECT_TRUE(Sent().empty()) << c.name;
    }
    // Dropped outside the ladder.
    pf::NMLISTVIEW n;
    // Drag drops on a cell, so a drop outside the ladder is built by hand. The drag must be seen
    // to start first, or the empty queue would prove nothing.
    n.ptAction = CellPoint(RowOf(100.125), 8);
    pf::LRESULT res = 0;
    pane_->OnLadderBeginDrag(&n.hdr, &res);
    ASSERT_EQ(pane_->dragging, 1);
    pane_->OnLButtonUp(0, pf::POINT{-500, -500});
    EXPECT_EQ(pane_->dragging, 0);
    EXPECT_TRUE(Sent().empty());
}

// ---------------------------------------------------------------- the order gate

// The ladder's cancel of one order, its Cancel All and a drag (a cancel-replace) against every
// refusal of the order gate: the box says why, no cancel or change goes, the order keeps its
// version, and nothing goes once the connection and the log-in data are back.
TEST_F(LadderOrdersTest, CancelsAndDragsAreRefusedByEveryGateConditionAndNothingGoesLater) {
    // Hands the shared gate runner three ways to change an order, how to prepare one, and what to
    // look at afterwards. The runner goes through the refusals; this test supplies what is
    // particular to the ladder.
    test_support::GateTable table;
    table.entries = {
        {"open order cell cancel",
         [this] { pane_->CancelOrder(*engine_->GetWorkingOrders()->FindEntry("61")->GetNewest()); }, nullptr},
        {"Cancel All", [this] { pane_->OnCancelAll(); }, nullptr},
        {"drag (cancel-replace)", [this] { Drag(99.75, 1, RowOf(99.875), 1); }, nullptr},
    };
    // Starts each try from the same point: one working buy limit with the id and price that the
    // entries look up, an empty queue and no recorded boxes. The map is emptied in place because
    // the pane holds its address.
    table.arrange = [this] {
        map_.Clear();
        engine_->ResetWorkingOrders();
        Working("61", 'B', 99.75, "LMT");
        test_support::TakeQueuedOrders();
        shown_.clear();
        dialogs_ = 0;
    };
    table.said = [this] {
        // Joins the boxes into one text with a bar after each, so several boxes can be told apart
        // in it.
        std::string said;
        for (const std::string& b : shown_) said += b + "|";
        return said;
    };
    table.texts = [](const test_support::GateRefusal& r, const test_support::GateEntry& e) {
        // Every refusal brings the gate's own text. A server lock adds a second line, and a full
        // queue adds the replace message when the entry is the drag, because a plain cancel has no
        // replacement to report.
        std::vector<std::string> texts{OrderGateText(r.reason)};
        if (r.reason == OrderGateReason::ServerLocked) texts.push_back("Server Lock User Account.");
        if (r.reason == OrderGateReason::QueueFull && e.name.find("drag") != std::string::npos)
            texts.push_back(pf::LoadString(IDS_REPLACE_NOT_QUEUED));
        return texts;
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    // Returns a check to run after the try. A refused gesture must not have opened a dialog, since
    // the user would be choosing for an action that cannot go.
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this] { EXPECT_EQ(dialogs_, 0); };
    };
    table.sendsWhenOpen = test_support::AllSend;
    // The lambdas above refer to this fixture and are used inside this call, while the window, the
    // engine and the map still exist.
    test_support::RunGateTable(table);
}

}  // namespace
