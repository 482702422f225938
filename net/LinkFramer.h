#pragma once
// Cuts the link client's byte stream into SOH..ETX command frames and reads one frame's
// command, kind and symbol. No sockets, no threads: the link server feeds it one read at a
// time, and the fuzz target feeds it anything.
//
// The input buffer is bounded: text before an SOH can never become part of a frame and is
// thrown away at once, and an unfinished frame longer than the longest frame is a flood (the
// server drops that client). Frames that are too long or do not parse are skipped and counted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CLinkFramer {
public:
    // The longest frame, SOH and ETX included.
    static constexpr size_t kMaxFrame = 1023;

    // Appends one read. False when the unfinished frame now waiting is longer than kMaxFrame:
    // it can never be taken, so the sender is flooding. The buffer is then emptied.
    bool Append(const char* data, size_t length);
    // The next whole frame, SOH to ETX, taken out of the buffer; nullopt when there is none.
    // Frames longer than kMaxFrame are skipped (and counted) on the way.
    std::optional<std::string> Next();
    void Clear();

    size_t Pending() const { return buffer_.size(); }
    uint64_t SkippedFrames() const { return skipped_; }
    uint64_t DiscardedBytes() const { return discarded_; }

private:
    void DropUntilSoh();
    std::string buffer_;
    uint64_t skipped_ = 0;
    uint64_t discarded_ = 0;
};

// One command frame read: 'C' (chart) or 'S' (order window), the kind letter ('S' stock,
// 'O' option, 'F' futures; other letters are passed on for the caller to ignore) and the
// symbol, cut to kMaxSymbol characters.
struct LinkCommand {
    static constexpr size_t kMaxSymbol = 15;
    char command = 0;
    char kind = 0;
    std::string symbol;
};

// Reads a frame SOH..ETX: the command is the byte after SOH (anything up to the first comma
// after it is ignored), field 2 gives the kind (its first character), field 3 the symbol.
// nullopt for a frame that is not SOH..ETX, lacks the kind or the symbol, or whose symbol
// holds a control character.
std::optional<LinkCommand> ParseLinkFrame(std::string_view frame);

// The instrument type a window is given for a kind letter: 0 stock, 1 option, 2 futures;
// -1 for any other letter.
int LinkInstrumentType(char kind);
