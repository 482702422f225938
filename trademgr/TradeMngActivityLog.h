#pragma once
// CTradeMngActivityLog: row 2 of the trade manager's four-row frame, the activity log: one row
// per order event of the day, keyed by its Trade ID. At its first update it lists the finished
// orders of the trade engine; afterwards the view's drain adds the engine's activity lines
// (0x07 updates or inserts at the top, 0x1B appends) and empties it on an account switch.
// Column widths, the column order and the pane's size live in the trade manager's document.
//
// Unlike the pages' lists this one shows its header, so the widths, orders and sorts it keeps
// can be made by the user.
//
// Threading: user-interface thread only. The engine's order list is read as a copy.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/doc/View.h"
#include "trademgr/OrderListCtrl.h"
#include "trading/WindowMessages.h"

class COrderTicket;
class CTradeManagerDoc;
namespace pf {
class SplitterWnd;
}

// The parsed activity line of internal types 0x07 and 0x1B.
using CTradeActivityRow = COrderRow;

class CTradeMngActivityLog : public pf::View {
public:
    static constexpr int kRow = 2;
    static constexpr int kCaptionId = 1247;
    static constexpr int kListId = 1316;
    static constexpr int kColumnCount = 18;
    static constexpr int kTradeIdColumn = 17;
    static constexpr int kCaptionHeight = 20;

    CTradeMngActivityLog() = default;

    // The pane of row 2 of the trade manager's splitter, or null.
    static CTradeMngActivityLog* FromSplitter(pf::SplitterWnd* splitter);
    // "Refrence", "Status", ... "Trade ID"; "" outside 0 to 17.
    static const char* ColumnTitle(int column);
    // The column-0 colour code of an activity line ("1" to "5" or "").
    static std::string ColourCode(const CTradeActivityRow& row);

    // ---- the drain's operations (no-ops until the list exists) ----
    // 0x07: rewrites the row with the same Trade ID, else inserts one at the top.
    void AddActivityRow(const CTradeActivityRow& row);
    // 0x1B: appends a row without looking for the Trade ID.
    void AppendActivityRow(const CTradeActivityRow& row);
    // Lists the engine's finished orders anew (newest ticket of each entry in state 'D' with
    // nothing left unfilled, bullet buys and unlisted orders left out).
    void FillFromWorkingOrders();
    // 0x1D: every row goes.
    void ClearRows();

    // ---- reading the rows (exports, tests) ----
    int RowCount() const;
    std::string CellText(int item, int column) const;
    // The 18 cells of `item`, column 0 first.
    std::vector<std::string> RowTexts(int item) const;
    COrderListCtrl& List() { return m_list; }
    const COrderListCtrl& List() const { return m_list; }

    // ---- layout kept in the document ----
    void ApplyColumnWidths();
    void ApplyColumnOrder();
    pf::LRESULT OnColumnWidths(pf::WPARAM = 0, pf::LPARAM = 0);
    pf::LRESULT OnColumnOrder(pf::WPARAM = 0, pf::LPARAM = 0);
    // Header click: sorts by the column, ascending first, then descending, alternating.
    pf::LRESULT OnSortColumn(pf::WPARAM column, pf::LPARAM = 0);
    // The column last sorted, bit 7 set when descending; -1 before any sort.
    int SortState() const { return m_sortState; }

    void OnInitialUpdate() override;
    void OnDraw(pf::DC* dc) override;
    bool IsInitialised() const { return m_bInitialised; }

protected:
    void OnSize(pf::UINT type, int cx, int cy) override;
    PF_DECLARE_MESSAGE_MAP()

private:
    CTradeManagerDoc* Doc() const;
    void WriteRow(int item, const CTradeActivityRow& row);
    void AddTicketRow(const COrderTicket& t);
    void LayOut(int cx, int cy);

    pf::Static m_caption;
    COrderListCtrl m_list;
    int m_sortState = -1;
    bool m_bInitialised = false;
};
