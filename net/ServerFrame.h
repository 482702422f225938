#pragma once
// Server frames and the requests that any thread hands over for sending.
//
// A frame is SOH, a type byte, comma-separated fields without quoting or escaping, ETX.
// Because nothing is escaped, a field can never hold a comma, SOH or ETX: composers refuse
// such text instead of sending a frame the server would cut differently.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kFrameSoh = '\x01';
inline constexpr char kFrameEtx = '\x03';

// Connection tags of received frames, also the index of each server connection.
enum class ServerConnection : int { Gateway = 0, Main = 1, Option = 2, Chart = 3 };
inline constexpr char TagOf(ServerConnection c) { return static_cast<char>('0' + static_cast<int>(c)); }

// Request targets of SendToServer.
inline constexpr int kTargetMain = 1;
inline constexpr int kTargetOption = 2;
inline constexpr int kTargetChart = 3;

// Longest frame a request may hold, SOH to ETX.
inline constexpr int kMaxRequestLength = 2048;

// One request: the frame text and the server it goes to. Passed by value.
struct CServerRequest {
    int16_t length = 0;          // bytes of text, SOH to ETX inclusive
    char text[2050] = {};        // need not be NUL-terminated
    int32_t target = 0;          // kTargetMain, kTargetOption or kTargetChart

    std::string_view Frame() const {
        return {text, length > 0 ? static_cast<size_t>(length) : 0u};
    }
    // A request holding `frame` for `target`; nullopt when the frame is empty, longer than
    // kMaxRequestLength, or not SOH..ETX.
    static std::optional<CServerRequest> Make(std::string_view frame, int target);
};

// True when `text` may stand inside one field of a frame: no comma, SOH, ETX, NUL or other
// control byte. `extraSeparators` lists further characters the message uses as separators.
bool IsSafeFieldText(std::string_view text, std::string_view extraSeparators = {});

// A user-typed text (UTF-8) converted for the wire (code page 932). nullopt when it holds a
// separator of the frame or a character code page 932 cannot carry.
std::optional<std::string> UserTextToWire(std::string_view utf8, std::string_view extraSeparators = {});
// A user text from the wire (code page 932) for use inside the program (UTF-8).
std::string WireTextToUser(std::string_view cp932);

// SOH, `head` (the type byte and any fixed bytes after it, e.g. "A," or "2" plus a sub-kind),
// the fields joined by commas, ETX. nullopt when `head` holds SOH, ETX or NUL, a field is not
// IsSafeFieldText, or the frame would exceed kMaxRequestLength.
std::optional<std::string> ComposeFrame(std::string_view head, std::initializer_list<std::string_view> fields);

// Kinds that are never dropped when the receive ring is full: the session, order, execution,
// cancel, account, alert, basket and bullet messages, and the gateway's server addresses.
// Everything else is market data.
bool IsProtectedFrame(char tag, unsigned char type);
// What the receive ring never drops: the kinds above, and every answer to a request the
// program made: on the main and option servers the answers windows wait for
// (IsRequestAnswer), on the chart server the VWAP results and the end and refusal markers of a
// history (its bars, like a prints history's rows, are the flood and stay market data).
bool IsProtectedInboundFrame(char tag, const char* frame, int length);
