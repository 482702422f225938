#pragma once
// Ids of the MarketViewDialogs table: the market view's colour, column and add-symbol
// dialogs, and the symbol messages they share with the market view's grid.
#include <cstdint>

// --- strings ---------------------------------------------------------------------------------
inline constexpr uint32_t IDS_SYMBOL_TOO_LONG = 311;         // "シンボルが長すぎます."
// A typed symbol holding a character that a server frame cannot carry (a comma, SOH, ETX, any
// other control character, anything outside printable ASCII).
inline constexpr uint32_t IDS_SYMBOL_BAD_CHARS = 3111;

// --- colour settings (grid colours) ---------------------------------------------------------
inline constexpr uint32_t IDD_MV_COLOR_SETTINGS = 184;
inline constexpr uint32_t IDC_CS_TEXT = 1282;
inline constexpr uint32_t IDC_CS_BACKGROUND = 1283;
inline constexpr uint32_t IDC_CS_ALT_BACKGROUND = 1173;
inline constexpr uint32_t IDC_CS_PERIOD = 1284;
inline constexpr uint32_t IDC_CS_PERIOD_SPIN = 1151;
inline constexpr uint32_t IDC_CS_TEXT_BACK = 1285;
inline constexpr uint32_t IDC_CS_UPTICK = 1286;
inline constexpr uint32_t IDC_CS_DOWNTICK = 1287;

// --- column choice ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_MV_SELECT_COLUMNS = 137;
inline constexpr uint32_t IDC_SC_SYMBOL = 1009;
inline constexpr uint32_t IDC_SC_NAME = 1010;
inline constexpr uint32_t IDC_SC_LAST = 1011;
inline constexpr uint32_t IDC_SC_PRE_CLS = 1012;
inline constexpr uint32_t IDC_SC_OPEN = 1013;
inline constexpr uint32_t IDC_SC_HI = 1014;
inline constexpr uint32_t IDC_SC_LOW = 1015;
inline constexpr uint32_t IDC_SC_SHOW_ALL = 1016;
inline constexpr uint32_t IDC_SC_CHANGE_CLOSE = 1017;
inline constexpr uint32_t IDC_SC_PCT_CHANGE_CLOSE = 1018;
inline constexpr uint32_t IDC_SC_VOLUME = 1019;
inline constexpr uint32_t IDC_SC_ASK = 1020;
inline constexpr uint32_t IDC_SC_BID = 1021;
inline constexpr uint32_t IDC_SC_TIME = 1022;
inline constexpr uint32_t IDC_SC_YR_HIGH = 1023;
inline constexpr uint32_t IDC_SC_YR_LOW = 1024;
inline constexpr uint32_t IDC_SC_EARN_SHR = 1025;
inline constexpr uint32_t IDC_SC_PE = 1026;
inline constexpr uint32_t IDC_SC_MKT_CAP = 1027;
inline constexpr uint32_t IDC_SC_DIV_SHR = 1028;
inline constexpr uint32_t IDC_SC_YIELD = 1029;
inline constexpr uint32_t IDC_SC_AVG_VOL = 1030;
inline constexpr uint32_t IDC_SC_ASK_SIZE = 1031;
inline constexpr uint32_t IDC_SC_BID_SIZE = 1032;
inline constexpr uint32_t IDC_SC_SHOW_DEFAULT = 1033;
inline constexpr uint32_t IDC_SC_CHANGE_OPEN = 1034;
inline constexpr uint32_t IDC_SC_PCT_CHANGE_OPEN = 1035;
inline constexpr uint32_t IDC_SC_HI_APP = 1441;
inline constexpr uint32_t IDC_SC_LOW_APP = 1442;
inline constexpr uint32_t IDC_SC_VWAP = 1849;
inline constexpr uint32_t IDC_SC_CURRENCY = 2267;

// --- add symbol (modeless) -------------------------------------------------------------------
inline constexpr uint32_t IDD_MV_ADD_SYMBOL = 190;
inline constexpr uint32_t IDC_AS_SYMBOL = 1043;
inline constexpr uint32_t IDC_AS_COUNTRY = 1294;
inline constexpr uint32_t IDC_AS_ADD = 1039;
inline constexpr uint32_t IDC_AS_CANCEL = 1040;
