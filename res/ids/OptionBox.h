#pragma once
// Ids of the OptionBox table: the option order box's form (460), its context menu (335), its
// document string (461) and the menu's commands.
#include <cstdint>

// --- form 460 --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_OPTION_ORDER_BOX = 460;
inline constexpr uint32_t IDS_OPTION_ORDER_BOX_DOC = 461;
inline constexpr uint32_t IDC_OB_SYMBOL = 1145;            // symbol edit, made by the view
inline constexpr uint32_t IDC_OB_HIGH_LABEL = 1014;        // "高:"
inline constexpr uint32_t IDC_OB_HIGH = 1175;
inline constexpr uint32_t IDC_OB_LOW_LABEL = 1167;         // "安:"
inline constexpr uint32_t IDC_OB_LOW = 2077;
inline constexpr uint32_t IDC_OB_CLOSE_LABEL = 1169;       // "前終:"
inline constexpr uint32_t IDC_OB_CLOSE = 2079;
inline constexpr uint32_t IDC_OB_OPEN_LABEL = 1171;        // "Op:"
inline constexpr uint32_t IDC_OB_OPEN = 2081;
inline constexpr uint32_t IDC_OB_LAST_LABEL = 1166;        // "直近:"
inline constexpr uint32_t IDC_OB_LAST = 2076;
inline constexpr uint32_t IDC_OB_CHANGE_LABEL = 1168;      // "V"
inline constexpr uint32_t IDC_OB_CHANGE = 2078;
inline constexpr uint32_t IDC_OB_SIZE_LABEL = 1170;        // "Sz:"
inline constexpr uint32_t IDC_OB_SIZE = 2080;
inline constexpr uint32_t IDC_OB_EXCHANGE_LABEL = 1172;    // "Ex:"
inline constexpr uint32_t IDC_OB_EXCHANGE = 2082;
inline constexpr uint32_t IDC_OB_VOLUME_LABEL = 1174;      // "出来高:"
inline constexpr uint32_t IDC_OB_VOLUME = 2084;
inline constexpr uint32_t IDC_OB_T_LABEL = 2174;           // "T:", hidden
inline constexpr uint32_t IDC_OB_T = 2083;                 // hidden
inline constexpr uint32_t IDC_OB_QUANTITY = 1045;
inline constexpr uint32_t IDC_OB_QUANTITY_UP = 1403;       // "+"
inline constexpr uint32_t IDC_OB_QUANTITY_DOWN = 1399;     // "-"
inline constexpr uint32_t IDC_OB_PRICE = 1046;
inline constexpr uint32_t IDC_OB_PRICE_UP = 1400;          // "+"
inline constexpr uint32_t IDC_OB_PRICE_DOWN = 1401;        // "-"
inline constexpr uint32_t IDC_OB_TIF = 1059;               // "DAY", "IOC"
inline constexpr uint32_t IDC_OB_QUALIFIER = 1050;         // "ANY"
inline constexpr uint32_t IDC_OB_ORDER_TYPE = 1049;        // "LMT", "MKT"
inline constexpr uint32_t IDC_OB_OPEN_CLOSE = 1278;        // "OPEN", "CLOSE", "COVER"
inline constexpr uint32_t IDC_OB_EXCHANGE_LIST = 1051;     // "CBOE", "AMEX", "PSE", "PHIL", "ISE"
inline constexpr uint32_t IDC_OB_ACCOUNT_TYPE = 1173;      // "CASH", "MGN", hidden
inline constexpr uint32_t IDC_OB_BUY = 1053;               // "買い"
inline constexpr uint32_t IDC_OB_SELL = 1054;              // "売り"
inline constexpr uint32_t IDC_OB_CANCEL = 1326;            // "キャンセル"
inline constexpr uint32_t IDC_OB_MESSAGE = 1062;           // message line
inline constexpr uint32_t IDC_OB_BID = 1406;               // bid price
inline constexpr uint32_t IDC_OB_ASK = 1407;               // ask price
inline constexpr uint32_t IDC_OB_BID_LIST = 1821;          // "List1"
inline constexpr uint32_t IDC_OB_ASK_LIST = 1825;          // "List2"

// --- context menu 335, pop-up "オプション注文ボックス" ----------------------------------------------
inline constexpr uint32_t IDR_OPTION_BOX_CONTEXT = 335;
inline constexpr uint32_t ID_OB_FONT = 33034;              // "フォント"
inline constexpr uint32_t ID_OB_COLORS = 33230;            // "色"
inline constexpr uint32_t ID_OB_DEFAULTS = 33288;          // "デフォルト設定"
inline constexpr uint32_t ID_OB_ALWAYS_ON_TOP = 33229;     // "常に上部に"
// "名前を付けて保存..." is the framework's ID_FILE_SAVE_AS (57604).
