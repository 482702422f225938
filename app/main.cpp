// The program's entry: the application object, then the presenter shows its windows and runs
// the loop. KV_SMOKE_TEST=<folder> runs the widget smoke-test fixture instead of staying up;
// KV_SCREENSHOT=<file.png> saves a screenshot KV_SCREENSHOT_DELAY (default 3) seconds after
// start.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "SmokeFixture.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/base/Profile.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/Resources.h"

namespace {

// Stands in until the system's own application class arrives: an empty main frame.
class ShellApp : public pf::DocWinApp {
public:
    bool InitInstance() override {
        auto* frame = new pf::MDIFrameWnd;
        if (!frame->LoadFrame(pf::AFX_IDS_APP_TITLE, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr,
                              pf::RECT{40, 40, 1000, 700})) {
            delete frame;
            return false;
        }
        frame->m_bAutoDelete = true;
        m_pMainWnd = frame;
        frame->SetWindowText(pf::LoadString(pf::AFX_IDS_APP_TITLE));
        frame->ShowWindow(pf::SW_SHOW);
        frame->UpdateWindow();
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    res::RegisterAll();
    pf::SetRegistryKey("OBRI");
    ShellApp app;
    if (!app.InitInstance()) return app.ExitInstance();
    kvqt::RegisterControlWidgets();
    kvqt::Presenter presenter(app.Loop());
    std::unique_ptr<pf::Wnd> fixture;
    if (const char* dir = std::getenv("KV_SMOKE_TEST"); dir && *dir) fixture = StartSmokeFixture(presenter, dir);
    if (const char* shot = std::getenv("KV_SCREENSHOT"); shot && *shot) {
        const char* d = std::getenv("KV_SCREENSHOT_DELAY");
        ScheduleScreenshot(presenter, shot, d && *d ? std::atoi(d) : 3);
    }
    const int code = presenter.Exec();
    fixture.reset();
    if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) app.m_pMainWnd->DestroyWindow();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
