/*
 * Holds the rules of a tape of trades and quotes: reading numbers, writing texts, filtering,
 * choosing colours and working out trade sizes. Fields that cannot be read give 0 or an empty text
 * instead of an error, and the quote filters then refuse a price of 0. StyleForKind picks the
 * letter and colour of a row, and PriceText can put that letter before the price. These functions
 * share no state; TradeSize changes only the volume its caller passes in. CPrintQuoteTable keeps
 * one quote per symbol behind its own lock and hands out copies.
 */
#include "quotes/PrintFilters.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shell/controls/FormViewUpdateWnd.h"
#include "trading/PostOrder.h"

namespace prints {

namespace {

bool IsBlank(char c) {
    // Compared directly, so neither the locale nor a negative char plays a part.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string_view CutToField(std::string_view src, std::size_t capacity) {
    if (capacity == 0) return {};
    // One place is kept for a terminating zero: a capacity of 16 leaves at most 15 bytes. The loop
    // then steps back while the first byte cut off is a UTF-8 continuation byte, so no character
    // is split. With a two-byte character at indexes 14 and 15, n goes from 15 to 14.
    std::size_t n = std::min(src.size(), capacity - 1);
    while (n > 0 && n < src.size() && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    // A view into src, valid only as long as the caller's text.
    return src.substr(0, n);
}

double ReadPrice(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken by hand because from_chars accepts no plus sign. A second sign then fails
    // the digit test.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only a decimal number: "inf", "nan" and hexadecimal forms count as no number.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0.0;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    // A lone "." gets this far and gives 0, as does a number out of range. Text after the number
    // is ignored: "12.5x" reads as 12.5.
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

long long ReadInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        // Tested before multiplying, so v never overflows; too large a number stays at the
        // maximum. Its negative also fits, which keeps the negation below within range.
        if (v > (kMax - d) / 10) {
            v = kMax;
            break;
        }
        v = v * 10 + d;
    }
    return negative ? -v : v;
}

std::string PriceText(char letter, double price) {
    // Room for the longest double in this format, over 300 digits before the point. The letter 'T'
    // with 101.5 gives "T101.5000".
    char buf[400];
    const int len = letter != 0 ? std::snprintf(buf, sizeof buf, "%c%.4f", letter, price)
                                : std::snprintf(buf, sizeof buf, "%.4f", price);
    if (len <= 0) return {};
    return std::string(buf, std::min(static_cast<std::size_t>(len), sizeof buf - 1));
}

// Each of the first three characters carries one number, its code less 45. "6-7" has the codes 54,
// 45 and 55 and gives "09:00:10". One part out of range makes the whole text empty.
std::string TradeTimeText(std::string_view field) {
    if (field.size() < 3) return {};
    const int h = static_cast<unsigned char>(field[0]) - 45;
    const int m = static_cast<unsigned char>(field[1]) - 45;
    const int s = static_cast<unsigned char>(field[2]) - 45;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

std::string SymbolText(std::string_view key) {
    return CFormViewUpdateWnd::DisplaySymbol(key);
}

// ---------------------------------------------------------------- price step

int ClampPriceStep(int cents) {
    return std::clamp(cents, kMinPriceStep, kMaxPriceStep);
}

long long PriceCents(double price) {
    // Far beyond any traded price; keeps differences of two prices inside long long.
    constexpr double kLimit = 1e15;
    // Rounded because products are inexact: 0.29 * 100 falls just short of 29 and would be cut to
    // 28.
    const double c = std::round(price * 100.0);
    // NaN has no integer value to convert to. Infinities are caught by the clamp.
    if (std::isnan(c)) return 0;
    return static_cast<long long>(std::clamp(c, -kLimit, kLimit));
}

bool PassesPriceStep(double price, double lastPrice, int stepCents) {
    const long long step = ClampPriceStep(stepCents);
    if (step == 1) return true;
    const long long cents = PriceCents(price);
    // The grid starts again at each dollar. With a step of 3, 99 cents lies on it, but 102 does
    // not, because only its 2 cents count.
    const long long withinDollar = (cents < 0 ? -cents : cents) % 100;
    if (withinDollar % step == 0) return true;
    // Off the grid, a price passes only if it is a full step from the last one. With a step of 5,
    // 10.03 fails after 10.00 but passes after 10.08.
    const long long diff = PriceCents(lastPrice) - cents;
    return (diff < 0 ? -diff : diff) >= step;
}

// ---------------------------------------------------------------- colours

pf::COLORREF TradeColour(const PrintColours& colours, double p, double bid, double ask) {
    // Later tests override earlier ones. With bid and ask both equal to the price, the ask colour
    // wins; with bid 10.02 and ask 10.00, a price of 10.01 ends as above the ask.
    pf::COLORREF c = colours.between;
    if (p < bid) c = colours.belowBid;
    if (p == bid) c = colours.atBid;
    if (p == ask) c = colours.atAsk;
    if (p > ask) c = colours.aboveAsk;
    if (p > bid && p < ask) c = colours.between;
    return c;
}

RowStyle StyleForKind(const PrintColours& colours, char kind, double price, double bid, double ask,
                      bool level2Kinds) {
    switch (kind) {
        case 'L': return {'T', TradeColour(colours, price, bid, ask)};
        case 'B': return {'B', colours.level1Bid};
        case 'A': return {'A', colours.level1Ask};
        case 'D':
            if (level2Kinds) return {'B', colours.level2Bid};
            break;
        case 'C':
            if (level2Kinds) return {'A', colours.level2Ask};
            break;
        default: break;
    }
    // Reached by unknown kinds, and by 'D' and 'C' when level2Kinds is off. Letter 0 makes
    // PriceText leave the letter out.
    return {0, kGreen};
}

// ---------------------------------------------------------------- filters

bool MmidFilter::Passes(std::string_view mmid) const {
    // The choices are alternatives and one match is enough. With none set, nothing passes.
    if (all) return true;
    if (ecnOnly && IsEcnCode(mmid)) return true;
    if (exceptEcn && !IsEcnCode(mmid)) return true;
    return one && mmid == text;
}

bool PrintFilter::PassesTrade(long long size) const {
    return showTrades && PassesSize(size);
}

bool PrintFilter::PassesLevel1Quote(char side, double price, long long size) const {
    // A side other than 'B' or 'A' is never shown.
    const bool shown = side == 'B' ? showBids : side == 'A' ? showAsks : false;
    return level1 && shown && price != 0.0 && PassesSize(size);
}

bool PrintFilter::PassesLevel2Quote(char side, std::string_view participant, double price, long long size) const {
    const bool shown = side == 'B' ? showBids : side == 'A' ? showAsks : false;
    return level2 && shown && price != 0.0 && PassesSize(size) && mmid.Passes(participant);
}

// ---------------------------------------------------------------- trade sizes

std::optional<long long> TradeSize(CumulativeVolume& stored, char subKind, long long sizeOrVolume,
                                   long long totalVolume) {
    // Here the value is a running volume, and the size is its growth: 1000 followed by 1200 gives
    // 200. The first value has nothing to compare with and gives no size. A lower one gives none
    // either but becomes the new base.
    if (subKind == '1') {
        const bool known = stored.known;
        const long long before = stored.volume;
        stored.volume = sizeOrVolume;
        stored.known = true;
        if (!known) return std::nullopt;
        // Volumes are read saturated, so both lie within long long; the difference may not.
        if (sizeOrVolume < before) return std::nullopt;
        const unsigned long long d = static_cast<unsigned long long>(sizeOrVolume) - static_cast<unsigned long long>(before);
        if (d > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(d);
    }
    if (subKind == '2') {
        if (sizeOrVolume < 0) return std::nullopt;
        // This sub-kind brings the size itself. A nonzero total replaces the stored volume;
        // otherwise the size is added to a known one, so 1000 and a size of 50 make 1050. An
        // unknown volume stays unknown.
        if (totalVolume != 0) {
            stored.volume = totalVolume;
            stored.known = true;
        } else if (stored.known) {
            if (stored.volume > std::numeric_limits<long long>::max() - sizeOrVolume) {
                stored.volume = std::numeric_limits<long long>::max();
            } else {
                stored.volume += sizeOrVolume;
            }
        }
        return sizeOrVolume;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- quote table

namespace {

// Storing and searching cut the symbol alike, so an overlong one is still found. Symbols that
// differ only beyond the cut share an entry.
std::string_view Key(std::string_view symbol) {
    return CutToField(symbol, PrintQuote::kSymbolSize);
}

}  // namespace

// The caller must hold m_lock, and keep it while using the pointer, because adding and removing
// move the entries.
PrintQuote* CPrintQuoteTable::FindLocked(std::string_view symbol) {
    const std::string_view key = Key(symbol);
    for (PrintQuote& q : m_entries)
        if (q.symbol == key) return &q;
    return nullptr;
}

const PrintQuote* CPrintQuoteTable::FindLocked(std::string_view symbol) const {
    const std::string_view key = Key(symbol);
    for (const PrintQuote& q : m_entries)
        if (q.symbol == key) return &q;
    return nullptr;
}

bool CPrintQuoteTable::Add(std::string_view symbol, int instrument) {
    std::lock_guard g(m_lock);
    // Search and insertion happen under one lock, so two threads cannot add the same symbol. An
    // existing entry keeps its instrument.
    if (FindLocked(symbol) != nullptr) return false;
    PrintQuote q;
    q.symbol = std::string(Key(symbol));
    q.instrument = instrument;
    // New symbols go to the front, so Symbols lists the latest first.
    m_entries.insert(m_entries.begin(), std::move(q));
    return true;
}

bool CPrintQuoteTable::Remove(std::string_view symbol) {
    std::lock_guard g(m_lock);
    const std::string_view key = Key(symbol);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->symbol == key) {
            // Stopping at the first match is enough, because Add refuses duplicates.
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

void CPrintQuoteTable::Clear() {
    std::lock_guard g(m_lock);
    m_entries.clear();
}

bool CPrintQuoteTable::Contains(std::string_view symbol) const {
    std::lock_guard g(m_lock);
    return FindLocked(symbol) != nullptr;
}

std::size_t CPrintQuoteTable::Count() const {
    std::lock_guard g(m_lock);
    return m_entries.size();
}

std::vector<std::string> CPrintQuoteTable::Symbols() const {
    std::lock_guard g(m_lock);
    // Copied under the lock, so the caller can walk the names without it.
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const PrintQuote& q : m_entries) out.push_back(q.symbol);
    return out;
}

std::optional<PrintQuote> CPrintQuoteTable::Get(std::string_view symbol) const {
    std::lock_guard g(m_lock);
    const PrintQuote* q = FindLocked(symbol);
    if (q == nullptr) return std::nullopt;
    return *q;
}

}  // namespace prints
