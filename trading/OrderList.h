#pragma once
// Orders keyed by order id, each entry with the order's ticket versions, newest first. The
// trade engine keeps three lists (working, reserve and client-held trigger orders); order
// windows add a ticket before they post it, the server handlers find an order, add versions,
// rename the entry when the server gives its TradeID and mark it done. The pending sums tell
// the order windows how many shares are still free to sell or cover.
//
// Threading and ownership: every COrderList operation holds the list's lock for its whole
// walk; every CTicketList operation holds the version list's own lock (taken inside the list
// lock by the sums, never the other way round). Version lists are shared-owned: FindEntry hands
// out a std::shared_ptr, so a caller keeps a version list alive after the entry is removed or
// the list deleted. Stored tickets are never changed in place: a change (AddQuantity,
// UpdateNewest) stores a changed copy, so a ticket handed out stays as it was read.
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"
#include "trading/OrderTicket.h"

using CTicketPtr = std::shared_ptr<const COrderTicket>;

// The versions of one order, newest at the front.
class CTicketList {
public:
    CTicketList() = default;
    virtual ~CTicketList() = default;
    CTicketList(const CTicketList&) = delete;
    CTicketList& operator=(const CTicketList&) = delete;

    CTicketPtr AddFront(const COrderTicket& ticket);  // a new newest version
    // Removes that version (by identity); false when it is not there.
    bool Withdraw(const CTicketPtr& version);
    void AddBack(const COrderTicket& ticket);   // a version older than all others
    // Null only for a list without versions (never the case once its entry exists).
    CTicketPtr GetNewest() const;
    CTicketPtr GetOldest() const;
    int Count() const;
    // Newest first.
    std::vector<CTicketPtr> Versions() const;

    // Every version's quantity and unfilled quantity grow by n (a drop copy's executed
    // quantity).
    void AddQuantity(int n);
    // Changes the newest version as one step (the reserve total shrinking); false when empty.
    bool UpdateNewest(const std::function<void(COrderTicket&)>& fn);

private:
    mutable pf::CriticalSection lock_;
    std::deque<CTicketPtr> versions_;  // front: newest
};

// A cancel's 'A' version is recorded before `post` sends the cancel, as the server's answer may
// be applied before the sending thread runs again; it is withdrawn when `post` reports that the
// cancel did not leave. Returns what `post` returned.
template <class Post>
bool PostWithCancelVersion(CTicketList& versions, const COrderTicket& cancel, Post&& post) {
    const CTicketPtr version = versions.AddFront(cancel);
    if (post()) return true;
    versions.Withdraw(version);
    return false;
}

// A copy of one entry's head: its ids and status, and its (shared) versions.
struct COrderEntryInfo {
    std::string id;
    std::string firstId;
    char status = 'P';
    std::shared_ptr<CTicketList> versions;
};

class COrderList {
public:
    static constexpr size_t kMaxId = 35;

    COrderList() = default;
    virtual ~COrderList() = default;
    COrderList(const COrderList&) = delete;
    COrderList& operator=(const COrderList&) = delete;

    // A new entry (id and first id = id, status 'P') holding the ticket, at the head or, for
    // AppendEntry, at the tail. False (nothing added) for an empty id or one longer than 35
    // characters.
    bool AddFront(const COrderTicket& ticket, std::string_view id);
    bool AppendEntry(const COrderTicket& ticket, std::string_view id);
    // Removes the first entry (from the head) with the id; true when found.
    bool Remove(std::string_view id);
    // The versions of the first entry with the id, or null.
    std::shared_ptr<CTicketList> FindEntry(std::string_view id) const;
    // Gives the first entry with the old id the new id (its first id stays): 1 when found, 0
    // otherwise (also for a new id that does not fit).
    int RenameEntry(std::string_view oldId, std::string_view newId);
    // Sets the status of every entry with the id.
    void SetEntryStatus(std::string_view id, char status);
    // The status of the last entry with the id (head to tail); ' ' when none.
    char GetEntryStatus(std::string_view id) const;
    // The first id of the first entry with the id.
    std::optional<std::string> GetFirstId(std::string_view id) const;

    int Count() const;
    // Some entry's newest version is an order of the symbol.
    bool HasSymbol(std::string_view symbol) const;
    // Every entry, head first.
    std::vector<COrderEntryInfo> Entries() const;

    // Pending sums: over entries with status 'P', the open quantity of the newest version
    // (quantity less everything filled so far) when the version matches. Instrument 0 stock,
    // 1 option, 3 futures; each adds to `total` and returns it.
    int SumPendingSells(std::string_view symbol, int instrument, int total) const;
    int SumPendingCashSells(std::string_view symbol, int instrument, int total) const;
    int SumPendingMarginSells(std::string_view symbol, int instrument, int total) const;
    int SumPendingBuys(std::string_view symbol, int instrument, int total) const;
    // Shares of pending covered-call sells (option, open/close "CV", side 'S') on the underlying:
    // open contracts x 100, by trade type 'C' or 'M'.
    int SumPendingCoveredCallsCash(std::string_view underlying, int total) const;
    int SumPendingCoveredCallsMargin(std::string_view underlying, int total) const;
    // Pending stock bullet sells (trade type 'S', bullet 1, side 'S') of the symbol.
    int SumPendingBulletSells(std::string_view symbol, int total) const;

private:
    struct Entry {
        std::string id;
        std::string firstId;
        char status = 'P';
        std::shared_ptr<CTicketList> versions;
    };
    using Match = bool (*)(const COrderTicket&, int instrument);
    int Sum(std::string_view symbol, bool byUnderlying, int instrument, Match match, long long factor,
            int total) const;
    std::list<Entry>::iterator FindFirst(std::string_view id);
    std::list<Entry>::const_iterator FindFirst(std::string_view id) const;
    static std::optional<Entry> MakeEntry(const COrderTicket& ticket, std::string_view id, bool atBack);

    mutable pf::CriticalSection lock_;
    std::list<Entry> entries_;  // front: head
};
