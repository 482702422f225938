#pragma once
// CTradeMngAutoOpenOrder: row 3 of the trade manager's four-row frame: the orders the client
// itself holds and sends when their moment comes: the hidden remainders of reserve orders
// (RESERVE), the trigger orders it watches (TRAIL) and the price alerts that carry an order
// (ALERT). The view's drain rebuilds the rows or changes single rows as the trade engine
// reports; the two buttons cancel the selected row or every automatic order.
//
// The engine's lists are read through their locked operations or as copies; a cancel of a
// posted reserve slice adds a new version (status 'A') to the working order and leaves by
// PostOrder, so it is logged and every trade manager sees its row. An alert is cancelled by
// the engine's CancelPriceAlerts, as the alert setup window cancels one: the server deletes
// it, and every window that lists it loses its row. Both cancels ask the order gate first;
// what cannot be cancelled at the server (refused, or its request not queued) keeps its row
// and its place in the engine, and the trader is told why.
//
// Threading: user-interface thread only.
#include <string>
#include <string_view>

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/doc/View.h"
#include "trademgr/OrderListCtrl.h"
#include "trading/PostOrder.h"

class COrderTicket;
class CPriceAlert;
class CTradeManagerDoc;

class CTradeMngAutoOpenOrder : public pf::FormView {
public:
    static constexpr int kRow = 3;
    static constexpr int kColumnCount = 13;
    static constexpr int kTradeIdColumn = 12;

    CTradeMngAutoOpenOrder();
    ~CTradeMngAutoOpenOrder() override;

    void OnInitialUpdate() override;
    void DoDataExchange(pf::DataExchange* dx) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    bool IsInitialised() const { return m_bInitialised != 0; }

    // ---- row operations of the drain (each does nothing before the list exists) ----
    // Internal types 0x09 and 0x14: every row again from the engine's lists.
    void FillAutoOrderList();
    // 0x15: the first row with the old Trade ID takes the new one.
    void SetAutoOrderTradeId(std::string_view oldId, std::string_view newId);
    // 0x16: the first row with the Trade ID goes.
    void RemoveAutoOrder(std::string_view id);
    // 0x17: a displayed slice was filled and the next posted: Reserve Qty less Display Qty,
    // the new slice's ID; the row goes when nothing stays hidden.
    void ReduceReserveOrder(std::string_view oldId, std::string_view newId);
    // 0x18: a trigger order's price moved.
    void SetAutoOrderPrice(std::string_view id, std::string_view price);
    // 0x1C: an alert with an attached order was set (the whole SOH..ETX message); a message of
    // another layout adds nothing.
    void AddAutoOrder(std::string_view message);
    // The server lock came on: the rows go (the view empties the engine's lists).
    void ClearRows();
    // The server lock: the two cancel buttons off while it holds.
    void EnableCancelButtons(bool enable);

    // ---- commands ----
    void OnCancelAll();        // 1243
    void OnCancelSelected();   // 1244

    COrderListCtrl& GetList() { return m_list; }
    int RowCount() const;
    // Column texts of a row (tests and the commands).
    std::string RowText(int row, int column) const;

    // The mapping of the document's 13 stored values onto columns 1 to 12: the sixth value is
    // a width the auto-order list does not show; columns 6 to 12 take values 7 to 13.
    static int DocValueOfColumn(int column) { return column <= 5 ? column : column + 1; }

private:
    pf::LRESULT OnColumnWidths(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnColumnOrder(pf::WPARAM wParam, pf::LPARAM lParam);
    void ApplyColumnWidths();
    void ApplyColumnOrder();
    void Layout(int cx, int cy);
    CTradeManagerDoc* TradeManagerDoc() const;
    int FindRow(std::string_view id) const;
    void AppendTicketRow(const char* indicator, const COrderTicket& ticket, std::string_view tradeId);
    void AppendAlertRow(const CPriceAlert& alert, char accountType);
    // Cancels the posted order of a reserve row (status 'A' version, PostOrder); Sent when no
    // working order has the ID (nothing is out).
    PostOutcome CancelWorkingOrder(std::string_view tradeId);
    // A reserve: no further slice, and the slice out now cancelled; the reserve stays when the
    // cancel did not go.
    PostOutcome CancelReserve(std::string_view tradeId);
    // The order gate, asked before anything changes; true after the box that says why.
    bool RefusedByGate() const;
    void SayNotSent(const PostOutcome& out) const;

    pf::Static m_caption;                 // 1246
    COrderListCtrl m_list;                // 1315
    pf::Button m_cancelSelected;          // 1244
    pf::Button m_cancelAll;               // 1243
    int m_bInitialised = 0;

    PF_DECLARE_MESSAGE_MAP()
};

// The level-I quotes of a symbol whose last automatic order or alert went: the unsubscribe,
// unless a window, a chart, a price alert, another automatic order or the DDE server still
// uses it. Returns true when it was sent.
bool UnsubscribeAutoOrderSymbol(std::string_view symbol);
