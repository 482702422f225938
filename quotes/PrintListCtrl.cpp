#include "quotes/PrintListCtrl.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Copies a text into a fixed field, cut to fit at a whole character.
template <size_t N>
void CopyField(char (&dst)[N], std::string_view src) {
    size_t n = std::min(src.size(), N - 1);
    while (n > 0 && n < src.size() && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// "<letter><text>" or "<letter><price with four decimals>" into a field.
template <size_t N>
void WritePriceField(char (&dst)[N], char letter, std::string_view text, double price, bool formatted) {
    char buf[N + 64];
    int len;
    const char* prefix = letter != 0 ? &letter : "";
    const int prefixLen = letter != 0 ? 1 : 0;
    if (formatted) {
        len = std::snprintf(buf, sizeof buf, "%.*s%.4f", prefixLen, prefix, price);
    } else {
        len = std::snprintf(buf, sizeof buf, "%.*s%.*s", prefixLen, prefix,
                            static_cast<int>(std::min(text.size(), sizeof buf)), text.data());
    }
    if (len < 0) len = 0;
    CopyField(dst, std::string_view(buf, std::min(static_cast<size_t>(len), sizeof buf - 1)));
}

inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

double CPrintListCtrl::ReadPrice(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only a decimal number: "inf", "nan" and hexadecimal forms count as no number.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0.0;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

CPrintListCtrl::CPrintListCtrl() {
    m_rowColors.fill(kGreen);
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

CPrintListCtrl::~CPrintListCtrl() {
    SetDisplayInfoHook({});
}

bool CPrintListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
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
    if (m_priceStep <= 1) return true;
    const double hundredfold = std::trunc(price * 100.0);
    if (!std::isfinite(hundredfold)) return true;
    const int cents = static_cast<int>(std::fmod(hundredfold, 100.0));
    if (cents % m_priceStep == 0) return true;
    return !(static_cast<double>(m_priceStep) > std::fabs(m_lastPrice - price));
}

pf::COLORREF CPrintListCtrl::TradeColourLocked(double p) const {
    // Each rule that holds overrides the one before; a trade equal to a best bid that equals
    // the best ask is therefore at the ask.
    pf::COLORREF c = m_between;
    if (p < m_bestBid) c = m_belowBid;
    if (p == m_bestBid) c = m_atBid;
    if (p == m_bestAsk) c = m_atAsk;
    if (p > m_bestAsk) c = m_aboveAsk;
    if (p > m_bestBid && p < m_bestAsk) c = m_between;
    return c;
}

void CPrintListCtrl::InsertTopLocked(std::string_view priceText, double price, std::string_view volumeText,
                                     std::string_view timeText, std::string_view exchangeText,
                                     std::string_view mmidText, int formatPrice, char kind) {
    std::memmove(&m_rows[1], &m_rows[0], sizeof(PrintRow) * (kRowCount - 1));
    std::memmove(&m_rowColors[1], &m_rowColors[0], sizeof(pf::COLORREF) * (kRowCount - 1));
    PrintRow& row = m_rows[0];
    char letter = 0;
    pf::COLORREF colour = kGreen;
    switch (kind) {
        case 'A': letter = 'A'; colour = m_level1Ask; break;
        case 'B': letter = 'B'; colour = m_level1Bid; break;
        case 'C': letter = 'A'; colour = m_level2Ask; break;
        case 'D': letter = 'B'; colour = m_level2Bid; break;
        case 'L': letter = 'T'; colour = TradeColourLocked(price); break;
        default: break;
    }
    m_rowColors[0] = colour;
    WritePriceField(row.price, letter, priceText, price, formatPrice == 1);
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
        m_lastPrice = price;
        InsertTopLocked(priceText, price, volumeText, timeText, exchangeText, mmidText, formatPrice, kind);
    }
    SetItemCount(kRowCount);
}

void CPrintListCtrl::AddPrintRowDouble(std::string_view priceText, double price, std::string_view volumeText,
                                       std::string_view timeText, std::string_view exchangeText,
                                       std::string_view mmidText, int formatPrice, char kind) {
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
    if (m_historyCount >= kRowCount) return false;
    if (!PassesPriceStepLocked(price)) return false;
    const size_t i = static_cast<size_t>(m_historyCount);
    m_rowColors[i] = price > m_lastPrice ? kGreen : price == m_lastPrice ? kYellow : kRed;
    m_lastPrice = price;
    PrintRow& row = m_rows[i];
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
    std::lock_guard g(m_lock);
    AppendLocked(priceText, price, volumeText, timeText, exchangeText);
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
        std::lock_guard g(m_lock);
        m_lastPrice = 0.0;
        m_historyCount = 0;
        m_rows.fill(PrintRow{});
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
    if (!GetSafeHwnd()) return;
    // Never wait for the user-interface thread from another one.
    if (IsOwnerThread()) SetRedraw(true);
    else PostMessage(pf::WM_SETREDRAW, 1, 0);
}

void CPrintListCtrl::SetBestBid(double price) {
    std::lock_guard g(m_lock);
    m_bestBid = Finite(price);
}

void CPrintListCtrl::SetBestAsk(double price) {
    std::lock_guard g(m_lock);
    m_bestAsk = Finite(price);
}

void CPrintListCtrl::SetColour(pf::COLORREF& field, pf::COLORREF c) {
    std::lock_guard g(m_lock);
    field = c;
}

void CPrintListCtrl::SetBelowBidColor(pf::COLORREF c) { SetColour(m_belowBid, c); }
void CPrintListCtrl::SetAtBidColor(pf::COLORREF c) { SetColour(m_atBid, c); }
void CPrintListCtrl::SetAtAskColor(pf::COLORREF c) { SetColour(m_atAsk, c); }
void CPrintListCtrl::SetAboveAskColor(pf::COLORREF c) { SetColour(m_aboveAsk, c); }
void CPrintListCtrl::SetBetweenColor(pf::COLORREF c) { SetColour(m_between, c); }
void CPrintListCtrl::SetLevel1BidColor(pf::COLORREF c) { SetColour(m_level1Bid, c); }
void CPrintListCtrl::SetLevel1AskColor(pf::COLORREF c) { SetColour(m_level1Ask, c); }
void CPrintListCtrl::SetLevel2BidColor(pf::COLORREF c) { SetColour(m_level2Bid, c); }
void CPrintListCtrl::SetLevel2AskColor(pf::COLORREF c) { SetColour(m_level2Ask, c); }

void CPrintListCtrl::ShowFlag(int column, int flag) {
    std::lock_guard g(m_lock);
    m_showColumn[static_cast<size_t>(column - kColPrice)] = flag;
}

void CPrintListCtrl::SetShowPrice(int flag) { ShowFlag(kColPrice, flag); }
void CPrintListCtrl::SetShowVolume(int flag) { ShowFlag(kColVolume, flag); }
void CPrintListCtrl::SetShowTime(int flag) { ShowFlag(kColTime, flag); }
void CPrintListCtrl::SetShowMmid(int flag) { ShowFlag(kColMmid, flag); }
void CPrintListCtrl::SetShowExchange(int flag) { ShowFlag(kColExchange, flag); }

void CPrintListCtrl::SetPriceStep(int cents) {
    std::lock_guard g(m_lock);
    m_priceStep = cents;
}

// ---------------------------------------------------------------- reads

CPrintListCtrl::PrintRow CPrintListCtrl::GetRow(int index) const {
    std::lock_guard g(m_lock);
    if (index < 0 || index >= kRowCount) return PrintRow{};
    return m_rows[static_cast<size_t>(index)];
}

pf::COLORREF CPrintListCtrl::GetRowColor(int index) const {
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
    if (item.iItem < 0 || item.iItem >= kRowCount) {
        item.text.clear();
        return;
    }
    const PrintRow& row = m_rows[static_cast<size_t>(item.iItem)];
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
    return m_rowColors[static_cast<size_t>(item)];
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
    return RowColourOf(item);
}

pf::COLORREF CPrintListCtrl::BkColorForSubItem(int, int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_backColor;
}

// ---------------------------------------------------------------- header

bool CPrintListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd() &&
        (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW)) {
        const int col = reinterpret_cast<const pf::NMHEADER*>(lParam)->iItem;
        bool refuse = col == kColRef;
        if (col >= kColPrice && col < kColumnCount) {
            std::lock_guard g(m_lock);
            refuse = m_showColumn[static_cast<size_t>(col - kColPrice)] == 0;
        }
        if (refuse) {
            if (result != nullptr) *result = 1;
            return true;
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
