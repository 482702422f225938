// The option order box window: lifetime, controls and layout, symbol changes, subscriptions,
// links and drops, and the settings commands. The market data is in OptionOrderBoxFeed.cpp.
#include "options/OptionOrderBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "books/EcnColorDlg.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "options/OptionOrderBoxDoc.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/controls/TextRow.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// Shows one option's quote, its bid and ask montage and an order entry row, and keeps them tied to
// a document, a link group and the server's data. A key comes from the document in
// OnInitialUpdate, or later through SetSymbol or ReceiveLinkedSymbol; the latter two release the
// old subscriptions before LoadSymbol resets the state and subscribes again. The window and its
// worker share m_Handover, whose symbol, underlying and messages change under its lock. The worker
// starts at the end of OnCreate and stops first in OnDestroy. User settings are read from the
// document at opening and written back by the command and column handlers.
PF_BEGIN_MESSAGE_MAP(COptionOrderBox, CFormViewUpdateWnd)
    ON_MESSAGE(COptionOrderBox::WM_UPDATE_TITLE, OnUpdateTitle)
    ON_MESSAGE(COptionOrderBox::WM_BOX_FEED, OnBoxFeed)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_COMMAND(ID_OB_FONT, OnFont)
    ON_COMMAND(ID_OB_COLORS, OnColors)
    ON_COMMAND(ID_OB_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_OB_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
    // ---- order entry (O2) ----
    ON_BN_CLICKED(IDC_OB_QUANTITY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_OB_QUANTITY_DOWN, OnQuantityDown)
    ON_BN_CLICKED(IDC_OB_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_OB_PRICE_DOWN, OnPriceDown)
    ON_EN_CHANGE(IDC_OB_QUANTITY, OnQuantityChanged)
    ON_EN_CHANGE(IDC_OB_PRICE, OnPriceChanged)
    ON_CBN_CLOSEUP(IDC_OB_TIF, OnTifChosen)
    ON_CBN_CLOSEUP(IDC_OB_QUALIFIER, OnQualifierChosen)
    ON_CBN_CLOSEUP(IDC_OB_ORDER_TYPE, OnOrderTypeChosen)
    ON_CBN_CLOSEUP(IDC_OB_OPEN_CLOSE, OnOpenCloseChosen)
    ON_CBN_CLOSEUP(IDC_OB_EXCHANGE_LIST, OnExchangeChosen)
    ON_NOTIFY(pf::NM_CLICK, IDC_OB_BID_LIST, OnMontageClick)
    ON_NOTIFY(pf::NM_CLICK, IDC_OB_ASK_LIST, OnMontageClick)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_OB_BID_LIST, OnMontageDoubleClick)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_OB_ASK_LIST, OnMontageDoubleClick)
    ON_BN_CLICKED(IDC_OB_BUY, OnBuy)
    ON_BN_CLICKED(IDC_OB_SELL, OnSell)
    ON_BN_CLICKED(IDC_OB_CANCEL, OnCancelOrder)
    ON_COMMAND(249, CancelLastOrder)
    ON_COMMAND(481, OnQuickShares)
    ON_COMMAND(ID_OB_DEFAULTS, OnDefaultSettings)
    // ---- end order entry ----
PF_END_MESSAGE_MAP()

namespace {

// Read anew on each call, so the always-on-top menu item and command follow the setting while the
// box is open.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// ComposeFrame returns an optional; when it holds no frame, nothing is sent and the caller is not
// told.
void SendOption(const std::optional<std::string>& frame) {
    if (frame) SendFrameToServer(*frame, kTargetOption);
}

// The labels and values, edits, step buttons, lists and order buttons that take the
// document's font (not the symbol edit).
constexpr uint32_t kFontIds[] = {
    IDC_OB_HIGH_LABEL,  IDC_OB_HIGH,        IDC_OB_LOW_LABEL,    IDC_OB_LOW,          IDC_OB_CLOSE_LABEL,
    IDC_OB_CLOSE,       IDC_OB_OPEN_LABEL,  IDC_OB_OPEN,         IDC_OB_LAST_LABEL,   IDC_OB_LAST,
    IDC_OB_CHANGE_LABEL, IDC_OB_CHANGE,     IDC_OB_SIZE_LABEL,   IDC_OB_SIZE,         IDC_OB_EXCHANGE_LABEL,
    IDC_OB_EXCHANGE,    IDC_OB_VOLUME_LABEL, IDC_OB_VOLUME,      IDC_OB_T_LABEL,      IDC_OB_T,
    IDC_OB_QUANTITY,    IDC_OB_QUANTITY_UP, IDC_OB_QUANTITY_DOWN, IDC_OB_PRICE,       IDC_OB_PRICE_UP,
    IDC_OB_PRICE_DOWN,  IDC_OB_TIF,         IDC_OB_QUALIFIER,    IDC_OB_ORDER_TYPE,   IDC_OB_OPEN_CLOSE,
    IDC_OB_EXCHANGE_LIST, IDC_OB_ACCOUNT_TYPE, IDC_OB_BUY,       IDC_OB_SELL,         IDC_OB_CANCEL,
    IDC_OB_MESSAGE,     IDC_OB_BID,         IDC_OB_ASK,          IDC_OB_BID_LIST,     IDC_OB_ASK_LIST,
};

// The values a symbol change empties.
constexpr uint32_t kValueIds[] = {IDC_OB_HIGH,  IDC_OB_LOW,    IDC_OB_CLOSE,    IDC_OB_OPEN,   IDC_OB_T,
                                  IDC_OB_LAST,  IDC_OB_CHANGE, IDC_OB_SIZE,     IDC_OB_EXCHANGE, IDC_OB_VOLUME,
                                  IDC_OB_BID,   IDC_OB_ASK};

// 'C' when the key's second-to-last character is below 'M', else 'P'; ' ' for a key too short
// to carry the right.
char RightOfKey(const std::string& key) {
    // The test needs two characters, or size() - 2 would wrap round. A key ending in "LA" gives
    // 'C' and one ending in "MA" gives 'P', as 'M' itself is not below 'M'. The ' ' result makes
    // ApplyOrderDefaults leave out COVER, as for a put.
    if (key.size() < 2) return ' ';
    return key[key.size() - 2] < 'M' ? 'C' : 'P';
}

// outSize must be at least 1, since outSize - 1 is unsigned and would wrap at 0. Longer text is
// cut and the result always ends in a zero byte: "CLOSE" into a 4-byte buffer becomes "CLO".
void CopyBounded(char* out, size_t outSize, const std::string& text) {
    const size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- construction

COptionOrderBox::COptionOrderBox()
    : CFormViewUpdateWnd(IDD_OPTION_ORDER_BOX),
      m_FaceBrush(pf::GetSysColor(pf::COLOR_BTNFACE)),
      m_BidBrush(pf::GetSysColor(pf::COLOR_BTNFACE)),
      m_WhiteBrush(pf::RGB(255, 255, 255)),
      m_DropTarget(kLinkName, DropForm::OptionsOnly),
      m_Ring(std::make_shared<CMessageRing>(CMessageRing::kCapacityOptionOrderBox)),
      m_Handover(std::make_shared<Handover>()) {}

// After an ordinary close this is the second call of StopWorker, so that method has to accept a
// worker that is already stopped.
COptionOrderBox::~COptionOrderBox() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Gives null when the view has no document or one of another class, so callers test the result
// before they use it.
COptionOrderBoxDoc* COptionOrderBox::GetBoxDoc() const { return dynamic_cast<COptionOrderBoxDoc*>(GetDocument()); }

// The pointers lead to members of the view, so callers must not delete them. Null means that the
// control made from the template stays in use. A new member control needs a case here, or it never
// gets a window.
pf::Wnd* COptionOrderBox::MemberControl(uint32_t id) {
    switch (id) {
        case IDC_OB_BID_LIST: return &m_BidList;
        case IDC_OB_ASK_LIST: return &m_AskList;
        case IDC_OB_QUANTITY: return &m_QuantityEdit;
        case IDC_OB_PRICE: return &m_PriceEdit;
        case IDC_OB_BUY: return &m_BuyButton;
        case IDC_OB_SELL: return &m_SellButton;
        case IDC_OB_TIF: return &m_TifCombo;
        case IDC_OB_QUALIFIER: return &m_QualifierCombo;
        case IDC_OB_ORDER_TYPE: return &m_OrderTypeCombo;
        case IDC_OB_OPEN_CLOSE: return &m_OpenCloseCombo;
        case IDC_OB_EXCHANGE_LIST: return &m_ExchangeCombo;
        case IDC_OB_ACCOUNT_TYPE: return &m_AccountTypeCombo;
        default: return nullptr;
    }
}

std::unique_ptr<pf::Wnd> COptionOrderBox::CreateFormControl(const pf::ControlTemplate& item,
                                                            const pf::RECT& pixelRect) {
    // The base class makes the control first, so that the member can take over a finished window
    // at the template's place.
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    pf::Wnd* member = MemberControl(item.id);
    if (!made || member == nullptr) return made;
    // The member takes the template control's place.
    member->ReplaceWindow(made.get());
    // The caller gets nothing to own: the member belongs to the view, and the replaced object in
    // made is destroyed on return.
    return nullptr;
}

int COptionOrderBox::OnCreate(pf::CREATESTRUCT* cs) {
    // A failure leaves before the worker, the drop target and the handover's window handle are set
    // up.
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // This edit is a member made directly, not through CreateFormControl. It covers the whole
    // client area until LayoutControls gives it its 75 by 20 place.
    m_SymbolEdit.Create(this, GetClientRect(), IDC_OB_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::OptionOrderBox);

    // The lists are only filled here; ApplyOrderDefaults makes the selections once there is a
    // symbol. It also rebuilds the open/close list, so the COVER entry added here lasts only until
    // then.
    for (const char* t : {"DAY", "IOC"}) m_TifCombo.AddString(t);
    m_QualifierCombo.AddString("ANY");
    for (const char* t : {"LMT", "MKT"}) m_OrderTypeCombo.AddString(t);
    for (const char* t : {"OPEN", "CLOSE", "COVER"}) m_OpenCloseCombo.AddString(t);
    for (const char* t : {"CBOE", "AMEX", "PSE", "PHIL", "ISE"}) m_ExchangeCombo.AddString(t);
    for (const char* t : {"CASH", "MGN"}) m_AccountTypeCombo.AddString(t);

    m_DropTarget.Register(this);
    // Written without the lock because the worker, which shares the handover, starts only on the
    // next line.
    m_Handover->window = GetSafeHwnd();
    StartWorker();
    return 0;
}

void COptionOrderBox::DoDataExchange(pf::DataExchange* dx) { CFormViewUpdateWnd::DoDataExchange(dx); }

void COptionOrderBox::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    ResizeParentToFit(true);
    // A scroll size of zero gives the form no scroll range; LayoutControls fits the controls to
    // the client area instead.
    SetScrollSizes(1, pf::SIZE{0, 0});
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;

    m_AlwaysOnTop = doc->m_AlwaysOnTop;
    SetAlwaysOnTop(m_AlwaysOnTop, FloatingFrames());
    m_BuyButton.SetColors(0x010101, 0x00AE00);
    m_SellButton.SetColors(0x010101, 0x0000FF);

    // Read after ResizeParentToFit, so that the columns and the layout use the final client size.
    const pf::RECT rc = GetClientRect();
    SetupMontageColumns(rc.right - rc.left);
    for (CMontageListCtrl* list : {&m_BidList, &m_AskList})
        for (int i = 0; i < OptionOrderBoxDocData::kLevelColors; ++i) list->SetLevelColor(i, doc->GetLevelColor(i));

    // These starting values differ from those of LoadSymbol, which sets m_LivePhase to 0 and
    // m_ClearAtFirstRow to 1 because an earlier symbol's rows may still be in the lists.
    m_SnapshotPhase = 1;
    m_LivePhase = 1;
    m_ClearAtFirstRow = 0;
    m_RedrawSuspended = 0;

    m_Font = doc->m_Font;
    ApplyFont();
    LayoutControls(rc.right - rc.left, rc.bottom - rc.top);
    // OnSize does nothing before this point, so sizes that arrive while the window is being built
    // cause no layout; the call just above does it once with the font in place.
    m_Initialised = 1;

    // A stored symbol goes into frames: one that could not stand in a frame is dropped.
    std::string stored = doc->m_Symbol;
    if (!stored.empty() && !IsSubscribableSymbol(stored)) stored.clear();
    m_Symbol = stored;
    m_SubscribedSymbol = stored;
    {
        // The handover has its own copy of the symbol, changed under the lock. It must be set
        // before SubscribeOption below, so that the first data for the symbol finds it there.
        std::lock_guard<std::mutex> g(m_Handover->lock);
        m_Handover->symbol = stored;
        m_Handover->underlying.clear();
    }
    m_BidList.SetLevelStep(0);
    m_AskList.SetLevelStep(0);
    // Sets m_Right back to ' ', so the right is worked out after this call and not before.
    ResetOrderEntry();
    // A key of one or two characters keeps the right ' ' and gets no default selections here.
    if (m_Symbol.size() > 2) {
        m_Right = RightOfKey(m_Symbol);
        ApplyOrderDefaults(m_Right);
    }

    // JoinLinkGroup gets the address of a local copy and may change the id, so the value goes back
    // to the document afterwards.
    int32_t layoutId = doc->m_LayoutId;
    JoinLinkGroup(this, kLinkName, &layoutId, m_Symbol.c_str());
    doc->m_LayoutId = layoutId;

    // Naming and writing come after the join, so that the document written holds the layout id
    // stored just above.
    m_TitleText = NameWindowDocument(*doc, kOptionOrderBoxKindName, kOptionOrderBoxExtension);
    WriteWindowDocument(*doc);

    // Subscribing comes last: the lists, the order entry, the handover and the link group are
    // ready before an answer can arrive. The order buttons are enabled only while g_ServerLock is
    // 0.
    if (!m_Symbol.empty()) {
        m_SymbolEdit.ShowAllSelected(DisplaySymbol(m_Symbol));
        SubscribeOption(m_Symbol);
        if (g_ServerLock.load() == 0) EnableOrderButtons();
    }
    // Messages that came before the initial update wait for it.
    pf::PostMessage(GetSafeHwnd(), WM_BOX_FEED, 0, 0);
}

void COptionOrderBox::OnSetFocus(pf::Wnd* oldWnd) {
    CFormViewUpdateWnd::OnSetFocus(oldWnd);
    // As a dialog does, so that digits typed at once replace the field's text.
    if (m_QuantityEdit.GetSafeHwnd() == pf::HWND{} || !m_QuantityEdit.IsWindowEnabled()) return;
    m_QuantityEdit.SetFocus();
    m_QuantityEdit.SetSel(0, -1);
}

void COptionOrderBox::OnDestroy() {
    // The worker goes first: nothing may be handed over once the window leaves.
    StopWorker();
    // Done while the window still exists, as RestoreRedraw needs its handle to turn painting on
    // again.
    RestoreRedraw();
    // Each Remove uses the same table, key and mask as the Add in SubscribeOption or
    // SubscribeUnderlying. The entries hold this view's pointer, so they have to go before the
    // view does.
    if (!m_Symbol.empty()) {
        if (!m_UnderlyingSymbol.empty()) g_MainSubscriptions.Remove(m_UnderlyingSymbol, this, kMaskUnderlying);
        g_OptionSubscriptions.Remove(m_Symbol, this, kMaskOption);
    }
    // Emptied after the subscriptions are removed, so that they cannot fill the ring again.
    m_Ring->Reset();
    {
        // The handover is a shared object and can outlive the view. Clearing the handle under the
        // lock means that another holder finds no window to post to.
        std::lock_guard<std::mutex> g(m_Handover->lock);
        m_Handover->messages.clear();
        m_Handover->window = pf::HWND{};
    }
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- controls

void COptionOrderBox::SetupMontageColumns(int clientWidth) {
    const COptionOrderBoxDoc* doc = GetBoxDoc();
    // Both tables hold null pointers when there is no document; the widths then fall back to the
    // defaults and the column order is left alone.
    const std::pair<CMontageListCtrl*, const std::array<int32_t, 4>*> lists[] = {
        {&m_BidList, doc != nullptr ? &doc->m_BidColumnWidths : nullptr},
        {&m_AskList, doc != nullptr ? &doc->m_AskColumnWidths : nullptr}};
    const std::array<int32_t, OptionOrderBoxDocData::kColumnOrderEntries>* orders[] = {
        doc != nullptr ? &doc->m_BidColumnOrder : nullptr, doc != nullptr ? &doc->m_AskColumnOrder : nullptr};
    for (size_t k = 0; k < 2; ++k) {
        CMontageListCtrl* list = lists[k].first;
        if (list->GetSafeHwnd() == pf::HWND{}) continue;
        static constexpr std::array<int32_t, 4> kDefaultWidths{40, 60, 60, 75};
        const std::array<int32_t, 4>& w = lists[k].second != nullptr ? *lists[k].second : kDefaultWidths;
        // Removing column 0 moves the others down by one, so repeating it until it fails empties
        // the header. The setup can therefore run on a list that already has columns.
        while (list->DeleteColumn(0)) {
        }
        list->SetExtendedStyle(list->GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP |
                               pf::LVS_EX_GRIDLINES);
        // The reference column has width 0 and is not stored with the widths, which is why w[0] to
        // w[3] belong to columns 1 to 4.
        list->InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, 0);
        list->InsertColumn(1, "TICK", pf::LVCFMT_RIGHT, w[0]);
        list->InsertColumn(2, "MMID", pf::LVCFMT_RIGHT, w[1]);
        list->InsertColumn(3, "PRICE", pf::LVCFMT_RIGHT, w[2]);
        list->InsertColumn(4, "CONTRACT", pf::LVCFMT_LEFT, w[3]);
        for (int c = 5; c < kMontageColumns; ++c) list->InsertColumn(c, "", pf::LVCFMT_LEFT, clientWidth);
        if (orders[k] == nullptr) continue;
        // The stored order counts only as a permutation of the list's own columns; anything
        // else (another program's file) leaves the columns as made.
        const int columns = list->GetHeaderCtrl()->GetItemCount();
        // At most 50 entries are taken, the size of the stored array. With three columns, {0, 2,
        // 1} sorts to {0, 1, 2} and is accepted, while {0, 2, 2} fails at index 2. A list with
        // more than 50 columns fails the size test and keeps its order.
        std::vector<int> order(orders[k]->begin(), orders[k]->begin() + std::min(columns, 50));
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = static_cast<int>(sorted.size()) == columns;
        for (int i = 0; permutation && i < columns; ++i) permutation = sorted[static_cast<size_t>(i)] == i;
        if (permutation) list->SetColumnOrderArray(order);
    }
}

// The font object is a member, so that it lives on while the controls use it. The controls are set
// without a repaint and one Invalidate covers them together.
void COptionOrderBox::ApplyFont() {
    m_FontObject = pf::Font(m_Font);
    for (const uint32_t id : kFontIds)
        if (pf::Wnd* c = GetDlgItem(static_cast<int>(id))) c->SetFont(m_FontObject, false);
    Invalidate();
}

// Works out positions from the client size and moves the controls without repainting, so OnSize
// invalidates afterwards. For cx = 480: B = 26, C = 53, G = 64 and L = 68. Row 3 is seven shares
// of G plus two 15-pixel step button columns, 7 * 64 + 30 = 478, so integer division leaves 2
// pixels free at the right.
void COptionOrderBox::LayoutControls(int cx, int cy) {
    const int W = cx;
    const int B = W / 18, C = W / 9, G = (W - 30) / 7, L = W / 7;
    auto place = [this](uint32_t id, int x, int y, int w, int h) {
        if (pf::Wnd* c = GetDlgItem(static_cast<int>(id))) c->MoveWindow(x, y, w, h, false);
    };
    // Row 1.
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.MoveWindow(5, 5, 75, 20, false);
    // Rows 1 and 2: each label at least as wide as its text, the value after it giving way.
    // A label after a value starts a few pixels into its share: a value that fills its own
    // share never runs into it ("24.5000Op:").
    auto item = [this](uint32_t id, int share, bool label = false, int inset = 5) {
        return TextRowItem{GetDlgItem(static_cast<int>(id)), share, label, label ? inset : 0};
    };
    // The first label of a row passes inset 0, as no value stands before it. For cx = 480 the
    // shares add up to 4 * (26 + 53) = 316, so from x = 90 the row reaches 406.
    const TextRowItem row1[] = {item(IDC_OB_HIGH_LABEL, B, true, 0),  item(IDC_OB_HIGH, C),
                                item(IDC_OB_LOW_LABEL, B, true),   item(IDC_OB_LOW, C),
                                item(IDC_OB_CLOSE_LABEL, B, true), item(IDC_OB_CLOSE, C),
                                item(IDC_OB_OPEN_LABEL, B, true),  item(IDC_OB_OPEN, C)};
    PlaceTextRow(row1, 90, 5, 20, cx);
    const TextRowItem row2[] = {item(IDC_OB_LAST_LABEL, B, true, 0),     item(IDC_OB_LAST, C),
                                item(IDC_OB_CHANGE_LABEL, B, true),   item(IDC_OB_CHANGE, C),
                                item(IDC_OB_SIZE_LABEL, B, true),     item(IDC_OB_SIZE, C + 20),
                                item(IDC_OB_EXCHANGE_LABEL, B, true), item(IDC_OB_EXCHANGE, C),
                                item(IDC_OB_VOLUME_LABEL, B, true),   item(IDC_OB_VOLUME, C)};
    PlaceTextRow(row2, 10, 30, 20, cx);
    // Row 3.
    place(IDC_OB_QUANTITY, 0, 55, G, 20);
    // The two step buttons are 10 high each, at 55 and 65, and together match the 20-pixel edit
    // beside them.
    place(IDC_OB_QUANTITY_UP, G, 55, 15, 10);
    place(IDC_OB_QUANTITY_DOWN, G, 65, 15, 10);
    place(IDC_OB_PRICE, G + 15, 55, G, 20);
    place(IDC_OB_PRICE_UP, 2 * G + 15, 55, 15, 10);
    place(IDC_OB_PRICE_DOWN, 2 * G + 15, 65, 15, 10);
    place(IDC_OB_TIF, 2 * G + 30, 55, G, 20);
    place(IDC_OB_QUALIFIER, 3 * G + 30, 55, G, 20);
    place(IDC_OB_ORDER_TYPE, 4 * G + 30, 55, G, 20);
    place(IDC_OB_OPEN_CLOSE, 5 * G + 30, 55, G, 20);
    place(IDC_OB_EXCHANGE_LIST, 6 * G + 30, 55, G, 20);
    // Row 4.
    place(IDC_OB_BUY, 0, 77, L, 25);
    place(IDC_OB_SELL, L, 77, L, 25);
    place(IDC_OB_CANCEL, 2 * L, 77, L, 25);
    // Rows 5 to 7.
    place(IDC_OB_MESSAGE, 0, 104, W, 18);
    // The rows are stacked by fixed numbers: 104 + 18 = 122 and 122 + 20 = 142, where the lists
    // begin. A changed height must be carried through the rows below and into listHeight.
    place(IDC_OB_BID, 0, 122, W / 2, 20);
    place(IDC_OB_ASK, W / 2, 122, W - W / 2, 20);
    // The lists keep a 2-pixel gap, and the ask side takes any odd pixel. For W = 481, M is 239;
    // the ask list starts at 241 and is 240 wide, ending exactly at 481.
    const int M = (W - 2) / 2;
    // A client area lower than 142 pixels would give a negative height without the max.
    const int listHeight = std::max(0, cy - 142);
    place(IDC_OB_BID_LIST, 0, 142, M, listHeight);
    place(IDC_OB_ASK_LIST, M + 2, 142, W - M - 2, listHeight);
}

void COptionOrderBox::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_Initialised == 0) return;
    LayoutControls(cx, cy);
    Invalidate();
}

const pf::Brush* COptionOrderBox::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    // The base class is asked first, so controls without a case below keep its colours. The cases
    // return pointers to member brushes, which stay valid after the call, as a local brush would
    // not.
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    switch (static_cast<uint32_t>(wnd->GetDlgCtrlID())) {
        case IDC_OB_CHANGE:
            dc->SetTextColor(m_TickColor);
            dc->SetBkColor(pf::GetSysColor(pf::COLOR_BTNFACE));
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_FaceBrush;
        case IDC_OB_BID:
            dc->SetTextColor(pf::RGB(0, 0, 0));
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_BidBrush;
        case IDC_OB_MESSAGE:
            dc->SetTextColor(m_MessageColor);
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_WhiteBrush;
        default:
            return def;
    }
}

void COptionOrderBox::SetBidBackColor(pf::COLORREF color) {
    m_BidBackColor = color;
    // The brush is replaced inside the same member, so the address that OnCtlColor returns stays
    // the same. Only the bid text is repainted.
    m_BidBrush = pf::Brush(color);
    if (pf::Wnd* c = GetDlgItem(static_cast<int>(IDC_OB_BID))) c->Invalidate();
}

// Does not look at g_ServerLock itself; OnInitialUpdate and LoadSymbol test it before they call.
void COptionOrderBox::EnableOrderButtons() {
    for (const uint32_t id : {IDC_OB_BUY, IDC_OB_SELL, IDC_OB_CANCEL})
        if (pf::Wnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(true);
}

void COptionOrderBox::DisableOrderButtons() {
    for (const uint32_t id : {IDC_OB_BUY, IDC_OB_SELL, IDC_OB_CANCEL})
        if (pf::Wnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(false);
}

// A missing control gives the same empty string as an empty one, so callers cannot tell the two
// apart.
std::string COptionOrderBox::ControlText(int id) const {
    const pf::Wnd* c = GetDlgItem(id);
    return c != nullptr ? c->GetWindowText() : std::string();
}

void COptionOrderBox::SetControlText(int id, const std::string& text) {
    if (pf::Wnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

void COptionOrderBox::ShowMessage(const std::string& text) {
    SetControlText(static_cast<int>(IDC_OB_MESSAGE), text);
    // OnCtlColor reads m_MessageColor at paint time, so the line is marked for repaint even when
    // its text is unchanged and only the colour differs.
    if (pf::Wnd* c = GetDlgItem(static_cast<int>(IDC_OB_MESSAGE))) c->Invalidate();
}

// Clears only the text values. The montage rows stay, and LoadSymbol sets m_ClearAtFirstRow for
// them.
void COptionOrderBox::ClearValues() {
    for (const uint32_t id : kValueIds) SetControlText(static_cast<int>(id), "");
}

// ---------------------------------------------------------------- order entry state

void COptionOrderBox::ResetOrderEntry() {
    ShowMessage("");
    m_Price = 0;
    SetControlText(static_cast<int>(IDC_OB_PRICE), "0");
    // The right is unknown again after a reset, so both callers set m_Right after this method has
    // run.
    m_Right = ' ';
    const COptionOrderBoxDoc* doc = GetBoxDoc();
    // The quantity returns to the document's default, or to 1 without a document; a typed quantity
    // does not survive a symbol change.
    m_Quantity = doc != nullptr ? doc->m_Quantity : 1;
    SetControlText(static_cast<int>(IDC_OB_QUANTITY), std::to_string(m_Quantity));
}

void COptionOrderBox::SelectComboText(pf::ComboBox& combo, const std::string& wanted, char* out, size_t outSize) {
    if (combo.GetSafeHwnd() == pf::HWND{}) return;
    // Text that is not in the list falls back to the first entry, and an empty list to no
    // selection. With a stored "COVER" and a put, the list holds only OPEN and CLOSE, so index 0
    // is chosen.
    int index = wanted.empty() ? -1 : combo.FindStringExact(-1, wanted);
    if (index < 0 && combo.GetCount() > 0) index = 0;
    combo.SetCurSel(index);
    // The buffer gets the text really selected, not the wanted one, so it agrees with what the
    // combo shows: "OPEN" in the case of the put.
    CopyBounded(out, outSize, index >= 0 ? combo.GetLBText(index) : std::string());
}

void COptionOrderBox::ApplyOrderDefaults(char right) {
    const COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    SelectComboText(m_TifCombo, doc->m_TifText, m_TifText, sizeof m_TifText);
    SelectComboText(m_QualifierCombo, doc->m_QualifierText, m_QualifierText, sizeof m_QualifierText);
    SelectComboText(m_OrderTypeCombo, doc->m_OrderTypeText, m_OrderTypeText, sizeof m_OrderTypeText);
    // Must follow the order type selection, which fills m_OrderTypeText. Of the two entries only
    // MKT starts with 'M' and disables the price edit; LMT enables it again.
    if (m_PriceEdit.GetSafeHwnd() != pf::HWND{}) m_PriceEdit.EnableWindow(m_OrderTypeText[0] != 'M');
    if (m_OpenCloseCombo.GetSafeHwnd() != pf::HWND{}) {
        // The list depends on the right, so it is rebuilt on each call and before the selection
        // below. Without the reset the entries would pile up with each new symbol.
        m_OpenCloseCombo.ResetContent();
        m_OpenCloseCombo.AddString("OPEN");
        m_OpenCloseCombo.AddString("CLOSE");
        // A put has no covered sell.
        if (right == 'C') m_OpenCloseCombo.AddString("COVER");
    }
    SelectComboText(m_OpenCloseCombo, doc->m_OpenCloseText, m_OpenCloseText, sizeof m_OpenCloseText);
    SelectComboText(m_ExchangeCombo, doc->m_ExchangeText, m_ExchangeText, sizeof m_ExchangeText);
}

// ---------------------------------------------------------------- symbol

void COptionOrderBox::SubscribeOption(const std::string& key) {
    // The table entry comes before the requests, so that the view is already listed when the
    // answers arrive. The key goes straight into frames; the callers here pass only keys that
    // IsSubscribableSymbol accepted.
    g_OptionSubscriptions.Add(key, this, kMaskOption);
    // Both requests go whatever the table says: the server answers each with a fresh snapshot.
    SendOption(ComposeFrame("A,", {"3", "1", key}));
    SendOption(ComposeFrame("A,", {"2", "1", key}));
}

void COptionOrderBox::SubscribeUnderlying(const std::string& underlying) {
    if (!IsSubscribableSymbol(underlying)) return;
    {
        // The handover learns the name before the subscription is added, so that the first message
        // for the underlying finds it there.
        std::lock_guard<std::mutex> g(m_Handover->lock);
        m_Handover->underlying = underlying;
    }
    // m_UnderlyingSymbol is not set here, yet ReleaseSubscriptions and OnDestroy remove this entry
    // by it, so whoever calls must keep it equal to the name passed.
    g_MainSubscriptions.Add(underlying, this, kMaskUnderlying);
    if (auto frame = ComposeFrame("A,", {"1", "1", underlying})) SendFrameToServer(*frame, kTargetMain);
}

void COptionOrderBox::DropQueuedMessages() {
    // Old messages can wait in two places, the ring and the handover's list, and both are emptied.
    // Only the list needs the handover's lock.
    m_Ring->Reset();
    std::lock_guard<std::mutex> g(m_Handover->lock);
    m_Handover->messages.clear();
}

// Must run before LoadSymbol, which clears m_UnderlyingSymbol and would leave the underlying's
// entry in the table. The queues are emptied after the removals, so that messages which came up to
// then are dropped too.
void COptionOrderBox::ReleaseSubscriptions() {
    g_OptionSubscriptions.Remove(m_SubscribedSymbol, this, kMaskOption);
    if (!m_UnderlyingSymbol.empty()) g_MainSubscriptions.Remove(m_UnderlyingSymbol, this, kMaskUnderlying);
    DropQueuedMessages();
}

void COptionOrderBox::RestoreRedraw() {
    if (m_RedrawSuspended == 0) return;
    // The flag is cleared before the handle test, so a second call does nothing even when the
    // window is already gone.
    m_RedrawSuspended = 0;
    if (GetSafeHwnd() == pf::HWND{}) return;
    SetRedraw(true);
    // Changes made while redraw was off were not painted, so the whole view is marked for repaint.
    Invalidate();
}

// Switches the box to a new key. The caller must first release the old subscriptions and
// afterwards set m_SubscribedSymbol, which this method does not touch. An empty key returns before
// anything changes.
void COptionOrderBox::LoadSymbol(const std::string& key) {
    if (key.empty()) return;
    // Held to the end of the method, so that other holders of m_BoxLock never see the new symbol
    // beside the old one's quote or order state.
    pf::CsGuard guard(m_BoxLock);
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_Symbol = key;

    // A snapshot cut short by the change must not leave the box without repaint.
    RestoreRedraw();
    m_SnapshotPhase = 1;
    m_ClearAtFirstRow = 1;
    m_LivePhase = 0;
    m_FullQuoteSeen = 0;

    m_OptionQuote.Reset();
    m_UnderlyingQuote.Reset();
    m_Strike = 0;
    m_FurtherPrice = 0;
    m_UnderlyingSymbol.clear();
    ClearValues();
    ResetOrderEntry();
    m_PrevBid = 0;
    m_LastOrderId[0] = '\0';
    m_LastRefId = -1;
    ShowMessage("");
    m_MessageColor = 0;
    // A COLORREF has red in its lowest byte, so this background is red, not blue.
    SetBidBackColor(0x0000FF);

    m_Symbol = key;
    {
        // The new key is in place before SubscribeOption asks for data. The underlying stays empty
        // until SubscribeUnderlying names the new one, so the old name is not kept beside the new
        // option.
        std::lock_guard<std::mutex> g(m_Handover->lock);
        m_Handover->symbol = key;
        m_Handover->underlying.clear();
    }
    // Comes after ResetOrderEntry, which sets m_Right to ' ', and before ApplyOrderDefaults, whose
    // open/close list depends on it.
    m_Right = RightOfKey(key);
    ApplyOrderDefaults(m_Right);
    SubscribeOption(key);
    if (g_ServerLock.load() == 0) EnableOrderButtons();
}

// Returns 0 only for a key that cannot stand in a frame; a key that is already shown also returns
// 1.
int32_t COptionOrderBox::SetSymbol(const char* symbolKey, int32_t /*instrumentType*/) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key that could not stand in a frame never reaches the server.
    if (!key.empty() && !IsSubscribableSymbol(key)) return 0;
    // The symbol edit hands over only a key it did not hand over before, but it never learns a
    // key the box took from the chain, a file or a link: the key the box shows, entered again
    // (an Enter released over the edit after a confirmation), is no change and must not forget
    // the box's last order, its message line or its typed price.
    if (!key.empty() && key == m_Symbol && key == m_SubscribedSymbol) return 1;
    // Goes first because it still needs the old m_SubscribedSymbol and m_UnderlyingSymbol.
    if (!m_SubscribedSymbol.empty()) ReleaseSubscriptions();
    if (!key.empty()) {
        UpdateLinkSymbol(this, key.c_str());
        // The 1 sent with the key is the only instrument type that ReceiveLinkedSymbol accepts.
        BroadcastLinkSymbol(this, key.c_str(), 1);
    }
    LoadSymbol(key);
    if (!key.empty()) m_SubscribedSymbol = key;
    return 1;
}

void COptionOrderBox::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // Keys of another instrument type, the key already shown and keys that cannot stand in a frame
    // are passed over without a change, so the box keeps its subscriptions.
    if (instrumentType != 1 || key == m_Symbol || !IsSubscribableSymbol(key)) return;
    if (!m_SubscribedSymbol.empty()) ReleaseSubscriptions();
    m_SubscribedSymbol.clear();
    LoadSymbol(key);
    // LoadSymbol does not touch the symbol edit, so a key that came from a link is shown here.
    m_SymbolEdit.ShowAllSelected(DisplayLinkedSymbol(key));
    m_SubscribedSymbol = key;
    // Only this window's own link entry is updated. Unlike SetSymbol, nothing is broadcast, so a
    // received symbol is not sent round the group again.
    UpdateLinkSymbol(this, key.c_str());
}

// ---------------------------------------------------------------- drag

void COptionOrderBox::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    StartSymbolDrag(this, m_Symbol.c_str(), kLinkName, 1);
    // The drag's loop swallowed the release; the window still sees one.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // The position is packed as x in the low 16 bits and y in the high 16: (10, 20) gives 20 *
    // 65536 + 10 = 1310730. The casts to uint16_t keep a negative x from spilling into y's half.
    SendMessage(pf::WM_LBUTTONUP, 0,
                static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

// ---------------------------------------------------------------- settings

void COptionOrderBox::PrepareContextMenu(pf::Menu& popup) const {
    PrepareAlwaysOnTopItem(popup, ID_OB_ALWAYS_ON_TOP, FloatingFrames());
    popup.CheckMenuItem(ID_OB_ALWAYS_ON_TOP,
                        pf::MF_BYCOMMAND | (m_AlwaysOnTop != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED));
}

void COptionOrderBox::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_OPTION_BOX_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // With TPM_RETURNCMD the chosen id is returned instead of sent, and 0 means that nothing was
    // chosen. The id is then sent as WM_COMMAND, so that it goes through the message map like any
    // other command.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void COptionOrderBox::OnFont() {
    pf::FontDialog dlg(&m_Font, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParent());
    if (dlg.DoModal() != pf::IDOK) return;
    m_Font = dlg.GetLogFont();
    ApplyFont();
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_Font = m_Font;
}

void COptionOrderBox::OnColors() {
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    CEcnColorDlg dlg(this);
    // The dialog works on copies, so cancelling leaves the document's colours alone.
    // OnInitialUpdate counts the same colours with kLevelColors, so that count and kLevels have to
    // agree.
    for (int i = 0; i < CEcnColorDlg::kLevels; ++i) dlg.m_Colors[static_cast<size_t>(i)] = doc->GetLevelColor(i);
    dlg.m_EcnDisabled = 1;
    if (dlg.DoModal() != pf::IDOK) return;
    for (int i = 0; i < CEcnColorDlg::kLevels; ++i) doc->SetLevelColor(i, dlg.m_Colors[static_cast<size_t>(i)]);
    for (CMontageListCtrl* list : {&m_BidList, &m_AskList}) {
        for (int i = 0; i < CEcnColorDlg::kLevels; ++i) list->SetLevelColor(i, doc->GetLevelColor(i));
        // Called once after all levels are set, so that rows already in the list are not refreshed
        // for each single colour.
        list->RefreshLevelColors();
    }
    Invalidate();
    UpdateWindow();
}

void COptionOrderBox::OnAlwaysOnTop() {
    // The toggle returns the new state, which is kept in the view for the menu's check mark and in
    // the document for the next opening.
    m_AlwaysOnTop = ToggleAlwaysOnTop(FloatingFrames());
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->m_AlwaysOnTop = m_AlwaysOnTop;
}

void COptionOrderBox::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(m_AlwaysOnTop != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void COptionOrderBox::OnSaveAs() {
    if (COptionOrderBoxDoc* doc = GetBoxDoc()) doc->DoSave({}, true);
}

pf::LRESULT COptionOrderBox::OnUpdateTitle(pf::WPARAM, pf::LPARAM) {
    // Puts back the title that NameWindowDocument returned in OnInitialUpdate.
    if (pf::Document* doc = GetDocument()) doc->SetTitle(m_TitleText);
    return 0;
}

pf::LRESULT COptionOrderBox::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return 1;
    // Column 0 is skipped, so column c goes to entry c - 1 and CONTRACT, column 4, to entry 3.
    // SetupMontageColumns reads the entries back in the same way. The clamp keeps each stored
    // width between 0 and kMaxPixels.
    for (int c = 1; c <= 4; ++c) {
        doc->m_BidColumnWidths[static_cast<size_t>(c - 1)] = std::clamp(m_BidList.GetColumnWidth(c), 0, COptionOrderBoxDoc::kMaxPixels);
        doc->m_AskColumnWidths[static_cast<size_t>(c - 1)] = std::clamp(m_AskList.GetColumnWidth(c), 0, COptionOrderBoxDoc::kMaxPixels);
    }
    return 1;
}

pf::LRESULT COptionOrderBox::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return 1;
    const std::pair<CMontageListCtrl*, std::array<int32_t, 50>*> lists[] = {{&m_BidList, &doc->m_BidColumnOrder},
                                                                           {&m_AskList, &doc->m_AskColumnOrder}};
    for (const auto& [list, stored] : lists) {
        const std::vector<int> order = list->GetColumnOrderArray();
        // Stops at the shorter of the two, so more than 50 columns cannot write past the array.
        // Entries after the last column keep their old values, which does no harm as
        // SetupMontageColumns reads only as many as the list has columns.
        for (size_t i = 0; i < order.size() && i < stored->size(); ++i) (*stored)[i] = order[i];
    }
    return 1;
}
