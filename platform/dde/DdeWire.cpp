/*
 * Builds and parses the text lines that a client and the service exchange. A received line is cut
 * at spaces by SplitSpaces, its first word picks the message kind, and names pass through
 * DecodeDdeToken. The Format functions go the other way through EncodeDdeToken, so a name with
 * spaces survives as one token. Parsers answer malformed input with no value, and nothing is kept
 * between calls. The body after a DATA or PUSH line is left to the reader, which learns its length
 * from DdeReply::size.
 */
#include "platform/dde/DdeWire.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dde/DdeString.h"

namespace pf {

namespace {

// Runs of spaces count as one separator, so no token is empty. The views point into the caller's
// line and must not outlive it. Collection stops at 8 tokens, more than a request or a DATA line
// may have, so surplus words still show in the count.
std::vector<std::string_view> SplitSpaces(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size() && out.size() < 8) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

int HexVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* DdeFormatName(DdeFormat f) { return f == DdeFormat::Table ? "TABLE" : "TEXT"; }

std::optional<DdeFormat> ParseDdeFormat(std::string_view s) {
    if (EqualNoCase(s, "TEXT")) return DdeFormat::Text;
    if (EqualNoCase(s, "TABLE")) return DdeFormat::Table;
    return std::nullopt;
}

std::string EncodeDdeToken(std::string_view raw) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : raw) {
        // Going through unsigned char keeps bytes from 0x80 up out of the control range, so UTF-8
        // passes unchanged. A space (0x20) becomes "%20", from hex[2] and hex[0].
        if (c <= 0x20 || c == 0x7f || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> DecodeDdeToken(std::string_view token) {
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c < 0x20 || c == 0x7f) return std::nullopt;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // An escape needs three bytes. In "a%4" the '%' sits at index 1 of 3, so 2 remain and the
        // token is refused before token[i + 2] is read.
        if (token.size() - i < 3) return std::nullopt;
        const int hi = HexVal(token[i + 1]), lo = HexVal(token[i + 2]);
        // "%2F" gives 2 * 16 + 15 = 47, a '/'. "%00" is refused because a NUL would cut the name
        // short wherever it is used as a C string.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (out.empty() || out.size() > kMaxDdeToken) return std::nullopt;
    return out;
}

std::optional<DdeRequest> ParseDdeRequest(std::string_view line, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<DdeRequest> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The line comes without its '\n', so 1023 bytes is the longest that still fits kMaxDdeLine.
    if (line.size() >= kMaxDdeLine) return fail("line too long");
    // Without this, a CRLF ending would leave '\r' on the last token and make it fail to decode or
    // match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto t = SplitSpaces(line);
    if (t.empty()) return fail("empty request");
    DdeRequest r;
    if (EqualNoCase(t[0], "CONNECT")) {
        r.verb = DdeRequest::Verb::Connect;
        if (t.size() != 3) return fail("CONNECT takes a service and a topic");
    } else if (EqualNoCase(t[0], "REQUEST") || EqualNoCase(t[0], "ADVISE") || EqualNoCase(t[0], "UNADVISE")) {
        r.verb = EqualNoCase(t[0], "REQUEST")  ? DdeRequest::Verb::Request
                 : EqualNoCase(t[0], "ADVISE") ? DdeRequest::Verb::Advise
                                               : DdeRequest::Verb::Unadvise;
        if (t.size() < 2 || t.size() > 3) return fail("takes an item and an optional format");
        if (t.size() == 3) {
            r.format = ParseDdeFormat(t[2]);
            if (!r.format) return fail("unknown format");
        }
    } else {
        return fail("unknown command");
    }
    // The count checks above guarantee t[1] here, and t[2] for CONNECT.
    auto name = DecodeDdeToken(t[1]);
    if (!name) return fail("bad name");
    r.name = std::move(*name);
    if (r.verb == DdeRequest::Verb::Connect) {
        auto topic = DecodeDdeToken(t[2]);
        if (!topic) return fail("bad topic");
        r.topic = std::move(*topic);
    }
    return r;
}

std::string FormatDdeRequest(const DdeRequest& r) {
    std::string s;
    switch (r.verb) {
        case DdeRequest::Verb::Connect: return "CONNECT " + EncodeDdeToken(r.name) + " " + EncodeDdeToken(r.topic) + "\n";
        case DdeRequest::Verb::Request: s = "REQUEST "; break;
        case DdeRequest::Verb::Advise: s = "ADVISE "; break;
        case DdeRequest::Verb::Unadvise: s = "UNADVISE "; break;
    }
    s += EncodeDdeToken(r.name);
    // An absent format must stay absent on the wire: for UNADVISE it means every loop on the item.
    if (r.format) {
        s += ' ';
        s += DdeFormatName(*r.format);
    }
    return s + "\n";
}

std::optional<DdeReply> ParseDdeReply(std::string_view line) {
    if (line.size() >= kMaxDdeLine) return std::nullopt;
    const auto t = SplitSpaces(line);
    if (t.empty()) return std::nullopt;
    DdeReply r;
    if (t[0] == "OK") {
        r.kind = DdeReply::Kind::Ok;
        return r;
    }
    if (t[0] == "ERR") {
        if (t.size() < 2) return std::nullopt;
        r.kind = DdeReply::Kind::Err;
        r.code = std::string(t[1]);
        // The words after the code are taken from the raw line, with their spacing kept. In "ERR
        // NODATA no item" the code starts at 4 and has 6 bytes, so at is 10 and the text starts at
        // 11. The min covers a line that ends with the code.
        const size_t at = static_cast<size_t>(t[1].data() - line.data()) + t[1].size();
        r.text = std::string(line.substr(std::min(at + 1, line.size())));
        return r;
    }
    if (t[0] != "DATA" && t[0] != "PUSH") return std::nullopt;
    if (t.size() != 4) return std::nullopt;
    r.kind = t[0] == "DATA" ? DdeReply::Kind::Data : DdeReply::Kind::Push;
    auto item = DecodeDdeToken(t[1]);
    auto f = ParseDdeFormat(t[2]);
    // Eight digits at most keep the sum below from overflowing; the kMaxDdeData check then sets
    // the real limit.
    if (!item || !f || t[3].empty() || t[3].size() > 8) return std::nullopt;
    size_t n = 0;
    for (char c : t[3]) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (n > kMaxDdeData) return std::nullopt;
    r.item = std::move(*item);
    r.format = *f;
    r.size = n;
    return r;
}

std::string FormatDdeError(std::string_view code, std::string_view text) {
    std::string s = "ERR " + std::string(code);
    if (!text.empty()) {
        s += ' ';
        // A line break inside the text would end the message early, so control characters become
        // spaces.
        for (char c : text) s += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    }
    return s + "\n";
}

std::string FormatDdeData(bool push, std::string_view item, DdeFormat f, std::string_view bytes) {
    std::string s = push ? "PUSH " : "DATA ";
    s += EncodeDdeToken(item);
    s += ' ';
    s += DdeFormatName(f);
    s += ' ';
    s += std::to_string(bytes.size());
    s += '\n';
    s.append(bytes);
    return s;
}

std::string DefaultDdeSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The variable counts only when it names an absolute path to an existing folder owned by the
    // effective user. Otherwise the path falls back to a folder per user id. Nothing is created
    // here.
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return std::string(runtime) + "/kestrelvane/dde.sock";
    return "/tmp/kestrelvane-" + std::to_string(::geteuid()) + "/dde.sock";
}

}  // namespace pf
