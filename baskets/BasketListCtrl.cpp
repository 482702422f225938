/*
 * Draws basket lines as grid rows and turns edits of the cells back into changes of those lines. A
 * click on the focused row goes from HitTestEx to ShowInPlaceList or EditSubLabel, and the
 * editor's end comes back through OnChildNotify to ApplyEdit. ApplyEdit changes the line inside
 * the store's WithBaskets and, once outside, moves the quote subscription, writes the cell and has
 * the window send the store. A row and its line share one index, and m_strShown names the basket,
 * so both the owner and that name must be set before an edit can take hold.
 */
#include "baskets/BasketListCtrl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baskets/Baskets.h"
#include "net/ServerFrame.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "res/ids/Baskets.h"
#include "shell/controls/InPlaceEditors.h"
#include "shell/controls/SessionState.h"
#include "trading/BasketStore.h"

PF_BEGIN_MESSAGE_MAP(CBasketListCtrl, pf::ListCtrl)
PF_END_MESSAGE_MAP()

namespace {

struct ColumnInfo {
    const char* heading;
    int format;
};

constexpr ColumnInfo kColumns[CBasketListCtrl::kColumnCount] = {
    {"No.", pf::LVCFMT_LEFT},
    {"Country", pf::LVCFMT_LEFT},
    {"Symbol", pf::LVCFMT_LEFT},
    {"Order Type", pf::LVCFMT_LEFT},
    {"Side", pf::LVCFMT_CENTER},
    {"Route", pf::LVCFMT_LEFT},
    {"Trade Condition", pf::LVCFMT_LEFT},
    {"TIF", pf::LVCFMT_LEFT},
    {"Period", pf::LVCFMT_LEFT},
    {"Qualifier", pf::LVCFMT_LEFT},
    {"Stop Limit Price", pf::LVCFMT_LEFT},
    {"Price(Stop Price)", pf::LVCFMT_LEFT},
    {"Qty/Display Qty", pf::LVCFMT_CENTER},
    {"Reserve Qty", pf::LVCFMT_CENTER},
    {"MMID", pf::LVCFMT_LEFT},
    {"Source(Option Only)", pf::LVCFMT_CENTER},
    {"Cost", pf::LVCFMT_CENTER},
    {"Message", pf::LVCFMT_CENTER},
};

// Characters an editor takes for an integer or a price: enough for any value the line holds.
constexpr int kIntegerChars = 11;
constexpr int kPriceChars = 24;

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// What is not a number is 0; a number beyond the field's range is held at its edge.
int Integer(const std::string& text) {
    errno = 0;
    // Digits are read up to the first other character, so "12x" gives 12. strtoll stops at the
    // edges of long long and the clamp then at those of int: "3000000000" becomes 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Unlike Integer, a number too large is not held at an edge: strtod returns infinity for "1e999"
// and also accepts the words "inf" and "nan". These become 0, so that an edit stores a finite
// price.
double Price(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

std::string Fixed7(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.7f", v);
    return b;
}

const char* SideText(const CBasketLine& l) {
    if (l.symbolType != 'S' && l.symbolType != 'O' && l.symbolType != 'F') return "ERROR";
    switch (l.side) {
        case 'B': return "BUY";
        case 'S': return "SELL";
        case 'T': return "SHORT";
        default: return "ERROR";
    }
}

// A letter without a word of its own is shown as it is, and an unset one as an empty cell.
// ApplyEdit stores the first letter of the chosen word, so the words need distinct first letters
// that match these cases.
std::string TifText(char tif) {
    switch (tif) {
        case 'D': return "DAY";
        case 'M': return "MIN";
        case 'I': return "IOC";
        default: return tif != '\0' ? std::string(1, tif) : std::string();
    }
}

// Another symbol: the quotes and contract terms of the old one no longer apply.
void ResetQuoteBlock(CBasketLine& l) {
    // A default-built line supplies the start values, so the reset follows the struct's own
    // defaults. What the user entered, such as side, route, quantity and prices, is not touched. A
    // quote field added to the struct later needs its own line here.
    const CBasketLine d;
    l.listingCode = d.listingCode;
    l.last = d.last;
    l.bid = d.bid;
    l.ask = d.ask;
    l.quoteValue = d.quoteValue;
    std::memcpy(l.stockText, d.stockText, sizeof l.stockText);
    l.strike = d.strike;
    std::memcpy(l.contractText, d.contractText, sizeof l.contractText);
    std::memcpy(l.underlying, d.underlying, sizeof l.underlying);
    std::memcpy(l.symbolSuffix, d.symbolSuffix, sizeof l.symbolSuffix);
    std::memcpy(l.secondText, d.secondText, sizeof l.secondText);
    l.underlyingLast = d.underlyingLast;
    l.fractionFlag = d.fractionFlag;
    l.fractionCode = d.fractionCode;
    l.priceFormat = d.priceFormat;
    l.tickSize = d.tickSize;
    l.secondPrice = d.secondPrice;
    l.maintenancePrice = d.maintenancePrice;
    l.tickValue = d.tickValue;
    std::memcpy(l.currency, d.currency, sizeof l.currency);
}

// The open or close code counts for options alone: for other symbol types the cell reads NONE
// whatever code the line holds.
const char* SourceText(const CBasketLine& l) {
    if (l.symbolType != 'O') return "NONE";
    const std::string_view code(l.openClose);
    if (code == "OP") return "OPEN";
    if (code == "CL") return "CLOSE";
    if (code == "CV") return "COVER";
    return "NONE";
}

}  // namespace

CBasketListCtrl::CBasketListCtrl() = default;
CBasketListCtrl::~CBasketListCtrl() = default;

// ---------------------------------------------------------------- columns and cells

const char* CBasketListCtrl::Heading(int col) { return col >= 0 && col < kColumnCount ? kColumns[col].heading : ""; }

int CBasketListCtrl::Alignment(int col) {
    return col >= 0 && col < kColumnCount ? kColumns[col].format : pf::LVCFMT_LEFT;
}

// The lists are static, so the returned reference stays valid and OnLButtonDown can search it and
// pass it on without a copy. ApplyEdit compares the order type, side and source words one by one:
// a new word there needs a branch in ApplyEdit as well, or choosing it changes nothing in the
// line.
const std::vector<std::string>& CBasketListCtrl::Choices(int col) {
    static const std::vector<std::string> none;
    static const std::vector<std::string> country{"US"};
    static const std::vector<std::string> orderType{"NORMAL", "RESERVE"};
    static const std::vector<std::string> side{"BUY", "SELL", "SHORT"};
    static const std::vector<std::string> route{"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE", "SNET",
                                                "SMON", "THRD", "TRIM", "NYSE", "AMEX", "INCA", "NYS+",
                                                "HELN", "HELA", "HEL+", "ISI",  "CME",  "CBOT"};
    static const std::vector<std::string> condition{"LMT", "MKT", "STP", "STL"};
    static const std::vector<std::string> tif{"DAY", "MIN", "IOC"};
    static const std::vector<std::string> qualifier{"ANY", "AON"};
    static const std::vector<std::string> source{"NONE", "OPEN", "CLOSE", "COVER"};
    switch (col) {
        case kColCountry: return country;
        case kColOrderType: return orderType;
        case kColSide: return side;
        case kColRoute: return route;
        case kColCondition: return condition;
        case kColTif: return tif;
        case kColQualifier: return qualifier;
        case kColSource: return source;
        default: return none;
    }
}

bool CBasketListCtrl::IsComboColumn(int col) { return !Choices(col).empty(); }

bool CBasketListCtrl::IsTextColumn(int col) {
    switch (col) {
        case kColSymbol:
        case kColPeriod:
        case kColStopLimit:
        case kColPrice:
        case kColQuantity:
        case kColReserve:
        case kColMmid: return true;
        default: return false;
    }
}

// Reads the field widths from the struct itself, so a widened field widens its editor. For a
// symbol the sum takes off the terminator and the two market letters and adds one for the leading
// marker, which ApplyEdit strips before it builds the key.
int CBasketListCtrl::MaxTextChars(int col) {
    const CBasketLine l;
    switch (col) {
        // The key holds the two-letter market and the symbol; a leading '.' or '\' is dropped.
        case kColSymbol: return static_cast<int>(sizeof l.symbol) - 1 - 2 + 1;
        case kColMmid: return static_cast<int>(sizeof l.mmid) - 1;
        case kColPeriod:
        case kColQuantity:
        case kColReserve: return kIntegerChars;
        case kColStopLimit:
        case kColPrice: return kPriceChars;
        default: return 0;
    }
}

// A key of three or more characters is split after the market code: "USABC" fills Country with
// "US" and Symbol with "ABC". A shorter key has no symbol behind a code, so it is shown whole
// under Symbol and Country falls back to "US".
std::vector<std::string> CBasketListCtrl::RowTexts(const CBasketLine& l, int index) {
    std::vector<std::string> t(kColumnCount);
    const std::string_view key(l.symbol);
    t[kColNo] = std::to_string(index + 1);
    t[kColCountry] = key.size() < 3 ? "US" : std::string(key.substr(0, 2));
    t[kColSymbol] = key.size() < 3 ? std::string(key) : std::string(key.substr(2));
    t[kColOrderType] = l.orderType == 'R' ? "RESERVE" : "NORMAL";
    t[kColSide] = SideText(l);
    t[kColRoute] = l.route;
    t[kColCondition] = l.condition;
    t[kColTif] = TifText(l.tif);
    t[kColPeriod] = std::to_string(l.period);
    t[kColQualifier] = l.qualifier;
    t[kColStopLimit] = Fixed7(l.stopLimitPrice);
    t[kColPrice] = Fixed7(l.price);
    t[kColQuantity] = std::to_string(l.quantity);
    t[kColReserve] = std::to_string(l.reserveQuantity);
    t[kColMmid] = l.mmid;
    t[kColSource] = SourceText(l);
    return t;
}

void CBasketListCtrl::ShowLine(int row, const CBasketLine& line) {
    const std::vector<std::string> t = RowTexts(line, row);
    for (int c = 0; c < kColumnCount; ++c) SetItemText(row, c, t[static_cast<size_t>(c)]);
}

// ---------------------------------------------------------------- hit test and editors

int CBasketListCtrl::HitTestEx(pf::POINT pt, int* col) const {
    // Column 0 stands when no cell is found or the list is not in report view, so a caller must
    // look at the returned row before it uses the column.
    if (col != nullptr) *col = 0;
    const int row = HitTest(pt);
    if ((GetStyle() & pf::LVS_TYPEMASK) != pf::LVS_REPORT) return row;
    const int top = GetTopIndex();
    // One row more than fits on a page, since the last row may be cut off by the lower edge and
    // still be clicked.
    const int bottom = std::min(GetItemCount(), top + GetCountPerPage() + 1);
    for (int r = top; r < bottom; ++r) {
        pf::RECT rect;
        if (!GetItemRect(r, &rect, pf::LVIR_BOUNDS)) continue;
        if (pt.y < rect.top || pt.y >= rect.bottom) continue;
        // Walks the columns as they are displayed, because the user can drag them: with column 0
        // of width 40 shown after column 1 of width 60, x = 70 lies in column 0.
        int x = rect.left;
        for (const int c : GetColumnOrderArray()) {
            const int w = GetColumnWidth(c);
            if (pt.x >= x && pt.x < x + w) {
                if (col != nullptr) *col = c;
                return r;
            }
            x += w;
        }
        return -1;
    }
    return -1;
}

// Adds up the widths of the columns displayed before this one. The left edge is negative when the
// grid is scrolled past it, which tells EditorRect that it must scroll. On false the outputs are
// left as they were.
bool CBasketListCtrl::CellLeft(int item, int col, int* left, int* width) const {
    if (col < 0 || col >= GetColumnCount()) return false;
    pf::RECT rect;
    if (!GetItemRect(item, &rect, pf::LVIR_BOUNDS)) return false;
    int offset = 0;
    for (const int c : GetColumnOrderArray()) {
        if (c == col) break;
        offset += GetColumnWidth(c);
    }
    *left = rect.left + offset;
    *width = GetColumnWidth(col);
    return true;
}

namespace {

// The editor's rectangle over a cell: scrolls the grid when the cell lies outside the client
// area; empty when the column does not exist or is too narrow to edit in.
bool EditorRect(CBasketListCtrl& grid, int item, int col, pf::RECT& out) {
    if (item < 0 || item >= grid.GetItemCount()) return false;
    // The row is brought into view before anything is measured, since the rectangles read below
    // are in client coordinates and would be out of date after a scroll.
    grid.EnsureVisible(item, true);
    if (col < 0 || col >= grid.GetColumnCount() || grid.GetColumnWidth(col) < 10) return false;
    int left = 0, width = 0;
    if (!grid.CellLeft(item, col, &left, &width)) return false;
    const pf::RECT client = grid.GetClientRect();
    // Scrolling by the cell's own left edge brings that edge to the client's left side: with left
    // = 900 the grid moves 900 pixels on, with left = -50 it moves 50 back. The scroll range may
    // end sooner, so the cell is measured again.
    if (left < 0 || left > client.right) {
        grid.Scroll(pf::SIZE{left, 0});
        if (!grid.CellLeft(item, col, &left, &width)) return false;
    }
    pf::RECT row;
    grid.GetItemRect(item, &row, pf::LVIR_BOUNDS);
    out.left = left + 4;
    out.right = std::min<int>(left + width - 3, client.right);
    out.top = row.top;
    out.bottom = row.bottom;
    return out.right > out.left;
}

}  // namespace

pf::Wnd* CBasketListCtrl::ShowInPlaceList(int item, int col, const std::vector<std::string>& choices, int selected) {
    pf::RECT r;
    if (!EditorRect(*this, item, col, r)) return nullptr;
    // A drop-down box is created with the height of its open list included, so ten row heights are
    // added: a row of 17 pixels gives a rectangle of 187.
    const int rowHeight = r.bottom - r.top;
    r.bottom += 10 * rowHeight;
    auto* combo = new CInPlaceCombo(item, col, choices, selected);
    if (!combo->Create(this, r, kComboId,
                       pf::WS_BORDER | pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_VSCROLL | pf::CBS_DROPDOWNLIST)) {
        delete combo;
        return nullptr;
    }
    return combo;
}

pf::Wnd* CBasketListCtrl::EditSubLabel(int item, int col) {
    pf::RECT r;
    if (!EditorRect(*this, item, col, r)) return nullptr;
    pf::DWORD align = pf::ES_LEFT;
    if (Alignment(col) == pf::LVCFMT_RIGHT) align = pf::ES_RIGHT;
    else if (Alignment(col) == pf::LVCFMT_CENTER) align = pf::ES_CENTER;
    auto* edit = new CInPlaceListEdit(item, col, GetItemText(item, col));
    if (!edit->Create(this, r, kEditId, pf::WS_BORDER | pf::WS_CHILD | pf::WS_VISIBLE | pf::ES_AUTOHSCROLL | align)) {
        delete edit;
        return nullptr;
    }
    // The editor stops at the line's field: nothing typed is cut away later.
    if (const int limit = MaxTextChars(col); limit > 0) edit->SetLimitText(static_cast<pf::UINT>(limit));
    return edit;
}

void CBasketListCtrl::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    int col = 0;
    const int row = HitTestEx(pt, &col);
    // Only a click on the row that already had the focus edits; the first one selects.
    const bool wasFocused = row >= 0 && (GetItemState(row, pf::LVIS_FOCUSED) & pf::LVIS_FOCUSED) != 0;
    // The handle is kept because the base class handles the click in between, and what that sets
    // off may destroy this window: FromHandle then finds nothing and no member is touched. The
    // focus was read before the call as well, since the base class may move it to this row.
    const pf::HWND self = GetSafeHwnd();
    pf::ListCtrl::OnLButtonDown(flags, pt);
    if (!FromHandle(self) || row < 0) return;
    if (!wasFocused) {
        SetItemState(row, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
        return;
    }
    if (!(GetStyle() & pf::LVS_EDITLABELS)) return;
    if (IsComboColumn(col)) {
        const std::vector<std::string>& choices = Choices(col);
        // Text that is none of the choices, such as ERROR in the Side column, gives -1 and opens
        // the list with nothing selected.
        const auto at = std::find(choices.begin(), choices.end(), GetItemText(row, col));
        ShowInPlaceList(row, col, choices, at == choices.end() ? -1 : static_cast<int>(at - choices.begin()));
    } else if (IsTextColumn(col)) {
        EditSubLabel(row, col);
    }
}

void CBasketListCtrl::TakeFocusForScroll() {
    // An open editor loses the focus and ends before the cells move under it.
    if (GetFocus() != this) SetFocus();
}

void CBasketListCtrl::OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) {
    TakeFocusForScroll();
    pf::ListCtrl::OnHScroll(code, pos, bar);
}

void CBasketListCtrl::OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) {
    TakeFocusForScroll();
    pf::ListCtrl::OnVScroll(code, pos, bar);
}

bool CBasketListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // HDN_ITEMCHANGING comes before the new width is in force, so the message is posted, not sent:
    // when CBaskets::OnColumnWidths runs, the header has finished and the grid reports the new
    // width. The same goes for a dragged column at HDN_ENDDRAG.
    if (hdr != nullptr && GetHeaderCtrl() != nullptr && hdr->hwndFrom == GetHeaderCtrl()->GetSafeHwnd()) {
        pf::Wnd* parent = GetParent();
        if (parent != nullptr && (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW))
            parent->PostMessage(WM_COLUMN_WIDTHS, 0, 0);
        else if (parent != nullptr && hdr->code == pf::HDN_ENDDRAG)
            parent->PostMessage(WM_COLUMN_ORDER, 0, 0);
    }
    return pf::ListCtrl::OnNotify(wParam, lParam, result);
}

bool CBasketListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // The end of an edit is handled by the grid itself. When the item carries no text the edit was
    // cancelled and ApplyEdit gets null; an empty text is a real value and is applied.
    if (message == pf::WM_NOTIFY && hdr != nullptr && hdr->code == pf::LVN_ENDLABELEDIT) {
        const auto* info = reinterpret_cast<const pf::NMLVDISPINFO*>(lParam);
        const bool hasText = (info->item.mask & pf::LVIF_TEXT) != 0;
        ApplyEdit(info->item.iItem, info->item.iSubItem, hasText ? info->item.text.c_str() : nullptr);
        // The list itself never changes the label: the cell was written above.
        if (result != nullptr) *result = 0;
        return true;
    }
    return pf::ListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- applying an edit

void CBasketListCtrl::SubscribeSymbol(std::string_view key, int kind) {
    if (m_pOwner != nullptr) m_pOwner->SubscribeSymbol(key, kind);
}

void CBasketListCtrl::UnsubscribeSymbol(std::string_view key, int kind) {
    if (m_pOwner != nullptr) m_pOwner->UnsubscribeSymbol(key, kind);
}

bool CBasketListCtrl::ApplyEdit(int item, int col, const char* text) {
    if (text == nullptr || m_pOwner == nullptr) return false;   // cancelled
    if (col <= kColNo || col >= kColCost) return false;
    const std::string typed(text);
    // A separator of the server's frames would cut the saved line differently, and a character
    // its code page cannot carry would not reach it: refused here, where it was typed, and the
    // cell keeps its value.
    if (!UserTextToWire(typed)) {
        m_pOwner->ShowMessageBox(pf::LoadString(IDS_BK_CELL_CHARACTER));
        return false;
    }
    CSymbolArrayMap* store = m_pOwner->Store();
    if (store == nullptr || m_strShown.empty()) return false;

    std::string cell = typed;
    const std::string country = GetItemText(item, kColCountry);
    // Filled in while the store is locked and used after it is released, so that no subscription
    // request goes out under the lock.
    struct KeyMove {
        bool moved = false;
        CBasketLine before;
        std::string key;
        int kind = 0;
    } move;

    const bool applied = store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        // The basket and the line are looked up afresh because the store may have changed while
        // the editor was open. If either is gone the edit is dropped, the cell stays and nothing
        // is sent.
        auto it = map.find(m_strShown);
        if (it == map.end()) return false;
        CBasketLine* line = it->second->At(item);
        if (line == nullptr) return false;
        CBasketLine& l = *line;
        std::string newKey = l.symbol;
        char newType = l.symbolType;
        switch (col) {
            case kColCountry: {
                const std::string_view key(l.symbol);
                if (key.size() >= 2) newKey = typed + std::string(key.substr(2));
                break;
            }
            case kColSymbol: {
                if (l.symbolType != 'S' && l.symbolType != 'O' && l.symbolType != 'F') return false;
                std::string_view symbol(typed);
                // The leading character picks the type: ".abc" becomes an option with the cell
                // "ABC" and, in country "US", the key "USABC"; a backslash makes a futures line;
                // anything else is a stock. The marker is kept in neither the cell nor the key.
                newType = 'S';
                if (!symbol.empty() && symbol.front() == '.') newType = 'O';
                if (!symbol.empty() && symbol.front() == '\\') newType = 'F';
                if (newType != 'S') symbol.remove_prefix(1);
                cell = Upper(symbol);
                // No symbol, no key: a bare market code would stand for a symbol of its own.
                newKey = cell.empty() ? std::string() : country + cell;
                break;
            }
            case kColOrderType:
                if (typed == "NORMAL") l.orderType = 'N';
                else if (typed == "RESERVE") l.orderType = 'R';
                break;
            case kColSide:
                if (typed == "BUY") l.side = 'B';
                else if (typed == "SELL") l.side = 'S';
                else if (typed == "SHORT") l.side = 'T';
                break;
            case kColRoute: CBasketLine::SetText(l.route, typed); break;
            case kColCondition: CBasketLine::SetText(l.condition, typed); break;
            case kColTif:
                if (!typed.empty()) l.tif = typed[0];
                break;
            case kColPeriod: l.period = Integer(typed); break;
            case kColQualifier: CBasketLine::SetText(l.qualifier, typed); break;
            case kColStopLimit: l.stopLimitPrice = Price(typed); break;
            case kColPrice: l.price = Price(typed); break;
            case kColQuantity: l.quantity = Integer(typed); break;
            case kColReserve: l.reserveQuantity = Integer(typed); break;
            case kColMmid:
                cell = Upper(typed);
                CBasketLine::SetText(l.mmid, cell);
                cell = l.mmid;
                break;
            case kColSource:
                if (typed == "OPEN") CBasketLine::SetText(l.openClose, "OP");
                else if (typed == "CLOSE") CBasketLine::SetText(l.openClose, "CL");
                else if (typed == "COVER") CBasketLine::SetText(l.openClose, "CV");
                else if (typed == "NONE") CBasketLine::SetText(l.openClose, "");
                break;
            default: break;
        }
        if (col == kColCountry || col == kColSymbol) {
            // The new key goes through a field of the same width before it is compared. Compared
            // uncut, a key too long for the field would differ from the stored one each time and
            // move the subscription for nothing. The type counts as well: the same letters as an
            // option are another instrument.
            CBasketLine cut;
            CBasketLine::SetText(cut.symbol, newKey);
            if (std::string_view(cut.symbol) != l.symbol || newType != l.symbolType) {
                move.moved = true;
                // The copy must be taken before the key and the quote block are overwritten:
                // UnsubscribeLine needs the old symbol, type and underlying to give back what the
                // line held.
                move.before = l;
                std::memcpy(l.symbol, cut.symbol, sizeof l.symbol);
                l.symbolType = newType;
                ResetQuoteBlock(l);
                move.key = l.symbol;
                move.kind = CBaskets::KindOfLine(l);
            }
        }
        return true;
    });
    if (!applied) return false;
    if (move.moved) {
        m_pOwner->UnsubscribeLine(move.before);
        SubscribeSymbol(move.key, move.kind);
    }
    SetItemText(item, col, cell);
    // Sent for each applied edit, also one that left the value as it was, and outside WithBaskets
    // because composing the save goes to the store again.
    m_pOwner->SaveBasketsToServer();
    return true;
}
