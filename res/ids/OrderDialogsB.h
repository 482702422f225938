#pragma once
// Ids of the OrderDialogsB table: the quick order entry, the order defaults sheet and the
// default settings dialog, the open orders dialog, the quick share and limit value dialogs and
// the three-font settings dialog.
#include <cstdint>

// --- quick order entry -----------------------------------------------------------------------
inline constexpr uint32_t IDD_QUICK_ORDER = 269;
inline constexpr uint32_t IDC_QO_GROUP = 1707;
inline constexpr uint32_t IDC_QO_SIDE = 1148;
inline constexpr uint32_t IDC_QO_SYMBOL = 1043;
inline constexpr uint32_t IDC_QO_PRICE = 1046;
inline constexpr uint32_t IDC_QO_QUANTITY = 1317;
inline constexpr uint32_t IDC_QO_ROUTE = 1051;
inline constexpr uint32_t IDC_QO_TYPE = 1709;
inline constexpr uint32_t IDC_QO_TIF = 1059;
inline constexpr uint32_t IDC_QO_MINUTES = 2153;
inline constexpr uint32_t IDC_QO_QUALIFIER = 1050;
inline constexpr uint32_t IDC_QO_DISPLAY = 1719;
inline constexpr uint32_t IDC_QO_MMID = 1522;

// --- order defaults: the general page of the sheet -------------------------------------------
inline constexpr uint32_t IDD_TRADE_GENERAL = 201;
inline constexpr uint32_t IDC_TG_QTY_MODE = 1486;
inline constexpr uint32_t IDC_TG_TRADE_TYPE = 1173;
inline constexpr uint32_t IDC_TG_TYPE = 1049;
inline constexpr uint32_t IDC_TG_TIF = 1059;
inline constexpr uint32_t IDC_TG_ROUTE = 1051;
inline constexpr uint32_t IDC_TG_QUALIFIER = 1050;
inline constexpr uint32_t IDC_TG_PRICE_BASE = 1330;
inline constexpr uint32_t IDC_TG_DOWN_STEP = 1155;
inline constexpr uint32_t IDC_TG_LEFT_STEP = 1331;
inline constexpr uint32_t IDC_TG_RIGHT_STEP = 1157;
inline constexpr uint32_t IDC_TG_UP_STEP = 1165;
inline constexpr uint32_t IDC_TG_PRICE_OFFSET = 1149;
inline constexpr uint32_t IDC_TG_BID_OFFSET = 1332;
inline constexpr uint32_t IDC_TG_QTY_STEP = 1334;
inline constexpr uint32_t IDC_TG_DEFAULT_QTY = 1333;
inline constexpr uint32_t IDC_TG_MINUTES = 1152;
inline constexpr uint32_t IDC_TG_SHORT_REFUSE = 1328;
inline constexpr uint32_t IDC_TG_SHORT_AT_BID = 1329;
inline constexpr uint32_t IDC_TG_LEVEL_WIDTH = 1706;

// --- default settings --------------------------------------------------------------------------
inline constexpr uint32_t IDD_DEFAULT_SETTINGS = 330;
inline constexpr uint32_t IDC_DS_QTY_GROUP = 2270;
inline constexpr uint32_t IDC_DS_USER_ENTER = 2178;
inline constexpr uint32_t IDC_DS_OPEN_POSITION = 2177;
inline constexpr uint32_t IDC_DS_CONDITION_GROUP = 1822;
inline constexpr uint32_t IDC_DS_CONDITION_LABEL = 1823;
inline constexpr uint32_t IDC_DS_TIF_LABEL = 1824;
inline constexpr uint32_t IDC_DS_CONDITION = 1049;
inline constexpr uint32_t IDC_DS_TIF = 1059;
inline constexpr uint32_t IDC_DS_QUANTITY = 1317;

// --- open orders -------------------------------------------------------------------------------
inline constexpr uint32_t IDD_OPEN_ORDERS = 317;
inline constexpr uint32_t IDC_OO_LIST = 1805;
inline constexpr uint32_t IDC_OO_CANCEL_SELECTED = 1806;
inline constexpr uint32_t IDC_OO_CANCEL_ALL = 1807;

// --- quick share ---------------------------------------------------------------------------------
inline constexpr uint32_t IDD_QUICK_SHARE = 481;
inline constexpr uint32_t IDC_QS_QUANTITY = 1153;

// --- limit value ---------------------------------------------------------------------------------
inline constexpr uint32_t IDD_LIMIT_VALUE = 326;
inline constexpr uint32_t IDC_LV_PRICE = 1046;
inline constexpr uint32_t IDC_LV_PLUS = 1819;
inline constexpr uint32_t IDC_LV_MINUS = 1781;

// --- font settings (a button and a sample field per font) ------------------------------------------
inline constexpr uint32_t IDD_FONT_SETTINGS = 316;
inline constexpr uint32_t IDC_FS_TIME_SALES_BUTTON = 1800;
inline constexpr uint32_t IDC_FS_BOOK_BUTTON = 1801;
inline constexpr uint32_t IDC_FS_LEVEL1_BUTTON = 1802;
inline constexpr uint32_t IDC_FS_TIME_SALES_SAMPLE = 1803;
inline constexpr uint32_t IDC_FS_BOOK_SAMPLE = 1804;
inline constexpr uint32_t IDC_FS_LEVEL1_SAMPLE = 1145;

// --- refusals ------------------------------------------------------------------------------------
// A typed MMID holding a character that the order message cannot carry.
inline constexpr uint32_t IDS_QO_MMID_REFUSED = 2901;
