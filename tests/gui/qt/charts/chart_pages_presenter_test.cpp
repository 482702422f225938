// The chart settings sheets as the Qt presenter shows them: each page of the "Chart Default"
// sheet (chart and compare chart) and of the "Parameter" sheet is drawn offscreen, checked to
// show its own controls, and saved as a PNG under <build>/artifacts/gui/chart_pages (the chart
// view that opens these sheets comes later; until then this is where they can be looked at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/gui/qt/charts/ChartShots.h"
#include "charts/ChartDefaultPages.h"
#include "charts/ChartParaPages.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/MessageLoop.h"
#include "res/Resources.h"
#include "tests/charts/ChartTestHost.h"

namespace {

using chartshots::App;

std::filesystem::path ArtifactsDir() { return chartshots::ArtifactsDir("chart_pages"); }

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Shot {
    std::string file;
    int width = 0, height = 0;
    int colours = 0;   // distinct colours in a sample of the picture: a blank page has one or two
};

class ChartPagesPresenter : public ::testing::Test {
protected:
    ChartPagesPresenter() {
        App();
        res::RegisterAll();
        maker_ = kvqt::RegisterControlWidgets();
        presenter_ = std::make_unique<kvqt::Presenter>(loop_);
        std::filesystem::create_directories(ArtifactsDir());
    }
    ~ChartPagesPresenter() override {
        presenter_.reset();
        kvqt::RemoveWidgetMaker(maker_);
    }

    // While the next modal sheet runs: shows each of its pages, saves a picture of each under
    // `name`_<page>.png, then presses `button`.
    void ShootNextSheet(const std::string& name, int button = pf::PSBTN_CANCEL) {
        shots_.clear();
        tries_ = 0;
        act_ = [this, name, button] {
            auto* sheet = dynamic_cast<pf::PropertySheet*>(pf::GetActiveWindow());
            if (sheet == nullptr) {
                // Bounded: a sheet that never shows ends the run (the shots then fail the test).
                if (++tries_ > 300) pf::PostQuitMessage(0);
                else QTimer::singleShot(10, act_);
                return;
            }
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                presenter_->Flush();
                Spin(30);
                QWidget* w = presenter_->FindWidget(sheet);
                if (w == nullptr) continue;
                const QImage img = w->window()->grab().toImage();
                Shot s;
                s.file = (ArtifactsDir() / (name + "_" + std::to_string(i + 1) + ".png")).string();
                s.width = img.width();
                s.height = img.height();
                QSet<QRgb> seen;
                for (int y = 0; y < img.height(); y += 3)
                    for (int x = 0; x < img.width(); x += 3) seen.insert(img.pixel(x, y));
                s.colours = static_cast<int>(seen.size());
                img.save(QString::fromStdString(s.file));
                shots_.push_back(s);
            }
            sheet->PressButton(button);
        };
        QTimer::singleShot(10, act_);
    }
    void ExpectShots(size_t pages) {
        ASSERT_EQ(shots_.size(), pages);
        for (const Shot& s : shots_) {
            EXPECT_TRUE(std::filesystem::exists(s.file)) << s.file;
            EXPECT_GT(s.width, 200) << s.file;
            EXPECT_GT(s.height, 100) << s.file;
            EXPECT_GT(s.colours, 3) << s.file;
        }
    }

    pf::MessageLoop loop_;
    int maker_ = 0;
    std::unique_ptr<kvqt::Presenter> presenter_;
    std::vector<Shot> shots_;
    std::function<void()> act_;
    int tries_ = 0;
};

TEST_F(ChartPagesPresenter, ChartDefaultSheets) {
    ChartDefaultValues v;
    ShootNextSheet("chart_default");
    EXPECT_FALSE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
    ExpectShots(3);
    ShootNextSheet("chart_default_compare");
    EXPECT_FALSE(RunChartDefaultSheet(v, ChartDefaultVariant::Compare));
    ExpectShots(3);
}

TEST_F(ChartPagesPresenter, ParameterSheet) {
    ChartTestHost host;
    ChartOverlayTable table{};
    for (int k = 0; k < CChartHost::kOverlayKinds; ++k) table[k] = host.OverlayDefaults[k];
    pf::PropertySheet sheet("Parameter");
    CChartParaPageMain main(ChartMainSettings{});
    main.Prepare(1, 2, "", 1, "", 1, nullptr);
    CChartParaPageESma esma(table);
    CChartParaPage121 strs(table);
    CChartParaPageCPD cpd(table);
    CChartParaPageBBKC others(table);
    for (pf::PropertyPage* p : {static_cast<pf::PropertyPage*>(&main), static_cast<pf::PropertyPage*>(&esma),
                                static_cast<pf::PropertyPage*>(&strs), static_cast<pf::PropertyPage*>(&cpd),
                                static_cast<pf::PropertyPage*>(&others)})
        sheet.AddPage(p);
    sheet.m_psh.dwFlags |= pf::PSH_NOAPPLYNOW;
    ShootNextSheet("parameter", pf::PSBTN_OK);
    EXPECT_EQ(sheet.DoModal(), pf::IDOK);
    ExpectShots(5);
}

}  // namespace
