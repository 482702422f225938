/*
 * Joins the four account pages in one tabbed sheet, fits them to the view's size and passes
 * right-clicks on to the view. The order of the AddPage calls fixes the page indexes that
 * SetActivePage takes.
 */
#include "trademgr/AccountMgrSheet.h"

#include <algorithm>

#include "platform/ui/MessageLoop.h"
#include "res/ids/AccountManager.h"

CAccountMgrSheet::CAccountMgrSheet() : pf::PropertySheet(IDS_ACCOUNT_MGR_SHEET) {
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page4);
}

CAccountMgrSheet::~CAccountMgrSheet() {
    // The pages are members: the window goes before they do.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CAccountMgrSheet::StretchTo(int cx, int cy) {
    if (GetSafeHwnd() == nullptr) return;
    MoveWindow(0, 0, cx, cy);
    const pf::RECT page = GetPageRect();
    FitTabRow(*this, page.left - 2 > 0 ? page.left - 2 : 0, 2, std::max(0, cx - 4));
    // The left margin is repeated on the right and at the bottom: with page.left 6 and cx 800 the
    // width is 788. A tiny window gives 0, not a negative size.
    const int w = std::max(0, cx - 2 * page.left);
    const int h = std::max(0, cy - page.top - page.left);
    for (int i = 0; i < GetPageCount(); ++i)
        if (pf::PropertyPage* p = GetPage(i); p != nullptr && p->GetSafeHwnd() != nullptr)
            p->MoveWindow(page.left, page.top, w, h);
}

void FitTabRow(pf::PropertySheet& sheet, int x, int y, int width) {
    pf::Wnd* tab = sheet.GetTabControl();
    if (tab == nullptr) return;
    const pf::RECT r = tab->GetWindowRect();
    // The row keeps at least its present height and otherwise reaches down to the top of the
    // pages.
    tab->MoveWindow(x, y, width, std::max(static_cast<int>(r.bottom - r.top), static_cast<int>(sheet.GetPageRect().top) - y));
}

void CAccountMgrSheet::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    // Finds no window until SetViewWnd has been given the view's handle.
    pf::Wnd* view = pf::Wnd::FromHandle(m_view);
    if (view == nullptr) return;
    // The menu opens where the click was, in the view's client coordinates.
    view->ScreenToClient(&screenPt);
    pf::PostMessage(m_view, pf::WM_RBUTTONUP, 0,
                    pf::MAKELPARAM(static_cast<uint16_t>(screenPt.x), static_cast<uint16_t>(screenPt.y)));
}
