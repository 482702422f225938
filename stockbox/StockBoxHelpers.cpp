// Order helpers of the box: the share presets of the order-entry edits, the quick share change,
// the cancel/replace hotkey and the account switch of the box's context menu.
#include <cstdio>

#include "ordertools/OrderChangeDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/AccountSwitch.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxGate.h"
#include "trading/CancelReplace.h"

namespace {

// The shares edit posts its presets with its tag 1; the price edit's (tag 0) are not ours.
constexpr pf::WPARAM kSharesEditTag = 1;

}  // namespace

// The two message runs map to digits: the first three messages give 1 to 3, the next six give 4 to
// 9, and the digit times 100 becomes the share count. The message WM_EDIT_CTRL_NUMPAD4 + 2 gives 2
// + 4 = 6, so 600 shares go to both the settings and the edit.
pf::LRESULT CStockBox::OnSharesPreset(pf::UINT message, pf::WPARAM tag) {
    if (tag != kSharesEditTag) return 1;
    int n = 0;
    if (message >= WM_EDIT_CTRL_NUMPAD1 && message < WM_EDIT_CTRL_NUMPAD1 + 3)
        n = static_cast<int>(message - WM_EDIT_CTRL_NUMPAD1) + 1;
    else if (message >= WM_EDIT_CTRL_NUMPAD4 && message < WM_EDIT_CTRL_NUMPAD4 + 6)
        n = static_cast<int>(message - WM_EDIT_CTRL_NUMPAD4) + 4;
    // A message outside both runs leaves n at 0 and must not set the quantity to zero.
    if (n == 0) return 1;
    m_Settings.quantity = n * 100;
    SetEditInt(m_QuantityEdit, m_Settings.quantity);
    if (n == 9) m_QuantityEdit.SetFocus();
    return 1;
}

pf::LRESULT CStockBox::OnSharesPreset1(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD1, w); }
pf::LRESULT CStockBox::OnSharesPreset2(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD1 + 1, w); }
pf::LRESULT CStockBox::OnSharesPreset3(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD1 + 2, w); }
pf::LRESULT CStockBox::OnSharesPreset4(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4, w); }
pf::LRESULT CStockBox::OnSharesPreset5(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4 + 1, w); }
pf::LRESULT CStockBox::OnSharesPreset6(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4 + 2, w); }
pf::LRESULT CStockBox::OnSharesPreset7(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4 + 3, w); }
pf::LRESULT CStockBox::OnSharesPreset8(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4 + 4, w); }
pf::LRESULT CStockBox::OnSharesPreset9(pf::WPARAM w, pf::LPARAM) { return OnSharesPreset(WM_EDIT_CTRL_NUMPAD4 + 5, w); }

// The dialog starts from the current quantity; leaving it by anything but OK keeps the settings
// and the edit as they were.
void CStockBox::OnQuickShares() {
    CQuickShareDlg dlg(this);
    dlg.m_quantity = m_Settings.quantity;
    if (dlg.DoModal() != pf::IDOK) return;
    m_Settings.quantity = dlg.m_quantity;
    SetEditInt(m_QuantityEdit, m_Settings.quantity);
}

// The gate is 1 when open and 0 while the command runs. The auto short, stop and reserve hotkeys
// use the same field, so a gate left at 0 here also costs their next press.
void CStockBox::OnCancelReplaceHotkey() {
    // A refusal below leaves the gate closed: the next gated key press only reopens it.
    if (m_nHotkeyGate == 0) {
        m_strKeyText.clear();
        m_nHotkeyGate = 1;
        return;
    }
    m_nHotkeyGate = 0;
    m_strKeyText.clear();
    // With hotkeys switched off the gate opens again at once, so this exit does not swallow the
    // next press.
    if (g_HotkeysEnabled.load() == 0) {
        m_nHotkeyGate = 1;
        return;
    }
    if (HkGateRefuses(*this)) return;
    if (!HkTypedSymbolMatches()) return HkMessageBox(IDS_SYMBOL_NOT_ENTERED);
    if (m_Settings.route[0] == '\0') return HkMessageBox(IDS_ROUTE_UNAVAILABLE);
    COrderChangeDlg dlg(this);
    CancelReplaceOrder(GetSafeHwnd(), dlg, m_strServerOrderId);
    // The gate stays at 0 until the replace call has returned, so a second press arriving
    // meanwhile starts no second replace.
    m_nHotkeyGate = 1;
}

void CStockBox::OnSwitchAccount() { RunAccountSwitchCommand(); }
