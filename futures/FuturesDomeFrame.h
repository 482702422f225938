#pragma once
// The futures DOM frames: the outer splitter (two rows, one column) holds the DOM pane in row 0
// and, in row 1, the inner splitter (one row, two columns) with the ladder in column 0 and the
// time and sales in column 1. All three views share the frame's document. CFuturesDomeChildFrame
// is the MDI child, CFuturesDomeChildFrame1 the floating frame.
//
// The DOM view comes from the template (the create context); the ladder and the time-and-sales
// views from factories the kind's registration supplies (SetFuturesDomePaneFactories). A frame
// whose splitters or views cannot all be made fails its creation.
//
// Threading: the user-interface thread only.
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/PersistFrames.h"

// Width and height of the three panes when a frame is made.
struct FuturesDomePaneSizes {
    pf::SIZE dom;
    pf::SIZE depth;
    pf::SIZE timeOfSale;
};

// The MDI frame: fixed sizes (808 x 507, 507 x 546, 507 x 255). The floating frame, for a
// client area of W x H: W x H/5, 3W/5 x 4H/5, 2W/5 x 4H/5 (integer divisions).
FuturesDomePaneSizes FuturesDomeInitialPaneSizes(bool floating, int clientWidth, int clientHeight);

// The factories of the two lower panes (views made with `new`, deleting themselves).
void SetFuturesDomePaneFactories(pf::ViewFactory depth, pf::ViewFactory timeOfSale);

// What both frames do.
class CFuturesDomeFrameCore {
public:
    // Builds the splitters and the three views with the given initial sizes and makes the DOM
    // pane active. False at the first failure.
    bool CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context, const FuturesDomePaneSizes& sizes);

    pf::SplitterWnd& OuterSplitter() { return m_wndOuterSplitter; }
    pf::SplitterWnd& InnerSplitter() { return m_wndInnerSplitter; }
    // The panes, null before they exist.
    pf::View* GetDomView() const;
    pf::View* GetDepthView() const;
    pf::View* GetTimeOfSaleView() const;

private:
    pf::SplitterWnd m_wndOuterSplitter;
    pf::SplitterWnd m_wndInnerSplitter;
};

// The core of a DOM frame (either kind), null for any other frame.
CFuturesDomeFrameCore* GetFuturesDomeFrameCore(pf::FrameWnd* frame);

class CFuturesDomeChildFrame : public CPersistMDIChildFrame {
public:
    CFuturesDomeChildFrame() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    CFuturesDomeFrameCore& Core() { return m_Core; }

private:
    CFuturesDomeFrameCore m_Core;
};

class CFuturesDomeChildFrame1 : public CPersistMDIChildFrame1 {
public:
    CFuturesDomeChildFrame1() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    CFuturesDomeFrameCore& Core() { return m_Core; }

private:
    CFuturesDomeFrameCore m_Core;
};
