/*
 * Keeps orders as entries found by id, each with a list of ticket versions, newest in front, and
 * adds up what pending orders still have open. A stored ticket is not edited in place: a change
 * builds a new one and swaps the pointer, so a reader holding a CTicketPtr keeps a stable snapshot
 * without a lock. COrderList guards its entries and each CTicketList its versions with separate
 * locks; where both are needed, the order list's is taken first. The public sums differ only in
 * the predicate, key and factor they hand to Sum.
 */
#include "trading/OrderList.h"

#include <algorithm>
#include <climits>

#include "trading/ServerQuantity.h"

// ---- CTicketList ------------------------------------------------------------------------------------

CTicketPtr CTicketList::AddFront(const COrderTicket& ticket) {
    // The ticket is copied before the lock is taken, which keeps the locked part short.
    auto copy = std::make_shared<const COrderTicket>(ticket);
    pf::CsGuard g(lock_);
    versions_.push_front(copy);
    return copy;
}

// Matches by pointer, not by content, so it takes the pointer AddFront returned. Once AddQuantity
// or UpdateNewest has replaced that version, the old pointer is no longer found and the result is
// false.
bool CTicketList::Withdraw(const CTicketPtr& version) {
    pf::CsGuard g(lock_);
    const auto it = std::find(versions_.begin(), versions_.end(), version);
    if (it == versions_.end()) return false;
    versions_.erase(it);
    return true;
}

void CTicketList::AddBack(const COrderTicket& ticket) {
    auto copy = std::make_shared<const COrderTicket>(ticket);
    pf::CsGuard g(lock_);
    versions_.push_back(std::move(copy));
}

CTicketPtr CTicketList::GetNewest() const {
    pf::CsGuard g(lock_);
    return versions_.empty() ? nullptr : versions_.front();
}

CTicketPtr CTicketList::GetOldest() const {
    pf::CsGuard g(lock_);
    return versions_.empty() ? nullptr : versions_.back();
}

int CTicketList::Count() const {
    pf::CsGuard g(lock_);
    return static_cast<int>(versions_.size());
}

std::vector<CTicketPtr> CTicketList::Versions() const {
    pf::CsGuard g(lock_);
    return {versions_.begin(), versions_.end()};
}

// Applies to every version, not just the newest, so the history stays consistent. With n = 50, a
// version of quantity 100 with 40 unfilled becomes 150 with 90 unfilled.
void CTicketList::AddQuantity(int n) {
    pf::CsGuard g(lock_);
    for (auto& v : versions_) {
        auto changed = std::make_shared<COrderTicket>(*v);
        changed->SetQuantity(SaturatedSum(changed->GetQuantity(), n));
        changed->SetUnfilledQty(SaturatedSum(changed->GetUnfilledQty(), n));
        v = std::move(changed);
    }
}

// fn runs under the versions' lock and must not call into COrderList, whose methods take the two
// locks in the opposite order and could deadlock. If fn throws, the old version stays in place.
bool CTicketList::UpdateNewest(const std::function<void(COrderTicket&)>& fn) {
    pf::CsGuard g(lock_);
    if (versions_.empty()) return false;
    auto changed = std::make_shared<COrderTicket>(*versions_.front());
    fn(*changed);
    versions_.front() = std::move(changed);
    return true;
}

// ---- COrderList ---------------------------------------------------------------------------------------

std::optional<COrderList::Entry> COrderList::MakeEntry(const COrderTicket& ticket, std::string_view id, bool atBack) {
    // Empty or overlong ids are refused here, so both adding methods return false without touching
    // the list.
    if (id.empty() || id.size() > kMaxId) return std::nullopt;
    Entry e;
    e.id = std::string(id);
    // firstId keeps the id the entry was created with, even when RenameEntry changes id later.
    e.firstId = e.id;
    e.versions = std::make_shared<CTicketList>();
    if (atBack)
        e.versions->AddBack(ticket);
    else
        e.versions->AddFront(ticket);
    return e;
}

// Ids are not checked for duplicates. A second entry with the same id goes in front and is the one
// FindFirst returns from then on; AppendEntry leaves the earlier one to be found.
bool COrderList::AddFront(const COrderTicket& ticket, std::string_view id) {
    auto e = MakeEntry(ticket, id, false);
    if (!e) return false;
    pf::CsGuard g(lock_);
    entries_.push_front(std::move(*e));
    return true;
}

bool COrderList::AppendEntry(const COrderTicket& ticket, std::string_view id) {
    auto e = MakeEntry(ticket, id, true);
    if (!e) return false;
    pf::CsGuard g(lock_);
    entries_.push_back(std::move(*e));
    return true;
}

std::list<COrderList::Entry>::iterator COrderList::FindFirst(std::string_view id) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

std::list<COrderList::Entry>::const_iterator COrderList::FindFirst(std::string_view id) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

bool COrderList::Remove(std::string_view id) {
    std::shared_ptr<CTicketList> released;  // the versions die outside the lock (or with their last holder)
    // Declared after released, so the guard is destroyed first and the lock is free before the
    // versions are let go.
    pf::CsGuard g(lock_);
    auto it = FindFirst(id);
    if (it == entries_.end()) return false;
    released = std::move(it->versions);
    entries_.erase(it);
    return true;
}

std::shared_ptr<CTicketList> COrderList::FindEntry(std::string_view id) const {
    pf::CsGuard g(lock_);
    auto it = FindFirst(id);
    return it == entries_.end() ? nullptr : it->versions;
}

// After renames from A1 to A2 and then A3, only A3 finds the entry, while GetFirstId("A3") still
// returns A1. The tickets keep the order id they hold.
int COrderList::RenameEntry(std::string_view oldId, std::string_view newId) {
    if (newId.empty() || newId.size() > kMaxId) return 0;
    pf::CsGuard g(lock_);
    auto it = FindFirst(oldId);
    if (it == entries_.end()) return 0;
    it->id = std::string(newId);
    return 1;
}

void COrderList::SetEntryStatus(std::string_view id, char status) {
    pf::CsGuard g(lock_);
    // Goes through the whole list, so entries sharing an id all get the status.
    for (auto& e : entries_)
        if (e.id == id) e.status = status;
}

char COrderList::GetEntryStatus(std::string_view id) const {
    pf::CsGuard g(lock_);
    // A blank means that no entry has the id. Among entries sharing an id, the one nearest the
    // back decides.
    char status = ' ';
    for (const auto& e : entries_)
        if (e.id == id) status = e.status;
    return status;
}

std::optional<std::string> COrderList::GetFirstId(std::string_view id) const {
    pf::CsGuard g(lock_);
    auto it = FindFirst(id);
    if (it == entries_.end()) return std::nullopt;
    return it->firstId;
}

int COrderList::Count() const {
    pf::CsGuard g(lock_);
    return static_cast<int>(entries_.size());
}

bool COrderList::HasSymbol(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    for (const Entry& e : entries_) {
        // Only the newest version counts; a symbol found just in older versions is not reported.
        const CTicketPtr t = e.versions ? e.versions->GetNewest() : nullptr;
        if (t && t->GetSymbol() == symbol) return true;
    }
    return false;
}

std::vector<COrderEntryInfo> COrderList::Entries() const {
    pf::CsGuard g(lock_);
    std::vector<COrderEntryInfo> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back({e.id, e.firstId, e.status, e.versions});
    return out;
}

// ---- pending sums ---------------------------------------------------------------------------------------

namespace {

char KindOf(int instrument) {
    switch (instrument) {
        case 0: return 'S';
        case 1: return 'O';
        case 3: return 'F';
        // Marks an instrument without a kind, for which Sum returns the total unchanged.
        default: return '\0';
    }
}

std::string_view OpenCloseOf(const COrderTicket& t) { return t.GetOpenCloseCode(); }

// For options (instrument 1) a sell coded OP or CV does not count, whatever its trade type; for
// the others a sell of trade type 'S' does not.
bool IsSell(const COrderTicket& t, int instrument) {
    if (t.GetSide() != 'S') return false;
    if (instrument == 1) return OpenCloseOf(t) != "OP" && OpenCloseOf(t) != "CV";
    return t.GetTradeType() != 'S';
}

bool IsCashSell(const COrderTicket& t, int instrument) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'C' && (instrument != 1 || OpenCloseOf(t) == "CL");
}

bool IsMarginSell(const COrderTicket& t, int instrument) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'M' && (instrument != 1 || OpenCloseOf(t) == "CL");
}

// Any buy counts for stocks and futures, but for options only one coded CV.
bool IsBuy(const COrderTicket& t, int instrument) {
    return t.GetSide() == 'B' && (instrument != 1 || OpenCloseOf(t) == "CV");
}

// The unnamed parameter is there to fit the Match signature that Sum calls.
bool IsCoveredCallCash(const COrderTicket& t, int) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'C' && OpenCloseOf(t) == "CV";
}

bool IsCoveredCallMargin(const COrderTicket& t, int) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'M' && OpenCloseOf(t) == "CV";
}

bool IsBulletSell(const COrderTicket& t, int) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'S' && t.GetBullet() == 1;
}

}  // namespace

// Starts from total, so a caller can pass one sum's result into the next. With total 200 and
// factor 100, a pending order for 5 with 2 filled adds 3 * 100 and gives 500.
int COrderList::Sum(std::string_view key, bool byUnderlying, int instrument, Match match, long long factor,
                    int total) const {
    const char kind = KindOf(instrument);
    if (kind == '\0') return total;
    long long sum = total;
    pf::CsGuard g(lock_);
    for (const auto& e : entries_) {
        // Only entries whose own status is 'P' count; the status inside the ticket is not looked
        // at.
        if (e.status != 'P' || !e.versions) continue;
        const CTicketPtr t = e.versions->GetNewest();
        if (!t || t->GetOrderKind() != kind) continue;
        if ((byUnderlying ? t->GetUnderlying() : t->GetSymbol()) != key) continue;
        if (!match(*t, instrument)) continue;
        // What is still open: the quantity less every fill so far.
        const long long open = std::max(0LL, static_cast<long long>(t->GetQuantity()) - t->GetFilledQty());
        sum += open * factor;
    }
    // The sum is kept in 64 bits and limited only here, so a large total stops at the int range
    // instead of wrapping.
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int COrderList::SumPendingSells(std::string_view symbol, int instrument, int total) const {
    return Sum(symbol, false, instrument, IsSell, 1, total);
}
int COrderList::SumPendingCashSells(std::string_view symbol, int instrument, int total) const {
    return Sum(symbol, false, instrument, IsCashSell, 1, total);
}
int COrderList::SumPendingMarginSells(std::string_view symbol, int instrument, int total) const {
    return Sum(symbol, false, instrument, IsMarginSell, 1, total);
}
int COrderList::SumPendingBuys(std::string_view symbol, int instrument, int total) const {
    return Sum(symbol, false, instrument, IsBuy, 1, total);
}
// Matches by underlying rather than by the option's own symbol, and counts each open contract as
// 100.
int COrderList::SumPendingCoveredCallsCash(std::string_view underlying, int total) const {
    return Sum(underlying, true, 1, IsCoveredCallCash, 100, total);
}
int COrderList::SumPendingCoveredCallsMargin(std::string_view underlying, int total) const {
    return Sum(underlying, true, 1, IsCoveredCallMargin, 100, total);
}
int COrderList::SumPendingBulletSells(std::string_view symbol, int total) const {
    return Sum(symbol, false, 0, IsBulletSell, 1, total);
}
