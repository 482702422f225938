// The dual-axis, ticker-list and tick-chart dialogs and the title tip as the Qt presenter shows
// them, saved as PNGs under <build>/artifacts/gui/chart_tick_dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "charts/ChartTickDialogs.h"
#include "charts/TitleTipWnd.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/Presenter.h"
#include "platform/gdi/Types.h"
#include "platform/ui/MessageLoop.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/gui/qt/charts/ChartShots.h"

namespace {

using chartshots::App;

std::filesystem::path ArtifactsDir() { return chartshots::ArtifactsDir("chart_tick_dialogs"); }

// Runs a nested event loop until the timer quits it, so pending timers and paint events are
// handled before the caller goes on.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Looks at every second pixel of every second row, so a 400 by 200 picture gives 200 x 100 = 20000
// samples. A null picture has no rows and yields 0, which fails the callers' minimums.
int DistinctColours(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
    return static_cast<int>(seen.size());
}

// Keeps one presenter alive per test. loop_ is declared before presenter_, which is built on it,
// so the loop is also destroyed after it.
class ChartTickDialogsPresenter : public ::testing::Test {
protected:
    ChartTickDialogsPresenter() {
        // The application has to exist before any widget is made.
        App();
        res::RegisterAll();
        maker_ = kvqt::RegisterControlWidgets();
        presenter_ = std::make_unique<kvqt::Presenter>(loop_);
        std::filesystem::create_directories(ArtifactsDir());
    }
    ~ChartTickDialogsPresenter() override {
        // Teardown reverses the constructor: the presenter goes first, while the widget maker is
        // still registered.
        presenter_.reset();
        kvqt::RemoveWidgetMaker(maker_);
    }

    // Runs `dlg` modally in the presenter, saves its picture as `name`.png once shown, lets
    // `check` look at it and ends it. Returns the picture.
    QImage Shoot(pf::Dialog& dlg, const std::string& name, std::function<void(pf::Dialog&)> check = {}) {
        const std::string file = (ArtifactsDir() / (name + ".png")).string();
        // A picture left by an earlier run would satisfy the existence check below even if nothing
        // was drawn this time.
        std::filesystem::remove(file);
        QImage shot;
        int tries = 0;
        std::function<void()> act = [&] {
            if (!dlg.GetSafeHwnd() || !dlg.IsWindowVisible()) {
                // Bounded: a dialog that never shows ends the run (the missing file fails the test).
                if (++tries > 300) {
                    if (dlg.GetSafeHwnd()) dlg.EndDialog(pf::IDCANCEL);
                } else {
                    // Looks again in 10 ms. The 301st failed look gives up, so the wait lasts
                    // about three seconds.
                    QTimer::singleShot(10, act);
                }
                return;
            }
            presenter_->Flush();
            Spin(40);
            if (QWidget* w = presenter_->FindWidget(&dlg)) {
                // Grabs the top-level window that holds the dialog's widget. Without a widget,
                // shot stays null and no file is written, so the existence check fails.
                shot = w->window()->grab().toImage();
                shot.save(QString::fromStdString(file));
            }
            // The check runs before EndDialog, while the dialog and its child widgets are still
            // shown.
            if (check) check(dlg);
            dlg.EndDialog(pf::IDCANCEL);
        };
        // Queued before DoModal, which does not return until the dialog ends; the action therefore
        // runs from inside the modal loop.
        QTimer::singleShot(10, act);
        dlg.DoModal();
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        return shot;
    }

    pf::MessageLoop loop_;
    int maker_ = 0;
    std::unique_ptr<kvqt::Presenter> presenter_;
};

TEST_F(ChartTickDialogsPresenter, DualAxisTickerListAndTickChartDialogs) {
    CDualAxisDlg dual;
    dual.ticker1 = "MSFT";
    dual.ticker2 = "IBM";
    const QImage a = Shoot(dual, "dual_axis");
    EXPECT_GT(a.width(), 200);
    EXPECT_GT(DistinctColours(a), 3);

    const TickerListEntry tickers[] = {{"MSFT", 1}, {"IBM", 0}, {"ORCL", 1}};
    CTickerListDlg list;
    list.SetTickers(tickers, 3);
    const QImage b = Shoot(list, "ticker_list", [this](pf::Dialog& d) {
        // Each run-time check box is on screen.
        for (pf::UINT id = CTickerListDlg::kFirstCheckId; id < CTickerListDlg::kFirstCheckId + 3; ++id) {
            QWidget* w = presenter_->FindWidget(d.GetDlgItem(id));
            // A failed ASSERT leaves only this lambda, so Shoot still goes on to end the dialog.
            ASSERT_NE(w, nullptr) << id;
            EXPECT_TRUE(w->isVisible()) << id;
        }
    });
    EXPECT_GT(b.height(), 150);

    CTickChartConfigDlg config;
    config.ticksText = "20";
    const QImage c = Shoot(config, "tick_chart_config");
    EXPECT_GT(c.width(), 200);
    EXPECT_GT(DistinctColours(c), 3);
}

TEST_F(ChartTickDialogsPresenter, TitleTipOverAChart) {
    pf::Wnd chart;
    ASSERT_TRUE(chart.Create(nullptr, pf::MakeRect(60, 60, 400, 240), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE,
                             "chart"));
    chart.SetFocus();
    CTitleTipWnd tip;
    ASSERT_TRUE(tip.Create(&chart));
    tip.Show(pf::RECT{20, 20, 70, 40}, "2026/01/05 09:30\nO:101.25 H:102.50 L:100.75 C:102.00");
    ASSERT_TRUE(tip.IsShown());
    // Nothing modal runs here, so the test itself flushes the presenter and lets Qt paint before
    // looking for the widget.
    presenter_->Flush();
    Spin(40);
    QWidget* w = presenter_->FindWidget(&tip);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Grabs the tip's own widget rather than its window, so the pixel position checked below
    // counts from the tip's corner.
    const QImage img = w->grab().toImage();
    img.save(QString::fromStdString((ArtifactsDir() / "title_tip.png").string()));
    EXPECT_GT(img.width(), 150);
    EXPECT_GT(DistinctColours(img), 2);   // background and text
    // The tool-tip background shows in the margin below the text.
    EXPECT_EQ(img.pixelColor(1, img.height() - 2), kvqt::ToQColor(pf::GetSysColor(pf::COLOR_INFOBK)));
    // The tip was created on the chart, so it is destroyed first.
    tip.DestroyWindow();
    chart.DestroyWindow();
}

}  // namespace
