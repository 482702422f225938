#pragma once
// CSplitterBar: the movable bar between two panes of a window. A horizontal bar lies between
// an upper and a lower pane and moves up and down; a vertical one between a left and a right
// pane. Dropping the bar (left button up after a drag) clamps it to the two panes, lays them
// out against it and sends the parent WM_SPLITTER_MOVED. The panes are siblings of the bar;
// all rectangles here are in the parent's client coordinates. User-interface thread only.
#include <cstdint>

#include "platform/ui/Messages.h"
#include "platform/ui/controls/CustomWnd.h"

inline constexpr pf::UINT WM_SPLITTER_MOVED = pf::WM_USER + 1000;

class CSplitterBar : public pf::CustomWnd {
public:
    static constexpr int kFrameSize = 4;    // the sizing frame the bar is as thick as
    static constexpr int kBorderSize = 1;   // how far the panes reach under the bar

    bool Create(pf::DWORD style, const pf::RECT& rect, pf::Wnd* parent, pf::UINT id, bool horizontal);
    // Places the bar on the edge between the panes and lays them out.
    void SetPanes(pf::Wnd* first, pf::Wnd* second);
    bool IsHorizontal() const { return m_bHorizontal; }
    bool IsDragging() const { return m_bDragging; }
    // The drag outline while dragging (the presenter draws it), parent coordinates.
    pf::RECT GetDragRect() const { return m_rcDrag; }
    // The cursor over the bar: the north-south sizing cursor (horizontal) or west-east one.
    const char* GetCursorName() const { return m_bHorizontal ? "size-ns" : "size-we"; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnDraw(pf::DC& dc) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;
    void OnCaptureChanged(pf::Wnd* wnd) override;

private:
    void LayoutPanes();
    pf::RECT PanesUnion() const;
    pf::POINT ToParent(pf::POINT pt) const;

    pf::RECT m_rcOrig{};
    pf::RECT m_rcLastDrawn{};
    pf::RECT m_rcDrag{};
    bool m_bDragging = false;
    pf::Wnd* m_pFirst = nullptr;
    pf::Wnd* m_pSecond = nullptr;
    bool m_bHorizontal = true;
};
