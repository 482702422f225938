#pragma once
// The frames of the chart windows: a dockable chart tool bar on top of the view.
//
// - CChildChartFrame (MDI child) / CChildChartFrame1 (floating): the chart window's frames,
//   tool bar 156 with the period combo (33112) and the minutes combo (33124) in place of
//   those buttons.
// - CChildTickChartFrm / CChildTickChartFrm1: the tick chart's and the compare chart's
//   frames, tool bar 187, no combos.
// The floating variant is used when [FloatingWnd] Enable is 1.
//
// ToggleFrameToolbar / IsFrameToolbarVisible act on the tool bar (id AFX_IDW_TOOLBAR) of
// any frame, so a view that knows only its parent frame can show or hide it (command 33254).
//
// The buttons and the combos send their commands to the frame, which offers them to its active
// view first: the chart views handle 33112/33124 (CBN_SELCHANGE), zoom, scroll, fit, refresh
// and the tool commands themselves. ChartFrameBarsOf reaches the combos from either family
// (the view's GetPeriodCombo / GetMinutesCombo / ReloadToolbar).
//
// Threading: the user-interface thread only.
#include <memory>

#include "platform/gdi/Objects.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/doc/ControlBar.h"
#include "shell/PersistFrames.h"

inline constexpr pf::UINT kChartPeriodComboId = 33112;
inline constexpr pf::UINT kChartMinutesComboId = 33124;
inline constexpr pf::UINT kShowChartToolbarCommand = 33254;

// The buttons of tool bar resources 156 (chart), 258 (spread chart) and 187 (tick chart);
// 0 is a separator.
const std::vector<pf::UINT>& ChartToolbarButtons(int resourceId);

// The chart frames' combo font: "MS Sans Serif", -13, normal weight, string precision, stroke
// clipping, draft quality, variable pitch, Swiss family.
pf::Font ChartFrameComboFont();

// The tool-bar part the chart frame families share.
class CChartFrameBars {
public:
    explicit CChartFrameBars(bool withCombos) : withCombos_(withCombos) {}
    pf::ToolBar& ToolBar() { return toolBar_; }
    pf::ComboBox& PeriodCombo() { return periodCombo_; }
    pf::ComboBox& MinutesCombo() { return minutesCombo_; }
    bool HasCombos() const { return withCombos_; }
    // The bar index of an item id, a combo's separator included (-1 when absent).
    int ItemIndex(pf::UINT id) const;
    // Loads another tool bar resource into the existing bar and places the combos again
    // (258: the period combo offers "1 IntraDay" .. "5 IntraDay", the third selected). A button
    // keeps the picture its command has on the loaded strip (none when the strip lacks it).
    bool ReloadToolbar(int resourceId);
    // The resource whose picture strip the bar shows (0 before creation).
    int StripResource() const { return stripResource_; }

protected:
    // Creates, fills and docks the bar; false when a step failed.
    bool CreateBars(pf::FrameWnd* frame, int resourceId, const char* caption);

private:
    bool PlaceCombos();
    pf::ToolBar toolBar_;
    pf::ComboBox periodCombo_;
    pf::ComboBox minutesCombo_;
    pf::Font comboFont_;
    bool withCombos_;
    int stripResource_ = 0;
};

// The tool-bar part of a chart or tick-chart frame (either family); null for other windows.
CChartFrameBars* ChartFrameBarsOf(pf::Wnd* frame);
// The picture of a command on the strip of `stripResource` (156 or 187); -1 when absent.
int ChartToolbarImage(int stripResource, pf::UINT id);

class CChildChartFrame : public CPersistMDIChildFrame, public CChartFrameBars {
public:
    CChildChartFrame();
    int OnCreate(pf::CREATESTRUCT* cs) override;
};

class CChildChartFrame1 : public CPersistMDIChildFrame1, public CChartFrameBars {
public:
    CChildChartFrame1();
    int OnCreate(pf::CREATESTRUCT* cs) override;
};

class CChildTickChartFrm : public CPersistMDIChildFrame, public CChartFrameBars {
public:
    CChildTickChartFrm();
    int OnCreate(pf::CREATESTRUCT* cs) override;
};

class CChildTickChartFrm1 : public CPersistMDIChildFrame1, public CChartFrameBars {
public:
    CChildTickChartFrm1();
    int OnCreate(pf::CREATESTRUCT* cs) override;
};

// 1 shown / 0 hidden after the call (at once, not delayed); 0 for a frame without a tool bar.
int ToggleFrameToolbar(pf::FrameWnd* frame);
// 1 when the frame's tool bar is visible.
int IsFrameToolbarVisible(pf::FrameWnd* frame);
