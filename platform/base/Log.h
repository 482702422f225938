#pragma once
// Text log streams ("ConnectionStatus.txt", "TradeLog.txt", ...). Each stream has its own
// lock; a line is written whole with one write to the file and is on disk's way (no user
// buffer) when the call returns. Any thread may write; a stream that is not open (or failed
// to open) ignores writes.
#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>

namespace pf {

class LogStream {
public:
    enum class Mode { Append, Truncate };

    LogStream() = default;
    explicit LogStream(std::string_view path, Mode mode = Mode::Append) { Open(path, mode); }
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // Closes any file already open first. The file is created when missing, mode 0600.
    bool Open(std::string_view path, Mode mode = Mode::Append);
    void Close();
    bool IsOpen() const;
    std::string Path() const;

    // Writes the line and a '\n'.
    void WriteLine(std::string_view line);
    // Writes the formatted text as it is (add the '\n' yourself), in one piece.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

private:
    void WriteRaw(std::string_view text);   // caller holds lock_

    mutable std::mutex lock_;
    int fd_ = -1;
    std::string path_;
};

// "[hh:mm:ss]" of GetLocalTime(), the prefix of connection log lines.
std::string LogTimePrefix();

}  // namespace pf
