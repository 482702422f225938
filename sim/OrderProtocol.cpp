/*
 * Translates between order structs and the comma-separated frames of the wire. The request readers
 * pass through Body, which checks the framing, and then split the fields and convert them with
 * number readers that accept no stray characters. The composers end in Join, which adds the
 * framing and enforces field and length rules, except ComposeOrderEcho, which wraps a body that is
 * already joined. Field positions are the contract: ReadOrderFields and ComposeOrderRequest have
 * to change together. No state is held here.
 */
#include "sim/OrderProtocol.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "net/ServerFrame.h"
#include "sim/SimProtocol.h"

namespace {

// The buffer bounds the text to 63 characters, so a huge value is cut off instead of overrunning
// it.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Char(char c) { return std::string(1, c); }

// Four decimals, or seven for a price off that grid (a 32nds or 64ths future: 105.53125), so a
// fill says its price exactly.
std::string FillPrice(double v) {
    // 105.25 scales to 1052500, a whole number, and goes out as "105.2500". 105.53125 scales to
    // 1055312.5, half a unit off, and goes out as "105.5312500". The tolerance absorbs binary
    // rounding noise.
    const double scaled = v * 10000;
    return Fixed(v, std::fabs(scaled - std::round(scaled)) < 1e-6 ? 4 : 7);
}

// SOH, head, the fields joined by commas, ETX; nullopt for an unsafe field or a frame the client
// would not keep.
std::optional<std::string> Join(std::string_view head, const std::vector<std::string>& fields) {
    std::string out;
    out.push_back(kFrameSoh);
    out.append(head);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!IsSafeFieldText(fields[i])) return std::nullopt;
        // No comma before the first field, because each head brings its own trailing one.
        if (i) out.push_back(',');
        out.append(fields[i]);
    }
    out.push_back(kFrameEtx);
    // Measured after the ETX is added, since the limit counts both framing bytes.
    if (out.size() > kMaxMainFrame) return std::nullopt;
    return out;
}

// The inside of SOH..ETX with no SOH, ETX or NUL in it.
bool Body(std::string_view frame, std::string_view& out) {
    // Three bytes are the least that leave something between SOH and ETX.
    if (frame.size() < 3 || frame.size() > static_cast<size_t>(kMaxRequestLength)) return false;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx) return false;
    out = frame.substr(1, frame.size() - 2);
    for (char c : out)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return false;
    return true;
}

// The whole text must be the number: "10x", "+5", a leading blank and a value too large for int
// are all refused. v may still have been written when trailing text causes the refusal.
bool Int(std::string_view s, int& v) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && p == s.data() + s.size();
}

bool Double(std::string_view s, double& v) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts "inf" and "nan", which no price or later comparison could use, hence the
    // isfinite test.
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(v);
}

bool OneChar(std::string_view s, char& c) {
    // The unsigned cast keeps bytes from 0x80 up from counting as negative, and so as control
    // characters.
    if (s.size() != 1 || static_cast<unsigned char>(s[0]) < 0x20) return false;
    c = s[0];
    return true;
}

// The new-order fields, from the kind letter on.
bool ReadOrderFields(std::string_view body, COrderRequest& out) {
    // Cleared first, so an id left from an earlier read cannot be taken for this frame's.
    out = COrderRequest{};
    const auto f = SplitFrameFields(body);
    // Saved ahead of the checks so that a refusal can name the order. The other fields are built
    // in a local and reach `out` only on success.
    if (f.size() > 18 && !f[18].empty() && f[18].size() <= 50) out.orderId = std::string(f[18]);
    // 21 entries are the kind letter and the 20 fixed fields; whatever follows is a tag, 19 at
    // most.
    if (f.size() < 21 || f.size() > 40 || f[0].size() != 1 || !IsOrderKind(f[0][0])) return false;
    COrderRequest r;
    r.kind = f[0][0];
    // Without a '|' the find gives npos and the whole field is the symbol. "DEBAY|XTRA" gives
    // "DEBAY" here and "XTRA" as the suffix below.
    const std::string_view symbol = f[1].substr(0, f[1].find('|'));
    if (symbol.empty() || symbol.size() > 63) return false;
    r.symbol = std::string(symbol);
    if (symbol.size() < f[1].size()) r.symbolSuffix = std::string(f[1].substr(symbol.size() + 1));
    r.underlying = std::string(f[2]);
    r.account = std::string(f[3]);
    // Zero and negative numbers pass: whether price and quantity make sense is decided by
    // COrderServer, which has a reason code for each case.
    if (r.account.empty() || !Double(f[4], r.price) || !Int(f[5], r.quantity)) return false;
    if (!OneChar(f[6], r.side) || (r.side != 'B' && r.side != 'S')) return false;
    if (!OneChar(f[7], r.tif) || !Int(f[8], r.tifPeriod) || !OneChar(f[9], r.tradeType)) return false;
    r.mmid = std::string(f[10]);
    r.condition = std::string(f[11]);
    r.route = std::string(f[12]);
    r.qualifier = std::string(f[13]);
    if (!Double(f[14], r.stopPrice)) return false;
    r.openClose = std::string(f[15]);
    r.user = std::string(f[16]);
    if (!OneChar(f[17], r.optionRight)) return false;
    r.orderId = std::string(f[18]);
    if (r.orderId.empty() || r.orderId.size() > 50) return false;
    r.contract = std::string(f[19]);
    // In "?19=USD" the number sits at positions 1 and 2 and the value starts at 4. A malformed tag
    // refuses the whole order, an unknown number is skipped, and of several "19" tags the last one
    // counts.
    for (size_t i = 21; i < f.size(); ++i) {
        const std::string_view t = f[i];
        if (t.size() < 4 || t[0] != '?' || t[3] != '=') return false;
        if (t.substr(1, 2) == "19") r.currency = std::string(t.substr(4));
    }
    out = std::move(r);
    return true;
}

std::string Quantity(int q) { return std::to_string(q); }

}  // namespace

bool IsMarketCondition(std::string_view c) { return c == "MKT" || c == "MOO" || c == "MOC" || c == "RSM"; }

bool ReadOrderRequest(std::string_view frame, COrderRequest& out) {
    out = COrderRequest{};
    std::string_view body;
    if (!Body(frame, body)) return false;
    return ReadOrderFields(body, out);
}

// The order id field of a replace is the id COrderServer looks the order up by, that is, the trade
// id it assigned.
bool ReadCancelReplaceRequest(std::string_view frame, COrderRequest& out) {
    out = COrderRequest{};
    std::string_view body;
    if (!Body(frame, body) || body.substr(0, 2) != "L,") return false;
    return ReadOrderFields(body.substr(2), out);
}

bool ReadCancelRequest(std::string_view frame, std::string& orderId) {
    std::string_view body;
    if (!Body(frame, body)) return false;
    const auto f = SplitFrameFields(body);
    // Both cancel forms split into six fields; the last four are not examined, since the id alone
    // finds the order.
    if (f.size() != 6 || f[0] != "C" || f[1].empty() || f[1].size() > 50) return false;
    orderId = std::string(f[1]);
    return true;
}

std::optional<std::string> ComposeOrderRequest(const COrderRequest& r) {
    if (!IsOrderKind(r.kind)) return std::nullopt;
    // The '|' is the separator put in below, so neither part may bring its own.
    if (r.symbol.find('|') != std::string::npos || r.symbolSuffix.find('|') != std::string::npos) return std::nullopt;
    // Option and futures orders carry seven decimals, so a 32nds price goes out whole.
    const int decimals = r.kind == 'O' || r.kind == 'F' ? 7 : 4;
    const std::string symbol = r.symbolSuffix.empty() ? r.symbol : r.symbol + "|" + r.symbolSuffix;
    // Same order as the indexes in ReadOrderFields. The empty text after the contract is field 20,
    // which keeps the currency tag at index 21, where the reader starts looking for tags.
    return Join(Char(r.kind) + ",", {symbol, r.underlying, r.account, Fixed(r.price, decimals), Quantity(r.quantity), Char(r.side),
                               Char(r.tif), std::to_string(r.tifPeriod), Char(r.tradeType), r.mmid, r.condition, r.route,
                               r.qualifier, Fixed(r.stopPrice, decimals), r.openClose, r.user, Char(r.optionRight), r.orderId,
                               r.contract, "", "?19=" + r.currency});
}

std::optional<std::string> ComposeCancelReplaceRequest(const COrderRequest& r) {
    auto f = ComposeOrderRequest(r);
    if (!f) return std::nullopt;
    // Goes in right behind the SOH: "\x01S,..." becomes "\x01L,S,...". The two extra bytes are why
    // the length is tested again.
    f->insert(1, "L,");
    if (f->size() > kMaxMainFrame) return std::nullopt;
    return f;
}

std::optional<std::string> ComposeCancelRequest(std::string_view orderId) {
    if (orderId.empty()) return std::nullopt;
    // The four empty fields bring the count to the six that ReadCancelRequest demands.
    return Join("C,", {std::string(orderId), "", "", "", ""});
}

std::optional<std::string> ComposeOrderConfirm(char status, std::string_view tradeId, std::string_view tokenId,
                                               int quantity, int reason, std::string_view time) {
    return Join("o,", {Char(status), std::string(tradeId), std::string(tokenId), Quantity(quantity),
                       std::to_string(reason), std::string(time)});
}

std::optional<std::string> ComposeMarketConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                std::string_view execId, std::string_view time, int reason,
                                                std::string_view text) {
    // The empty field before the text is a column of its own; leaving it out would move the text
    // one place forward.
    return Join("m,", {Char(status), std::string(tradeId), std::string(reference), std::string(execId),
                       std::string(time), std::to_string(reason), "", std::string(text)});
}

std::optional<std::string> ComposeExecution(const CExecutionMsg& m) {
    return Join("e,", {Char(m.status), m.tradeId, m.reference, m.execId, FillPrice(m.price), Quantity(m.volume),
                       Quantity(m.unfilled), Fixed(m.commission, 2), m.time, m.mmid, Char(m.liquidity)});
}

std::optional<std::string> ComposeCancelConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                int reason) {
    return Join("c,", {Char(status), std::string(tradeId), std::string(reference), std::to_string(reason)});
}

std::optional<std::string> ComposeMarketCancelConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                      std::string_view execId, std::string_view time, int reason,
                                                      std::string_view text) {
    return Join("b,", {Char(status), std::string(tradeId), std::string(reference), std::string(execId),
                       std::string(time), std::to_string(reason), "", std::string(text)});
}

std::optional<std::string> ComposeMarketCancelExecute(char status, std::string_view tradeId, std::string_view reference,
                                                      std::string_view execId, std::string_view time) {
    return Join("f,", {Char(status), std::string(tradeId), std::string(reference), std::string(execId),
                       std::string(time)});
}

// Join is not used because the body's commas would make it an unsafe field. Body has already
// refused stray framing bytes. The echo is two bytes longer than the request, so a request near
// the limit can have no echo.
std::optional<std::string> ComposeOrderEcho(std::string_view request, bool listed) {
    std::string_view body;
    if (!Body(request, body)) return std::nullopt;
    std::string out;
    out.push_back(kFrameSoh);
    out.push_back(listed ? '{' : '\xC6');
    out.push_back(',');
    out.append(body);
    out.push_back(kFrameEtx);
    if (out.size() > kMaxMainFrame) return std::nullopt;
    return out;
}

std::optional<std::string> ComposeDropCopy(const CDropCopyMsg& m) {
    return Join("d,", {m.account, Char(m.operation), m.tradeId, m.symbol, Char(m.side), m.condition, m.reference,
                       m.execId, m.executedRef, FillPrice(m.price), Quantity(m.shares), m.time, m.text, m.route,
                       Char(m.liquidity)});
}

std::optional<std::string> ComposeListMarker(std::string_view list, char marker) {
    // The list name is checked for length only, not against the known names.
    if (list.size() != 2 || (marker != '*' && marker != '@')) return std::nullopt;
    return Join("t,", {std::string(list), Char(marker)});
}

std::optional<std::string> ComposePositionRow(const SimPosition& p) {
    // The symbol stands where a list mark would stand, so a leading '*' or '@' would read as the
    // start or end of the list.
    if (p.symbol.empty() || p.symbol[0] == '*' || p.symbol[0] == '@') return std::nullopt;
    return Join("t,PD,", {p.symbol, p.underlying, Fixed(p.price, 4), Quantity(p.quantity), Char(p.tradeType),
                          Char(p.longShort), p.openClose, Char(p.instrument), p.locked ? "T" : "F"});
}

std::optional<std::string> ComposeOrderListRow(const SimListedOrder& o) {
    // The status letter is the first column here, so it must not look like a list mark either.
    if (o.status == '*' || o.status == '@' || static_cast<unsigned char>(o.status) < 0x20) return std::nullopt;
    // Reserve orders carry their display quantity in the stop-price column.
    const bool reserve = o.condition == "RSL" || o.condition == "RSM";
    // The display quantity goes out as a whole number: 300 is sent as "300", while a stop price of
    // 300 is sent as "300.0000".
    const std::string stop = reserve ? std::to_string(static_cast<long>(o.stopPrice)) : Fixed(o.stopPrice, 4);
    std::vector<std::string> f{Char(o.status), Char(o.kind), o.symbol, Char(o.side), o.qualifier, Fixed(o.price, 4),
                               Quantity(o.quantity), Quantity(o.open), o.mmid, o.time, o.orderId, o.reference,
                               Char(o.tif), std::to_string(o.tifPeriod), o.openClose, Char(o.tradeType), o.condition,
                               stop, o.route, o.underlying, Char(o.kind), Char(o.liquidity)};
    // The currency has tag number 4 in this row, not the 19 it has in an order request.
    if (!o.currency.empty()) f.push_back("?4=" + o.currency);
    return Join("t,TL,", f);
}

// The kind letter is not checked against a list, unlike in ComposeAlertMessage.
std::optional<std::string> ComposeAccountMessage(char kind, const std::vector<std::string>& fields) {
    std::vector<std::string> f{Char(kind)};
    f.insert(f.end(), fields.begin(), fields.end());
    return Join("a,", f);
}

std::optional<std::string> ComposeAlertMessage(char kind, const std::vector<std::string>& fields) {
    if (kind != 'g' && kind != 's' && kind != 'e') return std::nullopt;
    std::vector<std::string> f{Char(kind)};
    f.insert(f.end(), fields.begin(), fields.end());
    return Join("w,", f);
}

std::optional<std::string> ComposeBasketLine(const std::vector<std::string>& fields) {
    if (fields.empty() || fields[0].empty() || fields[0][0] == '*' || fields[0][0] == '@') return std::nullopt;
    std::vector<std::string> f = fields;
    // Only ever lengthens: 5 fields become 17, while 18 stay 18.
    f.resize(std::max<size_t>(f.size(), 17));
    return Join("r,", f);
}

std::optional<std::string> ComposeBulletGrant(std::string_view symbol, int shares) {
    // The first character is tested for the same reason as in the rows above: a bullet list has
    // marks too.
    if (symbol.empty() || symbol[0] == '*' || symbol[0] == '@' || symbol.size() > 60) return std::nullopt;
    return Join("x,", {std::string(symbol), std::to_string(shares)});
}

std::optional<std::string> ComposeAccountBalance(std::string_view account, double dayTrading, double overnight,
                                                 double cash) {
    // The control byte passes because Join tests the fields and not the head.
    return Join("\x11,", {std::string(account), Fixed(dayTrading, 2), Fixed(overnight, 2), Fixed(cash, 2)});
}

std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    // Each field is copied into a string of its own, so the result does not depend on `text`
    // staying alive.
    for (auto f : SplitFrameFields(text)) out.emplace_back(f);
    return out;
}
