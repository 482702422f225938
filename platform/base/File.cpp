/*
 * Reads whole files into memory and replaces files so that the target holds either its old content
 * or the complete new one. WriteFileAtomic fills a temporary file beside the target, sets its
 * mode, flushes it and only then renames it over the target; the order of these steps is what
 * gives the guarantee. KeepCopyAside builds on both halves, reading a file and writing the same
 * bytes under a free neighbouring name. Failures come back as text with the system's reason, not
 * as exceptions of their own.
 */
#include "platform/base/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace pf {

namespace {

std::string Reason(std::string_view what, std::string_view path, int err) {
    std::string s(what);
    s += " \"";
    s += path;
    s += "\": ";
    s += std::strerror(err);
    return s;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so the destructor no longer closes the descriptor; the caller must close
    // it.
    int release() { int f = fd_; fd_ = -1; return f; }
private:
    int fd_;
};

bool ReadAll(int fd, std::string& out, int& err) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) { out.append(buf, static_cast<size_t>(n)); continue; }
        if (n == 0) return true;
        if (errno == EINTR) continue;
        err = errno;
        return false;
    }
}

// write may accept only part of the data, so the loop moves on by what was taken. A call
// interrupted by a signal is simply repeated.
bool WriteAll(int fd, const char* p, size_t n, int& err) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

bool FileExists(std::string_view path) {
    struct stat st;
    return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadFileText(std::string_view path, std::string* error, bool* notFound) {
    if (notFound) *notFound = false;
    const std::string p(path);
    Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either. Other errors leave the flag false: the file may be there but unreadable.
        if (notFound) *notFound = (err == ENOENT || err == ENOTDIR);
        if (error) *error = Reason("Cannot open", path, err);
        return std::nullopt;
    }
    // Opening a folder read-only succeeds, so it is caught here, before the first read.
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (error) *error = Reason("Cannot read", path, EISDIR);
        return std::nullopt;
    }
    std::string out;
    int err = 0;
    if (!ReadAll(fd.get(), out, err)) {
        if (error) *error = Reason("Cannot read", path, err);
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, std::string* error) {
    auto text = ReadFileText(path, error);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

IoResult WriteFileAtomic(std::string_view path, std::string_view data, const WriteOptions& options) {
    const std::string target(path);
    if (target.empty() || target.back() == '/') return IoResult::Fail("Cannot write \"" + target + "\": not a file name");
    const size_t slash = target.rfind('/');
    // The folder is "." for "a.txt", "/" for "/a.txt" and "/x" for "/x/a.txt"; it is opened at the
    // end to flush the rename.
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat st;
    bool existing = ::stat(target.c_str(), &st) == 0;
    const mode_t createMode = options.privateToUser ? 0600 : 0666;

    // A hidden name in the same folder, so the rename stays on one file system.
    std::string temp;
    int fdNum = -1;
    // O_EXCL refuses a name already in use, and the counter gives the next attempt a new one.
    // Errors other than EEXIST would not go away with another name, so they end the loop at once.
    for (int attempt = 0; attempt < 100 && fdNum < 0; ++attempt) {
        temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + base + ".tmp" +
               std::to_string(::getpid()) + "." + std::to_string(g_tempCounter.fetch_add(1));
        fdNum = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fdNum < 0 && errno != EEXIST) return IoResult::Fail(Reason("Cannot create a temporary file in", dir, errno));
    }
    if (fdNum < 0) return IoResult::Fail(Reason("Cannot create a temporary file in", dir, EEXIST));
    Fd fd(fdNum);

    // Takes err by value, so that close and unlink cannot overwrite the errno being reported.
    auto fail = [&](std::string_view what, int err) {
        ::close(fd.release());
        ::unlink(temp.c_str());
        return IoResult::Fail(Reason(what, path, err));
    };
    int err = 0;
    // The mode is set while the file is still empty. fchmod ignores the umask, so an existing
    // target keeps its exact mode, even when privateToUser is set; only forcePrivate overrides it.
    if (options.forcePrivate) {
        if (::fchmod(fd.get(), 0600) != 0) return fail("Cannot set the mode of", errno);
    } else if (existing && ::fchmod(fd.get(), st.st_mode & 07777) != 0) {
        return fail("Cannot set the mode of", errno);
    }
    if (!WriteAll(fd.get(), data.data(), data.size(), err)) return fail("Cannot write", err);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd.get()) != 0) return fail("Cannot flush", errno);
    // close can still report a failed write, so its result counts. Releasing first keeps the
    // destructor from closing the same number again.
    if (::close(fd.release()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return IoResult::Fail(Reason("Cannot write", path, err));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return IoResult::Fail(Reason("Cannot replace", path, err));
    }
    // Makes the rename itself durable; a failure here loses nothing already renamed.
    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0) ::fsync(dfd.get());
    return IoResult::Ok();
}

IoResult WriteFileAtomic(std::string_view path, const std::vector<uint8_t>& data, const WriteOptions& options) {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

std::optional<std::string> KeepCopyAside(std::string_view path, std::string* error) {
    const auto bytes = ReadFileText(path, error);
    if (!bytes) return std::nullopt;
    // Tries "x.bad", then "x.bad2" up to "x.bad9".
    for (int n = 1; n <= 9; ++n) {
        std::string copy = std::string(path) + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        bool notFound = false;
        const auto existing = ReadFileText(copy, nullptr, &notFound);
        // A copy with the same content is reused, so repeated calls for an unchanged file do not
        // use up the names.
        if (existing && *existing == *bytes) return copy;
        if (existing || !notFound) continue;   // another copy, or something we cannot read
        const IoResult r = WriteFileAtomic(copy, *bytes);
        if (!r) {
            if (error) *error = r.error;
            return std::nullopt;
        }
        return copy;
    }
    if (error) *error = "No free name to keep a copy of \"" + std::string(path) + "\" aside";
    return std::nullopt;
}

}  // namespace pf
