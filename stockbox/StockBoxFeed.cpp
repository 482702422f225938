/*
 * Takes server messages, sorts them into a quote ring and a book ring, and has one worker thread
 * per ring handle them. OnServerMessage hands each message to Intake, which stores or drops it by
 * its type, the options and the awaited-snapshot flags. The workers take messages once
 * MarkInitialised has been called. Core holds what the threads share, with separate locks for the
 * view, options, books, price edit, and symbol, level 1 and status. ResetForSymbolChange must run
 * for a new symbol, since it empties books and rings and sets the flags back to waiting for
 * snapshots.
 */
#include "shell/controls/SnapshotMessages.h"
#include "stockbox/StockBoxFeed.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/threads/ThreadRole.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBoxFeedCore.h"
#include "stockbox/StockBoxSettings.h"
#include "trading/QuoteSnapshot.h"

#if __has_include("stockbox/StockBox.h")
#include "stockbox/StockBox.h"
#define KV_STOCKBOX_FEED_HAS_BOX 1
#endif

namespace stockbox_feed {

// The letter in each row is the message type that Intake ties to that book's bookSnapshot flag:
// 'K' Inet, 'N' Arca, 'O' Inca, 'H' Nyse. The NYSE row has no name, as Intake admits its '9'
// messages by type, while the B, R, S and X messages of the other three are matched by name.
const BookInfo kBooks[CStockBoxFeed::BookCount] = {
    {"ISLD", "isbk", 'K', 3, kSubIsldBook, "%s '%s'.(ISLAND in Order Box)"},
    {"ARCA", "arbk", 'N', 4, kSubArcaBook, "%s '%s'.(ARCA in Order Box)"},
    {"INCA", "inbk", 'O', 5, kSubIncaBook, "%s '%s'.(INCA in Order Box)"},
    {"", "nybk", 'H', 7, kSubNyseBook, "%s '%s'.(NYSE book in Order Box)"},
};

}  // namespace stockbox_feed

using namespace stockbox_feed;

namespace {

bool BookOn(const CStockBoxFeedOptions& o, int book) {
    switch (book) {
    case CStockBoxFeed::Inet: return o.inetBook;
    case CStockBoxFeed::Arca: return o.arcaBook;
    case CStockBoxFeed::Inca: return o.incaBook;
    case CStockBoxFeed::Nyse: return o.nyseBook;
    default: return false;
    }
}

#ifdef KV_STOCKBOX_FEED_HAS_BOX
// The view holds plain pointers into the box, so the box must outlive every use of it.
CStockBoxFeedView ViewOfBox(CStockBox& b) { return {&b, &b.m_BidList, &b.m_AskList, &b.m_TimeSales}; }
#endif

}  // namespace

// ---------------------------------------------------------------- core

CStockBoxFeed::Core::Core()
    : quoteRing(std::make_shared<CMessageRing>(CMessageRing::kCapacityStockBox)),
      bookRing(std::make_shared<CMessageRing>(CMessageRing::kCapacityStockBox)),
      options(std::make_shared<const CStockBoxFeedOptions>()) {}

// Returns a copy, so callers work on the windows without holding viewLock.
CStockBoxFeedView CStockBoxFeed::Core::View() const {
    std::lock_guard g(viewLock);
    return view;
}

void CStockBoxFeed::Core::SetText(int id, std::string_view text) const {
    const CStockBoxFeedView v = View();
    if (v.box) v.box->SetDlgItemText(id, text);
}

// Writes the price edit unless the user has taken it over. An unforced write is refused while the
// edit has the focus, or once its value differs from the last one written here; that hold lasts
// until a forced write or ReleasePriceEdit.
void CStockBoxFeed::Core::SetPriceText(std::string_view text, bool force) {
    const CStockBoxFeedView v = View();
    if (!v.box) return;
    std::lock_guard g(priceLock);
    if (!force) {
        if (priceEditFocus.load()) return;
        // By value: the box's own data exchange rewrites the same price in another form.
        if (!priceHeld && !priceWritten.empty() &&
            std::strtod(v.box->GetDlgItemText(kIdPriceEdit).c_str(), nullptr) !=
                std::strtod(priceWritten.c_str(), nullptr))
            priceHeld = true;
        if (priceHeld) return;
    } else {
        // A forced write ends the hold, so later quotes may update the edit again.
        priceHeld = false;
    }
    v.box->SetDlgItemText(kIdPriceEdit, text);
    // Kept as the value that the next unforced write compares the edit with.
    priceWritten.assign(text);
}

// Clearing priceWritten matters as much as clearing the hold: otherwise the next write would
// compare the edit with an outdated price and could hold it again at once.
void CStockBoxFeed::Core::ReleasePriceEdit() {
    std::lock_guard g(priceLock);
    priceHeld = false;
    priceWritten.clear();
}

void CStockBoxFeed::Core::Repaint(int id) const {
    const CStockBoxFeedView v = View();
    if (!v.box) return;
    if (pf::Wnd* w = v.box->GetDlgItem(static_cast<pf::UINT>(id))) w->Invalidate();
}

// The options object is const and SetOptions replaces it as a whole. A caller that keeps this
// pointer sees one consistent set, even if new options arrive meanwhile.
std::shared_ptr<const CStockBoxFeedOptions> CStockBoxFeed::Core::Options() const {
    std::lock_guard g(optionsLock);
    return options;
}

void CStockBoxFeed::Core::ShowError(const std::string& text, unsigned flags) const {
    const CStockBoxFeedView v = View();
    // Shown on the user-interface thread: the feed's workers never wait for the answer.
    pf::MessageBoxAsync(v.box, text, pf::LoadString(AFX_IDS_APP_TITLE), flags, {});
}

// The hook copies at most one message and reads at most one field (the book name).
void CStockBoxFeed::Core::Intake(const char* message, int length) {
    // The type is the second byte, so two bytes are the least that can be sorted; a message longer
    // than a ring slot could not be stored whole.
    if (!message || length < 2 || length > CMessageRing::kSlotBytes) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const char type = message[1];
    CMessageRing* ring = nullptr;
    switch (type) {
    case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
    case '!': case '2': case '3': case '4': case '6': case '@': case 'I': case 'M':
    case 'a': case 'i': case 'm': case 'o': case 't':
        ring = quoteRing.get();
        break;
    case 'J':
        // A 'J' passes while a snapshot is awaited and a 'P' while updates are accepted. After a
        // symbol change the first flag is set and the second is clear, so updates that arrive
        // before their snapshot are dropped.
        if (snapshotAwaited.load()) ring = quoteRing.get();
        break;
    case 'P':
        if (updatesAccepted.load()) ring = quoteRing.get();
        break;
    case '9':
        if (Options()->nyseBook) ring = bookRing.get();
        break;
    case 'H':
        if (Options()->nyseBook && bookSnapshot[Nyse].load()) ring = bookRing.get();
        break;
    case 'B': case 'R': case 'S': case 'X': {
        char name[8];
        ExtractField(message, length, 1, name, 7);
        // One options pointer serves all three comparisons, so they cannot mix old and new
        // switches.
        const auto o = Options();
        if ((std::strcmp(name, "ISLD") == 0 && o->inetBook) || (std::strcmp(name, "ARCA") == 0 && o->arcaBook) ||
            (std::strcmp(name, "INCA") == 0 && o->incaBook))
            ring = bookRing.get();
        break;
    }
    case 'K': case 'N': case 'O': {
        const int book = type == 'K' ? Inet : type == 'N' ? Arca : Inca;
        // A book snapshot needs both the book's switch and its awaited flag; one that was not
        // asked for is dropped.
        if (BookOn(*Options(), book) && bookSnapshot[static_cast<size_t>(book)].load()) ring = bookRing.get();
        break;
    }
    default:
        break;
    }
    if (!ring) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The book worker's level frames are market data like the quotes they sit between: a full
    // ring drops the oldest of either instead of giving every slot to levels and pushing the
    // trades out. A dropped message may have been a book level: the book worker posts its
    // levels afresh.
    const MessageClass cls =
        type == 0x05 ? MessageClass::MarketData : WindowMessageClass(message, length, ClassifyMessage(message, length));
    if (type >= 0x05 && type <= 0x08) internalFrames.fetch_add(1, std::memory_order_relaxed);
    // StoredDropped means that an older message was lost to make room. The epoch then advances, as
    // it does on a symbol change.
    if (ring->Put(message, length, cls) == CMessageRing::PutResult::StoredDropped) montageEpoch.fetch_add(1);
    // Wakes the ring's worker at once rather than at its next poll, and only when it sleeps: a
    // busy worker finds the message on its next turn without a system call.
    const bool quote = ring == quoteRing.get();
    (quote ? quotePosted : bookPosted).fetch_add(1);
    // The order is store, count, then look at the sleep flag. RunLoop sets its flag first and
    // reads the count afterwards, so at least one side notices the other; swapping the steps on
    // either side could leave a message lying in the ring with its worker asleep.
    if ((quote ? quoteSleeping : bookSleeping).load()) (quote ? quoteWake : bookWake).Set();
}

namespace {

// The worker loop of both threads: one message per lock, handled without it; idles on
// g_StopEvent until the box is initialised or a message waits.
template <class Handle>
void RunLoop(CStockBoxFeed::Core& core, CMessageRing& ring, pf::Event wake, const std::atomic<uint64_t>& posted,
             std::atomic<bool>& sleeping, std::atomic<bool>& stop, std::atomic<uint64_t>& handled,
             const pf::StopToken& token, Handle handle) {
    pf::SetFeedThreadRole("window worker");
    pf::Event stopAll = g_StopEvent;
    pf::Event stopMine = token.StopEvent();
    char buffer[CMessageRing::kTakeBufferSize];
    while (!stop.load() && !token.StopRequested()) {
        // Read before the ring is looked at. A message put after that look changes the count, so
        // the comparison below fails and the loop turns again instead of sleeping.
        const uint64_t seen = posted.load();
        // Until the box is initialised messages stay in the ring and the worker sleeps, even when
        // some are pending.
        if (core.initialised.load() && ring.PendingRelaxed() > 0) {
            const int n = ring.Take(buffer, CMessageRing::kTakeBufferSize);
            // A negative length means that the ring gave nothing, for instance because it was
            // emptied after the pending check; the loop then goes on to the sleep path.
            if (n >= 0) {
                handle(buffer, n);
                handled.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
        }
        if (g_StopEvent.IsSet()) break;
        // Announce the sleep, then look at the count of puts again: a Put either sees the flag
        // and sets the event, or its count is seen here and the ring is read once more. Every
        // stop sets one of the events (Stop asks the thread to stop after raising its flag), so
        // the wait needs no time-out.
        sleeping.store(true);
        if (posted.load() == seen) {
            // Results 0 and 1 are the two stop events and end the loop; the wake event sends it
            // round again.
            const int which = pf::Event::WaitAny({&stopAll, &stopMine, &wake});
            if (which == 0 || which == 1) {
                sleeping.store(false);
                break;
            }
        }
        sleeping.store(false);
    }
    stop.store(true);
}

}  // namespace

void CStockBoxFeed::Core::QuoteLoop(const std::shared_ptr<Core>& core, const pf::StopToken& token) {
    RunLoop(*core, *core->quoteRing, core->quoteWake, core->quotePosted, core->quoteSleeping, core->stopQuote, core->quoteHandled, token,
            [&](const char* m, int n) { core->HandleQuote(m, n); });
}

void CStockBoxFeed::Core::BookLoop(const std::shared_ptr<Core>& core, const pf::StopToken& token) {
    RunLoop(*core, *core->bookRing, core->bookWake, core->bookPosted, core->bookSleeping, core->stopBook, core->bookHandled, token,
            [&](const char* m, int n) { core->HandleBook(m, n); });
}

// ---------------------------------------------------------------- feed

CStockBoxFeed::CStockBoxFeed(CStockBox& box) : core_(std::make_shared<Core>()), box_(&box) {}

CStockBoxFeed::CStockBoxFeed(const CStockBoxFeedView& view) : core_(std::make_shared<Core>()) { SetView(view); }

// Stops the workers before the feed gives up its share of the core.
CStockBoxFeed::~CStockBoxFeed() { Stop(); }

void CStockBoxFeed::SetView(const CStockBoxFeedView& view) {
    std::lock_guard g(core_->viewLock);
    core_->view = view;
}

// No lock guards the hooks, so they must be set before Start creates the workers.
void CStockBoxFeed::SetHooks(const CStockBoxFeedHooks& hooks) { core_->hooks = hooks; }

void CStockBoxFeed::Start() {
#ifdef KV_STOCKBOX_FEED_HAS_BOX
    // A view already given through SetView is kept; the box's own windows are used when none is
    // set.
    if (box_ && !core_->View().box) SetView(ViewOfBox(*box_));
#endif
    StartWorkers();
}

void CStockBoxFeed::StartWorkers() {
    // The quote thread stands for both, as the two are created and reset together. A second Start
    // does nothing.
    if (core_->quoteThread) return;
    // Stop leaves both flags true, and so does RunLoop when it ends; without clearing them a
    // restarted worker would leave its loop at once.
    core_->stopQuote.store(false);
    core_->stopBook.store(false);
    // The threads capture this shared pointer and not the feed, so the core stays alive for a
    // worker that outlasts the join.
    std::shared_ptr<Core> core = core_;
    core_->quoteThread = std::make_unique<pf::Thread>(
        [core](const pf::StopToken& t) { Core::QuoteLoop(core, t); }, "StockBoxQuote");
    core_->bookThread = std::make_unique<pf::Thread>(
        [core](const pf::StopToken& t) { Core::BookLoop(core, t); }, "StockBoxBook");
    core_->quoteThread->SetPriority(pf::ThreadPriority::Normal);
    core_->bookThread->SetPriority(pf::ThreadPriority::Normal);
    core_->quoteThread->Start();
    core_->bookThread->Start();
}

void CStockBoxFeed::Stop() {
    // Both flags go up before the first join, so the second worker is already winding down while
    // the first is waited for.
    core_->stopQuote.store(true);
    core_->stopBook.store(true);
    for (auto* t : {&core_->quoteThread, &core_->bookThread}) {
        if (!*t) continue;
        (*t)->RequestStop();
        (*t)->Join();   // detaches and logs on a time-out; the thread co-owns the core
        // The empty pointer is what lets StartWorkers run again and DrainOnCallerThread do its
        // work.
        t->reset();
    }
}

void CStockBoxFeed::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    if (!length) return;
    core_->Intake(message, *length);
}

// Handles all waiting messages on the calling thread and returns their number. It does nothing
// while workers exist, and it does not wait for MarkInitialised.
int CStockBoxFeed::DrainOnCallerThread() {
    if (core_->quoteThread) return 0;
    char buffer[CMessageRing::kTakeBufferSize];
    int handled = 0;
    for (;;) {
        // The book ring is tried first on every turn, since handling a book message can post level
        // frames to the quote ring; those are then handled in the same call.
        int n = core_->bookRing->Take(buffer, CMessageRing::kTakeBufferSize);
        if (n >= 0) {
            core_->HandleBook(buffer, n);
            ++handled;
            continue;
        }
        n = core_->quoteRing->Take(buffer, CMessageRing::kTakeBufferSize);
        if (n < 0) break;
        core_->HandleQuote(buffer, n);
        ++handled;
    }
    return handled;
}

void CStockBoxFeed::MarkInitialised() {
    // The flag must be set before the events: a worker woken first would still find the box
    // uninitialised and go back to sleep.
    core_->initialised.store(true);
    core_->quoteWake.Set();
    core_->bookWake.Set();
}

bool CStockBoxFeed::IsInitialised() const { return core_->initialised.load(); }

void CStockBoxFeed::SetSymbolKey(std::string_view symbolKey) {
    std::lock_guard g(core_->stateLock);
    core_->symbolKey.assign(symbolKey);
}

std::string CStockBoxFeed::SymbolKey() const {
    std::lock_guard g(core_->stateLock);
    return core_->symbolKey;
}

// Sets the key and then runs the full reset. For a feed built on a box, that reset takes the key
// from the box's symbol again.
void CStockBoxFeed::ResetForSymbolChange(bool userEntered, std::string_view symbolKey) {
    SetSymbolKey(symbolKey);
    ResetForSymbolChange(userEntered);
}

void CStockBoxFeed::ResetForSymbolChange(bool userEntered) {
    Core& c = *core_;
#ifdef KV_STOCKBOX_FEED_HAS_BOX
    if (box_) SetSymbolKey(box_->m_szSymbol);
#endif
    // Books first: the book worker must not post levels of the old symbol after the rings
    // are emptied.
    {
        // Books and rings are emptied under one hold of booksLock, so code that takes this lock
        // cannot see the old books beside empty rings.
        std::lock_guard g(c.booksLock);
        for (auto& book : c.books)
            for (auto& side : book) side.clear();
        c.quoteRing->Reset();
        c.bookRing->Reset();
    }
    c.montageEpoch.fetch_add(1);
    const auto o = c.Options();
    c.snapshotAwaited.store(1);
    c.updatesAccepted.store(0);
    c.firstLine.store(1);
    // Snapshots are awaited for the switched-on books alone. With just Arca on, its flag becomes 1
    // and the others 0, so Intake drops their snapshot messages.
    for (int b = 0; b < BookCount; ++b) c.bookSnapshot[static_cast<size_t>(b)].store(BookOn(*o, b) ? 1 : 0);
    c.printsHistoryAwaited.store(1);
    c.completeApplied.store(0);
    // A symbol from the group (or the file) is not passed back to it, even when a typed one
    // was still waiting for its first quote.
    c.broadcastDue.store(userEntered ? 1 : 0);
    {
        std::lock_guard g(c.stateLock);
        // This value is carried over because it does not belong to the symbol; the rest of level 1
        // starts from its defaults.
        const bool outside = c.l1.outsideSession;
        c.l1 = CStockBoxLevel1{};
        c.l1.outsideSession = outside;
        // The box forgets its order with the symbol: a late line of it is not shown.
        c.status = CStockBoxStatusLine{};
    }
    // A price typed for the old symbol no longer holds the edit, so quotes of the new one may fill
    // it.
    c.ReleasePriceEdit();
}

void CStockBoxFeed::SetPriceEditFocus(bool focused) { core_->priceEditFocus.store(focused); }

void CStockBoxFeed::ReleasePriceEdit() { core_->ReleasePriceEdit(); }

void CStockBoxFeed::ExpectBookSnapshot(Book book, bool expected) {
    if (book < 0 || book >= BookCount) return;
    core_->bookSnapshot[static_cast<size_t>(book)].store(expected ? 1 : 0);
}

void CStockBoxFeed::ExpectLevel2Snapshot() {
    // The two flags change together: a snapshot may come in, and updates are shut out until it
    // has.
    core_->snapshotAwaited.store(1);
    core_->updatesAccepted.store(0);
}

void CStockBoxFeed::ExpectPrintsHistory() { core_->printsHistoryAwaited.store(1); }

CStockBoxFeedOptions CStockBoxFeed::Options() const { return *core_->Options(); }

void CStockBoxFeed::SetOptions(const CStockBoxFeedOptions& options) {
    // Built before the lock is taken, so copying the MMID list keeps no reader waiting; under the
    // lock just the pointer changes.
    auto next = std::make_shared<const CStockBoxFeedOptions>(options);
    std::lock_guard g(core_->optionsLock);
    core_->options = std::move(next);
}

uint32_t CStockBoxFeed::SubscriptionMask() const { return MaskOf(*core_->Options()); }

uint32_t stockbox_feed::MaskOf(const CStockBoxFeedOptions& opts) {
    const CStockBoxFeedOptions* o = &opts;
    uint32_t mask = kSubLevel1;
    // Level 1 is always asked for, and one level 2 subscription serves three switches. With
    // nasdaqLevel1, nasdaqLevel2 and arcaBook on, the mask is kSubLevel1, kSubLevel2 and
    // kSubArcaBook.
    if (o->nasdaqLevel1 || o->nasdaqLevel2 || o->tsLevel2) mask |= kSubLevel2;
    if (o->inetBook) mask |= kSubIsldBook;
    if (o->arcaBook) mask |= kSubArcaBook;
    if (o->incaBook) mask |= kSubIncaBook;
    if (o->nyseBook) mask |= kSubNyseBook;
    return mask;
}

CStockBoxFeedOptions CStockBoxFeed::OptionsFromSettings(const CStockBoxSettings& s) {
    CStockBoxFeedOptions o;
    o.inetBook = s.bookInet != 0;
    o.arcaBook = s.bookArca != 0;
    o.nyseBook = s.bookNyse != 0;
    o.incaBook = s.bookInca != 0;
    o.nasdaqLevel1 = s.bookNasdaqL1 != 0;
    o.nasdaqLevel2 = s.bookNasdaqL2 != 0;
    o.hideClosedMarketMakers = s.hideClosedMarketMakers != 0;
    // The filter is copied, so later changes to the settings' list take effect after the next
    // LoadOptions. A null pointer leaves the filter empty.
    if (s.mmidFilter) o.mmidFilter = *s.mmidFilter;
    o.tsHidden = s.hideTimeSales != 0;
    o.tsMinSize = s.tsMinSize;
    o.tsLevel1 = s.tsShowLevel1 != 0;
    o.tsLevel2 = s.tsShowLevel2 != 0;
    o.tsTrades = s.tsShowTrades != 0;
    o.tsBids = s.tsShowBids != 0;
    o.tsAsks = s.tsShowAsks != 0;
    // If several switches are set the first in this order wins: with both tsMmidOne and
    // tsMmidEcnOnly on, the mode is OneMmid. With none set all MMIDs are shown.
    o.tsMmidMode = s.tsMmidOne        ? CStockBoxFeedOptions::OneMmid
                   : s.tsMmidAllButEcn ? CStockBoxFeedOptions::AllButEcn
                   : s.tsMmidEcnOnly   ? CStockBoxFeedOptions::EcnOnly
                                       : CStockBoxFeedOptions::AllMmids;
    o.tsMmid = s.tsMmid;
    o.priceSource = s.defaultPriceSource;
    return o;
}

void CStockBoxFeed::LoadOptions(const CStockBoxSettings& settings) { SetOptions(OptionsFromSettings(settings)); }

// Writes back the six book switches and the MMID filter; the time-and-sales settings are left as
// they are in s.
void CStockBoxFeed::StoreOptions(CStockBoxSettings& s) const {
    const auto o = core_->Options();
    s.bookInet = o->inetBook;
    s.bookArca = o->arcaBook;
    s.bookNyse = o->nyseBook;
    s.bookInca = o->incaBook;
    s.bookNasdaqL1 = o->nasdaqLevel1;
    s.bookNasdaqL2 = o->nasdaqLevel2;
    // Written through the pointer, so whoever shares this list sees the change at once.
    if (s.mmidFilter) *s.mmidFilter = o->mmidFilter;
}

bool CStockBoxFeed::IsMmidFiltered(std::string_view mmid) const {
    const auto o = core_->Options();
    // Names must match exactly, case included; an empty filter lets every MMID through.
    for (const auto& m : o->mmidFilter)
        if (m == mmid) return true;
    return false;
}

const std::vector<std::string>& CStockBoxFeed::Level1Participants() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> list = {"CINN", "ADFN", "AMEX", "NYSE", "PACF", "CHIC", "NASD",
                                                  "PHIL", "BOST", "CBOE", "ILND", "INET", "ARCA"};
    return list;
}

bool CStockBoxFeed::IsLevel1Participant(std::string_view mmid) {
    for (const auto& p : Level1Participants())
        if (p == mmid) return true;
    return false;
}

CStockBoxLevel1 CStockBoxFeed::Level1() const {
    std::lock_guard g(core_->stateLock);
    return core_->l1;
}

void CStockBoxFeed::CopySnapshot(CQuoteSnapshot& out) const {
    // One lock covers all the fields, so bid, ask and sizes come from the same state of level 1.
    std::lock_guard g(core_->stateLock);
    const CStockBoxLevel1& l = core_->l1;
    out.open = l.open;
    out.high = l.high;
    out.low = l.low;
    out.previousClose = l.previousClose;
    out.last = l.last;
    out.vwap = l.vwap;
    out.bid = l.bid;
    out.ask = l.ask;
    out.bidSize = l.bidSize;
    out.askSize = l.askSize;
    out.volume = static_cast<int>(l.volume);
    out.listingExchange = l.listingExchange;
    out.description = l.description;
    out.SetCurrency(l.currency);
}

// Each of these getters copies level 1 under its own lock, so two calls in a row may see different
// quotes. Use Level1 or CopySnapshot where values must belong together.
double CStockBoxFeed::Last() const { return Level1().last; }
double CStockBoxFeed::Bid() const { return Level1().bid; }
double CStockBoxFeed::Ask() const { return Level1().ask; }
char CStockBoxFeed::ShortStatus() const { return Level1().shortStatus; }
int CStockBoxFeed::Downtick() const { return Level1().downtick; }
int CStockBoxFeed::TickTestExempt() const { return Level1().tickTestExempt; }
char CStockBoxFeed::ListingExchange() const { return Level1().listingExchange; }
std::string CStockBoxFeed::Currency() const { return Level1().currency; }

CStockBoxStatusLine CStockBoxFeed::StatusLine() const {
    std::lock_guard g(core_->stateLock);
    return core_->status;
}

// Clearing eventShown lets ShowOwnOrderLine write its text for the new order until an event of
// that order has been shown.
void CStockBoxFeed::SetLastOrderRef(int ref) {
    std::lock_guard g(core_->stateLock);
    core_->status.lastOrderRef = ref;
    core_->status.eventShown = false;
}

std::string CStockBoxFeed::ShowOwnOrderLine(int ref, std::string_view text, pf::COLORREF color) {
    std::lock_guard g(core_->stateLock);
    CStockBoxStatusLine& status = core_->status;
    // An event of this same order may already be on the line and must not be replaced by the box's
    // older text. With lastOrderRef 12 and eventShown set, a call for 12 keeps the event's text,
    // while a call for 13 replaces it.
    if (status.lastOrderRef != ref || !status.eventShown) {
        status.text.assign(text);
        status.color = color;
    }
    // Written under the lock, as the quote worker writes the order's events.
    core_->SetText(stockbox_feed::kIdStatusLine, status.text);
    // Returns what the line now shows, which may be the event's text and not the one passed in.
    return status.text;
}

CStockBoxFeed::Counters CStockBoxFeed::GetCounters() const {
    Counters c;
    // The counters are read one after another while the workers run, so the figures may be
    // slightly apart from each other.
    c.dropped = core_->dropped.load();
    c.internalFrames = core_->internalFrames.load();
    c.quoteHandled = core_->quoteHandled.load();
    c.bookHandled = core_->bookHandled.load();
    const auto q = core_->quoteRing->GetStats();
    const auto b = core_->bookRing->GetStats();
    c.quoteTaken = q.taken;
    c.bookTaken = b.taken;
    c.quoteRingDropped = q.droppedMarketData;
    c.bookRingDropped = b.droppedMarketData;
    return c;
}

int CStockBoxFeed::QuotePending() const { return core_->quoteRing->Pending(); }
int CStockBoxFeed::BookPending() const { return core_->bookRing->Pending(); }

int CStockBoxFeed::BookRows(Book book, char side) const {
    if (book < 0 || book >= BookCount) return 0;
    std::lock_guard g(core_->booksLock);
    // Any side other than 'B' counts as the ask side.
    return static_cast<int>(core_->books[static_cast<size_t>(book)][side == 'B' ? 0 : 1].size());
}

// The format must take an int and then a string, in that order, for the kind and the symbol.
// Without a symbol nothing is sent.
void CStockBoxFeed::SendRequest(const char* format, int kind) {
    const std::string symbol = SymbolKey();
    if (symbol.empty()) return;
    char frame[96];
    const int n = std::snprintf(frame, sizeof frame, format, kind, symbol.c_str());
    // snprintf returns the full length even when it cuts the text. At 95 characters the frame
    // still fits with its end mark; from 96 on it was cut and is dropped instead of being sent
    // incomplete.
    if (n <= 0 || n >= static_cast<int>(sizeof frame)) return;
    SendFrameToServer(std::string_view(frame, static_cast<size_t>(n)), kTargetMain);
}
