// The specific alert commands of the alert setup window: add, edit, delete and delete all.
// Each keeps three things in step: the trade engine's price alerts, the main server (told of
// every change) and the Level I subscriptions of the alert symbols; alerts that carry an order
// are also shown in, or removed from, the trade managers' automatic-order pane.
//
// The engine's list is reached only through its locked accessors. The dialogs run modal loops,
// during which the dispatcher may fire an alert and take it out of the list, so edit finds its
// alert again by name when the user is done and writes and sends nothing when it is gone.
// A price alert is priced only from a quote of its own symbol that has come. Delete and delete
// all cancel through the engine (CancelPriceAlerts), the same road as the trade manager's. Every
// command asks the order gate before its dialog, and its set or delete passes the gate again
// as it leaves (PostGatedRequest): one that cannot go changes nothing here and says why.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "alerts/AlertNameDlg.h"
#include "alerts/AlertSetupView.h"
#include "alerts/PriceAlertDlg.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AccountRecord.h"
#include "trading/AlertRecords.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

// The setup window as the dialog's owner: it subscribes the symbol and keeps its quote.
class CSetupViewDlgOwner final : public ISpecificAlertOwner {
public:
    explicit CSetupViewDlgOwner(CAlertSetupView& view) : view_(view) {}
    CFormViewUpdateWnd* QuoteWindow() override { return &view_; }
    void SetAlertKey(std::string_view key) override { view_.SetAlertKey(key); }
    double QuotePrice(int priceKind) const override {
        const AlertSetupQuote& q = view_.Quote();
        if (!q.received) return 0.0;
        switch (priceKind) {
            case kAlertLastTrade: return q.last;
            case kAlertBid: return q.bid;
            case kAlertAsk: return q.ask;
            default: return 0.0;
        }
    }

private:
    CAlertSetupView& view_;
};

// The account kind of automatic orders: 'D', 'P' and 'S' count as margin.
char AccountKind() {
    const char type = g_TradeEngine->GetAccount()->GetAccountType();
    return (type == 'D' || type == 'P' || type == 'S') ? 'M' : type;
}

void SendMain(const std::optional<std::string>& frame) {
    if (frame) SendFrameToServer(*frame, kTargetMain);
}

void Subscribe(const std::string& key) {
    if (!key.empty()) SendMain(ComposeFrame("A,1,1,", {key}));
}

// The window's own subscription of the dialog's key ends with the dialog.
void RemoveWindowSubscription(CAlertSetupView& view, const std::string& key) {
    if (!key.empty()) g_MainSubscriptions.Remove(key, &view, kSubLevel1);
}

// A key no alert of this window uses any more is cancelled at the server unless something else
// still needs its quotes.
void UnsubscribeIfUnused(const std::string& key) {
    if (key.empty()) return;
    if (IsSymbolInAutoOrders(key) || HasSubscriberWithMask(key, kSubLevel1) || IsSymbolInPriceAlerts(key) ||
        IsChartSymbol(key) || IsDdeSymbol(key))
        return;
    SendMain(ComposeFrame("D,1,1,", {key}));
}

void ToTradeManagers(const std::string& message) { DeliverToWindows(WindowKind::TradeManager, message); }

void AnnounceAutoOrder(const CPriceAlert& a, char accountKind) {
    CAutoOrderRow row;
    row.side = a.GetSide();
    row.quantity = std::to_string(static_cast<long>(a.GetQuantity()));
    row.quantity2 = row.quantity;
    row.symbol = a.GetSymbol();
    char price[64];
    std::snprintf(price, sizeof price, "%.4f", a.GetTriggerPrice());
    row.triggerPrice = price;
    row.route = a.GetRoute();
    row.orderType = a.GetOrderType();
    row.accountKind = accountKind;
    row.tif = a.GetTif();
    row.qualifier = a.GetQualifier();
    row.referenceId = a.GetRefId();
    ToTradeManagers(WriteAutoOrderAdd(row));
}

// The dialog's values as a command starts from them.
void StartDialogForAdd(CSpecificAlertDlg& d) {
    d.m_priceKind = kAlertLastTrade;
    d.m_condition = kAlertIncreasesBy;
    d.m_autoOrderFlag = 'F';
    d.m_messageFlag = 'T';
    d.m_soundFlag = 'F';
    d.m_orderBoxFlag = 'F';
    d.m_sendOrderFlag = 'F';
    d.m_quantity = 0;
    d.m_qualifier.clear();
    d.m_route.clear();
    d.m_side = 'B';
    d.m_symbol.clear();
    d.m_tif = ' ';
    d.m_orderType.clear();
    d.m_value = 0.0;
    d.m_valueUnit = 'P';
    d.m_triggerPrice = 0.0;
}

void StartDialogForEdit(CSpecificAlertDlg& d, const CPriceAlert& a) {
    d.m_priceKind = a.GetPriceKind();
    d.m_condition = a.GetCondition();
    d.m_autoOrderFlag = a.GetAutoOrderFlag();
    d.m_messageFlag = a.GetMessageFlag();
    d.m_soundFlag = a.GetSoundFlag();
    d.m_orderBoxFlag = a.GetOrderBoxFlag();
    d.m_sendOrderFlag = a.GetSendOrderFlag();
    d.m_quantity = a.GetQuantity();
    d.m_triggerPrice = a.GetTriggerPrice();
    d.m_qualifier = a.GetQualifier();
    d.m_route = a.GetRoute();
    d.m_side = a.GetSide();
    d.m_symbol = AlertSymbolText(a.GetSymbol());
    d.m_tif = a.GetTif();
    d.m_orderType = a.GetOrderType();
    d.m_value = a.GetValue();
    d.m_valueUnit = a.GetValueUnit();
}

// The dialog's results into a record; the name, reference id and trigger price are the
// caller's.
void TakeDialogResults(const CSpecificAlertDlg& d, const std::string& key, CPriceAlert& a) {
    a.SetPriceKind(d.m_priceKind);
    a.SetCondition(d.m_condition);
    a.SetAutoOrderFlag(d.m_autoOrderFlag);
    a.SetMessageFlag(d.m_messageFlag);
    a.SetSoundFlag(d.m_soundFlag);
    a.SetOrderBoxFlag(d.m_orderBoxFlag);
    a.SetSendOrderFlag(d.m_sendOrderFlag);
    a.SetQuantity(d.m_quantity);
    a.SetQualifier(d.m_qualifier);
    a.SetRoute(d.m_route);
    a.SetSide(d.m_side);
    a.SetSymbol(key);
    a.SetTif(d.m_tif);
    a.SetOrderType(d.m_orderType);
    a.SetValue(d.m_value);
    a.SetValueUnit(d.m_valueUnit);
}

// The trigger price of a price kind from the window's quote of the alert's key, or false
// (after the user was told) when the quote has not come or the price would be 0 or below.
// P&L kinds keep `previous`.
bool PriceFromQuote(CAlertSetupView& view, const CPriceAlert& a, double previous, double& trigger) {
    trigger = previous;
    if (a.GetPriceKind() > kAlertAsk) return true;
    const AlertSetupQuote& q = view.Quote();
    const double base = !q.received                            ? 0.0
                        : a.GetPriceKind() == kAlertLastTrade ? q.last
                        : a.GetPriceKind() == kAlertBid       ? q.bid
                                                              : q.ask;
    if (view.AlertKey() != a.GetSymbol() || !(base > 0.0)) {
        view.ShowBox(pf::LoadString(IDS_SA_NO_QUOTE), pf::MB_ICONERROR);
        return false;
    }
    trigger = DeriveTriggerPrice(a.GetPriceKind(), a.GetCondition(), a.GetValue(), a.GetValueUnit(), q.last, q.bid,
                                 q.ask, previous);
    if (!(trigger > 0.0) || !std::isfinite(trigger)) {
        view.ShowBox(pf::LoadString(IDS_SA_BAD_TRIGGER), pf::MB_ICONERROR);
        return false;
    }
    return true;
}

// A set of the alert through the gate, `before` the alert as the server holds it (none for a new
// one), put back should the set be taken unsent; a set no frame can carry is refused as an unsafe
// text.
PostOutcome PostAlertSet(const CPriceAlert& a, const std::optional<CPriceAlert>& before) {
    const std::optional<std::string> set = ComposePriceAlertSet(a, g_SelectedAccount.Get());
    if (!set) {
        PostOutcome refused;
        refused.result = PostResult::Refused;
        refused.refusal = OrderRefusal::UnsafeField;
        return refused;
    }
    return g_TradeEngine->PostPriceAlertRequest(*set, a.GetName(), before);
}

// The first alert of that name, copied under the engine's lock.
std::optional<CPriceAlert> FindAlert(const std::string& name) {
    for (CPriceAlert& a : g_TradeEngine->GetPriceAlerts())
        if (name == a.GetName()) return a;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<CSpecificAlertDlg> MakeSpecificAlertDlg(CAlertSetupView& owner) {
    return std::make_unique<CSpecificAlertDlg>(owner.GetParentFrame(), std::make_unique<CSetupViewDlgOwner>(owner));
}

void CAlertSetupView::OnAddSpecificAlert() {
    if (RefusedByGate() || g_TradeEngine == nullptr || !HasSpecificDlg()) return;
    const char accountKind = AccountKind();
    CSpecificAlertDlg& dlg = SpecificDlg();
    StartDialogForAdd(dlg);
    const bool ok = dlg.DoModal() == pf::IDOK;
    SetAlertKey(dlg.m_subscribedKey);
    const std::string key = AlertKey();
    RemoveWindowSubscription(*this, dlg.m_subscribedKey);
    if (!ok) return;

    CPriceAlert alert;
    TakeDialogResults(dlg, key, alert);

    CAlertNameDlg names(GetParentFrame());
    names.m_pOwner = this;
    if (names.DoModal() != pf::IDOK) return;
    alert.SetName(names.m_strName);
    alert.SetCurrency(Quote().currency.empty() ? std::string("USD") : Quote().currency);

    double trigger = 0.0;
    if (!PriceFromQuote(*this, alert, 0.0, trigger)) return;
    alert.SetTriggerPrice(trigger);
    if (alert.GetAutoOrderFlag() == 'T') alert.SetRefId(std::to_string(NextOrderRefId()));

    if (*alert.GetName() == '\0') return;
    // The automatic-order row follows the queued set: an undo of the set comes after it.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    // In the engine before the set is queued (a lost connection may take it unsent at once, and
    // its undo takes the alert out again); out again when it cannot go: the connection may have
    // gone while the dialogs were open.
    g_TradeEngine->AddPriceAlert(alert);
    if (const PostOutcome out = PostAlertSet(alert, std::nullopt); !out.Sent()) {
        g_TradeEngine->RemovePriceAlert(alert.GetName());
        command.End();
        ShowBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
        return;
    }
    if (pf::ListBox* list = SpecificList()) list->AddString(alert.GetName());
    if (alert.GetAutoOrderFlag() == 'T') AnnounceAutoOrder(alert, accountKind);
    Subscribe(key);
}

void CAlertSetupView::OnEditSpecificAlert() {
    if (RefusedByGate() || g_TradeEngine == nullptr || !HasSpecificDlg()) return;
    std::string name;
    if (!SelectedText(SpecificList(), name)) return;
    const std::optional<CPriceAlert> found = FindAlert(name);
    if (!found) return;
    const char accountKind = AccountKind();
    const std::string previousKey = found->GetSymbol();
    SetPreviousKey(previousKey);
    SetAlertKey(previousKey);

    CSpecificAlertDlg& dlg = SpecificDlg();
    StartDialogForEdit(dlg, *found);
    const bool ok = dlg.DoModal() == pf::IDOK;
    SetAlertKey(dlg.m_subscribedKey);
    const std::string key = AlertKey();
    if (!ok) {
        RemoveWindowSubscription(*this, dlg.m_subscribedKey);
        // The alert keeps its own symbol's stream; a symbol only tried in the dialog gets none.
        if (FindAlert(name)) Subscribe(previousKey);
        return;
    }

    CPriceAlert edited = *found;
    TakeDialogResults(dlg, key, edited);
    if (!Quote().currency.empty()) edited.SetCurrency(Quote().currency);
    double trigger = 0.0;
    if (!PriceFromQuote(*this, edited, dlg.m_triggerPrice, trigger)) {
        RemoveWindowSubscription(*this, key);
        return;
    }
    edited.SetTriggerPrice(trigger);
    const bool autoOrder = edited.GetAutoOrderFlag() == 'T';
    // Drawn before the lock is taken: the counter has a lock of its own.
    const std::string newRefId = autoOrder && *found->GetRefId() == '\0' ? std::to_string(NextOrderRefId()) : "";

    std::string oldRefId;
    CPriceAlert written;
    CPriceAlert before;
    const bool present = g_TradeEngine->UpdatePriceAlert(name, [&](CPriceAlert& a) {
        before = a;
        oldRefId = a.GetRefId();
        edited.SetRefId(oldRefId.empty() ? newRefId : oldRefId);
        a = edited;
        written = a;
    });
    if (!present) {
        // Fired (or removed) while the dialog was open: nothing is written or sent for it.
        RemoveWindowSubscription(*this, key);
        ShowBox(pf::LoadString(IDS_SA_ALERT_GONE), pf::MB_ICONINFORMATION);
        return;
    }
    // A change the server does not hear of is taken back: the alert stays as the server has it.
    // Its rows follow the queued set: an undo of the set comes after them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    if (const PostOutcome out = PostAlertSet(written, before); !out.Sent()) {
        g_TradeEngine->UpdatePriceAlert(name, [&](CPriceAlert& a) { a = before; });
        RemoveWindowSubscription(*this, key);
        command.End();
        ShowBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
        return;
    }
    if (!oldRefId.empty()) ToTradeManagers(WriteAutoOrderRemove(oldRefId));
    if (autoOrder) AnnounceAutoOrder(written, accountKind);
    RemoveWindowSubscription(*this, key);
    if (key != previousKey) {
        UnsubscribeIfUnused(previousKey);
        Subscribe(key);
    }
}

void CAlertSetupView::OnDeleteSpecificAlert() {
    if (RefusedByGate() || g_TradeEngine == nullptr) return;
    pf::ListBox* list = SpecificList();
    std::string name;
    if (!SelectedText(list, name)) return;
    // The list changes below are the command's own: an undo of a request taken unsent waits for them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    // Fired meanwhile: the engine has told the server and the row goes with its frame.
    PostOutcome out;
    const std::vector<CPriceAlert> cancelled = g_TradeEngine->CancelPriceAlerts({name}, &out);
    if (!cancelled.empty()) {
        SetPreviousKey(cancelled.front().GetSymbol());
        list->DeleteString(list->GetCurSel());
    }
    command.End();
    if (!out.Sent()) ShowBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
}

void CAlertSetupView::OnDeleteAllSpecificAlerts() {
    if (RefusedByGate() || g_TradeEngine == nullptr) return;
    // The list changes below are the command's own: an undo of a request taken unsent waits for them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    // Every alert of the engine's list is cancelled, listed here or not; an alert that fires
    // meanwhile was deleted at the server by the engine.
    std::vector<std::string> names;
    for (const CPriceAlert& a : g_TradeEngine->GetPriceAlerts()) names.emplace_back(a.GetName());
    PostOutcome out;
    g_TradeEngine->CancelPriceAlerts(names, &out);
    if (out.Sent()) {
        if (pf::ListBox* list = SpecificList()) list->ResetContent();
        return;
    }
    // Each delete that left took its row with its frame; the rest stay listed.
    command.End();
    ShowBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
}
