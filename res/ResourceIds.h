/*
 * Gathers the resource ids of the tables under one include and defines the framework's own strings
 * and a demonstration set itself. The resource tables register templates, texts and images under
 * these numbers, and the windows ask for them by the same numbers, so a changed value must reach
 * both sides in one build. The constants are at global scope and inline, so any number of sources
 * can include them and share one definition. The header of the futures panes is not in the list;
 * that table includes it directly.
 */
#pragma once
// Ids of the system's resources. Each table that later joins res/ adds its ids here, in its own
// block.
#include <cstdint>

// Each table's ids in a header of its own.
#include "res/ids/Session.h"
#include "res/ids/Account.h"
#include "res/ids/ShellMisc.h"
#include "res/ids/Orders.h"
#include "res/ids/Books.h"
#include "res/ids/Prints.h"
#include "res/ids/Hotkeys.h"
#include "res/ids/HotkeyConfig.h"
#include "res/ids/OrderDialogsA.h"
#include "res/ids/OrderDialogsB.h"
#include "res/ids/Engine.h"
#include "res/ids/Frame.h"
#include "res/ids/Links.h"
#include "res/ids/Layouts.h"
#include "res/ids/StockBox.h"
#include "res/ids/StockFeed.h"
#include "res/ids/StockOrders.h"
#include "res/ids/StockHotkeys.h"
#include "res/ids/MarketView.h"
#include "res/ids/MarketViewDialogs.h"
#include "res/ids/PositionMonitor.h"
#include "res/ids/TimeAndSale.h"
#include "res/ids/Ticker.h"
#include "res/ids/Rates.h"
#include "res/ids/TopList.h"
#include "res/ids/VWAP.h"
#include "res/ids/Axe.h"
#include "res/ids/InfoBar.h"
#include "res/ids/OrderHistory.h"
#include "res/ids/TradeMgrPages.h"
#include "res/ids/AccountManager.h"
#include "res/ids/AccountPages.h"
#include "res/ids/TradeManager.h"
#include "res/ids/TradeManagerCommands.h"
#include "res/ids/OpenOrders.h"
#include "res/ids/TradeMngAutoOrders.h"
#include "res/ids/Dictionary.h"
#include "res/ids/HotkeyMaker.h"
#include "res/ids/ChartPages.h"
#include "res/ids/ChartDialogs.h"
#include "res/ids/OptionChart.h"
#include "res/ids/CompareChart.h"
#include "res/ids/ChartView.h"
#include "res/ids/ChartToolbars.h"
#include "res/ids/ChartTickDialogs.h"
#include "res/ids/ChartTickView.h"
#include "res/ids/FuturesTimeOfSale.h"
#include "res/ids/FuturesDome.h"
#include "res/ids/FuturesLadder.h"
#include "res/ids/FuturesOrders.h"
#include "res/ids/FuturesBox.h"
#include "res/ids/OptionChain.h"
#include "res/ids/OptionBox.h"
#include "res/ids/Baskets.h"
#include "res/ids/BasketSend.h"
#include "res/ids/Bullet.h"
#include "res/ids/TickerName.h"
#include "res/ids/AlertSetup.h"
#include "res/ids/PriceAlert.h"
#include "res/ids/TriggeredAlerts.h"
#include "res/ids/OutsideAlerts.h"

// --- framework strings ------------------------------------------------------------------------
inline constexpr uint32_t AFX_IDS_APP_TITLE = 57344;  // 0xE000
// Follows the title at 57344, so it is 57345 in decimal; the two notations in this block describe
// one run of numbers.
inline constexpr uint32_t AFX_IDS_IDLEMESSAGE = 0xE001;
inline constexpr uint32_t AFX_IDS_HELPMODEMESSAGE = 0xE002;

// The general strings begin at 61440 in decimal, far above the demonstration ids around 9000. A
// table's own ids should stay clear of this upper range.
inline constexpr uint32_t AFX_IDS_UNTITLED = 0xF000;
inline constexpr uint32_t AFX_IDS_SAVEFILE = 0xF001;
inline constexpr uint32_t AFX_IDS_SAVEFILECOPY = 0xF002;
inline constexpr uint32_t AFX_IDS_ALLFILTER = 0xF020;

// Prompts ("%1" is filled with a file or document name).
inline constexpr uint32_t AFX_IDP_INVALID_FILENAME = 0xF100;
// The caller has to replace the marker before display. It is numbered and is not a printf
// placeholder, so an ordinary format call would leave it in the text.
inline constexpr uint32_t AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
inline constexpr uint32_t AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102;
inline constexpr uint32_t AFX_IDP_ASK_TO_SAVE = 0xF103;
inline constexpr uint32_t AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;
inline constexpr uint32_t AFX_IDP_FILE_TOO_LARGE = 0xF105;
// The numbers jump from 0xF105 to 0xF108. Keep the gap when adding a prompt; renumbering would cut
// existing texts off from their ids.
inline constexpr uint32_t AFX_IDP_INTERNAL_FAILURE = 0xF108;
inline constexpr uint32_t AFX_IDP_COMMAND_FAILURE = 0xF109;
inline constexpr uint32_t AFX_IDP_FAILED_MEMORY_ALLOC = 0xF10A;

// File errors, in the order of the file exception's causes.
inline constexpr uint32_t AFX_IDP_FILE_NONE = 0xF120;
// The text for a file error can be found by adding the cause to 0xF120: cause 2, file not found,
// gives 0xF122, and cause 13, disk full, gives 0xF12D. Inserting an id in the middle would shift
// every later message to the wrong cause.
inline constexpr uint32_t AFX_IDP_FILE_GENERIC = 0xF121;
inline constexpr uint32_t AFX_IDP_FILE_NOT_FOUND = 0xF122;
inline constexpr uint32_t AFX_IDP_FILE_BAD_PATH = 0xF123;
inline constexpr uint32_t AFX_IDP_FILE_TOO_MANY_OPEN = 0xF124;
inline constexpr uint32_t AFX_IDP_FILE_ACCESS_DENIED = 0xF125;
inline constexpr uint32_t AFX_IDP_FILE_INVALID_FILE = 0xF126;
inline constexpr uint32_t AFX_IDP_FILE_REMOVE_CURRENT = 0xF127;
inline constexpr uint32_t AFX_IDP_FILE_DIR_FULL = 0xF128;
inline constexpr uint32_t AFX_IDP_FILE_BAD_SEEK = 0xF129;
inline constexpr uint32_t AFX_IDP_FILE_HARD_IO = 0xF12A;
inline constexpr uint32_t AFX_IDP_FILE_SHARING = 0xF12B;
inline constexpr uint32_t AFX_IDP_FILE_LOCKING = 0xF12C;
inline constexpr uint32_t AFX_IDP_FILE_DISKFULL = 0xF12D;
// The last cause is 14. The archive errors start at 0xF140, which leaves 0xF12F to 0xF13F unused
// between the two families.
inline constexpr uint32_t AFX_IDP_FILE_EOF = 0xF12E;

// Archive errors, in the order of the archive exception's causes.
inline constexpr uint32_t AFX_IDP_ARCH_NONE = 0xF140;
// The same sum applies with 0xF140 as the base: cause 3, end of file, gives 0xF143, and cause 7, a
// bad schema, gives 0xF147.
inline constexpr uint32_t AFX_IDP_ARCH_GENERIC = 0xF141;
inline constexpr uint32_t AFX_IDP_ARCH_READONLY = 0xF142;
inline constexpr uint32_t AFX_IDP_ARCH_ENDOFFILE = 0xF143;
inline constexpr uint32_t AFX_IDP_ARCH_WRITEONLY = 0xF144;
inline constexpr uint32_t AFX_IDP_ARCH_BADINDEX = 0xF145;
inline constexpr uint32_t AFX_IDP_ARCH_BADCLASS = 0xF146;
inline constexpr uint32_t AFX_IDP_ARCH_BADSCHEMA = 0xF147;

// --- demonstration set (used by the tests and as an example for new tables) -----------------
inline constexpr uint32_t IDR_RES_DEMO = 9000;         // menu, accelerators, document string
inline constexpr uint32_t IDD_RES_DEMO = 9001;         // dialog with every control kind
inline constexpr uint32_t IDD_RES_DEMO_FORM = 9002;    // a form page
// The bitmap and the icon have ids of their own, although their image files share a base name in
// different folders.
inline constexpr uint32_t IDB_RES_DEMO = 9003;         // bitmaps/res_demo.bmp
inline constexpr uint32_t IDI_RES_DEMO = 9004;         // icons/res_demo.bmp
// Arguments must match the text's placeholders in order and type, here a string and then an
// integer.
inline constexpr uint32_t IDS_RES_DEMO_ORDER = 9010;   // "%s %d" filled by the caller
// This one expects a floating-point value and rounds it to two decimals, so 101.256 is shown as
// 101.26.
inline constexpr uint32_t IDS_RES_DEMO_PRICE = 9011;   // "%.2f"

// The commands run without a gap from 9100 to 9109. A menu item, a shortcut key and a tool button
// that do the same thing carry the same command id, so one handler serves them all.
inline constexpr uint32_t ID_RES_DEMO_OPEN = 9100;
inline constexpr uint32_t ID_RES_DEMO_SAVE = 9101;
inline constexpr uint32_t ID_RES_DEMO_EXIT = 9102;
inline constexpr uint32_t ID_RES_DEMO_TOOLBAR = 9103;
inline constexpr uint32_t ID_RES_DEMO_STATUSBAR = 9104;
inline constexpr uint32_t ID_RES_DEMO_BUY = 9105;
inline constexpr uint32_t ID_RES_DEMO_SELL = 9106;
inline constexpr uint32_t ID_RES_DEMO_HELP = 9107;
inline constexpr uint32_t ID_RES_DEMO_EXPORT_CHART = 9108;
inline constexpr uint32_t ID_RES_DEMO_EXPORT_SHEET = 9109;

// Control ids count up from this base, so the range to 9230 has room for 31 controls. New
// demonstration ids outside the dialog should start above it.
inline constexpr uint32_t IDC_RES_DEMO_FIRST = 9200;  // the dialog's controls are 9200..9230
