/*
 * Gives compile-time numbers to the forms, controls, context menus and menu commands of the order
 * book windows and their pickers. Each number ties code to a resource template or menu entry, so
 * changing one side alone still compiles but fails at run time. Control numbers need to be unique
 * only within one dialog or form, and several recur: 1149 and 1152 are swatches in both colour
 * dialogs. A control is therefore identified by its number together with its parent window.
 */
#pragma once
// Ids of the Books table: the colour dialogs of the books and montages, and the Level 2
// source and MMID filter pickers of the stock box.
#include <cstdint>

// --- level and ECN colours ----------------------------------------------------------------------
inline constexpr uint32_t IDD_ECN_COLOR = 192;
inline constexpr uint32_t IDC_ECN_COLOR_BUTTON = 1302;
inline constexpr uint32_t IDC_ECN_COLOR_SWATCH = 1303;
// The level numbers are not in level order: level 1 is 1300, levels 2 to 6 run from 1295 to 1299,
// and level 7 is 1301. Adding 1 to the first id for level 2 would hit level 7, so a loop needs an
// explicit table.
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR1 = 1300;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR2 = 1295;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR3 = 1296;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR4 = 1297;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR5 = 1298;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR6 = 1299;
inline constexpr uint32_t IDC_ECN_LEVEL_COLOR7 = 1301;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH1 = 1304;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH2 = 1305;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH3 = 1149;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH4 = 1152;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH5 = 1306;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH6 = 1165;
inline constexpr uint32_t IDC_ECN_LEVEL_SWATCH7 = 1155;

// --- Level 2 data sources ---------------------------------------------------------------------
inline constexpr uint32_t IDD_LEVEL2_SOURCES = 295;
inline constexpr uint32_t IDC_L2SRC_AVAILABLE = 1746;
inline constexpr uint32_t IDC_L2SRC_CHOSEN = 1747;
inline constexpr uint32_t IDC_L2SRC_ADD = 1742;
inline constexpr uint32_t IDC_L2SRC_ADD_ALL = 1743;
inline constexpr uint32_t IDC_L2SRC_REMOVE = 1744;
inline constexpr uint32_t IDC_L2SRC_REMOVE_ALL = 1745;

// --- MMID filter --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_MMID_FILTER = 296;
// The six controls repeat the layout of the Level 2 source picker, each number six higher: 1746
// becomes 1752 and 1742 becomes 1748.
inline constexpr uint32_t IDC_MMID_SHOWN = 1752;
inline constexpr uint32_t IDC_MMID_EXCLUDED = 1753;
inline constexpr uint32_t IDC_MMID_ADD = 1748;
inline constexpr uint32_t IDC_MMID_ADD_ALL = 1749;
inline constexpr uint32_t IDC_MMID_REMOVE = 1750;
inline constexpr uint32_t IDC_MMID_REMOVE_ALL = 1751;

// --- five level colours -------------------------------------------------------------------------
inline constexpr uint32_t IDD_BOOK_COLOR = 304;
inline constexpr uint32_t IDC_BOOK_COLOR1 = 1755;
inline constexpr uint32_t IDC_BOOK_COLOR2 = 1756;
inline constexpr uint32_t IDC_BOOK_COLOR3 = 1757;
inline constexpr uint32_t IDC_BOOK_COLOR4 = 1758;
inline constexpr uint32_t IDC_BOOK_COLOR5 = 1759;
inline constexpr uint32_t IDC_BOOK_SWATCH1 = 1760;
inline constexpr uint32_t IDC_BOOK_SWATCH2 = 1761;
// The run from 1760 ends after the second swatch, so 1760 + 2 does not reach the third.
inline constexpr uint32_t IDC_BOOK_SWATCH3 = 1145;
inline constexpr uint32_t IDC_BOOK_SWATCH4 = 1149;
inline constexpr uint32_t IDC_BOOK_SWATCH5 = 1152;

// --- ADAP book window ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_ADAP = 428;               // form: the symbol entry and the grid
inline constexpr uint32_t IDC_ADAP_GRID = 1754;
inline constexpr uint32_t IDC_ADAP_SYMBOL = 1043;
inline constexpr uint32_t IDR_ADAP_CONTEXT = 303;       // pop-up "ADAP"
// Above 32767, so the id must stay unsigned: read as a signed 16-bit value, 33211 turns into
// -32325 and matches nothing.
inline constexpr uint32_t ID_ADAP_FONT = 33211;         // "フォント"
inline constexpr uint32_t ID_ADAP_COLORS = 33212;       // "色..."
inline constexpr uint32_t ID_ADAP_ALWAYS_ON_TOP = 33213;  // "常に上部に"

// --- ECN book windows (ARCA, INET): form controls, forms, context menus, commands -----------------
inline constexpr uint32_t IDC_BOOK_HIDDEN_EDIT = 1009;
inline constexpr uint32_t IDC_BOOK_SYMBOL = 1043;
inline constexpr uint32_t IDC_BOOK_BID_CAPTION = 1088;
inline constexpr uint32_t IDC_BOOK_BID_LIST = 1089;
inline constexpr uint32_t IDC_BOOK_ASK_LIST = 1090;
inline constexpr uint32_t IDC_BOOK_ASK_CAPTION = 1091;
inline constexpr uint32_t IDD_ARCA = 183;
inline constexpr uint32_t IDD_ISLD = 125;
inline constexpr uint32_t IDR_ARCA_CONTEXT = 166;
inline constexpr uint32_t IDR_ISLD_CONTEXT = 168;
inline constexpr uint32_t ID_ARCA_FONT = 33022;
// Equals IDC_AS_SPECIFIC_LIST of the alert setup window. Menu choices and control notifications
// both arrive as WM_COMMAND, so the handler has to belong to the right window.
inline constexpr uint32_t ID_ARCA_COLORS = 33047;
inline constexpr uint32_t ID_ARCA_ALWAYS_ON_TOP = 33159;
inline constexpr uint32_t ID_ISLD_FONT = 33024;
inline constexpr uint32_t ID_ISLD_COLORS = 33048;
inline constexpr uint32_t ID_ISLD_ALWAYS_ON_TOP = 33178;

// --- NYSE book window ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_NYSE = 302;                // the two-list form, no hidden edit
// Shares 299 with the dialog IDD_CHART_PARA_121; menus and dialogs are separate resource types, so
// the two do not clash.
inline constexpr uint32_t IDR_NYSE_CONTEXT = 299;        // pop-up "NYSE"
inline constexpr uint32_t ID_NYSE_FONT = 33207;          // "フォント"
inline constexpr uint32_t ID_NYSE_COLORS = 33208;        // "色..."
inline constexpr uint32_t ID_NYSE_ALWAYS_ON_TOP = 33209; // "常に上部に"

// --- INCA book window ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_INCA = 197;
// Differs from IDC_BOOK_BID_CAPTION (1088), so code using the shared caption ids does not reach
// this one.
inline constexpr uint32_t IDC_INCA_BID_CAPTION = 1421;   // "買い      注文"
inline constexpr uint32_t IDC_INCA_ASK_CAPTION = 1422;   // "売り       注文"
inline constexpr uint32_t IDR_INCA_CONTEXT = 212;        // pop-up "REDI"
inline constexpr uint32_t ID_INCA_FONT = 33080;          // "フォント"
inline constexpr uint32_t ID_INCA_COLORS = 33081;        // "色"
// Not adjacent to the two commands above; a range test from 33080 to 33164 would also catch
// ID_ARCA_ALWAYS_ON_TOP (33159).
inline constexpr uint32_t ID_INCA_ALWAYS_ON_TOP = 33164; // "常に上部に"
