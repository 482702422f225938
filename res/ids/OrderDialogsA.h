/*
 * Gives code the numbers of four order dialogs and of the strings shown when an entry is refused.
 * The dialogs reuse control numbers, sometimes for the same field (1043 is the symbol in three of
 * them) and sometimes for another, so a control id means something only together with its dialog.
 * The refusal strings belong to no single dialog's scope and must stay unique in the module's
 * string table.
 */
#pragma once
// Ids of the OrderDialogsA table: the order change, stop, reserve and trailing order dialogs,
// and the refusals they show.
#include <cstdint>

// --- order change (cancel/replace) -----------------------------------------------------------
inline constexpr uint32_t IDD_ORDER_CHANGE = 238;
inline constexpr uint32_t IDC_OC_SIDE = 1529;
inline constexpr uint32_t IDC_OC_SYMBOL = 1043;
inline constexpr uint32_t IDC_OC_ROUTE = 1530;
// 1152 is the order id here but the trail amount in the stop dialog, so a helper used by both must
// be told which control it reads.
inline constexpr uint32_t IDC_OC_ORDER_ID = 1152;
inline constexpr uint32_t IDC_OC_QUANTITY = 1045;
inline constexpr uint32_t IDC_OC_QTY_UP = 1539;
inline constexpr uint32_t IDC_OC_QTY_DOWN = 1540;
inline constexpr uint32_t IDC_OC_PRICE = 1046;
inline constexpr uint32_t IDC_OC_PRICE_UP = 1309;
inline constexpr uint32_t IDC_OC_PRICE_DOWN = 1310;
inline constexpr uint32_t IDC_OC_TYPE = 1533;
inline constexpr uint32_t IDC_OC_STOP_GROUP = 2243;
// Since this field has two meanings, code must know which one applies to the order before it reads
// the number as a price or as a quantity.
inline constexpr uint32_t IDC_OC_STOP = 1318;      // stop price, or the displayed quantity
inline constexpr uint32_t IDC_OC_STOP_UP = 1311;
inline constexpr uint32_t IDC_OC_STOP_DOWN = 1312;
inline constexpr uint32_t IDC_OC_QUALIFIER = 1534;
inline constexpr uint32_t IDC_OC_TIF = 1059;
inline constexpr uint32_t IDC_OC_TIF_MINUTES = 1541;
inline constexpr uint32_t IDC_OC_FILLED = 1157;
inline constexpr uint32_t IDC_OC_UNFILLED = 1535;

// --- stop, stop-limit, stop-PNP and trailing order -------------------------------------------
inline constexpr uint32_t IDD_STOP_ORDER = 196;
inline constexpr uint32_t IDC_SO_SIDE = 1148;
inline constexpr uint32_t IDC_SO_ROUTE = 1051;
inline constexpr uint32_t IDC_SO_QUANTITY = 1317;
inline constexpr uint32_t IDC_SO_SYMBOL = 1043;
inline constexpr uint32_t IDC_SO_TYPE = 1049;
inline constexpr uint32_t IDC_SO_STOP = 1318;
inline constexpr uint32_t IDC_SO_LIMIT = 1149;
// The trailing dialog uses 1795 for its trail field, although dollar, percent, custom start and
// custom price have the same ids in both dialogs.
inline constexpr uint32_t IDC_SO_TRAIL = 1152;
inline constexpr uint32_t IDC_SO_DOLLAR = 1319;
inline constexpr uint32_t IDC_SO_PERCENT = 1320;
inline constexpr uint32_t IDC_SO_START_LABEL = 2251;
inline constexpr uint32_t IDC_SO_START_BID = 1328;
inline constexpr uint32_t IDC_SO_START_ASK = 1329;
inline constexpr uint32_t IDC_SO_START_CUSTOM = 1699;
inline constexpr uint32_t IDC_SO_CUSTOM_PRICE = 1700;
inline constexpr uint32_t IDC_SO_TARGET_GROUP = 2244;
// Labels run price, type, limit, but the fields run type, price, limit. Adding 3 to a label's id
// therefore fails: 2245 + 3 = 2248 is the type, not the price.
inline constexpr uint32_t IDC_SO_TARGET_PRICE_LABEL = 2245;
inline constexpr uint32_t IDC_SO_TARGET_TYPE_LABEL = 2246;
inline constexpr uint32_t IDC_SO_TARGET_LIMIT_LABEL = 2247;
inline constexpr uint32_t IDC_SO_TARGET_TYPE = 2248;
inline constexpr uint32_t IDC_SO_TARGET_PRICE = 2249;
inline constexpr uint32_t IDC_SO_TARGET_LIMIT = 2250;

// --- reserve order ---------------------------------------------------------------------------
inline constexpr uint32_t IDD_RESERVE_ORDER = 198;
inline constexpr uint32_t IDC_RO_SIDE = 1148;
inline constexpr uint32_t IDC_RO_RESERVE_QTY = 1322;
inline constexpr uint32_t IDC_RO_DISPLAY_QTY = 1323;
inline constexpr uint32_t IDC_RO_SYMBOL = 1043;
inline constexpr uint32_t IDC_RO_PRICE = 1046;
inline constexpr uint32_t IDC_RO_ROUTE = 1051;
inline constexpr uint32_t IDC_RO_TYPE = 1049;
inline constexpr uint32_t IDC_RO_TIF = 1059;
inline constexpr uint32_t IDC_RO_QUALIFIER = 1050;

// --- trailing order (futures) ----------------------------------------------------------------
inline constexpr uint32_t IDD_TRAILING_ORDER = 313;
inline constexpr uint32_t IDC_TO_TRAIL = 1795;
inline constexpr uint32_t IDC_TO_CUSTOM_PRICE = 1700;
inline constexpr uint32_t IDC_TO_DOLLAR = 1319;
inline constexpr uint32_t IDC_TO_PERCENT = 1320;
// This dialog starts from the last price or a custom one; it has no counterparts to the stop
// dialog's bid and ask choices.
inline constexpr uint32_t IDC_TO_START_LAST = 1794;
inline constexpr uint32_t IDC_TO_START_CUSTOM = 1699;

// --- refusals of the order dialogs -----------------------------------------------------------
inline constexpr uint32_t IDS_BUY_STOP_LIMIT_ORDER = 270;     // limit must be above the stop
// The mirror case for a falling price: with a stop of 50, a limit of 51 is refused. The info bar's
// context menu is also 271, which does not clash because menus and strings are separate resource
// types.
inline constexpr uint32_t IDS_SELL_STOP_LIMIT_ORDER = 271;    // limit must be below the stop
// Format this text with an integer before showing it, or the user sees the bare placeholder.
inline constexpr uint32_t IDS_QUANTITY_ABOVE = 314;           // "%d": the least quantity
inline constexpr uint32_t IDS_ROUTE_UNAVAILABLE = 323;
inline constexpr uint32_t IDS_ENTER_DISPLAY_QTY = 381;
inline constexpr uint32_t IDS_ENTER_RESERVE_QTY = 382;
inline constexpr uint32_t IDS_ENTER_PRICE = 383;
inline constexpr uint32_t IDS_ENTER_SHARES = 384;
inline constexpr uint32_t IDS_ENTER_STOP_PRICE = 385;
inline constexpr uint32_t IDS_ENTER_TRAIL_PRICE = 386;
inline constexpr uint32_t IDS_ENTER_STOP_AND_LIMIT = 387;
inline constexpr uint32_t IDS_REPLACE_ONE_FIELD = 455;
inline constexpr uint32_t IDS_RESERVE_BELOW_DISPLAY = 463;
inline constexpr uint32_t IDS_CHOOSE_ORDER_SIDE = 494;
