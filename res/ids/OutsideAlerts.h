#pragma once
// Ids of the OutsideAlerts table: the outside alert control window (form 492, menu 493) and the symbol list dialog.
#include <cstdint>

// --- the outside alert window ------------------------------------------------------------------
inline constexpr uint32_t IDD_ACTIVEX_ALERTS = 492;            // the form
inline constexpr uint32_t IDC_AX_ALERT_CONTROL = 2285;         // the alert window control
inline constexpr uint32_t IDC_AX_STATUS_BAR = 2286;            // the status bar control
inline constexpr uint32_t IDC_AX_NOTIFIER = 2298;              // the hidden notifier control
inline constexpr uint32_t IDR_ACTIVEX_ALERTS_CONTEXT = 492;    // context menu "アラーム"
inline constexpr uint32_t IDR_ACTIVEX_ALERTS = 493;            // frame menu and document string
inline constexpr uint32_t ID_AX_ALWAYS_ON_TOP = 33299;         // "常に上部に"
inline constexpr uint32_t ID_AX_EDIT_SYMBOL_LIST = 33300;      // "シンボルリスト編集"

// --- the symbol list dialog ----------------------------------------------------------------------
inline constexpr uint32_t IDD_SYMBOL_LIST = 491;
inline constexpr uint32_t IDC_SL_NAMES = 2296;          // list names, in set order
inline constexpr uint32_t IDC_SL_NAME_EDIT = 1528;      // a new list's name
inline constexpr uint32_t IDC_SL_NEW_LIST = 2294;       // "新規追加"
inline constexpr uint32_t IDC_SL_DELETE_LIST = 2295;    // "削除"
inline constexpr uint32_t IDC_SL_SYMBOLS = 1514;        // the selected list's symbols, sorted
inline constexpr uint32_t IDC_SL_SYMBOL_EDIT = 1043;    // a symbol to add
inline constexpr uint32_t IDC_SL_DELETE_SYMBOL = 1227;  // "削除"
inline constexpr uint32_t IDC_SL_OK = 2293;             // "OK": ends the dialog with OK
