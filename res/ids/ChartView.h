#pragma once
// Ids of the chart window: its kind's document string and menu, and the commands of its menu
// "チャート" and tool bar.
#include <cstdint>

inline constexpr uint32_t IDR_CHART_VIEW = 160;              // document string and menu bar

// --- commands built with the window ----------------------------------------------------------
inline constexpr uint32_t IDM_CV_REFRESH = 33118;         // "更新"
inline constexpr uint32_t IDM_CV_ZOOM_IN = 33119;         // "拡大"
inline constexpr uint32_t IDM_CV_ZOOM_OUT = 33120;        // "縮小"
inline constexpr uint32_t IDM_CV_SCROLL_LEFT = 33121;     // "左へ"
inline constexpr uint32_t IDM_CV_SCROLL_RIGHT = 33122;    // "右へ"
inline constexpr uint32_t IDM_CV_FIT_TO_WINDOW = 33245;   // "Snap to Window"
inline constexpr uint32_t IDM_CV_ALWAYS_ON_TOP = 33181;   // "常に上部に"

// --- commands of later additions (disabled until they come) ----------------------------------
inline constexpr uint32_t IDM_CV_DUAL_AXIS = 33115;       // "2軸チャート"
inline constexpr uint32_t IDM_CV_TICK_CHART = 33116;      // "ティックチャート"
inline constexpr uint32_t IDM_CV_COMPARE = 33117;         // "チャート比較"
inline constexpr uint32_t IDM_CV_SPREAD = 33227;          // "スプレッドチャート"
inline constexpr uint32_t IDM_CV_OPTION_CHART = 33135;    // "オプションチャート"
inline constexpr uint32_t IDM_CV_INDICATORS = 33130;      // "指標..."
inline constexpr uint32_t IDM_CV_PARAMETERS = 33129;      // "パラメーター..."
inline constexpr uint32_t IDM_CV_DEFAULTS = 33146;        // "既定に設定..."
inline constexpr uint32_t IDM_CV_STUDY_PARAMETERS = 33263; // "パラメーター"
inline constexpr uint32_t IDM_CV_STUDY_CLOSE = 33189;     // "閉じる"
inline constexpr uint32_t IDM_CV_TOOL_NONE = 33141;       // "無し"
inline constexpr uint32_t IDM_CV_TOOL_LINE = 33142;       // "直線をひく"
inline constexpr uint32_t IDM_CV_TOOL_LINE_LEFT = 33143;  // "左に直線をひく"
inline constexpr uint32_t IDM_CV_TOOL_LINE_RIGHT = 33144; // "右に直線をひく"
inline constexpr uint32_t IDM_CV_TOOL_LINE_BOTH = 33145;  // "両端に直線をひく"
inline constexpr uint32_t IDM_CV_TOOL_FIB_RETRACE = 33249; // "フィボナッチリトレースメント"
inline constexpr uint32_t IDM_CV_TOOL_FIB_ARC = 33200;    // "フィボナッチアーチ"
inline constexpr uint32_t IDM_CV_TOOL_FIB_FAN = 33201;    // "フィボナッチ扇線"
inline constexpr uint32_t IDM_CV_TOOL_FIB_TIME = 33250;   // "フィボナッチ時系列"
inline constexpr uint32_t IDM_CV_DELETE_DRAWINGS = 33139; // "線削除"
inline constexpr uint32_t IDM_CV_DELETE_DRAWING = 33188;  // "このアイテムを削除"
inline constexpr uint32_t IDM_CV_DRAWING_COLOUR = 33187;  // "色変更"
inline constexpr uint32_t IDM_CV_FIB_LEVELS = 33232;      // "レベル設定"
inline constexpr uint32_t IDM_CV_SUPPORT_LINE = 33149;    // "サポート/レジスタンス線"
inline constexpr uint32_t IDM_CV_PREV_DAY_OPEN = 33195;   // "Previous Day Open Line"
inline constexpr uint32_t IDM_CV_PREV_DAY_HIGH = 33196;   // "Previous Day High line"
inline constexpr uint32_t IDM_CV_PREV_DAY_LOW = 33197;    // "Previous Day Low line"
inline constexpr uint32_t IDM_CV_PREV_DAY_CLOSE = 33198;  // "Previous Day Close line"
inline constexpr uint32_t IDM_CV_FIX_ERROR_TICK = 33290;  // "エラーティｯクを修正"

// --- the chart view's context menus (each one pop-up) ----------------------------------------
inline constexpr uint32_t IDR_CV_MENU_CHART = 167;        // a chart
inline constexpr uint32_t IDR_CV_MENU_DRAWING = 321;      // a selected drawing
inline constexpr uint32_t IDR_CV_MENU_STUDY = 322;        // the study under the right click
inline constexpr uint32_t IDR_CV_MENU_SPREAD = 323;       // a spread chart
inline constexpr uint32_t IDR_CV_MENU_FIBONACCI = 462;    // a selected Fibonacci retracement
