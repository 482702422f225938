/*
 * Feeds a fixed-length virtual list from trades and quotes. AddMonitorRow checks a price against
 * the symbol's table entry and copies what it needs under the table lock, releases that lock, then
 * writes the row under the row lock; the control later pulls texts and colours back through
 * OnGetDispInfo and the colour overrides. The setters change only symbols that AddSymbol has
 * entered, so a symbol must be added before its prices, volume or currency can be kept. The
 * subscription methods walk the same table and do nothing until SetOwner has supplied a window.
 */
#include "quotes/PositionMonitorListCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"

namespace {

// The mask the window holds for the symbol in the table, 0 when none.
uint32_t HeldMask(CSymbolSubscriptions& table, std::string_view symbol, const CFormViewUpdateWnd* window) {
    // The lock covers both the lookup and the read of the mask, because the list found belongs to
    // the table. The result is a snapshot: it can be out of date once the lock is released.
    pf::CsGuard g(table.Lock());
    const CSubscriberList* list = table.Find(symbol);
    return list != nullptr ? list->MaskOf(window) : 0;
}

}  // namespace

CPositionMonitorListCtrl::CPositionMonitorListCtrl() {
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

CPositionMonitorListCtrl::~CPositionMonitorListCtrl() {
    // The hook captured this object's pointer, so it is removed before the members it reads are
    // destroyed.
    SetDisplayInfoHook({});
    pf::CsGuard g(m_tableLock);
    m_table.clear();
}

void CPositionMonitorListCtrl::SetOwner(CFormViewUpdateWnd* owner) {
    pf::CsGuard g(m_tableLock);
    m_pOwner = owner;
}

bool CPositionMonitorListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // Clears the view-type bits first so that report view replaces whatever the caller asked for.
    // With owner data the control stores no cell texts and requests them through the hook.
    cs.style = (cs.style & ~pf::LVS_TYPEMASK) | pf::LVS_REPORT | pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

int CPositionMonitorListCtrl::OnCreate(pf::CREATESTRUCT* cs) {
    if (CColorListCtrl::OnCreate(cs) == -1) return -1;
    // The count is set to all 50 rows at once; rows not yet filled are simply blank.
    SetItemCount(kRowCount);
    return 0;
}

// ---------------------------------------------------------------- settings

void CPositionMonitorListCtrl::ClearRows() {
    {
        std::lock_guard g(m_rowLock);
        m_rows.ClearTexts();
    }
    // Called after the row lock is released, because OnGetDispInfo takes the same lock and a
    // thread cannot lock a std::mutex twice.
    SetItemCount(kRowCount);
}

// Affects only rows added later: each row is pushed with its colour already chosen, and changing
// m_colours does not recolour it.
void CPositionMonitorListCtrl::SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c) {
    std::lock_guard g(m_rowLock);
    m_colours.*field = c;
}

// Unlike the text colours, the background is looked up at drawing time, so the new one also
// applies to rows already in the list.
void CPositionMonitorListCtrl::SetBackColor(pf::COLORREF c) {
    std::lock_guard g(m_rowLock);
    m_backColor = c;
}

// Only records the flag, as 0 or 1. It neither hides the column nor blanks its text; OnNotify uses
// it to refuse header changes.
void CPositionMonitorListCtrl::SetColumnShown(int column, int flag) {
    if (column < 1 || column > 7) return;
    std::lock_guard g(m_rowLock);
    m_shown[static_cast<size_t>(column)] = flag != 0 ? 1 : 0;
}

void CPositionMonitorListCtrl::SetPriceStep(int cents) {
    std::lock_guard g(m_rowLock);
    m_priceStep = prints::ClampPriceStep(cents);
}

int CPositionMonitorListCtrl::GetPriceStep() const {
    std::lock_guard g(m_rowLock);
    return m_priceStep;
}

// ---------------------------------------------------------------- symbol table

CPositionMonitorListCtrl::SymbolEntry* CPositionMonitorListCtrl::FindLocked(std::string_view symbol) {
    // The pointer leads into m_table, so the caller must hold m_tableLock for as long as it uses
    // the entry, not just during the search.
    for (SymbolEntry& e : m_table)
        if (e.symbol == symbol) return &e;
    return nullptr;
}

const CPositionMonitorListCtrl::SymbolEntry* CPositionMonitorListCtrl::FindLocked(std::string_view symbol) const {
    for (const SymbolEntry& e : m_table)
        if (e.symbol == symbol) return &e;
    return nullptr;
}

// Runs f on the entry while the table lock is held, so f must be short and must not take the row
// lock. For an unknown symbol f is not called and nothing is inserted.
template <class F>
bool CPositionMonitorListCtrl::UpdateEntry(std::string_view symbol, F&& f) {
    pf::CsGuard g(m_tableLock);
    SymbolEntry* e = FindLocked(symbol);
    if (e == nullptr) return false;
    f(*e);
    return true;
}

bool CPositionMonitorListCtrl::AddSymbol(std::string_view symbol, int kind) {
    // A symbol of 23 characters is accepted and one of 24 refused.
    if (symbol.empty() || symbol.size() > kMaxTableSymbol) return false;
    pf::CsGuard g(m_tableLock);
    // A repeated add counts as success and changes nothing, so prices and volume gathered so far
    // are kept.
    if (FindLocked(symbol) != nullptr) return true;
    SymbolEntry e;
    e.symbol = std::string(symbol);
    e.kind = kind;
    m_table.push_front(std::move(e));
    return true;
}

bool CPositionMonitorListCtrl::RemoveSymbol(std::string_view symbol) {
    pf::CsGuard g(m_tableLock);
    for (auto it = m_table.begin(); it != m_table.end(); ++it)
        if (it->symbol == symbol) {
            // Erasing invalidates the iterator, so the loop must end here. AddSymbol lets a symbol
            // in only once, so there is no second entry to find.
            m_table.erase(it);
            return true;
        }
    return false;
}

bool CPositionMonitorListCtrl::HasSymbol(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    return FindLocked(symbol) != nullptr;
}

double CPositionMonitorListCtrl::GetLastPrice(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    // Here -1.0 means the symbol is not in the table, while 0.0 means it is there but has no price
    // yet.
    return e != nullptr ? e->lastPrice : -1.0;
}

bool CPositionMonitorListCtrl::SetLastPrice(std::string_view symbol, double v) {
    return UpdateEntry(symbol, [&](SymbolEntry& e) { e.lastPrice = v; });
}

int CPositionMonitorListCtrl::GetVolume(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    // The volume is kept as a long long and limited to the int range only here: 3,000,000,000 is
    // returned as 2,147,483,647.
    return e != nullptr ? static_cast<int>(std::clamp<long long>(e->volume.volume, INT_MIN, INT_MAX)) : -1;
}

bool CPositionMonitorListCtrl::SetVolume(std::string_view symbol, int v) {
    return UpdateEntry(symbol, [&](SymbolEntry& e) {
        e.volume.volume = v;
        // Marks the volume as known even when v is 0, so HasVolume returns true afterwards.
        e.volume.known = true;
    });
}

void CPositionMonitorListCtrl::ReportVolume(std::string_view symbol, long long volume) {
    UpdateEntry(symbol, [&](SymbolEntry& e) { e.volume.Report(volume); });
}

std::optional<long long> CPositionMonitorListCtrl::TakeTradeSize(std::string_view symbol, char subKind,
                                                                 long long sizeOrVolume, long long totalVolume) {
    pf::CsGuard g(m_tableLock);
    SymbolEntry* e = FindLocked(symbol);
    // Stands in for a symbol without an entry. TradeSize may change it, but it is dropped on
    // return, so each trade of such a symbol starts from an unknown volume. For a symbol with an
    // entry, the table lock makes the reading and moving on of its volume one step.
    prints::CumulativeVolume unknown;
    return prints::TradeSize(e != nullptr ? e->volume : unknown, subKind, sizeOrVolume, totalVolume);
}

bool CPositionMonitorListCtrl::HasVolume(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    return e != nullptr && e->volume.known;
}

double CPositionMonitorListCtrl::GetBestBid(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    return e != nullptr ? e->bestBid : -1.0;
}

bool CPositionMonitorListCtrl::SetBestBid(std::string_view symbol, double v) {
    return UpdateEntry(symbol, [&](SymbolEntry& e) { e.bestBid = v; });
}

double CPositionMonitorListCtrl::GetBestAsk(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    return e != nullptr ? e->bestAsk : -1.0;
}

bool CPositionMonitorListCtrl::SetBestAsk(std::string_view symbol, double v) {
    return UpdateEntry(symbol, [&](SymbolEntry& e) { e.bestAsk = v; });
}

bool CPositionMonitorListCtrl::GetCurrency(std::string_view symbol, std::string& out) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    if (e == nullptr) return false;
    out = e->currency;
    return true;
}

bool CPositionMonitorListCtrl::SetCurrency(std::string_view symbol, std::string_view text) {
    // The limit passed is a field size with room for the ending NUL: 12 leaves 11 characters.
    return UpdateEntry(symbol, [&](SymbolEntry& e) { e.currency = std::string(prints::CutToField(text, kMaxCurrency + 1)); });
}

int CPositionMonitorListCtrl::GetKind(std::string_view symbol) const {
    pf::CsGuard g(m_tableLock);
    const SymbolEntry* e = FindLocked(symbol);
    return e != nullptr ? e->kind : -1;
}

// Returns copies, so the caller can go through them without the lock while symbols are added or
// removed.
std::vector<std::string> CPositionMonitorListCtrl::Symbols() const {
    pf::CsGuard g(m_tableLock);
    std::vector<std::string> out;
    for (const SymbolEntry& e : m_table) out.push_back(e.symbol);
    return out;
}

// ---------------------------------------------------------------- subscriptions

void CPositionMonitorListCtrl::SubscribeAll(bool level2) {
    // The lock is held for the whole walk, so neither the entries nor the owner can change between
    // two symbols.
    pf::CsGuard g(m_tableLock);
    if (m_pOwner == nullptr) return;
    for (const SymbolEntry& e : m_table) {
        switch (e.kind) {
            // Only stocks follow the level-2 flag; options and futures get their own level-1 mask
            // either way.
            case 0: g_MainSubscriptions.Subscribe(e.symbol, m_pOwner, level2 ? kSubLevel1 | kSubLevel2 : kSubLevel1); break;
            case 1: g_OptionSubscriptions.Subscribe(e.symbol, m_pOwner, kSubOptionLevel1); break;
            case 2: g_OptionSubscriptions.Subscribe(e.symbol, m_pOwner, kSubFuturesLevel1); break;
            default: break;
        }
    }
}

void CPositionMonitorListCtrl::UnsubscribeAll() {
    pf::CsGuard g(m_tableLock);
    if (m_pOwner == nullptr) return;
    for (const SymbolEntry& e : m_table) {
        // With the mask held, not the one the level-2 setting implies: a linked symbol holds
        // Level II whatever the setting, and its cancel must still go.
        CSymbolSubscriptions& table = e.kind == 0 ? g_MainSubscriptions : g_OptionSubscriptions;
        const uint32_t held = HeldMask(table, e.symbol, m_pOwner);
        // A mask of 0 means the window holds nothing for this symbol, so there is nothing to
        // remove.
        if (held != 0) table.Remove(e.symbol, m_pOwner, held);
    }
}

void CPositionMonitorListCtrl::SubscribeLevel2() {
    pf::CsGuard g(m_tableLock);
    if (m_pOwner == nullptr) return;
    for (const SymbolEntry& e : m_table) {
        // Skips options and futures, and also stocks the window has not subscribed to: this raises
        // an existing subscription and does not start a new one.
        if (e.kind != 0 || HeldMask(g_MainSubscriptions, e.symbol, m_pOwner) == 0) continue;
        g_MainSubscriptions.SetMask(e.symbol, m_pOwner, kSubLevel1 | kSubLevel2);
        // When no frame can be composed nothing is sent, but the new mask stays in place.
        if (auto frame = ComposeSubscribeRequest(kSubLevel2, e.symbol)) SendFrameToServer(*frame, kTargetMain);
    }
}

void CPositionMonitorListCtrl::UnsubscribeLevel2() {
    pf::CsGuard g(m_tableLock);
    if (m_pOwner == nullptr) return;
    for (const SymbolEntry& e : m_table) {
        // Only a stock that the window really holds at Level II is lowered, so a second call finds
        // nothing to do and sends no second cancel.
        if (e.kind != 0 || (HeldMask(g_MainSubscriptions, e.symbol, m_pOwner) & kSubLevel2) == 0) continue;
        g_MainSubscriptions.SetMask(e.symbol, m_pOwner, kSubLevel1);
        // Asked only after this window's own mask was lowered; before that, its own Level II bit
        // would count as a holder and the cancel would never go out.
        if (g_MainSubscriptions.HasMask(e.symbol, kSubLevel2)) continue;
        if (auto frame = ComposeUnsubscribeRequest(kSubLevel2, e.symbol)) SendFrameToServer(*frame, kTargetMain);
    }
}

// ---------------------------------------------------------------- rows

bool CPositionMonitorListCtrl::AddMonitorRow(std::string_view symbol, std::string_view priceText,
                                             std::string_view sizeText, std::string_view timeText,
                                             std::string_view exchangeText, std::string_view mmidText, char kind) {
    const double p = prints::ReadPrice(priceText);
    // Read before the table lock is taken, because GetPriceStep takes the row lock and the two
    // must not nest.
    const int step = GetPriceStep();
    double bid = -1.0;
    double ask = -1.0;
    std::string currency;
    {
        pf::CsGuard g(m_tableLock);
        SymbolEntry* e = FindLocked(symbol);
        // The price is compared with the last one shown for the symbol, whether that row was a
        // trade, a bid or an ask. A symbol not in the table is compared with -1.0.
        if (!prints::PassesPriceStep(p, e != nullptr ? e->lastPrice : -1.0, step)) return false;
        if (e != nullptr) {
            bid = e->bestBid;
            ask = e->bestAsk;
            currency = e->currency;
            // Moved only when the row passes. Small moves that are dropped therefore add up
            // against the last shown price until one is far enough away to pass.
            e->lastPrice = p;
        }
    }
    {
        std::lock_guard g(m_rowLock);
        // Uses the bid and ask copied above, so the table lock is not needed while the row is
        // written.
        const prints::RowStyle style = prints::StyleForKind(m_colours, kind, p, bid, ask, false);
        MonitorRow& row = m_rows.PushTop(style.colour);
        // All seven fields are written, the empty ones too, so nothing depends on what the slot
        // held before. The price text is made anew from the parsed number and the style's letter,
        // not copied from the message.
        prints::CopyField(row.price, prints::PriceText(style.letter, p));
        prints::CopyField(row.size, sizeText);
        prints::CopyField(row.time, timeText);
        prints::CopyField(row.exchange, exchangeText);
        prints::CopyField(row.symbol, symbol);
        prints::CopyField(row.mmid, mmidText);
        prints::CopyField(row.currency, currency);
    }
    // The count does not change; setting it again is what tells the control that its rows have
    // moved down.
    SetItemCount(kRowCount);
    return true;
}

CPositionMonitorListCtrl::MonitorRow CPositionMonitorListCtrl::GetRow(int index) const {
    std::lock_guard g(m_rowLock);
    // An index out of range gives a row with every text empty.
    if (index < 0 || index >= kRowCount) return MonitorRow{};
    return m_rows.At(index);
}

pf::COLORREF CPositionMonitorListCtrl::GetRowColor(int index) const { return RowColourOf(index); }

void CPositionMonitorListCtrl::OnGetDispInfo(pf::LVITEM& item) {
    if (!(item.mask & pf::LVIF_TEXT)) return;
    // Column 0 is the placeholder, and its text is cleared like that of any column above 7.
    if (item.iSubItem <= 0 || item.iSubItem > 7) {
        item.text.clear();
        return;
    }
    // Held until the text has been copied into the item, because the row reference below points
    // into storage that the worker thread writes.
    std::lock_guard g(m_rowLock);
    if (item.iItem < 0 || item.iItem >= kRowCount) {
        item.text.clear();
        return;
    }
    const MonitorRow& row = m_rows.At(item.iItem);
    switch (item.iSubItem) {
        case 1: item.text = prints::SymbolText(row.symbol); break;
        case 2: item.text.assign(row.price); break;
        case 3: item.text.assign(row.size); break;
        case 4: item.text.assign(row.time); break;
        case 5: item.text.assign(row.mmid); break;
        case 6: item.text.assign(row.exchange); break;
        case 7: item.text.assign(row.currency); break;
        default: break;
    }
}

// ---------------------------------------------------------------- drawing

pf::COLORREF CPositionMonitorListCtrl::RowColourOf(int item) const {
    std::lock_guard g(m_rowLock);
    // A row out of range falls back to the control's default colour.
    if (item < 0 || item >= kRowCount) return pf::CLR_DEFAULT;
    return m_rows.ColourAt(item);
}

pf::COLORREF CPositionMonitorListCtrl::BackColour() const {
    std::lock_guard g(m_rowLock);
    return m_backColor;
}

pf::COLORREF CPositionMonitorListCtrl::TextColorForItem(int item, pf::UINT, pf::LPARAM) { return RowColourOf(item); }
pf::COLORREF CPositionMonitorListCtrl::BkColorForItem(int, pf::UINT, pf::LPARAM) { return BackColour(); }
// Asks for colours cell by cell; the sub-item overrides ignore the column, so a whole row still
// looks the same.
bool CPositionMonitorListCtrl::IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) { return true; }
pf::COLORREF CPositionMonitorListCtrl::TextColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    return RowColourOf(item);
}
pf::COLORREF CPositionMonitorListCtrl::BkColorForSubItem(int, int, pf::UINT, pf::LPARAM) { return BackColour(); }

// ---------------------------------------------------------------- header

bool CPositionMonitorListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // Only notifications from this list's own header count, in either the ANSI or the Unicode
    // form.
    if (hdr != nullptr && GetHeaderCtrl() != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd() &&
        (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW)) {
        const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
        // The placeholder column is always refused; columns 1 to 7 are refused while their shown
        // flag is 0. With the starting flags those are column 5 (Mmid) and column 7 (Currency).
        bool refuse = col == 0;
        if (col >= 1 && col <= 7) {
            std::lock_guard g(m_rowLock);
            refuse = m_shown[static_cast<size_t>(col)] == 0;
        }
        if (refuse) {
            // A result of 1 tells the header to reject the change. Returning true then ends the
            // handling here, so the base class does not see the notification.
            if (result != nullptr) *result = 1;
            return true;
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
