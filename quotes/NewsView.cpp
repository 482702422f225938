/*
 * Runs the news window, a form with a category box, a headline list and a story pane. Controls are
 * looked up by id at each use and skipped when absent. Layout waits until the first update has set
 * m_bInitialised; from then on each resize divides the client area again.
 */
#include "quotes/NewsView.h"

#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/ids/NewsFeed.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/WindowRegistry.h"

PF_BEGIN_MESSAGE_MAP(CNewsView, CFormViewUpdateWnd)
    ON_COMMAND(ID_NEWS_FONT, OnFont)
    ON_COMMAND(ID_NEWS_COLOR, OnColor)
PF_END_MESSAGE_MAP()

CNewsView::CNewsView() : CFormViewUpdateWnd(IDD_NEWS), m_LogFont(DefaultDataWindowFont()) {}

CNewsView::~CNewsView() = default;

// The cast gives null when the control is missing or of another type, so callers test the result.
pf::ListCtrl* CNewsView::Headlines() const { return dynamic_cast<pf::ListCtrl*>(GetDlgItem(IDC_NEWS_HEADLINES)); }
pf::Wnd* CNewsView::Story() const { return GetDlgItem(IDC_NEWS_STORY); }
pf::ComboBox* CNewsView::Category() const { return dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_NEWS_CATEGORY)); }

int CNewsView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::News);
    return 0;
}

void CNewsView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    // A zero scroll size, because LayoutControls fits the controls to the client area instead.
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_bInitialised = true;
    // Size messages that came before the flag was set were skipped, so the first layout is done
    // here.
    LayoutControls();
    if (pf::ComboBox* category = Category()) {
        // Adds the categories only to an empty box, so entries already there are not doubled.
        if (category->GetCount() == 0) {
            category->AddString("S & P");
            category->AddString("Dow Jones");
        }
        category->SetCurSel(0);
    }
    if (pf::ListCtrl* list = Headlines()) {
        list->InsertColumn(0, "Date", pf::LVCFMT_LEFT);
        list->InsertColumn(1, "Time", pf::LVCFMT_LEFT);
        list->InsertColumn(2, "Head Line", pf::LVCFMT_LEFT);
    }
    // Must follow the column inserts, because it also sizes the columns to their headers.
    ClearHeadlines();
    // No server feeds the list: the window says so where a story would show.
    if (pf::Wnd* story = Story()) story->SetWindowText(pf::LoadString(IDS_NEWS_NO_FEED));
}

void CNewsView::ClearHeadlines() {
    pf::ListCtrl* list = Headlines();
    if (list == nullptr) return;
    // Redrawing is off while items and widths change, to avoid flicker; every path past this point
    // turns it on again.
    list->SetRedraw(false);
    list->DeleteAllItems();
    for (int c = 0; c < list->GetColumnCount(); ++c) list->SetColumnWidth(c, pf::LVSCW_AUTOSIZE_USEHEADER);
    list->SetRedraw(true);
}

void CNewsView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_bInitialised) LayoutControls();
}

void CNewsView::LayoutControls() {
    const pf::RECT rc = GetClientRect();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    // In a client area of 400 by 300 the list runs from 35 to 150 and the story from 152 to 300,
    // both 395 wide. Using h - h / 2 gives the odd pixel to the story.
    if (pf::ListCtrl* list = Headlines()) list->MoveWindow(5, 35, w - 5, h / 2 - 35);
    if (pf::Wnd* story = Story()) story->MoveWindow(5, h / 2 + 2, w - 5, h - h / 2 - 2);
}

void CNewsView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_NEWS_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    // With TPM_RETURNCMD the menu returns the chosen id instead of sending it, so the command is
    // sent below to reach the message map; 0 means nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// The font is the window's own for as long as it is open; it is not stored.
void CNewsView::OnFont() {
    pf::FontDialog dlg(nullptr, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    // Cancelling leaves the current font untouched.
    if (dlg.DoModal() != pf::IDOK) return;
    m_LogFont = dlg.GetLogFont();
    m_Font = pf::Font(m_LogFont);
    if (pf::ListCtrl* list = Headlines()) list->SetFont(m_Font);
    if (pf::Wnd* story = Story()) story->SetFont(m_Font);
    Invalidate();
}
