/*
 * Numbers the parts of the stock box: its form and two menus, the controls on the form, and the
 * commands it can be sent. Control notifications and menu commands both arrive as WM_COMMAND, so
 * the two groups must stay apart; here controls lie between 998 and 2242 and commands start at
 * 33008. The hotkey commands of the StockHotkeys table go to the same box and have to avoid both
 * ranges as well.
 */
#pragma once
// Ids of the StockBox table: the stock box's form, its window-kind menu and context menu, its
// controls and commands.
#include <cstdint>

inline constexpr uint32_t IDD_STOCKBOX = 102;
inline constexpr uint32_t IDR_STOCKBOX_MENU = 103;
inline constexpr uint32_t IDR_STOCKBOX_CONTEXT = 138;

// --- controls ---------------------------------------------------------------------------------
inline constexpr uint32_t IDC_SB_SYMBOL = 1043;
// A label's id does not lead to its value's id: high is 1044 and 1068, low is 1070 and 1071, open
// is 1078 and 1080. Code that shows or hides both must name both.
inline constexpr uint32_t IDC_SB_HIGH_LABEL = 1044;
inline constexpr uint32_t IDC_SB_HIGH = 1068;
inline constexpr uint32_t IDC_SB_LOW_LABEL = 1070;
inline constexpr uint32_t IDC_SB_LOW = 1071;
inline constexpr uint32_t IDC_SB_PREVCLOSE_LABEL = 1074;
inline constexpr uint32_t IDC_SB_PREVCLOSE = 1076;
inline constexpr uint32_t IDC_SB_OPEN_LABEL = 1078;
inline constexpr uint32_t IDC_SB_OPEN = 1080;
inline constexpr uint32_t IDC_SB_LAST_LABEL = 1067;
inline constexpr uint32_t IDC_SB_LAST = 1069;
inline constexpr uint32_t IDC_SB_ZERO = 1073;
inline constexpr uint32_t IDC_SB_NETCHANGE = 1072;
inline constexpr uint32_t IDC_SB_SIZES_LABEL = 1075;
inline constexpr uint32_t IDC_SB_SIZES = 1077;
inline constexpr uint32_t IDC_SB_EXCHANGE_LABEL = 1079;
inline constexpr uint32_t IDC_SB_EXCHANGE = 1047;
inline constexpr uint32_t IDC_SB_VOLUME_LABEL = 1083;
inline constexpr uint32_t IDC_SB_VOLUME = 1064;
inline constexpr uint32_t IDC_SB_VW_LABEL = 1082;
inline constexpr uint32_t IDC_SB_VW = 1084;
inline constexpr uint32_t IDC_SB_QUANTITY = 1045;
inline constexpr uint32_t IDC_SB_QTY_UP = 1308;
// The up and down ids do not pair by number: 1308 and 1309 are the up controls of quantity and
// price, while quantity's down is 1280.
inline constexpr uint32_t IDC_SB_QTY_DOWN = 1280;
inline constexpr uint32_t IDC_SB_PRICE = 1046;
inline constexpr uint32_t IDC_SB_PRICE_UP = 1309;
inline constexpr uint32_t IDC_SB_PRICE_DOWN = 1310;
inline constexpr uint32_t IDC_SB_ORDER_TYPE = 1049;
inline constexpr uint32_t IDC_SB_QUALIFIER = 1050;
inline constexpr uint32_t IDC_SB_ROUTE = 1051;
inline constexpr uint32_t IDC_SB_DISPLAY = 1719;
inline constexpr uint32_t IDC_SB_MMID = 1052;
inline constexpr uint32_t IDC_SB_BUY = 1053;
inline constexpr uint32_t IDC_SB_SELL = 1054;
inline constexpr uint32_t IDC_SB_SHORT = 1055;
inline constexpr uint32_t IDC_SB_STOP = 1056;
inline constexpr uint32_t IDC_SB_CANCEL = 1057;
// This lies outside the run 1053 to 1057 of the other action controls, so a range test over those
// would miss it and would take in cancel.
inline constexpr uint32_t IDC_SB_RESERVE = 1160;
inline constexpr uint32_t IDC_SB_TIF = 1059;
inline constexpr uint32_t IDC_SB_TIF_PERIOD = 1060;
inline constexpr uint32_t IDC_SB_ACCOUNT = 1061;
inline constexpr uint32_t IDC_SB_STATUS = 1062;
inline constexpr uint32_t IDC_SB_VWAP_LINE = 1312;
// Ten consecutive ids are taken, so number n is 1721 + n - 1 and the tenth is 1730. Do not give
// 1722 to 1730 to other controls.
inline constexpr uint32_t IDC_SB_LEVEL_TOTAL1 = 1721;   // .. 1730
inline constexpr uint32_t IDC_SB_BID_CAPTION = 1217;
inline constexpr uint32_t IDC_SB_ASK_CAPTION = 1218;
inline constexpr uint32_t IDC_SB_TS_CAPTION = 1433;
inline constexpr uint32_t IDC_SB_BID_LIST = 1423;
inline constexpr uint32_t IDC_SB_ASK_LIST = 1424;
inline constexpr uint32_t IDC_SB_TIME_SALES = 2242;
inline constexpr uint32_t IDC_SB_SPLITTER1 = 998;
inline constexpr uint32_t IDC_SB_SPLITTER2 = 999;

// --- commands ---------------------------------------------------------------------------------
inline constexpr uint32_t ID_SB_FONTS = 33018;
inline constexpr uint32_t ID_SB_FONTS2 = 33019;
inline constexpr uint32_t ID_SB_FONTS3 = 33150;
inline constexpr uint32_t ID_SB_COLORS = 33056;
inline constexpr uint32_t ID_SB_HIDE_CLOSED_MM = 33088;
inline constexpr uint32_t ID_SB_HIDE_MARKET_DATA = 33091;
inline constexpr uint32_t ID_SB_HIDE_ORDER_ENTRY = 33092;
inline constexpr uint32_t ID_SB_HIDE_VWAP = 33093;
inline constexpr uint32_t ID_SB_NOTHING = 33094;
// The hide commands are not a clean range: 33094 between them is ID_SB_NOTHING, and 33097 just
// after is the main frame's ID_MF_CONFIRM_ORDERS.
inline constexpr uint32_t ID_SB_HIDE_LEVEL2 = 33096;
inline constexpr uint32_t ID_SB_CLOSE_ALL = 33008;
inline constexpr uint32_t ID_SB_COLOR_BAND = 33165;
inline constexpr uint32_t ID_SB_ALWAYS_ON_TOP = 33166;
inline constexpr uint32_t ID_SB_LEVEL2_SOURCES = 33204;
inline constexpr uint32_t ID_SB_MMID_FILTER = 33206;
inline constexpr uint32_t ID_SB_TS_BACKCOLOR = 33062;
inline constexpr uint32_t ID_SB_TS_SETTINGS = 33106;
inline constexpr uint32_t ID_SB_TS_COLUMNS = 33107;
inline constexpr uint32_t ID_SB_TS_HIDE = 33285;
inline constexpr uint32_t ID_SB_ORDER_DEFAULTS = 33067;
// The main frame's ID_MF_ACCOUNT_SWITCH has the same number, so changing only one of them
// separates the two commands.
inline constexpr uint32_t ID_SB_ACCOUNT_SWITCH = 33068;
