// The futures DOM window: lifetime, controls, symbol changes, links and drops, the context
// menu and the panes' registration. The quote feed is in FuturesDomeFeed.cpp.
#include "futures/FuturesDome.h"

#include <algorithm>
#include <cctype>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/LevelOneRows.h"
#include "futures/FuturesTree.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "ordertools/FontSettingsDlg.h"
#include "ordertools/OpenOrdersDlg.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/TextRow.h"
#include "shell/controls/WindowRegistry.h"

// Runs the futures DOM window around one current symbol key, which the picker, typed entry, a
// linked window or the stored document can set. A symbol change by pick or link drops the old
// key's subscriptions and queued messages, resets the quote and the panes, subscribes the new key,
// sends its requests and stores it in the document. The view shares a locked handover with a
// worker that runs from OnCreate to OnDestroy. The document holds the settings, and the panes
// register themselves and may be absent, so their pointers are tested before use. Until
// OnInitialUpdate has finished, the initialised flag keeps size changes out of the document.
PF_BEGIN_MESSAGE_MAP(CFuturesDome, CFormViewUpdateWnd)
    ON_MESSAGE(CFuturesDome::WM_UPDATE_TITLE, OnUpdateTitle)
    ON_MESSAGE(CFuturesDome::WM_REFRESH_OPEN_ORDERS, OnRefreshOpenOrders)
    ON_MESSAGE(CFuturesDome::WM_DOME_FEED, OnDomeFeed)
    ON_MESSAGE(WM_FUTURES_CONTRACT_PICKED, OnContractPicked)
    ON_COMMAND(ID_FD_FONTS, OnFonts)
    ON_COMMAND(ID_FD_TAS_COLUMNS, OnTimeOfSaleColumns)
    ON_COMMAND(ID_FD_TAS_DISABLE, OnToggleTimeOfSale)
    ON_COMMAND(ID_FD_LADDER_ENTRY, OnToggleLadderOrderEntry)
    ON_COMMAND(ID_FD_HIDE_BUTTONS, OnToggleHideButtons)
    ON_COMMAND(ID_FD_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_FD_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
    // ---- order entry and positions ----
    ON_COMMAND(203, OnHotkeyBuy)
    ON_COMMAND(236, OnHotkeyBuy)
    ON_COMMAND(204, OnHotkeySell)
    ON_COMMAND(237, OnHotkeySell)
    ON_COMMAND(249, OnCancelLastOrder)
    ON_COMMAND(481, OnQuickShareChange)
    ON_COMMAND(ID_FD_DEFAULTS, OnDefaultSettings)
    ON_BN_CLICKED(IDC_FD_QUANTITY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_FD_QUANTITY_DOWN, OnQuantityDown)
    ON_BN_CLICKED(IDC_FD_STOP_UP, OnStopPriceUp)
    ON_BN_CLICKED(IDC_FD_STOP_DOWN, OnStopPriceDown)
    ON_EN_CHANGE(IDC_FD_QUANTITY, OnQuantityChanged)
    ON_MESSAGE(CFuturesDome::WM_WORKING_ORDERS_CHANGED, OnWorkingOrdersChanged)
    // ---- end of order entry and positions ----
PF_END_MESSAGE_MAP()

namespace {

// A key starts with a two-character prefix, such as the "US" that PickContract puts before a
// picked symbol. The two helpers below cut at this length.
constexpr int kPrefixChars = 2;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// ComposeFrame may return no frame; nothing is sent then and the caller is not told.
void SendOption(const std::optional<std::string>& frame) {
    if (frame) SendFrameToServer(*frame, kTargetOption);
}

// "\x01A,6,1,<key>\x03": the futures depth of the key.
void RequestDepth(const std::string& key) { SendOption(ComposeFrame("A,", {"6", "1", key})); }
// "\x01A,5,1,<key>\x03": the futures Level I of the key.
void RequestLevel1(const std::string& key) { SendOption(ComposeFrame("A,", {"5", "1", key})); }

// The key as the picker shows it: "US" dropped, another prefix as "XX:rest", nothing for a
// key of two characters or less.
std::string PickerText(const std::string& key) {
    // A bare prefix such as "US" also ends here, so the cuts below always leave at least one
    // character.
    if (key.size() <= kPrefixChars) return {};
    if (key.compare(0, kPrefixChars, "US") == 0) return key.substr(kPrefixChars);
    // "CAXYZ" becomes "CA:XYZ", while "USXYZ" has already left as "XYZ".
    return key.substr(0, kPrefixChars) + ":" + key.substr(kPrefixChars);
}

// The key without its prefix; whole below three characters.
std::string WithoutPrefix(const std::string& key) {
    // The prefix is lost without a trace: "USXYZ" and "CAXYZ" both give "XYZ", so the result
    // cannot be turned back into a key.
    return key.size() > kPrefixChars ? key.substr(kPrefixChars) : key;
}

// The labels and edits of rows 1 to 4 that take the DOM font (not the picker, the symbol
// edit, "vw:" and the VWAP value, the marker or the stop-price controls).
constexpr int kLabelFontIds[] = {
    IDC_FD_HIGH_LABEL,    IDC_FD_HIGH,          IDC_FD_LOW_LABEL,      IDC_FD_LOW,
    IDC_FD_CLOSE_LABEL,   IDC_FD_CLOSE,         IDC_FD_OPEN_LABEL,     IDC_FD_OPEN,
    IDC_FD_LAST_LABEL,    IDC_FD_LAST,          IDC_FD_SPACER,         IDC_FD_CHANGE,
    IDC_FD_SIZE_LABEL,    IDC_FD_SIZE,          IDC_FD_VOLUME_LABEL,   IDC_FD_VOLUME,
    IDC_FD_MAINT_LABEL,   IDC_FD_INITIAL_LABEL, IDC_FD_SPREAD_LABEL,   IDC_FD_QUANTITY_LABEL,
    IDC_FD_POSITION_LABEL, IDC_FD_PNL_LABEL,    IDC_FD_MAINT,          IDC_FD_INITIAL,
    IDC_FD_SPREAD,        IDC_FD_QUANTITY,      IDC_FD_QUANTITY_UP,    IDC_FD_QUANTITY_DOWN,
    IDC_FD_POSITION,      IDC_FD_PNL,
};

}  // namespace

// ---------------------------------------------------------------- construction

CFuturesDome::CFuturesDome()
    : CFormViewUpdateWnd(IDD_FUTURES_DOME),
      workingOrders(std::make_unique<CWorkingOrderMap>()),
      contractPicker(std::make_unique<CTreeComboBox>(std::make_unique<CFuturesTreeCtrl>())),
      faceBrush(pf::GetSysColor(pf::COLOR_BTNFACE)),
      positionBrush(pf::RGB(0, 255, 0)),
      dropTarget(kLinkName),
      ring(std::make_shared<CMessageRing>(kRingSlots)),
      handover(std::make_shared<Handover>()) {}

CFuturesDome::~CFuturesDome() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

// Null when there is no document or it is of another class; callers test for that before they
// touch a setting.
CFuturesDomeDoc* CFuturesDome::GetDomeDoc() const { return dynamic_cast<CFuturesDomeDoc*>(GetDocument()); }

// Lets the base build each control from the dialog template and swaps only the picker for the tree
// combo that this view already owns.
std::unique_ptr<pf::Wnd> CFuturesDome::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made || item.id != IDC_FD_PICKER) return made;
    // The tree combo takes the template control's place.
    contractPicker->ReplaceWindow(made.get());
    // The combo stays owned by contractPicker, so the caller gets nothing to own; the template
    // control is destroyed when made goes out of scope.
    return nullptr;
}

int CFuturesDome::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // The whole client area is only a provisional size; LayoutControls later puts the edit at 5,5
    // with 75 by 20.
    const pf::RECT rc = GetClientRect();
    symbolEdit.Create(this, rc, IDC_FD_SYMBOL,
                      pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_WANTRETURN |
                          pf::ES_AUTOHSCROLL);
    symbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::FuturesDome);
    dropTarget.Register(this);
    // Written without the lock because the worker starts only on the next line. Once it runs, the
    // handover is changed under its lock.
    handover->window = GetSafeHwnd();
    StartWorker();
    return 0;
}

// Brings the stored settings into the window in a fixed order: symbol, picker, pane size, fonts,
// layout, subscriptions, link group, document name. Without a document it stops early and
// initialised stays 0.
void CFuturesDome::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;

    // A stored symbol goes into frames: one that could not stand in a frame is dropped.
    std::string stored = doc->symbol;
    if (!IsSubscribableSymbol(stored)) stored.clear();
    // LeaveOldSymbol unsubscribes committedKey, so it has to name the key subscribed below. It
    // also makes a pick of the same contract a no-op.
    committedKey = stored;
    symbol = stored;
    {
        // The worker has been running since OnCreate, so the key is handed over under the lock.
        std::lock_guard<std::mutex> g(handover->lock);
        handover->symbol = stored;
    }

    if (contractPicker->GetSafeHwnd() != pf::HWND{}) {
        contractPicker->CreateDropTree(WithoutPrefix(symbol), 300, 300);
        // The tree reports a pick to this window, where OnContractPicked takes it.
        if (auto* tree = dynamic_cast<CFuturesTreeCtrl*>(&contractPicker->GetTree())) tree->SetNotifyWindow(this);
    }
    symbolEdit.SetView(this);
    ShowEntry(false);

    // The stored size can be applied only when the view sits in a splitter pane. The OnSize that
    // RecalcLayout may cause leaves the document alone, since initialised is still 0.
    if (auto* splitter = dynamic_cast<pf::SplitterWnd*>(GetParent())) {
        splitter->SetRowInfo(0, doc->domPaneHeight, 0);
        splitter->SetColumnInfo(0, doc->domPaneWidth, 0);
        splitter->RecalcLayout();
    }

    alwaysOnTop = doc->alwaysOnTop;
    SetAlwaysOnTop(alwaysOnTop, FloatingFrames());

    markerFont = pf::Font::Create(-35, 0, 0, 0, 400, false, false, false, 0, 1, 2, 1, 0x22, "MS Sans Serif");
    if (pf::Wnd* marker = GetDlgItem(IDC_FD_MARKER)) marker->SetFont(markerFont, false);
    labelFont = pf::Font(doc->domFont);
    ApplyLabelFont();

    useDefaultQuantity = doc->useDefaultQuantity;
    quantityFollowsPosition = doc->quantityFollowsPosition;
    const pf::RECT rc = GetClientRect();
    LayoutControls(rc.right - rc.left, rc.bottom - rc.top);
    ResetQuote();
    // A pane that registers later gets the same setting in SetDepthPane.
    if (depthPane != nullptr) depthPane->SetButtonsHidden(doc->hideButtons);
    timeOfSaleEnabled = doc->timeOfSaleEnabled;

    if (!symbol.empty()) {
        symbolEdit.SetWindowText(SymbolKeyToDisplay(symbol));
        ShowPickerText(PickerText(symbol));
        // Only the window's own mask is added here, not those of the panes.
        g_OptionSubscriptions.Add(symbol, this, kMaskDome);
        // The product record (margins, fraction code, tick) comes only with the Level I,
        // whatever the time-and-sales switch says.
        RequestLevel1(symbol);
        RequestDepth(symbol);
    }

    // The id goes in by address and may come back changed. It is stored before WriteWindowDocument
    // below, so the written document carries the id of the group actually joined.
    int32_t layoutId = doc->layoutId;
    JoinLinkGroup(this, kLinkName, &layoutId, symbol.c_str());
    doc->layoutId = layoutId;

    titleText = NameWindowDocument(*doc, kFuturesDomeKindName, kFuturesDomeExtension);
    WriteWindowDocument(*doc);

    // From here on OnSize lays out the controls and records the pane size.
    initialised = 1;
    // Messages that came before the initial update wait for it.
    pf::PostMessage(GetSafeHwnd(), WM_DOME_FEED, 0, 0);
}

// Takes the window apart in the reverse direction: worker, subscriptions, queued messages, link
// group, drop target, and the base last, while the window handle is still there for the steps
// before it.
void CFuturesDome::OnDestroy() {
    // The worker goes first: nothing may be handed over once the window leaves.
    StopWorker();
    if (timeOfSalePane != nullptr) timeOfSalePane->RequestStop();
    if (!symbol.empty()) {
        g_OptionSubscriptions.Remove(symbol, this, kMaskDome);
        // The pane's subscription goes whatever the switch says.
        if (timeOfSalePane != nullptr) g_OptionSubscriptions.Remove(symbol, timeOfSalePane, kMaskTimeOfSale);
        if (depthPane != nullptr) g_OptionSubscriptions.Remove(symbol, depthPane, kMaskDepth);
    }
    // Messages still queued belong to a window that is going, so both the ring and the handover
    // list are emptied.
    ring->Reset();
    {
        std::lock_guard<std::mutex> g(handover->lock);
        handover->messages.clear();
        // The handover is a shared object that can outlive this view; the cleared handle leaves it
        // no window to post to.
        handover->window = pf::HWND{};
    }
    LeaveLinkGroup(this);
    dropTarget.Revoke();
    // The tree's contracts are deleted only with no floating windows open and only after a
    // complete initial update.
    if (!FloatingFrames() && initialised != 0)
        if (auto* tree = dynamic_cast<CFuturesTreeCtrl*>(&contractPicker->GetTree())) tree->DeleteAllContracts();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout, fonts, colours

void CFuturesDome::LayoutControls(int cx, int /*cy*/) {
    // Whole-number division: a client width of 800 gives 50 and 100, and 810 gives 50 and 101.
    // Only rows 1 and 2 follow the width; rows 3 and 4 use fixed pixels.
    const int q = cx / 16;
    const int e = cx / 8;
    auto place = [this](int id, int x, int y, int w, int h) {
        // Moves without a repaint, because OnSize invalidates the whole view once afterwards. An
        // id without a control is skipped.
        if (pf::Wnd* c = GetDlgItem(id)) c->MoveWindow(x, y, w, h, false);
    };
    // Row 1.
    if (contractPicker->GetSafeHwnd() != pf::HWND{}) contractPicker->MoveWindow(5, 5, 75, 20, false);
    // The same rectangle as the picker on purpose: ShowEntry shows one of the two and hides the
    // other.
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(5, 5, 75, 20, false);
    // Rows 1 and 2: each label at least as wide as its text, the value after it giving way.
    static constexpr LevelOneRowIds kRows = {
        {IDC_FD_HIGH_LABEL, IDC_FD_HIGH, IDC_FD_LOW_LABEL, IDC_FD_LOW, IDC_FD_CLOSE_LABEL, IDC_FD_CLOSE,
         IDC_FD_OPEN_LABEL, IDC_FD_OPEN},
        {IDC_FD_LAST_LABEL, IDC_FD_LAST, IDC_FD_SPACER, IDC_FD_CHANGE, IDC_FD_SIZE_LABEL, IDC_FD_SIZE,
         IDC_FD_VOLUME_LABEL, IDC_FD_VOLUME, IDC_FD_VWAP_LABEL, IDC_FD_VWAP}};
    PlaceLevelOneRows(*this, kRows, q, e, e, 25);
    auto item = [this](int id, int share) { return TextRowItem{GetDlgItem(id), share, true, 0}; };
    // Row 3: the captions over the fields of row 4; a caption wider than its field takes room
    // from the next one.
    // The margin edits hold a margin of five figures with seven decimals ("12000.0000000").
    constexpr int kMargin = 100;
    // The shares add up to the x positions of row 4: three margins end at 300, quantity at 350,
    // the gap at 420, position at 470, P&L at 550, where the stop caption starts. The gap of 70
    // leaves room for the quantity arrows and the marker. Change a share here and the matching
    // offset below together.
    const TextRowItem row3[] = {item(IDC_FD_MAINT_LABEL, kMargin),  item(IDC_FD_INITIAL_LABEL, kMargin),
                                item(IDC_FD_SPREAD_LABEL, kMargin), item(IDC_FD_QUANTITY_LABEL, 50),
                                {nullptr, 70},                      item(IDC_FD_POSITION_LABEL, 50),
                                item(IDC_FD_PNL_LABEL, 80),         item(IDC_FD_STOP_LABEL, 100)};
    PlaceTextRow(row3, 0, 55, 20);
    // Row 4.
    const int q0 = 3 * kMargin;
    place(IDC_FD_MAINT, 0, 75, kMargin, 25);
    place(IDC_FD_INITIAL, kMargin, 75, kMargin, 25);
    place(IDC_FD_SPREAD, 2 * kMargin, 75, kMargin, 25);
    place(IDC_FD_QUANTITY, q0, 75, 50, 25);
    // The two arrows are stacked: 75 to 87 and 87 to 99, just inside the field's bottom edge at
    // 100.
    place(IDC_FD_QUANTITY_UP, q0 + 50, 75, 20, 12);
    place(IDC_FD_QUANTITY_DOWN, q0 + 50, 87, 20, 12);
    place(IDC_FD_POSITION, q0 + 120, 74, 50, 25);
    place(IDC_FD_PNL, q0 + 170, 74, 80, 25);
    place(IDC_FD_STOP, q0 + 250, 74, 50, 25);
    place(IDC_FD_STOP_UP, q0 + 300, 74, 20, 12);
    place(IDC_FD_STOP_DOWN, q0 + 300, 86, 20, 13);
    // The working-order marker.
    place(IDC_FD_MARKER, q0 + 75, 55, 40, 44);
}

// Gives labelFont to the listed controls without redrawing each one, then repaints once. Callers
// must assign labelFont first.
void CFuturesDome::ApplyLabelFont() {
    for (int id : kLabelFontIds)
        if (pf::Wnd* c = GetDlgItem(id)) c->SetFont(labelFont, false);
    Invalidate();
}

void CFuturesDome::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive while the window is being set up are not the user's; recording them would
    // overwrite the stored pane size before OnInitialUpdate has applied it.
    if (initialised == 0) return;
    if (CFuturesDomeDoc* doc = GetDomeDoc()) {
        doc->domPaneWidth = cx;
        doc->domPaneHeight = cy;
    }
    LayoutControls(cx, cy);
    Invalidate();
}

// Colours four fields by control id and leaves the rest to the base. The returned brushes are
// members because the caller uses the pointer after this method has returned.
const pf::Brush* CFuturesDome::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    const int id = static_cast<int>(wnd->GetDlgCtrlID());
    pf::COLORREF text = 0;
    switch (id) {
        case IDC_FD_CHANGE: text = changeColor; break;
        case IDC_FD_MARKER: text = pf::RGB(255, 0, 0); break;
        case IDC_FD_VWAP: text = vwapColor; break;
        case IDC_FD_POSITION:
            // Rebuilt on each request, so the background follows positionColor. Unlike the other
            // fields, this one fills its background with its own colour instead of the button
            // face.
            positionBrush = pf::Brush(positionColor);
            dc->SetTextColor(pf::RGB(0, 0, 0));
            dc->SetBkColor(positionColor);
            return &positionBrush;
        default: return def;
    }
    dc->SetTextColor(text);
    dc->SetBkColor(pf::GetSysColor(pf::COLOR_BTNFACE));
    dc->SetBkMode(pf::TRANSPARENT);
    return &faceBrush;
}

// ---------------------------------------------------------------- typed entry

bool CFuturesDome::PreTranslateMessage(pf::MSG* msg) {
    // A symbol is typed where no field takes the key (the picker, the window itself); a key
    // typed into the quantity lands there.
    if (msg != nullptr && entryActive == 0 && KeyOpensSymbolEntry(*msg, true)) {
        // For letters and digits the virtual-key code equals the upper-case character, so pressing
        // the E key puts "E" into the edit.
        const auto vk = static_cast<unsigned>(msg->wParam);
        ShowEntry(true);
        // Set by hand, as ShowEntry only clears it. While it is 1, further keys go to the edit
        // instead of opening the entry again.
        entryActive = 1;
        symbolEdit.SetFocus();
        // Selecting everything first makes the typed character replace the previous symbol rather
        // than extend it.
        symbolEdit.SetSel(0, -1);
        symbolEdit.ReplaceSel(std::string(1, static_cast<char>(vk)));
        // The key is used up here; passed on, it would reach the edit a second time as a
        // character.
        return true;
    }
    if (TrackOrderKeys(msg)) return true;
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// Swaps the picker and the symbol edit, which lie on the same spot. The hidden one is disabled as
// well, so it cannot take input. Either may not have a window yet and is then left alone.
void CFuturesDome::ShowEntry(bool entry) {
    if (contractPicker->GetSafeHwnd() != pf::HWND{}) {
        contractPicker->ShowWindow(entry ? pf::SW_HIDE : pf::SW_SHOW);
        contractPicker->EnableWindow(!entry);
        if (!entry) contractPicker->Invalidate();
    }
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) {
        symbolEdit.ShowWindow(entry ? pf::SW_SHOW : pf::SW_HIDE);
        symbolEdit.EnableWindow(entry);
    }
    if (!entry) entryActive = 0;
}

// The tree keeps the text even before the combo has a window, and ControlText reads it from there.
void CFuturesDome::ShowPickerText(const std::string& text) {
    contractPicker->GetTree().SetCurrentText(text);
    if (contractPicker->GetSafeHwnd() != pf::HWND{}) contractPicker->SetWindowText(text);
}

// Records the key and puts it, without its prefix, into the hidden edit. SetSymbol records the key
// but leaves the edit alone, which is why PickContract calls this after it.
void CFuturesDome::CommitEntryKey(const std::string& key) {
    committedKey = key;
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.SetWindowText(WithoutPrefix(key));
}

// ---------------------------------------------------------------- symbol

pf::LRESULT CFuturesDome::OnContractPicked(pf::WPARAM wParam, pf::LPARAM) {
    const auto* contract = reinterpret_cast<const CFuturesContract*>(wParam);
    if (contract == nullptr) return 0;
    PickContract(contract->symbol);
    return 0;
}

// Turns a contract symbol from the tree into a key: "XYZ" becomes "USXYZ". An empty symbol, the
// current key or one that cannot be subscribed changes nothing, so picking the same contract again
// does not restart its feed.
void CFuturesDome::PickContract(const std::string& contractSymbol) {
    if (contractSymbol.empty()) return;
    const std::string key = "US" + contractSymbol;
    if (key == committedKey || !IsSubscribableSymbol(key)) return;
    SetSymbol(key.c_str(), 2);
    CommitEntryKey(key);
}

// Undoes the subscriptions of committedKey with the masks that SubscribeSymbol added. It must run
// before committedKey is overwritten, or the old key would stay subscribed.
void CFuturesDome::LeaveOldSymbol() {
    const std::string& old = committedKey;
    if (!old.empty()) {
        g_OptionSubscriptions.Remove(old, this, kMaskDome);
        // With the switch off there is nothing to remove: OnToggleTimeOfSale has already taken the
        // pane's subscription away.
        if (timeOfSaleEnabled != 0 && timeOfSalePane != nullptr)
            g_OptionSubscriptions.Remove(old, timeOfSalePane, kMaskTimeOfSale);
        if (depthPane != nullptr) g_OptionSubscriptions.Remove(old, depthPane, kMaskDepth);
    }
    // Messages of the old key must not be applied to the new one, so they go before the new
    // subscription is made.
    DropQueuedMessages();
}

// Returns 1 when the key was taken and 0 when it was refused; a refused key leaves the display,
// the subscriptions and the link group as they were. Null counts as empty.
int32_t CFuturesDome::SetSymbol(const char* symbolKey, int32_t /*instrumentType*/) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key that could not stand in a frame never reaches the server.
    if (!key.empty() && !IsSubscribableSymbol(key)) return 0;
    ShowPickerText(PickerText(key));
    ShowEntry(false);
    LeaveOldSymbol();
    if (!key.empty()) UpdateLinkSymbol(this, key.c_str());
    symbolChanged = 1;
    SubscribeSymbol(key);
    committedKey = key;
    return 1;
}

// Takes a symbol from a linked window, but only for instrument type 2, the type this window gives
// its own drags, and only once both panes are attached. A key that cannot be subscribed is ignored
// before anything has changed.
void CFuturesDome::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (instrumentType != 2 || timeOfSalePane == nullptr || depthPane == nullptr) return;
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (!IsSubscribableSymbol(key)) return;
    ShowPickerText(WithoutPrefix(key));
    ShowEntry(false);
    LeaveOldSymbol();
    SubscribeSymbol(key);
    CommitEntryKey(key);
    UpdateLinkSymbol(this, key.c_str());
}

// Makes key the current symbol for the view, the worker, the panes and the document. The caller
// must have left the old symbol first, since nothing is unsubscribed here. Quote and panes are
// reset before the subscriptions are added, so the first data meets an empty state.
void CFuturesDome::SubscribeSymbol(const std::string& key) {
    if (key.empty()) return;
    // The new symbol's product record has yet to arrive, and the old one's margins and tick must
    // not count for it.
    productSeen = 0;
    symbol = key;
    {
        // The worker may be reading the handover at this moment, so its copy of the key changes
        // under the lock.
        std::lock_guard<std::mutex> g(handover->lock);
        handover->symbol = key;
    }
    ResetQuote();
    // The panes start over with the new key before anything of it can come.
    if (timeOfSalePane != nullptr) timeOfSalePane->ResetForSymbol(key);
    if (depthPane != nullptr) depthPane->ResetForSymbol(key);

    g_OptionSubscriptions.Add(key, this, kMaskDome);
    if (timeOfSaleEnabled != 0 && timeOfSalePane != nullptr)
        g_OptionSubscriptions.Add(key, timeOfSalePane, kMaskTimeOfSale);
    if (depthPane != nullptr) g_OptionSubscriptions.Add(key, depthPane, kMaskDepth);
    // Level I first: without its product record no order is taken and the ladder never
    // centres. The pane asks only for the prints here, so the request goes out once.
    RequestLevel1(key);
    RequestDepth(key);
    // The pane opens its own window for the history as it asks for it.
    if (timeOfSaleEnabled != 0 && timeOfSalePane != nullptr) timeOfSalePane->RequestPrintsHistory(key);
    // The document keeps the key, and OnInitialUpdate subscribes it again when the window is next
    // opened.
    if (CFuturesDomeDoc* doc = GetDomeDoc()) doc->SetSymbol(key);
}

// ---------------------------------------------------------------- panes

void CFuturesDome::SetDepthPane(CFuturesDepth* pane) {
    depthPane = pane;
    if (pane == nullptr) return;
    pane->SetWorkingOrders(workingOrders.get());
    if (CFuturesDomeDoc* doc = GetDomeDoc()) {
        pane->SetButtonsHidden(doc->hideButtons);
        pane->SetOrderEntryEnabled(doc->ladderOrderEntry);
    }
    pane->orderQuantity = orderQuantity;
}

// Raises the flag and then posts the feed message, so that waiting messages are looked at again.
void CFuturesDome::SetDepthReady() {
    depthReady = 1;
    pf::PostMessage(GetSafeHwnd(), WM_DOME_FEED, 0, 0);
}

// Gives the pane pointers straight into the document and to the current symbol, so a change on
// either side is seen by both. They hold only as long as the document and this view live. Without
// a document the fields stay as constructed.
CFuturesTimeOfSaleFields CFuturesDome::TimeOfSaleFields() {
    CFuturesTimeOfSaleFields f;
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return f;
    f.paneWidth = &doc->timeOfSalePaneWidth;
    f.paneHeight = &doc->timeOfSalePaneHeight;
    // The index means price, volume, time, mmid, exchange, the order of columnShown below;
    // ApplyTimeOfSaleColumns relies on the same order.
    for (size_t i = 0; i < 5; ++i) f.columnWidth[i] = &doc->timeOfSaleColumnWidth[i];
    f.columnShown = {&doc->timeOfSaleShowPrice, &doc->timeOfSaleShowVolume, &doc->timeOfSaleShowTime,
                     &doc->timeOfSaleShowMmid, &doc->timeOfSaleShowExchange};
    f.columnOrder = doc->timeOfSaleColumnOrder.data();
    f.printFilter = &doc->printFilter;
    f.font = &doc->timeOfSaleFont;
    f.enabled = &doc->timeOfSaleEnabled;
    f.symbol = &symbol;
    return f;
}

void CFuturesDome::AttachTimeOfSalePane(CFuturesPrintPane* pane) {
    // A pane of another class gives null, and the window then behaves as if it had no
    // time-and-sales pane.
    timeOfSalePane = dynamic_cast<CFuturesTimeOfSale*>(pane);
}

void CFuturesDome::TimeOfSalePaneReady() {
    timeOfSaleReady = 1;
    pf::PostMessage(GetSafeHwnd(), WM_DOME_FEED, 0, 0);
}

// Focus goes to the picker, not the edit, which is hidden and disabled until a typed key opens it
// through PreTranslateMessage.
void CFuturesDome::FocusSymbolEntry() {
    if (contractPicker->GetSafeHwnd() != pf::HWND{}) contractPicker->SetFocus();
}

void CFuturesDome::PrepareTimeOfSaleMenu(pf::Menu& popup) { PrepareContextMenu(popup); }

// Runs a command chosen in the pane through this window's message map, so both menus share one set
// of handlers.
void CFuturesDome::OnTimeOfSaleCommand(pf::UINT commandId) { SendMessage(pf::WM_COMMAND, commandId, 0); }

// Copies the stored quote and then overwrites the values that the window keeps in members of its
// own, so the ladder gets the figures shown above it.
CQuoteSnapshot CFuturesDome::LadderSnapshot() const {
    CQuoteSnapshot s = quote;
    s.open = openPrice;
    s.high = highPrice;
    s.low = lowPrice;
    s.previousClose = prevClose;
    s.last = lastPrice;
    s.bid = bidPrice;
    s.ask = askPrice;
    s.volume = totalVolume;
    s.vwap = vwap;
    s.description = contractText;
    return s;
}

// ---------------------------------------------------------------- links and drops

void CFuturesDome::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    StartSymbolDrag(this, symbol.c_str(), kLinkName, 2);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // Packs the point as the message expects, x in the low and y in the high 16 bits: 10,20 gives
    // 0x0014000A. The 16-bit casts keep a negative x from spilling into y.
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
}

// ---------------------------------------------------------------- context menu

bool CFuturesDome::PrepareContextMenu(pf::Menu& popup) const {
    const CFuturesDomeDoc* doc = GetDomeDoc();
    PrepareAlwaysOnTopItem(popup, ID_FD_ALWAYS_ON_TOP, FloatingFrames());
    popup.CheckMenuItem(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND | (alwaysOnTop != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED));
    const bool ladderEntry = doc != nullptr && doc->ladderOrderEntry == 1;
    const bool hidden = doc != nullptr && doc->hideButtons == 1;
    popup.CheckMenuItem(ID_FD_LADDER_ENTRY, pf::MF_BYCOMMAND | (ladderEntry ? pf::MF_CHECKED : pf::MF_UNCHECKED));
    popup.CheckMenuItem(ID_FD_HIDE_BUTTONS, pf::MF_BYCOMMAND | (hidden ? pf::MF_CHECKED : pf::MF_UNCHECKED));
    // The item disables time and sales, so it is checked while the feed is off.
    popup.CheckMenuItem(ID_FD_TAS_DISABLE,
                        pf::MF_BYCOMMAND | (timeOfSaleEnabled == 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED));
    return true;
}

void CFuturesDome::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_FUTURES_DOME_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it; 0 means the menu
    // was closed without a choice.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

void CFuturesDome::OnFonts() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;
    CFontSettingsDlg dlg(GetParent());
    dlg.m_domeCaption = 1;
    // The dialog edits copies, so cancelling leaves the document and the panes untouched.
    dlg.m_timeOfSaleLogFont = doc->timeOfSaleFont;
    dlg.m_bookLogFont = doc->ladderFont;
    dlg.m_level1LogFont = doc->domFont;
    if (dlg.DoModal() != pf::IDOK) return;
    // The document comes first: the time-and-sales pane holds a pointer to its font there, and
    // ApplyFont is called without one.
    doc->timeOfSaleFont = dlg.m_timeOfSaleLogFont;
    doc->ladderFont = dlg.m_bookLogFont;
    doc->domFont = dlg.m_level1LogFont;
    labelFont = pf::Font(doc->domFont);
    ApplyLabelFont();
    if (timeOfSalePane != nullptr) timeOfSalePane->ApplyFont();
    if (depthPane != nullptr) depthPane->ApplyFonts(doc->ladderFont);
    Invalidate();
}

void CFuturesDome::OnTimeOfSaleColumns() {
    if (CFuturesPrintPane::ChooseColumns(GetParentFrame(), TimeOfSaleFields())) ApplyTimeOfSaleColumns();
}

void CFuturesDome::ApplyTimeOfSaleColumns() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;
    // A shown column whose stored width is 0 (hidden when the widths were saved) comes back
    // at its usual width, which is stored too.
    const int32_t shown[5] = {doc->timeOfSaleShowPrice, doc->timeOfSaleShowVolume, doc->timeOfSaleShowTime,
                              doc->timeOfSaleShowMmid, doc->timeOfSaleShowExchange};
    for (size_t i = 0; i < 5; ++i)
        if (shown[i] != 0 && (doc->timeOfSaleColumnWidth[i] & 0xFFFF) == 0)
            doc->timeOfSaleColumnWidth[i] = CFuturesPrintPane::kRestoredWidths[i];
    if (timeOfSalePane != nullptr) timeOfSalePane->ApplyColumns();
}

// Switches the prints feed on or off and keeps the member, the document and the pane's
// subscription in step. LeaveOldSymbol relies on that: it removes the pane's mask only while the
// switch is on.
void CFuturesDome::OnToggleTimeOfSale() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (timeOfSaleEnabled != 0) {
        timeOfSaleEnabled = 0;
        if (doc != nullptr) doc->timeOfSaleEnabled = 0;
        if (timeOfSalePane != nullptr) {
            timeOfSalePane->SetTradeFeedEnabled(false);
            if (!symbol.empty()) g_OptionSubscriptions.Remove(symbol, timeOfSalePane, kMaskTimeOfSale);
            // Called without a key, in contrast to the reset on a symbol change: the window's own
            // symbol stays, only the pane starts over.
            timeOfSalePane->ResetForSymbol();
        }
        return;
    }
    timeOfSaleEnabled = 1;
    if (doc != nullptr) doc->timeOfSaleEnabled = 1;
    if (timeOfSalePane != nullptr) {
        timeOfSalePane->SetTradeFeedEnabled(true);
        // Adds 0x200, asks for the futures Level I and the day's prints.
        if (!symbol.empty()) timeOfSalePane->SubscribeSymbol(symbol);
    } else if (!symbol.empty()) {
        RequestLevel1(symbol);
        SendOption(ComposeFrame("T2", {symbol}));
    }
}

void CFuturesDome::OnToggleLadderOrderEntry() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;
    doc->ladderOrderEntry = doc->ladderOrderEntry != 0 ? 0 : 1;
    // Without a pane only the document changes; SetDepthPane passes the setting on when one
    // registers.
    if (depthPane != nullptr) depthPane->SetOrderEntryEnabled(doc->ladderOrderEntry);
}

void CFuturesDome::OnToggleHideButtons() {
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc == nullptr) return;
    doc->hideButtons = doc->hideButtons != 0 ? 0 : 1;
    if (depthPane == nullptr) return;
    depthPane->SetButtonsHidden(doc->hideButtons);
    // The pane keeps its size, so no size change would lay it out again; it is done here from the
    // stored width and height, before the rows are extended.
    depthPane->LayoutControls(doc->depthPaneWidth, doc->depthPaneHeight);
    depthPane->ExtendRows();
}

void CFuturesDome::OnAlwaysOnTop() {
    // The new state is stored in the document as well, from which OnInitialUpdate restores it.
    alwaysOnTop = ToggleAlwaysOnTop(FloatingFrames());
    if (CFuturesDomeDoc* doc = GetDomeDoc()) doc->alwaysOnTop = alwaysOnTop;
}

void CFuturesDome::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(alwaysOnTop != 0 ? 1 : 0);
    // The item can be used only while floating windows exist.
    ui->Enable(FloatingFrames());
}

void CFuturesDome::OnSaveAs() {
    if (CFuturesDomeDoc* doc = GetDomeDoc()) doc->DoSave({}, true);
}

pf::LRESULT CFuturesDome::OnUpdateTitle(pf::WPARAM, pf::LPARAM) {
    if (pf::Document* doc = GetDocument()) titleText = doc->GetTitle();
    return 0;
}

pf::LRESULT CFuturesDome::OnRefreshOpenOrders(pf::WPARAM, pf::LPARAM) {
    if (depthPane != nullptr) depthPane->RefreshOpenOrderCells();
    return 0;
}

// The picker's text comes from its tree, where ShowPickerText stores it; an id without a control
// gives an empty string.
std::string CFuturesDome::ControlText(int id) const {
    if (id == IDC_FD_PICKER) return contractPicker->GetTree().GetCurrentText();
    const pf::Wnd* c = GetDlgItem(id);
    return c != nullptr ? c->GetWindowText() : std::string();
}

void CFuturesDome::SetControlText(int id, const std::string& text) {
    if (pf::Wnd* c = GetDlgItem(id)) c->SetWindowText(text);
}
