#pragma once
// Ids of the compare chart window: its kind's document string and menu, the context menu 221,
// the commands, the controls the view makes and its messages.
#include <cstdint>

inline constexpr uint32_t IDR_CHART_COMPARE_VIEW = 218;        // document string and menu bar
inline constexpr uint32_t IDR_COMPARE_CHART_CONTEXT = 221;     // popup "チャート"

// --- commands ----------------------------------------------------------------------------------
inline constexpr uint32_t IDM_CMP_REFRESH = 33118;             // "更新"
inline constexpr uint32_t IDM_CMP_ZOOM_IN = 33119;             // "拡大"
inline constexpr uint32_t IDM_CMP_ZOOM_OUT = 33120;            // "縮小"
inline constexpr uint32_t IDM_CMP_SCROLL_LEFT = 33121;         // "左へ"
inline constexpr uint32_t IDM_CMP_SCROLL_RIGHT = 33122;        // "右へ"
inline constexpr uint32_t IDM_CMP_CHART_DEFAULT = 33146;       // "既定に設定..."
inline constexpr uint32_t IDM_CMP_TICKER_LIST = 33154;         // "ティッカーリスト..."
inline constexpr uint32_t IDM_CMP_ALWAYS_ON_TOP = 33184;       // "常に上部に"
inline constexpr uint32_t IDM_CMP_SNAP_TO_WINDOW = 33245;      // "Snap to Window"
inline constexpr uint32_t IDM_CMP_SHOW_TOOLBAR = 33254;        // "チャートツールバーを表示"

// --- controls made by the view -----------------------------------------------------------------
inline constexpr uint32_t IDC_CMP_SYMBOL_EDIT = 1153;
inline constexpr uint32_t IDC_CMP_SCROLL_BAR = 1501;

// --- messages ------------------------------------------------------------------------------------
inline constexpr uint32_t IDS_CMP_MAX_TICKERS = 425;           // "Maximal tickers arrive!"
