// The program's start-up: the application object, then the presenter shows its windows and runs
// the loop. KV_SMOKE_TEST=<folder> runs the widget smoke-test fixture instead of staying up;
// KV_SCREENSHOT=<file.png> saves a screenshot KV_SCREENSHOT_DELAY (default 3) seconds after
// start.
//
// KV_DEMO_USER=<name> logs in as that user without the log-in dialog, with the simulator's fixed
// demo password "demo" (only for the simulated servers of sim/; never a real password), and
// KV_DEMO_ACCOUNT=<number> (default DEMO0001) is selected without the account dialog.
// KV_DEMO_OPEN_STOCKBOX=<symbol> opens a stock box on that symbol once the log-in is done.
// KV_DEMO_OPEN_COMPARE=<symbol>,<symbol>[,1] opens a compare chart of the two (mode 2, or the
// dual-axis mode 1) once the log-in is done.
// KV_PROBE_LOG=<file> and its companions open windows, send keys and log what a measuring
// script reads (LoadProbe.h).
#include "ClientMain.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "LoadProbe.h"
#include "SmokeFixture.h"
#include "appcore/Subsystems.h"
#include "charts/ChartKinds.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"

namespace {

constexpr const char* kSimulatorDemoPassword = "demo";

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

// Waits for the log-in, then opens a stock box and enters the symbol as a user would.
void OpenStockBoxAfterLogIn(std::string symbol) {
    QTimer::singleShot(200, [symbol] {
        if (g_LoginDataDone.load() == 0) return OpenStockBoxAfterLogIn(symbol);
        if (OpenNewWindow("Stocks") != 1) return;
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        CStockBox* box = nullptr;
        {
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < 10 && box == nullptr; ++i) box = dynamic_cast<CStockBox*>(reg.WindowAtLocked(i));
        }
        if (box == nullptr) return;
        box->m_SymbolEdit.SetWindowText(symbol);
        box->SetSymbol(("US" + symbol).c_str(), 0);
    });
}

// Waits for the log-in, then opens a compare chart as a chart window's comparison command would.
void OpenCompareChartAfterLogIn(std::string symbols) {
    QTimer::singleShot(200, [symbols] {
        if (g_LoginDataDone.load() == 0) return OpenCompareChartAfterLogIn(symbols);
        OpenDemoCompareChart(symbols);
    });
}

}  // namespace

int RunClient(int argc, char** argv, const ClientStartHooks& hooks) {
    QApplication qapp(argc, argv);
    res::RegisterAll();
    // Before the application object: its start and the main frame call these.
    CAppSubsystems subsystems;
    subsystems.Install();
    CClientApp app;
    kvqt::RegisterControlWidgets();
    kvqt::Presenter presenter(app.Loop());
    app.m_pumpScreen = [] { QCoreApplication::processEvents(); };
    if (hooks.beforeInit) hooks.beforeInit(app, presenter);

    std::unique_ptr<pf::Wnd> fixture;
    LoadProbePtr probe;
    if (const char* dir = Env("KV_SMOKE_TEST")) {
        fixture = StartSmokeFixture(presenter, dir);
    } else {
        if (const char* user = Env("KV_DEMO_USER")) {
            const char* account = Env("KV_DEMO_ACCOUNT");
            g_RequestedAccount.Set(account != nullptr ? account : "DEMO0001");
            if (!SendLoginRequest(user, kSimulatorDemoPassword)) {
                std::fprintf(stderr, "KV_DEMO_USER is not a usable user name\n");
                if (hooks.afterLoop) hooks.afterLoop(2);
                return 2;
            }
        }
        probe = StartLoadProbe(app, presenter);
        if (!app.InitInstance()) {
            probe.reset();
            if (hooks.afterLoop) hooks.afterLoop(0);
            return app.ExitInstance();
        }
        if (const char* symbol = Env("KV_DEMO_OPEN_STOCKBOX")) OpenStockBoxAfterLogIn(symbol);
        if (const char* symbols = Env("KV_DEMO_OPEN_COMPARE")) OpenCompareChartAfterLogIn(symbols);
    }
    if (const char* shot = Env("KV_SCREENSHOT")) {
        const char* d = Env("KV_SCREENSHOT_DELAY");
        ScheduleScreenshot(presenter, shot, d != nullptr ? std::atoi(d) : 3);
    }
    const int code = presenter.Exec();
    probe.reset();
    if (hooks.afterLoop) hooks.afterLoop(code);
    fixture.reset();
    if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) app.m_pMainWnd->DestroyWindow();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
