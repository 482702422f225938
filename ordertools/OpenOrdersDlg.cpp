/*
 * Keeps a ladder's copies of its working orders and lets the user pick which of them to cancel or
 * move. LoadWorkingOrders fills the map from an order list, and OnOrderUpdate then replaces, adds
 * or removes one entry for each update. When the dialog opens it takes a filtered snapshot through
 * Select and shows one row per order. The two button handlers leave their answer in m_action and
 * m_selectedOrderId, which the caller reads after the dialog closes.
 */
#include "ordertools/OpenOrdersDlg.h"

#include <cmath>
#include <string>

#include "trading/OrderList.h"

// ---- CWorkingOrderMap ------------------------------------------------------------------------

void CWorkingOrderMap::LoadWorkingOrders(const COrderList& orders, std::string_view symbol, char kind) {
    // Adds or refreshes entries but removes none: an order that is held and no longer qualifies
    // stays until OnOrderUpdate or Clear takes it out.
    for (const COrderEntryInfo& entry : orders.Entries()) {
        if (entry.status != 'P' || entry.versions == nullptr) continue;
        const CTicketPtr newest = entry.versions->GetNewest();
        if (newest == nullptr || symbol != newest->GetSymbol() || newest->GetOrderKind() != kind ||
            newest->GetUnfilledQty() == 0)
            continue;
        // The lock is taken per entry, not around the loop, so updates and reads from other
        // threads can run between two entries.
        pf::CsGuard guard(lock_);
        auto it = orders_.find(entry.id);
        if (it == orders_.end()) {
            orders_.emplace(entry.id, CWorkingOrder{entry.id, *newest, -1, -1});
        } else {
            // Only the ticket is replaced, so ladderRow and ladderSlot survive a reload.
            it->second.ticket = *newest;
        }
    }
}

void CWorkingOrderMap::OnOrderUpdate(const COrderTicket& ticket, char action) {
    const std::string id = ticket.GetOrderId();
    // Any action other than 'P' counts as a removal, as does a ticket with nothing left to fill.
    const bool keep = ticket.GetUnfilledQty() != 0 && action == 'P';
    pf::CsGuard guard(lock_);
    auto it = orders_.find(id);
    if (it != orders_.end()) {
        if (keep)
            it->second.ticket = ticket;
        else
            orders_.erase(it);
    } else if (keep) {
        // Symbol and kind are not compared here, unlike in LoadWorkingOrders, so the caller
        // decides which tickets belong in this map.
        orders_.emplace(id, CWorkingOrder{id, ticket, -1, -1});
    }
}

void CWorkingOrderMap::Clear() {
    pf::CsGuard guard(lock_);
    orders_.clear();
}

int CWorkingOrderMap::Count() const {
    pf::CsGuard guard(lock_);
    return static_cast<int>(orders_.size());
}

std::optional<CWorkingOrder> CWorkingOrderMap::Find(std::string_view orderId) const {
    pf::CsGuard guard(lock_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return std::nullopt;
    return it->second;
}

bool CWorkingOrderMap::SetLadderFields(std::string_view orderId, int32_t row, int32_t slot) {
    pf::CsGuard guard(lock_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return false;
    it->second.ladderRow = row;
    it->second.ladderSlot = slot;
    return true;
}

std::vector<CWorkingOrder> CWorkingOrderMap::Select(const std::function<bool(const COrderTicket&)>& keep) const {
    std::vector<CWorkingOrder> out;
    pf::CsGuard guard(lock_);
    // The predicate runs with the lock held, so it should be quick and leave this map alone.
    for (const auto& [id, order] : orders_)
        if (keep(order.ticket)) out.push_back(order);
    return out;
}

// ---- COpenOrdersDlg --------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(COpenOrdersDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_OO_CANCEL_ALL, OnCancelAll)
    ON_BN_CLICKED(IDC_OO_CANCEL_SELECTED, OnCancelSelected)
PF_END_MESSAGE_MAP()

COpenOrdersDlg::COpenOrdersDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool COpenOrdersDlg::Matches(const COrderTicket& t, char side, char kindFilter, double price) {
    // Written as a negated <= so that a NaN price is refused too. With the tolerance of 1e-8,
    // prices 1e-9 apart match and prices 0.01 apart do not.
    if (t.GetSide() != side || !(std::fabs(t.GetEntryPrice() - price) <= kPriceTolerance)) return false;
    const std::string_view condition = t.GetTradeCondition();
    switch (kindFilter) {
        case 'S': return condition == "STP" || condition == "STL" || condition == "TSS";
        case 'L': return condition == "LMT" || condition == "MKT";
        case 'A': return true;
        default: return false;
    }
}

void COpenOrdersDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_OO_LIST, m_orderList);
}

bool COpenOrdersDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_orderList.SetExtendedStyle(m_orderList.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT);
    // Column 0 has zero width: it holds the status letter without showing it.
    m_orderList.InsertColumn(0, "refrence", pf::LVCFMT_LEFT, 0);
    m_orderList.InsertColumn(1, "msg");
    m_orderList.InsertColumn(2, "tradeid");
    const int width = m_orderList.GetClientRect().right;
    m_orderList.SetColumnWidth(0, 0);
    // Leaves 20 pixels free and splits the rest 3 to 1: a width of 420 gives 300 and 100.
    m_orderList.SetColumnWidth(1, (width - 20) * 3 / 4);
    m_orderList.SetColumnWidth(2, (width - 20) / 4);

    // Only the captions change; m_action still comes back as 1 or 2.
    if (m_moveFlag) {
        SetDlgItemText(IDC_OO_CANCEL_ALL, "MOVE ALL");
        SetDlgItemText(IDC_OO_CANCEL_SELECTED, "MOVE SELECTED");
    }
    if (m_pOrderMap == nullptr) return true;
    // The rows are a snapshot, so updates that arrive while the dialog is open do not alter the
    // list.
    const std::vector<CWorkingOrder> rows = m_pOrderMap->Select(
        [this](const COrderTicket& t) { return Matches(t, m_side, m_kindFilter, m_price); });
    for (const CWorkingOrder& order : rows) {
        COrderTicket copy = order.ticket;   // the descriptions are built in the ticket's buffer
        const int row = m_orderList.InsertItem(m_orderList.GetItemCount(), std::string(1, copy.GetStatus()));
        m_orderList.SetItemText(row, 1, copy.FormatFillDescription());
        // OnCancelSelected reads the order id back from this column, so the two indexes must
        // agree.
        m_orderList.SetItemText(row, 2, order.orderId);
    }
    return true;
}

void COpenOrdersDlg::OnCancelAll() {
    m_action = 1;
    EndDialog(pf::IDOK);
}

void COpenOrdersDlg::OnCancelSelected() {
    m_action = 2;
    const int row = m_orderList.GetNextItem(-1, pf::LVNI_SELECTED);
    // Without a selected row the dialog stays open.
    if (row < 0) return;
    m_selectedOrderId = m_orderList.GetItemText(row, 2).substr(0, kMaxOrderIdChars);
    EndDialog(pf::IDOK);
}
