#pragma once
// The triggered-alerts window's frames: a static splitter of two rows, the general alerts
// (CAlertsView, the template's view) over the specific alerts (CSpecificAlertView), both on the
// frame's one document. CAlertChildWnd is the MDI child, CAlertChildWnd1 the floating frame; the
// kind's template uses one or the other as [FloatingWnd] Enable says.
//
// Threading: the user-interface thread only.
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/PersistFrames.h"

class CAlertsView;
class CSpecificAlertView;

// What both frames do.
class CAlertFrameCore {
public:
    static constexpr int kRows = 2;

    // The splitter and both panes, each the client's full width and half its height, then the
    // splitter's layout; the upper pane becomes the active view. False at the first failure.
    bool CreatePanes(pf::FrameWnd& frame, pf::CreateContext* context);

    pf::SplitterWnd& Splitter() { return m_wndSplitter; }
    CAlertsView* GetAlertsView() const;
    CSpecificAlertView* GetSpecificView() const;

private:
    pf::SplitterWnd m_wndSplitter;
};

// The core of a triggered-alerts frame (either kind), null for any other frame.
CAlertFrameCore* GetAlertFrameCore(pf::FrameWnd* frame);

// Either frame: the base is the MDI child or the floating frame.
template <class Base>
class CAlertFrame : public Base {
public:
    bool OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) override { return m_Core.CreatePanes(*this, context); }
    CAlertFrameCore& Core() { return m_Core; }

private:
    CAlertFrameCore m_Core;
};

class CAlertChildWnd : public CAlertFrame<CPersistMDIChildFrame> {};
class CAlertChildWnd1 : public CAlertFrame<CPersistMDIChildFrame1> {};
