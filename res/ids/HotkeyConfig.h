/*
 * Gives compile-time names to the numbers by which one dialog template and its code refer to the
 * same controls. The values must match the template, and being inline constants they can be
 * included in many source files without duplicate definitions. Numbers are unique within this
 * dialog but not across dialogs, so a control id means something only together with its dialog
 * window.
 */
#pragma once
// Ids of the HotkeyConfig table: the hotkey configuration dialog.
#include <cstdint>

inline constexpr uint32_t IDD_HOTKEY_CONFIG = 226;   // "ホットキーコンフィギュレーション"

inline constexpr uint32_t IDC_HKC_COMMANDS = 1454;      // list box: commands
inline constexpr uint32_t IDC_HKC_RESET_ALL = 1455;     // "全てリセット"
inline constexpr uint32_t IDC_HKC_USED_BY = 1456;       // the command already using a key
inline constexpr uint32_t IDC_HKC_NEW_KEY = 1457;       // key capture edit
inline constexpr uint32_t IDC_HKC_KEYS = 1458;          // the selected command's keys
inline constexpr uint32_t IDC_HKC_ADD = 1459;           // "新規追加"
// 1226, like 1280 below and 1455, 1457 and 1459 above, is also a control id in the script maker
// dialog (res/ids/HotkeyMaker.h).
inline constexpr uint32_t IDC_HKC_EDIT = 1226;          // "編集"
inline constexpr uint32_t IDC_HKC_DELETE = 1280;        // "削除"
inline constexpr uint32_t IDC_HKC_USED_BY_LABEL = 1460; // "現在は:"
inline constexpr uint32_t IDC_HKC_NAME = 1528;
inline constexpr uint32_t IDC_HKC_SHARES_MODE = 1486;
inline constexpr uint32_t IDC_HKC_SHARES = 1476;
inline constexpr uint32_t IDC_HKC_PRICE_BASE = 1477;
// 1328 and 1329 are consecutive, as are 1487 and 1488 below, so an id range over either pair
// covers just those two.
inline constexpr uint32_t IDC_HKC_PLUS = 1328;
inline constexpr uint32_t IDC_HKC_MINUS = 1329;
inline constexpr uint32_t IDC_HKC_DOLLAR = 1487;
inline constexpr uint32_t IDC_HKC_PERCENT = 1488;
inline constexpr uint32_t IDC_HKC_DOLLAR_OFFSET = 1478;
// Not next to the dollar offset: 1478 + 1 is the route's id, so neither offset can be computed
// from the other.
inline constexpr uint32_t IDC_HKC_PERCENT_OFFSET = 1490;
inline constexpr uint32_t IDC_HKC_FREQUENCY = 1489;
inline constexpr uint32_t IDC_HKC_SEPARATE = 1687;
inline constexpr uint32_t IDC_HKC_ROUTE = 1479;
inline constexpr uint32_t IDC_HKC_ORDER_TYPE = 1482;
inline constexpr uint32_t IDC_HKC_QUALIFIER = 1480;
inline constexpr uint32_t IDC_HKC_TIF = 1481;
inline constexpr uint32_t IDC_HKC_MINUTES = 1483;
inline constexpr uint32_t IDC_HKC_MMID = 1522;
inline constexpr uint32_t IDC_HKC_DISPLAY = 1719;
inline constexpr uint32_t IDC_HKC_ADVANCED = 1735;
inline constexpr uint32_t IDC_HKC_ROUTES_OFF = 1733;    // "注文ルート": not scanned
inline constexpr uint32_t IDC_HKC_ROUTES_SCAN = 1734;   // "ルートスキャン"
// The four move buttons are not one id range: 1731 to 1737 also takes in both route lists and
// 1735.
inline constexpr uint32_t IDC_HKC_MOVE_ONE = 1731;      // ">"
inline constexpr uint32_t IDC_HKC_MOVE_ALL = 1736;      // ">>"
inline constexpr uint32_t IDC_HKC_BACK_ONE = 1732;      // "<"
inline constexpr uint32_t IDC_HKC_BACK_ALL = 1737;      // "<<"
