// The futures order box: lifetime, controls, layout, colours, symbol changes, links and
// drops, the context menu and the panes' registration. The quote feed is in
// StockBoxFuturesFeed.cpp, order entry and hotkeys in StockBoxFuturesOrders.cpp and
// StockBoxFuturesHotkeys.cpp.
#include "futures/StockBoxFuturesView.h"

#include <algorithm>
#include <optional>

#include "futures/FuturesPanes.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "futures/LevelOneRows.h"
#include "net/LocalLinkServer.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "ordertools/FontSettingsDlg.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/TextRow.h"
#include "shell/controls/WindowKinds.h"

// Commands picked from the context menu, from the time-and-sales pane and from the box's own
// buttons all come through this map, so a new menu item needs an entry here whichever window shows
// it.
PF_BEGIN_MESSAGE_MAP(CStockBoxFuturesView, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(WM_LINK_SYMBOL, OnLinkSymbol)
    ON_MESSAGE(CStockBoxFuturesView::WM_UPDATE_TITLE, OnUpdateTitle)
    ON_COMMAND(ID_FD_FONTS, OnFontSettings)
    ON_COMMAND(ID_FD_TAS_COLUMNS, OnTimeOfSaleColumns)
    ON_COMMAND(ID_FD_TAS_DISABLE, OnToggleTimeOfSale)
    ON_UPDATE_COMMAND_UI(ID_FD_TAS_DISABLE, OnUpdateToggleTimeOfSale)
    ON_COMMAND(ID_FD_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_FD_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_FB_COMPLEX, FocusSymbolEdit)
    ON_LBN_SELCHANGE(IDC_FB_AUTH, FocusSymbolEdit)
    // ---- order entry (H3) ----
    ON_EN_CHANGE(IDC_FB_QUANTITY, OnQuantityEditChange)
    ON_BN_CLICKED(IDC_FB_QUANTITY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_FB_QUANTITY_DOWN, OnQuantityDown)
    ON_EN_CHANGE(IDC_FB_PRICE, OnPriceEditChange)
    ON_BN_CLICKED(IDC_FB_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_FB_PRICE_DOWN, OnPriceDown)
    // The list and drop-down selection notices share one code.
    ON_CBN_SELCHANGE(IDC_FB_TYPE, OnOrderTypeChange)
    ON_CBN_SELCHANGE(IDC_FB_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_FB_ROUTE, OnRouteChange)
    ON_BN_CLICKED(IDC_FB_BUY, OnBuy)
    ON_BN_CLICKED(IDC_FB_SELL, OnSell)
    ON_BN_CLICKED(IDC_FB_CANCEL, OnCancelOrder)
    ON_BN_CLICKED(IDC_FB_TRAIL_BUY, OnTrailingBuy)
    ON_BN_CLICKED(IDC_FB_TRAIL_SELL, OnTrailingSell)
    ON_COMMAND(203, OnHotkeyBuy)
    ON_COMMAND(236, OnHotkeyBuy)
    ON_COMMAND(204, OnHotkeySell)
    ON_COMMAND(237, OnHotkeySell)
    ON_COMMAND(ID_CANCEL_LAST_ORDER, OnCancelLastOrder)
    ON_COMMAND(481, OnQuickShareChange)
    ON_COMMAND(ID_FD_DEFAULTS, OnDefaultSettings)
    // ---- end order entry ----
PF_END_MESSAGE_MAP()

namespace {

// Length of the prefix that starts a symbol key, "US" or another two characters; the rest is the
// contract code.
constexpr size_t kPrefixChars = 2;

// The always-on-top calls take this as an argument, and the menu item is enabled only while it is
// true.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// A frame that could not be composed arrives here as an empty optional and is dropped silently, so
// callers get no sign that nothing was sent.
void SendOption(const std::optional<std::string>& frame) {
    if (frame) SendFrameToServer(*frame, kTargetOption);
}

// The controls that take the Level I font: quote labels, margin edits, the entry's labels,
// edits, lists and buttons (not the symbol edit).
constexpr uint32_t kLevel1FontIds[] = {
    IDC_FB_HIGH_LABEL,  IDC_FB_HIGH,       IDC_FB_LOW_LABEL,       IDC_FB_LOW,         IDC_FB_CLOSE_LABEL,
    IDC_FB_CLOSE,       IDC_FB_OPEN_LABEL, IDC_FB_OPEN,            IDC_FB_LAST_LABEL,  IDC_FB_LAST,
    IDC_FB_SPACER,      IDC_FB_CHANGE,     IDC_FB_SIZE_LABEL,      IDC_FB_SIZE,        IDC_FB_VOLUME_LABEL,
    IDC_FB_VOLUME,      IDC_FB_VWAP_LABEL, IDC_FB_VWAP,            IDC_FB_MAINT_LABEL, IDC_FB_MAINT,
    IDC_FB_INITIAL_LABEL, IDC_FB_INITIAL,  IDC_FB_SPREAD_LABEL,    IDC_FB_SPREAD,      IDC_FB_ROUTE_LABEL,
    IDC_FB_ROUTE,       IDC_FB_QUANTITY_LABEL, IDC_FB_QUANTITY,    IDC_FB_QUANTITY_UP, IDC_FB_QUANTITY_DOWN,
    IDC_FB_PRICE_LABEL, IDC_FB_PRICE,      IDC_FB_PRICE_UP,        IDC_FB_PRICE_DOWN,  IDC_FB_TYPE_LABEL,
    IDC_FB_TYPE,        IDC_FB_TIF_LABEL,  IDC_FB_TIF,             IDC_FB_STOP_LIMIT_LABEL, IDC_FB_STOP_LIMIT,
    IDC_FB_STATUS,      IDC_FB_BUY,        IDC_FB_SELL,            IDC_FB_CANCEL,      IDC_FB_TRAIL_BUY,
    IDC_FB_TRAIL_SELL,
};

}  // namespace

// ---------------------------------------------------------------- construction

CStockBoxFuturesView::CStockBoxFuturesView()
    : CFormViewUpdateWnd(IDD_FUTURES_BOX),
      faceBrush(pf::GetSysColor(pf::COLOR_BTNFACE)),
      whiteBrush(pf::RGB(255, 255, 255)),
      faceBrush2(pf::GetSysColor(pf::COLOR_BTNFACE)),
      dropTarget(kLinkName),
      ring(std::make_shared<CMessageRing>(kRingSlots)),
      handover(std::make_shared<Handover>()) {}

CStockBoxFuturesView::~CStockBoxFuturesView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when the view has no document or one of another type, so callers check the result before
// they use it.
CStockBoxFuturesViewDoc* CStockBoxFuturesView::GetBoxDoc() const {
    return dynamic_cast<CStockBoxFuturesViewDoc*>(GetDocument());
}

// Returns a control for the form to keep, or null when the form is to have none of its own for
// that id. Besides the symbol edit, that holds for Buy and Sell, whose windows belong to the
// members buyButton and sellButton.
std::unique_ptr<pf::Wnd> CStockBoxFuturesView::CreateFormControl(const pf::ControlTemplate& item,
                                                                 const pf::RECT& pixelRect) {
    // The form's own edit 1129 has no role: the symbol edit made in OnCreate is 1129.
    if (item.id == IDC_FB_SYMBOL) return nullptr;
    // The base makes the template control first, because ReplaceWindow needs an existing window to
    // take over from.
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    C3dButton* member = item.id == IDC_FB_BUY ? &buyButton : item.id == IDC_FB_SELL ? &sellButton : nullptr;
    if (!made || member == nullptr) return made;
    // The coloured button takes the template control's place.
    member->ReplaceWindow(made.get());
    // The template control is destroyed on return, which is why the member had to take its place
    // before this point.
    return nullptr;
}

int CStockBoxFuturesView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // The size given here is provisional; LayoutControls moves the edit to its real place during
    // the initial update.
    symbolEdit.Create(this, pf::RECT{0, 0, 80, 20}, IDC_FB_SYMBOL,
                      pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                          pf::ES_WANTRETURN);
    symbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::Futures);
    dropTarget.Register(this);
    // The handover must know the window before the worker starts, since parsed messages are
    // announced to that window.
    handover->window = GetSafeHwnd();
    StartWorker();
    return 0;
}

// For example "USABC" shows as "ABC" and "XXABC" as "XX:ABC". A key of two characters or fewer has
// no code after its prefix and is shown whole, so "US" stays "US" instead of becoming empty.
std::string CStockBoxFuturesView::SymbolEditText(const std::string& key) {
    if (key.size() <= kPrefixChars) return key;
    if (key.compare(0, kPrefixChars, "US") == 0) return key.substr(kPrefixChars);
    return key.substr(0, kPrefixChars) + ":" + key.substr(kPrefixChars);
}

void CStockBoxFuturesView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    // The box is the upper row of a splitter, so its stored height is applied through the parent.
    // This comes before ready is set, so the size messages it causes do not write back to the
    // document.
    if (auto* splitter = dynamic_cast<pf::SplitterWnd*>(GetParent())) {
        splitter->SetRowInfo(0, doc->boxHeight, 0);
        splitter->RecalcLayout();
    }
    alwaysOnTop = doc->alwaysOnTop;
    SetAlwaysOnTop(alwaysOnTop, FloatingFrames());
    SetScrollSizes(1, pf::SIZE{0, 0});
    buyButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(0, 174, 0));
    sellButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 0, 0));

    // The lists as the form gives them; the order entry fills them by exchange afterwards.
    if (auto* types = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_FB_TYPE)))
        for (const char* t : {"LMT", "MKT"}) types->AddString(t);
    if (auto* tifs = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_FB_TIF))) tifs->AddString("DAY");
    if (auto* auth = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_FB_AUTH)))
        for (const char* t : {"AON", "ANY", "FOK"}) auth->AddString(t);

    // Both switches are taken from the document before ApplyDefaults runs, so that it meets the
    // stored choices and not the members' initial values.
    useDefaultQuantity = doc->useDefaultQuantity;
    quantityFromPosition = doc->quantityFromPosition;
    ApplyDefaults();
    ResetQuoteDisplay();
    FillRoutes(exchangeCode);
    for (uint32_t id : {IDC_FB_PRICE, IDC_FB_QUANTITY})
        if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(id))) edit->SetLimitText(15);

    timeAndSalesEnabled = doc->timeAndSalesEnabled;
    // The box builds its own font objects from the document's descriptions; OnFontSettings
    // rebuilds them in the same way after a change.
    timeOfSaleFont = pf::Font(doc->timeOfSaleFont);
    bookFont = pf::Font(doc->bookFont);
    level1Font = pf::Font(doc->level1Font);
    ApplyLevel1Font();

    const pf::RECT rc = GetClientRect();
    LayoutControls(rc.right - rc.left);
    // From here on OnSize records the window size in the document. Set any earlier, the sizes that
    // occur during set-up would overwrite the stored ones.
    ready = 1;

    // A stored symbol goes into frames: one that could not stand in a frame is dropped.
    std::string stored = doc->symbol;
    // Clearing the key lets the box open without a contract: no subscription and no requests, but
    // the rest of the set-up still runs.
    if (!IsSubscribableSymbol(stored)) stored.clear();
    committedKey = stored;
    if (!stored.empty()) {
        symbolEdit.SetWindowText(SymbolEditText(stored));
        symbol = stored;
        {
            // The worker drops messages of other symbols, so it must know the key before the
            // subscription below can deliver the first message.
            std::lock_guard<std::mutex> g(handover->lock);
            handover->symbol = stored;
        }
        // Subscribing before the requests go out means that no answer can come while the box is
        // not yet listening.
        g_OptionSubscriptions.Add(stored, this, kMask);
        // At set-up the prints go first, then the Level I.
        if (timeAndSalesEnabled != 0) RequestPrintsHistory(stored);
        RequestLevel1(stored);
    }
    DisableOrderButtons();
    if (pf::Wnd* cancel = GetDlgItem(IDC_FB_CANCEL)) cancel->EnableWindow(false);

    // The id is passed by address and stored back afterwards, so the document keeps whatever group
    // id the call leaves in it.
    int32_t linkId = doc->linkId;
    JoinLinkGroup(this, kLinkName, &linkId, symbol.c_str());
    doc->linkId = linkId;

    // Naming and writing come last, so that the file already holds the link id stored just above.
    NameWindowDocument(*doc, kFuturesDocumentBase, kFuturesExtension);
    WriteWindowDocument(*doc);
    // Messages that came before the set-up wait for it.
    pf::PostMessage(GetSafeHwnd(), WM_SERVER_DATA, 0, 0);
}

void CStockBoxFuturesView::OnDestroy() {
    closing = 1;
    // The worker goes first: nothing may be handed over once the window leaves.
    StopWorker();
    // The dispatcher can still fill the ring until this removal, so the queue is emptied only
    // after it.
    if (!symbol.empty()) g_OptionSubscriptions.Remove(symbol, this, kMask);
    DropQueuedMessages();
    {
        // The handover is shared and can outlive the view; clearing the handle keeps a later
        // holder from posting to a destroyed window.
        std::lock_guard<std::mutex> g(handover->lock);
        handover->window = pf::HWND{};
    }
    // The box does not own the panes. Clearing the pointers makes the null checks elsewhere skip
    // them from now on.
    timeOfSalePane = nullptr;
    bidPane = nullptr;
    askPane = nullptr;
    LeaveLinkGroup(this);
    dropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout, fonts, colours

void CStockBoxFuturesView::LayoutControls(int W) {
    // Integer shares of the width: at 400 pixels b is 25 and c is 50.
    const int b = W / 16, c = W / 8;
    auto place = [this](uint32_t id, int x, int y, int w, int h) {
        if (pf::Wnd* ctl = GetDlgItem(id)) ctl->MoveWindow(x, y, w, h, true);
    };
    // Row 1.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(5, 5, 75, 20, true);
    // Rows 1 and 2: each label at least as wide as its text, the value after it giving way.
    static constexpr LevelOneRowIds kRows = {
        {IDC_FB_HIGH_LABEL, IDC_FB_HIGH, IDC_FB_LOW_LABEL, IDC_FB_LOW, IDC_FB_CLOSE_LABEL, IDC_FB_CLOSE,
         IDC_FB_OPEN_LABEL, IDC_FB_OPEN},
        {IDC_FB_LAST_LABEL, IDC_FB_LAST, IDC_FB_SPACER, IDC_FB_CHANGE, IDC_FB_SIZE_LABEL, IDC_FB_SIZE,
         IDC_FB_VOLUME_LABEL, IDC_FB_VOLUME, IDC_FB_VWAP_LABEL, IDC_FB_VWAP}};
    // The width argument is what remains after four eighths, five sixteenths and ten pixels: at
    // 400 that is 400 - (200 + 125 + 10) = 65.
    PlaceLevelOneRows(*this, kRows, b, c, W - (4 * c + 5 * b + 10), 20);
    auto item = [this](uint32_t id, int share) { return TextRowItem{GetDlgItem(id), share, true, 0}; };
    // Rows 3 and 4: margins and route. Fifty pixels a column cut the margins ("4000.0000000")
    // under the Level I font, so on a box wider than 400 the columns grow with it (an eighth of
    // the width each, at most 90), in the same order and rows; the time-and-sales caption the
    // form places right of them keeps its room. A caption wider than its column takes room from
    // the next one.
    const int col = std::clamp(c, 50, 90);
    // The column is 50 at a width of 400, 80 at 640, and stops at 90 from 720 on. The route
    // caption gets a double share because no further caption of this row follows it.
    const TextRowItem row3[] = {item(IDC_FB_MAINT_LABEL, col), item(IDC_FB_INITIAL_LABEL, col),
                                item(IDC_FB_SPREAD_LABEL, col), item(IDC_FB_ROUTE_LABEL, 2 * col)};
    PlaceTextRow(row3, 0, 55, 15);
    // The fields use the plain column grid, so a caption that took room from its neighbour does
    // not shift the fields below.
    place(IDC_FB_MAINT, 0, 70, col, 20);
    place(IDC_FB_INITIAL, col, 70, col, 20);
    place(IDC_FB_SPREAD, 2 * col, 70, col, 20);
    place(IDC_FB_ROUTE, 3 * col, 70, col, 20);
    // Rows 5 and 6: the entry.
    const int g = (W - 28) / 6, h = 2 * g + 20, l = 3 * g + 40, m = 4 * g + 40;
    // Each entry column is g wide, and quantity and price are each followed by 20 pixels for their
    // up and down buttons. At a width of 628, g is 100, and the columns start at 0 (quantity), 120
    // (price), 240 (type), 340 (time in force) and 440 (stop limit).
    place(IDC_FB_QUANTITY_LABEL, 0, 90, g, 20);
    place(IDC_FB_PRICE_LABEL, g + 20, 90, g, 20);
    place(IDC_FB_TYPE_LABEL, h + 20, 90, g, 20);
    place(IDC_FB_TIF_LABEL, l, 90, g, 20);
    // The period label beside it stays hidden, so the long stop-limit caption may use its room.
    place(IDC_FB_STOP_LIMIT_LABEL, m, 90, 2 * g, 20);
    place(IDC_FB_PERIOD_LABEL, m + g, 90, g, 20);
    place(IDC_FB_QUANTITY, 0, 110, g, 20);
    // Up and down are half height, at 110 and 120, so the pair stands exactly as high as the
    // 20-pixel edit beside it.
    place(IDC_FB_QUANTITY_UP, g, 110, 20, 10);
    place(IDC_FB_QUANTITY_DOWN, g, 120, 20, 10);
    place(IDC_FB_PRICE, g + 20, 110, g, 20);
    place(IDC_FB_PRICE_UP, h, 110, 20, 10);
    place(IDC_FB_PRICE_DOWN, h, 120, 20, 10);
    place(IDC_FB_TYPE, h + 20, 110, g, 20);
    place(IDC_FB_TIF, l, 110, g, 20);
    place(IDC_FB_STOP_LIMIT, m, 110, g, 20);
    place(IDC_FB_PERIOD, m + g, 110, g, 20);
    // Rows 7 and 8: status line and buttons.
    place(IDC_FB_STATUS, 0, 130, W - 1, 20);
    // The division drops the remainder, so up to four pixels stay free at the right: at a width of
    // 504 the five buttons are 100 wide and three pixels are left over.
    const int k = (W - 1) / 5;
    const uint32_t buttons[] = {IDC_FB_BUY, IDC_FB_SELL, IDC_FB_CANCEL, IDC_FB_TRAIL_BUY, IDC_FB_TRAIL_SELL};
    for (int i = 0; i < 5; ++i) place(buttons[i], i * k, 150, k, 20);
}

void CStockBoxFuturesView::ApplyLevel1Font() {
    // The controls are not redrawn one by one (the false argument); the single Invalidate
    // afterwards repaints the box once.
    for (uint32_t id : kLevel1FontIds)
        if (pf::Wnd* ctl = GetDlgItem(id)) ctl->SetFont(level1Font, false);
    Invalidate();
}

void CStockBoxFuturesView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (ready == 0) return;
    if (CStockBoxFuturesViewDoc* doc = GetBoxDoc()) {
        // The height stored here is the one OnInitialUpdate gives to the splitter row when the
        // document is opened again.
        doc->boxWidth = cx;
        doc->boxHeight = cy;
    }
    LayoutControls(cx);
}

// Colours are read when a control paints, so code that changes changeColor, statusColor or
// vwapColor must also make that control repaint, for instance by setting its text afterwards. The
// brushes returned are members because they must outlive this call.
const pf::Brush* CStockBoxFuturesView::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    const pf::Brush* brush = nullptr;
    switch (wnd->GetDlgCtrlID()) {
        case IDC_FB_CHANGE:
            dc->SetTextColor(changeColor);
            dc->SetBkColor(pf::GetSysColor(pf::COLOR_BTNFACE));
            brush = &faceBrush;
            break;
        case IDC_FB_STATUS:
            dc->SetTextColor(statusColor);
            dc->SetBkColor(pf::RGB(255, 255, 255));
            brush = &whiteBrush;
            break;
        case IDC_FB_VWAP:
            dc->SetTextColor(vwapColor);
            dc->SetBkColor(pf::GetSysColor(pf::COLOR_BTNFACE));
            brush = &faceBrush2;
            break;
        default:
            return def;
    }
    // With a transparent background the text is drawn straight on the brush returned below.
    dc->SetBkMode(pf::TRANSPARENT);
    return brush;
}

// ---------------------------------------------------------------- focus

void CStockBoxFuturesView::FocusSymbolEdit() {
    // The edit has no window before OnCreate has made it, and focus is then left alone.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetFocus();
}

void CStockBoxFuturesView::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    if (activate) FocusSymbolEdit();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

// ---------------------------------------------------------------- symbol

void CStockBoxFuturesView::RequestLevel1(const std::string& key) { SendOption(ComposeFrame("A,", {"5", "1", key})); }

void CStockBoxFuturesView::RequestPrintsHistory(const std::string& key) {
    // Prints-history rows are taken from this request until its '@', and only then.
    {
        // The flag is set before the request is sent; the other way round, the first rows of a
        // quick answer could be turned away.
        std::lock_guard<std::mutex> g(handover->lock);
        handover->historyPending = true;
    }
    SendOption(ComposeFrame("T2", {key}));
}

bool CStockBoxFuturesView::IsHistoryPending() const {
    std::lock_guard<std::mutex> g(handover->lock);
    return handover->historyPending;
}

// Only takes up the new key. The caller must have left the old one through LeaveOldSymbol, or its
// subscription would stay and its quotes and rows would remain on show.
void CStockBoxFuturesView::ChangeSymbol(const std::string& key) {
    if (key.empty()) return;
    DisableOrderButtons();
    symbol = key;
    {
        // The worker's filter and the history flag change under one lock, so the worker never sees
        // the new symbol together with the old symbol's pending history. RequestPrintsHistory sets
        // the flag again if prints are on.
        std::lock_guard<std::mutex> g(handover->lock);
        handover->symbol = key;
        handover->historyPending = false;
    }
    g_OptionSubscriptions.Add(key, this, kMask);
    RequestLevel1(key);
    if (timeAndSalesEnabled != 0) RequestPrintsHistory(key);
    if (CStockBoxFuturesViewDoc* doc = GetBoxDoc()) doc->SetSymbol(key);
}

// A pane registers itself only at its own initial update, so any of the three may still be missing
// here.
void CStockBoxFuturesView::ClearPanes() {
    if (timeOfSalePane != nullptr) timeOfSalePane->Reset();
    if (bidPane != nullptr) bidPane->ClearRows();
    if (askPane != nullptr) askPane->ClearRows();
}

// The subscription goes first: if the queue were emptied before it, messages of the old contract
// could still slip in behind and reach the cleared display.
void CStockBoxFuturesView::LeaveOldSymbol(const std::string& old) {
    if (!old.empty()) g_OptionSubscriptions.Remove(old, this, kMask);
    DropQueuedMessages();
    ResetQuoteDisplay();
    ClearPanes();
    SetControlText(IDC_FB_STATUS, "");
}

// Returns 1 when the key was taken and 0 when it was refused. A refusal comes before anything is
// left, so the current contract stays as it was. Committing the same key again is not skipped: it
// clears the display and requests everything afresh.
int32_t CStockBoxFuturesView::SetSymbol(const char* symbolKey, int32_t /*instrumentType*/) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key that could not stand in a frame never reaches the server.
    if (!key.empty() && !IsSubscribableSymbol(key)) return 0;
    if (!committedKey.empty()) LeaveOldSymbol(committedKey);
    if (!key.empty()) UpdateLinkSymbol(this, key.c_str());
    // The user chose this contract: no warning from an earlier link push stands.
    retargetedByLink = 0;
    symbolChanged = 1;
    ChangeSymbol(key);
    committedKey = key;
    return 1;
}

void CStockBoxFuturesView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // Pushes of another instrument type are ignored; 2 is also the type this box gives its own
    // drags. Until all three panes have registered, a push is ignored as well.
    if (instrumentType != 2 || !PanesRegistered()) return;
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // Ignoring the key already held stops a push from restarting the same contract when linked
    // windows pass it round.
    if (key.empty() || key == committedKey || !IsSubscribableSymbol(key)) return;
    LeaveOldSymbol(committedKey);
    committedKey.clear();
    ChangeSymbol(key);
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowAllSelected(DisplayLinkedSymbol(key));
    committedKey = key;
    UpdateLinkSymbol(this, key.c_str());
}

// The parameter carries a pointer to the key text, which must stay valid until this returns,
// because it is read again for the broadcast at the end.
pf::LRESULT CStockBoxFuturesView::OnLinkSymbol(pf::WPARAM wParam, pf::LPARAM lParam) {
    const char* key = reinterpret_cast<const char*>(wParam);
    const auto type = static_cast<int32_t>(lParam);
    // ReceiveLinkedSymbol reports nothing back, so comparing the committed key before and after
    // shows whether the push was accepted.
    const std::string before = committedKey;
    ReceiveLinkedSymbol(key, type);
    if (committedKey != before) {
        // Another program chose the contract: say so, and the order entry confirms the next
        // order whatever the confirmation setting says.
        retargetedByLink = 1;
        // This has to follow the change, which empties the status line, and the colour is set
        // before the text so that the repaint uses it.
        statusColor = pf::RGB(255, 0, 0);
        SetControlText(IDC_FB_STATUS, "リンクから銘柄が変更されました: " + SymbolEditText(committedKey));
    }
    // The push is passed on even when this box ignored it, for instance because it is of another
    // type.
    BroadcastLinkSymbol(this, key, type);
    return 1;
}

// ---------------------------------------------------------------- panes

CFuturesTimeOfSaleFields CStockBoxFuturesView::TimeOfSaleFields() {
    // Without a document the pane gets default fields instead of an error; BookPaneFields does the
    // same.
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    return doc != nullptr ? doc->TimeOfSaleFields() : CFuturesTimeOfSaleFields{};
}

void CStockBoxFuturesView::AttachTimeOfSalePane(CFuturesPrintPane* pane) {
    // A pane of another class gives null here, and PanesRegistered then stays false.
    timeOfSalePane = dynamic_cast<CFutureTimeOfSale*>(pane);
}

CFuturesBookPaneFields CStockBoxFuturesView::BookPaneFields(bool ask) {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    return doc != nullptr ? doc->BookPaneFields(ask) : CFuturesBookPaneFields{};
}

// The number is stored after the text, so whatever the price edit's change handler makes of the
// text, the caller's exact price stands.
void CStockBoxFuturesView::SetEntryPrice(const std::string& text, double price) {
    SetControlText(IDC_FB_PRICE, text);
    orderPrice = price;
}

// The command is sent to the box's own message map, so an item picked in the pane does the same as
// one picked in the box.
void CStockBoxFuturesView::OnTimeOfSaleCommand(pf::UINT commandId) { SendMessage(pf::WM_COMMAND, commandId, 0); }

// Null until the time-and-sales pane has registered and again once the box is being destroyed.
CPrintListCtrl* CStockBoxFuturesView::PrintList() const {
    return timeOfSalePane != nullptr ? &timeOfSalePane->PrintList() : nullptr;
}

// ---------------------------------------------------------------- drag source

void CStockBoxFuturesView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    // Does not return until the drag has ended. The symbol text is read from the member, so an
    // empty box passes an empty string.
    StartSymbolDrag(this, symbol.c_str(), kLinkName, 2);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    SendMessage(pf::WM_LBUTTONUP, 0,
                static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
}

// ---------------------------------------------------------------- context menu 180

void CStockBoxFuturesView::PrepareContextMenu(pf::Menu& popup) const {
    // The time-and-sales pane prepares its menu through this method too, so both menus show the
    // same state.
    PrepareAlwaysOnTopItem(popup, ID_FD_ALWAYS_ON_TOP, FloatingFrames());
    popup.CheckMenuItem(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND | (alwaysOnTop != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED));
    // The item turns the prints off, so it is checked while they are off.
    popup.CheckMenuItem(ID_FD_TAS_DISABLE,
                        pf::MF_BYCOMMAND | (timeAndSalesEnabled == 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED));
}

void CStockBoxFuturesView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_FUTURES_DOME_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // With the return-command flag the menu sends no command itself but returns the chosen id, or
    // 0 when it is dismissed, so the box sends the command on.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CStockBoxFuturesView::OnFontSettings() {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    CFontSettingsDlg dlg(GetParent());
    // The dialog works on copies of the three fonts; leaving it by anything but OK changes
    // nothing.
    dlg.m_timeOfSaleLogFont = doc->GetTimeOfSaleFont();
    dlg.m_bookLogFont = doc->GetBookFont();
    dlg.m_level1LogFont = doc->GetLevel1Font();
    if (dlg.DoModal() != pf::IDOK) return;
    // The document is updated first because the box's fonts are then rebuilt from it, and the
    // panes are told only after that.
    doc->SetTimeOfSaleFont(dlg.m_timeOfSaleLogFont);
    doc->SetBookFont(dlg.m_bookLogFont);
    doc->SetLevel1Font(dlg.m_level1LogFont);
    timeOfSaleFont = pf::Font(doc->timeOfSaleFont);
    bookFont = pf::Font(doc->bookFont);
    level1Font = pf::Font(doc->level1Font);
    ApplyLevel1Font();
    if (timeOfSalePane != nullptr) timeOfSalePane->ApplyFont();
    if (bidPane != nullptr) bidPane->ApplyFont();
    if (askPane != nullptr) askPane->ApplyFont();
    Invalidate();
}

void CStockBoxFuturesView::OnTimeOfSaleColumns() {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (doc == nullptr || !CFuturesPrintPane::ChooseColumns(GetParent(), doc->TimeOfSaleFields())) return;
    // A shown column comes back at its usual width, which the document keeps.
    const int32_t shown[5] = {doc->showPrice, doc->showVolume, doc->showTime, doc->showMmid, doc->showExchange};
    // Each column now shown gets its usual width, even one that was visible before and had been
    // resized; a hidden column keeps its stored width.
    for (size_t i = 0; i < 5; ++i)
        if (shown[i] != 0) doc->timeOfSaleColumnWidth[i] = CFuturesPrintPane::kRestoredWidths[i];
    if (timeOfSalePane != nullptr) timeOfSalePane->ApplyColumns();
}

void CStockBoxFuturesView::OnToggleTimeOfSale() {
    CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    if (timeAndSalesEnabled != 0) {
        timeAndSalesEnabled = 0;
        if (doc != nullptr) doc->timeAndSalesEnabled = 0;
        {
            // Rows still on their way for the last request are no longer taken once this is
            // cleared, so they cannot refill the emptied pane.
            std::lock_guard<std::mutex> g(handover->lock);
            handover->historyPending = false;
        }
        if (timeOfSalePane != nullptr) timeOfSalePane->Reset();
        return;
    }
    timeAndSalesEnabled = 1;
    if (doc != nullptr) doc->timeAndSalesEnabled = 1;
    // The whole day's prints again.
    if (!symbol.empty()) RequestPrintsHistory(symbol);
}

void CStockBoxFuturesView::OnUpdateToggleTimeOfSale(pf::CmdUI* ui) { ui->SetCheck(timeAndSalesEnabled != 0 ? 1 : 0); }

void CStockBoxFuturesView::OnAlwaysOnTop() {
    // The call returns the new state, which goes into the document as well, so the window opens
    // the same way next time.
    alwaysOnTop = ToggleAlwaysOnTop(FloatingFrames());
    if (CStockBoxFuturesViewDoc* doc = GetBoxDoc()) doc->alwaysOnTop = alwaysOnTop;
}

void CStockBoxFuturesView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(alwaysOnTop != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void CStockBoxFuturesView::OnSaveAs() {
    if (CStockBoxFuturesViewDoc* doc = GetBoxDoc()) doc->DoSave({}, true);
}

// ---------------------------------------------------------------- title and controls

pf::LRESULT CStockBoxFuturesView::OnUpdateTitle(pf::WPARAM, pf::LPARAM) {
    // The text is prepared beforehand in titleText; this handler only hands it to the document.
    if (pf::Document* doc = GetDocument()) doc->SetTitle(titleText);
    return 0;
}

// The symbol edit is read through its member, because the form's own control of that id is never
// made. An absent control gives an empty string, which a caller cannot tell from an empty field.
std::string CStockBoxFuturesView::ControlText(int id) const {
    if (id == static_cast<int>(IDC_FB_SYMBOL))
        return symbolEdit.GetSafeHwnd() != pf::HWND{} ? symbolEdit.GetWindowText() : std::string();
    const pf::Wnd* c = GetDlgItem(id);
    return c != nullptr ? c->GetWindowText() : std::string();
}

void CStockBoxFuturesView::SetControlText(int id, const std::string& text) {
    // An id without a control is passed over silently, so callers need not check that the control
    // exists.
    if (pf::Wnd* c = GetDlgItem(id)) c->SetWindowText(text);
}
