/*
 * Finds and downloads files from an FTP server through one libcurl easy handle that is kept
 * between calls. Each operation goes through Prepare, which resets the handle's options, then sets
 * its own callbacks and runs the transfer; a failure goes through Fail, which turns the libcurl
 * result into an FtpError. FindFirstFile and Download connect by themselves when there is no
 * handle. The callbacks share the transfer fields in Impl, so operations on one session must not
 * overlap. Cancelling works through an atomic flag that the callbacks read.
 */
#include "platform/ftp/Ftp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include <curl/curl.h>

namespace pf {

namespace {

// Claims the whole chunk as handled, since libcurl treats a smaller count as a write error and
// ends the transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

constexpr size_t kMaxListing = 4u << 20;   // a folder listing larger than this is refused
constexpr size_t kMaxResponse = 512;       // one kept response line

// The libcurl global set-up must happen once per process and must not race with itself, hence the
// once flag for sessions created on several threads.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// FTP commands end at CR LF, so a line break inside a name or password would start a second
// command. Bytes from 0x80 up pass, which lets UTF-8 names through.
bool HasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Groups errno values into the file causes that FtpError carries; a value not listed becomes
// kFileGeneric.
int FileCause(int err) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return kFileBadPath;
        case EMFILE:
        case ENFILE: return kFileTooManyOpen;
        case EACCES:
        case EPERM:
        case EROFS: return kFileAccessDenied;
        case ENOSPC:
        case EDQUOT: return kFileDiskFull;
        case EIO: return kFileHardIo;
        default: return kFileGeneric;
    }
}

// Percent-encodes one path segment for an FTP address.
std::string EncodeSegment(std::string_view seg) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : seg) {
        // Only the characters that a URL takes literally are kept. A '%' is escaped too, so a name
        // that already looks encoded reaches the server as written: "a%20" becomes "a%2520".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The buffer takes just the fixed words and the number. File names and server responses are
// appended as strings, so their length can't cut the message short.
std::string FtpError::Text() const {
    char buf[64];
    switch (kind) {
        case Kind::None: return {};
        case Kind::Internet: {
            std::snprintf(buf, sizeof buf, "Internet Exception Error %d", number);
            std::string s = buf;
            // For this number the server's own words are the real explanation, so they follow it
            // when there are any.
            if (number == kInetExtendedError && !response.empty()) s += " " + response;
            return s;
        }
        case Kind::CreateFile: return "Unable to create file " + fileName;
        case Kind::File:
            std::snprintf(buf, sizeof buf, "File Error %d ", number);
            return buf + fileName;
        case Kind::Cancelled: return "User Cancelled Download Operation";
    }
    return {};
}

// The copies supply the terminating NUL that fnmatch needs. With flags 0 the match is
// case-sensitive and '*' also matches a leading dot; an fnmatch error counts as no match.
bool MatchFileName(std::string_view pattern, std::string_view name) {
    return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), 0) == 0;
}

// Walks the listing in the server's order and returns the first usable name, so the result isn't
// sorted. With "*.csv", the listing "in/a.txt\r\nin/b.csv\r\n" is reduced to "a.txt", which
// doesn't match, and then to "b.csv", which is returned.
std::optional<std::string> FirstMatchingName(std::string_view listing, std::string_view namePattern,
                                             const FtpNameFilter& accept) {
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string_view::npos) end = listing.size();
        std::string_view line = listing.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Some servers list names with their folder in front; just the part after the last '/' is
        // compared and returned.
        const size_t s = line.find_last_of('/');
        if (s != std::string_view::npos) line.remove_prefix(s + 1);
        // A backslash separates folders in our paths too: such a name could not be fetched as
        // itself and would reach into another folder.
        if (line.empty() || line == "." || line == ".." || HasControl(line) || line.size() > 255 ||
            line.find('\\') != std::string_view::npos)
            continue;
        // The pattern is tested first, so accept sees only matching names. An empty accept takes
        // them all.
        if (MatchFileName(namePattern, line) && (!accept || accept(line))) return std::string(line);
    }
    return std::nullopt;
}

// Holds the libcurl handle and what its callbacks need. Libcurl passes back a plain pointer to
// this object, so it must stay at one address for as long as the handle lives.
struct FtpSession::Impl {
    FtpSettings settings;
    CURL* curl = nullptr;
    // Points at the session's own flag. The constructor sets it before a transfer can start, and
    // the callbacks use it without a null check.
    std::atomic<bool>* cancelled = nullptr;
    mutable std::mutex responseLock;
    std::string lastResponse;
    char errorBuf[CURL_ERROR_SIZE] = {};

    // Transfer state of the call under way.
    std::string* sink = nullptr;
    int fd = -1;
    // The errno of a failed local write, 0 otherwise. It lets Fail tell a disk problem from other
    // causes of CURLE_WRITE_ERROR.
    int writeErrno = 0;
    int64_t done = 0;
    const FtpProgress* progress = nullptr;
    bool tooLarge = false;

    // Receives the server's reply lines and keeps the latest one that isn't empty. The lock is
    // there because LastResponse may read the string from another thread during a transfer.
    static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        std::string_view line(data, size * n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (!line.empty()) {
            std::lock_guard<std::mutex> lock(self->responseLock);
            // Cut to kMaxResponse, and control characters are replaced below, so the text can go
            // into a one-line message.
            self->lastResponse.assign(line.substr(0, kMaxResponse));
            for (char& c : self->lastResponse)
                if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        }
        return size * n;
    }

    // A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. Libcurl calls this
    // regularly even when no data arrives, so a cancel also works on a stalled transfer.
    static int OnXfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Impl*>(user)->cancelled->load() ? 1 : 0;
    }

    static size_t OnList(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        // The size is tested before appending, so the listing can't grow past the limit. Returning
        // 0 ends the transfer as a write error, and tooLarge lets FindFirstFile name the cause.
        if (self->sink->size() + size * n > kMaxListing) {
            self->tooLarge = true;
            return 0;
        }
        self->sink->append(data, size * n);
        return size * n;
    }

    static size_t OnData(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t len = size * n;
        // write may take fewer bytes than offered, so the loop goes on from off until the chunk is
        // stored. An interrupted call is repeated; another error is kept in writeErrno before the
        // transfer is stopped.
        for (size_t off = 0; off < len;) {
            const ssize_t w = ::write(self->fd, data + off, len - off);
            if (w < 0) {
                if (errno == EINTR) continue;
                self->writeErrno = errno;
                return 0;
            }
            off += static_cast<size_t>(w);
        }
        self->done += static_cast<int64_t>(len);
        if (self->progress && *self->progress) {
            // The total stays -1 when the server gave no size, so the progress function must cope
            // with that.
            curl_off_t total = -1;
            curl_easy_getinfo(self->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            if (!(*self->progress)(self->done, total)) {
                // The flag is set before stopping, so that Fail reports a cancelled download and
                // not a write error.
                self->cancelled->store(true);
                return 0;
            }
        }
        return len;
    }

    std::string BaseUrl() const {
        std::string host = settings.host;
        if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
        return "ftp://" + host + ":" + std::to_string(settings.port) + "/";
    }

    // The address of a remote path, or none when the path could smuggle a command.
    std::optional<std::string> Url(std::string_view path, bool folder) const {
        if (HasControl(path)) return std::nullopt;
        std::string url = BaseUrl();
        bool first = true;
        if (!path.empty() && (path.front() == '/' || path.front() == '\\')) {
            // A URL path is relative to the login folder, so a leading slash is sent as an escaped
            // one to start from the root. "/pub/a b" ends up as "%2F/pub/a%20b" after the base
            // address.
            url += "%2F";
            first = false;
        }
        size_t start = 0;
        std::vector<std::string_view> segs;
        while (start <= path.size()) {
            size_t end = path.find_first_of("/\\", start);
            if (end == std::string_view::npos) end = path.size();
            std::string_view seg = path.substr(start, end - start);
            // Refused instead of resolved, so a path can't climb out of the folder it names. Empty
            // and "." segments are dropped, which makes "a//./b" equal to "a/b".
            if (seg == "..") return std::nullopt;
            if (!seg.empty() && seg != ".") segs.push_back(seg);
            start = end + 1;
        }
        for (size_t i = 0; i < segs.size(); ++i) {
            if (!first) url += '/';
            url += EncodeSegment(segs[i]);
            first = false;
        }
        // The final slash makes libcurl list the folder instead of fetching a file of that name.
        // With no segments the base address already ends in one.
        if (folder && !first) url += '/';
        return url;
    }

    // Must run before an operation sets its own options, because the reset wipes them all,
    // callbacks included.
    void Prepare(const std::string& url) {
        curl_easy_reset(curl);  // keeps the open connection
        // Cleared so that Fail can't report a message left by an earlier call.
        errorBuf[0] = 0;
        tooLarge = false;
        writeErrno = 0;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
        // Keeps libcurl from using signals for its time-outs, which isn't suitable in a program
        // with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSec);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, settings.stallTimeoutSec);
        // Less than 1 byte per second for the whole stall time ends the transfer as a time-out, so
        // a large file may take as long as it needs while data keeps coming.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.stallTimeoutSec);
        if (settings.activeMode) {
            // The "-" selects active mode with the machine's default address.
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, settings.connectTimeoutSec * 1000L);
        }
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        // Libcurl skips the progress callback unless this is 0, and cancelling depends on that
        // callback.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::OnXfer);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuf);
    }

    // Turns a libcurl result into the caller's error. The order matters: a cancel also shows up as
    // an abort or write error, so it is tested first, then local disk errors, and what is left is
    // a network or server failure.
    void Fail(CURLcode rc, FtpError* error, const std::string& localName = {}) {
        if (!error) return;
        *error = FtpError{};
        error->detail = errorBuf[0] ? errorBuf : curl_easy_strerror(rc);
        {
            std::lock_guard<std::mutex> lock(responseLock);
            error->response = lastResponse;
        }
        if (cancelled->load() && (rc == CURLE_ABORTED_BY_CALLBACK || rc == CURLE_WRITE_ERROR || rc == CURLE_OK)) {
            error->kind = FtpError::Kind::Cancelled;
            error->number = kInetOperationCancelled;
            return;
        }
        // Without an errno the write error came from a callback's own refusal, such as a listing
        // over the limit, and falls through to kInetInternalError.
        if (rc == CURLE_WRITE_ERROR && writeErrno != 0) {
            error->kind = FtpError::Kind::File;
            error->number = FileCause(writeErrno);
            error->fileName = localName;
            return;
        }
        error->kind = FtpError::Kind::Internet;
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST: error->number = kInetNameNotResolved; break;
            case CURLE_COULDNT_CONNECT: error->number = kInetCannotConnect; break;
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_FTP_ACCEPT_TIMEOUT: error->number = kInetTimeout; break;
            case CURLE_URL_MALFORMAT: error->number = kInetInvalidUrl; break;
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_PARTIAL_FILE: error->number = kInetConnectionAborted; break;
            // In this group the server itself refused or gave an unusable answer, so the number is
            // the one for which Text() adds its response.
            case CURLE_LOGIN_DENIED:
            case CURLE_REMOTE_ACCESS_DENIED:
            case CURLE_REMOTE_FILE_NOT_FOUND:
            case CURLE_FTP_COULDNT_RETR_FILE:
            case CURLE_QUOTE_ERROR:
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_FTP_WEIRD_PASV_REPLY:
            case CURLE_FTP_WEIRD_227_FORMAT:
            case CURLE_FTP_COULDNT_SET_TYPE:
            case CURLE_FTP_PORT_FAILED:
            case CURLE_FTP_ACCEPT_FAILED: error->number = kInetExtendedError; break;
            default: error->number = kInetInternalError; break;
        }
    }

    long ResponseCode() {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

FtpSession::FtpSession(FtpSettings settings) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->settings = std::move(settings);
    impl_->cancelled = &cancelled_;
}

// Close runs while impl_ still exists, because libcurl may call the header or progress callback
// during cleanup.
FtpSession::~FtpSession() { Close(); }

// May be called repeatedly. A null handle is the sign for FindFirstFile and Download to connect
// again.
void FtpSession::Close() {
    if (impl_->curl) {
        curl_easy_cleanup(impl_->curl);
        impl_->curl = nullptr;
    }
}

std::string FtpSession::LastResponse() const {
    std::lock_guard<std::mutex> lock(impl_->responseLock);
    return impl_->lastResponse;
}

bool FtpSession::Connect(FtpError* error) {
    if (error) *error = FtpError{};
    const FtpSettings& s = impl_->settings;
    // A '/' or '@' in the host would shift the parts of the address: "a@b" would be read as user
    // "a" on host "b". A user or password with control characters could break the login commands.
    if (s.host.empty() || HasControl(s.host) || s.host.find_first_of("/@ ") != std::string::npos ||
        HasControl(s.user) || HasControl(s.password) || s.port <= 0 || s.port > 65535) {
        if (error) {
            error->kind = FtpError::Kind::Internet;
            error->number = kInetInvalidUrl;
            error->detail = "bad host, port or account";
        }
        return false;
    }
    if (cancelled_.load()) {
        impl_->Fail(CURLE_ABORTED_BY_CALLBACK, error);
        return false;
    }
    if (!impl_->curl) impl_->curl = curl_easy_init();
    if (!impl_->curl) {
        impl_->Fail(CURLE_OUT_OF_MEMORY, error);
        return false;
    }
    // Requests the base address without a body, so the server is reached and the login tested
    // while no file is transferred.
    impl_->Prepare(impl_->BaseUrl());
    curl_easy_setopt(impl_->curl, CURLOPT_NOBODY, 1L);
    // Without a body the server's size lines still reach the write callback; keep them off stdout.
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    const CURLcode rc = curl_easy_perform(impl_->curl);
    if (rc != CURLE_OK) {
        impl_->Fail(rc, error);
        // Dropping the handle after a failure makes the next operation go through Connect again
        // instead of using a session that didn't log in.
        Close();
        return false;
    }
    return true;
}

// Returns no value both for "nothing matched" and for a failure; the two differ in *error, which
// stays cleared when nothing matched.
std::optional<FtpFileInfo> FtpSession::FindFirstFile(std::string_view pattern, FtpError* error,
                                                     const FtpNameFilter& accept) {
    if (error) *error = FtpError{};
    if (!impl_->curl && !Connect(error)) return std::nullopt;
    const size_t slash = pattern.find_last_of("/\\");
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
    const std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    const auto url = impl_->Url(folder, true);
    if (!url || namePattern.empty() || HasControl(namePattern)) {
        if (error) {
            error->kind = FtpError::Kind::Internet;
            error->number = kInetInvalidUrl;
            error->detail = "bad remote pattern";
        }
        return std::nullopt;
    }
    std::string listing;
    impl_->Prepare(*url);
    impl_->sink = &listing;
    // Asks for bare names, one per line, which is the form FirstMatchingName reads.
    curl_easy_setopt(impl_->curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &Impl::OnList);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, impl_.get());
    CURLcode rc = curl_easy_perform(impl_->curl);
    // The listing is a local of this call, so the pointer must not outlast the transfer.
    impl_->sink = nullptr;
    if (rc != CURLE_OK) {
        const long code = impl_->ResponseCode();
        // A folder that does not exist, or an empty one that the server answers with 450/550,
        // simply holds no match.
        if (!cancelled_.load() && (code == 550 || code == 450) &&
            (rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_REMOTE_FILE_NOT_FOUND ||
             rc == CURLE_FTP_COULDNT_RETR_FILE))
            return std::nullopt;
        impl_->Fail(rc, error);
        if (impl_->tooLarge && error) error->detail = "folder listing too large";
        return std::nullopt;
    }

    const auto name = FirstMatchingName(listing, namePattern, accept);
    if (!name) return std::nullopt;
    // The path keeps the folder as the caller wrote it, so it can be given to Download. A size of
    // -1 means unknown.
    std::optional<FtpFileInfo> found = FtpFileInfo{*name, std::string(folder) + *name, -1};

    // The size, when the server tells it; a server without SIZE still gives the file.
    if (const auto fileUrl = impl_->Url(found->path, false)) {
        impl_->Prepare(*fileUrl);
        curl_easy_setopt(impl_->curl, CURLOPT_NOBODY, 1L);
        // Without a body the server's size lines still reach the write callback; keep them off stdout.
        curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
        rc = curl_easy_perform(impl_->curl);
        if (rc == CURLE_OK) {
            curl_off_t size = -1;
            curl_easy_getinfo(impl_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
            // Another failure of the size request is ignored and the file is returned with -1;
            // just a cancel discards it.
            found->size = size;
        } else if (cancelled_.load()) {
            impl_->Fail(rc, error);
            return std::nullopt;
        }
    }
    return found;
}

// Fetches into a temporary file and renames it at the end, so localPath holds either its former
// content or the complete new file. The progress function may stop the transfer by returning
// false.
bool FtpSession::Download(std::string_view remotePath, const std::string& localPath, const FtpProgress& progress,
                          FtpError* error) {
    if (error) *error = FtpError{};
    if (!impl_->curl && !Connect(error)) return false;
    const auto url = impl_->Url(remotePath, false);
    if (!url) {
        if (error) {
            error->kind = FtpError::Kind::Internet;
            error->number = kInetInvalidUrl;
            error->detail = "bad remote path";
        }
        return false;
    }
    if (cancelled_.load()) {
        impl_->Fail(CURLE_ABORTED_BY_CALLBACK, error);
        return false;
    }
    // The temporary file lies beside the target because rename can't cross file systems. mkstemp
    // replaces the six X's in place and creates the file.
    std::string temp = localPath + ".partXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error) {
            error->kind = FtpError::Kind::CreateFile;
            error->number = FileCause(errno);
            error->fileName = localPath;
            error->detail = std::strerror(errno);
        }
        return false;
    }
    impl_->Prepare(*url);
    impl_->fd = fd;
    impl_->done = 0;
    impl_->progress = &progress;
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, impl_.get());
    CURLcode rc = curl_easy_perform(impl_->curl);
    impl_->fd = -1;
    impl_->progress = nullptr;

    int fileErr = 0;
    // A cancel that comes after the last callback still counts, and the finished data is thrown
    // away.
    if (rc == CURLE_OK && cancelled_.load()) rc = CURLE_ABORTED_BY_CALLBACK;
    // The data is forced to disk before the rename, so a crash can't leave the final name on a
    // file whose content was never written.
    if (rc == CURLE_OK && ::fsync(fd) != 0) fileErr = errno;
    // The descriptor is closed on every path, but its error counts only when nothing failed
    // earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && rc == CURLE_OK && fileErr == 0) fileErr = errno;
    if (rc == CURLE_OK && fileErr == 0 && ::rename(temp.c_str(), localPath.c_str()) != 0) fileErr = errno;
    if (rc != CURLE_OK || fileErr != 0) {
        ::unlink(temp.c_str());
        if (rc != CURLE_OK) {
            // Passes the final path, so a disk error names the file the caller asked for and not
            // the temporary one.
            impl_->Fail(rc, error, localPath);
            // A broken transfer may leave the connection unusable; the next call reconnects.
            if (!cancelled_.load() && rc != CURLE_REMOTE_FILE_NOT_FOUND) Close();
        } else if (error) {
            error->kind = FtpError::Kind::File;
            error->number = FileCause(fileErr);
            error->fileName = localPath;
            error->detail = std::strerror(fileErr);
        }
        return false;
    }
    return true;
}

}  // namespace pf
