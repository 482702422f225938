#pragma once
// Ids of the FuturesBox table: the futures order box's form (119). Its context menu is the
// DOM window's menu 180 (res/ids/FuturesDome.h), shared by both windows.
#include <cstdint>

// --- form 119 --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_FUTURES_BOX = 119;
inline constexpr uint32_t IDC_FB_SYMBOL = 1129;            // symbol edit, made by the view
inline constexpr uint32_t IDC_FB_HIGH_LABEL = 1130;        // "高:"
inline constexpr uint32_t IDC_FB_HIGH = 1131;
inline constexpr uint32_t IDC_FB_LOW_LABEL = 1134;         // "安:"
inline constexpr uint32_t IDC_FB_LOW = 1135;
inline constexpr uint32_t IDC_FB_CLOSE_LABEL = 1137;       // "前終:"
inline constexpr uint32_t IDC_FB_CLOSE = 1139;
inline constexpr uint32_t IDC_FB_OPEN_LABEL = 1141;        // "始値:"
inline constexpr uint32_t IDC_FB_OPEN = 1142;
inline constexpr uint32_t IDC_FB_LAST_LABEL = 1132;        // "直近"
inline constexpr uint32_t IDC_FB_LAST = 1133;
inline constexpr uint32_t IDC_FB_SPACER = 1073;
inline constexpr uint32_t IDC_FB_CHANGE = 1136;
inline constexpr uint32_t IDC_FB_SIZE_LABEL = 1138;        // "Sz:"
inline constexpr uint32_t IDC_FB_SIZE = 1140;
inline constexpr uint32_t IDC_FB_VOLUME_LABEL = 1143;      // "出来高:"
inline constexpr uint32_t IDC_FB_VOLUME = 1146;
inline constexpr uint32_t IDC_FB_VWAP_LABEL = 1850;        // "vw:"
inline constexpr uint32_t IDC_FB_VWAP = 1851;
inline constexpr uint32_t IDC_FB_MAINT_LABEL = 1147;       // "メインテナンス"
inline constexpr uint32_t IDC_FB_MAINT = 1153;
inline constexpr uint32_t IDC_FB_INITIAL_LABEL = 1150;     // "イニシャル"
inline constexpr uint32_t IDC_FB_INITIAL = 1145;
inline constexpr uint32_t IDC_FB_SPREAD_LABEL = 1151;      // "スプレッド"
inline constexpr uint32_t IDC_FB_SPREAD = 1154;
inline constexpr uint32_t IDC_FB_ROUTE_LABEL = 1166;       // "ルート"
inline constexpr uint32_t IDC_FB_ROUTE = 1051;
inline constexpr uint32_t IDC_FB_QUANTITY_LABEL = 1155;    // "数量"
inline constexpr uint32_t IDC_FB_QUANTITY = 1167;
inline constexpr uint32_t IDC_FB_QUANTITY_UP = 1308;       // "+"
inline constexpr uint32_t IDC_FB_QUANTITY_DOWN = 1280;     // "-"
inline constexpr uint32_t IDC_FB_PRICE_LABEL = 1156;       // "価格" ("Price" / "StopPrice")
inline constexpr uint32_t IDC_FB_PRICE = 1168;
inline constexpr uint32_t IDC_FB_PRICE_UP = 1309;          // "+"
inline constexpr uint32_t IDC_FB_PRICE_DOWN = 1310;        // "-"
inline constexpr uint32_t IDC_FB_TYPE_LABEL = 1158;        // "オーダーの種類"
inline constexpr uint32_t IDC_FB_TYPE = 1169;              // list "LMT", "MKT"
inline constexpr uint32_t IDC_FB_TIF_LABEL = 1164;         // "期間"
inline constexpr uint32_t IDC_FB_TIF = 1170;               // drop-down "DAY"
inline constexpr uint32_t IDC_FB_STOP_LIMIT_LABEL = 1163;  // "ストップリミットプライス"
inline constexpr uint32_t IDC_FB_STOP_LIMIT = 1165;
inline constexpr uint32_t IDC_FB_PERIOD_LABEL = 1432;      // "ピリオド", hidden
inline constexpr uint32_t IDC_FB_PERIOD = 2153;            // hidden
inline constexpr uint32_t IDC_FB_STATUS = 1062;            // read-only status line
inline constexpr uint32_t IDC_FB_BUY = 1171;               // "買い"
inline constexpr uint32_t IDC_FB_SELL = 1172;              // "売り"
inline constexpr uint32_t IDC_FB_CANCEL = 1160;            // "キャンセル"
inline constexpr uint32_t IDC_FB_TRAIL_BUY = 2287;         // "トレイル買い"
inline constexpr uint32_t IDC_FB_TRAIL_SELL = 2288;        // "トレイル売り"
inline constexpr uint32_t IDC_FB_TAS_CAPTION = 1433;       // "タイム＆セール"
inline constexpr uint32_t IDC_FB_COMPLEX = 1162;           // "コンプレックス", hidden
inline constexpr uint32_t IDC_FB_AUTH_LABEL = 1435;        // "権限", hidden
inline constexpr uint32_t IDC_FB_AUTH = 1050;              // "AON", "ANY", "FOK", hidden
inline constexpr uint32_t IDC_FB_SELL_OPEN = 2161;         // "オープンで売り", hidden
inline constexpr uint32_t IDC_FB_BID_LABEL = 1406;         // "Bid", hidden
inline constexpr uint32_t IDC_FB_ASK_LABEL = 1407;         // "Ask", hidden
inline constexpr uint32_t IDC_FB_SPARE_LIST1 = 1089;       // hidden
inline constexpr uint32_t IDC_FB_SPARE_LIST2 = 1090;       // hidden
inline constexpr uint32_t IDC_FB_SPARE_LIST3 = 1281;       // hidden
