#pragma once
// FTP sessions for the updater: log in, find the first file that matches a pattern, fetch
// it with progress and cancel. Failures carry the numbers the updater's texts print: the
// internet error numbers of the platform (12002 time-out, 12003 the server refused with a
// response text, ...) and the file error causes for local files.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Internet error numbers as the platform numbers them.
enum : int {
    kInetTimeout = 12002,
    kInetExtendedError = 12003,  // the server refused; its last response is in the error
    kInetInternalError = 12004,
    kInetInvalidUrl = 12005,
    kInetNameNotResolved = 12007,
    kInetOperationCancelled = 12017,
    kInetCannotConnect = 12029,
    kInetConnectionAborted = 12030,
};

// File error causes as the framework numbers them.
enum : int {
    kFileGeneric = 1,
    kFileNotFound = 2,
    kFileBadPath = 3,
    kFileTooManyOpen = 4,
    kFileAccessDenied = 5,
    kFileHardIo = 10,
    kFileDiskFull = 13,
};

struct FtpError {
    enum class Kind { None, Internet, CreateFile, File, Cancelled };
    Kind kind = Kind::None;
    int number = 0;          // internet error number, or file error cause
    std::string response;    // the server's last response line (Internet)
    std::string fileName;    // the local file (CreateFile, File)
    std::string detail;      // for logs: the transfer library's own words

    explicit operator bool() const noexcept { return kind != Kind::None; }
    // "Internet Exception Error %d" (12003: followed by the response), "Unable to create
    // file %s", "File Error %d %s", or "User Cancelled Download Operation".
    std::string Text() const;
};

struct FtpSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;      // never logged
    long connectTimeoutSec = 10;
    long stallTimeoutSec = 60; // a transfer that moves no byte for this long fails (time-out)
    bool activeMode = false;   // PORT instead of PASV
};

struct FtpFileInfo {
    std::string name;     // the file's name in its folder
    std::string path;     // folder of the pattern + name
    int64_t size = -1;    // -1 when the server does not tell
};

// Which listed names a search may take; an empty filter takes every match.
using FtpNameFilter = std::function<bool(std::string_view name)>;

// Bytes so far and the total (-1 unknown); returning false cancels the transfer.
using FtpProgress = std::function<bool(int64_t done, int64_t total)>;

// One session with one server. Used by one thread; Cancel() may be called from any thread.
class FtpSession {
public:
    explicit FtpSession(FtpSettings settings);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Connects and logs in; the connection is kept for the calls that follow.
    bool Connect(FtpError* error);
    void Close();

    // The first entry of the pattern's folder whose name matches the pattern's last part
    // ('*', '?' and [..] as in file names). Remote paths that start with '/' are absolute
    // ("//pro/x.*" is "/pro/x.*"), others relative to the log-in folder. None with an empty
    // error when nothing matches. Names that `accept` refuses are passed over.
    std::optional<FtpFileInfo> FindFirstFile(std::string_view pattern, FtpError* error,
                                             const FtpNameFilter& accept = {});

    // Fetches a remote file into localPath. The bytes go to a temporary file beside it that
    // is renamed only when the transfer is whole; a failed or cancelled transfer leaves the
    // old local file as it was and no temporary behind.
    bool Download(std::string_view remotePath, const std::string& localPath, const FtpProgress& progress,
                  FtpError* error);

    // Ends the transfer under way (and any later one) as cancelled.
    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }

    // The last response line of the server (for status texts).
    std::string LastResponse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> cancelled_{false};
};

// True when `name` matches the file-name pattern ('*', '?', [set]); exposed for tests.
bool MatchFileName(std::string_view pattern, std::string_view name);

// The first name of a folder listing (the server's NLST reply, one name a line) that matches
// `namePattern` and that `accept` takes. A line's folder part is dropped; empty, ".", "..",
// over-long names and names with control characters or a backslash are skipped. None when
// nothing matches.
std::optional<std::string> FirstMatchingName(std::string_view listing, std::string_view namePattern,
                                             const FtpNameFilter& accept = {});

}  // namespace pf
