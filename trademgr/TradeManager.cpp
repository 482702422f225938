// The trade manager view: lifetime, naming, subscriptions, the ring and its drain.
#include "trademgr/TradeManager.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

// Both data messages lead to the same handler, which ignores their parameters: they only say that
// the ring has something to drain.
PF_BEGIN_MESSAGE_MAP(CTradeManager, CFormViewUpdateWnd)
    ON_COMMAND(ID_TM_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_TM_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_TRADE_DATA, OnTradeData)
    ON_MESSAGE(WM_SERVER_DATA, OnTradeData)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// The registry frees a closed window's slot with its name; the trade manager's name table keeps
// the names of closed windows for the rest of the run, so a new window never reuses one.
std::mutex g_closedNamesLock;
// Hands out a bare reference, so the caller must hold g_closedNamesLock for as long as it uses the
// list. The list is built on first use.
std::vector<std::string>& ClosedNames() {
    static std::vector<std::string> names;
    return names;
}

bool IsClosedName(const std::string& name) {
    std::lock_guard g(g_closedNamesLock);
    // The lengths are compared first, so a name ending in 1 does not match one ending in 10.
    // Letter case is ignored.
    for (const std::string& n : ClosedNames())
        if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0) return true;
    return false;
}

// The message kinds the view keeps: internal window messages 4-9, 16-29, 33 and the quotes.
bool IsTradeManagerMessage(unsigned char type) {
    // The quoted kinds are character codes: '3' is 51. A type byte of plain 3 is therefore
    // refused, while plain 6 passes by the first range.
    return (type >= 4 && type <= 9) || (type >= 16 && type <= 29) || type == 33 || type == '2' || type == '3' ||
           type == '6';
}

using ListPtr = std::shared_ptr<CPositionList>;

// Returns shared pointers by value, so the lists stay alive while a caller walks them. An entry
// may be null, which the callers check.
std::array<ListPtr, 3> StockLists(const CTradeEngine& e) {
    return {e.GetStockCashLongs(), e.GetStockMarginLongs(), e.GetStockShorts()};
}

}  // namespace

// ---------------------------------------------------------------- construction

CTradeManager::CTradeManager()
    : CFormViewUpdateWnd(IDD_TRADE_MANAGER),
      m_pSheet(std::make_unique<CSheet>()),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)) {
    BindPaneHooks();
}

// For a window that was closed, OnDestroy has already made the call below, so it has to bear being
// repeated.
CTradeManager::~CTradeManager() {
    // A view that never became a window still leaves the registry.
    UnregisterFromKind();
}

// Null without a document or with one of another class; callers check for it.
CTradeManagerDoc* CTradeManager::GetTradeManagerDoc() const { return dynamic_cast<CTradeManagerDoc*>(GetDocument()); }

pf::SplitterWnd* CTradeManager::GetParentSplitter() const { return dynamic_cast<pf::SplitterWnd*>(GetParent()); }

// After this the numbers of closed windows can be given out again.
void CTradeManager::ForgetClosedNames() {
    std::lock_guard g(g_closedNamesLock);
    ClosedNames().clear();
}

int CTradeManager::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_pSheet->Create(this, pf::WS_CHILD | pf::WS_VISIBLE);
    RegisterInKindOrClose(WindowKind::TradeManager);
    return 0;
}

// Restores the saved layout, builds the pages, names the document and only then subscribes.
// m_bReady stays false until the end, so the size messages set off by this work do not overwrite
// the saved row size in OnSize. Without a document the view never becomes ready or subscribes.
void CTradeManager::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    // A zero extent leaves nothing to scroll; StretchSheet fits the sheet to the client area
    // instead.
    SetScrollSizes(1, pf::SIZE{0, 0});
    CTradeManagerDoc* doc = GetTradeManagerDoc();
    if (doc == nullptr) return;
    TradeManagerSettings& s = doc->Settings();

    m_pSheet->SetOwner(this);
    if (pf::SplitterWnd* splitter = GetParentSplitter()) {
        // A negative stored height is taken as 0.
        splitter->SetRowInfo(0, std::max(s.RowHeight(0), 0), 0);
        splitter->RecalcLayout();
    }
    SetAlwaysOnTop(s.alwaysOnTop, FloatingFrames());
    m_pSheet->BindDocument(s);
    // The lists become windows with their pages, so column widths and order can be applied only
    // after this.
    m_pSheet->CreateAllPages();
    m_pSheet->ApplyColumnWidths();
    m_pSheet->ApplyColumnOrder();

    NameTradeManagerDocument(*doc);
    WriteWindowDocument(*doc);
    StretchSheet();

    JoinLinkGroup(this, kKindName, nullptr, "", true);
    SubscribePositions();
    // Set before Pending is read: the other way round, a message stored between the two steps
    // could lie in the ring without a drain.
    m_bReady.store(true);
    // What came before now: its post found the view not ready, so one more drain is owed.
    if (m_pRing->Pending() > 0) PostMessage(WM_TRADE_DATA, 0, 0);
}

void CTradeManager::NameTradeManagerDocument(CTradeManagerDoc& doc) {
    if (!doc.GetFilePath().empty()) {
        NameWindowDocument(doc, kKindName, kExtension);
        return;
    }
    // As the base names it, skipping the names closed windows left in the name table.
    const int slot = GetRegistrySlot();
    CWindowRegistry* reg = GetRegistry();
    // Counting starts at the slot number plus one, or at 1 without a slot. In slot 1 the first try
    // is 2; if that name is in use or was used by a closed window, 3 follows, and so on to the
    // first free one.
    int n = slot >= 0 ? slot + 1 : 1;
    std::string name;
    for (;; ++n) {
        name = std::string(kKindName) + std::to_string(n);
        if ((reg == nullptr || !reg->IsNameUsed(name, slot)) && !IsClosedName(name)) break;
    }
    doc.SetPathName(GetWindowDocumentPath(name + kExtension), false);
    doc.SetTitle(name);
    // The base keeps a path it finds and takes the title as the name.
    doc.SetFilePath(doc.GetPathName().c_str());
    NameWindowDocument(doc, kKindName, kExtension);
    // The path was lent only for the naming call. Emptied again, it leaves the document marked as
    // one without a file, which is what the test at the top of this method looks at.
    doc.SetFilePath("");
}

// The second argument is 0 for stock, 2 for options and 3 for futures lists; UnsubscribePositions
// has to pass the same numbers. Without an engine nothing is subscribed and m_bSubscribed stays
// false.
void CTradeManager::SubscribePositions() {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr) return;
    for (const ListPtr& l : StockLists(*e))
        if (l) l->SubscribeWindow(this, 0);
    for (const ListPtr& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
        if (l) l->SubscribeWindow(this, 2);
    for (const ListPtr& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
        if (l) l->SubscribeWindow(this, 3);
    m_bSubscribed = true;
}

void CTradeManager::UnsubscribePositions() {
    if (!m_bSubscribed) return;
    // Cleared at once, so a second call returns without touching the lists.
    m_bSubscribed = false;
    if (CTradeEngine* e = g_TradeEngine) {
        for (const ListPtr& l : StockLists(*e))
            if (l) l->UnsubscribeWindow(this, 0);
        for (const ListPtr& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
            if (l) l->UnsubscribeWindow(this, 2);
        for (const ListPtr& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
            if (l) l->UnsubscribeWindow(this, 3);
    }
    // Symbols the engine added one at a time after the snapshot, or lists reset meanwhile.
    UnsubscribeWindowEverywhere(this);
}

void CTradeManager::OnDestroy() {
    // Out of the registry first, so the trade engine delivers and subscribes nothing more.
    const int slot = GetRegistrySlot();
    // The name is copied before UnregisterFromKind, which frees the slot and the name with it.
    const std::string name = slot >= 0 && GetRegistry() != nullptr ? GetRegistry()->GetName(slot) : std::string();
    UnregisterFromKind();
    if (!name.empty()) {
        std::lock_guard g(g_closedNamesLock);
        ClosedNames().push_back(name);
    }
    m_bReady.store(false);
    UnsubscribePositions();
    LeaveLinkGroup(this);
    // Emptied after the subscriptions are gone, so that they do not fill it again.
    m_pRing->Reset();
    if (m_pSheet->GetSafeHwnd() != pf::HWND{}) m_pSheet->DestroyWindow();
    CFormViewUpdateWnd::OnDestroy();
}

void CTradeManager::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (!m_bReady.load()) return;
    if (CTradeManagerDoc* doc = GetTradeManagerDoc()) doc->Settings().SetRowSize(0, cx, cy);
    StretchSheet();
}

void CTradeManager::StretchSheet() {
    if (m_pSheet->GetSafeHwnd() == pf::HWND{}) return;
    const pf::RECT rc = GetClientRect();
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    m_pSheet->Stretch(cx, cy);
    // The pages fill the sheet below the tab row, each list with them (its page's WM_SIZE).
    const pf::RECT page = m_pSheet->GetPageRect();
    // The left margin is used again at the right and bottom. For a client area of 800 by 600 and a
    // page rectangle starting at 4,24 a page gets 792 by 572. Every created page is moved, not
    // just the visible one, so a tab switch finds its page already sized.
    const int inset = std::max(0, static_cast<int>(page.left));
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) {
        pf::PropertyPage* p = m_pSheet->GetPage(i);
        if (p == nullptr || p->GetSafeHwnd() == pf::HWND{}) continue;
        p->MoveWindow(page.left, page.top, std::max(0, cx - page.left - inset), std::max(0, cy - page.top - inset));
    }
}

// ---------------------------------------------------------------- the ring

void CTradeManager::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // Three bytes are the least a frame can have: start mark, type, end mark. The length is tested
    // before any byte is read, and a message too long for a slot is dropped whole, not cut.
    if (n < 3 || n > CMessageRing::kSlotBytes || message[0] != '\x01') return;
    if (!IsTradeManagerMessage(static_cast<unsigned char>(message[1]))) return;
    const pf::HWND hwnd = GetSafeHwnd();
    if (hwnd == pf::HWND{}) {
        // With no window to post to, the message is only stored; OnInitialUpdate finds it through
        // Pending and asks for the drain.
        m_pRing->Put(message, n);
        return;
    }
    m_pRing->PutAndPost(hwnd, message, n);
}

pf::LRESULT CTradeManager::OnTradeData(pf::WPARAM, pf::LPARAM) {
    DrainTradeMessages();
    return 0;
}

// DrainTradeMessages and HandleTradeMessage: TradeManagerIntake.cpp.

// ---------------------------------------------------------------- keys and commands

bool CTradeManager::PreTranslateMessage(pf::MSG* msg) {
    // The hotkeys see a message first; one they use does not reach the base class.
    if (m_Keys.PreTranslate(*this, *msg, m_strKeyText)) return true;
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

void CTradeManager::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TRADE_MANAGER_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_TM_ALWAYS_ON_TOP, FloatingFrames());
    // TPM_RETURNCMD makes the menu return the chosen id, 0 when it is dismissed, instead of
    // sending it. The id is then sent as a normal command and reaches OnAlwaysOnTop through the
    // message map.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CTradeManager::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // The new state is kept in the document's settings, from which OnInitialUpdate restores it.
    if (CTradeManagerDoc* doc = GetTradeManagerDoc()) doc->Settings().alwaysOnTop = on;
}

void CTradeManager::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    // The item works only with floating frames, but its check mark shows the stored state either
    // way.
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
}
