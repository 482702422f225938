// The account switch: the command and its selection, and the reset when the server accepts:
// the account taken over, the flags and routes cleared, the hooks in their phases, the windows
// told, and the price alerts' symbols released only when nobody else needs them.
#include <memory>
#include <string>
#include <vector>

#include "AccountDlgTestUtil.h"
#include "net/FieldHelpers.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/ListBox.h"
#include "shell/AccountSelectDlg.h"
#include "shell/AccountSwitch.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"

using namespace accttest;

namespace {

// A data window that writes every internal message it gets into a shared journal.
class CJournalWnd : public CFormViewUpdateWnd {
public:
    // The journal is kept by reference and has to outlive the window. Windows that share one
    // journal leave a single record of the order in which they were told.
    CJournalWnd(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    // The text is taken by its length, so a zero byte would not end it early. A source other than
    // 0 adds a mark, which makes the comparison with the expected entries fail.
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        journal_.push_back(name_ + ":" + std::string(message, static_cast<size_t>(*length)) +
                           (source == 0 ? "" : "(source!)"));
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// Window registries are global. Those the tests put windows in are listed here, so that set-up can
// empty them and open all their slots.
constexpr WindowKind kKindsUsed[] = {WindowKind::TradeManager, WindowKind::Stocks, WindowKind::FuturesDome,
                                     WindowKind::Bullet, WindowKind::InfoBarView, WindowKind::MarketView};

class AccountSwitchTest : public AccountDlgTest {
protected:
    void SetUp() override {
        AccountDlgTest::SetUp();
        ClearAccountResetHooks();
        for (WindowKind k : kKindsUsed) {
            GetWindowRegistry(k).Reset();
            GetWindowRegistry(k).SetLimit(CWindowRegistry::kSlots);
        }
        for (const char* a : {"A11", "B22"}) g_AccountList.Add(a);
    }
    void TearDown() override {
        // Hooks stay registered after a test and hold references to its local variables, so they
        // have to go before another reset can run them.
        ClearAccountResetHooks();
        g_MainSubscriptions.Clear();
        SetAvailableRoutes({});
        // The service installed by a test is a local variable of that test, so the global pointer
        // to it is dropped here.
        SetChartDataService(nullptr);
        AccountDlgTest::TearDown();
    }
};

TEST_F(AccountSwitchTest, CommandRequestsTheChosenAccountAndTheServersAcceptanceSwitchesToIt) {
    g_SelectedAccount.Set("A11");
    int quitOnClose = -1;
    int requestedDuring = -1;
    drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
        quitOnClose = dynamic_cast<CAccountSelectDlg&>(d).m_quitOnClose;
        // Sampled while the dialog is open, which shows that the flag goes up before the choice is
        // made and not on OK.
        requestedDuring = g_AccountSwitchRequested.load();
        dynamic_cast<pf::ListBox*>(d.GetDlgItem(IDC_ACCOUNT_SELECT_LIST))->SetCurSel(1);
        d.ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    RunAccountSwitchCommand();
    EXPECT_EQ(quitOnClose, 0);
    EXPECT_EQ(requestedDuring, 1);
    EXPECT_EQ(g_AccountSwitchRequested.load(), 1);   // until the server answers
    EXPECT_EQ(g_RequestedAccount.Get(), "B22");
    // OK records just the request. The selected account stays A11 until ResetAccountState moves
    // B22 into its place.
    EXPECT_EQ(g_SelectedAccount.Get(), "A11");
    EXPECT_EQ(TakeMainFrames(), std::vector<std::string>{"\x01sB22\x03"});

    ResetAccountState();   // reply '5'
    EXPECT_EQ(g_SelectedAccount.Get(), "B22");
    EXPECT_EQ(g_AccountSwitchRequested.load(), 0);
}

// After OK the flag waits for the server's reply. Here nothing was sent and no reply will come, so
// the command itself has to lower it on both ways out.
TEST_F(AccountSwitchTest, ACancelledOrClosedSelectionWithdrawsTheRequestAndNeverStopsTheProgram) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close button" : "Cancel");
        drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
            if (close) d.SendMessage(pf::WM_CLOSE);
            else d.ClickDlgButton(pf::IDCANCEL);
            return pf::kModalRunLoop;
        };
        RunAccountSwitchCommand();
        EXPECT_EQ(g_AccountSwitchRequested.load(), 0);
        EXPECT_TRUE(TakeMainFrames().empty());
        EXPECT_TRUE(FramePosts().empty());
    }
}

TEST_F(AccountSwitchTest, ResetClearsTheSessionFlagsAndTheRoutesAndRunsTheHooksInPhaseOrderAroundTheWindows) {
    std::vector<std::string> journal;
    // Added out of order: the phase decides, then the order of adding.
    AddAccountResetHook([&] { journal.push_back("engine lists"); });
    AddAccountResetHook([&] { journal.push_back("leave position symbols"); }, AccountResetPhase::WindowSubscriptions);
    AddAccountResetHook([&] { journal.push_back("chart values"); }, AccountResetPhase::ChartData);
    // "engine lists" was added without a phase and is expected next to this one, in the order of
    // adding, so the default behaves as the trade engine phase.
    AddAccountResetHook([&] { journal.push_back("alerts"); }, AccountResetPhase::TradeEngine);

    // Declared after the journal they write to, so they are destroyed before it.
    CJournalWnd tradeManager("TM", journal), stocks("Stocks", journal), dome("Dome", journal),
        bullet("Bullet", journal), infoBar("Info", journal), marketView("MV", journal);
    ASSERT_TRUE(tradeManager.RegisterInKind(WindowKind::TradeManager));
    ASSERT_TRUE(stocks.RegisterInKind(WindowKind::Stocks));
    ASSERT_TRUE(dome.RegisterInKind(WindowKind::FuturesDome));
    ASSERT_TRUE(bullet.RegisterInKind(WindowKind::Bullet));
    ASSERT_TRUE(infoBar.RegisterInKind(WindowKind::InfoBarView));
    ASSERT_TRUE(marketView.RegisterInKind(WindowKind::MarketView));

    g_RequestedAccount.Set("B22");
    g_SelectedAccount.Set("A11");
    // The flags below start away from zero, so the zeros checked later must come from the reset.
    g_AccountSwitchRequested = 1;
    g_LoginDataDone = 1;
    g_ServerLock = 1;
    g_OrderSnapshotStarted = 1;
    SetAvailableRoutes({"ARCA", "INET"});

    ResetAccountState();

    EXPECT_EQ(g_SelectedAccount.Get(), "B22");
    EXPECT_EQ(g_AccountSwitchRequested.load(), 0);
    EXPECT_EQ(g_LoginDataDone.load(), 0);
    EXPECT_EQ(g_ServerLock.load(), 0);
    EXPECT_EQ(g_OrderSnapshotStarted.load(), 0);
    EXPECT_EQ(AvailableRouteCount(), 0);
    EXPECT_FALSE(IsRouteAvailable("ARCA"));
    EXPECT_FALSE(IsRouteAvailable(""));   // an emptied entry is no route
    // Chart data goes first, then the window subscriptions; the trade manager is told before the
    // engine hooks run, and the other windows after them. Each order window gets both of its
    // messages before the next window gets its first. The explicit lengths count the name with its
    // colon plus three frame bytes: 3 + 3 = 6 and 5 + 3 = 8.
    const std::vector<std::string> expected = {
        "chart values",
        "leave position symbols",
        std::string("TM:\x01\x1D\x03", 6),
        "engine lists",
        "alerts",
        "Stocks:\x01!U\x03",
        "Stocks:\x01!,\x03",
        "Dome:\x01!U\x03",
        "Dome:\x01!,\x03",
        "Bullet:\x01!U\x03",
        "Bullet:\x01!,\x03",
        std::string("Info:\x01\x07\x03", 8),
    };
    EXPECT_EQ(journal, expected);   // nothing for the market view
    EXPECT_TRUE(TakeMainFrames().empty());
}

// Without the check for an empty request, the reset would copy nothing over A11 and leave the
// session with no account.
TEST_F(AccountSwitchTest, ResetWithoutARequestedAccountKeepsTheSelectedOne) {
    g_SelectedAccount.Set("A11");
    ResetAccountState();
    EXPECT_EQ(g_SelectedAccount.Get(), "A11");
}

class ChartWithCache : public CDefaultChartDataService {
public:
    // Claims a cache for USCHRT alone, giving a symbol that is in use although no window
    // subscribes to it.
    bool FindActiveCache(const char* symbol) override { return std::string(symbol) == "USCHRT"; }
};

TEST_F(AccountSwitchTest, PriceAlertSymbolsAreReleasedOnlyWhenNobodyElseWatchesThem) {
    std::vector<std::string> journal;
    CJournalWnd marketView("MV", journal);
    ASSERT_EQ(g_MainSubscriptions.Add("USMSFT", &marketView, kSubLevel1), 1);
    ASSERT_EQ(g_MainSubscriptions.Add("USIBM", &marketView, kSubLevel2), 1);   // Level II only
    ChartWithCache chart;
    SetChartDataService(&chart);

    EXPECT_EQ(ReleasePriceAlertSymbols({"USMSFT", "USIBM", "USCHRT", "USAAPL"}), 2);
    // The literals are split after \x01 because D is a hexadecimal digit: written together, \x01D
    // would be read as the one character 0x1D.
    EXPECT_EQ(TakeMainFrames(), (std::vector<std::string>{"\x01" "D,1,1,USIBM\x03", "\x01" "D,1,1,USAAPL\x03"}));
    // Done while the local window still exists, since the table was given its address.
    g_MainSubscriptions.RemoveWindow(&marketView);
    TakeMainFrames();
}

}  // namespace
