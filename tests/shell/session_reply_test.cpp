// The session replies of the main server, handled on the test thread (which is also the
// user-interface thread here): what each reply shows, queues, posts and keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/threads/Event.h"
#include "res/Resources.h"
#include "shell/AccountSelectDlg.h"
#include "shell/AccountSwitch.h"
#include "shell/ClientApp.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrameServices.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"

namespace {

// Wraps a body in the start byte 0x01 and the end byte 0x03, so F("L2") is four bytes long.
// Replies fed in and frames expected in the send queues are both built with it.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Empties the queue and returns the frames in sending order. The lock is held over the whole loop,
// so the slot that Peek copied is the one that Pop removes.
std::vector<std::string> TakeQueue(CSendQueue& q) {
    std::vector<std::string> out;
    pf::CsGuard guard(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot)) {
        // The slot's length decides how much is copied, not a terminator, so a zero byte inside a
        // frame would show up in a comparison.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

struct Posted {
    pf::UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
};

// Notes what the session handler asks of the rest of the shell. The flags start at -1, so a call
// with 0 can be told from no call; installUpdate is the answer the next update check gives.
class RecordingSubsystems : public IShellSubsystems {
public:
    void SetAccountPermission(int flag) override { permission = flag; }
    void SetAccountSession(int flag, char cls, const std::string& currency) override {
        sessionFlag = flag;
        sessionClass = cls;
        // The parameter hides the member of the same name, so this-> is needed for the value to be
        // kept.
        this->currency = currency;
    }
    bool RunUpdateCheck() override {
        ++updateChecks;
        return installUpdate;
    }
    void OpenWebPage(const std::string& url) override { pages.push_back(url); }
    void ResubscribeQuoteServer() override { ++quoteResubscribes; }

    int permission = -1, sessionFlag = -1, updateChecks = 0, quoteResubscribes = 0;
    char sessionClass = 0;
    bool installUpdate = false;
    std::string currency;
    std::vector<std::string> pages;
};

// Turns each clock call into one line of text without padding: the date 03152024 arrives as month
// 3, day 15 and reads "3/15/2024".
class RecordingClock : public IMarketHoursService {
public:
    void SetClock(const char* region, int h, int m, int s, int month, int day, int year) override {
        calls.push_back(std::string(region) + " " + std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) +
                        " " + std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year));
    }
    std::vector<std::string> calls;
};

// The handler works on global state, so both SetUp and TearDown reset it; otherwise a count, a
// queue entry or an account name from one test would change the next. Tests feed frames through
// Reply and then look at the recorded messages, boxes, dialogs and queues.
class SessionReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        g_AccountList.Clear();
        g_UserName.Clear();
        g_Password.Clear();
        g_RequestedAccount.Clear();
        g_SelectedAccount.Clear();
        g_MainIniPath.clear();
        g_UpdateCheckEnabled.store(0);
        // The returned frames are thrown away; this only empties the global queues, so that a
        // later TakeQueue holds nothing but the test's own frames.
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) TakeQueue(*q);
        // Takes the place of the main window: messages that reach it are recorded and nothing is
        // acted on. A test that needs the frame's reaction, such as g_LoggedIn being set, has to
        // produce it itself.
        frame_ = pf::RegisterTarget([this](pf::HWND, pf::UINT m, pf::WPARAM w, pf::LPARAM l) -> pf::LRESULT {
            posted.push_back({m, w, l});
            return 0;
        });
        SetMainFrameWnd(frame_);
        SetShellSubsystems(&subsystems);
        SetMarketHoursService(&clock);
        // Answers modal requests without a user. A message box is noted by its template number
        // when it has one, otherwise by its text, and is answered with OK. Other dialogs are noted
        // by template and cancelled, unless the test has set onDialog.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes.push_back(r.templateId != 0 ? std::to_string(r.templateId) : r.text);
                return pf::IDOK;
            }
            dialogs.push_back(r.templateId);
            return onDialog ? onDialog(r) : pf::IDCANCEL;
        });
    }
    void TearDown() override {
        // The responder goes first because it calls back into this fixture. The global pointers to
        // the fixture's recorders and window are dropped before those objects are gone.
        responder_.reset();
        SetShellSubsystems(nullptr);
        ResetServiceHooks();
        SetMainFrameWnd(nullptr);
        pf::UnregisterTarget(frame_);
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) TakeQueue(*q);
        ResetSessionState();
        ResetSessionReplies();
        g_AccountList.Clear();
        g_UserName.Clear();
        g_Password.Clear();
        g_RequestedAccount.Clear();
        g_SelectedAccount.Clear();
    }

    // Hands one framed reply to the handler, then runs the loop so that posted messages are
    // recorded before the test checks them. The length travels as a short, which limits a frame to
    // 32,767 bytes.
    void Reply(const std::string& body) {
        const std::string frame = F(body);
        short len = static_cast<short>(frame.size());
        g_SessionHandler.HandleSessionReply(frame.c_str(), &len);
        loop.PumpPending();
    }
    // An lParam of -1 means "whatever the value", so messages that really carry -1 cannot be
    // counted separately.
    int Count(pf::UINT message, pf::LPARAM lParam = -1) const {
        int n = 0;
        for (const auto& p : posted)
            if (p.message == message && (lParam == -1 || p.lParam == lParam)) ++n;
        return n;
    }
    // How often the program was asked to end since `posted` was last cleared. Tests that don't
    // clear it see a running total.
    int Stops() const { return Count(WM_CONNECTION_STATE, kConnStateStop); }
    static std::string Id(uint32_t id) { return std::to_string(id); }

    // The log-in dialog filled in and accepted, as a user would.
    static pf::INT_PTR AcceptLogin(pf::ModalRequest& r) {
        // Dialogs other than the log-in are cancelled. For the log-in, the click goes through the
        // dialog's own button handling, and kModalRunLoop is returned in place of a fixed result.
        if (r.templateId != IDD_LOGIN) return pf::IDCANCEL;
        r.dialog->SetDlgItemText(IDC_LOGIN_USER, "alice");
        r.dialog->SetDlgItemText(IDC_LOGIN_PASSWORD, "pw2");
        r.dialog->ClickDlgButton(IDC_LOGIN_OK);
        return pf::kModalRunLoop;
    }

    pf::MessageLoop loop;
    pf::HWND frame_ = nullptr;
    std::vector<Posted> posted;
    std::vector<std::string> boxes;
    std::vector<uint32_t> dialogs;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog;
    RecordingSubsystems subsystems;
    RecordingClock clock;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

// Reading stops at the first character that is no hex digit, so "ab,12" gives 0xAB and "x1g2"
// gives 0. Beyond eight digits the upper ones are shifted out: "123456789" leaves 0x23456789.
TEST(ParseHex, TrailingHexDigitsWrapAt32Bits) {
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"", 0u},         {"1F", 31u},         {"1f", 31u},           {"04000000", 0x04000000u},
        {"zz", 0u},       {"ab,12", 0xABu},    {"x1g2", 0u},  {"12,", 0x12u},          {"FFFFFFFF", 0xFFFFFFFFu},
        {"1FFFFFFFF", 0xFFFFFFFFu}, {"123456789", 0x23456789u},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

// Commas part the fields and 0x03 ends the frame, so a name or password holding either would
// change how the frame is read. Such input, like an empty name, gives no frame at all.
TEST(LoginRequest, ComposesTheFrameAndRefusesSeparators) {
    EXPECT_EQ(ComposeLoginFrame("alice", "secret"), F("l1alice,secret,3"));
    EXPECT_FALSE(ComposeLoginFrame("al,ice", "secret"));
    // The literal is split because 'c' is a hex digit and would otherwise be taken into the \x03
    // escape.
    EXPECT_FALSE(ComposeLoginFrame("alice", "se\x03" "cret"));
    EXPECT_FALSE(ComposeLoginFrame("", "secret"));
}

// Code '3' is the only one here that shows its message without asking for the end. The cases share
// one session, so 'G' and 'H' also show that replies are still answered after 'F' has set
// g_Stopping.
TEST_F(SessionReplyTest, RefusalsShowTheirMessageAndMostEndTheProgram) {
    const struct {
        char code;
        uint32_t message;
        bool ends;
    } cases[] = {
        {'3', IDS_TOO_MANY_LOGIN_FAILURES, false}, {'4', IDS_USER_SETUP_FAILED, true}, {'7', IDS_ALREADY_LOGGED_IN, true},
        {'8', IDS_PASSWORD_LOCKED, true},          {'F', IDS_ACCOUNT_LOCKED, true},    {'G', IDS_ACCESS_RESTRICTED, true},
        {'H', IDS_WRONG_CLIENT_VERSION, true},
    };
    for (const auto& c : cases) {
        posted.clear();
        boxes.clear();
        Reply(std::string("L") + c.code);
        EXPECT_EQ(boxes, std::vector<std::string>{Id(c.message)}) << c.code;
        EXPECT_EQ(Stops(), c.ends ? 1 : 0) << c.code;
    }
    EXPECT_EQ(g_Stopping.load(), 1);  // 'F' stops the program at once

    posted.clear();
    boxes.clear();
    // An unknown code has no visible effect and goes into a counter of its own, apart from the one
    // for replies cut short.
    Reply("L?");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(g_SessionHandler.Unknown(), 1u);
}

// Each of the first six refusals opens the log-in dialog and queues a new log-in frame. The
// seventh opens none, so `dialogs` stays at six, and the too-many message comes with the request
// to end.
TEST_F(SessionReplyTest, WrongPasswordAsksAgainSixTimesAndGivesUpAtTheSeventh) {
    onDialog = AcceptLogin;
    for (int i = 0; i < 6; ++i) Reply("L2");
    EXPECT_EQ(dialogs, std::vector<uint32_t>(6, IDD_LOGIN));
    EXPECT_EQ(Stops(), 0);
    EXPECT_EQ(TakeQueue(g_MainSendQueue), std::vector<std::string>(6, F("l1alice,pw2,3")));
    EXPECT_EQ(g_UserName.Get(), "alice");
    EXPECT_EQ(g_Password.Get(), "pw2");

    Reply("L2");
    EXPECT_EQ(dialogs.size(), 6u);
    EXPECT_EQ(boxes.back(), Id(IDS_TOO_MANY_LOGIN_FAILURES));
    EXPECT_EQ(Stops(), 1);
}

// Without the reset, the last "L2" would be the seventh refusal and end the program. The seventh
// dialog shows that counting began again.
TEST_F(SessionReplyTest, AcceptanceResetsTheWrongPasswordCount) {
    onDialog = AcceptLogin;
    for (int i = 0; i < 6; ++i) Reply("L2");
    Reply("L512:34:56 03152024,1,B,EUR");
    Reply("L2");
    EXPECT_EQ(dialogs.size(), 7u);
    EXPECT_EQ(Stops(), 0);
}

// No onDialog is set, so the responder cancels the log-in. The check allows more than one stop
// message, but no log-in frame may be queued.
TEST_F(SessionReplyTest, CancellingTheRepeatedLogInEndsTheProgram) {
    Reply("L2");
    EXPECT_EQ(dialogs, std::vector<uint32_t>{IDD_LOGIN});
    EXPECT_GE(Stops(), 1);
    EXPECT_TRUE(TakeQueue(g_MainSendQueue).empty());
}

// Through the dispatcher: a server's text box left open (it waits on a thread of its own) holds
// up neither the acceptance behind it nor the account's data behind that, and those still run in
// the order they came: the data finds the account the acceptance selected.
TEST_F(SessionReplyTest, ABoxLeftOpenHoldsUpNeitherTheAcceptanceNorTheDataBehindIt) {
    // Notes which account is selected at the moment the data arrives. `account` is written before
    // the event is set, and the test compares it only after the dispatcher has been stopped. The
    // event is manual, so it stays signalled even if the data comes before the box starts to wait.
    struct Engine : CDefaultTradeEngineService {
        void OnAccountMessage(const char*, short*) override {
            account = g_SelectedAccount.Get();
            reached.Set();
        }
        std::string account;
        pf::Event reached{pf::Event::ResetMode::Manual, false};
    } engine;
    SetTradeEngineService(&engine);
    SetSessionService(&g_SessionHandler);
    g_RequestedAccount.Set("ACC7");
    ASSERT_TRUE(pf::BindModalUiThread());
    bool reachedWhileOpen = false;
    std::string text;
    // The old responder is released first. Assigning directly would build the new one while the
    // old was still in place, and the old one would then be taken down last.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        text = r.text;
        // Keeps the box open until the account data has arrived. If the box held up the frames
        // behind it, this wait would run out after ten seconds and leave the flag false.
        reachedWhileOpen = engine.reached.Wait(10000) == pf::WaitResult::Signalled;
        return pf::IDOK;
    });
    // The stop event is global and is set below to end the dispatcher, so it is cleared before the
    // start and again afterwards for later tests.
    g_StopEvent.Reset();
    std::unique_ptr<pf::Thread> dispatcher = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());
    for (const std::string& body : {std::string("LZ,1,Maintenance tonight"), std::string("L512:34:56 03152024,1,B,EUR"),
                                    std::string("a1")}) {
        const std::string frame = F(body);
        PutInboundFrame(frame.data(), static_cast<int>(frame.size()), '1');
    }
    // Two handled replies are awaited, the server text and the acceptance; "a1" goes to the engine
    // instead. This thread has to keep pumping meanwhile, as it plays the user-interface thread,
    // and the deadline turns a hang into a failure.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((g_SessionHandler.Handled() < 2 || text.empty()) && std::chrono::steady_clock::now() < end) {
        loop.PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_StopEvent.Set();
    EXPECT_TRUE(StopPutDataThread(*dispatcher, 10000));
    g_StopEvent.Reset();
    pf::UnbindModalUiThread();
    EXPECT_EQ(text, "Maintenance tonight");
    EXPECT_TRUE(reachedWhileOpen) << "the account's data waited for the box";
    EXPECT_EQ(engine.account, "ACC7") << "the data came before the acceptance it follows";
    EXPECT_EQ(g_SelectedAccount.Get(), "ACC7");
}

// After "L5" come the time, the date as month, day and year, then the session flag, the class and
// the currency. The requested account becomes the selected one only here, and the four reconnect
// tries go back to 0.
TEST_F(SessionReplyTest, AcceptanceSetsClockAccountAndTitleState) {
    g_RequestedAccount.Set("ACC7");
    g_ReconnectTries.store(4);
    Reply("L512:34:56 03152024,1,B,EUR");
    EXPECT_EQ(clock.calls, std::vector<std::string>{"US 12:34:56 3/15/2024"});
    EXPECT_EQ(subsystems.sessionFlag, 1);
    EXPECT_EQ(subsystems.sessionClass, 'B');
    EXPECT_EQ(subsystems.currency, "EUR");
    EXPECT_EQ(g_SelectedAccount.Get(), "ACC7");
    EXPECT_EQ(g_ReconnectTries.load(), 0);
    EXPECT_EQ(Count(WM_CLOSE_CONNECT_DLG), 1);
    EXPECT_EQ(Stops(), 0);
}

// The server sends the account's positions and orders again after every acceptance, so the old
// ones go on a reconnect as on a switch.
TEST_F(SessionReplyTest, EveryAcceptanceResetsTheAccountState) {
    int resets = 0;
    // The hook refers to a local variable, so it must be removed before the test returns.
    AddAccountResetHook([&] { ++resets; });
    struct Path {
        const char* name;
        int switching;
    };
    // Both paths start with ACC7 selected and the state flags at 1, so each 0 afterwards is the
    // work of the acceptance. Only the switch asks for a different account.
    for (const Path& p : {Path{"reconnect", 0}, Path{"switch", 1}}) {
        SCOPED_TRACE(p.name);
        resets = 0;
        g_RequestedAccount.Set(p.switching ? "ACC9" : "ACC7");
        g_SelectedAccount.Set("ACC7");
        g_AccountSwitchRequested.store(p.switching);
        g_OrderSnapshotStarted.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(1);
        Reply("L512:34:56 03152024,1,B,EUR");
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(g_OrderSnapshotStarted.load(), 0);
        EXPECT_EQ(g_LoginDataDone.load(), 0);
        EXPECT_EQ(g_ServerLock.load(), 0);
        EXPECT_EQ(g_AccountSwitchRequested.load(), 0);
        EXPECT_EQ(g_SelectedAccount.Get(), p.switching ? "ACC9" : "ACC7");
    }
    ClearAccountResetHooks();
}

// Covers missing fields, a date of four digits, a time made of letters, and text, ticket or day
// count left out. Each is dropped whole: even where the time is readable, the clock is not set.
TEST_F(SessionReplyTest, RepliesCutShortAreDroppedAndCounted) {
    const char* shortOnes[] = {"L5", "L512:34:56 0315", "L512:34:56 03152024", "L5ab:cd:ef 03152024,1,B,EUR", "LZ1",
                               "Lq", "LD"};
    for (const char* body : shortOnes) Reply(body);
    EXPECT_EQ(g_SessionHandler.Dropped(), std::size(shortOnes));
    EXPECT_TRUE(clock.calls.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Count(WM_LOGIN_COMPLETE), 0);

    // Two bytes hold the start byte and 'L' but no reply code. This frame and the null pointer are
    // counted as dropped too, which adds two to the total.
    short len = 2;
    g_SessionHandler.HandleSessionReply("\x01L", &len);
    g_SessionHandler.HandleSessionReply(nullptr, &len);
    EXPECT_EQ(g_SessionHandler.Dropped(), std::size(shortOnes) + 2);
}

// Sixty nines are stored cut to kMaxAccountNumberLength. With two numbers already listed, 120 more
// would make 122, but the list stops at 100.
TEST_F(SessionReplyTest, AccountNumbersAreKeptCutToTheirWidthAndAtMostAHundred) {
    Reply("L1ACC1");
    Reply("L1" + std::string(60, '9'));
    EXPECT_TRUE(g_AccountList.Contains("ACC1"));
    EXPECT_TRUE(g_AccountList.Contains(std::string(kMaxAccountNumberLength, '9')));
    for (int i = 0; i < 120; ++i) Reply("L1N" + std::to_string(i));
    EXPECT_EQ(g_AccountList.Count(), 100u);
}

// Thirty days bring no message, seven bring a warning with the number in it, and zero ends the
// program.
TEST_F(SessionReplyTest, PasswordExpiryByDays) {
    Reply("LD30");
    EXPECT_TRUE(boxes.empty());
    Reply("LD7");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("7"), std::string::npos);
    EXPECT_EQ(Stops(), 0);

    Reply("LD0");
    EXPECT_EQ(boxes.back(), Id(IDS_PASSWORD_EXPIRED));
    EXPECT_EQ(Stops(), 1);
    // Already told: the "logged in elsewhere" refusal that follows stays silent.
    boxes.clear();
    // Only the message is held back. The reply still asks for the end, which makes two stops with
    // the one from "LD0".
    Reply("L7");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Stops(), 2);
}

// The refusal shows the address, opens the page and asks for the end. The first "L4" after it adds
// no box, as the count staying at one shows; that uses up the silence, and the second "L4" shows
// its message.
TEST_F(SessionReplyTest, QuotesNotPermittedSilencesTheNextSetupFailureOnly) {
    g_QuotePermissionUrl = "http://127.0.0.1/quote_permission/";
    Reply("LE");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("http://127.0.0.1/quote_permission/"), std::string::npos);
    EXPECT_EQ(subsystems.pages, std::vector<std::string>{g_QuotePermissionUrl});
    EXPECT_EQ(Stops(), 1);

    Reply("L4");
    EXPECT_EQ(boxes.size(), 1u);
    Reply("L4");
    EXPECT_EQ(boxes.back(), Id(IDS_USER_SETUP_FAILED));
}

// The same reply posts one stop outside a switch; with the switch flag set it posts none.
TEST_F(SessionReplyTest, QuotesNotPermittedDuringAnAccountSwitchKeepsRunning) {
    g_AccountSwitchRequested.store(1);
    Reply("LE");
    EXPECT_EQ(Stops(), 0);
}

// The field after "LZ" decides: 1 lets the program run on, 0 ends it. The text stops at the next
// comma, so "extra" is not shown.
TEST_F(SessionReplyTest, ServerTextEndsTheProgramOnlyWhenAskedTo) {
    Reply("LZ,1,Maintenance tonight,extra");
    EXPECT_EQ(boxes, std::vector<std::string>{"Maintenance tonight"});
    EXPECT_EQ(Stops(), 0);
    Reply("LZ,0,Bye");
    EXPECT_EQ(boxes.back(), "Bye");
    EXPECT_EQ(Stops(), 1);
}

// The record is kept as the ticket and passed to the option and chart queues as the complete
// frame, start and end bytes included. The hex field sets the account permission: 04000000 gives
// 1, 00000001 gives 0.
TEST_F(SessionReplyTest, SessionRecordCompletesTheLogInOnceThenResubscribes) {
    const std::string record = F("Lq,04000000,TOKEN");
    Reply("Lq,04000000,TOKEN");
    EXPECT_EQ(g_SessionTicket.Get(), record);
    EXPECT_EQ(TakeQueue(g_OptionSendQueue), std::vector<std::string>{record});
    EXPECT_EQ(TakeQueue(g_ChartSendQueue), std::vector<std::string>{record});
    EXPECT_EQ(Count(WM_LOGIN_COMPLETE), 1);
    EXPECT_EQ(subsystems.permission, 1);

    // A second record before the frame completed the log-in asks nothing more.
    Reply("Lq,04000000,TOKEN");
    EXPECT_EQ(Count(WM_LOGIN_COMPLETE), 1);
    EXPECT_EQ(DefaultChartDataService().calls.Count(CDefaultChartDataService::kResubscribe), 0u);

    // The recording window does not complete the log-in, so the test sets the flag. From then on a
    // record renews the chart and quote subscriptions instead of posting another
    // WM_LOGIN_COMPLETE.
    g_LoggedIn.store(1);
    Reply("Lq,00000001,TOKEN2");
    EXPECT_EQ(Count(WM_LOGIN_COMPLETE), 1);
    EXPECT_EQ(DefaultChartDataService().calls.Count(CDefaultChartDataService::kResubscribe), 1u);
    EXPECT_EQ(subsystems.quoteResubscribes, 1);
    EXPECT_EQ(subsystems.permission, 0);
}

// "L6" follows the account numbers and starts the choice. ACC2 is both requested and listed, so
// its selection frame is queued at once.
TEST_F(SessionReplyTest, StoredAccountIsSelectedAgainWithoutTheDialog) {
    g_RequestedAccount.Set("ACC2");
    Reply("L1ACC1");
    Reply("L1ACC2");
    Reply("L6");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(TakeQueue(g_MainSendQueue), std::vector<std::string>{F("sACC2")});
}

// GONE is not among the listed accounts, so the dialog opens, and the default responder cancels
// it. The reconnect count is cleared although the choice ends the program.
TEST_F(SessionReplyTest, AccountNoLongerListedOpensTheSelectionAndCancelEnds) {
    g_RequestedAccount.Set("GONE");
    g_ReconnectTries.store(3);
    Reply("L1ACC1");
    Reply("L6");
    EXPECT_EQ(dialogs, std::vector<uint32_t>{CAccountSelectDlg::IDD});
    EXPECT_EQ(g_ReconnectTries.load(), 0);
    EXPECT_EQ(Stops(), 1);
}

// No account was requested before, so "L9" opens the selection, and OK takes the only listed
// account. Unlike "L6" in the tests above, it also posts the request to change the password.
TEST_F(SessionReplyTest, SelectionThenForcedPasswordChangeOnFirstChoice) {
    Reply("L1ACC1");
    onDialog = [](pf::ModalRequest& r) -> pf::INT_PTR {
        r.dialog->ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    Reply("L9");
    EXPECT_EQ(g_RequestedAccount.Get(), "ACC1");
    EXPECT_EQ(Count(WM_CHANGE_PASSWORD), 1);
    EXPECT_EQ(Stops(), 0);
}

// With the setting at 2, "L9" runs no check and does not use up the single one; the first "L6"
// runs it and the second does not.
TEST_F(SessionReplyTest, UpdateCheckRunsOncePerProgramRun) {
    g_UpdateCheckEnabled.store(2);
    g_RequestedAccount.Set("ACC1");
    Reply("L1ACC1");
    Reply("L9");  // '9' wants exactly 1
    EXPECT_EQ(subsystems.updateChecks, 0);
    Reply("L6");
    Reply("L6");
    EXPECT_EQ(subsystems.updateChecks, 1);

    // Forgets that the check has run, while the setting stays at 2, so the next "L6" checks again.
    // This time the check reports an update to install, and the program is asked to end.
    ResetSessionReplies();
    subsystems.installUpdate = true;
    Reply("L6");
    EXPECT_EQ(Stops(), 1);
}

}  // namespace
