/*
 * Runs five list pages as the tabs of one property sheet and passes owner, column stores and
 * layout work on to each of them. BindDocument pairs every page with its own width array and order
 * slot in the settings, so it comes before the two Apply calls. CreateAllPages and Stretch work
 * through SetActivePage, while OnNotify reacts to the user's own tab picks.
 */
#include "trademgr/TradeMgrSheet.h"

#include "trademgr/OrderListCtrl.h"
#include "trademgr/TradeManagerDoc.h"

CSheet::CSheet(pf::Wnd* parent) : pf::PropertySheet(static_cast<pf::UINT>(IDS_CAPTION), parent) {
    // The adding order sets the tab index, so m_page6 sits at 3 and m_page4 at 4. CreateAllPages
    // counts on these positions.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page6);
    AddPage(&m_page4);
}

CSheet::~CSheet() = default;

void CSheet::SetPageOwners(pf::Wnd* view) {
    for (CTradeMgrListPage* page : Pages()) page->SetOwner(view);
}

void CSheet::BindDocument(TradeManagerSettings& s) {
    m_settings = &s;
    m_page1.SetColumnStore(s.tradeLogWidths, s.orders[kTmOrderTradeLog]);
    m_page2.SetColumnStore(s.stockWidths, s.orders[kTmOrderStock]);
    m_page3.SetColumnStore(s.optionWidths, s.orders[kTmOrderOption]);
    m_page6.SetColumnStore(s.futuresWidths, s.orders[kTmOrderFutures]);
    m_page4.SetColumnStore(s.historyWidths, s.orders[kTmOrderHistory]);
}

void CSheet::ApplyColumnWidths() {
    for (CTradeMgrListPage* page : Pages()) page->ApplyColumnWidths();
}

void CSheet::ApplyColumnOrder() {
    for (CTradeMgrListPage* page : Pages()) page->ApplyColumnOrder();
}

void CSheet::CreateAllPages() {
    for (int i : {2, 1, 3, 4, 0}) SetActivePage(i);
}

void CSheet::Stretch(int cx, int cy) {
    if (!IsWindow()) return;
    MoveWindow(0, 0, cx, cy);
    if (pf::Wnd* tab = GetTabControl(); tab != nullptr && tab->IsWindow()) tab->MoveWindow(0, 0, cx, cy);
    SetActivePage(GetActiveIndex());
}

bool CSheet::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    const pf::Wnd* tab = GetTabControl();
    const bool picked = hdr != nullptr && tab != nullptr && hdr->hwndFrom == tab->GetSafeHwnd() &&
                        hdr->code == pf::TCN_SELCHANGE;
    // The base class gets the notification first, so GetActivePage below is asked after the tab
    // change was handled. Its result is returned whether or not the focus moves.
    const bool handled = pf::PropertySheet::OnNotify(wParam, lParam, result);
    if (picked) {
        if (auto* page = dynamic_cast<CTradeMgrListPage*>(GetActivePage())) {
            pf::ListCtrl& list = page->List();
            if (list.GetSafeHwnd() != pf::HWND{} && list.IsWindowVisible()) list.SetFocus();
        }
    }
    return handled;
}
