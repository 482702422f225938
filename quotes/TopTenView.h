#pragma once
// CTopTenView: the top lists window ("TopList" or "TopTen" n ".top"). One or two panes, each a
// combo that picks one of the fifteen top-20 lists (NASDAQ NNM, NYSE, AMEX x percentage
// gainers and losers, price gainers and losers, top volumes) and a CTopListCtrl that shows it.
// The window needs no subscription and sends nothing: the dispatcher stores the server's rows in
// g_TopLists and, after the last row of the AMEX price losers, asks every top lists window to
// refresh.
//
// Threading: the window belongs to the user-interface thread. The dispatcher's refresh
// (PostRefresh, under the top-list registry's lock) only posts one message to the window; the
// window then copies its two tables under g_TopLists' lock on its own thread. Nothing waits for
// the user-interface thread, so windows may open and close while refreshes come.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/Objects.h"
#include "platform/ui/controls/ComboBox.h"
#include "quotes/TopListCtrl.h"
#include "quotes/TopTenViewDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"

class CTopTenView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    // The kind's name, its links' name and the drag payload's name.
    static constexpr const char* kKindName = "TopList";
    static constexpr const char* kFallbackName = "TopTen";
    // Posted by the dispatcher's refresh to the window: copy the selected tables again.
    static constexpr pf::UINT WM_REFRESH_TOP_LISTS = pf::WM_USER + 861;

    CTopTenView();
    ~CTopTenView() override;

    CTopTenViewDoc* GetTopTenDoc() const;

    // The name of a new window's document in registry slot `slot`: "TopList" slot + 1, or when
    // another window uses that, "TopTen" slot + 2, slot + 3, ... up to the first free one.
    static std::string NewDocumentName(int slot, const std::function<bool(const std::string&)>& used);

    // Any thread (the dispatcher, under the registry's lock): one refresh message on its way at
    // most.
    void PostRefresh();
    // Fills the left list with its pane's list number and the right list with its own (mode 0).
    void RefreshLists(int mode);

    // ---- commands ----
    void OnOneTable();
    void OnTwoTables();
    void OnFont();
    void OnColors();
    void OnAlwaysOnTop();

    // ---- state for tests and the presenter ----
    CTopListCtrl& List(int pane) { return m_Lists[static_cast<size_t>(pane)]; }
    pf::ComboBox& Combo(int pane) { return m_Combos[static_cast<size_t>(pane)]; }
    int GetListNumber(int pane) const { return m_nList[static_cast<size_t>(pane)]; }
    int GetPaneCount() const { return m_nPanes; }
    bool IsInitialised() const { return m_bInitialised.load(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }
    // Refresh messages handled so far.
    uint64_t Refreshes() const { return m_nRefreshes.load(); }

    // Places the combos and lists for the pane count in a client area of cx x cy; with
    // `applyWidths` the lists also take the stored column widths.
    void LayoutPanes(int cx, int cy, bool applyWidths = true);

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnLeftListChange();
    void OnRightListChange();
    void OnLeftDblClk(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnRightDblClk(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnLeftBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnRightBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnRefreshTopLists(pf::WPARAM, pf::LPARAM);

private:
    struct Colours {
        pf::COLORREF text, back, rowBack, altRowBack, up, down;
        int period;
    };
    void ListChanged(int pane);
    // "US" + the selected row's symbol; empty when no row is selected or its symbol is empty.
    std::string SelectedKey(int pane);
    void DoubleClicked(int pane);
    void BeginDrag(int pane);
    void SetPanes(int panes);
    void ApplyColours();
    void ApplyFont();
    void ApplyWidths(int pane);

    std::array<CTopListCtrl, 2> m_Lists;
    std::array<pf::ComboBox, 2> m_Combos;
    std::array<int, 2> m_nList{0, 0};
    int m_nPanes = 1;
    Colours m_Colours{};
    pf::LogFont m_LogFont;
    pf::Font m_Font;
    CTopTenViewDoc* m_pDoc = nullptr;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bRefreshPending{false};
    std::atomic<uint64_t> m_nRefreshes{0};
};

// The kind's resources, and the dispatcher's top-list refresh made to reach the windows (the
// quote window service). Called with the kind's registration.
void InstallTopLists();
