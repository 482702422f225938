/*
 * Formats symbols and order words, runs the behaviour shared by the list pages, and fills the
 * trade log. The owner, the column stores and the key text live in CTradeMgrListPage: hotkey
 * commands and right clicks leave it as messages to the owner window, while widths and order are
 * copied between the list and the stores. CTradeMgrPage1 builds its rows from engine tickets or
 * from ready-made text rows, and both routes record each row in m_shownStates. The list control
 * has to be attached in OnInitDialog before any rows can be shown.
 */
#include "trademgr/TradeMgrPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/ui/Keys.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "trademgr/ListSorting.h"
#include "trademgr/TradeMgrMessages.h"
#include "trading/OrderList.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

// ---- helpers ------------------------------------------------------------------------------

const char* TifWord(char tif) {
    switch (tif) {
        case 'D': return "DAY";
        case 'M': return "MIN";
        case 'G': return "GTC";
        case 'I': return "IOC";
        case 'S': return "SEC";
        default: return "";
    }
}

const char* LiquidityWord(char c) {
    switch (c) {
        case 'T': return "Add";
        case 'F': return "Take";
        case 'X': return "Out";
        default: return "";
    }
}

std::string DisplaySymbolOf(std::string_view key) {
    // A key of one or two characters has no room for a prefix and a symbol, so even "US" comes
    // back unchanged.
    if (key.size() < 3) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    std::string s(key.substr(0, 2));
    s += ':';
    s += key.substr(2);
    return s;
}

std::string SymbolKeyOfDisplay(std::string_view shown) {
    std::string up(shown);
    // Only the letters a to z are changed; digits, punctuation and other bytes pass through
    // whatever the locale.
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (const auto colon = up.find(':'); colon != std::string::npos)
        return up.substr(0, std::min<size_t>(2, up.size())) + up.substr(colon + 1);
    // An empty text would come out as "US", so a caller has to filter out blank rows first, as
    // RowSymbolKey does.
    return "US" + up;
}

std::string FormatQuotient(double numerator, double divisor, const char* format) {
    if (divisor == 0.0) return {};
    const double q = numerator / divisor;
    // A tiny divisor can overflow the quotient even though it is not 0, and a NaN operand carries
    // through; both leave the cell blank.
    if (!std::isfinite(q)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, format, q);
    return buf;
}

// ---- the shared list page -------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CTradeMgrListPage, pf::PropertyPage)
    ON_MESSAGE(WM_LIST_COLUMN_CLICK, OnListColumnClick)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_COMMAND(ID_TM_CANCEL_LAST_ORDER, OnCancelLastOrder)
    ON_COMMAND(ID_TM_SELL_ALL_LONGS, OnSellAllLongs)
    ON_COMMAND(ID_TM_BUY_ALL_SHORTS, OnBuyAllShorts)
    ON_COMMAND(ID_TM_EXIT_ALL_POSITIONS, OnExitAllPositions)
    ON_COMMAND(ID_TM_CANCEL_ALL_ORDERS, OnCancelAllOrders)
    ON_COMMAND(ID_TM_CANCEL_REPLACE, OnCancelReplace)
PF_END_MESSAGE_MAP()

CTradeMgrListPage::CTradeMgrListPage(pf::UINT templateId) : pf::PropertyPage(templateId) {}

void CTradeMgrListPage::ApplyColumnWidths() {
    pf::ListCtrl& list = List();
    if (!list.IsWindow() || m_widths.empty()) return;
    // Column 0 holds a code the pages use internally (the status, or the side on the position
    // pages), so it is kept at zero width whatever the store says.
    list.SetColumnWidth(0, 0);
    const int n = std::min(static_cast<int>(m_widths.size()), list.GetColumnCount());
    // The cast wraps a stored value into 0 to 65535: 65616 becomes 80, and -1 becomes 65535.
    for (int c = 1; c < n; ++c) list.SetColumnWidth(c, static_cast<uint16_t>(m_widths[static_cast<size_t>(c)]));
}

void CTradeMgrListPage::ApplyColumnOrder() {
    pf::ListCtrl& list = List();
    if (!list.IsWindow() || m_order.empty()) return;
    ApplyWholeColumnOrder(list, m_order);
}

pf::LRESULT CTradeMgrListPage::SaveColumnWidths(pf::WPARAM, pf::LPARAM) {
    pf::ListCtrl& list = List();
    if (!list.IsWindow()) return 1;
    const int n = std::min(static_cast<int>(m_widths.size()), list.GetColumnCount());
    // Starts at column 1 so the unused entry 0 is never overwritten; entries past the list's last
    // column keep their value.
    for (int c = 1; c < n; ++c) m_widths[static_cast<size_t>(c)] = list.GetColumnWidth(c);
    return 1;
}

pf::LRESULT CTradeMgrListPage::SaveColumnOrder(pf::WPARAM, pf::LPARAM) {
    pf::ListCtrl& list = List();
    if (!list.IsWindow()) return 1;
    const std::vector<int> order = list.GetColumnOrderArray();
    // The shorter length wins. With 19 columns and a 50-entry store, entries 19 to 49 stay as they
    // were.
    const size_t n = std::min(order.size(), m_order.size());
    for (size_t i = 0; i < n; ++i) m_order[i] = order[i];
    return 1;
}

pf::LRESULT CTradeMgrListPage::SortByColumn(pf::WPARAM wParam, pf::LPARAM) {
    pf::ListCtrl& list = List();
    // Going through intptr_t brings a negative column back from the unsigned wParam, so the range
    // check below can reject it.
    const int column = static_cast<int>(static_cast<intptr_t>(wParam));
    // The limit comes from the page, so a click on a filler column of a position page does
    // nothing.
    const int columns = std::min(SortableColumns(), list.GetColumnCount());
    if (column < 0 || column >= columns) return 1;
    pf::LVCOLUMN lvc;
    // GetColumn fills only what the mask asks for. The header text then decides between numeric
    // and text order, so renaming a header also means changing IsNumericHeader.
    lvc.mask = pf::LVCF_TEXT;
    list.GetColumn(column, &lvc);
    SortListRowsByColumn(list, column, columns, std::min(SortableRows(), list.GetItemCount()), IsNumericHeader(lvc.text),
                         m_sortState);
    return 1;
}

bool CTradeMgrListPage::PreTranslateMessage(pf::MSG* msg) {
    // The hotkey keys see the message before the base class and are handed m_keyText, which
    // SendKeyCommand later reads.
    if (m_keys.PreTranslate(*this, *msg, m_keyText)) return true;
    return pf::PropertyPage::PreTranslateMessage(msg);
}

void CTradeMgrListPage::SendKeyCommand(pf::UINT message) {
    // The receiver gets a pointer to this local copy. That works because SendMessage returns only
    // after the message is handled; a posted message would leave the pointer dangling. Clearing
    // the member first keeps the text from being used by a second command, also when there is no
    // owner.
    const std::string keyText = m_keyText;
    m_keyText.clear();
    if (m_owner != nullptr && m_owner->IsWindow())
        m_owner->SendMessage(message, reinterpret_cast<pf::WPARAM>(&keyText), 0);
}

void CTradeMgrListPage::OnCancelLastOrder() {
    if (m_owner != nullptr && m_owner->IsWindow()) m_owner->SendMessage(WM_CANCEL_LAST_ORDER, 0, 0);
}
void CTradeMgrListPage::OnSellAllLongs() { SendKeyCommand(WM_SELL_ALL_LONGS); }
void CTradeMgrListPage::OnBuyAllShorts() { SendKeyCommand(WM_BUY_ALL_SHORTS); }
void CTradeMgrListPage::OnExitAllPositions() { SendKeyCommand(WM_EXIT_ALL_POSITIONS); }
void CTradeMgrListPage::OnCancelAllOrders() { SendKeyCommand(WM_CANCEL_ALL_ORDERS); }
void CTradeMgrListPage::OnCancelReplace() { SendKeyCommand(WM_CANCEL_REPLACE_FIRST); }

void CTradeMgrListPage::OnContextMenu(pf::Wnd*, pf::POINT) {
    // Posted, so this handler returns before the owner reacts. No position travels with it: both
    // parameters are 0.
    if (m_owner != nullptr && m_owner->IsWindow()) m_owner->PostMessage(pf::WM_RBUTTONUP, 0, 0);
}

void CTradeMgrListPage::OnSize(pf::UINT type, int cx, int cy) {
    pf::PropertyPage::OnSize(type, cx, cy);
    // A size message can arrive while the dialog is being created, before OnInitDialog has
    // attached the list.
    if (List().IsWindow()) List().MoveWindow(0, 0, cx, cy);
}

// ---- trade log --------------------------------------------------------------------------------

namespace {

struct ColumnDef {
    const char* header;
    int format;
    int width;
};

// The position in this table is the column number that AddTicketRow, AddRow and SetStatusTime
// write to, so moving an entry means changing all three. The first column has width 0 and holds
// the raw status character.
constexpr ColumnDef kTradeLogColumns[CTradeMgrPage1::kColumnCount] = {
    {"Refrence", pf::LVCFMT_LEFT, 0},      {"Status", pf::LVCFMT_LEFT, 120},
    {"Side", pf::LVCFMT_LEFT, 80},         {"Qty", pf::LVCFMT_RIGHT, 70},
    {"Fill", pf::LVCFMT_RIGHT, 70},        {"Unfill", pf::LVCFMT_RIGHT, 70},
    {"Symbol", pf::LVCFMT_LEFT, 80},       {"Currency", pf::LVCFMT_LEFT, 80},
    {"Price", pf::LVCFMT_RIGHT, 90},       {"Trade Condition", pf::LVCFMT_RIGHT, 105},
    {"MMID", pf::LVCFMT_LEFT, 60},         {"Route", pf::LVCFMT_LEFT, 60},
    {"Qualifier", pf::LVCFMT_LEFT, 75},    {"TIF", pf::LVCFMT_LEFT, 40},
    {"Liquidity", pf::LVCFMT_RIGHT, 70},   {"Date", pf::LVCFMT_LEFT, 120},
    {"Time", pf::LVCFMT_RIGHT, 100},       {"Trade ID", pf::LVCFMT_LEFT, 110},
    {"Description", pf::LVCFMT_LEFT, 200},
};


std::string Fixed(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string Int(int v) { return std::to_string(v); }

// The price text of the trade log from the row's condition, status and quantities.
std::string PriceTextOf(std::string_view condition, char status, bool unfilledIsQuantity, const std::string& price,
                        double stop) {
    // A market order shows its price only in status 'E' or 'F'; in any other status the cell reads
    // "MKT".
    if (condition == "MKT") return (status == 'E' || status == 'F') ? price : "MKT";
    // Applies while nothing is filled. With 500 of 500 open and a stop of 12.5 the cell reads
    // "12.5000"; once 100 are filled it shows the order's price.
    if (condition == "TSS" && unfilledIsQuantity) return Fixed(stop, "%.4f");
    return price;
}

double ParseDouble(const std::string& s) {
    char* end = nullptr;
    // Text that doesn't start with a number gives 0, and so do infinities and NaN, which could not
    // be rounded to an integer in StateKey.
    const double v = std::strtod(s.c_str(), &end);
    return std::isfinite(v) ? v : 0.0;
}

// An order in one state. Prices come as "%.7f" from the engine and as the server wrote them in
// a drop copy: compared as numbers.
std::string StateKey(std::string_view orderId, std::string_view symbol, char status, int quantity, int open,
                     double price) {
    // The line breaks keep neighbouring fields apart, so 1 and 23 cannot look like 12 and 3. The
    // price counts in millionths: "12.3400000" and "12.34" both give 12340000.
    return std::string(orderId) + '\n' + std::string(symbol) + '\n' + status + '\n' + std::to_string(quantity) +
           '\n' + std::to_string(open) + '\n' + std::to_string(std::llround(price * 1e6));
}

std::string StateKey(const COrderRow& row) {
    // The fields have to match those AddTicketRow passes for a ticket, or a listed row would not
    // be recognised as already shown.
    return StateKey(row.orderId, row.symbol, row.status, std::atoi(row.quantity.c_str()),
                    std::atoi(row.unfilled.c_str()), ParseDouble(row.price));
}

}  // namespace

CTradeMgrPage1::CTradeMgrPage1() : CTradeMgrListPage(IDD) {}

std::string CTradeMgrPage1::PriceText(const COrderTicket& t) {
    return PriceTextOf(t.GetTradeCondition(), t.GetStatus(), t.GetUnfilledQty() == t.GetQuantity(),
                       Fixed(t.GetPrice(), "%.7f"), t.GetStopPrice());
}

bool CTradeMgrPage1::OnInitDialog() {
    // Attaching comes first, then the columns, then the rows: FillOrders returns at once without a
    // window, and cells need their columns.
    pf::Dialog::SubclassDlgItem(this, kListId, m_list);
    CTradeMgrListPage::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP);
    for (int c = 0; c < kColumnCount; ++c)
        m_list.InsertColumn(c, kTradeLogColumns[c].header, kTradeLogColumns[c].format, kTradeLogColumns[c].width);
    pf::RECT r = GetClientRect();
    m_list.MoveWindow(0, 0, r.right - r.left, r.bottom - r.top);
    FillOrders();
    return true;
}

int CTradeMgrPage1::SortableColumns() { return m_list.IsWindow() ? m_list.GetHeaderCtrl()->GetItemCount() : 0; }
int CTradeMgrPage1::SortableRows() { return m_list.GetItemCount(); }
bool CTradeMgrPage1::IsNumericHeader(std::string_view h) const {
    // The other columns sort as text, including the right-aligned ones such as "Time".
    return h == "Qty" || h == "Fill" || h == "Unfill" || h == "Price";
}

void CTradeMgrPage1::FillOrders() {
    if (!m_list.IsWindow()) return;
    m_list.DeleteAllItems();
    // Emptied together with the list; a state left behind would make AppendOrderRow drop a row
    // that is no longer on the page.
    m_shownStates.clear();
    if (g_TradeEngine == nullptr) return;
    const auto orders = g_TradeEngine->GetWorkingOrders();
    if (!orders) return;
    // Every early return lies above this line, so drawing is switched on again on each normal
    // path. Keep it that way when adding a check to the loop.
    m_list.SetRedraw(false);
    for (const COrderEntryInfo& e : orders->Entries()) {
        if (!e.versions) continue;
        // Each version of an order gets a row of its own, appended in the order the entry holds
        // them.
        for (const CTicketPtr& t : e.versions->Versions()) {
            if (!t) continue;
            if (t->GetOrderKind() == 'B' && t->GetSide() == 'B') continue;
            if (t->GetListed() == 0) continue;
            AddTicketRow(m_list.GetItemCount(), *t);
        }
    }
    m_list.SetRedraw(true);
}

namespace {

void SetStatusTime(pf::ListCtrl& list, int item, std::string_view time) {
    // Characters 0 to 9 go to the date column and 11 to 18 to the time column, skipping the
    // separator at 10. A shorter text leaves both cells blank.
    if (time.size() >= 19) {
        list.SetItemText(item, 15, time.substr(0, 10));
        list.SetItemText(item, 16, time.substr(11, 8));
    }
}

}  // namespace

void CTradeMgrPage1::AddTicketRow(int index, const COrderTicket& t) {
    const char code[2] = {t.GetStatus(), '\0'};
    const int item = m_list.InsertItem(index, code);
    // The state is recorded only after the row exists, so a failed insert can be tried again
    // later.
    if (item < 0) return;
    m_shownStates.insert(
        StateKey(t.GetOrderId(), t.GetSymbol(), t.GetStatus(), t.GetQuantity(), t.GetUnfilledQty(), t.GetPrice()));
    m_list.SetItemText(item, 1, COrderTicket::GetStatusText(t.GetStatus()));
    m_list.SetItemText(item, 2, t.GetSideAndTypeText());
    m_list.SetItemText(item, 3, Int(t.GetQuantity()));
    // The filled quantity is derived: 500 ordered with 200 open shows 300.
    m_list.SetItemText(item, 4, Int(t.GetQuantity() - t.GetUnfilledQty()));
    m_list.SetItemText(item, 5, Int(t.GetUnfilledQty()));
    m_list.SetItemText(item, 6, DisplaySymbolOf(t.GetSymbol()));
    m_list.SetItemText(item, 7, t.GetCurrency());
    m_list.SetItemText(item, 8, PriceText(t));
    m_list.SetItemText(item, 9, t.GetTradeCondition());
    m_list.SetItemText(item, 10, t.GetMMID());
    m_list.SetItemText(item, 11, t.GetRoute());
    m_list.SetItemText(item, 12, t.GetQualifier());
    m_list.SetItemText(item, 13, TifWord(t.GetTIFType()));
    m_list.SetItemText(item, 14, LiquidityWord(t.GetLiquidityFlag()));
    SetStatusTime(m_list, item, t.GetStatusTime());
    m_list.SetItemText(item, 17, t.GetOrderId());
    m_list.SetItemText(item, 18, t.GetServerText());
}

void CTradeMgrPage1::AddRow(int index, const COrderRow& row) {
    if (!m_list.IsWindow()) return;
    const char code[2] = {row.status, '\0'};
    const int item = m_list.InsertItem(index, code);
    if (item < 0) return;
    m_shownStates.insert(StateKey(row));
    m_list.SetItemText(item, 1, row.statusText);
    m_list.SetItemText(item, 2, row.sideAndType);
    // Quantities arrive as text here and are shown as received, the filled one included; only the
    // price cell and the state key turn them into numbers.
    m_list.SetItemText(item, 3, row.quantity);
    m_list.SetItemText(item, 4, row.filled);
    m_list.SetItemText(item, 5, row.unfilled);
    m_list.SetItemText(item, 6, DisplaySymbolOf(row.symbol));
    m_list.SetItemText(item, 7, row.currency);
    m_list.SetItemText(item, 8,
                       PriceTextOf(row.condition, row.status, std::atoi(row.unfilled.c_str()) == std::atoi(row.quantity.c_str()),
                                   row.price, ParseDouble(row.stopPrice)));
    m_list.SetItemText(item, 9, row.condition);
    m_list.SetItemText(item, 10, row.mmid);
    m_list.SetItemText(item, 11, row.route);
    m_list.SetItemText(item, 12, row.qualifier);
    m_list.SetItemText(item, 13, row.tif);
    // An empty text has no first character to pass, so '\0' stands in and gives an empty cell.
    m_list.SetItemText(item, 14, LiquidityWord(row.liquidity.empty() ? '\0' : row.liquidity[0]));
    SetStatusTime(m_list, item, row.eventTime);
    m_list.SetItemText(item, 17, row.orderId);
    m_list.SetItemText(item, 18, row.serverText);
}

// Skips the check for a state already shown, but AddRow records the state, so the same row
// arriving later through AppendOrderRow is dropped.
void CTradeMgrPage1::InsertOrderRow(const COrderRow& row) { AddRow(0, row); }
void CTradeMgrPage1::AppendOrderRow(const COrderRow& row) {
    if (!m_list.IsWindow()) return;
    // The list is a public member and can be emptied without FillOrders; states of rows that are
    // gone must not block new ones.
    if (m_list.GetItemCount() == 0) m_shownStates.clear();
    // A row without an order ID names no order to compare with.
    if (!row.orderId.empty() && m_shownStates.count(StateKey(row)) != 0) return;
    AddRow(m_list.GetItemCount(), row);
}
