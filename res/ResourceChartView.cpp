// Resource table: the chart window (document string and menu bar 160).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/ChartView.h"

namespace res {
namespace {

// Describes the chart window's menus and strings and registers them under their ids. The menu bar
// is built from one flat list, while the chart and spread context menus put their drawing tools in
// a submenu that both get from ContextTools. Three more short menus act on a single drawing,
// Fibonacci drawing or study. The same command id can stand in several of these menus, so its
// caption has to be kept in step in each list.
constexpr pf::StringEntry kStrings[] = {
    {IDR_CHART_VIEW, "\nChart\nChart\nChart Files (*.cha)\n.cha\nChart.Document\nChart Document"},
    {IDM_CV_SPREAD, "スプレッドチャート"},
};

// The entries of the menu bar's chart pop-up. The drawing tools stand directly in this list, not
// in a submenu, and are written out separately from ContextTools. The Fibonacci order differs too:
// here it is retracement, arc, fan, time, there retracement, time, arc, fan. Address entries by
// command id, since a position in one menu does not carry over to the other.
std::vector<pf::MenuItemTemplate> ChartCommands() {
    return {
        pf::MenuItem(IDM_CV_REFRESH, "更新"),
        pf::MenuItem(IDM_CV_ZOOM_IN, "拡大"),
        pf::MenuItem(IDM_CV_ZOOM_OUT, "縮小"),
        pf::MenuItem(IDM_CV_SCROLL_LEFT, "左へ"),
        pf::MenuItem(IDM_CV_SCROLL_RIGHT, "右へ"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_DUAL_AXIS, "2軸チャート"),
        pf::MenuItem(IDM_CV_COMPARE, "チャート比較"),
        pf::MenuItem(IDM_CV_TICK_CHART, "ティックチャート"),
        pf::MenuItem(IDM_CV_OPTION_CHART, "オプションチャート"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_INDICATORS, "指標..."),
        pf::MenuItem(IDM_CV_PARAMETERS, "パラメーター..."),
        pf::MenuItem(IDM_CV_DEFAULTS, "既定に設定..."),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_TOOL_NONE, "無し"),
        pf::MenuItem(IDM_CV_TOOL_LINE, "直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_LEFT, "左に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_RIGHT, "右に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_BOTH, "両端に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_FIB_RETRACE, "フィボナッチリトレースメント"),
        pf::MenuItem(IDM_CV_TOOL_FIB_ARC, "フィボナッチアーチ"),
        pf::MenuItem(IDM_CV_TOOL_FIB_FAN, "フィボナッチ扇線"),
        pf::MenuItem(IDM_CV_TOOL_FIB_TIME, "フィボナッチ時系列"),
        pf::MenuItem(IDM_CV_DELETE_DRAWINGS, "線削除"),
        pf::MenuItem(IDM_CV_SUPPORT_LINE, "サポート/レジスタンス線"),
        pf::MenuItem(IDM_CV_PREV_DAY_OPEN, "Previous Day Open Line"),
        pf::MenuItem(IDM_CV_PREV_DAY_HIGH, "Previous Day High line"),
        pf::MenuItem(IDM_CV_PREV_DAY_LOW, "Previous Day Low line"),
        pf::MenuItem(IDM_CV_PREV_DAY_CLOSE, "Previous Day Close line"),
        pf::MenuItem(IDM_CV_FIX_ERROR_TICK, "エラーティｯクを修正"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_ALWAYS_ON_TOP, "常に上部に"),
        pf::MenuSeparator(),
        pf::MenuItem(ID_CLOSE_ALL_WINDOWS, "全ての窓を閉じる"),
        pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."),
    };
}

// The drawing tools of the context menus; the chart's adds the previous-day lines.
std::vector<pf::MenuItemTemplate> ContextTools(bool preDayLines) {
    // These ten entries, nine tools and a separator, open both variants. Passing true gives 10 + 5
    // + 2 = 17 entries and passing false gives 10 + 2 = 12.
    std::vector<pf::MenuItemTemplate> items = {
        pf::MenuItem(IDM_CV_TOOL_NONE, "無し"),
        pf::MenuItem(IDM_CV_TOOL_LINE, "直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_LEFT, "左に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_RIGHT, "右に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_LINE_BOTH, "両端に直線をひく"),
        pf::MenuItem(IDM_CV_TOOL_FIB_RETRACE, "フィボナッチリトレースメント"),
        pf::MenuItem(IDM_CV_TOOL_FIB_TIME, "フィボナッチ時系列"),
        pf::MenuItem(IDM_CV_TOOL_FIB_ARC, "フィボナッチアーチ"),
        pf::MenuItem(IDM_CV_TOOL_FIB_FAN, "フィボナッチ扇線"),
        pf::MenuSeparator(),
    };
    // The block brings its own closing separator, so leaving it out does not put two separators
    // side by side.
    if (preDayLines) {
        items.push_back(pf::MenuItem(IDM_CV_PREV_DAY_OPEN, "Previous Day Open Line"));
        items.push_back(pf::MenuItem(IDM_CV_PREV_DAY_HIGH, "Previous Day High line"));
        items.push_back(pf::MenuItem(IDM_CV_PREV_DAY_LOW, "Previous Day Low line"));
        items.push_back(pf::MenuItem(IDM_CV_PREV_DAY_CLOSE, "Previous Day Close line"));
        items.push_back(pf::MenuSeparator());
    }
    // Added after the optional block so that these two entries close the submenu in both variants.
    items.push_back(pf::MenuItem(IDM_CV_SUPPORT_LINE, "サポート/レジスタンス線"));
    items.push_back(pf::MenuItem(IDM_CV_DELETE_DRAWINGS, "線削除"));
    return items;
}

// The ordinary chart's context menu. It leaves out zoom, scrolling and close-all, which the menu
// bar offers. The drawing tools sit in a submenu at index 11 counting separators, and that index
// moves when an entry is added above it.
std::vector<pf::MenuItemTemplate> ChartContext() {
    return {
        pf::MenuItem(IDM_CV_OPTION_CHART, "オプションチャート"),
        pf::MenuItem(IDM_CV_DUAL_AXIS, "2軸チャート"),
        pf::MenuItem(IDM_CV_TICK_CHART, "ティックチャート"),
        pf::MenuItem(IDM_CV_COMPARE, "チャート比較"),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_INDICATORS, "指標..."),
        pf::MenuItem(IDM_CV_PARAMETERS, "パラメーター..."),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_FIX_ERROR_TICK, "エラーティｯクを修正"),
        pf::MenuItem(IDM_CV_DEFAULTS, "既定に設定..."),
        pf::MenuSeparator(),
        pf::MenuPopup("ライン", ContextTools(true)),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_REFRESH, "更新"),
        pf::MenuItem(IDM_CV_ALWAYS_ON_TOP, "常に上部に"),
        pf::MenuSeparator(),
        pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."),
    };
}

// The spread chart's context menu. It has no commands for opening the other chart kinds and no
// always-on-top entry, but it does carry zoom and scrolling. ContextTools(false) drops the
// previous-day lines. The submenu is at index 5 here, not 11 as in ChartContext.
std::vector<pf::MenuItemTemplate> SpreadContext() {
    return {
        pf::MenuItem(IDM_CV_INDICATORS, "指標..."),
        pf::MenuItem(IDM_CV_PARAMETERS, "パラメーター..."),
        pf::MenuItem(IDM_CV_DEFAULTS, "既定に設定..."),
        pf::MenuItem(IDM_CV_FIX_ERROR_TICK, "エラーティｯクを修正"),
        pf::MenuSeparator(),
        pf::MenuPopup("ライン", ContextTools(false)),
        pf::MenuSeparator(),
        pf::MenuItem(IDM_CV_REFRESH, "更新"),
        pf::MenuItem(IDM_CV_ZOOM_IN, "拡大"),
        pf::MenuItem(IDM_CV_ZOOM_OUT, "縮小"),
        pf::MenuItem(IDM_CV_SCROLL_LEFT, "左へ"),
        pf::MenuItem(IDM_CV_SCROLL_RIGHT, "右へ"),
        pf::MenuSeparator(),
        pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."),
    };
}

// Each menu registered here has a single pop-up at its top level, with the real entries inside it.
// Code that shows one as a context menu therefore needs that first pop-up, not the outer menu.
void RegisterChartContextMenus() {
    pf::RegisterMenu({IDR_CV_MENU_CHART, {pf::MenuPopup("チャート", ChartContext())}});
    pf::RegisterMenu({IDR_CV_MENU_SPREAD, {pf::MenuPopup("チャート", SpreadContext())}});
    // For one drawing. The first delete command concerns the drawing itself; the second removes
    // all of them and is the same command that the chart menus caption "線削除".
    pf::RegisterMenu({IDR_CV_MENU_DRAWING,
                      {pf::MenuPopup("ライン", {pf::MenuItem(IDM_CV_DRAWING_COLOUR, "色変更"),
                                                 pf::MenuItem(IDM_CV_DELETE_DRAWING, "このアイテムを削除"),
                                                 pf::MenuItem(IDM_CV_DELETE_DRAWINGS, "全てのアイテムを削除")})}});
    // The drawing menu with a level setting added after the colour entry, which moves the two
    // delete entries down by one, from indexes 1 and 2 to 2 and 3.
    pf::RegisterMenu({IDR_CV_MENU_FIBONACCI,
                      {pf::MenuPopup("ライン", {pf::MenuItem(IDM_CV_DRAWING_COLOUR, "色変更"),
                                                 pf::MenuItem(IDM_CV_FIB_LEVELS, "レベル設定"),
                                                 pf::MenuItem(IDM_CV_DELETE_DRAWING, "このアイテムを削除"),
                                                 pf::MenuItem(IDM_CV_DELETE_DRAWINGS, "全てのアイテムを削除")})}});
    // Studies have ids of their own for parameters and closing, distinct from the chart-wide
    // IDM_CV_PARAMETERS.
    pf::RegisterMenu({IDR_CV_MENU_STUDY,
                      {pf::MenuPopup("指標", {pf::MenuItem(IDM_CV_STUDY_PARAMETERS, "パラメーター"),
                                              pf::MenuItem(IDM_CV_STUDY_CLOSE, "閉じる")})}});
}

}  // namespace

// Registers the strings, the menu bar and the five context menus, so one call makes the whole
// chart window's table available.
void RegisterChartView() {
    pf::RegisterStrings(kStrings);
    pf::RegisterMenu(DataWindowMenu(IDR_CHART_VIEW, {pf::MenuPopup("チャート", ChartCommands())},
                                    {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = true, .fileExtras = {}}));
    RegisterChartContextMenus();
}

}  // namespace res
