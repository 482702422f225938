#pragma once
// The futures order box frames: the outer splitter (two rows, one column) holds the order box
// in row 0 and, in row 1, the nested splitter (one row, three columns) with the bid pane, the
// ask pane and the time-and-sales pane. All four views share the frame's document.
// CFuturesChildFrame is the MDI child, CFuturesChildFrame1 the floating frame.
//
// The order box comes from the template (the create context's view); the three panes are made
// here. With a client area of W x H the box starts at W x 2H/5 and each pane at W/5 x 3H/5.
// A frame whose splitters or views cannot all be made fails its creation.
//
// Threading: the user-interface thread only.
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/PersistFrames.h"

class CFuturesBid;
class CFuturesAsk;
class CFutureTimeOfSale;

// Initial sizes of the order box and of each lower pane for a client area of W x H.
struct FuturesBoxPaneSizes {
    pf::SIZE box;
    pf::SIZE pane;
};
FuturesBoxPaneSizes FuturesBoxInitialPaneSizes(int clientWidth, int clientHeight);

// What both frames do.
class CFuturesBoxFrameCore {
public:
    // Builds the splitters and the four views and makes the order box the active pane. False
    // at the first failure.
    bool CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context);

    pf::SplitterWnd& OuterSplitter() { return m_wndOuterSplitter; }
    pf::SplitterWnd& NestedSplitter() { return m_wndNestedSplitter; }
    // The views, null before they exist.
    pf::View* GetBoxView() const;
    CFuturesBid* GetBidPane() const;
    CFuturesAsk* GetAskPane() const;
    CFutureTimeOfSale* GetTimeOfSalePane() const;

private:
    pf::SplitterWnd m_wndOuterSplitter;
    pf::SplitterWnd m_wndNestedSplitter;
};

// The core of an order-box frame (either kind), null for any other frame.
CFuturesBoxFrameCore* GetFuturesBoxFrameCore(pf::FrameWnd* frame);

class CFuturesChildFrame : public CPersistMDIChildFrame {
public:
    CFuturesChildFrame() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    CFuturesBoxFrameCore& Core() { return m_Core; }

private:
    CFuturesBoxFrameCore m_Core;
};

class CFuturesChildFrame1 : public CPersistMDIChildFrame1 {
public:
    CFuturesChildFrame1() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    CFuturesBoxFrameCore& Core() { return m_Core; }

private:
    CFuturesBoxFrameCore m_Core;
};
