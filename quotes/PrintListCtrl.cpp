/*
 * Keeps fifty rows of trades and quotes in a ring and answers a virtual list control's requests
 * for cell text and colour from it. Live rows pass the price-step filter and are pushed on top in
 * a colour fixed at that moment; history rows pass the same filter and fill the next index down.
 * The last price ties these paths together: it drives the filter and colours the history. Rows,
 * prices and settings share one non-recursive lock, so the Locked helpers expect it held, while
 * functions that take it must not be called under it.
 */
#include "quotes/PrintListCtrl.h"

#include <cmath>
#include <string>

namespace {

using prints::CopyField;

// "<letter><text>" or "<letter><price with four decimals>" into a field.
template <size_t N>
void WritePriceField(char (&dst)[N], char letter, std::string_view text, double price, bool formatted) {
    if (formatted) {
        CopyField(dst, prints::PriceText(letter, price));
        return;
    }
    std::string s;
    s.reserve(std::min(text.size(), N) + 1);
    if (letter != 0) s.push_back(letter);
    // Cut at N bytes, not N - 1: CopyField looks at the first byte that does not fit to see
    // whether the cut would split a UTF-8 character. With letter 'T', "98 16" becomes "T98 16".
    s.append(text.substr(0, N));
    CopyField(dst, s);
}

// Turns NaN and the infinities into 0, which the colour rules treat as no quote yet.
inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

CPrintListCtrl::CPrintListCtrl() {
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

CPrintListCtrl::~CPrintListCtrl() {
    // The hook captured this object, so it is removed before the members it reads are destroyed;
    // the base class outlives them.
    SetDisplayInfoHook({});
}

bool CPrintListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    // The view-type bits are cleared first so that no other view mixes with report. Owner data has
    // to be chosen here, since a list view accepts that style only at creation.
    cs.style = (cs.style & ~pf::LVS_TYPEMASK) | pf::LVS_REPORT | pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

int CPrintListCtrl::OnCreate(pf::CREATESTRUCT* cs) {
    if (CColorListCtrl::OnCreate(cs) == -1) return -1;
    SetItemCount(kRowCount);
    return 0;
}

// ---------------------------------------------------------------- rows

bool CPrintListCtrl::PassesPriceStepLocked(double price) const {
    // With a step of 5 and a last price of 10.00, 10.05 passes as a multiple, 10.03 is dropped and
    // 10.07 passes as 7 cents away. After a clear the last price is 0, so a first print at 10.03
    // passes by distance.
    return prints::PassesPriceStep(price, m_lastPrice, m_priceStep);
}

void CPrintListCtrl::InsertTopLocked(std::string_view priceText, double price, std::string_view volumeText,
                                     std::string_view timeText, std::string_view exchangeText,
                                     std::string_view mmidText, int formatPrice, char kind) {
    // The colour comes from the number and from the bid and ask of this moment, and is stored with
    // the row. With bid 10.00 and ask 10.02, a trade at 10.02 gets the at-ask colour and keeps it
    // when the quote moves.
    const prints::RowStyle style = prints::StyleForKind(m_colours, kind, price, m_bestBid, m_bestAsk, true);
    // The slot reused here held the oldest row; PushTop empties it, so none of its text survives.
    PrintRow& row = m_rows.PushTop(style.colour);
    WritePriceField(row.price, style.letter, priceText, price, formatPrice == 1);
    CopyField(row.volume, volumeText);
    CopyField(row.time, timeText);
    CopyField(row.exchange, exchangeText);
    CopyField(row.mmid, mmidText);
}

void CPrintListCtrl::AddPrintRow(std::string_view priceText, std::string_view volumeText, std::string_view timeText,
                                 std::string_view exchangeText, std::string_view mmidText, int formatPrice, char kind) {
    const double price = ReadPrice(priceText);
    {
        std::lock_guard g(m_lock);
        if (!PassesPriceStepLocked(price)) return;
        // Moved only after the filter has passed, so distance is measured from the last accepted
        // price and a run of small dropped moves still adds up to a row.
        m_lastPrice = price;
        InsertTopLocked(priceText, price, volumeText, timeText, exchangeText, mmidText, formatPrice, kind);
    }
    // Called after the lock is released: if the list asked for texts or colours within this call,
    // those handlers would take the same lock and deadlock.
    SetItemCount(kRowCount);
}

void CPrintListCtrl::AddPrintRowDouble(std::string_view priceText, double price, std::string_view volumeText,
                                       std::string_view timeText, std::string_view exchangeText,
                                       std::string_view mmidText, int formatPrice, char kind) {
    // A price that is not finite becomes 0, whose cents are a multiple of any step, so such a row
    // always passes the filter. The last price stays as it was, so later distances are still
    // measured from the row that last set it.
    price = Finite(price);
    {
        std::lock_guard g(m_lock);
        if (!PassesPriceStepLocked(price)) return;
        InsertTopLocked(priceText, price, volumeText, timeText, exchangeText, mmidText, formatPrice, kind);
    }
    SetItemCount(kRowCount);
}

bool CPrintListCtrl::AppendLocked(std::string_view priceText, double price, std::string_view volumeText,
                                  std::string_view timeText, std::string_view exchangeText) {
    // Full means the row is dropped; this also keeps the index below within the ring.
    if (m_historyCount >= kRowCount) return false;
    if (!PassesPriceStepLocked(price)) return false;
    const int i = m_historyCount;
    // Compared with the last price before it is overwritten below. With step 1 after a clear,
    // prices 10.00, 10.01, 10.01 and 9.99 give green (against 0), green, yellow and red.
    m_rows.SetColourAt(i, price > m_lastPrice ? kGreen : price == m_lastPrice ? kYellow : kRed);
    m_lastPrice = price;
    PrintRow& row = m_rows.At(i);
    CopyField(row.price, priceText);
    CopyField(row.volume, volumeText);
    CopyField(row.time, timeText);
    CopyField(row.exchange, exchangeText);
    ++m_historyCount;
    return true;
}

void CPrintListCtrl::AppendHistoryRow(std::string_view priceText, std::string_view volumeText,
                                      std::string_view timeText, std::string_view exchangeText) {
    const double price = ReadPrice(priceText);
    // The history's prices in the form of the live rows' beside them, whatever form they came in.
    std::lock_guard g(m_lock);
    AppendLocked(prints::PriceText(0, price), price, volumeText, timeText, exchangeText);
}

void CPrintListCtrl::AppendHistoryRowDouble(std::string_view priceText, double price, std::string_view volumeText,
                                            std::string_view timeText, std::string_view exchangeText) {
    // The number is the price: the text of a fraction-priced contract ("98 16") does not read
    // as one, so colour and last price follow the number too.
    std::lock_guard g(m_lock);
    AppendLocked(priceText, Finite(price), volumeText, timeText, exchangeText);
}

void CPrintListCtrl::ClearRows() {
    {
        // Rows, count and last price are reset under one lock, so the drawing thread cannot see
        // them half cleared. A last price of 0 also lets the next print start afresh in the
        // filter.
        std::lock_guard g(m_lock);
        m_lastPrice = 0.0;
        m_historyCount = 0;
        m_rows.ClearTexts();
    }
    SetItemCount(kRowCount);
}

void CPrintListCtrl::RefreshRows() {
    SetItemCount(kRowCount);
}

// ---------------------------------------------------------------- settings

void CPrintListCtrl::SetBackColor(pf::COLORREF colour) {
    {
        std::lock_guard g(m_lock);
        m_backColor = colour;
    }
    // Without a window the colour is only stored; the background hooks return it once drawing
    // starts.
    if (!GetSafeHwnd()) return;
    // Never wait for the user-interface thread from another one.
    if (IsOwnerThread()) SetRedraw(true);
    else PostMessage(pf::WM_SETREDRAW, 1, 0);
}

void CPrintListCtrl::SetBestBid(double price) {
    std::lock_guard g(m_lock);
    // Affects trades inserted from now on; rows already shown keep their colour.
    m_bestBid = Finite(price);
}

void CPrintListCtrl::SetBestAsk(double price) {
    std::lock_guard g(m_lock);
    m_bestAsk = Finite(price);
}

// The member pointer selects the field, so all the colour setters share this one locked write.
void CPrintListCtrl::SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_colours.*field = c;
}

void CPrintListCtrl::SetBelowBidColor(pf::COLORREF c) { SetColour(&prints::PrintColours::belowBid, c); }
void CPrintListCtrl::SetAtBidColor(pf::COLORREF c) { SetColour(&prints::PrintColours::atBid, c); }
void CPrintListCtrl::SetAtAskColor(pf::COLORREF c) { SetColour(&prints::PrintColours::atAsk, c); }
void CPrintListCtrl::SetAboveAskColor(pf::COLORREF c) { SetColour(&prints::PrintColours::aboveAsk, c); }
void CPrintListCtrl::SetBetweenColor(pf::COLORREF c) { SetColour(&prints::PrintColours::between, c); }
void CPrintListCtrl::SetLevel1BidColor(pf::COLORREF c) { SetColour(&prints::PrintColours::level1Bid, c); }
void CPrintListCtrl::SetLevel1AskColor(pf::COLORREF c) { SetColour(&prints::PrintColours::level1Ask, c); }
void CPrintListCtrl::SetLevel2BidColor(pf::COLORREF c) { SetColour(&prints::PrintColours::level2Bid, c); }
void CPrintListCtrl::SetLevel2AskColor(pf::COLORREF c) { SetColour(&prints::PrintColours::level2Ask, c); }

void CPrintListCtrl::ShowFlag(int column, int flag) {
    std::lock_guard g(m_lock);
    // Columns 1 to 5 map to indexes 0 to 4. There is no range check, so callers must pass
    // kColPrice to kColExchange. OnNotify reads the flag.
    m_showColumn[static_cast<size_t>(column - kColPrice)] = flag;
}

void CPrintListCtrl::SetShowPrice(int flag) { ShowFlag(kColPrice, flag); }
void CPrintListCtrl::SetShowVolume(int flag) { ShowFlag(kColVolume, flag); }
void CPrintListCtrl::SetShowTime(int flag) { ShowFlag(kColTime, flag); }
void CPrintListCtrl::SetShowMmid(int flag) { ShowFlag(kColMmid, flag); }
void CPrintListCtrl::SetShowExchange(int flag) { ShowFlag(kColExchange, flag); }

void CPrintListCtrl::SetPriceStep(int cents) {
    std::lock_guard g(m_lock);
    // Clamped on the way in, so 0 is stored as 1 and 150 as 99, and GetPriceStep returns the
    // clamped value.
    m_priceStep = prints::ClampPriceStep(cents);
}

// ---------------------------------------------------------------- reads

CPrintListCtrl::PrintRow CPrintListCtrl::GetRow(int index) const {
    std::lock_guard g(m_lock);
    // An index outside the rows gives an empty row instead of reaching the ring, which does not
    // check.
    if (index < 0 || index >= kRowCount) return PrintRow{};
    return m_rows.At(index);
}

pf::COLORREF CPrintListCtrl::GetRowColor(int index) const {
    // Takes no lock here because RowColourOf takes it, and the mutex cannot be locked twice by one
    // thread.
    return RowColourOf(index);
}

int CPrintListCtrl::GetHistoryCount() const {
    std::lock_guard g(m_lock);
    return m_historyCount;
}

double CPrintListCtrl::GetLastPrice() const {
    std::lock_guard g(m_lock);
    return m_lastPrice;
}

double CPrintListCtrl::GetBestBid() const {
    std::lock_guard g(m_lock);
    return m_bestBid;
}

double CPrintListCtrl::GetBestAsk() const {
    std::lock_guard g(m_lock);
    return m_bestAsk;
}

int CPrintListCtrl::GetPriceStep() const {
    std::lock_guard g(m_lock);
    return m_priceStep;
}

void CPrintListCtrl::OnGetDispInfo(pf::LVITEM& item) {
    if (!(item.mask & pf::LVIF_TEXT)) return;
    if (item.iSubItem == kColRef) {
        item.text.clear();
        return;
    }
    if (item.iSubItem < kColPrice || item.iSubItem >= kColumnCount) return;
    std::lock_guard g(m_lock);
    // The ring wraps its index, so without this check item 50 would show the top row again.
    if (item.iItem < 0 || item.iItem >= kRowCount) {
        item.text.clear();
        return;
    }
    // The reference is valid only under the lock: a worker's insert can empty or reuse the slot,
    // so the text is copied out before returning.
    const PrintRow& row = m_rows.At(item.iItem);
    switch (item.iSubItem) {
        case kColPrice: item.text.assign(row.price); break;
        case kColVolume: item.text.assign(row.volume); break;
        case kColTime: item.text.assign(row.time); break;
        case kColMmid: item.text.assign(row.mmid); break;
        case kColExchange: item.text.assign(row.exchange); break;
        default: break;
    }
}

// ---------------------------------------------------------------- drawing

pf::COLORREF CPrintListCtrl::RowColourOf(int item) const {
    std::lock_guard g(m_lock);
    if (item < 0 || item >= kRowCount) return pf::CLR_DEFAULT;
    return m_rows.ColourAt(item);
}

pf::COLORREF CPrintListCtrl::TextColorForItem(int item, pf::UINT, pf::LPARAM) {
    return RowColourOf(item);
}

pf::COLORREF CPrintListCtrl::BkColorForItem(int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_backColor;
}

bool CPrintListCtrl::IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) {
    return true;
}

pf::COLORREF CPrintListCtrl::TextColorForSubItem(int item, int, pf::UINT, pf::LPARAM) {
    // The column is ignored, so every cell of a row has the row's colour.
    return RowColourOf(item);
}

pf::COLORREF CPrintListCtrl::BkColorForSubItem(int, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_backColor;
}

// ---------------------------------------------------------------- header

bool CPrintListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // The header announces a column change before making it, in an ANSI or a wide form; both are
    // caught so a refusal works with either.
    if (hdr != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd() &&
        (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW)) {
        const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
        // The empty column 0 is always refused, which holds it at the width the owner gave it.
        // Columns 1 to 5 are refused while their flag is 0.
        bool refuse = col == kColRef;
        if (col >= kColPrice && col < kColumnCount) {
            std::lock_guard g(m_lock);
            refuse = m_showColumn[static_cast<size_t>(col - kColPrice)] == 0;
        }
        if (refuse) {
            // A result of 1 tells the header to drop the change, and returning true marks the
            // notification as handled, so the base class does not see it.
            if (result != nullptr) *result = 1;
            return true;
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
