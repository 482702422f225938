/*
 * Stores chart bars in one file per key and class and keeps a text log. ChartBufferFolder and
 * ChartCacheFilePath produce the paths, WriteBarFile packs bars into an archived object array, and
 * ReadBarFile loads the bytes and leaves the checking to ReadBarBytes. Unusable input or a failed
 * write comes back as nullopt or false, so a caller can treat a bad file like an absent one.
 * CChartLog opens its stream on the first entry and tests the size limit only then.
 */
#include "chartdata/ChartDiskCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include "platform/archive/Archive.h"
#include "platform/archive/ObArray.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"

namespace {

// An existing entry whose name differs only in case is the same file to the program.
std::string PathInFolder(const std::string& folder, std::string_view name) {
    // With "abc.M" on disk, a request for "ABC.m" gets the path of the existing file; the caller's
    // spelling is used only when nothing matches.
    if (auto real = pf::FindFileNoCase(folder, name)) return pf::JoinPath(folder, *real);
    return pf::JoinPath(folder, name);
}

const char* ClassExtension(ChartClass cls) {
    switch (cls) {
        case kChartClassMinute: return ".m";
        case kChartClassThirty: return ".a";
        case kChartClassDaily: return ".d";
        case kChartClassComposite: return ".s";
        default: return nullptr;
    }
}

}  // namespace

std::string ChartBufferFolder(std::string_view workingDir) {
    std::string base(workingDir);
    if (base.empty()) {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (!ec) base = cwd.string();
    }
    return pf::ResolvePathNoCase(base, "data/buf");
}

// Success is judged by a second look at the disk, since create_directories also returns false when
// it created nothing, as when another process made the folder first.
bool EnsureChartBufferFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

std::optional<std::string> ChartCacheFilePath(const std::string& folder, std::string_view key,
                                              ChartClass cls) {
    const char* ext = ClassExtension(cls);
    if (ext == nullptr || key.empty()) return std::nullopt;
    const std::string name = std::string(key) + ext;
    if (!pf::IsConfinedName(name)) return std::nullopt;
    return PathInFolder(folder, name);
}

bool WriteBarFile(const std::string& path, std::span<const CChartSingleQuote> bars) {
    try {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        // A bare file name has no parent, and EnsureChartBufferFolder refuses an empty folder, so
        // that case skips it.
        if (!folder.empty() && !EnsureChartBufferFolder(folder)) return false;

        pf::ObArray array;
        array.items.reserve(bars.size());
        for (const CChartSingleQuote& bar : bars) {
            auto copy = std::make_shared<CChartSingleQuote>();
            *copy = bar;  // assignment keeps the change fields, which the file carries
            array.items.push_back(std::move(copy));
        }
        // The whole archive is built in memory first, so an exception while storing leaves the
        // file on disk untouched.
        auto ar = pf::Archive::ForStoring();
        ar.WriteObject(&array);
        return static_cast<bool>(pf::WriteFileAtomic(path, ar.Bytes()));
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::vector<CChartSingleQuote>> ReadBarBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    try {
        auto ar = pf::Archive::ForLoading(bytes);
        const auto array = ar.ReadObjectAs<pf::ObArray>();
        // An array without bars counts as no data, so a file written from an empty span reads back
        // as nullopt.
        if (!array || array->items.empty()) return std::nullopt;
        std::vector<CChartSingleQuote> bars;
        bars.reserve(array->items.size());
        for (const auto& item : array->items) {
            // Anything but a bar (another class, a null entry) makes the file foreign.
            if (!item || !item->IsKindOf(CChartSingleQuote::classInfo)) return std::nullopt;
            const auto& bar = static_cast<const CChartSingleQuote&>(*item);
            // A price no server text can give (infinite, NaN) marks the file as damaged.
            for (double price : {bar.GetOpen(), bar.GetHigh(), bar.GetLow(), bar.GetClose()})
                if (!std::isfinite(price)) return std::nullopt;
            // Assigned, not copy-constructed: the copy constructor drops the change fields.
            bars.emplace_back() = bar;
        }
        return bars;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<CChartSingleQuote>> ReadBarFile(const std::string& path) {
    const auto bytes = pf::ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return ReadBarBytes(*bytes);
}

std::string CChartLog::Path() const { return PathInFolder(folder_, "log.txt"); }

void CChartLog::Write(std::string_view text) {
    {
        // The lock covers the open and its size check, so of several threads logging first, one
        // picks the mode and, once its open succeeds, the rest find the stream ready. A log of
        // exactly 5242880 bytes is still appended to; one byte more and it is emptied.
        std::lock_guard<std::mutex> hold(openLock_);
        if (!log_.IsOpen()) {
            EnsureChartBufferFolder(folder_);
            const std::string path = Path();
            struct stat st {};
            const bool tooBig = ::stat(path.c_str(), &st) == 0 &&
                                static_cast<uint64_t>(st.st_size) > kMaxBytes;
            if (!log_.Open(path, tooBig ? pf::LogStream::Mode::Truncate : pf::LogStream::Mode::Append)) return;
        }
    }
    // The text is logged as a C string, as far as its first NUL.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    const pf::LocalDateTime now = pf::GetLocalTime();
    // The text need not end in a NUL, so its length goes along as the precision, which printf
    // takes as an int; the cap keeps the cast from turning negative.
    log_.Printf("%02d:%02d:%02d : %.*s \n", now.hour, now.minute, now.second,
                static_cast<int>(std::min<size_t>(text.size(), INT32_MAX)), text.data());
}
