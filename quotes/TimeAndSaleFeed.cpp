/*
 * Applies server messages for one symbol to the print list, and passes back as an Outcome what the
 * caller must act on, such as a title or a refusal. Accepts is a lock-free first test; Apply then
 * takes the lock, picks the handler by the message's second byte and drops anything for another
 * symbol. BeginSymbol must name a symbol before a message can have effect. Calls into the list are
 * made with the lock held, so list code must not call back into a method here that takes it.
 */
#include "quotes/TimeAndSaleFeed.h"

#include <cstdio>
#include <cstring>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "quotes/PrintListCtrl.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
constexpr char kCompleteMark = '\x04';

// The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
// terminator.
std::string CountText(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return buf;
}

// An empty field yields the terminating zero, which matches none of the marker characters.
char FirstChar(const char* field) { return field[0]; }

}  // namespace

bool CTimeAndSaleFilter::ShowsMmid(std::string_view id) const {
    prints::MmidFilter f;
    f.all = mmid[kMmidAll] != 0;
    f.ecnOnly = mmid[kMmidEcnOnly] != 0;
    f.exceptEcn = mmid[kMmidExceptEcn] != 0;
    // One participant with no name set names nobody.
    f.one = mmid[kMmidOne] != 0 && !mmidText.empty();
    f.text = mmidText;
    return f.Passes(id);
}

CTimeAndSaleFeed::CTimeAndSaleFeed(CPrintListCtrl& list) : m_list(list) {}

void CTimeAndSaleFeed::SetFilter(const CTimeAndSaleFilter& filter) {
    std::lock_guard<std::mutex> g(m_lock);
    m_filter = filter;
    // This atomic copy of the level 2 setting lets Accepts read it without the lock; it has to
    // change together with the filter.
    m_level2.store(filter.level2 != 0);
}

CTimeAndSaleFilter CTimeAndSaleFeed::GetFilter() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_filter;
}

// Symbol, volume, history flag and rows change under one lock, so Apply cannot add a row for the
// old symbol after the list is cleared. An empty key leaves no history pending, and history
// messages are then turned away.
void CTimeAndSaleFeed::BeginSymbol(std::string_view key) {
    std::lock_guard<std::mutex> g(m_lock);
    m_symbol.assign(key);
    m_volume = prints::CumulativeVolume{};
    m_historyPending.store(!key.empty());
    m_list.ClearRows();
}

std::string CTimeAndSaleFeed::GetSymbol() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_symbol;
}

std::optional<int64_t> CTimeAndSaleFeed::GetLastVolume() const {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_volume.known) return std::nullopt;
    return m_volume.volume;
}

// Reads the symbol without locking, so the caller must already hold the lock; going through
// GetSymbol instead would lock the same mutex twice. With no symbol set, even an empty field does
// not match.
bool CTimeAndSaleFeed::IsOwnSymbol(const char* field) const { return !m_symbol.empty() && m_symbol == field; }

std::string CTimeAndSaleFeed::FormatTradeTime(std::string_view field) { return prints::TradeTimeText(field); }

std::string CTimeAndSaleFeed::BuildTitle(std::string_view current, std::string_view name, std::string_view currency) {
    const size_t dash = current.find('-');
    // Cuts at the first dash and also drops the character before it, so a title built earlier can
    // be passed in again: "ABC -- Name(Currency:USD)" has its dash at index 4 and is cut to "ABC".
    // A dash at index 0 leaves nothing, which also keeps dash - 1 from wrapping round.
    if (dash != std::string_view::npos) current = current.substr(0, dash == 0 ? 0 : dash - 1);
    // One leading T or F is not shown: "TUSD" becomes "USD".
    if (!currency.empty() && (currency.front() == 'T' || currency.front() == 'F')) currency.remove_prefix(1);
    std::string title(current);
    title += " -- ";
    title += name;
    title += "(Currency:";
    title += currency;
    title += ")";
    return title;
}

// Takes no lock, so the answer may be out of date by the time the message is applied; Apply tests
// the history flag and the level 2 setting again.
bool CTimeAndSaleFeed::Accepts(const char* m, int n) const {
    if (m == nullptr || n < 3) return false;
    switch (m[1]) {
        case '2': case '3': case '6': return true;
        case 'I': return m_historyPending.load();
        case 'P': return m_level2.load();
        default: return false;
    }
}

CTimeAndSaleFeed::Outcome CTimeAndSaleFeed::Apply(const char* m, int n) {
    if (m == nullptr || n < 3 || m[0] != kSoh) return {};
    int end = n;
    // The end mark is optional and is left out of the body, so it cannot end up in the last field.
    if (m[end - 1] == kEtx) --end;
    const char type = m[1];
    std::lock_guard<std::mutex> g(m_lock);
    switch (type) {
        case '2':
            // Trades have a sub-kind byte before the body, so their fields start one byte later
            // than in the other messages.
            if (end > 3) ApplyTrade(m[2], m + 3, end - 3);
            return {};
        case '3': ApplyBidAsk(m + 2, end - 2); return {};
        case '6': {
            // The mark of a complete record is the last byte before the end mark and is not part
            // of the body. With 10 bytes ending in both marks, end is 9 and the body is the 6
            // bytes from index 2.
            const bool complete = end > 2 && m[end - 1] == kCompleteMark;
            return ApplyLevel1(m + 2, complete ? end - 3 : end - 2, complete);
        }
        case 'I':
            if (!m_historyPending.load()) return {};
            return ApplyHistory(m + 2, end - 2);
        case 'P':
            if (m_filter.level2 != 0) ApplyMarketMaker(m + 2, end - 2);
            return {};
        default: return {};
    }
}

void CTimeAndSaleFeed::ApplyTrade(char subKind, const char* body, int length) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    if (!IsOwnSymbol(f[0])) return;
    // Sub-kind '1' carries the day's volume, '2' the trade's size; the volume is kept even
    // when no row is made.
    const std::optional<long long> size =
        prints::TradeSize(m_volume, subKind, prints::ReadInteger(f[3]), prints::ReadInteger(f[5]));
    // The size filter comes after TradeSize, so a trade hidden here has still been counted in the
    // day's volume.
    if (!size || *size < 0 || m_filter.showTrades == 0 || *size < m_filter.minSize) return;
    if (prints::ReadPrice(f[2]) == 0.0) return;
    // For sub-kind '1' the row shows the size worked out above; for the others it shows the
    // field's text as sent.
    const std::string volumeText = subKind == '1' ? CountText(*size) : std::string(f[3]);
    m_list.AddPrintRow(f[2], volumeText, FormatTradeTime(f[4]), f[1], "", 1, 'L');
}

void CTimeAndSaleFeed::ApplyBidAsk(const char* body, int length) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    if (!IsOwnSymbol(f[0])) return;
    struct Side {
        const char* price;
        const char* size;
        int show;
        char kind;
    };
    // The bid goes first, so when both sides make a row the ask's is added last.
    for (const Side& s : {Side{f[2], f[3], m_filter.showBids, 'B'}, Side{f[4], f[5], m_filter.showAsks, 'A'}}) {
        const double price = prints::ReadPrice(s.price);
        const long long size = prints::ReadInteger(s.size);
        if (price == 0.0 || size == 0) continue;
        // The best price is set before the display filters are tested, because the list needs it
        // even when no quote row is shown. With a minimum size of 500, a bid for 300 moves the
        // best bid but adds no row.
        if (s.kind == 'B') m_list.SetBestBid(price);
        else m_list.SetBestAsk(price);
        if (m_filter.level1 != 0 && s.show != 0 && size >= m_filter.minSize)
            m_list.AddPrintRow(s.price, s.size, "", f[1], "", 1, s.kind);
    }
}

CTimeAndSaleFeed::Outcome CTimeAndSaleFeed::ApplyLevel1(const char* body, int length, bool complete) {
    CommaField f[26];
    SplitCommaFields(body, length, f, 26);
    if (!IsOwnSymbol(f[0])) return {};
    Outcome out;
    out.symbol = f[0];
    const char marker = FirstChar(f[1]);
    // A refusal returns before the volume and the best prices are touched, so those keep their
    // values.
    if (marker == '*' || marker == '$') {
        out.kind = Outcome::Kind::Refused;
        return out;
    }
    if (complete) {
        out.kind = Outcome::Kind::Title;
        out.name = WireTextToUser(f[20]);
        out.currency = f[25];
    }
    // An update leaves what it does not carry (an empty or 0 field); the complete record
    // sets everything.
    m_volume.Report(prints::ReadInteger(f[11]));
    const double ask = prints::ReadPrice(f[8]);
    const double bid = prints::ReadPrice(f[7]);
    if (complete || ask != 0.0) m_list.SetBestAsk(ask);
    if (complete || bid != 0.0) m_list.SetBestBid(bid);
    return out;
}

// Each message carries one history row or a marker in its second field. Any of the three markers
// ends the history, after which further history messages are ignored until BeginSymbol is called
// with a key.
CTimeAndSaleFeed::Outcome CTimeAndSaleFeed::ApplyHistory(const char* body, int length) {
    CommaField f[5];
    SplitCommaFields(body, length, f, 5);
    if (!IsOwnSymbol(f[0])) return {};
    Outcome out;
    out.symbol = f[0];
    switch (FirstChar(f[1])) {
        case '*':
            m_historyPending.store(false);
            out.kind = Outcome::Kind::UnknownSymbol;
            return out;
        case '$':
            m_historyPending.store(false);
            out.kind = Outcome::Kind::NotPermitted;
            return out;
        case '@':
            // The rows appended so far appear together.
            m_list.RefreshRows();
            m_historyPending.store(false);
            return {};
        default:
            m_list.AppendHistoryRow(f[3], f[4], FormatTradeTime(f[2]), f[1]);
            return {};
    }
}

// Both sides of one participant's quote are tested separately and may add two rows, one or none.
// The best bid and ask are left alone here; they come from the level 1 and bid/ask messages.
void CTimeAndSaleFeed::ApplyMarketMaker(const char* body, int length) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    if (!IsOwnSymbol(f[0]) || !m_filter.ShowsMmid(f[1])) return;
    if (m_filter.showBids != 0 && prints::ReadPrice(f[2]) != 0.0 && prints::ReadInteger(f[3]) >= m_filter.minSize)
        m_list.AddPrintRow(f[2], f[3], "", "", f[1], 1, 'B');
    if (m_filter.showAsks != 0 && prints::ReadPrice(f[4]) != 0.0 && prints::ReadInteger(f[5]) >= m_filter.minSize)
        m_list.AddPrintRow(f[4], f[5], "", "", f[1], 1, 'A');
}
