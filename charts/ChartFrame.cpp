/*
 * Gives chart child windows a docked toolbar whose button lists depend on a resource id, and for
 * some windows embeds period and minutes combos in it. A frame's OnCreate first lets its base
 * create the window, then calls CreateBars, which loads the buttons, fills the combos and docks
 * the bar. ReloadToolbar later swaps the button list on the same bar, drawing on the strip
 * remembered in stripResource_. Both end their combo work in PlaceCombos, because the combos sit
 * over toolbar items found by id.
 */
#include "charts/ChartFrame.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "charts/ChartIniSettings.h"
#include "res/ids/ChartToolbars.h"

namespace {

constexpr int kPeriodComboWidth = 90;
constexpr int kMinutesComboWidth = 70;
constexpr int kComboDropHeight = 250;

// Order matters: ReloadToolbar offers just the first five entries for bar 258 and selects by
// position.
const char* const kPeriodEntries[] = {"1 IntraDay", "2 IntraDay", "3 IntraDay", "4 IntraDay", "5 IntraDay",
                                      "30 IntraDay", "Daily", "Weekly", "Monthly", "Quarterly"};

// Item i of the combo is entry i of g_ChartMinuteList, and "Custom" comes after the last of them.
// A value of 1 gives "1 Min", 5 gives "5 Mins".
void FillMinutes(pf::ComboBox& combo) {
    combo.ResetContent();
    for (int m : g_ChartMinuteList) {
        char text[32];
        std::snprintf(text, sizeof text, m == 1 ? "%d Min" : "%d Mins", m);
        combo.AddString(text);
    }
    combo.AddString("Custom");
    combo.SetCurSel(0);
}

}  // namespace

// A 0 is a separator. The order of the non-zero ids is also the order of the pictures in a strip,
// so moving an id in a list that has a strip shifts its picture. The lists are function statics,
// so the returned references stay valid; an unknown id gets the empty list.
const std::vector<pf::UINT>& ChartToolbarButtons(int resourceId) {
    static const std::vector<pf::UINT> chart = {33121, 33122, 33119, 33120, 33118, 33116, 33245, 0,     33112,
                                                0,     33124, 0,     33117, 33115, 33135, 33227, 0,     33141,
                                                33142, 33143, 33144, 33145, 33249, 33250, 33200, 33201};
    static const std::vector<pf::UINT> spread = {33121, 33122, 33119, 33120, 33118, 33245, 0,     33112, 33124, 0,
                                                 33141, 33142, 33143, 33144, 33145, 33249, 33250, 33200, 33201};
    static const std::vector<pf::UINT> tick = {33121, 33122, 33119, 33120, 33118, 33245};
    static const std::vector<pf::UINT> none;
    switch (resourceId) {
        case 156: return chart;
        case 258: return spread;
        case 187: return tick;
        default: return none;
    }
}

// Counts the buttons before the id, skipping separators, since those have no picture: in 156,
// 33112 is item 8 of the bar but picture 7. Answers -1 for a resource without a strip or an id not
// in it.
int ChartToolbarImage(int stripResource, pf::UINT id) {
    if (stripResource != static_cast<int>(IDR_CHART_TOOLBAR) && stripResource != static_cast<int>(IDR_TICK_CHART_TOOLBAR))
        return -1;
    int image = 0;
    for (pf::UINT b : ChartToolbarButtons(stripResource)) {
        if (b == 0) continue;
        if (b == id) return image;
        ++image;
    }
    return -1;
}

// Null when the window is null or carries no chart bars, so callers must test the result.
CChartFrameBars* ChartFrameBarsOf(pf::Wnd* frame) { return dynamic_cast<CChartFrameBars*>(frame); }

pf::Font ChartFrameComboFont() {
    return pf::Font::Create(-13, 0, 0, 0, pf::FW_NORMAL, false, false, false, 0, pf::OUT_STRING_PRECIS,
                            pf::CLIP_STROKE_PRECIS, pf::DRAFT_QUALITY, pf::VARIABLE_PITCH | pf::FF_SWISS,
                            "MS Sans Serif");
}

bool CChartFrameBars::CreateBars(pf::FrameWnd* frame, int resourceId, const char* caption) {
    const std::vector<pf::UINT>& ids = ChartToolbarButtons(resourceId);
    if (!toolBar_.Create(frame, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBRS_TOP, pf::AFX_IDW_TOOLBAR)) return false;
    // Without its picture strip the bar still works, with empty buttons.
    if (toolBar_.LoadToolBar(static_cast<pf::UINT>(resourceId), ids.data(), static_cast<int>(ids.size())))
        stripResource_ = resourceId;
    else if (!toolBar_.SetButtons(ids.data(), static_cast<int>(ids.size())))
        return false;
    if (withCombos_) {
        const pf::DWORD style = pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_VSCROLL | pf::CBS_DROPDOWNLIST;
        // The height includes the dropped list, not just the closed box.
        const pf::RECT r{0, 1, kPeriodComboWidth, 1 + kComboDropHeight};
        if (!periodCombo_.Create(&toolBar_, r, kChartPeriodComboId, style) ||
            !minutesCombo_.Create(&toolBar_, pf::RECT{0, 1, kMinutesComboWidth, 1 + kComboDropHeight},
                                  kChartMinutesComboId, style | pf::WS_TABSTOP))
            return false;
        for (const char* e : kPeriodEntries) periodCombo_.AddString(e);
        periodCombo_.SetCurSel(0);
        FillMinutes(minutesCombo_);
        comboFont_ = ChartFrameComboFont();
        periodCombo_.SetFont(comboFont_);
        minutesCombo_.SetFont(comboFont_);
        if (!PlaceCombos()) return false;
    }
    toolBar_.EnableDocking(pf::CBRS_ALIGN_ANY);
    frame->EnableDocking(pf::CBRS_ALIGN_ANY);
    frame->DockControlBar(&toolBar_, pf::AFX_IDW_DOCKBAR_TOP);
    if (caption != nullptr) toolBar_.SetWindowText(caption);
    return true;
}

// Turns each combo's toolbar item into a separator as wide as the combo, then puts the combo over
// it. An id absent from the current list is skipped and does not count as a failure.
bool CChartFrameBars::PlaceCombos() {
    bool ok = true;
    for (auto [id, combo, width] : {std::tuple{kChartPeriodComboId, &periodCombo_, kPeriodComboWidth},
                                    std::tuple{kChartMinutesComboId, &minutesCombo_, kMinutesComboWidth}}) {
        const int index = ItemIndex(id);
        if (index < 0) continue;
        toolBar_.SetButtonInfo(index, id, pf::TBBS_SEPARATOR, width);
        // SetControl stands left of the && so that the second combo is still placed after the
        // first one fails.
        ok = toolBar_.SetControl(index, combo, width) && ok;
    }
    return ok;
}

// Position in the bar with separators counted, unlike the picture index of ChartToolbarImage.
int CChartFrameBars::ItemIndex(pf::UINT id) const {
    for (int i = 0; i < toolBar_.GetCount(); ++i)
        if (toolBar_.GetItemID(i) == id) return i;
    return -1;
}

// An unknown resource id is refused before the bar is touched. SetButtons replaces the items, so
// the combos have to be placed again at the end.
bool CChartFrameBars::ReloadToolbar(int resourceId) {
    const std::vector<pf::UINT>& ids = ChartToolbarButtons(resourceId);
    if (ids.empty() || !toolBar_.IsWindow() || !toolBar_.SetButtons(ids.data(), static_cast<int>(ids.size())))
        return false;
    // Only 156 and 187 have strips of their own; another bar borrows the loaded strip's
    // pictures command by command.
    if (resourceId != stripResource_)
        for (int i = 0; i < toolBar_.GetCount(); ++i) {
            const pf::UINT id = toolBar_.GetItemID(i);
            // Position and picture differ between lists: 33245 is the sixth button of 258 but
            // picture 6, counted from 0, of strip 156.
            if (id != 0) toolBar_.SetButtonInfo(i, id, toolBar_.GetButtonStyle(i), ChartToolbarImage(stripResource_, id));
        }
    if (!withCombos_) return true;
    if (resourceId == 258) {
        periodCombo_.ResetContent();
        for (int i = 0; i < 5; ++i) periodCombo_.AddString(kPeriodEntries[i]);
        // Selects "3 IntraDay", as positions count from 0.
        periodCombo_.SetCurSel(2);
    }
    return PlaceCombos();
}

CChildChartFrame::CChildChartFrame() : CChartFrameBars(true) { Placement().m_restorePending = true; }
int CChildChartFrame::OnCreate(pf::CREATESTRUCT* cs) {
    // The bar needs an existing parent window, so the base goes first. Only its -1 stops creation;
    // the result of CreateBars does not.
    if (CPersistMDIChildFrame::OnCreate(cs) == -1) return -1;
    CreateBars(this, 156, "Chart Toolbar");
    return 0;
}

CChildChartFrame1::CChildChartFrame1() : CChartFrameBars(true) { Placement().m_restorePending = true; }
int CChildChartFrame1::OnCreate(pf::CREATESTRUCT* cs) {
    if (CPersistMDIChildFrame1::OnCreate(cs) == -1) return -1;
    CreateBars(this, 156, "Chart ToolBar");
    return 0;
}

CChildTickChartFrm::CChildTickChartFrm() : CChartFrameBars(false) { Placement().m_restorePending = true; }
int CChildTickChartFrm::OnCreate(pf::CREATESTRUCT* cs) {
    if (CPersistMDIChildFrame::OnCreate(cs) == -1) return -1;
    CreateBars(this, 187, nullptr);
    return 0;
}

CChildTickChartFrm1::CChildTickChartFrm1() : CChartFrameBars(false) { Placement().m_restorePending = true; }
int CChildTickChartFrm1::OnCreate(pf::CREATESTRUCT* cs) {
    if (CPersistMDIChildFrame1::OnCreate(cs) == -1) return -1;
    CreateBars(this, 187, nullptr);
    return 0;
}

// Finds the bar by the id CreateBars gave it. Answers the new state, 1 for shown; 0 means hidden
// or that there is no frame or bar.
int ToggleFrameToolbar(pf::FrameWnd* frame) {
    if (frame == nullptr) return 0;
    pf::ControlBar* bar = frame->GetControlBar(pf::AFX_IDW_TOOLBAR);
    if (bar == nullptr) return 0;
    const bool show = !bar->IsVisible();
    frame->ShowControlBar(bar, show, false);
    return show ? 1 : 0;
}

int IsFrameToolbarVisible(pf::FrameWnd* frame) {
    if (frame == nullptr) return 0;
    pf::ControlBar* bar = frame->GetControlBar(pf::AFX_IDW_TOOLBAR);
    return bar != nullptr && bar->IsVisible() ? 1 : 0;
}
