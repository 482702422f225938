/*
 * Turns typed values into framed text messages for the program's windows, parses them back, and
 * delivers a finished message to the windows of one kind. A message is SOH, a type byte, a body
 * and ETX. Writers start with Head and blank out separators inside texts; readers check the frame
 * with Body, cut the fields with Split and return nothing at the first mismatch. Some layouts
 * share a type byte and are told apart by their field count or body length, so a writer and its
 * reader must change together.
 */
#include "trading/WindowMessages.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

#include "net/ServerFrame.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// A field text with every character that would end or split a field put as a blank.
void AppendClean(std::string& out, std::string_view text) {
    // One blank replaces one character, so "A,B" goes out as "A B" and still counts as a single
    // field. The reader cannot get the comma back.
    for (char c : text) out.push_back((c == ',' || c == kFrameSoh || c == kFrameEtx || c == '\0') ? ' ' : c);
}

// Puts out exactly one byte, a blank for a zero code. Readers of a leading status look for the
// comma at the second body byte, so the place must not stay empty.
void AppendLetter(std::string& out, char c) {
    out.push_back((c == ',' || c == kFrameSoh || c == kFrameEtx || c == '\0') ? ' ' : c);
}

std::string Head(uint8_t type) {
    std::string s;
    s.reserve(64);
    s.push_back(kFrameSoh);
    s.push_back(static_cast<char>(type));
    return s;
}

// The fields after "\x01<type>" as one comma-joined list, with ETX.
std::string Join(uint8_t type, std::initializer_list<std::string_view> fields, bool leadingComma) {
    std::string s = Head(type);
    // With leadingComma the list starts with a comma: the fields "ABC" and "" give the body
    // ",ABC,". Readers of those layouts test for that comma and drop it before they split.
    bool first = !leadingComma;
    for (std::string_view f : fields) {
        if (!first) s.push_back(',');
        first = false;
        AppendClean(s, f);
    }
    s.push_back(kFrameEtx);
    return s;
}

// The bytes between the type byte and the ETX of a message of `type`.
std::optional<std::string_view> Body(std::string_view m, uint8_t type) {
    // Three bytes are the shortest frame, with an empty body. The size test comes first because
    // front, back and m[1] need those bytes to exist.
    if (m.size() < 3 || m.front() != kFrameSoh || m.back() != kFrameEtx) return std::nullopt;
    if (static_cast<uint8_t>(m[1]) != type) return std::nullopt;
    const std::string_view body = m.substr(2, m.size() - 3);
    // No writer puts these inside a message; a receiver would cut the message at them.
    for (char c : body)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    return body;
}

// Exactly `n` comma fields, or nothing.
std::optional<std::vector<std::string_view>> Split(std::string_view body, size_t n) {
    // The pieces are views into the message, so readers copy them into strings before they return.
    // An empty body counts as one empty field, and a trailing comma adds one: "ABC," is "ABC" and
    // "".
    std::vector<std::string_view> out;
    out.reserve(n);
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        out.push_back(body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Stops at the first field too many, so a long body is not cut up to its end just to be
        // refused.
        if (out.size() > n) return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (out.size() != n) return std::nullopt;
    return out;
}

// Takes the text only if all of it is a number that fits T. Empty text, "12x", a leading blank or
// plus sign and an out-of-range value all give nothing; a minus sign is accepted for signed types.
template <class T>
std::optional<T> Number(std::string_view text) {
    T v{};
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// A blank passes as a letter. A zero status written as a blank therefore comes back as ' ', not as
// '\0'.
std::optional<char> Letter(std::string_view text) {
    if (text.size() != 1) return std::nullopt;
    return text[0];
}

// The history row type also carries the short history marks, so passing this test does not yet
// make a message an order row; the field count decides.
bool IsOrderRowType(uint8_t t) {
    return t == kWmOrderRow || t == kWmEndRow || t == kWmHistoryRow || t == kWmListedOrder ||
           t == kWmListedEndedOrder;
}

}  // namespace

// ---- signals ----------------------------------------------------------------------------------

std::string WriteSignal(uint8_t type) {
    std::string s = Head(type);
    s.push_back(kFrameEtx);
    return s;
}

// True only for an empty body. The comma signal of the same type has one body byte and is refused
// here, as this one is by IsCommaSignal.
bool IsSignal(std::string_view m, uint8_t type) {
    const auto body = Body(m, type);
    return body && body->empty();
}

std::string WriteCommaSignal(uint8_t type) {
    std::string s = Head(type);
    s.push_back(',');
    s.push_back(kFrameEtx);
    return s;
}

bool IsCommaSignal(std::string_view m, uint8_t type) {
    const auto body = Body(m, type);
    return body && *body == ",";
}

// ---- order row --------------------------------------------------------------------------------

std::string RowPrice(double price) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.7f", price);
    // snprintf returns the length it needed, so a price whose text would not fit in 63 characters
    // gives an empty string instead of a cut number. 1.5 gives "1.5000000".
    return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A zero letter becomes an empty field here, where AppendLetter would write a blank.
std::string RowLetter(char c) { return c == '\0' ? std::string() : std::string(1, c); }

std::string WriteOrderRow(const COrderRow& r) {
    std::string s = Head(r.type);
    AppendLetter(s, r.status);
    // Fields carry no names in the message, only their place. This list and dst in ReadOrderRow
    // must keep the same 18 members in the same order.
    for (const std::string* f : {&r.statusText, &r.sideAndType, &r.quantity, &r.filled, &r.unfilled, &r.symbol,
                                 &r.price, &r.mmid, &r.route, &r.qualifier, &r.tif, &r.eventTime, &r.orderId,
                                 &r.serverText, &r.condition, &r.liquidity, &r.stopPrice, &r.currency}) {
        s.push_back(',');
        AppendClean(s, *f);
    }
    s.push_back(kFrameEtx);
    return s;
}

std::optional<COrderRow> ReadOrderRow(std::string_view m) {
    if (m.size() < 4) return std::nullopt;
    const uint8_t type = static_cast<uint8_t>(m[1]);
    if (!IsOrderRowType(type)) return std::nullopt;
    const auto body = Body(m, type);
    // The status code sits right after the type byte, the fields follow its comma.
    if (!body || body->size() < 2 || (*body)[1] != ',') return std::nullopt;
    // Skips the status and its comma. A history mark such as "*," leaves an empty rest here, which
    // is one field and not 18, so it is refused.
    const auto f = Split(body->substr(2), 18);
    if (!f) return std::nullopt;
    COrderRow r;
    r.type = type;
    r.status = (*body)[0];
    // Points at the members of r in the writer's order. A new field must be added to both lists,
    // and the 18 in the split and in the loop must grow with them.
    std::string* dst[] = {&r.statusText, &r.sideAndType, &r.quantity, &r.filled, &r.unfilled, &r.symbol,
                          &r.price, &r.mmid, &r.route, &r.qualifier, &r.tif, &r.eventTime, &r.orderId,
                          &r.serverText, &r.condition, &r.liquidity, &r.stopPrice, &r.currency};
    for (size_t i = 0; i < 18; ++i) dst[i]->assign((*f)[i]);
    return r;
}

// ---- type 4 layouts -----------------------------------------------------------------------------

std::string WriteBulletAvailability(std::string_view symbol) { return Join(0x04, {symbol, ""}, true); }

// Shares type 4 with the executed counts. The body ",ABC," leaves two fields after its first
// comma, the second empty, while the counts leave three. An empty symbol is refused.
std::optional<std::string> ReadBulletAvailability(std::string_view m) {
    const auto body = Body(m, 0x04);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 2);
    if (!f || !(*f)[1].empty() || (*f)[0].empty()) return std::nullopt;
    return std::string((*f)[0]);
}

std::string WriteExecutedCounts(const CExecutedCounts& c) {
    // Three longs take at most 20 characters each, and with commas, frame bytes and the terminator
    // the text stays well under 96.
    char buf[96];
    std::snprintf(buf, sizeof buf, "\x01\x04,%ld,%ld,%ld\x03", c.stockShares, c.futuresContracts, c.optionContracts);
    return buf;
}

std::optional<CExecutedCounts> ReadExecutedCounts(std::string_view m) {
    const auto body = Body(m, 0x04);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 3);
    if (!f) return std::nullopt;
    // Each count must parse whole; one bad field refuses the message, so no partly filled counts
    // are returned.
    const auto a = Number<long>((*f)[0]), b = Number<long>((*f)[1]), c = Number<long>((*f)[2]);
    if (!a || !b || !c) return std::nullopt;
    return CExecutedCounts{*a, *b, *c};
}

// ---- type 5 / 6 layouts -------------------------------------------------------------------------

std::string WriteOrderIdChange(const COrderIdChange& m) {
    // A zero status becomes a blank, because as an empty field it would fail the one-character
    // test in ReadOrderIdChange.
    const char status[2] = {m.status == '\0' ? ' ' : m.status, '\0'};
    return Join(0x05, {m.description, m.tradeId, m.tokenId, status}, false);
}

// Type 5 also carries bullet order events. Those have six comma fields in all, counting the
// status, so the split into four refuses them.
std::optional<COrderIdChange> ReadOrderIdChange(std::string_view m) {
    const auto body = Body(m, 0x05);
    if (!body) return std::nullopt;
    const auto f = Split(*body, 4);
    if (!f) return std::nullopt;
    const auto status = Letter((*f)[3]);
    if (!status) return std::nullopt;
    return COrderIdChange{std::string((*f)[0]), std::string((*f)[1]), std::string((*f)[2]), *status};
}

std::string WriteBulletOrderEvent(const CBulletOrderEvent& m) {
    std::string s = Head(m.type);
    AppendLetter(s, m.status);
    for (const std::string* f : {&m.statusText, &m.quantity, &m.symbol, &m.time, &m.orderId}) {
        s.push_back(',');
        AppendClean(s, *f);
    }
    s.push_back(kFrameEtx);
    return s;
}

// Accepts types 5 and 6 and keeps the type in the result. In the body "F,Filled,100,ABC,10:00,77"
// the F is the status and the five fields after its comma follow in the writer's order.
std::optional<CBulletOrderEvent> ReadBulletOrderEvent(std::string_view m) {
    if (m.size() < 2) return std::nullopt;
    const uint8_t type = static_cast<uint8_t>(m[1]);
    if (type != 0x05 && type != 0x06) return std::nullopt;
    const auto body = Body(m, type);
    if (!body || body->size() < 2 || (*body)[1] != ',') return std::nullopt;
    const auto f = Split(body->substr(2), 5);
    if (!f) return std::nullopt;
    CBulletOrderEvent e;
    e.type = type;
    e.status = (*body)[0];
    e.statusText.assign((*f)[0]);
    e.quantity.assign((*f)[1]);
    e.symbol.assign((*f)[2]);
    e.time.assign((*f)[3]);
    e.orderId.assign((*f)[4]);
    return e;
}

std::string WriteOpenOrderChange(const COpenOrderChange& m) {
    const char status[2] = {m.status == '\0' ? ' ' : m.status, '\0'};
    const std::string unfilled = std::to_string(m.unfilled);
    return Join(m.type, {m.description, m.orderId, status, unfilled}, false);
}

// Two types share this layout. The one found is kept in the result, so the caller can still tell
// them apart. Unfilled must be a whole int, and a blank status is accepted.
std::optional<COpenOrderChange> ReadOpenOrderChange(std::string_view m) {
    if (m.size() < 2) return std::nullopt;
    const uint8_t type = static_cast<uint8_t>(m[1]);
    if (type != kWmOpenOrderChange && type != kWmListedOpenOrder) return std::nullopt;
    const auto body = Body(m, type);
    if (!body) return std::nullopt;
    const auto f = Split(*body, 4);
    if (!f) return std::nullopt;
    const auto status = Letter((*f)[2]);
    const auto unfilled = Number<int>((*f)[3]);
    if (!status || !unfilled) return std::nullopt;
    return COpenOrderChange{type, std::string((*f)[0]), std::string((*f)[1]), *status, *unfilled};
}

// ---- history marks and automatic orders ---------------------------------------------------------

std::string WriteHistoryMark(char mark) {
    std::string s = Head(kWmHistoryRow);
    AppendLetter(s, mark);
    s.push_back(',');
    s.push_back(kFrameEtx);
    return s;
}

// The body is exactly a mark and a comma, which keeps it apart from the 18-field rows of the same
// type. The writer does not check the mark; only '*' and '@' are read back.
std::optional<char> ReadHistoryMark(std::string_view m) {
    const auto body = Body(m, kWmHistoryRow);
    if (!body || body->size() != 2 || (*body)[1] != ',') return std::nullopt;
    if ((*body)[0] != '*' && (*body)[0] != '@') return std::nullopt;
    return (*body)[0];
}

std::string WriteAutoOrderIdChange(const CAutoOrderIdChange& m) {
    // The token id goes first here, whereas WriteOrderIdChange puts the trade id before the token
    // id.
    return Join(kWmAutoOrderIdChange, {m.tokenId, m.tradeId}, true);
}

std::optional<CAutoOrderIdChange> ReadAutoOrderIdChange(std::string_view m) {
    const auto body = Body(m, kWmAutoOrderIdChange);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 2);
    if (!f) return std::nullopt;
    // Fills the struct in the order its members are declared, so that order has to match the order
    // of the fields in the writer.
    return CAutoOrderIdChange{std::string((*f)[0]), std::string((*f)[1])};
}

std::string WriteAutoOrderRemove(std::string_view id) { return Join(kWmAutoOrderRemove, {id, ""}, true); }

// The id is followed by an empty field: ",77," gives "77". Unlike ReadBulletAvailability, this
// lets an empty id through.
std::optional<std::string> ReadAutoOrderRemove(std::string_view m) {
    const auto body = Body(m, kWmAutoOrderRemove);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 2);
    if (!f || !(*f)[1].empty()) return std::nullopt;
    return std::string((*f)[0]);
}

std::string WriteReserveContinues(const CReserveContinues& m) {
    return Join(kWmReserveContinues, {m.tradeId, m.newOrderId, ""}, true);
}

std::optional<CReserveContinues> ReadReserveContinues(std::string_view m) {
    const auto body = Body(m, kWmReserveContinues);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 3);
    // The writer ends the list with an empty field, so three fields are expected and text in the
    // third refuses the message.
    if (!f || !(*f)[2].empty()) return std::nullopt;
    return CReserveContinues{std::string((*f)[0]), std::string((*f)[1])};
}

std::string WriteAutoOrderAdd(const CAutoOrderRow& m) {
    // Each letter becomes a one-character text for Join. A zero letter gives an empty field, which
    // ReadAutoOrderAdd refuses, so all three must be set.
    const char side[2] = {m.side, '\0'}, kind[2] = {m.accountKind, '\0'}, tif[2] = {m.tif, '\0'};
    return Join(kWmAutoOrderAdd,
                {"A", side, m.quantity, m.quantity2, m.symbol, m.triggerPrice, m.route, m.orderType, kind, tif,
                 m.qualifier, m.referenceId},
                true);
}

std::optional<CAutoOrderRow> ReadAutoOrderAdd(std::string_view m) {
    const auto body = Body(m, kWmAutoOrderAdd);
    if (!body || body->empty() || body->front() != ',') return std::nullopt;
    const auto f = Split(body->substr(1), 12);
    if (!f || (*f)[0] != "A") return std::nullopt;
    // The places count from the fixed "A" at 0: side is 1, account kind 8 and tif 9. All three are
    // checked before the row is filled.
    const auto side = Letter((*f)[1]), kind = Letter((*f)[8]), tif = Letter((*f)[9]);
    if (!side || !kind || !tif) return std::nullopt;
    CAutoOrderRow r;
    r.side = *side;
    r.quantity.assign((*f)[2]);
    r.quantity2.assign((*f)[3]);
    r.symbol.assign((*f)[4]);
    r.triggerPrice.assign((*f)[5]);
    r.route.assign((*f)[6]);
    r.orderType.assign((*f)[7]);
    r.accountKind = *kind;
    r.tif = *tif;
    r.qualifier.assign((*f)[10]);
    r.referenceId.assign((*f)[11]);
    return r;
}

// ---- letters ------------------------------------------------------------------------------------

std::string WriteAccountChange(uint8_t which) {
    std::string s = Head(kWmAccountChange);
    s.push_back(',');
    // The value goes out as a raw byte, not as a digit. The values the reader accepts, 4 to 6,
    // differ from SOH, ETX and zero, which Body would refuse inside a message.
    s.push_back(static_cast<char>(which));
    s.push_back(kFrameEtx);
    return s;
}

std::optional<uint8_t> ReadAccountChange(std::string_view m) {
    const auto body = Body(m, kWmAccountChange);
    if (!body || body->size() != 2 || (*body)[0] != ',') return std::nullopt;
    const uint8_t which = static_cast<uint8_t>((*body)[1]);
    if (which < 4 || which > 6) return std::nullopt;
    return which;
}

std::string WriteMarketEvent(const CMarketEvent& m) {
    std::string s = Head(kWmMarketEvent);
    AppendLetter(s, m.status);
    s.push_back(',');
    AppendClean(s, m.tradeId);
    s.push_back(',');
    AppendClean(s, m.description);
    s.push_back(kFrameEtx);
    return s;
}

std::optional<CMarketEvent> ReadMarketEvent(std::string_view m) {
    const auto body = Body(m, kWmMarketEvent);
    if (!body || body->size() < 2 || (*body)[1] != ',') return std::nullopt;
    // The status and its comma are already off, so "F,T1,text" leaves the trade id "T1" and the
    // description "text". Both may be empty.
    const auto f = Split(body->substr(2), 2);
    if (!f) return std::nullopt;
    return CMarketEvent{(*body)[0], std::string((*f)[0]), std::string((*f)[1])};
}

std::string WriteOrderConfirmEvent(const COrderConfirmEvent& m) {
    std::string s = Head(kWmOrderConfirm);
    AppendLetter(s, m.status);
    for (const std::string* f : {&m.tokenId, &m.tradeId, &m.description}) {
        s.push_back(',');
        AppendClean(s, *f);
    }
    s.push_back(kFrameEtx);
    return s;
}

std::optional<COrderConfirmEvent> ReadOrderConfirmEvent(std::string_view m) {
    const auto body = Body(m, kWmOrderConfirm);
    if (!body || body->size() < 2 || (*body)[1] != ',') return std::nullopt;
    // Three fields remain after the status: token id, trade id and description, in the writer's
    // order.
    const auto f = Split(body->substr(2), 3);
    if (!f) return std::nullopt;
    return COrderConfirmEvent{(*body)[0], std::string((*f)[0]), std::string((*f)[1]), std::string((*f)[2])};
}

std::array<std::string, 2> WriteServerLockOff() {
    // The body is the single byte 'U' or ','. The place in the array is the number
    // ReadServerLockOff returns for that message, 0 or 1.
    return {std::string("\x01!U\x03", 4), std::string("\x01!,\x03", 4)};
}

// Compares the lone body byte directly; Split would take the ',' for a separator and see two empty
// fields.
std::optional<int> ReadServerLockOff(std::string_view m) {
    const auto body = Body(m, kWmServerLockOff);
    if (!body || body->size() != 1) return std::nullopt;
    if ((*body)[0] == 'U') return 0;
    if ((*body)[0] == ',') return 1;
    return std::nullopt;
}

// ---- delivery -----------------------------------------------------------------------------------

int DeliverToWindows(WindowKind kind, std::string_view message) {
    // The length is handed over as a short, so a message above 32767 bytes is not delivered. The 0
    // returned then is the same as when no window of the kind is open.
    if (message.empty() || message.size() > static_cast<size_t>(SHRT_MAX)) return 0;
    // Receivers may expect a terminated buffer after the frame, as the dispatcher gives them.
    const std::string copy(message);
    int count = 0;
    GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* wnd) {
        // Set anew for each window: the handler gets a pointer to it, and a change made by one
        // must not reach the next.
        short length = static_cast<short>(copy.size());
        wnd->OnServerMessage(copy.c_str(), &length, 0);
        // Counts the windows called, whether or not they made use of the message.
        ++count;
    });
    return count;
}
