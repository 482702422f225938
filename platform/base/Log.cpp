/*
 * Writes log text straight to a file descriptor, with no buffer in the process. WriteLine and
 * VPrintf build the complete text first, then take lock_ and hand it to WriteRaw, so texts from
 * several threads do not mix. Open and Close swap fd_ under the same lock; while it is -1, writes
 * do nothing.
 */
#include "platform/base/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/base/Clock.h"

namespace pf {

LogStream::~LogStream() { Close(); }

bool LogStream::Open(std::string_view path, Mode mode) {
    std::lock_guard<std::mutex> lock(lock_);
    if (fd_ >= 0) ::close(fd_);
    path_.assign(path);
    // O_APPEND makes the system put each write at the file's current end, even if another
    // descriptor has made it longer.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    // A log may hold what the user typed and did: created for its user only.
    fd_ = ::open(path_.c_str(), flags, 0600);
    return fd_ >= 0;
}

void LogStream::Close() {
    std::lock_guard<std::mutex> lock(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LogStream::IsOpen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return fd_ >= 0;
}

std::string LogStream::Path() const {
    std::lock_guard<std::mutex> lock(lock_);
    return path_;
}

void LogStream::WriteRaw(std::string_view text) {
    const char* p = text.data();
    size_t n = text.size();
    while (fd_ >= 0 && n > 0) {
        // write may take just part of the text; the next round goes on from the first byte not yet
        // written.
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;   // a full disk loses log lines, never the program
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void LogStream::WriteLine(std::string_view line) {
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole += '\n';
    std::lock_guard<std::mutex> lock(lock_);
    WriteRaw(whole);
}

void LogStream::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void LogStream::VPrintf(const char* format, va_list args) {
    char small[512];
    // Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for
    // a second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string text;
    // n leaves out the closing NUL: 511 characters fit in small, while 512 need the heap buffer of
    // 513 bytes.
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text.assign(big.data(), static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(lock_);
    WriteRaw(text);
}

std::string LogTimePrefix() {
    const LocalDateTime t = GetLocalTime();
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d]", t.hour, t.minute, t.second);
    return buf;
}

}  // namespace pf
