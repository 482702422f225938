/*
 * Numbers the controls of two separate dialogs, one for print colours and filters and one for
 * choosing columns. Control ids need to be unique only within their own dialog, and 1279 is in
 * fact used in both. A handler must therefore know which dialog a notification came from before it
 * reads the id.
 */
#pragma once
// Ids of the Prints table: the print settings dialog and the column chooser shared by the
// print windows.
#include <cstdint>

// --- print colours and filters ---------------------------------------------------------------
inline constexpr uint32_t IDD_TICKER_SETTINGS = 146;
inline constexpr uint32_t IDC_TS_COLOR_BELOW_BID = 1504;
inline constexpr uint32_t IDC_TS_COLOR_AT_BID = 1505;
// The colour ids are not one run: 1504 to 1509 leaves out this one, 1278 and 1279, so a loop over
// the colours needs a list.
inline constexpr uint32_t IDC_TS_COLOR_ABOVE_ASK = 1173;
inline constexpr uint32_t IDC_TS_COLOR_AT_ASK = 1278;
inline constexpr uint32_t IDC_TS_COLOR_BETWEEN = 1279;
inline constexpr uint32_t IDC_TS_COLOR_L1_BID = 1506;
inline constexpr uint32_t IDC_TS_COLOR_L1_ASK = 1507;
inline constexpr uint32_t IDC_TS_COLOR_L2_BID = 1508;
inline constexpr uint32_t IDC_TS_COLOR_L2_ASK = 1509;
inline constexpr uint32_t IDC_TS_LEVEL1 = 1501;
inline constexpr uint32_t IDC_TS_LEVEL2 = 1502;
inline constexpr uint32_t IDC_TS_SHOW_BID = 1511;
inline constexpr uint32_t IDC_TS_SHOW_ASK = 1512;
inline constexpr uint32_t IDC_TS_SHOW_TRADE = 1513;
inline constexpr uint32_t IDC_TS_MIN_SIZE = 1510;
inline constexpr uint32_t IDC_TS_PRICE_STEP = 1777;
// The four choices run from 1518 to 1521; 1522 is the text field and lies outside that range.
inline constexpr uint32_t IDC_TS_MMID_ALL = 1518;
inline constexpr uint32_t IDC_TS_MMID_ECN_ONLY = 1519;
inline constexpr uint32_t IDC_TS_MMID_EXCEPT_ECN = 1520;
inline constexpr uint32_t IDC_TS_MMID_ONE = 1521;
inline constexpr uint32_t IDC_TS_MMID_TEXT = 1522;

// --- column chooser --------------------------------------------------------------------------
inline constexpr uint32_t IDD_COLUMN_CHOOSER = 237;
inline constexpr uint32_t IDC_CC_AVAILABLE = 1525;
inline constexpr uint32_t IDC_CC_SHOWN = 1526;
inline constexpr uint32_t IDC_CC_ADD_ALL = 1279;
inline constexpr uint32_t IDC_CC_ADD = 1280;
inline constexpr uint32_t IDC_CC_REMOVE_ALL = 1523;
inline constexpr uint32_t IDC_CC_REMOVE = 1524;
