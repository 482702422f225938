/*
 * Fills and maintains a report list of order events and keeps its column layout in step with the
 * document. Rows come from two sources: finished tickets read from the trade engine, and parsed
 * activity lines passed in one at a time; both end up in the same 18 columns. OnInitialUpdate
 * creates the controls and has to run first, because until the list window exists the row and
 * layout methods return without doing anything. User changes to widths and order arrive as
 * messages and are copied into the document's settings, from which the Apply methods restore them.
 */
#include "trademgr/TradeMngActivityLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/controls/ListComparators.h"
#include "shell/controls/SessionState.h"
#include "trademgr/ListSorting.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrPages.h"
#include "trademgr/TradeMngPaneCommon.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

struct ColumnDef {
    const char* title;
    int format;
    int width;
};

// The position in this table is the column number that WriteRow, AddTicketRow and kTradeIdColumn
// use, so entries can't be moved on their own. The titles matter too: OnSortColumn compares the
// header text to choose a numeric sort. Column 0 has width 0 because it carries a code, not text
// for the user.
constexpr std::array<ColumnDef, CTradeMngActivityLog::kColumnCount> kColumns{{
    {"Refrence", pf::LVCFMT_LEFT, 0},
    {"Status", pf::LVCFMT_LEFT, 120},
    {"Side", pf::LVCFMT_LEFT, 80},
    {"Qty", pf::LVCFMT_RIGHT, 70},
    {"Fill", pf::LVCFMT_RIGHT, 70},
    {"Unfill", pf::LVCFMT_RIGHT, 70},
    {"Symbol", pf::LVCFMT_LEFT, 80},
    {"Currency", pf::LVCFMT_LEFT, 80},
    {"Price", pf::LVCFMT_RIGHT, 90},
    {"Trade Condition", pf::LVCFMT_RIGHT, 105},
    {"MMID", pf::LVCFMT_LEFT, 60},
    {"Route", pf::LVCFMT_LEFT, 60},
    {"Qualifier", pf::LVCFMT_LEFT, 75},
    {"TIF", pf::LVCFMT_LEFT, 40},
    {"Liquidity", pf::LVCFMT_RIGHT, 70},
    {"Date", pf::LVCFMT_RIGHT, 100},
    {"Time", pf::LVCFMT_RIGHT, 100},
    {"Trade ID", pf::LVCFMT_LEFT, 110},
}};

std::string Int(int v) { return std::to_string(v); }

// Seven decimals whatever the value: 12.5 gives "12.5000000".
std::string Fixed7(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", v);
    return buf;
}

// Date and time of "%m-%d-%Y %H:%M:%S"; both blank for anything shorter.
void SetStatusTime(pf::ListCtrl& list, int item, std::string_view time) {
    // Characters 0 to 9 are the date, 10 is the space and 11 to 18 the time, so 19 is the shortest
    // text from which both parts can be cut.
    const bool full = time.size() >= 19;
    list.SetItemText(item, 15, full ? time.substr(0, 10) : std::string_view{});
    list.SetItemText(item, 16, full ? time.substr(11, 8) : std::string_view{});
}

// substr shortens the count to what is there, so a text shorter than the prefix, or an empty one,
// compares unequal and gives false.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

PF_BEGIN_MESSAGE_MAP(CTradeMngActivityLog, pf::View)
    ON_WM_SIZE()
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(WM_LIST_COLUMN_CLICK, OnSortColumn)
PF_END_MESSAGE_MAP()

CTradeMngActivityLog* CTradeMngActivityLog::FromSplitter(pf::SplitterWnd* splitter) {
    // Row 2 needs at least three rows in the splitter. The cast also gives null when the pane
    // there is of another class.
    if (splitter == nullptr || splitter->GetRowCount() <= kRow) return nullptr;
    return dynamic_cast<CTradeMngActivityLog*>(splitter->GetPane(kRow, 0));
}

const char* CTradeMngActivityLog::ColumnTitle(int column) {
    return column >= 0 && column < kColumnCount ? kColumns[static_cast<size_t>(column)].title : "";
}

// Any status but 'E' is coded by its fill alone: "0" or an empty text gives "4", "300" gives "5".
// For 'E' the side decides, and the longer prefix "SELL S" has to be tested within the "S" case,
// or those rows would get "2" instead of "3".
std::string CTradeMngActivityLog::ColourCode(const CTradeActivityRow& row) {
    if (row.status != 'E') return std::atoi(row.filled.c_str()) == 0 ? "4" : "5";
    if (StartsWith(row.sideAndType, "B")) return "1";
    if (StartsWith(row.sideAndType, "S")) return StartsWith(row.sideAndType, "SELL S") ? "3" : "2";
    return "";
}

// Null when no document is attached or it is of another class; each caller tests for that before
// touching the settings.
CTradeManagerDoc* CTradeMngActivityLog::Doc() const { return dynamic_cast<CTradeManagerDoc*>(GetDocument()); }

// ---- rows ------------------------------------------------------------------------------------

void CTradeMngActivityLog::WriteRow(int item, const CTradeActivityRow& row) {
    m_list.SetItemText(item, 0, ColourCode(row));
    m_list.SetItemText(item, 1, row.statusText);
    m_list.SetItemText(item, 2, row.sideAndType);
    m_list.SetItemText(item, 3, row.quantity);
    m_list.SetItemText(item, 4, row.filled);
    m_list.SetItemText(item, 5, row.unfilled);
    m_list.SetItemText(item, 6, DisplaySymbolOf(row.symbol));
    m_list.SetItemText(item, 7, row.currency);
    std::string price = row.price;
    // A "MKT" row shows the word instead of a number until its status is 'E' or 'F'. A "TSS" row
    // shows its stop price while nothing has filled: quantity 100 with 100 unfilled shows
    // stopPrice, with 60 unfilled it shows price. AddTicketRow applies the same rule to tickets,
    // so change both together.
    if (row.condition == "MKT") {
        if (row.status != 'E' && row.status != 'F') price = "MKT";
    } else if (row.condition == "TSS" && std::atoi(row.quantity.c_str()) == std::atoi(row.unfilled.c_str())) {
        price = row.stopPrice;
    }
    m_list.SetItemText(item, 8, price);
    m_list.SetItemText(item, 9, row.condition);
    m_list.SetItemText(item, 10, row.mmid);
    m_list.SetItemText(item, 11, row.route);
    m_list.SetItemText(item, 12, row.qualifier);
    m_list.SetItemText(item, 13, row.tif);
    // An empty liquidity text is passed on as a null character, so LiquidityWord gets a defined
    // value in either case.
    m_list.SetItemText(item, 14, LiquidityWord(row.liquidity.empty() ? '\0' : row.liquidity[0]));
    SetStatusTime(m_list, item, row.eventTime);
    m_list.SetItemText(item, 17, row.orderId);
}

// Looks through the rows from the top and stops at the first match, so an update keeps the row
// where it is, even after a sort. The cost grows with the number of rows for every line added.
void CTradeMngActivityLog::AddActivityRow(const CTradeActivityRow& row) {
    if (!m_list.IsWindow()) return;
    const int count = m_list.GetItemCount();
    char buf[60];
    for (int i = 0; i < count; ++i) {
        const int n = m_list.GetItemText(i, kTradeIdColumn, buf, static_cast<int>(sizeof buf));
        // The length is held at 0 or above, since a negative one would turn into a huge size when
        // cast to size_t.
        if (std::string_view(buf, static_cast<size_t>(std::max(n, 0))) == row.orderId) {
            WriteRow(i, row);
            return;
        }
    }
    const int item = m_list.InsertItem(0, "");
    if (item >= 0) WriteRow(item, row);
}

void CTradeMngActivityLog::AppendActivityRow(const CTradeActivityRow& row) {
    if (!m_list.IsWindow()) return;
    // The current row count as the index places the new row last.
    const int item = m_list.InsertItem(m_list.GetItemCount(), "");
    if (item >= 0) WriteRow(item, row);
}

void CTradeMngActivityLog::ClearRows() {
    if (m_list.IsWindow()) m_list.DeleteAllItems();
}

// Builds a row straight from a ticket, without going through COrderRow. Column 0 gets the ticket's
// status character here, while WriteRow puts a ColourCode digit there.
void CTradeMngActivityLog::AddTicketRow(const COrderTicket& t) {
    const char code[2] = {t.GetStatus(), '\0'};
    const int item = m_list.InsertItem(m_list.GetItemCount(), code);
    if (item < 0) return;
    m_list.SetItemText(item, 1, COrderTicket::GetStatusText(t.GetStatus()));
    m_list.SetItemText(item, 2, t.GetSideAndTypeText());
    m_list.SetItemText(item, 3, Int(t.GetQuantity()));
    // The fill is derived from the other two numbers: quantity 500 with 200 unfilled shows 300.
    m_list.SetItemText(item, 4, Int(t.GetQuantity() - t.GetUnfilledQty()));
    m_list.SetItemText(item, 5, Int(t.GetUnfilledQty()));
    m_list.SetItemText(item, 6, DisplaySymbolOf(t.GetSymbol()));
    m_list.SetItemText(item, 7, t.GetCurrency());
    // Same choice as in WriteRow, but quantities are compared as integers and the prices are
    // formatted here, as a ticket holds them as numbers.
    std::string price;
    const std::string_view condition = t.GetTradeCondition();
    if (condition == "MKT")
        price = (t.GetStatus() == 'E' || t.GetStatus() == 'F') ? Fixed7(t.GetPrice()) : "MKT";
    else if (condition == "TSS" && t.GetUnfilledQty() == t.GetQuantity())
        price = Fixed7(t.GetStopPrice());
    else
        price = Fixed7(t.GetPrice());
    m_list.SetItemText(item, 8, price);
    m_list.SetItemText(item, 9, t.GetTradeCondition());
    m_list.SetItemText(item, 10, t.GetMMID());
    m_list.SetItemText(item, 11, t.GetRoute());
    m_list.SetItemText(item, 12, t.GetQualifier());
    m_list.SetItemText(item, 13, TifWord(t.GetTIFType()));
    m_list.SetItemText(item, 14, LiquidityWord(t.GetLiquidityFlag()));
    SetStatusTime(m_list, item, t.GetStatusTime());
    m_list.SetItemText(item, 17, t.GetOrderId());
}

void CTradeMngActivityLog::FillFromWorkingOrders() {
    if (!m_list.IsWindow()) return;
    // Emptied before the engine is asked, so without an engine or an order list the pane ends up
    // blank and shows no old rows.
    m_list.DeleteAllItems();
    if (g_TradeEngine == nullptr) return;
    const auto orders = g_TradeEngine->GetWorkingOrders();
    if (!orders) return;
    // Redrawing is off while rows are added, to avoid a repaint for each. There is no return
    // between here and the call that turns it on again; an early exit added in between would leave
    // the list frozen.
    m_list.SetRedraw(false);
    // Entries() is a copy taken under the list's lock; each ticket handed out stays as read.
    for (const COrderEntryInfo& e : orders->Entries()) {
        if (!e.versions) continue;
        const CTicketPtr t = e.versions->GetNewest();
        if (!t) continue;
        if (t->GetOrderKind() == 'B' && t->GetSide() == 'B') continue;
        if (t->GetListed() == 0) continue;
        // The 'D' is the entry's status, while the unfilled quantity is that of its newest ticket.
        // Both must hold, so a 'D' entry with 100 still unfilled isn't listed.
        if (t->GetUnfilledQty() == 0 && e.status == 'D') AddTicketRow(*t);
    }
    m_list.SetRedraw(true);
}

int CTradeMngActivityLog::RowCount() const { return m_list.IsWindow() ? m_list.GetItemCount() : 0; }

std::string CTradeMngActivityLog::CellText(int item, int column) const {
    return m_list.IsWindow() ? m_list.GetItemText(item, column) : std::string{};
}

std::vector<std::string> CTradeMngActivityLog::RowTexts(int item) const {
    std::vector<std::string> cells;
    cells.reserve(kColumnCount);
    // Without a list window CellText returns an empty text, so the result has 18 cells in every
    // case.
    for (int c = 0; c < kColumnCount; ++c) cells.push_back(CellText(item, c));
    return cells;
}

// ---- layout ----------------------------------------------------------------------------------

void CTradeMngActivityLog::ApplyColumnWidths() {
    CTradeManagerDoc* doc = Doc();
    if (!m_list.IsWindow() || doc == nullptr) return;
    const auto& widths = doc->Settings().activityLogWidths;
    // Column 0 is set to 0 whatever the document holds, which keeps the code column hidden; the
    // loop therefore starts at 1.
    m_list.SetColumnWidth(0, 0);
    const int n = std::min(static_cast<int>(widths.size()), m_list.GetColumnCount());
    // The cast limits the width to 0 to 65535, so a negative number can't reach the list.
    for (int c = 1; c < n; ++c) m_list.SetColumnWidth(c, static_cast<uint16_t>(widths[static_cast<size_t>(c)]));
}

void CTradeMngActivityLog::ApplyColumnOrder() {
    CTradeManagerDoc* doc = Doc();
    if (!m_list.IsWindow() || doc == nullptr) return;
    ApplyWholeColumnOrder(m_list, doc->Settings().orders[kTmOrderActivityLog]);
}

pf::LRESULT CTradeMngActivityLog::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CTradeManagerDoc* doc = Doc();
    if (!m_list.IsWindow() || doc == nullptr) return 1;
    auto& widths = doc->Settings().activityLogWidths;
    const int n = std::min(static_cast<int>(widths.size()), m_list.GetColumnCount());
    // Starts at 1 like ApplyColumnWidths, so the stored entry for the hidden column stays
    // untouched.
    for (int c = 1; c < n; ++c) widths[static_cast<size_t>(c)] = m_list.GetColumnWidth(c);
    return 1;
}

pf::LRESULT CTradeMngActivityLog::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CTradeManagerDoc* doc = Doc();
    if (!m_list.IsWindow() || doc == nullptr) return 1;
    auto& stored = doc->Settings().orders[kTmOrderActivityLog];
    const std::vector<int> order = m_list.GetColumnOrderArray();
    // Copies only as many positions as both sides have, which keeps the loop inside the shorter
    // one; stored entries beyond that keep their old values.
    const size_t n = std::min(order.size(), stored.size());
    for (size_t i = 0; i < n; ++i) stored[i] = order[i];
    return 1;
}

pf::LRESULT CTradeMngActivityLog::OnSortColumn(pf::WPARAM wParam, pf::LPARAM) {
    if (!m_list.IsWindow()) return 1;
    // Going through intptr_t keeps the sign, so a column of -1 is still -1 here and fails the
    // range test.
    const int column = static_cast<int>(static_cast<intptr_t>(wParam));
    const int columns = m_list.GetHeaderCtrl()->GetItemCount();
    if (column < 0 || column >= columns) return 1;
    pf::LVCOLUMN lvc;
    lvc.mask = pf::LVCF_TEXT;
    m_list.GetColumn(column, &lvc);
    const std::string_view header = lvc.text;
    // These four titles sort by value, so 9 comes before 10 in ascending order, where a text sort
    // would put "10" first. The match is exact, and every other column, Date and Time included, is
    // sorted without the numeric flag.
    const bool byNumber = header == "Qty" || header == "Fill" || header == "Unfill" || header == "Price";
    SortListRowsByColumn(m_list, column, columns, m_list.GetItemCount(), byNumber, m_sortState);
    return 1;
}

// ---- window ----------------------------------------------------------------------------------

void CTradeMngActivityLog::OnInitialUpdate() {
    pf::View::OnInitialUpdate();
    // The stored height is applied while m_bInitialised is still false. OnSize ignores sizes until
    // then, so a resize during this call can't overwrite the stored size.
    ApplyStoredRowHeight(*this, kRow);
    m_bInitialised = true;

    const pf::RECT rc = GetClientRect();
    if (!m_caption.IsWindow())
        m_caption.Create(this, pf::RECT{0, 0, 80, kCaptionHeight}, kCaptionId, pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_LEFT,
                         "活動履歴");
    // Creating the list and inserting its columns happen together and only once, so a second
    // initial update keeps the existing columns instead of adding them again.
    if (!m_list.IsWindow()) {
        if (!m_list.Create(this, pf::RECT{0, kCaptionHeight, std::max(rc.right, 0), std::max(rc.bottom, kCaptionHeight)},
                           kListId, pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::LVS_REPORT | pf::LVS_SHOWSELALWAYS))
            return;
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP |
                                pf::LVS_EX_FULLROWSELECT);
        for (int c = 0; c < kColumnCount; ++c)
            m_list.InsertColumn(c, kColumns[static_cast<size_t>(c)].title, kColumns[static_cast<size_t>(c)].format,
                                kColumns[static_cast<size_t>(c)].width);
    }
    LayOut(rc.right - rc.left, rc.bottom - rc.top);
    // Widths and order need the columns inserted above, and the rows come last, when the layout is
    // in place.
    ApplyColumnWidths();
    ApplyColumnOrder();
    FillFromWorkingOrders();
    Invalidate();
}

void CTradeMngActivityLog::LayOut(int cx, int cy) {
    if (m_caption.IsWindow()) m_caption.MoveWindow(0, 0, 80, kCaptionHeight);
    // The list takes what the caption leaves, never less than 0: a pane 12 high would give 12 - 20
    // = -8 and gets 0.
    if (m_list.IsWindow()) m_list.MoveWindow(0, kCaptionHeight, std::max(cx, 0), std::max(cy - kCaptionHeight, 0));
}

void CTradeMngActivityLog::OnSize(pf::UINT type, int cx, int cy) {
    pf::View::OnSize(type, cx, cy);
    if (!m_bInitialised) return;
    // Saves the pane's size on each resize after initialisation. Without a document nothing is
    // saved, but the controls are still laid out.
    if (CTradeManagerDoc* doc = Doc()) doc->Settings().SetRowSize(kRow, cx, cy);
    LayOut(cx, cy);
}

void CTradeMngActivityLog::OnDraw(pf::DC* dc) {
    if (dc == nullptr) return;
    // Only the background is painted here; the caption and the list are child windows that draw
    // themselves.
    dc->FillSolidRect(GetClientRect(), pf::GetSysColor(pf::COLOR_BTNFACE));
}
