#pragma once
// CClientApp: the one application object (g_App). Its InitInstance builds the paths of the two
// settings files, reads the switches that shape the session, creates the main frame (which logs
// in and connects) and prepares the hotkeys; ExitInstance releases what the session left.
//
// The process-wide settings below are written on the user-interface thread before any worker
// thread starts and read anywhere afterwards; the integers are atomics so a test that changes
// one between runs never races a reader.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/WireScrambler.h"
#include "platform/ui/doc/DocTemplate.h"

// ---- settings of the process -------------------------------------------------------------------
extern std::string g_WorkingDir;       // the current directory at start: the folder of every file
extern std::string g_MainIniPath;      // "<dir>/KestrelvanePRO.ini"
extern std::string g_GeneralIniPath;   // "<dir>/GeneralFile.ini"
extern std::string g_AppTitle;         // "Kestrelvane PRO"
extern std::atomic<int> g_FloatingWindows;      // fixed for the process
extern std::atomic<int> g_FloatingWindowsNext;  // what the next start uses
extern std::atomic<int> g_AlwaysOnTop;
extern std::atomic<int> g_UpdateCheckEnabled;
extern std::atomic<int> g_HotkeysEnabled;
extern std::atomic<int> g_ConfirmOrders;
extern std::atomic<int> g_LayoutEntryCount;

// The wire's settings: scrambling constants and the gateway endpoints ([Gateway] of MainIni:
// Count, Host1, Port1, ...; loopback port 39898 when absent). Tests point them at the simulator.
extern CWireSettings g_WireSettings;
// Web addresses of the installation ([Web] of MainIni; loopback defaults).
extern std::string g_QuotePermissionUrl;

// The data folder below the working directory (documents, layouts, the chart cache).
std::string DataFolder();

// An integer of an ini file: the default when the file or key is missing or the value is not a
// number (a damaged file); a value that is there but unreadable leaves a line in the connection
// log (a note, below, before the log is open), and the file gets one notice for the user.
int ReadSettingInt(std::string_view path, std::string_view section, std::string_view key, int def);

// Step by step, each usable alone (tests run them against a folder of their own):
// paths, the title, [FloatingWnd] Enable, [FTP] Enable, [AlwaysOnTop] Enable, the wire settings.
void ReadStartSettings(std::string_view workingDir);
// [LayOut] Init of GeneralIni makes "DefaultLayout" current (listed once); then the current
// layout's [OBRI] Windows gives g_LayoutEntryCount (less one above 1).
void PrepareCurrentLayout();
// [HotKey] Enable (any non-zero is 1) and [ConfirmBox] Enable (default 1).
void ReadOrderSettings();
// Creates the folders the program writes into below the working directory when they are
// missing (a first start): the data folder ("data", or "DATA" when that spelling exists).
// False, with a startup note, when one cannot be made.
bool PrepareWorkingFolders();

// Lines about settings that could not be read as written; the main frame writes them to the
// connection log once it is open. Taking them empties the list.
void AddStartupNote(std::string note);
std::vector<std::string> TakeStartupNotes();
// A line for the connection log, kept as a startup note while the log is not open yet.
void LogOrNote(const std::string& line);
// A file the program refused as damaged: `logLine` (the details, in the connection log's
// words) once in the connection log (or a startup note), and `notice` (the user's words, from
// the string table) once for the user. The same line is said once per run.
void ReportRefusedFile(const std::string& logLine, const std::string& notice);
// The notice of string `noticeId` ("%1": the file's name).
std::string RefusedFileNotice(uint32_t noticeId, std::string_view file);

class CMainFrame;

class CClientApp : public pf::DocWinApp {
public:
    CClientApp();
    ~CClientApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // The clipboard format for symbols dragged between windows.
    pf::UINT GetDragFormat() const { return dragFormat_; }
    CMainFrame* MainFrame() const;

    // How long the splash window stays (0: none), and what keeps the screen painting meanwhile
    // (the presenter's event processing; empty: the model's queue only).
    int m_splashMs = 2000;
    std::function<void()> m_pumpScreen;

protected:
    void OnHotkeysEnable();
    void OnUpdateHotkeysEnable(pf::CmdUI* ui);
    void OnConfirmOrders();
    void OnUpdateConfirmOrders(pf::CmdUI* ui);
    void OnAccountSwitch();
    void OnAppAbout();
    // The window commands: a window of the command's kind while the kind is below its limit.
    bool OnWindowCommand(pf::UINT id);
    void OnUpdateWindowCommand(pf::CmdUI* ui);
    PF_DECLARE_MESSAGE_MAP()

private:
    pf::UINT dragFormat_ = 0;
};

// The application object while one exists (null otherwise).
extern CClientApp* g_App;

// The menu toggles: flip the global, write "1"/"0" into MainIni; return the new value.
int ToggleSetting(std::atomic<int>& value, std::string_view section, std::string_view key);
