#pragma once
// Ids of the option chart dialog and of the volatility calculator it opens. Control ids repeat
// between the two templates (1328, 1329), as the templates give them; each has its own names.
#include <cstdint>

inline constexpr uint32_t IDD_OPTION_CHART = 257;       // "オプションチャート "
inline constexpr uint32_t IDD_VOLATILITY_CALC = 258;    // "変動率計算表"

// ---- option chart: calculator -----------------------------------------------------------------
inline constexpr uint32_t IDC_OCH_PRICE = 1605;          // S, "指標価格:"
inline constexpr uint32_t IDC_OCH_STRIKE = 1154;         // K, "権利行使価格:"
inline constexpr uint32_t IDC_OCH_VOLATILITY = 1155;     // percent
inline constexpr uint32_t IDC_OCH_RATE = 1157;           // percent
inline constexpr uint32_t IDC_OCH_DIVIDEND_TEXT = 1158;  // yield (index) or date (stock)
inline constexpr uint32_t IDC_OCH_DIVIDEND_LABEL = 1622;
inline constexpr uint32_t IDC_OCH_DIVIDEND_PERCENT = 1621;
inline constexpr uint32_t IDC_OCH_DIVIDEND_AMOUNT = 1171;
inline constexpr uint32_t IDC_OCH_DIVIDEND_AMOUNT_LABEL = 1620;
inline constexpr uint32_t IDC_OCH_EXPIRY_MONTH = 1148;
inline constexpr uint32_t IDC_OCH_DAYS = 1159;
inline constexpr uint32_t IDC_OCH_DAYS_FROM_MONTH = 1328;   // "満期日"
inline constexpr uint32_t IDC_OCH_DAYS_TYPED = 1329;        // "満期日まで何日"
inline constexpr uint32_t IDC_OCH_CALCULATE = 1279;         // "計算"
inline constexpr uint32_t IDC_OCH_EUROPEAN = 1606;
inline constexpr uint32_t IDC_OCH_AMERICAN = 1607;
inline constexpr uint32_t IDC_OCH_INDEX_OPTION = 1589;
inline constexpr uint32_t IDC_OCH_STOCK_OPTION = 1590;
inline constexpr uint32_t IDC_OCH_PUT = 1613;
inline constexpr uint32_t IDC_OCH_CALL = 1614;
inline constexpr uint32_t IDC_OCH_IMPLIED_VOL = 1281;       // "ボラティリティ"
inline constexpr uint32_t IDC_OCH_VALUE = 1156;             // "理論価格:"
inline constexpr uint32_t IDC_OCH_DELTA = 1160;
inline constexpr uint32_t IDC_OCH_GAMMA = 1161;
inline constexpr uint32_t IDC_OCH_THETA = 1162;
inline constexpr uint32_t IDC_OCH_VEGA = 1163;
inline constexpr uint32_t IDC_OCH_RHO = 1164;

// ---- option chart: plotter --------------------------------------------------------------------
inline constexpr uint32_t IDC_OCH_PLOT_PRICE = 1165;        // "資産価格:"
inline constexpr uint32_t IDC_OCH_PLOT_VOLATILITY = 1166;   // decimal
inline constexpr uint32_t IDC_OCH_PLOT_RATE = 1167;         // decimal
inline constexpr uint32_t IDC_OCH_PLOT_MATURITY = 1168;     // years
inline constexpr uint32_t IDC_OCH_PLOT_STRIKE = 1169;
inline constexpr uint32_t IDC_OCH_PLOT_YIELD = 1170;        // decimal
inline constexpr uint32_t IDC_OCH_PLOT_CALL = 1591;
inline constexpr uint32_t IDC_OCH_PLOT_PUT = 1592;
inline constexpr uint32_t IDC_OCH_PLOT = 1280;              // "Plot"
inline constexpr uint32_t IDC_OCH_X_FIRST = 1593;           // 1593..1598: x axis
inline constexpr uint32_t IDC_OCH_X_LAST = 1598;
inline constexpr uint32_t IDC_OCH_Y_FIRST = 1599;           // 1599..1604: y axis
inline constexpr uint32_t IDC_OCH_Y_LAST = 1604;
inline constexpr uint32_t IDC_OCH_GROUP_LEFT = 1684;        // the paint area lies between them
inline constexpr uint32_t IDC_OCH_GROUP_TOP = 1685;
inline constexpr uint32_t IDC_OCH_GROUP_BOTTOM = 1686;

// ---- volatility calculator --------------------------------------------------------------------
inline constexpr uint32_t IDC_OVC_PUT = 1328;               // "プット"
inline constexpr uint32_t IDC_OVC_CALL = 1329;              // "コール"
inline constexpr uint32_t IDC_OVC_PRICE = 1153;             // "理論価格:"
