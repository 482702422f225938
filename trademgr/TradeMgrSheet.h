#pragma once
// CSheet: the trade manager view's property sheet, its whole client area. Five tabs: trade
// log, stock, option and futures positions, order history. Created as a child of the view
// (Create(view)), never shown as a dialog. User-interface thread only.
#include <array>

#include "platform/ui/dlg/PropertySheet.h"
#include "trademgr/OrderHistoryPage.h"
#include "trademgr/TradeMgrPages.h"

struct TradeManagerSettings;

class CSheet : public pf::PropertySheet {
public:
    enum { IDS_CAPTION = 147 };
    explicit CSheet(pf::Wnd* parent = nullptr);
    ~CSheet() override;

    // Every page's owner (hotkeys, context menu) and the stock page's link owner.
    template <class View>
    void SetOwner(View* view) {
        SetPageOwners(view);
        m_page2.SetLinkOwner(view);
    }
    // Every page's owner as a list page.
    void SetPageOwners(pf::Wnd* view);
    // Binds every page's widths and order to the document's arrays.
    void BindDocument(TradeManagerSettings& settings);
    // Widths, then orders, of the five pages from the document.
    void ApplyColumnWidths();
    void ApplyColumnOrder();
    // Activates 2, 1, 3, 4, 0 so every page's window exists and page 0 stays active.
    void CreateAllPages();
    // Stretches the sheet and its tab control over `cx` x `cy` and lays the active page out.
    void Stretch(int cx, int cy);

    CTradeMgrPage1 m_page1;
    CTradeMgrPage2 m_page2;
    CTradeMgrPage3 m_page3;
    CTradeMgrPage6 m_page6;
    CTradeMgrPage4 m_page4;

protected:
    // A tab the user picks hides the page that held the focus: the focus goes to the new
    // page's list, so the keys keep going through a page's hotkey path.
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    std::array<CTradeMgrListPage*, 5> Pages() { return {&m_page1, &m_page2, &m_page3, &m_page6, &m_page4}; }

    TradeManagerSettings* m_settings = nullptr;
};
