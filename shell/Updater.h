#pragma once
// The once-per-session update check: fetches the two reference tables and the version file
// from the update server, compares the version with the running build and, when the user
// agrees, fetches the installer with its detached signature, verifies it and starts it.
//
// The server, its account and password and the public key that signs installers are settings
// of GeneralFile.ini ([FTP] Host, Port, User, Password, PublicKey); the password is never
// logged or shown. Downloads replace a local file only when whole. Nothing starts unless its
// signature verifies, and nothing installs without the user's Yes.
//
// Threading: RunUpdateCheck runs on the thread that calls it (the dispatcher, which waits for
// it anyway); its question is a modal message box. CDownloadProgressDlg may be read and
// cancelled from any thread. Its window (CDownloadProgressWnd) lives on the user-interface
// thread: the main frame opens and closes it when the downloader asks by WM_DOWNLOAD_PROGRESS.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include <sys/types.h>

#include "platform/ftp/Ftp.h"
#include "platform/ui/Messages.h"
#include "platform/ui/dlg/Dialog.h"

namespace pf {
class FtpSession;
class ProgressCtrl;
}

// Sent to the main frame: wParam 1 opens the progress window of the download that asked,
// 0 closes it.
inline constexpr pf::UINT WM_DOWNLOAD_PROGRESS = pf::WM_USER + 795;

// Where the update comes from and what checks it.
struct CUpdateSettings {
    std::string host;           // empty: no update server configured, nothing is checked
    int port = 21;
    std::string user;
    std::string password;       // never logged
    std::string publicKeyPath;  // PEM; relative names are in the working directory
    std::string workingDir;     // the folder of the local files
    bool activeMode = false;    // [FTP] Active=1: PORT instead of PASV
};

// [FTP] of the settings file; relative paths resolved against workingDir.
CUpdateSettings ReadUpdateSettings(const std::string& generalIniPath, const std::string& workingDir);

// The eleven texts: host, account, password, then pairs of remote pattern and local name for
// the futures table, the currency table, the version file and the installer.
std::vector<std::string> BuildUpdateList(const CUpdateSettings& settings);

// What the server's version file says: line 1 the newest version's text, line 2 its build
// number (decimal), line 3 "1" once asked for an install without a question. Lines are cut at
// 127 characters. None without the first two lines.
struct CVersionFile {
    std::string versionText;
    std::string buildText;        // line 2 as read
    std::optional<long long> build;  // none when line 2 is no whole decimal number
    bool silentRequested = false;
};
std::optional<CVersionFile> ParseVersionFile(std::string_view text);

// The remote pattern that finds the signature of the installer at `installerPath` (a path the
// server listed): its name taken literally, with ".sig" after it.
std::string SignaturePattern(std::string_view installerPath);
// A signature's name (ending in ".sig"): the installer's pattern matches its signature too,
// and the installer is never one.
bool IsSignatureName(std::string_view name);

// The state of the progress dialog (template 266). The transfers write it; the presenter (or a
// test) reads it and may cancel at any time.
class CDownloadProgressDlg {
public:
    void SetFileName(const std::string& remoteName);  // title "Downloading <last part>"
    void SetStatus(const std::string& text);
    void SetTotal(int64_t size);                      // 0: unknown
    void SetPosition(int64_t bytes);

    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }

    std::string Title() const;
    std::string Status() const;
    std::string PercentText() const;  // "0%" at first
    int Percent() const;              // the bar, 0..100

    // Called after every change, on the transferring thread; an empty function removes it.
    // May be set from any thread.
    using Observer = std::function<void(const CDownloadProgressDlg&)>;
    void SetObserver(Observer observer);

private:
    void Changed();
    mutable std::mutex mutex_;
    mutable std::mutex observerMutex_;
    std::shared_ptr<const Observer> observer_;
    std::string title_ = "Downloading";
    std::string status_;
    std::string percentText_ = "0%";
    int percent_ = 0;
    int64_t lower_ = 0;
    int64_t upper_ = 0;
    std::atomic<bool> cancelled_{false};
};

// One run of the updater over an update list.
class CUpdateDownloader {
public:
    // `connectTimeout` in seconds (0: the transfer library's default).
    CUpdateDownloader(std::vector<std::string> list, int connectTimeout, CUpdateSettings settings);

    // Runs the whole check; 1 when the installer was started, else 0.
    int Run();

    CDownloadProgressDlg& Dialog() { return *dialog_; }
    std::shared_ptr<CDownloadProgressDlg> DialogPtr() const { return dialog_; }
    // Whether Run shows the progress window (through the main frame, when there is one).
    bool m_showWindow = true;

    // The running build; defaults are the program's own.
    std::string m_versionText;
    std::string m_buildText;
    // Arguments given to the installer.
    std::vector<std::string> m_installerArgs;

    int m_result = 0;
    std::string m_resultText;  // "Internet Download Completed Successfully", an error text, ...
    bool m_asked = false;      // the user was asked
    pid_t m_installerPid = -1;

private:
    enum class Step { Done, Failed, Abort };
    Step Download(const std::string& remote, const std::string& local, std::string* foundPath = nullptr,
                  const pf::FtpNameFilter& accept = {});
    std::string LocalPath(const std::string& name) const;

    std::vector<std::string> list_;
    int timeout_ = 0;
    CUpdateSettings settings_;
    std::shared_ptr<CDownloadProgressDlg> dialog_ = std::make_shared<CDownloadProgressDlg>();
    std::string error_;
    std::string connectError_;
};

// The session's update check with the program's settings. True when an update is being
// installed (the program then ends).
bool RunUpdateCheck();

// The progress window (template 266): title, bar, percent and status follow the model while it
// is open; its Cancel button cancels the download (the window stays until the run ends).
class CDownloadProgressWnd : public pf::Dialog {
public:
    explicit CDownloadProgressWnd(std::shared_ptr<CDownloadProgressDlg> model);
    ~CDownloadProgressWnd() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;
    // Shows the model's state; any thread (the controls keep their own state).
    void Refresh(const CDownloadProgressDlg& model);
    const std::shared_ptr<CDownloadProgressDlg>& Model() const { return model_; }

private:
    struct Link;
    std::shared_ptr<CDownloadProgressDlg> model_;
    std::shared_ptr<Link> link_;
    pf::ProgressCtrl* bar_ = nullptr;
    pf::Wnd* percent_ = nullptr;
    pf::Wnd* status_ = nullptr;
};

// Any thread: asks the main frame to open (or close) the window of `model`. Without a main frame
// nothing is shown. Returns once the frame has handled it (or at once when stopping).
void ShowDownloadProgress(const std::shared_ptr<CDownloadProgressDlg>& model);
void CloseDownloadProgress();
// The main frame's side (user-interface thread): `open` 1 opens the pending model's window
// owned by `owner`, 0 closes the open one.
void HandleDownloadProgressMessage(pf::Wnd* owner, bool open);
// The open window, or null (user-interface thread; for tests).
CDownloadProgressWnd* GetDownloadProgressWnd();
