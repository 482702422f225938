#pragma once
// Ids of the Baskets table: the basket window's form (231), its context menu (489) and texts.
#include <cstdint>

// --- form --------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_BASKETS = 231;

inline constexpr uint32_t IDC_BK_NAME_GROUP = 1838;      // "バスケットタイトル"
inline constexpr uint32_t IDC_BK_NAME_LABEL = 1839;      // "名前リスト"
inline constexpr uint32_t IDC_BK_NAME_LIST = 1843;       // sorted list box
inline constexpr uint32_t IDC_BK_NAME_EDIT = 1528;
inline constexpr uint32_t IDC_BK_ADD_BASKET = 1840;      // "追加"
inline constexpr uint32_t IDC_BK_DELETE_BASKET = 1841;   // "削除"
inline constexpr uint32_t IDC_BK_GRID_GROUP = 1842;      // "バスケット詳細"
inline constexpr uint32_t IDC_BK_GRID = 1848;            // the lines
inline constexpr uint32_t IDC_BK_ADD_LINE = 1237;        // "追加"
inline constexpr uint32_t IDC_BK_DELETE_LINE = 1227;     // "削除"
inline constexpr uint32_t IDC_BK_SEND_ALL = 1845;        // "送信完了"
inline constexpr uint32_t IDC_BK_SEND_TARGET = 1846;     // "ターゲット送信"
inline constexpr uint32_t IDC_BK_SEND_SELECTED = 1847;   // "選択送信完了"
inline constexpr uint32_t IDC_BK_IMPORT_LABEL = 2205;    // "ポジションをインポート"
inline constexpr uint32_t IDC_BK_IMPORT_LIST = 1844;     // "NONE", "LONG POSITION", ...
inline constexpr uint32_t IDC_BK_COST = 2297;            // "経費計算"

// --- context menu ------------------------------------------------------------------------------
inline constexpr uint32_t IDR_BASKETS_CONTEXT = 489;
inline constexpr uint32_t ID_BK_IMPORT_CSV = 33295;
inline constexpr uint32_t ID_BK_EXPORT_CSV = 33296;
inline constexpr uint32_t ID_BK_ALWAYS_ON_TOP = 33297;   // "常に上部に"

// --- texts -------------------------------------------------------------------------------------
inline constexpr uint32_t IDS_BK_NAME_RESERVED = 61941;   // a name beginning with '*' or '@'
inline constexpr uint32_t IDS_BK_NAME_CHARACTER = 61942;  // a comma or control byte in a name
inline constexpr uint32_t IDS_BK_CELL_CHARACTER = 61943;  // a comma or control byte in a cell
inline constexpr uint32_t IDS_BK_NAME_TOO_LONG = 61944;   // over 59 characters
