#pragma once
// Ids of the ShellMisc table: the market-hours dialog, the connecting-to-server notice and
// the splash picture.
#include <cstdint>

// Strings of the connecting-to-server notice.
inline constexpr uint32_t IDS_CONNECTING_TO_SERVER = 134;   // "サーバーに接続中\nお待ちください ..."
inline constexpr uint32_t IDS_GETTING_SERVER_DATA = 148;    // "サーバーからデータを入手中..."

// Notices of files refused as damaged ("%1": the file); the connection log names the details.
inline constexpr uint32_t IDS_REFUSED_SETTINGS = 4851;
inline constexpr uint32_t IDS_REFUSED_LAYOUT = 4852;
inline constexpr uint32_t IDS_REFUSED_RATES = 4853;
inline constexpr uint32_t IDS_REFUSED_LINKS = 4854;
inline constexpr uint32_t IDS_REFUSED_HOTKEY_ORDERS = 4855;
inline constexpr uint32_t IDS_REFUSED_KEY_BINDINGS = 4856;
inline constexpr uint32_t IDS_REFUSED_ALERT_LISTS = 4857;

// The market-hours dialog and its controls.
inline constexpr uint32_t IDD_MARKET_HOURS = 225;
inline constexpr uint32_t IDC_MARKET_HOURS_US = 1328;
inline constexpr uint32_t IDC_MARKET_HOURS_EU = 1329;
inline constexpr uint32_t IDC_MARKET_HOURS_GB = 2281;
inline constexpr uint32_t IDC_MARKET_OPEN_HOUR = 1165;
inline constexpr uint32_t IDC_MARKET_OPEN_MINUTE = 1450;
inline constexpr uint32_t IDC_MARKET_OPEN_SECOND = 1451;
inline constexpr uint32_t IDC_MARKET_OPEN_HOUR_SPIN = 1453;
inline constexpr uint32_t IDC_MARKET_OPEN_MINUTE_SPIN = 1444;
inline constexpr uint32_t IDC_MARKET_OPEN_SECOND_SPIN = 1445;
inline constexpr uint32_t IDC_MARKET_CLOSE_HOUR = 1149;
inline constexpr uint32_t IDC_MARKET_CLOSE_MINUTE = 1152;
inline constexpr uint32_t IDC_MARKET_CLOSE_SECOND = 2153;
inline constexpr uint32_t IDC_MARKET_CLOSE_HOUR_SPIN = 1446;
inline constexpr uint32_t IDC_MARKET_CLOSE_MINUTE_SPIN = 1447;
inline constexpr uint32_t IDC_MARKET_CLOSE_SECOND_SPIN = 1448;

// The connecting-to-server notice and its text.
inline constexpr uint32_t IDD_CONNECT_WAIT = 248;
inline constexpr uint32_t IDC_CONNECT_WAIT_TEXT = 1290;

// The splash picture.
inline constexpr uint32_t IDB_SPLASH = 323;
