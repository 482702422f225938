#pragma once
// SplitterWnd: a static splitter, rows x columns of panes (each a view made by CreateView)
// with split bars between them that the mouse drags. Pane (r, c) has the id
// AFX_IDW_PANE_FIRST + r * 16 + c. Each row and column but the last has an ideal size and a
// minimum: RecalcLayout gives each its ideal size while room is left, hides one whose room
// falls below its minimum (size 0), and gives the last what remains.
// Threading: the user-interface thread only.
#include <functional>
#include <vector>

#include "platform/ui/Wnd.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/DocTemplate.h"

namespace pf {

struct CreateContext;

class SplitterWnd : public Wnd {
public:
    SplitterWnd();
    ~SplitterWnd() override;

    bool CreateStatic(Wnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // A view (made with `new` by the factory, deleting itself) in pane (row, col).
    bool CreateView(int row, int col, const ViewFactory& viewClass, SIZE initial, CreateContext* context);
    Wnd* GetPane(int row, int col) const;
    UINT IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + static_cast<UINT>(row * 16 + col); }
    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return cols_; }

    void SetRowInfo(int row, int ideal, int min);
    void GetRowInfo(int row, int& cur, int& min) const;
    void SetColumnInfo(int col, int ideal, int min);
    void GetColumnInfo(int col, int& cur, int& min) const;
    virtual void RecalcLayout();
    // The client size at which the last row and column hold what their panes need (`need`):
    // every other row and column keeps its ideal size whatever the room, so it counts as that.
    SIZE GetSizeToShow(const std::function<SIZE(Wnd* pane)>& need) const;

    int GetSplitterGap() const { return gap_; }   // width of a split bar

    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnCaptureChanged(Wnd* wnd) override;
    void OnPaint() override;

    // The active pane's view is the frame's; notifications from panes go to the frame.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct Info { int ideal = 0; int min = 0; int cur = 0; };
    static void Layout(std::vector<Info>& infos, int total, int gap);
    // Which bar is at `pt`: (vertical bar index, horizontal bar index), -1 when none.
    void HitBars(POINT pt, int* colBar, int* rowBar) const;

    int rows_ = 0, cols_ = 0;
    int gap_ = 6;
    std::vector<Info> rowInfo_, colInfo_;
    std::vector<Wnd*> panes_;   // views delete themselves
    int trackCol_ = -1, trackRow_ = -1;
    POINT trackStart_{};
    POINT trackPos_{};
};

}  // namespace pf
