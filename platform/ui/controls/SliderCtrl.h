#pragma once
// SliderCtrl (track bar): a position in a range, moved by keys (arrows by the line size,
// Page Up/Down by the page size, Home/End to the ends), by a click on the channel (a page
// toward the click) or by dragging the thumb. Each move sends WM_HSCROLL (WM_VSCROLL with
// TBS_VERT) to the parent with the TB_* code and the position; the end of a key press or a
// drag sends TB_ENDTRACK. The program's SetPos sends nothing. Any thread may set.
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

class SliderCtrl : public Control {
public:
    static constexpr int kMargin = 8;   // the channel starts and ends this far inside

    void SetRange(int minimum, int maximum, bool redraw = false);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRangeMin(int minimum, bool redraw = false);
    void SetRangeMax(int maximum, bool redraw = false);
    void SetPos(int pos);
    int GetPos() const;
    int SetLineSize(int size);          // the previous size
    int GetLineSize() const;
    int SetPageSize(int size);
    int GetPageSize() const;
    void SetTicFreq(int freq);
    bool SetTic(int pos);
    void ClearTics(bool redraw = false);
    std::vector<int> GetTicArray() const;   // the tics between the ends (automatic ones too)
    int GetNumTics() const;                 // including the two ends
    // The thumb's centre for a position, client coordinates along the channel.
    int PosToPixel(int pos) const;
    int PixelToPos(int pixel) const;

protected:
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS; }
    void Paint(DC& dc) override;

private:
    void MoveByUser(UINT code, int pos);
    void Notify(UINT code, int pos);
    bool Vertical() const { return (GetStyle() & TBS_VERT) != 0; }

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int line_ = 1;
    int page_ = 20;
    int freq_ = 1;
    std::vector<int> tics_;
    bool dragging_ = false;
};

}  // namespace pf
