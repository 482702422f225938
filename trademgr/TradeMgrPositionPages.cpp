// The three position pages: rows built from the trade engine's position lists, matched to the
// list's rows by displayed symbol and side so that a refresh only touches what changed.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/LinkRegistry.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trademgr/TradeMgrPages.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

constexpr int kMinItems = 50;
constexpr int kFillerColumns = 10;

struct ColumnDef {
    const char* header;
    int format;
    int width;
};

// One position row of a refresh.
struct PositionRow {
    std::string key;
    char side = 'L';
    double bid = 0, ask = 0, last = 0;
    std::string currency;
    std::string underlying;
    int quantity = 0;
    double cost = 0;
    int locked = 0;
    double tickValue = 0, tickSize = 0;
};

std::string Fixed(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

using Snapshot = std::vector<CPosition>;

Snapshot SnapshotOf(const std::shared_ptr<CPositionList>& list) { return list ? list->Snapshot() : Snapshot{}; }

// Longs of a class from its cash and margin lists: one row per symbol, the margin node's
// prices replacing the cash node's; quantities and costs added.
void AddMergedLongs(std::vector<PositionRow>& rows, const Snapshot& cash, const Snapshot& margin) {
    std::unordered_map<std::string, size_t> at;
    at.reserve(cash.size() + margin.size());
    for (const CPosition& p : cash) {
        auto [it, added] = at.emplace(p.symbol, rows.size());
        if (!added) continue;   // a list holds each symbol once
        PositionRow r;
        r.key = p.symbol;
        r.bid = p.bid;
        r.ask = p.ask;
        r.last = p.last;
        r.currency = p.currency;
        r.underlying = p.secondKey;
        r.quantity = p.quantity;
        r.cost = p.quantity * p.averagePrice;
        rows.push_back(std::move(r));
    }
    for (const CPosition& p : margin) {
        auto it = at.find(p.symbol);
        if (it == at.end()) {
            at.emplace(p.symbol, rows.size());
            PositionRow r;
            r.key = p.symbol;
            r.bid = p.bid;
        r.ask = p.ask;
        r.last = p.last;
            r.currency = p.currency;
            r.underlying = p.secondKey;
            r.quantity = p.quantity;
            r.cost = p.quantity * p.averagePrice;
            rows.push_back(std::move(r));
            continue;
        }
        PositionRow& r = rows[it->second];
        r.bid = p.bid;
        r.ask = p.ask;
        r.last = p.last;
        r.currency = p.currency;
        r.quantity += p.quantity;
        r.cost += p.quantity * p.averagePrice;
    }
}

void AddSide(std::vector<PositionRow>& rows, const Snapshot& list, char side) {
    for (const CPosition& p : list) {
        PositionRow r;
        r.key = p.symbol;
        r.side = side;
        r.bid = p.bid;
        r.ask = p.ask;
        r.last = p.last;
        r.currency = p.currency;
        r.underlying = p.secondKey;
        r.quantity = p.quantity;
        r.cost = p.quantity * p.averagePrice;
        r.tickValue = p.tickValue;
        r.tickSize = p.tickSize;
        rows.push_back(std::move(r));
    }
}

std::string RowKey(char side, std::string_view shown) {
    std::string k(1, side);
    k += '\x01';
    k += shown;
    return k;
}

}  // namespace

CTradeMgrPositionPage::CTradeMgrPositionPage(pf::UINT templateId, int listId, Kind kind)
    : CTradeMgrListPage(templateId), m_listId(listId), m_kind(kind) {}

bool CTradeMgrPositionPage::OnInitDialog() {
    pf::Dialog::SubclassDlgItem(this, m_listId, m_list);
    CTradeMgrListPage::OnInitDialog();

    const bool stock = m_kind == Kind::Stock;
    const bool option = m_kind == Kind::Option;
    pf::DWORD ex = pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP;
    if (!(m_kind == Kind::Futures)) ex |= pf::LVS_EX_FULLROWSELECT;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | ex);

    std::vector<ColumnDef> cols = {
        {stock ? "Refrence" : "Reference", pf::LVCFMT_LEFT, 0},
        {"Symbol", pf::LVCFMT_LEFT, 80},
        {"Side", pf::LVCFMT_LEFT, 50},
        {stock ? "Ava_Shares" : "Ava_Contracts", pf::LVCFMT_LEFT, 80},
        {stock ? "Locked_Shares" : "Locked_Contracts", option ? pf::LVCFMT_RIGHT : pf::LVCFMT_LEFT, 80},
        {"Currency", pf::LVCFMT_RIGHT, 80},
        {"Cost", pf::LVCFMT_RIGHT, 80},
        {"Last", pf::LVCFMT_RIGHT, 80},
        {"P&L", pf::LVCFMT_RIGHT, 80},
        {"%P&L", pf::LVCFMT_RIGHT, 80},
        {"Bid", pf::LVCFMT_RIGHT, 80},
        {"Ask", pf::LVCFMT_RIGHT, 80},
    };
    if (option) cols.push_back({"Underlying Symbol", pf::LVCFMT_LEFT, 120});
    int c = 0;
    for (const ColumnDef& d : cols) m_list.InsertColumn(c++, d.header, d.format, d.width);
    m_list.m_realColumns = c;
    for (int f = 0; f < kFillerColumns; ++f) m_list.InsertColumn(c++, "", pf::LVCFMT_RIGHT, 200);
    m_list.m_realRows = 0;

    pf::RECT r = GetClientRect();
    m_list.MoveWindow(0, 0, r.right - r.left, r.bottom - r.top);
    RefreshPositions();
    return true;
}

bool CTradeMgrPositionPage::IsNumericHeader(std::string_view h) const {
    if (h == "Symbol" || h == "Side") return false;
    if (m_kind != Kind::Futures && h == "Currency") return false;
    if (m_kind == Kind::Option && h == "Underlying Symbol") return false;
    return true;
}

void CTradeMgrPositionPage::RefreshPositions() {
    if (!m_list.IsWindow() || g_TradeEngine == nullptr) return;
    CTradeEngine& engine = *g_TradeEngine;
    const auto orders = engine.GetWorkingOrders();

    // 1. The rows, each list read under its own lock (Snapshot).
    std::vector<PositionRow> rows;
    switch (m_kind) {
        case Kind::Stock:
            AddMergedLongs(rows, SnapshotOf(engine.GetStockCashLongs()), SnapshotOf(engine.GetStockMarginLongs()));
            AddSide(rows, SnapshotOf(engine.GetStockShorts()), 'S');
            break;
        case Kind::Option:
            AddMergedLongs(rows, SnapshotOf(engine.GetOptionCashLongs()), SnapshotOf(engine.GetOptionMarginLongs()));
            AddSide(rows, SnapshotOf(engine.GetOptionShorts()), 'S');
            break;
        case Kind::Futures:
            AddSide(rows, SnapshotOf(engine.GetFuturesLongs()), 'L');
            AddSide(rows, SnapshotOf(engine.GetFuturesShorts()), 'S');
            break;
    }

    // Locked quantities from the pending orders (and, for stock longs, the covered calls).
    // Each sum walks a whole list under its lock, so only symbols that some pending order or
    // short call names are asked; for every other symbol the sums are 0.
    std::unordered_set<std::string> named;
    if (orders)
        for (const COrderEntryInfo& e : orders->Entries()) {
            if (e.status != 'P' || !e.versions) continue;
            if (const CTicketPtr t = e.versions->GetNewest()) {
                named.insert(t->GetSymbol());
                named.insert(t->GetUnderlying());
            }
        }
    auto optionShorts = m_kind == Kind::Stock ? engine.GetOptionShorts() : nullptr;
    std::unordered_set<std::string> covered;
    if (optionShorts)
        for (const CPosition& p : optionShorts->Snapshot()) covered.insert(p.secondKey);
    if (covered.empty()) optionShorts = nullptr;
    for (PositionRow& r : rows) {
        int locked = 0;
        if (orders && named.count(r.key) != 0) {
            if (m_kind == Kind::Stock && r.side == 'L') {
                locked = orders->SumPendingCashSells(r.key, 0, 0) + orders->SumPendingCoveredCallsCash(r.key, 0) +
                         orders->SumPendingMarginSells(r.key, 0, 0) + orders->SumPendingCoveredCallsMargin(r.key, 0);
            } else if (m_kind == Kind::Stock) {
                locked = orders->SumPendingBuys(r.key, 0, 0);
            } else if (m_kind == Kind::Option) {
                locked = r.side == 'L' ? orders->SumPendingSells(r.key, 1, 0) : orders->SumPendingBuys(r.key, 1, 0);
            } else {
                locked = r.side == 'L' ? orders->SumPendingCashSells(r.key, 3, 0) + orders->SumPendingMarginSells(r.key, 3, 0)
                                       : orders->SumPendingBuys(r.key, 3, 0);
            }
        }
        if (optionShorts && r.side == 'L' && covered.count(r.key) != 0)
            locked += optionShorts->SumCoveredCallsCash(r.key) + optionShorts->SumCoveredCallsMargin(r.key);
        r.locked = std::clamp(locked, 0, std::max(r.quantity, 0));
    }

    // 2. Existing rows by side and displayed symbol.
    int& real = m_list.m_realRows;
    real = std::min(real, m_list.GetItemCount());
    std::unordered_map<std::string, int> existing;
    existing.reserve(static_cast<size_t>(real) * 2 + rows.size());
    char buf[128];
    char sideBuf[8];
    for (int i = 0; i < real; ++i) {
        m_list.GetItemText(i, 0, sideBuf, static_cast<int>(sizeof sideBuf));
        m_list.GetItemText(i, 1, buf, static_cast<int>(sizeof buf));
        existing.emplace(RowKey(sideBuf[0], buf), i);
    }

    const bool option = m_kind == Kind::Option;
    const char* figureFormat = m_kind == Kind::Stock ? "%.4f" : "%.7f";
    const double unit = option ? 100.0 : 1.0;
    std::unordered_set<std::string> present;
    present.reserve(rows.size() * 2);
    m_list.SetRedraw(false);
    for (const PositionRow& r : rows) {
        const std::string shown = DisplaySymbolOf(r.key);
        std::string rowKey = RowKey(r.side, shown);
        int item;
        if (auto it = existing.find(rowKey); it != existing.end()) {
            item = it->second;
        } else {
            item = m_list.InsertItem(real, r.side == 'L' ? "L" : "S");
            if (item < 0) continue;
            ++real;
            existing.emplace(rowKey, item);
        }
        present.insert(std::move(rowKey));

        const double q = r.quantity;
        double pnl = r.side == 'L' ? q * r.bid * unit - r.cost : r.cost - q * r.ask * unit;
        if (m_kind == Kind::Futures && r.tickValue != 0.0 && r.tickSize != 0.0) pnl = pnl * r.tickValue / r.tickSize;

        m_list.SetItemText(item, 1, shown);
        m_list.SetItemText(item, 2, r.side == 'L' ? "Long" : "Short");
        m_list.SetItemText(item, 3, std::to_string(r.quantity - r.locked));
        m_list.SetItemText(item, 4, std::to_string(r.locked));
        m_list.SetItemText(item, 5, r.currency);
        m_list.SetItemText(item, 6, FormatQuotient(r.cost, q * unit, figureFormat));
        m_list.SetItemText(item, 7, Fixed(r.last, "%.4f"));
        m_list.SetItemText(item, 8, Fixed(pnl, figureFormat));
        m_list.SetItemText(item, 9, FormatQuotient(pnl * 100.0, r.cost, figureFormat));
        m_list.SetItemText(item, 10, Fixed(r.bid, "%.4f"));
        m_list.SetItemText(item, 11, Fixed(r.ask, "%.4f"));
        if (option) m_list.SetItemText(item, 12, r.underlying);
    }

    // 3. Rows whose position is gone.
    for (int i = real - 1; i >= 0; --i) {
        m_list.GetItemText(i, 0, sideBuf, static_cast<int>(sizeof sideBuf));
        m_list.GetItemText(i, 1, buf, static_cast<int>(sizeof buf));
        if (present.count(RowKey(sideBuf[0], buf)) == 0) {
            m_list.DeleteItem(i);
            --real;
        }
    }
    // 4. Blank rows keep the list filled.
    while (m_list.GetItemCount() < kMinItems) m_list.InsertItem(m_list.GetItemCount(), "");
    m_list.SetRedraw(true);
}

// ---- the three pages --------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CTradeMgrPage2, CTradeMgrListPage)
    ON_NOTIFY(pf::NM_DBLCLK, CTradeMgrPage2::kListId, OnDblClick)
    ON_NOTIFY(pf::LVN_BEGINDRAG, CTradeMgrPage2::kListId, OnBeginDrag)
PF_END_MESSAGE_MAP()

CTradeMgrPage2::CTradeMgrPage2() : CTradeMgrPositionPage(IDD, kListId, Kind::Stock) {}
CTradeMgrPage3::CTradeMgrPage3() : CTradeMgrPositionPage(IDD, kListId, Kind::Option) {}
CTradeMgrPage6::CTradeMgrPage6() : CTradeMgrPositionPage(IDD, kListId, Kind::Futures) {}

std::string CTradeMgrPage2::RowSymbolKey(int item) {
    if (item < 0 || item >= m_list.m_realRows) return {};
    char buf[51];
    const int n = m_list.GetItemText(item, 1, buf, static_cast<int>(sizeof buf));
    if (n <= 0) return {};
    return SymbolKeyOfDisplay(std::string_view(buf, static_cast<size_t>(n)));
}

bool CTradeMgrPage2::BroadcastRow(int item) {
    const std::string key = RowSymbolKey(item);
    if (key.empty() || m_linkOwner == nullptr) return false;
    BroadcastLinkSymbol(m_linkOwner, key.c_str(), 0);
    return true;
}

void CTradeMgrPage2::OnDblClick(pf::NMHDR*, pf::LRESULT* result) {
    BroadcastRow(m_list.GetNextItem(-1, pf::LVNI_SELECTED));
    *result = 0;
}

void CTradeMgrPage2::OnBeginDrag(pf::NMHDR*, pf::LRESULT* result) {
    *result = 0;
    const std::string key = RowSymbolKey(m_list.GetNextItem(-1, pf::LVNI_SELECTED));
    if (key.empty() || m_linkOwner == nullptr) return;
    StartSymbolDrag(m_linkOwner, key.c_str(), "TradeManager", 0);
}
