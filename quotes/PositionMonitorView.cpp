// The position monitor: lifetime, symbols and subscriptions, the worker, and the commands.
#include "quotes/PositionMonitorView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColumnChooserDlg.h"
#include "quotes/PositionMonitorIntake.h"
#include "quotes/TickerSettingsDlg.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/TradeEngine.h"

// Column width and order messages carry the header's changes back into the document's settings,
// and WM_SERVER_DATA empties the ring on the window's own thread. The commands arrive as
// WM_COMMAND, among other ways from OnContextMenu, which sends the chosen id itself.
PF_BEGIN_MESSAGE_MAP(CPositionMonitorView, CFormViewUpdateWnd)
    ON_COMMAND(ID_PM_FONT, OnFont)
    ON_COMMAND(ID_PM_BACK_COLOR, OnBackColor)
    ON_COMMAND(ID_PM_CUSTOMIZE, OnCustomize)
    ON_COMMAND(ID_PM_COLUMNS, OnColumns)
    ON_COMMAND(ID_PM_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_PM_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
PF_END_MESSAGE_MAP()

namespace {

// Read anew at each use, so the menu and the toggle follow the current setting.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// The columns as the header shows them: titles, alignment.
struct ColumnInfo {
    const char* title;
    int format;
};
// The position in this table is the column number, so the entries must stay in the order of the
// kPm column constants. Column 0 has no title and is kept at width 0.
const std::array<ColumnInfo, kPmColumnCount> kColumns = {{
    {"", pf::LVCFMT_LEFT},
    {"Symbol", pf::LVCFMT_LEFT},
    {"Price", pf::LVCFMT_RIGHT},
    {"Volume", pf::LVCFMT_RIGHT},
    {"Time", pf::LVCFMT_LEFT},
    {"Mmid", pf::LVCFMT_LEFT},
    {"Exchange", pf::LVCFMT_LEFT},
    {"Currency", pf::LVCFMT_LEFT},
}};

// The trade engine's futures kind is 3, the table's 2.
int TableKind(int kind) { return kind == 3 ? 2 : kind; }

// Returns the subscription bits this window holds for the symbol, or 0 if the symbol has no
// subscriber list. The list is only touched under the table's lock. The lock is released on
// return, so the result is a snapshot.
uint32_t HeldMask(CSymbolSubscriptions& table, std::string_view symbol, const CFormViewUpdateWnd* window) {
    pf::CsGuard g(table.Lock());
    const CSubscriberList* list = table.Find(symbol);
    return list != nullptr ? list->MaskOf(window) : 0;
}

}  // namespace

// ---------------------------------------------------------------- construction

CPositionMonitorView::CPositionMonitorView()
    : CFormViewUpdateWnd(IDD_POSITION_MONITOR),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(kKindName) {
    // Gives the filter and the level 2 flag the default settings until OnInitialUpdate takes the
    // document's.
    TakeFilters(PositionMonitorSettings());
}

CPositionMonitorView::~CPositionMonitorView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when the attached document is of another type. OnInitialUpdate then leaves m_pDoc null,
// which is why the handlers test it.
CPositionMonitorViewDoc* CPositionMonitorView::GetPositionDoc() const {
    return dynamic_cast<CPositionMonitorViewDoc*>(GetDocument());
}

std::unique_ptr<pf::Wnd> CPositionMonitorView::CreateFormControl(const pf::ControlTemplate& item,
                                                                 const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    // Other controls go back to the caller unchanged.
    if (!made || item.id != IDC_POSITION_MONITOR_LIST) return made;
    // The member m_List takes over the place of the control made from the template. Null is
    // returned because the view holds the list as a member, so the caller gets nothing to own.
    m_List.ReplaceWindow(made.get());
    return nullptr;
}

int CPositionMonitorView::OnCreate(pf::CREATESTRUCT* cs) {
    // A failed base creation ends here, before the window is registered or accepts drops.
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::Position);
    m_DropTarget.Register(this);
    return 0;
}

// Builds the complete filter first and then swaps it in, so a reader on another thread gets the
// old set or the new one, not a mixture.
void CPositionMonitorView::TakeFilters(const PositionMonitorSettings& s) {
    prints::PrintFilter f;
    f.level1 = s.level1 != 0;
    f.level2 = s.level2 != 0;
    f.showTrades = s.showTrades != 0;
    f.showBids = s.showBids != 0;
    f.showAsks = s.showAsks != 0;
    f.minimumSize = s.minSize;
    f.mmid.all = s.mmidAll != 0;
    f.mmid.ecnOnly = s.mmidEcnOnly != 0;
    f.mmid.exceptEcn = s.mmidExceptEcn != 0;
    f.mmid.one = s.mmidOne != 0;
    // The participant code of a quote is at most 15 characters.
    f.mmid.text = std::string(prints::CutToField(s.mmidText, 16));
    {
        // Held for the move only, so the worker hardly waits for it.
        std::lock_guard g(m_FilterLock);
        m_Filter = std::move(f);
    }
    // A separate atomic copy lets OnServerMessage and AddSymbol test level 2 without taking the
    // filter lock.
    m_bLevel2.store(s.level2 != 0);
}

// Returns a copy, so the caller can use it for a whole message after the lock is released.
prints::PrintFilter CPositionMonitorView::Filter() const {
    std::lock_guard g(m_FilterLock);
    return m_Filter;
}

void CPositionMonitorView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetPositionDoc();
    // Without a position document the view stays uninitialised and no worker starts. OnSize and
    // OnServerData then do nothing.
    if (m_pDoc == nullptr) return;
    PositionMonitorSettings& s = m_pDoc->Settings();
    // The clamped step is written back, so the document and the list work with the same value.
    s.priceStep = CPositionMonitorViewDoc::ClampPriceStep(s.priceStep);
    SetAlwaysOnTop(s.alwaysOnTop, FloatingFrames());

    m_List.SetOwner(this);
    // Must be set before StartWorker, because PositionMonitorWorker drops messages while it is
    // false.
    m_bInitialised.store(true);
    const bool hasList = m_List.GetSafeHwnd() != pf::HWND{};
    if (hasList) {
        LayoutList();
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | pf::LVS_EX_HEADERDRAGDROP);
        m_List.ClearRows();
        for (int c = 0; c < kPmColumnCount; ++c)
            m_List.InsertColumn(c, kColumns[static_cast<size_t>(c)].title, kColumns[static_cast<size_t>(c)].format,
                                c == 0 ? 0 : s.widths[static_cast<size_t>(c)]);
        // Black only until ApplyColours sets the document's background below.
        m_List.SetBkColor(pf::RGB(0, 0, 0));
    }
    m_LogFont = s.font;
    ApplyFont();
    LayoutColumns();
    m_List.SetPriceStep(s.priceStep);
    // Needed before the worker starts and before SubscribeAll, since both depend on the filter or
    // the level 2 flag.
    TakeFilters(s);
    ApplyColours(s);
    if (hasList) {
        // The stored order can only be applied once all columns are inserted. OnColumnOrder is the
        // way back into the document.
        const std::array<int32_t, kPmColumnCount> order = m_pDoc->ColumnOrder();
        m_List.SetColumnOrderArray(std::vector<int>(order.begin(), order.end()));
    }

    // The id goes in by pointer and is stored back before the document is written, so a value
    // changed by the join is saved with it.
    int32_t linkId = s.linkId;
    JoinLinkGroup(this, kKindName, &linkId);
    s.linkId = linkId;
    NameWindowDocument(*m_pDoc, kKindName, ".pos");
    WriteWindowDocument(*m_pDoc);

    // Started before this window subscribes its table, so the ring has a reader when the first
    // messages come in.
    StartWorker();
    // Every open monitor's table takes the account's symbols, this one's included.
    if (CTradeEngine* engine = g_TradeEngine) {
        // Makes only the table entry. This window's subscriptions follow together in SubscribeAll
        // at the end. The cast passes over windows that are not position monitors.
        const CPositionList::MonitorTableAdd toTable = [](CFormViewUpdateWnd* w, std::string_view symbol, int kind) {
            if (auto* monitor = dynamic_cast<CPositionMonitorView*>(w)) monitor->m_List.AddSymbol(symbol, kind);
        };
        // The kinds passed here and below are already the table's own (0 stock, 1 option, 2
        // futures), so TableKind is not needed. A list that does not exist is skipped.
        for (const auto& list : {engine->GetStockCashLongs(), engine->GetStockMarginLongs(), engine->GetStockShorts()})
            if (list) list->AddToPositionMonitors(0, toTable);
        for (const auto& list : {engine->GetOptionCashLongs(), engine->GetOptionMarginLongs(), engine->GetOptionShorts()})
            if (list) list->AddToPositionMonitors(1, toTable);
        for (const auto& list : {engine->GetFuturesLongs(), engine->GetFuturesShorts()})
            if (list) list->AddToPositionMonitors(2, toTable);
    }
    m_List.SubscribeAll(m_bLevel2.load());
}

void CPositionMonitorView::StartWorker() {
    // The callback captures this, so the worker has to be stopped before the view goes away.
    m_Worker.Start(m_pRing, [this](const char* message, int length) { PositionMonitorWorker(message, length); }, "Position", this);
}

// Runs twice in the usual course, from OnDestroy and from the destructor, so it must stay harmless
// on a worker that is already stopped or was never started.
void CPositionMonitorView::StopWorker() { m_Worker.Stop(); }

void CPositionMonitorView::OnDestroy() {
    // Out of the registry first: the trade engine then adds no symbol behind the unsubscribe.
    UnregisterFromKind();
    // Has to come before the unsubscribe: the worker can itself call SubscribeAll on the list and
    // would bring the subscriptions back.
    StopWorker();
    m_List.UnsubscribeAll();
    // Whatever a racing call left behind: no table may keep a pointer to this window.
    UnsubscribeWindowEverywhere(this);
    // The worker is stopped and the subscriptions are gone by now, so what is left in the ring has
    // no reader.
    m_pRing->Reset();
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

void CPositionMonitorView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // A size message can come before OnInitialUpdate has inserted the columns.
    if (!m_bInitialised.load()) return;
    LayoutList();
    LayoutColumns();
}

void CPositionMonitorView::LayoutList() {
    if (m_List.GetSafeHwnd() == pf::HWND{}) return;
    const pf::RECT rc = GetClientRect();
    m_List.MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

// Carries the document's widths and shown flags to the list. A hidden column gets width 0 in the
// list while its stored width stays: one stored at 80 returns at 80 when it is shown again.
void CPositionMonitorView::LayoutColumns() {
    if (m_pDoc == nullptr) return;
    const PositionMonitorSettings& s = m_pDoc->Settings();
    // Every column may be resized while the widths are set; then the hidden ones lock again.
    for (int c = kPmSymbol; c < kPmColumnCount; ++c) m_List.SetColumnShown(c, 1);
    // Widths are set only when the window exists and has its full set of columns. The shown flags
    // are set in either case.
    if (m_List.GetSafeHwnd() != pf::HWND{} && m_List.GetColumnCount() == kPmColumnCount) {
        m_List.SetColumnWidth(0, 0);
        for (int c = kPmSymbol; c < kPmColumnCount; ++c)
            m_List.SetColumnWidth(c, s.shown[static_cast<size_t>(c)] != 0 ? s.widths[static_cast<size_t>(c)] : 0);
    }
    for (int c = kPmSymbol; c < kPmColumnCount; ++c) m_List.SetColumnShown(c, s.shown[static_cast<size_t>(c)]);
}

void CPositionMonitorView::ApplyColours(const PositionMonitorSettings& s) {
    const auto& c = s.colours;
    m_List.SetBelowBidColor(c[kPmBelowBid]);
    m_List.SetAtBidColor(c[kPmAtBid]);
    m_List.SetAtAskColor(c[kPmAtAsk]);
    m_List.SetAboveAskColor(c[kPmAboveAsk]);
    m_List.SetBetweenColor(c[kPmBetween]);
    m_List.SetLevel1BidColor(c[kPmLevel1Bid]);
    m_List.SetLevel1AskColor(c[kPmLevel1Ask]);
    m_List.SetLevel2BidColor(c[kPmLevel2Bid]);
    m_List.SetLevel2AskColor(c[kPmLevel2Ask]);
    m_List.SetBackColor(s.background);
    // The list's own background is set even without a window; the control's colour needs one.
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(s.background);
}

void CPositionMonitorView::ApplyFont() {
    // Kept as a member because a control does not take ownership of the font it is given.
    m_Font = pf::Font(m_LogFont);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetFont(m_Font);
}

// ---------------------------------------------------------------- symbols

void CPositionMonitorView::AddSymbol(std::string_view symbol, int kind) {
    if (symbol.empty()) return;
    const int tableKind = TableKind(kind);
    // An unknown kind, or a symbol the list does not accept, ends here without a subscription.
    // Kind 3 has become 2 and passes; kind 4 stays 4 and is refused.
    if (tableKind < 0 || tableKind > 2 || !m_List.AddSymbol(symbol, tableKind)) return;
    switch (tableKind) {
        // Only stocks can carry level 2. Options and futures share one subscription table and
        // differ in their mask; RemoveSymbol relies on the same split.
        case 0: g_MainSubscriptions.Subscribe(symbol, this, m_bLevel2.load() ? kSubLevel1 | kSubLevel2 : kSubLevel1); break;
        case 1: g_OptionSubscriptions.Subscribe(symbol, this, kSubOptionLevel1); break;
        default: g_OptionSubscriptions.Subscribe(symbol, this, kSubFuturesLevel1); break;
    }
}

void CPositionMonitorView::RemoveSymbol(std::string_view symbol, int kind) {
    CSymbolSubscriptions& table = TableKind(kind) == 0 ? g_MainSubscriptions : g_OptionSubscriptions;
    // The mask comes from the subscription table and not from m_bLevel2, so the window gives up
    // exactly what it holds even if the setting has changed since it subscribed.
    const uint32_t held = HeldMask(table, symbol, this);
    if (held != 0) table.Remove(symbol, this, held);
    m_List.RemoveSymbol(symbol);
}

void CPositionMonitorView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // Only stocks: the monitor shows no other instrument it was not given by the account.
    if (symbolKey == nullptr || instrumentType != 0) return;
    // Takes the same path as a symbol from the trade engine, including the refusal of empty text
    // and the subscription.
    AddSymbol(symbolKey, 0);
}

// ---------------------------------------------------------------- the message path

void CPositionMonitorView::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // At least three bytes, so the type at index 1 can be read, and no more than one ring slot
    // holds.
    if (n < 3 || n > CMessageRing::kSlotBytes) return;
    // Only these types reach the ring. Type 'P' is taken only while level 2 is on, so it uses no
    // slots otherwise.
    const char type = message[1];
    if (type == '2' || type == '3' || type == '6' || type == 't' || (type == 'P' && m_bLevel2.load()))
        m_pRing->Put(message, n);
}

void CPositionMonitorView::PositionMonitorWorker(const char* message, int length) {
    if (!m_bInitialised.load()) return;
    // Taken once per message: a change made in OnCustomize counts from the next message on, and
    // one message is judged by one set of filters.
    const prints::PrintFilter filter = Filter();
    if (HandlePositionMonitorMessage(m_List, filter, message, length) == PositionMonitorAction::SubscribeAll)
        m_List.SubscribeAll(filter.level2);
}

// Empties the ring through the worker's own handler, so messages are treated alike on either
// thread.
pf::LRESULT CPositionMonitorView::OnServerData(pf::WPARAM, pf::LPARAM) {
    if (!m_bInitialised.load()) return 0;
    m_pRing->DrainOnUiThread([this](const char* message, int length) { PositionMonitorWorker(message, length); });
    return 0;
}

// ---------------------------------------------------------------- commands

void CPositionMonitorView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_POSITION_MONITOR_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_PM_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the menu returns the chosen id and sends no command, so it is sent here.
    // Zero means nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CPositionMonitorView::OnFont() {
    // Starts from the font in use; cancelling leaves everything as it was.
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    // A new font resets the header's widths: the stored ones are applied again.
    LayoutColumns();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Settings().font = m_LogFont;
}

void CPositionMonitorView::OnBackColor() {
    if (m_pDoc == nullptr) return;
    pf::ColorDialog dlg(m_pDoc->Settings().background, 0, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    const pf::COLORREF c = dlg.GetColor();
    // Only the background is changed, in the document and in the list. The row colours stay, so
    // ApplyColours is not needed.
    m_pDoc->Settings().background = c;
    m_List.SetBackColor(c);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(c);
    Invalidate();
}

// Copies the settings into the dialog and back again only after OK, so a cancelled dialog changes
// nothing.
void CPositionMonitorView::OnCustomize() {
    if (m_pDoc == nullptr) return;
    PositionMonitorSettings& s = m_pDoc->Settings();
    CTickerSettingsDlg dlg(GetParentFrame());
    dlg.m_level2Choices = 1;
    dlg.m_level1 = s.level1;
    dlg.m_level2 = s.level2;
    dlg.m_showTrades = s.showTrades;
    dlg.m_showBids = s.showBids;
    dlg.m_showAsks = s.showAsks;
    dlg.m_minSize = s.minSize;
    dlg.m_mmidAll = s.mmidAll;
    dlg.m_mmidEcnOnly = s.mmidEcnOnly;
    dlg.m_mmidExceptEcn = s.mmidExceptEcn;
    dlg.m_mmidOne = s.mmidOne;
    dlg.m_mmidText = s.mmidText;
    dlg.m_priceStep = s.priceStep;
    dlg.m_colorBelowBid = s.colours[kPmBelowBid];
    dlg.m_colorAtBid = s.colours[kPmAtBid];
    dlg.m_colorAtAsk = s.colours[kPmAtAsk];
    dlg.m_colorAboveAsk = s.colours[kPmAboveAsk];
    dlg.m_colorBetween = s.colours[kPmBetween];
    dlg.m_colorLevel1Bid = s.colours[kPmLevel1Bid];
    dlg.m_colorLevel1Ask = s.colours[kPmLevel1Ask];
    dlg.m_colorLevel2Bid = s.colours[kPmLevel2Bid];
    dlg.m_colorLevel2Ask = s.colours[kPmLevel2Ask];
    if (dlg.DoModal() != pf::IDOK) return;

    // Must be read before s.level2 is overwritten, because the subscription change below depends
    // on the old value.
    const bool wasLevel2 = s.level2 != 0;
    s.level1 = dlg.m_level1;
    s.level2 = dlg.m_level2;
    s.showTrades = dlg.m_showTrades;
    s.showBids = dlg.m_showBids;
    s.showAsks = dlg.m_showAsks;
    s.minSize = dlg.m_minSize;
    s.mmidAll = dlg.m_mmidAll;
    s.mmidEcnOnly = dlg.m_mmidEcnOnly;
    s.mmidExceptEcn = dlg.m_mmidExceptEcn;
    s.mmidOne = dlg.m_mmidOne;
    // Cut to the same length as in TakeFilters, so the document keeps the very text the filter
    // compares.
    s.mmidText = std::string(prints::CutToField(dlg.m_mmidText, 16));
    s.priceStep = CPositionMonitorViewDoc::ClampPriceStep(dlg.m_priceStep);
    s.colours[kPmBelowBid] = dlg.m_colorBelowBid;
    s.colours[kPmAtBid] = dlg.m_colorAtBid;
    s.colours[kPmAtAsk] = dlg.m_colorAtAsk;
    s.colours[kPmAboveAsk] = dlg.m_colorAboveAsk;
    s.colours[kPmBetween] = dlg.m_colorBetween;
    s.colours[kPmLevel1Bid] = dlg.m_colorLevel1Bid;
    s.colours[kPmLevel1Ask] = dlg.m_colorLevel1Ask;
    s.colours[kPmLevel2Bid] = dlg.m_colorLevel2Bid;
    s.colours[kPmLevel2Ask] = dlg.m_colorLevel2Ask;

    // Comes before the subscription change: with the old flag, OnServerMessage would still turn
    // away the first level 2 messages.
    TakeFilters(s);
    const bool level2 = s.level2 != 0;
    // Only a real change touches the subscriptions. From on to off drops level 2, from off to on
    // adds it, and an unchanged choice does neither.
    if (wasLevel2 && !level2) m_List.UnsubscribeLevel2();
    if (!wasLevel2 && level2) m_List.SubscribeLevel2();
    ApplyColours(s);
    m_List.SetPriceStep(s.priceStep);
}

void CPositionMonitorView::OnColumns() {
    if (m_pDoc == nullptr) return;
    PositionMonitorSettings& s = m_pDoc->Settings();
    CColumnChooserDlg dlg(GetParentFrame());
    dlg.m_mode = 1;
    dlg.m_showSymbol = s.shown[kPmSymbol];
    dlg.m_showPrice = s.shown[kPmPrice];
    dlg.m_showVolume = s.shown[kPmVolume];
    dlg.m_showTime = s.shown[kPmTime];
    dlg.m_showMmid = s.shown[kPmMmid];
    dlg.m_showExchange = s.shown[kPmExchange];
    dlg.m_showCurrency = s.shown[kPmCurrency];
    if (dlg.DoModal() != pf::IDOK) return;
    // Stored as exactly 0 or 1, whatever nonzero value the dialog holds.
    s.shown[kPmSymbol] = dlg.m_showSymbol != 0 ? 1 : 0;
    s.shown[kPmPrice] = dlg.m_showPrice != 0 ? 1 : 0;
    s.shown[kPmVolume] = dlg.m_showVolume != 0 ? 1 : 0;
    s.shown[kPmTime] = dlg.m_showTime != 0 ? 1 : 0;
    s.shown[kPmMmid] = dlg.m_showMmid != 0 ? 1 : 0;
    s.shown[kPmExchange] = dlg.m_showExchange != 0 ? 1 : 0;
    s.shown[kPmCurrency] = dlg.m_showCurrency != 0 ? 1 : 0;
    LayoutColumns();
}

void CPositionMonitorView::OnAlwaysOnTop() {
    // The state the toggle returns is stored, so the document follows what was really set.
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (m_pDoc != nullptr) m_pDoc->Settings().alwaysOnTop = on;
}

void CPositionMonitorView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    // The item works only with floating windows, but its check mark shows the state in both cases.
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
}

pf::LRESULT CPositionMonitorView::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr || m_List.GetColumnCount() != kPmColumnCount) return 0;
    PositionMonitorSettings& s = m_pDoc->Settings();
    // Hidden columns are skipped: their width in the list is 0 and would wipe out the width kept
    // for showing them again.
    for (int c = kPmSymbol; c < kPmColumnCount; ++c)
        if (s.shown[static_cast<size_t>(c)] != 0) s.widths[static_cast<size_t>(c)] = m_List.GetColumnWidth(c);
    return 0;
}

pf::LRESULT CPositionMonitorView::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr) return 0;
    const std::vector<int> order = m_List.GetColumnOrderArray();
    // A shorter array is ignored as a whole, so the stored order is not left half replaced.
    if (order.size() < static_cast<size_t>(kPmColumnCount)) return 0;
    for (int c = 0; c < kPmColumnCount; ++c) m_pDoc->Settings().order[static_cast<size_t>(c)] = order[static_cast<size_t>(c)];
    return 0;
}
