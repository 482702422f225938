#pragma once
// Ids of the TopList table: the top lists window's form, its kind's menu, its context menu and
// commands.
#include <cstdint>

// --- form ------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_TOP_LIST = 127;               // two combos and two lists
inline constexpr uint32_t IDC_TOP_LEFT_COMBO = 1148;        // the left pane's list choice
inline constexpr uint32_t IDC_TOP_LEFT_LIST = 1211;         // report, owner data
inline constexpr uint32_t IDC_TOP_RIGHT_COMBO = 1210;
inline constexpr uint32_t IDC_TOP_RIGHT_LIST = 1212;
// The kind's menu and document string.
inline constexpr uint32_t IDR_TOP_LIST_MENU = 131;
inline constexpr uint32_t IDR_TOP_LIST_CONTEXT = 179;       // pop-up "トップ店"

// --- commands --------------------------------------------------------------------------------
inline constexpr uint32_t ID_TL_ONE_TABLE = 33085;          // "1テーブル"
inline constexpr uint32_t ID_TL_TWO_TABLES = 33086;         // "2テーブル"
inline constexpr uint32_t ID_TL_FONT = 33039;               // "フォント"
inline constexpr uint32_t ID_TL_COLORS = 33063;             // "色..."
inline constexpr uint32_t ID_TL_ALWAYS_ON_TOP = 33175;      // "常に上部に"
