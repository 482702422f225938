/*
 * Builds and checks the text frames that pass between the client and the simulated main server at
 * log-in, account choice and subscription. Readers have Payload test the framing before they parse
 * their own fields, and fill their output only once everything has passed. Replies with a payload
 * go out through ComposeSessionReply, which guards delimiters and length, and their readers start
 * from SessionReplyCode. The composer and reader of a pair share fixed offsets, so one cannot
 * change without the other.
 */
#include "sim/SimProtocol.h"

#include <charconv>
#include <cstdio>

#include "net/MarketData.h"

namespace {

// The payload of a frame SOH type ... ETX whose inside holds no SOH, ETX or NUL.
bool Payload(std::string_view frame, char type, size_t start, std::string_view& out) {
    // The smallest frame has start + 1 bytes and an empty payload; the bound keeps frame[1] and
    // the length computed below from running out of range.
    if (frame.size() < start + 1 || frame.size() > static_cast<size_t>(kMaxRequestLength)) return false;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != type) return false;
    for (size_t i = 1; i + 1 < frame.size(); ++i) {
        const char c = frame[i];
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return false;
    }
    out = frame.substr(start, frame.size() - 1 - start);
    return true;
}

bool IsSymbol(std::string_view s) { return !s.empty() && s.size() <= kSymbolWidth && IsSafeFieldText(s); }

bool TwoDigits(std::string_view s, size_t at, int& v) {
    if (at + 2 > s.size()) return false;
    if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    v = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

}  // namespace

bool IsHeartbeat(std::string_view frame) { return frame == std::string_view("\x01@\x03", 3); }

std::optional<std::string> ComposeLoginRequest(std::string_view user, std::string_view password) {
    if (user.empty()) return std::nullopt;
    return ComposeFrame("l1", {user, password, "3"});
}

bool ReadLoginRequest(std::string_view frame, CLoginRequest& out) {
    std::string_view p;
    // frame[2] is read only after the size test. "l1bob,pw,3" leaves "1bob,pw,3" here, and the '1'
    // is dropped next.
    if (!Payload(frame, 'l', 2, p) || frame.size() < 4 || frame[2] != '1') return false;
    p.remove_prefix(1);
    const size_t c1 = p.find(',');
    if (c1 == std::string_view::npos) return false;
    const size_t c2 = p.find(',', c1 + 1);
    // Exactly two commas are allowed, so a comma within a password refuses the frame instead of
    // shifting the version.
    if (c2 == std::string_view::npos || p.find(',', c2 + 1) != std::string_view::npos) return false;
    CLoginRequest r;
    r.user = std::string(p.substr(0, c1));
    r.password = std::string(p.substr(c1 + 1, c2 - c1 - 1));
    r.version = std::string(p.substr(c2 + 1));
    if (r.user.empty() || r.user.size() > 20 || r.password.size() > 20) return false;
    out = std::move(r);
    return true;
}

std::optional<std::string> ComposeSelectAccountRequest(std::string_view account) {
    if (account.empty() || account.size() > kSymbolWidth || !IsSafeFieldText(account)) return std::nullopt;
    return ComposeFrame(std::string{'s'} + std::string(account), {});
}

bool ReadSelectAccountRequest(std::string_view frame, std::string& account) {
    std::string_view p;
    if (!Payload(frame, 's', 2, p) || p.empty() || p.size() > kSymbolWidth || !IsSafeFieldText(p)) return false;
    account = std::string(p);
    return true;
}

bool ReadSubscriptionRequest(std::string_view frame, CSubscriptionRequest& out) {
    if (frame.size() < 2) return false;
    const char verb = frame[1];
    if (verb != 'A' && verb != 'D') return false;
    std::string_view p;
    if (!Payload(frame, verb, 2, p)) return false;
    // ",d,f,symbol"
    if (p.size() < 6 || p[0] != ',' || p[2] != ',' || p[4] != ',') return false;
    if (p[1] < '1' || p[1] > '7' || (p[3] != '0' && p[3] != '1')) return false;
    const std::string_view symbol = p.substr(5);
    if (!IsSymbol(symbol)) return false;
    out.subscribe = verb == 'A';
    out.kindDigit = p[1];
    out.flag = p[3] - '0';
    out.symbol = std::string(symbol);
    return true;
}

bool ReadPrintsHistoryRequest(std::string_view frame, CPrintsHistoryRequest& out) {
    std::string_view p;
    if (!Payload(frame, 'T', 2, p) || p.size() < 2) return false;
    if (p[0] != '0' && p[0] != '1' && p[0] != '2') return false;
    if (!IsSymbol(p.substr(1))) return false;
    out.kind = p[0];
    out.symbol = std::string(p.substr(1));
    return true;
}

// A delimiter or NUL inside would break the frame for its reader, so such text is refused rather
// than escaped. Four bytes are framing, which leaves 502 for the payload.
std::optional<std::string> ComposeSessionReply(char code, std::string_view payload) {
    if (code == kFrameSoh || code == kFrameEtx || code == '\0') return std::nullopt;
    for (char c : payload)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    std::string f;
    f.push_back(kFrameSoh);
    f.push_back('L');
    f.push_back(code);
    f.append(payload);
    f.push_back(kFrameEtx);
    if (f.size() > 506) return std::nullopt;  // the main server's framer keeps nothing longer
    return f;
}

// 0 can stand for "not a session reply" because Payload refuses a NUL within the frame. Any other
// result also promises at least four bytes, which the readers' offsets rely on.
char SessionReplyCode(std::string_view frame) {
    std::string_view p;
    if (frame.size() < 4 || !Payload(frame, 'L', 2, p)) return 0;
    return frame[2];
}

std::optional<std::string> ComposeAccountEntry(std::string_view account) {
    if (account.empty() || account.size() > 49 || !IsSafeFieldText(account)) return std::nullopt;
    return ComposeSessionReply('1', account);
}

bool ReadAccountEntry(std::string_view frame, std::string& account) {
    if (SessionReplyCode(frame) != '1') return false;
    account = std::string(frame.substr(3, frame.size() - 4));
    return true;
}

std::optional<std::string> ComposeSessionAccepted(const CSessionAcceptedMsg& m) {
    // The ranges keep each number to its width in the clock text. ReadSessionAccepted reads by
    // position, so an hour of 100 would shift everything after it.
    if (m.hour < 0 || m.hour > 23 || m.minute < 0 || m.minute > 59 || m.second < 0 || m.second > 59) return std::nullopt;
    if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.year < 1000 || m.year > 9999) return std::nullopt;
    if (m.sessionFlag < '0' || m.sessionFlag > '9') return std::nullopt;
    if (!IsSafeFieldText(std::string_view(&m.sessionClass, 1)) || m.currency.size() > 7 || !IsSafeFieldText(m.currency))
        return std::nullopt;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d %02d%02d%04d", m.hour, m.minute, m.second, m.month, m.day, m.year);
    std::string payload = clock;
    payload += ',';
    payload += m.sessionFlag;
    payload += ',';
    payload += m.sessionClass;
    payload += ',';
    payload += m.currency;
    return ComposeSessionReply('5', payload);
}

bool ReadSessionAccepted(std::string_view frame, CSessionAcceptedMsg& out) {
    if (SessionReplyCode(frame) != '5') return false;
    CSessionAcceptedMsg m;
    // Offsets count from SOH: hour at 3, minute 6, second 9, month 12, day 14, and the year in two
    // halves at 16 and 18, so 12 and 34 give 1234.
    if (!TwoDigits(frame, 3, m.hour) || !TwoDigits(frame, 6, m.minute) || !TwoDigits(frame, 9, m.second) ||
        !TwoDigits(frame, 12, m.month) || !TwoDigits(frame, 14, m.day))
        return false;
    int yHi = 0, yLo = 0;
    if (!TwoDigits(frame, 16, yHi) || !TwoDigits(frame, 18, yLo)) return false;
    m.year = yHi * 100 + yLo;
    // Comma fields 1..3 of the whole frame.
    const std::string_view body = frame.substr(0, frame.size() - 1);
    const size_t c1 = body.find(',');
    if (c1 == std::string_view::npos) return false;
    const size_t c2 = body.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return false;
    const size_t c3 = body.find(',', c2 + 1);
    if (c3 == std::string_view::npos) return false;
    const std::string_view f1 = body.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view f2 = body.substr(c2 + 1, c3 - c2 - 1);
    std::string_view f3 = body.substr(c3 + 1);
    // Text after a fourth comma is ignored; without one, find gives npos and the field stays
    // whole.
    f3 = f3.substr(0, f3.find(','));
    if (f1.size() != 1 || f1[0] < '0' || f1[0] > '9' || f2.size() != 1 || f3.size() > 7) return false;
    m.sessionFlag = f1[0];
    m.sessionClass = f2[0];
    m.currency = std::string(f3);
    out = std::move(m);
    return true;
}

std::string ComposeAccountSelection(bool thenChangePassword) {
    return {kFrameSoh, 'L', thenChangePassword ? '9' : '6', kFrameEtx};
}

bool IsRefusalCode(char code) {
    // Codes 1, 5, 6, 9 and q are left out, as they carry account entries, acceptance, account
    // selection and the ticket.
    return code != '\0' && std::string_view("23478BCDEFGHZ").find(code) != std::string_view::npos;
}

std::optional<std::string> ComposeRefusal(char code, std::string_view text, bool serverTextEndsSession) {
    if (!IsRefusalCode(code)) return std::nullopt;
    if (code == 'D') {
        const std::string_view days = text.empty() ? std::string_view("0") : text;
        if (days.size() > 8 || !IsSafeFieldText(days)) return std::nullopt;
        return ComposeSessionReply('D', days);
    }
    if (code == 'Z') {
        if (text.size() > 100 || !IsSafeFieldText(text)) return std::nullopt;
        // The comma after the code makes the flag comma field 1 and the text field 2; '0' means
        // the session ends.
        return ComposeSessionReply('Z', std::string(",") + (serverTextEndsSession ? '0' : '1') + "," + std::string(text));
    }
    return ComposeSessionReply(code, {});
}

std::optional<std::string> ComposeSessionTicket(const CSessionTicketMsg& m) {
    if (!IsSafeFieldText(m.token)) return std::nullopt;
    char hex[16];
    // Zero padding fixes the width at eight digits, which puts the second comma at byte 12, where
    // ReadSessionTicket looks: 0x1F goes out as 0000001F.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(m.permissions));
    auto f = ComposeSessionReply('q', std::string(",") + hex + "," + m.token);
    if (!f || f->size() > kMaxSessionTicketLength) return std::nullopt;
    return f;
}

bool ReadSessionTicket(std::string_view frame, CSessionTicketMsg& out) {
    // 14 bytes is a frame with an empty token: SOH, 'L', 'q', comma, eight digits, comma, ETX.
    if (SessionReplyCode(frame) != 'q' || frame.size() > kMaxSessionTicketLength || frame.size() < 14) return false;
    if (frame[3] != ',' || frame[12] != ',') return false;
    uint32_t v = 0;
    const auto [p, ec] = std::from_chars(frame.data() + 4, frame.data() + 12, v, 16);
    // from_chars stops at the first character that is no hex digit, so all eight must have been
    // used; eight digits cannot overflow 32 bits.
    if (ec != std::errc{} || p != frame.data() + 12) return false;
    out.permissions = v;
    out.token = std::string(frame.substr(13, frame.size() - 14));
    return true;
}

// Gives one field more than there are commas: "a,,b" gives three with an empty middle, and an
// empty body one empty field. The views point into body's text, which must outlive them.
std::vector<std::string_view> SplitFrameFields(std::string_view body) {
    std::vector<std::string_view> out;
    size_t at = 0;
    for (;;) {
        const size_t comma = body.find(',', at);
        out.push_back(body.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) return out;
        // After a trailing comma, at equals the size, which substr accepts, so a last empty field
        // is kept.
        at = comma + 1;
    }
}
