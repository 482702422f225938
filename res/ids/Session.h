/*
 * Numbers what the main frame and the log-in need from the resources: menus, tool bars, dialogs,
 * message strings and menu commands. Resource, string, control and command ids are looked up in
 * different places, so equal numbers in different groups do not clash. Commands differ in that
 * they reach a window as the low word of WM_COMMAND, which limits them to 16 bits and makes the
 * receiving window part of their meaning. Strings with placeholders also fix the type and order of
 * the arguments their callers must pass.
 */
#pragma once
// Ids of the Session table: the main frame (menu, tool bars, status bar), the log-in dialog and
// the messages of the log-in, the session replies and the connection state machine.
#include <cstdint>

// The main frame: menu, title string and accelerator table share the id.
inline constexpr uint32_t IDR_MAINFRAME = 128;
inline constexpr uint32_t IDR_MAIN_TOOLBAR = 186;
inline constexpr uint32_t IDR_ORDERBOX_TOOLBAR = 182;
// This identifies the tool bar as a child window, while 182 names the resource it is described by;
// the two cannot stand in for each other.
inline constexpr uint32_t IDW_ORDERBOX_TOOLBAR = 487;  // the order-box tool bar's control id

// The log-in dialog and its controls.
inline constexpr uint32_t IDD_LOGIN = 187;
inline constexpr uint32_t IDD_ABOUTBOX = 100;
// Filling this text takes two strings in placeholder order, the first for the part before the word
// "Version".
inline constexpr uint32_t IDC_ABOUT_VERSION = 1101;   // "%s Version %s"
inline constexpr uint32_t IDC_ABOUT_BUILD = 1102;     // "Build No. %s"
inline constexpr uint32_t IDC_LOGIN_USER = 1049;
inline constexpr uint32_t IDC_LOGIN_PASSWORD = 1068;
inline constexpr uint32_t IDC_LOGIN_STATUS = 1117;
inline constexpr uint32_t IDC_LOGIN_PROGRESS = 1314;
// Neither 1039 nor 1040 is the standard IDOK (1) or IDCANCEL (2), so the default dialog handling
// of those two does not apply to them and each needs its own handler.
inline constexpr uint32_t IDC_LOGIN_OK = 1039;
inline constexpr uint32_t IDC_LOGIN_CANCEL = 1040;

// Messages.
inline constexpr uint32_t IDS_SOCKETS_INIT_FAILED = 104;
inline constexpr uint32_t IDS_MAIN_SERVER_UNREACHABLE = 272;
inline constexpr uint32_t IDS_BAD_PASSWORD = 273;
inline constexpr uint32_t IDS_TOO_MANY_LOGIN_FAILURES = 274;
inline constexpr uint32_t IDS_USER_SETUP_FAILED = 275;
inline constexpr uint32_t IDS_ALREADY_LOGGED_IN = 276;
inline constexpr uint32_t IDS_PASSWORD_LOCKED = 277;
inline constexpr uint32_t IDS_PASSWORD_CHANGED = 278;
inline constexpr uint32_t IDS_PASSWORD_NOT_CHANGED = 279;
inline constexpr uint32_t IDS_PASSWORD_DB_ERROR = 280;
inline constexpr uint32_t IDS_PASSWORD_EXPIRED = 281;
// The text needs its argument before it is shown; loaded as it stands, it would display the bare
// placeholder.
inline constexpr uint32_t IDS_QUOTES_NOT_PERMITTED = 282;  // "%s": the quote-permission page
inline constexpr uint32_t IDS_ACCOUNT_LOCKED = 283;
inline constexpr uint32_t IDS_ACCESS_RESTRICTED = 284;
inline constexpr uint32_t IDS_WRONG_CLIENT_VERSION = 285;
inline constexpr uint32_t IDS_NOTICE_MAIN_LOST = 286;
inline constexpr uint32_t IDS_NOTICE_OPTION_LOST = 287;
inline constexpr uint32_t IDS_NOTICE_CHART_LOST = 288;
// Each "OK" notice is the matching "lost" notice plus 3: main 286 and 289, option 287 and 290,
// chart 288 and 291. Keep the order of both groups the same if the pairing is to hold.
inline constexpr uint32_t IDS_NOTICE_MAIN_OK = 289;
inline constexpr uint32_t IDS_NOTICE_OPTION_OK = 290;
inline constexpr uint32_t IDS_NOTICE_CHART_OK = 291;
// "%s": symbol, "%s": side word, "%d": shares no position could take
inline constexpr uint32_t IDS_POSITION_MISMATCH = 292;
// The same for option contracts.
inline constexpr uint32_t IDS_POSITION_MISMATCH_CONTRACTS = 293;
inline constexpr uint32_t IDS_CONFIRM_EXIT = 315;
inline constexpr uint32_t IDS_SAVE_LAYOUT = 316;
inline constexpr uint32_t IDS_LOGIN_REFUSED_BY_ORDER_SERVER = 320;
// The number of days goes in as text, so a count must be turned into a string first; an integer
// passed for "%s" would be read as a pointer.
inline constexpr uint32_t IDS_PASSWORD_EXPIRES_IN = 321;  // "%s": days
inline constexpr uint32_t IDS_ENTER_ID_AND_PASSWORD = 437;
inline constexpr uint32_t IDS_LAYOUT_PANE = 478;

// Commands of menu 128 and the tool bars.
inline constexpr uint32_t ID_MF_FILE_OPEN = 57601;
inline constexpr uint32_t ID_MF_OPEN_DEFAULT_LAYOUT = 32849;
inline constexpr uint32_t ID_MF_OPEN_LAYOUT = 32852;
inline constexpr uint32_t ID_MF_SAVE_LAYOUT = 33284;
inline constexpr uint32_t ID_MF_SAVE_LAYOUT_AS = 33283;
// This is 0xE106, the number of MFC's ID_FILE_PRINT_SETUP. The other ids from 57601 upwards in
// this list also match standard MFC commands, so they should not be renumbered like ordinary ones.
inline constexpr uint32_t ID_MF_PRINT_SETUP = 57606;
inline constexpr uint32_t ID_MF_PRINT_LAYOUTS = 32864;
inline constexpr uint32_t ID_MF_PRINT_CHART = 32865;
inline constexpr uint32_t ID_MF_EXPORT_CHART = 32867;
inline constexpr uint32_t ID_MF_EXPORT_SHEET = 32868;
// MFC uses this number for the first recent file and counts upwards for the next ones, so 57617
// and those just after it are not free for new commands.
inline constexpr uint32_t ID_MF_RECENT_FILE = 57616;
inline constexpr uint32_t ID_MF_APP_EXIT = 57665;
inline constexpr uint32_t ID_MF_OPEN_STOCKS = 32956;
inline constexpr uint32_t ID_MF_OPEN_OPTION_CHAIN = 32957;
inline constexpr uint32_t ID_MF_OPEN_OPTIONS = 33228;
inline constexpr uint32_t ID_MF_OPEN_FUTURES = 32959;
inline constexpr uint32_t ID_MF_OPEN_FUTURES_DOME = 33217;
inline constexpr uint32_t ID_MF_OPEN_FOREX = 32958;
inline constexpr uint32_t ID_MF_OPEN_MUTUAL_FUND = 32960;
inline constexpr uint32_t ID_MF_OPEN_LSE = 32961;
inline constexpr uint32_t ID_MF_OPEN_XETRA = 32962;
inline constexpr uint32_t ID_MF_OPEN_HKE = 32963;
inline constexpr uint32_t ID_MF_OPEN_TSE = 32964;
inline constexpr uint32_t ID_MF_OPEN_EURONEXT = 33264;
inline constexpr uint32_t ID_MF_OPEN_BASKETS = 33148;
inline constexpr uint32_t ID_MF_OPEN_MARKET_VIEW = 32869;
inline constexpr uint32_t ID_MF_OPEN_TIME_SALES = 32870;
inline constexpr uint32_t ID_MF_OPEN_CHART = 32871;
inline constexpr uint32_t ID_MF_OPEN_TRADE_IDEAS = 33298;
inline constexpr uint32_t ID_MF_OPEN_ALERT_SETUP = 33301;   // the alert setup window
inline constexpr uint32_t ID_MF_OPEN_AXE = 32874;
inline constexpr uint32_t ID_MF_OPEN_TICKER = 32967;
inline constexpr uint32_t ID_MF_OPEN_TOP_LIST = 32879;
inline constexpr uint32_t ID_MF_OPEN_NEWS = 32995;
inline constexpr uint32_t ID_MF_HOTKEYS_ENABLE = 32881;
inline constexpr uint32_t ID_MF_HOTKEY_CONFIG = 32991;
inline constexpr uint32_t ID_MF_HOTKEY_MAKER = 33265;
inline constexpr uint32_t ID_MF_OPEN_ARCA = 32884;
inline constexpr uint32_t ID_MF_OPEN_INET = 32885;
inline constexpr uint32_t ID_MF_OPEN_NYSE = 33210;
inline constexpr uint32_t ID_MF_OPEN_ADAP = 33215;
inline constexpr uint32_t ID_MF_OPEN_POSITION_MONITOR = 33073;
inline constexpr uint32_t ID_MF_OPEN_VWAP = 33261;
inline constexpr uint32_t ID_MF_OPEN_INFO_BAR = 33138;
inline constexpr uint32_t ID_MF_OPEN_RATE_TABLE = 33287;
inline constexpr uint32_t ID_MF_OPEN_RATE_CONVERTER = 33293;
inline constexpr uint32_t ID_MF_OPEN_TRADE_MANAGER = 32886;
inline constexpr uint32_t ID_MF_OPEN_ACCOUNT_MANAGER = 32968;
inline constexpr uint32_t ID_MF_ACCOUNT_SWITCH = 33068;
inline constexpr uint32_t ID_MF_TRADE_EVALUATION = 33111;
// ID_AX_EDIT_SYMBOL_LIST has the same number, 33300. Which command is meant depends on the window
// that handles it.
inline constexpr uint32_t ID_MF_OPEN_CONNECTION_STATUS = 33300;  // the connection log window
inline constexpr uint32_t ID_MF_CHANGE_PASSWORD = 33084;
inline constexpr uint32_t ID_MF_MARKET_HOURS = 33089;
inline constexpr uint32_t ID_MF_LINK_SETTINGS = 33110;
inline constexpr uint32_t ID_MF_FLOATING_NEXT = 33180;
inline constexpr uint32_t ID_MF_ALWAYS_ON_TOP = 33155;
inline constexpr uint32_t ID_MF_CONFIRM_ORDERS = 33097;
inline constexpr uint32_t ID_MF_VIEW_MAIN_TOOLBAR = 33221;
// ID_SB_FONTS of the stock box is also 33018, so the number alone does not tell a tool bar toggle
// from a font command; the handling window decides.
inline constexpr uint32_t ID_MF_VIEW_ORDERBOX_TOOLBAR = 33018;
inline constexpr uint32_t ID_MF_VIEW_STATUS_BAR = 33222;
inline constexpr uint32_t ID_MF_WINDOW_CASCADE = 57650;
inline constexpr uint32_t ID_MF_WINDOW_TILE = 57651;
inline constexpr uint32_t ID_MF_SYMBOL_LOOKUP = 32997;
inline constexpr uint32_t ID_MF_CONTACT = 33226;
inline constexpr uint32_t ID_MF_ABOUT = 57664;
