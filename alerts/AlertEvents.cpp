/*
 * Turns alert event frames and log lines into display rows, and frames into log lines. Both log
 * readers split their input and feed each complete line to a TailCollector, which parses it with
 * ParseAlertEvent and keeps only the newest rows and lines. A live frame can go straight to
 * ParseAlertEvent, with fromLog false. No state outlives a call.
 */
#include "alerts/AlertEvents.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "net/ServerFrame.h"
#include "platform/base/Path.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

constexpr char kEventForm = 'e';
constexpr char kGeneralForm = 'g';
constexpr char kSpecificForm = '\x04';
// Counted from zero, the form byte is at index 5 and its comma at 6. In "\x01w,e,g,c,..." the kind
// 'c' is therefore at 7.
constexpr size_t kFieldsStart = 7;   // after SOH, "w,e," and the form byte and its comma

// Field `index` of comma-separated `text`, cut to `cut` characters; empty when absent. `present`
// says whether the field exists at all.
std::string_view Field(std::string_view text, size_t index, size_t cut, bool* present = nullptr) {
    // Each pass drops one field and its comma: for "a,b,c" and index 1, "b,c" is left and "b"
    // returned. In "a,,c" the same index gives an empty field that is present.
    for (size_t i = 0; i < index; ++i) {
        const size_t comma = text.find(',');
        if (comma == std::string_view::npos) {
            if (present != nullptr) *present = false;
            return {};
        }
        text.remove_prefix(comma + 1);
    }
    if (present != nullptr) *present = true;
    // For the last field find gives npos, so the cut or the end of the text bounds it.
    return text.substr(0, std::min(text.find(','), cut));
}

// The condition of a specific event: its digit, or for a P&L event (no condition field) the
// word of its text.
std::optional<char> SpecificCondition(std::string_view text, std::string_view condition) {
    if (!condition.empty()) {
        const char c = condition[0];
        // Only the first character counts, so "3x" gives '3'. A condition outside the range
        // rejects the event without trying its text.
        if (c >= '0' && c <= '4') return c;
        return std::nullopt;
    }
    if (text.find("P&L Gains") != std::string_view::npos) return '3';
    if (text.find("P&L Loses") != std::string_view::npos) return '4';
    return std::nullopt;
}

// Keeps the last rows of one pane and the last lines of a log being read line by line.
class TailCollector {
public:
    TailCollector(bool specific, size_t maxRows, size_t keepLines)
        : specific_(specific), maxRows_(maxRows), keepLines_(keepLines) {}

    void Line(std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // Raw lines are kept before parsing, so lines of the other pane and lines that are no
        // event count here too.
        if (keepLines_ > 0) {
            tail_.lines.emplace_back(line);
            if (tail_.lines.size() > keepLines_) tail_.lines.pop_front();
        }
        std::optional<AlertEventRow> row = ParseAlertEvent(line, true);
        if (!row || row->specific != specific_ || maxRows_ == 0) return;
        tail_.rows.push_back(std::move(*row));
        // One row is added per call, so dropping one is enough to hold the limit.
        if (tail_.rows.size() > maxRows_) tail_.rows.pop_front();
    }

    // Moves the result out, so this is the collector's last call.
    AlertLogTail Take() { return std::move(tail_); }

private:
    const bool specific_;
    const size_t maxRows_;
    const size_t keepLines_;
    AlertLogTail tail_;
};

}  // namespace

std::optional<std::string> FormatGeneralAlertText(char kind, std::string_view symbol, std::string_view v2,
                                                  std::string_view v3, std::string_view v4, std::string_view v5) {
    const std::string s(symbol);
    // The kind decides which values are shown: 'c' takes v2 and v3, 'l' v2, 'r' v5, and the others
    // v4.
    switch (kind) {
        case 'c': return s + " crossed on bid price " + std::string(v2) + " and ask price " + std::string(v3) + " !";
        case 'l': return s + " locked on price " + std::string(v2) + " !";
        case 'h': return s + " reached intraday high on price " + std::string(v4) + " !";
        case 'w': return s + " reached intraday low on price " + std::string(v4) + " !";
        case 'r': return s + " trading volume reached " + std::string(v5);
        case 'u': return s + " trading price up reached " + std::string(v4);
        case 'd': return s + " trading price down reached " + std::string(v4);
        default: return std::nullopt;
    }
}

std::optional<AlertEventRow> ParseAlertEvent(std::string_view event, bool fromLog) {
    // The frame ends at its ETX; a NUL ends it as well.
    const size_t end = event.find_first_of(std::string_view("\x03\0", 2));
    // The search set is given its length of 2, as a plain C string would end before its NUL.
    if (end != std::string_view::npos) event = event.substr(0, end);
    // The length is tested first, which makes indexes 1, 3 and 5 valid. With exactly 7 characters
    // the fields are empty and the event fails further down.
    if (event.size() < kFieldsStart || event[1] != 'w' || event[3] != kEventForm) return std::nullopt;
    const std::string_view fields = event.substr(kFieldsStart);

    if (event[5] == kSpecificForm) {
        const std::string_view text = Field(fields, 0, kAlertEventTextChars);
        const std::optional<char> condition = SpecificCondition(text, Field(fields, 1, kAlertEventTextChars));
        // For the text "P&L Gains 5" with an empty condition the row gets '3'. Without a condition
        // there is no row.
        if (!condition) return std::nullopt;
        return AlertEventRow{true, std::string(text), *condition};
    }
    if (event[5] == kGeneralForm) {
        const std::string_view kind = Field(fields, 0, kAlertFieldChars);
        // Also turns away an empty kind, so kind[0] below exists.
        if (kind.size() != 1) return std::nullopt;
        const std::string_view key = Field(fields, 1, kAlertFieldChars);
        const std::string symbol =
            fromLog ? CFormViewUpdateWnd::DisplaySymbol(key) : CFormViewUpdateWnd::DisplayLinkedSymbol(key);
        std::optional<std::string> text =
            FormatGeneralAlertText(kind[0], symbol, Field(fields, 2, kAlertFieldChars), Field(fields, 3, kAlertFieldChars),
                                   Field(fields, 4, kAlertFieldChars), Field(fields, 5, kAlertFieldChars));
        if (!text) return std::nullopt;
        // The server's fields are in the wire's code page, in the log as on arrival.
        return AlertEventRow{false, WireTextToUser(*text), kind[0]};
    }
    return std::nullopt;
}

AlertLogTail ReadAlertEventText(std::string_view text, bool specific, size_t maxRows, size_t keepLines) {
    TailCollector tail(specific, maxRows, keepLines);
    // Text after the last '\n' is not taken: "a\nb" yields only "a".
    for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n')) {
        tail.Line(text.substr(0, std::min(nl, kAlertLogLineChars)));
        text.remove_prefix(nl + 1);
    }
    return tail.Take();
}

AlertLogTail ReadAlertEventLog(std::string_view fileName, bool specific, size_t maxRows, size_t keepLines) {
    const std::optional<std::string> path = pf::FindFileNoCase(".", fileName);
    if (!path) return {};
    // The deleter closes the file on every return. Binary mode leaves any '\r' in place for the
    // collector to strip.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path->c_str(), "rb"), &std::fclose);
    if (!f) return {};
    TailCollector tail(specific, maxRows, keepLines);
    std::string line;
    line.reserve(kAlertLogLineChars);
    // A last line without its line end is one the engine is still writing: it is left out.
    for (int c; (c = std::fgetc(f.get())) != EOF;) {
        if (c == '\n') {
            tail.Line(line);
            line.clear();
        } else if (line.size() < kAlertLogLineChars) {
            // Characters past the limit are read but dropped, so the next line still starts at its
            // own first character.
            line.push_back(static_cast<char>(c));
        }
    }
    return tail.Take();
}

std::string AlertEventLogLine(std::string_view frame) {
    const size_t etx = frame.find('\x03');
    if (etx != std::string_view::npos) frame = frame.substr(0, etx + 1);
    // A frame longer than the limit loses its ETX, which the parser accepts because the end of the
    // text ends an event too.
    std::string line(frame.substr(0, kAlertLogLineChars));
    // One event must stay one log line. The result has no line end of its own, and the readers
    // take a line only once '\n' follows it.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}
