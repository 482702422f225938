/*
 * Builds the two-row splitter inside a triggered-alerts frame and finds its panes again by row.
 * CreatePanes runs while the frame makes its client area; afterwards GetAlertFrameCore leads from
 * a plain frame pointer to the core, and the getters lead from there to a typed pane, with null
 * wherever a step does not fit.
 */
#include "alerts/AlertChildWnd.h"

#include "alerts/AlertsView.h"
#include "alerts/PriceAlertView.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/View.h"

bool CAlertFrameCore::CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context) {
    if (context == nullptr || !context->m_pNewViewClass) return false;
    const pf::RECT rc = frame.GetClientRect();
    // Integer division drops an odd pixel: a client area 601 high asks for 300 for each row.
    const pf::SIZE pane{rc.right - rc.left, (rc.bottom - rc.top) / 2};
    if (!m_wndSplitter.CreateStatic(&frame, kRows, 1, pf::WS_CHILD | pf::WS_VISIBLE, pf::AFX_IDW_PANE_FIRST)) return false;
    if (!m_wndSplitter.CreateView(0, 0, context->m_pNewViewClass, pane, context)) return false;
    if (!m_wndSplitter.CreateView(1, 0, [] { return new CSpecificAlertView; }, pane, context)) return false;
    m_wndSplitter.RecalcLayout();
    if (auto* view = dynamic_cast<pf::View*>(m_wndSplitter.GetPane(0, 0))) frame.SetActiveView(view, false);
    return true;
}

CAlertsView* CAlertFrameCore::GetAlertsView() const {
    // Until CreatePanes has made the splitter window there are no panes to ask for, so the answer
    // is null.
    if (m_wndSplitter.GetSafeHwnd() == pf::HWND{}) return nullptr;
    return dynamic_cast<CAlertsView*>(m_wndSplitter.GetPane(0, 0));
}

CSpecificAlertView* CAlertFrameCore::GetSpecificView() const {
    if (m_wndSplitter.GetSafeHwnd() == pf::HWND{}) return nullptr;
    return dynamic_cast<CSpecificAlertView*>(m_wndSplitter.GetPane(1, 0));
}

CAlertFrameCore* GetAlertFrameCore(pf::FrameWnd* frame) {
    // The two frames are separate instantiations of CAlertFrame with no common base that offers
    // Core(), so each needs its own cast. A null frame fails both casts and gives null.
    if (auto* mdi = dynamic_cast<CAlertChildWnd*>(frame)) return &mdi->Core();
    if (auto* floating = dynamic_cast<CAlertChildWnd1*>(frame)) return &floating->Core();
    return nullptr;
}
