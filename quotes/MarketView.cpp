// The market view: lifetime, rows, subscriptions and the quote path's way into the window.
// The commands are in MarketViewCommands.cpp.
#include "quotes/MarketView.h"

#include <algorithm>
#include <cstdio>

#include "chartdata/ChartDataService.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SnapshotMessages.h"
#include "shell/controls/WindowRegistry.h"

namespace {

constexpr int kRestoredBatch = 5;   // subscribe frames per request when a document is restored

// Kind 0 uses the main table and every other kind the option table. Add and Remove for a row must
// pass the same kind, or the removal would look in the wrong table.
CSymbolSubscriptions& TableOf(int kind) { return kind == 0 ? g_MainSubscriptions : g_OptionSubscriptions; }

// The kind's subscribe frame for the key; empty when the key cannot stand in one.
std::string SubscribeFrame(int kind, std::string_view key) {
    // A kind without a subscription entry gives an empty string too, so an empty frame covers both
    // an unknown kind and a key that cannot be composed.
    const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(kind);
    if (sub == nullptr) return {};
    return ComposeSubscribeRequest(sub->mask, key).value_or(std::string());
}

}  // namespace

// ---------------------------------------------------------------- construction

CMarketView::CMarketView()
    : CFormViewUpdateWnd(IDD_MARKET_VIEW),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(kKindName) {
    // -1 marks a hidden column. The array's own zeros would point at position 0, the placeholder
    // column, so it is filled before anything can read it.
    m_Position.fill(-1);
    for (int c = 0; c < kMarketViewColumns; ++c) {
        m_Show[static_cast<size_t>(c)] = kMarketViewColumnTable[static_cast<size_t>(c)].shownByDefault ? 1 : 0;
        m_Width[static_cast<size_t>(c)] = kMarketViewColumnTable[static_cast<size_t>(c)].defaultWidth;
    }
}

CMarketView::~CMarketView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// The cast gives null when the attached document is of another type; OnInitialUpdate then returns
// early and the worker is never started.
CMarketViewDoc* CMarketView::GetMarketViewDoc() const { return dynamic_cast<CMarketViewDoc*>(GetDocument()); }

int CMarketView::ColumnPosition(int column) const {
    // A column outside the table gives the same -1 as a hidden one, so a caller cannot tell the
    // two apart.
    if (column < 0 || column >= kMarketViewColumns) return -1;
    return m_Position[static_cast<size_t>(column)];
}

// Lets the base class build each control of the template and swaps only the grid. For the grid
// item it returns null, because the member m_Grid stands for that control and the object the base
// made is released on return.
std::unique_ptr<pf::Wnd> CMarketView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made || item.id != IDC_MARKET_VIEW_GRID) return made;
    // The grid object takes the template control's place.
    m_Grid.ReplaceWindow(made.get());
    return nullptr;
}

int CMarketView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::MarketView);
    m_DropTarget.Register(this);
    return 0;
}

void CMarketView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    // The pointer is kept for the other methods, most of which test it for null. Without a
    // document the window stays uninitialised: no columns, no worker, no subscriptions.
    m_pDoc = GetMarketViewDoc();
    if (m_pDoc == nullptr) return;
    CMarketViewDoc& doc = *m_pDoc;

    // Settings first, then the grid; the worker starts only once the grid stands.
    for (int c = 0; c < kMarketViewColumns; ++c) {
        m_Show[static_cast<size_t>(c)] = doc.GetShowFlag(c);
        m_Width[static_cast<size_t>(c)] = doc.GetColumnWidth(c);
    }
    m_Colors.downtick = doc.GetDowntickColor();
    m_Colors.uptick = doc.GetUptickColor();
    m_Colors.text = doc.GetTextColor();
    m_Colors.altBack = doc.GetAltBkColor();
    m_Colors.textBack = doc.GetTextBkColor();
    m_Colors.back = doc.GetBkColor();
    // A stored period of zero or less is raised to 1.
    m_Colors.period = std::max(1, doc.GetPeriod());
    m_nGridLines = doc.GetGridLines();
    m_LogFont = doc.GetLogFont();

    if (m_Grid.GetSafeHwnd() != pf::HWND{}) {
        pf::DWORD style = pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP | pf::LVS_EX_SUBITEMIMAGES;
        if (m_nGridLines != 0) style |= pf::LVS_EX_GRIDLINES;
        m_Grid.SetExtendedStyle(style);
        // The list holds 10 by 10 images with white as the mask colour. Their order in the bitmap
        // has to match kArrowDown (0) and kArrowUp (1), since the rows name the arrows by index.
        if (m_Arrows.Create(10, 10, pf::ILC_COLOR24 | pf::ILC_MASK, 2, 0)) {
            const pf::Bitmap arrows = pf::LoadBitmapResource(IDB_MARKET_VIEW_ARROWS);
            if (!arrows.IsNull()) m_Arrows.Add(arrows, pf::RGB(255, 255, 255));
            m_Grid.SetImageList(&m_Arrows, pf::LVSIL_SMALL);
        }
        {
            // BuildColumns ends in RefreshRows, which takes the same map lock again on this
            // thread, so the lock has to be one that its owner can enter twice.
            pf::CsGuard g(doc.MapLock());
            m_Grid.InsertColumn(0, kMarketViewPlaceholderTitle, pf::LVCFMT_LEFT, kMarketViewPlaceholderWidth);
            BuildColumns();
        }
        // The saved header order is fetched only after all columns exist, because it is asked for
        // by the grid's full column count, placeholder and spare columns included.
        const std::vector<int> order = doc.HeaderOrder(m_Grid.GetColumnCount());
        if (!order.empty()) m_Grid.SetColumnOrderArray(order);
        ApplyColors();
        ApplyFont();
    }

    // JoinLinkGroup gets the address of the id and may change it, so the value is written back to
    // the document before the document is saved below.
    int32_t linkId = doc.GetLinkKey();
    JoinLinkGroup(this, kKindName, &linkId);
    doc.SetLinkKey(linkId);
    NameWindowDocument(doc, kKindName, ".mar");
    WriteWindowDocument(doc);
    SetAlwaysOnTop(doc.GetAlwaysOnTop(), g_FloatingWindows.load() != 0);

    // The flag has to be set before the next calls: LayoutGrid returns at once while it is false,
    // and MarketViewWorker discards every message it is given until then. The subscribe requests
    // go out last, when the worker is already there to take the replies.
    m_bInitialised.store(true);
    LayoutGrid();
    StartWorker();
    SubscribeRestoredRows();
}

void CMarketView::StartWorker() {
    // The callback captures the bare view pointer, so the view must outlive the worker. OnDestroy
    // and the destructor both call StopWorker for that reason.
    m_Worker.Start(m_pRing, [this](const char* message, int length) { MarketViewWorker(message, length); }, "MarketView", this);
}

void CMarketView::StopWorker() { m_Worker.Stop(); }

void CMarketView::OnDestroy() {
    // The worker goes first: nothing may reach the rows or the grid once the window leaves.
    StopWorker();
    if (m_pDoc != nullptr) {
        // Keys and kinds are copied under the map lock and the subscriptions are removed after it
        // is released, so the lock is not held while the subscription tables are at work.
        std::vector<std::pair<std::string, int>> rows;
        {
            pf::CsGuard g(m_pDoc->MapLock());
            for (const CMarketViewRow* row : m_pDoc->GetSymbolMap().Rows()) rows.emplace_back(row->m_strSymbol, row->m_nKind);
        }
        for (const auto& [key, kind] : rows)
            if (const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(kind)) TableOf(kind).Remove(key, this, sub->mask);
    }
    m_pRing->Reset();
    GetAddSymbolDlg().OnTargetClosing(this);
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

void CMarketView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    LayoutGrid();
}

void CMarketView::LayoutGrid() {
    // A size message can come before OnInitialUpdate has finished; it is ignored here, and
    // OnInitialUpdate calls this method itself once the grid is ready.
    if (!m_bInitialised.load() || m_Grid.GetSafeHwnd() == pf::HWND{}) return;
    const pf::RECT rc = GetClientRect();
    m_Grid.MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

// ---------------------------------------------------------------- grid building

void CMarketView::BuildColumns() {
    // Every column but the placeholder goes; the shown ones come back in table order.
    while (m_Grid.GetColumnCount() > 1) m_Grid.DeleteColumn(1);
    m_Position.fill(-1);
    // Position 0 belongs to the placeholder, so data columns count from 1. If only table entries 0
    // and 2 are shown, they get positions 1 and 2, entry 1 stays at -1, the data column count
    // becomes 3 and the spare columns start at position 3.
    int position = 1;
    for (int c = 0; c < kMarketViewColumns; ++c) {
        if (m_Show[static_cast<size_t>(c)] == 0) continue;
        const MarketViewColumnInfo& info = kMarketViewColumnTable[static_cast<size_t>(c)];
        m_Grid.InsertColumn(position, info.title, info.rightAligned ? pf::LVCFMT_RIGHT : pf::LVCFMT_LEFT,
                            m_Width[static_cast<size_t>(c)]);
        m_Position[static_cast<size_t>(c)] = position++;
    }
    m_Grid.SetDataColumnCount(position);
    for (int i = 0; i < kMarketViewSpareColumns; ++i)
        m_Grid.InsertColumn(position + i, kMarketViewSpareTitle, pf::LVCFMT_RIGHT, kMarketViewSpareWidth);
    // The new columns are empty and the old cell positions no longer hold, so every row is written
    // again.
    RefreshRows();
}

// Writes all shown cells of one row from its stored values. The caller holds the map lock, which
// keeps both the row's item number and the column positions still. A row with a negative item
// number has no place in the grid and is skipped.
void CMarketView::WriteRowLocked(const CMarketViewRow& row) {
    const int item = row.m_nListRow;
    if (item < 0) return;
    auto cell = [&](int column, const std::string& text) {
        // Hidden columns are skipped here, so the list below can name every column without testing
        // each one.
        const int pos = m_Position[static_cast<size_t>(column)];
        if (pos >= 0) m_Grid.SetItemText(item, pos, text);
    };
    auto fixed4 = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        return std::string(buf);
    };
    auto price = [&](double v) { return CMarketViewQuotes::FormatPrice(row, v); };
    if (m_Position[kMvSymbol] >= 0) {
        cell(kMvSymbol, DisplaySymbol(row.m_strSymbol));
        // An unchanged price counts as up: a change of exactly 0 shows the up arrow.
        m_Grid.SetItem(item, m_Position[kMvSymbol], pf::LVIF_IMAGE, {}, row.m_dChangeClose >= 0 ? kArrowUp : kArrowDown,
                       0, 0, 0);
    }
    cell(kMvName, row.m_strName);
    cell(kMvLast, price(row.m_dLast));
    cell(kMvPreCls, price(row.m_dPreviousClose));
    cell(kMvOpen, price(row.m_dOpen));
    cell(kMvHi, price(row.m_dHigh));
    cell(kMvLow, price(row.m_dLow));
    cell(kMvAsk, price(row.m_dAsk));
    cell(kMvBid, price(row.m_dBid));
    cell(kMvChangeClose, price(row.m_dChangeClose));
    cell(kMvChangeOpen, price(row.m_dChangeOpen));
    cell(kMvHiApp, price(row.m_dHighApproach));
    cell(kMvLowApp, price(row.m_dLowApproach));
    cell(kMvVolume, std::to_string(row.m_nVolume));
    cell(kMvAskSize, std::to_string(row.m_nAskSize));
    cell(kMvBidSize, std::to_string(row.m_nBidSize));
    cell(kMvYrHigh, fixed4(row.m_dYearHigh));
    cell(kMvYrLow, fixed4(row.m_dYearLow));
    cell(kMvEarnShr, fixed4(row.m_dEarningsPerShare));
    cell(kMvPE, fixed4(row.m_dPE));
    cell(kMvDivShr, fixed4(row.m_dDividendPerShare));
    cell(kMvYield, fixed4(row.m_dYield));
    cell(kMvPctChangeClose, fixed4(row.m_dPctChangeClose));
    cell(kMvPctChangeOpen, fixed4(row.m_dPctChangeOpen));
    cell(kMvVWAP, fixed4(row.m_dVWAP));
    cell(kMvCurrency, row.GetCurrency());
}

void CMarketView::RefreshRows() {
    if (m_pDoc == nullptr) return;
    // Every item is made again: an entry left open would sit on a stale one.
    if (m_Grid.IsEntryVisible()) m_Grid.HideEntry();
    pf::CsGuard g(m_pDoc->MapLock());
    const std::vector<CMarketViewRow*> rows = m_pDoc->GetSymbolMap().Rows();
    // The item count is set from the map before any cell is written, and the loop below passes
    // over a row whose number lies beyond that count.
    const int filled = static_cast<int>(rows.size());
    m_Grid.ResetItems(filled);
    m_Grid.SetFilledRowCount(filled);
    for (const CMarketViewRow* row : rows)
        if (row->m_nListRow < filled) WriteRowLocked(*row);
}

void CMarketView::ApplyColors() {
    m_Grid.SetColors(m_Colors);
    m_Grid.SetBkColor(m_Colors.back);
    m_Grid.SetTextBkColor(m_Colors.textBack);
    m_Grid.SetTextColor(m_Colors.text);
}

void CMarketView::ApplyFont() {
    m_Font = pf::Font(m_LogFont);
    if (m_Grid.GetSafeHwnd() != pf::HWND{}) m_Grid.SetFont(m_Font);
}

// ---------------------------------------------------------------- subscriptions

void CMarketView::SubscribeRestoredRows() {
    if (m_pDoc == nullptr) return;
    // The rows are copied so that composing and sending the requests happens without the map lock,
    // which the worker needs for each message.
    std::vector<std::pair<std::string, int>> rows;
    {
        pf::CsGuard g(m_pDoc->MapLock());
        for (const CMarketViewRow* row : m_pDoc->GetSymbolMap().Rows()) rows.emplace_back(row->m_strSymbol, row->m_nKind);
    }
    // Restored rows go out five frames to a request, one buffer per server.
    std::string buffers[2];
    int counts[2] = {0, 0};
    // Sends what has gathered for one server and empties its buffer. With seven stocks and two
    // options, all accepted, the loop sends five stocks at the fifth one, and the two closing
    // calls send the remaining two stocks and the two options. An empty buffer sends nothing.
    auto flush = [&](int server) {
        if (counts[server] == 0) return;
        if (auto request = CServerRequest::Make(buffers[server], server == 0 ? kTargetMain : kTargetOption))
            SendToServer(*request);
        buffers[server].clear();
        counts[server] = 0;
    };
    for (const auto& [key, kind] : rows) {
        const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(kind);
        if (sub == nullptr) continue;
        // A key from the file that could not stand in a frame is neither registered nor sent.
        const std::string frame = SubscribeFrame(kind, key);
        // The frame is tested first, so a key without one never reaches the table. When Add
        // returns 0 the row is passed over as well, with neither a frame nor a prefetch;
        // AddSymbol, in contrast, sends whatever Add returns.
        if (frame.empty() || TableOf(kind).Add(key, this, sub->mask) == 0) continue;
        const int server = kind == 0 ? 0 : 1;
        buffers[server] += frame;
        g_ChartDataService.AddPrefetchSymbol(key.c_str(), sub->chartKind);
        if (++counts[server] == kRestoredBatch) flush(server);
    }
    flush(0);
    flush(1);
}

void CMarketView::RemoveSubscription(const CMarketViewRow& row) {
    if (const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(row.m_nKind))
        TableOf(row.m_nKind).Remove(row.m_strSymbol, this, sub->mask);
}

// ---------------------------------------------------------------- rows

int CMarketView::AddSymbol(const std::string& key, int kind) {
    if (m_pDoc == nullptr || !IsSubscribableSymbol(key)) return 1;
    const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(kind);
    {
        pf::CsGuard g(m_pDoc->MapLock());
        CMarketViewRowMap& map = m_pDoc->GetSymbolMap();
        if (map.Lookup(key) != nullptr) return 1;
        // The entry would be left on a shifted item: it closes first.
        if (m_Grid.IsEntryVisible()) m_Grid.HideEntry();
        // The filled rows come first in the grid, so their count is also the index of the first
        // empty item.
        const int item = m_Grid.GetFilledRowCount();
        m_Grid.InsertEmptyItem(item);
        // The grid keeps 50 items, not 50 more than its rows: an empty item at the end goes.
        const int count = m_Grid.GetItemCount();
        // With 3 rows in 50 items the new row takes item 3, the count rises to 51 and the last
        // empty item is deleted. With 50 rows it takes item 50, which is itself the last, so
        // nothing is deleted and the grid grows to 51.
        if (count > CQuoteGridCtrl::kMinItemCount && count - 1 > item) m_Grid.DeleteItem(count - 1);
        // Messages for a key that is already streaming may reach this window from here on. The
        // worker cannot apply them before the lock is released, and by then the row is in the map.
        if (sub != nullptr) TableOf(kind).Add(key, this, sub->mask);
        CMarketViewRow* row = map.Add(std::make_unique<CMarketViewRow>(key, item, kind));
        if (row != nullptr && m_Position[kMvSymbol] >= 0) m_Grid.SetItemText(item, m_Position[kMvSymbol], DisplaySymbol(key));
        m_Grid.SetFilledRowCount(item + 1);
    }
    // Sent even when another window subscribed the key: the reply fills the new row.
    if (const std::string frame = SubscribeFrame(kind, key); !frame.empty() && sub != nullptr)
        SendFrameToServer(frame, sub->target);
    return 1;
}

void CMarketView::AddSymbolAndLink(const std::string& key, int kind) {
    AddSymbol(key, kind);
    m_bLinkPending.store(true);
}

void CMarketView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (symbolKey == nullptr) return;
    AddSymbol(symbolKey, instrumentType);
}

// The map is looked up by symbol, so finding a row by its item number takes a walk through all
// rows. Null means an empty item. The pointer is good only while the caller keeps the map lock.
CMarketViewRow* CMarketView::RowAtLocked(int item) const {
    if (m_pDoc == nullptr || item < 0) return nullptr;
    for (CMarketViewRow* row : m_pDoc->GetSymbolMap().Rows())
        if (row->m_nListRow == item) return row;
    return nullptr;
}

bool CMarketView::RemoveSymbolRow(const std::string& key) {
    if (m_pDoc == nullptr) return false;
    pf::CsGuard g(m_pDoc->MapLock());
    CMarketViewRowMap& map = m_pDoc->GetSymbolMap();
    CMarketViewRow* row = map.Lookup(key);
    if (row == nullptr) return false;
    // The item number is saved now because the row is gone after map.Remove, while the renumbering
    // and the grid deletion below still need it.
    const int item = row->m_nListRow;
    row->m_nListRow = -1;
    RemoveSubscription(*row);
    map.Remove(key);
    m_Grid.SetFilledRowCount(std::max(0, m_Grid.GetFilledRowCount() - 1));
    // Rows below the removed one move up so that their numbers match the grid again. Removing item
    // 2 of five rows turns 3 and 4 into 2 and 3, and the filled count drops to 4. The lock covers
    // the map and grid changes together, so no quote is written to a neighbour's row.
    for (CMarketViewRow* other : map.Rows())
        if (other->m_nListRow > item) --other->m_nListRow;
    m_Grid.HideEntry();
    if (item >= 0) m_Grid.DeleteItemKeepMinimum(item);
    return true;
}

void CMarketView::DeleteItemRow(int item) {
    if (m_pDoc == nullptr || item < 0) return;
    pf::CsGuard g(m_pDoc->MapLock());
    if (item >= m_Grid.GetItemCount()) return;
    if (CMarketViewRow* row = RowAtLocked(item)) {
        // A copy is needed: the row's own string goes away with the row while Remove is still
        // working with the key.
        const std::string key = row->m_strSymbol;
        m_Grid.SetFilledRowCount(std::max(0, m_Grid.GetFilledRowCount() - 1));
        RemoveSubscription(*row);
        m_pDoc->GetSymbolMap().Remove(key);
        for (CMarketViewRow* other : m_pDoc->GetSymbolMap().Rows())
            if (other->m_nListRow > item) --other->m_nListRow;
    }
    // A selected empty item goes as well; the grid keeps its 50 items.
    m_Grid.DeleteItemKeepMinimum(item);
}

// ---------------------------------------------------------------- the quote path

void CMarketView::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // The type is read from the second byte, so very short messages are refused first, and the
    // upper bound keeps a message within one ring slot. Other types are dropped here and take no
    // room in the ring.
    if (n < 3 || n > CMessageRing::kSlotBytes) return;
    const char type = message[1];
    if (type != '2' && type != '3' && type != '4' && type != '6') return;
    m_pRing->Put(message, n, WindowMessageClass(message, n, MessageClass::MarketData));
}

void CMarketView::MarketViewWorker(const char* message, int length) {
    if (m_pDoc == nullptr || !m_bInitialised.load()) return;
    // The result lives outside the locked block so that the link symbol can still be read after
    // the lock is released. Apply calls back into QuoteSink while the lock is held.
    CMarketViewQuotes::Result result;
    {
        pf::CsGuard g(m_pDoc->MapLock());
        result = CMarketViewQuotes(m_pDoc->GetSymbolMap(), m_Position, m_Sink).Apply(message, length);
    }
    // The link group is told after the lock: its delivery may run other windows' code.
    if (!result.linkKey.empty()) BroadcastLinkSymbol(this, result.linkKey.c_str(), result.linkKind);
}

void CMarketView::QuoteSink::SetCellText(int item, int column, std::string_view text) {
    view_.m_Grid.SetItemText(item, column, text);
}

// The arrow sits beside the symbol, in the Symbol cell (the map lock keeps the positions still).
void CMarketView::QuoteSink::SetItemArrow(int item, int image) {
    const int column = view_.m_Position[kMvSymbol];
    // Position 0 is the placeholder and -1 means hidden, so only a position above 0 can take the
    // arrow.
    if (column > 0) view_.m_Grid.SetItem(item, column, pf::LVIF_IMAGE, {}, image, 0, 0, 0);
}

void CMarketView::QuoteSink::RemoveRow(const std::string& key, bool notPermitted) {
    // The grid's items change on the user-interface thread only; the row goes there, and the
    // user is told there, while the worker goes on.
    std::string text = notPermitted ? pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + key + "'"
                                    : "'" + key + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND);
    view_.PostNotice(key, std::move(text));
}

// Reading and clearing in one step means that one request is taken only once, even if the
// user-interface thread sets the flag at the same moment.
bool CMarketView::QuoteSink::TakeLinkPending() { return view_.m_bLinkPending.exchange(false); }

void CMarketView::PostNotice(std::string key, std::string text) {
    {
        std::lock_guard<std::mutex> g(m_NoticeLock);
        // The entry is queued before the message is posted, so OnNotice finds it when the message
        // arrives. The notice lock is separate from the map lock, which the worker already holds
        // when it comes here through RemoveRow.
        m_Notices.emplace_back(std::move(key), std::move(text));
    }
    pf::PostMessage(GetSafeHwnd(), kNoticeMessage, 0, 0);
}

// Handles one queued refusal per posted message, oldest first. The entry is moved out and the
// notice lock released before the row is removed and the box shown, so the worker can queue more
// refusals while the box is open.
pf::LRESULT CMarketView::OnNotice(pf::WPARAM, pf::LPARAM) {
    std::pair<std::string, std::string> notice;
    {
        std::lock_guard<std::mutex> g(m_NoticeLock);
        if (m_Notices.empty()) return 0;
        notice = std::move(m_Notices.front());
        m_Notices.pop_front();
    }
    // A repeated refusal, or a row the user deleted meanwhile, shows nothing more.
    if (!RemoveSymbolRow(notice.first)) return 0;
    pf::MessageBox(this, notice.second, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
    return 1;
}

pf::LRESULT CMarketView::OnServerData(pf::WPARAM, pf::LPARAM) { return 0; }
