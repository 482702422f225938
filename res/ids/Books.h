#pragma once
// Ids of the Books table: the colour dialogs of the books and montages, and the Level 2
// source and MMID filter pickers of the stock box.
#include <cstdint>

// --- level and ECN colours ----------------------------------------------------------------------
inline constexpr uint32_t IDD_ECN_COLOR = 192;
inline constexpr uint32_t IDC_ECN_COLOR_BUTTON = 1302;
inline constexpr uint32_t IDC_ECN_COLOR_SWATCH = 1303;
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
inline constexpr uint32_t IDC_BOOK_SWATCH3 = 1145;
inline constexpr uint32_t IDC_BOOK_SWATCH4 = 1149;
inline constexpr uint32_t IDC_BOOK_SWATCH5 = 1152;
