#pragma once
// The Axe table message ('h' from the main server, the answer to "H<table><symbol>") as the Axe
// window reads it, and the cell texts it shows.
//
//   SOH 'h' x <table '1'..'4'> x <symbol> ':' <30 comma fields> ETX
//
// Field k belongs to row r (0..4) as: 3r, 3r+1, 3r+2 the bid side's label, count and volume;
// 15+3r, 16+3r, 17+3r the ask side's. The symbol and every field are cut to 19 characters;
// missing fields read as empty, fields past the thirtieth are ignored.
//
// Pure functions: any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kAxeTables = 4;
inline constexpr int kAxeRows = 5;
inline constexpr int kAxeFields = 30;
// The window's buffers hold 19 characters and a terminator.
inline constexpr size_t kAxeTextWidth = 19;

// How a message read.
enum class AxeRead {
    Ok,
    NotAxe,    // not an 'h' message (quote traffic of a shared symbol): skipped
    NoColon,   // an 'h' message with no ':' after byte 5: malformed, dropped and counted
    BadTable,  // byte 3 is not '1'..'4': dropped
};

struct CAxeTableMessage {
    int table = 0;  // 0..3
    std::string symbol;
    std::array<std::string, kAxeFields> fields;
};

// `message` from SOH to ETX (a missing ETX ends the fields at `length`).
AxeRead ReadAxeTable(const char* message, int length, CAxeTableMessage& out);

// A count or volume: leading blanks, a sign and the leading digits; 0 without digits. Held to
// the 32-bit range, so a division of two never overflows.
int64_t AxeNumber(std::string_view text);

// The separator between the two averages of the VOL column: the yen sign that the data
// windows' Japanese font drew for the byte 0x5C.
inline constexpr std::string_view kAxeVolSeparator = "\xC2\xA5";

struct CAxeRowTexts {
    std::string bid;  // "<label>  <count>"
    std::string ask;
    std::string vol;  // "<bid volume / count>¥<ask volume / count>", 0 for a count of 0
};
std::array<CAxeRowTexts, kAxeRows> FormatAxeRows(const CAxeTableMessage& m);

// "\x01H<table + 1><symbol>\x03", or empty when the symbol is empty or could not stand in a
// frame.
std::string ComposeAxeRequest(int table, std::string_view symbol);
