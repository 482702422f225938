#pragma once
// Starting other programs without a shell: an argument vector goes straight to posix_spawn,
// so spaces, ';', '$' or quotes in an argument are never interpreted.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace pf {

struct SpawnResult {
    bool ok = false;
    pid_t pid = -1;
    std::string error;  // why it failed, with the program's name and the system's reason
    explicit operator bool() const noexcept { return ok; }
};

// Starts `program` with argv[0] = program and then `args`. A program without '/' is looked
// up in PATH. The child inherits the environment and the standard streams.
SpawnResult SpawnProcess(const std::string& program, const std::vector<std::string>& args);

// Waits for a child started by SpawnProcess. The exit status (or 128 + signal) when it
// ended within timeout_ms (negative: no limit); none when it is still running.
std::optional<int> WaitProcess(pid_t pid, int timeout_ms);

// An address the browser opener accepts: "http://" or "https://" (any case) followed by a
// host, with no whitespace or control characters anywhere.
bool IsWebAddress(std::string_view url);

// The program (and leading arguments) that opens an address; the address is appended as
// the last argument. Default: {"xdg-open"}. An empty vector restores the default.
void SetBrowserCommand(std::vector<std::string> command);

// Opens a web address in the user's browser. Anything but http/https is refused, so an
// address from a setting can never run a local file or a handler of another scheme. The
// opener is reaped in the background.
SpawnResult OpenWebAddress(std::string_view url);

// Checks the installer right before it starts; empty on success, else why it failed.
using InstallerCheck = std::function<std::string(const std::string& path)>;

// Starts a downloaded installer only when `check` passes (a missing check refuses).
SpawnResult StartInstaller(const std::string& path, const std::vector<std::string>& args,
                           const InstallerCheck& check);

}  // namespace pf
