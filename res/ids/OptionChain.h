/*
 * Binds names to the numbers that the option-chain window shares with its resources, so that code
 * and templates agree on each control, command and message. Control ids need to be unique only
 * within their own window: 1279 here is a count button, but in the link dialog it is the add-all
 * button. String ids have no such scope, since the module's string table is one number space.
 */
#pragma once
// Ids of the OptionChain table: the option-chain window's form (115), its context menu (144),
// the menu's commands and the order line's refusals.
#include <cstdint>

// --- form 115 --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_OPTION_CHAIN = 115;
// The view passes this id when it creates the entry, so no control in form 115 may use 1145 as
// well.
inline constexpr uint32_t IDC_CHN_SYMBOL = 1145;            // symbol entry, made by the view
inline constexpr uint32_t IDC_CHN_HIGH_LABEL = 1014;        // "高:"
inline constexpr uint32_t IDC_CHN_HIGH = 1175;
// From here on a value's id is usually its label's plus 910, as in 1167 + 910 = 2077, but the high
// pair (1014, 1175) and the T pair (2174, 2083) break the pattern, so look ids up by name.
inline constexpr uint32_t IDC_CHN_LOW_LABEL = 1167;         // "安:"
inline constexpr uint32_t IDC_CHN_LOW = 2077;
inline constexpr uint32_t IDC_CHN_CLOSE_LABEL = 1169;       // "前終:"
inline constexpr uint32_t IDC_CHN_CLOSE = 2079;
inline constexpr uint32_t IDC_CHN_OPEN_LABEL = 1171;        // "始値:"
inline constexpr uint32_t IDC_CHN_OPEN = 2081;
inline constexpr uint32_t IDC_CHN_T_LABEL = 2174;           // "T:", hidden
inline constexpr uint32_t IDC_CHN_T = 2083;
inline constexpr uint32_t IDC_CHN_LAST_LABEL = 1166;        // "直近:"
inline constexpr uint32_t IDC_CHN_LAST = 2076;
inline constexpr uint32_t IDC_CHN_CHANGE_LABEL = 1168;      // "V"
inline constexpr uint32_t IDC_CHN_CHANGE = 2078;
inline constexpr uint32_t IDC_CHN_SIZES_LABEL = 1170;       // "Sz:"
inline constexpr uint32_t IDC_CHN_SIZES = 2080;
inline constexpr uint32_t IDC_CHN_EXCHANGE_LABEL = 1172;    // "Ex:"
inline constexpr uint32_t IDC_CHN_EXCHANGE = 2082;
inline constexpr uint32_t IDC_CHN_VOLUME_LABEL = 1174;      // "出来高:"
inline constexpr uint32_t IDC_CHN_VOLUME = 2084;
inline constexpr uint32_t IDC_CHN_BID = 1406;
inline constexpr uint32_t IDC_CHN_ASK = 1407;
inline constexpr uint32_t IDC_CHN_STATUS = 1062;
inline constexpr uint32_t IDC_CHN_QUANTITY = 1045;
// The step buttons' ids interleave: 1399 lowers the quantity, while 1400 and 1401 move the price.
// A range test from 1399 to 1403 would mix the two fields.
inline constexpr uint32_t IDC_CHN_QUANTITY_UP = 1403;
inline constexpr uint32_t IDC_CHN_QUANTITY_DOWN = 1399;
inline constexpr uint32_t IDC_CHN_PRICE = 1046;
inline constexpr uint32_t IDC_CHN_PRICE_UP = 1400;
inline constexpr uint32_t IDC_CHN_PRICE_DOWN = 1401;
inline constexpr uint32_t IDC_CHN_TIF = 1059;
inline constexpr uint32_t IDC_CHN_QUALIFIER = 1050;
inline constexpr uint32_t IDC_CHN_ORDER_TYPE = 1049;
inline constexpr uint32_t IDC_CHN_OPEN_CLOSE = 1278;
inline constexpr uint32_t IDC_CHN_EXCHANGE_COMBO = 1051;
inline constexpr uint32_t IDC_CHN_ACCOUNT_TYPE = 1173;      // hidden
inline constexpr uint32_t IDC_CHN_HIDDEN_EDIT = 1058;       // hidden
inline constexpr uint32_t IDC_CHN_SHOW_PUTS = 1154;         // "プット"
inline constexpr uint32_t IDC_CHN_SHOW_CALLS = 1156;        // "コール"
inline constexpr uint32_t IDC_CHN_MONTH = 2156;
inline constexpr uint32_t IDC_CHN_COUNT = 1159;
inline constexpr uint32_t IDC_CHN_COUNT_UP = 1279;
inline constexpr uint32_t IDC_CHN_COUNT_DOWN = 1280;
// Buy and sell differ from the option order box's 1053 and 1054, although cancel and the order
// fields above carry the same numbers in both windows.
inline constexpr uint32_t IDC_CHN_BUY = 1086;               // "買い"
inline constexpr uint32_t IDC_CHN_SELL = 1087;              // "売り"
inline constexpr uint32_t IDC_CHN_CANCEL = 1326;            // "キャンセル"
inline constexpr uint32_t IDC_CHN_CALLS = 1008;
inline constexpr uint32_t IDC_CHN_PUTS = 1063;

// --- context menu 144 "オプション" -------------------------------------------------------------
inline constexpr uint32_t IDR_OPTION_CHAIN_CONTEXT = 144;
// Same number as the option order box's font command; the always-on-top command differs (33171
// here, 33229 there).
inline constexpr uint32_t ID_CHN_FONT = 33034;              // "フォント"
inline constexpr uint32_t ID_CHN_ALWAYS_ON_TOP = 33171;     // "常に上部に"
inline constexpr uint32_t ID_CHN_DEFAULT_SETTINGS = 33289;  // the default-settings dialog

// --- strings ------------------------------------------------------------------------------------
inline constexpr uint32_t IDS_CHN_SELECT_ITEM = 435;        // "トレードしたいアイテムをクリックして選択してください."
// The option order box names string 436 too, so rewording it changes both windows. The same holds
// for 462 below.
inline constexpr uint32_t IDS_CHN_NO_COVER_BY_BUY = 436;    // "買いによってカバーされるポジションはありません"
inline constexpr uint32_t IDS_CHN_THROTTLED = 462;          // "15秒内に1オプショントレードしか送信することができません"
