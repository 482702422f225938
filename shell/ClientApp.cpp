/*
 * Starts the client and serves its application-wide menu commands. InitInstance reads the settings
 * files into the globals below, which other code shares, then registers the window kinds and loads
 * the main frame. Trouble met while no connection log is open goes through LogOrNote into a list
 * of notes, which TakeStartupNotes hands over later. ReadStartSettings has to come before the
 * other readers, because they build their paths from g_WorkingDir and g_MainIniPath. The commands
 * that open windows share one pair of handlers driven by kWindowCommands.
 */
#include "shell/ClientApp.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "platform/base/Profile.h"
#include "platform/net/SocketTypes.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DragDrop.h"
#include "net/LocalLinkServer.h"
#include "res/ResourceIds.h"
#include "shell/AboutDlg.h"
#include "shell/AccountSwitch.h"
#include "shell/ConnectStatusView.h"
#include "shell/IniFile.h"
#include "shell/Layouts.h"
#include "shell/MainFrame.h"
#include "shell/MainFrameServices.h"
#include "shell/MarketHours.h"
#include "shell/Session.h"
#include "shell/SplashWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

std::string g_WorkingDir;
std::string g_MainIniPath;
std::string g_GeneralIniPath;
std::string g_AppTitle = "Kestrelvane PRO";
std::atomic<int> g_FloatingWindows{0};
std::atomic<int> g_FloatingWindowsNext{0};
std::atomic<int> g_AlwaysOnTop{0};
std::atomic<int> g_UpdateCheckEnabled{1};
std::atomic<int> g_HotkeysEnabled{0};
std::atomic<int> g_ConfirmOrders{1};
std::atomic<int> g_LayoutEntryCount{0};
CWireSettings g_WireSettings;
std::string g_QuotePermissionUrl = "http://127.0.0.1/Quote_Permission/quote_permission/";

CClientApp* g_App = nullptr;

namespace {

// Guards both g_notes and g_reported. It is not recursive, so code that holds it must let it go
// before calling LogOrNote, which may lock it again through AddStartupNote.
std::mutex g_notesLock;
std::vector<std::string> g_notes;
std::set<std::string> g_reported;   // refusals already said this run

constexpr int kSplashBitmap = 323;
constexpr size_t kMaxLayoutName = 63;

// Tests only the start: optional blanks, one optional sign, then a digit. " -5" and "12abc" pass,
// while "abc", "-" and "+ 5" do not.
bool LooksLikeInt(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    return i < v.size() && v[i] >= '0' && v[i] <= '9';
}

// Strips one matching pair of single or double quotes, so '30' becomes 30; a lone or unmatched
// quote stays in the value.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

// [Gateway] Count, Host1, Port1, ... of MainIni; an unusable entry is skipped with a note.
std::vector<CGatewayEndpoint> ReadGatewayEndpoints(const std::string& ini) {
    std::vector<CGatewayEndpoint> out;
    const int count = ReadSettingInt(ini, "Gateway", "Count", 0);
    // At most 16 entries are read: a Count of 20 stops after Host16, and a zero, negative or
    // missing Count reads none, which leaves the loopback default below.
    for (int i = 1; i <= std::min(count, 16); ++i) {
        CGatewayEndpoint e;
        e.host = pf::GetPrivateProfileString("Gateway", "Host" + std::to_string(i), "", ini).substr(0, 23);
        e.port = ReadSettingInt(ini, "Gateway", "Port" + std::to_string(i), 39898);
        if (e.host.empty() || e.port <= 0 || e.port > 65535) {
            AddStartupNote("Gateway entry " + std::to_string(i) + " is not usable; skipped.");
            continue;
        }
        out.push_back(std::move(e));
    }
    if (out.empty()) out.push_back(CGatewayEndpoint{"127.0.0.1", 39898});
    return out;
}

}  // namespace

void AddStartupNote(std::string note) {
    std::lock_guard<std::mutex> g(g_notesLock);
    g_notes.push_back(std::move(note));
}

std::vector<std::string> TakeStartupNotes() {
    std::lock_guard<std::mutex> g(g_notesLock);
    return std::exchange(g_notes, {});
}

// Notes are the fallback for the time before the connection log is open. With the log closed this
// takes g_notesLock, so a caller must not hold it.
void LogOrNote(const std::string& line) {
    if (g_ConnectionLog.IsOpen()) WriteConnectionLog(line);
    else AddStartupNote(line);
}

// Keyed by the log line alone: a repeat of the line in the same run is dropped together with its
// notice, even if the notice differs.
void ReportRefusedFile(const std::string& logLine, const std::string& notice) {
    {
        std::lock_guard<std::mutex> g(g_notesLock);
        if (!g_reported.insert(logLine).second) return;
    }
    LogOrNote(logLine);
    PostUserNotice(notice);
}

std::string RefusedFileNotice(uint32_t noticeId, std::string_view file) {
    std::string notice = pf::FormatStringPositional(noticeId, {file});
    return notice.empty() ? std::string(file) : notice;   // a table without the text still names the file
}

std::string DataFolder() {
    if (g_WorkingDir.empty()) return GetWindowDocumentFolder();
    return pf::ResolvePathNoCase(g_WorkingDir, "data");
}

// A missing key, an empty value and an empty pair of quotes give def silently; text that does not
// start like a number gives def and is reported. A value of "30" with its quotes reads as 30, and
// abc with a default of 5 gives 5.
int ReadSettingInt(std::string_view path, std::string_view section, std::string_view key, int def) {
    const std::string marker = "\x01";
    const std::string raw = pf::GetPrivateProfileString(section, key, marker, path);
    if (raw == marker) return def;
    const std::string value = Unquote(raw);
    if (value.empty()) return def;
    if (!LooksLikeInt(value)) {
        std::string file(path);
        if (const size_t slash = file.rfind('/'); slash != std::string::npos) file = file.substr(slash + 1);
        // Each unreadable setting once a run, however often it is read.
        const std::string line = file + " [" + std::string(section) + "] " + std::string(key) + " is not a number; using " +
                                 std::to_string(def) + ".";
        // Logged here rather than through ReportRefusedFile, which would post a notice for each
        // setting. Three bad settings in one file thus give three log lines, one line for the file
        // and one notice.
        bool first = false;
        {
            std::lock_guard<std::mutex> g(g_notesLock);
            first = g_reported.insert(line).second;
        }
        if (first) LogOrNote(line);
        // One notice a file: the log names every setting.
        ReportRefusedFile(std::string(path) + " is damaged: settings that are not numbers were replaced by their defaults.",
                          RefusedFileNotice(IDS_REFUSED_SETTINGS, path));
        return def;
    }
    return pf::ParseProfileInt(value, def);
}

// Sets the globals from the two settings files; a missing file is only noted, since each read has
// a default. It runs before the templates are registered and before a layout or the data folder is
// looked up, because those use the values and paths set here.
void ReadStartSettings(std::string_view workingDir) {
    // A run begins here: what it refuses it says once, whatever an earlier reading said.
    {
        std::lock_guard<std::mutex> g(g_notesLock);
        g_reported.clear();
    }
    g_WorkingDir = std::string(workingDir.substr(0, 1020));
    g_MainIniPath = pf::JoinPath(g_WorkingDir, "KestrelvanePRO.ini");
    g_GeneralIniPath = pf::JoinPath(g_WorkingDir, "GeneralFile.ini");
    g_AppTitle = "Kestrelvane PRO";
    if (!pf::FileExists(g_MainIniPath)) AddStartupNote("KestrelvanePRO.ini not found; using the defaults.");
    if (!pf::FileExists(g_GeneralIniPath)) AddStartupNote("GeneralFile.ini not found; using the defaults.");
    // Just the value 1 turns floating windows on, while [AlwaysOnTop] takes any non-zero number: 2
    // means off here and on there.
    const int floating = ReadSettingInt(g_MainIniPath, "FloatingWnd", "Enable", 0);
    g_FloatingWindows.store(floating == 1 ? 1 : 0);
    g_FloatingWindowsNext.store(floating == 1 ? 1 : 0);
    g_UpdateCheckEnabled.store(ReadSettingInt(g_GeneralIniPath, "FTP", "Enable", 1));
    g_AlwaysOnTop.store(ReadSettingInt(g_MainIniPath, "AlwaysOnTop", "Enable", 0) != 0 ? 1 : 0);
    g_WireSettings.gateways = ReadGatewayEndpoints(g_MainIniPath);
    // Port 0 takes any free port: two programs on one machine (test runs side by side) then
    // never fight over the link port.
    const int linkPort = ReadSettingInt(g_MainIniPath, "LinkServer", "Port", CLocalLinkServer::kDefaultPort);
    // 0 is usable, -1 and 70000 are not; those keep the default port and leave a note. The test
    // comes before the cast, which would wrap 70000 to 4464.
    const bool usable = linkPort >= 0 && linkPort <= 65535;
    SetLocalLinkPort(usable ? static_cast<uint16_t>(linkPort) : CLocalLinkServer::kDefaultPort);
    if (!usable)
        AddStartupNote("[LinkServer] Port is not usable; the link server keeps port " +
                        std::to_string(CLocalLinkServer::kDefaultPort) + ".");
    g_QuotePermissionUrl = pf::GetPrivateProfileString("Web", "QuotePermission", g_QuotePermissionUrl, g_MainIniPath);
}

// Settles which layout is current and counts its windows. Init=1 in the general settings makes
// DefaultLayout current and lists it if absent: with LayOutNum 3 and no such entry, LayOutNum
// becomes 4 and LayOut4 names it. The name is then read back and selects that layout's own
// layout.ini or, when it is empty or not usable, the main settings file.
void PrepareCurrentLayout() {
    const std::string ini = g_MainIniPath;
    if (ReadSettingInt(g_GeneralIniPath, "LayOut", "Init", 0) == 1) {
        pf::WritePrivateProfileString("LayOut", "CurLayOut", "DefaultLayout", ini);
        const int n = std::max(0, ReadSettingInt(ini, "LayOut", "LayOutNum", 0));
        bool listed = false;
        for (int i = 1; i <= n && !listed; ++i)
            listed = pf::GetPrivateProfileString("LayOut", "LayOut" + std::to_string(i), "", ini).substr(0, kMaxLayoutName) ==
                     "DefaultLayout";
        if (!listed) {
            pf::WritePrivateProfileString("LayOut", "LayOutNum", std::to_string(n + 1), ini);
            pf::WritePrivateProfileString("LayOut", "LayOut" + std::to_string(n + 1), "DefaultLayout", ini);
        }
    }
    const std::string layout = pf::GetPrivateProfileString("LayOut", "CurLayOut", "", ini).substr(0, kMaxLayoutName);
    std::string layoutIni = ini;
    if (!layout.empty()) {
        // A name that could leave the data folder is never used as a path.
        if (const auto path = pf::ConfinedPath(DataFolder(), layout)) layoutIni = pf::JoinPath(*path, "layout.ini");
        else AddStartupNote("The current layout name is not usable; the layout is read from KestrelvanePRO.ini.");
    }
    const int windows = ReadLayoutWindows(layoutIni);
    // A count above 1 is stored less one: 5 gives 4, while 1 and 0 stay as they are.
    g_LayoutEntryCount.store(windows > 1 ? windows - 1 : windows);
}

void ReadOrderSettings() {
    g_HotkeysEnabled.store(ReadSettingInt(g_MainIniPath, "HotKey", "Enable", 0) != 0 ? 1 : 0);
    g_ConfirmOrders.store(ReadSettingInt(g_MainIniPath, "ConfirmBox", "Enable", 1) != 0 ? 1 : 0);
}

// False means the folder still does not exist and a note was left; InitInstance carries on either
// way.
bool PrepareWorkingFolders() {
    const std::string data = DataFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(data, ec)) return true;
    std::filesystem::create_directories(data, ec);
    if (std::filesystem::is_directory(data, ec)) return true;
    AddStartupNote("The data folder " + data + " could not be created" + (ec ? ": " + ec.message() : std::string()) + ".");
    return false;
}

// Flips the live value and writes it to the main settings file, where the next start reads it. Any
// non-zero value turns to 0, and 0 turns to 1. The value returned is the new one.
int ToggleSetting(std::atomic<int>& value, std::string_view section, std::string_view key) {
    const int next = value.load() ? 0 : 1;
    value.store(next);
    pf::WritePrivateProfileString(section, key, next ? "1" : "0", g_MainIniPath);
    return next;
}

// ---- the application ---------------------------------------------------------------------------

namespace {

// The window commands and the kinds they open.
struct WindowCommand {
    uint32_t id;
    WindowKind kind;
};
// Each id here needs its ON_COMMAND_EX and ON_UPDATE_COMMAND_UI entries in the message map below;
// without them the command never reaches this table. ID_MF_OPEN_OPTION_CHAIN opens the Options
// kind and ID_MF_OPEN_OPTIONS the OptionOrderBox kind, so the two are easily swapped by mistake.
constexpr WindowCommand kWindowCommands[] = {
    {ID_MF_OPEN_STOCKS, WindowKind::Stocks},
    {ID_MF_OPEN_OPTION_CHAIN, WindowKind::Options},
    {ID_MF_OPEN_OPTIONS, WindowKind::OptionOrderBox},
    {ID_MF_OPEN_FUTURES, WindowKind::Futures},
    {ID_MF_OPEN_FUTURES_DOME, WindowKind::FuturesDome},
    {ID_MF_OPEN_BASKETS, WindowKind::Baskets},
    {ID_MF_OPEN_MARKET_VIEW, WindowKind::MarketView},
    {ID_MF_OPEN_TIME_SALES, WindowKind::TimeOfSale},
    {ID_MF_OPEN_CHART, WindowKind::Chart},
    {ID_MF_OPEN_TRADE_IDEAS, WindowKind::TradeIdeasAlerts},
    {ID_MF_OPEN_ALERT_SETUP, WindowKind::AlertSetupView},
    {ID_MF_OPEN_AXE, WindowKind::Axe},
    {ID_MF_OPEN_TICKER, WindowKind::Ticker},
    {ID_MF_OPEN_TOP_LIST, WindowKind::TopList},
    {ID_MF_OPEN_ARCA, WindowKind::ARCA},
    {ID_MF_OPEN_INET, WindowKind::ISLD},
    {ID_MF_OPEN_NYSE, WindowKind::NYSE},
    {ID_MF_OPEN_ADAP, WindowKind::ADAP},
    {ID_MF_OPEN_POSITION_MONITOR, WindowKind::Position},
    {ID_MF_OPEN_VWAP, WindowKind::VWAPCalculation},
    {ID_MF_OPEN_INFO_BAR, WindowKind::InfoBarView},
    {ID_MF_OPEN_TRADE_MANAGER, WindowKind::TradeManager},
    {ID_MF_OPEN_ACCOUNT_MANAGER, WindowKind::AccountManager},
    {ID_MF_OPEN_CONNECTION_STATUS, WindowKind::ConnectionStatus},
    {ID_MF_OPEN_RATE_TABLE, WindowKind::ExchangeRateTable},
    {ID_MF_OPEN_RATE_CONVERTER, WindowKind::ExchangeRateConverter},
    {ID_MF_OPEN_NEWS, WindowKind::News},
};

const WindowCommand* FindWindowCommand(uint32_t id) {
    for (const WindowCommand& c : kWindowCommands)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

// The window commands go through ON_COMMAND_EX, which hands OnWindowCommand the id, so one handler
// serves them all; its false result leaves a command unhandled for the next target.
PF_BEGIN_MESSAGE_MAP(CClientApp, pf::DocWinApp)
    ON_COMMAND(ID_MF_HOTKEYS_ENABLE, OnHotkeysEnable)
    ON_UPDATE_COMMAND_UI(ID_MF_HOTKEYS_ENABLE, OnUpdateHotkeysEnable)
    ON_COMMAND(ID_MF_CONFIRM_ORDERS, OnConfirmOrders)
    ON_UPDATE_COMMAND_UI(ID_MF_CONFIRM_ORDERS, OnUpdateConfirmOrders)
    ON_COMMAND(ID_MF_ACCOUNT_SWITCH, OnAccountSwitch)
    ON_COMMAND(ID_MF_ABOUT, OnAppAbout)
    ON_COMMAND_EX(ID_MF_OPEN_STOCKS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_STOCKS, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_OPTION_CHAIN, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_OPTION_CHAIN, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_OPTIONS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_OPTIONS, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_FUTURES, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_FUTURES, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_FUTURES_DOME, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_FUTURES_DOME, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_BASKETS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_BASKETS, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_MARKET_VIEW, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_MARKET_VIEW, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_TIME_SALES, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_TIME_SALES, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_CHART, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_CHART, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_TRADE_IDEAS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_TRADE_IDEAS, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_ALERT_SETUP, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_ALERT_SETUP, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_AXE, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_AXE, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_TICKER, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_TICKER, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_TOP_LIST, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_TOP_LIST, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_ARCA, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_ARCA, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_INET, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_INET, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_NYSE, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_NYSE, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_ADAP, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_ADAP, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_POSITION_MONITOR, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_POSITION_MONITOR, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_VWAP, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_VWAP, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_INFO_BAR, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_INFO_BAR, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_TRADE_MANAGER, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_TRADE_MANAGER, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_ACCOUNT_MANAGER, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_ACCOUNT_MANAGER, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_CONNECTION_STATUS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_CONNECTION_STATUS, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_RATE_TABLE, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_RATE_TABLE, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_RATE_CONVERTER, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_RATE_CONVERTER, OnUpdateWindowCommand)
    ON_COMMAND_EX(ID_MF_OPEN_NEWS, OnWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_MF_OPEN_NEWS, OnUpdateWindowCommand)
PF_END_MESSAGE_MAP()

CClientApp::CClientApp() : pf::DocWinApp("Kestrelvane PRO") { g_App = this; }

CClientApp::~CClientApp() {
    // A later application object may have taken g_App over in its constructor; its pointer is then
    // left alone.
    if (g_App == this) g_App = nullptr;
}

CMainFrame* CClientApp::MainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// The order matters: the templates need the floating setting, the layout needs the settings paths,
// and the hotkey commands need the loaded frame. False, after failing sockets or a frame that does
// not load, gives up the start; a missing data folder or settings file does not.
bool CClientApp::InitInstance() {
    if (m_splashMs > 0) {
        CSplashWnd splash;
        if (splash.Create(kSplashBitmap)) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_splashMs);
            // Messages are pumped while waiting, so the splash can be drawn; the 10 ms sleep keeps
            // the loop from using a whole processor. A splash that cannot be created costs no
            // waiting.
            while (std::chrono::steady_clock::now() < end) {
                Loop().PumpPending();
                if (m_pumpScreen) m_pumpScreen();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            splash.DestroyWindow();
        }
    }
    char cwd[1024] = {};
    // getcwd gets 1020 of the 1024 bytes, within the length ReadStartSettings keeps, so the path
    // is not cut there; if it fails, for instance on a longer path, "." stands for the working
    // folder.
    ReadStartSettings(::getcwd(cwd, sizeof cwd - 4) != nullptr ? cwd : ".");
    PrepareWorkingFolders();
    // The ticket starts as SOH directly followed by ETX, a frame with nothing in it. The braces
    // matter: parentheses would pick the count-and-character constructor and give a single ETX.
    g_SessionTicket.Set(std::string{'\x01', '\x03'});
    // The window kinds' document templates join with their windows' folders; the shell's own
    // kind is supplied here, the others before the application starts.
    RegisterConnectStatusKind();
    RegisterWindowKindTemplates(g_FloatingWindows.load() != 0);
    if (!pf::InitSockets()) {
        pf::AfxMessageBox(IDS_SOCKETS_INIT_FAILED, pf::MB_OK | pf::MB_ICONERROR);
        return false;
    }
    pf::SetRegistryKey("OBRI", g_WorkingDir);
    LoadStdProfileSettings(4);
    PrepareCurrentLayout();

    auto* frame = new CMainFrame;
    frame->m_bAutoDelete = true;
    if (!frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{40, 40, 1240, 900})) {
        return false;
    }
    // Stored only after the frame has loaded, so a failed start leaves MainFrame() null. The frame
    // is not deleted here, as m_bAutoDelete makes it free itself.
    m_pMainWnd = frame;
    frame->DragAcceptFiles();
    dragFormat_ = pf::RegisterClipboardFormat("OBRIDRAGDROP");
    g_LoginDataDone.store(0);
    g_OrderSnapshotStarted.store(0);
    ReadOrderSettings();
    ResetWindowRegistries(g_GeneralIniPath);
    g_MarketHours.Load(g_MainIniPath);
    ShellSubsystems().RegisterHotkeyCommands(frame);
    ShellSubsystems().LoadHotkeyOrders(pf::JoinPath(g_WorkingDir, "KeyBoardPara.txt"));
    ShellSubsystems().LoadKeyBindings(pf::JoinPath(g_WorkingDir, "KeyBoard.txt"));
    ShellSubsystems().LoadHotkeyScripts(pf::JoinPath(g_WorkingDir, "ScriptHotkey.txt"));
    ShellSubsystems().LoadChartSettings();
    // Read only: a missing dictionary is not created.
    g_DictionaryIni.Load(pf::JoinPath(g_WorkingDir, "dictionary.ini"), 0, 0, 1, 0);
    // The log-in may already have ended (cancelled): only what is still undecided is cleared.
    if (!g_Stopping.load()) {
        g_LoggedIn.store(0);
        g_AccountSwitchRequested.store(0);
        g_QuotePermissionRefused.store(0);
        g_PasswordExpired.store(0);
    }
    frame->m_saveLayoutAnswer = pf::IDYES;
    return true;
}

int CClientApp::ExitInstance() {
    ShellSubsystems().ReleaseHotkeys();
    return pf::DocWinApp::ExitInstance();
}

void CClientApp::OnHotkeysEnable() { ToggleSetting(g_HotkeysEnabled, "HotKey", "Enable"); }
void CClientApp::OnUpdateHotkeysEnable(pf::CmdUI* ui) { ui->SetCheck(g_HotkeysEnabled.load()); }
void CClientApp::OnConfirmOrders() { ToggleSetting(g_ConfirmOrders, "ConfirmBox", "Enable"); }
void CClientApp::OnUpdateConfirmOrders(pf::CmdUI* ui) { ui->SetCheck(g_ConfirmOrders.load()); }
void CClientApp::OnAccountSwitch() { RunAccountSwitchCommand(); }

void CClientApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

// A kind whose windows are not built has no template: its command is shown disabled.
bool CClientApp::OnWindowCommand(pf::UINT id) {
    const WindowCommand* c = FindWindowCommand(id);
    if (c == nullptr) return false;
    // True is returned whether or not a window opened: the command belongs to this handler, and
    // the result of the call is not looked at.
    OpenWindowWithinLimit(c->kind);
    return true;
}

void CClientApp::OnUpdateWindowCommand(pf::CmdUI* ui) {
    const WindowCommand* c = FindWindowCommand(ui->m_nID);
    // The null test comes first, as c->kind is read in the second operand; the kind's name then
    // finds the template.
    ui->Enable(c != nullptr && FindWindowKindTemplate(GetWindowKindInfo(c->kind).kindName) != nullptr);
}
