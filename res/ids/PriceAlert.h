#pragma once
// Ids of the PriceAlert table: the specific alert dialog.
#include <cstdint>

// --- the specific alert dialog (form 173) -----------------------------------------------------
inline constexpr uint32_t IDD_SPECIFIC_ALERT = 173;
inline constexpr uint32_t IDC_SA_SYMBOL = 1043;
inline constexpr uint32_t IDC_SA_SOUND = 33048;
inline constexpr uint32_t IDC_SA_MESSAGE = 33049;
inline constexpr uint32_t IDC_SA_AUTO_ORDER = 33050;       // hidden
inline constexpr uint32_t IDC_SA_PRICE_KIND = 1148;        // "LAST TRADE" .. "TRADE P&L"
inline constexpr uint32_t IDC_SA_CONDITION = 1546;         // "Increases by" .. "Loses"
inline constexpr uint32_t IDC_SA_VALUE = 1144;
inline constexpr uint32_t IDC_SA_UNIT_DOLLAR = 33037;      // "$"
inline constexpr uint32_t IDC_SA_UNIT_PERCENT = 33038;     // "%"
inline constexpr uint32_t IDC_SA_ACCEPT = 1279;            // "OK": the only way to end with OK
// The attached order's controls (hidden by the dialog).
inline constexpr uint32_t IDC_SA_QUANTITY = 1317;
inline constexpr uint32_t IDC_SA_ROUTE = 1051;
inline constexpr uint32_t IDC_SA_ORDER_TYPE = 1547;
inline constexpr uint32_t IDC_SA_TIF = 1173;
inline constexpr uint32_t IDC_SA_QUALIFIER = 1050;
inline constexpr uint32_t IDC_SA_BUY = 1328;               // "買い"
inline constexpr uint32_t IDC_SA_SELL = 1329;              // "売り"
inline constexpr uint32_t IDC_SA_ORDER_BOX = 1548;
inline constexpr uint32_t IDC_SA_SEND_ORDER = 1549;
// The attached order's group box and labels, so the dialog can hide them with the controls.
inline constexpr uint32_t IDC_SA_ORDER_GROUP = 3301;
inline constexpr uint32_t IDC_SA_QUANTITY_LABEL = 3302;
inline constexpr uint32_t IDC_SA_ROUTE_LABEL = 3303;
inline constexpr uint32_t IDC_SA_ORDER_TYPE_LABEL = 3304;
inline constexpr uint32_t IDC_SA_TIF_LABEL = 3305;
inline constexpr uint32_t IDC_SA_QUALIFIER_LABEL = 3306;

// --- strings ---------------------------------------------------------------------------------
inline constexpr uint32_t IDS_SA_NO_POSITION = 307;        // "このシンボルのポジションがありません" + symbol
inline constexpr uint32_t IDS_SA_EVEN_POSITION = 308;      // "ロングポジション数とショートポジション数は同じです" + symbol
inline constexpr uint32_t IDS_SA_ENTER_SYMBOL = 309;       // "シンボルを入力してください"
inline constexpr uint32_t IDS_SA_AUTO_ORDER_WARNING = 434; // Yes/No before the attached order is switched on
inline constexpr uint32_t IDS_SA_NO_QUOTE = 61971;         // the watched price of the symbol has not come yet
inline constexpr uint32_t IDS_SA_BAD_TRIGGER = 61972;      // the trigger price would be 0 or below
inline constexpr uint32_t IDS_SA_SYMBOL_CHARACTER = 61973; // a separator or control byte in the symbol
inline constexpr uint32_t IDS_SA_ALERT_GONE = 61974;       // the edited alert fired or left meanwhile
