#pragma once
// The trade engine under test with the windows it talks to: one recording window per kind,
// the trade log in a temporary folder, the main send queue drained by the test, and frames
// handed in as the dispatcher hands them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "tests/support/SendQueueDrain.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AlertRecords.h"
#include "trading/BasketStore.h"
#include "trading/ExchangeRates.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace engine_test {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A data window of one kind that records what the engine hands it.
class Probe : public CFormViewUpdateWnd {
public:
    explicit Probe(WindowKind kind) : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { registered = RegisterInKind(kind); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        got.emplace_back(message, static_cast<size_t>(*length));
    }
    void OnOrderUpdate(COrderTicket* order, int32_t action) override {
        updates.emplace_back(order->GetOrderId(), static_cast<char>(action));
    }
    // The type byte of every message, in order.
    std::string Types() const {
        std::string t;
        for (const auto& m : got) t.push_back(m.size() > 1 ? m[1] : '?');
        return t;
    }
    // The messages of one type byte.
    std::vector<std::string> OfType(uint8_t type) const {
        std::vector<std::string> out;
        for (const auto& m : got)
            if (m.size() > 1 && static_cast<uint8_t>(m[1]) == type) out.push_back(m);
        return out;
    }
    bool registered = false;
    std::vector<std::string> got;
    std::vector<std::pair<std::string, char>> updates;
};

inline const std::vector<WindowKind>& ProbedKinds() {
    static const std::vector<WindowKind> kinds = {
        WindowKind::TradeManager, WindowKind::AccountManager, WindowKind::InfoBarView, WindowKind::Bullet,
        WindowKind::Stocks,       WindowKind::Euronext,       WindowKind::Xetra,       WindowKind::Options,
        WindowKind::OptionOrderBox, WindowKind::Futures,      WindowKind::FuturesDome, WindowKind::Position,
        WindowKind::TradeIdeasAlerts};
    return kinds;
}

using test_support::DrainMainQueue;

// The order frames among them (the quote requests of new positions left out).
inline std::vector<std::string> DrainOrders() {
    std::vector<std::string> out;
    for (auto& f : DrainMainQueue())
        if (f.size() > 1 && (f[1] == 'S' || f[1] == 'O' || f[1] == 'F')) out.push_back(f);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }

    void SetUp() override {
        ResetSessionState();
        ResetServiceHooks();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        DrainMainQueue();
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        for (WindowKind k : ProbedKinds()) {
            GetWindowRegistry(k).Reset();
            GetWindowRegistry(k).SetLimit(4);
            probes[k] = std::make_unique<Probe>(k);
            ASSERT_TRUE(probes[k]->registered);
        }
        dir = fs::temp_directory_path() / ("kv_engine_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ASSERT_TRUE(g_TradeLog.Open((dir / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
        engine = std::make_unique<CTradeEngine>();
        CTradeEngineHooks hooks;
        hooks.confirmOrders = [this] { return confirm; };
        hooks.positionMonitorAdd = [this](CFormViewUpdateWnd*, std::string_view s, int k) {
            monitor.push_back("+" + std::string(s) + ":" + std::to_string(k));
        };
        hooks.positionMonitorRemove = [this](CFormViewUpdateWnd*, std::string_view s, int k) {
            monitor.push_back("-" + std::string(s) + ":" + std::to_string(k));
        };
        engine->SetHooks(std::move(hooks));
        g_OrderSnapshotStarted.store(1);
        // A live session: the order gate lets the engine's own orders out.
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        pf::BindModalUiThread();
        modal = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            questions.push_back(r.text);
            // A notice has one button; `answer` is the trader's to a question.
            return (r.flags & pf::MB_TYPEMASK) == pf::MB_OK ? pf::IDOK : answer;
        });
    }

    void TearDown() override {
        modal.reset();
        pf::UnbindModalUiThread();
        engine.reset();
        probes.clear();
        g_TradeLog.Close();
        DrainMainQueue();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        ResetSessionState();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A frame as the dispatcher hands it to the engine.
    void Server(const std::string& frame) {
        short length = static_cast<short>(frame.size());
        engine->OnOrderServerMessage(frame.data(), &length);
    }
    void Snapshot(const std::string& frame) {
        short length = static_cast<short>(frame.size());
        engine->OnPositionSnapshot(frame.data(), &length);
    }
    void Echo(const std::string& frame, int listed = 1) {
        short length = static_cast<short>(frame.size());
        engine->OnOrderEcho(frame.data(), &length, listed);
    }

public:
    // A working stock order as an order window leaves it before it is sent.
    static COrderTicket StockOrder(char side = 'B', int quantity = 100, double price = 10.0, char tradeType = 'C',
                                   const char* symbol = "USMSFT") {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSide(side);
        t.SetTradeType(tradeType);
        t.SetSymbol(symbol);
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetPrice(price);
        t.SetRoute("ARCA");
        t.SetTradeCondition("LMT");
        t.SetQualifier("ANY");
        t.SetTIFType('D');
        t.SetStatus('S');
        t.SetAccount("ACC1");
        return t;
    }

    // A price alert on MSFT's last trade reaching 25.00, no message, with a buy of 200 LMT on
    // ARCA attached under the reference `ref`.
    static CPriceAlert AlertBuying200(const std::string& name, const std::string& ref) {
        CPriceAlert a;
        a.SetName(name.c_str());
        a.SetSymbol("USMSFT");
        a.SetPriceKind(kAlertLastTrade);
        a.SetCondition(kAlertIncreasesBy);
        a.SetValue(0.5);
        a.SetTriggerPrice(25.0);
        a.SetMessageFlag('F');
        a.SetAutoOrderFlag('T');
        a.SetSendOrderFlag('T');
        a.SetRoute("ARCA");
        a.SetOrderType("LMT");
        a.SetQualifier("ANY");
        a.SetTif('D');
        a.SetSide('B');
        a.SetQuantity(200);
        a.SetRefId(ref.c_str());
        return a;
    }

protected:
    void AddWorking(COrderTicket t, const std::string& id) {
        t.SetOrderId(id);
        ASSERT_TRUE(engine->GetWorkingOrders()->AddFront(t, id));
    }
    // A reserve of `total` shown `display` at a time, its current child keyed `child`.
    void AddReserve(int total, int display, const std::string& child) {
        COrderTicket r = StockOrder('B', total, 10.0, 'M');
        r.SetTradeCondition("RSL");
        r.SetLastFill(display);
        r.SetOrderId(child);
        ASSERT_TRUE(engine->GetReserveOrders()->AddFront(r, child));
        COrderTicket c = StockOrder('B', display, 10.0, 'M');
        c.SetTradeCondition("RSL");
        AddWorking(c, child);
    }
    CTicketPtr Newest(const std::string& id) const {
        auto e = engine->GetWorkingOrders()->FindEntry(id);
        return e ? e->GetNewest() : nullptr;
    }
    char EntryStatus(const std::string& id) const { return engine->GetWorkingOrders()->GetEntryStatus(id); }

    Probe& P(WindowKind k) { return *probes.at(k); }
    void ClearProbes() {
        for (auto& [k, p] : probes) {
            p->got.clear();
            p->updates.clear();
        }
        monitor.clear();
    }

    std::string Log() const {
        std::ifstream in(dir / "TradeLog.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    pf::MessageLoop loop;   // the test thread answers the engine's questions
    std::unique_ptr<CTradeEngine> engine;
    std::map<WindowKind, std::unique_ptr<Probe>> probes;
    std::unique_ptr<pf::ScopedModalResponder> modal;
    std::vector<std::string> questions;
    std::vector<std::string> monitor;
    pf::INT_PTR answer = 6;   // IDYES
    bool confirm = true;
    fs::path dir;
};

}  // namespace engine_test
