/*
 * Converts between market-data frames and message structs, with readers and composers that mirror
 * each other field by field, and composes client requests. A reader lets OpenFrame check the
 * envelope, Split cut the payload at commas, and Dbl, Int and Time parse the fields; it assigns
 * the caller's message only once the frame is accepted, so a refused frame leaves that message as
 * it was. Builder collects a composer's fields and gives nullopt at the end if one was bad. The
 * only changing shared state is an atomic count of refused frames.
 */
#include "net/MarketData.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "net/InboundRing.h"
#include "net/ServerFrame.h"

namespace {

// Counts frames the readers refused, not messages the composers refused. Relaxed order is enough
// because no other data is published through it.
std::atomic<uint64_t> g_Rejects{0};

// Lets a reader count and refuse in one return statement. Wrappers such as ReadBidAsk pass on the
// inner reader's result without calling it again, so a frame is counted once.
bool Reject() {
    g_Rejects.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// Longest frame a composer produces: the main server's framer keeps nothing longer.
constexpr size_t kMaxComposed = 506;

// Checks the frame's shape and returns its payload: bytes [start, size - 1).
bool OpenFrame(std::string_view frame, std::string_view types, size_t start, std::string_view& payload) {
    // The minimum is start bytes plus the ETX. With start 3 a frame has at least 4 bytes, so
    // callers may read frame[2] as the sub-kind after this returned true, and the payload length
    // below cannot wrap around.
    if (frame.size() < start + 1 || frame.size() > static_cast<size_t>(kInboundSlotBytes)) return false;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx) return false;
    if (types.find(frame[1]) == std::string_view::npos) return false;
    for (size_t i = 1; i + 1 < frame.size(); ++i) {
        const char c = frame[i];
        if (c == '\0' || c == kFrameSoh || c == kFrameEtx) return false;
    }
    payload = frame.substr(start, frame.size() - 1 - start);
    return true;
}

// Holds views into the frame, so they last only as long as the frame's bytes. Reading past n gives
// an empty view, which Dbl and Int take as a value not given; readers check n where a field must
// be present.
template <size_t N>
struct Fields {
    std::array<std::string_view, N> f{};
    int n = 0;
    std::string_view operator[](int i) const { return i < n ? f[static_cast<size_t>(i)] : std::string_view{}; }
};

// Up to N comma fields; text past the N-th field is ignored.
template <size_t N>
Fields<N> Split(std::string_view text) {
    Fields<N> out;
    size_t pos = 0;
    // Empty text gives one empty field, and a trailing comma adds one more: "A,,5" gives A, empty
    // and 5, and "A," gives A and empty. The N-th field also stops at its comma, so surplus text
    // never joins it.
    while (out.n < static_cast<int>(N)) {
        const size_t comma = text.find(',', pos);
        out.f[static_cast<size_t>(out.n++)] = text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return out;
}

// An empty field succeeds and leaves out empty, so false means malformed, not missing. The whole
// field must be one finite number: "1.5" passes, while "1.5x", "+1", "inf" and "nan" are refused.
bool Dbl(std::string_view s, std::optional<double>& out) {
    out.reset();
    if (s.empty()) return true;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Same contract as Dbl for whole numbers: "100.0" fails because parsing stops at the point, and a
// number outside int64_t fails through ec.
bool Int(std::string_view s, std::optional<int64_t>& out) {
    out.reset();
    if (s.empty()) return true;
    int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

std::string Cut(std::string_view s, size_t width = kTextWidth) { return std::string(s.substr(0, width)); }

// Hour, minute and second are one byte each, the value plus 45. "6K-" is 54, 75 and 45, which
// gives 9, 30 and 0, or 09:30:00. The lowest valid byte is 45, one above the comma, so a time
// never splits a field.
bool Time(std::string_view s, CTradeTime& t) {
    if (s.size() != 3) return false;
    const int h = static_cast<unsigned char>(s[0]) - 45;
    const int m = static_cast<unsigned char>(s[1]) - 45;
    const int sec = static_cast<unsigned char>(s[2]) - 45;
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return false;
    t = {static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(sec)};
    return true;
}

// The inverse of Time. It does not check ranges, so callers run TimeOk first.
std::string TimeText(const CTradeTime& t) {
    return {static_cast<char>(t.hour + 45), static_cast<char>(t.minute + 45), static_cast<char>(t.second + 45)};
}
bool TimeOk(const CTradeTime& t) { return t.hour < 24 && t.minute < 60 && t.second < 60; }

// Writes the shortest fixed-point text that reads back as the same double, with no exponent. An
// absent or non-finite value gives an empty field, which Dbl reads as not given.
std::string Num(const std::optional<double>& v) {
    if (!v || !std::isfinite(*v)) return {};
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *v, std::chars_format::fixed);
    if (ec != std::errc{}) return {};
    return std::string(buf, p);
}
std::string Num(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string{}; }

bool IsSymbolText(std::string_view s) { return !s.empty() && s.size() <= kSymbolWidth && IsSafeFieldText(s); }

// Composes SOH head fields... ETX. Fields are checked unless added with Raw.
class Builder {
public:
    // first_ is set again after the head so that the first field joins it without a comma: head
    // "21" and symbol "ABC" give SOH and "21ABC", and the next field starts with a comma.
    explicit Builder(std::string_view head) {
        s_.push_back(kFrameSoh);
        Raw(head);
        first_ = true;
    }
    // A bad field only clears ok_ and the chain goes on; Done reports the failure, so callers need
    // no check between fields.
    Builder& Field(std::string_view f) {
        if (!IsSafeFieldText(f)) ok_ = false;
        return Raw(f);
    }
    // A field that may hold bytes below 0x20 (levels, markers) but never a separator.
    Builder& Raw(std::string_view f) {
        // These bytes would break the frame or shift its fields when read back. \x04 is among them
        // because ReadLevel1 takes it as the mark of a complete record, which only Done may add.
        for (char c : f)
            if (c == '\0' || c == kFrameSoh || c == kFrameEtx || c == ',' || c == '\x04') ok_ = false;
        if (!first_) s_.push_back(',');
        first_ = false;
        s_.append(f);
        return *this;
    }
    Builder& Fail(bool failed) {
        if (failed) ok_ = false;
        return *this;
    }
    Builder& Glue() {  // the next field follows without a comma
        first_ = true;
        return *this;
    }
    // The \x04 follows the last field without a comma. The size limit counts SOH and ETX. The text
    // is moved out, so a Builder can be finished only once.
    std::optional<std::string> Done(bool completeMarker = false) {
        if (completeMarker) s_.push_back('\x04');
        s_.push_back(kFrameEtx);
        if (!ok_ || s_.size() > kMaxComposed) return std::nullopt;
        return std::move(s_);
    }

private:
    std::string s_;
    bool first_ = true;
    bool ok_ = true;
};

// Sub 0 means that the frame has no sub-kind byte; the matching reader then calls OpenFrame with
// start 2 instead of 3.
std::string Head(char type, char sub = 0) {
    std::string h(1, type);
    if (sub) h.push_back(sub);
    return h;
}

}  // namespace

uint64_t MarketDataRejects() { return g_Rejects.load(std::memory_order_relaxed); }

// Looks at the first byte only, so a longer field that begins with a marker counts as one. 0 means
// an ordinary field.
char MarkerOf(std::string_view field) {
    if (field.empty()) return 0;
    const char c = field.front();
    return (c == kMarkerUnknownSymbol || c == kMarkerNotPermitted || c == kMarkerEnd) ? c : 0;
}

// ---- '2' trade ----------------------------------------------------------------------------

int64_t CTradeMsg::PrintSize(int64_t previousVolume) const {
    // A '1' trade carries the running volume in size, so the print is the difference: 1200 after
    // 1000 is a print of 200. A '2' trade carries the print itself.
    const int64_t s = size.value_or(0);
    return subKind == '1' ? s - previousVolume : s;
}

// For '1' the new total is size, or the old total when size is absent. For '2' the frame's own
// total wins; without one the print is added, so 1000 and a print of 200 give 1200.
int64_t CTradeMsg::Volume(int64_t previousVolume) const {
    if (subKind == '1') return size.value_or(previousVolume);
    if (cumulativeVolume) return *cumulativeVolume;
    return previousVolume + size.value_or(0);
}

bool ReadTrade(std::string_view frame, CTradeMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "2", 3, p) || (frame[2] != '1' && frame[2] != '2')) return Reject();
    const auto f = Split<6>(p);
    CTradeMsg m;
    m.subKind = frame[2];
    if (f.n < 5 || f[0].empty()) return Reject();
    if (!Dbl(f[2], m.price) || !Int(f[3], m.size) || !Time(f[4], m.time)) return Reject();
    // Only '2' trades have a sixth field. In a five-field frame f[5] is an empty view, so the
    // total stays empty and Volume adds the print instead.
    if (m.subKind == '2' && !Int(f[5], m.cumulativeVolume)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.marketCentre = Cut(f[1]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeTrade(const CTradeMsg& m) {
    if ((m.subKind != '1' && m.subKind != '2') || !IsSymbolText(m.symbol) || !TimeOk(m.time)) return std::nullopt;
    Builder b(Head('2', m.subKind));
    b.Glue().Field(m.symbol).Field(m.marketCentre).Field(Num(m.price)).Field(Num(m.size)).Field(TimeText(m.time));
    if (m.subKind == '2' && m.cumulativeVolume) b.Field(Num(m.cumulativeVolume));
    return b.Done();
}

// ---- '3' bid and ask ------------------------------------------------------------------------

// Frames of one shape: symbol, a text field, bid, bid size, ask, ask size ('3' and 'P').
template <class Msg>
bool ReadTwoSided(std::string_view frame, const char* type, std::string Msg::*text, Msg& out) {
    // '3' and 'P' frames differ only in the type letter and in the member that takes f1, so the
    // caller passes that member as a pointer. All six fields must be present, but their numbers
    // may be empty.
    std::string_view p;
    if (!OpenFrame(frame, type, 2, p)) return Reject();
    const auto f = Split<6>(p);
    Msg m;
    if (f.n < 6 || f[0].empty()) return Reject();
    if (!Dbl(f[2], m.bid) || !Int(f[3], m.bidSize) || !Dbl(f[4], m.ask) || !Int(f[5], m.askSize)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.*text = Cut(f[1]);
    out = std::move(m);
    return true;
}

template <class Msg>
std::optional<std::string> ComposeTwoSided(char type, std::string Msg::*text, const Msg& m) {
    if (!IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head(type));
    b.Glue().Field(m.symbol).Field(m.*text).Field(Num(m.bid)).Field(Num(m.bidSize)).Field(Num(m.ask)).Field(Num(m.askSize));
    return b.Done();
}

bool ReadBidAsk(std::string_view frame, CBidAskMsg& out) {
    return ReadTwoSided(frame, "3", &CBidAskMsg::condition, out);
}

std::optional<std::string> ComposeBidAsk(const CBidAskMsg& m) {
    return ComposeTwoSided('3', &CBidAskMsg::condition, m);
}

// ---- '4' field update -----------------------------------------------------------------------

bool ReadFieldUpdate(std::string_view frame, CFieldUpdateMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "4", 3, p)) return Reject();
    const auto f = Split<3>(p);
    CFieldUpdateMsg m;
    // The code byte sits between the type and the symbol without commas. Any byte that OpenFrame
    // lets through is accepted here.
    m.code = frame[2];
    if (f.n < 3 || f[0].empty() || !Dbl(f[2], m.value)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.unread = Cut(f[1]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeFieldUpdate(const CFieldUpdateMsg& m) {
    if (!IsSymbolText(m.symbol) || !IsSafeFieldText(std::string_view(&m.code, 1))) return std::nullopt;
    Builder b(Head('4', m.code));
    b.Glue().Field(m.symbol).Field(m.unread).Field(Num(m.value));
    return b.Done();
}

// ---- '6' Level I ----------------------------------------------------------------------------

char CLevel1Msg::FractionCode() const {
    if (exchange.size() < 2) return 0;
    const char c = exchange[1];
    return (c >= 'b' && c <= 'f') ? c : 0;
}

// A first letter 'T' or 'F' is taken as a prefix, not as part of the currency: "TUSD" gives "USD",
// and "USD" is returned whole.
std::string CLevel1Msg::Currency() const {
    if (!status.empty() && (status[0] == 'T' || status[0] == 'F')) return status.substr(1);
    return status;
}

bool ReadLevel1(std::string_view frame, CLevel1Msg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "6", 2, p)) return Reject();
    CLevel1Msg m;
    // The mark has to come off before Split, or it would stay at the end of the last field. Any
    // \x04 left after that is out of place and refuses the frame.
    m.complete = !p.empty() && p.back() == '\x04';
    if (m.complete) p.remove_suffix(1);
    if (p.find('\x04') != std::string_view::npos) return Reject();
    const auto f = Split<CLevel1Msg::kFieldCount>(p);
    if (f[0].empty() || f.n < 2) return Reject();
    // A complete record must bring every field. One without the mark may stop anywhere after f1,
    // and its missing fields read as not given.
    if (m.complete && f.n < CLevel1Msg::kFieldCount) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.exchange = Cut(f[1]);
    // These two markers end the reading here, so bad numbers behind them do not refuse the frame.
    // The end marker is not tested, and such a record is read like an ordinary one.
    if (m.Marker() == kMarkerUnknownSymbol || m.Marker() == kMarkerNotPermitted) {
        out = std::move(m);  // nothing else of the record counts
        return true;
    }
    // The gaps in the indexes are text fields: f14, f20 to f23 and f25 are taken below, once all
    // numbers have parsed.
    const bool ok = Dbl(f[2], m.open) && Dbl(f[3], m.high) && Dbl(f[4], m.low) && Dbl(f[5], m.previousClose) &&
                    Dbl(f[6], m.last) && Dbl(f[7], m.bid) && Dbl(f[8], m.ask) && Int(f[9], m.bidSize) &&
                    Int(f[10], m.askSize) && Int(f[11], m.volume) && Dbl(f[12], m.yearHigh) &&
                    Dbl(f[13], m.yearLow) && Dbl(f[15], m.peRatio) && Dbl(f[16], m.yield) && Dbl(f[17], m.eps) &&
                    Dbl(f[18], m.dividend) && Dbl(f[19], m.tickValue) && Dbl(f[24], m.vwap);
    if (!ok) return Reject();
    m.f14 = Cut(f[14]);
    // Cut before the conversion, so the width counts bytes as sent, not bytes of the converted
    // text.
    m.companyName = WireTextToUser(f[20].substr(0, kTextWidth));
    m.f21 = Cut(f[21]);
    m.f22 = Cut(f[22]);
    m.shortSaleCode = f[23].empty() ? 0 : f[23][0];
    m.status = Cut(f[25]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeLevel1(const CLevel1Msg& m) {
    if (!IsSymbolText(m.symbol)) return std::nullopt;
    std::string company;
    if (!m.companyName.empty()) {
        auto wire = UserTextToWire(m.companyName);
        if (!wire) return std::nullopt;
        company = std::move(*wire);
    }
    const std::string shortSale = m.shortSaleCode ? std::string(1, m.shortSaleCode) : std::string{};
    Builder b(Head('6'));
    // Only its position names a field on the wire, so this chain must keep the indexes of
    // ReadLevel1: open is 2, f14 is 14, company 20, vwap 24 and status 25. An absent value still
    // writes its comma.
    b.Glue().Field(m.symbol).Field(m.exchange);
    b.Field(Num(m.open)).Field(Num(m.high)).Field(Num(m.low)).Field(Num(m.previousClose)).Field(Num(m.last));
    b.Field(Num(m.bid)).Field(Num(m.ask)).Field(Num(m.bidSize)).Field(Num(m.askSize)).Field(Num(m.volume));
    b.Field(Num(m.yearHigh)).Field(Num(m.yearLow)).Field(m.f14).Field(Num(m.peRatio)).Field(Num(m.yield));
    b.Field(Num(m.eps)).Field(Num(m.dividend)).Field(Num(m.tickValue)).Field(company).Field(m.f21).Field(m.f22);
    b.Field(shortSale).Field(Num(m.vwap)).Field(m.status);
    return b.Done(m.complete);
}

// ---- Level II snapshot ('J' main, 'H' option) and market-maker quotes ('P') -----------------

namespace {

bool ReadL2Snapshot(std::string_view frame, char type, CLevel2SnapshotMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, std::string_view(&type, 1), 3, p) || (frame[2] != 'B' && frame[2] != 'A')) return Reject();
    const auto f = Split<5>(p);
    CLevel2SnapshotMsg m;
    m.side = frame[2];
    if (f.n < 2 || f[0].empty()) return Reject();
    // A marker row may end after f1; an ordinary row needs the price and size fields, though they
    // may be empty. A price or size sent behind a marker must still parse.
    const bool marker = MarkerOf(f[1]) != 0;
    if (!marker && f.n < 4) return Reject();
    if (!Dbl(f[2], m.price) || !Int(f[3], m.size)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.mmid = Cut(f[1]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeL2Snapshot(char type, const CLevel2SnapshotMsg& m) {
    if (!IsSymbolText(m.symbol) || (m.side != 'B' && m.side != 'A')) return std::nullopt;
    Builder b(Head(type, m.side));
    b.Glue().Field(m.symbol).Field(m.mmid).Field(Num(m.price)).Field(Num(m.size));
    return b.Done();
}

}  // namespace

bool ReadLevel2Snapshot(std::string_view frame, CLevel2SnapshotMsg& out) { return ReadL2Snapshot(frame, 'J', out); }
// ReadNyseBookSnapshot also accepts 'H' frames with side 'B' or 'A', and ReadFuturesDepthSnapshot
// also takes type 'J'. The type letter does not tell them apart, so the caller must choose the
// reader by the frame's source.
bool ReadOptionLevel2Snapshot(std::string_view frame, CLevel2SnapshotMsg& out) { return ReadL2Snapshot(frame, 'H', out); }
std::optional<std::string> ComposeLevel2Snapshot(const CLevel2SnapshotMsg& m) { return ComposeL2Snapshot('J', m); }
std::optional<std::string> ComposeOptionLevel2Snapshot(const CLevel2SnapshotMsg& m) { return ComposeL2Snapshot('H', m); }

bool ReadMmQuote(std::string_view frame, CMmQuoteMsg& out) {
    return ReadTwoSided(frame, "P", &CMmQuoteMsg::mmid, out);
}

std::optional<std::string> ComposeMmQuote(const CMmQuoteMsg& m) {
    return ComposeTwoSided('P', &CMmQuoteMsg::mmid, m);
}

// ---- prints history ('I' main, 'W' option) -------------------------------------------------

namespace {

bool ReadPrints(std::string_view frame, bool futures, CPrintMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, futures ? "W" : "I", 2, p)) return Reject();
    const auto f = Split<6>(p);
    CPrintMsg m;
    if (f.n < 2 || f[0].empty()) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.exchange = Cut(f[1]);
    // A marker row carries no print, so it is accepted before the field count and the time are
    // checked.
    if (m.Marker()) {
        out = std::move(m);
        return true;
    }
    // 'I' rows have the size in f4 and need five fields. 'W' rows have it in f5, behind an f4 that
    // is not read, and need six.
    const int sizeField = futures ? 5 : 4;
    if (f.n <= sizeField) return Reject();
    if (!Time(f[2], m.time) || !Dbl(f[3], m.price) || !Int(f[sizeField], m.size)) return Reject();
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposePrints(bool futures, const CPrintMsg& m) {
    if (!IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head(futures ? 'W' : 'I'));
    b.Glue().Field(m.symbol).Field(m.exchange);
    if (MarkerOf(m.exchange)) return b.Done();
    if (!TimeOk(m.time)) return std::nullopt;
    b.Field(TimeText(m.time)).Field(Num(m.price));
    // Holds the place of f4, so that the size lands in f5 where ReadPrints looks for it.
    if (futures) b.Field("");
    b.Field(Num(m.size));
    return b.Done();
}

}  // namespace

bool ReadPrintsHistory(std::string_view frame, CPrintMsg& out) { return ReadPrints(frame, false, out); }
bool ReadFuturesPrintsHistory(std::string_view frame, CPrintMsg& out) { return ReadPrints(frame, true, out); }
std::optional<std::string> ComposePrintsHistory(const CPrintMsg& m) { return ComposePrints(false, m); }
std::optional<std::string> ComposeFuturesPrintsHistory(const CPrintMsg& m) { return ComposePrints(true, m); }

// ---- ECN books ------------------------------------------------------------------------------

bool ReadEcnBook(std::string_view frame, CEcnBookMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "BSRX", 2, p)) return Reject();
    const auto f = Split<7>(p);
    CEcnBookMsg m;
    m.action = frame[1];
    // f4 must be present but is not read. The side in f6 may be missing; f[6] is then an empty
    // view and the side becomes 0.
    if (f.n < 6 || f[0].empty() || f[1].empty()) return Reject();
    // A price field that starts with 'O' is a flag instead of a number. Dbl would refuse the frame
    // over it, so it is skipped and price stays empty.
    m.priceIsO = !f[2].empty() && f[2][0] == 'O';
    if ((!m.priceIsO && !Dbl(f[2], m.price)) || !Int(f[3], m.shares)) return Reject();
    if (f[6].size() > 1 || (f[6].size() == 1 && f[6][0] != 'B' && f[6][0] != 'S')) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.book = Cut(f[1]);
    m.reference = Cut(f[5], kSymbolWidth);
    m.side = f[6].empty() ? 0 : f[6][0];
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeEcnBook(const CEcnBookMsg& m) {
    if (std::string_view("BSRX").find(m.action) == std::string_view::npos || !IsSymbolText(m.symbol)) return std::nullopt;
    if (m.side != 0 && m.side != 'B' && m.side != 'S') return std::nullopt;
    Builder b(Head(m.action));
    b.Glue().Field(m.symbol).Field(m.book).Field(m.priceIsO ? "O" : Num(m.price)).Field(Num(m.shares)).Field("");
    b.Field(m.reference);
    // Only 'R' and 'X' frames get the seventh field, empty when side is 0. 'B' and 'S' frames end
    // at the reference, so ReadEcnBook gives them side 0.
    if (m.action == 'R' || m.action == 'X') b.Field(m.side ? std::string(1, m.side) : std::string{});
    return b.Done();
}

bool ReadEcnBookSnapshot(std::string_view frame, CEcnBookSnapshotMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "KNO", 3, p) || (frame[2] != 'B' && frame[2] != 'A')) return Reject();
    const auto f = Split<5>(p);
    CEcnBookSnapshotMsg m;
    m.book = frame[1];
    m.side = frame[2];
    if (f.n < 2 || f[0].empty()) return Reject();
    if (!MarkerOf(f[1]) && f.n < 4) return Reject();
    if (!Dbl(f[2], m.price) || !Int(f[3], m.shares)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.reference = Cut(f[1], kSymbolWidth);
    // Only the 'O' book has this field; for 'K' and 'N' anything after f3 is ignored.
    if (m.book == 'O') m.f4 = Cut(f[4]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeEcnBookSnapshot(const CEcnBookSnapshotMsg& m) {
    if (std::string_view("KNO").find(m.book) == std::string_view::npos || (m.side != 'B' && m.side != 'A') ||
        !IsSymbolText(m.symbol))
        return std::nullopt;
    Builder b(Head(m.book, m.side));
    b.Glue().Field(m.symbol).Field(m.reference).Field(Num(m.price)).Field(Num(m.shares));
    if (m.book == 'O') b.Field(m.f4);
    return b.Done();
}

bool ReadNyseBook(std::string_view frame, CNyseBookMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "9", 3, p) || (frame[2] != '1' && frame[2] != '2')) return Reject();
    const auto f = Split<5>(p);
    CNyseBookMsg m;
    // The side is '1' or '2' here, not 'B' or 'A' as in the snapshot, and is kept as sent.
    m.side = frame[2];
    if (f.n < 5 || f[0].empty() || !Dbl(f[2], m.price) || !Int(f[3], m.shares)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.unread = Cut(f[1]);
    m.reference = Cut(f[4], kSymbolWidth);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeNyseBook(const CNyseBookMsg& m) {
    if ((m.side != '1' && m.side != '2') || !IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head('9', m.side));
    b.Glue().Field(m.symbol).Field(m.unread).Field(Num(m.price)).Field(Num(m.shares)).Field(m.reference);
    return b.Done();
}

bool ReadNyseBookSnapshot(std::string_view frame, CNyseBookSnapshotMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "H", 3, p) || (frame[2] != 'B' && frame[2] != 'A')) return Reject();
    const auto f = Split<4>(p);
    CNyseBookSnapshotMsg m;
    m.side = frame[2];
    if (f.n < 2 || f[0].empty()) return Reject();
    if (!MarkerOf(f[1]) && f.n < 4) return Reject();
    if (!Dbl(f[2], m.price) || !Int(f[3], m.shares)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.reference = Cut(f[1], kSymbolWidth);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeNyseBookSnapshot(const CNyseBookSnapshotMsg& m) {
    if ((m.side != 'B' && m.side != 'A') || !IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head('H', m.side));
    b.Glue().Field(m.symbol).Field(m.reference).Field(Num(m.price)).Field(Num(m.shares));
    return b.Done();
}

// ---- ADAP book levels ('8', 'G' main) -------------------------------------------------------

namespace {
// Levels 0 to 4 travel as the single bytes 5 to 9, so byte 7 is level 2. These are control
// characters, which is why composers add them with Raw, and they are clear of the '\0', \x04 and
// comma that Raw refuses.
bool LevelByte(char c, int& level) {
    const int v = static_cast<unsigned char>(c);
    if (v < 5 || v > 9) return false;
    level = v - 5;
    return true;
}
}  // namespace

bool ReadBookLevel(std::string_view frame, CBookLevelMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "8G", 3, p) || (frame[2] != 'B' && frame[2] != 'A')) return Reject();
    const auto f = Split<4>(p);
    CBookLevelMsg m;
    m.snapshot = frame[1] == 'G';
    m.side = frame[2];
    if (f.n < 2 || f[0].empty()) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    // Markers are looked for only in snapshot rows; in an '8' row the first byte of f1 is not
    // read.
    if (m.snapshot && MarkerOf(f[1])) {
        m.marker = f[1][0];
        out = std::move(m);
        return true;
    }
    // The level is the first byte of f1 in a 'G' row and the second in an '8' row. The length test
    // below must come before the index, since f1 may be shorter.
    const size_t at = m.snapshot ? 0 : 1;
    if (f.n < 4 || f[1].size() <= at || !LevelByte(f[1][at], m.level)) return Reject();
    if (!Dbl(f[2], m.price) || !Int(f[3], m.size)) return Reject();
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeBookLevel(const CBookLevelMsg& m) {
    if ((m.side != 'B' && m.side != 'A') || !IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head(m.snapshot ? 'G' : '8', m.side));
    b.Glue().Field(m.symbol);
    if (m.snapshot && m.marker) {
        if (!MarkerOf(std::string_view(&m.marker, 1))) return std::nullopt;
        b.Field(std::string(1, m.marker));
        return b.Done();
    }
    if (m.level < 0 || m.level > 4) return std::nullopt;
    const char levelByte = static_cast<char>(m.level + 5);
    b.Raw(m.snapshot ? std::string(1, levelByte) : std::string{'0', levelByte});
    b.Field(Num(m.price)).Field(Num(m.size));
    return b.Done();
}

// ---- European book levels ('8' main, sub-kind 5 or 6) ---------------------------------------

namespace {
bool EuroCellsOk(const CEuroBookSide& s) {
    std::optional<double> p;
    std::optional<int64_t> v;
    // The cells are kept as text and the parsed p and v are thrown away: parsing only proves that
    // price and volume are empty or numbers. Participants are checked for width alone.
    return Dbl(s.price, p) && Int(s.volume, v) && s.price.size() <= kTextWidth && s.volume.size() <= kTextWidth &&
           s.participants.size() <= kTextWidth;
}
bool ReadEuroSide(std::string_view price, std::string_view volume, std::string_view participants, CEuroBookSide& out) {
    out.price = Cut(price);
    out.volume = Cut(volume);
    out.participants = Cut(participants);
    // A number cut to its width would read as another number.
    return price.size() <= kTextWidth && volume.size() <= kTextWidth && EuroCellsOk(out);
}
}  // namespace

// nullopt stands for an empty cell as well as for one that is not a number.
std::optional<double> CEuroBookSide::Price() const {
    std::optional<double> v;
    return Dbl(price, v) ? v : std::nullopt;
}
std::optional<int64_t> CEuroBookSide::Volume() const {
    std::optional<int64_t> v;
    return Int(volume, v) ? v : std::nullopt;
}

bool IsEuroBookFrame(std::string_view frame) {
    // ReadBookLevel and ReadFuturesDepth also take type '8'; the sub-kind byte sets these frames
    // apart from theirs. SOH, ETX and the length limit are left to OpenFrame.
    return frame.size() >= 3 && frame[1] == '8' && (frame[2] == kEuroBookUpdate || frame[2] == kEuroBookSnapshot);
}

bool ReadEuroBook(std::string_view frame, CEuroBookMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "8", 3, p) || !IsEuroBookFrame(frame)) return Reject();
    const auto f = Split<8>(p);
    CEuroBookMsg m;
    m.snapshot = frame[2] == kEuroBookSnapshot;
    if (f.n < 2 || f[0].empty()) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    if (m.snapshot && MarkerOf(f[1])) {
        m.marker = f[1][0];
        out = std::move(m);
        return true;
    }
    const std::string_view head = f[1];
    // f1 packs up to three bytes: the head, the level byte and an instrument class that may be
    // missing. '0', byte 6 and 'X' give head '0', level 1 and class 'X'.
    if (head.size() < 2 || !LevelByte(head[1], m.level)) return Reject();
    m.head = head[0];
    m.instrumentClass = head.size() > 2 ? head[2] : 0;
    // Missing cells read as empty, so a frame that stops after the bid gives an empty ask side
    // instead of being refused.
    if (!ReadEuroSide(f[2], f[3], f[4], m.bid) || !ReadEuroSide(f[5], f[6], f[7], m.ask)) return Reject();
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeEuroBook(const CEuroBookMsg& m) {
    if (!IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head('8', m.snapshot ? kEuroBookSnapshot : kEuroBookUpdate));
    b.Glue().Field(m.symbol);
    if (m.marker) {
        // ReadEuroBook looks for markers in snapshots only, so one sent in an update would not
        // read back as a marker.
        if (!m.snapshot || !MarkerOf(std::string_view(&m.marker, 1))) return std::nullopt;
        b.Field(std::string(1, m.marker));
        return b.Done();
    }
    if (m.level < 0 || m.level > 4 || !EuroCellsOk(m.bid) || !EuroCellsOk(m.ask)) return std::nullopt;
    // A snapshot row whose head reads as a marker would come back as an end.
    if (m.snapshot && MarkerOf(std::string_view(&m.head, 1))) return std::nullopt;
    std::string head{m.head, static_cast<char>(m.level + 5)};
    if (m.instrumentClass) head.push_back(m.instrumentClass);
    // Raw lets control characters through for the level byte, so the head and the class need the
    // stricter check on their own.
    if (!IsSafeFieldText(std::string_view(&m.head, 1)) ||
        (m.instrumentClass && !IsSafeFieldText(std::string_view(&m.instrumentClass, 1))))
        return std::nullopt;
    b.Raw(head);
    b.Field(m.bid.price).Field(m.bid.volume).Field(m.bid.participants);
    b.Field(m.ask.price).Field(m.ask.volume).Field(m.ask.participants);
    return b.Done();
}

// ---- 'h' Axe table row ----------------------------------------------------------------------

bool ReadAxeQuote(std::string_view frame, CAxeQuoteMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "h", 2, p) || p.size() < 3) return Reject();
    // Three head bytes, the symbol up to the first colon, then comma columns: "ABCXYZ:1,2" gives
    // head ABC, symbol XYZ and columns 1 and 2. A colon at 0 means an empty symbol and refuses the
    // row.
    const std::string_view rest = p.substr(3);
    const size_t colon = rest.find(':');
    if (colon == 0 || colon == std::string_view::npos) return Reject();
    CAxeQuoteMsg m;
    m.head = std::string(p.substr(0, 3));
    m.symbol = Cut(rest.substr(0, colon), kSymbolWidth);
    const auto f = Split<CAxeQuoteMsg::kColumns>(rest.substr(colon + 1));
    // At least 1, even with nothing after the colon, since Split gives one empty field for empty
    // text. Columns past kColumns are dropped.
    m.columnCount = f.n;
    for (int i = 0; i < f.n; ++i) m.columns[static_cast<size_t>(i)] = Cut(f[i], CAxeQuoteMsg::kColumnWidth);
    out = std::move(m);
    return true;
}

// A colon inside the symbol is refused because ReadAxeQuote cuts at the first one and would read
// the rest as part of the first column.
std::optional<std::string> ComposeAxeQuote(const CAxeQuoteMsg& m) {
    if (m.head.size() != 3 || !IsSafeFieldText(m.head) || !IsSymbolText(m.symbol) ||
        m.symbol.find(':') != std::string::npos || m.columnCount < 0 || m.columnCount > CAxeQuoteMsg::kColumns)
        return std::nullopt;
    Builder b(Head('h'));
    b.Glue().Field(m.head + m.symbol + ":");
    // Without this a comma would follow the colon, and ReadAxeQuote would see an extra empty
    // column in front.
    b.Glue();
    for (int i = 0; i < m.columnCount; ++i) b.Field(m.columns[static_cast<size_t>(i)]);
    return b.Done();
}

// ---- 'T' top list ---------------------------------------------------------------------------

bool ReadTopList(std::string_view frame, CTopListMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "T", 6, p)) return Reject();
    CTopListMsg m;
    m.list = frame[2];
    const char row = frame[3];
    if (std::string_view("SWVLG").find(m.list) == std::string_view::npos || row < '0' || row > 'C') return Reject();
    // Rows 0 to 19 are the consecutive characters from '0' to 'C', not hex digits: row 10 is ':'
    // and 'C' is 67 - 48 = 19.
    m.row = row - '0';
    m.gap = std::string(frame.substr(4, 2));
    const auto f = Split<8>(p);
    if (f.n < 8 || f[0].empty() || f[1].size() != 1 || std::string_view("ANQ").find(f[1][0]) == std::string_view::npos)
        return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.market = f[1][0];
    m.unread = Cut(f[2]);
    for (size_t i = 0; i < m.texts.size(); ++i) m.texts[i] = Cut(f[static_cast<int>(i) + 3]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeTopList(const CTopListMsg& m) {
    if (std::string_view("SWVLG").find(m.list) == std::string_view::npos || m.row < 0 || m.row > 19 ||
        std::string_view("ANQ").find(m.market) == std::string_view::npos || m.gap.size() != 2 ||
        !IsSafeFieldText(m.gap) || !IsSymbolText(m.symbol))
        return std::nullopt;
    std::string head{'T', m.list, static_cast<char>('0' + m.row)};
    head += m.gap;
    Builder b(head);
    b.Glue().Field(m.symbol).Field(std::string(1, m.market)).Field(m.unread);
    for (const auto& t : m.texts) b.Field(t);
    return b.Done();
}

// ---- clocks, lock, routes -------------------------------------------------------------------

namespace {
// Takes plain digits only, so a sign or a space fails. There is no overflow check: callers pass
// two or four characters. v is overwritten even on failure.
bool Digits(std::string_view s, int& v) {
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return !s.empty();
}
}  // namespace

bool ReadMarketClock(std::string_view frame, CMarketClockMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "M&", 2, p)) return Reject();
    CMarketClockMsg m;
    m.regional = frame[1] == '&';
    size_t o = 0;  // offset of the hour within the payload
    if (m.regional) {
        if (p.size() < 2) return Reject();
        m.region = std::string(p.substr(0, 2));
        o = 2;
    }
    // HH:MM:SS MMDDYYYY takes 17 characters: hour at 0, minute at 3, second at 6, month at 9, day
    // at 11 and year at 13, all moved by 2 in a regional clock. The separators are not checked,
    // and text past the 17th is ignored.
    if (p.size() < o + 17) return Reject();
    const bool ok = Digits(p.substr(o, 2), m.hour) && Digits(p.substr(o + 3, 2), m.minute) &&
                    Digits(p.substr(o + 6, 2), m.second) && Digits(p.substr(o + 9, 2), m.month) &&
                    Digits(p.substr(o + 11, 2), m.day) && Digits(p.substr(o + 13, 4), m.year);
    if (!ok || m.hour > 23 || m.minute > 59 || m.second > 59 || m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31)
        return Reject();
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeMarketClock(const CMarketClockMsg& m) {
    // The limits also keep each number at its fixed width of two or four digits, so that the
    // offsets in ReadMarketClock hold.
    if (m.hour < 0 || m.hour > 23 || m.minute < 0 || m.minute > 59 || m.second < 0 || m.second > 59 ||
        m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.year < 0 || m.year > 9999)
        return std::nullopt;
    if (m.regional && (m.region.size() != 2 || !IsSafeFieldText(m.region))) return std::nullopt;
    char body[32];
    std::snprintf(body, sizeof body, "%02d:%02d:%02d %02d%02d%04d", m.hour, m.minute, m.second, m.month, m.day, m.year);
    std::string head = m.regional ? "&" + m.region : "M";
    Builder b(head);
    b.Glue().Field(body);
    return b.Done();
}

bool ReadServerLock(std::string_view frame, CServerLockMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "!", 2, p) || p.empty() || (p[0] != 'L' && p[0] != 'U')) return Reject();
    out.locked = p[0] == 'L';
    return true;
}

std::optional<std::string> ComposeServerLock(const CServerLockMsg& m) {
    return std::string{kFrameSoh, '!', m.locked ? 'L' : 'U', kFrameEtx};
}

bool ReadRouteAvailability(std::string_view frame, CRouteAvailabilityMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "i", 2, p)) return Reject();
    CRouteAvailabilityMsg m;
    // Positions count from the start of the frame, so 2 is the first payload byte. frame.size() -
    // 1 is the ETX; positions from there on are set to not flagged, which lets a short frame
    // through.
    for (int pos = 0; pos <= CRouteAvailabilityMsg::kLast; ++pos)
        m.flagged[static_cast<size_t>(pos)] =
            pos >= 2 && static_cast<size_t>(pos) < frame.size() - 1 && frame[static_cast<size_t>(pos)] == 'T';
    out = m;
    return true;
}

std::optional<std::string> ComposeRouteAvailability(const CRouteAvailabilityMsg& m) {
    std::string s{kFrameSoh, 'i'};
    // Positions below kFirst are written as 'F', even if flagged, so that the later flags keep
    // their offsets.
    for (int pos = 2; pos <= CRouteAvailabilityMsg::kLast; ++pos)
        s.push_back(pos >= CRouteAvailabilityMsg::kFirst && m.flagged[static_cast<size_t>(pos)] ? 'T' : 'F');
    s.push_back(kFrameEtx);
    return s;
}

std::string ComposeLoginDataDone() { return {kFrameSoh, 'k', kFrameEtx}; }
std::string ComposeForcedLogoff() { return {kFrameSoh, 'j', kFrameEtx}; }

// ---- option server --------------------------------------------------------------------------

bool ReadFuturesDepth(std::string_view frame, CFuturesDepthMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "8", 3, p) || frame[2] < '1' || frame[2] > '3') return Reject();
    CFuturesDepthMsg m;
    m.sides = frame[2];
    const auto f = Split<6>(p);
    if (f.n < 2 || f[0].empty()) return Reject();
    // The level byte stands alone or follows one byte that is not read.
    const std::string_view lv = f[1];
    if ((lv.size() != 1 && lv.size() != 2) || !LevelByte(lv.back(), m.level)) return Reject();
    bool ok = true;
    // '1' is bid only, '2' ask only and '3' both. With '2' the ask takes f2 and f3, where the
    // other two have the bid, so only '3' needs six fields.
    if (m.sides == '3') {
        ok = f.n >= 6 && Dbl(f[2], m.bidPrice) && Int(f[3], m.bidSize) && Dbl(f[4], m.askPrice) && Int(f[5], m.askSize);
    } else if (m.sides == '1') {
        ok = f.n >= 4 && Dbl(f[2], m.bidPrice) && Int(f[3], m.bidSize);
    } else {
        ok = f.n >= 4 && Dbl(f[2], m.askPrice) && Int(f[3], m.askSize);
    }
    if (!ok) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeFuturesDepth(const CFuturesDepthMsg& m) {
    if (m.sides < '1' || m.sides > '3' || m.level < 0 || m.level > 4 || !IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head('8', m.sides));
    // Writes f1 in its two-byte form; ReadFuturesDepth takes only the last byte of it as the
    // level.
    b.Glue().Field(m.symbol).Raw(std::string{'0', static_cast<char>(m.level + 5)});
    if (m.sides != '2') b.Field(Num(m.bidPrice)).Field(Num(m.bidSize));
    if (m.sides != '1') b.Field(Num(m.askPrice)).Field(Num(m.askSize));
    return b.Done();
}

bool ReadFuturesDepthSnapshot(std::string_view frame, CFuturesDepthSnapshotMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "J", 3, p)) return Reject();
    CFuturesDepthSnapshotMsg m;
    const char b2 = frame[2];
    const auto f = Split<5>(p);
    // The byte after the type is either a marker or the level. A marker frame is accepted with no
    // other test, so its symbol may be empty.
    if (MarkerOf(std::string_view(&b2, 1))) {
        m.marker = b2;
        m.symbol = Cut(f[0], kSymbolWidth);
        out = std::move(m);
        return true;
    }
    if (!LevelByte(b2, m.level) || f.n < 5 || f[0].empty()) return Reject();
    if (!Dbl(f[1], m.bidPrice) || !Int(f[2], m.bidSize) || !Dbl(f[3], m.askPrice) || !Int(f[4], m.askSize)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeFuturesDepthSnapshot(const CFuturesDepthSnapshotMsg& m) {
    if (m.marker) {
        // IsSymbolText is not used here because it would refuse the empty symbol that a marker
        // frame may have.
        if (!MarkerOf(std::string_view(&m.marker, 1)) || !IsSafeFieldText(m.symbol) || m.symbol.size() > kSymbolWidth)
            return std::nullopt;
        Builder b(Head('J', m.marker));
        b.Glue().Field(m.symbol);
        return b.Done();
    }
    if (m.level < 0 || m.level > 4 || !IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(std::string{'J', static_cast<char>(m.level + 5)});
    b.Glue().Field(m.symbol).Field(Num(m.bidPrice)).Field(Num(m.bidSize)).Field(Num(m.askPrice)).Field(Num(m.askSize));
    return b.Done();
}

double COptionChainRowMsg::Change() const {
    // With last absent or 0 the result is 0 instead of minus the previous close. Last 2.5 after a
    // close of 2 gives 0.5.
    const double l = last.value_or(0);
    if (l == 0) return 0;
    return l - previousClose.value_or(0);
}

double COptionChainRowMsg::PercentChange() const {
    // Avoids dividing by zero when the previous close is absent or 0. A change of 0.5 on a close
    // of 2 gives 25.
    const double pc = previousClose.value_or(0);
    if (pc == 0) return 0;
    return Change() * 100 / pc;
}

bool COptionChainRowMsg::IsCall() const {
    // The next-to-last letter is taken as the month code, where 'A' to 'L' are calls and 'M' to
    // 'X' puts: "ABCAE" is a call and "ABCME" is not. A symbol under two characters gives false.
    return optionSymbol.size() >= 2 && optionSymbol[optionSymbol.size() - 2] < 'M';
}

bool ReadOptionChainRow(std::string_view frame, COptionChainRowMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "O", 3, p)) return Reject();
    const auto f = Split<21>(p);
    COptionChainRowMsg m;
    m.unread = frame[2];
    if (f.n < 2 || f[0].empty()) return Reject();
    m.underlying = Cut(f[0], kSymbolWidth);
    m.optionSymbol = Cut(f[1], kSymbolWidth);
    // In a marker row f6 and f7 are not parsed, so text there does not refuse it. An ordinary row
    // may lack them, which leaves the numbers empty.
    if (!m.Marker()) {
        if (f[1].empty() || !Dbl(f[6], m.previousClose) || !Dbl(f[7], m.last)) return Reject();
    }
    // columns[0] is f2, so f6 and f7 are kept twice: as numbers and as text in columns[4] and
    // columns[5].
    m.columnCount = f.n - 2;
    for (int i = 2; i < f.n; ++i) m.columns[static_cast<size_t>(i - 2)] = Cut(f[i]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeOptionChainRow(const COptionChainRowMsg& m) {
    if (!IsSymbolText(m.underlying) || m.optionSymbol.size() > kSymbolWidth || m.columnCount < 0 ||
        m.columnCount > static_cast<int>(m.columns.size()))
        return std::nullopt;
    if (!IsSafeFieldText(std::string_view(&m.unread, 1))) return std::nullopt;
    Builder b(Head('O', m.unread));
    b.Glue().Field(m.underlying).Field(m.optionSymbol);
    for (int i = 0; i < m.columnCount; ++i) {
        // f6 and f7 carry the record's numbers when it has them.
        const int field = i + 2;
        // The number wins over the text in columns, but is written only if columnCount reaches it:
        // at least 5 for f6 and 6 for f7.
        if (field == 6 && m.previousClose) b.Field(Num(m.previousClose));
        else if (field == 7 && m.last) b.Field(Num(m.last));
        else b.Field(m.columns[static_cast<size_t>(i)]);
    }
    return b.Done();
}

bool ReadFuturesMargin(std::string_view frame, CFuturesMarginMsg& out) {
    std::string_view p;
    if (!OpenFrame(frame, "Y", 2, p)) return Reject();
    const auto f = Split<4>(p);
    CFuturesMarginMsg m;
    if (f.n < 4 || f[0].empty() || !Dbl(f[2], m.initialMargin) || !Dbl(f[3], m.maintenanceMargin)) return Reject();
    m.symbol = Cut(f[0], kSymbolWidth);
    m.account = Cut(f[1]);
    out = std::move(m);
    return true;
}

std::optional<std::string> ComposeFuturesMargin(const CFuturesMarginMsg& m) {
    if (!IsSymbolText(m.symbol)) return std::nullopt;
    Builder b(Head('Y'));
    b.Glue().Field(m.symbol).Field(m.account).Field(Num(m.initialMargin)).Field(Num(m.maintenanceMargin));
    return b.Done();
}

// ---- requests -------------------------------------------------------------------------------

const CSubscriptionKind* SubscriptionKindOf(uint32_t bit) {
    // Compares the whole value, not single bits within a mask. The pointer is to the table's own
    // entry, so the caller must not free it.
    for (const auto& k : kSubscriptionKinds)
        if (k.bit == bit) return &k;
    return nullptr;
}

namespace {
// Subscribe and unsubscribe differ only in the verb, 'A' or 'D'; the kind digit comes from the
// table entry for bit. flag is sent as one digit, so anything but 0 or 1 is refused.
std::optional<std::string> ComposeSubscription(char verb, uint32_t bit, std::string_view symbol, int flag) {
    const CSubscriptionKind* k = SubscriptionKindOf(bit);
    if (!k || !IsSymbolText(symbol) || (flag != 0 && flag != 1)) return std::nullopt;
    return ComposeFrame(std::string{verb, ','}, {std::string_view(&k->kindDigit, 1), flag ? "1" : "0", symbol});
}
}  // namespace

std::optional<std::string> ComposeSubscribeRequest(uint32_t bit, std::string_view symbol, int flag) {
    return ComposeSubscription('A', bit, symbol, flag);
}

std::optional<std::string> ComposeUnsubscribeRequest(uint32_t bit, std::string_view symbol, int flag) {
    return ComposeSubscription('D', bit, symbol, flag);
}

std::optional<std::string> ComposePrintsHistoryRequest(char kind, std::string_view symbol) {
    // The kind joins the 'T' without a comma, so '1' gives the head "T1".
    if ((kind != '0' && kind != '1' && kind != '2') || !IsSymbolText(symbol)) return std::nullopt;
    return ComposeFrame(std::string{'T', kind}, {symbol});
}
