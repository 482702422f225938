#pragma once
// Ids of the Axe table: the Axe window's form, its menus and commands.
#include <cstdint>

// --- the kind's menu and document string, the context menu, the form ---------------------------
inline constexpr uint32_t IDR_AXE_MENU = 152;                  // document string and window menu
inline constexpr uint32_t IDR_AXE_CONTEXT = 154;               // pop-up "Axe"
inline constexpr uint32_t IDD_AXE = 155;

// The form's controls. The hidden edits are never made: the symbol entries, which the view
// makes itself, take their ids.
inline constexpr uint32_t IDC_AXE_LABEL_1 = 1264;              // "シンボル :" (to 1267)
inline constexpr uint32_t IDC_AXE_HIDDEN_EDIT_1 = 1153;
inline constexpr uint32_t IDC_AXE_LIST_1 = 1419;
inline constexpr uint32_t IDC_AXE_LIST_2 = 1418;
inline constexpr uint32_t IDC_AXE_LIST_3 = 1036;
inline constexpr uint32_t IDC_AXE_LIST_4 = 1417;
inline constexpr uint32_t IDC_AXE_SYMBOL_1 = 1043;
inline constexpr uint32_t IDC_AXE_SYMBOL_2 = 1144;
inline constexpr uint32_t IDC_AXE_SYMBOL_3 = 1145;
inline constexpr uint32_t IDC_AXE_SYMBOL_4 = 1149;

// --- commands --------------------------------------------------------------------------------
inline constexpr uint32_t ID_AXE_ONE_TABLE = 32969;            // "1 テーブル"
inline constexpr uint32_t ID_AXE_TWO_TABLES = 32970;           // "2 テーブル"
inline constexpr uint32_t ID_AXE_THREE_TABLES = 32971;         // "3 テーブル"
inline constexpr uint32_t ID_AXE_FOUR_TABLES = 32972;          // "4 テーブル"
inline constexpr uint32_t ID_AXE_FONT = 33025;                 // "フォント"
inline constexpr uint32_t ID_AXE_BACK_COLOR = 33070;           // "背景色を設定"
inline constexpr uint32_t ID_AXE_TEXT_BACK_COLOR = 33071;      // "背景テキスト色を設定"
inline constexpr uint32_t ID_AXE_TEXT_COLOR = 33072;           // "テキスト色を設定"
inline constexpr uint32_t ID_AXE_ALWAYS_ON_TOP = 33185;        // "常に上部に"
