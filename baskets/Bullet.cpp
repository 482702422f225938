// The bullet window: lifetime, layout, the three lists, the intake and the bullet order.
#include "baskets/Bullet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "baskets/BulletDoc.h"
#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/Bullet.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AccountRecord.h"
#include "trading/BasketStore.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

// Shows working bullet orders, their outcomes and the bullet shares per symbol in three lists,
// along with an exposure figure, and sends new bullet orders. Server frames are filtered by type,
// kept in a ring and handled when WM_SERVER_DATA arrives, but only once the window is ready. The
// lists are first filled from the trading engine and then changed frame by frame; one frame type
// rebuilds them all. Prices go into the engine's position list, which the bullet windows share, so
// a change is also posted to the others. Column widths, column order and the on-top state are kept
// in the window's document.
PF_BEGIN_MESSAGE_MAP(CBullet, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(WM_BULLET_EXPOSURE, OnExposureChanged)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_BN_CLICKED(IDC_BU_SEND, OnSend)
    ON_COMMAND(ID_BU_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_BU_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

std::string Cut(std::string_view text, size_t chars) { return std::string(text.substr(0, chars)); }

// The time part of an order's status time ("12-13-2026 15:27:31" -> "15:27:31"): from the twelfth
// character of a text of at least `minLength` characters, else nothing.
std::string TimePart(std::string_view statusTime, size_t minLength) {
    // The length check must come first, since substr(11) throws on a text shorter than 11
    // characters.
    return statusTime.size() >= minLength ? Cut(statusTime.substr(11), CBullet::kMaxCellText) : std::string();
}

// A decimal count as the frames carry it; out-of-range text is clamped.
int ToInt(std::string_view text) {
    // strtol needs a terminated string, which a view does not promise, hence the copy. Text
    // without a leading number gives 0: OnSend then refuses the quantity, and UpdateOpenOrder
    // takes the order as ended.
    const std::string s(text.substr(0, 30));
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Statuses that end a bullet order: its open row goes.
bool EndsOpenOrder(char status) {
    switch (status) {
        case '4': case 'J': case 'L': case 'O': case 'T': case 'X': return true;
        default: return false;
    }
}

char MarginTradeType(char accountType) {
    // Types D, P and S all trade as 'M'; another type passes through unchanged, as does the 'C'
    // that OnSend uses when there is no engine.
    return accountType == 'D' || accountType == 'P' || accountType == 'S' ? 'M' : accountType;
}

// The six cells of an order row, from the left.
struct OrderRow {
    char status = ' ';
    std::string symbol, shares, time, text, id;
};

OrderRow RowOf(const CBulletOrderEvent& e) {
    // The cuts here match those in FillLists, so a row built from an event and one built from a
    // ticket hold texts of the same maximum length.
    return {e.status,
            Cut(e.symbol, CBullet::kMaxSymbol),
            Cut(e.quantity, CBullet::kMaxCellText),
            TimePart(e.time, 12),
            Cut(e.statusText, CBullet::kMaxCellText),
            Cut(e.orderId, CBullet::kMaxCellText)};
}

// Without `withId` the ID cell stays as it was inserted. UpdateOpenOrder finds a row by only the
// first characters of its ID, so an update may carry an ID that differs further on.
void SetOrderCells(pf::ListCtrl& list, int item, const OrderRow& r, bool withId) {
    list.SetItemText(item, CBullet::kColStatus, std::string(1, r.status));
    list.SetItemText(item, CBullet::kColSymbol, r.symbol);
    list.SetItemText(item, CBullet::kColShares, r.shares);
    list.SetItemText(item, CBullet::kColTime, r.time);
    list.SetItemText(item, CBullet::kColText, r.text);
    if (withId) list.SetItemText(item, CBullet::kColId, r.id);
}

void InsertOrderRow(pf::ListCtrl& list, int at, const OrderRow& r) {
    // A negative index means that the list took no row, so there are no cells to fill.
    const int item = list.InsertItem(at, std::string(1, r.status));
    if (item >= 0) SetOrderCells(list, item, r, true);
}

// A stored header order applies when its first `columns` entries order exactly those columns.
std::optional<std::vector<int>> HeaderOrder(const std::array<int32_t, BulletDocData::kOrderEntries>& stored,
                                            int columns) {
    // `columns` must not exceed kOrderEntries, or the copy runs past the array. Entries beyond it
    // are ignored, as for the bullet list with its four columns.
    std::vector<int> order(stored.begin(), stored.begin() + columns);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, a valid order reads 0, 1, 2 and so on. With four columns, 0,2,1,3 passes, while
    // 0,1,1,3 fails at index 2 because a column is named twice. An order of all zeros fails at
    // index 1, and the list keeps its default order.
    for (int i = 0; i < columns; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return std::nullopt;
    return order;
}

}  // namespace

// ---------------------------------------------------------------- construction

CBullet::CBullet() : CFormViewUpdateWnd(IDD_BULLET), ring_(std::make_shared<CMessageRing>(kRingSlots)) {}

CBullet::~CBullet() = default;

// Null when there is no document or it is of another type, so callers test the result before using
// it.
CBulletDoc* CBullet::GetBulletDoc() const { return dynamic_cast<CBulletDoc*>(GetDocument()); }

// Controls that have a member object are handed over to it, and null is returned because the
// caller has nothing left to own. Other controls are returned as made. A control that could not be
// created also gives null, and its member then has no window, which SetupLists checks for.
std::unique_ptr<pf::Wnd> CBullet::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, this, pixelRect);
    pf::Wnd* member = nullptr;
    switch (item.id) {
        case IDC_BU_SYMBOL: member = &symbolEdit; break;
        case IDC_BU_OPEN_LIST: member = &openList; break;
        case IDC_BU_OUTCOME_LIST: member = &outcomeList; break;
        case IDC_BU_BULLETS_LIST: member = &bulletList; break;
        default: break;
    }
    if (!made || member == nullptr) return made;
    member->ReplaceWindow(made.get());
    return nullptr;
}

int CBullet::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::Bullet);
    return 0;
}

void CBullet::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    symbolEdit.SetView(this);
    CBulletDoc* doc = GetBulletDoc();
    if (doc == nullptr) return;
    // The document's saved state is applied here; OnAlwaysOnTop writes it back after each toggle.
    SetAlwaysOnTop(doc->alwaysOnTop, FloatingFrames());
    SetupLists();
    const pf::RECT rc = GetClientRect();
    // OnSize does no layout until ready_ is set, so the first layout has to be made here.
    RecalcLayout(rc.right - rc.left, rc.bottom - rc.top);
    FillLists();
    // A window opened from its file is named after the file, without the extension.
    doc->SetTitle(NameWindowDocument(*doc, kKindName, kExtension));
    WriteWindowDocument(*doc);

    // Must be set before Drain, which returns at once while it is false. It also has to follow
    // SetupLists and FillLists, so that frames change lists that already have their columns and
    // starting rows.
    ready_.store(true);
    if (g_TradeEngine != nullptr) g_TradeEngine->GetBulletPositions()->SubscribeWindow(this, 0);
    UpdateExposure();
    // What came before the window was ready waited in the ring.
    Drain();
}

void CBullet::OnDestroy() {
    // Out of the registry first: the engine then puts nothing behind the reset.
    UnregisterFromKind();
    // From here on, a WM_SERVER_DATA or WM_BULLET_EXPOSURE message still in the queue changes
    // nothing, since both handlers test this flag.
    ready_.store(false);
    if (g_TradeEngine != nullptr) g_TradeEngine->GetBulletPositions()->UnsubscribeWindow(this, 0);
    // A position the list no longer holds (an account switch) may still name the window.
    UnsubscribeWindowEverywhere(this);
    ring_->Reset();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- lists and layout

void CBullet::SetupLists() {
    const CBulletDoc* doc = GetBulletDoc();
    if (doc == nullptr) return;
    constexpr pf::DWORD kStyle = pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP | pf::LVS_EX_GRIDLINES;
    struct Setup {
        CColorListCtrl& list;
        std::vector<const char*> headings;
        std::vector<int32_t> widths;
        // A reference into the document, so the table is good only while the document lives;
        // `widths` is a copy.
        const std::array<int32_t, BulletDocData::kOrderEntries>& order;
    };
    const auto& w = *doc;
    const Setup setups[] = {
        {openList, {"Refrence", "Symbol", "Shares", "Time", "Comments", "ID"},
         {w.openWidths.begin(), w.openWidths.end()}, w.columnOrders[0]},
        {outcomeList, {"Refrence", "Symbol", "Shares", "Time", "Action", "ID"},
         {w.outcomeWidths.begin(), w.outcomeWidths.end()}, w.columnOrders[1]},
        {bulletList, {"Refrence", "Symbol", "Available Shares", "Locked"},
         {w.bulletWidths.begin(), w.bulletWidths.end()}, w.columnOrders[2]},
    };
    for (const Setup& s : setups) {
        if (s.list.GetSafeHwnd() == pf::HWND{}) continue;
        // The present styles are read and added to, so that those already set on the control are
        // kept.
        s.list.SetExtendedStyle(s.list.GetExtendedStyle() | kStyle);
        while (s.list.GetColumnCount() > 0) s.list.DeleteColumn(0);
        // Column 0 has no width, so the status it holds is not visible unless the user widens it.
        // Its width is not stored, which is why column i takes widths[i - 1] below: "Symbol",
        // column 1, uses entry 0. Each width array must therefore hold at least one entry fewer
        // than there are headings.
        s.list.InsertColumn(0, s.headings[0], pf::LVCFMT_LEFT, 0);
        for (size_t i = 1; i < s.headings.size(); ++i)
            s.list.InsertColumn(static_cast<int>(i), s.headings[i], pf::LVCFMT_RIGHT, s.widths[i - 1]);
        if (auto order = HeaderOrder(s.order, static_cast<int>(s.headings.size()))) s.list.SetColumnOrderArray(*order);
    }
}

void CBullet::RecalcLayout(int cx, int cy) {
    auto place = [this](int id, int x, int y, int w, int h) {
        // Heights and widths go negative in a small window and are held at 0. Moves do not
        // repaint; the single Invalidate at the end does that for all of them.
        if (pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id))) c->MoveWindow(x, y, std::max(0, w), std::max(0, h), false);
    };
    // The upper two lists get a third each of the height left after 80 pixels, and the last list
    // takes the rest. For cy = 380, c is 100: the open list covers 90 to 190, the outcome list 210
    // to 310, d is 310, and the bullet list starts at 330 with a height of 50.
    const int c = std::max(0, (cy - 80) / 3);
    place(IDC_BU_OPEN_LABEL, 0, 70, cx, 20);
    place(IDC_BU_OPEN_LIST, 0, 90, cx, c);
    place(IDC_BU_OUTCOME_LABEL, 0, c + 90, cx, 20);
    place(IDC_BU_OUTCOME_LIST, 0, c + 110, cx, c);
    const int d = 2 * c + 110;
    place(IDC_BU_BULLETS_LABEL, 0, d, 150, 20);
    place(IDC_BU_EXPOSURE_LABEL, 150, d, 60, 20);
    place(IDC_BU_EXPOSURE, 210, d, 80, 20);
    place(IDC_BU_BULLETS_LIST, 0, d + 20, cx, cy - d - 20);
    Invalidate();
}

void CBullet::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (ready_.load()) RecalcLayout(cx, cy);
}

void CBullet::FillLists() {
    // Clearing comes before the engine check, so without an engine the lists end up empty rather
    // than stale.
    openList.DeleteAllItems();
    outcomeList.DeleteAllItems();
    bulletList.DeleteAllItems();
    if (g_TradeEngine == nullptr) return;
    for (const COrderEntryInfo& entry : g_TradeEngine->GetWorkingOrders()->Entries()) {
        const CTicketPtr t = entry.versions ? entry.versions->GetNewest() : nullptr;
        if (!t || t->GetOrderKind() != 'B') continue;
        // An order counts as open only with shares unfilled and entry status 'P'; all other bullet
        // orders go to the outcome list. An open row shows what is left, an outcome row the full
        // size: an order for 500 with 200 unfilled shows 200 while open, and 500 otherwise.
        const bool open = t->GetUnfilledQty() != 0 && entry.status == 'P';
        OrderRow r{t->GetStatus(),
                   Cut(t->GetSymbol(), kMaxSymbol),
                   std::to_string(open ? t->GetUnfilledQty() : t->GetQuantity()),
                   TimePart(t->GetStatusTime(), 13),
                   Cut(COrderTicket::GetStatusText(t->GetStatus()), kMaxCellText),
                   Cut(t->GetOrderId(), kMaxCellText)};
        pf::ListCtrl& list = open ? openList : outcomeList;
        // Rows are appended here in the engine's order, whereas later events are inserted at the
        // top.
        InsertOrderRow(list, list.GetItemCount(), r);
    }
    for (const auto& [symbol, shares] : g_TradeEngine->GetBulletShares().Entries()) {
        const int item = bulletList.InsertItem(bulletList.GetItemCount(), "");
        bulletList.SetItemText(item, kColSymbol, Cut(symbol, kMaxSymbol));
        bulletList.SetItemText(item, kColAvailable, std::to_string(shares.available));
        bulletList.SetItemText(item, kColLocked, std::to_string(shares.used));
    }
}

void CBullet::UpdateCurrentBullet(std::string_view symbol) {
    // The symbol is cut just as FillLists cuts it, otherwise a long one would never match its row
    // and would get a new row each time.
    const std::string key = Cut(symbol, kMaxSymbol);
    int available = 0, used = 0;
    // The frame supplies only the symbol; the counts are read from the engine. Without an engine
    // both are shown as 0.
    if (g_TradeEngine != nullptr) g_TradeEngine->GetBulletShares().GetShares(key, available, used);
    int item = -1;
    for (int i = 0, n = bulletList.GetItemCount(); i < n && item < 0; ++i)
        if (bulletList.GetItemText(i, kColSymbol) == key) item = i;
    if (item < 0) {
        item = bulletList.InsertItem(bulletList.GetItemCount(), "");
        bulletList.SetItemText(item, kColSymbol, key);
    }
    bulletList.SetItemText(item, kColAvailable, std::to_string(available));
    bulletList.SetItemText(item, kColLocked, std::to_string(used));
}

void CBullet::UpdateOpenOrder(const CBulletOrderEvent& e) {
    const OrderRow r = RowOf(e);
    // A view into r.id, so `r` must stay alive and unchanged while the rows are searched.
    const std::string_view id = std::string_view(r.id).substr(0, kIdCompareChars);
    int item = -1;
    for (int i = 0, n = openList.GetItemCount(); i < n && item < 0; ++i)
        if (std::string_view(openList.GetItemText(i, kColId)).substr(0, kIdCompareChars) == id) item = i;
    // An order with no shares left is no longer open, whatever its status says.
    const bool ended = ToInt(r.shares) == 0 || EndsOpenOrder(r.status);
    if (item >= 0) {
        if (ended)
            openList.DeleteItem(item);
        else
            SetOrderCells(openList, item, r, false);
    } else if (!ended) {
        // Only a live order gets a new row. An end event for an order that is not listed is
        // dropped here, so a late one cannot bring the row back.
        InsertOrderRow(openList, 0, r);
    }
}

// There is no search for an earlier row: each event adds its own at the top, and one order can
// have several.
void CBullet::AddOrderOutcome(const CBulletOrderEvent& e) { InsertOrderRow(outcomeList, 0, RowOf(e)); }

void CBullet::UpdateExposure() {
    if (g_TradeEngine == nullptr) return;
    const double value = g_TradeEngine->GetBulletPositions()->GetTwelvePercentValue();
    char text[48];
    // A value that is infinite or not a number is shown as 0.00; 1234.5 is shown as 1234.50.
    std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
    SetControlText(IDC_BU_EXPOSURE, text);
}

// ---------------------------------------------------------------- intake

void CBullet::OnServerMessage(const char* message, short* length, int32_t) {
    // The type byte is message[1], so a frame needs at least two bytes before it can be read.
    if (message == nullptr || length == nullptr || *length < 2 || message[0] != kFrameSoh) return;
    // Frames of other types are dropped before they take up room in the ring. A type newly handled
    // in HandleFrame must be added here too, or it will never get there.
    switch (message[1]) {
        case 0x04: case 0x05: case 0x06: case '!': case '2': case '6': case 'k': break;
        default: return;
    }
    ring_->PutAndPost(GetSafeHwnd(), message, *length);
}

pf::LRESULT CBullet::OnServerData(pf::WPARAM, pf::LPARAM) {
    Drain();
    return 0;
}

void CBullet::Drain() {
    // Frames stay in the ring while the window is not ready; OnInitialUpdate drains them at its
    // end.
    if (!ready_.load()) return;
    ring_->DrainOnUiThread([this](const char* message, int length) { HandleFrame(message, length); });
}

void CBullet::ApplyLastPrice(std::string_view symbol, std::string_view priceText) {
    if (g_TradeEngine == nullptr || symbol.empty()) return;
    // strtod needs a terminated string, which the view does not guarantee. Text that is not a
    // number gives 0 and is turned away by the check below.
    const std::string text(priceText);
    const double price = std::strtod(text.c_str(), nullptr);
    // A price that is no price (0, negative, not a number) never reaches the exposure.
    if (!std::isfinite(price) || price <= 0.0) return;
    const std::shared_ptr<CPositionList> positions = g_TradeEngine->GetBulletPositions();
    // A repeated price stops here, which spares the recalculation and the messages to the other
    // bullet windows.
    if (positions->GetLastPrice(symbol) == price) return;
    if (!positions->SetLastPrice(symbol, price)) return;
    UpdateExposure();
    // The figure is the engine's: another bullet window took the same price as already held
    // and would keep showing the old figure.
    for (const pf::HWND other : GetWindowRegistry(WindowKind::Bullet).CollectHandles())
        if (other != GetSafeHwnd()) pf::PostMessage(other, WM_BULLET_EXPOSURE, 0, 0);
}

pf::LRESULT CBullet::OnExposureChanged(pf::WPARAM, pf::LPARAM) {
    // Only redraws the figure from the engine and posts nothing on, so windows cannot keep
    // notifying one another.
    if (ready_.load()) UpdateExposure();
    return 0;
}

void CBullet::HandleFrame(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kFrameSoh) return;
    const std::string_view m(message, static_cast<size_t>(length));
    switch (message[1]) {
        case 0x04:
            if (const auto symbol = ReadBulletAvailability(m)) UpdateCurrentBullet(*symbol);
            return;
        case 0x05:
            // The exposure is redrawn with the open orders here, while the outcome frame below
            // only adds a row. An event that cannot be read changes nothing.
            if (const auto e = ReadBulletOrderEvent(m)) {
                UpdateOpenOrder(*e);
                UpdateExposure();
            }
            return;
        case 0x06:
            if (const auto e = ReadBulletOrderEvent(m)) AddOrderOutcome(*e);
            return;
        case '2':
        case '6': {
            // A trade's fields start after its sub-kind byte, a Level I record's right after the type.
            const int from = message[1] == '2' ? 3 : 2;
            // Nothing follows the header, so there are no fields to read. A '2' frame needs at
            // least four bytes, a '6' frame at least three.
            if (length <= from) return;
            char symbol[kMaxCellText + 1];
            char price[kMaxPriceText + 1];
            ExtractField(message + from, length - from, 0, symbol, static_cast<int>(kMaxCellText));
            ExtractField(message + from, length - from, message[1] == '2' ? 2 : 6, price,
                         static_cast<int>(kMaxPriceText));
            ApplyLastPrice(symbol, price);
            return;
        }
        case 'k':
            FillLists();
            // Subscribes again because the engine may by now return a different position list from
            // the one OnInitialUpdate subscribed to.
            if (g_TradeEngine != nullptr) g_TradeEngine->GetBulletPositions()->SubscribeWindow(this, 0);
            UpdateExposure();
            return;
        default: return;   // '!' changes nothing here
    }
}

// ---------------------------------------------------------------- sending

void CBullet::ErrorBox(const std::string& text) {
    pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

// True means that the send must stop and that the user has already seen why, so the caller just
// returns.
bool CBullet::RefusesSend() {
    const OrderGateReason why = CheckSessionGate();
    if (why == OrderGateReason::None) return false;
    ErrorBox(OrderGateText(why));
    return true;
}

// Checks run from the session to the shares, route and symbol, and the first that fails shows its
// message and ends the send. Only then is the ticket built, checked as a whole, confirmed if so
// set, and posted.
void CBullet::OnSend() {
    if (RefusesSend()) return;
    // Read as every symbol edit reads its text: blanks around it dropped, letters in upper case.
    const std::string typed = ParseSymbolEntry(Cut(ControlText(IDC_BU_SYMBOL), kMaxTypedSymbol)).display;
    const int shares = ToInt(ControlText(IDC_BU_SHARES));
    if (shares <= 0) {
        ErrorBox(pf::LoadString(IDS_QUANTITY_ZERO));
        return;
    }
    if (!IsRouteAvailable(kRoute)) {
        ErrorBox(pf::LoadString(IDS_ROUTE_UNAVAILABLE));
        return;
    }
    if (typed.empty()) {
        ErrorBox(kNoSymbolText);
        return;
    }

    COrderTicket ticket;
    ticket.SetOrderKind('B');
    // The ticket's symbol carries the "US" prefix: " abc " is read as "ABC" and sent as "USABC".
    // The empty check has to come before this, because the prefixed text is never empty.
    ticket.SetSymbol("US" + typed);
    ticket.SetAccount(g_SelectedAccount.Get());
    ticket.SetPrice(0);
    ticket.SetEntryPrice(0);
    ticket.SetQuantity(shares);
    // Nothing is filled yet, so the unfilled quantity starts equal to the whole; FillLists reads
    // it to tell open orders from finished ones.
    ticket.SetUnfilledQty(shares);
    ticket.SetLastFill(0);
    ticket.SetSide('B');
    const char accountType = g_TradeEngine != nullptr ? g_TradeEngine->GetAccount()->GetAccountType() : 'C';
    ticket.SetTradeType(MarginTradeType(accountType));
    ticket.SetTradeCondition("MKT");
    ticket.SetTIFType('D');
    ticket.SetRoute(kRoute);
    ticket.SetUserName(g_UserName.Get());
    // The id is taken before the gate and the confirmation, so an order refused or declined below
    // has already used one.
    const std::string id = std::to_string(NextOrderRefId());
    ticket.SetOrderId(id);
    ticket.SetStatus('S');
    // Read once, so that the status time and the send time are identical.
    const std::string now = OrderTimeNow();
    ticket.SetStatusTime(now);
    ticket.SetSendTime(now);

    // RefusesSend looked only at the session; this gate looks at the ticket and so has to follow
    // all the setters.
    if (const OrderGateReason why = CheckOrderGate(ticket); why != OrderGateReason::None) {
        ErrorBox(OrderGateText(why));
        return;
    }
    if (g_ConfirmOrders.load() == 1) {
        const std::string text = OrderConfirmText(ticket.FormatDescription());
        // Any answer but Yes, including closing the box, drops the order without a further
        // message.
        if (pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_YESNO | pf::MB_ICONERROR) !=
            pf::IDYES)
            return;
    }
    const PostOutcome out =
        PostFollowedOrder(g_TradeEngine != nullptr ? g_TradeEngine->GetWorkingOrders() : nullptr, ticket);
    // No row is added here. The order shows up through a later order event or when the lists are
    // refilled.
    if (out.Sent()) return;
    ErrorBox(NotSentText(out));
}

// ---------------------------------------------------------------- commands and document

std::string CBullet::ControlText(int id) const {
    const pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id));
    // A missing control reads as empty text, which OnSend then refuses as zero shares or no
    // symbol.
    return c != nullptr ? c->GetWindowText() : std::string();
}

void CBullet::SetControlText(int id, std::string_view text) {
    if (pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id))) c->SetWindowText(text);
}

void CBullet::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (CBulletDoc* doc = GetBulletDoc()) doc->alwaysOnTop = on;
}

void CBullet::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    // The item can be used only while windows float, the same condition that is passed when
    // toggling.
    ui->Enable(FloatingFrames());
}

void CBullet::PrepareContextMenu(pf::Menu& popup) const {
    PrepareAlwaysOnTopItem(popup, ID_BU_ALWAYS_ON_TOP, FloatingFrames());
}

void CBullet::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_BULLET_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // With TPM_RETURNCMD the choice comes back as the result instead of being sent, so it is
    // passed on as WM_COMMAND to reach the message map. 0 means that nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

pf::LRESULT CBullet::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CBulletDoc* doc = GetBulletDoc();
    if (doc == nullptr) return 1;
    // "Refrence" keeps its width; a width the file could not hold is bounded.
    auto take = [](const CColorListCtrl& list, std::span<int32_t> out) {
        // Entry i holds the width of column i + 1, the same shift that SetupLists uses when it
        // reads them back.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = std::clamp(list.GetColumnWidth(static_cast<int>(i) + 1), 0, CBulletDoc::kMaxPixels);
    };
    take(openList, doc->openWidths);
    take(outcomeList, doc->outcomeWidths);
    take(bulletList, doc->bulletWidths);
    return 1;
}

pf::LRESULT CBullet::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CBulletDoc* doc = GetBulletDoc();
    if (doc == nullptr) return 1;
    const CColorListCtrl* lists[] = {&openList, &outcomeList, &bulletList};
    for (size_t l = 0; l < std::size(lists); ++l) {
        const std::vector<int> order = lists[l]->GetColumnOrderArray();
        // The smaller size bounds the copy on both sides. The bullet list fills only its first
        // four entries; the rest keep their old values, which HeaderOrder does not look at.
        const size_t n = std::min(order.size(), static_cast<size_t>(BulletDocData::kOrderEntries));
        for (size_t i = 0; i < n; ++i) doc->columnOrders[l][i] = order[i];
    }
    return 1;
}
