/*
 * Shows the automatic orders as rows of a list and turns the two cancel buttons into cancels at
 * the trade engine. FillAutoOrderList builds all rows from the engine's reserve orders, trigger
 * orders and flagged price alerts, while the single-row operations find their row by its Trade ID
 * cell and edit it in place. No separate record of the rows is kept: the cell texts are the state
 * ReduceReserveOrder calculates with and OnCancelSelected decides by. Both cancels ask the session
 * gate first, then change the engine, and touch the rows last. Column widths and order travel
 * between the list and the document's settings.
 */
#include "trademgr/TradeMngAutoOpenOrder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "net/Subscriptions.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "trading/AlertRecords.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trademgr/ListSorting.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMngPaneCommon.h"

namespace {

struct Column {
    const char* header;
    int format;
};
// The position in this table is the list's column number, so an entry can only move together with
// its kCol constant below. Column 0 is inserted with width 0 and its cells stay empty; the order's
// reference is kept in the last column.
constexpr Column kColumns[CTradeMngAutoOpenOrder::kColumnCount] = {
    {"refrence", pf::LVCFMT_LEFT},     {"Indicator", pf::LVCFMT_LEFT},       {"Side", pf::LVCFMT_LEFT},
    {"Reserve Qty", pf::LVCFMT_RIGHT}, {"Display Qty", pf::LVCFMT_RIGHT},    {"Symbol", pf::LVCFMT_LEFT},
    {"Price", pf::LVCFMT_RIGHT},       {"Route", pf::LVCFMT_LEFT},           {"Trade Condition", pf::LVCFMT_LEFT},
    {"Trade Type", pf::LVCFMT_LEFT},   {"TIF", pf::LVCFMT_LEFT},             {"Qualifier", pf::LVCFMT_LEFT},
    {"Trade ID", pf::LVCFMT_LEFT},
};

enum : int {
    kColIndicator = 1,
    kColSide = 2,
    kColReserveQty = 3,
    kColDisplayQty = 4,
    kColSymbol = 5,
    kColPrice = 6,
    kColRoute = 7,
    kColCondition = 8,
    kColTradeType = 9,
    kColTif = 10,
    kColQualifier = 11,
    kColTradeId = CTradeMngAutoOpenOrder::kTradeIdColumn,
};

// These words are both what the Indicator cell shows and what OnCancelSelected compares to choose
// the way to cancel, so a row's kind is known by this text alone.
constexpr const char* kReserve = "RESERVE";
constexpr const char* kTrail = "TRAIL";
constexpr const char* kAlert = "ALERT";

// Row keys are read back with room for 19 characters, the cancel commands with room for 35.
constexpr size_t kRowKeyChars = 19;
constexpr size_t kCancelIdChars = 35;
constexpr size_t kIndicatorChars = 19;
constexpr size_t kSymbolChars = 49;
// Fields of the add message are taken up to 50 characters each.
constexpr size_t kAddFieldChars = 50;

std::string Int(long long v) { return std::to_string(v); }

std::string Fixed4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Here 'S' reads SHORT, because the letter describes one order. AccountTypeText below maps the
// same letter to MARGIN, as it describes the account, so the two lookups cannot stand in for each
// other.
const char* TicketTradeTypeText(char c) {
    switch (c) {
    case 'C': return "CASH";
    case 'M': return "MARGIN";
    case 'S': return "SHORT";
    default: return "";
    }
}

// Used for alert rows, whose trade type comes from the account. An unknown letter, or the '\0'
// passed when there is no account, leaves the cell empty.
const char* AccountTypeText(char c) {
    switch (c) {
    case 'C': return "CASH";
    case 'M':
    case 'S':
    case 'D':
    case 'P': return "MARGIN";
    default: return "";
    }
}

const char* IndicatorText(char c) {
    switch (c) {
    case 'A': return kAlert;
    case 'R': return kReserve;
    case 'T': return kTrail;
    default: return "";
    }
}

const char* SideText(char c) {
    switch (c) {
    case 'B': return "BUY";
    case 'S': return "SELL";
    default: return "";
    }
}

// Reads the number at the start of a cell and ignores what follows: "300 x" gives 300, and an
// empty or non-numeric text gives 0. The clamp to the int range means the difference of two such
// values cannot overflow long long.
long long LeadingInteger(const std::string& s) {
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

// The add message's twelve fields behind "SOH 0x1C ,", each cut to 50 characters; nothing
// when the message is not of that layout.
std::optional<std::vector<std::string>> SplitAddMessage(std::string_view m) {
    if (m.size() < 4 || m[0] != '\x01' || static_cast<unsigned char>(m[1]) != 0x1C || m[2] != ',') return std::nullopt;
    m.remove_prefix(3);
    // The fields end at ETX or at a NUL, whichever comes first. The length 2 is given explicitly
    // because a view built from the bare literal would stop before the NUL and search for ETX
    // only.
    const size_t end = m.find_first_of(std::string_view("\x03\0", 2));
    if (end != std::string_view::npos) m = m.substr(0, end);
    std::vector<std::string> fields;
    // Empty fields are kept, so positions stay fixed: "A,B,,100" gives "A", "B", "" and "100". The
    // twelfth field also ends at a comma, and anything behind that comma is ignored.
    while (fields.size() < 12) {
        const size_t comma = m.find(',');
        const std::string_view f = m.substr(0, comma);
        fields.emplace_back(f.substr(0, kAddFieldChars));
        if (comma == std::string_view::npos) break;
        m.remove_prefix(comma + 1);
    }
    // Fewer than twelve fields rejects the whole message, so AddAutoOrder may index 0 to 11
    // without further checks.
    if (fields.size() < 12) return std::nullopt;
    return fields;
}

// An empty field becomes '\0', which IndicatorText, SideText and TicketTradeTypeText turn into an
// empty cell through their default case.
char Letter(const std::string& s) { return s.empty() ? '\0' : s[0]; }

}  // namespace

// Call this after the order has left the engine's list: while an automatic order still uses the
// symbol, it returns false and the quotes go on.
bool UnsubscribeAutoOrderSymbol(std::string_view symbol) {
    if (symbol.empty()) return false;
    // The other checks (windows, charts, price alerts, the DDE server) are the subscription
    // table's own.
    if (IsSymbolInAutoOrders(symbol)) return false;
    return g_MainSubscriptions.UnsubscribeUnused(symbol, kSubLevel1) > 0;
}

PF_BEGIN_MESSAGE_MAP(CTradeMngAutoOpenOrder, pf::FormView)
    ON_BN_CLICKED(IDC_TM_AUTO_CANCEL_ALL, OnCancelAll)
    ON_BN_CLICKED(IDC_TM_AUTO_CANCEL_SELECTED, OnCancelSelected)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
PF_END_MESSAGE_MAP()

CTradeMngAutoOpenOrder::CTradeMngAutoOpenOrder() : pf::FormView(IDD_TM_AUTO_ORDERS) {}

CTradeMngAutoOpenOrder::~CTradeMngAutoOpenOrder() = default;

void CTradeMngAutoOpenOrder::DoDataExchange(pf::DataExchange* dx) {
    pf::FormView::DoDataExchange(dx);
    pf::DDX_Control(dx, IDC_TM_AUTO_CAPTION, m_caption);
    pf::DDX_Control(dx, IDC_TM_AUTO_LIST, m_list);
    pf::DDX_Control(dx, IDC_TM_AUTO_CANCEL_SELECTED, m_cancelSelected);
    pf::DDX_Control(dx, IDC_TM_AUTO_CANCEL_ALL, m_cancelAll);
}

// Null when there is no document or it is of another class; the callers check for it and then
// leave the settings alone.
CTradeManagerDoc* CTradeMngAutoOpenOrder::TradeManagerDoc() const {
    return dynamic_cast<CTradeManagerDoc*>(GetDocument());
}

void CTradeMngAutoOpenOrder::OnInitialUpdate() {
    pf::FormView::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    ApplyStoredRowHeight(*this, kRow);
    // Set only after the stored row height is applied, so the size messages that arrive until then
    // neither overwrite the stored size nor move controls. As OnSize skipped the layout for them,
    // it is done once by hand here.
    m_bInitialised = 1;
    const pf::RECT rc = GetClientRect();
    Layout(rc.Width(), rc.Height());

    if (!m_list.IsWindow()) return;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP |
                            pf::LVS_EX_GRIDLINES);
    // The columns start with the default widths, which remain in force if the view has no trade
    // manager document. The columns must exist before the stored widths and order are applied, and
    // before rows are filled.
    const TradeManagerSettings defaults;
    for (int c = 0; c < kColumnCount; ++c) {
        const int width = c == 0 ? 0 : defaults.autoOrderWidths[static_cast<size_t>(DocValueOfColumn(c))];
        m_list.InsertColumn(c, kColumns[c].header, kColumns[c].format, width);
    }
    ApplyColumnWidths();
    ApplyColumnOrder();
    FillAutoOrderList();
}

// The caption and buttons share a strip 20 high at the top and the list takes the rest. The lower
// bound of 0 matters when the pane is dragged nearly shut: a height of 15 would otherwise give the
// list -5.
void CTradeMngAutoOpenOrder::Layout(int cx, int cy) {
    if (m_caption.IsWindow()) m_caption.MoveWindow(0, 0, 100, 20);
    if (m_cancelAll.IsWindow()) m_cancelAll.MoveWindow(100, 0, 110, 20);
    if (m_cancelSelected.IsWindow()) m_cancelSelected.MoveWindow(220, 0, 150, 20);
    if (m_list.IsWindow()) m_list.MoveWindow(0, 20, std::max(cx, 0), std::max(cy - 20, 0));
}

void CTradeMngAutoOpenOrder::OnSize(pf::UINT type, int cx, int cy) {
    pf::FormView::OnSize(type, cx, cy);
    if (!m_bInitialised) return;
    if (CTradeManagerDoc* doc = TradeManagerDoc()) doc->Settings().SetRowSize(kRow, cx, cy);
    Layout(cx, cy);
}

// ---- widths and column order ------------------------------------------------------------------

void CTradeMngAutoOpenOrder::ApplyColumnWidths() {
    if (!m_list.IsWindow()) return;
    // Column 0 is forced back to zero width even without a document, so the unused column stays
    // out of sight.
    m_list.SetColumnWidth(0, 0);
    CTradeManagerDoc* doc = TradeManagerDoc();
    if (doc == nullptr) return;
    const auto& w = doc->Settings().autoOrderWidths;
    // Columns 1 to 5 read entries 1 to 5 and columns 6 to 12 read entries 7 to 13, so the stored
    // array must reach index 13. The mask keeps the low 16 bits, so a negative stored value does
    // not reach the list as a negative width.
    for (int c = 1; c < kColumnCount && c < m_list.GetColumnCount(); ++c)
        m_list.SetColumnWidth(c, w[static_cast<size_t>(DocValueOfColumn(c))] & 0xFFFF);
}

void CTradeMngAutoOpenOrder::ApplyColumnOrder() {
    CTradeManagerDoc* doc = TradeManagerDoc();
    if (!m_list.IsWindow() || doc == nullptr) return;
    ApplyWholeColumnOrder(m_list, doc->Settings().orders[kTmOrderAutoOrder]);
}

pf::LRESULT CTradeMngAutoOpenOrder::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CTradeManagerDoc* doc = TradeManagerDoc();
    if (!m_list.IsWindow() || doc == nullptr) return 1;
    auto& w = doc->Settings().autoOrderWidths;
    // The reverse of ApplyColumnWidths, with the same index mapping. Entries 0 and 6 have no
    // visible column here and keep what the document held.
    for (int c = 1; c < kColumnCount && c < m_list.GetColumnCount(); ++c)
        w[static_cast<size_t>(DocValueOfColumn(c))] = m_list.GetColumnWidth(c);
    return 1;
}

pf::LRESULT CTradeMngAutoOpenOrder::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CTradeManagerDoc* doc = TradeManagerDoc();
    if (!m_list.IsWindow() || doc == nullptr) return 1;
    auto& stored = doc->Settings().orders[kTmOrderAutoOrder];
    const std::vector<int> order = m_list.GetColumnOrderArray();
    // The shorter of the two lengths bounds the copy, so neither array is overrun and stored
    // positions beyond the list's columns keep their values.
    const size_t n = std::min(order.size(), stored.size());
    for (size_t i = 0; i < n; ++i) stored[i] = order[i];
    return 1;
}

// ---- rows -------------------------------------------------------------------------------------

int CTradeMngAutoOpenOrder::RowCount() const { return m_list.IsWindow() ? m_list.GetItemCount() : 0; }

std::string CTradeMngAutoOpenOrder::RowText(int row, int column) const {
    if (!m_list.IsWindow()) return {};
    return m_list.GetItemText(row, column);
}

// The id is compared whole with at most the first 19 characters of the cell, so callers must pass
// a key no longer than that. The first match wins, and -1 also covers a list that has no window
// yet. An empty id would match a row whose Trade ID is empty.
int CTradeMngAutoOpenOrder::FindRow(std::string_view id) const {
    if (!m_list.IsWindow()) return -1;
    const int n = m_list.GetItemCount();
    for (int i = 0; i < n; ++i) {
        const std::string key = m_list.GetItemText(i, kColTradeId);
        if (std::string_view(key).substr(0, kRowKeyChars) == id) return i;
    }
    return -1;
}

void CTradeMngAutoOpenOrder::AppendTicketRow(const char* indicator, const COrderTicket& t, std::string_view tradeId) {
    const int item = m_list.InsertItem(m_list.GetItemCount(), "");
    if (item < 0) return;
    // The indicator decides what the display quantity means. A reserve row shows two different
    // quantities, and ReduceReserveOrder later subtracts one from the other; for a trigger order
    // both cells show the full quantity.
    const bool reserve = std::string_view(indicator) == kReserve;
    m_list.SetItemText(item, kColIndicator, indicator);
    m_list.SetItemText(item, kColSide, t.GetSideAndTypeText());
    m_list.SetItemText(item, kColReserveQty, Int(t.GetQuantity()));
    // A reserve ticket keeps its display size where the fills of an order go.
    m_list.SetItemText(item, kColDisplayQty, Int(reserve ? t.GetLastFill() : t.GetQuantity()));
    m_list.SetItemText(item, kColSymbol, t.GetSymbol());
    m_list.SetItemText(item, kColPrice, Fixed4(t.GetPrice()));
    m_list.SetItemText(item, kColRoute, t.GetRoute());
    m_list.SetItemText(item, kColCondition, t.GetTradeCondition());
    m_list.SetItemText(item, kColTradeType, TicketTradeTypeText(t.GetTradeType()));
    m_list.SetItemText(item, kColTif, TifText(t.GetTIFType()));
    m_list.SetItemText(item, kColQualifier, t.GetQualifier());
    m_list.SetItemText(item, kColTradeId, tradeId);
}

// The account type is passed in because the trade type shown belongs to the account. The alert's
// reference goes into the Trade ID column, where OnCancelSelected reads it to find the alert
// again.
void CTradeMngAutoOpenOrder::AppendAlertRow(const CPriceAlert& a, char accountType) {
    const int item = m_list.InsertItem(m_list.GetItemCount(), "");
    if (item < 0) return;
    m_list.SetItemText(item, kColIndicator, kAlert);
    m_list.SetItemText(item, kColSide, SideText(a.GetSide()));
    m_list.SetItemText(item, kColReserveQty, Int(a.GetQuantity()));
    m_list.SetItemText(item, kColDisplayQty, Int(a.GetQuantity()));
    m_list.SetItemText(item, kColSymbol, a.GetSymbol());
    m_list.SetItemText(item, kColRoute, a.GetRoute());
    m_list.SetItemText(item, kColCondition, a.GetOrderType());
    m_list.SetItemText(item, kColTradeType, AccountTypeText(accountType));
    m_list.SetItemText(item, kColTif, TifText(a.GetTif()));
    m_list.SetItemText(item, kColQualifier, a.GetQualifier());
    m_list.SetItemText(item, kColTradeId, a.GetRefId());
}

void CTradeMngAutoOpenOrder::FillAutoOrderList() {
    if (!m_list.IsWindow()) return;
    // Drawing is off while the rows are replaced, to avoid flicker. Nothing between here and the
    // end may return early, or the list would stay frozen.
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    if (g_TradeEngine != nullptr) {
        // Entries() is a copy taken under each list's lock; the lists hold their newest entry
        // at the head, so the walk from the back shows them oldest first.
        auto addList = [&](const std::shared_ptr<COrderList>& list, const char* indicator) {
            if (!list) return;
            const std::vector<COrderEntryInfo> entries = list->Entries();
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                // An entry without a version has no ticket to show and gets no row. The key is the
                // entry's id, not a field of the ticket.
                CTicketPtr newest = it->versions ? it->versions->GetNewest() : nullptr;
                if (newest) AppendTicketRow(indicator, *newest, it->id);
            }
        };
        addList(g_TradeEngine->GetReserveOrders(), kReserve);
        addList(g_TradeEngine->GetTriggerOrders(), kTrail);
        const auto account = g_TradeEngine->GetAccount();
        const char accountType = account ? account->GetAccountType() : '\0';
        for (const CPriceAlert& a : g_TradeEngine->GetPriceAlerts())
            if (a.GetAutoOrderFlag() == 'T') AppendAlertRow(a, accountType);
    }
    m_list.SetRedraw(true);
}

void CTradeMngAutoOpenOrder::SetAutoOrderTradeId(std::string_view oldId, std::string_view newId) {
    // FindRow gives -1 for a missing window as well as a missing row, so this one test also guards
    // the list access. The other single-row operations rely on the same.
    const int row = FindRow(oldId);
    if (row >= 0) m_list.SetItemText(row, kColTradeId, newId);
}

void CTradeMngAutoOpenOrder::RemoveAutoOrder(std::string_view id) {
    const int row = FindRow(id);
    if (row >= 0) m_list.DeleteItem(row);
}

void CTradeMngAutoOpenOrder::ReduceReserveOrder(std::string_view oldId, std::string_view newId) {
    const int row = FindRow(oldId);
    if (row < 0) return;
    // Works on the row's own cells, not on the engine. With Reserve Qty 1000 and Display Qty 300,
    // successive calls leave 700, 400 and 100; the next gives -200 and the row goes. Each call
    // needs the ID that the previous one stored.
    const long long remaining = LeadingInteger(m_list.GetItemText(row, kColReserveQty)) -
                                LeadingInteger(m_list.GetItemText(row, kColDisplayQty));
    if (remaining <= 0) {
        m_list.DeleteItem(row);
        return;
    }
    m_list.SetItemText(row, kColReserveQty, Int(remaining));
    m_list.SetItemText(row, kColTradeId, newId);
}

void CTradeMngAutoOpenOrder::SetAutoOrderPrice(std::string_view id, std::string_view price) {
    const int row = FindRow(id);
    if (row >= 0) m_list.SetItemText(row, kColPrice, price);
}

void CTradeMngAutoOpenOrder::AddAutoOrder(std::string_view message) {
    if (!m_list.IsWindow()) return;
    // The fields arrive in column order: field 0 belongs to column 1 and field 11 to column 12.
    // Quantities, price and texts are shown as received, while single letters go through the same
    // lookups as the other rows.
    const auto f = SplitAddMessage(message);
    if (!f) return;
    const std::vector<std::string>& v = *f;
    // A rebuild may already show what this message adds (it read the engine after the add):
    // one row per reference.
    int item = v[11].empty() ? -1 : FindRow(v[11]);
    if (item < 0) item = m_list.InsertItem(m_list.GetItemCount(), "");
    if (item < 0) return;
    m_list.SetItemText(item, kColIndicator, IndicatorText(Letter(v[0])));
    m_list.SetItemText(item, kColSide, SideText(Letter(v[1])));
    m_list.SetItemText(item, kColReserveQty, v[2]);
    m_list.SetItemText(item, kColDisplayQty, v[3]);
    m_list.SetItemText(item, kColSymbol, v[4]);
    m_list.SetItemText(item, kColPrice, v[5]);
    m_list.SetItemText(item, kColRoute, v[6]);
    m_list.SetItemText(item, kColCondition, v[7]);
    m_list.SetItemText(item, kColTradeType, TicketTradeTypeText(Letter(v[8])));
    // The same TIF words as the rebuild, "SEC" included, so a row reads alike however it came.
    m_list.SetItemText(item, kColTif, TifText(Letter(v[9])));
    m_list.SetItemText(item, kColQualifier, v[10]);
    m_list.SetItemText(item, kColTradeId, v[11]);
}

void CTradeMngAutoOpenOrder::ClearRows() {
    if (m_list.IsWindow()) m_list.DeleteAllItems();
}

void CTradeMngAutoOpenOrder::EnableCancelButtons(bool enable) {
    if (m_cancelAll.IsWindow()) m_cancelAll.EnableWindow(enable);
    if (m_cancelSelected.IsWindow()) m_cancelSelected.EnableWindow(enable);
}

// ---- commands ---------------------------------------------------------------------------------

bool CTradeMngAutoOpenOrder::RefusedByGate() const {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    pf::AfxMessageBox(OrderGateText(why), pf::MB_OK | pf::MB_ICONSTOP);
    return true;
}

void CTradeMngAutoOpenOrder::SayNotSent(const PostOutcome& out) const {
    pf::AfxMessageBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
}

PostOutcome CTradeMngAutoOpenOrder::CancelWorkingOrder(std::string_view tradeId) {
    // A default PostOutcome counts as sent. The callers depend on this: when nothing is out, the
    // cancel is treated as done and the reserve may go.
    if (g_TradeEngine == nullptr || tradeId.empty()) return {};
    auto working = g_TradeEngine->GetWorkingOrders();
    std::shared_ptr<CTicketList> versions = working ? working->FindEntry(tradeId) : nullptr;
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    // No slice is out: there is nothing to cancel at the server.
    if (!newest) return {};
    // A new version asks for the cancel; the stored ones stay as they were read.
    COrderTicket cancel = *newest;
    // Only the copy is changed, as the stored ticket may be in use elsewhere through its shared
    // pointer.
    cancel.SetStatus('A');
    cancel.SetStatusTime(OrderTimeNow());
    // PostOrder sends the cancel (the option form for kind 'O'), logs it and shows its row in
    // every trade manager; nothing left, the order reads again as it did.
    PostOutcome out;
    // The lambda tells PostWithCancelVersion only whether the cancel went, and keeps the full
    // outcome in `out` so the caller can show the reason. `versions` is not null here, since
    // `newest` was read through it.
    PostWithCancelVersion(*versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); });
    return out;
}

// Needs a trade engine: it does not test for one, and both button handlers do so before calling.
PostOutcome CTradeMngAutoOpenOrder::CancelReserve(std::string_view tradeId) {
    // Out of the list before the slice's cancel leaves, so no fill posts a further slice in
    // between; back when the cancel did not go or did not leave, as the slice keeps working.
    return g_TradeEngine->CancelReserve(tradeId, [&] { return CancelWorkingOrder(tradeId); });
}

void CTradeMngAutoOpenOrder::OnCancelSelected() {
    if (RefusedByGate()) return;
    if (!m_list.IsWindow()) return;
    // The search starts before the first row and takes the first selected one, so one click
    // cancels one order even if more rows are selected.
    const int row = m_list.GetNextItem(-1, pf::LVNI_SELECTED);
    if (row < 0) return;
    const std::string indicator = m_list.GetItemText(row, kColIndicator).substr(0, kIndicatorChars);
    const std::string tradeId = m_list.GetItemText(row, kColTradeId).substr(0, kCancelIdChars);
    const std::string symbol = m_list.GetItemText(row, kColSymbol).substr(0, kSymbolChars);

    if (g_TradeEngine != nullptr) {
        // Starts as sent and changes only if a cancel request fails. A trigger order, or an alert
        // the engine no longer has, therefore falls through to the row's deletion.
        PostOutcome out;
        if (indicator == kReserve) {
            // No further slice is posted; the slice out now is cancelled.
            out = CancelReserve(tradeId);
        } else if (indicator == kTrail) {
            // Removed before the unsubscribe, which would otherwise still find the symbol in use
            // by this very order.
            if (auto triggers = g_TradeEngine->GetTriggerOrders()) triggers->Remove(tradeId);
            UnsubscribeAutoOrderSymbol(symbol);
        } else if (indicator == kAlert) {
            // Alert names are unique in the engine's list (a row of the same name replaces
            // the alert): the row's alert is cancelled by its name, at the server too.
            for (const CPriceAlert& a : g_TradeEngine->GetPriceAlerts())
                if (tradeId == a.GetRefId()) {
                    // The row knows the alert by its reference but the engine cancels by name, so
                    // the loop is there to translate one into the other.
                    g_TradeEngine->CancelPriceAlerts({a.GetName()}, &out);
                    break;
                }
        }
        // What the server still holds keeps its row.
        if (!out.Sent()) {
            SayNotSent(out);
            return;
        }
    }
    // Reached after a successful cancel, and also when there is no engine, where the row is all
    // there is to remove.
    m_list.DeleteItem(row);
}

void CTradeMngAutoOpenOrder::OnCancelAll() {
    if (RefusedByGate()) return;
    if (g_TradeEngine != nullptr) {
        // Gathered before the trigger orders are reset, because their tickets are the source of
        // the symbols. A set, so that several orders on one symbol lead to one unsubscribe
        // attempt.
        std::set<std::string> symbols;
        if (auto triggers = g_TradeEngine->GetTriggerOrders())
            for (const COrderEntryInfo& e : triggers->Entries())
                if (CTicketPtr t = e.versions ? e.versions->GetNewest() : nullptr) symbols.insert(t->GetSymbol());
        // The slices of reserve orders are out on the server: a reserve whose cancel cannot go
        // stays, and the trader hears of the first.
        PostOutcome out;
        // `out` still reads as sent only until the first failure, so later failures do not replace
        // it. The loop goes on regardless, and every remaining reserve is still tried.
        if (auto reserves = g_TradeEngine->GetReserveOrders())
            for (const COrderEntryInfo& e : reserves->Entries())
                if (const PostOutcome one = CancelReserve(e.id); !one.Sent() && out.Sent()) out = one;
        g_TradeEngine->ResetTriggerOrders();
        // Only the alerts that carry an order are automatic orders; the others keep watching.
        std::vector<std::string> alerts;
        // The names are collected first and handed over in one call, so the engine's alerts are
        // not changed while they are being walked.
        for (const CPriceAlert& a : g_TradeEngine->GetPriceAlerts())
            if (a.GetAutoOrderFlag() == 'T') alerts.emplace_back(a.GetName());
        PostOutcome alertOut;
        g_TradeEngine->CancelPriceAlerts(alerts, &alertOut);
        // A failed reserve cancel takes precedence; an alert failure is reported only when all the
        // reserves went, so the trader sees one box.
        if (out.Sent()) out = alertOut;
        // After the lists changed, so that a symbol a remaining alert watches keeps its quotes.
        for (const std::string& s : symbols) UnsubscribeAutoOrderSymbol(s);
        // The rows are what the engine still holds.
        FillAutoOrderList();
        // Shown after the rebuild, so the rows behind the box are already the ones that remain.
        if (!out.Sent()) SayNotSent(out);
        return;
    }
    // Without an engine there is nothing to cancel, and the rows are simply cleared.
    if (m_list.IsWindow()) m_list.DeleteAllItems();
}
