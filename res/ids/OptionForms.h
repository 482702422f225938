#pragma once
// Ids of the layout-only order forms (Tokyo, Hong Kong, London, mutual funds, forex): their
// forms, kinds' menus and document strings, context menus and commands, and the controls the
// windows place.
#include <cstdint>

// Forms, and the kinds' menus and document strings.
inline constexpr uint32_t IDD_FORM_TSE = 109;
inline constexpr uint32_t IDR_FORM_TSE = 110;
inline constexpr uint32_t IDD_FORM_HKE = 111;
inline constexpr uint32_t IDR_FORM_HKE = 112;
inline constexpr uint32_t IDD_FORM_FOREX = 117;
inline constexpr uint32_t IDR_FORM_FOREX = 118;
inline constexpr uint32_t IDD_FORM_MUTUAL_FUNDS = 121;
inline constexpr uint32_t IDR_FORM_MUTUAL_FUNDS = 122;
inline constexpr uint32_t IDD_FORM_LSE = 123;
inline constexpr uint32_t IDR_FORM_LSE = 124;

// Context menus.
inline constexpr uint32_t IDR_FORM_FOREX_CONTEXT = 170;          // "Forex"
inline constexpr uint32_t IDR_FORM_HKE_CONTEXT = 171;            // "HKE"
inline constexpr uint32_t IDR_FORM_LSE_CONTEXT = 172;            // "LSE"
inline constexpr uint32_t IDR_FORM_MUTUAL_FUNDS_CONTEXT = 174;   // "投資信託"
inline constexpr uint32_t IDR_FORM_TSE_CONTEXT = 183;            // "TSE"

// Commands: font ("フォント"), colour ("色...", does nothing), always on top ("常に上部に").
inline constexpr uint32_t ID_FOREX_FONT = 33028;
inline constexpr uint32_t ID_FOREX_COLOR = 33049;
inline constexpr uint32_t ID_FOREX_TOPMOST = 33167;
inline constexpr uint32_t ID_HKE_FONT = 33030;
inline constexpr uint32_t ID_HKE_COLOR = 33052;
inline constexpr uint32_t ID_HKE_TOPMOST = 33169;
inline constexpr uint32_t ID_LSE_FONT = 33032;
inline constexpr uint32_t ID_LSE_COLOR = 33053;
inline constexpr uint32_t ID_LSE_TOPMOST = 33170;
inline constexpr uint32_t ID_MUTUAL_FUNDS_FONT = 33033;
inline constexpr uint32_t ID_MUTUAL_FUNDS_COLOR = 33054;
inline constexpr uint32_t ID_TSE_FONT = 33035;
inline constexpr uint32_t ID_TSE_COLOR = 33058;
inline constexpr uint32_t ID_TSE_TOPMOST = 33179;

// The Tokyo and Hong Kong forms (the same ids on both).
inline constexpr uint32_t IDC_XF_SYMBOL = 1043;
inline constexpr uint32_t IDC_XF_QUANTITY = 1045;
inline constexpr uint32_t IDC_XF_PRICE = 1046;
inline constexpr uint32_t IDC_XF_SPIN = 1048;
inline constexpr uint32_t IDC_XF_ORDER_TYPE = 1049;    // "MKT", "LMT"
inline constexpr uint32_t IDC_XF_QUALIFIER = 1050;     // "AON", "ANY"
inline constexpr uint32_t IDC_XF_ROUTE = 1051;         // "ISLD", "SNET", "SOES"
inline constexpr uint32_t IDC_XF_EXTRA = 1052;
inline constexpr uint32_t IDC_XF_BUY = 1053;           // "買い"
inline constexpr uint32_t IDC_XF_TIF = 1059;
inline constexpr uint32_t IDC_XF_ACCOUNT_TYPE = 1061;  // "CASH", "MGN"
inline constexpr uint32_t IDC_XF_MESSAGE1 = 1062;
inline constexpr uint32_t IDC_XF_MESSAGE2 = 1063;
inline constexpr uint32_t IDC_XF_LEFT_CAPTION = 1217;
inline constexpr uint32_t IDC_XF_RIGHT_CAPTION = 1218;
inline constexpr uint32_t IDC_XF_LEFT_LIST = 107;
inline constexpr uint32_t IDC_XF_RIGHT_LIST = 108;

// The created forms' controls the windows address after creation.
inline constexpr uint32_t IDC_FOREX_SYMBOL = 1092;
inline constexpr uint32_t IDC_FOREX_ORDER_TYPE = 1121;
inline constexpr uint32_t IDC_FOREX_DURATION = 1122;
inline constexpr uint32_t IDC_FOREX_BID_LIST = 33019;
inline constexpr uint32_t IDC_FOREX_ASK_LIST = 33020;
inline constexpr uint32_t IDC_LSE_SYMBOL = 1188;
inline constexpr uint32_t IDC_LSE_SPIN = 1150;
inline constexpr uint32_t IDC_LSE_LEFT_LOG = 1221;
inline constexpr uint32_t IDC_LSE_RIGHT_LOG = 1145;
inline constexpr uint32_t IDC_MUTUAL_FUNDS_SYMBOL = 1153;
inline constexpr uint32_t IDC_MUTUAL_FUNDS_LOG = 1186;
// The hidden control of the created forms' templates.
inline constexpr uint32_t IDC_FORM_PLACEHOLDER = 1000;

// The option order box's order entry: its refusals (the other texts are the stock box's).
inline constexpr uint32_t IDS_OB_NO_COVER_BY_BUY = 436;      // "買いによってカバーされるポジションはありません"
inline constexpr uint32_t IDS_OB_UNDERLYING_LAST_ZERO = 457; // "Undelying Symbol Last Price is 0, ..."
inline constexpr uint32_t IDS_OB_SOURCE_ERROR = 460;         // "SOURCE エラー."
inline constexpr uint32_t IDS_OB_THROTTLED = 462;            // "15秒内に1オプショントレードしか送信することができません"
