/*
 * Builds the futures order box window from two nested splitters, with one core serving both the
 * MDI and the floating frame. Client creation in either frame runs the core, which makes each
 * splitter before the views inside it, since a child needs its parent's window. The getters look
 * the views up in the splitters on each call, so no view pointer is stored here.
 */
#include "futures/FuturesBoxFrame.h"

#include "futures/FuturesPanes.h"
#include "futures/FuturesTimeOfSale.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/View.h"

namespace {

// Wraps a pane class in a factory, so the pane object is made when the factory runs, not when the
// layout is described.
template <class Pane>
pf::ViewFactory Make() {
    return [] { return new Pane; };
}

}  // namespace

// A client area of 1000 x 502 gives a box of 1000 x 200 and panes of 200 x 301: the divisions
// round down, so the two heights can fall a pixel short.
FuturesBoxPaneSizes FuturesBoxInitialPaneSizes(int w, int h) {
    return {pf::SIZE{w, 2 * h / 5}, pf::SIZE{w / 5, 3 * h / 5}};
}

bool CFuturesBoxFrameCore::CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context) {
    // The order box's class comes from the context, so without one the creation fails before any
    // window is made.
    if (context == nullptr || !context->m_pNewViewClass) return false;
    pf::RECT rc = frame.GetClientRect();
    FuturesBoxPaneSizes sizes = FuturesBoxInitialPaneSizes(rc.right - rc.left, rc.bottom - rc.top);
    if (!m_wndOuterSplitter.CreateStatic(&frame, 2, 1, pf::WS_CHILD | pf::WS_VISIBLE, pf::AFX_IDW_PANE_FIRST))
        return false;
    if (!m_wndOuterSplitter.CreateView(0, 0, context->m_pNewViewClass, sizes.box, context)) return false;
    if (!m_wndNestedSplitter.CreateStatic(&m_wndOuterSplitter, 1, 3, pf::WS_CHILD | pf::WS_VISIBLE,
                                          m_wndOuterSplitter.IdFromRowCol(1, 0)))
        return false;
    // The client area is read again: making the box may have changed it.
    rc = frame.GetClientRect();
    sizes = FuturesBoxInitialPaneSizes(rc.right - rc.left, rc.bottom - rc.top);
    if (!m_wndNestedSplitter.CreateView(0, 0, Make<CFuturesBid>(), sizes.pane, context)) return false;
    if (!m_wndNestedSplitter.CreateView(0, 1, Make<CFuturesAsk>(), sizes.pane, context)) return false;
    if (!m_wndNestedSplitter.CreateView(0, 2, Make<CFutureTimeOfSale>(), sizes.pane, context)) return false;
    if (pf::View* box = GetBoxView()) frame.SetActiveView(box, false);
    return true;
}

// Null until the outer splitter has a window, so callers must test the result.
pf::View* CFuturesBoxFrameCore::GetBoxView() const {
    if (!m_wndOuterSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<pf::View*>(m_wndOuterSplitter.GetPane(0, 0));
}

CFuturesBid* CFuturesBoxFrameCore::GetBidPane() const {
    if (!m_wndNestedSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<CFuturesBid*>(m_wndNestedSplitter.GetPane(0, 0));
}

CFuturesAsk* CFuturesBoxFrameCore::GetAskPane() const {
    if (!m_wndNestedSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<CFuturesAsk*>(m_wndNestedSplitter.GetPane(0, 1));
}

CFutureTimeOfSale* CFuturesBoxFrameCore::GetTimeOfSalePane() const {
    if (!m_wndNestedSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<CFutureTimeOfSale*>(m_wndNestedSplitter.GetPane(0, 2));
}

// Tries each frame class in turn. The pointer leads to a member of the frame and must not outlive
// it.
CFuturesBoxFrameCore* GetFuturesBoxFrameCore(pf::FrameWnd* frame) {
    if (auto* mdi = dynamic_cast<CFuturesChildFrame*>(frame)) return &mdi->Core();
    if (auto* floating = dynamic_cast<CFuturesChildFrame1*>(frame)) return &floating->Core();
    return nullptr;
}

bool CFuturesChildFrame::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    return m_Core.CreatePanes(*this, context);
}

bool CFuturesChildFrame1::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    return m_Core.CreatePanes(*this, context);
}
