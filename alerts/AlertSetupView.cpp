// The alert setup window: lifetime, the intake of quotes and alert removals, and the
// general alert commands.
#include "alerts/AlertSetupView.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "alerts/AlertNameDlg.h"
#include "alerts/GeneralAlertDlg.h"
#include "alerts/PriceAlertDlg.h"
#include "alerts/SymbolListManagerDlg.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AlertRecords.h"
#include "trading/OrderGate.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

PF_BEGIN_MESSAGE_MAP(CAlertSetupView, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_BN_CLICKED(IDC_AS_GENERAL_ADD, OnAddGeneralAlert)
    ON_BN_CLICKED(IDC_AS_GENERAL_EDIT, OnEditGeneralAlert)
    ON_BN_CLICKED(IDC_AS_GENERAL_DELETE, OnDeleteGeneralAlert)
    ON_BN_CLICKED(IDC_AS_GENERAL_DELETE_ALL, OnDeleteAllGeneralAlerts)
    ON_BN_CLICKED(IDC_AS_SYMBOL_LIST, OnSymbolList)
    ON_BN_CLICKED(IDC_AS_SPECIFIC_ADD, OnAddSpecificAlert)
    ON_BN_CLICKED(IDC_AS_SPECIFIC_EDIT, OnEditSpecificAlert)
    ON_BN_CLICKED(IDC_AS_SPECIFIC_DELETE, OnDeleteSpecificAlert)
    ON_BN_CLICKED(IDC_AS_SPECIFIC_DELETE_ALL, OnDeleteAllSpecificAlerts)
PF_END_MESSAGE_MAP()

namespace {

// The bytes of a frame without its ETX and, after a complete Level I record, its 0x04 mark.
std::string_view FrameBody(const char* message, int length, int from, bool* complete) {
    std::string_view body(message, static_cast<size_t>(length));
    const size_t nul = body.find('\0');
    if (nul != std::string_view::npos) body = body.substr(0, nul);
    if (!body.empty() && body.back() == kFrameEtx) body.remove_suffix(1);
    *complete = !body.empty() && body.back() == '\x04';
    if (*complete) body.remove_suffix(1);
    return body.size() > static_cast<size_t>(from) ? body.substr(static_cast<size_t>(from)) : std::string_view();
}

// A price field's value; 0 when it is no number.
double PriceOf(std::string_view text) { return AlertBoundValue(text); }

void FillDefinition(CAlertDefinition& d, const GeneralAlertValues& v) {
    d.SetCrossed(v.crossed ? 1 : 0);
    d.SetLocked(v.locked ? 1 : 0);
    d.SetIntradayHigh(v.intradayHigh ? 1 : 0);
    d.SetIntradayLow(v.intradayLow ? 1 : 0);
    d.SetVolume(v.volume);
    d.SetUpAmount(v.upAmount);
    d.SetUpUnit(v.UpUnit());
    d.SetDownAmount(v.downAmount);
    d.SetDownUnit(v.DownUnit());
    d.SetFilterMode(v.filter.mode);
    d.SetFirstBound(AlertBoundValue(v.filter.firstBound));
    d.SetSecondBound(AlertBoundValue(v.filter.secondBound));
    d.SetNyse(v.filter.nyse ? 1 : 0);
    d.SetNnm(v.filter.nnm ? 1 : 0);
    d.SetSmallCap(v.filter.smallCap ? 1 : 0);
    d.SetOtcbb(v.filter.otcbb ? 1 : 0);
}

GeneralAlertValues ValuesOf(const CAlertDefinition& d) {
    GeneralAlertValues v;
    v.crossed = d.GetCrossed() ? 1 : 0;
    v.locked = d.GetLocked() ? 1 : 0;
    v.intradayHigh = d.GetIntradayHigh() ? 1 : 0;
    v.intradayLow = d.GetIntradayLow() ? 1 : 0;
    v.volume = d.GetVolume();
    v.upAmount = d.GetUpAmount();
    v.downAmount = d.GetDownAmount();
    // A unit other than '%' (only a server's row can hold one) is shown as dollars.
    v.upDollars = d.GetUpUnit() == '%' ? 0 : 1;
    v.upPercent = 1 - v.upDollars;
    v.downDollars = d.GetDownUnit() == '%' ? 0 : 1;
    v.downPercent = 1 - v.downDollars;
    v.filter.nyse = d.GetNyse() ? 1 : 0;
    v.filter.nnm = d.GetNnm() ? 1 : 0;
    v.filter.smallCap = d.GetSmallCap() ? 1 : 0;
    v.filter.otcbb = d.GetOtcbb() ? 1 : 0;
    v.filter.mode = d.GetFilterMode();
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", d.GetFirstBound());
    v.filter.firstBound = std::string(text).substr(0, AlertFilterValues::kBoundChars);
    std::snprintf(text, sizeof text, "%.4f", d.GetSecondBound());
    v.filter.secondBound = std::string(text).substr(0, AlertFilterValues::kBoundChars);
    return v;
}

// The first entry of `list` equal to `text` exactly (the list's own search ignores case).
int FindExact(const pf::ListBox& list, std::string_view text) {
    for (int i = 0, n = list.GetCount(); i < n; ++i)
        if (list.GetText(i) == text) return i;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- construction

CAlertSetupView::CAlertSetupView()
    : CFormViewUpdateWnd(IDD_ALERT_SETUP),
      ring_(std::make_shared<CMessageRing>(kRingSlots)),
      generalForm_(std::make_unique<GeneralAlertValues>()) {}

CAlertSetupView::~CAlertSetupView() = default;

int CAlertSetupView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::AlertSetupView);
    return 0;
}

void CAlertSetupView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    ResizeParentToFit(false);
    SetScrollSizes(1, pf::SIZE{0, 0});
    if (g_TradeEngine != nullptr) {
        if (pf::ListBox* list = GeneralList())
            for (const CAlertDefinition& d : g_TradeEngine->GetGeneralAlerts()) list->AddString(d.GetName());
        if (pf::ListBox* list = SpecificList())
            for (const CPriceAlert& a : g_TradeEngine->GetPriceAlerts()) list->AddString(a.GetName());
    }
    specificDlg_ = MakeSpecificAlertDlg(*this);
    ready_.store(true);
    // What came before the window was ready waited in the ring.
    Drain();
}

void CAlertSetupView::OnDestroy() {
    // Out of the registry first: nothing is put behind the reset.
    UnregisterFromKind();
    ready_.store(false);
    // The dialog's symbol may still name this window.
    UnsubscribeWindowEverywhere(this);
    ring_->Reset();
    held_.clear();
    CFormViewUpdateWnd::OnDestroy();
}

pf::ListBox* CAlertSetupView::GeneralList() const { return dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_AS_GENERAL_LIST)); }

pf::ListBox* CAlertSetupView::SpecificList() const {
    return dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_AS_SPECIFIC_LIST));
}

void CAlertSetupView::SetAlertKey(std::string_view key) {
    key = key.substr(0, kKeyChars);
    if (key == alertKey_) return;
    alertKey_.assign(key);
    ResetQuote();
}

void CAlertSetupView::SetPreviousKey(std::string_view key) { previousKey_.assign(key.substr(0, kKeyChars)); }

// ---------------------------------------------------------------- shared helpers

void CAlertSetupView::ShowBox(const std::string& text, unsigned flags) {
    pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), flags);
}

bool CAlertSetupView::RefusedByGate() {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    ShowBox(OrderGateText(why), pf::MB_OK | pf::MB_ICONSTOP);
    return true;
}

namespace {

// The engine's general alert of that name made `def` (taken out when none).
void SetGeneralAlert(const std::string& name, const std::optional<CAlertDefinition>& def) {
    if (!def) {
        g_TradeEngine->RemoveGeneralAlert(name);
    } else if (!g_TradeEngine->UpdateGeneralAlert(name, [&](CAlertDefinition& d) { d = *def; })) {
        g_TradeEngine->AddGeneralAlert(*def);
    }
}

std::optional<CAlertDefinition> FindGeneralAlert(const std::string& name) {
    for (const CAlertDefinition& d : g_TradeEngine->GetGeneralAlerts())
        if (name == d.GetName()) return d;
    return std::nullopt;
}

}  // namespace

bool CAlertSetupView::PostedOrSaid(const std::string& frame, const std::string& name,
                                   const std::optional<CAlertDefinition>& after, CTradeEngine::CommandScope* command) {
    // The engine holds the change before the request is queued: a lost connection may take the
    // request unsent at once, and its undo puts back what the engine held before.
    const std::optional<CAlertDefinition> before = FindGeneralAlert(name);
    SetGeneralAlert(name, after);
    const PostOutcome out = g_TradeEngine->PostGeneralAlertRequest(frame, name, before);
    if (out.Sent()) return true;
    SetGeneralAlert(name, before);
    if (command != nullptr) command->End();
    ShowBox(NotSentText(out), pf::MB_OK | pf::MB_ICONSTOP);
    return false;
}

bool CAlertSetupView::HoldsGeneralAlert(const std::string& name) const {
    if (g_TradeEngine == nullptr) return false;
    for (const CAlertDefinition& d : g_TradeEngine->GetGeneralAlerts())
        if (name == d.GetName()) return true;
    return false;
}

bool CAlertSetupView::SelectedText(const pf::ListBox* list, std::string& out) {
    out.clear();
    if (list == nullptr) return false;
    const int sel = list->GetCurSel();
    if (sel < 0) return false;
    out = list->GetText(sel);
    return true;
}

// ---------------------------------------------------------------- intake

void CAlertSetupView::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr || *length < 2 || message[0] != kFrameSoh) return;
    switch (message[1]) {
        case '2': case '3': case '6':
            ring_->PutAndPost(GetSafeHwnd(), message, *length);
            return;
        case 'W':
            // An alert's removal is no quote: a full ring keeps it.
            ring_->PutAndPost(GetSafeHwnd(), message, *length, MessageClass::Protected);
            return;
        default: return;
    }
}

pf::LRESULT CAlertSetupView::OnServerData(pf::WPARAM, pf::LPARAM) {
    Drain();
    return 0;
}

int CAlertSetupView::Pending() const { return ring_->Pending() + static_cast<int>(held_.size()); }

int CAlertSetupView::Drain() {
    // A message box of the drain runs a loop that may deliver the next WM_SERVER_DATA: the
    // outer drain carries on once the box is gone.
    if (!ready_.load() || draining_) return 0;
    draining_ = true;
    ring_->DrainOnUiThread([this](const char* message, int length) {
        held_.emplace_back(message, static_cast<size_t>(length));
    });
    int handled = 0;
    bool stopped = false;
    while (!held_.empty() && !stopped) {
        const std::string message = std::move(held_.front());
        held_.pop_front();
        ++handled;
        stopped = !HandleFrame(message.data(), static_cast<int>(message.size()));
    }
    draining_ = false;
    // A drain stopped by a symbol's refusal leaves the rest for the next pass, which is asked
    // for here so nothing waits for a later message to arrive.
    if ((!held_.empty() || ring_->Pending() > 0) && IsWindow()) pf::PostMessage(GetSafeHwnd(), WM_SERVER_DATA, 0, 0);
    return handled;
}

bool CAlertSetupView::HandleFrame(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kFrameSoh) return true;
    bool complete = false;
    switch (message[1]) {
        case '2': {
            const CommaFieldViews<3> f(FrameBody(message, length, 3, &complete));
            if (alertKey_.empty() || f[0] != alertKey_) return true;
            quote_.last = PriceOf(f[2]);
            quote_.received = true;
            return true;
        }
        case '3': {
            const CommaFieldViews<5> f(FrameBody(message, length, 2, &complete));
            if (alertKey_.empty() || f[0] != alertKey_) return true;
            // A side quoted at 0 keeps its last price.
            if (const double bid = PriceOf(f[2]); bid != 0.0) quote_.bid = bid;
            if (const double ask = PriceOf(f[4]); ask != 0.0) quote_.ask = ask;
            quote_.received = true;
            return true;
        }
        case '6': return HandleLevel1(message, length);
        case 'W':
            ApplyAlertFrame(message, length);
            return true;
        default: return true;
    }
}

bool CAlertSetupView::HandleLevel1(const char* message, int length) {
    bool complete = false;
    const CommaFieldViews<26> f(FrameBody(message, length, 2, &complete));
    if (alertKey_.empty() || f[0] != alertKey_) return true;
    const char status = CharAt(f[1], 0);
    if (status == '*' || status == '$') {
        const std::string symbol(f[0]);
        const std::string text = status == '*' ? "'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND)
                                               : pf::LoadString(IDS_DATA_NOT_PERMITTED) + ", '" + symbol + "'";
        ShowBox(text, pf::MB_OK | pf::MB_ICONSTOP);
        return false;
    }
    if (specificDlg_ && specificDlg_->GetSafeHwnd() != pf::HWND{}) specificDlg_->FillRouteList(status);
    quote_.last = PriceOf(f[6]);
    quote_.bid = PriceOf(f[7]);
    quote_.ask = PriceOf(f[8]);
    quote_.received = true;
    if (complete) {
        std::string_view currency = f[25].substr(0, AlertSetupQuote::kCurrencyChars);
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.remove_prefix(1);
        quote_.currency.assign(currency);
    }
    return true;
}

void CAlertSetupView::ApplyAlertFrame(const char* message, int length) {
    // "W,d,<g|s>,<account>,<name>" takes the row out (a fired alert, or a set that did not leave);
    // "W,<g|s>,<account>,<name>,..." lists it again (a delete or change that did not leave).
    if (length <= 5) return;
    const bool remove = message[3] == 'd';
    const char form = remove ? message[5] : message[3];
    if (form != 'g' && form != 's') return;
    const int start = remove ? 7 : 5;
    if (length <= start) return;
    bool complete = false;
    const std::string_view body = FrameBody(message, length, start, &complete);
    // The name may be longer than a comma field's cut: it is read up to kFiredNameChars.
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return;
    std::string_view name = body.substr(comma + 1);
    name = name.substr(0, std::min(name.find(','), name.size())).substr(0, kFiredNameChars);
    pf::ListBox* list = form == 's' ? SpecificList() : GeneralList();
    if (list == nullptr) return;
    // The frame is the one that went to the server: its name is in the wire's code page.
    const std::string shown = WireTextToUser(name);
    const int at = FindExact(*list, shown);
    if (remove && at >= 0) list->DeleteString(at);
    if (!remove && at < 0) list->AddString(shown);
}

// ---------------------------------------------------------------- general alerts

void CAlertSetupView::OnAddGeneralAlert() {
    if (RefusedByGate()) return;
    CGeneralAlertDlg dlg(this);
    dlg.m_values = GeneralAlertValues();
    if (dlg.DoModal() != pf::IDOK) return;
    *generalForm_ = dlg.m_values;

    CAlertNameDlg nameDlg(this);
    nameDlg.m_pOwner = this;
    if (nameDlg.DoModal() != pf::IDOK) return;
    generalName_ = nameDlg.m_strName;

    CAlertDefinition def;
    def.SetName(generalName_);
    FillDefinition(def, *generalForm_);
    const auto frame = ComposeGeneralAlertSet(def, g_SelectedAccount.Get(), generalForm_->filter.firstBound,
                                              generalForm_->filter.secondBound);
    if (!frame) {
        ShowBox(pf::LoadString(IDS_ALERT_NAME_CHARACTER), pf::MB_OK | pf::MB_ICONSTOP);
        return;
    }
    // Listed only once the server will hear of it: the connection may have gone while the
    // dialogs were open. The server keeps one alert per name: an unlisted one of this name (a
    // row that came after the window opened) is replaced, not doubled.
    if (g_TradeEngine == nullptr) return;
    // The list changes below are the command's own: an undo of a request taken unsent waits for them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    if (!PostedOrSaid(*frame, def.GetName(), def, &command)) return;
    if (pf::ListBox* list = GeneralList()) list->AddString(def.GetName());
}

void CAlertSetupView::OnEditGeneralAlert() {
    std::string name;
    const bool selected = SelectedText(GeneralList(), name);
    if (RefusedByGate() || !selected || g_TradeEngine == nullptr) return;
    const std::optional<CAlertDefinition> found = FindGeneralAlert(name);
    if (!found) return;

    CGeneralAlertDlg dlg(this);
    dlg.m_values = ValuesOf(*found);
    if (dlg.DoModal() != pf::IDOK) return;
    *generalForm_ = dlg.m_values;
    generalName_ = found->GetName();

    CAlertDefinition changed = *found;
    FillDefinition(changed, *generalForm_);
    changed.SetName(name);
    // Found again by name: the list may have lost the alert while the dialog was open.
    if (!FindGeneralAlert(name)) {
        ShowBox(pf::LoadString(IDS_ALERT_GONE), pf::MB_OK | pf::MB_ICONINFORMATION);
        return;
    }
    // A change the server does not hear of is taken back: the alert stays as the server has it.
    const auto frame = ComposeGeneralAlertSet(changed, g_SelectedAccount.Get(), generalForm_->filter.firstBound,
                                              generalForm_->filter.secondBound);
    if (frame) PostedOrSaid(*frame, name, changed);
}

void CAlertSetupView::OnDeleteGeneralAlert() {
    pf::ListBox* list = GeneralList();
    std::string name;
    const bool selected = SelectedText(list, name);
    if (RefusedByGate() || !selected || g_TradeEngine == nullptr) return;
    if (!HoldsGeneralAlert(name)) return;
    // The list changes below are the command's own: an undo of a request taken unsent waits for them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    // What the server still holds keeps its row.
    const auto del = ComposeGeneralAlertDelete(g_SelectedAccount.Get(), name);
    if (del && !PostedOrSaid(*del, name, std::nullopt, &command)) return;
    if (!del) g_TradeEngine->RemoveGeneralAlert(name);
    const int at = list->GetCurSel();
    if (at >= 0) list->DeleteString(at);
}

void CAlertSetupView::OnDeleteAllGeneralAlerts() {
    if (RefusedByGate() || g_TradeEngine == nullptr) return;
    // The list changes below are the command's own: an undo of a request taken unsent waits for them.
    CTradeEngine::CommandScope command(*g_TradeEngine);
    pf::ListBox* list = GeneralList();
    std::vector<std::string> listed;
    if (list != nullptr)
        for (int i = 0, n = list->GetCount(); i < n; ++i) listed.push_back(list->GetText(i));
    // Every definition the engine holds goes, and the server hears of each, listed or not. A
    // listed name without a definition is not sent: it belongs to the account before a switch.
    std::vector<std::string> held;
    if (g_TradeEngine != nullptr)
        for (const CAlertDefinition& d : g_TradeEngine->GetGeneralAlerts()) held.emplace_back(d.GetName());
    // One request per name, the listed ones in the list's order first.
    auto holds = [](const std::vector<std::string>& v, const std::string& n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    std::vector<std::string> order;
    for (const std::string& n : listed)
        if (holds(held, n) && !holds(order, n)) order.push_back(n);
    for (const std::string& n : held)
        if (!holds(order, n)) order.push_back(n);
    const std::string account = g_SelectedAccount.Get();
    for (const std::string& n : order) {
        const auto del = ComposeGeneralAlertDelete(account, n);
        // The first that cannot go stops the walk: it and the rest stay, as the server has them.
        if (del && !PostedOrSaid(*del, n, std::nullopt, &command)) return;
        if (!del) g_TradeEngine->RemoveGeneralAlert(n);
        if (list != nullptr)
            if (const int at = FindExact(*list, n); at >= 0) list->DeleteString(at);
    }
    if (list != nullptr) list->ResetContent();
}

void CAlertSetupView::OnSymbolList() {
    CSymbolListManagerDlg dlg(this);
    dlg.DoModal();
}
