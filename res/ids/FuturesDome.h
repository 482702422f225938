#pragma once
// Ids of the FuturesDome table: the futures DOM window's form (307), its context menu (180) and
// the menu's commands.
#include <cstdint>

// --- form 307 --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_FUTURES_DOME = 307;
inline constexpr uint32_t IDC_FD_PICKER = 1778;            // contract picker (tree combo)
inline constexpr uint32_t IDC_FD_SYMBOL = 1043;            // symbol edit, made by the view
inline constexpr uint32_t IDC_FD_HIGH_LABEL = 1130;        // "高:"
inline constexpr uint32_t IDC_FD_HIGH = 1131;
inline constexpr uint32_t IDC_FD_LOW_LABEL = 1134;         // "安:"
inline constexpr uint32_t IDC_FD_LOW = 1135;
inline constexpr uint32_t IDC_FD_CLOSE_LABEL = 1137;       // "前終:"
inline constexpr uint32_t IDC_FD_CLOSE = 1139;
inline constexpr uint32_t IDC_FD_OPEN_LABEL = 1141;        // "Op:"
inline constexpr uint32_t IDC_FD_OPEN = 1142;
inline constexpr uint32_t IDC_FD_LAST_LABEL = 1132;        // "直近:"
inline constexpr uint32_t IDC_FD_LAST = 1133;
inline constexpr uint32_t IDC_FD_SPACER = 1073;
inline constexpr uint32_t IDC_FD_CHANGE = 1136;
inline constexpr uint32_t IDC_FD_SIZE_LABEL = 1138;        // "Sz:"
inline constexpr uint32_t IDC_FD_SIZE = 1140;
inline constexpr uint32_t IDC_FD_VOLUME_LABEL = 1143;      // " 出来高:"
inline constexpr uint32_t IDC_FD_VOLUME = 1146;
inline constexpr uint32_t IDC_FD_VWAP_LABEL = 1850;        // "vw:"
inline constexpr uint32_t IDC_FD_VWAP = 1851;
inline constexpr uint32_t IDC_FD_MAINT_LABEL = 1147;       // "Maint"
inline constexpr uint32_t IDC_FD_MAINT = 1153;
inline constexpr uint32_t IDC_FD_INITIAL_LABEL = 1150;     // "Initial"
inline constexpr uint32_t IDC_FD_INITIAL = 1145;
inline constexpr uint32_t IDC_FD_SPREAD_LABEL = 1151;      // "スプレッド"
inline constexpr uint32_t IDC_FD_SPREAD = 1154;
inline constexpr uint32_t IDC_FD_QUANTITY_LABEL = 1155;    // "数量"
inline constexpr uint32_t IDC_FD_QUANTITY = 1167;
inline constexpr uint32_t IDC_FD_QUANTITY_UP = 1308;       // "+"
inline constexpr uint32_t IDC_FD_QUANTITY_DOWN = 1280;     // "-"
inline constexpr uint32_t IDC_FD_MARKER = 1796;            // "L" while working orders exist
inline constexpr uint32_t IDC_FD_POSITION_LABEL = 1798;    // "ポジション"
inline constexpr uint32_t IDC_FD_POSITION = 1797;
inline constexpr uint32_t IDC_FD_PNL_LABEL = 1799;         // "Closed P&&L"
inline constexpr uint32_t IDC_FD_PNL = 1149;
inline constexpr uint32_t IDC_FD_STOP_LABEL = 1156;        // "ストッププライス値", hidden
inline constexpr uint32_t IDC_FD_STOP = 1168;
inline constexpr uint32_t IDC_FD_STOP_UP = 1309;
inline constexpr uint32_t IDC_FD_STOP_DOWN = 1310;

// --- context menu 180, pop-up "先物" ----------------------------------------------------------
inline constexpr uint32_t IDR_FUTURES_DOME_CONTEXT = 180;
inline constexpr uint32_t ID_FD_FONTS = 33029;             // "フォント"
inline constexpr uint32_t ID_FD_TAS_COLUMNS = 33218;       // "タイムオブセール欄"
inline constexpr uint32_t ID_FD_TAS_DISABLE = 33286;       // "タイムオブセールを利用不可にする"
inline constexpr uint32_t ID_FD_DEFAULTS = 33220;          // "デフォルト設定"
inline constexpr uint32_t ID_FD_LADDER_ENTRY = 33262;      // "ドームリミットオーダー送信欄"
inline constexpr uint32_t ID_FD_HIDE_BUTTONS = 33294;      // "ボタンを非表示"
inline constexpr uint32_t ID_FD_ALWAYS_ON_TOP = 33168;     // "常に上部に"
// "名前をつけて 保存..." is the framework's ID_FILE_SAVE_AS (57604).

