// The index info bar: lifetime, subscriptions, the worker's hand-over to the user-interface
// thread, layout, colours and commands.
#include "quotes/InfoBarView.h"

#include <iterator>
#include <utility>

#include "net/Subscriptions.h"
#include "platform/gdi/DC.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ResourceIds.h"
#include "res/ids/InfoBar.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/TradeEngine.h"

PF_BEGIN_MESSAGE_MAP(CInfoBarView, CFormViewUpdateWnd)
    ON_COMMAND(ID_IB_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_IB_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(ID_IB_HORIZONTAL, OnHorizontal)
    ON_UPDATE_COMMAND_UI(ID_IB_HORIZONTAL, OnUpdateHorizontal)
    ON_MESSAGE(WM_INFO_BAR_UPDATE, OnInfoBarUpdate)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_WM_CTLCOLOR()
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Indexed by InfoBarField through FieldId, so the entries must keep that enum's order; a swapped
// pair would send texts to the wrong controls.
constexpr pf::UINT kFieldIds[kIbFieldCount] = {
    IDC_IB_MARKET_TIME, IDC_IB_DJIA,   IDC_IB_NASDAQ, IDC_IB_SP,      IDC_IB_BUYING_POWER, IDC_IB_PROFIT_LOSS,
    IDC_IB_UNREALIZED,  IDC_IB_SHARES, IDC_IB_FUTURES, IDC_IB_OPTIONS, IDC_IB_ACCOUNT,
};

// The controls in the order of the bar's rows, label before value, with their widths when the
// bar runs in one row (0 hides a control).
struct Placed {
    pf::UINT id;
    int rowWidth;
};
// LayoutFields depends on this shape: 23 entries, eleven label and value pairs and then the
// account line by itself. A single entry added before the last would set the labels and values
// after it out of step.
constexpr Placed kPlaced[] = {
    {IDC_IB_MARKET_TIME_LABEL, 0},  {IDC_IB_MARKET_TIME, 55},  {IDC_IB_DJIA_LABEL, 30},    {IDC_IB_DJIA, 95},
    {IDC_IB_NASDAQ_LABEL, 40},      {IDC_IB_NASDAQ, 90},       {IDC_IB_SP_LABEL, 30},      {IDC_IB_SP, 80},
    {IDC_IB_BUYING_POWER_LABEL, 70}, {IDC_IB_BUYING_POWER, 90}, {IDC_IB_PROFIT_LOSS_LABEL, 30},
    {IDC_IB_PROFIT_LOSS, 70},       {IDC_IB_UNREALIZED_LABEL, 50}, {IDC_IB_UNREALIZED, 70}, {IDC_IB_SHARES_LABEL, 70},
    {IDC_IB_SHARES, 40},            {IDC_IB_FUTURES_LABEL, 82}, {IDC_IB_FUTURES, 40},      {IDC_IB_OPTIONS_LABEL, 82},
    {IDC_IB_OPTIONS, 40},           {IDC_IB_COMBO, 0},          {IDC_IB_NA, 0},             {IDC_IB_ACCOUNT, 150},
};
constexpr int kRowHeight = 20;
// Eleven rows of 20 end at 220, so this has to change together with kRowHeight or the number of
// pairs.
constexpr int kAccountLineTop = 220;
constexpr int kOneRowHeight = 60;

}  // namespace

// ---------------------------------------------------------------- construction

CInfoBarView::CInfoBarView()
    : CFormViewUpdateWnd(IDD_INFO_BAR),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_pShared(std::make_shared<Shared>()),
      m_TimeBrush(pf::RGB(0, 0, 0)) {
    // Colours and brushes must start equal: Apply compares against m_SlotColours alone and would
    // skip renewing a brush that differed.
    m_SlotColours.fill(CInfoBarFeed::kUp);
    m_SlotBrushes.fill(pf::Brush(CInfoBarFeed::kUp));
}

CInfoBarView::~CInfoBarView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

CInfoBarViewDoc* CInfoBarView::GetInfoBarDoc() const { return dynamic_cast<CInfoBarViewDoc*>(GetDocument()); }

bool CInfoBarView::IsInitialised() const { return m_pShared->initialised.load(); }

pf::UINT CInfoBarView::FieldId(int field) { return field >= 0 && field < kIbFieldCount ? kFieldIds[field] : 0; }

int CInfoBarView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::InfoBarView);
    return 0;
}

void CInfoBarView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetInfoBarDoc();
    // Without a document of the right type the bar stays uninitialised: no subscriptions, timer or
    // worker, and OnSize lays nothing out.
    if (m_pDoc == nullptr) return;
    const InfoBarSettings& s = m_pDoc->Settings();
    SetAlwaysOnTop(s.alwaysOnTop, FloatingFrames());
    m_nHorizontal = s.horizontal != 0 ? 1 : 0;
    // The handle is stored before the flag, because the worker tests the flag and then posts to
    // the handle.
    m_pShared->hwnd = GetSafeHwnd();
    m_pShared->initialised.store(true);

    NameWindowDocument(*m_pDoc, kDocumentBase, ".inf");
    WriteWindowDocument(*m_pDoc);
    // OnSize ignores sizes that arrive before the flag is set, so the first layout is done here.
    LayoutFields(GetClientRect().right);

    SetField(kIbAccount, CInfoBarFeed::AccountLine(true));
    // The flag keeps a repeated call from subscribing twice and tells OnDestroy whether there is
    // something to remove.
    if (!m_bIndicesSubscribed) {
        for (int i = 0; i < kInfoBarIndexCount; ++i) g_MainSubscriptions.Subscribe(CInfoBarFeed::IndexSymbol(i), this, kSubLevel1);
        m_bIndicesSubscribed = true;
    }
    InfoBarUpdate figures;
    CInfoBarFeed::AccountFigures(figures);
    Apply(figures);
    if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_IB_COMBO))) {
        if (combo->GetCount() == 0) combo->AddString("");
        combo->SetCurSel(0);
    }
    SetDlgItemText(IDC_IB_NA, "N/A");
    SubscribePositions();
    SetField(kIbMarketTime, CInfoBarFeed::MarketTimeText());
    SetTimer(kClockTimer, kClockPeriodMs);
    StartWorker();
}

// The second argument goes by instrument: 0 for stocks, 3 for futures, 2 for options.
// UnsubscribePositions has to pass the same numbers for the same lists, so change both together.
void CInfoBarView::SubscribePositions() {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr) return;
    for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()})
        if (l) l->SubscribeWindow(this, 0);
    for (const auto& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
        if (l) l->SubscribeWindow(this, 3);
    for (const auto& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
        if (l) l->SubscribeWindow(this, 2);
}

void CInfoBarView::UnsubscribePositions() {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr) return;
    for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()})
        if (l) l->UnsubscribeWindow(this, 0);
    for (const auto& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
        if (l) l->UnsubscribeWindow(this, 3);
    for (const auto& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
        if (l) l->UnsubscribeWindow(this, 2);
}

void CInfoBarView::StartWorker() {
    // A repeated call keeps the running worker; a second one would share m_pShared->feed, which is
    // used without a lock.
    if (m_pWorker) return;
    // The handler co-owns what it touches: a worker detached after a late stop stays safe.
    m_pWorker = std::make_unique<CRingWorker>(
        m_pRing, [shared = m_pShared](const char* message, int length) { Work(*shared, message, length); }, "InfoBar");
    m_pWorker->Start();
}

void CInfoBarView::StopWorker() {
    if (!m_pWorker) return;
    // Stop waits for a limited time. On a timeout the bar logs it and carries on closing; the late
    // worker still has its own reference to Shared.
    if (!m_pWorker->Stop(CRingWorker::kStopTimeoutMs)) WriteConnectionLog("InfoBar worker did not end in time");
    // Emptying the pointer makes the later call from the destructor return at once.
    m_pWorker.reset();
}

void CInfoBarView::OnDestroy() {
    // Out of the registry first: the trade engine and the dispatcher then reach it no more.
    UnregisterFromKind();
    StopWorker();
    KillTimer(kClockTimer);
    if (m_bIndicesSubscribed) {
        for (int i = 0; i < kInfoBarIndexCount; ++i) g_MainSubscriptions.Remove(CInfoBarFeed::IndexSymbol(i), this, kSubLevel1);
        m_bIndicesSubscribed = false;
    }
    UnsubscribePositions();
    // Whatever a racing call left behind: no table may keep a pointer to this window.
    UnsubscribeWindowEverywhere(this);
    // A worker that outlived the timeout sees this in Work and returns before it handles another
    // message.
    m_pShared->initialised.store(false);
    m_pRing->Reset();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- the message path

void CInfoBarView::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // At least two bytes are needed to read the type at message[1], and a message longer than a
    // ring slot is dropped whole.
    if (n < 2 || n > CMessageRing::kSlotBytes) return;
    // This list mirrors the cases in CInfoBarFeed::Handle. A type added there must be added here
    // too, or it will not reach the ring.
    switch (message[1]) {
        case '\x04': case '\x05': case '\x06': case '\x07':
        case '2': case '3': case '6': case 'M': case 'k':
            m_pRing->Put(message, n);
            break;
        default: break;
    }
}

// Runs on the worker thread and gets Shared rather than the view, so it has no control to touch.
// The feed is used outside the lock because this is the one thread that calls it; the lock covers
// just the merge into pending.
void CInfoBarView::Work(Shared& shared, const char* message, int length) {
    if (!shared.initialised.load()) return;
    InfoBarUpdate update;
    shared.feed.Handle(message, length, update);
    if (update.Empty()) return;
    {
        std::lock_guard g(shared.lock);
        shared.pending.Merge(std::move(update));
    }
    // One post per burst: the user-interface thread takes everything merged meanwhile.
    if (!shared.posted.exchange(true)) pf::PostMessage(shared.hwnd, WM_INFO_BAR_UPDATE, 0, 0);
}

pf::LRESULT CInfoBarView::OnInfoBarUpdate(pf::WPARAM, pf::LPARAM) {
    // This must come before the swap. Were it after, the worker could merge an update in between,
    // see posted still true and skip its post, and that update would wait for some later message.
    m_pShared->posted.store(false);
    InfoBarUpdate update;
    {
        std::lock_guard g(m_pShared->lock);
        // Taking the contents by swap leaves pending empty and keeps the lock short; the controls
        // are changed after it is released.
        std::swap(update, m_pShared->pending);
    }
    Apply(update);
    return 0;
}

bool CInfoBarView::UpdatePending() const {
    std::lock_guard g(m_pShared->lock);
    return !m_pShared->pending.Empty();
}

pf::LRESULT CInfoBarView::OnServerData(pf::WPARAM, pf::LPARAM) { return 1; }

void CInfoBarView::Apply(InfoBarUpdate& update) {
    for (int i = 0; i < kInfoBarIndexCount; ++i) {
        const auto& c = update.colours[static_cast<size_t>(i)];
        if (!c || *c == m_SlotColours[static_cast<size_t>(i)]) continue;
        m_SlotColours[static_cast<size_t>(i)] = *c;
        // OnCtlColor hands out this brush, so it is renewed together with the colour; the text
        // background and the area around it would otherwise differ.
        m_SlotBrushes[static_cast<size_t>(i)] = pf::Brush(*c);
        // Needed for the case where the text is unchanged, since SetField then leaves the control
        // alone and would not repaint it.
        if (pf::Wnd* w = GetDlgItem(FieldId(kIbDjia + i))) w->Invalidate();
    }
    for (int f = 0; f < kIbFieldCount; ++f)
        if (update.texts[static_cast<size_t>(f)]) SetField(f, *update.texts[static_cast<size_t>(f)]);
}

void CInfoBarView::SetField(int field, const std::string& text) {
    pf::Wnd* w = GetDlgItem(FieldId(field));
    // Equal text is skipped, which spares a repaint when the timer or a quote brings the same
    // value again.
    if (w != nullptr && w->GetWindowText() != text) w->SetWindowText(text);
}

std::string CInfoBarView::FieldText(int field) const {
    const pf::Wnd* w = GetDlgItem(FieldId(field));
    return w != nullptr ? w->GetWindowText() : std::string{};
}

// ---------------------------------------------------------------- window messages

void CInfoBarView::OnTimer(pf::UINT_PTR id) {
    if (id == kClockTimer) SetField(kIbMarketTime, CInfoBarFeed::MarketTimeText());
    CFormViewUpdateWnd::OnTimer(id);
}

void CInfoBarView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (IsInitialised()) LayoutFields(cx);
}

void CInfoBarView::LayoutFields(int width) {
    if (m_nHorizontal != 0) {
        int x = 0;
        for (const Placed& p : kPlaced) {
            // Positions are running sums of the widths: the time starts at 0 and is 55 wide, the
            // DJIA label follows at 55 and its value at 85.
            if (pf::Wnd* w = GetDlgItem(p.id)) w->MoveWindow(x, 0, p.rowWidth, kOneRowHeight);
            x += p.rowWidth;
        }
        return;
    }
    const int half = width / 2;
    int y = 0;
    // Eleven rows of a label (or the combo box) and a value, then the account line.
    for (size_t i = 0; i + 1 < std::size(kPlaced); i += 2) {
        if (pf::Wnd* w = GetDlgItem(kPlaced[i].id)) w->MoveWindow(0, y, half, kRowHeight);
        // The value takes what is left of an odd width: 301 gives 150 for the label and 151 for
        // the value, with no gap at the edge.
        if (pf::Wnd* w = GetDlgItem(kPlaced[i + 1].id)) w->MoveWindow(half, y, width - half, kRowHeight);
        y += kRowHeight;
    }
    if (pf::Wnd* w = GetDlgItem(IDC_IB_ACCOUNT)) w->MoveWindow(0, kAccountLineTop, width, kRowHeight);
}

const pf::Brush* CInfoBarView::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    const pf::UINT id = wnd->GetDlgCtrlID();
    if (id == IDC_IB_MARKET_TIME) {
        dc->SetTextColor(m_TimeText);
        dc->SetBkColor(m_TimeBack);
        dc->SetBkMode(pf::TRANSPARENT);
        return &m_TimeBrush;
    }
    for (int i = 0; i < kInfoBarIndexCount; ++i) {
        if (id != FieldId(kIbDjia + i)) continue;
        dc->SetTextColor(pf::RGB(0, 0, 0));
        dc->SetBkColor(m_SlotColours[static_cast<size_t>(i)]);
        return &m_SlotBrushes[static_cast<size_t>(i)];
    }
    return def;
}

// ---------------------------------------------------------------- commands

void CInfoBarView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_INFO_BAR_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_IB_ALWAYS_ON_TOP, FloatingFrames());
    popup->CheckMenuItem(ID_IB_HORIZONTAL, m_nHorizontal != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED);
    // TPM_RETURNCMD makes the menu return the chosen id, 0 when it is dismissed, instead of
    // sending it. The id is then sent as WM_COMMAND, so a menu choice runs the handlers in the
    // message map.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CInfoBarView::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // The document gets the state that came out of the toggle, which is what a later save stores
    // and OnInitialUpdate restores.
    if (m_pDoc != nullptr) m_pDoc->Settings().alwaysOnTop = on;
}

void CInfoBarView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
}

void CInfoBarView::OnHorizontal() {
    m_nHorizontal = m_nHorizontal != 0 ? 0 : 1;
    if (m_pDoc != nullptr) m_pDoc->Settings().horizontal = m_nHorizontal;
    // Toggling does not resize the window, so the fields are moved from here rather than by
    // OnSize.
    LayoutFields(GetClientRect().right);
    Invalidate();
}

void CInfoBarView::OnUpdateHorizontal(pf::CmdUI* ui) { ui->SetCheck(m_nHorizontal != 0 ? 1 : 0); }
