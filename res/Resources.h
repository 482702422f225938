#pragma once
// The system's own resource tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Resource.h"
#include "res/ids/Frame.h"

namespace res {

// Registers every table of res/ with the resource mechanism and finds the folder of the image
// files (LocateImageFolder). Called once at start-up by the program (tests call it too); later
// calls do nothing.
void RegisterAll();

// The folders that may hold the image files, in the order they are tried: "res" in the working
// directory, "res" beside the executable, "../share/KestrelvanePRO/res" from the executable's
// folder, and the source tree's res/ folder the program was built from.
std::vector<std::string> ImageFolderCandidates();
// The first candidate that holds the file `probe` (relative to it); the first candidate when
// none does, so a missing picture is still looked for where a person would put it.
std::string FindImageFolder(const std::vector<std::string>& candidates, std::string_view probe);
// Sets the resource directory to the folder found for the main tool-bar strip; returns it.
std::string LocateImageFolder();

// Each table file's registration, called by RegisterAll.
// The main menu's pop-ups that every window kind's menu repeats ("トレードツール" to "ヘルプ", the
// same command ids, routed from the active window to the frame), and the main menu's layout items
// for a window kind's "ファイル" pop-up, so that a window's menu leaves nothing out of reach.
std::vector<pf::MenuItemTemplate> SharedMenuPopups();
std::vector<pf::MenuItemTemplate> LayoutFileItems();
// A data window kind's menu `id`: its "ファイル" pop-up (save items unless `saveItems` is false, the
// layout items, `fileExtras`, close and exit), then `ownPopups`, then the shared pop-ups with the
// kind's close-all command `closeAllId` joined to "ウィンドウ".
struct DataWindowMenuOptions {
    uint32_t closeAllId = ID_CLOSE_ALL_WINDOWS;
    bool saveItems = true;
    std::vector<pf::MenuItemTemplate> fileExtras;
};
pf::MenuTemplate DataWindowMenu(uint32_t id, std::vector<pf::MenuItemTemplate> ownPopups,
                                DataWindowMenuOptions options = {});

void RegisterFrameworkStrings();
void RegisterDemo();
void RegisterSession();
void RegisterAccount();
void RegisterShellMisc();
void RegisterOrders();
void RegisterBooks();
void RegisterPrints();
void RegisterHotkeys();
void RegisterHotkeyConfig();
void RegisterOrderDialogsA();
void RegisterOrderDialogsB();
void RegisterEngine();
void RegisterFrame();
void RegisterLinks();
void RegisterLayouts();
void RegisterStockBox();
void RegisterStockFeed();
void RegisterStockOrders();
void RegisterStockHotkeys();
void RegisterMarketViewDialogs();
void RegisterMarketView();
void RegisterPositionMonitor();
void RegisterTimeAndSale();
void RegisterTicker();
void RegisterRates();
void RegisterTopList();
void RegisterVWAP();
void RegisterAxe();
void RegisterInfoBar();
void RegisterAccountManager();
void RegisterAccountPages();
void RegisterOrderHistory();
void RegisterTradeMgrPages();
void RegisterTradeManager();
void RegisterTradeManagerCommands();
void RegisterOpenOrders();
void RegisterTradeMngAutoOrders();
void RegisterDictionary();
void RegisterHotkeyMaker();
void RegisterChartPages();
void RegisterChartDialogs();
void RegisterOptionChart();
void RegisterCompareChart();
void RegisterChartView();
void RegisterChartToolbars();
void RegisterChartTickDialogs();
void RegisterChartTickView();
void RegisterFuturesTimeOfSale();
void RegisterFuturesDome();
void RegisterFuturesLadder();
void RegisterFuturesOrders();
void RegisterFuturesBox();
void RegisterFuturesPanes();
void RegisterOptionChain();
void RegisterOptionForms();
void RegisterOptionBox();
void RegisterEuroBox();
void RegisterBaskets();
void RegisterBasketSend();
void RegisterBullet();
void RegisterTickerName();
void RegisterAlertSetup();
void RegisterPriceAlert();
void RegisterTriggeredAlerts();
void RegisterOutsideAlerts();
// Strings the option chain shares with the option order box, each only when still missing
// (called by the chain window once the tables are registered).
void RegisterOptionChainSharedStrings();

}  // namespace res
