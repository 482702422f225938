#pragma once
// The alert events that the triggered-alerts window shows, as frames and as the lines of the two
// event logs: general events of the server ("\x01w,e,g,<kind>,<key>,<v2>,<v3>,<v4>,<v5>\x03",
// "GeneralAlertEvent.txt") and the events of fired specific alerts that the trade engine writes
// ("\x01w,e,\x04,<text>,<condition>,\x03", "SpecificAlertEvent.txt").
//
// The logs hold what the trade engine wrote: the server's frames as they came (code page 932),
// the texts of the engine's own events as it made them; a general event's fields are converted
// when its row is made.
//
// A P&L alert's event carries no condition field; its text says "P&L Gains" or "P&L Loses",
// which gives it the condition '3' or '4', so those events show in their colours like the rest.
//
// Threading: pure functions; the log reader reads a file the trade engine may be appending to
// and takes the lines that are complete.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kGeneralAlertLogName = "GeneralAlertEvent.txt";
inline constexpr const char* kSpecificAlertLogName = "SpecificAlertEvent.txt";

// One row of the window: the pane, its text and its kind (a general kind letter c, l, h, w, r,
// u, d or a specific condition digit '0' to '4').
struct AlertEventRow {
    bool specific = false;
    std::string text;
    char kind = '\0';
    friend bool operator==(const AlertEventRow&, const AlertEventRow&) = default;
};

// Fields of an event are cut to these widths.
inline constexpr size_t kAlertFieldChars = 63;
inline constexpr size_t kAlertEventTextChars = 99;
// The longest text of a general row: a symbol and up to two values of kAlertFieldChars with the
// words around them, each wire byte up to three bytes once converted to UTF-8.
inline constexpr size_t kAlertGeneralTextMax = 3 * (3 * kAlertFieldChars + 64);
// A log line is read up to this many characters; the rest of a longer line is skipped.
inline constexpr size_t kAlertLogLineChars = 499;

// The row of an event (a frame, or a log line without its line end); none when it is not an
// alert event or its kind or condition is outside the tables. The shown symbol of a general
// event is its key less the market code; read from the log (`fromLog`) a key of another market
// than "US" shows as "<market>:<symbol>".
std::optional<AlertEventRow> ParseAlertEvent(std::string_view event, bool fromLog);

// The text "%s crossed on bid price %s and ask price %s !" and the others of a general kind
// with the shown symbol and the fields 2 to 5; none for another kind.
std::optional<std::string> FormatGeneralAlertText(char kind, std::string_view symbol, std::string_view v2,
                                                  std::string_view v3, std::string_view v4, std::string_view v5);

// The last lines of an event log.
struct AlertLogTail {
    std::deque<AlertEventRow> rows;   // the last `maxRows` rows of the pane, oldest first
    std::deque<std::string> lines;    // the last `keepLines` lines as read, oldest first
};
// Reads `fileName` in the working directory (found without regard to case) and keeps the rows
// of the one pane (`specific`). A missing or unreadable file gives nothing.
AlertLogTail ReadAlertEventLog(std::string_view fileName, bool specific, size_t maxRows, size_t keepLines = 0);
// The same from a text held in memory (for the fuzz target and the tests).
AlertLogTail ReadAlertEventText(std::string_view text, bool specific, size_t maxRows, size_t keepLines = 0);

// The line the trade engine writes to its log for an event frame: the frame up to its ETX, a line
// break inside it turned into a blank, cut as the reader cuts a line.
std::string AlertEventLogLine(std::string_view frame);
