/*
 * Builds the three panes of a futures DOM window and finds them again later. Both frame classes
 * hand their creation to one shared core, which nests a two-column splitter in the lower row of a
 * two-row splitter and fills the cells from top to bottom. The view factories for the lower panes
 * are kept in one process-wide place and must be registered before the first frame is created, or
 * creation fails. The lookups work from the splitters each time, so no view pointer is stored that
 * could go stale.
 */
#include "futures/FuturesDomeFrame.h"

#include <utility>

#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/View.h"

namespace {

struct PaneFactories {
    pf::ViewFactory depth;
    pf::ViewFactory timeOfSale;
};

// Built on first use, so registration works even if it runs during static initialisation.
PaneFactories& Factories() {
    static PaneFactories f;
    return f;
}

}  // namespace

FuturesDomePaneSizes FuturesDomeInitialPaneSizes(bool floating, int w, int h) {
    // The ladder fits its columns to its pane; the time-and-sales pane keeps its four shown
    // columns beside its scroll bar ("Exchange" went under it at 255).
    if (!floating) return {pf::SIZE{808, 507}, pf::SIZE{507, 526}, pf::SIZE{507, 275}};
    // A client area of 1000 x 500 gives 1000 x 100 for the DOM pane, 600 x 400 for the ladder and
    // 400 x 400 beside it. The divisions round down, so a pixel may be left over.
    return {pf::SIZE{w, h / 5}, pf::SIZE{3 * w / 5, 4 * h / 5}, pf::SIZE{2 * w / 5, 4 * h / 5}};
}

void SetFuturesDomePaneFactories(pf::ViewFactory depth, pf::ViewFactory timeOfSale) {
    Factories() = PaneFactories{std::move(depth), std::move(timeOfSale)};
}

bool CFuturesDomeFrameCore::CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context,
                                        const FuturesDomePaneSizes& sizes) {
    const PaneFactories& f = Factories();
    // Checked before any window is made, so a missing factory leaves nothing half built.
    if (context == nullptr || !context->m_pNewViewClass || !f.depth || !f.timeOfSale) return false;
    if (!m_wndOuterSplitter.CreateStatic(&frame, 2, 1, pf::WS_CHILD | pf::WS_VISIBLE, pf::AFX_IDW_PANE_FIRST))
        return false;
    if (!m_wndOuterSplitter.CreateView(0, 0, context->m_pNewViewClass, sizes.dom, context)) return false;
    // The inner splitter takes the child id of the outer one's cell (1, 0), which is how the outer
    // splitter finds it as its lower pane.
    if (!m_wndInnerSplitter.CreateStatic(&m_wndOuterSplitter, 1, 2, pf::WS_CHILD | pf::WS_VISIBLE,
                                         m_wndOuterSplitter.IdFromRowCol(1, 0)))
        return false;
    if (!m_wndInnerSplitter.CreateView(0, 0, f.depth, sizes.depth, context)) return false;
    if (!m_wndInnerSplitter.CreateView(0, 1, f.timeOfSale, sizes.timeOfSale, context)) return false;
    if (pf::View* dom = GetDomView()) frame.SetActiveView(dom, false);
    return true;
}

pf::View* CFuturesDomeFrameCore::GetDomView() const {
    // Before creation the splitter has no window and so no panes to ask for.
    if (!m_wndOuterSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<pf::View*>(m_wndOuterSplitter.GetPane(0, 0));
}

pf::View* CFuturesDomeFrameCore::GetDepthView() const {
    if (!m_wndInnerSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<pf::View*>(m_wndInnerSplitter.GetPane(0, 0));
}

pf::View* CFuturesDomeFrameCore::GetTimeOfSaleView() const {
    if (!m_wndInnerSplitter.GetSafeHwnd()) return nullptr;
    return dynamic_cast<pf::View*>(m_wndInnerSplitter.GetPane(0, 1));
}

CFuturesDomeFrameCore* GetFuturesDomeFrameCore(pf::FrameWnd* frame) {
    // The two frames share no base that exposes the core, so each type is tried in turn.
    if (auto* mdi = dynamic_cast<CFuturesDomeChildFrame*>(frame)) return &mdi->Core();
    if (auto* floating = dynamic_cast<CFuturesDomeChildFrame1*>(frame)) return &floating->Core();
    return nullptr;
}

bool CFuturesDomeChildFrame::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    return m_Core.CreatePanes(*this, context, FuturesDomeInitialPaneSizes(false, 0, 0));
}

bool CFuturesDomeChildFrame1::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    // Only the floating frame sizes its panes from the client area; the MDI frame passes zeros,
    // which are not used.
    const pf::RECT rc = GetClientRect();
    return m_Core.CreatePanes(*this, context, FuturesDomeInitialPaneSizes(true, rc.right - rc.left, rc.bottom - rc.top));
}
