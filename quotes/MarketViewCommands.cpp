// The market view's commands and the grid's messages: columns, rows, font, colours, grid
// lines, always on top, the typed symbol, sorting, column widths and order, and the symbol
// links. Every handler runs on the user-interface thread.
#include <algorithm>
#include <cctype>

#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColorSettingsDlg.h"
#include "quotes/MarketView.h"
#include "quotes/SelectColumnsDlg.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"

// The three print commands share one handler. The context menu ends here too, because it sends its
// choice back to the view as WM_COMMAND.
PF_BEGIN_MESSAGE_MAP(CMarketView, CFormViewUpdateWnd)
    ON_COMMAND(ID_MV_COLUMNS, OnColumns)
    ON_COMMAND(ID_MV_DELETE_ROW, OnDeleteRow)
    ON_COMMAND(ID_MV_FONT, OnFont)
    ON_COMMAND(ID_MV_COLORS, OnColors)
    ON_COMMAND(ID_MV_GRID_LINES, OnGridLines)
    ON_UPDATE_COMMAND_UI(ID_MV_GRID_LINES, OnUpdateGridLines)
    ON_COMMAND(ID_MV_ADD_SYMBOL, OnAddSymbol)
    ON_COMMAND(ID_MV_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_MV_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(ID_MV_PRINT, OnPrint)
    ON_COMMAND(ID_MV_PRINT_DIRECT, OnPrint)
    ON_COMMAND(ID_MV_PRINT_PREVIEW, OnPrint)
    ON_MESSAGE(WM_GRID_SYMBOL_ENTERED, OnSymbolEntered)
    ON_MESSAGE(WM_GRID_DELETE_KEY, OnDeleteKey)
    ON_MESSAGE(WM_LIST_COLUMN_CLICK, OnSortColumn)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(CMarketView::kNoticeMessage, OnNotice)
    ON_NOTIFY(pf::NM_CLICK, IDC_MARKET_VIEW_GRID, OnRowClick)
    ON_NOTIFY(pf::LVN_BEGINDRAG, IDC_MARKET_VIEW_GRID, OnBeginDrag)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Kind 0 has a table of its own, while kinds 1 (typed with '.') and 2 (typed with a backslash)
// share the option table.
CSymbolSubscriptions& TableOf(int kind) { return kind == 0 ? g_MainSubscriptions : g_OptionSubscriptions; }

// A typed row whose key a row holds: the same symbol shown again, or the same key held as
// another kind ("ZNZ6" as a stock where "\\ZNZ6" asks for the future).
std::string SymbolShownText(const std::string& typed, int kind, int heldKind) {
    if (kind == heldKind) return pf::FormatString(IDS_MV_SYMBOL_SHOWN, typed.c_str());
    // A held kind that is neither option nor futures is named as a stock, so the message has a
    // kind to show for whatever value the row holds.
    const uint32_t kindName = heldKind == CMarketViewRow::kKindOption    ? IDS_MV_KIND_OPTION
                              : heldKind == CMarketViewRow::kKindFutures ? IDS_MV_KIND_FUTURES
                                                                         : IDS_MV_KIND_STOCK;
    return pf::FormatString(IDS_MV_SYMBOL_SHOWN_AS, typed.c_str(), pf::LoadString(kindName).c_str());
}

}  // namespace

// ---------------------------------------------------------------- context menu

void CMarketView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_MARKET_VIEW_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    // The menu is loaded afresh on each call, so its marks come from the current state here.
    popup->CheckMenuItem(ID_MV_GRID_LINES, m_nGridLines != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED);
    PrepareAlwaysOnTopItem(*popup, ID_MV_ALWAYS_ON_TOP, FloatingFrames());
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. Sending
    // the id on as WM_COMMAND runs the same handlers as the main menu.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- columns

void CMarketView::OnColumns() {
    if (m_pDoc == nullptr) return;
    CSelectColumnsDlg dlg(GetParentFrame());
    // The dialog edits its own copy of the flags, so Cancel leaves both the view and the document
    // as they were.
    for (int c = 0; c < kMarketViewColumns; ++c) dlg.m_show[static_cast<size_t>(c)] = m_Show[static_cast<size_t>(c)];
    if (dlg.DoModal() != pf::IDOK) return;
    for (int c = 0; c < kMarketViewColumns; ++c) {
        m_Show[static_cast<size_t>(c)] = dlg.m_show[static_cast<size_t>(c)] != 0 ? 1 : 0;
        m_pDoc->SetShowFlag(c, m_Show[static_cast<size_t>(c)]);
    }
    m_Grid.HideEntry();
    // The worker uses the rows under this lock, so holding it keeps the map still while the
    // columns get new positions.
    pf::CsGuard g(m_pDoc->MapLock());
    m_Grid.SetRedraw(false);
    BuildColumns();
    m_Grid.SetRedraw(true);
}

pf::LRESULT CMarketView::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    for (int c = 0; c < kMarketViewColumns; ++c) {
        // Widths are kept per data column but read per grid position. A hidden column has a
        // negative position and keeps its last width for when it is shown again.
        const int pos = m_Position[static_cast<size_t>(c)];
        if (pos < 0) continue;
        m_Width[static_cast<size_t>(c)] = m_Grid.GetColumnWidth(pos);
        if (m_pDoc != nullptr) m_pDoc->SetColumnWidth(c, m_Width[static_cast<size_t>(c)]);
    }
    return 0;
}

pf::LRESULT CMarketView::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_pDoc == nullptr) return 0;
    std::vector<int> order = m_Grid.GetColumnOrderArray();
    // The document stores 100 entries. With all 29 data columns shown the header has 1 placeholder
    // + 29 + 20 spare = 50, so the cut is only a bound.
    if (order.size() > CMarketViewDoc::kColumnOrderEntries) order.resize(CMarketViewDoc::kColumnOrderEntries);
    m_pDoc->SetColumnOrder(order);
    return 0;
}

// ---------------------------------------------------------------- rows

void CMarketView::OnDeleteRow() { DeleteItemRow(m_Grid.GetNextItem(-1, pf::LVNI_SELECTED)); }

pf::LRESULT CMarketView::OnDeleteKey(pf::WPARAM item, pf::LPARAM) {
    // The item arrives in an unsigned message parameter; going through a signed type of pointer
    // size turns a passed -1 back into -1.
    DeleteItemRow(static_cast<int>(static_cast<intptr_t>(item)));
    return 0;
}

// Turns the text typed into the entry item into a row. The request frame is composed first, the
// map is checked and changed under the lock, and the message box or the send follows once the lock
// is released. Typing "\znz6" gives kind 2, the cell text "ZNZ6" and the key "USZNZ6".
pf::LRESULT CMarketView::OnSymbolEntered(pf::WPARAM wItem, pf::LPARAM lColumn) {
    if (m_pDoc == nullptr) return 0;
    const int item = static_cast<int>(wItem);
    const int column = static_cast<int>(lColumn);
    std::string text = m_Grid.GetItemText(item, column);
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for bytes from 0x80 up.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    int kind = 0;
    if (!text.empty() && text[0] == '\\') kind = 2;
    else if (!text.empty() && text[0] == '.') kind = 1;
    if (kind != 0) text.erase(0, 1);
    m_Grid.SetItemText(item, column, text);

    const size_t colon = text.find(':');
    // A colon separates a country prefix from the symbol and is dropped: "CA:RY" becomes "CARY",
    // while "IBM" without one becomes "USIBM". The kind is not part of the key, so a stock and a
    // future with the same letters collide, and the holder's kind is compared later for the
    // message.
    const std::string key = colon != std::string::npos ? text.substr(0, colon) + text.substr(colon + 1) : "US" + text;
    const MarketViewKindSubscription* sub = MarketViewSubscriptionOf(kind);
    // An unknown kind and a key that cannot be composed both end as an empty frame. The branch
    // below refuses an empty frame, so sub is not null wherever it is used after that.
    const std::string frame = sub != nullptr ? ComposeSubscribeRequest(sub->mask, key).value_or(std::string()) : std::string();
    std::string refusal;   // why the row is not added, told once the map is free again
    bool added = false;
    {
        // The guard covers both the lookup and the insertion, so no other holder of the lock can
        // add the same key in between.
        pf::CsGuard g(m_pDoc->MapLock());
        // Only the first empty item takes a symbol.
        if (item != m_Grid.GetFilledRowCount()) return 0;
        CMarketViewRowMap& map = m_pDoc->GetSymbolMap();
        const CMarketViewRow* holder = map.Lookup(key);
        if (text.empty() || frame.empty() || holder != nullptr) {
            // Shown already, only a prefix, or not a symbol a frame can carry: the entry item
            // goes.
            m_Grid.DeleteItemKeepMinimum(item);
            // A holder is reported before bad characters. A prefix typed alone leaves the text
            // empty, sets no refusal and is dropped silently.
            if (holder != nullptr) refusal = SymbolShownText(text, kind, holder->m_nKind);
            else if (!text.empty()) refusal = pf::LoadString(IDS_SYMBOL_BAD_CHARS);
        } else {
            // The subscription and the row are both in place before the request is sent, so the
            // first answer already has a row to land in.
            TableOf(kind).Add(key, this, sub->mask);
            map.Add(std::make_unique<CMarketViewRow>(key, item, kind));
            m_Grid.SetFilledRowCount(item + 1);
            added = true;
        }
    }
    if (!added) {
        if (!refusal.empty())
            pf::MessageBox(this, refusal, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
        return 0;
    }
    // Sent after the guard's scope has closed, so the worker is not kept waiting on the map during
    // the send.
    SendFrameToServer(frame, sub->target);
    m_Grid.BeginSymbolEntry();
    m_bLinkPending.store(true);
    return 0;
}

// Sorting moves the grid's items, and each row must then learn its new item number, or later
// lookups by item would find the wrong symbol. The lock is held throughout because both the row
// pointers and their item numbers are shared with the worker.
pf::LRESULT CMarketView::OnSortColumn(pf::WPARAM wColumn, pf::LPARAM) {
    if (m_pDoc == nullptr) return 0;
    const int column = static_cast<int>(wColumn);
    // The spare columns lie behind the data columns and do not sort.
    if (column < 0 || column >= m_Grid.GetDataColumnCount()) return 0;
    pf::CsGuard g(m_pDoc->MapLock());
    const std::vector<CMarketViewRow*> rows = m_pDoc->GetSymbolMap().Rows();
    // The old item number is set aside first, since it is the index into the table of new
    // positions built below.
    for (CMarketViewRow* row : rows) row->m_nSavedListRow = row->m_nListRow;
    const std::vector<int> order = m_Grid.SortByColumn(column);
    if (order.empty()) return 0;
    // order[p] is the item that was at p: each row follows its item.
    std::vector<int> newPosition(order.size(), -1);
    // This inverts the order. With order {2, 0, 1} the item at 2 moves to 0, giving newPosition
    // {1, 2, 0}, so the row saved at item 0 goes to item 1.
    for (size_t p = 0; p < order.size(); ++p)
        if (order[p] >= 0 && static_cast<size_t>(order[p]) < order.size()) newPosition[static_cast<size_t>(order[p])] = static_cast<int>(p);
    for (CMarketViewRow* row : rows) {
        const int saved = row->m_nSavedListRow;
        // A row whose old item has no valid new place keeps its number.
        if (saved >= 0 && static_cast<size_t>(saved) < newPosition.size() && newPosition[static_cast<size_t>(saved)] >= 0)
            row->m_nListRow = newPosition[static_cast<size_t>(saved)];
    }
    // The arrows are set again from each row's own change, an unchanged price (0) counting as up.
    // Only the image is written, so the symbol text stays.
    if (m_Position[kMvSymbol] >= 0)
        for (const CMarketViewRow* row : rows)
            if (row->m_nListRow >= 0)
                m_Grid.SetItem(row->m_nListRow, m_Position[kMvSymbol], pf::LVIF_IMAGE, {},
                               row->m_dChangeClose >= 0 ? kArrowUp : kArrowDown, 0, 0, 0);
    return 0;
}

// ---------------------------------------------------------------- links

void CMarketView::OnRowClick(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    if (m_pDoc == nullptr) return;
    const int item = m_Grid.GetNextItem(-1, pf::LVNI_SELECTED);
    std::string key;
    int kind = 0;
    {
        // The key and kind are copied out under the lock and the row pointer is not used
        // afterwards, so the broadcast runs without holding up the worker.
        pf::CsGuard g(m_pDoc->MapLock());
        // The entry item and the blank items below it start at the filled count and have no symbol
        // to link.
        if (item < 0 || item >= m_Grid.GetFilledRowCount()) return;
        const CMarketViewRow* row = RowAtLocked(item);
        if (row == nullptr) return;
        key = row->m_strSymbol;
        kind = row->m_nKind;
    }
    BroadcastLinkSymbol(this, key.c_str(), kind);
}

void CMarketView::OnBeginDrag(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    if (m_pDoc == nullptr) return;
    // The dragged row is taken from the selection, not from the notification. As with a click,
    // only copies leave the lock.
    const int item = m_Grid.GetNextItem(-1, pf::LVNI_SELECTED);
    std::string key;
    int kind = 0;
    {
        pf::CsGuard g(m_pDoc->MapLock());
        if (item < 0 || item >= m_Grid.GetFilledRowCount()) return;
        const CMarketViewRow* row = RowAtLocked(item);
        if (row == nullptr) return;
        key = row->m_strSymbol;
        kind = row->m_nKind;
    }
    StartSymbolDrag(this, key.c_str(), kKindName, kind);
}

// ---------------------------------------------------------------- font, colours, grid, top

void CMarketView::OnFont() {
    pf::FontDialog dlg(&m_LogFont, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    ApplyFont();
    if (m_Grid.GetFilledRowCount() > 0) {
        // The data columns fit their texts in the new font; the placeholder and the spare
        // columns keep their widths.
        m_Grid.SetRedraw(false);
        // LVSCW_AUTOSIZE_USEHEADER takes the wider of the header and the cell texts, so a short
        // value does not cut the title.
        for (int pos = 1; pos < m_Grid.GetDataColumnCount(); ++pos) m_Grid.SetColumnWidth(pos, pf::LVSCW_AUTOSIZE_USEHEADER);
        m_Grid.SetRedraw(true);
        // Called directly to copy the fitted widths into the view and the document, as if the user
        // had dragged them.
        OnColumnWidths(0, 0);
    }
    if (m_pDoc != nullptr) m_pDoc->SetLogFont(m_LogFont);
}

void CMarketView::OnColors() {
    CColorSettingsDlg dlg(GetParentFrame());
    // The dialog receives copies, and nothing is written back unless it ends with OK.
    dlg.m_textColor = m_Colors.text;
    dlg.m_bkColor = m_Colors.back;
    dlg.m_altBkColor = m_Colors.altBack;
    dlg.m_textBkColor = m_Colors.textBack;
    dlg.m_upColor = m_Colors.uptick;
    dlg.m_downColor = m_Colors.downtick;
    dlg.m_altPeriod = m_Colors.period;
    if (dlg.DoModal() != pf::IDOK) return;
    m_Colors.text = dlg.m_textColor;
    m_Colors.back = dlg.m_bkColor;
    m_Colors.altBack = dlg.m_altBkColor;
    m_Colors.textBack = dlg.m_textBkColor;
    m_Colors.uptick = dlg.m_upColor;
    m_Colors.downtick = dlg.m_downColor;
    // The row period is held at 1 or more; a 0 from the dialog becomes 1.
    m_Colors.period = std::max(1, dlg.m_altPeriod);
    ApplyColors();
    if (m_pDoc != nullptr) {
        m_pDoc->SetTextColor(m_Colors.text);
        m_pDoc->SetBkColor(m_Colors.back);
        m_pDoc->SetAltBkColor(m_Colors.altBack);
        m_pDoc->SetTextBkColor(m_Colors.textBack);
        m_pDoc->SetUptickColor(m_Colors.uptick);
        m_pDoc->SetDowntickColor(m_Colors.downtick);
        m_pDoc->SetPeriod(m_Colors.period);
    }
    m_Grid.Invalidate();
    // UpdateWindow paints the invalidated grid at once instead of waiting for the next paint
    // message.
    m_Grid.UpdateWindow();
}

void CMarketView::OnGridLines() {
    m_nGridLines = m_nGridLines != 0 ? 0 : 1;
    const pf::DWORD style = m_Grid.GetExtendedStyle();
    // Only the grid-line bit changes; the grid's other extended styles are kept.
    m_Grid.SetExtendedStyle(m_nGridLines != 0 ? (style | pf::LVS_EX_GRIDLINES) : (style & ~pf::LVS_EX_GRIDLINES));
    if (m_pDoc != nullptr) m_pDoc->SetGridLines(m_nGridLines);
    Invalidate();
}

void CMarketView::OnUpdateGridLines(pf::CmdUI* ui) {
    ui->SetCheck(m_nGridLines != 0 ? 1 : 0);
    ui->Enable(true);
}

void CMarketView::OnAddSymbol() { GetAddSymbolDlg().ShowFor(this, this); }

void CMarketView::OnAlwaysOnTop() {
    // The document stores the state the toggle returns, so the file matches what the window ended
    // up with.
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (m_pDoc != nullptr) m_pDoc->SetAlwaysOnTop(on);
}

void CMarketView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    // The command is greyed while there are no floating windows.
    ui->Enable(FloatingFrames());
}

void CMarketView::OnPrint() {
    // The platform has no printer path: the user is told rather than left with nothing.
    pf::MessageBox(this, pf::LoadString(IDS_MV_PRINT_NOT_AVAILABLE), pf::LoadString(pf::AFX_IDS_APP_TITLE),
                   pf::MB_OK | pf::MB_ICONINFORMATION);
}
