/*
 * Runs a book window: it subscribes to a symbol, queues the server's messages and lets a worker
 * apply them to the bid and ask lists. OnServerMessage filters each message and puts it in the
 * ring; the worker hands it to ApplyMessage, which CEcnOrderBookView implements for the ECN order
 * books. Work on the window itself goes back as a posted kWorkerMessage, handled in
 * OnWorkerMessage. The symbol is shared under m_SymbolLock, and atomic flags carry the snapshot's
 * state between the threads. The worker starts at the end of OnInitialUpdate and stops first in
 * OnDestroy.
 */
#include "books/EcnBookView.h"

#include <algorithm>

#include <cstring>

#include "books/EcnColorDlg.h"
#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SnapshotMessages.h"

namespace {

// The message's text without its trailing ETX.
std::string_view Body(const char* m, int n) {
    std::string_view s(m, static_cast<size_t>(n));
    if (!s.empty() && s.back() == '\x03') s.remove_suffix(1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- construction

CEcnBookView::CEcnBookView(const Traits& traits)
    : CFormViewUpdateWnd(traits.formId),
      m_Traits(traits),
      m_pRing(std::make_shared<CMessageRing>(traits.ringCapacity)),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(traits.windowName) {}

CEcnBookView::~CEcnBookView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when the view has no document or one of another type, so callers test the result.
CEcnBookDoc* CEcnBookView::GetBookDoc() const { return dynamic_cast<CEcnBookDoc*>(GetDocument()); }

std::string CEcnBookView::GetSymbol() const {
    // Returns a copy made under the lock, because the worker compares the symbol while the window
    // may be changing it.
    std::lock_guard<std::mutex> g(m_SymbolLock);
    return m_strSymbol;
}

void CEcnBookView::SetSymbolValue(const std::string& key) {
    std::lock_guard<std::mutex> g(m_SymbolLock);
    m_strSymbol = key;
}

bool CEcnBookView::IsCurrentSymbol(std::string_view field) const {
    std::lock_guard<std::mutex> g(m_SymbolLock);
    // With no symbol set nothing matches, not even a message whose symbol field is empty.
    return !m_strSymbol.empty() && field == m_strSymbol;
}

std::unique_ptr<pf::Wnd> CEcnBookView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    pf::Wnd* member = nullptr;
    // Only the two lists and two captions are swapped for members; other controls go back as the
    // base class made them.
    switch (item.id) {
        case IDC_BOOK_BID_LIST: member = &BidListCtrl(); break;
        case IDC_BOOK_ASK_LIST: member = &AskListCtrl(); break;
        case IDC_BOOK_BID_CAPTION: member = &m_BidCaption; break;
        case IDC_BOOK_ASK_CAPTION: member = &m_AskCaption; break;
        default: break;
    }
    if (!made || member == nullptr) return made;
    // The member takes the template control's place; the form keeps no second copy.
    member->ReplaceWindow(made.get());
    return nullptr;
}

int CEcnBookView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_SymbolEdit.Create(this, pf::RECT{0, 0, 80, 20}, IDC_BOOK_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    RegisterInKindOrClose(m_Traits.kind);
    m_DropTarget.Register(this);
    return 0;
}

void CEcnBookView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CEcnBookDoc* doc = GetBookDoc();

    for (CColorListCtrl* list : {&BidListCtrl(), &AskListCtrl()}) {
        // A list whose control was not made from the form has no window and is skipped; the
        // layout, font and redraw code make the same test.
        if (list->GetSafeHwnd() == pf::HWND{}) continue;
        list->SetExtendedStyle(pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
        SetupList(*list);
        list->SetBkColor(pf::RGB(0, 0, 0));
    }
    std::array<pf::COLORREF, 7> colors{};
    for (int i = 0; i < 7; ++i)
        colors[static_cast<size_t>(i)] = doc != nullptr ? doc->GetLevelColor(i) : CBookListCtrl::kDefaultLevelColors[i];
    ApplyLevelColors(colors);

    // The first snapshot row will empty the lists before it is added.
    m_bClearOnFirstRow.store(1);
    if (doc != nullptr) m_LogFont = doc->GetLogFont();
    ApplyFont();

    // A stored symbol goes into frames: one that could not stand in a frame is dropped.
    std::string symbol = doc != nullptr ? doc->GetSymbol() : std::string();
    if (!IsSubscribableSymbol(symbol)) symbol.clear();
    SetSymbolValue(symbol);
    // Remembers which symbol to leave when another one is chosen.
    m_strEntryKey = symbol;

    if (doc != nullptr) {
        // Passed by address, so joining may change the id; the document then gets the resulting
        // value.
        int32_t linkId = doc->GetLinkId();
        JoinLinkGroup(this, m_Traits.windowName, &linkId, symbol.c_str());
        doc->SetLinkId(linkId);
        NameWindowDocument(*doc, m_Traits.windowName, m_Traits.extension);
        WriteWindowDocument(*doc);
    }

    // ApplyLayout does nothing until this is set, so it comes before the first layout; earlier
    // size messages are ignored.
    m_bInitialised.store(true);
    const pf::RECT rc = GetClientRect();
    ApplyLayout(rc.right - rc.left, rc.bottom - rc.top);

    if (!symbol.empty()) {
        m_SymbolEdit.SetWindowText(DisplaySymbol(symbol));
        SubscribeSymbol(symbol);
    }
    SetAlwaysOnTop(doc != nullptr ? doc->GetAlwaysOnTop() : 0, g_FloatingWindows.load() != 0);
    StartWorker();
}

void CEcnBookView::StartWorker() {
    // Started only now: what arrived before the initial update waits in the ring.
    m_Worker.Start(m_pRing, [this](const char* message, int length) { ApplyMessage(message, length); }, std::string(m_Traits.windowName) + " book", this);
}

void CEcnBookView::StopWorker() { m_Worker.Stop(); }

void CEcnBookView::OnDestroy() {
    // The worker goes first: nothing may reach the lists once the window leaves.
    StopWorker();
    // Copied while the view is still whole; the subscription is removed by this key.
    const std::string symbol = GetSymbol();
    // The trait decides whether the link group is left before or after the subscription; exactly
    // one of the two calls runs.
    if (m_Traits.linksBeforeSubscription) LeaveLinkGroup(this);
    if (!symbol.empty()) g_MainSubscriptions.Remove(symbol, this, m_Traits.mask);
    if (!m_Traits.linksBeforeSubscription) LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout and font

// A quarter of the window each, within what the list leaves beside its vertical scroll bar: at
// the right edge the shares column would go under it ("30" for 300).
void CEcnBookView::SizeColumns(CColorListCtrl& list, int clientWidth) {
    const int room = RoomBesideScrollBar(list);
    // clientWidth is the whole view's width, not the list's. With 400 for the view and 180 free in
    // the list, min(100, 90) makes both columns 90 wide.
    const int quarter = std::min(clientWidth / 4, room / 2);
    // Width 0 hides the reference, which the rows still need as their key.
    list.SetColumnWidth(0, 0);
    list.SetColumnWidth(1, quarter);
    list.SetColumnWidth(2, quarter);
}

void CEcnBookView::ApplyLayout(int w, int h) {
    if (!m_bInitialised.load()) return;
    // The ask side takes what is left, so an odd width loses no pixel: 401 is split into 200 and
    // 201.
    const int half = w / 2;
    // The edit and the captions end at 41 and the lists start at 42; a window no taller than that
    // gives them height 0, not a negative one.
    const int listHeight = h > 42 ? h - 42 : 0;
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.MoveWindow(0, 0, 80, 20);
    if (m_BidCaption.GetSafeHwnd() != pf::HWND{}) m_BidCaption.MoveWindow(0, 21, half, 20);
    if (m_AskCaption.GetSafeHwnd() != pf::HWND{}) m_AskCaption.MoveWindow(half, 21, w - half, 20);
    CColorListCtrl& bid = BidListCtrl();
    CColorListCtrl& ask = AskListCtrl();
    if (bid.GetSafeHwnd() != pf::HWND{}) {
        bid.MoveWindow(0, 42, half, listHeight);
        SizeColumns(bid, w);
    }
    if (ask.GetSafeHwnd() != pf::HWND{}) {
        ask.MoveWindow(half, 42, w - half, listHeight);
        SizeColumns(ask, w);
    }
}

void CEcnBookView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    ApplyLayout(cx, cy);
}

void CEcnBookView::ApplyFont() {
    m_Font = pf::Font(m_LogFont);
    for (CColorListCtrl* list : {&BidListCtrl(), &AskListCtrl()})
        if (list->GetSafeHwnd() != pf::HWND{}) list->SetFont(m_Font);
}

// ---------------------------------------------------------------- symbol

void CEcnBookView::SubscribeSymbol(const std::string& key) {
    if (key.empty()) return;
    // The flags first: the snapshot may be on its way before Subscribe returns.
    {
        // One step with the symbol, so a refusal of the old symbol cannot clear them.
        std::lock_guard<std::mutex> g(m_SymbolLock);
        m_bSnapshotAwaited.store(1);
        m_bClearOnFirstRow.store(1);
        m_strSymbol = key;
    }
    // The request goes out even when the symbol was subscribed already: this window needs its
    // own snapshot.
    g_MainSubscriptions.Subscribe(key, this, m_Traits.mask);
    // The document follows the subscription, so a saved window opens again on this symbol.
    if (CEcnBookDoc* doc = GetBookDoc()) doc->SetSymbol(key.c_str());
}

void CEcnBookView::LeaveSymbol(const std::string& key) {
    if (key.empty()) return;
    g_MainSubscriptions.Remove(key, this, m_Traits.mask);
    // Emptied after the unsubscription, so old messages queued up to that point go too. One the
    // worker has already taken is stopped by IsCurrentSymbol once the symbol has changed.
    m_pRing->Reset();
}

int32_t CEcnBookView::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // The books are of stocks; a key that could not stand in a frame is not taken.
    if (instrumentType != 0 || !IsSubscribableSymbol(key)) return 0;
    LeaveSymbol(m_strEntryKey);
    UpdateLinkSymbol(this, key.c_str());
    // The link group is not told here: the worker does it at the first snapshot row, or at the end
    // marker when no row came.
    m_bBroadcastPending.store(1);
    // The lists stay: the next snapshot replaces them.
    SubscribeSymbol(key);
    m_strEntryKey = key;
    return 1;
}

void CEcnBookView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (instrumentType != 0) return;
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A symbol already shown is ignored, which saves a new subscription and a new snapshot.
    if (key == m_strEntryKey || !IsSubscribableSymbol(key)) return;
    LeaveSymbol(m_strEntryKey);
    m_strEntryKey.clear();
    // Unlike SetSymbol, this path does not set m_bBroadcastPending; doing so would send the symbol
    // back to the group it came from.
    SubscribeSymbol(key);
    m_SymbolEdit.SetWindowText(DisplayLinkedSymbol(key));
    m_strEntryKey = key;
    // A saved layout keeps the symbol shown; the symbol is not sent back to the group.
    UpdateLinkSymbol(this, key.c_str());
}

// ---------------------------------------------------------------- feed

void CEcnBookView::OnServerMessage(const char* message, short* length, int32_t source) {
    if (message == nullptr || length == nullptr || source != 0) return;
    const int n = *length;
    // At least three bytes are needed because the kind is read at m[1] and the fields start at
    // m[2]; the upper bound is what a ring slot holds.
    if (n < 3 || n > CMessageRing::kSlotBytes) return;
    // Filtering before the ring keeps its slots for messages this window can use.
    if (AcceptMessage(message, n)) m_pRing->Put(message, n, WindowMessageClass(message, n, MessageClass::MarketData));
}

void CEcnBookView::Broadcast(const std::string& symbol) {
    m_nLinkBroadcasts.fetch_add(1);
    BroadcastLinkSymbol(this, symbol.c_str(), 0);
}

void CEcnBookView::BeginSnapshotRow(const std::string& symbol) {
    // exchange reads and clears the flag in one step, so the rows that follow do not broadcast
    // again.
    if (m_bBroadcastPending.exchange(0) != 0) Broadcast(symbol);
    // The old book stays visible until the new one begins. Drawing is then switched off so the
    // rows fill in without repainting one by one; EndSnapshot or RefuseSnapshot switches it on
    // again.
    if (m_bClearOnFirstRow.exchange(0) != 0) {
        ClearBooks();
        pf::PostMessage(GetSafeHwnd(), kWorkerMessage, kRedrawOff, 0);
    }
}

void CEcnBookView::EndSnapshot(const std::string& symbol) {
    // If the flag is still set, no row came: the snapshot is empty, the old rows must go, and
    // drawing was not switched off. Otherwise the finished book is shown.
    if (m_bClearOnFirstRow.exchange(0) != 0) ClearBooks();
    else pf::PostMessage(GetSafeHwnd(), kWorkerMessage, kRedrawOn, 0);
    // From here AcceptMessage turns further snapshot messages away.
    m_bSnapshotAwaited.store(0);
    if (m_bBroadcastPending.exchange(0) != 0) Broadcast(symbol);
}

void CEcnBookView::RefuseSnapshot(const std::string& symbol, bool notPermitted) {
    {
        // A reply to a symbol the user has just left changes nothing of the new one's.
        std::lock_guard<std::mutex> g(m_SymbolLock);
        // Tested under the lock that SubscribeSymbol holds while it sets the symbol and the flags,
        // so the flags cleared below belong to the refused symbol.
        if (m_strSymbol != symbol) return;
        m_bSnapshotAwaited.store(0);
        // Rows may have frozen the drawing: it comes back with the empty book.
        if (m_bClearOnFirstRow.exchange(0) == 0) pf::PostMessage(GetSafeHwnd(), kWorkerMessage, kRedrawOn, 0);
    }
    g_MainSubscriptions.Remove(symbol, this, m_Traits.mask);
    ClearBooks();
    if (notPermitted) ReportNotPermitted(symbol);
    else ReportUnknownSymbol(symbol);
}

void CEcnBookView::ReportUnknownSymbol(const std::string& symbol) {
    PostNotice("'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND), pf::MB_OK | pf::MB_ICONERROR);
}

void CEcnBookView::ReportNotPermitted(const std::string& symbol) {
    PostNotice(pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + symbol + "'.(" + m_Traits.windowName + ")",
               pf::MB_OK | pf::MB_ICONERROR);
}

void CEcnBookView::PostNotice(std::string text, unsigned flags) {
    {
        // The notice is queued before the message is posted, so the handler finds it there. The
        // worker goes on without waiting for the user to close the box.
        std::lock_guard<std::mutex> g(m_NoticeLock);
        m_Notices.emplace_back(std::move(text), flags);
    }
    pf::PostMessage(GetSafeHwnd(), kWorkerMessage, kNotice, 0);
}

void CEcnBookView::OnWorkerMessage(pf::WPARAM what) {
    switch (what) {
        case kRedrawOff:
        case kRedrawOn: {
            const bool on = what == kRedrawOn;
            // Depending on the trait, drawing stops for the whole view or for the two lists alone;
            // the same choice applies to on and off, so the two stay paired.
            if (m_Traits.redrawWholeView) {
                SetRedraw(on);
            } else {
                for (CColorListCtrl* list : {&BidListCtrl(), &AskListCtrl()})
                    if (list->GetSafeHwnd() != pf::HWND{}) list->SetRedraw(on);
            }
            // Switching redraw on does not paint what changed meanwhile, so the view and both
            // lists are invalidated.
            if (on) {
                Invalidate();
                for (CColorListCtrl* list : {&BidListCtrl(), &AskListCtrl()})
                    if (list->GetSafeHwnd() != pf::HWND{}) list->Invalidate();
                m_nSnapshotRepaints.fetch_add(1);
            }
            break;
        }
        case kNotice: {
            // The notice is moved out under the lock and shown after it is released. A modal box
            // held under the lock would block the worker in PostNotice until the user closed it.
            std::pair<std::string, unsigned> notice;
            {
                std::lock_guard<std::mutex> g(m_NoticeLock);
                // Each posted message shows at most one notice, the oldest; with none waiting
                // there is nothing to do.
                if (m_Notices.empty()) return;
                notice = std::move(m_Notices.front());
                m_Notices.pop_front();
            }
            pf::MessageBox(this, notice.first, pf::LoadString(pf::AFX_IDS_APP_TITLE), notice.second);
            break;
        }
        default: break;
    }
}

pf::LRESULT CEcnBookView::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // The worker's message is handled here and does not reach the base class.
    if (message == kWorkerMessage) {
        OnWorkerMessage(wParam);
        return 0;
    }
    return CFormViewUpdateWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- commands

bool CEcnBookView::OnCmdMsg(pf::UINT id, int code, void* extra, pf::CmdHandlerInfo* handlerInfo) {
    // The three ids come from m_Traits, so each kind of book window can have its own commands.
    const bool own = id == m_Traits.fontCommand || id == m_Traits.colorsCommand || id == m_Traits.alwaysOnTopCommand;
    if (own && code == pf::CN_UPDATE_COMMAND_UI) {
        if (auto* ui = static_cast<pf::CmdUI*>(extra)) {
            if (id == m_Traits.alwaysOnTopCommand) {
                ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
                // The item can be chosen only while the windows float.
                ui->Enable(g_FloatingWindows.load() != 0);
            } else {
                ui->Enable(true);
            }
        }
        return true;
    }
    if (own && code == pf::CN_COMMAND) {
        if (handlerInfo != nullptr) return true;   // only asked whether it is handled
        if (id == m_Traits.fontCommand) OnFont();
        else if (id == m_Traits.colorsCommand) OnColors();
        else OnAlwaysOnTop();
        return true;
    }
    return CFormViewUpdateWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

bool CEcnBookView::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // A click on a list sends the keyboard back to the symbol edit, so the next typing goes there;
    // the base class still gets the notification.
    if (hdr != nullptr && hdr->code == pf::NM_CLICK &&
        (hdr->idFrom == IDC_BOOK_BID_LIST || hdr->idFrom == IDC_BOOK_ASK_LIST) &&
        m_SymbolEdit.GetSafeHwnd() != pf::HWND{})
        m_SymbolEdit.SetFocus();
    return CFormViewUpdateWnd::OnNotify(wParam, lParam, result);
}

void CEcnBookView::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    if (activate && m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.SetFocus();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

void CEcnBookView::OnFont() {
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    // Cancel has returned by now, so the view, its lists and the document change together.
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    const pf::RECT rc = GetClientRect();
    ApplyLayout(rc.right - rc.left, rc.bottom - rc.top);
    Invalidate();
    if (CEcnBookDoc* doc = GetBookDoc()) doc->SetLogFont(m_LogFont);
}

void CEcnBookView::OnColors() {
    CEcnBookDoc* doc = GetBookDoc();
    CEcnColorDlg dlg(GetParentFrame());
    dlg.m_EcnDisabled = 1;
    for (int i = 0; i < 7; ++i)
        dlg.m_Colors[static_cast<size_t>(i)] = doc != nullptr ? doc->GetLevelColor(i) : CBookListCtrl::kDefaultLevelColors[i];
    if (dlg.DoModal() != pf::IDOK) return;
    // The dialog's colours are taken over after OK: into the document for saving, and into the
    // lists through ApplyLevelColors.
    std::array<pf::COLORREF, 7> colors{};
    for (int i = 0; i < 7; ++i) {
        colors[static_cast<size_t>(i)] = dlg.m_Colors[static_cast<size_t>(i)];
        if (doc != nullptr) doc->SetLevelColor(i, colors[static_cast<size_t>(i)]);
    }
    ApplyLevelColors(colors);
    Invalidate();
    UpdateWindow();
}

void CEcnBookView::OnAlwaysOnTop() {
    // The toggle returns the new state, which the document keeps for the next opening.
    const int on = ToggleAlwaysOnTop(g_FloatingWindows.load() != 0);
    if (CEcnBookDoc* doc = GetBookDoc()) doc->SetAlwaysOnTop(on);
}

void CEcnBookView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(m_Traits.contextMenuId)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, m_Traits.alwaysOnTopCommand, g_FloatingWindows.load() != 0);
    // TPM_RETURNCMD returns the chosen id without sending a command, so the command is sent below;
    // 0 means the menu was closed without a choice.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CEcnBookView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    const std::string symbol = GetSymbol();
    StartSymbolDrag(this, symbol.c_str(), m_Traits.windowName, 0);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // The position is packed with x in the low word and y in the high word: (5, 2) gives
    // 0x00020005. The 16-bit casts keep a negative x from spilling into y.
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

// ---------------------------------------------------------------- the ECN order books

CEcnOrderBookView::CEcnOrderBookView(const Traits& traits, const char* ecnCode, char snapshotKind)
    : CEcnBookView(traits), m_szEcn{}, m_cSnapshotKind(snapshotKind) {
    // At most size - 1 characters are copied into a zeroed array, so the code stays terminated
    // even when cut.
    std::strncpy(m_szEcn, ecnCode, sizeof m_szEcn - 1);
}

CColorListCtrl& CEcnOrderBookView::BidListCtrl() { return m_BidList; }
CColorListCtrl& CEcnOrderBookView::AskListCtrl() { return m_AskList; }

void CEcnOrderBookView::SetupList(CColorListCtrl& list) {
    // The column numbers must match those in EcnBookRow::Cell, which supplies the text for each.
    list.InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, 0);
    list.InsertColumn(1, "Price", pf::LVCFMT_RIGHT, 60);
    list.InsertColumn(2, "Shares", pf::LVCFMT_RIGHT, 60);
    // The cast holds because both lists of this view are CBookListCtrl members.
    static_cast<CBookListCtrl&>(list).ClearBook();
}

void CEcnOrderBookView::ClearBooks() {
    m_BidList.ClearBook();
    m_AskList.ClearBook();
}

void CEcnOrderBookView::ApplyLevelColors(const std::array<pf::COLORREF, 7>& colors) {
    for (CBookListCtrl* list : {&m_BidList, &m_AskList}) {
        // Setting a colour changes the table alone, so a single refresh after all seven recolours
        // the rows.
        for (int i = 0; i < 7; ++i) list->SetLevelColor(i, colors[static_cast<size_t>(i)]);
        list->RefreshLevelColors();
    }
}

bool CEcnOrderBookView::IsOwnEcn(const char* m, int n) const {
    const std::string_view body = Body(m, n);
    // Picks the second comma field: "sym,ecn,10.5" yields "ecn". Without a further comma the rest
    // of the text is taken; without a first one the message is not ours.
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view rest = body.substr(comma + 1);
    return rest.substr(0, rest.find(',')) == m_szEcn;
}

bool CEcnOrderBookView::AcceptMessage(const char* m, int n) {
    // The kind is the second byte. The symbol is not compared here but on the worker, when the
    // message is applied. Snapshot messages pass only while one is awaited: rows arriving later
    // would be appended below a book that is already filled.
    switch (m[1]) {
        case '@': return true;
        case 'B': case 'S': case 'R': case 'X': return IsOwnEcn(m, n);
        default: return m[1] == m_cSnapshotKind && m_bSnapshotAwaited.load() != 0;
    }
}

void CEcnOrderBookView::ApplyMessage(const char* m, int n) {
    // Three bytes leave at least two once the ETX is gone, so substr(2) below stays in range.
    if (n < 3) return;
    const char kind = m[1];
    // Snapshot messages carry a side byte before their fields and so are parsed separately.
    if (kind == m_cSnapshotKind) return ApplySnapshot(m, n);
    // As used below, f[0] is the symbol, f[1] the ECN code, f[2] the price, f[3] the shares, f[5]
    // the reference and f[6] the side; f[4] is not read.
    const CommaFieldViews<7> f(Body(m, n).substr(2));
    // A message left over from the symbol before is not applied to this one's book.
    if (!IsCurrentSymbol(f[0])) return;
    switch (kind) {
        case '@': ClearBooks(); return;
        case 'B':
        case 'S':
            if (f[1] != m_szEcn) return;
            (kind == 'B' ? m_BidList : m_AskList).AddOrder(f[2], f[3], f[5], kind);
            return;
        case 'R':
            // With neither a price nor shares there is nothing to change.
            if (f[1] != m_szEcn || (f[2].empty() && f[3].empty())) return;
            // A stated side picks its list. Without one the bids are tried first, and their -1,
            // reference not found, passes the change on to the asks.
            if (f[6] == "B") m_BidList.ReplaceOrder(f[2], f[3], f[5], 'B');
            else if (f[6] == "S") m_AskList.ReplaceOrder(f[2], f[3], f[5], 'S');
            else if (m_BidList.ReplaceOrder(f[2], f[3], f[5], 'B') == -1) m_AskList.ReplaceOrder(f[2], f[3], f[5], 'S');
            return;
        case 'X':
            if (f[1] != m_szEcn) return;
            // Removal finds its list in the same way, with -1 from the bids leading to the asks.
            if (f[6] == "B") m_BidList.RemoveOrder(f[3], f[5]);
            else if (f[6] == "S") m_AskList.RemoveOrder(f[3], f[5]);
            else if (m_BidList.RemoveOrder(f[3], f[5]) == -1) m_AskList.RemoveOrder(f[3], f[5]);
            return;
        default: return;
    }
}

void CEcnOrderBookView::ApplySnapshot(const char* m, int n) {
    // The side is at m[2] and the fields follow it, hence four bytes. The flag is tested again
    // because the snapshot may have ended while this message waited in the ring.
    if (n < 4 || m_bSnapshotAwaited.load() == 0) return;
    const char side = m[2];
    const CommaFieldViews<4> f(Body(m, n).substr(3));
    if (!IsCurrentSymbol(f[0])) return;
    const std::string symbol(f[0]);
    // The reference field doubles as a marker: '@' ends the snapshot, '*' reports an unknown
    // symbol and '$' one that is not permitted. Any other content makes this an order row.
    const char marker = f[1].empty() ? '\0' : f[1][0];
    if (marker == '@') return EndSnapshot(symbol);
    if (marker == '*' || marker == '$') return RefuseSnapshot(symbol, marker == '$');
    // Must come before the append, since on the first row it clears the lists.
    BeginSnapshotRow(symbol);
    // Snapshots name the ask side 'A', while the updates in ApplyMessage use 'S'.
    if (side == 'B') m_BidList.AppendSnapshotRow(f[3], f[2], f[1]);
    else if (side == 'A') m_AskList.AppendSnapshotRow(f[3], f[2], f[1]);
}
