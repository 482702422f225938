#pragma once
// What the print lists (time and sales, ticker, position monitor) and their windows share: the
// filters that decide whether a trade or quote becomes a row (kind, size, price step, market
// participant), the trade size taken from cumulative volumes, the row colours and the row texts,
// a per-symbol quote table and fixed row storage. One piece, so the lists cannot drift apart.
//
// Nothing here touches a window or the server; the lists and their workers call it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Types.h"

namespace prints {

inline constexpr pf::COLORREF kGreen = pf::RGB(0, 255, 0);
inline constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);
inline constexpr pf::COLORREF kWhite = pf::RGB(255, 255, 255);
inline constexpr pf::COLORREF kYellow = pf::RGB(255, 255, 0);

// ---------------------------------------------------------------- texts

// Copies a text into a fixed NUL-terminated field, cut to fit at a whole UTF-8 character.
template <std::size_t N>
void CopyField(char (&dst)[N], std::string_view src) {
    static_assert(N > 0);
    std::size_t n = std::min(src.size(), N - 1);
    while (n > 0 && n < src.size() && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    if (n != 0) std::memcpy(dst, src.data(), n);  // an empty view may hold no pointer
    dst[n] = '\0';
}

// The text cut the way CopyField cuts it into a field of `capacity` bytes (NUL included).
std::string_view CutToField(std::string_view src, std::size_t capacity);

// The number a price text reads as: leading blanks, an optional sign, digits with an optional
// point and exponent, anything after ignored; 0 when the text does not start with a number or
// the number is not finite.
double ReadPrice(std::string_view text);
// A size or volume field: leading blanks, an optional sign, decimal digits, anything after
// ignored; 0 for no number; saturates at the limits of long long.
long long ReadInteger(std::string_view text);

// "<letter><price with four decimals>" (no letter when letter is 0), cut to the field.
std::string PriceText(char letter, double price);
// "hh:mm:ss" from a trade's time field, whose first three bytes are hours, minutes and seconds
// each stored as the value plus 45; empty when the field is shorter or a value is out of range.
std::string TradeTimeText(std::string_view field);
// A symbol key as the lists show it: "USMSFT" as "MSFT", "JP1234" as "JP:1234", a key of fewer
// than three characters unchanged.
std::string SymbolText(std::string_view key);

// ---------------------------------------------------------------- price step

inline constexpr int kMinPriceStep = 1;
inline constexpr int kMaxPriceStep = 99;
// A step from a document or a dialog, kept between 1 and 99 cents.
int ClampPriceStep(int cents);
// The price in whole cents, rounded to the nearest; saturates far beyond any real price (NaN 0).
long long PriceCents(double price);
// A price passes when its cents within the dollar are a multiple of the step, or when it lies
// at least the step (in cents) away from the last shown price. The step is clamped first, so a
// step of 1 passes everything.
bool PassesPriceStep(double price, double lastPrice, int stepCents);

// ---------------------------------------------------------------- colours

struct PrintColours {
    pf::COLORREF belowBid = kRed;
    pf::COLORREF atBid = kRed;
    pf::COLORREF atAsk = kGreen;
    pf::COLORREF aboveAsk = kGreen;
    pf::COLORREF between = kWhite;
    pf::COLORREF level1Bid = kGreen;
    pf::COLORREF level1Ask = kRed;
    pf::COLORREF level2Bid = kGreen;
    pf::COLORREF level2Ask = kRed;
};

// The colour setters of a print list, each one field of its PrintColours. List has
// SetColour(pf::COLORREF PrintColours::*field, pf::COLORREF c), which sets the field under the
// list's own lock, and befriends this class.
template <class List>
class PrintColourSetters {
public:
    void SetBelowBidColor(pf::COLORREF c) { Set(&PrintColours::belowBid, c); }
    void SetAtBidColor(pf::COLORREF c) { Set(&PrintColours::atBid, c); }
    void SetAtAskColor(pf::COLORREF c) { Set(&PrintColours::atAsk, c); }
    void SetAboveAskColor(pf::COLORREF c) { Set(&PrintColours::aboveAsk, c); }
    void SetBetweenColor(pf::COLORREF c) { Set(&PrintColours::between, c); }
    void SetLevel1BidColor(pf::COLORREF c) { Set(&PrintColours::level1Bid, c); }
    void SetLevel1AskColor(pf::COLORREF c) { Set(&PrintColours::level1Ask, c); }
    void SetLevel2BidColor(pf::COLORREF c) { Set(&PrintColours::level2Bid, c); }
    void SetLevel2AskColor(pf::COLORREF c) { Set(&PrintColours::level2Ask, c); }

protected:
    PrintColourSetters() = default;
    ~PrintColourSetters() = default;

private:
    void Set(pf::COLORREF PrintColours::*field, pf::COLORREF c) { static_cast<List&>(*this).SetColour(field, c); }
};

// A trade's colour by its price against the best bid and ask. Each rule that holds overrides
// the one before (below bid, at bid, at ask, above ask, between), so a trade at a locked quote
// is at the ask and a trade with no quote yet (bid and ask 0) is above the ask.
pf::COLORREF TradeColour(const PrintColours& colours, double price, double bid, double ask);

struct RowStyle {
    char letter = 0;   // the price text's first character; 0 for none
    pf::COLORREF colour = kGreen;
};
// 'L' trade ("T", by position), 'B' bid, 'A' ask (level-1 colours). With level2Kinds, 'D' is a
// level-2 bid and 'C' a level-2 ask (letters "B" and "A", level-2 colours). Any other kind: no
// letter, green.
RowStyle StyleForKind(const PrintColours& colours, char kind, double price, double bid, double ask,
                      bool level2Kinds);

// ---------------------------------------------------------------- filters

// The market-participant filter of level-2 quotes. With no choice set no quote passes.
struct MmidFilter {
    bool all = true;
    bool ecnOnly = false;
    bool exceptEcn = false;
    bool one = false;
    std::string text;   // the participant of `one`, compared exactly

    bool Passes(std::string_view mmid) const;
};

// Which prints become rows. Sizes below 0 never pass; a price of 0 never makes a quote row.
struct PrintFilter {
    bool level1 = true;
    bool level2 = false;
    bool showTrades = true;
    bool showBids = true;
    bool showAsks = true;
    long long minimumSize = 1;
    MmidFilter mmid;

    bool PassesSize(long long size) const { return size >= 0 && size >= minimumSize; }
    // A trade row of this size.
    bool PassesTrade(long long size) const;
    // A level-1 quote row; side 'B' bid or 'A' ask.
    bool PassesLevel1Quote(char side, double price, long long size) const;
    // A level-2 (participant) quote row: level 2 on, the participant passes, side and size.
    bool PassesLevel2Quote(char side, std::string_view mmid, double price, long long size) const;
};

// ---------------------------------------------------------------- trade sizes

// A symbol's cumulative volume of the day as last reported, and whether one was reported.
struct CumulativeVolume {
    long long volume = 0;
    bool known = false;

    // A level-1 report: a volume of 0 says nothing and changes nothing.
    void Report(long long v) {
        if (v == 0) return;
        volume = v;
        known = true;
    }
};

// The size of a trade message and the stored volume after it. Sub-kind '1' carries the
// cumulative volume: the size is its growth since the stored one, none while the stored one is
// unknown (the first report only sets it) and none when negative. Sub-kind '2' carries the
// size; the total (when not 0) becomes the stored volume, else a known one grows by the size.
// Any other sub-kind has no size and changes nothing. nullopt: the trade makes no row.
std::optional<long long> TradeSize(CumulativeVolume& stored, char subKind, long long sizeOrVolume,
                                   long long totalVolume);

// ---------------------------------------------------------------- quote table

// One symbol of a list. The key is matched exactly (case counts), cut to 55 bytes.
struct PrintQuote {
    static constexpr std::size_t kSymbolSize = 56;
    static constexpr std::size_t kCurrencySize = 8;
    std::string symbol;
    double lastPrice = 0.0;   // price of the last row shown for the symbol
    CumulativeVolume volume;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    std::string currency;     // at most 7 bytes
    int instrument = 0;       // the owner's instrument kind (0 stock)
};

// The symbols of a list, newest first, each once, under one lock held for a single call.
class CPrintQuoteTable {
public:
    // Adds at the head; false when the symbol is present already.
    bool Add(std::string_view symbol, int instrument = 0);
    // True when the symbol was present.
    bool Remove(std::string_view symbol);
    void Clear();
    bool Contains(std::string_view symbol) const;
    std::size_t Count() const;
    // The keys, newest first.
    std::vector<std::string> Symbols() const;
    // A copy of the entry.
    std::optional<PrintQuote> Get(std::string_view symbol) const;
    // Runs f(PrintQuote&) on the entry under the lock; false when absent. f must not call back
    // into the table.
    template <class F>
    bool Update(std::string_view symbol, F&& f) {
        std::lock_guard g(m_lock);
        PrintQuote* q = FindLocked(symbol);
        if (q == nullptr) return false;
        f(*q);
        return true;
    }

private:
    PrintQuote* FindLocked(std::string_view symbol);
    const PrintQuote* FindLocked(std::string_view symbol) const;

    mutable std::mutex m_lock;
    std::vector<PrintQuote> m_entries;   // index 0 is the head
};

// ---------------------------------------------------------------- rows

// N rows, row 0 the newest, each with its colour. A new row takes the top in constant time (the
// oldest falls off) instead of moving every row. No lock: the owning list holds its own.
template <class Row, int N>
class PrintRowRing {
public:
    static_assert(N > 0);
    PrintRowRing() { m_colours.fill(kGreen); }

    // The new top row, emptied, with its colour.
    Row& PushTop(pf::COLORREF colour) {
        m_head = (m_head + N - 1) % N;
        m_rows[static_cast<std::size_t>(m_head)] = Row{};
        m_colours[static_cast<std::size_t>(m_head)] = colour;
        return m_rows[static_cast<std::size_t>(m_head)];
    }
    // Row `index` from the top; index must be 0 .. N-1.
    const Row& At(int index) const { return m_rows[Slot(index)]; }
    Row& At(int index) { return m_rows[Slot(index)]; }
    pf::COLORREF ColourAt(int index) const { return m_colours[Slot(index)]; }
    void SetColourAt(int index, pf::COLORREF c) { m_colours[Slot(index)] = c; }
    // Empties every row; the colours stay.
    void ClearTexts() { m_rows.fill(Row{}); }

private:
    std::size_t Slot(int index) const { return static_cast<std::size_t>((m_head + index) % N); }

    std::array<Row, N> m_rows{};
    std::array<pf::COLORREF, N> m_colours{};
    int m_head = 0;
};

}  // namespace prints
