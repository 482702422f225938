// The ADAP book window: lifetime, symbol, commands and layout.
#include "books/ADAP.h"

#include "books/ADAPDoc.h"
#include "books/BookColorDlg.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// Reads the setting anew at each call, so the menu, the toggle and the initial update follow its
// current value.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

}  // namespace

PF_BEGIN_MESSAGE_MAP(CADAP, CFormViewUpdateWnd)
    ON_COMMAND(ID_ADAP_FONT, OnFont)
    ON_COMMAND(ID_ADAP_COLORS, OnColors)
    ON_COMMAND(ID_ADAP_ALWAYS_ON_TOP, OnToggleAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_ADAP_ALWAYS_ON_TOP, OnUpdateToggleAlwaysOnTop)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(CADAP::kQueuedErrorMessage, OnShowQueuedError)
    ON_NOTIFY(pf::NM_CLICK, IDC_ADAP_GRID, OnGridClick)
PF_END_MESSAGE_MAP()

CADAP::CADAP() : CFormViewUpdateWnd(IDD_ADAP), m_DropTarget(kKindName) {}

// Detaches whatever Stop returns, unlike OnDestroy. The error queue and its lock are declared
// after the feed and so are destroyed before it; the hooks that use them have to be let go first.
CADAP::~CADAP() {
    // Normally done in OnDestroy; a window that never got a handle stops here.
    m_Feed.Stop();
    m_Feed.Detach();
}

// Null when the view has no document or one of another type, so callers test the result before
// using it.
CADAPDoc* CADAP::GetAdapDoc() const { return dynamic_cast<CADAPDoc*>(GetDocument()); }

// An empty key passes, because SetSymbol uses it to clear the window. Callers that need a real
// symbol test for empty themselves.
bool CADAP::IsUsableSymbolKey(std::string_view key) {
    return key.empty() || IsSubscribableSymbol(key);
}

// Null for the grid tells the caller there is no control to keep: m_Grid has taken over its place
// and is owned by this object. Other controls pass to the caller.
std::unique_ptr<pf::Wnd> CADAP::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, this, pixelRect);
    if (!made || item.id != IDC_ADAP_GRID) return made;
    // The grid object takes the template control's place.
    m_Grid.ReplaceWindow(made.get());
    return nullptr;
}

// ---------------------------------------------------------------- creation and destruction

int CADAP::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_SymbolEdit.Create(this, pf::MakeRect(0, 0, 80, 20), IDC_ADAP_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::ADAP);
    m_DropTarget.Register(this);
    // The worker starts with no grid or hooks yet; InstallFeedHooks attaches them during the
    // initial update.
    m_Feed.Start(this);
    return 0;
}

void CADAP::OnDestroy() {
    // The worker goes first: nothing may reach the grid once the window leaves. A handler still
    // in hand after the time-out keeps the window (and its grid) until it is done; waiting for
    // it here would hold the close without bound.
    if (m_Feed.Stop()) m_Feed.Detach();
    // The requested and the entry symbol can differ: SetSymbol with an empty key clears the entry
    // but makes no new request. Both are unsubscribed, and the comparison avoids removing the same
    // key twice.
    const std::string requested = m_Feed.RequestedSymbol();
    if (!requested.empty()) g_MainSubscriptions.Remove(requested, this, kSubAdapBook);
    if (!m_strEntryKey.empty() && m_strEntryKey != requested)
        g_MainSubscriptions.Remove(m_strEntryKey, this, kSubAdapBook);
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// Gives the feed its ways back into the window. The hooks run on the worker's thread, so the
// window handle is fetched here and captured by value. The broadcast passes instrument type 0, the
// one type ReceiveLinkedSymbol accepts.
void CADAP::InstallFeedHooks() {
    const pf::HWND hwnd = GetSafeHwnd();
    CADAPFeed::Hooks hooks;
    hooks.broadcast = [this](const std::string& key) { BroadcastLinkSymbol(this, key.c_str(), 0); };
    hooks.dropSymbol = [this](const std::string& key) { g_MainSubscriptions.Remove(key, this, kSubAdapBook); };
    hooks.repaint = [this] { m_Grid.Invalidate(); };
    // The worker goes on at once; the box waits here for the user-interface thread.
    hooks.showError = [this, hwnd](const std::string& text) {
        {
            // The text is queued before the message is posted, so the handler finds it, and the
            // lock is released before the post.
            std::lock_guard g(m_ErrorLock);
            m_Errors.push_back(text);
        }
        pf::PostMessage(hwnd, kQueuedErrorMessage, 0, 0);
    };
    m_Feed.Attach(&m_Grid, std::move(hooks));
}

// Shows one text for each posted message, oldest first. The text is moved out and the lock
// released before the box opens; otherwise a worker reporting another error would block until the
// user closed it. Returns 0 when the queue is empty, 1 after a box.
pf::LRESULT CADAP::OnShowQueuedError(pf::WPARAM, pf::LPARAM) {
    std::string text;
    {
        std::lock_guard g(m_ErrorLock);
        if (m_Errors.empty()) return 0;
        text = std::move(m_Errors.front());
        m_Errors.pop_front();
    }
    pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    return 1;
}

void CADAP::OnInitialUpdate() {
    CADAPDoc* doc = GetAdapDoc();
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    // Without a document the window stays bare: no columns, no link group and no feed hooks.
    if (doc == nullptr) return;

    m_Grid.SetupColumns();
    m_Font = pf::Font(doc->GetFont());
    m_Grid.SetFont(m_Font);
    // Stored widths start at the grid's column 1: entry 0 belongs to column 1, and column 0 has no
    // stored width. OnColumnWidths saves with the same shift.
    for (int i = 0; i < CADAPDoc::kWidths; ++i) m_Grid.SetColumnWidth(i + 1, doc->GetColumnWidth(i));
    for (int i = 0; i < CADAPDoc::kLevels; ++i) m_Grid.SetLevelColor(i, doc->GetLevelColor(i));
    ApplyColumnOrder(*doc);

    // A symbol from the file goes into frames: one that could not stand in a frame is dropped.
    std::string symbol = doc->GetSymbol();
    if (!IsUsableSymbolKey(symbol)) symbol.clear();

    int32_t linkId = doc->GetLinkId();
    JoinLinkGroup(this, kKindName, &linkId, symbol.c_str());
    // The document takes the id read back from the window after joining, not the one from the
    // file, and is then named and written with it.
    doc->SetLinkId(LinkIdOf(this));
    NameWindowDocument(*doc, kKindName, ".ada");
    WriteWindowDocument(*doc);

    // The hooks go in before the request, so the answer finds a grid to be written to.
    InstallFeedHooks();
    if (!symbol.empty()) {
        m_SymbolEdit.SetWindowText(DisplaySymbol(symbol));
        m_strEntryKey = symbol;
        RequestSymbol(symbol);
    }
    SetAlwaysOnTop(doc->GetAlwaysOnTop(), FloatingFrames());
    const pf::RECT rc = GetClientRect();
    // Lays out the entry and the grid for the present client size, without waiting for the next
    // resize.
    OnSize(0, rc.right - rc.left, rc.bottom - rc.top);
}

// Checks the whole order before touching the grid. An order starting 0, 1, 1 stops at the third
// entry, since column 1 is already seen, and the grid keeps its order.
bool CADAP::ApplyColumnOrder(const CADAPDoc& doc) {
    // The header has 16 columns; the document keeps 50 entries. Only a true permutation of
    // the columns is applied, so a damaged file cannot hide or repeat one.
    std::vector<int> order(CAdapListCtrl::kColumns);
    std::vector<bool> seen(CAdapListCtrl::kColumns, false);
    for (int i = 0; i < CAdapListCtrl::kColumns; ++i) {
        const int c = doc.GetColumnOrder(i);
        if (c < 0 || c >= CAdapListCtrl::kColumns || seen[static_cast<size_t>(c)]) return false;
        seen[static_cast<size_t>(c)] = true;
        order[static_cast<size_t>(i)] = c;
    }
    return m_Grid.SetColumnOrderArray(order);
}

// ---------------------------------------------------------------- symbol

void CADAP::RequestSymbol(const std::string& key) {
    if (key.empty()) return;
    // The feed learns the new symbol before the subscription can deliver messages for it, and the
    // subscription stands before the request goes out, so the answer has somewhere to go.
    m_Feed.BeginSymbol(key);
    g_MainSubscriptions.Add(key, this, kSubAdapBook);
    // Sent every time: a second window of the same symbol gets its own snapshot.
    if (auto frame = ComposeFrame("A,6,1,", {key})) SendFrameToServer(*frame, kTargetMain);
    if (CADAPDoc* doc = GetAdapDoc()) doc->SetSymbol(key);
}

// Leaves m_strEntryKey as it is; both callers give it its new value afterwards. With no current
// symbol, the ring is not reset either.
void CADAP::LeaveEntrySymbol() {
    if (m_strEntryKey.empty()) return;
    g_MainSubscriptions.Remove(m_strEntryKey, this, kSubAdapBook);
    // Follows the unsubscribing, so that the old symbol's messages are not still being routed here
    // when the ring is emptied.
    m_Feed.ResetRing();
}

// Null counts as an empty key, which leaves the current symbol and requests nothing. An unusable
// key returns 0 and changes nothing; otherwise the result is 1.
int32_t CADAP::SetSymbol(const char* symbolKey, int32_t) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (!IsUsableSymbolKey(key)) return 0;
    LeaveEntrySymbol();
    if (!key.empty()) UpdateLinkSymbol(this, key.c_str());
    // A typed symbol goes to the link group once its snapshot answers.
    m_Feed.SetBroadcastPending();
    // Comes after the broadcast is marked pending, since the worker may handle the answer as soon
    // as the request is out.
    RequestSymbol(key);
    m_strEntryKey = key;
    return 1;
}

void CADAP::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key equal to the current one is ignored, so an echo from the group does not drop the ring
    // and ask for the book again.
    if (instrumentType != 0 || key == m_strEntryKey) return;
    // Unlike SetSymbol, an empty key from the group does not clear this window.
    if (key.empty() || !IsUsableSymbolKey(key)) return;
    LeaveEntrySymbol();
    m_strEntryKey.clear();
    RequestSymbol(key);
    m_SymbolEdit.SetWindowText(DisplayLinkedSymbol(key));
    m_strEntryKey = key;
    // A symbol that came from the group is not sent back to it.
    UpdateLinkSymbol(this, key.c_str());
}

// Runs on the dispatcher's thread, so it hands the bytes to the feed and touches neither the grid
// nor the entry.
void CADAP::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    m_Feed.Intake(message, *length);
}

// ---------------------------------------------------------------- layout and input

void CADAP::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_SymbolEdit.GetSafeHwnd()) m_SymbolEdit.MoveWindow(pf::MakeRect(0, 0, 80, 20));
    // The grid starts one pixel below the 20-pixel entry: a client height of 300 leaves it 279. At
    // 21 or less it keeps its last place, so it never gets a zero or negative height.
    if (m_Grid.GetSafeHwnd() && cx > 0 && cy > 21) m_Grid.MoveWindow(pf::MakeRect(0, 21, cx, cy - 21));
}

void CADAP::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    if (activate && m_SymbolEdit.GetSafeHwnd()) m_SymbolEdit.SetFocus();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

// Hands the focus back to the symbol entry, so typing after a click on the grid still goes there.
void CADAP::OnGridClick(pf::NMHDR*, pf::LRESULT* result) {
    if (m_SymbolEdit.GetSafeHwnd()) m_SymbolEdit.SetFocus();
    if (result != nullptr) *result = 0;
}

// Drags the symbol last requested from the feed, which can differ from the entry's key.
void CADAP::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    const std::string requested = m_Feed.RequestedSymbol();
    StartSymbolDrag(this, requested.c_str(), kKindName, 0);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // x goes into the low 16 bits and y into the high 16: (10, 20) becomes 20 * 65536 + 10 =
    // 1310730. The 16-bit casts keep a negative x from spilling into y.
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

void CADAP::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_ADAP_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_ADAP_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the chosen id comes back here instead of being sent, and 0 means the menu
    // was dismissed. The id is then sent as WM_COMMAND, so it reaches the handlers in the message
    // map.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- commands

void CADAP::OnFont() {
    CADAPDoc* doc = GetAdapDoc();
    pf::LogFont current = m_Font.lf;
    pf::FontDialog dlg(&current, pf::CF_EFFECTS | pf::CF_SCREENFONTS, this);
    // Cancelling leaves both the grid's font and the document's as they were.
    if (dlg.DoModal() != pf::IDOK) return;
    m_Font = pf::Font(dlg.GetLogFont());
    m_Grid.SetFont(m_Font);
    Invalidate();
    if (doc != nullptr) doc->SetFont(m_Font.lf);
}

void CADAP::OnColors() {
    CADAPDoc* doc = GetAdapDoc();
    CBookColorDlg dlg(GetParentFrame());
    // The dialog starts from the grid's present colours and works on its own copy, so cancelling
    // needs no undoing.
    for (int i = 0; i < CBookColorDlg::kLevels; ++i) dlg.m_Colors[static_cast<size_t>(i)] = m_Grid.GetLevelColor(i);
    if (dlg.DoModal() != pf::IDOK) return;
    for (int i = 0; i < CBookColorDlg::kLevels; ++i) {
        const pf::COLORREF c = dlg.m_Colors[static_cast<size_t>(i)];
        m_Grid.SetLevelColor(i, c);
        if (doc != nullptr) doc->SetLevelColor(i, c);
    }
    Invalidate();
}

// Stores the state that results from the toggle, which OnInitialUpdate applies when the document
// is opened again.
void CADAP::OnToggleAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (CADAPDoc* doc = GetAdapDoc()) doc->SetAlwaysOnTop(on);
}

// The command is greyed while floating windows are off; the check mark shows the window's actual
// state, not the document's.
void CADAP::OnUpdateToggleAlwaysOnTop(pf::CmdUI* ui) {
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0);
}

pf::LRESULT CADAP::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CADAPDoc* doc = GetAdapDoc();
    if (doc == nullptr || !m_Grid.GetSafeHwnd()) return 0;
    for (int i = 0; i < CADAPDoc::kWidths; ++i) doc->SetColumnWidth(i, m_Grid.GetColumnWidth(i + 1));
    return 0;
}

pf::LRESULT CADAP::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CADAPDoc* doc = GetAdapDoc();
    if (doc == nullptr || !m_Grid.GetSafeHwnd()) return 0;
    const std::vector<int> order = m_Grid.GetColumnOrderArray();
    // Bounded by both sides: the grid's 16 columns fill the first 16 of the document's 50 entries,
    // and the rest stay unchanged.
    const size_t n = std::min(order.size(), static_cast<size_t>(CADAPDoc::kOrderEntries));
    for (size_t i = 0; i < n; ++i) doc->SetColumnOrder(static_cast<int>(i), order[i]);
    return 0;
}
