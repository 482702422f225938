// The main frame's creation, log files, timers, commands and shutdown.
#include "shell/MainFrame.h"

#include <cstdio>
#include <iterator>

#include "net/ConnectionRegistry.h"
#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/KeepConnectThread.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ChangePasswordDlg.h"
#include "shell/ClientApp.h"
#include "shell/MainFrameServices.h"
#include "shell/MarketHours.h"
#include "shell/Session.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"

namespace {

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
constexpr pf::UINT kIndicators[] = {pf::ID_SEPARATOR, IDS_LAYOUT_PANE, pf::ID_INDICATOR_CAPS, pf::ID_INDICATOR_NUM,
                                    pf::ID_INDICATOR_SCRL};
constexpr pf::UINT kIdOrderBoxToolBarAlt = 33151;

std::string InWorkingDir(std::string_view name) {
    return pf::JoinPath(g_WorkingDir.empty() ? std::string(".") : g_WorkingDir, name);
}

}  // namespace

CMainFrame* GetMainFrame() { return g_pMainFrame; }

PF_BEGIN_MESSAGE_MAP(CMainFrame, CPersistMDIFrame)
    ON_MESSAGE(WM_CONNECTION_STATE, OnConnectionState)
    ON_MESSAGE(WM_CONNECTION_NOTICE, OnConnectionNotice)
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
    ON_COMMAND(ID_MF_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_MF_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(ID_MF_FLOATING_NEXT, OnFloatingNext)
    ON_UPDATE_COMMAND_UI(ID_MF_FLOATING_NEXT, OnUpdateFloatingNext)
    ON_COMMAND(ID_MF_CHANGE_PASSWORD, OnChangePasswordCommand)
PF_END_MESSAGE_MAP()

// ---- log files --------------------------------------------------------------------------------

std::string LogDateText(int year, int month, int day, int weekday) {
    static constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s,%s %02d,%d", kDays[(weekday % 7 + 7) % 7], kMonths[(month + 11) % 12], day, year);
    return buf;
}

void RotateLogs(const std::string& workingDir, const std::string& mainIni, const std::string& today) {
    const std::string last = pf::GetPrivateProfileString("TIME", "Init", "", mainIni).substr(0, 28);
    if (last == today) return;
    int days = ReadSettingInt(mainIni, "Log", "DayCount", 0);
    auto path = [&](std::string_view name) { return pf::JoinPath(workingDir, name); };
    if (days < 5) {
        ++days;
    } else {
        g_TradeLog.Open(path("TradeLog.txt"), pf::LogStream::Mode::Truncate);
        days = 1;
    }
    pf::WritePrivateProfileString("TIME", "Init", today, mainIni);
    pf::WritePrivateProfileString("Log", "DayCount", std::to_string(days), mainIni);
    g_KeyStrokeLog.Open(path("KeyStroke.txt"), pf::LogStream::Mode::Truncate);
    g_GeneralAlertLog.Open(path("GeneralAlertEvent.txt"), pf::LogStream::Mode::Truncate);
    g_SpecificAlertLog.Open(path("SpecificAlertEvent.txt"), pf::LogStream::Mode::Truncate);
}

void CMainFrame::OpenLogs() {
    g_ConnectionLog.Open(InWorkingDir("ConnectionStatus.txt"), pf::LogStream::Mode::Truncate);
    if (!g_TradeLog.IsOpen()) g_TradeLog.Open(InWorkingDir("TradeLog.txt"));
    if (!g_KeyStrokeLog.IsOpen()) g_KeyStrokeLog.Open(InWorkingDir("KeyStroke.txt"));
    if (!g_GeneralAlertLog.IsOpen()) g_GeneralAlertLog.Open(InWorkingDir("GeneralAlertEvent.txt"));
    if (!g_SpecificAlertLog.IsOpen()) g_SpecificAlertLog.Open(InWorkingDir("SpecificAlertEvent.txt"));
}

// ---- creation ---------------------------------------------------------------------------------

CMainFrame::CMainFrame() : scrambler_(g_WireSettings) {
    g_StopEvent.Reset();
    OpenLogs();
    for (const std::string& note : TakeStartupNotes()) WriteConnectionLog(note);
}

CMainFrame::~CMainFrame() {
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
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return false;
    m_wndStatusBar.SetPaneText(1, "Current Layout:");
    m_wndToolBar.SetWindowText("Main ToolBar");
    m_wndOrderBoxToolBar.SetWindowText("StockBox ToolBar");
    return true;
}

int CMainFrame::OnCreate(pf::CREATESTRUCT* cs) {
    g_UpdateChecked.store(0);
    m_saveLayoutAnswer = pf::IDYES;
    if (CPersistMDIFrame::OnCreate(cs) == -1) return -1;
    if (!CreateBars()) return -1;
    g_pMainFrame = this;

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

    const pf::LocalDateTime now = pf::GetLocalTime();
    if (!g_MainIniPath.empty())
        RotateLogs(g_WorkingDir.empty() ? "." : g_WorkingDir, g_MainIniPath,
                   LogDateText(now.year, now.month, now.day, now.dayOfWeek));

    // The trade engine also sets the order reference counter so the first order gets 1.
    ShellSubsystems().CreateTradeEngine();
    ShellSubsystems().LoadLinkRegistry(InWorkingDir("LinkManager.txt"));
    SetAvailableRoutes({});
    g_TopLists.Clear();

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
    pf::SetModalStopEvent(&g_StopEvent);
    pf::SetSendAbortEvent(&g_StopEvent);
    InstallSessionService();

    if (LogInAtStart()) {
        ShowConnectingDialog();
        ConnectGateway();
        // Held until the main server first connects: the sender sends nothing before.
        g_SendMutex.Wait();
        StartThreads();
    }

    ShellSubsystems().StartLocalServices(g_UserName.Get());
    SetTimer(kTimerQuoteServer, 1);
    SetTimer(kTimerMarketClock, 1000);
    return 0;
}

void CMainFrame::StartThreads() {
    sender_ = std::make_shared<CClientKeepConnectThread>(scrambler_);
    senderThread_ = StartKeepConnectThread(sender_);
    dispatcher_ = std::make_shared<CPutDataToWindowThread>();
    dispatcherThread_ = StartPutDataThread(dispatcher_);
}

// ---- timers -----------------------------------------------------------------------------------

void CMainFrame::OnTimer(pf::UINT_PTR id) {
    switch (id) {
    case kTimerGatewayRetry: OnGatewayRetryTick(); break;
    case kTimerQuoteServer: ShellSubsystems().QuoteServerTick(); break;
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
    if (const pf::Menu* file = menu.GetSubMenu(0)) pf::TrackPopupMenu(*file, pf::TPM_RIGHTBUTTON, screenPt, this);
}

// ---- shutdown ---------------------------------------------------------------------------------

void CMainFrame::RevertLinkRegistry(const std::string& layout) {
    const std::string folder = layout.empty() ? InWorkingDir("") : pf::JoinPath({DataFolder(), layout});
    const std::string from = pf::JoinPath(folder, "LinkManagerOld.txt");
    const std::string to = pf::JoinPath(folder, "LinkManager.txt");
    if (const auto text = pf::ReadFileText(from)) {
        if (!pf::WriteFileAtomic(to, *text)) WriteConnectionLog("LinkManager.txt could not be restored.");
    }
}

void CMainFrame::OnClose() {
    if (closing_) return;
    if (g_LoggedIn.load() && !g_Stopping.load()) {
        if (pf::AfxMessageBox(IDS_CONFIRM_EXIT, pf::MB_YESNO) != pf::IDYES) return;
    }
    g_Stopping.store(1);
    if (g_LoggedIn.load()) {
        m_saveLayoutAnswer = pf::AfxMessageBox(IDS_SAVE_LAYOUT, pf::MB_YESNO);
        const std::string layout = pf::GetPrivateProfileString("LayOut", "CurLayOut", "", g_MainIniPath).substr(0, 63);
        if (m_saveLayoutAnswer == pf::IDYES) {
            if (!layout.empty()) ShellSubsystems().SaveLayout(layout);
            else ShellSubsystems().SaveLayoutAs();
            ShellSubsystems().SaveLinkRegistry(InWorkingDir("LinkManager.txt"));
        } else {
            RevertLinkRegistry(layout);
        }
    }
    closing_ = true;
    StopSession();
    CPersistMDIFrame::OnClose();
}

void CMainFrame::DestroySockets() {
    for (CSocketSlotBase* slot : {static_cast<CSocketSlotBase*>(&g_GatewaySocket), static_cast<CSocketSlotBase*>(&g_MainSocket),
                                  static_cast<CSocketSlotBase*>(&g_OptionSocket), static_cast<CSocketSlotBase*>(&g_ChartSocket)})
        slot->Destroy();
}

void CMainFrame::StopSession() {
    if (sessionStopped_) return;
    sessionStopped_ = true;
    g_Stopping.store(1);
    g_StopEvent.Set();
    KillTimer(kTimerGatewayRetry);
    KillTimer(kTimerQuoteServer);
    KillTimer(kTimerMarketClock);
    CloseConnectingDialog();
    CloseForcedPasswordChange();
    // Threads first: they write to the sockets, so the sockets close only once both ended.
    if (dispatcherThread_) {
        const bool ended = StopPutDataThread(*dispatcherThread_);
        WriteConnectionLog(ended ? "Dispatcher thread ended." : "Dispatcher thread left running.");
    }
    while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
    if (senderThread_) {
        const bool ended = StopKeepConnectThread(*senderThread_);
        WriteConnectionLog(ended ? "Sender thread ended." : "Sender thread left running.");
    }
    DestroySockets();
    ShellSubsystems().StopLocalServices();
    UninstallSessionService();
    WriteConnectionLog("Session closed.");
}

void CMainFrame::OnDestroy() {
    StopSession();
    SetSessionTitleWindow(nullptr);
    SetMainFrameWnd(nullptr);
    CPersistMDIFrame::OnDestroy();
}

// ---- commands ---------------------------------------------------------------------------------

void CMainFrame::OnViewMainToolBar() {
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
    pf::WritePrivateProfileString("ToolBar", "StatusBar", m_showStatusBar ? "1" : "0", g_MainIniPath);
}
void CMainFrame::OnUpdateViewStatusBar(pf::CmdUI* ui) { ui->SetCheck(m_wndStatusBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnAlwaysOnTop() { SetAlwaysOnTop(ToggleSetting(g_AlwaysOnTop, "AlwaysOnTop", "Enable") != 0); }
void CMainFrame::OnUpdateAlwaysOnTop(pf::CmdUI* ui) { ui->SetCheck(g_AlwaysOnTop.load()); }

void CMainFrame::OnFloatingNext() { ToggleSetting(g_FloatingWindowsNext, "FloatingWnd", "Enable"); }
void CMainFrame::OnUpdateFloatingNext(pf::CmdUI* ui) { ui->SetCheck(g_FloatingWindowsNext.load()); }

void CMainFrame::OnChangePasswordCommand() { RunChangePasswordCommand(this); }

pf::LRESULT CMainFrame::OnChangePassword(pf::WPARAM, pf::LPARAM) {
    ShowForcedPasswordChange();
    return 0;
}
