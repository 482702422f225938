#pragma once
// CAccountMgrSheet: the account manager's outer property sheet, a child of its view, with the
// four tabs "口座明細", "トレード明細", "口座履歴" and "過去のトレード". It owns the four pages as
// members; the view owns the sheet (created with the view, window destroyed in the view's
// OnDestroy, freed with the view: no self-deletion).
//
// Threading: the user-interface thread only.
#include "platform/ui/dlg/PropertySheet.h"
#include "trademgr/AccountPages.h"

class CAccountMgrSheet : public pf::PropertySheet {
public:
    CAccountMgrSheet();
    ~CAccountMgrSheet() override;

    // Right-clicks on the sheet open the view's context menu.
    void SetViewWnd(pf::HWND view) { m_view = view; }

    // Stretches the tab row over `cx` and every created page below it to the sheet's size.
    void StretchTo(int cx, int cy);

    CAccountMgrPage1 m_page1;
    CAccountMgrPage2 m_page2;
    CAccountMgrPage3 m_page3;
    CAccountMgrPage4 m_page4;

protected:
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;

private:
    pf::HWND m_view{};
};
