// The time and sales window: lifetime, symbol, the feed's way into the window, and commands.
#include "quotes/TimeAndSale.h"

#include <algorithm>

#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColumnChooserDlg.h"
#include "quotes/TickerSettingsDlg.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// The worker posts the title and notice messages to itself as window messages, so document titles
// and message boxes are handled on the window's thread.
PF_BEGIN_MESSAGE_MAP(CTimeAndSaleView, CFormViewUpdateWnd)
    ON_COMMAND(ID_TAS_FONT, OnFont)
    ON_COMMAND(ID_TAS_BACK_COLOR, OnBackColor)
    ON_COMMAND(ID_TAS_CUSTOMIZE, OnCustomize)
    ON_COMMAND(ID_TAS_COLUMNS, OnColumns)
    ON_COMMAND(ID_TAS_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_TAS_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(CTimeAndSaleView::WM_SET_DOC_TITLE, OnSetDocTitle)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(CTimeAndSaleView::kNoticeMessage, OnNotice)
    ON_NOTIFY(pf::NM_CLICK, IDC_TAS_LIST, OnListClick)
PF_END_MESSAGE_MAP()

namespace {

using Data = CTimeAndSaleDocData;

constexpr int kEntryWidth = 80;
constexpr int kEntryHeight = 20;
// The entry box covers rows 0 to 19, which leaves one free row above the list.
constexpr int kListTop = 21;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// An empty optional means no frame was composed, and then nothing is sent.
void Send(const std::optional<std::string>& frame) {
    if (frame) SendFrameToServer(*frame, kTargetMain);
}

// The list's data columns (1 to 5) and where each one's shown flag and width are kept.
struct ColumnPlace {
    int listColumn;
    int shown;   // Data::Shown
    int width;   // Data::Width
};
// ApplyColumnWidths and OnColumnWidths both walk this table, so a column without a row here would
// neither get its stored width nor have a changed one saved.
constexpr ColumnPlace kColumns[] = {
    {CPrintListCtrl::kColPrice, Data::kShowPrice, Data::kWidthPrice},
    {CPrintListCtrl::kColVolume, Data::kShowVolume, Data::kWidthVolume},
    {CPrintListCtrl::kColTime, Data::kShowTime, Data::kWidthTime},
    {CPrintListCtrl::kColMmid, Data::kShowMmid, Data::kWidthMmid},
    {CPrintListCtrl::kColExchange, Data::kShowExchange, Data::kWidthExchange},
};

// Builds a complete filter from the document's settings, so the feed gets them as one value.
// Colours and the price step are not part of it; they go to the list through ApplyColours.
CTimeAndSaleFilter FilterOf(const Data& d) {
    CTimeAndSaleFilter f;
    f.level1 = d.level1;
    f.level2 = d.level2;
    f.showTrades = d.showTrades;
    f.showBids = d.showBids;
    f.showAsks = d.showAsks;
    f.minSize = d.minSize;
    for (int i = 0; i < Data::kMmidCount; ++i) f.mmid[static_cast<size_t>(i)] = d.mmid[static_cast<size_t>(i)];
    f.mmidText = d.mmidText;
    return f;
}

}  // namespace

// ---------------------------------------------------------------- construction

CTimeAndSaleView::CTimeAndSaleView()
    : CFormViewUpdateWnd(IDD_TIME_AND_SALE),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(kKindName) {}

CTimeAndSaleView::~CTimeAndSaleView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when there is no document or it is of another class. OnInitialUpdate then returns early,
// m_bInitialised stays false, and Layout does nothing.
CTimeAndSaleViewDoc* CTimeAndSaleView::GetTimeAndSaleDoc() const {
    return dynamic_cast<CTimeAndSaleViewDoc*>(GetDocument());
}

// For the list item the result is null because the member m_List now stands for that control. The
// object the base class made is destroyed on return.
std::unique_ptr<pf::Wnd> CTimeAndSaleView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made || item.id != IDC_TAS_LIST) return made;
    // The print list takes the template control's place.
    m_List.ReplaceWindow(made.get());
    return nullptr;
}

int CTimeAndSaleView::OnCreate(pf::CREATESTRUCT* cs) {
    // -1 is the framework's sign that creation failed; nothing further is set up on a window that
    // will not exist.
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_SymbolEdit.Create(this, pf::RECT{0, 0, kEntryWidth, kEntryHeight}, IDC_TAS_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::TimeOfSale);
    m_DropTarget.Register(this);
    return 0;
}

// The order matters: settings reach the feed and the list first, then the link group is joined and
// the document written, and the worker and the subscription come last. Prints therefore meet a
// list that already has its columns, filter and colours.
void CTimeAndSaleView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetTimeAndSaleDoc();
    if (m_pDoc == nullptr) return;
    Data& doc = m_pDoc->Data();

    SetAlwaysOnTop(doc.alwaysOnTop, FloatingFrames());
    // Opens the gate in Layout and TimeSaleWorker. It has to come before the Layout call below,
    // which would otherwise return without placing anything.
    m_bInitialised.store(true);

    m_Filter = FilterOf(doc);
    m_Feed.SetFilter(m_Filter);
    m_Shown = doc.shown;
    m_Background = doc.background;
    m_LogFont = doc.font;
    if (m_List.GetSafeHwnd() != pf::HWND{}) {
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | pf::LVS_EX_HEADERDRAGDROP);
        // Stands ahead of the five data columns with no width; ApplyColumnWidths sets it back to 0
        // on every pass.
        m_List.InsertColumn(CPrintListCtrl::kColRef, "refrence", pf::LVCFMT_LEFT, 0);
        m_List.InsertColumn(CPrintListCtrl::kColPrice, "Price", pf::LVCFMT_RIGHT, doc.widths[Data::kWidthPrice]);
        m_List.InsertColumn(CPrintListCtrl::kColVolume, "Volume", pf::LVCFMT_RIGHT, doc.widths[Data::kWidthVolume]);
        m_List.InsertColumn(CPrintListCtrl::kColTime, "Time", pf::LVCFMT_LEFT, doc.widths[Data::kWidthTime]);
        m_List.InsertColumn(CPrintListCtrl::kColMmid, "Mmid", pf::LVCFMT_LEFT, doc.widths[Data::kWidthMmid]);
        m_List.InsertColumn(CPrintListCtrl::kColExchange, "Exchange", pf::LVCFMT_LEFT,
                            doc.widths[Data::kWidthExchange]);
    }
    m_List.ClearRows();
    ApplyFont();
    ApplyColumnWidths();
    ApplyColours();
    if (m_List.GetSafeHwnd() != pf::HWND{}) {
        // The order is asked for with the header's actual column count. An empty answer leaves the
        // columns as they were inserted.
        const std::vector<int> order = m_pDoc->HeaderOrder(m_List.GetHeaderCtrl()->GetItemCount());
        if (!order.empty()) m_List.SetColumnOrderArray(order);
    }
    const pf::RECT rc = GetClientRect();
    // Called by hand because size messages that came before m_bInitialised was set were ignored by
    // Layout.
    Layout(rc.right - rc.left, rc.bottom - rc.top);

    // A stored symbol goes into frames: one that could not stand in a frame is dropped.
    std::string symbol = doc.symbol;
    if (!IsSubscribableSymbol(symbol)) symbol.clear();
    // The key the window was last given. SetSymbol and ReceiveLinkedSymbol leave this one before
    // they take the next.
    m_strEntryKey = symbol;

    // Passed by address, so joining can replace the id; the result goes back into the document
    // before it is written below.
    int32_t linkId = doc.linkId;
    JoinLinkGroup(this, kKindName, &linkId, symbol.c_str());
    doc.linkId = linkId;
    NameWindowDocument(*m_pDoc, kKindName, ".tim");
    WriteWindowDocument(*m_pDoc);

    // The worker runs before the subscription is made, so something drains the ring when the first
    // messages arrive.
    StartWorker();
    if (!symbol.empty()) SubscribeSymbol(symbol);
}

void CTimeAndSaleView::StartWorker() {
    // The callback captures this, so the worker has to be stopped before the view goes. OnDestroy
    // does that, and the destructor does it for a view that had no window.
    m_Worker.Start(m_pRing, [this](const char* message, int length) { TimeSaleWorker(message, length); }, "TimeAndSale", this);
}

void CTimeAndSaleView::StopWorker() { m_Worker.Stop(); }

void CTimeAndSaleView::OnDestroy() {
    // The worker goes first: nothing may reach the list once the window leaves.
    StopWorker();
    // Taken from the feed, which knows the symbol last begun. Leaving it before the ring is reset
    // means the registry no longer lists this window when the ring is emptied.
    const std::string symbol = m_Feed.GetSymbol();
    if (!symbol.empty()) LeaveSymbol(symbol);
    m_pRing->Reset();
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    // The base class comes last, since the steps above still work with this window.
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout, font, colours

void CTimeAndSaleView::Layout(int cx, int cy) {
    if (!m_bInitialised.load()) return;
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.MoveWindow(0, 0, kEntryWidth, kEntryHeight);
    // A client area 300 pixels high gives a list of 279. One of 10 pixels gives 0, where the plain
    // subtraction would pass a negative height.
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.MoveWindow(0, kListTop, cx, std::max(0, cy - kListTop));
    ApplyColumnWidths();
}

void CTimeAndSaleView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CTimeAndSaleView::ApplyColumnWidths() {
    if (m_pDoc == nullptr || m_List.GetSafeHwnd() == pf::HWND{}) return;
    const Data& doc = m_pDoc->Data();
    // The list refuses width changes of hidden columns: all are shown while the widths go in.
    m_List.SetShowPrice(1);
    m_List.SetShowVolume(1);
    m_List.SetShowTime(1);
    m_List.SetShowMmid(1);
    m_List.SetShowExchange(1);
    m_List.SetColumnWidth(CPrintListCtrl::kColRef, 0);
    // A hidden column is set to width 0, while its stored width stays in the document for when it
    // is shown again.
    for (const ColumnPlace& p : kColumns)
        m_List.SetColumnWidth(p.listColumn, m_Shown[static_cast<size_t>(p.shown)] != 0
                                                ? doc.widths[static_cast<size_t>(p.width)]
                                                : 0);
    // The real flags go back only after the loop; set earlier, they would make the list refuse the
    // widths of hidden columns.
    m_List.SetShowPrice(m_Shown[Data::kShowPrice]);
    m_List.SetShowVolume(m_Shown[Data::kShowVolume]);
    m_List.SetShowTime(m_Shown[Data::kShowTime]);
    m_List.SetShowMmid(m_Shown[Data::kShowMmid]);
    m_List.SetShowExchange(m_Shown[Data::kShowExchange]);
}

// Copies the document's nine row colours into the list. The price step goes along because
// OnCustomize can change it too and calls only this method to refresh the list.
void CTimeAndSaleView::ApplyColours() {
    if (m_pDoc == nullptr) return;
    const Data& doc = m_pDoc->Data();
    m_List.SetBelowBidColor(doc.colours[Data::kBelowBid]);
    m_List.SetAtBidColor(doc.colours[Data::kAtBid]);
    m_List.SetAtAskColor(doc.colours[Data::kAtAsk]);
    m_List.SetAboveAskColor(doc.colours[Data::kAboveAsk]);
    m_List.SetBetweenColor(doc.colours[Data::kBetween]);
    m_List.SetLevel1BidColor(doc.colours[Data::kLevel1Bid]);
    m_List.SetLevel1AskColor(doc.colours[Data::kLevel1Ask]);
    m_List.SetLevel2BidColor(doc.colours[Data::kLevel2Bid]);
    m_List.SetLevel2AskColor(doc.colours[Data::kLevel2Ask]);
    m_List.SetPriceStep(doc.priceStep);
    // The background comes from m_Background, not from the document, so whoever changes it has to
    // update that member first.
    m_List.SetBackColor(m_Background);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(m_Background);
}

void CTimeAndSaleView::ApplyFont() {
    // Kept in a member because the list goes on drawing with the font after this call returns.
    m_Font = pf::Font(m_LogFont);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetFont(m_Font);
}

// ---------------------------------------------------------------- symbol

uint32_t CTimeAndSaleView::LevelMask() const { return m_Filter.level2 != 0 ? kSubLevel1 | kSubLevel2 : kSubLevel1; }

// Returns the levels this window holds for the key, or 0 if the key has no subscribers. The lock
// covers both the lookup and the use of the pointer, since another thread could change the
// registry in between.
uint32_t CTimeAndSaleView::HeldMask(const std::string& key) {
    pf::CsGuard g(g_MainSubscriptions.Lock());
    const CSubscriberList* list = g_MainSubscriptions.Find(key);
    return list != nullptr ? list->MaskOf(this) : 0;
}

void CTimeAndSaleView::LeaveSymbol(const std::string& key) {
    if (key.empty()) return;
    // With what it holds, so a Level II it asked for is cancelled when nobody else keeps it.
    // Also called by the worker: only the registry is read here.
    const uint32_t mask = HeldMask(key);
    // A mask of 0 means this window holds nothing under the key, so leaving a symbol that was
    // already given up does nothing.
    if (mask != 0) g_MainSubscriptions.Remove(key, this, mask);
}

// Does not give up the previous symbol: callers that switch symbols must call LeaveSymbol first,
// or the old subscription would stay registered.
void CTimeAndSaleView::SubscribeSymbol(const std::string& key) {
    if (key.empty()) return;
    // The list and the ring start over before anything of the new symbol can come.
    m_Feed.BeginSymbol(key);
    m_pRing->Reset();
    const uint32_t mask = LevelMask();
    // Registered before any request goes out, so the replies find this window among the
    // subscribers.
    g_MainSubscriptions.Add(key, this, mask);
    Send(ComposePrintsHistoryRequest('0', key));
    Send(ComposeSubscribeRequest(kSubLevel1, key));
    // Level 1 is requested in every case, level 2 only when the filter is set to it. LevelMask
    // follows the same rule, so the registry and the requests agree.
    if ((mask & kSubLevel2) != 0) Send(ComposeSubscribeRequest(kSubLevel2, key));
    // Kept in the document so that a saved layout opens with this symbol.
    if (m_pDoc != nullptr) m_pDoc->Data().symbol = key;
    m_SymbolEdit.ShowAllSelected(DisplaySymbol(key));
}

// Returns 1 when the symbol is taken and 0 when it is refused, in which case the current symbol
// stays untouched. A null key counts as empty. There is no test for the same key, so entering the
// current symbol again clears the list and requests its history anew.
int32_t CTimeAndSaleView::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // Prints of stocks only; a key that could not stand in a frame is not taken.
    if (instrumentType != 0 || !IsSubscribableSymbol(key)) return 0;
    LeaveSymbol(m_strEntryKey);
    UpdateLinkSymbol(this, key.c_str());
    // The group hears of the change from here and not from ReceiveLinkedSymbol; if both sent it,
    // linked windows would keep passing the symbol round.
    BroadcastLinkSymbol(this, key.c_str(), 0);
    SubscribeSymbol(key);
    m_strEntryKey = key;
    return 1;
}

void CTimeAndSaleView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (instrumentType != 0) return;
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A symbol already on show ends here, so the list is not cleared and requested again for
    // nothing.
    if (key == m_strEntryKey || !IsSubscribableSymbol(key)) return;
    LeaveSymbol(m_strEntryKey);
    SubscribeSymbol(key);
    m_strEntryKey = key;
    // A saved layout keeps the symbol shown; the symbol is not sent back to the group.
    UpdateLinkSymbol(this, key.c_str());
}

// ---------------------------------------------------------------- feed

void CTimeAndSaleView::OnServerMessage(const char* message, short* length, int32_t source) {
    // Only source 0 is taken; messages from any other source are ignored.
    if (message == nullptr || length == nullptr || source != 0) return;
    const int n = *length;
    // A message has to fit one ring slot whole; longer ones, and those under three bytes, are
    // dropped.
    if (n < 3 || n > CMessageRing::kSlotBytes) return;
    // Checked before it enters the ring, so messages the feed does not want take up no slots. The
    // real processing is left to TimeSaleWorker.
    if (m_Feed.Accepts(message, n)) m_pRing->Put(message, n, MessageClass::MarketData);
}

// Runs on the worker thread for each message taken from the ring. The feed does the work and
// reports an outcome; whatever concerns the title or a message box is handed to the window's
// thread by a posted message.
void CTimeAndSaleView::TimeSaleWorker(const char* message, int length) {
    if (!m_bInitialised.load()) return;
    CTimeAndSaleFeed::Outcome out = m_Feed.Apply(message, length);
    using Kind = CTimeAndSaleFeed::Outcome::Kind;
    switch (out.kind) {
        case Kind::None: return;
        case Kind::Title: {
            {
                // One slot is enough for the title, because only the newest counts. Notices are
                // queued instead, since each of them has to be shown.
                std::lock_guard<std::mutex> g(m_PostLock);
                m_Title = {std::move(out.name), std::move(out.currency)};
            }
            // Posted rather than sent, so the worker does not wait for the window's thread. The
            // message carries no data; the handler fetches the title under the lock.
            pf::PostMessage(GetSafeHwnd(), WM_SET_DOC_TITLE, 0, 0);
            return;
        }
        // The subscription is given up right here on the worker, which LeaveSymbol allows for.
        case Kind::Refused: LeaveSymbol(out.symbol); return;
        case Kind::UnknownSymbol:
            PostNotice("'" + out.symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND));
            return;
        case Kind::NotPermitted:
            PostNotice(pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + out.symbol + "'");
            return;
    }
}

void CTimeAndSaleView::PostNotice(std::string text) {
    {
        std::lock_guard<std::mutex> g(m_PostLock);
        // Queued before the message is posted, so the handler finds the text. There is one message
        // for each notice.
        m_Notices.push_back(std::move(text));
    }
    pf::PostMessage(GetSafeHwnd(), kNoticeMessage, 0, 0);
}

pf::LRESULT CTimeAndSaleView::OnNotice(pf::WPARAM, pf::LPARAM) {
    std::string text;
    {
        std::lock_guard<std::mutex> g(m_PostLock);
        // Returns 0 when there is nothing to show; otherwise one message takes exactly one notice,
        // the oldest.
        if (m_Notices.empty()) return 0;
        text = std::move(m_Notices.front());
        m_Notices.pop_front();
    }
    // Shown after the lock is released. The box stays open until the user answers, and a lock held
    // that long would block the worker at its next title or notice.
    pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    return 1;
}

pf::LRESULT CTimeAndSaleView::OnSetDocTitle(pf::WPARAM, pf::LPARAM) {
    std::pair<std::string, std::string> title;
    {
        std::lock_guard<std::mutex> g(m_PostLock);
        // Copied, not moved out: several title messages may be waiting, and the later ones must
        // still find the text.
        title = m_Title;
    }
    if (pf::Document* doc = GetDocument())
        doc->SetTitle(CTimeAndSaleFeed::BuildTitle(doc->GetTitle(), title.first, title.second));
    return 1;
}

// This window drains its ring on its worker.
pf::LRESULT CTimeAndSaleView::OnServerData(pf::WPARAM, pf::LPARAM) { return 1; }

// ---------------------------------------------------------------- list messages

pf::LRESULT CTimeAndSaleView::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    // Before the document or the list exists there is nothing to save.
    if (m_pDoc == nullptr || m_List.GetSafeHwnd() == pf::HWND{}) return 0;
    // A hidden column keeps its stored width.
    for (const ColumnPlace& p : kColumns)
        if (m_Shown[static_cast<size_t>(p.shown)] != 0)
            m_pDoc->Data().widths[static_cast<size_t>(p.width)] = m_List.GetColumnWidth(p.listColumn);
    return 0;
}

pf::LRESULT CTimeAndSaleView::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr || m_List.GetSafeHwnd() == pf::HWND{}) return 0;
    const std::vector<int> order = m_List.GetColumnOrderArray();
    // Bounded by both sizes, so a list and a document with different column counts copy just the
    // part they share.
    for (size_t i = 0; i < order.size() && i < m_pDoc->Data().order.size(); ++i) m_pDoc->Data().order[i] = order[i];
    return 0;
}

void CTimeAndSaleView::OnListClick(pf::NMHDR*, pf::LRESULT*) {
    // A click in the list hands the keyboard back to the symbol box, so the next key typed goes
    // there.
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.SetFocus();
}

void CTimeAndSaleView::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    if (activate && m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.SetFocus();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

void CTimeAndSaleView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TIME_AND_SALE_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_TAS_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the menu returns the chosen id instead of sending it, so it is sent on
    // below to reach the message map. 0 means the menu was closed without a choice.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CTimeAndSaleView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    // Held in a local so that the pointer passed to the drag stays valid until the drag ends.
    const std::string symbol = m_Feed.GetSymbol();
    StartSymbolDrag(this, symbol.c_str(), kDragName, 0);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // The position is packed with x in the low word and y in the high word: x 10, y 20 gives
    // 0x0014000A. The 16-bit casts keep a negative x from spilling into y.
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

// ---------------------------------------------------------------- commands

void CTimeAndSaleView::OnFont() {
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    // Cancelling leaves the member, the list and the document as they were.
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    // A new font resets the list's widths: the stored ones go back.
    ApplyColumnWidths();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().font = m_LogFont;
}

void CTimeAndSaleView::OnBackColor() {
    pf::ColorDialog dlg(m_Background, pf::CC_RGBINIT, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    // The member, the list and the document all hold this colour. With the member left out, the
    // next ApplyColours would bring the old one back.
    m_Background = dlg.GetColor();
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(m_Background);
    m_List.SetBackColor(m_Background);
    if (m_pDoc != nullptr) m_pDoc->Data().background = m_Background;
    Invalidate();
}

// Fills the settings dialog from the current filter and the document, and on OK takes the answers
// back into the document. The filter is then rebuilt from it, so the two cannot drift apart. Last,
// the subscription is adjusted to the new level choice without restarting the symbol.
void CTimeAndSaleView::OnCustomize() {
    if (m_pDoc == nullptr) return;
    Data& doc = m_pDoc->Data();
    CTickerSettingsDlg dlg(GetParentFrame());
    dlg.m_level2Choices = 1;
    dlg.m_level1 = m_Filter.level1;
    dlg.m_level2 = m_Filter.level2;
    dlg.m_showTrades = m_Filter.showTrades;
    dlg.m_showBids = m_Filter.showBids;
    dlg.m_showAsks = m_Filter.showAsks;
    dlg.m_minSize = static_cast<int>(m_Filter.minSize);
    dlg.m_mmidAll = m_Filter.mmid[CTimeAndSaleFilter::kMmidAll];
    dlg.m_mmidEcnOnly = m_Filter.mmid[CTimeAndSaleFilter::kMmidEcnOnly];
    dlg.m_mmidExceptEcn = m_Filter.mmid[CTimeAndSaleFilter::kMmidExceptEcn];
    dlg.m_mmidOne = m_Filter.mmid[CTimeAndSaleFilter::kMmidOne];
    dlg.m_mmidText = m_Filter.mmidText;
    dlg.m_colorBelowBid = doc.colours[Data::kBelowBid];
    dlg.m_colorAtBid = doc.colours[Data::kAtBid];
    dlg.m_colorAtAsk = doc.colours[Data::kAtAsk];
    dlg.m_colorAboveAsk = doc.colours[Data::kAboveAsk];
    dlg.m_colorBetween = doc.colours[Data::kBetween];
    dlg.m_colorLevel1Bid = doc.colours[Data::kLevel1Bid];
    dlg.m_colorLevel1Ask = doc.colours[Data::kLevel1Ask];
    dlg.m_colorLevel2Bid = doc.colours[Data::kLevel2Bid];
    dlg.m_colorLevel2Ask = doc.colours[Data::kLevel2Ask];
    dlg.m_priceStep = doc.priceStep;
    if (dlg.DoModal() != pf::IDOK) return;

    // Saved before the document is overwritten; it is what tells a change of level from an
    // unchanged one further down.
    const int wasLevel2 = doc.level2;
    doc.level1 = dlg.m_level1;
    doc.level2 = dlg.m_level2;
    doc.showTrades = dlg.m_showTrades;
    doc.showBids = dlg.m_showBids;
    doc.showAsks = dlg.m_showAsks;
    doc.minSize = dlg.m_minSize;
    // The order must be that of the filter's participant indexes (all, ECN only, except ECN, one),
    // because FilterOf copies the flags by position.
    doc.mmid = {dlg.m_mmidAll, dlg.m_mmidEcnOnly, dlg.m_mmidExceptEcn, dlg.m_mmidOne};
    doc.mmidText = dlg.m_mmidText;
    // Also by position: the order must match the Data indexes by which ApplyColours reads the
    // colours back.
    doc.colours = {dlg.m_colorBelowBid, dlg.m_colorAtBid,     dlg.m_colorAtAsk,
                   dlg.m_colorAboveAsk, dlg.m_colorBetween,   dlg.m_colorLevel1Bid,
                   dlg.m_colorLevel1Ask, dlg.m_colorLevel2Bid, dlg.m_colorLevel2Ask};
    doc.priceStep = prints::ClampPriceStep(dlg.m_priceStep);
    m_Filter = FilterOf(doc);
    m_Feed.SetFilter(m_Filter);
    ApplyColours();

    const std::string symbol = m_Feed.GetSymbol();
    // Without a symbol there is no subscription to adjust; the new filter applies to the next one.
    if (symbol.empty()) return;
    // Must come before the HasMask test: this window's own level 2 claim has to be gone by then,
    // or it would count as a remaining user and no cancellation would be sent.
    g_MainSubscriptions.SetMask(symbol, this, LevelMask());
    if (wasLevel2 == 0 && doc.level2 != 0) {
        Send(ComposeSubscribeRequest(kSubLevel2, symbol));
    } else if (wasLevel2 != 0 && doc.level2 == 0 && !g_MainSubscriptions.HasMask(symbol, kSubLevel2)) {
        // Sent only when no subscriber still holds level 2 for the symbol, as another window would
        // otherwise lose its data. Level 1 stays subscribed either way.
        Send(ComposeUnsubscribeRequest(kSubLevel2, symbol));
    }
}

void CTimeAndSaleView::OnColumns() {
    CColumnChooserDlg dlg(GetParentFrame());
    dlg.m_mode = 0;
    dlg.m_showPrice = m_Shown[Data::kShowPrice];
    dlg.m_showVolume = m_Shown[Data::kShowVolume];
    dlg.m_showTime = m_Shown[Data::kShowTime];
    dlg.m_showExchange = m_Shown[Data::kShowExchange];
    dlg.m_showMmid = m_Shown[Data::kShowMmid];
    if (dlg.DoModal() != pf::IDOK) return;
    // The values must follow the Data::kShow indexes, by which m_Shown is read, with exchange
    // ahead of MMID. The list inserts those two columns the other way round.
    m_Shown = {dlg.m_showPrice, dlg.m_showVolume, dlg.m_showTime, dlg.m_showExchange, dlg.m_showMmid};
    if (m_pDoc != nullptr) m_pDoc->Data().shown = m_Shown;
    // A column shown again returns at its stored width, since OnColumnWidths does not overwrite
    // the width of a hidden one.
    ApplyColumnWidths();
}

void CTimeAndSaleView::OnAlwaysOnTop() {
    // The toggle returns the resulting state, which is what the document keeps for the next
    // opening.
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (m_pDoc != nullptr) m_pDoc->Data().alwaysOnTop = on;
}

void CTimeAndSaleView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    // The item can be chosen only while windows float; its tick shows the view's state in both
    // cases.
    ui->Enable(FloatingFrames());
}
