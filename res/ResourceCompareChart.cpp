// Resource table: the compare chart window.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/CompareChart.h"

namespace res {
namespace {

// Holds the compare chart's strings and one command list that serves both its context menu and its
// menu bar. The commands have IDM_CMP_ ids of their own, not the ordinary chart's, so a handler
// for the IDM_CV_ ids does not cover them. Two captions, for snapping and for the chart toolbar,
// stand both in the string table under the command's id and in the menu list; change them
// together.
constexpr pf::StringEntry kStrings[] = {
    {IDR_CHART_COMPARE_VIEW,
     "\nChartCompareView\nChartCompareView\nChartCompareView Files (*.chc)\n.chc\nChartCompareView.Document\n"
     "ChartCompareView Document"},
    {IDS_CMP_MAX_TICKERS, "Maximal tickers arrive!"},
    {IDM_CMP_SNAP_TO_WINDOW, "Snap to Window"},
    {IDM_CMP_SHOW_TOOLBAR, "チャートツールバーを表示"},
};

// Called once for each of the two menus, so both start with the same entries in the same order.
std::vector<pf::MenuItemTemplate> ChartCommands() {
    return {
        pf::MenuItem(IDM_CMP_CHART_DEFAULT, "既定に設定..."),
        pf::MenuItem(IDM_CMP_TICKER_LIST, "ティッカーリスト..."),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CMP_REFRESH, "更新"),
        pf::MenuItem(IDM_CMP_ZOOM_IN, "拡大"),
        pf::MenuItem(IDM_CMP_ZOOM_OUT, "縮小"),
        pf::MenuItem(IDM_CMP_SCROLL_LEFT, "左へ"),
        pf::MenuItem(IDM_CMP_SCROLL_RIGHT, "右へ"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CMP_ALWAYS_ON_TOP, "常に上部に"),
        pf::MenuItem(IDM_CMP_SNAP_TO_WINDOW, "Snap to Window"),
        pf::MenuItem(IDM_CMP_SHOW_TOOLBAR, "チャートツールバーを表示"),
        pf::MenuSeparator(),
        pf::MenuItem(ID_CLOSE_ALL_WINDOWS, "全ての窓を閉じる"),
        pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."),
    };
}

}  // namespace

// The document string shares IDR_CHART_COMPARE_VIEW with the menu bar, while the context menu has
// a separate id.
void RegisterCompareChart() {
    pf::RegisterStrings(kStrings);
    pf::RegisterMenu({IDR_COMPARE_CHART_CONTEXT, {pf::MenuPopup("チャート", ChartCommands())}});
    pf::RegisterMenu(DataWindowMenu(IDR_CHART_COMPARE_VIEW, {pf::MenuPopup("チャート", ChartCommands())},
                                    {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = true, .fileExtras = {}}));
}

}  // namespace res
