#pragma once
// The chart cache on disk and the chart log, both in "data/buf" below the working directory.
//
// One file per key and class ("<key>.m" minute, ".a" thirty-minute, ".d" daily, ".s"
// composite) holding an object array of bars in the framework's archive form, so files of the
// original program open here. Keys become file names only when they are confined to the
// folder; a key that is not (a separator, "..", control bytes) is never cached on disk.
//
// Threading: the file functions hold no state; CChartLog serialises its writers.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartWire.h"
#include "platform/base/Log.h"

// "data/buf" below `workingDir` (empty: the current directory), an existing "data" folder
// of another case used as it is.
std::string ChartBufferFolder(std::string_view workingDir = {});
// Creates the folder (and a missing "data" above it) unless it is a directory already.
bool EnsureChartBufferFolder(const std::string& folder);

// The file of a key's class in `folder`: minute, thirty, daily or composite; nullopt for the
// other classes and for a key that cannot be a file name there.
std::optional<std::string> ChartCacheFilePath(const std::string& folder, std::string_view key,
                                              ChartClass cls);

// Writes the bars as one archived object array, through a temporary file renamed over the
// old one. false when it could not be written (the old file is then untouched).
bool WriteBarFile(const std::string& path, std::span<const CChartSingleQuote> bars);
// The bars of a file; nullopt when it is missing, empty, damaged (a price that is not a finite
// number included) or not an array of bars.
std::optional<std::vector<CChartSingleQuote>> ReadBarFile(const std::string& path);
// The same from bytes (what the fuzz target feeds).
std::optional<std::vector<CChartSingleQuote>> ReadBarBytes(std::span<const uint8_t> bytes);

// "log.txt" of the folder: "HH:MM:SS : <text> \n" per entry, flushed. Opened on the first
// entry, emptied then when it is larger than kMaxBytes; a failed open skips the line and the
// next entry tries again.
class CChartLog {
public:
    static constexpr uint64_t kMaxBytes = 5242880;

    explicit CChartLog(std::string folder) : folder_(std::move(folder)) {}
    CChartLog(const CChartLog&) = delete;
    CChartLog& operator=(const CChartLog&) = delete;

    void Write(std::string_view text);
    std::string Path() const;

private:
    std::mutex openLock_;  // the first entry decides between appending and starting anew
    std::string folder_;
    pf::LogStream log_;
};
