/*
 * Holds the rows of an option chain for a virtual list and keeps the visible ones live. AddRow
 * parses the chain's answer row by row, and its end record sets the item count, which leads to the
 * first cache hint. Cache hints move m_current, and UpdateSubscriptions brings the server
 * subscriptions in line with it, at once or when scrolling ends. Quotes travel from QueueQuote
 * through a ring to DrainQuotes, which applies them to the rows of m_current. m_rowsLock guards
 * m_rows and m_rowIndex, so methods that take it are called here before locking or after release.
 */
#include "options/OptionChainListCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';

// The message without its trailing ETX (and anything after it).
int BodyEnd(const char* message, int length) {
    const void* etx = std::memchr(message, kEtx, static_cast<size_t>(length));
    return etx != nullptr ? static_cast<int>(static_cast<const char*>(etx) - message) : length;
}

// Copies the field at `pos` (up to a comma or `end`) into `out`, cut to `size` - 1 bytes;
// returns the position after the field's comma (or `end`).
int CopyField(const char* message, int pos, int end, char* out, size_t size) {
    // Characters beyond the limit are read and dropped, so the returned position still lands on
    // the next field. Once `pos` has reached `end`, further calls store empty text, which is how
    // missing trailing fields come out.
    size_t n = 0;
    while (pos < end && message[pos] != ',') {
        const char c = message[pos++];
        if (c == '\0') continue;   // a NUL would cut the text where the server did not
        if (n + 1 < size) out[n++] = c;
    }
    out[n] = '\0';
    return pos < end ? pos + 1 : end;
}

// Fields of a quote message counted from the symbol (field 0), as views into the message.
struct QuoteFields {
    static constexpr int kMax = 21;
    std::string_view f[kMax];
    int count = 0;
    // Fields the message did not have read as empty, so callers need not check the count. The
    // index must not be negative.
    std::string_view operator[](int i) const { return i < count ? f[i] : std::string_view(); }
};

// The views point into the message and live no longer than it does. `start` must not lie past
// `end`, or the length cast would wrap to a huge size. A trailing comma yields a last empty field:
// "A," splits into "A" and "".
void SplitFields(const char* message, int start, int end, QuoteFields& out) {
    out.count = 0;
    int pos = start;
    while (out.count < QuoteFields::kMax) {
        const void* comma = std::memchr(message + pos, ',', static_cast<size_t>(end - pos));
        const int stop = comma != nullptr ? static_cast<int>(static_cast<const char*>(comma) - message) : end;
        out.f[out.count++] = std::string_view(message + pos, static_cast<size_t>(stop - pos));
        if (comma == nullptr) break;
        pos = stop + 1;
    }
}

// Kinds '2' and '4' have a sub-kind in byte 2, which pushes the symbol to byte 3; '3' and '6'
// start it at byte 2. Other kinds are not quotes.
int SymbolStart(char kind) {
    switch (kind) {
        case '2': case '4': return 3;
        case '3': case '6': return 2;
        default: return -1;
    }
}

// An empty field carries no value: the row keeps what it had.
bool Store(char* slot, size_t size, std::string_view value) {
    if (value.empty()) return false;
    size_t n = 0;
    for (char c : value) {
        // The closing 0x04 of a full record lies inside the body and would otherwise end up in the
        // text of the last field.
        if (c == '\0' || c == '\x04') continue;
        if (n + 1 < size) slot[n++] = c;
    }
    slot[n] = '\0';
    return true;
}
template <size_t N>
bool Store(char (&slot)[N], std::string_view value) { return Store(slot, N, value); }

// A view into the message has no terminator, which strtod needs, hence the copy. The length test
// keeps memcpy away from the null pointer of an empty default view.
double Number(std::string_view text) {
    char buf[32];
    const size_t n = std::min(text.size(), sizeof buf - 1);
    if (n > 0) std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- the row

void COptionChainRow::ComputeChange() {
    const double last = std::strtod(Field(kLast), nullptr);
    const double previous = std::strtod(Field(kPreviousClose), nullptr);
    // Without a last price the change is 0, not minus the previous close; without a previous close
    // the percentage is 0, which avoids the division. A last of 2.5 after 2 gives "0.5000" and
    // "25.00".
    const double diff = last != 0.0 ? last - previous : 0.0;
    const double percent = previous != 0.0 ? diff / previous * 100.0 : 0.0;
    std::snprintf(change, sizeof change, "%.4f", diff);
    std::snprintf(percentChange, sizeof percentChange, "%.2f", percent);
}

// The column numbers here are also the ones DisplayText and TextColorForSubItem rely on;
// renumbering a column means changing DisplayText's list of price columns too.
const char* COptionChainRow::ColumnText(int col) const {
    switch (col) {
        case 0: return symbol;
        case 1: return Field(kStrike);
        case 2: return Field(kExpiration);
        case 3: return Field(kLast);
        case 4: return change;
        case 5: return percentChange;
        case 6: return Field(kVolume);
        case 7: return Field(kBid);
        case 8: return Field(kAsk);
        case 9: return Field(kOpen);
        case 10: return Field(kHigh);
        case 11: return Field(kLow);
        case 12: return Field(kOpenInterest);
        default: return "";
    }
}

std::string COptionChainRow::DisplayText(int col) const {
    const char* text = ColumnText(col);
    switch (col) {
        // These columns are shown with two decimals, so "1.2345" appears as "1.23". The others,
        // strike and volume among them, keep their stored text.
        case 3: case 4: case 7: case 8: case 9: case 10: case 11: break;
        default: return text;
    }
    if (text[0] == '\0') return {};
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Not a number: the server's text as it came.
    if (end == text || !std::isfinite(v) || std::fabs(v) >= 1e15) return text;
    // Below 1e15 the result has at most 16 digits before the point, so it fits with sign and
    // decimals.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

ChainRowKind ReadOptionChainRow(const char* message, int length, COptionChainRow& row) {
    row = COptionChainRow{};
    if (message == nullptr || length < 3 || message[0] != kSoh || message[1] != 'O') return ChainRowKind::NotARow;
    const int end = BodyEnd(message, length);
    // Byte 2 is not read; the underlying runs from byte 3 to the first comma.
    int pos = 3;
    while (pos < end && message[pos] != ',') ++pos;
    if (pos >= end) return ChainRowKind::NotARow;
    ++pos;
    pos = CopyField(message, pos, end, row.symbol, sizeof row.symbol);
    pos = CopyField(message, pos, end, row.exchange, sizeof row.exchange);
    for (int k = COptionChainRow::kFirstLevel1; k <= COptionChainRow::kLastLevel1; ++k)
        pos = CopyField(message, pos, end, row.Field(k), COptionChainRow::kTextBytes);
    row.ComputeChange();
    // The end mark and the two refusals arrive in the symbol's place, so the first character
    // decides the kind once the fields are read.
    switch (row.symbol[0]) {
        case '@': return ChainRowKind::End;
        case '*': return ChainRowKind::UnknownSymbol;
        case '$': return ChainRowKind::NotPermitted;
        case '\0': return ChainRowKind::NotARow;
        default: return ChainRowKind::Row;
    }
}

// Returns a view into the message, or an empty one for a message that is not a quote. DrainQuotes
// uses it to find the row, ApplyOptionQuote to find where the fields begin.
std::string_view OptionQuoteSymbol(const char* message, int length) {
    if (message == nullptr || length < 3 || message[0] != kSoh) return {};
    const int start = SymbolStart(message[1]);
    if (start < 0) return {};
    const int end = BodyEnd(message, length);
    if (start >= end) return {};
    const void* comma = std::memchr(message + start, ',', static_cast<size_t>(end - start));
    // A symbol without a comma after it has no values, so it is not taken as a quote.
    if (comma == nullptr) return {};
    return std::string_view(message + start, static_cast<size_t>(static_cast<const char*>(comma) - (message + start)));
}

// Does not compare the symbol with the row's; the caller must have matched them. The result tells
// whether a slot was written, even with the same text, and so whether a redraw is due.
bool ApplyOptionQuote(const char* message, int length, COptionChainRow& row) {
    const std::string_view symbol = OptionQuoteSymbol(message, length);
    if (symbol.empty()) return false;
    const int end = BodyEnd(message, length);
    QuoteFields f;
    SplitFields(message, static_cast<int>(symbol.data() - message), end, f);
    using R = COptionChainRow;
    bool any = false;
    switch (message[1]) {
        case '2': {
            // f1 market centre, f2 price, f3 size, f4 time, f5 the day's volume (sub-kind '2');
            // with sub-kind '1' the size is the day's volume.
            any |= Store(row.exchange, f[1]);
            any |= Store(row.Field(R::kLast), R::kTextBytes, f[2]);
            const std::string_view volume = message[2] == '1' ? f[3] : f[5];
            any |= Store(row.Field(R::kVolume), R::kTextBytes, volume);
            break;
        }
        case '3':
            any |= Store(row.exchange, f[1]);
            any |= Store(row.Field(R::kBid), R::kTextBytes, f[2]);
            any |= Store(row.Field(R::kBidSize), R::kTextBytes, f[3]);
            any |= Store(row.Field(R::kAsk), R::kTextBytes, f[4]);
            any |= Store(row.Field(R::kAskSize), R::kTextBytes, f[5]);
            break;
        case '4': {
            int field = 0;
            switch (message[2]) {
                case 'A': case 'J': field = R::kLast; break;
                case 'G': field = R::kOpen; break;
                case 'E': field = R::kHigh; break;
                case 'F': field = R::kLow; break;
                case 'I': field = R::kPreviousClose; break;
                case 'V': field = R::kVolume; break;
                // An unknown code leaves the row untouched. Without this return, `field` would
                // stay 0 and the value would go into a wrong slot.
                default: return false;
            }
            // The exchange is taken over with a last price and left alone for the other codes.
            if (field == R::kLast) any |= Store(row.exchange, f[1]);
            any |= Store(row.Field(field), R::kTextBytes, f[2]);
            break;
        }
        case '6': {
            const char marker = f[1].empty() ? '\0' : f[1][0];
            // A refusal in the exchange's place must not be stored as an exchange.
            if (marker == '*' || marker == '$') return false;
            // A record without the closing 0x04 is partial: its empty or zero prices and sizes
            // mean "unchanged".
            const bool complete = end >= 1 && message[end - 1] == '\x04';
            any |= Store(row.exchange, f[1]);
            // k is both the position counted from the symbol and the row's slot number, so the two
            // numberings must stay equal.
            for (int k = R::kFirstLevel1; k <= R::kLastLevel1; ++k) {
                // Expiration and strike keep the text that came with the chain.
                if (k == R::kExpiration || k == R::kStrike) continue;
                const std::string_view v = f[k];
                // The zero test ends at the volume; fields after it are skipped just when empty.
                // In a complete record a "0" does overwrite the old text.
                if (!complete && k <= R::kVolume && Number(v) == 0.0) continue;
                any |= Store(row.Field(k), R::kTextBytes, v);
            }
            row.ComputeChange();
            break;
        }
        default: return false;
    }
    return any;
}

// ---------------------------------------------------------------- the list

COptionChainListCtrl::COptionChainListCtrl() : m_quotes(std::make_unique<CMessageRing>(kQuoteRingSlots)) {
    // Gives the base class the same source of text as LVN_GETDISPINFO uses.
    SetDisplayInfoHook([this](pf::LVITEM& item) { FillDisplayText(item); });
}

COptionChainListCtrl::~COptionChainListCtrl() = default;

void COptionChainListCtrl::ReserveRows(int count) {
    std::lock_guard g(m_rowsLock);
    if (count > 0) m_rows.reserve(static_cast<size_t>(count));
}

int COptionChainListCtrl::GetRowCount() const {
    std::lock_guard g(m_rowsLock);
    return static_cast<int>(m_rows.size());
}

// The lock ends with the return, so the pointer is not protected by it. It stays good while the
// row exists: ClearRows, or a later AddRow with the same symbol, frees the row. Growth of the
// vector does not move it, as rows are held by pointer.
const COptionChainRow* COptionChainListCtrl::GetRow(int index) const {
    std::lock_guard g(m_rowsLock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<size_t>(index)].get();
}

void COptionChainListCtrl::FillDisplayText(pf::LVITEM& item) const {
    if (!(item.mask & pf::LVIF_TEXT)) return;
    std::lock_guard g(m_rowsLock);
    if (item.iItem < 0 || item.iItem >= static_cast<int>(m_rows.size())) return;
    item.text = m_rows[static_cast<size_t>(item.iItem)]->DisplayText(item.iSubItem);
}

// Rows are collected without being shown; the end record makes them visible by setting the item
// count.
void COptionChainListCtrl::AddRow(const char* message, int length) {
    auto row = std::make_unique<COptionChainRow>();
    switch (ReadOptionChainRow(message, length, *row)) {
        case ChainRowKind::End:
            // Set before SetItemCount, as the hint may arrive during that call and must be treated
            // as the first one.
            m_firstHint = true;
            if (GetRowCount() == 0) {
                m_current = Range{0, 0};
                m_subscribed = Range{};
            } else {
                SetItemCount(GetRowCount());   // the list view's first cache hint follows
            }
            return;
        case ChainRowKind::UnknownSymbol:
        case ChainRowKind::NotPermitted:
            // The rows stay until the next ClearRows; their quotes stop now.
            SetItemCount(0);
            // The range is turned into symbols through m_rows, so the rows must still be there.
            Unsubscribe(m_subscribed.first, m_subscribed.last);
            m_current = Range{0, 0};
            m_subscribed = Range{};
            return;
        case ChainRowKind::NotARow: return;
        case ChainRowKind::Row: break;
    }
    // Taken after the switch, since GetRowCount and Unsubscribe above lock m_rowsLock themselves.
    std::lock_guard g(m_rowsLock);
    // The same chain asked twice (a restored window given its own symbol again), or an answer
    // still arriving when it is asked again, names each option twice: the later row replaces
    // the earlier in its place.
    const auto [at, added] = m_rowIndex.try_emplace(row->symbol, m_rows.size());
    // try_emplace leaves an existing entry alone, so at->second is the position of the earlier
    // row. Keeping that position leaves the ranges in m_current and m_subscribed meaningful.
    if (!added) {
        m_rows[at->second] = std::move(row);
        return;
    }
    // Capacity grows by a fixed step when it is used up, which matters when ReserveRows was not
    // called or its count was too low.
    if (m_rows.size() == m_rows.capacity()) m_rows.reserve(m_rows.size() + kRowCapacityStep);
    m_rows.push_back(std::move(row));
}

// The order matters: unsubscribing reads the symbols from the rows, and the item count drops to 0
// before the rows go, so the list has no items left to ask about. With no rows the range is 0..-1
// and nothing is removed.
void COptionChainListCtrl::ClearRows() {
    const int n = GetRowCount();
    Unsubscribe(0, n - 1);
    SetItemCount(0);
    {
        std::lock_guard g(m_rowsLock);
        m_rows.clear();
        // Left-over entries would point AddRow at positions that no longer exist.
        m_rowIndex.clear();
    }
    m_current = Range{0, 0};
    m_subscribed = Range{};
}

void COptionChainListCtrl::QueueQuote(const char* message, int length) {
    if (message == nullptr || length < 2) return;
    const char kind = message[1];
    // These are the kinds SymbolStart knows; anything else would take up ring slots for nothing.
    if (kind != '2' && kind != '3' && kind != '4' && kind != '6') return;
    m_quotes->PutAndPost(GetSafeHwnd(), message, length);
}

// Applies the queued quotes to the rows of m_current. A quote for a row outside that range is
// dropped.
int COptionChainListCtrl::DrainQuotes() {
    return m_quotes->DrainOnUiThread([this](const char* message, int length) {
        const std::string_view symbol = OptionQuoteSymbol(message, length);
        if (symbol.empty()) return;
        int changed = -1;
        {
            std::lock_guard g(m_rowsLock);
            // The range comes from the list's hints and can reach past the rows, so both ends are
            // clamped.
            const int last = std::min(m_current.last, static_cast<int>(m_rows.size()) - 1);
            for (int i = std::max(m_current.first, 0); i <= last; ++i) {
                COptionChainRow& row = *m_rows[static_cast<size_t>(i)];
                if (symbol != row.symbol) continue;
                if (ApplyOptionQuote(message, length, row)) changed = i;
                // Symbols are unique in m_rows, as AddRow replaces duplicates, so the first match
                // is the one.
                break;
            }
        }
        // Done after the lock is released, because drawing asks FillDisplayText for the text, and
        // that takes the same lock.
        if (changed >= 0) RedrawItems(changed, changed);
    });
}

// ---------------------------------------------------------------- the viewport

void COptionChainListCtrl::OnCacheHint(int first, int last) {
    // This is the distance between first and last, one less than the number of rows: 10..29 gives
    // 19.
    const int size = m_current.last - m_current.first;
    if (m_firstHint) {
        m_current = Range{first, last};
        m_span = last - first;
        m_firstHint = false;
        UpdateSubscriptions();
    } else if (last - first > m_span) {
        // A hint wider than before, as after the window has grown, is taken whole and subscribed
        // at once.
        m_current = Range{first, last};
        m_span = last - first;
        UpdateSubscriptions();
    } else if (first < m_current.first) {
        // Scrolling up moves the range and keeps its size: 10..29 with a hint from 5 becomes
        // 5..24. Subscribing waits for the end of the scroll unless an up key was released before.
        m_current = Range{first, first + size};
        if (m_keyScroll) {
            m_keyScroll = false;
            UpdateSubscriptions();
        }
    } else if (last > m_current.last) {
        // Scrolling down mirrors this: 10..29 with a hint up to 34 becomes 15..34. m_pendingDown
        // leaves the subscribing to the key's release or the end of the scroll.
        m_current = Range{last - size, last};
        m_pendingDown = true;
    } else {
        m_keyScroll = false;
        m_pendingDown = false;
    }
}

// Changes just the difference between the subscribed range and the current one, so rows that stay
// in view keep their subscription without a new request.
void COptionChainListCtrl::UpdateSubscriptions() {
    const int n = GetRowCount();
    if (n == 0) return;
    const Range cur{std::max(m_current.first, 0), std::min(m_current.last, n - 1)};
    const Range prev = m_subscribed;
    const bool overlap = !prev.Empty() && !cur.Empty() && prev.first <= cur.last && prev.last >= cur.first;
    if (!overlap) {
        Unsubscribe(prev.first, prev.last);
        Subscribe(cur.first, cur.last);
    } else {
        // Going from 10..29 to 15..34, the four calls get 10..14, 35..29, 15..9 and 30..34. The
        // two reversed ranges are empty and do nothing, which spares a test for the direction.
        Unsubscribe(prev.first, std::min(prev.last, cur.first - 1));
        Unsubscribe(std::max(prev.first, cur.last + 1), prev.last);
        Subscribe(cur.first, std::min(cur.last, prev.first - 1));
        Subscribe(std::max(cur.first, prev.last + 1), cur.last);
    }
    // The clamped range is remembered, so the next comparison starts from rows that exist.
    m_subscribed = cur.Empty() ? Range{} : cur;
}

void COptionChainListCtrl::Subscribe(int first, int last) {
    if (m_ownerView == nullptr) return;
    std::lock_guard g(m_rowsLock);
    last = std::min(last, static_cast<int>(m_rows.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i) {
        const char* symbol = m_rows[static_cast<size_t>(i)]->symbol;
        // A symbol the table cannot hold (too long, or with a separator) is never requested.
        if (!IsSubscribableSymbol(symbol)) continue;
        // For the symbol "ABC" this is 0x01, "A,3,0,ABC" and 0x03, so the length is 11; the
        // terminating NUL is not counted.
        const int len = std::snprintf(m_request.text, sizeof m_request.text, "%cA,3,0,%s%c", kSoh, symbol, kEtx);
        m_request.length = static_cast<int16_t>(len);
        m_request.target = kTargetOption;
        // Registered before the request goes out, so that a quick answer already finds its
        // subscriber.
        g_OptionSubscriptions.Add(symbol, m_ownerView, kSubscriptionMask);
        SendToServer(m_request);
    }
}

void COptionChainListCtrl::Unsubscribe(int first, int last) {
    if (m_ownerView == nullptr) return;
    std::lock_guard g(m_rowsLock);
    // Clamping lets callers pass empty or outdated ranges. The table entry is all that is removed
    // here; this method sends nothing itself.
    last = std::min(last, static_cast<int>(m_rows.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        g_OptionSubscriptions.Remove(m_rows[static_cast<size_t>(i)]->symbol, m_ownerView, kSubscriptionMask);
}

// ---------------------------------------------------------------- messages

pf::COLORREF COptionChainListCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) {
    pf::LVCOLUMN column;
    column.mask = pf::LVCF_TEXT;
    // The column is recognised by its title, so renaming either title would lose the colours.
    if (!GetColumn(col, &column) || (column.text != "Change" && column.text != "%Change")) return kPlainText;
    std::lock_guard g(m_rowsLock);
    if (item < 0 || item >= static_cast<int>(m_rows.size())) return kChangeText;
    // The stored text is enough to tell the sign: ComputeChange writes a fall as "-0.5000".
    return m_rows[static_cast<size_t>(item)]->ColumnText(col)[0] == '-' ? kNegativeChangeText : kChangeText;
}

bool COptionChainListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
        // Notifications from other windows, such as a child of the list, go straight to the base
        // class.
        if (hdr->hwndFrom == GetSafeHwnd()) {
            if (hdr->code == pf::LVN_ODCACHEHINT) {
                const auto* hint = reinterpret_cast<const pf::NMLVCACHEHINT*>(lParam);
                OnCacheHint(hint->iFrom, hint->iTo);   // and on to the parent, which ignores it
            } else if (hdr->code == pf::LVN_GETDISPINFO) {
                FillDisplayText(reinterpret_cast<pf::NMLVDISPINFO*>(lParam)->item);
                if (result != nullptr) *result = 0;
                return true;
            }
        }
    }
    return CColorListCtrl::OnChildNotify(message, wParam, lParam, result);
}

bool COptionChainListCtrl::PreTranslateMessage(pf::MSG* msg) {
    // Returning true consumes the message, so the wheel does not scroll the list. Subscriptions
    // are renewed at the end of a scroll bar movement or on a key's release.
    if (msg != nullptr && msg->message == pf::WM_MOUSEWHEEL) return true;
    return CColorListCtrl::PreTranslateMessage(msg);
}

void COptionChainListCtrl::OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) {
    // The base class scrolls first, so that the hints have moved m_current before it is compared.
    // During a drag nothing is requested; the end of the scroll settles it in one step.
    CColorListCtrl::OnVScroll(code, pos, bar);
    if (code == pf::SB_ENDSCROLL) UpdateSubscriptions();
}

void COptionChainListCtrl::OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if ((ch == pf::VK_NEXT || ch == pf::VK_DOWN) && m_pendingDown) UpdateSubscriptions();
    if (ch == pf::VK_PRIOR || ch == pf::VK_UP) {
        // Lets the next upward hint subscribe at once, in case it arrives after the key's release.
        m_keyScroll = true;
        // Rows the keys brought into view from above are subscribed now, not at the next scroll.
        if (!(m_current == m_subscribed)) UpdateSubscriptions();
    }
    CColorListCtrl::OnKeyUp(ch, repeat, flags);
}

void COptionChainListCtrl::OnDestroy() {
    // Comes before the base class's handling, while the rows and the control are still there to
    // unsubscribe and empty.
    ClearRows();
    CColorListCtrl::OnDestroy();
}

pf::LRESULT COptionChainListCtrl::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // Handled here and not passed on: one message drains the ring through DrainQuotes.
    if (message == WM_SERVER_DATA) {
        DrainQuotes();
        return 0;
    }
    return CColorListCtrl::WindowProc(message, wParam, lParam);
}
