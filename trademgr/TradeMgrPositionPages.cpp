// The three position pages: rows built from the trade engine's position lists, matched to the
// list's rows by displayed symbol and side so that a refresh only touches what changed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/LinkRegistry.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trademgr/TradeManagerIntake.h"
#include "trademgr/TradeMgrPages.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

constexpr int kMinItems = 50;
// Empty columns after the real ones; they are left out of m_realColumns and so cannot be sorted.
constexpr int kFillerColumns = 10;

struct ColumnDef {
    const char* header;
    int format;
    int width;
};

// One position row of a refresh.
struct PositionRow {
    std::string key;
    // AddMergedLongs relies on this default, since it never sets the side.
    char side = 'L';
    double bid = 0, ask = 0, last = 0;
    std::string currency;
    std::string underlying;
    int quantity = 0;
    // The total for the whole quantity, not a price per unit; ComputePositionFigures divides it
    // again for the Cost column.
    double cost = 0;
    int locked = 0;
    // Filled by AddSide only; ComputePositionFigures uses them for futures alone.
    double tickValue = 0, tickSize = 0;
};

std::string Fixed(double v, const char* format) {
    if (!std::isfinite(v)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

using Snapshot = std::vector<CPosition>;

// A list the engine does not have counts as an empty one.
Snapshot SnapshotOf(const std::shared_ptr<CPositionList>& list) { return list ? list->Snapshot() : Snapshot{}; }

// Longs of a class from its cash and margin lists: one row per symbol, the margin node's
// prices replacing the cash node's; quantities and costs added.
void AddMergedLongs(std::vector<PositionRow>& rows, const Snapshot& cash, const Snapshot& margin) {
    // Maps a symbol to its index in rows. An index stays right when the vector grows, where a
    // pointer or reference would not.
    std::unordered_map<std::string, size_t> at;
    at.reserve(cash.size() + margin.size());
    for (const CPosition& p : cash) {
        // rows.size() is the index the new row will get from the push_back below, so nothing may
        // be added to rows in between.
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
        // A symbol held only on margin starts a row of its own, built just like a cash row.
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
        // Adding totals gives a weighted average later: 100 at 10 in cash and 50 at 13 on margin
        // make 150 with a cost of 1650, shown as 11.0000.
        r.cost += p.quantity * p.averagePrice;
    }
}

void AddSide(std::vector<PositionRow>& rows, const Snapshot& list, char side) {
    // One row per position with no merging; futures longs come this way too, which is how their
    // tick figures reach the row.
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

PositionFigureKind FigureKindOf(CTradeMgrPositionPage::Kind kind) {
    switch (kind) {
        case CTradeMgrPositionPage::Kind::Stock: return PositionFigureKind::Stock;
        case CTradeMgrPositionPage::Kind::Option: return PositionFigureKind::Option;
        case CTradeMgrPositionPage::Kind::Futures: break;
    }
    return PositionFigureKind::Futures;
}

std::string RowKey(char side, std::string_view shown) {
    // The side is part of the key because a long and a short of the same symbol are two rows. The
    // control character separates it from the symbol.
    std::string k(1, side);
    k += '\x01';
    k += shown;
    return k;
}

}  // namespace

CTradeMgrPositionPage::CTradeMgrPositionPage(pf::UINT templateId, int listId, Kind kind)
    : CTradeMgrListPage(templateId), m_listId(listId), m_kind(kind) {}

bool CTradeMgrPositionPage::OnInitDialog() {
    // The list must be attached before the columns go in, and the columns must exist before
    // RefreshPositions writes cells.
    pf::Dialog::SubclassDlgItem(this, m_listId, m_list);
    CTradeMgrListPage::OnInitDialog();

    const bool stock = m_kind == Kind::Stock;
    const bool option = m_kind == Kind::Option;
    pf::DWORD ex = pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP;
    if (!(m_kind == Kind::Futures)) ex |= pf::LVS_EX_FULLROWSELECT;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | ex);

    // RefreshPositions and the quote updates address these columns by number, so the order here is
    // fixed. Column 0 is hidden and holds the side letter, which is later read back to match rows.
    std::vector<ColumnDef> cols = {
        {stock ? "Refrence" : "Reference", pf::LVCFMT_LEFT, 0},
        {"Symbol", pf::LVCFMT_LEFT, 80},
        {"Side", pf::LVCFMT_LEFT, 50},
        {stock ? "Ava_Shares" : "Ava_Contracts", pf::LVCFMT_LEFT, stock ? 80 : 100},
        {stock ? "Locked_Shares" : "Locked_Contracts", option ? pf::LVCFMT_RIGHT : pf::LVCFMT_LEFT, stock ? 100 : 115},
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
    // Taken before the filler columns are added: 12 on the stock and futures pages, 13 on the
    // option page with its underlying column.
    m_list.m_realColumns = c;
    for (int f = 0; f < kFillerColumns; ++f) m_list.InsertColumn(c++, "", pf::LVCFMT_RIGHT, 200);
    m_list.m_realRows = 0;

    pf::RECT r = GetClientRect();
    m_list.MoveWindow(0, 0, r.right - r.left, r.bottom - r.top);
    RefreshPositions();
    return true;
}

bool CTradeMgrPositionPage::IsNumericHeader(std::string_view h) const {
    // Number is the default here, so a new text column needs a line of its own or its cells are
    // compared as numbers.
    if (h == "Symbol" || h == "Side") return false;
    if (m_kind != Kind::Futures && h == "Currency") return false;
    if (m_kind == Kind::Option && h == "Underlying Symbol") return false;
    return true;
}

void CTradeMgrPositionPage::RefreshPositions() {
    // Throughout the refresh the real rows occupy items 0 to m_realRows - 1 and the blank ones
    // follow. Sorting and the quote updates depend on that split.
    if (!m_list.IsWindow() || g_TradeEngine == nullptr) return;
    CTradeEngine& engine = *g_TradeEngine;
    const auto orders = engine.GetWorkingOrders();

    // 1. The rows, each list read under its own lock (Snapshot).
    std::vector<PositionRow> rows;
    switch (m_kind) {
        case Kind::Stock:
            // Cash and margin longs of one symbol share a row; shorts are added separately and
            // keep their own.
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
            // Only entries in status 'P' count as pending, and of each entry only its newest
            // version is looked at.
            if (e.status != 'P' || !e.versions) continue;
            if (const CTicketPtr t = e.versions->GetNewest()) {
                named.insert(t->GetSymbol());
                // The underlying is named as well, since a pending option order can lock the stock
                // it is written on through the covered-call sums.
                named.insert(t->GetUnderlying());
            }
        }
    auto optionShorts = m_kind == Kind::Stock ? engine.GetOptionShorts() : nullptr;
    std::unordered_set<std::string> covered;
    // Collects the second key of each short option, the same field the rows use as underlying, to
    // be compared with the stock's key.
    if (optionShorts)
        for (const CPosition& p : optionShorts->Snapshot()) covered.insert(p.secondKey);
    // With no short options the pointer is dropped, which skips the covered-call sums for all
    // rows.
    if (covered.empty()) optionShorts = nullptr;
    for (PositionRow& r : rows) {
        int locked = 0;
        if (orders && named.count(r.key) != 0) {
            if (m_kind == Kind::Stock && r.side == 'L') {
                // A stock long is locked by pending sells from either account type and by pending
                // covered calls on it.
                locked = orders->SumPendingCashSells(r.key, 0, 0) + orders->SumPendingCoveredCallsCash(r.key, 0) +
                         orders->SumPendingMarginSells(r.key, 0, 0) + orders->SumPendingCoveredCallsMargin(r.key, 0);
            } else if (m_kind == Kind::Stock) {
                // A short is closed by buying, so pending buys are what locks it.
                locked = orders->SumPendingBuys(r.key, 0, 0);
            } else if (m_kind == Kind::Option) {
                locked = r.side == 'L' ? orders->SumPendingSells(r.key, 1, 0) : orders->SumPendingBuys(r.key, 1, 0);
            } else {
                locked = r.side == 'L' ? orders->SumPendingCashSells(r.key, 3, 0) + orders->SumPendingMarginSells(r.key, 3, 0)
                                       : orders->SumPendingBuys(r.key, 3, 0);
            }
        }
        // Outside the pending-order branch on purpose: calls already sold lock the stock even when
        // no order names it.
        if (optionShorts && r.side == 'L' && covered.count(r.key) != 0)
            locked += optionShorts->SumCoveredCallsCash(r.key) + optionShorts->SumCoveredCallsMargin(r.key);
        // Keeps the locked part within the position: 300 held with sums of 500 gives 300 locked
        // and 0 available. The inner max matters for a negative quantity, because clamp is
        // undefined when its upper bound is below its lower one.
        r.locked = std::clamp(locked, 0, std::max(r.quantity, 0));
    }

    // 2. Existing rows by side and displayed symbol.
    int& real = m_list.m_realRows;
    // The count must not reach past the items the list still has, as the loop below reads each of
    // these rows.
    real = std::min(real, m_list.GetItemCount());
    std::unordered_map<std::string, int> existing;
    existing.reserve(static_cast<size_t>(real) * 2 + rows.size());
    char buf[128];
    char sideBuf[8];
    for (int i = 0; i < real; ++i) {
        m_list.GetItemText(i, 0, sideBuf, static_cast<int>(sizeof sideBuf));
        m_list.GetItemText(i, 1, buf, static_cast<int>(sizeof buf));
        // Column 0 gives the side and column 1 the displayed symbol, the same pair RowKey is built
        // from for the new rows.
        existing.emplace(RowKey(sideBuf[0], buf), i);
    }

    const bool option = m_kind == Kind::Option;
    // No item count equals -1, so the next RowsShowing has to index again. Without this, one row
    // removed and another added would leave both counts equal and the new symbol would not be
    // found.
    m_indexedItems = -1;   // rows come and go below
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
            // Inserting at the end of the real rows, ahead of the blank ones, leaves the item
            // numbers stored in existing valid.
            item = m_list.InsertItem(real, r.side == 'L' ? "L" : "S");
            if (item < 0) continue;
            ++real;
            // A later row with the same side and displayed symbol then updates this item instead
            // of adding another.
            existing.emplace(rowKey, item);
        }
        // Comes after the last use of rowKey, which is moved from here.
        present.insert(std::move(rowKey));

        // A long is valued at the bid and a short at the ask, the prices at which each could be
        // closed.
        const CPositionFigures fig = ComputePositionFigures(FigureKindOf(m_kind), r.side, r.quantity, r.cost,
                                                           r.side == 'L' ? r.bid : r.ask, r.tickValue, r.tickSize);

        m_list.SetItemText(item, 1, shown);
        m_list.SetItemText(item, 2, r.side == 'L' ? "Long" : "Short");
        // The available quantity: 300 held with 100 locked shows 200.
        m_list.SetItemText(item, 3, std::to_string(r.quantity - r.locked));
        m_list.SetItemText(item, 4, std::to_string(r.locked));
        m_list.SetItemText(item, 5, r.currency);
        m_list.SetItemText(item, 6, fig.cost);
        m_list.SetItemText(item, 7, Fixed(r.last, "%.4f"));
        m_list.SetItemText(item, 8, fig.pnl);
        m_list.SetItemText(item, 9, fig.percent);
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

// ---- quote-driven cells --------------------------------------------------------------------------

CPositionFigures ComputePositionFigures(PositionFigureKind kind, char side, double quantity, double cost,
                                        double price, double tickValue, double tickSize) {
    // The quantity is positive on both sides. A long of 100 that cost 1000 gains 200 at a price of
    // 12, and a short with the same figures loses 200.
    const double raw = side == 'L' ? quantity * price - cost : cost - quantity * price;
    double shown = raw;
    const char* format = "%.4f";
    switch (kind) {
        case PositionFigureKind::Stock: break;
        case PositionFigureKind::Option: shown = raw * 100.0; break;   // per contract of 100
        case PositionFigureKind::Futures:
            // Converts price points to money: with a tick size of 0.25 worth 5, a difference of 2
            // is 8 ticks and shows as 40.
            format = "%.7f";
            // -1 (not known) or 0 for either figure: the price difference as it is.
            if (tickValue > 0.0 && tickSize > 0.0) shown = raw * tickValue / tickSize;
            break;
    }
    CPositionFigures f;
    // Cost per unit, blank when the quantity is 0.
    f.cost = FormatQuotient(cost, quantity, format);
    f.pnl = Fixed(shown, format);
    // Uses the unscaled difference, because cost isn't scaled by contract or tick either: 200 on a
    // cost of 1000 is 20 percent.
    f.percent = FormatQuotient(raw * 100.0, cost, format);
    return f;
}

const std::vector<int>& CTradeMgrPositionPage::RowsShowing(const std::string& shown) {
    // The method returns a reference, so the "no rows" answer needs an object that outlives the
    // call.
    static const std::vector<int> kNone;
    const int items = m_list.GetItemCount();
    const int real = std::min(m_list.m_realRows, items);
    char buf[64];
    // Sorting moves rows without changing either count, so each indexed row's symbol is read again
    // before it is trusted.
    auto verified = [&](const std::vector<int>& rows) {
        for (int i : rows) {
            if (i >= real) return false;
            m_list.GetItemText(i, 1, buf, static_cast<int>(sizeof buf));
            if (shown != buf) return false;
        }
        return true;
    };
    if (items == m_indexedItems && real == m_indexedRealRows) {
        const auto it = m_rowsBySymbol.find(shown);
        // With matching counts a missing symbol is taken as not shown, without indexing again.
        // That holds because RefreshPositions, which adds the symbols, resets m_indexedItems.
        if (it == m_rowsBySymbol.end()) return kNone;
        if (verified(it->second)) return it->second;
    }
    // Rows were added, removed or sorted since: index them again.
    m_rowsBySymbol.clear();
    for (int i = 0; i < real; ++i) {
        m_list.GetItemText(i, 1, buf, static_cast<int>(sizeof buf));
        // Both a long and a short row can show one symbol, hence a list of items for each.
        if (buf[0] != '\0') m_rowsBySymbol[buf].push_back(i);
    }
    m_indexedItems = items;
    m_indexedRealRows = real;
    const auto it = m_rowsBySymbol.find(shown);
    return it == m_rowsBySymbol.end() ? kNone : it->second;
}

template <class F>
void CTradeMgrPositionPage::ForRowsOf(std::string_view key, F&& f) {
    // The callback may write cells but must not add or remove rows or call RowsShowing, because
    // the loop runs over the index's own vector.
    if (!m_list.IsWindow() || m_list.m_realRows <= 0 || key.empty()) return;
    for (int item : RowsShowing(DisplaySymbolOf(key))) f(item);
}

void CTradeMgrPositionPage::SetLastCell(std::string_view key, std::string_view lastText) {
    // The text goes in as received, while RefreshPositions writes the same cell with four
    // decimals.
    ForRowsOf(key, [&](int item) { m_list.SetItemText(item, 7, lastText); });
}

void CTradeMgrPositionPage::SetCurrencyCell(std::string_view key, std::string_view currency) {
    ForRowsOf(key, [&](int item) { m_list.SetItemText(item, 5, currency); });
}

void CTradeMgrPositionPage::UpdatePositionPnL(std::string_view key, std::string_view bidText,
                                              std::string_view askText) {
    const double bid = IntakeNumber(bidText);
    const double ask = IntakeNumber(askText);
    // Without a usable price on either side there is nothing to write. One price alone is enough
    // to go on.
    if ((bid == 0.0 && ask == 0.0) || g_TradeEngine == nullptr) return;
    CTradeEngine& e = *g_TradeEngine;
    ForRowsOf(key, [&](int item) {
        // Four bytes hold only the start of "Long" or "Short", and the first letter is all that is
        // needed.
        char side[4];
        m_list.GetItemText(item, 2, side, static_cast<int>(sizeof side));
        const bool isLong = side[0] == 'L';
        const bool isShort = side[0] == 'S';
        // The row's own side decides: a long with only an ask keeps its old figures, yet its Ask
        // cell is still updated below.
        if ((isLong && bid != 0.0) || (isShort && ask != 0.0)) {
            // Each figure is one locked read of its list; nothing is held across them.
            double q = 0.0, cost = 0.0, tickValue = -1.0, tickSize = -1.0;
            auto add = [&](const std::shared_ptr<CPositionList>& l) {
                // A missing list adds nothing, so the other account type still counts.
                if (!l) return;
                const double n = l->GetQuantity(key);
                q += n;
                // Summed as quantity times average price, as in AddMergedLongs, so a quote and a
                // refresh arrive at the same Cost.
                cost += n * l->GetAveragePrice(key);
            };
            switch (m_kind) {
                case Kind::Stock:
                    if (isLong) {
                        add(e.GetStockCashLongs());
                        add(e.GetStockMarginLongs());
                    } else {
                        add(e.GetStockShorts());
                    }
                    break;
                case Kind::Option:
                    if (isLong) {
                        add(e.GetOptionCashLongs());
                        add(e.GetOptionMarginLongs());
                    } else {
                        add(e.GetOptionShorts());
                    }
                    break;
                case Kind::Futures: {
                    const auto l = isLong ? e.GetFuturesLongs() : e.GetFuturesShorts();
                    add(l);
                    if (l) {
                        // The tick figures come from the list that supplied the quantity. If it is
                        // missing they stay at -1 and the price difference isn't scaled.
                        tickValue = l->GetTickValue(key);
                        tickSize = l->GetTickSize(key);
                    }
                    break;
                }
            }
            const CPositionFigures fig = ComputePositionFigures(FigureKindOf(m_kind), isLong ? 'L' : 'S', q, cost,
                                                               isLong ? bid : ask, tickValue, tickSize);
            // Only the figures that depend on price are rewritten; the available and locked
            // quantities change in RefreshPositions alone.
            m_list.SetItemText(item, 6, fig.cost);
            m_list.SetItemText(item, 8, fig.pnl);
            m_list.SetItemText(item, 9, fig.percent);
        }
        // Written on rows of either side, as the original text; an absent price leaves the
        // previous cell in place.
        if (bid != 0.0) m_list.SetItemText(item, 10, bidText);
        if (ask != 0.0) m_list.SetItemText(item, 11, askText);
    });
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
    // Rejects blank rows and also -1, which GetNextItem returns when nothing is selected.
    if (item < 0 || item >= m_list.m_realRows) return {};
    char buf[51];
    const int n = m_list.GetItemText(item, 1, buf, static_cast<int>(sizeof buf));
    if (n <= 0) return {};
    // The cell holds the displayed form, so it is turned back into a key: "DE:BAY" becomes
    // "DEBAY".
    return SymbolKeyOfDisplay(std::string_view(buf, static_cast<size_t>(n)));
}

bool CTradeMgrPage2::BroadcastRow(int item) {
    const std::string key = RowSymbolKey(item);
    // An empty key means a blank row or no selection, and without a link owner there is no window
    // to broadcast for.
    if (key.empty() || m_linkOwner == nullptr) return false;
    BroadcastLinkSymbol(m_linkOwner, key.c_str(), 0);
    return true;
}

void CTradeMgrPage2::OnDblClick(pf::NMHDR*, pf::LRESULT* result) {
    // Takes the first selected row rather than the position in the notification; with no selection
    // nothing is sent.
    BroadcastRow(m_list.GetNextItem(-1, pf::LVNI_SELECTED));
    *result = 0;
}

void CTradeMgrPage2::OnBeginDrag(pf::NMHDR*, pf::LRESULT* result) {
    *result = 0;
    const std::string key = RowSymbolKey(m_list.GetNextItem(-1, pf::LVNI_SELECTED));
    // The checks match BroadcastRow, so a blank row cannot start a drag.
    if (key.empty() || m_linkOwner == nullptr) return;
    StartSymbolDrag(m_linkOwner, key.c_str(), "TradeManager", 0);
}
