// The main frame's creation, log files, timers, commands and shutdown.
#include "shell/LinkRegistry.h"
#include "shell/MainFrame.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>
#include <utility>

#include "net/ConnectionRegistry.h"
#include "net/DdeQuoteServer.h"
#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/KeepConnectThread.h"
#include "net/LocalLinkServer.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/base/Log.h"
#include "platform/base/Path.h"
#include "platform/threads/Thread.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ChangePasswordDlg.h"
#include "shell/ClientApp.h"
#include "shell/LinkManagerDlg.h"
#include "shell/MainFrameServices.h"
#include "shell/MarketHours.h"
#include "shell/MarketHoursDlg.h"
#include "shell/Session.h"
#include "shell/Updater.h"
#include "shell/WindowCommands.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Set by OnCreate once the bars exist and cleared by the destructor, so GetMainFrame() gives null
// before and after that span.
CMainFrame* g_pMainFrame = nullptr;

constexpr pf::UINT kMainButtons[] = {ID_MF_OPEN_MARKET_VIEW, ID_MF_OPEN_TIME_SALES, ID_MF_OPEN_POSITION_MONITOR,
                                     ID_MF_OPEN_CHART, 0, ID_MF_OPEN_NEWS, ID_MF_OPEN_AXE, ID_MF_OPEN_TICKER,
                                     ID_MF_OPEN_TOP_LIST, ID_MF_OPEN_INFO_BAR, 0, ID_MF_HOTKEY_CONFIG,
                                     ID_MF_OPEN_TRADE_IDEAS, 0, ID_MF_OPEN_INET, ID_MF_OPEN_ARCA, ID_MF_OPEN_NYSE,
                                     ID_MF_OPEN_ADAP, 0, ID_MF_OPEN_BASKETS, ID_MF_OPEN_TRADE_MANAGER,
                                     ID_MF_OPEN_ACCOUNT_MANAGER, 0, ID_MF_SYMBOL_LOOKUP};
constexpr pf::UINT kOrderBoxButtons[] = {ID_MF_OPEN_STOCKS, ID_MF_OPEN_OPTION_CHAIN, ID_MF_OPEN_OPTIONS,
                                         ID_MF_OPEN_FUTURES, ID_MF_OPEN_FUTURES_DOME, 0, ID_MF_OPEN_FOREX,
                                         ID_MF_OPEN_LSE, ID_MF_OPEN_XETRA, ID_MF_OPEN_TSE, ID_MF_OPEN_EURONEXT};
// The order fixes the pane indexes: IDS_LAYOUT_PANE comes second, so it is pane 1, the one
// CreateBars fills with "Current Layout:".
constexpr pf::UINT kIndicators[] = {pf::ID_SEPARATOR, IDS_LAYOUT_PANE, pf::ID_INDICATOR_CAPS, pf::ID_INDICATOR_NUM,
                                    pf::ID_INDICATOR_SCRL};
// A second command id for the order box bar; the message map sends it to the same two handlers as
// ID_MF_VIEW_ORDERBOX_TOOLBAR.
constexpr pf::UINT kIdOrderBoxToolBarAlt = 33151;

std::string InWorkingDir(std::string_view name) {
    // An empty working directory becomes ".", so the name is then taken relative to the current
    // directory of the process.
    return pf::JoinPath(g_WorkingDir.empty() ? std::string(".") : g_WorkingDir, name);
}

}  // namespace

CMainFrame* GetMainFrame() { return g_pMainFrame; }

PF_BEGIN_MESSAGE_MAP(CMainFrame, CPersistMDIFrame)
    ON_MESSAGE(WM_CONNECTION_STATE, OnConnectionState)
    ON_MESSAGE(WM_CONNECTION_NOTICE, OnConnectionNotice)
    ON_MESSAGE(WM_USER_NOTICE, OnUserNotice)
    ON_MESSAGE(WM_CLOSE_CONNECT_DLG, OnCloseConnectDlg)
    ON_MESSAGE(WM_LOGIN_COMPLETE, OnLoginComplete)
    ON_MESSAGE(WM_CHANGE_PASSWORD, OnChangePassword)
    ON_COMMAND(pf::AFX_IDW_TOOLBAR, OnViewMainToolBar)
    ON_UPDATE_COMMAND_UI(pf::AFX_IDW_TOOLBAR, OnUpdateViewMainToolBar)
    ON_COMMAND(ID_MF_VIEW_MAIN_TOOLBAR, OnViewMainToolBar)
    ON_UPDATE_COMMAND_UI(ID_MF_VIEW_MAIN_TOOLBAR, OnUpdateViewMainToolBar)
    ON_COMMAND(ID_MF_VIEW_ORDERBOX_TOOLBAR, OnViewOrderBoxToolBar)
    ON_UPDATE_COMMAND_UI(ID_MF_VIEW_ORDERBOX_TOOLBAR, OnUpdateViewOrderBoxToolBar)
    ON_COMMAND(kIdOrderBoxToolBarAlt, OnViewOrderBoxToolBar)
    ON_UPDATE_COMMAND_UI(kIdOrderBoxToolBarAlt, OnUpdateViewOrderBoxToolBar)
    ON_COMMAND(ID_MF_VIEW_STATUS_BAR, OnViewStatusBar)
    ON_UPDATE_COMMAND_UI(ID_MF_VIEW_STATUS_BAR, OnUpdateViewStatusBar)
    ON_UPDATE_COMMAND_UI(IDS_LAYOUT_PANE, OnUpdateLayoutPane)
    ON_COMMAND(ID_MF_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_MF_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(ID_MF_FLOATING_NEXT, OnFloatingNext)
    ON_UPDATE_COMMAND_UI(ID_MF_FLOATING_NEXT, OnUpdateFloatingNext)
    ON_COMMAND(ID_MF_CHANGE_PASSWORD, OnChangePasswordCommand)
    ON_COMMAND(ID_MF_MARKET_HOURS, OnMarketHours)
    ON_COMMAND(ID_MF_LINK_SETTINGS, OnLinkSettings)
    ON_COMMAND(ID_MF_HOTKEY_CONFIG, OnHotkeyConfig)
    ON_UPDATE_COMMAND_UI(ID_MF_HOTKEY_CONFIG, OnUpdateHotkeyConfig)
    ON_COMMAND(ID_MF_HOTKEY_MAKER, OnHotkeyMaker)
    ON_UPDATE_COMMAND_UI(ID_MF_HOTKEY_MAKER, OnUpdateHotkeyMaker)
    ON_COMMAND(ID_CANCEL_LAST_ORDER, OnCancelLastOrder)
    ON_COMMAND(ID_MF_SYMBOL_LOOKUP, OnSymbolLookup)
    ON_COMMAND(ID_MF_TRADE_EVALUATION, OnTradeEvaluation)
    ON_COMMAND(ID_MF_CONTACT, OnContact)
    ON_COMMAND(ID_MF_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_CLOSE_ALL_WINDOWS, OnCloseAllWindows)
    ON_MESSAGE(WM_OPEN_CHART, OnOpenChart)
    ON_MESSAGE(WM_OPEN_STOCKS, OnOpenStocks)
    ON_MESSAGE(WM_OPEN_OPTIONS, OnOpenOptions)
    ON_MESSAGE(WM_OPEN_FUTURES, OnOpenFutures)
    ON_MESSAGE(WM_DOWNLOAD_PROGRESS, OnDownloadProgress)
PF_END_MESSAGE_MAP()

// ---- log files --------------------------------------------------------------------------------

std::string LogDateText(int year, int month, int day, int weekday) {
    static constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    char buf[64];
    // Months count from 1: 1 gives index 0 and 12 gives index 11. The double modulo also brings a
    // negative weekday into 0..6. Year 2024, month 3, day 5, weekday 2 gives "Tuesday,March
    // 05,2024".
    std::snprintf(buf, sizeof buf, "%s,%s %02d,%d", kDays[(weekday % 7 + 7) % 7], kMonths[(month + 11) % 12], day, year);
    return buf;
}

void RotateLogs(const std::string& workingDir, const std::string& mainIni, const std::string& today) {
    // The longest text LogDateText makes for a four-digit year, such as "Wednesday,September
    // 30,2024", has 27 characters, so the cut at 28 does not disturb the comparison. A changed
    // format must stay within that length, or the dates would never match and the logs would be
    // emptied at each start.
    const std::string last = pf::GetPrivateProfileString("TIME", "Init", "", mainIni).substr(0, 28);
    if (last == today) return;
    int days = ReadSettingInt(mainIni, "Log", "DayCount", 0);
    auto path = [&](std::string_view name) { return pf::JoinPath(workingDir, name); };
    // Counts the dates on which the program was started, not calendar days. From a missing
    // DayCount the first five new dates raise it from 0 to 5 and the sixth empties the trade log
    // and sets 1; after that it happens on every fifth new date.
    if (days < 5) {
        ++days;
    } else {
        g_TradeLog.Open(path("TradeLog.txt"), pf::LogStream::Mode::Truncate);
        days = 1;
    }
    pf::WritePrivateProfileString("TIME", "Init", today, mainIni);
    pf::WritePrivateProfileString("Log", "DayCount", std::to_string(days), mainIni);
    // Unlike the trade log, these three start afresh on each new date.
    g_KeyStrokeLog.Open(path("KeyStroke.txt"), pf::LogStream::Mode::Truncate);
    g_GeneralAlertLog.Open(path("GeneralAlertEvent.txt"), pf::LogStream::Mode::Truncate);
    g_SpecificAlertLog.Open(path("SpecificAlertEvent.txt"), pf::LogStream::Mode::Truncate);
}

void CMainFrame::OpenLogs() {
    // The sink below captures this path by value, because it can still be called when the frame no
    // longer exists.
    const std::string connectionLog = InWorkingDir("ConnectionStatus.txt");
    g_ConnectionLog.Open(connectionLog, pf::LogStream::Mode::Truncate);
    // Every worker that is left running after its join says so here, also the services
    // stopped after this frame has closed the log: their line is appended to the file.
    pf::SetThreadLogSink([connectionLog](std::string_view line) {
        if (g_ConnectionLog.IsOpen()) {
            WriteConnectionLog(line);
            return;
        }
        // The global log is closed by now, so a stream of its own is opened for this one line and
        // closes when it goes out of scope. Append mode keeps what the session has written.
        pf::LogStream late(connectionLog, pf::LogStream::Mode::Append);
        late.WriteLine(pf::LogTimePrefix() + std::string(line));
    });
    // Logs that are already open are left alone. OnCreate runs RotateLogs later, which may reopen
    // these four in Truncate mode.
    if (!g_TradeLog.IsOpen()) g_TradeLog.Open(InWorkingDir("TradeLog.txt"));
    if (!g_KeyStrokeLog.IsOpen()) g_KeyStrokeLog.Open(InWorkingDir("KeyStroke.txt"));
    if (!g_GeneralAlertLog.IsOpen()) g_GeneralAlertLog.Open(InWorkingDir("GeneralAlertEvent.txt"));
    if (!g_SpecificAlertLog.IsOpen()) g_SpecificAlertLog.Open(InWorkingDir("SpecificAlertEvent.txt"));
}

// ---- creation ---------------------------------------------------------------------------------

CMainFrame::CMainFrame() : scrambler_(g_WireSettings) {
    // StopSession leaves this event set, so it has to be cleared before anything of the new
    // session waits on it.
    g_StopEvent.Reset();
    OpenLogs();
    // Notes gathered before there was a log to write to; they can be written only after OpenLogs.
    for (const std::string& note : TakeStartupNotes()) WriteConnectionLog(note);
}

CMainFrame::~CMainFrame() {
    // Returns at once when OnClose or OnDestroy has already stopped the session; otherwise this is
    // the last chance to do so. It has to come before the logs close, since it writes its progress
    // to the connection log, and before the trade engine goes, since the threads it ends may still
    // be working.
    StopSession();
    ShellSubsystems().DeleteTradeEngine();
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
    g_TradeLog.Close();
    g_KeyStrokeLog.Close();
    g_GeneralAlertLog.Close();
    g_SpecificAlertLog.Close();
    g_ConnectionLog.Close();
}

bool CMainFrame::PreCreateWindow(pf::CREATESTRUCT& cs) {
    if (!CPersistMDIFrame::PreCreateWindow(cs)) return false;
    // The session code owns the title.
    cs.style &= ~pf::FWS_ADDTOTITLE;
    return true;
}

bool CMainFrame::CreateBars() {
    if (!m_wndToolBar.Create(this, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBRS_TOP, pf::AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.SetButtons(kMainButtons, static_cast<int>(std::size(kMainButtons))))
        return false;
    if (!m_wndOrderBoxToolBar.Create(this, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBRS_TOP, IDW_ORDERBOX_TOOLBAR) ||
        !m_wndOrderBoxToolBar.SetButtons(kOrderBoxButtons, static_cast<int>(std::size(kOrderBoxButtons))))
        return false;
    // The pictures are 16x15, as the strips are drawn; a missing strip leaves the buttons bare.
    for (auto [bar, id] : {std::pair{&m_wndToolBar, IDR_MAIN_TOOLBAR}, std::pair{&m_wndOrderBoxToolBar, IDR_ORDERBOX_TOOLBAR}}) {
        const pf::Bitmap strip = pf::LoadBitmapResource(id);
        if (!strip.IsNull()) bar->SetBitmap(strip, pf::SIZE{16, 15});
    }
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return false;
    m_wndStatusBar.SetPaneText(1, "Current Layout:");
    m_wndToolBar.SetWindowText("Main ToolBar");
    m_wndOrderBoxToolBar.SetWindowText("StockBox ToolBar");
    return true;
}

int CMainFrame::OnCreate(pf::CREATESTRUCT* cs) {
    // Creation goes from the inside out: bars and settings, then the trade engine and link
    // registry, then the sockets, then the frame handle others post to, and only then connection,
    // threads and local services. A later step relies on the earlier ones, so moving one up can
    // let a thread meet an object that is not there yet. Returning -1 makes the creation fail.
    g_UpdateChecked.store(0);
    // The answer that stands when OnClose never gets to ask, as when nobody is logged in.
    m_saveLayoutAnswer = pf::IDYES;
    if (CPersistMDIFrame::OnCreate(cs) == -1) return -1;
    if (!CreateBars()) return -1;
    g_pMainFrame = this;

    // A missing setting shows the bar, and any value other than 0 is taken as 1. OnViewStatusBar
    // writes this entry.
    m_showStatusBar = ReadSettingInt(g_MainIniPath, "ToolBar", "StatusBar", 1) != 0 ? 1 : 0;
    ShowControlBar(&m_wndStatusBar, m_showStatusBar != 0);
    m_wndToolBar.EnableDocking(pf::CBRS_ALIGN_ANY);
    m_wndOrderBoxToolBar.EnableDocking(pf::CBRS_ALIGN_ANY);
    EnableDocking(pf::CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar, pf::AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&m_wndOrderBoxToolBar, pf::AFX_IDW_DOCKBAR_TOP);

    // The chart settings join with the chart windows.
    InitHotkeyKeyTable();
    InitKeyNameTable();

    // Without a main settings file the date of the last rotation could not be remembered, so the
    // logs are then left as they are.
    const pf::LocalDateTime now = pf::GetLocalTime();
    if (!g_MainIniPath.empty())
        RotateLogs(g_WorkingDir.empty() ? "." : g_WorkingDir, g_MainIniPath,
                   LogDateText(now.year, now.month, now.day, now.dayOfWeek));

    // The trade engine also sets the order reference counter so the first order gets 1.
    ShellSubsystems().CreateTradeEngine();
    // The result is not looked at: a link file that is missing or refused does not keep the frame
    // from opening.
    LoadLinkRegistryFile("LinkManager.txt");
    SetAvailableRoutes({});
    g_TopLists.Clear();

    // Lowered while the four socket slots are created and raised once they exist, because no
    // server is connected at this point.
    g_DisconnectedEvent.Reset();
    g_ReconnectTries.store(0);
    g_SelectedAccount.Clear();
    g_GatewaySocket.Create(scrambler_);
    g_MainSocket.Create(scrambler_);
    g_OptionSocket.Create(scrambler_);
    g_ChartSocket.Create(scrambler_);
    g_DisconnectedEvent.Set();

    // Everything that posts to the frame, and every modal call of another thread, needs these
    // before the first thread starts.
    SetMainFrameWnd(GetSafeHwnd());
    SetSessionTitleWindow(this);
    // StopSession sets this same event, so one signal reaches modal calls and cross-thread sends
    // as well as the waiting workers. Without it a worker waiting for this thread could hold up
    // the join in StopSession, where this thread waits for the worker.
    pf::SetModalStopEvent(&g_StopEvent);
    pf::SetSendAbortEvent(&g_StopEvent);
    InstallSessionService();
    // Notices of the start (a settings file refused before the frame existed) come up now.
    pf::PostMessage(GetSafeHwnd(), WM_USER_NOTICE, 0, 0);

    // When this is false the frame still opens, with no connection and no threads; the two thread
    // pointers stay empty, which StopSession checks for.
    if (LogInAtStart()) {
        ShowConnectingDialog();
        ConnectGateway();
        // Held until the main server first connects: the sender sends nothing before.
        g_SendMutex.Wait();
        // Started only after this thread has taken g_SendMutex, otherwise the sender could get
        // hold of it first. StopSession gives back whatever this thread still owns.
        StartThreads();
    }

    // Runs with or without a login, so the local services are there in both cases.
    ShellSubsystems().StartLocalServices(g_UserName.Get());
    // Remembered so that OnTimer can tell when the wanted period differs from the running one.
    m_quoteServerTickMs = QuoteServerTickMs();
    SetTimer(kTimerQuoteServer, m_quoteServerTickMs);
    SetTimer(kTimerMarketClock, 1000);
    return 0;
}

// The quote server pushes its advises once its refresh interval has passed since the last
// round: ticking 1 ms past it finds every round due (the timer's clock counts whole ms), where
// a faster tick would only wake the user-interface thread for nothing.
pf::UINT CMainFrame::QuoteServerTickMs() { return g_DdeServer.RefreshIntervalMs() + 1; }

void CMainFrame::StartThreads() {
    // The sender is started before the dispatcher; StopSession stops them the other way round.
    sender_ = std::make_shared<CClientKeepConnectThread>(scrambler_);
    senderThread_ = StartKeepConnectThread(sender_);
    dispatcher_ = std::make_shared<CPutDataToWindowThread>();
    dispatcherThread_ = StartPutDataThread(dispatcher_);
}

// ---- timers -----------------------------------------------------------------------------------

void CMainFrame::OnTimer(pf::UINT_PTR id) {
    switch (id) {
    case kTimerGatewayRetry: OnGatewayRetryTick(); break;
    case kTimerQuoteServer:
        ShellSubsystems().QuoteServerTick();
        // A client of the quote server may have set another refresh interval.
        if (const pf::UINT ms = QuoteServerTickMs(); ms != m_quoteServerTickMs) {
            // Setting a timer under an id already in use replaces its period. If a client changes
            // the refresh interval from 500 to 200, the running 501 ms tick comes once more, finds
            // 201 here and restarts the timer with it. The comparison keeps the timer from being
            // restarted on each tick.
            m_quoteServerTickMs = ms;
            SetTimer(kTimerQuoteServer, ms);
        }
        break;
    case kTimerMarketClock: g_MarketHours.TickClocks(); break;
    default: break;
    }
    CPersistMDIFrame::OnTimer(id);
}

// ---- key strokes ------------------------------------------------------------------------------

bool CMainFrame::PreTranslateMessage(pf::MSG* msg) {
    switch (msg->message) {
    case pf::WM_KEYDOWN:
    case pf::WM_KEYUP:
    case pf::WM_SYSKEYDOWN:
    case pf::WM_SYSKEYUP:
        // The keys are only watched here: the message goes on to the base class in any case. The
        // last argument tells m_keys whether a password edit has the focus, so those strokes can
        // be told apart from the others.
        m_keys.OnKeyMessage(msg->message, static_cast<pf::UINT>(msg->wParam), msg->lParam, PasswordEditHasFocus());
        break;
    default: break;
    }
    // The accelerator manager's table joins with the hotkeys; until then the frame's own.
    return CPersistMDIFrame::PreTranslateMessage(msg);
}

void CMainFrame::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_MAINFRAME)) return;
    // The submenu belongs to the local menu object, which therefore has to live until
    // TrackPopupMenu returns.
    if (const pf::Menu* file = menu.GetSubMenu(0)) pf::TrackPopupMenu(*file, pf::TPM_RIGHTBUTTON, screenPt, this);
}

void CMainFrame::OnInitMenuPopup(pf::Menu* popup) {
    CPersistMDIFrame::OnInitMenuPopup(popup);
    if (popup == nullptr) return;
    // Items without a submenu give null and are passed over. For the others the method calls
    // itself, so nested menus are brought up to date together with the one that opens, at any
    // depth.
    for (int i = 0; i < popup->GetMenuItemCount(); ++i)
        if (pf::Menu* sub = popup->GetSubMenu(i)) OnInitMenuPopup(sub);
}

// ---- shutdown ---------------------------------------------------------------------------------

void CMainFrame::RevertLinkRegistry(const std::string& layout) {
    // Works on files alone and leaves g_LinkRegistry in memory untouched. Without a layout name
    // the files are those in the working directory, otherwise those in the layout's folder below
    // DataFolder().
    const std::string folder = layout.empty() ? InWorkingDir("") : pf::JoinPath({DataFolder(), layout});
    const std::string from = pf::JoinPath(folder, "LinkManagerOld.txt");
    const std::string to = pf::JoinPath(folder, "LinkManager.txt");
    // With no LinkManagerOld.txt there is nothing to go back to, and LinkManager.txt stays as it
    // is. A failed write is logged and does not stop the shutdown.
    if (const auto text = pf::ReadFileText(from)) {
        if (!pf::WriteFileAtomic(to, *text)) WriteConnectionLog("LinkManager.txt could not be restored.");
    }
}

void CMainFrame::OnClose() {
    // Set further down once the closing is decided, so a second close request arriving during the
    // shutdown does nothing.
    if (closing_) return;
    // The question comes up only for a logged-in user and only if the program is not stopping
    // already; a stop begun elsewhere is not open to a "no". Up to here nothing has changed, so
    // declining leaves the session running.
    if (g_LoggedIn.load() && !g_Stopping.load()) {
        if (pf::AfxMessageBox(IDS_CONFIRM_EXIT, pf::MB_YESNO) != pf::IDYES) return;
    }
    // From here on there is no way back: the next question is about saving the layout, and neither
    // answer cancels the exit.
    g_Stopping.store(1);
    if (g_LoggedIn.load()) {
        m_saveLayoutAnswer = pf::AfxMessageBox(IDS_SAVE_LAYOUT, pf::MB_YESNO);
        // The name is cut to 63 bytes. An empty one means no layout is current, so a "yes" below
        // goes to OnSaveLayoutAs for a name.
        const std::string layout = pf::GetPrivateProfileString("LayOut", "CurLayOut", "", g_MainIniPath).substr(0, 63);
        if (m_saveLayoutAnswer == pf::IDYES) {
            if (!layout.empty()) SaveLayout(layout);
            else OnSaveLayoutAs();
            // Comes after the layout is saved, because LinkFilePath picks the folder from
            // CurLayOut as it stands at the time of the call.
            SaveLinkRegistryFile("LinkManager.txt");
        } else {
            RevertLinkRegistry(layout);
        }
    }
    closing_ = true;
    StopSession();
    CPersistMDIFrame::OnClose();
}

void CMainFrame::DestroySockets() {
    // The casts give the braced list a single element type; with slots of different classes the
    // loop could not deduce one.
    for (CSocketSlotBase* slot : {static_cast<CSocketSlotBase*>(&g_GatewaySocket), static_cast<CSocketSlotBase*>(&g_MainSocket),
                                  static_cast<CSocketSlotBase*>(&g_OptionSocket), static_cast<CSocketSlotBase*>(&g_ChartSocket)})
        slot->Destroy();
}

void CMainFrame::StopSession() {
    // OnClose, OnDestroy and the destructor all call this, and the first call does the work. The
    // flag is set before anything else, so a call that comes in while the shutdown is under way
    // returns too.
    if (sessionStopped_) return;
    sessionStopped_ = true;
    // Flag and event are both raised before any thread is joined: the flag for code that polls,
    // the event for code that waits. A join without them would wait for a thread that has no
    // reason to end.
    g_Stopping.store(1);
    g_StopEvent.Set();
    // Disarmed before its timer is killed, so the retry is off in both places.
    g_GatewayRetryArmed.store(0);
    KillTimer(kTimerGatewayRetry);
    KillTimer(kTimerQuoteServer);
    KillTimer(kTimerMarketClock);
    CloseConnectingDialog();
    CloseForcedPasswordChange();
    // Threads first: they write to the sockets, so the sockets close only once both ended.
    if (dispatcherThread_) {
        // The stop can come back without the thread having ended; the shutdown then goes on and
        // the log tells which of the two happened.
        const bool ended = StopPutDataThread(*dispatcherThread_);
        WriteConnectionLog(ended ? "Dispatcher thread ended." : "Dispatcher thread left running.");
    }
    while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
    // The mutex has been released just above, in a loop because one thread may own it several
    // times over. A sender blocked on it since OnCreate could otherwise not run on to see the
    // stop.
    if (senderThread_) {
        const bool ended = StopKeepConnectThread(*senderThread_);
        WriteConnectionLog(ended ? "Sender thread ended." : "Sender thread left running.");
    }
    DestroySockets();
    ShellSubsystems().StopLocalServices();
    UninstallSessionService();
    LogFrameCounts("exit");
    WriteConnectionLog("Session closed.");
}

void CMainFrame::OnDestroy() {
    HandleDownloadProgressMessage(this, false);
    // Does nothing after a normal OnClose; it matters when the window is destroyed without one.
    StopSession();
    // The title window and the frame handle are withdrawn only after the session has stopped,
    // since the workers may post to the frame until then.
    SetSessionTitleWindow(nullptr);
    SetMainFrameWnd(nullptr);
    CPersistMDIFrame::OnDestroy();
}

// ---- commands ---------------------------------------------------------------------------------

void CMainFrame::OnViewMainToolBar() {
    // The new state is the opposite of what is on screen, not of the stored member, so the command
    // works even if the bar was shown or hidden by other means.
    m_showMainToolBar = m_wndToolBar.IsVisible() ? 0 : 1;
    ShowControlBar(&m_wndToolBar, m_showMainToolBar != 0);
}
void CMainFrame::OnUpdateViewMainToolBar(pf::CmdUI* ui) { ui->SetCheck(m_wndToolBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnViewOrderBoxToolBar() {
    m_showOrderBoxToolBar = m_wndOrderBoxToolBar.IsVisible() ? 0 : 1;
    ShowControlBar(&m_wndOrderBoxToolBar, m_showOrderBoxToolBar != 0);
}
void CMainFrame::OnUpdateViewOrderBoxToolBar(pf::CmdUI* ui) { ui->SetCheck(m_wndOrderBoxToolBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnViewStatusBar() {
    m_showStatusBar = m_wndStatusBar.IsVisible() ? 0 : 1;
    ShowControlBar(&m_wndStatusBar, m_showStatusBar != 0);
    // OnCreate reads this back at the next start. The two toolbar commands write no such setting.
    pf::WritePrivateProfileString("ToolBar", "StatusBar", m_showStatusBar ? "1" : "0", g_MainIniPath);
}
void CMainFrame::OnUpdateViewStatusBar(pf::CmdUI* ui) { ui->SetCheck(m_wndStatusBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnUpdateLayoutPane(pf::CmdUI* ui) { ui->Enable(true); }

// ToggleSetting's result is the new state, which is applied to the window straight away.
void CMainFrame::OnAlwaysOnTop() { SetAlwaysOnTop(ToggleSetting(g_AlwaysOnTop, "AlwaysOnTop", "Enable") != 0); }
void CMainFrame::OnUpdateAlwaysOnTop(pf::CmdUI* ui) { ui->SetCheck(g_AlwaysOnTop.load()); }

void CMainFrame::OnFloatingNext() { ToggleSetting(g_FloatingWindowsNext, "FloatingWnd", "Enable"); }
void CMainFrame::OnUpdateFloatingNext(pf::CmdUI* ui) { ui->SetCheck(g_FloatingWindowsNext.load()); }

void CMainFrame::OnChangePasswordCommand() { RunChangePasswordCommand(this); }

pf::LRESULT CMainFrame::OnChangePassword(pf::WPARAM, pf::LPARAM) {
    ShowForcedPasswordChange();
    return 0;
}

void CMainFrame::OnMarketHours() {
    CMarketHoursDlg dlg(GetParent());
    dlg.DoModal();
}

void CMainFrame::OnLinkSettings() { RunLinkManagerDialog(this); }

void CMainFrame::OnHotkeyConfig() {
    // Asked again although the update handler disables the item, because a command can arrive
    // without the menu having been updated first.
    if (ShellSubsystems().HasHotkeyConfiguration()) ShellSubsystems().RunHotkeyConfiguration(this);
}
void CMainFrame::OnUpdateHotkeyConfig(pf::CmdUI* ui) { ui->Enable(ShellSubsystems().HasHotkeyConfiguration()); }

void CMainFrame::OnHotkeyMaker() {
    if (ShellSubsystems().HasHotkeyMaker()) ShellSubsystems().RunHotkeyMaker(this);
}
void CMainFrame::OnUpdateHotkeyMaker(pf::CmdUI* ui) { ui->Enable(ShellSubsystems().HasHotkeyMaker()); }

void CMainFrame::OnCancelLastOrder() { CancelLastOrder(); }

void CMainFrame::OnSymbolLookup() { ShellSubsystems().OpenWebPage(SymbolLookupUrl()); }
void CMainFrame::OnTradeEvaluation() { ShellSubsystems().OpenWebPage(TradeEvaluationUrl()); }
void CMainFrame::OnContact() { ShellSubsystems().OpenWebPage(ContactUrl()); }

void CMainFrame::OnCloseAllWindows() { CloseAllDataWindows(); }

// The link server waits for the window it asked for, so the limit is not looked at.
pf::LRESULT CMainFrame::OnOpenChart(pf::WPARAM, pf::LPARAM) {
    OpenWindowOfKind("Chart");
    // The answer is 1 whatever becomes of the window; the same holds for the three handlers below.
    return 1;
}
pf::LRESULT CMainFrame::OnOpenStocks(pf::WPARAM, pf::LPARAM) {
    OpenWindowOfKind("Stocks");
    return 1;
}
pf::LRESULT CMainFrame::OnOpenOptions(pf::WPARAM, pf::LPARAM) {
    OpenWindowOfKind("Options");
    return 1;
}
pf::LRESULT CMainFrame::OnOpenFutures(pf::WPARAM, pf::LPARAM) {
    OpenWindowOfKind("Futures");
    return 1;
}

pf::LRESULT CMainFrame::OnDownloadProgress(pf::WPARAM wParam, pf::LPARAM) {
    // A wParam of 0 arrives as false, the same call OnDestroy makes.
    HandleDownloadProgressMessage(this, wParam != 0);
    return 1;
}

// ---- web pages --------------------------------------------------------------------------------

namespace {
std::string WebPage(std::string_view key, std::string_view path) {
    // A page's own entry in [Web] is a complete address and is used unchanged; Host and path count
    // only when it is empty.
    std::string url = pf::GetPrivateProfileString("Web", key, "", g_MainIniPath);
    if (!url.empty()) return url;
    std::string host = pf::GetPrivateProfileString("Web", "Host", "https://www.broker.example.com", g_MainIniPath);
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The paths given by the three callers begin with '/', which is why slashes at the end of the
    // host are removed first: a host ending in "//" still yields a single slash here.
    return host + std::string(path);
}
}  // namespace

std::string SymbolLookupUrl() { return WebPage("SymbolLookup", "/symbol_lookup/search.asp"); }
std::string TradeEvaluationUrl() { return WebPage("TradeEvaluation", "/trade_evaluation/"); }
std::string ContactUrl() { return WebPage("Contact", "/contact/"); }

// ---- cancel last order ------------------------------------------------------------------------

namespace {

// The send time of a ticket ("%m-%d-%Y %H:%M:%S", local time); none when unreadable.
std::optional<std::time_t> ParseSendTime(const char* text) {
    std::tm tm{};
    char tail = 0;
    // The %c catches anything after the seconds: "03-05-2024 09:30:00" fills exactly 6 fields,
    // while the same text with a trailing "x" fills 7 and is refused, as is one that breaks off
    // early.
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d%c", &tm.tm_mon, &tm.tm_mday, &tm.tm_year, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec, &tail) != 6)
        return std::nullopt;
    // std::tm counts months from 0 and years from 1900, so March 2024 becomes 2 and 124.
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    // A negative value lets mktime find out whether daylight saving time applied at that moment.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

void ShowOrderError(uint32_t messageId) {
    pf::MessageBox(GetMainFrame(), pf::LoadString(messageId), g_AppTitle, pf::MB_OK | pf::MB_ICONERROR);
}

}  // namespace

CancelLastResult CancelLastOrder() { return CancelLastOrder(std::time(nullptr)); }

CancelLastResult CancelLastOrder(std::time_t now) {
    // The reason is shown to the user first and then folded into the result: a locked server keeps
    // its own value, a full queue counts as not sent, and whatever else closes the gate is
    // reported as not logged in.
    if (const OrderGateReason why = CheckSessionGate(); why != OrderGateReason::None) {
        ShowOrderError(OrderGateMessageId(why));
        if (why == OrderGateReason::ServerLocked) return CancelLastResult::ServerLocked;
        return why == OrderGateReason::QueueFull ? CancelLastResult::NotSent : CancelLastResult::NotLoggedIn;
    }
    CTradeEngine* engine = g_TradeEngine;
    if (engine == nullptr) return CancelLastResult::NoOrder;
    // Holding the shared pointer keeps the list alive for the whole loop, even if the engine drops
    // it meanwhile.
    const std::shared_ptr<COrderList> orders = engine->GetWorkingOrders();
    if (!orders) return CancelLastResult::NoOrder;

    std::shared_ptr<CTicketList> versions;
    CTicketPtr newest;
    // Takes the first entry that is not 'D' and whose newest ticket still has an unfilled
    // quantity. What counts as the last order therefore rests on the order of Entries().
    for (const COrderEntryInfo& entry : orders->Entries()) {
        if (!entry.versions || entry.status == 'D') continue;
        CTicketPtr n = entry.versions->GetNewest();
        if (n && n->GetUnfilledQty() != 0) {
            // Both are shared pointers, so the chosen order stays valid after the loop and while
            // the message boxes below are open.
            versions = entry.versions;
            newest = std::move(n);
            break;
        }
    }
    if (!versions) return CancelLastResult::NoOrder;

    // SNET refuses a cancel within its first seconds unless an ECN holds the order.
    const CTicketPtr oldest = versions->GetOldest();
    // The oldest version is looked at because it carries the send time of the order itself, not
    // that of a later version. An empty send time skips the check.
    if (oldest && std::string_view(oldest->GetRoute()) == "SNET" && !IsEcnCode(oldest->GetMMID()) &&
        oldest->GetSendTime()[0] != '\0') {
        const std::optional<std::time_t> sent = ParseSendTime(oldest->GetSendTime());
        // For an order sent at 09:30:00 a cancel is turned down up to 09:30:05 and goes through
        // from 09:30:06. A time that cannot be read does not hold the cancel back.
        if (sent && now - *sent < 6) {
            ShowOrderError(IDS_CANCEL_TOO_SOON);
            return CancelLastResult::TooSoon;
        }
    }

    // The cancel is a copy of the newest version, so changing its status leaves the ticket in the
    // list as it was.
    COrderTicket cancel(*newest);
    cancel.SetStatus('A');
    if (g_ConfirmOrders.load() != 0) {
        const std::string text = OrderConfirmText(cancel.FormatDescription());
        // Nothing has been sent or added to the versions yet, so any answer but yes can simply
        // return.
        if (pf::MessageBox(GetMainFrame(), text, g_AppTitle, pf::MB_YESNO | pf::MB_ICONERROR) != pf::IDYES)
            return CancelLastResult::Declined;
    }
    // No 'A' version for a cancel that never left.
    PostOutcome out;
    // PostWithCancelVersion learns from the lambda only whether the cancel was sent; the full
    // outcome is kept in out, from which NotSentText words the message below.
    if (!PostWithCancelVersion(*versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); })) {
        WriteConnectionLog("Cancel of the last order not sent.");
        // The gate may close while the confirmation is open; the trader hears why, a full queue too.
        pf::MessageBox(GetMainFrame(), NotSentText(out), g_AppTitle, pf::MB_OK | pf::MB_ICONERROR);
        return CancelLastResult::NotSent;
    }
    return CancelLastResult::Sent;
}
