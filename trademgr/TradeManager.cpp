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
std::vector<std::string>& ClosedNames() {
    static std::vector<std::string> names;
    return names;
}

bool IsClosedName(const std::string& name) {
    std::lock_guard g(g_closedNamesLock);
    for (const std::string& n : ClosedNames())
        if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0) return true;
    return false;
}

// The message kinds the view keeps: internal window messages 4-9, 16-29, 33 and the quotes.
bool IsTradeManagerMessage(unsigned char type) {
    return (type >= 4 && type <= 9) || (type >= 16 && type <= 29) || type == 33 || type == '2' || type == '3' ||
           type == '6';
}

using ListPtr = std::shared_ptr<CPositionList>;

std::array<ListPtr, 3> StockLists(const CTradeEngine& e) {
    return {e.GetStockCashLongs(), e.GetStockMarginLongs(), e.GetStockShorts()};
}

}  // namespace

// ---------------------------------------------------------------- construction

CTradeManager::CTradeManager()
    : CFormViewUpdateWnd(IDD_TRADE_MANAGER),
      m_pSheet(std::make_unique<CSheet>()),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)) {}

CTradeManager::~CTradeManager() {
    // A view that never became a window still leaves the registry.
    UnregisterFromKind();
}

CTradeManagerDoc* CTradeManager::GetTradeManagerDoc() const { return dynamic_cast<CTradeManagerDoc*>(GetDocument()); }

pf::SplitterWnd* CTradeManager::GetParentSplitter() const { return dynamic_cast<pf::SplitterWnd*>(GetParent()); }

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

void CTradeManager::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CTradeManagerDoc* doc = GetTradeManagerDoc();
    if (doc == nullptr) return;
    TradeManagerSettings& s = doc->Settings();

    m_pSheet->SetOwner(this);
    if (pf::SplitterWnd* splitter = GetParentSplitter()) {
        splitter->SetRowInfo(0, std::max(s.RowHeight(0), 0), 0);
        splitter->RecalcLayout();
    }
    SetAlwaysOnTop(s.alwaysOnTop, FloatingFrames());
    m_pSheet->BindDocument(s);
    m_pSheet->CreateAllPages();
    m_pSheet->ApplyColumnWidths();
    m_pSheet->ApplyColumnOrder();

    NameTradeManagerDocument(*doc);
    WriteWindowDocument(*doc);
    StretchSheet();

    JoinLinkGroup(this, kKindName, nullptr, "", true);
    SubscribePositions();
    m_bReady.store(true);
}

void CTradeManager::NameTradeManagerDocument(CTradeManagerDoc& doc) {
    if (!doc.GetFilePath().empty()) {
        NameWindowDocument(doc, kKindName, kExtension);
        return;
    }
    // As the base names it, skipping the names closed windows left in the name table.
    const int slot = GetRegistrySlot();
    CWindowRegistry* reg = GetRegistry();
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
    doc.SetFilePath("");
}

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
    const std::string name = slot >= 0 && GetRegistry() != nullptr ? GetRegistry()->GetName(slot) : std::string();
    UnregisterFromKind();
    if (!name.empty()) {
        std::lock_guard g(g_closedNamesLock);
        ClosedNames().push_back(name);
    }
    m_bReady.store(false);
    UnsubscribePositions();
    LeaveLinkGroup(this);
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
    if (n < 3 || n > CMessageRing::kSlotBytes || message[0] != '\x01') return;
    if (!IsTradeManagerMessage(static_cast<unsigned char>(message[1]))) return;
    const pf::HWND hwnd = GetSafeHwnd();
    if (hwnd == pf::HWND{}) {
        m_pRing->Put(message, n);
        return;
    }
    m_pRing->PutAndPost(hwnd, message, n);
}

pf::LRESULT CTradeManager::OnTradeData(pf::WPARAM, pf::LPARAM) {
    DrainTradeMessages();
    return 0;
}

namespace {

// The stock quotes the position pages value their rows with.
bool StoreStockQuote(const char* message, int length) {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr || length < 4) return false;
    int end = length;
    while (end > 2 && (message[end - 1] == '\x03' || message[end - 1] == '\0')) --end;
    const char type = message[1];
    const int from = type == '2' ? 3 : 2;
    if (end <= from) return false;
    if (type == '6' && message[end - 1] == '\x04') --end;
    CommaField f[9];
    SplitCommaFields(message + from, end - from, f, 9);
    // Only stocks: the instrument letter is the code's third character.
    if (std::strlen(f[1]) >= 3 && f[1][2] != ' ') return false;
    if (f[1][0] == '*' || f[1][0] == '$') return false;
    double last = 0, bid = 0, ask = 0;
    if (type == '2') last = std::atof(f[2]);
    else if (type == '3') {
        bid = std::atof(f[2]);
        ask = std::atof(f[4]);
    } else {
        last = std::atof(f[6]);
        bid = std::atof(f[7]);
        ask = std::atof(f[8]);
    }
    bool held = false;
    for (const ListPtr& l : StockLists(*e)) {
        if (!l) continue;
        if (last != 0) held |= l->SetLastPrice(f[0], last);
        if (bid != 0) held |= l->SetBid(f[0], bid);
        if (ask != 0) held |= l->SetAsk(f[0], ask);
    }
    return held;
}

}  // namespace

void CTradeManager::DrainTradeMessages() {
    if (!m_bReady.load()) return;
    bool stocks = false, options = false, futures = false;
    m_pRing->DrainOnUiThread([&](const char* message, int length) {
        const char type = length > 1 ? message[1] : 0;
        switch (type) {
            case kWmStockPositions: stocks = true; break;
            case kWmOptionPositions: options = true; break;
            case kWmFuturesPositions: futures = true; break;
            case kWmAccountSwitched: stocks = options = futures = true; [[fallthrough]];
            default:
                if ((type == '2' || type == '3' || type == '6') && StoreStockQuote(message, length)) stocks = true;
                else HandleTradeMessage(message, length);
                break;
        }
    });
    // A burst of refresh signals and quotes rebuilds each page once.
    auto refresh = [](CTradeMgrPositionPage& page) {
        if (page.GetSafeHwnd() != pf::HWND{}) page.RefreshPositions();
    };
    if (stocks) refresh(m_pSheet->m_page2);
    if (options) refresh(m_pSheet->m_page3);
    if (futures) refresh(m_pSheet->m_page6);
}

void CTradeManager::HandleTradeMessage(const char* message, int length) {
    if (message == nullptr || length < 2) return;
    const std::string_view text(message, static_cast<size_t>(length));
    switch (static_cast<uint8_t>(message[1])) {
        case kWmOrderRow:
            if (m_pSheet->m_page1.GetSafeHwnd() == pf::HWND{}) break;
            if (const auto row = ReadOrderRow(text)) m_pSheet->m_page1.InsertOrderRow(*row);
            break;
        case kWmListedOrder:
            if (m_pSheet->m_page1.GetSafeHwnd() == pf::HWND{}) break;
            if (const auto row = ReadOrderRow(text)) m_pSheet->m_page1.AppendOrderRow(*row);
            break;
        case kWmHistoryRow:
            if (m_pSheet->m_page4.GetSafeHwnd() != pf::HWND{}) m_pSheet->m_page4.OnHistoryMessage(text);
            break;
        case kWmAccountSwitched:
            if (m_pSheet->m_page1.GetSafeHwnd() != pf::HWND{}) m_pSheet->m_page1.FillOrders();
            break;
        default: break;   // the panes' messages: the open-order, activity-log and auto-order panes
    }
}

// ---------------------------------------------------------------- keys and commands

bool CTradeManager::PreTranslateMessage(pf::MSG* msg) {
    m_Keys.Feed(msg->message, msg->wParam, msg->lParam);
    if (msg->message >= pf::WM_KEYFIRST && msg->message <= pf::WM_KEYLAST)
        if (const CAcceleratorManager* keys = GetAppAcceleratorManager()) {
            std::string text;
            const uint16_t cmd = keys->TranslateKey(*msg, &text);
            pf::CmdHandlerInfo handler;
            if (cmd != 0 && OnCmdMsg(cmd, pf::CN_COMMAND, nullptr, &handler)) {
                m_Keys.SetText(text);
                SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(cmd, 1), 0);
                return true;
            }
        }
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

void CTradeManager::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TRADE_MANAGER_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_TM_ALWAYS_ON_TOP, FloatingFrames());
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CTradeManager::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (CTradeManagerDoc* doc = GetTradeManagerDoc()) doc->Settings().alwaysOnTop = on;
}

void CTradeManager::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
}
