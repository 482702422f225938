#pragma once
// Ids of the chart windows' dialogs: the overlay dialog, the study parameters dialog, and the
// error tick, Fibonacci, minute list, support line and spread chart dialogs. Control ids repeat
// between dialogs, as the templates give them; each dialog has its own names.
#include <cstdint>

inline constexpr uint32_t IDD_CHART_OVERLAY = 342;           // "指標を重ねる"
inline constexpr uint32_t IDD_CHART_INDICATOR_PARAM = 343;   // "パラメーター"
inline constexpr uint32_t IDD_CHART_ERROR_TICK = 487;        // "エラーティｯクを修正"
inline constexpr uint32_t IDD_CHART_FIBONACCI = 462;         // "フィボナッチ線"
inline constexpr uint32_t IDD_CHART_MINUTE_LIST = 260;       // "分設定"
inline constexpr uint32_t IDD_CHART_SUPPORT_LINE = 263;      // "サポート/レジスタンス線"
inline constexpr uint32_t IDD_CHART_SPREAD = 294;            // "スプレッドチャート "

// ---- overlay dialog ---------------------------------------------------------------------------
inline constexpr uint32_t IDC_COV_BOLLINGER = 1559;
inline constexpr uint32_t IDC_COV_KELTNER = 1572;
inline constexpr uint32_t IDC_COV_CANDLE_PATTERNS = 1574;
inline constexpr uint32_t IDC_COV_REVERSALS = 1575;
inline constexpr uint32_t IDC_COV_SMA = 1568;
inline constexpr uint32_t IDC_COV_EMA = 1569;
inline constexpr uint32_t IDC_COV_VWAP = 1852;
inline constexpr uint32_t IDC_COV_STYLE_BARS = 1328;
inline constexpr uint32_t IDC_COV_STYLE_CANDLES = 1329;
inline constexpr uint32_t IDC_COV_STYLE_CLOSE = 1330;
inline constexpr uint32_t IDC_COV_STYLE_PF = 1331;
inline constexpr uint32_t IDC_COV_INDICATORS = 2201;
inline constexpr uint32_t IDC_COV_CURRENT = 2202;            // "現在の指標:" list
inline constexpr uint32_t IDC_COV_ADD = 2193;                // "追加"
inline constexpr uint32_t IDC_COV_DELETE = 2194;             // "削除"
inline constexpr uint32_t IDC_COV_DELETE_ALL = 2195;         // "全て削除"
inline constexpr uint32_t IDC_COV_ROW1_LABEL = 1579;
inline constexpr uint32_t IDC_COV_ROW1_EDIT = 1153;
inline constexpr uint32_t IDC_COV_ROW1_RIGHT = 1856;
inline constexpr uint32_t IDC_COV_ROW2_LABEL = 1580;
inline constexpr uint32_t IDC_COV_ROW2_EDIT = 1155;
inline constexpr uint32_t IDC_COV_ROW2_RIGHT = 1857;
inline constexpr uint32_t IDC_COV_ROW3_LABEL = 1581;
inline constexpr uint32_t IDC_COV_ROW3_EDIT = 1156;
inline constexpr uint32_t IDC_COV_ROW3_RIGHT = 1858;

// ---- study parameters dialog ------------------------------------------------------------------
inline constexpr uint32_t IDC_CIP_ROW1_LABEL = 2218;
inline constexpr uint32_t IDC_CIP_ROW1_EDIT = 1153;
inline constexpr uint32_t IDC_CIP_ROW1_RIGHT = 2226;
inline constexpr uint32_t IDC_CIP_ROW2_LABEL = 2219;
inline constexpr uint32_t IDC_CIP_ROW2_EDIT = 1155;
inline constexpr uint32_t IDC_CIP_ROW2_RIGHT = 2227;
inline constexpr uint32_t IDC_CIP_ROW3_LABEL = 2220;
inline constexpr uint32_t IDC_CIP_ROW3_EDIT = 1156;
inline constexpr uint32_t IDC_CIP_ROW3_RIGHT = 2228;
inline constexpr uint32_t IDC_CIP_SAMPLE0 = 1573;
inline constexpr uint32_t IDC_CIP_SAMPLE1 = 1574;
inline constexpr uint32_t IDC_CIP_SAMPLE2 = 1575;
inline constexpr uint32_t IDC_CIP_CHECK0 = 1550;             // "+DI"
inline constexpr uint32_t IDC_CIP_CHECK1 = 1551;             // "-DI"
inline constexpr uint32_t IDC_CIP_CHECK2 = 1572;             // "Adx"
inline constexpr uint32_t IDC_CIP_LABEL0 = 2215;
inline constexpr uint32_t IDC_CIP_LABEL1 = 2216;
inline constexpr uint32_t IDC_CIP_LABEL2 = 2217;
inline constexpr uint32_t IDC_CIP_TYPE = 1148;
inline constexpr uint32_t IDC_CIP_GROUP = 2221;
inline constexpr uint32_t IDC_CIP_OVERBOUGHT_LABEL = 2222;   // "買われすぎレベル:"
inline constexpr uint32_t IDC_CIP_OVERSOLD_LABEL = 2223;     // "売られすぎレベル:"
inline constexpr uint32_t IDC_CIP_OVERBOUGHT = 2197;
inline constexpr uint32_t IDC_CIP_OVERSOLD = 1158;
inline constexpr uint32_t IDC_CIP_OVERBOUGHT_PCT = 2224;
inline constexpr uint32_t IDC_CIP_OVERSOLD_PCT = 2225;

// ---- error tick dialog ------------------------------------------------------------------------
inline constexpr uint32_t IDC_CET_TITLE = 2264;
inline constexpr uint32_t IDC_CET_TIME = 2265;               // "時間:"
inline constexpr uint32_t IDC_CET_HIGH = 1827;               // "高値:"
inline constexpr uint32_t IDC_CET_LOW = 1154;                // "安値:"
inline constexpr uint32_t IDC_CET_PREV = 2268;               // "<<前"
inline constexpr uint32_t IDC_CET_NEXT = 2269;               // "次>>"

// ---- Fibonacci dialog (level boxes in level order) ---------------------------------------------
inline constexpr uint32_t IDC_CFB_WIDTH = 1857;              // "幅"
inline constexpr uint32_t IDC_CFB_DEFAULTS = 2229;           // "デフォルト設定"
inline constexpr uint32_t kFibonacciLevelBoxes[18] = {1687, 1746, 1154, 1156, 1744, 1748, 1745, 2176, 1747,
                                                      1749, 1688, 1750, 1155, 1157, 1751, 1752, 1753, 1754};

// ---- minute list dialog -----------------------------------------------------------------------
inline constexpr uint32_t IDC_CML_LIST = 1691;               // "分リスト"
inline constexpr uint32_t IDC_CML_VALUE = 1692;
inline constexpr uint32_t IDC_CML_ADD = 1689;                // "追加"
inline constexpr uint32_t IDC_CML_DELETE = 1690;             // "削除"

// ---- support line dialog ----------------------------------------------------------------------
inline constexpr uint32_t IDC_CSL_PRICE = 1153;              // "価格:"
inline constexpr uint32_t IDC_CSL_COLOR = 1148;

// ---- spread chart dialog ----------------------------------------------------------------------
inline constexpr uint32_t IDC_CSP_GROUP = 1862;              // "設定"
inline constexpr uint32_t IDC_CSP_PRICE_TYPE = 1879;         // "価格種類:"
inline constexpr uint32_t IDC_CSP_TICKER_A = 1877;
inline constexpr uint32_t IDC_CSP_TICKER_B = 1878;
inline constexpr uint32_t IDC_CSP_MULT_A = 1145;
inline constexpr uint32_t IDC_CSP_MULT_B = 1146;

// ---- strings ----------------------------------------------------------------------------------
// The minute list is full: "MinSelectString" keeps 50 values in 255 characters.
inline constexpr uint32_t IDS_CHART_MINUTE_LIST_FULL = 3312;
