/*
 * Fetches reference files and program updates over FTP and starts a newer installer when the user
 * agrees. RunUpdateCheck reads the settings and hands a fixed list of names to CUpdateDownloader,
 * whose Run takes the two reference files, then the version file, then the installer and its
 * signature. Progress goes into CDownloadProgressDlg, a locked model written by the transferring
 * thread. Its observer refreshes CDownloadProgressWnd, which is created and destroyed on the
 * user-interface thread through WM_DOWNLOAD_PROGRESS.
 */
#include "shell/Updater.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "platform/ftp/Ftp.h"
#include "platform/ftp/Signature.h"
#include "platform/shell/Shell.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/AboutDlg.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr size_t kMaxVersionLine = 127;
constexpr int64_t kSmallestKnownSize = 4096;  // smaller sizes are not trusted for a percentage

// Absolute names stay as they are. An empty name stays empty instead of becoming the directory, so
// a missing public key can still be recognised later.
std::string Resolve(const std::string& dir, const std::string& name) {
    if (name.empty() || name.front() == '/' || dir.empty()) return name;
    return pf::JoinPath(dir, name);
}

// A whole decimal number, or none (an empty or damaged line is no version).
std::optional<long long> ParseBuild(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Eighteen digits always fit a long long, so the loop below cannot overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

constexpr size_t kMaxVersionFile = 64 * 1024;  // far more than three short lines

// Takes one line off the front of `rest`. False means that nothing was left, so a blank line still
// counts as a line: "1.2\r\n345" gives "1.2", then "345", then false.
bool ReadLine(std::string_view& rest, std::string& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    std::string_view l = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line.assign(l.substr(0, kMaxVersionLine));
    return true;
}

}  // namespace

CUpdateSettings ReadUpdateSettings(const std::string& generalIniPath, const std::string& workingDir) {
    CUpdateSettings s;
    s.workingDir = workingDir;
    s.host = pf::GetPrivateProfileString("FTP", "Host", "", generalIniPath);
    s.port = ReadSettingInt(generalIniPath, "FTP", "Port", 21);
    // A port outside 1 to 65535 falls back to the FTP default instead of failing the run.
    if (s.port <= 0 || s.port > 65535) s.port = 21;
    s.user = pf::GetPrivateProfileString("FTP", "User", "", generalIniPath);
    s.password = pf::GetPrivateProfileString("FTP", "Password", "", generalIniPath);
    s.publicKeyPath = Resolve(workingDir, pf::GetPrivateProfileString("FTP", "PublicKey", "", generalIniPath));
    s.activeMode = ReadSettingInt(generalIniPath, "FTP", "Active", 0) == 1;
    return s;
}

std::vector<std::string> BuildUpdateList(const CUpdateSettings& settings) {
    // The positions are a contract with CUpdateDownloader: 0 to 2 are host, user and password,
    // then come pairs of remote pattern and local name from 3, 5, 7 and 9. An entry put in between
    // would shift the indexes that Run uses.
    return {settings.host,
            settings.user,
            settings.password,
            "//pro/futuresInfo.*",
            "futuresInfo.txt",
            "//pro/currency.*",
            "currency.csv",
            "//pro/KestrelvanePRO/Japanese/version.*",
            "version.txt",
            "//pro/KestrelvanePRO/Japanese/KestrelvanePRO_Japanese_Update.*",
            "KestrelvanePRO_Update.exe"};
}

std::optional<CVersionFile> ParseVersionFile(std::string_view text) {
    CVersionFile v;
    std::string line;
    // The version and build lines are required, the third is optional. A build line that is no
    // number still gives a result, with `build` empty, and Run treats that as no newer version.
    if (!ReadLine(text, v.versionText) || !ReadLine(text, v.buildText)) return std::nullopt;
    v.build = ParseBuild(v.buildText);
    v.silentRequested = ReadLine(text, line) && !line.empty() && line.front() == '1';
    return v;
}

// The directory part is copied as it stands and only the file name is escaped: "/pro/a[1].exe"
// becomes "/pro/a[[]1].exe.sig", which matches just that name.
std::string SignaturePattern(std::string_view installerPath) {
    const size_t cut = installerPath.find_last_of("/\\");
    const size_t name = cut == std::string_view::npos ? 0 : cut + 1;
    std::string out(installerPath.substr(0, name));
    // The server chose the name: a '*', '?' or '[' in it must not match some other file.
    for (char c : installerPath.substr(name)) {
        if (c == '*' || c == '?' || c == '[') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out + ".sig";
}

bool IsSignatureName(std::string_view name) { return name.ends_with(".sig"); }

// ---- progress dialog ---------------------------------------------------------------------------

void CDownloadProgressDlg::SetObserver(Observer observer) {
    // Held through a shared pointer, so a call in progress in Changed keeps its observer alive
    // while another is put in its place.
    auto next = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(next);
}

// The observer is called with no lock held, because it reads the model through getters that take
// mutex_; callers must have released that lock too. A call already under way can still finish
// after SetObserver(nullptr).
void CDownloadProgressDlg::Changed() {
    std::shared_ptr<const Observer> observer;
    {
        std::lock_guard lock(observerMutex_);
        observer = observer_;
    }
    if (observer) (*observer)(*this);
}

void CDownloadProgressDlg::SetFileName(const std::string& remoteName) {
    const size_t cut = remoteName.find_last_of("/\\");
    {
        std::lock_guard lock(mutex_);
        title_ = "Downloading " + (cut == std::string::npos ? remoteName : remoteName.substr(cut + 1));
    }
    Changed();
}

void CDownloadProgressDlg::SetStatus(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        status_ = text;
    }
    Changed();
}

// This raises no notice; the next status or position change does. A size of 0 means unknown and
// keeps SetPosition from working out a percentage.
void CDownloadProgressDlg::SetTotal(int64_t size) {
    std::lock_guard lock(mutex_);
    lower_ = 0;
    upper_ = size;
}

void CDownloadProgressDlg::SetPosition(int64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // With no known total there is nothing to divide by, and the last percentage stays. With a
        // total of 8192, 2048 bytes give 25, and 9000 bytes would give 109 and are held at 100.
        if (upper_ <= lower_) return;
        // Clamped rather than wrapped: a server that sends more than it announced shows 100%.
        const int64_t pct = std::clamp<int64_t>((bytes - lower_) * 100 / (upper_ - lower_), 0, 100);
        // Many blocks fall within the same percent, and those raise no notice from here.
        if (pct == percent_) return;
        percent_ = static_cast<int>(pct);
        percentText_ = std::to_string(percent_) + "%";
    }
    Changed();
}

std::string CDownloadProgressDlg::Title() const {
    std::lock_guard lock(mutex_);
    return title_;
}

std::string CDownloadProgressDlg::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string CDownloadProgressDlg::PercentText() const {
    std::lock_guard lock(mutex_);
    return percentText_;
}

int CDownloadProgressDlg::Percent() const {
    std::lock_guard lock(mutex_);
    return percent_;
}

// ---- downloader --------------------------------------------------------------------------------

CUpdateDownloader::CUpdateDownloader(std::vector<std::string> list, int connectTimeout, CUpdateSettings settings)
    : m_versionText(kVersionText),
      m_buildText(kBuildText),
      list_(std::move(list)),
      timeout_(connectTimeout),
      settings_(std::move(settings)) {}

std::string CUpdateDownloader::LocalPath(const std::string& name) const { return Resolve(settings_.workingDir, name); }

// Fetches one file over a session of its own. Failed means this file was not obtained, and Run may
// go on to another; Abort means error_ is set and the run has to end. Cancelling gives Failed, and
// the flag is tested between the slow steps.
CUpdateDownloader::Step CUpdateDownloader::Download(const std::string& remote, const std::string& local,
                                                    std::string* foundPath, const pf::FtpNameFilter& accept) {
    if (dialog_->Cancelled()) return Step::Failed;
    const std::string& host = list_[0];
    dialog_->SetFileName(remote);
    dialog_->SetStatus("Connecting to " + host);

    pf::FtpSettings fs;
    fs.host = host;
    fs.port = settings_.port;
    fs.user = list_[1];
    fs.password = list_[2];
    // Zero or less keeps the default timeout of the FTP settings.
    if (timeout_ > 0) fs.connectTimeoutSec = timeout_;
    fs.activeMode = settings_.activeMode;
    pf::FtpSession session(fs);
    pf::FtpError err;
    if (!session.Connect(&err)) {
        // The next file is still tried, but a run that never reached the server is no success.
        if (connectError_.empty()) connectError_ = err ? err.Text() : "Unable to connect to " + host;
        return Step::Failed;
    }

    dialog_->SetStatus("Getting File Information " + remote);
    if (dialog_->Cancelled()) return Step::Failed;
    const auto found = session.FindFirstFile(remote, &err, accept);
    // An error while looking ends the run, whereas a search that simply matches nothing is only
    // shown as a status.
    if (err) {
        error_ = err.Text();
        return Step::Abort;
    }
    if (!found) {
        dialog_->SetStatus(pf::LoadString(IDS_UPDATE_FILE_NOT_FOUND) + remote);
        return Step::Failed;
    }
    const std::string name = found->name.empty() ? remote : found->name;
    const int64_t size = found->size < kSmallestKnownSize ? 0 : found->size;
    dialog_->SetTotal(size);

    dialog_->SetFileName(name);
    dialog_->SetStatus("Opening " + name);
    if (dialog_->Cancelled()) return Step::Failed;

    const bool ok = session.Download(
        found->path, LocalPath(local),
        [&](int64_t done, int64_t) {
            dialog_->SetStatus(std::to_string(done) + " of " + std::to_string(size) + "  bytes read");
            dialog_->SetPosition(done);
            // False stops the transfer, so a cancel takes effect at the next progress call.
            return !dialog_->Cancelled();
        },
        &err);
    if (!ok) {
        // A cancel leaves error_ empty, so that the final text names the user's cancellation and
        // not a transfer error.
        if (err.kind == pf::FtpError::Kind::Cancelled || dialog_->Cancelled()) return Step::Failed;
        error_ = err ? err.Text() : "File Error 1 " + local;
        return Step::Abort;
    }
    dialog_->SetStatus("Closing connection to " + host);
    session.Close();
    // The path the server really holds, not the pattern; Run builds the signature's name from it.
    if (foundPath) *foundPath = found->path;
    return Step::Done;
}

// Each way out passes through `finish`, which picks the text. m_result becomes 1 only after the
// installer has started; no newer version, a refusal and a failure all leave it 0.
int CUpdateDownloader::Run() {
    m_result = 0;
    error_.clear();
    connectError_.clear();
    auto finish = [&] {
        // The order is the priority: an error hides a cancel, and a cancel hides a failed
        // connection. The success text therefore also covers a run that found nothing newer.
        if (!error_.empty())
            m_resultText = error_;
        else if (dialog_->Cancelled())
            m_resultText = "User Cancelled Download Operation";
        else if (!connectError_.empty())
            m_resultText = connectError_;
        else
            m_resultText = "Internet Download Completed Successfully";
        return m_result;
    };
    if (list_.size() < 11 || list_[0].empty()) {
        error_ = "No update server configured";
        return finish();
    }
    // The window stays for the whole run (closed after `finish`, on every way out).
    struct WindowGuard {
        bool shown;
        ~WindowGuard() {
            if (shown) CloseDownloadProgress();
        }
    } window{m_showWindow && GetMainFrameWnd()};
    if (window.shown) ShowDownloadProgress(dialog_);

    // The reference files at 3 and 5 are independent of the update: one that is missing does not
    // stop the next, only an Abort does.
    for (size_t i : {3u, 5u}) {
        if (Download(list_[i], list_[i + 1]) == Step::Abort) return finish();
    }
    const Step version = Download(list_[7], list_[8]);
    if (version != Step::Done || dialog_->Cancelled()) return finish();

    const auto running = ParseBuild(m_buildText);
    std::string question = "The version of the software you are using is " + m_versionText + " build # " +
                           m_buildText + "\nThere is a newer ";
    {
        // An unreadable or damaged version file is no newer version.
        std::ifstream in(LocalPath(list_[8]), std::ios::binary);
        if (!in) return finish();
        // Reads at most kMaxVersionFile bytes, and the resize cuts the buffer to what was really
        // read.
        std::string text(kMaxVersionFile, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        const auto v = ParseVersionFile(text);
        // Both builds must be numbers, and the server's must be strictly higher: with 100 running,
        // 100 stops here and 101 goes on to the question. The empty tests come first because the
        // comparison dereferences both.
        if (!v || !v->build || !running || *running >= *v->build) return finish();
        // A third line of "1" once meant installing without asking; the user is always asked.
        question += v->versionText + " build # " + v->buildText + ".\nDo you want to update now?";
    }

    m_asked = true;
    if (pf::AfxMessageBox(question, pf::MB_YESNO | pf::MB_ICONERROR) != pf::IDYES) return finish();

    std::string remoteInstaller;
    // The wildcard pattern also matches the signature lying beside the installer, so the filter
    // leaves names ending in ".sig" out.
    if (Download(list_[9], list_[10], &remoteInstaller, [](std::string_view n) { return !IsSignatureName(n); }) !=
        Step::Done)
        return finish();
    const std::string installer = LocalPath(list_[10]);
    const std::string signature = installer + ".sig";
    // The signature is looked up by the name of the installer just found, so the two belong
    // together even though the pattern could match several files. Locally it is stored under the
    // installer's local name with ".sig" added.
    if (Download(SignaturePattern(remoteInstaller), list_[10] + ".sig") != Step::Done) {
        // Set only when nothing else explains the stop, so that a transfer error or a cancel keeps
        // its own text.
        if (error_.empty() && !dialog_->Cancelled()) error_ = "Installer not started: no signature on the server";
        return finish();
    }
    // The last point where a cancel still counts; after it the installer is started.
    if (dialog_->Cancelled()) return finish();
    ::chmod(installer.c_str(), 0700);
    const std::string key = settings_.publicKeyPath;
    const pf::SpawnResult started = pf::StartInstaller(installer, m_installerArgs, [&](const std::string& path) {
        // A missing key is reported as an error text, so an update without a configured key is
        // refused instead of skipping the signature check.
        if (key.empty()) return std::string("no public key configured");
        return pf::VerifyDetachedSignature(path, signature, key);
    });
    if (!started) {
        error_ = "Installer not started: " + started.error;
        return finish();
    }
    m_installerPid = started.pid;
    m_result = 1;
    return finish();
}

// Blocks until the run is over, including the user's answer to the question. True means the
// installer was started; the connection log gets a line in either case.
bool RunUpdateCheck() {
    const CUpdateSettings settings = ReadUpdateSettings(g_GeneralIniPath, g_WorkingDir);
    if (settings.host.empty()) {
        WriteConnectionLog("Update check skipped: no update server in the settings");
        return false;
    }
    CUpdateDownloader downloader(BuildUpdateList(settings), 10, settings);
    const int result = downloader.Run();
    WriteConnectionLog("Update check: " + downloader.m_resultText);
    return result == 1;
}

// ---- progress window ---------------------------------------------------------------------------

// What the transferring thread reaches the window through; cut when the window goes.
struct CDownloadProgressWnd::Link {
    // Held during the whole Refresh call, so a window being destroyed waits for a refresh in
    // progress before it clears the pointer.
    std::mutex mutex;
    CDownloadProgressWnd* wnd = nullptr;
};

namespace {
// The message says only open or close, so the model is handed from the transferring thread to the
// user-interface thread through g_pendingModel under this lock.
std::mutex g_pendingMutex;
std::shared_ptr<CDownloadProgressDlg> g_pendingModel;
std::unique_ptr<CDownloadProgressWnd> g_progressWnd;  // user-interface thread
}  // namespace

CDownloadProgressWnd::CDownloadProgressWnd(std::shared_ptr<CDownloadProgressDlg> model)
    : pf::Dialog(IDD_DOWNLOAD_PROGRESS), model_(std::move(model)), link_(std::make_shared<Link>()) {}

CDownloadProgressWnd::~CDownloadProgressWnd() {
    // The observer may still hold the link after the window is gone; the null tells it that there
    // is nothing left to refresh.
    std::lock_guard lock(link_->mutex);
    link_->wnd = nullptr;
}

bool CDownloadProgressWnd::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    // Kept here: the transferring thread may not walk the window tree.
    bar_ = dynamic_cast<pf::ProgressCtrl*>(GetDlgItem(IDC_DOWNLOAD_PROGRESS));
    percent_ = GetDlgItem(IDC_DOWNLOAD_PERCENT);
    status_ = GetDlgItem(IDC_DOWNLOAD_STATUS);
    if (bar_ != nullptr) bar_->SetRange(0, 100);
    {
        // Set only after the control pointers are filled, since another thread may call Refresh as
        // soon as the observer is installed.
        std::lock_guard lock(link_->mutex);
        link_->wnd = this;
    }
    model_->SetObserver([link = link_](const CDownloadProgressDlg& m) {
        std::lock_guard lock(link->mutex);
        if (link->wnd != nullptr) link->wnd->Refresh(m);
    });
    // Shows what the model gathered before the observer was there.
    Refresh(*model_);
    return true;
}

// Each getter locks for itself, so title and percentage can come from different moments; the next
// change brings them together. A control missing from the dialog is passed over.
void CDownloadProgressWnd::Refresh(const CDownloadProgressDlg& m) {
    SetWindowText(m.Title());
    if (bar_ != nullptr) bar_->SetPos(m.Percent());
    if (percent_ != nullptr) percent_->SetWindowText(m.PercentText());
    if (status_ != nullptr) status_->SetWindowText(m.Status());
}

void CDownloadProgressWnd::OnCancel() {
    // The transfer notices at its next block and the run closes the window.
    model_->Cancel();
    // A second press would add nothing. The base class is not called, so the window stays open
    // until the run has ended.
    if (pf::Wnd* button = GetDlgItem(pf::IDCANCEL)) button->EnableWindow(false);
}

void CDownloadProgressWnd::OnDestroy() {
    {
        // The link is cut before the observer is removed, because Changed may already hold a copy
        // of the observer; such a late call then finds null.
        std::lock_guard lock(link_->mutex);
        link_->wnd = nullptr;
    }
    model_->SetObserver(nullptr);
    pf::Dialog::OnDestroy();
}

void ShowDownloadProgress(const std::shared_ptr<CDownloadProgressDlg>& model) {
    {
        // The model has to be in place before the message goes out, as the handler takes it from
        // there. SendMessage returns after the frame has handled the request.
        std::lock_guard lock(g_pendingMutex);
        g_pendingModel = model;
    }
    const pf::HWND frame = GetMainFrameWnd();
    if (frame) pf::SendMessage(frame, WM_DOWNLOAD_PROGRESS, 1, 0);
}

void CloseDownloadProgress() {
    {
        // Dropping the model first means that an open request still waiting finds nothing to show.
        std::lock_guard lock(g_pendingMutex);
        g_pendingModel.reset();
    }
    const pf::HWND frame = GetMainFrameWnd();
    if (frame) pf::SendMessage(frame, WM_DOWNLOAD_PROGRESS, 0, 0);
}

void HandleDownloadProgressMessage(pf::Wnd* owner, bool open) {
    // An earlier window goes first, for an open as well as for a close, so there is one at most.
    // It may already have been destroyed with its owner, hence the IsWindow test.
    if (g_progressWnd) {
        if (g_progressWnd->IsWindow()) g_progressWnd->DestroyWindow();
        g_progressWnd.reset();
    }
    if (!open) return;
    std::shared_ptr<CDownloadProgressDlg> model;
    {
        std::lock_guard lock(g_pendingMutex);
        // Moved out, so one request shows the model once and no reference stays behind.
        model = std::move(g_pendingModel);
    }
    // A close that overtook this request leaves nothing to show.
    if (!model) return;
    auto wnd = std::make_unique<CDownloadProgressWnd>(std::move(model));
    // If the window cannot be created the download goes on without it.
    if (!wnd->Create(IDD_DOWNLOAD_PROGRESS, owner)) return;
    wnd->ShowWindow(pf::SW_SHOW);
    g_progressWnd = std::move(wnd);
}

// Null while no progress window exists; to be called on the user-interface thread, which owns the
// pointer.
CDownloadProgressWnd* GetDownloadProgressWnd() { return g_progressWnd.get(); }
