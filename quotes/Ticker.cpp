// The ticker window: lifetime, layout, subscriptions and the commands. The message handling
// of the worker is CTickerFeed.
#include "quotes/Ticker.h"

#include <algorithm>

#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColumnChooserDlg.h"
#include "quotes/SymbolEditDlg.h"
#include "quotes/TickerSettingsDlg.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

PF_BEGIN_MESSAGE_MAP(CTicker, CFormViewUpdateWnd)
    ON_COMMAND(ID_TK_FONT, OnFont)
    ON_COMMAND(ID_TK_BACK_COLOR, OnBackColor)
    ON_COMMAND(ID_TK_CUSTOMIZE, OnCustomize)
    ON_COMMAND(ID_TK_SYMBOLS, OnEditSymbols)
    ON_COMMAND(ID_TK_COLUMNS, OnColumns)
    ON_COMMAND(ID_TK_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_TK_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(CTicker::kNoticeMessage, OnNotice)
PF_END_MESSAGE_MAP()

namespace {

constexpr uint32_t kStockLevel1 = 0x01;
// Level 1 and level 2 together: 0x01 | 0x02.
constexpr uint32_t kStockBoth = 0x03;
constexpr uint32_t kLevel2Bit = 0x02;
// Options and futures are both registered in g_OptionSubscriptions, where separate bits tell them
// apart.
constexpr uint32_t kOptionMask = 0x100;
constexpr uint32_t kFuturesMask = 0x200;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Sends one request for one kind of data; the bit picks both the form of the frame and the server
// it goes to. A key that cannot be composed into a frame, or a bit without a kind, sends nothing.
// A stock wanted at both levels therefore needs two calls.
void Send(uint32_t bit, const std::string& key, bool subscribe) {
    const std::optional<std::string> frame =
        subscribe ? ComposeSubscribeRequest(bit, key) : ComposeUnsubscribeRequest(bit, key);
    const CSubscriptionKind* kind = SubscriptionKindOf(bit);
    if (frame && kind != nullptr) SendFrameToServer(*frame, kind->target);
}

// A key that can stand in a request; anything else is listed but never subscribed.
bool Subscribable(const std::string& key) { return ComposeSubscribeRequest(kStockLevel1, key).has_value(); }

}  // namespace

// ---------------------------------------------------------------- construction

CTicker::CTicker()
    : CFormViewUpdateWnd(IDD_TICKER),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_Feed(m_List, [this](const std::string& key, char marker) { PostNotice(key, marker); }),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(kKindName) {}

CTicker::~CTicker() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when the view has no document or one of another class; the callers work through m_pDoc and
// test it.
CTickerViewDoc* CTicker::GetTickerDoc() const { return dynamic_cast<CTickerViewDoc*>(GetDocument()); }

std::unique_ptr<pf::Wnd> CTicker::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    // Every control but the print list is handed on just as the base class made it.
    if (!made || item.id != IDC_TICKER_LIST) return made;
    // The print list takes the template control's place.
    m_List.ReplaceWindow(made.get());
    m_List.SetDisplayInfoHook([this](pf::LVITEM& it) { m_List.OnGetDispInfo(it); });
    // The made control is still owned here and is destroyed on return, so ReplaceWindow has to run
    // before that. Null goes back because m_List is a member of this view and must not get a
    // second owner.
    return nullptr;
}

int CTicker::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::Ticker);
    m_DropTarget.Register(this);
    return 0;
}

prints::PrintFilter CTicker::FilterFromDoc() const {
    prints::PrintFilter f;
    // Without a document the filter keeps its default values.
    if (m_pDoc == nullptr) return f;
    f.level1 = m_pDoc->GetLevel1() != 0;
    f.level2 = m_pDoc->GetLevel2() != 0;
    f.showTrades = m_pDoc->GetShowTrades() != 0;
    f.showBids = m_pDoc->GetShowBids() != 0;
    f.showAsks = m_pDoc->GetShowAsks() != 0;
    f.minimumSize = m_pDoc->GetMinSize();
    f.mmid.all = m_pDoc->GetMmidAll() != 0;
    f.mmid.ecnOnly = m_pDoc->GetMmidEcnOnly() != 0;
    f.mmid.exceptEcn = m_pDoc->GetMmidExceptEcn() != 0;
    f.mmid.one = m_pDoc->GetMmidOne() != 0;
    f.mmid.text = std::string(prints::CutToField(m_pDoc->GetMmidText(), kMmidTextMax + 1));
    return f;
}

// Brings the window from its document's settings to live data. The order matters: columns exist
// before widths and order are applied, the filter is set before the first subscription because
// StockMask reads it, and the worker runs before any request is sent, so that answers are taken
// from the ring at once.
void CTicker::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    // A zero extent leaves the form without scroll bars of its own, as the list fills the client
    // area.
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetTickerDoc();
    if (m_pDoc == nullptr) return;
    CTickerViewDoc& doc = *m_pDoc;
    SetAlwaysOnTop(doc.GetAlwaysOnTop(), FloatingFrames());

    if (m_List.GetSafeHwnd() != pf::HWND{}) {
        const pf::RECT rc = GetClientRect();
        const int w = rc.right - rc.left;
        m_List.MoveWindow(0, 0, w, rc.bottom - rc.top);
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | pf::LVS_EX_HEADERDRAGDROP);
        m_List.ClearRows();
        struct Col {
            const char* title;
            int format;
            int width;
        };
        // These widths last only until ApplyColumnWidths, further down, puts in the document's. At
        // a client width of 900 the wide columns start at 200 and the narrow ones at 100.
        const Col cols[kTickerHeaderColumns] = {
            {"", pf::LVCFMT_RIGHT, 0},           {"Symbol", pf::LVCFMT_LEFT, 2 * w / 9},
            {"Price", pf::LVCFMT_RIGHT, 2 * w / 9}, {"Volume", pf::LVCFMT_RIGHT, 2 * w / 9},
            {"Time", pf::LVCFMT_LEFT, 2 * w / 9},  {"MMID", pf::LVCFMT_LEFT, 2 * w / 9},
            {"Exchange", pf::LVCFMT_LEFT, w / 9},  {"Currency", pf::LVCFMT_LEFT, w / 9},
        };
        for (int i = 0; i < kTickerHeaderColumns; ++i)
            m_List.InsertColumn(i, cols[i].title, cols[i].format, cols[i].width);
        // Black only until ApplyColors sets the document's background.
        m_List.SetBkColor(0);
    }
    m_LogFont = doc.GetLogFont();
    ApplyFont();
    ApplyColumnWidths();
    m_List.SetPriceStep(doc.GetPriceStep());
    m_Feed.SetFilter(FilterFromDoc());
    ApplyColors();
    if (m_List.GetSafeHwnd() != pf::HWND{}) {
        std::vector<int> order = m_List.GetColumnOrderArray();
        const auto& stored = doc.GetColumnOrder();
        // A live order shorter than the header is left alone, because copying the stored places
        // over it could run past its end.
        if (order.size() >= static_cast<size_t>(kTickerHeaderColumns)) {
            std::copy(stored.begin(), stored.end(), order.begin());
            m_List.SetColumnOrderArray(order);
        }
    }

    // The id goes in by pointer, so the group may change it; the document is given whatever value
    // stands after joining.
    int32_t linkId = doc.GetLinkId();
    JoinLinkGroup(this, kKindName, &linkId);
    doc.SetLinkId(linkId);
    NameWindowDocument(doc, kKindName, ".tic");
    // Written once the link id and the name are settled, so that both are in what is stored.
    WriteWindowDocument(doc);

    // From here on OnSize lays out the list; the columns and the document it relies on are now in
    // place.
    m_bInitialised.store(true);
    StartWorker();
    for (const auto& s : doc.GetSymbolList())
        if (s) AddAndSubscribe(*s);
}

void CTicker::StartWorker() {
    // The worker takes messages from the ring and hands them to m_Feed.Apply, which works on
    // m_List. This keeps the handling of market data off the user-interface thread.
    m_Worker.Start(m_pRing, [this](const char* message, int length) { m_Feed.Apply(message, length); }, "Ticker", this);
}

// Runs twice for a window that was destroyed normally, from OnDestroy and again from the
// destructor, so stopping a stopped worker has to stay harmless.
void CTicker::StopWorker() { m_Worker.Stop(); }

void CTicker::OnDestroy() {
    // The worker goes first: nothing may reach the list once the window leaves.
    StopWorker();
    if (m_pDoc != nullptr)
        for (const auto& s : m_pDoc->GetSymbolList())
            if (s) Unsubscribe(*s);
    // Emptied only now, with its reader stopped and the window's subscriptions removed.
    m_pRing->Reset();
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    // The base class comes last, so that the steps above still work on a complete window.
    CFormViewUpdateWnd::OnDestroy();
}

void CTicker::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Windows sends size messages while the window is still being created, before there are
    // columns or a document to lay out.
    if (!m_bInitialised.load()) return;
    LayoutList();
    ApplyColumnWidths();
}

void CTicker::LayoutList() {
    if (m_List.GetSafeHwnd() == pf::HWND{}) return;
    const pf::RECT rc = GetClientRect();
    m_List.MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

// Closes a hidden column by giving it width 0 while its real width stays in the document: a column
// stored at 80 goes to 0 when hidden and returns at 80 when shown again. Every column is flagged
// as shown while the widths are set, and the true flags follow at the end.
void CTicker::ApplyColumnWidths() {
    if (m_pDoc == nullptr) return;
    for (int c = kTkSymbol; c <= kTkCurrency; ++c) m_List.SetColumnShown(c, 1);
    if (m_List.GetSafeHwnd() != pf::HWND{}) {
        m_List.SetColumnWidth(0, 0);
        for (int c = kTkSymbol; c <= kTkCurrency; ++c)
            m_List.SetColumnWidth(c, m_pDoc->GetShown(c) != 0 ? m_pDoc->GetWidth(c) : 0);
    }
    for (int c = kTkSymbol; c <= kTkCurrency; ++c) m_List.SetColumnShown(c, m_pDoc->GetShown(c) != 0 ? 1 : 0);
}

void CTicker::ApplyColors() {
    if (m_pDoc == nullptr) return;
    prints::PrintColours c;
    c.belowBid = m_pDoc->GetColor(kTcBelowBid);
    c.atBid = m_pDoc->GetColor(kTcAtBid);
    c.atAsk = m_pDoc->GetColor(kTcAtAsk);
    c.aboveAsk = m_pDoc->GetColor(kTcAboveAsk);
    c.between = m_pDoc->GetColor(kTcBetween);
    c.level1Bid = m_pDoc->GetColor(kTcLevel1Bid);
    c.level1Ask = m_pDoc->GetColor(kTcLevel1Ask);
    c.level2Bid = m_pDoc->GetColor(kTcLevel2Bid);
    c.level2Ask = m_pDoc->GetColor(kTcLevel2Ask);
    m_List.SetColours(c);
    // The list object and its window each keep a background colour; the second can be set only
    // once the window exists.
    m_List.SetBackColor(m_pDoc->GetBkColor());
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(m_pDoc->GetBkColor());
}

void CTicker::ApplyFont() {
    // Kept in a member because a Windows control only borrows its font, which must live as long as
    // the control uses it.
    m_Font = pf::Font(m_LogFont);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetFont(m_Font);
}

// ---------------------------------------------------------------- subscriptions

uint32_t CTicker::StockMask() const { return m_Feed.GetFilter().level2 ? kStockBoth : kStockLevel1; }

// Lists a symbol and then asks the server for it. A key that no request can carry stays listed
// without data. The mask is entered in the subscription table before the request is sent, so the
// table already names this window when the answer comes.
void CTicker::AddAndSubscribe(const CTickerSymbol& s) {
    const std::string key = s.GetSymbol();
    m_List.AddSymbol(key, s.GetType());
    if (!Subscribable(key)) return;
    switch (s.GetType()) {
        case CTickerSymbol::kStock: {
            const uint32_t mask = StockMask();
            g_MainSubscriptions.Add(key, this, mask);
            Send(kStockLevel1, key, true);
            // The mask may hold both stock levels, but a request carries one, so level 2 gets its
            // own frame.
            if ((mask & kLevel2Bit) != 0) Send(kLevel2Bit, key, true);
            break;
        }
        case CTickerSymbol::kOption:
            g_OptionSubscriptions.Add(key, this, kOptionMask);
            Send(kOptionMask, key, true);
            break;
        case CTickerSymbol::kFutures:
            g_OptionSubscriptions.Add(key, this, kFuturesMask);
            Send(kFuturesMask, key, true);
            break;
        default: break;   // listed, never subscribed
    }
}

void CTicker::Unsubscribe(const CTickerSymbol& s) {
    const std::string key = s.GetSymbol();
    switch (s.GetType()) {
        // The mask must equal the one the key was added with. It does because OnCustomize, which
        // alone changes the filter after the start, also sets the new mask for the listed stocks.
        case CTickerSymbol::kStock: g_MainSubscriptions.Remove(key, this, StockMask()); break;
        case CTickerSymbol::kOption: g_OptionSubscriptions.Remove(key, this, kOptionMask); break;
        case CTickerSymbol::kFutures: g_OptionSubscriptions.Remove(key, this, kFuturesMask); break;
        default: break;
    }
}

void CTicker::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (symbolKey == nullptr || *symbolKey == '\0' || m_pDoc == nullptr) return;
    const std::string key(symbolKey);
    // A symbol already listed is ignored, whatever instrument type comes with it, so a key
    // arriving twice is not subscribed twice.
    if (m_pDoc->FindSymbol(key) != nullptr) return;
    // A key that no frame can carry is not taken into the list.
    if (!Subscribable(key)) return;
    auto& list = m_pDoc->GetSymbolList();
    // The document owns the symbol; the window adds it to those already listed and does not
    // replace them.
    list.push_back(std::make_unique<CTickerSymbol>(key, instrumentType));
    AddAndSubscribe(*list.back());
}

// ---------------------------------------------------------------- the message path

void CTicker::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // Two bounds in one: message[1] is read below, and the message has to fit into a ring slot.
    if (n < 3 || n > CMessageRing::kSlotBytes) return;
    // Sorted out before the ring, so that kinds this window does not use take no slots from those
    // it does.
    if (!m_Feed.Wants(message[1])) return;
    m_pRing->Put(message, n, MessageClass::MarketData);
}

// Prints reach the list through the ring and the worker, so this message leaves nothing to do
// here.
pf::LRESULT CTicker::OnServerData(pf::WPARAM, pf::LPARAM) { return 0; }

// Called by m_Feed while the worker applies a message, so it must not touch the window's controls
// or show a box. It queues the notice and posts a message that brings OnNotice onto the
// user-interface thread. One message is posted for each notice, and OnNotice takes one notice for
// each message.
void CTicker::PostNotice(const std::string& key, char marker) {
    {
        std::lock_guard<std::mutex> g(m_NoticeLock);
        m_Notices.emplace_back(key, marker);
    }
    pf::PostMessage(GetSafeHwnd(), kNoticeMessage, 0, 0);
}

pf::LRESULT CTicker::OnNotice(pf::WPARAM, pf::LPARAM) {
    std::pair<std::string, char> notice;
    {
        // Held only while the notice is taken out. The message box below runs its own message
        // loop, and a lock kept that long would block the worker in PostNotice. Removing the
        // notice first also means that another OnNotice arriving while the box is open shows the
        // next one.
        std::lock_guard<std::mutex> g(m_NoticeLock);
        if (m_Notices.empty()) return 0;
        notice = std::move(m_Notices.front());
        m_Notices.pop_front();
    }
    const std::string& key = notice.first;
    // The symbol stays listed; the window stops receiving it.
    if (m_pDoc != nullptr)
        if (const CTickerSymbol* s = m_pDoc->FindSymbol(key)) Unsubscribe(*s);
    // The marker '$' means the data is not permitted for this user; any other marker is reported
    // as an unknown symbol.
    const std::string text = notice.second == '$' ? pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + key + "'"
                                                  : "'" + key + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND);
    pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    return 1;
}

// ---------------------------------------------------------------- context menu and commands

void CTicker::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TICKER_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_TK_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the menu returns the chosen id instead of sending the command, so it is
    // sent below through the message map. Closing the menu without a choice returns 0.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CTicker::OnFont() {
    pf::FontDialog dlg(nullptr, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    // The font is applied even without a document; only the storing of it depends on one.
    ApplyFont();
    if (m_pDoc != nullptr) m_pDoc->SetLogFont(m_LogFont);
    // The stored widths stay the user's; hidden columns stay closed.
    ApplyColumnWidths();
    Invalidate();
}

void CTicker::OnBackColor() {
    pf::ColorDialog dlg(0, pf::CC_RGBINIT, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    const pf::COLORREF c = dlg.GetColor();
    if (m_pDoc != nullptr) m_pDoc->SetBkColor(c);
    m_List.SetBackColor(c);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetBkColor(c);
    Invalidate();
}

// Edits filter, price step and colours, then brings feed, subscriptions and list into line.
// Cancelling leaves everything unchanged, since the dialog works on its own members.
void CTicker::OnCustomize() {
    if (m_pDoc == nullptr) return;
    CTickerViewDoc& doc = *m_pDoc;
    const prints::PrintFilter old = m_Feed.GetFilter();
    CTickerSettingsDlg dlg(GetParentFrame());
    dlg.m_level1 = old.level1 ? 1 : 0;
    dlg.m_level2 = old.level2 ? 1 : 0;
    dlg.m_showTrades = old.showTrades ? 1 : 0;
    dlg.m_showBids = old.showBids ? 1 : 0;
    dlg.m_showAsks = old.showAsks ? 1 : 0;
    dlg.m_mmidAll = old.mmid.all ? 1 : 0;
    dlg.m_mmidEcnOnly = old.mmid.ecnOnly ? 1 : 0;
    dlg.m_mmidExceptEcn = old.mmid.exceptEcn ? 1 : 0;
    dlg.m_mmidOne = old.mmid.one ? 1 : 0;
    dlg.m_mmidText = old.mmid.text;
    dlg.m_minSize = doc.GetMinSize();
    dlg.m_priceStep = doc.GetPriceStep();
    dlg.m_colorBelowBid = doc.GetColor(kTcBelowBid);
    dlg.m_colorAtBid = doc.GetColor(kTcAtBid);
    dlg.m_colorAtAsk = doc.GetColor(kTcAtAsk);
    dlg.m_colorAboveAsk = doc.GetColor(kTcAboveAsk);
    dlg.m_colorBetween = doc.GetColor(kTcBetween);
    dlg.m_colorLevel1Bid = doc.GetColor(kTcLevel1Bid);
    dlg.m_colorLevel1Ask = doc.GetColor(kTcLevel1Ask);
    dlg.m_colorLevel2Bid = doc.GetColor(kTcLevel2Bid);
    dlg.m_colorLevel2Ask = doc.GetColor(kTcLevel2Ask);
    if (dlg.DoModal() != pf::IDOK) return;

    // Read before SetLevel2 overwrites it, because the requests below depend on the change and not
    // just on the new value.
    const bool wasLevel2 = doc.GetLevel2() != 0;
    doc.SetLevel1(dlg.m_level1 != 0 ? 1 : 0);
    doc.SetLevel2(dlg.m_level2 != 0 ? 1 : 0);
    doc.SetShowTrades(dlg.m_showTrades != 0 ? 1 : 0);
    doc.SetShowBids(dlg.m_showBids != 0 ? 1 : 0);
    doc.SetShowAsks(dlg.m_showAsks != 0 ? 1 : 0);
    doc.SetMmidFilter(dlg.m_mmidAll != 0 ? 1 : 0, dlg.m_mmidEcnOnly != 0 ? 1 : 0, dlg.m_mmidExceptEcn != 0 ? 1 : 0,
                      dlg.m_mmidOne != 0 ? 1 : 0);
    doc.SetMmidText(std::string(prints::CutToField(dlg.m_mmidText, kMmidTextMax + 1)));
    doc.SetMinSize(dlg.m_minSize);
    doc.SetPriceStep(dlg.m_priceStep);
    doc.SetColor(kTcBelowBid, dlg.m_colorBelowBid);
    doc.SetColor(kTcAtBid, dlg.m_colorAtBid);
    doc.SetColor(kTcAtAsk, dlg.m_colorAtAsk);
    doc.SetColor(kTcAboveAsk, dlg.m_colorAboveAsk);
    doc.SetColor(kTcBetween, dlg.m_colorBetween);
    doc.SetColor(kTcLevel1Bid, dlg.m_colorLevel1Bid);
    doc.SetColor(kTcLevel1Ask, dlg.m_colorLevel1Ask);
    doc.SetColor(kTcLevel2Bid, dlg.m_colorLevel2Bid);
    doc.SetColor(kTcLevel2Ask, dlg.m_colorLevel2Ask);
    m_Feed.SetFilter(FilterFromDoc());

    const bool level2 = doc.GetLevel2() != 0;
    // Level 1 stays in the mask even if the user turned it off; that setting reaches the feed only
    // as a filter.
    const uint32_t mask = level2 ? kStockBoth : kStockLevel1;
    // Options and futures are left out because they have no level 2 bit to change.
    std::vector<std::string> stocks;
    for (const auto& s : doc.GetSymbolList())
        if (s && s->GetType() == CTickerSymbol::kStock && Subscribable(s->GetSymbol())) stocks.push_back(s->GetSymbol());
    // Has to come before the HasMask test below: once this window's own level 2 bit is gone, a bit
    // still found belongs to another window, and the server must go on sending.
    for (const std::string& key : stocks) g_MainSubscriptions.SetMask(key, this, mask);
    if (wasLevel2 && !level2) {
        // Only what no other window still receives at level 2.
        for (const std::string& key : stocks)
            if (!g_MainSubscriptions.HasMask(key, kLevel2Bit)) Send(kLevel2Bit, key, false);
    } else if (!wasLevel2 && level2) {
        for (const std::string& key : stocks) Send(kLevel2Bit, key, true);
    }
    ApplyColors();
    m_List.SetPriceStep(doc.GetPriceStep());
}

void CTicker::OnEditSymbols() {
    if (m_pDoc == nullptr) return;
    CTickerViewDoc& doc = *m_pDoc;
    // The dialog works on copies, so cancelling leaves the document's symbols and the
    // subscriptions as they were.
    CSymbolEditDlg dlg(GetParentFrame());
    for (const auto& s : doc.GetSymbolList())
        if (s && !s->GetSymbol().empty()) dlg.m_Symbols.push_back(std::make_unique<CTickerSymbol>(*s));
    if (dlg.DoModal() != pf::IDOK) return;
    for (const auto& s : doc.GetSymbolList()) {
        if (!s) continue;
        // The old symbols are needed here to undo their subscriptions, so this has to be finished
        // before the document's list is cleared.
        Unsubscribe(*s);
        m_List.RemoveSymbol(s->GetSymbol());
    }
    doc.GetSymbolList().clear();
    // The prints on display go as well, even those of symbols that stay in the list.
    m_List.ClearRows();
    // Ownership moves from the dialog to the document. Empty pointers are dropped on the way,
    // which lets the last loop use each entry without a test.
    for (auto& s : dlg.m_Symbols)
        if (s) doc.GetSymbolList().push_back(std::move(s));
    dlg.m_Symbols.clear();
    for (const auto& s : doc.GetSymbolList()) AddAndSubscribe(*s);
}

// Changes only which columns are shown; their stored widths and order stay, so a column shown
// again returns as it was.
void CTicker::OnColumns() {
    if (m_pDoc == nullptr) return;
    CTickerViewDoc& doc = *m_pDoc;
    CColumnChooserDlg dlg(GetParentFrame());
    dlg.m_mode = 2;
    dlg.m_showSymbol = doc.GetShown(kTkSymbol);
    dlg.m_showPrice = doc.GetShown(kTkPrice);
    dlg.m_showVolume = doc.GetShown(kTkVolume);
    dlg.m_showTime = doc.GetShown(kTkTime);
    dlg.m_showMmid = doc.GetShown(kTkMmid);
    dlg.m_showExchange = doc.GetShown(kTkExchange);
    dlg.m_showCurrency = doc.GetShown(kTkCurrency);
    if (dlg.DoModal() != pf::IDOK) return;
    doc.SetShown(kTkSymbol, dlg.m_showSymbol != 0 ? 1 : 0);
    doc.SetShown(kTkPrice, dlg.m_showPrice != 0 ? 1 : 0);
    doc.SetShown(kTkVolume, dlg.m_showVolume != 0 ? 1 : 0);
    doc.SetShown(kTkTime, dlg.m_showTime != 0 ? 1 : 0);
    doc.SetShown(kTkMmid, dlg.m_showMmid != 0 ? 1 : 0);
    doc.SetShown(kTkExchange, dlg.m_showExchange != 0 ? 1 : 0);
    doc.SetShown(kTkCurrency, dlg.m_showCurrency != 0 ? 1 : 0);
    ApplyColumnWidths();
}

void CTicker::OnAlwaysOnTop() {
    // The toggled state comes back from the call and is stored, so that OnInitialUpdate can
    // restore it.
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (m_pDoc != nullptr) m_pDoc->SetAlwaysOnTop(on);
}

void CTicker::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    // The choice is offered only while the windows float as frames of their own.
    ui->Enable(FloatingFrames());
}

pf::LRESULT CTicker::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr || m_List.GetSafeHwnd() == pf::HWND{}) return 0;
    // A hidden column is skipped because its live width is 0, which would overwrite the width kept
    // for showing it again.
    for (int c = kTkSymbol; c <= kTkCurrency; ++c)
        if (m_pDoc->GetShown(c) != 0) m_pDoc->SetWidth(c, m_List.GetColumnWidth(c));
    return 0;
}

pf::LRESULT CTicker::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr || m_List.GetSafeHwnd() == pf::HWND{}) return 0;
    std::vector<int> order = m_List.GetColumnOrderArray();
    // The document keeps places for the header's columns only, so a longer order is cut to that
    // length.
    if (order.size() > static_cast<size_t>(kTickerHeaderColumns)) order.resize(kTickerHeaderColumns);
    m_pDoc->SetColumnOrder(order);
    return 0;
}
