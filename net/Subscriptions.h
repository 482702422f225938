#pragma once
// The symbol subscription registry: which windows show live data of which symbol, with a mask
// of the data kinds each one wants. Two tables, one per data server: g_MainSubscriptions
// (frames tagged '1') and g_OptionSubscriptions (option and futures, tag '2').
//
// The dispatcher finds a symbol's windows here; after a reconnect every subscription is
// requested again; when a window leaves a symbol, the kinds nobody needs any more are cancelled
// at the server (Level I only when no price alert, chart or DDE client still uses the symbol).
//
// Threading and lifetime: every operation takes the table's lock except Find, whose caller
// holds it (the dispatcher, while it hands a message to each window). A window pointer is only
// used under the lock, so a window must leave every table (RemoveWindow, or Remove per symbol)
// before it is destroyed; after that no thread can reach it through a table. Requests are
// composed under the lock and sent after it is released: the only lock taken inside a table's
// lock is a window ring's.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/threads/CriticalSection.h"

class CFormViewUpdateWnd;

// Data-kind bits (the server each one is requested from in parentheses).
inline constexpr uint32_t kSubLevel1 = 0x01;            // (main)
inline constexpr uint32_t kSubLevel2 = 0x02;            // Nasdaq market makers (main)
inline constexpr uint32_t kSubIsldBook = 0x04;          // (main)
inline constexpr uint32_t kSubArcaBook = 0x08;          // (main)
inline constexpr uint32_t kSubIncaBook = 0x10;          // (main)
inline constexpr uint32_t kSubAdapBook = 0x20;          // (main)
inline constexpr uint32_t kSubNyseBook = 0x40;          // (main)
inline constexpr uint32_t kSubOptionLevel2 = 0x80;      // (option)
inline constexpr uint32_t kSubOptionLevel1 = 0x100;     // (option)
inline constexpr uint32_t kSubFuturesLevel1 = 0x200;    // (option)
inline constexpr uint32_t kSubFuturesDepth = 0x400;     // (option)
inline constexpr uint32_t kSubAxe = 0x800;              // no request: the Axe window asks itself

// Longest symbol key a table holds.
inline constexpr size_t kMaxSubscriptionSymbol = 19;

// A key a table takes and a request can carry: 1 to kMaxSubscriptionSymbol bytes, none of them a
// separator or control byte.
bool IsSubscribableSymbol(std::string_view symbol);

struct CSubscriber {
    CFormViewUpdateWnd* window = nullptr;
    uint32_t mask = 0;
};

// The windows of one symbol, in the order they subscribed.
class CSubscriberList {
public:
    virtual ~CSubscriberList() = default;

    // ORs the mask into the window's entry, or appends a new entry.
    void AddOrMerge(CFormViewUpdateWnd* window, uint32_t mask);
    // 0 when the removed entry was the last one, otherwise 1 (also when the window is not here).
    int Remove(CFormViewUpdateWnd* window);

    // Replaces the window's mask; false when the window is not here.
    bool SetMask(CFormViewUpdateWnd* window, uint32_t mask);
    bool Contains(const CFormViewUpdateWnd* window) const;

    const std::vector<CSubscriber>& Subscribers() const { return subs_; }
    bool Empty() const { return subs_.empty(); }
    // The window's mask, 0 when it is not here.
    uint32_t MaskOf(const CFormViewUpdateWnd* window) const;

private:
    std::vector<CSubscriber> subs_;
};

class CSymbolSubscriptions {
public:
    // Requests go to the server of each bit, whatever the table. `name` is for diagnostics.
    explicit CSymbolSubscriptions(const char* name = "");
    virtual ~CSymbolSubscriptions();
    CSymbolSubscriptions(const CSymbolSubscriptions&) = delete;
    CSymbolSubscriptions& operator=(const CSymbolSubscriptions&) = delete;

    pf::CriticalSection& Lock() { return lock_; }

    // 1: the symbol was new; 2: it was here already (mask merged or window added).
    // 0: refused, nothing stored (empty, longer than 19 characters, or holding a separator).
    // Sends nothing: the caller requests the data (or use Subscribe).
    int Add(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask);
    // Add, then the subscribe request of every bit of mask that has one, also when the symbol
    // was subscribed already (the server answers with a fresh snapshot).
    int Subscribe(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask);

    // The symbol's windows, or nullptr. The caller holds Lock() for as long as it uses them.
    const CSubscriberList* Find(std::string_view symbol) const;

    // Calls fn(window, mask) for every subscriber of the symbol under the lock; the number
    // called. fn must only copy (it runs with the table locked).
    template <class Fn>
    int ForEachSubscriber(std::string_view symbol, Fn&& fn) {
        pf::CsGuard g(lock_);
        const CSubscriberList* list = Find(symbol);
        if (!list) return 0;
        int n = 0;
        for (const CSubscriber& s : list->Subscribers()) {
            fn(s.window, s.mask);
            ++n;
        }
        return n;
    }

    // 0: the symbol is not here; 1: the window left and others remain, or it was not in the
    // list; 2: the symbol's last window left (entry deleted), or the symbol is empty. Except
    // for 0 and an empty symbol, UnsubscribeUnused(symbol, mask) follows once the lock is
    // released: mask is what the leaving window held.
    int Remove(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask);
    // A closing window leaves every symbol of this table, each followed by its cancellations.
    // Returns the number of symbols it left.
    int RemoveWindow(CFormViewUpdateWnd* window);

    // True when some window holds the symbol with any bit of mask.
    bool HasMask(std::string_view symbol, uint32_t mask);
    // Replaces the mask of the window's entry (nothing when it has none).
    void SetMask(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask);

    // Every subscription requested again: per symbol, per subscriber, per bit in the order
    // 0x01 .. 0x40, 0x100, 0x80, 0x200, 0x400. Returns the number of requests queued.
    int ResubscribeAll();
    // The cancellations of the bits of mask that nobody needs any more. Returns how many went.
    int UnsubscribeUnused(std::string_view symbol, uint32_t mask);

    int SymbolCount();
    // Every symbol in the order it was first added (tests, diagnostics).
    std::vector<std::string> Symbols();
    // Everything forgotten, nothing sent (tests).
    void Clear();

private:
    struct Entry {
        char symbol[kMaxSubscriptionSymbol + 1] = {};
        size_t length = 0;
        CSubscriberList subscribers;
        std::string_view Key() const { return {symbol, length}; }
    };
    using EntryList = std::list<Entry>;

    // The entries by symbol: open addressing, each slot the symbol's hash and its entry, so
    // the dispatcher's look-up per frame reads one slot and the entry it names, no chain of
    // nodes. A slot's hash is odd; 0 marks a free one. At most half the slots are used.
    struct IndexSlot {
        uint64_t hash = 0;
        EntryList::iterator entry;
    };
    static uint64_t HashOf(std::string_view symbol);
    // The slot of the symbol, or of the free slot where it would go (the table is not empty).
    size_t SlotOf(std::string_view symbol, uint64_t hash) const;
    void IndexInsert(EntryList::iterator entry);
    void IndexErase(std::string_view symbol);
    // The symbol's used slot, or null.
    const IndexSlot* Lookup(std::string_view symbol) const;

    EntryList::iterator FindEntry(std::string_view symbol);
    void Erase(EntryList::iterator it);

    const char* name_;
    pf::CriticalSection lock_;
    EntryList entries_;  // in order of first Add
    std::vector<IndexSlot> index_;   // a power of two long, or empty
    size_t indexUsed_ = 0;
};

extern CSymbolSubscriptions g_MainSubscriptions;
extern CSymbolSubscriptions g_OptionSubscriptions;

// The bits in the order requests go out.
inline constexpr uint32_t kSubscriptionBitOrder[11] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20,
                                                       0x40, 0x100, 0x80, 0x200, 0x400};

// Does anybody else use the symbol?
bool HasLevel1Subscriber(std::string_view symbol);  // 0x01 main, 0x100 or 0x200 option
bool HasSubscriberWithMask(std::string_view symbol, uint32_t mask);  // either table
bool IsChartSymbol(std::string_view symbol);          // the chart data service has an active cache
bool IsDdeSymbol(std::string_view symbol);            // an outside program watches it
bool IsSymbolInPriceAlerts(std::string_view symbol);  // a price alert uses it
bool IsSymbolInAutoOrders(std::string_view symbol);   // a client-held trigger order uses it

// Level I for a window: kind 0 stock (main, 0x01), 1 option (0x100), 3 futures (0x200); the
// request is sent also when the symbol was subscribed already; other kinds do nothing.
void SubscribeQuoteForWindow(CFormViewUpdateWnd* window, std::string_view symbol, int kind);

// A closing window leaves both tables.
void UnsubscribeWindowEverywhere(CFormViewUpdateWnd* window);

// After a reconnect the tables are requested again: the option table by the option socket on
// each of its connects while logged in (once per connect), the main table by the session
// handler when the session record of a reconnect arrives (g_MainSubscriptions.ResubscribeAll()).
