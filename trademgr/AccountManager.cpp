// The account manager: lifetime, subscriptions, the worker's hand-over of page refreshes to the
// user-interface thread, layout and commands.
#include "trademgr/AccountManager.h"

#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ResourceIds.h"
#include "res/ids/AccountManager.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trademgr/AccountMgrSheet.h"
#include "trading/TradeEngine.h"

// Both message entries and the command entries run on the thread that owns the window, so their
// handlers touch the pages without a lock. The worker reaches them only by posting
// WM_ACCOUNT_REFRESH.
PF_BEGIN_MESSAGE_MAP(CAccountManager, CFormViewUpdateWnd)
    ON_COMMAND(ID_AM_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_AM_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_ACCOUNT_REFRESH, OnAccountRefresh)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// The history replies in the order of Shared::history.
constexpr uint32_t kHistoryBit[4] = {kAmrAccountHistory, kAmrHistoricalTrades, kAmrHistoricalStatistics,
                                     kAmrHistoricalLongShort};

// The first match is enough, because AccountPages gives a history reply exactly one bit.
// kAmrHistoricalStatistics gives slot 2; a mask without a history bit gives -1 and stores nothing.
int HistorySlot(uint32_t mask) {
    for (int i = 0; i < 4; ++i)
        if (mask & kHistoryBit[i]) return i;
    return -1;
}

// Needs exactly one bit: kAmrStatistics is 8 and gives 3, while a combined mask such as
// kAmrPriceUpdate (17) equals no single bit and gives -1.
int BitIndex(uint32_t bit) {
    for (int i = 0; i < kAmrBitCount; ++i)
        if (bit == (1u << i)) return i;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- construction

CAccountManager::CAccountManager()
    : CFormViewUpdateWnd(IDD_ACCOUNT_MANAGER),
      m_pSheet(std::make_unique<CAccountMgrSheet>()),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_pShared(std::make_shared<Shared>()) {}

CAccountManager::~CAccountManager() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when the view has no document or one of another class, so callers must test the result.
CAccountManagerDoc* CAccountManager::GetAccountDoc() const { return dynamic_cast<CAccountManagerDoc*>(GetDocument()); }

int CAccountManager::RefreshCount(uint32_t bit) const {
    const int i = BitIndex(bit);
    return i < 0 ? 0 : m_RefreshCounts[static_cast<size_t>(i)];
}

// The base class must make the window first, since the sheet becomes its child. If it fails with
// -1, neither the sheet nor the registration follows.
int CAccountManager::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    m_pSheet->Create(this, pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_THICKFRAME);
    RegisterInKindOrClose(WindowKind::AccountManager);
    return 0;
}

void CAccountManager::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetAccountDoc();
    // Without its document the window stays passive: no subscriptions, no worker, and initialised
    // remains false.
    if (m_pDoc == nullptr) return;

    // Pages 1, 2 and 4 get their windows now; page 3 when the user first opens it.
    CAccountMgrSheet& sheet = *m_pSheet;
    if (sheet.GetSafeHwnd() != nullptr) {
        // Indexes count from 0, so 1 and 3 are pages 2 and 4. Page 1 comes last so that its tab is
        // the one left showing.
        sheet.SetActivePage(1);
        sheet.SetActivePage(3);
        sheet.SetActivePage(0);
    }
    const pf::HWND self = GetSafeHwnd();
    sheet.SetViewWnd(self);
    sheet.m_page1.SetViewWnd(self);
    sheet.m_page2.SetViewWnd(self);
    sheet.m_page4.SetViewWnd(self);

    // The handle is a plain field, so it must be written before the atomic flag is set: the worker
    // reads it only after it has seen the flag true.
    m_pShared->hwnd = self;
    m_pShared->initialised.store(true);
    SubscribePositions();

    SetAlwaysOnTop(m_pDoc->Settings().alwaysOnTop, FloatingFrames());
    NameWindowDocument(*m_pDoc, kDocumentBase, ".acc");
    WriteWindowDocument(*m_pDoc);

    const pf::RECT client = GetClientRect();
    // The pages got their windows only above, and StretchTo skips a page without one, so an
    // earlier size message could not place them. This call does, with the present client area.
    OnSize(0, client.right - client.left, client.bottom - client.top);
    // The worker starts after the flag is set, because Work drops whatever it is handed while
    // initialised is false.
    StartWorker();
}

// The flag keeps a second call from subscribing twice, and it stays false when there is no engine.
// The second argument differs by kind of list (0 stocks, 1 options, 3 futures), and
// UnsubscribePositions passes the same number for the same list.
void CAccountManager::SubscribePositions() {
    CTradeEngine* e = g_TradeEngine;
    if (e == nullptr || m_bSubscribed) return;
    for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()})
        if (l) l->SubscribeWindow(this, 0);
    for (const auto& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
        if (l) l->SubscribeWindow(this, 1);
    for (const auto& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
        if (l) l->SubscribeWindow(this, 3);
    m_bSubscribed = true;
}

void CAccountManager::UnsubscribePositions() {
    CTradeEngine* e = g_TradeEngine;
    if (e != nullptr && m_bSubscribed) {
        for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()})
            if (l) l->UnsubscribeWindow(this, 0);
        for (const auto& l : {e->GetOptionCashLongs(), e->GetOptionMarginLongs(), e->GetOptionShorts()})
            if (l) l->UnsubscribeWindow(this, 1);
        for (const auto& l : {e->GetFuturesLongs(), e->GetFuturesShorts()})
            if (l) l->UnsubscribeWindow(this, 3);
    }
    m_bSubscribed = false;
    // The trade engine subscribes open windows one symbol at a time and the lists may have
    // changed since: no table may keep a pointer to this window.
    UnsubscribeWindowEverywhere(this);
}

// Does nothing while a worker exists. Work is static and gets only the shared state, so nothing it
// runs leads back to this object.
void CAccountManager::StartWorker() {
    if (m_pWorker) return;
    // The handler co-owns what it touches: a worker detached after a late stop stays safe.
    m_pWorker = std::make_unique<CRingWorker>(
        m_pRing, [shared = m_pShared](const char* message, int length) { Work(*shared, message, length); },
        "AccountManager");
    m_pWorker->Start();
}

// OnDestroy and the destructor both call this; the second call finds no worker and returns. Work
// hands over with PostMessage, which does not wait for the receiving thread, so the join does not
// hang on that hand-over.
void CAccountManager::StopWorker() {
    if (!m_pWorker) return;
    // Asked to stop and joined; never killed, so no position-list lock stays held.
    if (!m_pWorker->Stop(CRingWorker::kStopTimeoutMs)) WriteConnectionLog("AccountManager worker did not end in time");
    m_pWorker.reset();
}

void CAccountManager::OnDestroy() {
    // Out of the registry first: the trade engine and the dispatcher then reach it no more.
    UnregisterFromKind();
    StopWorker();
    UnsubscribePositions();
    // A worker that outlived the timeout still holds the shared state. With the flag down it drops
    // the next message at the top of Work instead of posting to a window that is going away.
    m_pShared->initialised.store(false);
    m_pShared->pending.store(0);
    m_pRing->Reset();
    if (m_pSheet->GetSafeHwnd() != nullptr) m_pSheet->DestroyWindow();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- the message path

void CAccountManager::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // Two bytes are needed because the kind is message[1]; the upper bound is what one ring slot
    // holds. Longer messages are dropped whole, not cut.
    if (n < 2 || n > CMessageRing::kSlotBytes) return;
    switch (message[1]) {
        // Choosing the kinds here keeps the others from using up the ring's 1000 slots.
        case '2': case '3': case '6': case 'a': case '\x11':
            m_pRing->Put(message, n);
            break;
        default: break;
    }
}

void CAccountManager::Work(Shared& shared, const char* message, int length) {
    if (!shared.initialised.load()) return;
    std::string history;
    const uint32_t mask = CAccountManagerFeed::Handle(message, length, &history);
    if (mask == 0) return;
    // The reply is stored before its bit is set below, so the thread that sees the bit finds the
    // text. A second reply of the same kind replaces one not yet shown.
    if (const int slot = HistorySlot(mask); slot >= 0) {
        std::lock_guard g(shared.lock);
        shared.history[static_cast<size_t>(slot)] = std::move(history);
    }
    // One post per burst: the user-interface thread takes every page asked for meanwhile.
    if (shared.pending.fetch_or(mask) == 0) pf::PostMessage(shared.hwnd, WM_ACCOUNT_REFRESH, 0, 0);
}

// The exchange takes and clears all bits in one step. A price message sets 17 and posts; a trade
// detail message then adds 4 without a post, and this call takes 21. A bit set afterwards finds 0
// and posts again, so none is lost.
pf::LRESULT CAccountManager::OnAccountRefresh(pf::WPARAM, pf::LPARAM) {
    RefreshPages(m_pShared->pending.exchange(0));
    return 0;
}

pf::LRESULT CAccountManager::OnServerData(pf::WPARAM, pf::LPARAM) { return 1; }

void CAccountManager::RefreshPages(uint32_t mask) {
    // Counts what was asked for, even where the page has no window and nothing is redrawn.
    for (int i = 0; i < kAmrBitCount; ++i)
        if (mask & (1u << i)) ++m_RefreshCounts[static_cast<size_t>(i)];
    CAccountMgrSheet& s = *m_pSheet;
    // Each refresh does nothing while its page has no window.
    if (mask & kAmrBuyingPower) s.m_page1.RefreshBuyingPower();
    if (mask & kAmrAccountInfo) s.m_page1.RefreshAccountInformation();
    // The argument is the number in the page name noted beside each bit in AccountManagerRefresh:
    // kAmrFunds belongs to CTradeDetailPage3, hence 3.
    if (mask & kAmrFunds) s.m_page2.RefreshTradeDetail(3);
    if (mask & kAmrStatistics) s.m_page2.RefreshTradeDetail(2);
    if (mask & kAmrLongShort) s.m_page2.RefreshTradeDetail(4);
    if (mask & kAmrTradeDetails) s.m_page2.RefreshTradeDetail(1);
    if (mask & kAmrFutures) s.m_page2.RefreshTradeDetail(5);
    if ((mask & kAmrHistoryBits) == 0) return;
    std::array<std::string, 4> replies;
    {
        // Swapping moves the texts out quickly and leaves the slots empty. The pages are filled
        // after the lock is released, so the worker does not wait for them.
        std::lock_guard g(m_pShared->lock);
        for (int i = 0; i < 4; ++i)
            if (mask & kHistoryBit[i]) replies[static_cast<size_t>(i)].swap(m_pShared->history[static_cast<size_t>(i)]);
    }
    if (mask & kAmrAccountHistory) ShowAccountHistory(replies[0]);
    if (mask & kAmrHistoricalTrades) ShowHistoricalTrades(replies[1]);
    if (mask & kAmrHistoricalStatistics) ShowHistoricalStatistics(replies[2]);
    if (mask & kAmrHistoricalLongShort) ShowHistoricalLongShort(replies[3]);
}

void CAccountManager::ShowAccountHistory(std::string_view message) {
    // The test is on the sheet, not on page 3, which may have no window yet because
    // OnInitialUpdate does not open it.
    if (m_pSheet->GetSafeHwnd() != nullptr) m_pSheet->m_page3.ShowAccountHistory(message);
}

void CAccountManager::ShowHistoricalTrades(std::string_view message) { m_pSheet->m_page4.ShowHistoricalTrades(message); }

void CAccountManager::ShowHistoricalStatistics(std::string_view message) {
    m_pSheet->m_page4.ShowHistoricalStatistics(message);
}

void CAccountManager::ShowHistoricalLongShort(std::string_view message) {
    m_pSheet->m_page4.ShowHistoricalLongShort(message);
}

// ---------------------------------------------------------------- window messages

void CAccountManager::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // A size message can come before OnCreate has made the sheet.
    if (m_pSheet->GetSafeHwnd() == nullptr) return;
    m_pSheet->StretchTo(cx, cy);
    m_pSheet->m_page1.Relayout();
    m_pSheet->m_page2.Relayout();
    m_pSheet->m_page4.Relayout();
}

// ---------------------------------------------------------------- commands

void CAccountManager::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_ACCOUNT_MANAGER_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_AM_ALWAYS_ON_TOP, FloatingFrames());
    // TPM_RETURNCMD gives back the chosen id instead of sending it, so the next line sends the
    // command through the message map. 0 means that nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CAccountManager::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // Store writes this record to the file. Without a document the toggle still takes effect but
    // is not recorded.
    if (m_pDoc != nullptr) m_pDoc->Settings().alwaysOnTop = on;
}

void CAccountManager::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->Enable(FloatingFrames());
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
}
