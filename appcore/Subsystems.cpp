#include "appcore/Subsystems.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "appcore/HotkeyDialogs.h"
#include "alerts/AlertKinds.h"
#include "baskets/BasketKinds.h"
#include "books/BookKinds.h"
#include "chartdata/ChartDataService.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartKinds.h"
#include "eurobox/EuroBoxKinds.h"
#include "futures/FuturesKinds.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/ConnectionRegistry.h"
#include "net/DdeQuoteServer.h"
#include "net/LocalLinkServer.h"
#include "options/OptionKinds.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/QuoteKinds.h"
#include "trademgr/TradeMgrKinds.h"
#include "platform/shell/Shell.h"
#include "shell/AccountSwitch.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/MarketHours.h"
#include "shell/Updater.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBoxKind.h"
#include "trading/AlertRecords.h"
#include "trading/BasketStore.h"
#include "trading/CancelReplace.h"
#include "trading/DdeAccountFigures.h"
#include "trading/ExchangeRates.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "shell/controls/WindowKinds.h"
#include "trading/WindowMessages.h"

void ResetTradeEngineForAccountSwitch() {
    CTradeEngine* engine = g_TradeEngine;
    if (engine == nullptr) return;
    // A new log-in to the same account: the server still works the reserves' shown slices (the
    // log-in lists them again under the same keys) and the trader's trigger orders are held only
    // here, so both stay; ResumeReservesAfterLogIn settles what changed meanwhile.
    const bool keep = AccountResetKeepsClientOrders();
    engine->ResetAccount();
    engine->ResetStockCashLongs();
    engine->ResetStockMarginLongs();
    engine->ResetWorkingOrders();
    if (!keep) engine->ResetReserveOrders();
    engine->ResetStockShorts();
    if (!keep) engine->ResetTriggerOrders();
    engine->ResetOptionCashLongs();
    engine->ResetOptionMarginLongs();
    engine->ResetOptionShorts();
    engine->ResetFuturesLongs();
    engine->ResetFuturesShorts();
    engine->ClearBaskets();
    engine->ResetBulletPositions();
    engine->GetBulletShares().Clear();
    engine->ClearOptionThrottle();
    engine->ClearGeneralAlerts();

    std::vector<std::string> symbols;
    for (const CPriceAlert& alert : engine->GetPriceAlerts()) symbols.emplace_back(alert.GetSymbol());
    ReleasePriceAlertSymbols(symbols);
    engine->ClearPriceAlerts();
    // The automatic-orders pane shows what the engine now holds; rows the log-in relists come
    // after this in the same queue and are keyed by their reference.
    DeliverToWindows(WindowKind::TradeManager, WriteSignal(kWmReserveOrders));
}

CAppSubsystems::~CAppSubsystems() { Uninstall(); }

void CAppSubsystems::Install() {
    if (installed_) return;
    installed_ = true;
    // The hook lives for the process and finds the engine of the moment, so one is enough
    // however many objects come and go.
    static std::once_flag hookAdded;
    std::call_once(hookAdded, [] { AddAccountResetHook(ResetTradeEngineForAccountSwitch, AccountResetPhase::TradeEngine); });
    SetShellSubsystems(this);
    // Replaces from the trade manager, the stock box and the ladder find the working orders of
    // the engine of the moment and ask as [ConfirmBox] says.
    SetCancelReplaceHooks({[]() -> COrderList* { return g_TradeEngine ? g_TradeEngine->GetWorkingOrders().get() : nullptr; },
                           [] { return g_ConfirmOrders.load() == 1; }});
    InstallDdeAccountFigures();
    // The chart data service: the dispatcher's replies and quotes, the quote service's chart
    // items, and its live requests of the option server again on each of its connects.
    g_ChartDataService.Start();
    SetChartDataService(&g_ChartDataService);
    g_DdeServer.SetChartSource(&g_ChartDataService);
    ConnectionHooks().optionResubscribers.push_back([] {
        ChartDataService().ResubscribeLive(1);
        if (g_DdeServer.Started()) ResubscribeDdeQuoteServer(1);
    });
    // Their templates are added when the application starts.
    RegisterAppWindowKinds();
    InstallHotkeyConfigDialog();
    InstallHotkeyMakerDialog();
}

void RegisterAppWindowKinds() {
    RegisterStockBoxKind();
    RegisterBookKinds();
    RegisterQuoteKinds();
    RegisterTradeMgrKinds();
    RegisterChartKinds();
    RegisterFuturesKinds();
    RegisterOptionKinds();
    RegisterEuroBoxKinds();
    RegisterBasketKinds();
    RegisterAlertKinds();
}

void CAppSubsystems::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    StopLocalServices();
    g_DdeServer.SetChartSource(nullptr);
    if (&ChartDataService() == &g_ChartDataService) SetChartDataService(nullptr);
    g_ChartDataService.Stop();
    g_ChartDataService.Clear();
    UninstallDdeAccountFigures();
    DeleteTradeEngine();
    // What Install put in goes with it, so a later install (or none) starts clean.
    SetHotkeyConfigRunner({});
    SetHotkeyMakerRunner({});
    SetCancelReplaceHooks({});
    if (&ShellSubsystems() == this) SetShellSubsystems(nullptr);
}

// ---- trade engine -----------------------------------------------------------------------------

void CAppSubsystems::CreateTradeEngine() {
    if (g_TradeEngine != nullptr) return;
    auto* engine = new CTradeEngine;
    CTradeEngineHooks hooks;
    hooks.confirmOrders = [] { return g_ConfirmOrders.load() != 0; };
    hooks.positionMonitorAdd = [](CFormViewUpdateWnd* w, std::string_view symbol, int kind) {
        if (auto* monitor = dynamic_cast<CPositionMonitorView*>(w)) monitor->AddSymbol(symbol, kind);
    };
    hooks.positionMonitorRemove = [](CFormViewUpdateWnd* w, std::string_view symbol, int kind) {
        if (auto* monitor = dynamic_cast<CPositionMonitorView*>(w)) monitor->RemoveSymbol(symbol, kind);
    };
    engine->SetHooks(std::move(hooks));
    // The counter wraps to 1 at its next use: the session's first order gets reference 1.
    SetOrderRefIdCounter(kMaxOrderRefId);
    g_TradeEngine = engine;
    engine->Register();
}

void CAppSubsystems::DeleteTradeEngine() {
    CTradeEngine* engine = g_TradeEngine;
    if (engine == nullptr) return;
    engine->Unregister();
    g_TradeEngine = nullptr;
    delete engine;
}

void CAppSubsystems::SetAccountPermission(int flag) {
    if (g_TradeEngine != nullptr) g_TradeEngine->GetAccount()->SetPermissionFlag(flag);
}

void CAppSubsystems::SetAccountSession(int sessionFlag, char sessionClass, const std::string& currency) {
    // The converter and the position values read the account's currency as the matrix's base.
    g_ExchangeRates.SetBaseCurrency(currency);
    if (g_TradeEngine == nullptr) return;
    auto account = g_TradeEngine->GetAccount();
    account->SetSessionFlag(sessionFlag);
    account->SetSessionClass(sessionClass);
    account->SetBaseCurrency(currency);
}

// ---- local services ---------------------------------------------------------------------------

void CAppSubsystems::StartLocalServices(const std::string& userName) {
    if (servicesStarted_.exchange(true)) return;
    if (!StartLocalLinkServer()) WriteConnectionLog("Local link server not started.");
    CDdeQuoteServerOptions options;
    // Spreadsheets read the market's time, which the servers set, not this machine's.
    options.clock = [] {
        const CMarketRegion& us = g_MarketHours.Region(0);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(us.hour.load()), static_cast<int>(us.minute.load()),
                      static_cast<int>(us.second.load()));
        return std::string(text);
    };
    if (!StartDdeQuoteServer(userName, options)) WriteConnectionLog("Quote exchange server not started.");
}

void CAppSubsystems::StopLocalServices() {
    if (!servicesStarted_.exchange(false)) return;
    StopDdeQuoteServer();
    StopLocalLinkServer();
}

void CAppSubsystems::QuoteServerTick() {
    if (servicesStarted_.load()) DdeQuoteServerTick();
}

void CAppSubsystems::ResubscribeQuoteServer() {
    if (servicesStarted_.load()) ResubscribeDdeQuoteServer();
}

// ---- hotkeys ----------------------------------------------------------------------------------

void CAppSubsystems::RegisterHotkeyCommands(CMainFrame* frame) { StartHotkeys(frame); }
void CAppSubsystems::LoadHotkeyOrders(const std::string& path) { ::LoadHotkeyOrders(path); }
void CAppSubsystems::LoadKeyBindings(const std::string& path) { ::LoadKeyBindings(path); }
void CAppSubsystems::LoadHotkeyScripts(const std::string& path) { ::LoadHotkeyScripts(path); }
void CAppSubsystems::LoadChartSettings() { LoadChartIniSettings(); }
void CAppSubsystems::ReleaseHotkeys() { ::ReleaseHotkeys(); }
bool CAppSubsystems::HasHotkeyConfiguration() { return HasHotkeyConfigRunner() && GetAppAcceleratorManager() != nullptr; }
void CAppSubsystems::RunHotkeyConfiguration(CMainFrame* frame) {
    RunHotkeyConfigurationCommand(frame != nullptr ? frame->GetParent() : nullptr);
}
bool CAppSubsystems::HasHotkeyMaker() { return HasHotkeyMakerRunner(); }
void CAppSubsystems::RunHotkeyMaker(CMainFrame* frame) { RunHotkeyMakerCommand(frame != nullptr ? frame->GetParent() : nullptr); }

// ---- updater and browser ----------------------------------------------------------------------

bool CAppSubsystems::RunUpdateCheck() { return ::RunUpdateCheck(); }

void CAppSubsystems::OpenWebPage(const std::string& url) {
    const pf::SpawnResult r = pf::OpenWebAddress(url);
    if (!r.ok) WriteConnectionLog("Web page not opened: " + r.error);
}
