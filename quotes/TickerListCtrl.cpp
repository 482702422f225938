/*
 * Holds the rows behind an owner-data list and the per-symbol figures that filter and colour them.
 * AddTickerRow is where both meet: it reads the step under the row lock, tests and records the
 * price inside a table update, then takes the row lock again to fill the top row. The row's colour
 * is fixed at that moment, so a later best bid or ask affects only rows added afterwards. The list
 * fetches texts through OnGetDispInfo and colours through the draw hooks, which take the row lock
 * themselves.
 */
#include "quotes/TickerListCtrl.h"

#include <cmath>
#include <cstdint>

using prints::CopyField;

CTickerListCtrl::CTickerListCtrl() {
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

CTickerListCtrl::~CTickerListCtrl() {
    // The hook holds this object's address. It is removed first so that the base class, which is
    // destroyed later, cannot reach members that are already gone.
    SetDisplayInfoHook({});
    m_table.Clear();
}

bool CTickerListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // The view type is a group of bits holding one value, so it is cleared before report view is
    // set. Owner data has to be chosen here, as a list view cannot switch to it after creation.
    cs.style = (cs.style & ~pf::LVS_TYPEMASK) | pf::LVS_REPORT | pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

int CTickerListCtrl::OnCreate(pf::CREATESTRUCT* cs) {
    if (CColorListCtrl::OnCreate(cs) == -1) return -1;
    // The full count is set at once and never grows; later calls with the same number only ask for
    // a repaint.
    SetItemCount(kRowCount);
    return 0;
}

// ---------------------------------------------------------------- rows

bool CTickerListCtrl::AddTickerRow(std::string_view symbol, std::string_view priceText, std::string_view sizeText,
                                   std::string_view timeText, std::string_view exchangeText,
                                   std::string_view mmidText, char kind) {
    const double price = prints::ReadPrice(priceText);
    int step;
    {
        std::lock_guard g(m_lock);
        // Copied out so that the row lock is free again before the table is entered. A step
        // changed meanwhile applies from the next row.
        step = m_priceStep;
    }
    // The filter and the new last price in one step of the table, so two rows of a symbol
    // cannot both pass against the same last price.
    double bid = -1.0;
    double ask = -1.0;
    std::string currency;
    bool passed = true;
    // A dropped row leaves lastPrice alone, so small moves add up. With a last price of 10.00, if
    // 10.03 is dropped, a following 10.06 is measured as 6 cents, not 3. Bid, ask and currency are
    // read in the same update and so belong together.
    const bool listed = m_table.Update(symbol, [&](prints::PrintQuote& q) {
        bid = q.bestBid;
        ask = q.bestAsk;
        currency = q.currency;
        passed = prints::PassesPriceStep(price, q.lastPrice, step);
        if (passed) q.lastPrice = price;
    });
    // For an unlisted symbol the lambda did not run: bid and ask are still -1.0 and the price is
    // tested against the same value. Such a row can still be added.
    if (!listed) passed = prints::PassesPriceStep(price, -1.0, step);
    if (!passed) return false;

    {
        std::lock_guard g(m_lock);
        const prints::RowStyle style = prints::StyleForKind(m_colours, kind, price, bid, ask, false);
        // All seven texts are written below, so nothing of an earlier row can show through in this
        // slot.
        TickerRow& row = m_rows.PushTop(style.colour);
        // Rebuilt from the parsed number with the style's letter; the incoming text is not shown
        // as sent.
        CopyField(row.price, prints::PriceText(style.letter, price));
        CopyField(row.symbol, symbol);
        CopyField(row.size, sizeText);
        CopyField(row.time, timeText);
        CopyField(row.exchange, exchangeText);
        CopyField(row.mmid, mmidText);
        CopyField(row.currency, currency);
    }
    // Called after the lock is released, because the repaint leads to hooks that take m_lock, and
    // a std::mutex must not be locked twice by one thread.
    SetItemCount(kRowCount);
    return true;
}

void CTickerListCtrl::ClearRows() {
    {
        std::lock_guard g(m_lock);
        // The quote table is untouched, so a symbol's next row is still tested against the last
        // price shown before the clearing.
        m_rows.ClearTexts();
    }
    SetItemCount(kRowCount);
}

// ---------------------------------------------------------------- settings

void CTickerListCtrl::SetBackColor(pf::COLORREF colour) {
    {
        std::lock_guard g(m_lock);
        m_backColor = colour;
    }
    // Before the window exists the colour is only stored; the draw hooks read it later.
    if (!GetSafeHwnd()) return;
    // Never wait for the user-interface thread from another one.
    if (IsOwnerThread()) SetRedraw(true);
    else PostMessage(pf::WM_SETREDRAW, 1, 0);
}

void CTickerListCtrl::SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_colours.*field = c;
}

void CTickerListCtrl::SetColours(const prints::PrintColours& colours) {
    std::lock_guard g(m_lock);
    m_colours = colours;
}

void CTickerListCtrl::SetColumnShown(int column, int flag) {
    if (column < kColSymbol || column >= kColumnCount) return;
    std::lock_guard g(m_lock);
    // Column 0 has no entry, hence the shift: column 1 uses entry 0 and column 7 entry 6, the
    // last.
    m_showColumn[static_cast<size_t>(column - kColSymbol)] = flag;
}

int CTickerListCtrl::GetColumnShown(int column) const {
    if (column < kColSymbol || column >= kColumnCount) return 0;
    std::lock_guard g(m_lock);
    return m_showColumn[static_cast<size_t>(column - kColSymbol)];
}

void CTickerListCtrl::SetPriceStep(int cents) {
    std::lock_guard g(m_lock);
    // Clamped on the way in, so AddTickerRow can use the step unchecked: 0 becomes 1 and 250
    // becomes 99.
    m_priceStep = prints::ClampPriceStep(cents);
}

int CTickerListCtrl::GetPriceStep() const {
    std::lock_guard g(m_lock);
    return m_priceStep;
}

// ---------------------------------------------------------------- quote table

void CTickerListCtrl::AddSymbol(std::string_view symbol, int instrument) {
    m_table.Add(symbol, instrument);
}

int CTickerListCtrl::GetInstrument(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    // The -1 keeps an unlisted symbol apart from a stock, which is 0.
    return q ? q->instrument : -1;
}

bool CTickerListCtrl::RemoveSymbol(std::string_view symbol) {
    return m_table.Remove(symbol);
}

bool CTickerListCtrl::HasSymbol(std::string_view symbol) const {
    return m_table.Contains(symbol);
}

std::vector<std::string> CTickerListCtrl::Symbols() const {
    return m_table.Symbols();
}

namespace {

// NaN and infinities become 0.0; a stored NaN would make every later less-than or greater-than
// test against it false.
inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

double CTickerListCtrl::GetLastPrice(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    return q ? q->lastPrice : -1.0;
}

bool CTickerListCtrl::SetLastPrice(std::string_view symbol, double price) {
    return m_table.Update(symbol, [&](prints::PrintQuote& q) { q.lastPrice = Finite(price); });
}

int CTickerListCtrl::GetVolume(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    if (!q) return -1;
    const long long v = q->volume.volume;
    // The table counts in long long, so a large volume is capped instead of wrapping: 3000000000
    // comes back as 2147483647.
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

bool CTickerListCtrl::SetVolume(std::string_view symbol, int volume) {
    return m_table.Update(symbol, [&](prints::PrintQuote& q) { q.volume.Report(volume); });
}

double CTickerListCtrl::GetBestBid(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    return q ? q->bestBid : -1.0;
}

bool CTickerListCtrl::SetBestBid(std::string_view symbol, double price) {
    return m_table.Update(symbol, [&](prints::PrintQuote& q) { q.bestBid = Finite(price); });
}

double CTickerListCtrl::GetBestAsk(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    return q ? q->bestAsk : -1.0;
}

bool CTickerListCtrl::SetBestAsk(std::string_view symbol, double price) {
    return m_table.Update(symbol, [&](prints::PrintQuote& q) { q.bestAsk = Finite(price); });
}

std::string CTickerListCtrl::GetCurrency(std::string_view symbol) const {
    const auto q = m_table.Get(symbol);
    return q ? q->currency : std::string();
}

bool CTickerListCtrl::SetCurrency(std::string_view symbol, std::string_view currency) {
    // Cut before the update, so the table is held only for the copy.
    const std::string_view cut = prints::CutToField(currency, prints::PrintQuote::kCurrencySize);
    return m_table.Update(symbol, [&](prints::PrintQuote& q) { q.currency.assign(cut); });
}

std::optional<long long> CTickerListCtrl::TakeTradeSize(std::string_view symbol, char subKind,
                                                        long long sizeOrVolume, long long totalVolume) {
    std::optional<long long> size;
    // The answer of Update can be ignored: for an unlisted symbol size simply stays nullopt.
    m_table.Update(symbol, [&](prints::PrintQuote& q) {
        size = prints::TradeSize(q.volume, subKind, sizeOrVolume, totalVolume);
    });
    return size;
}

// ---------------------------------------------------------------- reads

CTickerListCtrl::TickerRow CTickerListCtrl::GetRow(int index) const {
    std::lock_guard g(m_lock);
    if (index < 0 || index >= kRowCount) return TickerRow{};
    return m_rows.At(index);
}

pf::COLORREF CTickerListCtrl::GetRowColor(int index) const {
    return RowColourOf(index);
}

void CTickerListCtrl::OnGetDispInfo(pf::LVITEM& item) {
    if (!(item.mask & pf::LVIF_TEXT)) return;
    if (item.iSubItem == kColRef) {
        item.text.clear();
        return;
    }
    // An unknown column leaves item.text as it came, whereas an unknown row below clears it.
    if (item.iSubItem < kColSymbol || item.iSubItem >= kColumnCount) return;
    // Held until the text is copied, since the worker may push a row at any moment and so change
    // which row an index means.
    std::lock_guard g(m_lock);
    if (item.iItem < 0 || item.iItem >= kRowCount) {
        item.text.clear();
        return;
    }
    const TickerRow& row = m_rows.At(item.iItem);
    switch (item.iSubItem) {
        case kColSymbol: item.text = prints::SymbolText(row.symbol); break;
        case kColPrice: item.text.assign(row.price); break;
        case kColVolume: item.text.assign(row.size); break;
        case kColTime: item.text.assign(row.time); break;
        case kColMmid: item.text.assign(row.mmid); break;
        case kColExchange: item.text.assign(row.exchange); break;
        case kColCurrency: item.text.assign(row.currency); break;
        default: break;
    }
}

// ---------------------------------------------------------------- drawing

pf::COLORREF CTickerListCtrl::RowColourOf(int item) const {
    // Takes the lock itself, so a caller must not already hold m_lock.
    std::lock_guard g(m_lock);
    if (item < 0 || item >= kRowCount) return pf::CLR_DEFAULT;
    return m_rows.ColourAt(item);
}

pf::COLORREF CTickerListCtrl::TextColorForItem(int item, pf::UINT, pf::LPARAM) {
    return RowColourOf(item);
}

pf::COLORREF CTickerListCtrl::BkColorForItem(int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_backColor;
}

bool CTickerListCtrl::IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) {
    return true;
}

pf::COLORREF CTickerListCtrl::TextColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    return RowColourOf(item);
}

pf::COLORREF CTickerListCtrl::BkColorForSubItem(int, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_backColor;
}

// ---------------------------------------------------------------- header

bool CTickerListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // Only the list's own header counts, and either the ANSI or the Unicode code may arrive. The
    // item is the column's index, not its place on screen, so the test still holds after the user
    // reorders columns.
    if (hdr != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd() &&
        (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW)) {
        const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
        bool refuse = col == kColRef;
        if (col >= kColSymbol && col < kColumnCount) {
            std::lock_guard g(m_lock);
            refuse = m_showColumn[static_cast<size_t>(col - kColSymbol)] == 0;
        }
        if (refuse) {
            // For this notification a result of 1 forbids the change. Returning true at once keeps
            // the base class from answering it differently.
            if (result != nullptr) *result = 1;
            return true;
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
