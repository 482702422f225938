#pragma once
// Ids of the TimeAndSale table: the time and sales window's form, its menus and commands.
#include <cstdint>

// --- form ------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_TIME_AND_SALE = 172;            // the print list alone
inline constexpr uint32_t IDC_TAS_LIST = 1415;                 // report, owner data
inline constexpr uint32_t IDC_TAS_SYMBOL = 1043;               // made by the view, not the form
// The kind's menu and document string.
inline constexpr uint32_t IDR_TIME_AND_SALE_MENU = 173;        // pop-up "タイム＆セール"
inline constexpr uint32_t IDR_TIME_AND_SALE_CONTEXT = 178;

// --- commands --------------------------------------------------------------------------------
inline constexpr uint32_t ID_TAS_FONT = 33038;                 // "フォント"
inline constexpr uint32_t ID_TAS_BACK_COLOR = 33062;           // "背景色..."
inline constexpr uint32_t ID_TAS_CUSTOMIZE = 33106;            // "カスタマイズ"
inline constexpr uint32_t ID_TAS_COLUMNS = 33107;              // "欄"
inline constexpr uint32_t ID_TAS_ALWAYS_ON_TOP = 33174;        // "常に上部に"
