#pragma once
// The basket store and the bullet share map of the trade engine.
//
// CSymbolArrayMap: the account's baskets by name (exact, case-sensitive), each a CNamedList of
// CBasketLine in line order. The server's stored lines fill it during the log-in data; the
// basket window shows, edits and sends baskets by working on the same map under its lock, and
// pushes the whole store back with the REQ_BASKET_SAVE sequence (ComposeBasketSave).
//
// CBulletShareMap: per symbol, the bullet shares granted, tied up and still available. Rebuilt
// when the log-in data is complete, kept current by the order events; every change leaves
// available = max(0, total - used).
//
// Threading: each map has its own lock, held for one whole operation. Whoever reaches a basket
// or a line through the map holds the map's lock for as long as it uses them (WithBaskets).
// The bullet map never holds its lock while it asks the order or position lists.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Codepage.h"
#include "platform/threads/CriticalSection.h"
#include "trading/SymbolListSet.h"

class COrderList;
class CPositionList;

// One prepared order of a basket. Text fields keep their widths (terminator included); the
// setter cuts a longer text, never inside a UTF-8 character. The quote block is the basket
// window's, kept here with its start values.
struct CBasketLine {
    template <size_t N>
    static void SetText(char (&field)[N], std::string_view text) {
        if (text.size() > N - 1) text = pf::WholeUtf8(text.substr(0, N - 1));
        const size_t n = text.size();
        for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
    }

    char symbol[64] = {};            // symbol key, "USMSFT"
    // ---- the basket window's quote block ----
    char listingCode = ' ';          // ' ' until a quote was seen
    double last = 0.0;
    double bid = 0.0;
    double ask = 0.0;
    double quoteValue = 0.0;
    char stockText[8] = {' ', '\0'};
    double strike = 0.0;
    char contractText[32] = {};
    char underlying[64] = {};
    char symbolSuffix[24] = {};
    char secondText[24] = {};
    double underlyingLast = 0.0;
    int fractionFlag = 0;
    char fractionCode = ' ';
    char priceFormat = '0';
    double tickSize = 0.0;
    double secondPrice = 0.0;
    double maintenancePrice = 0.0;
    double tickValue = 0.0;
    // ---- the order ----
    char symbolType = 'S';           // 'S' stock, 'O' option, 'F' futures
    char orderType = 'N';            // 'N' normal, 'R' reserve
    char side = 'B';                 // 'B' buy, 'S' sell, 'T' short sale
    double price = 0.0;              // limit price, or the stop price of a stop order
    double stopLimitPrice = 0.0;
    int quantity = 100;              // a reserve line's displayed quantity
    int reserveQuantity = 100;       // a reserve line's whole quantity
    char tif = 'D';                  // 'D' DAY, 'M' MIN, 'I' IOC
    int period = 0;                  // minutes for 'M'
    char mmid[8] = {};
    char condition[8] = {'M', 'K', 'T'};
    char route[8] = {'A', 'R', 'C', 'A'};
    char qualifier[8] = {'A', 'N', 'Y'};
    char openClose[8] = {};          // options: "OP", "CL", "CV"
    char currency[15] = {'U', 'S', 'D'};
};

using CBasket = CNamedList<CBasketLine>;

class CSymbolArrayMap {
public:
    using Map = std::map<std::string, std::unique_ptr<CBasket>, std::less<>>;

    CSymbolArrayMap() = default;
    virtual ~CSymbolArrayMap() = default;
    CSymbolArrayMap(const CSymbolArrayMap&) = delete;
    CSymbolArrayMap& operator=(const CSymbolArrayMap&) = delete;

    // Appends the line to the basket of that name, making the basket (empty name, tag 0) when
    // the name is new. The map owns the line. A null line adds nothing.
    void Add(std::string_view name, std::unique_ptr<CBasketLine> line);
    // Deletes every basket with its lines.
    void Clear();

    // Copies, each taken under the lock.
    int Count() const;
    std::vector<std::string> Names() const;           // in the store's order (by name)
    bool Contains(std::string_view name) const;
    std::optional<std::vector<CBasketLine>> Lines(std::string_view name) const;  // nullopt: no basket
    // A new empty basket; false when the name is taken or empty.
    bool AddBasket(std::string_view name);
    // Deletes the basket with its lines; false when there is none.
    bool RemoveBasket(std::string_view name);

    // Runs fn(map) under the lock: the basket window's direct use (find, walk, enter, append,
    // remove). Nothing reached through the map may be kept past the call.
    template <class F>
    decltype(auto) WithBaskets(F&& fn) {
        pf::CsGuard g(lock_);
        return fn(map_);
    }
    template <class F>
    decltype(auto) WithBaskets(F&& fn) const {
        pf::CsGuard g(lock_);
        return fn(static_cast<const Map&>(map_));
    }
    pf::CriticalSection& Lock() const { return lock_; }

private:
    mutable pf::CriticalSection lock_;
    Map map_;
};

// The REQ_BASKET_SAVE sequence for the whole store: "\x01Q,<account>\x03" first, then one R
// frame per line of every basket (line indexes from 0 per basket; a short-sale line goes out
// as side 'S' with trade type 'S', every other line with trade type 'M'). An empty basket
// sends nothing. Names and texts go out in the server's code page. A line whose texts hold a
// separator of the frame (comma, SOH, ETX, control bytes) or a character the code page cannot
// carry is left out and counted in `skipped`: the server would cut or file it differently.
struct CBasketSave {
    std::vector<std::string> frames;
    int skipped = 0;
};
CBasketSave ComposeBasketSave(const CSymbolArrayMap& store, std::string_view account);
// Queues the frames for the main server; the number queued.
int SendBasketSave(const CBasketSave& save);

// Reads one SRV_BASKET_LINE frame ("\x01r," and the comma fields, ETX): the basket name and the
// line. nullopt for a list marker (a name beginning with '*' or '@') and for a frame that is
// not an 'r' frame. Missing fields read as empty texts or 0; an empty letter field (TIF, symbol
// type, line kind) keeps the line's start value, so no line carries a NUL letter. Texts come
// back from the server's code page to UTF-8; over-long ones are cut to the line's fields
// without splitting a character.
struct CReceivedBasketLine {
    std::string basket;
    CBasketLine line;
};
std::optional<CReceivedBasketLine> ReadBasketLine(const char* message, int length);

struct CBulletShareEntry {
    int total = 0;      // shares granted
    int used = 0;       // shares tied up
    int available = 0;  // max(0, total - used)
};

class CBulletShareMap {
public:
    CBulletShareMap() = default;
    virtual ~CBulletShareMap() = default;
    CBulletShareMap(const CBulletShareMap&) = delete;
    CBulletShareMap& operator=(const CBulletShareMap&) = delete;

    // From the bullet positions: each position's quantity is added to its symbol's total (a new
    // symbol gets an entry). Then every entry's used grows by the symbol's locked short shares
    // and the unfilled shares of its pending bullet sells, is capped at total, and available
    // becomes total - used. Entries already present keep their figures and are added to.
    // A missing list counts as empty.
    void Rebuild(const CPositionList* bulletPositions, const CPositionList* stockShorts,
                 const COrderList* workingOrders);
    // An existing entry: total += n. An absent symbol: a new entry for n >= 0, nothing for n < 0.
    void AddTotal(std::string_view symbol, int n);
    // An existing entry: used += n (neither capped nor floored). An absent symbol: nothing.
    void AddUsed(std::string_view symbol, int n);
    bool HasAvailable(std::string_view symbol) const;
    // Both 0 for an absent symbol.
    void GetShares(std::string_view symbol, int& available, int& used) const;
    std::optional<CBulletShareEntry> Get(std::string_view symbol) const;
    // Every entry with its symbol, copied under the lock, in symbol order.
    std::vector<std::pair<std::string, CBulletShareEntry>> Entries() const;
    int Count() const;
    void Clear();

private:
    static void Settle(CBulletShareEntry& e);

    mutable pf::CriticalSection lock_;
    std::map<std::string, CBulletShareEntry, std::less<>> map_;
};
