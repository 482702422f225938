/*
 * Shows the account's working orders as list rows and carries out the cancel and change commands
 * on them. The list control is the only store of the rows: column 0 holds the status letter,
 * column 1 the text and column 2 the order ID, by which FindRow ties an event to its row.
 * OnInitialUpdate creates the columns before anything fills them, and the row operations then keep
 * them current. The commands take just the ID from a row and look the order up again in the trade
 * engine, so they act on its newest version and not on the row's text.
 */
#include "trademgr/TradeMngOpenOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ordertools/OrderChangeDlg.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMngPaneCommon.h"
#include "trading/CancelReplace.h"
#include "trading/OrderList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

constexpr int kBandHeight = 20;

// Seconds since 1970 of a local date and time (no zone: both sides of a difference are local).
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Counting whole days keeps differences right across midnight: 23:59:58 is second 86398 of its
    // day and 00:00:03 on the next is 86400 + 3, which gives 5 seconds.
    return pf::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Reads `count` digits as a number, "07" as 7; -1 marks a character that is no digit. The caller
// makes sure the text reaches that far.
int Digits(const char* s, int at, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "%m-%d-%Y %H:%M:%S" read by position; none when a field is not digits.
std::optional<int64_t> SendTimeSeconds(const char* text) {
    // Nineteen characters is the full pattern, and this check comes first because Digits reads at
    // fixed places without looking for the terminator. Later text is ignored, and the separators
    // are not compared.
    if (std::strlen(text) < 19) return std::nullopt;
    const int month = Digits(text, 0, 2), day = Digits(text, 3, 2), year = Digits(text, 6, 4);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // A -1 from Digits fails one of these tests whichever field it came from, so no half-read time
    // gets through.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    return LocalSeconds(year, month, day, hour, minute, second);
}

int64_t NowSeconds() {
    const pf::LocalDateTime t = pf::GetLocalTime();
    return LocalSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// SNET keeps a new order from a cancel for its first seconds unless an ECN holds it.
bool TooYoungForSnet(const CTicketList& versions) {
    // The age is taken from the oldest version, so a later version of the same order does not
    // start the count again.
    const CTicketPtr oldest = versions.GetOldest();
    if (!oldest || std::strcmp(oldest->GetRoute(), "SNET") != 0 || IsEcnCode(oldest->GetMMID()) ||
        oldest->GetSendTime()[0] == '\0')
        return false;
    const std::optional<int64_t> sent = SendTimeSeconds(oldest->GetSendTime());
    // Sent at 09:30:00, an order is too young at 09:30:05 (5 < 6) and free at 09:30:06. An
    // unreadable time gives false, so the cancel is let through.
    return sent && NowSeconds() - *sent < 6;
}

std::string Description(const COrderTicket& ticket) {
    COrderTicket copy(ticket);
    return copy.FormatDescription();
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CTradeMngOpenOrder, CFormViewUpdateWnd)
    ON_BN_CLICKED(IDC_TMOO_CANCEL_ALL, OnCancelAll)
    ON_BN_CLICKED(IDC_TMOO_CANCEL_SELECTED, OnCancelSelected)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_TMOO_LIST, OnListDblClk)
PF_END_MESSAGE_MAP()

CTradeMngOpenOrder::CTradeMngOpenOrder() : CFormViewUpdateWnd(IDD_OPEN_ORDERS_FORM) {}

CTradeMngOpenOrder::~CTradeMngOpenOrder() = default;

bool CTradeMngOpenOrder::IsFinishedStatus(char status) {
    return status == '4' || status == 'J' || status == 'L' || status == 'O' || status == 'T' || status == 'X';
}

std::unique_ptr<pf::Wnd> CTradeMngOpenOrder::CreateFormControl(const pf::ControlTemplate& item,
                                                               const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    pf::Wnd* member = nullptr;
    switch (item.id) {
        case IDC_TMOO_CANCEL_ALL: member = &m_btnCancelAll; break;
        case IDC_TMOO_CAPTION: member = &m_stCaption; break;
        case IDC_TMOO_LIST: member = &m_listOrders; break;
        case IDC_TMOO_CANCEL_SELECTED: member = &m_btnCancelSelected; break;
        default: break;
    }
    // Also taken when the base made nothing: the member then stays without a window, which is why
    // the other methods test GetSafeHwnd first.
    if (!made || member == nullptr) return made;
    // The member takes the template control's place; the form keeps no second copy.
    member->ReplaceWindow(made.get());
    // Leaves the caller nothing to own; the template control held by `made` is destroyed on
    // return.
    return nullptr;
}

void CTradeMngOpenOrder::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    // Runs while m_bInitialised is still 0: if the splitter's new layout sends OnSize here, that
    // returns early and does not write a passing size over the stored height.
    ApplyStoredRowHeight(*this, kRow);
    m_bInitialised = 1;
    const pf::RECT rc = GetClientRect();
    const int cx = rc.right - rc.left;
    if (m_listOrders.GetSafeHwnd() != pf::HWND{}) {
        m_listOrders.SetExtendedStyle(m_listOrders.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT);
        // The row code goes by column index and not by title: 0 is the status letter, hidden by
        // its zero width, 1 the text, 2 the order ID. LayOut replaces these widths at once.
        m_listOrders.InsertColumn(0, "refrence", pf::LVCFMT_LEFT, 0);
        m_listOrders.InsertColumn(1, "msg", pf::LVCFMT_LEFT, 360);
        m_listOrders.InsertColumn(2, "tradeid", pf::LVCFMT_LEFT, 120);
    }
    LayOut(cx, rc.bottom - rc.top);
    // A lock already on when the window opens: the drain only hears of the next change.
    EnableCancelButtons(g_ServerLock.load() == 0);
    FillOrderList();
    Invalidate();
}

void CTradeMngOpenOrder::LayOut(int cx, int cy) {
    // The caption needs about 100 pixels at the form's font; the buttons sit right of it.
    if (m_stCaption.GetSafeHwnd() != pf::HWND{}) m_stCaption.MoveWindow(0, 0, 106, kBandHeight);
    if (m_btnCancelAll.GetSafeHwnd() != pf::HWND{}) m_btnCancelAll.MoveWindow(110, 0, 110, kBandHeight);
    if (m_btnCancelSelected.GetSafeHwnd() != pf::HWND{}) m_btnCancelSelected.MoveWindow(230, 0, 150, kBandHeight);
    if (m_listOrders.GetSafeHwnd() == pf::HWND{}) return;
    m_listOrders.MoveWindow(0, kBandHeight, std::max(cx, 0), std::max(cy - kBandHeight, 0));
    m_listOrders.SetColumnWidth(0, 0);
    // The text gets about three quarters and the ID one quarter of the width, less 20 pixels: at
    // cx 420 that is 300 and 100, with 20 left over.
    m_listOrders.SetColumnWidth(1, (3 * cx - 60) / 4);
    m_listOrders.SetColumnWidth(2, (cx - 20) / 4);
}

void CTradeMngOpenOrder::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive before OnInitialUpdate are neither stored nor laid out.
    if (m_bInitialised == 0) return;
    if (auto* doc = dynamic_cast<CTradeManagerDoc*>(GetDocument())) doc->Settings().SetRowSize(kRow, cx, cy);
    LayOut(cx, cy);
}

void CTradeMngOpenOrder::OnDraw(pf::DC* dc) {
    if (dc == nullptr) return;
    dc->FillSolidRect(GetClientRect(), pf::GetSysColor(pf::COLOR_BTNFACE));
}

// ---------------------------------------------------------------- rows

int CTradeMngOpenOrder::GetRowCount() const {
    return m_listOrders.GetSafeHwnd() != pf::HWND{} ? m_listOrders.GetItemCount() : 0;
}

std::string CTradeMngOpenOrder::GetRowOrderId(int row) const {
    char buf[kOrderIdRoom];
    const int n = m_listOrders.GetItemText(row, 2, buf, kOrderIdRoom);
    return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

std::string CTradeMngOpenOrder::GetRowText(int row) const { return m_listOrders.GetItemText(row, 1); }

char CTradeMngOpenOrder::GetRowStatus(int row) const {
    const std::string s = m_listOrders.GetItemText(row, 0);
    return s.empty() ? '\0' : s[0];
}

std::string CTradeMngOpenOrder::TopOrderId() const { return GetRowCount() > 0 ? GetRowOrderId(0) : std::string(); }

int CTradeMngOpenOrder::FindRow(std::string_view orderId) const {
    // Keys are compared as read back (35 characters at most), exactly.
    const std::string_view key = orderId.substr(0, kOrderIdRoom - 1);
    const int count = GetRowCount();
    for (int i = 0; i < count; ++i)
        if (GetRowOrderId(i) == key) return i;
    return -1;
}

void CTradeMngOpenOrder::SetRow(int row, std::string_view text, std::string_view orderId, char status) {
    m_listOrders.SetItemText(row, 0, std::string(1, status));
    m_listOrders.SetItemText(row, 1, text);
    // An empty ID means keep the key: UpsertRow passes none because it found the row by it.
    if (!orderId.empty()) m_listOrders.SetItemText(row, 2, orderId);
}

void CTradeMngOpenOrder::InsertRow(int at, std::string_view text, std::string_view orderId, char status) {
    // The control answers with the index it used, so the other columns are written there and not
    // at `at`; a negative index means no row was made.
    const int row = m_listOrders.InsertItem(at, std::string(1, status));
    if (row < 0) return;
    m_listOrders.SetItemText(row, 1, text);
    m_listOrders.SetItemText(row, 2, orderId);
}

void CTradeMngOpenOrder::UpsertRow(std::string_view text, std::string_view orderId, char status, int keep,
                                   bool atTop) {
    if (m_listOrders.GetSafeHwnd() == pf::HWND{}) return;
    // Status 'X' with keep 1 is not listed, so an existing row is deleted and an unknown order is
    // ignored. A listed order that has a row keeps its place; atTop matters only for a new one.
    const bool listed = keep != 0 && !IsFinishedStatus(status);
    const int row = FindRow(orderId);
    if (row >= 0) {
        if (listed)
            SetRow(row, text, {}, status);
        else
            m_listOrders.DeleteItem(row);
        return;
    }
    if (listed) InsertRow(atTop ? 0 : GetRowCount(), text, orderId, status);
}

void CTradeMngOpenOrder::UpdateOrderRow(std::string_view text, std::string_view orderId, char status, int keep) {
    // Row 0 is the one TopOrderId returns, so the latest new order becomes the hotkey's order.
    UpsertRow(text, orderId, status, keep, true);
}

void CTradeMngOpenOrder::AppendOrderRow(std::string_view text, std::string_view orderId, char status, int keep) {
    UpsertRow(text, orderId, status, keep, false);
}

void CTradeMngOpenOrder::ReplaceOrderRow(std::string_view text, std::string_view newId, std::string_view oldId,
                                         char status) {
    if (m_listOrders.GetSafeHwnd() == pf::HWND{}) return;
    // The row still carries the local ID at this point. SetRow writes the new one into column 2,
    // and from then on events under the server's ID find the row.
    const int row = FindRow(oldId);
    if (row >= 0) {
        SetRow(row, text, newId, status);
        return;
    }
    // An order that ended before its ID came back is not shown as working.
    if (!IsFinishedStatus(status)) InsertRow(0, text, newId, status);
}

void CTradeMngOpenOrder::ClearOrders() {
    if (m_listOrders.GetSafeHwnd() != pf::HWND{}) m_listOrders.DeleteAllItems();
}

void CTradeMngOpenOrder::FillOrderList() {
    // Cleared before the checks, so a missing engine or order list leaves an empty pane and not
    // old rows.
    ClearOrders();
    if (m_listOrders.GetSafeHwnd() == pf::HWND{} || g_TradeEngine == nullptr) return;
    const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
    if (!orders) return;
    for (const COrderEntryInfo& entry : orders->Entries()) {
        if (!entry.versions || entry.status == 'D') continue;
        const CTicketPtr newest = entry.versions->GetNewest();
        if (!newest) continue;
        // Both letters must match: kind 'B' with side 'S' is still listed.
        if (newest->GetOrderKind() == 'B' && newest->GetSide() == 'B') continue;
        if (newest->GetListed() == 0 || newest->GetUnfilledQty() == 0) continue;
        COrderTicket copy(*newest);
        InsertRow(GetRowCount(), copy.FormatFillDescription(), copy.GetOrderId(), copy.GetStatus());
    }
}

// ---------------------------------------------------------------- commands

void CTradeMngOpenOrder::EnableCancelButtons(bool enable) {
    if (m_btnCancelAll.GetSafeHwnd() != pf::HWND{}) m_btnCancelAll.EnableWindow(enable);
    if (m_btnCancelSelected.GetSafeHwnd() != pf::HWND{}) m_btnCancelSelected.EnableWindow(enable);
}

bool CTradeMngOpenOrder::RefusedByLock() {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    pf::MessageBox(this, OrderGateText(why), g_AppTitle, pf::MB_OK | pf::MB_ICONERROR);
    m_lastOutcomes.push_back(CancelOutcome::Locked);
    return true;
}

CTradeMngOpenOrder::CancelOutcome CTradeMngOpenOrder::CancelOrder(std::string_view orderId, std::string* stays,
                                                                std::string* why) {
    const std::shared_ptr<COrderList> orders = g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr;
    const std::shared_ptr<CTicketList> versions = orders ? orders->FindEntry(orderId) : nullptr;
    // The order may have left the engine's list since its row was read; there is nothing to cancel
    // then, and no message is shown.
    if (!versions) return CancelOutcome::Skipped;
    const CTicketPtr newest = versions->GetNewest();
    if (!newest) return CancelOutcome::Skipped;
    if (TooYoungForSnet(*versions)) {
        *stays = Description(*newest);
        return CancelOutcome::TooSoon;
    }
    // 'A' is the status given to the cancel version below, so a second command does not send
    // another cancel for the same order.
    if (newest->GetStatus() == 'A' || newest->GetStatus() == 'G') return CancelOutcome::Skipped;

    COrderTicket cancel(*newest);
    cancel.SetStatus('A');
    if (g_ConfirmOrders.load() != 0) {
        const std::string text = OrderConfirmText(Description(cancel));
        if (pf::MessageBox(this, text, g_AppTitle, pf::MB_YESNO | pf::MB_ICONERROR) != pf::IDYES)
            return CancelOutcome::Declined;
    }
    // The cancel version is kept only for a cancel that left: one the queue refused would
    // otherwise mark the order as cancelling for good.
    PostOutcome out;
    // The lambda posts the cancel and keeps the full outcome in `out`, because
    // PostWithCancelVersion is only told whether it was sent, while NotSentText needs the reason.
    if (!PostWithCancelVersion(*versions, cancel, [&] { return (out = PostOrder(cancel)).Sent(); })) {
        *stays = Description(*newest);
        *why = NotSentText(out);
        return CancelOutcome::NotSent;
    }
    return CancelOutcome::Sent;
}

void CTradeMngOpenOrder::OnCancelAll() {
    m_lastOutcomes.clear();
    if (RefusedByLock()) return;
    std::vector<std::string> ids;
    const int count = GetRowCount();
    ids.reserve(static_cast<size_t>(count));
    // The IDs are collected first: a confirmation box lets messages through, so the drain may add
    // or delete rows between two cancels. Row numbers would then point to other orders; IDs do
    // not.
    for (int i = 0; i < count; ++i) ids.push_back(GetRowOrderId(i));

    // `why` is shared by the whole loop and written only on NotSent, so the box shows the reason
    // of the last refusal beneath all the orders not sent.
    std::string tooSoon, notSent, why;
    for (const std::string& id : ids) {
        std::string stays;
        const CancelOutcome outcome = CancelOrder(id, &stays, &why);
        m_lastOutcomes.push_back(outcome);
        if (outcome == CancelOutcome::TooSoon) tooSoon += "\r\n" + stays;
        if (outcome == CancelOutcome::NotSent) notSent += "\r\n" + stays;
    }
    // One box for the whole command, naming every order that stays working.
    std::string text;
    if (!tooSoon.empty()) text = pf::LoadString(IDS_CANCEL_TOO_SOON) + "\r\n" + tooSoon;
    if (!notSent.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + pf::LoadString(IDS_TMOO_CANCEL_NOT_SENT) + "\r\n" + notSent + "\r\n\r\n" + why;
    if (!text.empty()) pf::MessageBox(this, text, g_AppTitle, pf::MB_OK | pf::MB_ICONERROR);
}

void CTradeMngOpenOrder::OnCancelSelected() {
    m_lastOutcomes.clear();
    const int row = GetRowCount() > 0 ? m_listOrders.GetNextItem(-1, pf::LVNI_SELECTED) : -1;
    if (row < 0) return;
    // Asked only once a row is selected, so a click without a selection shows no box and leaves no
    // outcome.
    if (RefusedByLock()) return;
    std::string stays, why;
    const CancelOutcome outcome = CancelOrder(GetRowOrderId(row), &stays, &why);
    m_lastOutcomes.push_back(outcome);
    if (outcome == CancelOutcome::TooSoon)
        pf::MessageBox(this, pf::LoadString(IDS_CANCEL_TOO_SOON) + "\r\n\r\n" + stays, g_AppTitle,
                       pf::MB_OK | pf::MB_ICONERROR);
    else if (outcome == CancelOutcome::NotSent)
        pf::MessageBox(this, pf::LoadString(IDS_TMOO_CANCEL_NOT_SENT) + "\r\n\r\n" + stays + "\r\n\r\n" + why, g_AppTitle,
                       pf::MB_OK | pf::MB_ICONERROR);
}

void CTradeMngOpenOrder::ChangeSelectedOrder() {
    const int row = GetRowCount() > 0 ? m_listOrders.GetNextItem(-1, pf::LVNI_SELECTED) : -1;
    if (row < 0) return;
    const std::string orderId = GetRowOrderId(row);
    COrderChangeDlg dialog(GetParent());
    CTradeManager* view = nullptr;
    // The top left pane of the same splitter is the trade manager, whose window goes to
    // CancelReplaceOrder; a pane built without that frame passes a null handle.
    if (auto* splitter = dynamic_cast<pf::SplitterWnd*>(GetParent()))
        view = dynamic_cast<CTradeManager*>(splitter->GetPane(0, 0));
    CancelReplaceOrder(view != nullptr ? view->GetSafeHwnd() : pf::HWND{}, dialog, orderId);
}

void CTradeMngOpenOrder::OnListDblClk(pf::NMHDR*, pf::LRESULT* result) {
    ChangeSelectedOrder();
    if (result != nullptr) *result = 0;
}
