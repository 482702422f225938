/*
 * Runs the updater end to end against a local FTP server and checks the files, result texts and
 * questions it leaves. The fixture fills a server tree and a work folder, and a test changes what
 * it needs before it builds a CUpdateDownloader from Settings() and calls Run. Questions reach a
 * scripted responder that records them and returns `answer_`, which is No unless a test sets it.
 * Tests that expect an installer to start must also call SignInstaller, since only that creates
 * the key file named in the settings. The percentage and version-file parsing are tested
 * separately, without a server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/shell/Shell.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/Updater.h"
#include "tests/platform/ftp/FtpServer.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the data can be read back right
// away. Binary mode keeps line ends as given, which the version files with \r\n rely on.
void Write(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// A missing file reads as an empty string, so tests that care about absence ask fs::exists
// instead.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True only for exit status 0. The command goes through a shell, so names with special characters
// must be quoted by the caller.
bool Sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ftptest::HaveFtpServer()) << "pyftpdlib is not installed (apt-get install python3-pyftpdlib)";
        res::RegisterAll();
        pf::BindModalUiThread();  // the question is asked on this thread
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep concurrent runs apart; the removal that follows clears
        // what an earlier process with the same id may have left.
        base_ = fs::temp_directory_path() / ("kv_upd_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(base_);
        fs::create_directories(work_());
        Write(remote_("futuresInfo.txt"), "ES,CME,50\n");
        Write(remote_("currency.csv"), "USD,1\n");
        // One build above the installed 040213, so a run asks its question unless the test
        // replaces this file.
        Write(remoteJp_("version.txt"), "V3.07\n040214\n");
        marker_ = base_ / "installer-ran.txt";
        // A script in place of the installer: it writes the number of its arguments and then each
        // on its own line. The marker file thus proves that it ran and shows where one argument
        // ended and the next began.
        Write(remoteJp_("KestrelvanePRO_Japanese_Update.sh"),
              "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + marker_.string() + "'\n");
        server_ = std::make_unique<ftptest::FtpServer>(base_ / "root", "upd", "s3cret");
        ASSERT_TRUE(server_->Running());
        // `answer_` is read when the question comes, so a test may set it any time before Run.
        // Dialogs that are not message boxes are cancelled and not recorded.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind != pf::ModalKind::MessageBox) return pf::IDCANCEL;
            questions_.push_back(r.text);
            return answer_;
        });
    }
    void TearDown() override {
        pf::UnbindModalUiThread();
        responder_.reset();
        // The server must be gone before the folder it serves is removed.
        server_.reset();
        fs::remove_all(base_);
    }

    fs::path work_() const { return base_ / "work"; }
    fs::path remote_(const std::string& name) const { return base_ / "root" / "pro" / name; }
    fs::path remoteJp_(const std::string& name) const {
        return base_ / "root" / "pro" / "KestrelvanePRO" / "Japanese" / name;
    }

    // Built from the running server's port, so it can be called only after SetUp has started the
    // server.
    CUpdateSettings Settings() const {
        CUpdateSettings s;
        s.host = "127.0.0.1";
        s.port = server_->Port();
        s.user = "upd";
        s.password = "s3cret";
        s.workingDir = work_().string();
        s.publicKeyPath = (base_ / "pub.pem").string();
        return s;
    }

    // Signs the installer on the server with a fresh key; `trusted` decides whether the
    // program's key file holds that key or another one.
    void SignInstaller(bool trusted, const std::string& name = "KestrelvanePRO_Japanese_Update.sh") {
        const std::string b = base_.string();
        // k.pem always makes the signature. The key file gets the public half of k.pem or of
        // other.pem, so with `trusted` false the signature is sound but belongs to a key the
        // program does not hold.
        ASSERT_TRUE(Sh("openssl genpkey -algorithm ED25519 -out " + b + "/k.pem"));
        ASSERT_TRUE(Sh("openssl genpkey -algorithm ED25519 -out " + b + "/other.pem"));
        ASSERT_TRUE(Sh("openssl pkey -in " + b + (trusted ? "/k.pem" : "/other.pem") + " -pubout -out " + b + "/pub.pem"));
        // The single quotes stop the shell from expanding names such as "v[2]*.sh"; the ".sig"
        // added after the closing quote still joins the same word.
        const std::string inst = "'" + remoteJp_(name).string() + "'";
        // Ed25519 signs the message itself and not a digest of it, hence -rawin.
        ASSERT_TRUE(Sh("openssl pkeyutl -sign -rawin -inkey " + b + "/k.pem -in " + inst + " -out " + inst + ".sig"));
    }

    // With a process id it first waits for the installer to finish, so the marker is complete when
    // read. Without one it looks only at this moment.
    bool InstallerRan(std::string* out = nullptr, pid_t pid = -1) {
        if (pid > 0) pf::WaitProcess(pid, 5000);
        if (!fs::exists(marker_)) return false;
        if (out) *out = Read(marker_);
        return true;
    }

    // Directory order is unspecified, so a caller that compares the whole list has to sort it.
    std::vector<fs::path> Leftovers() const {
        std::vector<fs::path> v;
        for (const auto& e : fs::directory_iterator(work_())) v.push_back(e.path().filename());
        return v;
    }

    pf::MessageLoop loop_;
    fs::path base_;
    fs::path marker_;
    std::unique_ptr<ftptest::FtpServer> server_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> questions_;
    pf::INT_PTR answer_ = pf::IDNO;
};

TEST_F(UpdaterTest, VersionDecision) {
    // The installed build is 040213 and the number in the file's second line decides: 40000 is
    // lower, 40214 is higher with or without the leading zero, and text that is no number never
    // asks.
    struct Case {
        const char* versionFile;
        bool asks;
    } cases[] = {
        {"V3.06\n040213\n", false},       // same build
        {"V3.05\n40000\n", false},        // older
        {"V3.07\n040214\n", true},        // newer
        {"V3.07\r\n40214\r\n1\r\n", true},  // "install without asking" still asks
        {"V3.07\nbuild 9\n", false},      // damaged number
        {"V3.07\n", false},               // no build line
        {"", false},                      // empty file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionFile);
        Write(remoteJp_("version.txt"), c.versionFile);
        // The fixture lives through the whole loop, so the questions of the previous case have to
        // go before they are counted.
        questions_.clear();
        CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
        // 0 even when a newer build is offered, because the answer is No; 1 is returned when the
        // installer was started.
        EXPECT_EQ(d.Run(), 0);
        EXPECT_EQ(d.m_resultText, "Internet Download Completed Successfully");
        EXPECT_EQ(d.m_asked, c.asks);
        ASSERT_EQ(questions_.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // Index 5 is the character right after "V3.07", and only the \r\n case has '\r' there.
            // Its build is written without the zero, and the question repeats the spelling of the
            // file. The index is valid because cases that ask have a full first line.
            const std::string build = c.versionFile[5] == '\r' ? "40214" : "040214";
            EXPECT_EQ(questions_[0], "The version of the software you are using is V3.06 build # 040213\nThere is a newer "
                                     "V3.07 build # " + build + ".\nDo you want to update now?");
        }
        // The data files and the version file arrive whatever the decision; the answer No
        // fetches no installer.
        EXPECT_EQ(Read(work_() / "futuresInfo.txt"), "ES,CME,50\n");
        EXPECT_EQ(Read(work_() / "currency.csv"), "USD,1\n");
        EXPECT_EQ(Read(work_() / "version.txt"), c.versionFile);
        EXPECT_FALSE(fs::exists(work_() / "KestrelvanePRO_Update.exe"));
    }
}

TEST_F(UpdaterTest, ProgressAndSmallFiles) {
    std::string big(300000, 'x');
    Write(remote_("futuresInfo.txt"), big);
    Write(remote_("currency.csv"), std::string(2000, 'c'));  // below 4 KiB: size unknown
    Write(remoteJp_("version.txt"), "V3.06\n040213\n");
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    std::vector<std::string> titles;
    std::vector<int> bigPercents, smallPercents;
    std::vector<std::string> statuses;
    // Called while Run is under way. A title is stored only when it changes, and percentages are
    // split by title, so those for the version file end up with the big ones.
    d.Dialog().SetObserver([&](const CDownloadProgressDlg& dlg) {
        const std::string t = dlg.Title();
        if (titles.empty() || titles.back() != t) titles.push_back(t);
        statuses.push_back(dlg.Status());
        (t == "Downloading currency.csv" ? smallPercents : bigPercents).push_back(dlg.Percent());
    });
    EXPECT_EQ(d.Run(), 0);
    EXPECT_EQ(Read(work_() / "futuresInfo.txt"), big);
    EXPECT_EQ(Read(work_() / "currency.csv"), std::string(2000, 'c'));  // copied whole

    // The title first shows the requested pattern and then the name found on the server.
    EXPECT_EQ(titles.front(), "Downloading futuresInfo.*");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Downloading futuresInfo.txt"), titles.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Connecting to 127.0.0.1"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "300000 of 300000  bytes read"), statuses.end());
    // An unknown size appears as a total of 0.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "2000 of 0  bytes read"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Closing connection to 127.0.0.1"), statuses.end());
    ASSERT_FALSE(bigPercents.empty());
    // Never falling also covers the moves between files, not just progress within one.
    EXPECT_TRUE(std::is_sorted(bigPercents.begin(), bigPercents.end()));
    EXPECT_EQ(bigPercents.back(), 100);
    // The small file leaves the bar where it was.
    for (int p : smallPercents) EXPECT_EQ(p, 100);
}

// Needs no server: the model is driven directly through its setters.
TEST(DownloadProgressDlg, PercentIsClampedNotWrapped) {
    CDownloadProgressDlg dlg;
    EXPECT_EQ(dlg.PercentText(), "0%");
    dlg.SetPosition(500);  // no total yet: nothing changes
    EXPECT_EQ(dlg.PercentText(), "0%");
    dlg.SetTotal(10000);
    // 2550 of 10000 is 25.5 percent, cut to 25 and not rounded.
    dlg.SetPosition(2550);
    EXPECT_EQ(dlg.PercentText(), "25%");
    dlg.SetPosition(10000);
    EXPECT_EQ(dlg.Percent(), 100);
    dlg.SetPosition(15000);  // the server sent more than it announced
    EXPECT_EQ(dlg.PercentText(), "100%");
    // Both kinds of slash separate folders, and only the part after the last one is shown.
    dlg.SetFileName("//pro\\sub/KestrelvanePRO_Japanese_Update.*");
    EXPECT_EQ(dlg.Title(), "Downloading KestrelvanePRO_Japanese_Update.*");
}

TEST_F(UpdaterTest, CancelDuringFirstTransferKeepsOldFiles) {
    // 4 MiB, so that plenty is left to transfer when the cancel comes with the first block.
    Write(remote_("futuresInfo.txt"), std::string(4 << 20, 'n'));
    Write(work_() / "futuresInfo.txt", "old futures\n");
    Write(work_() / "currency.csv", "old currency\n");
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    d.Dialog().SetObserver([&](const CDownloadProgressDlg& dlg) {
        // Cancels from inside the notification, at the first status that reports received bytes.
        if (dlg.Status().find("bytes read") != std::string::npos) d.Dialog().Cancel();
    });
    EXPECT_EQ(d.Run(), 0);
    EXPECT_EQ(d.m_resultText, "User Cancelled Download Operation");
    EXPECT_TRUE(questions_.empty());
    // The old content survives because a download must not touch the target until it is complete.
    EXPECT_EQ(Read(work_() / "futuresInfo.txt"), "old futures\n");
    EXPECT_EQ(Read(work_() / "currency.csv"), "old currency\n");
    // A cancel ends the whole run, so files later in the list are not even begun.
    EXPECT_FALSE(fs::exists(work_() / "version.txt"));
    auto left = Leftovers();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{"currency.csv", "futuresInfo.txt"}));  // no temporary behind
}

TEST_F(UpdaterTest, MissingRemoteFileGoesOnWithTheNext) {
    fs::remove(remote_("currency.csv"));
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    std::vector<std::string> statuses;
    d.Dialog().SetObserver([&](const CDownloadProgressDlg& dlg) { statuses.push_back(dlg.Status()); });
    EXPECT_EQ(d.Run(), 0);
    // The message names the pattern that was asked for, since no actual name was found.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "サーバーにファイルが見つかりません: //pro/currency.*"),
              statuses.end());
    EXPECT_FALSE(fs::exists(work_() / "currency.csv"));
    EXPECT_TRUE(fs::exists(work_() / "version.txt"));
    // The version file comes after the missing one and announces a newer build, so the question is
    // still asked.
    EXPECT_EQ(questions_.size(), 1u);
}

TEST_F(UpdaterTest, UnverifiedInstallerNeverStarts) {
    // With Yes as the answer, the signature check is all that stands between the download and the
    // start.
    answer_ = pf::IDYES;
    struct Case {
        const char* name;
        bool sign;
        bool trusted;
        bool keyConfigured;
    } cases[] = {
        {"signed by another key", true, false, true},
        {"no signature on the server", false, false, true},
        {"no key in the settings", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the signature of the previous case; on the first round there is none, and
        // remove just returns false. The key file stays, so the second case has a key but no
        // signature.
        fs::remove(remoteJp_("KestrelvanePRO_Japanese_Update.sh.sig"));
        if (c.sign) SignInstaller(c.trusted);
        CUpdateSettings s = Settings();
        // Signature and key match in this case; only the path to the key is missing, and that
        // alone must prevent the start.
        if (!c.keyConfigured) s.publicKeyPath.clear();
        CUpdateDownloader d(BuildUpdateList(s), 10, s);
        EXPECT_EQ(d.Run(), 0);
        EXPECT_TRUE(d.m_asked);
        // rfind from position 0 equals 0 only when the text begins with these words; what follows
        // may differ from case to case.
        EXPECT_EQ(d.m_resultText.rfind("Installer not started", 0), 0u) << d.m_resultText;
        // There is no process to wait for, so a script started against expectation gets a moment
        // to write its marker.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(InstallerRan());
    }
}

TEST_F(UpdaterTest, VerifiedInstallerStartsWithItsArguments) {
    answer_ = pf::IDYES;
    SignInstaller(true);
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    // The second argument holds a space, a semicolon, a dollar sign and quotes. A shell on the way
    // would split or expand it, so an unchanged line in the marker and a count of 2 show that the
    // arguments were passed one by one.
    d.m_installerArgs = {"--update", "a b;$HOME 'q'"};
    EXPECT_EQ(d.Run(), 1);
    EXPECT_EQ(d.m_resultText, "Internet Download Completed Successfully");
    ASSERT_EQ(questions_.size(), 1u);
    std::string out;
    ASSERT_TRUE(InstallerRan(&out, d.m_installerPid));
    EXPECT_EQ(out, "2\n--update\na b;$HOME 'q'\n");
}

TEST_F(UpdaterTest, InstallerNameIsTakenLiterallyForItsSignature) {
    answer_ = pf::IDYES;
    // The server names the installer with pattern characters; a file that the name read as a
    // pattern would match holds no signature of it.
    const std::string name = "KestrelvanePRO_Japanese_Update.v[2]*.sh";
    fs::rename(remoteJp_("KestrelvanePRO_Japanese_Update.sh"), remoteJp_(name));
    // Read as a pattern, "v[2]*.sh.sig" matches this name: [2] stands for 2 and * for nothing. The
    // content has the length of an Ed25519 signature but cannot verify, so picking this file would
    // stop the start.
    Write(remoteJp_("KestrelvanePRO_Japanese_Update.v2.sh.sig"), std::string(64, 'x'));
    // Comes after the rename, because the signature is stored beside the installer under its
    // literal name.
    SignInstaller(true, name);
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    EXPECT_EQ(d.Run(), 1) << d.m_resultText;
    EXPECT_TRUE(InstallerRan(nullptr, d.m_installerPid));
}

TEST_F(UpdaterTest, NoAnswerNoInstallerAndRefusedLogInIsNoSuccess) {
    answer_ = pf::IDNO;
    SignInstaller(true);
    CUpdateDownloader d(BuildUpdateList(Settings()), 10, Settings());
    // The installer is properly signed here, so the answer No is the only thing that holds it
    // back.
    EXPECT_EQ(d.Run(), 0);
    EXPECT_FALSE(InstallerRan());

    CUpdateSettings s = Settings();
    s.password = "wrong";
    CUpdateDownloader refused(BuildUpdateList(s), 10, s);
    EXPECT_EQ(refused.Run(), 0);
    EXPECT_NE(refused.m_resultText, "Internet Download Completed Successfully");
    EXPECT_EQ(refused.m_resultText.find("wrong"), std::string::npos);  // the password is never shown
    // The one question is from the first run; a refused log-in fetches no version file and so asks
    // nothing.
    EXPECT_TRUE(questions_.size() == 1u);
}

TEST_F(UpdaterTest, SettingsFromTheSettingsFile) {
    const fs::path ini = work_() / "GeneralFile.ini";
    Write(ini, "[FTP]\nEnable=1\n");
    // RunUpdateCheck takes no arguments and finds its settings file and work folder through these
    // two globals.
    g_GeneralIniPath = ini.string();
    g_WorkingDir = work_().string();
    EXPECT_FALSE(RunUpdateCheck());  // no server configured: nothing is fetched
    EXPECT_FALSE(fs::exists(work_() / "futuresInfo.txt"));

    // Write replaces the whole file, so the earlier Enable line is gone as well.
    Write(ini, "[FTP]\nHost=127.0.0.1\nPort=" + std::to_string(server_->Port()) +
                   "\nUser=upd\nPassword=s3cret\nPublicKey=keys/pub.pem\n");
    const CUpdateSettings s = ReadUpdateSettings(ini.string(), work_().string());
    EXPECT_EQ(s.port, server_->Port());
    // A relative key path is resolved against the work folder, not the current directory.
    EXPECT_EQ(s.publicKeyPath, (work_() / "keys/pub.pem").string());
    const auto list = BuildUpdateList(s);
    // The list is read by position, so an entry added or moved shifts the others: index 2 is the
    // password and index 10 the local name of the installer.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[2], "s3cret");
    EXPECT_EQ(list[10], "KestrelvanePRO_Update.exe");
    // False also covers a run that succeeded but started no installer.
    EXPECT_FALSE(RunUpdateCheck());  // a newer build, answered No
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(fs::exists(work_() / "futuresInfo.txt"));
}

}  // namespace

namespace {

// Checks the parser alone, with line lengths and numbers that a server could send by mistake.
TEST(VersionFile, LinesAreCutAndNumbersStrict) {
    const std::string longLine(300, 'v');
    auto v = ParseVersionFile(longLine + "\r\n 040214 \n1x");
    ASSERT_TRUE(v);
    // The first line is cut to 127 characters and the other 173 are dropped. They must not spill
    // over into the next line, where the build is expected.
    EXPECT_EQ(v->versionText, std::string(127, 'v'));
    // The spaces around the number are ignored, and the leading zero does not make it octal.
    EXPECT_EQ(v->build, 40214);
    // The third line is read less strictly than the build: "1x" still counts as the request.
    EXPECT_TRUE(v->silentRequested);
    // Without a second line there is no result at all. With a bad number, as in the next two
    // checks, there is a result whose build is unset, so the arrow may be used on it.
    EXPECT_FALSE(ParseVersionFile("only one line\n"));
    EXPECT_FALSE(ParseVersionFile("V\n-5\n")->build);
    // Twenty digits exceed even 64 bits; the number has to be rejected, since a wrapped value
    // could pass for a newer build.
    EXPECT_FALSE(ParseVersionFile("V\n99999999999999999999\n")->build);  // would overflow
}

}  // namespace
