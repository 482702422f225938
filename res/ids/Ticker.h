#pragma once
// Ids of the Ticker table: the ticker's form, its window and context menus, its commands, and
// the symbol list dialog.
#include <cstdint>

// --- form and list ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_TICKER = 235;                    // the print list alone
inline constexpr uint32_t IDC_TICKER_LIST = 1527;
// The kind's menu (its resource id, with the document string).
inline constexpr uint32_t IDR_TICKER_MENU = 205;
inline constexpr uint32_t IDR_TICKER_CONTEXT = 177;            // pop-up "ティッカー"

// --- commands --------------------------------------------------------------------------------
inline constexpr uint32_t ID_TK_FONT = 33037;                  // "フォント"
inline constexpr uint32_t ID_TK_BACK_COLOR = 33108;            // "背景色"
inline constexpr uint32_t ID_TK_CUSTOMIZE = 33100;             // "カスタマイズ"
inline constexpr uint32_t ID_TK_SYMBOLS = 33099;               // "シンボル編集"
inline constexpr uint32_t ID_TK_COLUMNS = 33101;               // "欄"
inline constexpr uint32_t ID_TK_ALWAYS_ON_TOP = 33173;         // "常に上部に"

// --- symbol list dialog ("シンボル編集") -------------------------------------------------------
inline constexpr uint32_t IDD_SYMBOL_EDIT = 148;
inline constexpr uint32_t IDC_SE_SYMBOL = 1043;
inline constexpr uint32_t IDC_SE_ADD = 1;                      // "追加": the dialog's OK command
inline constexpr uint32_t IDC_SE_ADD_POSITIONS = 1499;         // "オープンポジションを追加"
inline constexpr uint32_t IDC_SE_LIST = 1514;
inline constexpr uint32_t IDC_SE_UP = 1238;                    // "上"
inline constexpr uint32_t IDC_SE_DOWN = 1239;                  // "下"
inline constexpr uint32_t IDC_SE_DELETE = 1227;                // "削除"
inline constexpr uint32_t IDC_SE_DELETE_ALL = 1242;            // "全削除"
inline constexpr uint32_t IDC_SE_IMPORT = 1279;                // "インポート", always disabled
inline constexpr uint32_t IDC_SE_EXPORT = 1280;                // "エクスポート", always disabled
inline constexpr uint32_t IDC_SE_OK = 1237;                    // "OK": takes the list
