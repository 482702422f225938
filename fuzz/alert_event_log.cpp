// The alert event logs ("GeneralAlertEvent.txt", "SpecificAlertEvent.txt") as the triggered-alerts
// window reads them, and each of their lines taken as a live event frame: arbitrary bytes give at
// most 30 rows of the pane asked for, each with a kind of that pane and a bounded text, the last
// lines kept whole within their bound, and a file read the same as the same bytes in memory.
// link: alerts
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "FuzzCheck.h"
#include "alerts/AlertEvents.h"
#include "alerts/AlertsViewDoc.h"

namespace {

void CheckRow(const AlertEventRow& row, bool specific) {
    FUZZ_CHECK(row.specific == specific);
    FUZZ_CHECK(specific ? IsSpecificAlertKind(row.kind) : IsGeneralAlertKind(row.kind));
    FUZZ_CHECK(row.text.size() <= (specific ? kAlertEventTextChars : kAlertGeneralTextMax));
}

void CheckTail(const AlertLogTail& tail, bool specific, size_t keepLines) {
    FUZZ_CHECK(tail.rows.size() <= 30);
    FUZZ_CHECK(tail.lines.size() <= keepLines);
    for (const AlertEventRow& row : tail.rows) CheckRow(row, specific);
    for (const std::string& line : tail.lines) FUZZ_CHECK(line.size() <= kAlertLogLineChars);
}

// The log is read from the working directory: a folder of this process's own.
const char* ScratchFile() {
    static const bool moved = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("kv_fuzz_alert_log_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        return true;
    }();
    (void)moved;
    return kGeneralAlertLogName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool specific : {false, true}) {
        const AlertLogTail tail = ReadAlertEventText(text, specific, 30, 40);
        CheckTail(tail, specific, 40);
        if (!specific) {
            if (FILE* f = std::fopen(ScratchFile(), "wb")) {
                std::fwrite(data, 1, size, f);
                std::fclose(f);
                const AlertLogTail fromFile = ReadAlertEventLog(ScratchFile(), false, 30, 40);
                FUZZ_CHECK(fromFile.rows == tail.rows);
                FUZZ_CHECK(fromFile.lines == tail.lines);
            }
        }
    }
    // Each line as a frame that arrives live and as a reloaded line.
    for (size_t start = 0; start <= size;) {
        const size_t nl = text.find('\n', start);
        const std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        for (const bool fromLog : {false, true})
            if (const std::optional<AlertEventRow> row = ParseAlertEvent(line, fromLog)) CheckRow(*row, row->specific);
        FUZZ_CHECK(AlertEventLogLine(line).size() <= kAlertLogLineChars);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return 0;
}
