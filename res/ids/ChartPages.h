#pragma once
// Ids of the chart settings sheets: the "Chart Default" pages (general switches, the two chart
// fonts, the colours, and the compare chart's font and colour pages) and the pages of the
// "Parameter" sheet (chart settings, moving averages, reversal signals, candle patterns, bands).
// Control ids repeat between pages, as the templates give them; each page has its own names.
#include <cstdint>

// ---- "Chart Default" pages --------------------------------------------------------------------
inline constexpr uint32_t IDD_CHART_DEFAULT_GENERAL = 312;   // "一般"
inline constexpr uint32_t IDD_CHART_DEFAULT_FONT = 261;      // "フォント"
inline constexpr uint32_t IDD_CHART_DEFAULT_FONT2 = 310;     // "フォント" (compare chart)
inline constexpr uint32_t IDD_CHART_DEFAULT_COLOR = 262;     // "色の設定"
inline constexpr uint32_t IDD_CHART_DEFAULT_COLOR2 = 311;    // "色" (compare chart)

// General page.
inline constexpr uint32_t IDC_CDG_PRICE_TOP = 1328;          // "チャート上部に表示"
inline constexpr uint32_t IDC_CDG_PRICE_AXIS = 1329;         // "Y軸上に表示"
inline constexpr uint32_t IDC_CDG_FILL_CANDLES = 1644;       // "ローソク足に色を付ける"
inline constexpr uint32_t IDC_CDG_GRID = 1645;               // "グリッド"
inline constexpr uint32_t IDC_CDG_BORDER = 1741;             // "ふち"
inline constexpr uint32_t IDC_CDG_EXTENDED_HOURS = 1646;     // "通常取引時間外データを表示"
inline constexpr uint32_t IDC_CDG_DATA_GROUP = 1720;         // "データ"

// Font pages.
inline constexpr uint32_t IDC_CDF_MESSAGE_FACE = 1148;
inline constexpr uint32_t IDC_CDF_MESSAGE_STYLE = 2156;
inline constexpr uint32_t IDC_CDF_MESSAGE_SIZE = 1173;
inline constexpr uint32_t IDC_CDF_SCALE_FACE = 1278;
inline constexpr uint32_t IDC_CDF_SCALE_STYLE = 1279;
inline constexpr uint32_t IDC_CDF_SCALE_SIZE = 1174;

// Colour pages: buttons and their swatches.
inline constexpr uint32_t IDC_CDC_UP = 1279;                 // "アップトレンド/開く"
inline constexpr uint32_t IDC_CDC_UP_SWATCH = 1635;
inline constexpr uint32_t IDC_CDC_DOWN = 1280;               // "ダウントレンド/開く"
inline constexpr uint32_t IDC_CDC_DOWN_SWATCH = 1636;
inline constexpr uint32_t IDC_CDC_UP_WICK = 1281;            // "上昇ローソク/銅線"
inline constexpr uint32_t IDC_CDC_UP_WICK_SWATCH = 1637;
inline constexpr uint32_t IDC_CDC_DOWN_WICK = 1288;          // "下降ローソク/銅線"
inline constexpr uint32_t IDC_CDC_DOWN_WICK_SWATCH = 1646;
inline constexpr uint32_t IDC_CDC_BACK = 1286;               // "背景"
inline constexpr uint32_t IDC_CDC_BACK_SWATCH = 1642;
inline constexpr uint32_t IDC_CDC_OUTLINE = 1290;            // "ローソク足の外枠"
inline constexpr uint32_t IDC_CDC_OUTLINE_SWATCH = 1644;
inline constexpr uint32_t IDC_CDC_FRAME = 1284;              // "水平スケール"
inline constexpr uint32_t IDC_CDC_FRAME_SWATCH = 1640;
inline constexpr uint32_t IDC_CDC_SCALE = 1285;              // "垂直スケール"
inline constexpr uint32_t IDC_CDC_SCALE_SWATCH = 1641;
inline constexpr uint32_t IDC_CDC_GRID = 1282;               // "目標を表記" / "水平グリッドライン" (page 311)
inline constexpr uint32_t IDC_CDC_GRID_SWATCH = 1638;
inline constexpr uint32_t IDC_CDC_DATE_GRID = 1283;          // "垂直グリッドライン"
inline constexpr uint32_t IDC_CDC_DATE_GRID_SWATCH = 1639;
inline constexpr uint32_t IDC_CDC_DRAWING = 1287;            // "水平グリッドライン" (page 262)
inline constexpr uint32_t IDC_CDC_DRAWING_SWATCH = 1643;
inline constexpr uint32_t IDC_CDC_DEFAULTS = 1289;           // "初期使用" / "デフォルト使用"

// ---- "Parameter" pages ------------------------------------------------------------------------
inline constexpr uint32_t IDD_CHART_PARA_MAIN = 461;         // "Main"
inline constexpr uint32_t IDD_CHART_PARA_ESMA = 315;         // "SMA&&EMA"
inline constexpr uint32_t IDD_CHART_PARA_121 = 299;          // "STRS"
inline constexpr uint32_t IDD_CHART_PARA_CPD = 348;          // "CPD"
inline constexpr uint32_t IDD_CHART_PARA_BBKC = 347;         // "Others"

// Page Others.
inline constexpr uint32_t IDC_CPB_BB_PERIOD = 2212;
inline constexpr uint32_t IDC_CPB_BB_WIDTH = 2213;
inline constexpr uint32_t IDC_CPB_BB_COLOR0 = 2206;
inline constexpr uint32_t IDC_CPB_BB_COLOR1 = 2207;
inline constexpr uint32_t IDC_CPB_BB_COLOR2 = 2208;
inline constexpr uint32_t IDC_CPB_KC_PERIOD = 1154;
inline constexpr uint32_t IDC_CPB_KC_WIDTH = 2214;
inline constexpr uint32_t IDC_CPB_KC_COLOR0 = 2209;
inline constexpr uint32_t IDC_CPB_KC_COLOR1 = 2210;
inline constexpr uint32_t IDC_CPB_KC_COLOR2 = 2211;
inline constexpr uint32_t IDC_CPB_VWAP_COLOR = 2215;

// Pages CPD and STRS: check boxes and samples (the two pages share their ids).
inline constexpr uint32_t IDC_CPC_DARK_CLOUD = 1687;
inline constexpr uint32_t IDC_CPC_DOJI = 1746;
inline constexpr uint32_t IDC_CPC_ENGULFING = 1154;
inline constexpr uint32_t IDC_CPC_EVENING_STAR = 1156;
inline constexpr uint32_t IDC_CPC_HARAMI = 1744;
inline constexpr uint32_t IDC_CPC_LONG_BLACK = 1748;
inline constexpr uint32_t IDC_CPC_LONG_WHITE = 1745;
inline constexpr uint32_t IDC_CPC_MORNING_STAR = 2176;
inline constexpr uint32_t IDC_CPC_PIERCING = 1747;
inline constexpr uint32_t IDC_CPC_LONG_LEGGED_DOJI = 1749;
inline constexpr uint32_t IDC_CPC_SHOOTING_STAR = 1688;
inline constexpr uint32_t IDC_CPC_SAMPLE1 = 1573;
inline constexpr uint32_t IDC_CPC_SAMPLE2 = 1574;
inline constexpr uint32_t IDC_CPC_SAMPLE3 = 1575;
inline constexpr uint32_t IDC_CPC_SAMPLE4 = 1576;
inline constexpr uint32_t IDC_CPC_SAMPLE5 = 1577;
inline constexpr uint32_t IDC_CPC_SAMPLE6 = 1578;

// Page SMA&EMA.
inline constexpr uint32_t IDC_CPE_SMA_PRICE = 2181;
inline constexpr uint32_t IDC_CPE_EMA_PRICE = 1149;

// Page Main.
inline constexpr uint32_t IDC_CPM_LIMIT_SWITCH = 1828;       // "初期設定 高値/安値"
inline constexpr uint32_t IDC_CPM_HIGH_LIMIT = 1827;
inline constexpr uint32_t IDC_CPM_LOW_LIMIT = 1154;
inline constexpr uint32_t IDC_CPM_BOX_GROUP = 1830;
inline constexpr uint32_t IDC_CPM_BOX_LABEL = 1831;
inline constexpr uint32_t IDC_CPM_REVERSAL_LABEL = 1832;
inline constexpr uint32_t IDC_CPM_BOX_SIZE = 1783;
inline constexpr uint32_t IDC_CPM_REVERSAL = 1784;
inline constexpr uint32_t IDC_CPM_SPREAD_GROUP = 1829;
inline constexpr uint32_t IDC_CPM_BASIS_LABEL = 1833;
inline constexpr uint32_t IDC_CPM_TICKER_A_LABEL = 1834;
inline constexpr uint32_t IDC_CPM_TICKER_B_LABEL = 1835;
inline constexpr uint32_t IDC_CPM_MULT_A_LABEL = 1836;
inline constexpr uint32_t IDC_CPM_MULT_B_LABEL = 1837;
inline constexpr uint32_t IDC_CPM_BASIS = 1879;
inline constexpr uint32_t IDC_CPM_TICKER_A = 1877;
inline constexpr uint32_t IDC_CPM_TICKER_B = 1878;
inline constexpr uint32_t IDC_CPM_MULT_A = 1145;
inline constexpr uint32_t IDC_CPM_MULT_B = 1146;
inline constexpr uint32_t IDC_CPM_COMPARE_GROUP = 1853;
inline constexpr uint32_t IDC_CPM_COMPARE = 1838;            // "２つ目のシンボル"
inline constexpr uint32_t IDC_CPM_COMPARE_TICKER = 1839;
inline constexpr uint32_t IDC_CPM_COMPARE_TICKER_LABEL = 1854;
inline constexpr uint32_t IDC_CPM_COMPARE_MULT_LABEL = 1855;
inline constexpr uint32_t IDC_CPM_COMPARE_MULT = 1155;
inline constexpr uint32_t IDC_CPM_COMPARE_SAMPLE = 1856;

// Strings.
inline constexpr uint32_t IDS_CHART_BOX_NOT_POSITIVE = 3310;  // box size / reversal of 0 or below
