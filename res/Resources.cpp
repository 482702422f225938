/*
 * Fills the program's resource tables in a single pass. RegisterAll calls the registration
 * function of one table file after another and finishes by locating the image folder. A flag
 * shared by all callers guards the whole pass, so a table file whose function is not in the list
 * is not registered here, however often RegisterAll is called.
 */
#include "res/Resources.h"

#include <mutex>

namespace res {

void RegisterAll() {
  // Callers that arrive while the first pass is running wait for it, so the tables are complete
  // when any call returns normally. If a registration throws, the flag stays unset and the next
  // call starts again from the first table.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFrameworkStrings();
    RegisterDemo();
    RegisterSession();
    RegisterAccount();
    RegisterShellMisc();
    RegisterOrders();
    RegisterBooks();
    RegisterPrints();
    RegisterHotkeys();
    RegisterHotkeyConfig();
    RegisterOrderDialogsA();
    RegisterOrderDialogsB();
    RegisterEngine();
    RegisterFrame();
    RegisterLinks();
    RegisterLayouts();
    RegisterStockBox();
    RegisterStockFeed();
    RegisterStockOrders();
    RegisterStockHotkeys();
    RegisterMarketViewDialogs();
    RegisterMarketView();
    RegisterPositionMonitor();
    RegisterTimeAndSale();
    RegisterTicker();
    RegisterRates();
    RegisterTopList();
    RegisterVWAP();
    RegisterAxe();
    RegisterInfoBar();
    RegisterAccountManager();
    RegisterAccountPages();
    RegisterOrderHistory();
    RegisterTradeMgrPages();
    RegisterTradeManager();
    RegisterTradeManagerCommands();
    RegisterOpenOrders();
    RegisterTradeMngAutoOrders();
    RegisterDictionary();
    RegisterHotkeyMaker();
    RegisterChartPages();
    RegisterChartDialogs();
    RegisterOptionChart();
    RegisterCompareChart();
    RegisterChartView();
    RegisterChartToolbars();
    RegisterChartTickDialogs();
    RegisterChartTickView();
    RegisterFuturesTimeOfSale();
    RegisterFuturesDome();
    RegisterFuturesLadder();
    RegisterFuturesOrders();
    RegisterFuturesBox();
    RegisterFuturesPanes();
    RegisterOptionChain();
    RegisterOptionForms();
    RegisterOptionBox();
    RegisterEuroBox();
    RegisterBaskets();
    RegisterBasketSend();
    RegisterBullet();
    RegisterTickerName();
    RegisterAlertSetup();
    RegisterPriceAlert();
    RegisterTriggeredAlerts();
    RegisterOutsideAlerts();
    // Called for its side effect of setting the resource directory; the returned path is not
    // needed here.
    LocateImageFolder();
  });
}

}  // namespace res
