// The chart dialogs as the Qt presenter shows them: each dialog is run modally, drawn offscreen,
// checked to show something, and saved as a PNG under <build>/artifacts/gui/chart_dialogs (the
// chart view that opens them comes later; until then this is where they can be looked at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <unistd.h>

#include "tests/gui/qt/charts/ChartShots.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/IndicatorParamDlg.h"
#include "charts/LineSampleStatic.h"
#include "charts/OverlayDlg.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/charts/ChartTestHost.h"

// Leaks inside the system's font and bus libraries are theirs, not ours (for the whole program).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace {

using chartshots::App;

std::filesystem::path ArtifactsDir() { return chartshots::ArtifactsDir("chart_dialogs"); }

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A chart window with a few studies and overlays, for the dialogs to show.
class ShowcaseView : public IChartViewOps {
public:
    ShowcaseView() {
        studies.emplace_back(6);
        studies.back().SetIntParams(14, 30, 70, 0, 0, 0);
        studies.emplace_back(17);
        studies.back().SetIntParams(14, 3, 5, 80, 20, 1);
        overlays.emplace_back(36);
        overlays.emplace_back(52);
    }
    void SetChartStyle(int style) override { host.ChartStyle = style; }
    void AddOverlay(const CChartPara& p) override { overlays.emplace_back(p); }
    void RemoveOverlay(int kind) override {
        overlays.remove_if([kind](const CChartPara& p) { return p.GetKind() == kind; });
    }
    void AddStudyPane(const CChartPara& p) override { studies.emplace_back(p); }
    void RemoveStudyPane(int) override {}
    void AddSupportLine(double, pf::COLORREF) override {}
    void RecomputeStudies() override {}
    void ReloadChartData() override {}
    CChartHost& GetHost() override { return host; }
    std::vector<CChartPara> GetOverlayRecords() override { return {overlays.begin(), overlays.end()}; }
    std::vector<CChartPara> GetStudyPaneRecords() override { return {studies.begin(), studies.end()}; }
    bool IsTickChart() const override { return false; }
    bool IsChartValid() override { return true; }

    ChartTestHost host;
    std::list<CChartPara> studies, overlays;
};

class ChartDialogsPresenter : public ::testing::Test {
protected:
    ChartDialogsPresenter() {
        App();
        res::RegisterAll();
        maker_ = kvqt::RegisterControlWidgets();
        presenter_ = std::make_unique<kvqt::Presenter>(loop_);
        std::filesystem::create_directories(ArtifactsDir());
    }
    ~ChartDialogsPresenter() override {
        presenter_.reset();
        kvqt::RemoveWidgetMaker(maker_);
    }

    // Runs `dlg` modally in the presenter: `prepare` acts on it once shown, then a picture is
    // saved as `name`.png, `check` looks at the shown dialog, and the dialog is ended. Returns
    // the number of distinct colours seen.
    int Shoot(pf::Dialog& dlg, const std::string& name, std::function<void(pf::Dialog&)> prepare = {},
              std::function<void(pf::Dialog&)> check = {}) {
        file_ = (ArtifactsDir() / (name + ".png")).string();
        std::filesystem::remove(file_);
        colours_ = 0;
        tries_ = 0;
        act_ = [this, &dlg, prepare, check] {
            if (!dlg.GetSafeHwnd() || !dlg.IsWindowVisible()) {
                // Bounded: a dialog that never shows ends the run (the missing file fails the test).
                if (++tries_ > 300) {
                    if (dlg.GetSafeHwnd()) dlg.EndDialog(pf::IDCANCEL);
                } else {
                    QTimer::singleShot(10, act_);
                }
                return;
            }
            if (prepare) prepare(dlg);
            presenter_->Flush();
            Spin(40);
            if (QWidget* w = presenter_->FindWidget(&dlg)) {
                const QImage img = w->window()->grab().toImage();
                QSet<QRgb> seen;
                for (int y = 0; y < img.height(); y += 3)
                    for (int x = 0; x < img.width(); x += 3) seen.insert(img.pixel(x, y));
                colours_ = static_cast<int>(seen.size());
                width_ = img.width();
                img.save(QString::fromStdString(file_));
            }
            if (check) check(dlg);
            dlg.EndDialog(pf::IDCANCEL);
        };
        QTimer::singleShot(10, act_);
        dlg.DoModal();
        EXPECT_TRUE(std::filesystem::exists(file_)) << file_;
        EXPECT_GT(width_, 150) << file_;
        return colours_;
    }

    pf::MessageLoop loop_;
    int maker_ = 0;
    std::unique_ptr<kvqt::Presenter> presenter_;
    std::function<void()> act_;
    std::string file_;
    int colours_ = 0, width_ = 0, tries_ = 0;
};

TEST_F(ChartDialogsPresenter, OverlayAndParameterDialogs) {
    ShowcaseView view;
    COverlayDlg overlay(view);
    EXPECT_GT(Shoot(overlay, "overlay",
                    [](pf::Dialog& d) {
                        dynamic_cast<pf::ComboBox*>(d.GetDlgItem(IDC_COV_INDICATORS))->PickItem(15);
                    }),
              3);
    CChartPara stochastic(17);
    stochastic.SetIntParams(14, 3, 5, 80, 20, 2);
    CIndicatorParamDlg params(stochastic);
    EXPECT_GT(Shoot(params, "indicator_param_stochastic"), 3);
    CChartPara macd(19);
    macd.SetIntParams(12, 26, 9, 0, 0, 0);
    macd.SetColor(0, 0x0000FF);
    macd.SetColor(1, 0x00A000);
    macd.SetColor(2, 0xFF0000);
    CIndicatorParamDlg macdParams(macd);
    // Each line sample shows its colour's line, not the template's dashes.
    EXPECT_GT(Shoot(macdParams, "indicator_param_macd", {},
                    [this, &macdParams](pf::Dialog&) {
                        for (CLineSampleStatic& sample : macdParams.m_sample) {
                            QWidget* w = presenter_->FindWidget(&sample);
                            ASSERT_NE(w, nullptr);
                            const QImage img = w->grab().toImage();
                            EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), kvqt::ToQColor(sample.GetColor()));
                            EXPECT_EQ(img.pixelColor(img.width() / 2, 0), QColor(Qt::white));
                        }
                    }),
              3);
}

TEST_F(ChartDialogsPresenter, SmallDialogs) {
    ShowcaseView view;
    std::vector<CChartSingleQuote> bars;
    for (int i = 0; i < 3; ++i) {
        CChartSingleQuote b(13.0, 9.0, 14.0, 8.0, 100);
        b.SetTimeText("2026010" + std::to_string(5 + i));
        bars.push_back(b);
    }
    CErrorTickDlg tick(1, &bars, "MSFT", &view);
    Shoot(tick, "error_tick");

    ChartFibonacciLevels fib{110.0, 100.0, kInitialFibonacciLevels, 1};
    CFibonacciDlg fibonacci(fib);
    Shoot(fibonacci, "fibonacci");

    const std::vector<int> saved = g_ChartMinuteList;
    g_ChartMinuteList = DefaultChartMinuteList();
    CMinuteListDlg minutes;
    Shoot(minutes, "minute_list");
    g_ChartMinuteList = saved;

    CSupportLineDlg support(view);
    support.m_price = 101.25;
    // The colour box shows the chosen swatch (item 9, red).
    Shoot(support, "support_line", {}, [this](pf::Dialog& d) {
        QWidget* w = presenter_->FindWidget(d.GetDlgItem(IDC_CSL_COLOR));
        ASSERT_NE(w, nullptr);
        const QImage img = w->grab().toImage();
        EXPECT_EQ(img.pixelColor(img.width() / 3, img.height() / 2), QColor(255, 0, 0));
    });

    CSpreadChartDlg spread;
    spread.m_tickerA = "MSFT";
    Shoot(spread, "spread_chart");
}

}  // namespace
