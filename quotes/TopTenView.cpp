// The top lists window: lifetime, panes, the dispatcher's refresh, links and commands.
#include "quotes/TopTenView.h"

#include <algorithm>
#include <vector>

#include "net/ServiceHooks.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColorSettingsDlg.h"
#include "res/ResourceIds.h"
#include "res/ids/TopList.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// The left and right entries come in pairs whose handlers differ only in the pane index, 0 or 1,
// that they pass to one shared method. WM_REFRESH_TOP_LISTS is what PostRefresh posts, so the
// copying of rows happens in this window's own message handling and not in the caller of
// PostRefresh.
PF_BEGIN_MESSAGE_MAP(CTopTenView, CFormViewUpdateWnd)
    ON_COMMAND(ID_TL_ONE_TABLE, OnOneTable)
    ON_COMMAND(ID_TL_TWO_TABLES, OnTwoTables)
    ON_COMMAND(ID_TL_FONT, OnFont)
    ON_COMMAND(ID_TL_COLORS, OnColors)
    ON_COMMAND(ID_TL_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_TL_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_CBN_SELCHANGE(IDC_TOP_LEFT_COMBO, OnLeftListChange)
    ON_CBN_SELCHANGE(IDC_TOP_RIGHT_COMBO, OnRightListChange)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_TOP_LEFT_LIST, OnLeftDblClk)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_TOP_RIGHT_LIST, OnRightDblClk)
    ON_NOTIFY(pf::LVN_BEGINDRAG, IDC_TOP_LEFT_LIST, OnLeftBeginDrag)
    ON_NOTIFY(pf::LVN_BEGINDRAG, IDC_TOP_RIGHT_LIST, OnRightBeginDrag)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(CTopTenView::WM_REFRESH_TOP_LISTS, OnRefreshTopLists)
PF_END_MESSAGE_MAP()

namespace {

using Data = CTopTenDocData;

// The combo covers pixels 0 to 19 and the list starts at 21, which leaves one free line between
// them; the two values have to change together.
constexpr int kComboHeight = 20;
constexpr int kListTop = 21;

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

struct ColumnInfo {
    const char* title;
    int format;
};
// The position here is the column number that GetCellText is asked for, so the order must match
// CTopListCtrl::Column. CellTextColor compares the titles "Ch" and "%Ch" literally: renaming one
// here would silently take the up and down colours from its cells.
constexpr std::array<ColumnInfo, CTopListCtrl::kColumns> kColumns = {{
    {"Symbol", pf::LVCFMT_LEFT},
    {"Time", pf::LVCFMT_RIGHT},
    {"Last", pf::LVCFMT_RIGHT},
    {"Ch", pf::LVCFMT_RIGHT},
    {"%Ch", pf::LVCFMT_RIGHT},
    {"Vol", pf::LVCFMT_RIGHT},
}};

// The dispatcher's refresh: only a posted message, as it runs under the registry's lock.
class CTopListWindowService : public IQuoteWindowService {
public:
    void RefreshTopLists(CFormViewUpdateWnd* window) override {
        // A window of another kind fails the cast and is passed over.
        if (auto* view = dynamic_cast<CTopTenView*>(window)) view->PostRefresh();
    }
};

}  // namespace

void InstallTopLists() {
    // Static because only its address is handed over: the object has to outlive this call.
    static CTopListWindowService service;
    SetQuoteWindowService(&service);
}

// ---------------------------------------------------------------- construction

CTopTenView::CTopTenView() : CFormViewUpdateWnd(IDD_TOP_LIST), m_LogFont(DefaultDataWindowFont()) {
    // The view starts with the colours of a default document, so m_Colours holds usable values
    // until OnInitialUpdate loads the real ones. The initialiser goes by position: text, back,
    // row, alternate row, up, down, period.
    const Data defaults;
    m_Colours = {defaults.textColor, defaults.backColor, defaults.rowBackColor, defaults.altRowBackColor,
                 defaults.upColor,   defaults.downColor, defaults.altPeriod};
}

CTopTenView::~CTopTenView() = default;

// Null when the document is of another type; OnInitialUpdate then stops early and m_pDoc stays
// null, which is why the later handlers test it.
CTopTenViewDoc* CTopTenView::GetTopTenDoc() const { return dynamic_cast<CTopTenViewDoc*>(GetDocument()); }

std::unique_ptr<pf::Wnd> CTopTenView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    pf::Wnd* member = nullptr;
    switch (item.id) {
        case IDC_TOP_LEFT_COMBO: member = &m_Combos[0]; break;
        case IDC_TOP_RIGHT_COMBO: member = &m_Combos[1]; break;
        case IDC_TOP_LEFT_LIST: member = &m_Lists[0]; break;
        case IDC_TOP_RIGHT_LIST: member = &m_Lists[1]; break;
        default: break;
    }
    // A control without a member here, or one the base could not make, goes back to the caller
    // unchanged.
    if (!made || member == nullptr) return made;
    // The member takes the place of the object the base made, and null tells the caller that there
    // is no separate object to keep.
    member->ReplaceWindow(made.get());
    return nullptr;
}

int CTopTenView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::TopList);
    return 0;
}

void CTopTenView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetTopTenDoc();
    if (m_pDoc == nullptr) return;
    Data& doc = m_pDoc->Data();

    SetAlwaysOnTop(doc.alwaysOnTop, FloatingFrames());
    // Set before the lists are filled and laid out, because LayoutPanes and RefreshLists return at
    // once while it is false. Size messages that arrive earlier therefore move nothing.
    m_bInitialised.store(true);

    for (int pane = 0; pane < 2; ++pane) {
        CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
        if (list.GetSafeHwnd() == pf::HWND{}) continue;
        list.SetExtendedStyle(list.GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP |
                              pf::LVS_EX_FULLROWSELECT);
        // Columns are added only to a list that has none, so a second initial update does not
        // double them. The widths of both panes lie in one flat array: with six columns a pane,
        // column 2 of the right pane is element 1 * 6 + 2 = 8.
        if (list.GetColumnCount() == 0)
            for (int c = 0; c < CTopListCtrl::kColumns; ++c)
                list.InsertColumn(c, kColumns[static_cast<size_t>(c)].title, kColumns[static_cast<size_t>(c)].format,
                                  doc.widths[static_cast<size_t>(pane * Data::kColumns + c)]);
        // Applied after the columns exist, as the order is asked for by their count; an empty
        // answer keeps the order of insertion.
        const std::vector<int> order = m_pDoc->HeaderOrder(pane, list.GetHeaderCtrl()->GetItemCount());
        if (!order.empty()) list.SetColumnOrderArray(order);
    }
    for (int pane = 0; pane < 2; ++pane) {
        pf::ComboBox& combo = m_Combos[static_cast<size_t>(pane)];
        if (combo.GetSafeHwnd() == pf::HWND{}) continue;
        if (combo.GetCount() == 0)
            for (int n = 0; n < CTopListCtrl::kListCount; ++n) combo.AddString(CTopListCtrl::ListName(pane, n));
        // The selection, m_nList and the rows are set together, so the three agree from the start
        // without waiting for a selection message. Both panes open on list 0, as the chosen list
        // is not read from the document.
        combo.SetCurSel(0);
        m_nList[static_cast<size_t>(pane)] = 0;
        m_Lists[static_cast<size_t>(pane)].FillTopList(0);
    }

    m_LogFont = doc.font;
    ApplyFont();
    m_Colours = {doc.textColor, doc.backColor, doc.rowBackColor, doc.altRowBackColor, doc.upColor, doc.downColor,
                 doc.altPeriod};
    ApplyColours();

    // Any stored count other than 2 is taken as one pane.
    m_nPanes = doc.paneCount == 2 ? 2 : 1;
    const pf::RECT rc = GetClientRect();
    LayoutPanes(rc.right - rc.left, rc.bottom - rc.top);

    // Passed by address through a local copy, so whatever id the call leaves there goes back into
    // the document before WriteWindowDocument runs below.
    int32_t linkId = doc.linkId;
    JoinLinkGroup(this, kKindName, &linkId, "");
    doc.linkId = linkId;

    // A new window: "TopList" and its slot + 1, or the "TopTen" fallback when that is taken.
    if (m_pDoc->GetFilePath().empty()) {
        CWindowRegistry* reg = GetRegistry();
        const int slot = GetRegistrySlot();
        // Without a registry no name counts as used, and the first candidate is taken.
        const std::string name = NewDocumentName(
            slot, [reg, slot](const std::string& n) { return reg != nullptr && reg->IsNameUsed(n, slot); });
        const std::string path = GetWindowDocumentPath(name + ".top");
        m_pDoc->SetFilePath(path.c_str());
        m_pDoc->SetPathName(path, false);
        m_pDoc->SetTitle(name);
    }
    // Reached by new and loaded documents alike, and only once a new one has been given its path
    // and title.
    NameWindowDocument(*m_pDoc, kKindName, ".top");
    WriteWindowDocument(*m_pDoc);
}

std::string CTopTenView::NewDocumentName(int slot, const std::function<bool(const std::string&)>& used) {
    // A slot of 2 gives n = 3 and so the kind name with 3; if that is taken, the fallback name is
    // tried with 4, then 5, until one is free. A negative slot counts as 0, and an empty `used`
    // accepts the first name.
    int n = std::max(0, slot) + 1;
    std::string name = kKindName + std::to_string(n);
    while (used && used(name)) name = kFallbackName + std::to_string(++n);
    return name;
}

void CTopTenView::OnDestroy() {
    // Cleared first, so a refresh or a size message that arrives during the teardown finds the
    // view closed and leaves the lists alone.
    m_bInitialised.store(false);
    LeaveLinkGroup(this);
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- refresh

void CTopTenView::PostRefresh() {
    // The exchange both tests and sets the flag in one step, so a burst of updates puts a single
    // message in the queue: callers that find it already set rely on the one still waiting.
    if (m_bRefreshPending.exchange(true)) return;
    // A failed post must give the flag back; left set, it would turn away each later refresh.
    if (!pf::PostMessage(GetSafeHwnd(), WM_REFRESH_TOP_LISTS, 0, 0)) m_bRefreshPending.store(false);
}

pf::LRESULT CTopTenView::OnRefreshTopLists(pf::WPARAM, pf::LPARAM) {
    // Cleared before the copy: rows stored meanwhile bring another message.
    m_bRefreshPending.store(false);
    RefreshLists(0);
    // Counted after the lists were filled, and also when RefreshLists returned early because the
    // view was not initialised.
    m_nRefreshes.fetch_add(1);
    return 1;
}

void CTopTenView::RefreshLists(int) {
    if (!m_bInitialised.load()) return;
    // Both panes are filled even when only one is shown, so the right one is up to date when the
    // second table is switched on.
    m_Lists[0].FillTopList(m_nList[0]);
    m_Lists[1].FillTopList(m_nList[1]);
}

void CTopTenView::ListChanged(int pane) {
    const int sel = m_Combos[static_cast<size_t>(pane)].GetCurSel();
    // With nothing selected the pane keeps its previous list.
    if (sel < 0) return;
    m_nList[static_cast<size_t>(pane)] = sel;
    m_Lists[static_cast<size_t>(pane)].FillTopList(sel);
}

void CTopTenView::OnLeftListChange() { ListChanged(0); }
void CTopTenView::OnRightListChange() { ListChanged(1); }

// ---------------------------------------------------------------- panes

void CTopTenView::LayoutPanes(int cx, int cy, bool applyWidths) {
    if (!m_bInitialised.load()) return;
    // Clamped like the widths below, so a window lower than the combo strip gives a height of 0
    // and not a negative one.
    const int listHeight = std::max(0, cy - kListTop);
    pf::ComboBox& leftCombo = m_Combos[0];
    pf::ComboBox& rightCombo = m_Combos[1];
    CTopListCtrl& left = m_Lists[0];
    CTopListCtrl& right = m_Lists[1];
    const bool made = leftCombo.GetSafeHwnd() != pf::HWND{} && rightCombo.GetSafeHwnd() != pf::HWND{} &&
                      left.GetSafeHwnd() != pf::HWND{} && right.GetSafeHwnd() != pf::HWND{};
    // Nothing is placed until all four controls have windows, since both layouts touch each of
    // them.
    if (!made) return;
    if (m_nPanes != 2) {
        // A margin of 2 pixels on either side: a client width of 400 gives controls 396 wide.
        leftCombo.MoveWindow(2, 0, std::max(0, cx - 4), kComboHeight);
        left.MoveWindow(2, kListTop, std::max(0, cx - 4), listHeight);
        if (applyWidths) ApplyWidths(0);
        rightCombo.ShowWindow(pf::SW_HIDE);
        rightCombo.EnableWindow(false);
        right.ShowWindow(pf::SW_HIDE);
        // Disabled as well as hidden, so the unseen pane takes no input; the two-pane branch
        // reverses both.
        right.EnableWindow(false);
        return;
    }
    const int m = cx / 2 - 2;
    const int rightX = m - 4;
    // Measured from rightX to 2 pixels short of the edge, so the odd pixel of a halved width goes
    // to the right pane: at 400 wide, m is 198, rightX 194 and the width 204; at 401 only the
    // width changes, to 205.
    const int rightWidth = std::max(0, cx - 2 - rightX);
    leftCombo.MoveWindow(2, 0, std::max(0, m - 2), kComboHeight);
    rightCombo.MoveWindow(rightX, 0, rightWidth, kComboHeight);
    left.MoveWindow(2, kListTop, std::max(0, m - 2), listHeight);
    right.MoveWindow(rightX, kListTop, rightWidth, listHeight);
    if (applyWidths) {
        ApplyWidths(0);
        ApplyWidths(1);
    }
    for (pf::Wnd* w : {static_cast<pf::Wnd*>(&leftCombo), static_cast<pf::Wnd*>(&rightCombo),
                       static_cast<pf::Wnd*>(&left), static_cast<pf::Wnd*>(&right)}) {
        w->ShowWindow(pf::SW_SHOW);
        w->EnableWindow(true);
    }
}

void CTopTenView::ApplyWidths(int pane) {
    if (m_pDoc == nullptr) return;
    CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
    if (list.GetSafeHwnd() == pf::HWND{}) return;
    const Data& doc = m_pDoc->Data();
    // Bounded by the list's own column count too, because this can run on a list whose columns
    // were not all added.
    for (int c = 0; c < CTopListCtrl::kColumns && c < list.GetColumnCount(); ++c)
        list.SetColumnWidth(c, doc.widths[static_cast<size_t>(pane * Data::kColumns + c)]);
}

void CTopTenView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // No widths are applied here: resizing the window must not put the document's column widths
    // over those on screen.
    LayoutPanes(cx, cy, false);
}

void CTopTenView::SetPanes(int panes) {
    // Set before the layout, which reads it to choose between the two arrangements.
    m_nPanes = panes;
    if (m_pDoc != nullptr) m_pDoc->Data().paneCount = panes;
    const pf::RECT rc = GetClientRect();
    LayoutPanes(rc.right - rc.left, rc.bottom - rc.top);
    Invalidate();
}

void CTopTenView::OnOneTable() { SetPanes(1); }
void CTopTenView::OnTwoTables() { SetPanes(2); }

// ---------------------------------------------------------------- font, colours

void CTopTenView::ApplyFont() {
    // Built from m_LogFont, so callers store the new description there first. Only the lists get
    // the font; the combos keep theirs.
    m_Font = pf::Font(m_LogFont);
    for (CTopListCtrl& list : m_Lists)
        if (list.GetSafeHwnd() != pf::HWND{}) list.SetFont(m_Font);
}

void CTopTenView::ApplyColours() {
    for (CTopListCtrl& list : m_Lists) {
        // These setters only store values in the list and need no window, so there is no handle
        // test; a caller whose window is already on screen has to repaint, as OnColors does.
        list.SetTextColor(m_Colours.text);
        list.SetBackColor(m_Colours.back);
        list.SetRowBackColor(m_Colours.rowBack);
        list.SetAltRowBackColor(m_Colours.altRowBack);
        list.SetUpColor(m_Colours.up);
        list.SetDownColor(m_Colours.down);
        list.SetAltRowPeriod(m_Colours.period);
    }
}

void CTopTenView::OnFont() {
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().font = m_LogFont;
}

void CTopTenView::OnColors() {
    CColorSettingsDlg dlg(GetParentFrame());
    dlg.m_textColor = m_Colours.text;
    dlg.m_bkColor = m_Colours.back;
    dlg.m_textBkColor = m_Colours.rowBack;
    dlg.m_altBkColor = m_Colours.altRowBack;
    dlg.m_upColor = m_Colours.up;
    dlg.m_downColor = m_Colours.down;
    dlg.m_altPeriod = m_Colours.period;
    if (dlg.DoModal() != pf::IDOK) return;
    // The period is limited here although SetAltRowPeriod does it too, because that setter
    // corrects only the list's own value: an entered 0 becomes 1 in the view and the document as
    // well.
    m_Colours = {dlg.m_textColor, dlg.m_bkColor, dlg.m_textBkColor, dlg.m_altBkColor,
                 dlg.m_upColor,   dlg.m_downColor, std::max(1, dlg.m_altPeriod)};
    ApplyColours();
    for (CTopListCtrl& list : m_Lists)
        if (list.GetSafeHwnd() != pf::HWND{}) list.SetBkColor(m_Colours.back);
    if (m_pDoc != nullptr) {
        Data& doc = m_pDoc->Data();
        doc.textColor = m_Colours.text;
        doc.backColor = m_Colours.back;
        doc.rowBackColor = m_Colours.rowBack;
        doc.altRowBackColor = m_Colours.altRowBack;
        doc.upColor = m_Colours.up;
        doc.downColor = m_Colours.down;
        doc.altPeriod = m_Colours.period;
    }
    Invalidate();
    UpdateWindow();
}

void CTopTenView::OnAlwaysOnTop() {
    // The toggle returns the resulting state, and that is what the document keeps.
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (m_pDoc != nullptr) m_pDoc->Data().alwaysOnTop = on;
}

void CTopTenView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void CTopTenView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TOP_LIST_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_TL_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the choice comes back as the result and is not sent, so it is passed on
    // below as WM_COMMAND to reach the message map; 0 means the menu was dismissed.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- list messages

pf::LRESULT CTopTenView::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr) return 0;
    Data& doc = m_pDoc->Data();
    // Only the panes on show are read, so with one table the stored widths of the right pane stay
    // as they were.
    const int panes = m_nPanes == 2 ? 2 : 1;
    for (int pane = 0; pane < panes; ++pane) {
        CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
        if (list.GetSafeHwnd() == pf::HWND{}) continue;
        for (int c = 0; c < CTopListCtrl::kColumns && c < list.GetColumnCount(); ++c)
            doc.widths[static_cast<size_t>(pane * Data::kColumns + c)] = list.GetColumnWidth(c);
    }
    return 0;
}

pf::LRESULT CTopTenView::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr) return 0;
    Data& doc = m_pDoc->Data();
    const int panes = m_nPanes == 2 ? 2 : 1;
    for (int pane = 0; pane < panes; ++pane) {
        CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
        if (list.GetSafeHwnd() == pf::HWND{}) continue;
        auto& stored = pane == 0 ? doc.leftOrder : doc.rightOrder;
        const std::vector<int> order = list.GetColumnOrderArray();
        // Element i is the column shown at position i: "%Ch", column 4, dragged to the front gives
        // 4, 0, 1, 2, 3, 5. The copy stops at the shorter of the two arrays.
        for (size_t i = 0; i < order.size() && i < stored.size(); ++i) stored[i] = order[i];
    }
    return 0;
}

std::string CTopTenView::SelectedKey(int pane) {
    CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
    // The search starts before row 0, so the first selected row is found; without a selection the
    // result is -1, for which GetCellText returns an empty text.
    const int item = list.GetNextItem(-1, pf::LVNI_SELECTED);
    const std::string symbol = list.GetCellText(item, CTopListCtrl::kColSymbol);
    // The key is the symbol behind a "US" prefix, so a row showing ABC gives USABC. A blank row
    // must give an empty key and not a bare "US", as both callers take empty to mean that there is
    // nothing to send.
    return symbol.empty() ? std::string() : "US" + symbol;
}

void CTopTenView::DoubleClicked(int pane) {
    const std::string key = SelectedKey(pane);
    if (!key.empty()) BroadcastLinkSymbol(this, key.c_str(), 0);
}

void CTopTenView::BeginDrag(int pane) {
    const std::string key = SelectedKey(pane);
    if (key.empty()) return;
    StartSymbolDrag(this, key.c_str(), kKindName, 0);
    // The drag's loop swallowed the release; the list still sees one.
    CTopListCtrl& list = m_Lists[static_cast<size_t>(pane)];
    // The handle is tested after the drag, since other messages may have been handled while its
    // loop ran.
    if (list.GetSafeHwnd() != pf::HWND{}) list.SendMessage(pf::WM_LBUTTONUP, 0, 0);
}

void CTopTenView::OnLeftDblClk(pf::NMHDR*, pf::LRESULT* result) {
    // The four notification handlers accept a null result pointer and otherwise answer 0 before
    // acting, so the answer is already in place while a drag or a broadcast runs.
    if (result != nullptr) *result = 0;
    DoubleClicked(0);
}
void CTopTenView::OnRightDblClk(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    DoubleClicked(1);
}
void CTopTenView::OnLeftBeginDrag(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    BeginDrag(0);
}
void CTopTenView::OnRightBeginDrag(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    BeginDrag(1);
}
