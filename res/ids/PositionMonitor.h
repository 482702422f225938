#pragma once
// Ids of the PositionMonitor table: the position monitor's form, its kind's menu and document
// string, its context menu and commands.
#include <cstdint>

inline constexpr uint32_t IDD_POSITION_MONITOR = 193;          // the list alone
inline constexpr uint32_t IDC_POSITION_MONITOR_LIST = 1420;    // report, owner data
// The kind's resource: its menu and its document string.
inline constexpr uint32_t IDR_POSITION_MONITOR_MENU = 195;     // pop-up "ポジションモニター"
inline constexpr uint32_t IDR_POSITION_MONITOR_CONTEXT = 210;

inline constexpr uint32_t ID_PM_FONT = 33076;                  // "フォント"
inline constexpr uint32_t ID_PM_BACK_COLOR = 33077;            // "背景色"
inline constexpr uint32_t ID_PM_CUSTOMIZE = 33103;             // "カスタマイズ"
inline constexpr uint32_t ID_PM_COLUMNS = 33105;               // "欄"
inline constexpr uint32_t ID_PM_ALWAYS_ON_TOP = 33163;         // "常に上部に"
