#pragma once
// Ids of the EuroBox table: the Euronext box's form (474) and the Xetra box's form (113), their
// context menus (359, 176), frame menus (475, 114) and commands. The two forms share the
// control ids.
#include <cstdint>

// --- forms -------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_EURONEXT = 474;
inline constexpr uint32_t IDD_XETRA = 113;

inline constexpr uint32_t IDC_EB_SYMBOL = 1043;          // symbol edit (made by the box)
inline constexpr uint32_t IDC_EB_HIGH_LABEL = 1044;      // "高:"
inline constexpr uint32_t IDC_EB_HIGH = 1068;
inline constexpr uint32_t IDC_EB_LOW_LABEL = 1070;       // "安:"
inline constexpr uint32_t IDC_EB_LOW = 1071;
inline constexpr uint32_t IDC_EB_CLOSE_LABEL = 1074;     // "前終:"
inline constexpr uint32_t IDC_EB_CLOSE = 1076;
inline constexpr uint32_t IDC_EB_OPEN_LABEL = 1078;      // "Op:" ("始値:" on Xetra)
inline constexpr uint32_t IDC_EB_OPEN = 1080;
inline constexpr uint32_t IDC_EB_LAST_LABEL = 1067;      // "直近"
inline constexpr uint32_t IDC_EB_LAST = 1069;
inline constexpr uint32_t IDC_EB_CHANGE = 1072;
inline constexpr uint32_t IDC_EB_CHANGE_PERCENT = 1073;
inline constexpr uint32_t IDC_EB_SIZE_LABEL = 1075;      // "Sz:"
inline constexpr uint32_t IDC_EB_SIZE = 1077;
inline constexpr uint32_t IDC_EB_EXCHANGE_LABEL = 1079;  // "Ex:" ("Q:" on Xetra)
inline constexpr uint32_t IDC_EB_EXCHANGE = 1047;
inline constexpr uint32_t IDC_EB_VOLUME_LABEL = 1083;    // "V:" ("出来高:" on Xetra)
inline constexpr uint32_t IDC_EB_VOLUME = 1064;
inline constexpr uint32_t IDC_EB_VWAP_LABEL = 1850;      // "vw:"
inline constexpr uint32_t IDC_EB_VWAP = 2231;
inline constexpr uint32_t IDC_EB_SHARES = 1045;
inline constexpr uint32_t IDC_EB_SHARES_UP = 1308;
inline constexpr uint32_t IDC_EB_SHARES_DOWN = 1280;
inline constexpr uint32_t IDC_EB_PRICE = 1046;
inline constexpr uint32_t IDC_EB_PRICE_UP = 1309;
inline constexpr uint32_t IDC_EB_PRICE_DOWN = 1310;
inline constexpr uint32_t IDC_EB_TYPE = 1049;
inline constexpr uint32_t IDC_EB_QUALIFIER = 1050;
inline constexpr uint32_t IDC_EB_ROUTE = 1051;
inline constexpr uint32_t IDC_EB_DISPLAY = 1052;
inline constexpr uint32_t IDC_EB_BUY = 1053;             // "買い"
inline constexpr uint32_t IDC_EB_SELL = 1054;            // "売り"
inline constexpr uint32_t IDC_EB_SHORT = 1055;           // "ショート"
inline constexpr uint32_t IDC_EB_STOP = 1056;            // "ストップ"
inline constexpr uint32_t IDC_EB_CANCEL = 1057;          // "取消"
inline constexpr uint32_t IDC_EB_RESERVE = 1160;         // "予約"
inline constexpr uint32_t IDC_EB_TIF = 1059;
inline constexpr uint32_t IDC_EB_MINUTES = 1060;
inline constexpr uint32_t IDC_EB_UNUSED_COMBO = 1061;
inline constexpr uint32_t IDC_EB_MESSAGE = 1062;
inline constexpr uint32_t IDC_EB_BEST_BID = 1217;
inline constexpr uint32_t IDC_EB_BEST_ASK = 1218;
inline constexpr uint32_t IDC_EB_BID_BOOK = 1423;
inline constexpr uint32_t IDC_EB_ASK_BOOK = 1424;
inline constexpr uint32_t IDC_EB_COUNTRY = 2230;         // Euronext only

// --- menus and commands ------------------------------------------------------------------------
inline constexpr uint32_t IDR_EURONEXT_CONTEXT = 359;    // popup "Euronext"
inline constexpr uint32_t IDR_XETRA_CONTEXT = 176;       // popup "Xetra"
inline constexpr uint32_t IDR_EURONEXT_FRAME = 475;      // frame menu and document string
inline constexpr uint32_t IDR_XETRA_FRAME = 114;

inline constexpr uint32_t ID_EN_FONT = 33278;            // "フォント"
inline constexpr uint32_t ID_EN_COLOURS = 33279;         // "色..."
inline constexpr uint32_t ID_EN_ALWAYS_ON_TOP = 33280;   // "常に上部に"
inline constexpr uint32_t ID_EN_DEFAULTS = 33291;        // "デフォルト設定"
inline constexpr uint32_t ID_XE_FONT = 33036;
inline constexpr uint32_t ID_XE_COLOURS = 33059;
inline constexpr uint32_t ID_XE_ALWAYS_ON_TOP = 33172;
inline constexpr uint32_t ID_XE_DEFAULTS = 33292;
inline constexpr uint32_t ID_XE_CLOSE_ALL_WINDOWS = 33008;  // "全ての窓を閉じる"
