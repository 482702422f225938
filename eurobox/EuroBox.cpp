// The European order box window: lifetime, controls and layout, symbol entry and links,
// subscriptions, document commands and drags. The feed is in EuroBoxFeed.cpp.
#include "eurobox/EuroBox.h"
#include "shell/controls/TextRow.h"

#include <algorithm>
#include <vector>
#include <cstdio>

#include "eurobox/EuroBoxDoc.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "books/BookColorDlg.h"
#include "res/ids/EuroBox.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// Built on the first call and shared by later ones. The two-letter markets are the key prefixes
// AcceptsKey lets in, and the two item lists at the end are loaded into combo boxes by
// OnInitialUpdate, in this order.
const EuroBoxTwin& EuronextTwin() {
    static const EuroBoxTwin twin{WindowKind::Euronext, "Euronext", ".eur", IDD_EURONEXT, {"FR", "BE", "NL"},
                                  "ENXT", ID_EN_FONT, ID_EN_COLOURS, ID_EN_ALWAYS_ON_TOP, ID_EN_DEFAULTS,
                                  IDR_EURONEXT_CONTEXT, {"LMT", "MKT"}, {"DAY"}, true, true};
    return twin;
}

const EuroBoxTwin& XetraTwin() {
    static const EuroBoxTwin twin{WindowKind::Xetra, "Xetra", ".xet", IDD_XETRA, {"DE"},
                                  "XTRA", ID_XE_FONT, ID_XE_COLOURS, ID_XE_ALWAYS_ON_TOP, ID_XE_DEFAULTS,
                                  IDR_XETRA_CONTEXT, {"MKT", "LMT", "MOC"}, {"DAY", "IOC"}, false, false};
    return twin;
}

// One map serves both twins, so the font, colour, on-top and defaults commands each appear with
// two ids that lead to one handler. Hotkeys are joined the same way: buy and bid both run
// OnHotkeyBuy, sell and offer both run OnHotkeySell.
PF_BEGIN_MESSAGE_MAP(CEuroBox, CFormViewUpdateWnd)
    ON_MESSAGE(CEuroBox::WM_UPDATE_TITLE, OnUpdateTitle)
    ON_MESSAGE(CEuroBox::WM_EUROBOX_UI, OnEuroBoxUi)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_NOTIFY(pf::NM_CLICK, IDC_EB_BID_BOOK, OnBidListClick)
    ON_NOTIFY(pf::NM_CLICK, IDC_EB_ASK_BOOK, OnAskListClick)
    ON_COMMAND(ID_EN_FONT, OnFont)
    ON_COMMAND(ID_XE_FONT, OnFont)
    ON_COMMAND(ID_EN_COLOURS, OnColours)
    ON_COMMAND(ID_XE_COLOURS, OnColours)
    ON_COMMAND(ID_EN_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_COMMAND(ID_XE_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_XE_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
    // ---- order entry (E2) ----
    ON_EN_CHANGE(IDC_EB_SHARES, OnSharesChange)
    ON_BN_CLICKED(IDC_EB_SHARES_UP, OnSharesUp)
    ON_BN_CLICKED(IDC_EB_SHARES_DOWN, OnSharesDown)
    ON_EN_CHANGE(IDC_EB_PRICE, OnPriceChange)
    ON_BN_CLICKED(IDC_EB_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_EB_PRICE_DOWN, OnPriceDown)
    ON_CBN_CLOSEUP(IDC_EB_TYPE, OnTypeCloseUp)
    ON_CBN_CLOSEUP(IDC_EB_QUALIFIER, OnQualifierCloseUp)
    ON_CBN_CLOSEUP(IDC_EB_ROUTE, OnRouteCloseUp)
    ON_EN_CHANGE(IDC_EB_DISPLAY, OnDisplayChange)
    ON_CBN_CLOSEUP(IDC_EB_TIF, OnTifCloseUp)
    ON_EN_CHANGE(IDC_EB_MINUTES, OnMinutesChange)
    ON_BN_CLICKED(IDC_EB_BUY, OnBuy)
    ON_BN_CLICKED(IDC_EB_SELL, OnSell)
    ON_BN_CLICKED(IDC_EB_SHORT, OnShort)
    ON_BN_CLICKED(IDC_EB_CANCEL, OnCancelOrder)
    ON_BN_CLICKED(IDC_EB_STOP, SendStopOrder)
    ON_BN_CLICKED(IDC_EB_RESERVE, SendReserveOrder)
    ON_COMMAND(ID_EN_DEFAULTS, OnDefaults)
    ON_COMMAND(ID_XE_DEFAULTS, OnDefaults)
    ON_COMMAND(CEuroBox::kCmdBuy, OnHotkeyBuy)
    ON_COMMAND(CEuroBox::kCmdBid, OnHotkeyBuy)
    ON_COMMAND(CEuroBox::kCmdSell, OnHotkeySell)
    ON_COMMAND(CEuroBox::kCmdOffer, OnHotkeySell)
    ON_COMMAND(CEuroBox::kCmdShortSell, OnHotkeyShort)
    ON_COMMAND(CEuroBox::kCmdShortOffer, OnHotkeyShort)
    ON_COMMAND(CEuroBox::kCmdAutoShort, AutoShortSell)
    ON_COMMAND(CEuroBox::kCmdCancelLast, CancelLastOrder)
    ON_COMMAND(CEuroBox::kCmdReserve, OnReserveHotkey)
    ON_COMMAND(CEuroBox::kCmdStop, OnStopHotkey)
    ON_COMMAND(CEuroBox::kCmdSellAllLongs, SellAllLongs)
    ON_COMMAND(CEuroBox::kCmdBuyAllShorts, BuyAllShorts)
    ON_COMMAND(CEuroBox::kCmdExitAll, ExitAllPositions)
    ON_COMMAND(CEuroBox::kCmdQuickShares, OnQuickShares)
    // ---- end order entry ----
PF_END_MESSAGE_MAP()

PF_BEGIN_MESSAGE_MAP(CStockBoxXetraView, CEuroBox)
    ON_COMMAND(ID_XE_CLOSE_ALL_WINDOWS, OnCloseAllWindows)
PF_END_MESSAGE_MAP()

namespace {

constexpr size_t kMarketChars = 2;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// "\x01A,<kind>,1,<key>\x03" on the main server.
void RequestData(const char* kind, const std::string& key) {
    if (auto frame = ComposeFrame("A,", {kind, "1", key})) SendFrameToServer(*frame, kTargetMain);
}

// The Level I texts a new symbol clears.
constexpr int kLevel1TextIds[] = {IDC_EB_HIGH, IDC_EB_LOW,    IDC_EB_CLOSE,          IDC_EB_OPEN,
                                  IDC_EB_LAST, IDC_EB_CHANGE, IDC_EB_CHANGE_PERCENT, IDC_EB_SIZE,
                                  IDC_EB_VOLUME, IDC_EB_VWAP};

// EnableOrderButtons and DisableOrderButtons walk this list, so a new order button has to be added
// here to follow the route state.
constexpr int kOrderButtonIds[] = {IDC_EB_BUY, IDC_EB_SELL, IDC_EB_SHORT, IDC_EB_RESERVE, IDC_EB_STOP, IDC_EB_CANCEL};

}  // namespace

// ---------------------------------------------------------------- construction

CEuroBox::CEuroBox(const EuroBoxTwin& twin)
    : CFormViewUpdateWnd(twin.formId),
      twin_(twin),
      faceBrush_(pf::GetSysColor(pf::COLOR_BTNFACE)),
      bidTickBrush_(kTickDownColor),
      whiteBrush_(pf::RGB(255, 255, 255)),
      dropTarget_(twin.kindName),
      ring_(std::make_shared<CMessageRing>(kRingSlots)) {}

CEuroBox::~CEuroBox() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

CEuroBoxDoc* CEuroBox::GetEuroDoc() const { return dynamic_cast<CEuroBoxDoc*>(GetDocument()); }

// Lets five members of this class stand in for controls of the form template. The control is first
// made from the template, then the member takes its place through ReplaceWindow, and null is
// returned since there is no separate object to hand over. Other controls are returned as made.
std::unique_ptr<pf::Wnd> CEuroBox::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, this, pixelRect);
    pf::Wnd* member = nullptr;
    switch (item.id) {
        case IDC_EB_BUY: member = &buyButton; break;
        case IDC_EB_SELL: member = &sellButton; break;
        case IDC_EB_SHORT: member = &shortButton; break;
        case IDC_EB_BID_BOOK: member = &bidList; break;
        case IDC_EB_ASK_BOOK: member = &askList; break;
        default: break;
    }
    if (!made || member == nullptr) return made;
    member->ReplaceWindow(made.get());
    return nullptr;
}

// The callback captures this and runs on the worker, so the worker has to be stopped before the
// box goes away. feedInside_ is true just while a message is being handled.
void CEuroBox::StartWorker() {
    worker_.Start(
        ring_,
        [this](const char* message, int length) {
            feedInside_.store(true);
            HandleFeedMessage(message, length);
            feedInside_.store(false);
        },
        std::string(twin_.kindName) + "Worker", this);
}

void CEuroBox::StopWorker() { worker_.Stop(); }

int CEuroBox::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    symbolEdit.Create(this, GetClientRect(), IDC_EB_SYMBOL,
                      pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_WANTRETURN |
                          pf::ES_AUTOHSCROLL);
    symbolEdit.SetView(this);
    // Made at the box's creation, the symbol field comes before the form's controls: first in
    // the tab order, so the caret starts there and Tab goes on to the shares.
    symbolEdit.SetWindowPos(pf::HWND_TOP, 0, 0, 0, 0, pf::SWP_NOMOVE | pf::SWP_NOSIZE | pf::SWP_NOACTIVATE);
    RegisterInKindOrClose(twin_.kind);
    symbolEdit.SetWindowText("");
    dropTarget_.Register(this);
    // The handle is kept before the worker starts, because PostUi posts to hwnd_ and may be needed
    // as soon as messages are handled.
    hwnd_ = GetSafeHwnd();
    StartWorker();
    return 0;
}

// Loads the document into the window in an order that matters: lists and layout, then order
// defaults, quote reset and routes, then the stored symbol and link group. Only after that are the
// controls cached and initialised_ set, which opens OnSize and the cached lookup in Control.
// Without a document it stops early and the box stays uninitialised.
void CEuroBox::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CEuroBoxDoc* doc = GetEuroDoc();
    if (doc == nullptr) return;

    alwaysOnTop_ = doc->alwaysOnTop;
    SetAlwaysOnTop(alwaysOnTop_, FloatingFrames());
    buyButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(0, 174, 0));
    sellButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 0, 0));
    shortButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 172, 132));

    // Empties the combo before adding; an id the form does not have is passed over.
    auto fill = [this](int id, const std::vector<std::string>& items) {
        if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(id))) {
            combo->ResetContent();
            for (const std::string& s : items) combo->AddString(s);
        }
    };
    fill(IDC_EB_TYPE, twin_.typeItems);
    fill(IDC_EB_QUALIFIER, {"AON", "ANY"});
    fill(IDC_EB_TIF, twin_.tifItems);
    fill(IDC_EB_UNUSED_COMBO, {"CASH", "MGN"});
    if (twin_.hasCountryCombo) fill(IDC_EB_COUNTRY, {"FR", "NL", "BE"});

    const pf::RECT rc = GetClientRect();
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    SetupBookLists(cx);
    listFont_ = pf::Font(doc->listFont);
    bidList.SetFont(listFont_, true);
    askList.SetFont(listFont_, true);
    RecalcLayout(cx, cy);

    // The window's name and file.
    captionBase_ = NameWindowDocument(*doc, twin_.kindName, twin_.extension);
    WriteWindowDocument(*doc);

    {
        pf::CsGuard g(boxLock_);
        // Copied under boxLock_, which guards order, and before ResetQuote below, which works out
        // the share count from useDefaultQuantity and defaultQuantity.
        order.useDefaultQuantity = doc->useDefaultQuantity;
        order.quantityFromPosition = doc->quantityFromPosition;
        order.defaultQuantity = doc->defaultQuantity;
        order.shareStep = doc->shareStep;
        order.shortPriceOffset = doc->shortPriceOffset;
        order.shortPriceAdjustment = doc->shortPriceAdjustment;
    }
    ApplyDefaults();
    ResetQuote();
    FillRouteCombo();

    // A stored symbol goes into frames: one that could not stand in a frame, or one of another
    // market, is dropped.
    std::string stored = doc->symbol;
    if (!stored.empty() && (!IsSubscribableSymbol(stored) || !AcceptsKey(stored))) stored.clear();
    {
        std::lock_guard<std::mutex> g(symbolLock_);
        symbol_ = stored;
    }
    // A non-empty key here makes the next SetSymbol leave the stored symbol first; an empty one
    // tells it there is nothing to leave.
    acceptedKey_ = stored;
    ShowSymbolInEdit(stored);
    if (twin_.hasCountryCombo) SetControlText(IDC_EB_COUNTRY, doc->country);

    int32_t linkId = doc->linkId;
    JoinLinkGroup(this, twin_.kindName, &linkId, stored.c_str());
    doc->linkId = linkId;

    CacheControls();
    // The release store pairs with the acquire load in Control: a thread that sees true also sees
    // the filled controls_ map.
    initialised_.store(true, std::memory_order_release);
    if (stored.size() > kMarketChars) SubscribeSymbol(stored);
    // Messages that came before the window was ready wait in the ring; wake the worker.
    ring_->Interrupt();
}

// Only the box without a country combo binds these fields; the other stops after the base call.
// Each range or length check comes straight after the transfer of its own field, the order the DDX
// and DDV convention asks for.
void CEuroBox::DoDataExchange(pf::DataExchange* dx) {
    CFormViewUpdateWnd::DoDataExchange(dx);
    if (twin_.hasCountryCombo) return;
    pf::DDX_Text(dx, IDC_EB_PRICE, xetraPrice_);
    pf::DDV_MinMaxDouble(dx, xetraPrice_, -99999999.0, 99999999.0);
    pf::DDX_Text(dx, IDC_EB_SHARES, xetraQuantity_);
    pf::DDV_MinMaxInt(dx, xetraQuantity_, 0, 2147483647);
    pf::DDX_Text(dx, IDC_EB_MESSAGE, xetraMessage_);
    pf::DDX_Text(dx, IDC_EB_DISPLAY, xetraDisplay_);
    pf::DDV_MaxChars(dx, xetraDisplay_, 4);
    pf::DDX_Text(dx, IDC_EB_MINUTES, xetraMinutes_);
    pf::DDV_MinMaxInt(dx, xetraMinutes_, 0, 2147483647);
}

// Stops the worker first, so that it takes no messages while the subscription, the ring and the
// waiting actions are cleared. Removing the subscription before the ring is reset keeps later feed
// messages for the symbol from filling it again.
void CEuroBox::OnDestroy() {
    StopWorker();
    const std::string old = CurrentSymbol();
    if (!old.empty()) g_MainSubscriptions.Remove(old, this, kSubscriptionMask);
    ring_->Reset();
    {
        std::lock_guard<std::mutex> g(uiLock_);
        uiActions_.clear();
    }
    LeaveLinkGroup(this);
    dropTarget_.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- book lists and layout

void CEuroBox::SetupBookLists(int width) {
    CEuroBoxDoc* doc = GetEuroDoc();
    if (doc == nullptr || bidList.GetSafeHwnd() == pf::HWND{} || askList.GetSafeHwnd() == pf::HWND{}) return;
    bidList.SetupColumns(true, doc->bidColumnWidths, width);
    askList.SetupColumns(false, doc->askColumnWidths, width);
    const int columns = CBookLevelListCtrl::kColumns;
    std::vector<int> bidOrder(doc->bidColumnOrder.begin(), doc->bidColumnOrder.begin() + columns);
    std::vector<int> askOrder(doc->askColumnOrder.begin(), doc->askColumnOrder.begin() + columns);
    // A stored order is used only when it is an order of these columns.
    auto isOrder = [](std::vector<int> v) {
        // Sorted, a proper order of nine columns reads 0 to 8. A stored 0, 2, 1, 3 and so on
        // passes; with 1 stored twice and 2 absent, position 2 holds 1 and the order is refused.
        // An array of zeros fails at position 1. A refused order is not applied, so the list stays
        // as SetupColumns left it.
        std::sort(v.begin(), v.end());
        for (int i = 0; i < CBookLevelListCtrl::kColumns; ++i)
            if (v[static_cast<size_t>(i)] != i) return false;
        return true;
    };
    if (isOrder(bidOrder)) bidList.SetColumnOrderArray(bidOrder);
    if (isOrder(askOrder)) askList.SetColumnOrderArray(askOrder);
    for (int i = 0; i < CBookLevelListCtrl::kLevels; ++i) {
        bidList.SetLevelColor(i, doc->GetLevelColor(i));
        askList.SetLevelColor(i, doc->GetLevelColor(i));
    }
    bidList.ClearLevels();
    askList.ClearLevels();
}

// Places the controls from top to bottom, with y as the running top edge. The document can hide
// the quote, order and book parts, and what lies below a hidden part moves up. With all shown, y
// goes from 55 to 95 and the lists start at 135; with quote and order hidden, y stays 30 and they
// start at 70. Without a document nothing is hidden.
void CEuroBox::RecalcLayout(int cx, int cy) {
    CEuroBoxDoc* doc = GetEuroDoc();
    const bool quoteHidden = doc != nullptr && doc->quotePaneHidden != 0;
    const bool orderHidden = doc != nullptr && doc->orderPaneHidden != 0;
    const bool bookHidden = doc != nullptr && doc->bookHidden != 0;
    auto place = [this](int id, int x, int y, int w, int h) {
        if (pf::Wnd* c = GetDlgItem(id)) c->MoveWindow(x, y, w, h, false);
    };
    auto show = [this](int id, bool on) {
        if (pf::Wnd* c = GetDlgItem(id)) c->ShowWindow(on ? pf::SW_SHOW : pf::SW_HIDE);
    };
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(5, 4, 75, 21, false);

    static constexpr int kRow1[] = {IDC_EB_HIGH_LABEL, IDC_EB_HIGH, IDC_EB_LOW_LABEL, IDC_EB_LOW,
                                    IDC_EB_CLOSE_LABEL, IDC_EB_CLOSE, IDC_EB_OPEN_LABEL, IDC_EB_OPEN};
    static constexpr int kRow2[] = {IDC_EB_LAST_LABEL, IDC_EB_LAST, IDC_EB_CHANGE, IDC_EB_CHANGE_PERCENT,
                                    IDC_EB_SIZE_LABEL, IDC_EB_SIZE, IDC_EB_EXCHANGE_LABEL, IDC_EB_EXCHANGE,
                                    IDC_EB_VOLUME_LABEL, IDC_EB_VOLUME, IDC_EB_VWAP_LABEL, IDC_EB_VWAP};
    int y = 30;
    if (!quoteHidden) {
        // A label is never narrower than its text (a share of a narrow box wraps "出来高:"); the
        // value after it gives up the difference.
        const int d = (cx - 90) / 20, e = 4 * (cx - 90) / 20;
        // Four pairs of label and value share the width right of the symbol field. For cx 490, d
        // is 20 and e is 80, so the pairs take 400 from x 90 and end at the edge.
        std::vector<TextRowItem> row1;
        for (size_t i = 0; i < std::size(kRow1); ++i) {
            row1.push_back({GetDlgItem(kRow1[i]), i % 2 == 0 ? d : e, i % 2 == 0, 0});
            show(kRow1[i], true);
        }
        PlaceTextRow(row1, 90, 4, 21, cx);
        const int h = (cx - 24) / 20, l = 2 * (cx - 24) / 20, o = 3 * (cx - 24) / 20;
        const int widths[] = {h, l, l, l, h, o, h, l, h, o, h, o};
        static constexpr bool kLabels[] = {true, false, false, false, true, false, true, false, true, false, true, false};
        std::vector<TextRowItem> row2;
        for (size_t i = 0; i < std::size(kRow2); ++i) {
            row2.push_back({GetDlgItem(kRow2[i]), widths[i], kLabels[i], 0});
            show(kRow2[i], true);
        }
        PlaceTextRow(row2, 0, 30, 20, cx);
        y = 55;
    } else {
        for (int id : kRow1) show(id, false);
        for (int id : kRow2) show(id, false);
    }

    static constexpr int kOrderIds[] = {IDC_EB_SHARES, IDC_EB_SHARES_UP, IDC_EB_SHARES_DOWN, IDC_EB_PRICE,
                                        IDC_EB_PRICE_UP, IDC_EB_PRICE_DOWN, IDC_EB_TYPE, IDC_EB_QUALIFIER,
                                        IDC_EB_ROUTE, IDC_EB_DISPLAY, IDC_EB_BUY, IDC_EB_SELL, IDC_EB_SHORT,
                                        IDC_EB_STOP, IDC_EB_CANCEL, IDC_EB_RESERVE, IDC_EB_TIF, IDC_EB_MINUTES};
    if (!orderHidden) {
        // Six fields of width f and two spin columns 20 wide. For cx 720, f is 100: shares at 0,
        // price at 120, type at 240, then 340, 440 and 540. Each spin column is split into two
        // buttons of half the row's height.
        const int b = y, f = (cx - 20) / 7;
        place(IDC_EB_SHARES, 0, b, f, 20);
        place(IDC_EB_SHARES_UP, f, b, 20, 10);
        place(IDC_EB_SHARES_DOWN, f, b + 10, 20, 10);
        place(IDC_EB_PRICE, f + 20, b, f, 20);
        place(IDC_EB_PRICE_UP, 2 * f + 20, b, 20, 10);
        place(IDC_EB_PRICE_DOWN, 2 * f + 20, b + 10, 20, 10);
        place(IDC_EB_TYPE, 2 * f + 40, b, f, 20);
        place(IDC_EB_QUALIFIER, 3 * f + 40, b, f, 20);
        place(IDC_EB_ROUTE, 4 * f + 40, b, f, 20);
        place(IDC_EB_DISPLAY, 5 * f + 40, b, f, 20);
        // Each button takes a ninth of the width and the two fields share the rest. For cx 301, l
        // is 33, the buttons end at 198, m is 51 and the last field gets 52, so it takes up the
        // rounding loss and the row ends at cx.
        const int l = (cx - 1) / 9;
        static constexpr int kButtons[] = {IDC_EB_BUY, IDC_EB_SELL, IDC_EB_SHORT, IDC_EB_STOP, IDC_EB_CANCEL,
                                           IDC_EB_RESERVE};
        for (int i = 0; i < 6; ++i) place(kButtons[i], i * l, b + 20, l, 20);
        const int m = (cx - 6 * l) / 2;
        place(IDC_EB_TIF, 6 * l, b + 20, m, 20);
        place(IDC_EB_MINUTES, 6 * l + m, b + 20, cx - 6 * l - m, 20);
        for (int id : kOrderIds) show(id, true);
        y += 40;
    } else {
        for (int id : kOrderIds) show(id, false);
    }

    place(IDC_EB_MESSAGE, 1, y, cx - 2, 20);
    place(IDC_EB_BEST_BID, 1, y + 20, (cx - 2) / 2 - 1, 20);
    place(IDC_EB_BEST_ASK, (cx - 2) / 2, y + 20, cx - 2 - (cx - 2) / 2 - 1, 20);
    const int top = y + 40;
    if (!bookHidden) {
        // The ask list gets cx - cx / 2, so an odd width of 401 splits into 200 and 201 with no
        // gap. The max keeps the height from going negative when the window is shorter than the
        // rows above.
        place(IDC_EB_BID_BOOK, 0, top, cx / 2, std::max(0, cy - top));
        place(IDC_EB_ASK_BOOK, cx / 2, top, cx - cx / 2, std::max(0, cy - top));
    }
    show(IDC_EB_BID_BOOK, !bookHidden);
    show(IDC_EB_ASK_BOOK, !bookHidden);
    Invalidate();
}

void CEuroBox::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that come before OnInitialUpdate has finished are dropped; it does the first layout
    // itself.
    if (!initialised_.load()) return;
    RecalcLayout(cx, cy);
}

// The tick, change and message colours are atomics, read here at each paint of their control. The
// brushes are members because the caller uses the returned pointer after this method has ended; a
// local brush would be gone by then.
const pf::Brush* CEuroBox::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    switch (static_cast<int>(wnd->GetDlgCtrlID())) {
        case IDC_EB_CHANGE:
        case IDC_EB_CHANGE_PERCENT:
            dc->SetTextColor(changeColor_.load());
            dc->SetBkMode(pf::TRANSPARENT);
            return &faceBrush_;
        case IDC_EB_BEST_BID:
            bidTickBrush_ = pf::Brush(bidTickColor_.load());
            dc->SetTextColor(pf::RGB(0, 0, 0));
            dc->SetBkColor(bidTickColor_.load());
            return &bidTickBrush_;
        case IDC_EB_MESSAGE:
            dc->SetTextColor(messageColor_.load());
            dc->SetBkColor(pf::RGB(255, 255, 255));
            return &whiteBrush_;
        default: return def;
    }
}

// ---------------------------------------------------------------- texts

void CEuroBox::CacheControls() {
    // emplace keeps the first child found for an id. The map must not change once initialised_ is
    // set, since Control reads it without a lock.
    for (pf::Wnd* c = GetWindow(pf::GW_CHILD); c != nullptr; c = c->GetWindow(pf::GW_HWNDNEXT))
        controls_.emplace(static_cast<int>(c->GetDlgCtrlID()), c);
}

// Two ways to find a control: the map once initialised_ is seen as true, the window's own lookup
// before that. A control created after CacheControls would not be found by the first way, and null
// means there is none.
pf::Wnd* CEuroBox::Control(int id) const {
    if (initialised_.load(std::memory_order_acquire)) {
        const auto it = controls_.find(id);
        return it != controls_.end() ? it->second : nullptr;
    }
    return GetDlgItem(static_cast<pf::UINT>(id));
}

std::string CEuroBox::ControlText(int id) const {
    if (id == IDC_EB_SYMBOL) return symbolEdit.GetWindowText();
    const pf::Wnd* c = Control(id);
    return c != nullptr ? c->GetWindowText() : std::string();
}

void CEuroBox::SetControlText(int id, std::string_view text) {
    if (pf::Wnd* c = Control(id)) c->SetWindowText(text);
}

void CEuroBox::SetMessageText(std::string_view text) { SetControlText(IDC_EB_MESSAGE, text); }

void CEuroBox::SetMessageColor(pf::COLORREF color) {
    messageColor_ = color;
    if (pf::Wnd* c = Control(IDC_EB_MESSAGE)) c->Invalidate();
}

void CEuroBox::SetCaptionText(const std::string& text) {
    // Stored first, because OnUpdateTitle, run by the message, reads windowText_. Before there is
    // a window the document's title is set directly.
    windowText_ = text;
    if (GetSafeHwnd() != pf::HWND{})
        SendMessage(WM_UPDATE_TITLE, 0, 0);
    else if (pf::Document* doc = GetDocument())
        doc->SetTitle(text);
}

pf::LRESULT CEuroBox::OnUpdateTitle(pf::WPARAM, pf::LPARAM) {
    // The last window text, position included; the bare name only before there is one.
    if (pf::Document* doc = GetDocument()) doc->SetTitle(windowText_.empty() ? captionBase_ : windowText_);
    return 0;
}

// ---------------------------------------------------------------- user-interface actions

void CEuroBox::PostUi(UiAction action) {
    {
        std::lock_guard<std::mutex> g(uiLock_);
        uiActions_.push_back(std::move(action));
    }
    // Only the call that turns the flag from false to true posts a message, so ten actions queued
    // before the window answers cost one message. The action is in the queue before the flag is
    // tried, so the handler of that message finds it.
    if (!uiPostOutstanding_.exchange(true)) pf::PostMessage(hwnd_, WM_EUROBOX_UI, 0, 0);
}

void CEuroBox::PostMessageBox(std::string text, pf::UINT flags) {
    PostUi(UiAction{UiAction::MessageBox, std::move(text), flags});
}

pf::LRESULT CEuroBox::OnEuroBoxUi(pf::WPARAM, pf::LPARAM) {
    ApplyUiActions();
    return 0;
}

int CEuroBox::ApplyUiActions() {
    // Cleared before the queue is read. An action pushed while the loop runs then posts a new
    // message, which at worst finds the queue empty; clearing the flag afterwards could leave an
    // action queued with no message to fetch it.
    uiPostOutstanding_ = false;
    int n = 0;
    for (;;) {
        UiAction a;
        {
            // The lock covers only the removal. The action runs without it, so a message box that
            // stays open, or an action that posts another, does not block PostUi.
            std::lock_guard<std::mutex> g(uiLock_);
            if (uiActions_.empty()) break;
            a = std::move(uiActions_.front());
            uiActions_.pop_front();
        }
        ++n;
        switch (a.kind) {
            case UiAction::MessageBox:
                pf::MessageBox(this, a.text, pf::LoadString(pf::AFX_IDS_APP_TITLE), a.flags);
                break;
            case UiAction::FillRoutes: FillRouteCombo(); break;
            case UiAction::SyncRedraw:
                // The wanted state when this runs, so a late action never turns repaint off again.
                if (redrawOff_.load()) {
                    SetRedraw(false);
                } else if (!IsRedrawEnabled()) {
                    SetRedraw(true);
                    Invalidate();
                }
                break;
            case UiAction::PositionText: UpdatePositionText(a.text); break;
            case UiAction::ShortButton:
                if (pf::Wnd* c = GetDlgItem(IDC_EB_SHORT)) c->EnableWindow(a.flags != 0);
                break;
        }
    }
    return n;
}

// ---------------------------------------------------------------- routes and buttons

void CEuroBox::EnableOrderButtons() {
    bool shortable = true;
    {
        pf::CsGuard g(boxLock_);
        shortable = quote.shortSaleIndicator != 'T' && quote.shortSaleIndicator != 't';
    }
    // The route list is refilled right after the full Level I: a symbol that may not be sold
    // short keeps its short button greyed.
    for (int id : kOrderButtonIds)
        if (pf::Wnd* c = GetDlgItem(id)) c->EnableWindow(id != IDC_EB_SHORT || shortable);
}

void CEuroBox::DisableOrderButtons() {
    for (int id : kOrderButtonIds)
        if (pf::Wnd* c = GetDlgItem(id)) c->EnableWindow(false);
}

// Rebuilds the list, then settles the route: the current one if it is still listed, else the first
// entry, else none. order.route and the combo end up in agreement, and the order buttons follow
// whether a route remains. As the twin has one route, the list holds one entry or is empty.
void CEuroBox::FillRouteCombo() {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_EB_ROUTE));
    if (combo == nullptr) return;
    combo->ResetContent();
    if (IsRouteAvailable(twin_.route)) combo->AddString(twin_.route);
    // Carried out of the locked block because EnableOrderButtons takes boxLock_ itself.
    bool haveRoute = false;
    {
        pf::CsGuard g(boxLock_);
        int index = order.route[0] != '\0' ? combo->FindStringExact(-1, order.route) : -1;
        if (index < 0 && combo->GetCount() > 0) {
            index = 0;
            CopyToField(order.route, combo->GetLBText(0));
        }
        if (index >= 0) {
            combo->SetCurSel(index);
        } else {
            order.route[0] = '\0';
            combo->SetWindowText("");
        }
        haveRoute = order.route[0] != '\0';
    }
    if (haveRoute)
        EnableOrderButtons();
    else
        DisableOrderButtons();
}

// ---------------------------------------------------------------- symbol

bool CEuroBox::AcceptsKey(std::string_view key) const {
    // A bare prefix is refused, so FR alone fails while FRX passes for the box whose markets
    // include FR. The comparison is exact and minds letter case.
    if (key.size() <= kMarketChars) return false;
    const std::string_view market = key.substr(0, kMarketChars);
    return std::any_of(twin_.markets.begin(), twin_.markets.end(), [&](const std::string& m) { return m == market; });
}

std::string CEuroBox::CurrentSymbol() const {
    std::lock_guard<std::mutex> g(symbolLock_);
    return symbol_;
}

// An empty symbol_ matches nothing, so between LeaveSymbol and SubscribeSymbol no key counts as
// current, not even an empty one.
bool CEuroBox::IsCurrentSymbol(std::string_view key) const {
    std::lock_guard<std::mutex> g(symbolLock_);
    return !symbol_.empty() && symbol_ == key;
}

void CEuroBox::ShowSymbolInEdit(const std::string& key) {
    if (symbolEdit.GetSafeHwnd() == pf::HWND{}) return;
    symbolEdit.ShowAllSelected(DisplaySymbol(key));
}

// Lets go of the current symbol: unsubscribes, empties the ring, then clears symbol_. The
// subscription goes first so that no more messages for this box are queued behind the reset.
void CEuroBox::LeaveSymbol() {
    const std::string old = CurrentSymbol();
    if (!old.empty()) g_MainSubscriptions.Remove(old, this, kSubscriptionMask);
    ring_->Reset();
    // A message of the old symbol the worker took before the reset must not land after the
    // reset of the quote and the snapshot state: from here on it is no longer the box's.
    pf::CsGuard g(boxLock_);
    // boxLock_ is taken before symbolLock_; other code that needs both has to keep that order, or
    // two threads could wait for each other.
    std::lock_guard<std::mutex> s(symbolLock_);
    symbol_.clear();
}

// Answers 0 and changes nothing for a refused key, 1 once the new symbol is subscribed. The old
// symbol is left before the new one is subscribed, so messages of the two do not mix in the ring.
// The link group hears of the change now or, where broadcastWithLevel1 is set, broadcastPending_
// records that the broadcast is still owed.
int32_t CEuroBox::SetSymbol(const char* symbolKey, int32_t /*instrumentType*/) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // Another market's key, or one that could not stand in a frame, is refused.
    if (!AcceptsKey(key) || !IsSubscribableSymbol(key)) return 0;
    if (!acceptedKey_.empty()) LeaveSymbol();
    acceptedKey_ = key;
    UpdateLinkSymbol(this, key.c_str());
    if (twin_.broadcastWithLevel1)
        broadcastPending_ = true;
    else
        BroadcastLinkSymbol(this, key.c_str(), 0);
    SubscribeSymbol(key);
    return 1;
}

// Takes a symbol from the link group. It updates the group's entry for this box but does not
// broadcast, so the symbol is not sent round again from here. A symbol the box already has is
// ignored, which also stops an echo.
void CEuroBox::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (instrumentType != 0 || key == CurrentSymbol() || !AcceptsKey(key) || !IsSubscribableSymbol(key)) return;
    LeaveSymbol();
    acceptedKey_.clear();
    SubscribeSymbol(key);
    ShowSymbolInEdit(key);
    acceptedKey_ = key;
    UpdateLinkSymbol(this, key.c_str());
}

// The order matters: the quote is cleared, then symbol_ is set, and only then are the subscription
// and the two requests made, so that the first replies already find their symbol current. The
// document is told last, with the first two characters as the country: FRX gives FR.
void CEuroBox::SubscribeSymbol(const std::string& key) {
    if (key.empty()) return;
    ResetQuote();
    {
        std::lock_guard<std::mutex> g(symbolLock_);
        symbol_ = key;
    }
    g_MainSubscriptions.Add(key, this, kSubscriptionMask);
    RequestData("1", key);
    RequestData("6", key);
    if (CEuroBoxDoc* doc = GetEuroDoc()) {
        doc->SetSymbol(key);
        doc->SetCountry(key.substr(0, kMarketChars));
    }
    if (twin_.hasCountryCombo) SetControlText(IDC_EB_COUNTRY, key.substr(0, kMarketChars));
}

// Puts the box in the state of a symbol with no data yet: a snapshot is expected, its first row
// has not come, and the price is still to be filled in. With a default quantity of 200 switched on
// the shares start at 200, otherwise at 1.
void CEuroBox::ResetQuote() {
    {
        pf::CsGuard g(boxLock_);
        order.priceToFill = true;
        order.downTick = true;
        order.shares = order.useDefaultQuantity != 0 ? order.defaultQuantity : 1;
        quote.Reset();
        snapshotExpected_ = true;
        firstSnapshotRow_ = true;
        fullQuoteLoaded_ = false;
    }
    // A symbol change in the middle of a snapshot must not leave the box without repaint.
    redrawOff_ = false;
    if (!IsRedrawEnabled()) {
        SetRedraw(true);
        Invalidate();
    }
    for (int id : kLevel1TextIds) SetControlText(id, "");
    // Sixteen characters hold any 32-bit number with its sign. The text is made under boxLock_,
    // but the control is set after it, since setting an edit can bring in OnSharesChange.
    char shares[16];
    {
        pf::CsGuard g(boxLock_);
        std::snprintf(shares, sizeof shares, "%d", order.shares);
    }
    SetControlText(IDC_EB_SHARES, shares);
}

// ---------------------------------------------------------------- document commands

void CEuroBox::OnFont() {
    CEuroBoxDoc* doc = GetEuroDoc();
    if (doc == nullptr) return;
    pf::FontDialog dlg(nullptr, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParent());
    if (dlg.DoModal() != pf::IDOK) return;
    doc->SetListFont(dlg.GetLogFont());
    listFont_ = pf::Font(doc->listFont);
    bidList.SetFont(listFont_, true);
    askList.SetFont(listFont_, true);
    Invalidate();
}

void CEuroBox::OnColours() {
    CEuroBoxDoc* doc = GetEuroDoc();
    if (doc == nullptr) return;
    CBookColorDlg dlg(this);
    // The dialog edits its own copy of the colours; only OK carries them to the document, which
    // stores them, and to both lists, which paint them.
    for (int i = 0; i < CBookColorDlg::kLevels; ++i) dlg.m_Colors[static_cast<size_t>(i)] = doc->GetLevelColor(i);
    if (dlg.DoModal() != pf::IDOK) return;
    for (int i = 0; i < CBookColorDlg::kLevels; ++i) {
        const pf::COLORREF c = dlg.m_Colors[static_cast<size_t>(i)];
        doc->SetLevelColor(i, c);
        bidList.SetLevelColor(i, c);
        askList.SetLevelColor(i, c);
    }
    Invalidate();
    UpdateWindow();
}

void CEuroBox::OnAlwaysOnTop() {
    alwaysOnTop_ = ToggleAlwaysOnTop(FloatingFrames());
    if (CEuroBoxDoc* doc = GetEuroDoc()) doc->alwaysOnTop = alwaysOnTop_;
}

void CEuroBox::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(alwaysOnTop_ != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void CEuroBox::OnSaveAs() {
    if (CEuroBoxDoc* doc = GetEuroDoc()) doc->DoSave({}, true);
}

bool CEuroBox::PrepareContextMenu(pf::Menu& popup) const {
    PrepareAlwaysOnTopItem(popup, twin_.cmdAlwaysOnTop, FloatingFrames());
    return true;
}

void CEuroBox::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(twin_.contextMenu)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // With TPM_RETURNCMD the menu answers the chosen id instead of sending it, and 0 when it is
    // dismissed. Sending it as WM_COMMAND runs it through the message map like any other command.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// Posted by a list when a column is being resized. The message names the column but not the list,
// so the widths of both lists are read again.
pf::LRESULT CEuroBox::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    if (CEuroBoxDoc* doc = GetEuroDoc()) {
        // Column 0 keeps its archived width.
        for (int i = 1; i < EuroBoxDocData::kColumns; ++i) {
            doc->bidColumnWidths[static_cast<size_t>(i)] = bidList.GetColumnWidth(i);
            doc->askColumnWidths[static_cast<size_t>(i)] = askList.GetColumnWidth(i);
        }
    }
    return 1;
}

pf::LRESULT CEuroBox::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (CEuroBoxDoc* doc = GetEuroDoc()) {
        auto take = [](const CBookLevelListCtrl& list, std::array<int32_t, EuroBoxDocData::kOrderEntries>& out) {
            const std::vector<int> order = list.GetColumnOrderArray();
            // The document's array and the list can differ in length; the shorter one sets how
            // much is copied, and entries past it keep their old values.
            const size_t n = std::min(order.size(), out.size());
            for (size_t i = 0; i < n; ++i) out[i] = order[i];
        };
        take(bidList, doc->bidColumnOrder);
        take(askList, doc->askColumnOrder);
    }
    return 1;
}

// ---------------------------------------------------------------- price pick and drag

void CEuroBox::PickPrice(CBookLevelListCtrl& list) {
    const int row = list.GetNextItem(-1, pf::LVNI_SELECTED);
    if (row < 0 || row >= CBookLevelListCtrl::kLevels) return;
    const std::string text = list.GetItemText(row, 2);
    {
        pf::CsGuard g(boxLock_);
        // atof gives 0 for an empty cell, so a click on a level without a price sets the price to
        // 0.
        order.price = std::atof(text.c_str());
    }
    SetControlText(IDC_EB_PRICE, text);
    symbolEdit.SetFocus();
}

void CEuroBox::OnBidListClick(pf::NMHDR*, pf::LRESULT* result) {
    PickPrice(bidList);
    if (result != nullptr) *result = 0;
}

void CEuroBox::OnAskListClick(pf::NMHDR*, pf::LRESULT* result) {
    PickPrice(askList);
    if (result != nullptr) *result = 0;
}

void CEuroBox::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    // The payload names the box by its handle and link id, never by a pointer.
    StartSymbolDrag(this, CurrentSymbol().c_str(), twin_.kindName, 0);
    // The 16-bit casts keep a negative x from spilling into the y half when the two are packed: x
    // 5 and y 2 give 0x00020005, x -1 fills only the low half. The message gives the view a
    // button-up to match the press the base call handled.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

void CStockBoxXetraView::OnCloseAllWindows() {
    // Posted, so this handler has returned before the main window acts on the command.
    if (pf::Wnd* main = pf::AfxGetMainWnd()) main->PostMessage(pf::WM_COMMAND, ID_XE_CLOSE_ALL_WINDOWS, 0);
}
