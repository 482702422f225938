// Resource table: the tick chart window (document string and menu bar 214, context menu 220).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/ChartTickView.h"
#include "res/ids/ChartView.h"

namespace res {
namespace {

// Gives the tick chart window its document string and one list of commands that is shown in two
// places, the context menu and the window's own menu bar. Commands shared with the ordinary chart
// keep its IDM_CV_ ids, so a change to those ids reaches both windows. RegisterChartTickView hands
// everything to the platform's resource tables.
constexpr pf::StringEntry kStrings[] = {
    {IDR_CHART_TICK_VIEW,
     "\nChartTickView\nChartTickView\nChartTickView Files (*.cht)\n.cht\nChartTickView.Document\n"
     "ChartTickView Document"},
};

// Returns a fresh list on each call, because the context menu and the menu bar each take one; an
// entry added here appears in both.
std::vector<pf::MenuItemTemplate> TickChartCommands() {
    return {
        pf::MenuItem(IDM_CV_INDICATORS, "指標..."),
        pf::MenuItem(IDM_CV_PARAMETERS, "パラメーター..."),
        pf::MenuItem(IDM_TV_TICKS_PER_CANDLE, "カスタム..."),
        pf::MenuItem(IDM_CV_DEFAULTS, "既定に設定..."),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_REFRESH, "更新"),
        pf::MenuItem(IDM_CV_ZOOM_IN, "拡大"),
        pf::MenuItem(IDM_CV_ZOOM_OUT, "縮小"),
        pf::MenuItem(IDM_CV_SCROLL_LEFT, "左へ"),
        pf::MenuItem(IDM_CV_SCROLL_RIGHT, "右へ"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_TV_ALWAYS_ON_TOP, "常に上部に"),
        pf::MenuSeparator(),
        pf::MenuItem(ID_CLOSE_ALL_WINDOWS, "全ての窓を閉じる"),
        pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."),
    };
}

}  // namespace

void RegisterChartTickView() {
    pf::RegisterStrings(kStrings);
    pf::RegisterMenu({IDR_TICK_CHART_CONTEXT, {pf::MenuPopup("チャート", TickChartCommands())}});
    // The menu bar has its own id, so it is registered separately from the context menu.
    pf::RegisterMenu(DataWindowMenu(IDR_CHART_TICK_VIEW, {pf::MenuPopup("チャート", TickChartCommands())},
                                    {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = true, .fileExtras = {}}));
}

}  // namespace res
