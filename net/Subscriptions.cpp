/*
 * Keeps, per symbol, the list of windows that want its data and turns changes in those lists into
 * subscribe and cancel frames for the servers. Each table stores its symbols in a linked list and
 * finds them through an open-addressing hash index whose slots hold iterators into that list, so
 * the two must change together under the table's lock. Subscribing stores the window first and
 * then sends; leaving removes the window first and then asks, bit by bit, whether anyone still
 * needs the data. Frames go out after the lock is released. The free functions at the end query
 * both tables and the alert, chart and DDE services.
 */
#include "net/Subscriptions.h"

#include <algorithm>

#include "net/ConnectionRegistry.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"

CSymbolSubscriptions g_MainSubscriptions("main");
CSymbolSubscriptions g_OptionSubscriptions("option");

bool IsSubscribableSymbol(std::string_view symbol) {
    return !symbol.empty() && symbol.size() <= kMaxSubscriptionSymbol && IsSafeFieldText(symbol);
}

namespace {

// Holds a composed frame with its destination, so sending needs no further look at the table and
// can wait until the lock is released.
struct PendingRequest {
    std::string frame;
    int target;
};

void SendAll(const std::vector<PendingRequest>& requests) {
    for (const auto& r : requests) SendFrameToServer(r.frame, r.target);
}

bool SendSubscribe(uint32_t bit, std::string_view symbol) {
    const CSubscriptionKind* kind = SubscriptionKindOf(bit);
    // A bit without a kind has no server to go to, so it counts as not sent; the check must
    // precede the use of kind->target.
    if (!kind) return false;
    auto frame = ComposeSubscribeRequest(bit, symbol);
    return frame && SendFrameToServer(*frame, kind->target);
}

}  // namespace

// ---- CSubscriberList --------------------------------------------------------------------------

void CSubscriberList::AddOrMerge(CFormViewUpdateWnd* window, uint32_t mask) {
    // Merging keeps a window at one entry at most, which the other methods rely on when they stop
    // at the first match. A window holding 0x01 that adds 0x02 ends with 0x03.
    for (auto& s : subs_)
        if (s.window == window) {
            s.mask |= mask;
            return;
        }
    subs_.push_back({window, mask});
}

int CSubscriberList::Remove(CFormViewUpdateWnd* window) {
    auto it = std::find_if(subs_.begin(), subs_.end(), [&](const CSubscriber& s) { return s.window == window; });
    // An absent window reports 1 even if the list is empty, so the caller deletes a symbol's entry
    // only when this call took out its last window.
    if (it == subs_.end()) return 1;
    subs_.erase(it);
    return subs_.empty() ? 0 : 1;
}

bool CSubscriberList::SetMask(CFormViewUpdateWnd* window, uint32_t mask) {
    for (auto& s : subs_)
        if (s.window == window) {
            s.mask = mask;
            return true;
        }
    return false;
}

bool CSubscriberList::Contains(const CFormViewUpdateWnd* window) const {
    for (const auto& s : subs_)
        if (s.window == window) return true;
    return false;
}

uint32_t CSubscriberList::MaskOf(const CFormViewUpdateWnd* window) const {
    for (const auto& s : subs_)
        if (s.window == window) return s.mask;
    return 0;
}

// ---- CSymbolSubscriptions ---------------------------------------------------------------------

CSymbolSubscriptions::CSymbolSubscriptions(const char* name) : name_(name) {}

CSymbolSubscriptions::~CSymbolSubscriptions() {
    pf::CsGuard g(lock_);
    index_.clear();
    entries_.clear();
}

// Computes the value stored in a slot and compared by SlotOf; it depends on the symbol's bytes
// alone, so lookup is case-sensitive.
uint64_t CSymbolSubscriptions::HashOf(std::string_view symbol) {
    uint64_t h = 14695981039346656037ull;   // FNV-1a
    for (unsigned char c : symbol) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 29;   // the slot comes from the low bits: let the high ones in
    // Forcing bit 0 on keeps a real hash from ever being 0, the mark of a free slot.
    return h | 1;
}

// Probes linearly from the home slot and wraps at the end. It ends only because a free slot
// exists, which the half-full limit in IndexInsert ensures. The index must not be empty, or the
// mask would wrap to the largest size_t.
size_t CSymbolSubscriptions::SlotOf(std::string_view symbol, uint64_t hash) const {
    const size_t mask = index_.size() - 1;
    // Bit 0 is the same in every hash, so it is shifted out; otherwise only odd home slots would
    // be used. With 64 slots, hash 0x83 gives 0x41, and 0x41 & 63 is slot 1.
    for (size_t i = (hash >> 1) & mask;; i = (i + 1) & mask) {
        const IndexSlot& s = index_[i];
        // Comparing hashes first avoids touching the entry for most other symbols; the key
        // comparison then settles two symbols with equal hashes.
        if (s.hash == 0 || (s.hash == hash && s.entry->Key() == symbol)) return i;
    }
}

void CSymbolSubscriptions::IndexInsert(EntryList::iterator entry) {
    // Growth comes before the slot search, so the search never meets an empty or full index. The
    // first insert creates 64 slots; the 33rd symbol makes 66 > 64 and doubles them to 128,
    // keeping the length a power of two for the masks.
    if ((indexUsed_ + 1) * 2 > index_.size()) {
        std::vector<IndexSlot> old(std::max<size_t>(64, index_.size() * 2));
        // After the swap, index_ is the new empty array and old holds the used slots, which are
        // placed again by their stored hashes because the mask has changed.
        old.swap(index_);
        for (const IndexSlot& s : old)
            if (s.hash != 0) index_[SlotOf(s.entry->Key(), s.hash)] = s;
    }
    const uint64_t hash = HashOf(entry->Key());
    index_[SlotOf(entry->Key(), hash)] = {hash, entry};
    ++indexUsed_;
}

// Must run while the symbol's list entry still exists, since SlotOf reads the key through the
// slot's iterator.
void CSymbolSubscriptions::IndexErase(std::string_view symbol) {
    if (index_.empty()) return;
    const size_t mask = index_.size() - 1;
    size_t hole = SlotOf(symbol, HashOf(symbol));
    if (index_[hole].hash == 0) return;
    --indexUsed_;
    // Later slots of the same run move up into the hole unless their own place lies after it,
    // so every look-up still finds its symbol before a free slot.
    for (size_t j = (hole + 1) & mask; index_[j].hash != 0; j = (j + 1) & mask) {
        const size_t home = (index_[j].hash >> 1) & mask;
        // The second form handles a run that wraps past the end. With 64 slots, hole 62 and j 1, a
        // home of 63 or 0 lies after the hole and stays, while a home of 62 moves into it.
        const bool homeAfterHole = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (homeAfterHole) continue;
        index_[hole] = index_[j];
        hole = j;
    }
    index_[hole] = IndexSlot{};
}

// The pointer refers into index_, so it holds only until the next insert or erase; the caller must
// hold the lock.
const CSymbolSubscriptions::IndexSlot* CSymbolSubscriptions::Lookup(std::string_view symbol) const {
    if (index_.empty()) return nullptr;
    const IndexSlot& s = index_[SlotOf(symbol, HashOf(symbol))];
    return s.hash == 0 ? nullptr : &s;
}

CSymbolSubscriptions::EntryList::iterator CSymbolSubscriptions::FindEntry(std::string_view symbol) {
    const IndexSlot* s = Lookup(symbol);
    return s == nullptr ? entries_.end() : s->entry;
}

void CSymbolSubscriptions::Erase(EntryList::iterator it) {
    // The index goes first: it->Key() views characters inside the entry, which the list erase
    // destroys.
    IndexErase(it->Key());
    entries_.erase(it);
}

int CSymbolSubscriptions::Add(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask) {
    if (!IsSubscribableSymbol(symbol)) return 0;
    pf::CsGuard g(lock_);
    auto it = FindEntry(symbol);
    if (it != entries_.end()) {
        it->subscribers.AddOrMerge(window, mask);
        return 2;
    }
    // List nodes never move, so iterators in the index stay valid as more symbols are added.
    Entry& e = entries_.emplace_back();
    symbol.copy(e.symbol, symbol.size());
    e.length = symbol.size();
    e.subscribers.AddOrMerge(window, mask);
    // Indexing comes last because it hashes the key, which must already be copied with its length
    // set.
    IndexInsert(std::prev(entries_.end()));
    return 1;
}

int CSymbolSubscriptions::Subscribe(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask) {
    const int r = Add(symbol, window, mask);
    if (r == 0) return 0;
    // Add has released the lock by now. Bits outside the order table send nothing: mask 0x901
    // requests 0x01 and then 0x100, while 0x800 is only stored.
    for (uint32_t bit : kSubscriptionBitOrder)
        if (mask & bit) SendSubscribe(bit, symbol);
    return r;
}

const CSubscriberList* CSymbolSubscriptions::Find(std::string_view symbol) const {
    const IndexSlot* s = Lookup(symbol);
    return s == nullptr ? nullptr : &s->entry->subscribers;
}

int CSymbolSubscriptions::Remove(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask) {
    if (symbol.empty()) return 2;
    int result;
    {
        pf::CsGuard g(lock_);
        auto it = FindEntry(symbol);
        if (it == entries_.end()) return 0;
        if (it->subscribers.Remove(window) == 0) {
            Erase(it);
            result = 2;
        } else {
            result = 1;
        }
    }
    // Runs outside the braces because HasMask takes the lock itself, and after the removal so the
    // leaving window no longer counts as a user.
    UnsubscribeUnused(symbol, mask);
    return result;
}

int CSymbolSubscriptions::RemoveWindow(CFormViewUpdateWnd* window) {
    std::vector<std::pair<std::string, uint32_t>> left;
    {
        pf::CsGuard g(lock_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!it->subscribers.Contains(window)) {
                ++it;
                continue;
            }
            // Key and mask are copied before the removal: afterwards MaskOf would return 0 and the
            // entry may be gone, yet the cancellations below still need both.
            left.emplace_back(std::string(it->Key()), it->subscribers.MaskOf(window));
            // Erasing a list node invalidates only its own iterator, so the successor is taken
            // beforehand.
            auto next = std::next(it);
            if (it->subscribers.Remove(window) == 0) Erase(it);
            it = next;
        }
    }
    for (const auto& [symbol, mask] : left) UnsubscribeUnused(symbol, mask);
    return static_cast<int>(left.size());
}

bool CSymbolSubscriptions::HasMask(std::string_view symbol, uint32_t mask) {
    pf::CsGuard g(lock_);
    auto it = FindEntry(symbol);
    if (it == entries_.end()) return false;
    for (const auto& s : it->subscribers.Subscribers())
        if (s.mask & mask) return true;
    return false;
}

// Changes the stored mask only; no request or cancellation is sent, and a mask of 0 still leaves
// the window in the list.
void CSymbolSubscriptions::SetMask(std::string_view symbol, CFormViewUpdateWnd* window, uint32_t mask) {
    pf::CsGuard g(lock_);
    auto it = FindEntry(symbol);
    if (it == entries_.end()) return;
    it->subscribers.SetMask(window, mask);
}

int CSymbolSubscriptions::ResubscribeAll() {
    std::vector<PendingRequest> requests;
    {
        pf::CsGuard g(lock_);
        // Requests are not merged across windows: two windows holding 0x01 on one symbol produce
        // two frames.
        for (const Entry& e : entries_)
            for (const CSubscriber& s : e.subscribers.Subscribers())
                for (uint32_t bit : kSubscriptionBitOrder) {
                    if (!(s.mask & bit)) continue;
                    const CSubscriptionKind* kind = SubscriptionKindOf(bit);
                    auto frame = ComposeSubscribeRequest(bit, e.Key());
                    if (kind && frame) requests.push_back({std::move(*frame), kind->target});
                }
    }
    SendAll(requests);
    // Counts the frames composed, whether or not each send succeeded.
    return static_cast<int>(requests.size());
}

int CSymbolSubscriptions::UnsubscribeUnused(std::string_view symbol, uint32_t mask) {
    int sent = 0;
    for (uint32_t bit : kSubscriptionBitOrder) {
        if (!(mask & bit)) continue;
        if (bit == kSubLevel1 || bit == kSubOptionLevel1 || bit == kSubFuturesLevel1) {
            if (IsSymbolInPriceAlerts(symbol) || IsChartSymbol(symbol) || IsDdeSymbol(symbol)) continue;
        }
        // Looks at this table alone, so a window holding the same bit in the other table does not
        // prevent the cancellation.
        if (HasMask(symbol, bit)) continue;
        const CSubscriptionKind* kind = SubscriptionKindOf(bit);
        auto frame = ComposeUnsubscribeRequest(bit, symbol);
        if (kind && frame && SendFrameToServer(*frame, kind->target)) ++sent;
    }
    return sent;
}

int CSymbolSubscriptions::SymbolCount() {
    pf::CsGuard g(lock_);
    return static_cast<int>(entries_.size());
}

std::vector<std::string> CSymbolSubscriptions::Symbols() {
    pf::CsGuard g(lock_);
    std::vector<std::string> out;
    for (const auto& e : entries_) out.emplace_back(e.Key());
    return out;
}

void CSymbolSubscriptions::Clear() {
    pf::CsGuard g(lock_);
    // The slots hold iterators into entries_, so they are dropped before the entries, and the used
    // count is reset with them.
    index_.clear();
    indexUsed_ = 0;
    entries_.clear();
}

// ---- free functions ---------------------------------------------------------------------------

bool HasLevel1Subscriber(std::string_view symbol) {
    // The tables are locked one after the other, never together; the second is asked only if the
    // first has no match.
    return g_MainSubscriptions.HasMask(symbol, kSubLevel1) ||
           g_OptionSubscriptions.HasMask(symbol, kSubOptionLevel1 | kSubFuturesLevel1);
}

bool HasSubscriberWithMask(std::string_view symbol, uint32_t mask) {
    return g_MainSubscriptions.HasMask(symbol, mask) || g_OptionSubscriptions.HasMask(symbol, mask);
}

namespace {
// The services take C strings; symbols here are at most 19 characters.
struct SymbolText {
    explicit SymbolText(std::string_view s) {
        // The buffer has 21 bytes, so at most 20 characters are copied. A longer symbol cut to 20
        // still exceeds the 19-character limit and cannot turn into a valid table key.
        const size_t n = std::min(s.size(), sizeof(text) - 1);
        s.copy(text, n);
        text[n] = '\0';
    }
    char text[kMaxSubscriptionSymbol + 2] = {};
};
}  // namespace

// The temporary SymbolText lives until the end of the full expression, so the C string is valid
// for the duration of the call, here and in the functions below.
bool IsChartSymbol(std::string_view symbol) { return ChartDataService().FindActiveCache(SymbolText(symbol).text); }
bool IsDdeSymbol(std::string_view symbol) { return DdeQuoteService().IsDdeSymbol(SymbolText(symbol).text); }
bool IsSymbolInPriceAlerts(std::string_view symbol) {
    return PriceAlertService().IsSymbolInPriceAlerts(SymbolText(symbol).text);
}

bool IsSymbolInAutoOrders(std::string_view symbol) {
    return PriceAlertService().IsSymbolInAutoOrders(SymbolText(symbol).text);
}

void SubscribeQuoteForWindow(CFormViewUpdateWnd* window, std::string_view symbol, int kind) {
    switch (kind) {
        case 0: g_MainSubscriptions.Subscribe(symbol, window, kSubLevel1); break;
        case 1: g_OptionSubscriptions.Subscribe(symbol, window, kSubOptionLevel1); break;
        case 3: g_OptionSubscriptions.Subscribe(symbol, window, kSubFuturesLevel1); break;
        default: break;
    }
}

void UnsubscribeWindowEverywhere(CFormViewUpdateWnd* window) {
    // Each call sends its table's cancellations before returning, so those of the main table go
    // out before the option table is touched.
    g_MainSubscriptions.RemoveWindow(window);
    g_OptionSubscriptions.RemoveWindow(window);
}
