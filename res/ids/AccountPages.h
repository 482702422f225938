/*
 * Gives the account manager's pages the numbers by which dialogs, captions and controls are looked
 * up. The IDD_ values number dialogs, the IDS_ values caption strings and the IDC_ values controls
 * inside a dialog. A template and the code that fills its controls have to use the same constant,
 * or the control is not found. One control id may serve several dialogs, so a control is
 * identified only together with the page it is on. The constants are inline, so each source file
 * that includes them refers to the same definition.
 */
#pragma once
// Ids of the account manager's pages: the four tabs of the outer sheet, the account-details and
// trade-details sheets with their pages, the historical sheet, their captions and statics.
#include <cstdint>

// Tabs of the account manager's sheet.
inline constexpr uint32_t IDD_ACCTMGR_PAGE1 = 159;   // "口座明細"
inline constexpr uint32_t IDD_ACCTMGR_PAGE2 = 160;   // "トレード明細"
inline constexpr uint32_t IDD_ACCTMGR_PAGE3 = 161;   // "口座履歴"
inline constexpr uint32_t IDD_ACCTMGR_PAGE4 = 162;   // "過去のトレード"

// Nested sheets' captions.
inline constexpr uint32_t IDS_ACCOUNT_DETAIL_SHEET = 163;
// Each nested sheet's caption id comes just before the run of its pages: 163 before 164 and 165,
// 167 before 168 to 171, and 176 before 177 to 179.
inline constexpr uint32_t IDS_TRADE_DETAIL_SHEET = 167;
inline constexpr uint32_t IDS_HISTORICAL_ACCOUNT_SHEET = 176;

// Pages of the nested sheets.
inline constexpr uint32_t IDD_ACCOUNT_DETAILS1 = 164;   // "購買力"
inline constexpr uint32_t IDD_ACCOUNT_DETAILS2 = 165;   // "口座情報"
inline constexpr uint32_t IDD_TRADE_DETAIL1 = 168;      // "取引明細"
inline constexpr uint32_t IDD_TRADE_DETAIL2 = 169;      // "統計情報"
inline constexpr uint32_t IDD_TRADE_DETAIL3 = 170;      // "収支"
inline constexpr uint32_t IDD_TRADE_DETAIL4 = 171;      // "ロング/ショート"
// This page lies outside the run 168 to 171, so the trade-detail pages cannot be reached by
// counting up from the first; 168 + 4 would give 172.
inline constexpr uint32_t IDD_TRADE_DETAIL5 = 265;      // "先物取引明細"
inline constexpr uint32_t IDD_HISTORICAL_ACCOUNT1 = 177;   // "取引明細"
// The digit in the name does not follow the id order here: ACCOUNT3 is 178 and ACCOUNT2 is 179.
// Code that derives one from the other by adding to 177 would open the wrong page.
inline constexpr uint32_t IDD_HISTORICAL_ACCOUNT3 = 178;   // "ロング/ショート"
inline constexpr uint32_t IDD_HISTORICAL_ACCOUNT2 = 179;   // "統計情報"

// Buying power and account-history figures (dialogs 164 and 161).
inline constexpr uint32_t IDC_AP_MARGIN_RISK = 1374;
inline constexpr uint32_t IDC_AP_MARGIN_RISK_PCT = 1375;
inline constexpr uint32_t IDC_AP_CASH_EXPOSURE = 1376;
inline constexpr uint32_t IDC_AP_SHORT_RISK = 1377;
inline constexpr uint32_t IDC_AP_TOTAL_RISK = 1378;
inline constexpr uint32_t IDC_AP_OPTION_MARKET_VALUE = 1379;
inline constexpr uint32_t IDC_AP_SHORT_OPTION_VALUE = 1380;
inline constexpr uint32_t IDC_AP_TOTAL_LIABILITIES = 1381;
inline constexpr uint32_t IDC_AP_DAY_BUYING_POWER = 1382;
inline constexpr uint32_t IDC_AP_OVERNIGHT_BUYING_POWER = 1383;
inline constexpr uint32_t IDC_AP_MAINTENANCE_EXCESS = 1384;
inline constexpr uint32_t IDC_AP_MAINTENANCE_CALL = 1385;
inline constexpr uint32_t IDC_AP_DAY_CALL = 1386;
inline constexpr uint32_t IDC_AP_FED_CALL = 1387;
inline constexpr uint32_t IDC_AP_AVAILABLE_FUNDS = 1388;
inline constexpr uint32_t IDC_AP_CASH_BALANCE = 1389;
inline constexpr uint32_t IDC_AP_MARKET_VALUE_TOTAL = 1390;
inline constexpr uint32_t IDC_AP_PROFIT = 1391;
// The id stands apart from the run 1374 to 1391 that holds the other figures of this block, so a
// loop over that range would miss it.
inline constexpr uint32_t IDC_AP_LOSS = 1409;

// Account information (dialog 165).
inline constexpr uint32_t IDC_AP_ACCOUNT_NUMBER = 1335;
inline constexpr uint32_t IDC_AP_NAME = 1336;
inline constexpr uint32_t IDC_AP_ADDRESS = 1337;
inline constexpr uint32_t IDC_AP_SSN = 1338;
inline constexpr uint32_t IDC_AP_PHONE = 1339;
inline constexpr uint32_t IDC_AP_EMAIL = 1340;
// This id also breaks the sequence: the neighbours go from 1340 straight on to 1341, so the fields
// must be named one by one and not computed from the first.
inline constexpr uint32_t IDC_AP_BASE_CURRENCY = 2266;
inline constexpr uint32_t IDC_AP_OPEN_DATE = 1341;
inline constexpr uint32_t IDC_AP_LAST_DEPOSIT = 1342;
inline constexpr uint32_t IDC_AP_LAST_WITHDRAWAL = 1343;
inline constexpr uint32_t IDC_AP_TRANSFER = 1344;
inline constexpr uint32_t IDC_AP_ACAT = 1345;
inline constexpr uint32_t IDC_AP_DTC = 1346;

// Trade statistics (dialogs 168-171, 265 and the historical 177-179).
inline constexpr uint32_t IDC_AP_TRADES = 1347;
inline constexpr uint32_t IDC_AP_TOTAL_PL = 1348;
inline constexpr uint32_t IDC_AP_PL_RATIO = 1349;
inline constexpr uint32_t IDC_AP_AVERAGE_PL = 1350;
inline constexpr uint32_t IDC_AP_TRADES_EXCL = 1351;
inline constexpr uint32_t IDC_AP_PL_EXCL = 1352;
inline constexpr uint32_t IDC_AP_AVERAGE_EXCL = 1353;
// Numbered outside the run of 1347 to 1373 that holds the figures around it, so it needs separate
// handling wherever that range is walked.
inline constexpr uint32_t IDC_AP_COMMISSION = 1408;
inline constexpr uint32_t IDC_AP_WINNERS = 1354;
inline constexpr uint32_t IDC_AP_WINNERS_VALUE = 1355;
inline constexpr uint32_t IDC_AP_BEST_TRADE = 1356;
inline constexpr uint32_t IDC_AP_AVERAGE_WIN = 1357;
inline constexpr uint32_t IDC_AP_WIN_RATE = 1358;
// The losing side does not mirror the winning side at a fixed distance. The counts are 5 apart
// (1354 and 1359), but the winners' value 1355 plus 5 gives 1360, the worst trade, while the
// losers' value is 1363.
inline constexpr uint32_t IDC_AP_LOSERS = 1359;
inline constexpr uint32_t IDC_AP_WORST_TRADE = 1360;
inline constexpr uint32_t IDC_AP_AVERAGE_LOSS = 1361;
inline constexpr uint32_t IDC_AP_LOSS_RATE = 1362;
inline constexpr uint32_t IDC_AP_LOSERS_VALUE = 1363;
inline constexpr uint32_t IDC_AP_STARTING_FUNDS = 1364;
inline constexpr uint32_t IDC_AP_POSITIONS_HELD = 1365;
inline constexpr uint32_t IDC_AP_CURRENT_FUNDS = 1366;
inline constexpr uint32_t IDC_AP_POSITION_VALUE = 1367;
inline constexpr uint32_t IDC_AP_LONG_TRADES = 1368;
inline constexpr uint32_t IDC_AP_WINNING_LONGS = 1369;
inline constexpr uint32_t IDC_AP_AVERAGE_LONG = 1370;
// From here the short figures do mirror the long ones, each 3 higher: 1368 and 1371, 1369 and
// 1372, 1370 and 1373.
inline constexpr uint32_t IDC_AP_SHORT_TRADES = 1371;
inline constexpr uint32_t IDC_AP_WINNING_SHORTS = 1372;
inline constexpr uint32_t IDC_AP_AVERAGE_SHORT = 1373;
inline constexpr uint32_t IDC_AP_FUTURES_TRADES = 1695;
inline constexpr uint32_t IDC_AP_FUTURES_AVERAGE = 1696;

// Date pickers of the history tabs.
inline constexpr uint32_t IDC_AH_DAY = 33025;
// The ids from 33025 on exceed 32767 and would turn negative in a signed 16-bit variable, so they
// have to be kept in an unsigned or wider type.
inline constexpr uint32_t IDC_AH_MONTH = 33026;
inline constexpr uint32_t IDC_AH_YEAR = 33027;
inline constexpr uint32_t IDC_PT_DAY = 1148;
// Only the month continues the numbering of the IDC_AH_ pickers; the day is 1148 and the year
// 1173. The two sets of pickers therefore cannot share code that adds a fixed offset.
inline constexpr uint32_t IDC_PT_MONTH = 33028;
inline constexpr uint32_t IDC_PT_YEAR = 1173;
// The same id appears under two different button texts, so code has to recognise the button by id
// and not by its text.
inline constexpr uint32_t IDC_AH_QUERY = 1279;   // "口座照会" / "照会"
inline constexpr uint32_t IDC_AH_PRINT = 1240;   // "印刷": no action
