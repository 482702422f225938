// The option chart dialog as the Qt presenter shows it: the calculator with its results and
// the plotter with the default curve (a call's value against the underlying price), drawn
// offscreen and saved as <build>/artifacts/gui/option_chart/option_chart.png (the chart view
// that opens the dialog comes later; until then this is where the plot can be looked at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/gui/qt/charts/ChartShots.h"
#include "charts/OptionChartDlg.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/MessageLoop.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

using chartshots::App;

std::filesystem::path ArtifactsDir() { return chartshots::ArtifactsDir("option_chart"); }

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Owner : public IOptionChartOwner {
public:
    void OnOptionChartClosed(COptionChartDlg*) override { ++closed; }
    int closed = 0;
};

TEST(OptionChartPresenter, ShowsThePlot) {
    App();
    res::RegisterAll();
    pf::MessageLoop loop;
    const int maker = kvqt::RegisterControlWidgets();
    auto presenter = std::make_unique<kvqt::Presenter>(loop);
    std::filesystem::create_directories(ArtifactsDir());
    const std::string file = (ArtifactsDir() / "option_chart.png").string();
    std::filesystem::remove(file);

    Owner owner;
    std::unique_ptr<COptionChartDlg> dlg;
    ASSERT_NE(ShowOptionChart(dlg, &owner, nullptr), nullptr);
    QWidget* w = nullptr;
    for (int i = 0; i < 100 && w == nullptr; ++i) {   // bounded: the widget appears on a flush
        presenter->Flush();
        Spin(20);
        w = presenter->FindWidget(dlg.get());
    }
    ASSERT_NE(w, nullptr);
    Spin(60);
    const QImage img = w->window()->grab().toImage();
    ASSERT_TRUE(img.save(QString::fromStdString(file)));
    EXPECT_TRUE(std::filesystem::exists(file));

    // The curve is drawn in red inside the paint area, which lies right of the calculator.
    int red = 0, redLeft = 0;
    const int split = img.width() / 3;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                ++red;
                if (x < split) ++redLeft;
            }
        }
    EXPECT_GT(red, 150) << file;
    EXPECT_EQ(redLeft, 0) << file;

    ASSERT_TRUE(dlg->ClickDlgButton(pf::IDCANCEL));
    EXPECT_EQ(owner.closed, 1);
    dlg.reset();
    presenter->Flush();
    presenter.reset();
    kvqt::RemoveWidgetMaker(maker);
}

}  // namespace
