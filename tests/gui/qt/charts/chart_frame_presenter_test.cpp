// The chart frames as the Qt presenter shows them: the chart tool bar with its pictures and
// the two combos, and the tick chart's bar, saved as <build>/artifacts/gui/chart_frames/
// chart_frame.png and tick_chart_frame.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "charts/ChartFrame.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/MessageLoop.h"
#include "res/Resources.h"
#include "tests/gui/qt/charts/ChartShots.h"

namespace {

using chartshots::App;

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Pixels of the pictures' blue and green strokes in the top rows (the tool bar).
int PicturePixels(const QImage& img, int rows) {
    int n = 0;
    for (int y = 0; y < std::min(rows, img.height()); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if ((qBlue(p) >= 0xB0 && qRed(p) < 0x40 && qGreen(p) < 0x40) ||
                (qGreen(p) >= 0x70 && qRed(p) < 0x30 && qBlue(p) < 0x30))
                ++n;
        }
    return n;
}

TEST(ChartFramePresenter, ToolBarsWithPictures) {
    App();
    res::RegisterAll();
    pf::MessageLoop loop;
    const int maker = kvqt::RegisterControlWidgets();
    auto presenter = std::make_unique<kvqt::Presenter>(loop);
    const std::filesystem::path dir = chartshots::ArtifactsDir("chart_frames");
    std::filesystem::create_directories(dir);

    CChildChartFrame1 chart;
    CChildTickChartFrm1 tick;
    const struct {
        pf::FrameWnd* frame;
        const char* file;
        int width;
        int minPixels;
    } shots[] = {{&chart, "chart_frame.png", 760, 120}, {&tick, "tick_chart_frame.png", 320, 40}};
    for (const auto& s : shots) {
        ASSERT_TRUE(s.frame->Create(nullptr, pf::RECT{0, 0, s.width, 160}, 0,
                                    pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        const std::string file = (dir / s.file).string();
        std::filesystem::remove(file);
        QWidget* w = nullptr;
        for (int i = 0; i < 100 && w == nullptr; ++i) {  // bounded: the widget appears on a flush
            presenter->Flush();
            Spin(20);
            w = presenter->FindWidget(s.frame);
        }
        ASSERT_NE(w, nullptr) << s.file;
        Spin(60);
        const QImage img = w->window()->grab().toImage();
        ASSERT_TRUE(img.save(QString::fromStdString(file)));
        EXPECT_GT(PicturePixels(img, 80), s.minPixels) << file;
    }
    chart.DestroyWindow();
    tick.DestroyWindow();
    presenter->Flush();
    presenter.reset();
    kvqt::RemoveWidgetMaker(maker);
}

}  // namespace
