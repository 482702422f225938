/*
 * Starts child processes from argument vectors, waits for them, and puts checks in front of two
 * uses: opening a web address and running an installer. Both end in SpawnProcess, and both return
 * a failed result with its error text before any process exists when their check refuses. The
 * browser command is shared between threads and is read and replaced under g_browserLock.
 */
#include "platform/shell/Shell.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pf {

namespace {

std::mutex g_browserLock;
std::vector<std::string> g_browser{"xdg-open"};

// Maps a wait status to one number: a child killed by signal 9 gives 128 + 9 = 137, the same as a
// child that exits with 137 itself.
int StatusToCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Only s is folded, and only A to Z, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

SpawnResult SpawnProcess(const std::string& program, const std::vector<std::string>& args) {
    SpawnResult r;
    if (program.empty()) {
        r.error = "no program to start";
        return r;
    }
    // argv borrows the characters of program and args, which stay alive for the whole call. The
    // two extra slots are for the program name and the closing null that marks the end of the
    // list.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        // The spawn functions return the error number instead of setting errno, so the text comes
        // from rc.
        r.error = "cannot start " + program + ": " + std::strerror(rc);
        return r;
    }
    r.ok = true;
    r.pid = pid;
    return r;
}

// A negative timeout blocks in waitpid; otherwise the child is polled about every 5 ms, and 0
// looks just once unless interrupted. A returned exit code means the child has been reaped, so a
// second wait on the same pid no longer finds it.
std::optional<int> WaitProcess(pid_t pid, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, timeout_ms < 0 ? 0 : WNOHANG);
        if (got == pid) return StatusToCode(status);
        if (got < 0 && errno != EINTR) return -1;  // not our child, or already reaped
        if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool IsWebAddress(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // a host is needed
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void SetBrowserCommand(std::vector<std::string> command) {
    std::lock_guard<std::mutex> lock(g_browserLock);
    // Keeps g_browser non-empty, which OpenWebAddress needs to take its first element as the
    // program.
    g_browser = command.empty() ? std::vector<std::string>{"xdg-open"} : std::move(command);
}

SpawnResult OpenWebAddress(std::string_view url) {
    if (!IsWebAddress(url)) {
        SpawnResult r;
        r.error = "not an http or https address: " + std::string(url.substr(0, 200));
        return r;
    }
    // Copied under the lock, so the lock isn't held while the process starts.
    std::vector<std::string> command;
    {
        std::lock_guard<std::mutex> lock(g_browserLock);
        command = g_browser;
    }
    std::vector<std::string> args(command.begin() + 1, command.end());
    args.emplace_back(url);
    // On success the background thread waits for this pid, so a caller that also waits for it may
    // get -1 instead of the exit status.
    SpawnResult r = SpawnProcess(command.front(), args);
    if (r) {
        // The opener may outlive the caller's interest; reap it so no zombie stays behind.
        std::thread([pid = r.pid] { (void)WaitProcess(pid, -1); }).detach();
    }
    return r;
}

SpawnResult StartInstaller(const std::string& path, const std::vector<std::string>& args,
                           const InstallerCheck& check) {
    SpawnResult r;
    if (!check) {
        r.error = "refused to start " + path + ": it was not verified";
        return r;
    }
    // Runs before anything is started; any non-empty text stops the start and becomes part of the
    // error.
    const std::string why = check(path);
    if (!why.empty()) {
        r.error = "refused to start " + path + ": " + why;
        return r;
    }
    // A bare name would be searched in PATH; the installer is the file we checked.
    return SpawnProcess(path.find('/') == std::string::npos ? "./" + path : path, args);
}

}  // namespace pf
