// The Axe window: lifetime, tables and symbols, the ring, and the commands.
#include "quotes/HammerView.h"

#include <algorithm>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/ids/Axe.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

// The two range entries need consecutive ids in the resource header. OnShowTables also works the
// table count out from the distance to the first id.
PF_BEGIN_MESSAGE_MAP(CHammerView, CFormViewUpdateWnd)
    ON_COMMAND_RANGE(ID_AXE_ONE_TABLE, ID_AXE_FOUR_TABLES, OnShowTables)
    ON_COMMAND(ID_AXE_FONT, OnFont)
    ON_COMMAND(ID_AXE_BACK_COLOR, OnBackColor)
    ON_COMMAND(ID_AXE_TEXT_BACK_COLOR, OnTextBackColor)
    ON_COMMAND(ID_AXE_TEXT_COLOR, OnTextColor)
    ON_COMMAND(ID_AXE_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_AXE_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_CONTROL_RANGE(pf::EN_CHANGE, IDC_AXE_SYMBOL_1, IDC_AXE_SYMBOL_4, OnEntryChanged)
    ON_MESSAGE(WM_SERVER_DATA, OnAxeData)
PF_END_MESSAGE_MAP()

namespace {

// The position of an id is its table number: OnCreate goes from table to id, OnEntryChanged from
// id back to table.
constexpr std::array<pf::UINT, kAxeTables> kEntryIds{IDC_AXE_SYMBOL_1, IDC_AXE_SYMBOL_2, IDC_AXE_SYMBOL_3,
                                                     IDC_AXE_SYMBOL_4};
constexpr std::array<pf::UINT, kAxeTables> kListIds{IDC_AXE_LIST_1, IDC_AXE_LIST_2, IDC_AXE_LIST_3, IDC_AXE_LIST_4};
constexpr const char* kColumnTitles[CHammerView::kColumns] = {"BID", "ASK", "VOL"};

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Does no range check; callers pass a table or row number already known to be in range.
size_t At(int table) { return static_cast<size_t>(table); }

}  // namespace

// ---------------------------------------------------------------- construction

CHammerView::CHammerView()
    : CFormViewUpdateWnd(IDD_AXE),
      m_pRing(std::make_shared<CMessageRing>(kRingSlots)),
      m_LogFont(DefaultDataWindowFont()),
      m_DropTarget(kKindName) {}

CHammerView::~CHammerView() = default;

// Null when the view has no document or one of another class; OnInitialUpdate then stops before it
// sets up anything.
CHammerDoc* CHammerView::GetHammerDoc() const { return dynamic_cast<CHammerDoc*>(GetDocument()); }

std::unique_ptr<pf::Wnd> CHammerView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    // The labels and the hidden edits of the form are not made: the layout gives the labels no
    // place, and the edits, which nobody shows, would share their ids with the symbol entries.
    if (item.kind == pf::ControlKind::Static || item.kind == pf::ControlKind::Edit) return nullptr;
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    const auto it = std::find(kListIds.begin(), kListIds.end(), item.id);
    if (!made || it == kListIds.end()) return made;
    // The member list at the same position takes the place of the form's list. The made window
    // object is destroyed on return, and null leaves the caller nothing to keep.
    m_Lists[static_cast<size_t>(it - kListIds.begin())].ReplaceWindow(made.get());
    return nullptr;
}

int CHammerView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    for (int t = 0; t < kAxeTables; ++t) {
        CSymbolEdit& entry = m_Entries[At(t)];
        // All four entries are made at the same spot, whatever the table count; LayoutTables later
        // moves the shown ones to their cells and hides the others.
        entry.Create(this, pf::RECT{0, 0, kEntryWidth, kEntryHeight}, kEntryIds[At(t)],
                     pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                         pf::ES_WANTRETURN);
        entry.SetView(this);
    }
    RegisterInKindOrClose(WindowKind::Axe);
    m_DropTarget.Register(this);
    return 0;
}

void CHammerView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetHammerDoc();
    if (m_pDoc == nullptr) return;
    CHammerDocData& doc = m_pDoc->Data();

    SetAlwaysOnTop(doc.alwaysOnTop, FloatingFrames());
    // Must be set before LayoutTables is called below, which does nothing while it is false.
    m_bInitialised.store(true);

    for (pf::ListCtrl& list : m_Lists) {
        if (list.GetSafeHwnd() == pf::HWND{}) continue;
        list.SetExtendedStyle(list.GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP);
        list.DeleteAllItems();
        for (int c = 0; c < kColumns; ++c) list.InsertColumn(c, kColumnTitles[c], pf::LVCFMT_LEFT, 60);
        // The rows are made once, empty. ClearTable and HandleAxeMessage only change the texts of
        // existing rows, so without these nothing would ever show.
        for (int r = 0; r < kAxeRows; ++r) list.InsertItem(r, "");
    }
    m_LogFont = doc.font;
    ApplyFont();
    m_Text = doc.text;
    m_Background = doc.background;
    m_TextBackground = doc.textBackground;
    ApplyColours();

    // The count bounds loops over arrays of four, so it is held to 1..4 here too, for a document
    // that was not filled by Load.
    m_nTableCount = std::clamp(doc.tableCount, int32_t{1}, int32_t{kAxeTables});
    for (int t = 0; t < kAxeTables; ++t) m_Current[At(t)] = doc.currentTable[At(t)];
    for (int t = 0; t < kAxeTables; ++t) {
        // A stored symbol goes into frames: one that could not stand in a frame is dropped.
        const std::string& s = doc.symbols[At(t)];
        m_Symbols[At(t)] = IsSubscribableSymbol(s) ? s : std::string();
    }
    LayoutTables();
    Invalidate();

    // Only shown tables enter their symbol; OnShowTables does it for the others once they appear.
    // Joining comes before the request so that the window is already entered when the answer
    // arrives.
    for (int t = 0; t < m_nTableCount; ++t) {
        if (m_Symbols[At(t)].empty()) continue;
        ShowEntry(t);
        JoinTable(t);
        RequestTable(t);
    }

    // The call takes the id by pointer and may change it, so it is copied back before the document
    // is written below; the file then holds the id the window really uses.
    int32_t linkId = doc.linkId;
    JoinLinkGroup(this, kKindName, &linkId);
    doc.linkId = linkId;
    NameWindowDocument(*m_pDoc, kKindName, ".ham");
    WriteWindowDocument(*m_pDoc);

    SetTimer(kRequestTimer, kRequestPeriodMs);
}

void CHammerView::OnDestroy() {
    KillTimer(kRequestTimer);
    // Every symbol of every table; no table may keep a pointer to this window.
    g_MainSubscriptions.RemoveWindow(this);
    // With the flags cleared, a later LeaveTable finds nothing to remove.
    m_Joined = {};
    // Comes after the window has left the subscriptions: before that, the dispatcher thread could
    // still put a message into the emptied ring.
    m_pRing->Reset();
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout, font, colours

std::array<CHammerView::Cell, kAxeTables> CHammerView::TableCells(int tables, int w, int h) {
    // Cells past the table count stay all zero; LayoutTables does not place anything by them.
    std::array<Cell, kAxeTables> c{};
    switch (std::clamp(tables, 1, kAxeTables)) {
        case 1: c[0] = {0, 0, w, h}; break;
        case 2:
            c[0] = {0, 0, w / 2, h};
            c[1] = {w / 2, 0, w - w / 2, h};
            break;
        case 3:
            c[0] = {0, 0, w / 3, h};
            c[1] = {w / 3, 0, w / 3, h};
            // The last cell takes the remainder of the division so that no strip stays uncovered:
            // a width of 100 gives 33, 33 and 34, the last starting at 66.
            c[2] = {2 * (w / 3), 0, w - 2 * (w / 3), h};
            break;
        // Four tables form two rows of two, with the odd pixel going right and down: 101 x 51
        // gives widths 50 and 51, heights 25 and 26.
        default:
            c[0] = {0, 0, w / 2, h / 2};
            c[1] = {w / 2, 0, w - w / 2, h / 2};
            c[2] = {0, h / 2, w / 2, h - h / 2};
            c[3] = {w / 2, h / 2, w - w / 2, h - h / 2};
            break;
    }
    return c;
}

void CHammerView::LayoutTables() {
    // Size messages can arrive while the window is still being created, before the lists have
    // columns.
    if (!m_bInitialised.load()) return;
    const pf::RECT rc = GetClientRect();
    const std::array<Cell, kAxeTables> cells = TableCells(m_nTableCount, rc.right - rc.left, rc.bottom - rc.top);
    for (int t = 0; t < kAxeTables; ++t) {
        CSymbolEdit& entry = m_Entries[At(t)];
        pf::ListCtrl& list = m_Lists[At(t)];
        const bool shown = t < m_nTableCount;
        const Cell& c = cells[At(t)];
        if (entry.GetSafeHwnd() != pf::HWND{}) {
            if (shown) entry.MoveWindow(c.x, c.y, kEntryWidth, kEntryHeight);
            entry.ShowWindow(shown ? pf::SW_SHOW : pf::SW_HIDE);
            // A hidden entry is disabled as well, so it cannot take the keyboard focus.
            entry.EnableWindow(shown);
        }
        if (list.GetSafeHwnd() != pf::HWND{}) {
            if (shown) {
                const int width = c.cx;
                // A cell lower than the entry would give a negative height: 10 - 21 = -11 becomes
                // 0.
                list.MoveWindow(c.x, c.y + kListTop, width, std::max(0, c.cy - kListTop));
                // The three columns share the width less 5 pixels: a list 305 wide gets columns of
                // 100. Each layout sets them anew, so widths dragged by the user last until the
                // next one.
                for (int col = 0; col < kColumns; ++col) list.SetColumnWidth(col, (width - 5) / 3);
            }
            list.ShowWindow(shown ? pf::SW_SHOW : pf::SW_HIDE);
            list.EnableWindow(shown);
        }
    }
}

void CHammerView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    LayoutTables();
}

void CHammerView::ApplyFont() {
    // The font is kept in a member because the lists go on drawing with it after this call. The
    // symbol entries keep their own font.
    m_Font = pf::Font(m_LogFont);
    for (pf::ListCtrl& list : m_Lists)
        if (list.GetSafeHwnd() != pf::HWND{}) list.SetFont(m_Font);
}

void CHammerView::ApplyColours() {
    for (pf::ListCtrl& list : m_Lists) {
        if (list.GetSafeHwnd() == pf::HWND{}) continue;
        list.SetTextColor(m_Text);
        list.SetBkColor(m_Background);
        list.SetTextBkColor(m_TextBackground);
    }
}

// ---------------------------------------------------------------- tables and symbols

int CHammerView::GetCurrentTable() const {
    // Load does not check the stored flags, so several or none may be set. The first non-zero one
    // wins, and four zeros give table 0.
    for (int t = 0; t < kAxeTables; ++t)
        if (m_Current[At(t)] != 0) return t;
    return 0;
}

void CHammerView::MakeCurrent(int table) {
    for (int t = 0; t < kAxeTables; ++t) m_Current[At(t)] = t == table ? 1 : 0;
}

// Text set by the program counts as a change just like typing, so ShowEntry also ends up here and
// moves the current table.
void CHammerView::OnEntryChanged(pf::UINT id) {
    const auto it = std::find(kEntryIds.begin(), kEntryIds.end(), id);
    if (it != kEntryIds.end()) MakeCurrent(static_cast<int>(it - kEntryIds.begin()));
}

void CHammerView::ShowEntry(int table) {
    CSymbolEdit& entry = m_Entries[At(table)];
    if (entry.GetSafeHwnd() != pf::HWND{}) entry.SetWindowText(DisplaySymbol(m_Symbols[At(table)]));
}

void CHammerView::ClearTable(int table) {
    pf::ListCtrl& list = m_Lists[At(table)];
    if (list.GetSafeHwnd() == pf::HWND{}) return;
    // Empties the texts but keeps the rows, which the next answer is written into.
    for (int r = 0; r < list.GetItemCount(); ++r)
        for (int c = 0; c < kColumns; ++c) list.SetItemText(r, c, "");
}

void CHammerView::RequestTable(int table) {
    const std::string frame = ComposeAxeRequest(table, m_Symbols[At(table)]);
    if (!frame.empty()) SendFrameToServer(frame, kTargetMain);
}

void CHammerView::JoinTable(int table) {
    const std::string& symbol = m_Symbols[At(table)];
    // The flag belongs to the table, while the subscription belongs to the window and symbol. Two
    // tables with the same symbol each set their own flag, and LeaveTable relies on that.
    if (m_Joined[At(table)] || !IsSubscribableSymbol(symbol)) return;
    g_MainSubscriptions.Add(symbol, this, kSubAxe);
    m_Joined[At(table)] = true;
}

// Must run before m_Symbols[table] is overwritten, since the old symbol is looked up there.
void CHammerView::LeaveTable(int table) {
    if (!m_Joined[At(table)]) return;
    // Cleared before the search below, or the table would find itself and never leave. With tables
    // 0 and 2 on one symbol, leaving 0 finds 2 and keeps the subscription; leaving 2 afterwards
    // removes it.
    m_Joined[At(table)] = false;
    const std::string& symbol = m_Symbols[At(table)];
    // The window's one entry for the symbol serves every table that shows it.
    for (int t = 0; t < kAxeTables; ++t)
        if (m_Joined[At(t)] && m_Symbols[At(t)] == symbol) return;
    g_MainSubscriptions.Remove(symbol, this, kSubAxe);
}

// Gives the current table a new symbol and returns 1, or returns 0 with nothing changed when the
// symbol could not stand in a frame. Null counts as empty.
int32_t CHammerView::SetSymbol(const char* symbolKey, int32_t) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (!key.empty() && !IsSubscribableSymbol(key)) return 0;
    const int n = GetCurrentTable();
    UpdateLinkSymbol(this, key.c_str());
    if (!m_Symbols[At(n)].empty()) {
        LeaveTable(n);
        // Drops queued answers to the old symbol. Those waiting for other tables go too, and the
        // next timed request brings them again.
        m_pRing->Reset();
        ClearTable(n);
    }
    if (key.empty()) return 1;  // the table is emptied; its old symbol stays in view and document
    m_Symbols[At(n)] = key;
    JoinTable(n);
    RequestTable(n);
    if (m_pDoc != nullptr) m_pDoc->Data().symbols[At(n)] = key;
    // Sent last, when this table and the document already hold the new symbol.
    BroadcastLinkSymbol(this, key.c_str(), 0);
    return 1;
}

void CHammerView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    if (instrumentType != 0) return;
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (!key.empty() && !IsSubscribableSymbol(key)) return;
    // Skips a symbol that table 1 already has, so a repeated link message does not clear and
    // request it again. A symbol that was let go by an empty SetSymbol is still in m_Symbols but
    // no longer joined, so the same key is taken up again.
    if (key == m_Symbols[0] && (key.empty() || m_Joined[0])) return;
    UpdateLinkSymbol(this, key.c_str());
    m_pRing->Reset();
    // Runs while m_Symbols[0] is still the old symbol, which is the one to leave.
    LeaveTable(0);
    ClearTable(0);
    if (!key.empty()) {
        m_Symbols[0] = key;
        JoinTable(0);
        RequestTable(0);
        if (m_pDoc != nullptr) m_pDoc->Data().symbols[0] = key;
    }
    // Table 1 becomes current through its entry's change; nothing is sent back to the group.
    if (m_Entries[0].GetSafeHwnd() != pf::HWND{}) m_Entries[0].SetWindowText(DisplaySymbol(key));
}

// ---------------------------------------------------------------- the message path

void CHammerView::OnServerMessage(const char* message, short* length, int32_t source) {
    if (message == nullptr || length == nullptr || source != 0) return;
    const int n = *length;
    // Two bytes are needed to read the message type below, and a message larger than a ring slot
    // could not be stored whole.
    if (n < 2 || n > CMessageRing::kSlotBytes) return;
    // Quote traffic of a symbol that other windows share never crowds the Axe answers out.
    if (message[1] != 'h') return;
    m_pRing->PutAndPost(GetSafeHwnd(), message, n, MessageClass::MarketData);
}

pf::LRESULT CHammerView::OnAxeData(pf::WPARAM, pf::LPARAM) {
    // Before OnInitialUpdate the lists have no rows to fill; messages stay in the ring.
    if (!m_bInitialised.load()) return 1;
    m_pRing->DrainOnUiThread([this](const char* message, int length) { HandleAxeMessage(message, length); });
    return 1;
}

void CHammerView::HandleAxeMessage(const char* message, int length) {
    CAxeTableMessage m;
    switch (ReadAxeTable(message, length, m)) {
        case AxeRead::Ok: break;
        // Only this outcome is counted; the other refusals are dropped silently.
        case AxeRead::NoColon: m_nMalformed.fetch_add(1); return;
        case AxeRead::NotAxe:
        case AxeRead::BadTable: return;
    }
    // An answer to a symbol the table no longer shows.
    const std::string& symbol = m_Symbols[At(m.table)];
    // Table number and symbol must both match. An answer requested before the symbol was changed
    // would otherwise fill the table with another stock's figures.
    if (symbol.empty() || m.symbol != symbol) return;
    pf::ListCtrl& list = m_Lists[At(m.table)];
    if (list.GetSafeHwnd() == pf::HWND{}) return;
    const std::array<CAxeRowTexts, kAxeRows> rows = FormatAxeRows(m);
    for (int r = 0; r < kAxeRows && r < list.GetItemCount(); ++r) {
        const CAxeRowTexts& row = rows[At(r)];
        list.SetItemText(r, kColBid, row.bid);
        list.SetItemText(r, kColAsk, row.ask);
        list.SetItemText(r, kColVol, row.vol);
    }
    m_nApplied.fetch_add(1);
}

void CHammerView::OnTimer(pf::UINT_PTR id) {
    // Only shown tables are asked. A table hidden by a lower count may stay joined but gets no new
    // requests.
    if (id == kRequestTimer)
        for (int t = 0; t < m_nTableCount; ++t) RequestTable(t);
    CFormViewUpdateWnd::OnTimer(id);
}

// ---------------------------------------------------------------- mouse, focus, menu

void CHammerView::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    // Table 1's entry gets the focus on activation, whichever table is current.
    if (activate && m_Entries[0].GetSafeHwnd() != pf::HWND{}) m_Entries[0].SetFocus();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

void CHammerView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    // The drag carries table 1's symbol wherever the press was, even when another table is
    // current.
    StartSymbolDrag(this, m_Symbols[0].c_str(), kKindName, 0);
    // The drag's loop swallowed the release; the window still sees one at the press position.
    const auto x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    // Packs the point as mouse messages do, x in the low word and y in the high: (10, 20) gives 20
    // * 65536 + 10 = 1310730. The 16-bit casts keep a negative x from spilling into y.
    SendMessage(pf::WM_LBUTTONUP, 0, static_cast<pf::LPARAM>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16)));
}

void CHammerView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_AXE_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareAlwaysOnTopItem(*popup, ID_AXE_ALWAYS_ON_TOP, FloatingFrames());
    // With TPM_RETURNCMD the menu returns the chosen id and sends no command itself, so it is sent
    // on to the message map below. 0 means that nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- commands

void CHammerView::OnShowTables(pf::UINT id) {
    // The third id of the range gives 2 + 1 = 3 tables.
    const int count = static_cast<int>(id - ID_AXE_ONE_TABLE) + 1;
    if (count < 1 || count > kAxeTables) return;
    m_nTableCount = count;
    if (m_pDoc != nullptr) m_pDoc->Data().tableCount = count;
    // A table hidden since the window opened was never entered for its symbol: shown now, it
    // is, so the answers to its requests reach it. Its entry shows the symbol; the current
    // table stays.
    const std::array<int, kAxeTables> current = m_Current;
    // Tables hidden earlier by a lower count are still joined and are skipped. No request is sent
    // here, so a newly joined table fills with the next timed one.
    for (int t = 0; t < count; ++t) {
        if (m_Symbols[At(t)].empty() || m_Joined[At(t)]) continue;
        ShowEntry(t);
        JoinTable(t);
    }
    // Each ShowEntry above made its table current through the entry's change; this puts the user's
    // choice back.
    m_Current = current;
    LayoutTables();
    Invalidate();
}

void CHammerView::OnFont() {
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    // Cancelling leaves the font, the lists and the document as they were.
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    for (pf::ListCtrl& list : m_Lists)
        if (list.GetSafeHwnd() != pf::HWND{}) list.Invalidate();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().font = m_LogFont;
}

void CHammerView::OnBackColor() {
    pf::ColorDialog dlg(m_Background, pf::CC_RGBINIT, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_Background = dlg.GetColor();
    // The lists keep their own copies of the colours, so the new one must be handed to them before
    // the repaint.
    ApplyColours();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().background = m_Background;
}

void CHammerView::OnTextBackColor() {
    pf::ColorDialog dlg(m_TextBackground, pf::CC_RGBINIT, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_TextBackground = dlg.GetColor();
    ApplyColours();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().textBackground = m_TextBackground;
}

void CHammerView::OnTextColor() {
    pf::ColorDialog dlg(m_Text, pf::CC_RGBINIT, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_Text = dlg.GetColor();
    ApplyColours();
    Invalidate();
    if (m_pDoc != nullptr) m_pDoc->Data().text = m_Text;
}

void CHammerView::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // Stores the state the toggle returned, so the document follows the window and not a guess of
    // its own.
    if (m_pDoc != nullptr) m_pDoc->Data().alwaysOnTop = on;
}

void CHammerView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    // The check mark shows the window's own state; the item can be chosen only while frames float.
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}
