/*
 * Starts real child processes through the shell functions and checks what they receive, how they
 * end and when they must not start. The fixture writes a script that records its arguments and
 * exits with 7; tests compare what ReadOut() returns with the arguments sent, and WaitProcess()
 * with that code. The installer test also takes a missing output file as proof that nothing ran.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

// A script that writes each argument after the first on its own line into the file named
// by the first: what a started program really received.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("kv_shell_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        script_ = (dir_ / "echo args.sh").string();
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete before it runs. The script renames a finished file into place, so a reader that
        // finds out.txt never sees half of it.
        std::ofstream(script_) << "#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\n' \"$@\" > \"$out.tmp\"\n"
                                  "mv \"$out.tmp\" \"$out\"\nexit 7\n";
        ::chmod(script_.c_str(), 0700);
        out_ = (dir_ / "out.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Looks every 10 ms until the file exists, at most wait_ms / 10 times: 5000 gives 500 looks,
    // the default 0 none. A file that never appears gives an empty list.
    std::vector<std::string> ReadOut(int wait_ms = 0) const {
        for (int i = 0; i < wait_ms / 10 && !fs::exists(out_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::string script_;
    std::string out_;
};

TEST_F(ShellTest, ArgumentsPassUnchangedWithoutAShell) {
    // A shell would split, expand, unquote or run these, so its involvement would show in the
    // comparison below.
    const std::vector<std::string> args = {"two words", "a; touch pwned", "$HOME", "'quoted'", "`id`", "*"};
    std::vector<std::string> all = {out_};
    all.insert(all.end(), args.begin(), args.end());
    pf::SpawnResult r = pf::SpawnProcess(script_, all);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(pf::WaitProcess(r.pid, 5000), 7);
    EXPECT_EQ(ReadOut(), args);
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellTest, MissingProgramIsAnError) {
    pf::SpawnResult r = pf::SpawnProcess((dir_ / "no such program").string(), {});
    if (r) {  // glibc may report the exec failure only as exit status 127
        EXPECT_EQ(pf::WaitProcess(r.pid, 5000), 127);
    } else {
        EXPECT_NE(r.error.find("no such program"), std::string::npos);
    }
    EXPECT_FALSE(pf::SpawnProcess("", {}));
}

TEST_F(ShellTest, WebAddressOpensWithTheAddressAsOneArgument) {
    // The address is added after these two words, so the script takes out_ as its file and records
    // the address alone.
    pf::SetBrowserCommand({script_, out_});
    const std::string url = "https://example.com/a b?x=1;rm -rf /";
    EXPECT_FALSE(pf::OpenWebAddress(url));  // a space is not an address
    const std::string good = "HTTPS://example.com/q?x=1;y=$HOME&z='a'";
    pf::SpawnResult r = pf::OpenWebAddress(good);
    ASSERT_TRUE(r) << r.error;
    // Nothing has waited for the process here, so ReadOut() must poll; the upper-case scheme has
    // to arrive as typed.
    EXPECT_EQ(ReadOut(5000), std::vector<std::string>{good});
    pf::SetBrowserCommand({});
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1#f", true},
        {"HtTp://localhost:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:a@b.c", false},
        {"-http://example.com", false},
        {"http:example.com", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"http://a\nb", false},
        {"http://a\tb", false},
        {"http://a\x7f", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::IsWebAddress(c.url), c.ok) << c.url;
    pf::SpawnResult r = pf::OpenWebAddress("file:///etc/passwd");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("http"), std::string::npos);
}

TEST_F(ShellTest, InstallerStartsOnlyWhenItsCheckPasses) {
    const std::vector<std::string> args = {out_, "/S"};
    // The check answers with an error text; an empty one lets the installer start.
    pf::SpawnResult refused = pf::StartInstaller(script_, args, [](const std::string&) { return std::string("bad signature"); });
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("bad signature"), std::string::npos);
    EXPECT_FALSE(pf::StartInstaller(script_, args, nullptr));
    // Gives a script started by mistake time to write its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(out_));

    std::string checked;
    pf::SpawnResult r = pf::StartInstaller(script_, args, [&](const std::string& p) {
        checked = p;
        return std::string();
    });
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(checked, script_);
    EXPECT_EQ(pf::WaitProcess(r.pid, 5000), 7);
    EXPECT_EQ(ReadOut(), std::vector<std::string>{"/S"});
}

TEST_F(ShellTest, WaitProcessTimesOutOnARunningChild) {
    pf::SpawnResult r = pf::SpawnProcess("sleep", {"5"});
    ASSERT_TRUE(r) << r.error;
    EXPECT_FALSE(pf::WaitProcess(r.pid, 50).has_value());
    ::kill(r.pid, SIGTERM);
    // The wait that timed out left the child's status to be collected here. Death by a signal is
    // reported as 128 plus its number, 143 for SIGTERM (15).
    EXPECT_EQ(pf::WaitProcess(r.pid, 5000), 128 + SIGTERM);
}

}  // namespace
