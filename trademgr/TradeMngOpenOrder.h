#pragma once
// CTradeMngOpenOrder: row 1 of the trade manager's four-row frame: the account's working orders,
// one row per order (hidden status letter, fill description, order ID as the key), with
// "全てキャンセル" and "選択してキャンセル" and a double click that starts the cancel-replace.
// The pane takes no server messages of its own: the trade manager's drain keeps the rows
// current through the row operations below; the cancel commands change no row (the server's
// confirmations come back through the drain).
//
// Threading: user-interface thread only. FillOrderList and the cancels read the trade
// engine's working orders through its locked copies and never change a ticket in place.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "res/ids/OpenOrders.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trademgr/OrderListCtrl.h"

class CTicketList;

class CTradeMngOpenOrder : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRow = 1;
    // Room for the key read back from column 2 (35 characters and the terminator).
    static constexpr int kOrderIdRoom = 36;

    CTradeMngOpenOrder();
    ~CTradeMngOpenOrder() override;

    // '4', 'J', 'L', 'O', 'T', 'X': a row never shows an order in one of these.
    static bool IsFinishedStatus(char status);

    // ---- row operations (the drain) ----
    // Live order event: updates the order's row, deletes it (keep 0 or a finished status), or
    // inserts a new row at the top (keep != 0 and not finished).
    void UpdateOrderRow(std::string_view text, std::string_view orderId, char status, int keep);
    // The same for one order of the server's order list; a new row goes to the bottom.
    void AppendOrderRow(std::string_view text, std::string_view orderId, char status, int keep);
    // The server's order ID replaces the local one. Not listed: a row at the top, unless the
    // status is finished (then nothing).
    void ReplaceOrderRow(std::string_view text, std::string_view newId, std::string_view oldId, char status);
    void ClearOrders();
    // Rebuilds the rows from the trade engine's working orders.
    void FillOrderList();

    // ---- commands ----
    // Server lock: the trade manager disables the two cancel buttons while the lock is on.
    void EnableCancelButtons(bool enable);
    // What one cancel came to.
    enum class CancelOutcome { Sent, Skipped, TooSoon, Declined, NotSent, Locked };
    // Cancels every listed order (command 1243). An order that SNET does not let go yet, or
    // whose cancel could not be queued, is skipped; one box at the end names those that stay
    // working.
    void OnCancelAll();
    // Cancels the first selected order (command 1244).
    void OnCancelSelected();
    // Double click: the cancel-replace of the first selected order.
    void ChangeSelectedOrder();
    // The last command's outcomes, one per order it reached (tests).
    const std::vector<CancelOutcome>& LastOutcomes() const { return m_lastOutcomes; }
    // The order ID of the top row ("" when the list is empty): the cancel-replace hotkey's order.
    std::string TopOrderId() const;

    // ---- reading back (tests, the commands) ----
    COrderListCtrl& List() { return m_listOrders; }
    int GetRowCount() const;
    std::string GetRowOrderId(int row) const;
    std::string GetRowText(int row) const;
    char GetRowStatus(int row) const;
    bool IsInitialised() const { return m_bInitialised != 0; }

    // Public for tests that build the pane without a frame.
    void OnInitialUpdate() override;

protected:
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnDraw(pf::DC* dc) override;
    void OnListDblClk(pf::NMHDR* hdr, pf::LRESULT* result);

private:
    int FindRow(std::string_view orderId) const;
    void SetRow(int row, std::string_view text, std::string_view orderId, char status);
    void InsertRow(int at, std::string_view text, std::string_view orderId, char status);
    void UpsertRow(std::string_view text, std::string_view orderId, char status, int keep, bool atTop);
    void LayOut(int cx, int cy);
    bool RefusedByLock();
    // One order's cancel; `stays` gets the description of an order left working, `why` why its
    // cancel did not go.
    CancelOutcome CancelOrder(std::string_view orderId, std::string* stays, std::string* why);

    pf::Button m_btnCancelAll;
    pf::Static m_stCaption;
    COrderListCtrl m_listOrders;
    pf::Button m_btnCancelSelected;
    int m_bInitialised = 0;
    std::vector<CancelOutcome> m_lastOutcomes;
};
