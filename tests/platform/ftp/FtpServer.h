/*
 * Starts pyftpdlib as a child process on a free loopback port and stops it again when the object
 * goes. The constructor picks the port, spawns the server and polls until it accepts connections,
 * so a test can connect as soon as construction ends. It does not throw when the start fails;
 * callers ask Running() instead.
 */
#pragma once
// A throw-away FTP server for the tests: Debian's pyftpdlib on a free loopback port, serving
// a temporary folder to one user.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ftptest {

inline constexpr const char* kPython = "/usr/bin/python3";

// The import is tried in a real interpreter, since Python can be present without the module; exit
// status 0 means it loaded.
inline bool HaveFtpServer() {
    if (::access(kPython, X_OK) != 0) return false;
    return std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning so that the server can bind the same port.
inline int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

inline bool CanConnect(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class FtpServer {
public:
    FtpServer(const std::filesystem::path& root, const std::string& user, const std::string& password) {
        port_ = FreePort();
        const std::string portText = std::to_string(port_);
        const std::string rootText = root.string();
        std::vector<std::string> args = {kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", portText,
                                         "-d", rootText, "-u", user, "-P", password};
        // These pointers lead into the strings of args, so args must stay alive and unchanged
        // until the spawn. The null entry marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Sends the server's output and error streams to /dev/null, which keeps its log out of the
        // test output.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, kPython, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // Waits at most 200 times 25 ms, about 5 seconds plus the connection attempts, and not at
        // all if the spawn failed.
        for (int i = 0; i < 200 && pid_ > 0 && !CanConnect(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Waiting after the signal reaps the child and makes sure it has ended before the caller
    // deletes the folder it serves.
    ~FtpServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
    }
    bool Running() const { return pid_ > 0 && CanConnect(port_); }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ftptest
