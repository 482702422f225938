// The option-chain window: lifetime, controls and layout, the symbol, the chain requests, the
// routing of server messages, links and the settings commands. The order line is in
// OptionChainOrders.cpp, the underlying's quote header in OptionChainHeader.cpp.
#include "options/StockBoxOptionsView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/LocalLinkServer.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "options/OptionChainListCtrl.h"
#include "options/OptionOrderBoxDoc.h"
#include "options/StockBoxOptionsViewDoc.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "shell/controls/TextRow.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/ThreeDButton.h"
#include "shell/controls/OrderEdits.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

// Runs an option-chain window: an underlying's quote header and order line above a list of calls
// and a list of puts. A symbol arrives by entry (SetSymbol), by link (OnLinkSymbol) or from the
// document at start; the old one's subscriptions and rows are dropped before the new one is
// subscribed and its chain requested. Replies enter through OnServerMessage, which puts header,
// order and chain-row messages in a ring that DrainRing empties on the UI thread, and queues
// option quotes straight to the list holding that side. User choices are written to the document
// as they are made, and OnInitialUpdate restores them. Until it sets the ready flag, resizing and
// draining do nothing.
PF_BEGIN_MESSAGE_MAP(CStockBoxOptionsView, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(CStockBoxOptionsView::WM_STORE_LINK_ID, OnStoreLinkId)
    ON_MESSAGE(WM_LINK_SYMBOL, OnLinkSymbol)
    ON_BN_CLICKED(IDC_CHN_SHOW_PUTS, OnTogglePuts)
    ON_BN_CLICKED(IDC_CHN_SHOW_CALLS, OnToggleCalls)
    ON_CBN_CLOSEUP(IDC_CHN_MONTH, OnMonthClosed)
    ON_BN_CLICKED(IDC_CHN_COUNT_UP, OnCountUp)
    ON_BN_CLICKED(IDC_CHN_COUNT_DOWN, OnCountDown)
    ON_COMMAND(ID_CHN_FONT, OnFont)
    ON_COMMAND(ID_CHN_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
    ON_COMMAND_RANGE(242, 246, OnNothingId)
    ON_COMMAND(33057, OnNothing)
    ON_EN_KILLFOCUS(IDC_CHN_HIDDEN_EDIT, OnNothing)
    // ---- order line ----
    ON_BN_CLICKED(IDC_CHN_BUY, OnBuy)
    ON_BN_CLICKED(IDC_CHN_SELL, OnSell)
    ON_BN_CLICKED(IDC_CHN_CANCEL, OnCancelOrder)
    ON_BN_CLICKED(IDC_CHN_QUANTITY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_CHN_QUANTITY_DOWN, OnQuantityDown)
    ON_BN_CLICKED(IDC_CHN_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_CHN_PRICE_DOWN, OnPriceDown)
    ON_EN_CHANGE(IDC_CHN_QUANTITY, OnQuantityChanged)
    ON_EN_CHANGE(IDC_CHN_PRICE, OnPriceChanged)
    ON_CBN_SELCHANGE(IDC_CHN_TIF, OnTifChanged)
    ON_CBN_SELCHANGE(IDC_CHN_QUALIFIER, OnQualifierChanged)
    ON_CBN_SELCHANGE(IDC_CHN_ORDER_TYPE, OnOrderTypeChanged)
    ON_CBN_SELCHANGE(IDC_CHN_OPEN_CLOSE, OnOpenCloseChanged)
    ON_CBN_SELCHANGE(IDC_CHN_EXCHANGE_COMBO, OnExchangeChanged)
    ON_COMMAND(249, OnCancelLastOrder)
    ON_COMMAND(481, OnQuickShareChange)
    ON_COMMAND(ID_CHN_DEFAULT_SETTINGS, OnDefaultSettings)
    // ---- end order line ----
PF_END_MESSAGE_MAP()

namespace {

// The position in this table is what the document stores as monthSelection and what ChainMonthCode
// takes, so the order here and the code string there must change together.
constexpr const char* kMonthItems[] = {"SPOT", "NEAR", "ALL", "JAN", "FEB", "MAR", "APR", "MAY",
                                       "JUN",  "JUL",  "AUG", "SEP", "OCT", "NOV", "DEC"};
// Entry 0 is a placeholder: OnInitialUpdate heads column 0 with "Calls" or "Puts" according to the
// list. The other entries are used as they stand, and the index is also the index into the stored
// widths.
constexpr const char* kColumnHeads[] = {"Calls", "Strike", "Expiration", "Last", "Change", "%Change", "Vol",
                                        "Bid",   "Ask",    "Open",       "High", "Low",    "Open Interest"};
// Longer option symbols are dropped at the routing (a row's field holds no more).
constexpr size_t kMaxRoutedSymbol = 63;

// Read from the global at each call rather than kept, so the topmost and menu code follows the
// current setting.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Every control that takes the window's font.
constexpr pf::UINT kFontIds[] = {
    IDC_CHN_HIGH_LABEL, IDC_CHN_HIGH,     IDC_CHN_LOW_LABEL,     IDC_CHN_LOW,        IDC_CHN_CLOSE_LABEL,
    IDC_CHN_CLOSE,      IDC_CHN_OPEN_LABEL, IDC_CHN_OPEN,       IDC_CHN_T_LABEL,    IDC_CHN_T,
    IDC_CHN_LAST_LABEL, IDC_CHN_LAST,     IDC_CHN_CHANGE_LABEL,  IDC_CHN_CHANGE,     IDC_CHN_SIZES_LABEL,
    IDC_CHN_SIZES,      IDC_CHN_EXCHANGE_LABEL, IDC_CHN_EXCHANGE, IDC_CHN_VOLUME_LABEL, IDC_CHN_VOLUME,
    IDC_CHN_BID,        IDC_CHN_ASK,      IDC_CHN_STATUS,        IDC_CHN_QUANTITY,   IDC_CHN_QUANTITY_UP,
    IDC_CHN_QUANTITY_DOWN, IDC_CHN_PRICE, IDC_CHN_PRICE_UP,      IDC_CHN_PRICE_DOWN, IDC_CHN_TIF,
    IDC_CHN_QUALIFIER,  IDC_CHN_ORDER_TYPE, IDC_CHN_OPEN_CLOSE,  IDC_CHN_EXCHANGE_COMBO, IDC_CHN_SHOW_PUTS,
    IDC_CHN_SHOW_CALLS, IDC_CHN_MONTH,    IDC_CHN_COUNT,         IDC_CHN_COUNT_UP,   IDC_CHN_COUNT_DOWN,
    IDC_CHN_BUY,        IDC_CHN_SELL,     IDC_CHN_CANCEL,
};

}  // namespace

// ---------------------------------------------------------------- free helpers

ChainSide ChainSideOfSymbol(std::string_view optionSymbol) {
    // The side is read from the second-to-last character, the month letter of the classic option
    // symbol: A to L are calls, M and up are puts. "XYZAE" has 'A' there and is a call, "XYZME"
    // has 'M' and is a put. Fewer than two characters give None, which also keeps the index below
    // from wrapping.
    if (optionSymbol.size() < 2) return ChainSide::None;
    return optionSymbol[optionSymbol.size() - 2] < 'M' ? ChainSide::Calls : ChainSide::Puts;
}

// Maps a month combo index to the character the chain request carries: 0 to 2 (SPOT, NEAR, ALL)
// give D, E, F, 3 to 11 (JAN to SEP) give '1' to '9', and 12 to 14 (OCT to DEC) give A, B, C.
// Index 12 is therefore 'A'. An index outside the table gives the NUL character, not the digit
// '0', and BuildChainRequest takes that as a refusal.
char ChainMonthCode(int monthSelection) {
    static constexpr char kCodes[] = "DEF123456789ABC";
    if (monthSelection < 0 || monthSelection > 14) return 0;
    return kCodes[monthSelection];
}

// Returns an empty string when the month index is out of range or there is no underlying;
// SendChainRequest then sends nothing. For month 3, "USXYZ" and a count of 5 the text between the
// \x01 and \x03 bytes is "A,4,1,USXYZ,1.6,5,1".
std::string BuildChainRequest(int monthSelection, std::string_view underlying, int chainCount) {
    const char code = ChainMonthCode(monthSelection);
    if (code == 0 || underlying.empty()) return {};
    // The literal is split because a hex escape takes as many hex digits as follow it: in "\x01A"
    // the letter A would become part of the escape.
    std::string frame = "\x01" "A,4,";
    frame += code;
    frame += ',';
    frame += underlying;
    frame += ",1.6,";
    frame += std::to_string(chainCount);
    frame += ",1\x03";
    return frame;
}

// Replaces whatever follows the first dash, so a title can be renamed again and again without
// growing. "Chain - Old" has its dash at 6, keeps the first 5 characters and becomes "Chain --
// New"; passing that in again gives "Chain" once more. The character before the dash is dropped
// whatever it is, so a title needs a space there.
std::string ChainTitleWithCompany(std::string_view title, std::string_view company) {
    const size_t dash = title.find('-');
    // A dash at position 0 is handled apart, since 0 - 1 would wrap to the largest size_t and keep
    // the whole title.
    std::string kept(dash == std::string_view::npos ? title : title.substr(0, dash == 0 ? 0 : dash - 1));
    return kept + " -- " + std::string(company);
}

// ---------------------------------------------------------------- construction

CStockBoxOptionsView::CStockBoxOptionsView()
    : CFormViewUpdateWnd(IDD_OPTION_CHAIN),
      calls(std::make_unique<COptionChainListCtrl>()),
      puts(std::make_unique<COptionChainListCtrl>()),
      faceBrush(pf::GetSysColor(pf::COLOR_BTNFACE)),
      faceBrush2(pf::GetSysColor(pf::COLOR_BTNFACE)),
      whiteBrush(pf::RGB(255, 255, 255)),
      dropTarget(kOptionChainKindName),
      ring(std::make_shared<CMessageRing>(kRingSlots)) {
    // The two list objects exist from here on, but callsList and putsList are set only once
    // CreateFormControl has put them in the form. Code that uses those pointers therefore tests
    // them for null.
    res::RegisterOptionChainSharedStrings();
}

CStockBoxOptionsView::~CStockBoxOptionsView() = default;

// Gives null when no document is attached or when it is of another type, and callers have to allow
// for that.
CStockBoxOptionsViewDoc* CStockBoxOptionsView::GetChainDoc() const {
    return dynamic_cast<CStockBoxOptionsViewDoc*>(GetDocument());
}

// Lets four template controls be taken over by this view's own objects: the two lists and the
// coloured Buy and Sell buttons. The base class makes the plain control first, which supplies the
// id, place and style; the member then replaces it. Other controls are returned as the base made
// them.
std::unique_ptr<pf::Wnd> CStockBoxOptionsView::CreateFormControl(const pf::ControlTemplate& item,
                                                                 const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made) return made;
    pf::Wnd* member = nullptr;
    if (item.id == IDC_CHN_CALLS) member = calls.get();
    if (item.id == IDC_CHN_PUTS) member = puts.get();
    if (item.id == IDC_CHN_BUY) member = &m_BuyButton;
    if (item.id == IDC_CHN_SELL) member = &m_SellButton;
    if (member == nullptr) return made;
    // The member takes the template control's place.
    member->ReplaceWindow(made.get());
    // The pointers are published only after the replacement, so a non-null callsList or putsList
    // refers to a list that has its place in the form.
    if (item.id == IDC_CHN_CALLS) callsList = calls.get();
    if (item.id == IDC_CHN_PUTS) putsList = puts.get();
    // The view owns the member itself, so no control is handed to the caller to own; the plain one
    // is destroyed with the local pointer.
    return nullptr;
}

// The symbol entry is created here in code, not from the dialog template, which is why the layout,
// font and text methods treat it apart from the controls they find by id.
int CStockBoxOptionsView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    symbolEdit.Create(this, pf::RECT{5, 5, 80, 25}, IDC_CHN_SYMBOL,
                      pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_WANTRETURN |
                          pf::ES_AUTOHSCROLL);
    symbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::Options);
    dropTarget.Register(this);
    return 0;
}

// Brings the window from its document to a working state, and the order of the steps matters.
// Controls are filled before stored selections are applied, the count and month are in place
// before the chain request reads them, and the ready flag is set before the first subscription.
// Without a document it returns early and the window stays not ready, so it neither lays itself
// out again nor drains messages.
void CStockBoxOptionsView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;

    // 1. Always on top.
    alwaysOnTop = doc->alwaysOnTop;
    SetAlwaysOnTop(alwaysOnTop, FloatingFrames());

    // 2. Buttons, layout, the entry, the count.
    m_BuyButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(0, 174, 0));
    m_SellButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 0, 0));
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) {
        symbolEdit.ShowWindow(pf::SW_SHOW);
        symbolEdit.EnableWindow(true);
    }
    chainCount = 0;

    // 3. The lists' columns.
    for (COptionChainListCtrl* list : {callsList, putsList}) {
        if (list == nullptr) continue;
        list->SetExtendedStyle(list->GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP |
                               pf::LVS_EX_GRIDLINES);
        const auto& widths = list == callsList ? doc->callsColumnWidth : doc->putsColumnWidth;
        for (int c = 0; c < OptionChainDocData::kColumns; ++c) {
            const char* head = c == 0 ? (list == callsList ? "Calls" : "Puts") : kColumnHeads[c];
            list->InsertColumn(c, head, c == 0 ? pf::LVCFMT_LEFT : pf::LVCFMT_RIGHT, widths[static_cast<size_t>(c)]);
        }
        list->ReserveRows(COptionChainListCtrl::kRowCapacityStep);
    }

    // 4. Which lists show.
    putsShown = (doc->listsShown & 1) != 0;
    callsShown = (doc->listsShown & 2) != 0;
    if (auto* b = dynamic_cast<pf::Button*>(GetDlgItem(IDC_CHN_SHOW_PUTS))) b->SetCheck(putsShown ? 1 : 0);
    if (auto* b = dynamic_cast<pf::Button*>(GetDlgItem(IDC_CHN_SHOW_CALLS))) b->SetCheck(callsShown ? 1 : 0);
    const pf::RECT rc = GetClientRect();
    // Laid out by hand because OnSize ignores sizes until the ready flag is set further down.
    LayoutControls(rc.right - rc.left);
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->SetOwnerView(this);

    // 5. The order combos.
    auto fill = [this](pf::UINT id, std::initializer_list<const char*> items) {
        auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(id));
        if (combo == nullptr) return;
        combo->ResetContent();
        for (const char* t : items) combo->AddString(t);
        combo->SetCurSel(0);
    };
    fill(IDC_CHN_TIF, {"DAY", "IOC"});
    fill(IDC_CHN_QUALIFIER, {"ANY"});
    fill(IDC_CHN_ORDER_TYPE, {"LMT", "MKT"});
    fill(IDC_CHN_OPEN_CLOSE, {"OPEN", "CLOSE", "COVER"});
    fill(IDC_CHN_EXCHANGE_COMBO, {"CBOE", "AMEX", "PSE", "PHIL", "ISE"});
    fill(IDC_CHN_ACCOUNT_TYPE, {"CASH", "MGN"});
    // No month is selected here; that waits for the stored selection in step 9.
    if (auto* month = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CHN_MONTH))) {
        month->ResetContent();
        for (const char* t : kMonthItems) month->AddString(t);
    }
    SetControlText(IDC_CHN_PRICE, "0");
    SetControlText(IDC_CHN_QUANTITY, "0");

    // 6. The font.
    ApplyFont();

    // 7. The stored symbol (one that could not stand in a frame was refused with the file).
    symbol = doc->symbol;

    // 8. The stored order selections.
    auto select = [this](pf::UINT id, int index) {
        if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(id)))
            if (index >= 0 && index < combo->GetCount()) combo->SetCurSel(index);
    };
    select(IDC_CHN_TIF, doc->tifSelection);
    select(IDC_CHN_QUALIFIER, doc->qualifierSelection);
    select(IDC_CHN_ORDER_TYPE, doc->orderTypeSelection);
    select(IDC_CHN_OPEN_CLOSE, doc->openCloseSelection);
    select(IDC_CHN_EXCHANGE_COMBO, doc->exchangeSelection);
    // Under Win32 a selection set from code sends no CBN_SELCHANGE, so the handler is run for each
    // order combo to take up the restored choice.
    for (int id : {IDC_CHN_TIF, IDC_CHN_QUALIFIER, IDC_CHN_ORDER_TYPE, IDC_CHN_OPEN_CLOSE, IDC_CHN_EXCHANGE_COMBO})
        OnOrderComboChanged(id);

    // 9. The count, the order line, the month.
    chainCount = doc->chainCount;
    SetControlText(IDC_CHN_COUNT, std::to_string(chainCount));
    ResetOrderFields();
    select(IDC_CHN_MONTH, doc->monthSelection);

    // 10. Links.
    int32_t linkId = doc->linkId;
    JoinLinkGroup(this, kOptionChainKindName, &linkId, symbol.c_str());
    doc->linkId = linkId;

    // 11. The document file, written at once.
    NameWindowDocument(*doc, kOptionChainKindName, kOptionChainExtension);
    WriteWindowDocument(*doc);

    // 12. Column orders, empty lists, ready.
    if (callsList != nullptr)
        callsList->SetColumnOrderArray(OptionChainDocData::kColumns, doc->callsColumnOrder.data());
    if (putsList != nullptr) putsList->SetColumnOrderArray(OptionChainDocData::kColumns, doc->putsColumnOrder.data());
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->ClearRows();
    // From here OnSize lays out and DrainRing hands messages on. It has to precede the message
    // posted at the end, or that drain would again do nothing.
    ready = true;

    // 13. The stored symbol's quote and chain.
    if (!symbol.empty()) {
        // Repeats the subscribing part of LoadSymbol without clearing the display or touching the
        // document, since the symbol came from there. Both subscriptions go in before the chain
        // request is sent.
        symbolEdit.ShowAllSelected(DisplaySymbol(symbol));
        SubscribeUnderlying();
        g_OptionSubscriptions.Add(symbol, this, kMaskChain);
        SendChainRequest();
    }
    // Messages that came before the window was ready wait for it.
    pf::PostMessage(GetSafeHwnd(), WM_SERVER_DATA, 0, 0);
}

void CStockBoxOptionsView::OnDestroy() {
    // From now on the dispatcher's messages are dropped; the rows' quote subscriptions go
    // with the rows, before the window leaves its registry.
    closing.store(true);
    // Undoes the two subscriptions with the same symbol and masks they were added with; a new Add
    // elsewhere needs its counterpart both here and in LeaveSymbol.
    if (!symbol.empty()) {
        g_MainSubscriptions.Remove(symbol, this, kMaskUnderlying);
        g_OptionSubscriptions.Remove(symbol, this, kMaskChain);
    }
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->ClearRows();
    ring->Reset();
    LeaveLinkGroup(this);
    dropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout, font, colours

void CStockBoxOptionsView::LayoutControls(int w) {
    auto place = [this](pf::UINT id, int x, int y, int cx, int cy) {
        if (pf::Wnd* c = GetDlgItem(id)) c->MoveWindow(x, y, cx, cy, false);
    };
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(5, 5, 75, 20, false);
    // A label gets one eighteenth of the width and its value one ninth. At w = 900 that is 50 and
    // 100, so five pairs nominally take 750 pixels beside the symbol entry.
    const int lw = w / 18, vw = w / 9;
    const pf::UINT row1[][2] = {{IDC_CHN_HIGH_LABEL, IDC_CHN_HIGH},
                                {IDC_CHN_LOW_LABEL, IDC_CHN_LOW},
                                {IDC_CHN_CLOSE_LABEL, IDC_CHN_CLOSE},
                                {IDC_CHN_OPEN_LABEL, IDC_CHN_OPEN},
                                {IDC_CHN_T_LABEL, IDC_CHN_T}};
    const pf::UINT row2[][2] = {{IDC_CHN_LAST_LABEL, IDC_CHN_LAST},
                                {IDC_CHN_CHANGE_LABEL, IDC_CHN_CHANGE},
                                {IDC_CHN_SIZES_LABEL, IDC_CHN_SIZES},
                                {IDC_CHN_EXCHANGE_LABEL, IDC_CHN_EXCHANGE},
                                {IDC_CHN_VOLUME_LABEL, IDC_CHN_VOLUME}};
    // A label is never narrower than its text (a narrow chain's share wrapped "出来高:"); the
    // value after it gives up the difference.
    for (const auto* row : {&row1, &row2}) {
        std::vector<TextRowItem> items;
        for (const auto& pair : *row) {
            items.push_back({GetDlgItem(pair[0]), lw, true, 0});
            items.push_back({GetDlgItem(pair[1]), vw, false, 0});
        }
        PlaceTextRow(items, 90, row == &row1 ? 5 : 30, 20, w);
    }
    int y = 52;
    place(IDC_CHN_BID, 0, y, w / 2, 20);
    // The ask takes what is left, not a second w / 2, so an odd width leaves no gap: 901 splits
    // into 450 and 451.
    place(IDC_CHN_ASK, w / 2, y, w - w / 2, 20);
    y += 20;
    place(IDC_CHN_STATUS, 0, y, w, 20);
    y += 25;
    // Seven equal fields share the line with two 15-pixel columns of up and down buttons. At w =
    // 730 each field is 100, and 7 * 100 + 30 fills the width exactly. The floor of 0 keeps a very
    // narrow window from giving negative widths.
    const int oc = std::max(0, (w - 30) / 7);
    int x = 0;
    place(IDC_CHN_QUANTITY, x, y, oc, 20);
    place(IDC_CHN_QUANTITY_UP, x + oc, y, 15, 10);
    place(IDC_CHN_QUANTITY_DOWN, x + oc, y + 10, 15, 10);
    x += oc + 15;
    place(IDC_CHN_PRICE, x, y, oc, 20);
    place(IDC_CHN_PRICE_UP, x + oc, y, 15, 10);
    place(IDC_CHN_PRICE_DOWN, x + oc, y + 10, 15, 10);
    x += oc + 15;
    for (pf::UINT id : {IDC_CHN_TIF, IDC_CHN_QUALIFIER, IDC_CHN_ORDER_TYPE, IDC_CHN_OPEN_CLOSE, IDC_CHN_EXCHANGE_COMBO}) {
        // For a combo box the height includes the list that drops down, hence 120 here and 200 for
        // the longer month list.
        place(id, x, y, oc, 120);
        x += oc;
    }
    y += 25;
    // Seven cells again, with one pair of 15-pixel buttons and a left margin of 2. At w = 720 a
    // cell is 100 and the row ends at 2 + 700 + 15 = 717, within the 20 pixels set aside.
    const int cc = std::max(0, (w - 20) / 7);
    x = 2;
    place(IDC_CHN_SHOW_PUTS, x, y, cc, 20);
    x += cc;
    place(IDC_CHN_SHOW_CALLS, x, y, cc, 20);
    x += cc;
    place(IDC_CHN_MONTH, x, y, cc, 200);
    x += cc;
    place(IDC_CHN_COUNT, x, y, cc, 20);
    place(IDC_CHN_COUNT_UP, x + cc, y, 15, 10);
    place(IDC_CHN_COUNT_DOWN, x + cc, y + 10, 15, 10);
    x += cc + 15;
    place(IDC_CHN_BUY, x, y, cc, 20);
    x += cc;
    place(IDC_CHN_SELL, x, y, cc, 20);
    x += cc;
    place(IDC_CHN_CANCEL, x, y, cc, 20);
    // Kept as a member because the toggles call LayoutLists alone, without laying out the rows
    // above again.
    listTop = y + 20;
    LayoutLists();
}

// Shares the space below listTop: two lists get half each with the calls on top, a single list
// gets it all. A hidden list is not moved, since the toggle that shows it comes back through here
// and places it.
void CStockBoxOptionsView::LayoutLists() {
    const pf::RECT rc = GetClientRect();
    const int w = rc.right - rc.left;
    // Becomes 0 when the window is shorter than the control rows, so no list is given a negative
    // height.
    const int h = std::max(0, rc.bottom - listTop);
    auto show = [](COptionChainListCtrl* list, bool on) {
        if (list == nullptr) return;
        list->ShowWindow(on ? pf::SW_SHOW : pf::SW_HIDE);
        // A hidden list is disabled as well as hidden, and enabled again when shown.
        list->EnableWindow(on);
    };
    if (putsShown && callsShown) {
        if (callsList != nullptr) callsList->MoveWindow(0, listTop, w, h / 2, false);
        if (putsList != nullptr) putsList->MoveWindow(0, listTop + h / 2, w, h / 2, false);
        show(callsList, true);
        show(putsList, true);
    } else if (callsShown || putsShown) {
        COptionChainListCtrl* shown = callsShown ? callsList : putsList;
        if (shown != nullptr) shown->MoveWindow(0, listTop, w, h, false);
        show(shown, true);
        show(callsShown ? putsList : callsList, false);
    } else {
        show(callsList, false);
        show(putsList, false);
    }
    Invalidate();
}

void CStockBoxOptionsView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes can arrive while the form is still being built. OnInitialUpdate lays out once itself,
    // so nothing is lost by skipping them.
    if (!ready) return;
    LayoutControls(cx);
}

// Takes the font from the document, so OnFont stores its choice there before calling this. The
// symbol entry and the two lists are handled separately because they are not in kFontIds.
void CStockBoxOptionsView::ApplyFont() {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;
    font = pf::Font(doc->font);
    for (pf::UINT id : kFontIds)
        if (pf::Wnd* c = GetDlgItem(id)) c->SetFont(font, false);
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetFont(font, false);
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->SetFont(font, false);
    Invalidate();
}

// Gives the change, bid and status controls their current colour members. The base runs first, so
// its settings on the device context are overridden and not the other way round. The brushes are
// members because the returned pointer is used after this method has ended.
const pf::Brush* CStockBoxOptionsView::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    switch (wnd->GetDlgCtrlID()) {
        case IDC_CHN_CHANGE:
            dc->SetTextColor(changeColor);
            dc->SetBkMode(pf::TRANSPARENT);
            return &faceBrush;
        case IDC_CHN_BID:
            dc->SetTextColor(bidColor);
            dc->SetBkMode(pf::TRANSPARENT);
            return &faceBrush2;
        case IDC_CHN_STATUS:
            dc->SetTextColor(statusColor);
            dc->SetBkMode(pf::TRANSPARENT);
            return &whiteBrush;
        default: return def;
    }
}

bool CStockBoxOptionsView::PreTranslateMessage(pf::MSG* msg) {
    // The wheel does nothing anywhere in the window.
    if (msg == nullptr) return false;
    if (msg->message == pf::WM_MOUSEWHEEL) return true;
    // The hotkey table translates for this window, so "CANCEL LAST ORDER" and "QUICK SHARE
    // CHANGE" reach it whatever frame holds it.
    if (CHotkeyKeys::Translate(*this, *msg)) return true;
    // Reached only when no hotkey matched, so a hotkey wins over the form's own handling of the
    // same key.
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

void CStockBoxOptionsView::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
    if (activate && symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetFocus();
}

// ---------------------------------------------------------------- controls' texts

std::string CStockBoxOptionsView::ControlText(int id) const {
    // The entry is asked directly through its member. For the other ids a missing control reads as
    // an empty string, which callers cannot tell from an empty control.
    if (id == static_cast<int>(IDC_CHN_SYMBOL)) return symbolEdit.GetWindowText();
    const pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id));
    return c != nullptr ? c->GetWindowText() : std::string();
}

void CStockBoxOptionsView::SetControlText(int id, const std::string& text) {
    if (pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id))) c->SetWindowText(text);
}

bool CStockBoxOptionsView::IsControlEnabled(int id) const {
    const pf::Wnd* c = GetDlgItem(static_cast<pf::UINT>(id));
    // A control that does not exist counts as disabled.
    return c != nullptr && c->IsWindowEnabled();
}

void CStockBoxOptionsView::EnableOrderButtons(bool on) {
    for (pf::UINT id : {IDC_CHN_BUY, IDC_CHN_SELL, IDC_CHN_CANCEL})
        if (pf::Wnd* c = GetDlgItem(id)) c->EnableWindow(on);
}

void CStockBoxOptionsView::ErrorBox(const std::string& text) { pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONERROR); }

// ---------------------------------------------------------------- symbol and chain

void CStockBoxOptionsView::SubscribeUnderlying() {
    if (symbol.empty()) return;
    g_MainSubscriptions.Add(symbol, this, kMaskUnderlying);
    if (auto frame = ComposeFrame("A,", {"1", "0", symbol})) SendFrameToServer(*frame, kTargetMain);
    // The three order buttons work only while the server lock is zero, so loading a symbol during
    // a lock leaves them disabled.
    EnableOrderButtons(g_ServerLock.load() == 0);
}

// Reads the month from the document and the count from the member, so both must be stored before
// the call. Without a document it falls back to index 0, SPOT. With no symbol the frame is empty
// and nothing is sent.
void CStockBoxOptionsView::SendChainRequest() {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    const std::string frame = BuildChainRequest(doc != nullptr ? doc->monthSelection : 0, symbol, chainCount);
    if (!frame.empty()) SendFrameToServer(frame, kTargetOption);
}

// Takes a key the caller has already checked, and expects LeaveSymbol to have dropped the previous
// symbol: it overwrites the member without unsubscribing it. An empty key clears the window and
// leaves the order buttons disabled.
void CStockBoxOptionsView::LoadSymbol(const std::string& key) {
    symbol = key;
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->symbol = key;
    ClearQuoteDisplay();
    ResetOrderFields();
    firstFullQuote = false;
    // Only a symbol the user typed is passed on, and only once its quote came (SetSymbol
    // sets the flag again after this load).
    linkPending = false;
    if (key.empty()) {
        EnableOrderButtons(false);
        return;
    }
    SubscribeUnderlying();
    g_OptionSubscriptions.Add(key, this, kMaskChain);
    SendChainRequest();
}

// Drops the subscriptions, rows and waiting messages of the current symbol but leaves the member
// holding its name, which the caller must then replace.
void CStockBoxOptionsView::LeaveSymbol() {
    if (!symbol.empty()) {
        g_OptionSubscriptions.Remove(symbol, this, kMaskChain);
        g_MainSubscriptions.Remove(symbol, this, kMaskUnderlying);
    }
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->ClearRows();
    // Messages still waiting belong to the old symbol; without this they would be applied to the
    // header and lists of the new one.
    ring->Reset();
}

// Returns 0 and changes nothing when the key is refused, otherwise 1. A null or empty key is
// accepted and clears the window. Setting the symbol already shown is not filtered out: it is left
// and loaded again, which renews the quote and the chain.
int32_t CStockBoxOptionsView::SetSymbol(const char* symbolKey, int32_t /*instrumentType*/) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key that could not stand in a frame never reaches the server.
    if (!key.empty() && !IsSubscribableSymbol(key)) return 0;
    if (!symbol.empty()) LeaveSymbol();
    if (!key.empty()) UpdateLinkSymbol(this, key.c_str());
    LoadSymbol(key);
    // Has to follow LoadSymbol, which resets the flag.
    linkPending = !key.empty();
    return 1;
}

// Takes a symbol from the link group and silently ignores what does not suit: another instrument
// type, a key without the "US" prefix or with nothing after it, one that cannot be subscribed, or
// the symbol already shown. linkPending stays false after the load, so a linked symbol is not
// treated as a typed one.
void CStockBoxOptionsView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (instrumentType != 0 || symbolKey == nullptr) return;
    const std::string key = symbolKey;
    if (key == symbol || key.size() < 3 || key.compare(0, 2, "US") != 0 || !IsSubscribableSymbol(key)) return;
    LeaveSymbol();
    symbol.clear();
    LoadSymbol(key);
    // The entry shows the key without its two-letter prefix: "USXYZ" appears as "XYZ".
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetWindowText(key.substr(2));
    UpdateLinkSymbol(this, key.c_str());
}

// The key travels as a raw pointer in wParam, so the string must stay valid until the handler
// returns; the message has to be sent, not posted.
pf::LRESULT CStockBoxOptionsView::OnLinkSymbol(pf::WPARAM wParam, pf::LPARAM lParam) {
    const char* key = reinterpret_cast<const char*>(wParam);
    if (key == nullptr) return 0;
    const std::string before = symbol;
    ReceiveLinkedSymbol(key, static_cast<int32_t>(lParam));
    // Passed on only when this window took it.
    if (symbol != before) BroadcastLinkSymbol(this, symbol.c_str(), static_cast<int32_t>(lParam));
    return 0;
}

// The common path for a new count or month. The count is clamped, stored and shown, the order
// fields are reset, and the lists are emptied before the request because answers are added as rows
// to what is there. The subscriptions stay, as the symbol is unchanged.
void CStockBoxOptionsView::RequestChain(int count) {
    chainCount = std::clamp(count, 0, kMaxChainCount);
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->chainCount = chainCount;
    SetControlText(IDC_CHN_COUNT, std::to_string(chainCount));
    ResetOrderFields();
    for (COptionChainListCtrl* list : {callsList, putsList})
        if (list != nullptr) list->ClearRows();
    SendChainRequest();
}

// Tied to the list closing, not to a changed selection, so closing it on the same month requests
// the chain afresh.
void CStockBoxOptionsView::OnMonthClosed() {
    auto* month = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CHN_MONTH));
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (month == nullptr || doc == nullptr) return;
    const int sel = month->GetCurSel();
    // Stored first because SendChainRequest takes the month from the document. With nothing
    // selected the index is -1 and the earlier month stays.
    if (sel >= 0 && sel < CStockBoxOptionsViewDoc::kMonthItems) doc->monthSelection = sel;
    RequestChain(chainCount);
}

void CStockBoxOptionsView::OnCountUp() {
    // At the limit no request is made, so the rows on screen are kept.
    if (chainCount < kMaxChainCount) RequestChain(chainCount + 1);
    symbolEdit.SetFocus();
}

void CStockBoxOptionsView::OnCountDown() {
    if (chainCount > 0) RequestChain(chainCount - 1);
    symbolEdit.SetFocus();
}

// The member decides and the check mark is set from it, so the two agree whatever the button did
// by itself on the click.
void CStockBoxOptionsView::OnTogglePuts() {
    putsShown = !putsShown;
    if (auto* b = dynamic_cast<pf::Button*>(GetDlgItem(IDC_CHN_SHOW_PUTS))) b->SetCheck(putsShown ? 1 : 0);
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc())
        doc->listsShown = static_cast<uint8_t>(putsShown ? (doc->listsShown | 1) : (doc->listsShown & ~1));
    LayoutLists();
}

void CStockBoxOptionsView::OnToggleCalls() {
    callsShown = !callsShown;
    if (auto* b = dynamic_cast<pf::Button*>(GetDlgItem(IDC_CHN_SHOW_CALLS))) b->SetCheck(callsShown ? 1 : 0);
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc())
        doc->listsShown = static_cast<uint8_t>(callsShown ? (doc->listsShown | 2) : (doc->listsShown & ~2));
    LayoutLists();
}

// Opens an option order box for the selected row, whose option symbol is the text in column 0. A
// double click with no row selected, or on a row with no symbol, does nothing.
void CStockBoxOptionsView::OnChainDoubleClick(COptionChainListCtrl* list) {
    if (list == nullptr) return;
    const int sel = list->GetNextItem(-1, pf::LVNI_SELECTED);
    if (sel < 0) return;
    const std::string option = list->GetItemText(sel, 0);
    if (option.empty()) return;
    // A box opens only within its kind's limit; at the limit the status line says so and
    // nothing is touched.
    if (!GetWindowRegistry(WindowKind::OptionOrderBox).CanOpen()) {
        statusColor = pf::RGB(255, 0, 0);
        ShowStatus(kBoxLimitText);
        symbolEdit.SetFocus();
        return;
    }
    // Must be set before the window is opened, because OpenNewWindow is given only the kind's name
    // and no symbol.
    g_OptionBoxSymbol.Set(option);
    // The box the user opened stays in front with the focus: taking the focus back here would
    // put the chain over it.
    if (OpenNewWindow(GetWindowKindInfo(WindowKind::OptionOrderBox).kindName) != 1) symbolEdit.SetFocus();
}

bool CStockBoxOptionsView::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr && (hdr->idFrom == IDC_CHN_CALLS || hdr->idFrom == IDC_CHN_PUTS)) {
        COptionChainListCtrl* list = hdr->idFrom == IDC_CHN_CALLS ? callsList : putsList;
        if (hdr->code == pf::NM_CLICK) {
            // A click below the last row leaves nothing selected and is not passed to the order
            // line. The base still gets the notification in either case.
            if (list != nullptr && list->GetNextItem(-1, pf::LVNI_SELECTED) >= 0) OnChainClick(list);
        } else if (hdr->code == pf::NM_DBLCLK) {
            OnChainDoubleClick(list);
        }
    }
    return CFormViewUpdateWnd::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------- server messages

void CStockBoxOptionsView::OnServerMessage(const char* message, short* length, int32_t source) {
    // At least two bytes are needed because the kind is read from message[1].
    if (message == nullptr || length == nullptr || *length < 2 || closing.load()) return;
    const int len = *length;
    const char kind = message[1];
    if (source == 0) {
        switch (kind) {
            case '!': case '2': case '3': case '4': case '6': case 'a': case 'm': case 'o':
                ring->PutAndPost(GetSafeHwnd(), message, len);
                break;
            default: break;
        }
        return;
    }
    if (kind == 'O') {
        ring->PutAndPost(GetSafeHwnd(), message, len);
        return;
    }
    if (kind != '2' && kind != '3' && kind != '4' && kind != '6') return;
    const std::string_view option = OptionQuoteSymbol(message, len);
    if (option.size() <= 2 || option.size() > kMaxRoutedSymbol) return;
    // The length test above leaves at least three characters, so the side is never None here and
    // the other case really is puts.
    COptionChainListCtrl* list = ChainSideOfSymbol(option) == ChainSide::Calls ? callsList : putsList;
    if (list != nullptr) list->QueueQuote(message, len);
}

pf::LRESULT CStockBoxOptionsView::OnServerData(pf::WPARAM, pf::LPARAM) {
    DrainRing();
    return 0;
}

int CStockBoxOptionsView::DrainRing() {
    // Messages stay in the ring until the window is ready; the message posted at the end of
    // OnInitialUpdate then fetches them.
    if (!ready) return 0;
    return ring->DrainOnUiThread([this](const char* message, int length) { ApplyMessage(message, length); });
}

// Runs on the UI thread for messages from the ring. The quote kinds '2', '3', '4' and '6' are here
// always the underlying's, since OnServerMessage sends those of options to the lists.
void CStockBoxOptionsView::ApplyMessage(const char* message, int length) {
    if (message == nullptr || length < 2) return;
    switch (message[1]) {
        case '2': ApplyTrade(message, length); break;
        case '3': ApplyBidAsk(message, length); break;
        case '4': ApplyFieldUpdate(message, length); break;
        case '6': ApplyLevel1(message, length); break;
        case '!': ApplyServerLock(); break;
        case 'a':
            // Byte 3 is tested, so the message must be at least four bytes long.
            if (length > 3 && message[3] == 'R') tradeType = AccountTradeType();
            break;
        case 'm':
        case 'o': ApplyOrderStatus(message, length); break;
        case 'O': ApplyChainRow(message, length); break;
        default: break;
    }
}

// Finds the list a chain row belongs to from its second field and passes the whole message on.
// With a body of "USXYZ,XYZAE,..." the underlying is "USXYZ" and the option "XYZAE", whose 'A'
// sends it to the calls. A body without a comma leaves the option empty, the side is None and the
// row is dropped.
void CStockBoxOptionsView::ApplyChainRow(const char* message, int length) {
    // Fields 0 (the underlying) and 1 from the byte after the one that follows the kind.
    if (length < 3) return;
    std::string_view body(message + 3, static_cast<size_t>(length - 3));
    if (!body.empty() && body.back() == '\x03') body.remove_suffix(1);
    const size_t c0 = body.find(',');
    // The limit of 63 also covers a body with no comma, where c0 is npos.
    const std::string_view underlying = body.substr(0, std::min(c0, size_t{63}));
    std::string_view option;
    if (c0 != std::string_view::npos) {
        option = body.substr(c0 + 1);
        option = option.substr(0, option.find(','));
    }
    // An option field starting with one of these marks names no side, so the message goes to both
    // lists. Only '$' also raises the error box, which names the underlying.
    if (!option.empty() && (option[0] == '@' || option[0] == '*' || option[0] == '$')) {
        for (COptionChainListCtrl* list : {callsList, putsList})
            if (list != nullptr) list->AddRow(message, length);
        if (option[0] == '$')
            ErrorBox(pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + std::string(underlying) + "'.(Option)");
        return;
    }
    const ChainSide side = ChainSideOfSymbol(option);
    if (side == ChainSide::None) return;
    COptionChainListCtrl* list = side == ChainSide::Calls ? callsList : putsList;
    if (list != nullptr) list->AddRow(message, length);
}

// ---------------------------------------------------------------- columns, links, menu

pf::LRESULT CStockBoxOptionsView::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return 0;
    for (int c = 0; c < OptionChainDocData::kColumns; ++c) {
        if (callsList != nullptr) doc->callsColumnWidth[static_cast<size_t>(c)] = std::clamp(callsList->GetColumnWidth(c), 0, CStockBoxOptionsViewDoc::kMaxPixels);
        if (putsList != nullptr) doc->putsColumnWidth[static_cast<size_t>(c)] = std::clamp(putsList->GetColumnWidth(c), 0, CStockBoxOptionsViewDoc::kMaxPixels);
    }
    return 0;
}

pf::LRESULT CStockBoxOptionsView::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return 0;
    auto read = [](COptionChainListCtrl* list, std::array<int32_t, OptionChainDocData::kOrderEntries>& out) {
        if (list == nullptr) return;
        const std::vector<int> order = list->GetColumnOrderArray();
        // Only a whole permutation of the columns is taken, so the file stays readable.
        const size_t n = std::min(order.size(), out.size());
        std::vector<bool> seen(n, false);
        for (size_t i = 0; i < n; ++i) {
            // Rejects an index out of range or seen before: {2, 0, 1} passes, {0, 2, 2} fails on
            // the second 2. The return comes before anything is copied, so the stored order stays
            // whole.
            if (order[i] < 0 || static_cast<size_t>(order[i]) >= n || seen[static_cast<size_t>(order[i])]) return;
            seen[static_cast<size_t>(order[i])] = true;
        }
        for (size_t i = 0; i < n; ++i) out[i] = order[i];
    };
    read(callsList, doc->callsColumnOrder);
    read(putsList, doc->putsColumnOrder);
    return 0;
}

pf::LRESULT CStockBoxOptionsView::OnStoreLinkId(pf::WPARAM, pf::LPARAM) {
    // The message carries no id; the current one is looked up for this window and kept in the
    // document.
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->linkId = LinkIdOf(this);
    return 0;
}

void CStockBoxOptionsView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_OPTION_CHAIN_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_CHN_ALWAYS_ON_TOP, FloatingFrames());
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    // With TPM_RETURNCMD the menu returns the chosen id instead of sending it, so it is sent on
    // here to reach the message map. Zero means the menu was closed without a choice.
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CStockBoxOptionsView::OnFont() {
    CStockBoxOptionsViewDoc* doc = GetChainDoc();
    if (doc == nullptr) return;
    pf::FontDialog dlg(&doc->font, pf::CF_EFFECTS | pf::CF_SCREENFONTS, this);
    if (dlg.DoModal() != pf::IDOK) return;
    // Stored before ApplyFont, which reads the font back from the document. A cancelled dialog has
    // already returned and leaves the font as it was.
    doc->font = dlg.GetLogFont();
    ApplyFont();
}

void CStockBoxOptionsView::OnAlwaysOnTop() {
    // The member and the document take the state the toggle returns, not an assumed opposite of
    // the old one.
    alwaysOnTop = ToggleAlwaysOnTop(FloatingFrames());
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->alwaysOnTop = alwaysOnTop;
}

void CStockBoxOptionsView::OnSaveAs() {
    if (CStockBoxOptionsViewDoc* doc = GetChainDoc()) doc->DoSave({}, true);
}
