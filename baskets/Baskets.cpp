// The basket window: lifetime, controls and layout, the name list, baskets and lines, the
// window's counted subscriptions, the cost column and the document commands. The intake of
// quotes is in BasketsFeed.cpp.
#include "baskets/Baskets.h"

#include <algorithm>
#include <cstdio>

#include "baskets/BasketsDoc.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

PF_BEGIN_MESSAGE_MAP(CBaskets, CFormViewUpdateWnd)
    ON_LBN_SELCHANGE(IDC_BK_NAME_LIST, OnSelectBasket)
    ON_BN_CLICKED(IDC_BK_ADD_BASKET, OnAddBasket)
    ON_BN_CLICKED(IDC_BK_DELETE_BASKET, OnDeleteBasket)
    ON_BN_CLICKED(IDC_BK_ADD_LINE, OnAddLine)
    ON_BN_CLICKED(IDC_BK_DELETE_LINE, OnDeleteLine)
    ON_BN_CLICKED(IDC_BK_SEND_ALL, OnSendAll)
    ON_BN_CLICKED(IDC_BK_SEND_TARGET, OnSendTarget)
    ON_BN_CLICKED(IDC_BK_SEND_SELECTED, OnSendSelected)
    ON_BN_CLICKED(IDC_BK_COST, OnCalculateCost)
    ON_CBN_CLOSEUP(IDC_BK_IMPORT_LIST, OnImportListCloseUp)
    ON_COMMAND(ID_BK_IMPORT_CSV, OnImportCsv)
    ON_COMMAND(ID_BK_EXPORT_CSV, OnExportCsv)
    ON_COMMAND(ID_BK_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_BK_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// The table and data kind of a subscription kind; null for another kind.
CSymbolSubscriptions* TableOf(int kind, uint32_t& mask) {
    // Options and futures share one table and are told apart by the mask, so a symbol must be
    // given back under the same kind it was taken with. For an unknown kind the mask is 0, the
    // table is null and the callers do nothing.
    switch (kind) {
        case CBaskets::kStock: mask = kSubLevel1; return &g_MainSubscriptions;
        case CBaskets::kOption: mask = kSubOptionLevel1; return &g_OptionSubscriptions;
        case CBaskets::kFutures: mask = kSubFuturesLevel1; return &g_OptionSubscriptions;
        default: mask = 0; return nullptr;
    }
}

std::pair<int, std::string> SubscriptionKey(int kind, std::string_view key) { return {kind, std::string(key)}; }

constexpr const char* kImportChoices[] = {"NONE", "LONG POSITION", "SHORT POSITION", "ALL POSITION"};

constexpr int kLineButtons[] = {IDC_BK_ADD_LINE, IDC_BK_DELETE_LINE, IDC_BK_SEND_ALL, IDC_BK_SEND_TARGET,
                                IDC_BK_SEND_SELECTED};

}  // namespace

// ---------------------------------------------------------------- names and kinds

int CBaskets::KindOfLine(const CBasketLine& line) {
    return line.symbolType == 'O' ? kOption : line.symbolType == 'F' ? kFutures : kStock;
}

CBaskets::NameCheck CBaskets::CheckBasketName(std::string_view name) {
    // The first rule broken decides the answer. The empty test must come first because front()
    // needs a character. The length is counted in characters, not bytes, so letters that take
    // several bytes do not use up the limit faster.
    if (name.empty()) return NameCheck::Empty;
    // The server marks the start and end of its basket list with these.
    if (name.front() == '*' || name.front() == '@') return NameCheck::Reserved;
    // The server files the name in its code page: a character it cannot carry is refused too.
    if (!UserTextToWire(name)) return NameCheck::BadCharacter;
    if (pf::Utf8Length(name) > kMaxNameChars) return NameCheck::TooLong;
    return NameCheck::Ok;
}

// ---------------------------------------------------------------- construction

CBaskets::CBaskets() : CFormViewUpdateWnd(IDD_BASKETS), m_pRing(std::make_shared<CMessageRing>(kRingSlots)) {}

CBaskets::~CBaskets() = default;

CBasketsDoc* CBaskets::GetBasketsDoc() const { return dynamic_cast<CBasketsDoc*>(GetDocument()); }

// Null while there is no trade engine, so callers test it. The pointer carries no ownership: the
// methods here ask for it again on each call and do not keep it.
CSymbolArrayMap* CBaskets::Store() const {
    return g_TradeEngine != nullptr ? g_TradeEngine->GetBasketStore().get() : nullptr;
}

// The grid is a member and not one of the controls built from the template. The template's control
// gives its place to m_Grid through ReplaceWindow, and the replaced object is destroyed on return;
// the other controls go back to the caller, which then owns them.
std::unique_ptr<pf::Wnd> CBaskets::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, this, pixelRect);
    if (!made || item.id != IDC_BK_GRID) return made;
    m_Grid.ReplaceWindow(made.get());
    return nullptr;
}

int CBaskets::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::Baskets);
    m_hWnd = GetSafeHwnd();
    return 0;
}

void CBaskets::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CBasketsDoc* doc = GetBasketsDoc();
    if (doc != nullptr) SetAlwaysOnTop(doc->alwaysOnTop, FloatingFrames());

    // From here on OnSize lays out the controls. Sizes that came earlier were skipped, hence the
    // layout by hand just below. The names must be listed before OnSelectBasket, which reads the
    // list's selection, and the columns must stand before it too, since it writes the rows' cells
    // into them.
    m_bReady.store(true);
    const pf::RECT rc = GetClientRect();
    RecalcLayout(rc.right - rc.left, rc.bottom - rc.top);
    FillNameList();
    InsertGridColumns();
    OnSelectBasket();

    if (doc != nullptr) {
        // A window opened from its file is named after the file, without the extension.
        doc->SetTitle(NameWindowDocument(*doc, kKindName, CBasketsDoc::kExtension));
        WriteWindowDocument(*doc);
    }
    if (auto* nameEdit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_BK_NAME_EDIT)))
        nameEdit->SetLimitText(static_cast<pf::UINT>(kMaxNameChars));
    if (pf::ComboBox* import = ImportList()) {
        import->ResetContent();
        for (const char* c : kImportChoices) import->AddString(c);
        import->SetCurSel(0);
    }
    // Frames that came before the window was ready waited in the ring.
    DrainRing();
}

void CBaskets::OnDestroy() {
    // Out of the registry first: the dispatcher then puts nothing behind the reset.
    UnregisterFromKind();
    m_bReady.store(false);
    // The save and the release come before the base class's OnDestroy, while the window is still
    // whole. The lines stay in the store, which is reached through the trade engine and not owned
    // here, so closing the window loses no basket.
    SaveBasketsToServer();
    ReleaseAllSubscriptions();
    UnsubscribeWindowEverywhere(this);
    m_pRing->Reset();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- controls and layout

pf::ListBox* CBaskets::NameList() const { return dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_BK_NAME_LIST)); }

pf::ComboBox* CBaskets::ImportList() const { return dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_BK_IMPORT_LIST)); }

std::string CBaskets::ControlText(int id) const {
    pf::Wnd* w = GetDlgItem(id);
    return w != nullptr ? w->GetWindowText() : std::string();
}

void CBaskets::SetControlText(int id, std::string_view text) {
    if (pf::Wnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

bool CBaskets::IsControlEnabled(int id) const {
    pf::Wnd* w = GetDlgItem(id);
    return w != nullptr && w->IsWindowEnabled();
}

// The cost button is not among these: it stays enabled without a basket, and OnCalculateCost then
// returns by itself.
void CBaskets::EnableLineButtons(bool on) {
    for (const int id : kLineButtons)
        if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CBaskets::RecalcLayout(int cx, int cy) {
    struct Place {
        int id, x, y, w, h;
    };
    // Widths and heights that follow the window are the client size less fixed margins, and the
    // lower controls hang at a fixed distance from the bottom edge. In a client area of 900 by 600
    // the grid starts at 154, 22 and is 739 wide and 513 high.
    const Place places[] = {
        {IDC_BK_NAME_GROUP, 5, 5, 145, cy - 10},       {IDC_BK_GRID_GROUP, 152, 5, cx - 157, cy - 10},
        {IDC_BK_NAME_LABEL, 8, 20, 140, 20},           {IDC_BK_NAME_LIST, 8, 42, 140, cy - 127},
        {IDC_BK_NAME_EDIT, 8, cy - 75, 140, 25},       {IDC_BK_ADD_BASKET, 15, cy - 40, 60, 25},
        {IDC_BK_DELETE_BASKET, 80, cy - 40, 60, 25},   {IDC_BK_GRID, 154, 22, cx - 161, cy - 87},
        // The label is wider than its first 120 pixels: its text ran past them and was cut.
        {IDC_BK_IMPORT_LABEL, 157, cy - 60, 200, 15},  {IDC_BK_IMPORT_LIST, 157, cy - 40, 100, 20},
        {IDC_BK_ADD_LINE, 262, cy - 40, 80, 25},       {IDC_BK_DELETE_LINE, 344, cy - 40, 80, 25},
        {IDC_BK_SEND_ALL, 429, cy - 40, 100, 25},      {IDC_BK_SEND_TARGET, 531, cy - 40, 100, 25},
        {IDC_BK_SEND_SELECTED, 633, cy - 40, 100, 25}, {IDC_BK_COST, 735, cy - 40, 100, 25},
    };
    // A small window makes some sizes negative: at a height of 100 the name list would get 100 -
    // 127 = -27, so it is held at 0.
    for (const Place& p : places)
        if (pf::Wnd* w = GetDlgItem(p.id)) w->MoveWindow(p.x, p.y, std::max(0, p.w), std::max(0, p.h), true);
}

void CBaskets::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_bReady.load()) RecalcLayout(cx, cy);
}

void CBaskets::InsertGridColumns() {
    if (m_Grid.GetSafeHwnd() == pf::HWND{}) return;
    // The owner is set before rows are filled in: without it ApplyEdit and the grid's subscription
    // calls do nothing.
    m_Grid.SetOwner(this);
    m_Grid.SetExtendedStyle(m_Grid.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP |
                            pf::LVS_EX_GRIDLINES);
    CBasketsDoc* doc = GetBasketsDoc();
    const BasketsDocData defaults;
    const BasketsDocData& d = doc != nullptr ? static_cast<const BasketsDocData&>(*doc) : defaults;
    while (m_Grid.GetColumnCount() > 0) m_Grid.DeleteColumn(0);
    for (int c = 0; c < CBasketListCtrl::kColumnCount; ++c)
        m_Grid.InsertColumn(c, CBasketListCtrl::Heading(c), CBasketListCtrl::Alignment(c),
                            d.columnWidths[static_cast<size_t>(c)]);
    // The document keeps 50 entries; the grid's order is its first 18 when they are an order of
    // the grid's columns (a layout from a wider grid is not forced on this one).
    std::vector<int> order(d.columnOrder.begin(), d.columnOrder.begin() + CBasketListCtrl::kColumnCount);
    // Sorted, a real order of the columns reads 0, 1, 2 up to 17, so one comparison per place
    // finds both a missing and a repeated column. An order with, say, column 20 among its first 18
    // entries fails, and the grid keeps the order of insertion.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool isOrder = true;
    for (int i = 0; i < CBasketListCtrl::kColumnCount; ++i) isOrder = isOrder && sorted[static_cast<size_t>(i)] == i;
    if (isOrder) m_Grid.SetColumnOrderArray(order);
}

// ---------------------------------------------------------------- the name list

std::vector<std::string> CBaskets::ListedNames() const {
    std::vector<std::string> out;
    if (pf::ListBox* list = NameList())
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
    return out;
}

int CBaskets::SelectedNameIndex() const {
    pf::ListBox* list = NameList();
    return list != nullptr ? list->GetCurSel() : -1;
}

// Selects the first name but does not load its lines: the caller must follow with OnSelectBasket,
// as OnInitialUpdate does. Without a store the list is left empty.
void CBaskets::FillNameList() {
    pf::ListBox* list = NameList();
    CSymbolArrayMap* store = Store();
    if (list == nullptr) return;
    list->ResetContent();
    if (store == nullptr) return;
    for (const std::string& name : store->Names()) list->AddString(name);
    if (list->GetCount() > 0) list->SetCurSel(0);
}

bool CBaskets::SelectBasketByName(std::string_view name) {
    pf::ListBox* list = NameList();
    if (list == nullptr) return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == name) {
            list->SetCurSel(i);
            OnSelectBasket();
            return true;
        }
    return false;
}

// Brings the grid and the subscriptions in line with the list's selection. The old basket's
// subscriptions go first, while ShownName still names it, since UnsubscribeBasket compares the
// two. The name is then cleared, so that with nothing selected the grid belongs to no basket.
// AddBasket and OnDeleteBasket call this themselves after they move the selection.
void CBaskets::OnSelectBasket() {
    UnsubscribeBasket(ShownName());
    m_Grid.SetShownName({});
    pf::ListBox* list = NameList();
    const int sel = list != nullptr ? list->GetCurSel() : -1;
    if (sel < 0) {
        m_Grid.DeleteAllItems();
        EnableLineButtons(false);
        return;
    }
    const std::string name = list->GetText(sel);
    m_Grid.SetShownName(name);
    m_Grid.DeleteAllItems();
    CSymbolArrayMap* store = Store();
    // A copy taken under the store's lock: the rows and subscriptions follow without it.
    const auto lines = store != nullptr ? store->Lines(name) : std::nullopt;
    if (lines) {
        // Row i shows line i. Edits and deletions address the store by the row number, so a line
        // must not be left out or moved here.
        for (size_t i = 0; i < lines->size(); ++i) {
            const CBasketLine& line = (*lines)[i];
            m_Grid.InsertItem(static_cast<int>(i), "");
            m_Grid.ShowLine(static_cast<int>(i), line);
            SubscribeLine(line);
        }
    }
    EnableLineButtons(true);
}

// Returns false for a refusal without saying why, so OnAddBasket checks the name itself first and
// shows the reason.
bool CBaskets::AddBasket(std::string_view name) {
    CSymbolArrayMap* store = Store();
    pf::ListBox* list = NameList();
    if (store == nullptr || list == nullptr || CheckBasketName(name) != NameCheck::Ok) return false;
    if (!store->AddBasket(name)) return false;   // taken
    // AddString returns the place the name got, which in a sorted list need not be the end, and
    // that place is selected.
    const int at = list->AddString(name);
    list->SetCurSel(at);
    SaveBasketsToServer();
    OnSelectBasket();
    return true;
}

void CBaskets::OnAddBasket() {
    const std::string name = ControlText(IDC_BK_NAME_EDIT);
    // Told at once, where the name was typed; an empty or taken name changes nothing quietly.
    switch (CheckBasketName(name)) {
        case NameCheck::Reserved: ShowMessageBox(pf::LoadString(IDS_BK_NAME_RESERVED)); return;
        case NameCheck::BadCharacter: ShowMessageBox(pf::LoadString(IDS_BK_NAME_CHARACTER)); return;
        case NameCheck::TooLong: ShowMessageBox(pf::LoadString(IDS_BK_NAME_TOO_LONG)); return;
        case NameCheck::Empty:
        case NameCheck::Ok: break;
    }
    AddBasket(name);
}

void CBaskets::OnDeleteBasket() {
    pf::ListBox* list = NameList();
    CSymbolArrayMap* store = Store();
    const int sel = list != nullptr ? list->GetCurSel() : -1;
    if (sel >= 0) {
        const std::string name = list->GetText(sel);
        UnsubscribeBasket(name);
        if (store != nullptr) store->RemoveBasket(name);
        list->DeleteString(sel);
        if (ShownName() == name) m_Grid.SetShownName({});
        const int count = list->GetCount();
        if (count == 0) m_Grid.DeleteAllItems();
        // The next name moves up into the gap and is selected, or else the new last one: deleting
        // index 2 of 3 leaves 2 names and selects min(2, 1) = 1. With none left the selection is
        // -1, and OnSelectBasket clears the grid and disables the line buttons.
        list->SetCurSel(count == 0 ? -1 : std::min(sel, count - 1));
        OnSelectBasket();
    }
    SaveBasketsToServer();
}

// ---------------------------------------------------------------- lines

void CBaskets::OnAddLine() {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return;
    const std::string shown = ShownName();
    const CBasketLine line;
    // The row is the line count before the append, so the new row gets the index of the new line.
    // It stays -1 when no basket is shown or the store no longer has it, and the grid is then left
    // alone.
    int row = -1;
    store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        auto it = map.find(shown);
        if (shown.empty() || it == map.end()) return;
        row = it->second->Count();
        it->second->Append(line);
    });
    if (row < 0) return;
    m_Grid.InsertItem(row, "");
    m_Grid.ShowLine(row, line);
    // A new line has no prices yet: its price cells start empty.
    m_Grid.SetItemText(row, CBasketListCtrl::kColStopLimit, "");
    m_Grid.SetItemText(row, CBasketListCtrl::kColPrice, "");
    SaveBasketsToServer();
}

void CBaskets::OnDeleteLine() {
    CSymbolArrayMap* store = Store();
    const int row = m_Grid.GetNextItem(-1, pf::LVNI_SELECTED);
    if (store == nullptr || row < 0) return;
    const std::string shown = ShownName();
    // The copy outlives RemoveAt, which drops the stored line, because UnsubscribeLine needs its
    // symbols afterwards. If it is still empty nothing was removed, and the grid keeps its row.
    std::optional<CBasketLine> removed;
    store->WithBaskets([&](CSymbolArrayMap::Map& map) {
        auto it = map.find(shown);
        if (shown.empty() || it == map.end()) return;
        if (const CBasketLine* line = it->second->At(row)) {
            removed = *line;
            it->second->RemoveAt(row);
        }
    });
    if (!removed) return;
    UnsubscribeLine(*removed);
    // Done before the row goes, while the rows behind it still have their old indexes: row r shows
    // r + 1 and must show r. Deleting row 1 of 4 turns the numbers 3 and 4 into 2 and 3.
    for (int r = row + 1; r < m_Grid.GetItemCount(); ++r)
        m_Grid.SetItemText(r, CBasketListCtrl::kColNo, std::to_string(r));
    m_Grid.DeleteItem(row);
    SaveBasketsToServer();
}

// The basket stays in the store without lines, and if it is the shown one it remains so, which
// lets lines be added at once. Nothing is sent to the server here; that is left to the caller.
void CBaskets::ClearBasket(std::string_view name) {
    UnsubscribeBasket(name);
    if (CSymbolArrayMap* store = Store())
        store->WithBaskets([&](CSymbolArrayMap::Map& map) {
            if (auto it = map.find(name); it != map.end()) it->second->RemoveAll();
        });
    if (!name.empty() && name == ShownName()) m_Grid.DeleteAllItems();
}

void CBaskets::SetMessageCell(int row, std::string_view text) {
    if (row < 0 || row >= m_Grid.GetItemCount()) return;
    m_Grid.SetItemText(row, CBasketListCtrl::kColMessage, text);
    // A reason cut short tells the trader nothing: the column grows to the widest message.
    const int need = pf::TextExtent(pf::StockFont(pf::DEFAULT_GUI_FONT), text).cx + 2 * pf::ListCtrl::kCellPadding;
    if (need > m_Grid.GetColumnWidth(CBasketListCtrl::kColMessage)) m_Grid.SetColumnWidth(CBasketListCtrl::kColMessage, need);
}

std::string CBaskets::GetMessageCell(int row) const {
    return row >= 0 && row < m_Grid.GetItemCount() ? m_Grid.GetItemText(row, CBasketListCtrl::kColMessage)
                                                   : std::string();
}

// Sends the whole store, not just the shown basket. Returns 0 when there is no store, and
// otherwise what SendBasketSave gives back.
int CBaskets::SaveBasketsToServer() {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return 0;
    return SendBasketSave(ComposeBasketSave(*store, g_SelectedAccount.Get()));
}

void CBaskets::OnCalculateCost() {
    CSymbolArrayMap* store = Store();
    if (store == nullptr) return;
    const std::string shown = ShownName();
    const auto lines = store->Lines(shown);
    if (shown.empty() || !lines) return;
    for (size_t i = 0; i < lines->size(); ++i) {
        const CBasketLine& l = (*lines)[i];
        const std::string_view condition(l.condition);
        // Market and stop lines are valued at the last price, limit and stop-limit lines at the
        // line's own price. A normal limit line of 100 at 12.5 shows "1250.0000"; a reserve line
        // counts its reserve quantity instead of the quantity. Lines with another condition or
        // order type are skipped and keep the cell they had.
        const bool atLast = condition == "MKT" || condition == "STP";
        const bool atPrice = condition == "LMT" || condition == "STL";
        const bool known = l.orderType == 'N' || l.orderType == 'R';
        if ((!atLast && !atPrice) || !known) continue;
        const double quantity = l.orderType == 'R' ? l.reserveQuantity : l.quantity;
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", quantity * (atLast ? l.last : l.price));
        const int row = static_cast<int>(i);
        if (row < m_Grid.GetItemCount()) m_Grid.SetItemText(row, CBasketListCtrl::kColCost, text);
    }
}

// ---------------------------------------------------------------- subscriptions

void CBaskets::SubscribeSymbol(std::string_view key, int kind) {
    uint32_t mask = 0;
    CSymbolSubscriptions* table = TableOf(kind, mask);
    if (key.empty() || table == nullptr) return;
    // The request goes out also for a symbol already held: the server answers with a snapshot.
    if (table->Subscribe(key, this, mask) == 0) return;   // a key no frame can carry
    auto it = m_Subscriptions.find(SubscriptionKey(kind, key));
    // The count is the window's own, per kind and symbol: two lines with the same symbol make 2,
    // and UnsubscribeSymbol calls on the table when the count is back to 0.
    if (it == m_Subscriptions.end()) it = m_Subscriptions.emplace(SubscriptionKey(kind, key), 0).first;
    ++it->second;
}

// Gives back one use of the symbol. A key that is not held is ignored, so a line whose
// subscription was refused or already forgotten can be unsubscribed all the same.
void CBaskets::UnsubscribeSymbol(std::string_view key, int kind) {
    uint32_t mask = 0;
    CSymbolSubscriptions* table = TableOf(kind, mask);
    auto it = m_Subscriptions.find(SubscriptionKey(kind, key));
    if (table == nullptr || it == m_Subscriptions.end()) return;
    if (--it->second > 0) return;   // another line still shows it
    // The key is copied out because erase destroys the entry that holds it.
    const std::string held = it->first.second;
    m_Subscriptions.erase(it);
    table->Remove(held, this, mask);
}

// An option line holds two symbols: its own and, when the line names one, the underlying stock.
// UnsubscribeLine tests the same fields, so code that changes them must unsubscribe with the old
// values, as ApplyEdit does with its copy.
void CBaskets::SubscribeLine(const CBasketLine& line) {
    SubscribeSymbol(line.symbol, KindOfLine(line));
    if (line.symbolType == 'O' && line.underlying[0] != '\0') SubscribeSymbol(line.underlying, kStock);
}

void CBaskets::UnsubscribeLine(const CBasketLine& line) {
    UnsubscribeSymbol(line.symbol, KindOfLine(line));
    if (line.symbolType == 'O' && line.underlying[0] != '\0') UnsubscribeSymbol(line.underlying, kStock);
}

void CBaskets::UnsubscribeBasket(std::string_view name) {
    // The window holds subscriptions for the shown basket only, and holds them by count: giving
    // back what it holds cannot take a symbol away from another window, whatever the store now
    // says the basket's lines are.
    if (!name.empty() && name == ShownName()) ReleaseAllSubscriptions();
}

void CBaskets::ReleaseAllSubscriptions() {
    // The entries are moved out first, so the window already counts nothing while the tables are
    // called. Each symbol is removed once, however high its count, just as UnsubscribeSymbol does
    // at the last use.
    auto held = std::move(m_Subscriptions);
    m_Subscriptions.clear();
    for (const auto& [key, count] : held) {
        uint32_t mask = 0;
        if (CSymbolSubscriptions* table = TableOf(key.first, mask)) table->Remove(key.second, this, mask);
    }
}

// Drops the symbol at once whatever its count, where UnsubscribeSymbol takes off one use. A symbol
// held by three lines is removed from the table once, and a later UnsubscribeSymbol for those
// lines finds no entry and does nothing.
void CBaskets::ForgetSubscription(std::string_view key, int kind) {
    uint32_t mask = 0;
    CSymbolSubscriptions* table = TableOf(kind, mask);
    auto it = m_Subscriptions.find(SubscriptionKey(kind, key));
    if (table == nullptr || it == m_Subscriptions.end()) return;
    const std::string held = it->first.second;
    m_Subscriptions.erase(it);
    table->Remove(held, this, mask);
}

int CBaskets::SubscriptionCount(std::string_view key, int kind) const {
    auto it = m_Subscriptions.find(SubscriptionKey(kind, key));
    return it != m_Subscriptions.end() ? it->second : 0;
}

// ---------------------------------------------------------------- commands and messages

void CBaskets::ShowMessageBox(const std::string& text) {
    pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

void CBaskets::OnImportListCloseUp() { OnImportPositions(); }

void CBaskets::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (CBasketsDoc* doc = GetBasketsDoc()) doc->SetAlwaysOnTop(on);
}

// The item can be chosen only while floating frames are in use; the check mark follows the
// window's state even when the item is disabled.
void CBaskets::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void CBaskets::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_BASKETS_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_BK_ALWAYS_ON_TOP, FloatingFrames());
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it, and 0 when the
    // menu was closed without a choice. The command is then sent to this window, where the message
    // map finds its handler.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

pf::LRESULT CBaskets::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    CBasketsDoc* doc = GetBasketsDoc();
    if (doc == nullptr || m_Grid.GetSafeHwnd() == pf::HWND{}) return 1;
    // The document has room for more columns than the grid shows, so the smaller count bounds the
    // loop and the entries behind it keep their widths.
    const int n = std::min(m_Grid.GetColumnCount(), BasketsDocData::kColumns);
    for (int i = 0; i < n; ++i)
        doc->columnWidths[static_cast<size_t>(i)] = std::clamp(m_Grid.GetColumnWidth(i), 0, CBasketsDoc::kMaxPixels);
    return 1;
}

pf::LRESULT CBaskets::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    CBasketsDoc* doc = GetBasketsDoc();
    if (doc == nullptr || m_Grid.GetSafeHwnd() == pf::HWND{}) return 1;
    const std::vector<int> order = m_Grid.GetColumnOrderArray();
    // The grid's order of its own columns replaces the first entries; the rest stay as they
    // are, so the document's order remains a whole order of 0..49.
    if (order.size() != static_cast<size_t>(CBasketListCtrl::kColumnCount)) return 1;
    for (size_t i = 0; i < order.size(); ++i) doc->columnOrder[i] = order[i];
    return 1;
}
