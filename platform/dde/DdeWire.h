#pragma once
// The wire between the quote-exchange service and outside programs, over an AF_UNIX stream
// socket. Every message starts with one line of space-separated tokens ended by '\n'
// (at most kMaxDdeLine bytes with it). In tokens, '%XX' stands for any byte, and spaces,
// control characters and '%' are always written that way.
//
// Client to service:
//   CONNECT <service> <topic>         one conversation per socket
//   REQUEST <item> [TEXT|TABLE]       default TEXT
//   ADVISE <item> [TEXT|TABLE]        start an advise loop (hot link)
//   UNADVISE <item> [TEXT|TABLE]      without a format: every loop on the item
// Service to client:
//   OK
//   ERR <code> <words...>             codes: BADREQ TOOLONG STATE NOSERVICE REFUSED NODATA
//                                     NOADVISE LIMIT
//   DATA <item> <format> <n>\n<n bytes>   the answer to REQUEST
//   PUSH <item> <format> <n>\n<n bytes>   advised data, at any time after ADVISE's OK
// Replies come in the order of the requests; PUSH may come between them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

inline constexpr size_t kMaxDdeLine = 1024;
inline constexpr size_t kMaxDdeToken = 512;         // a decoded name or item
inline constexpr size_t kMaxDdeData = 4u << 20;     // one DATA or PUSH body

enum class DdeFormat { Text, Table };
const char* DdeFormatName(DdeFormat f);
std::optional<DdeFormat> ParseDdeFormat(std::string_view s);  // TEXT / TABLE, any case

std::string EncodeDdeToken(std::string_view raw);
// None for a bad escape, a NUL, an empty or over-long token.
std::optional<std::string> DecodeDdeToken(std::string_view token);

struct DdeRequest {
    enum class Verb { Connect, Request, Advise, Unadvise };
    Verb verb = Verb::Request;
    std::string name;   // service (CONNECT) or item
    std::string topic;  // CONNECT only
    std::optional<DdeFormat> format;
};

// One request line without its '\n'. None with *error (a short reason) when malformed.
std::optional<DdeRequest> ParseDdeRequest(std::string_view line, std::string* error);
std::string FormatDdeRequest(const DdeRequest& r);  // with '\n'

struct DdeReply {
    enum class Kind { Ok, Err, Data, Push };
    Kind kind = Kind::Ok;
    std::string code;   // Err
    std::string text;   // Err: the words after the code
    std::string item;   // Data, Push
    DdeFormat format = DdeFormat::Text;
    size_t size = 0;    // Data, Push: the bytes that follow the line
};

std::optional<DdeReply> ParseDdeReply(std::string_view line);
std::string FormatDdeError(std::string_view code, std::string_view text);  // with '\n'
std::string FormatDdeData(bool push, std::string_view item, DdeFormat f, std::string_view bytes);

// Where the service listens unless told otherwise: $XDG_RUNTIME_DIR/kestrelvane/dde.sock, or
// /tmp/kestrelvane-<uid>/dde.sock without a runtime folder.
std::string DefaultDdeSocketPath();

}  // namespace pf
