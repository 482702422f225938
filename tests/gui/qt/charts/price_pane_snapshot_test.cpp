// A price pane painted by hand on a small host and drawn by the presenter's replay: the
// colours a user sees at chosen points (candle bodies, background, data window, price tag).
// The picture is saved as <build>/artifacts/gui/price_pane/price_pane.png.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "tests/gui/qt/charts/ChartShots.h"
#include "charts/PricePane.h"
#include "tests/gui/qt/controls_fixture.h"
#include "gui/qt/PaintReplay.h"
#include "platform/gdi/DC.h"
#include "tests/charts/ChartTestHost.h"

namespace {

std::filesystem::path ArtifactsDir() { return chartshots::ArtifactsDir("price_pane"); }

void SaveShot(const QImage& img, const char* name) {
    const std::filesystem::path dir = ArtifactsDir();
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(img.save(QString::fromStdString((dir / name).string()))) << (dir / name);
}

QColor Q(pf::COLORREF c) { return kvqt::ToQColor(c); }

}  // namespace

TEST(PricePaneSnapshot, CandlesDataWindowAndTag) {
    qtctl::App();
    ChartTestHost host(0, 0, 300, 180);
    host.BarSpacing = 12;
    host.BarGap = 2;
    host.VisibleBarCount = 25;
    host.BackColor = pf::RGB(16, 16, 48);
    host.UpColor = pf::RGB(0, 200, 0);
    host.DownColor = pf::RGB(220, 0, 0);
    host.UpWickColor = pf::RGB(0, 120, 0);
    host.DownWickColor = pf::RGB(120, 0, 0);
    host.ScaleColor = pf::RGB(200, 200, 200);
    host.FrameColor = pf::RGB(200, 200, 200);
    host.DataWindowBackColor = pf::RGB(255, 255, 200);
    host.PriceOnAxis = 1;
    // 20 bars climbing from 10 to about 20, every third one falling; the last one rises.
    for (int i = 0; i < 20; ++i) {
        const double base = 10 + i * 0.5;
        const bool falling = i % 3 == 2;
        const double open = falling ? base + 1.5 : base;
        const double close = falling ? base : base + 1.5;
        host.AddBar(2026, 1, 5 + i, open, base + 2, base - 0.5, close);
    }
    CPricePane pane(&host);
    pane.SetVerticalExtent(0, 180);
    const QSize size(host.ClientRight, 200);
    pf::RecordingDC dc(size.width(), size.height());
    pane.LayoutCaptionRect(dc);
    dc.FillSolidRect(pf::RECT{0, 0, size.width(), size.height()}, host.BackColor);
    pane.DrawFrame(dc);
    pane.DrawPrices(dc);
    pane.DrawCaptionLine(dc, 0);
    ASSERT_EQ(pane.DrawLastBar(dc, 19), 0);
    ASSERT_EQ(pane.DrawDataWindow(dc, pf::POINT{2 + 12 * 2 + 3, 60}), 2);

    const QImage img = kvqt::RenderDisplayList(dc.List(), size, Qt::black);
    SaveShot(img, "price_pane.png");

    auto bodyCentre = [&](int i) {
        const auto& b = host.PriceBars[static_cast<size_t>(i)];
        return QPoint(pane.BarToX(i) + 3, (pane.PriceToY(b.GetOpen()) + pane.PriceToY(b.GetClose())) / 2);
    };
    // Candles right of the data window: a rising body, a falling one, the newest (drawn alone).
    EXPECT_EQ(img.pixelColor(bodyCentre(15)), Q(host.UpColor));
    EXPECT_EQ(img.pixelColor(bodyCentre(14)), Q(host.DownColor));
    EXPECT_EQ(img.pixelColor(bodyCentre(19)), Q(host.UpColor));
    // The gap between two slots, on a row that carries no scale line.
    int y = pane.PriceToY(host.PriceBars[10].GetHigh()) + 20;
    while (pane.GridValues.count(y)) ++y;
    EXPECT_EQ(img.pixelColor(pane.BarToX(10) + 11, y), Q(host.BackColor));
    // The data window, in the upper left corner (the first bar is low), away from its text.
    const pf::RECT box = pane.CaptionRect;
    EXPECT_EQ(box.top, pane.Top);
    EXPECT_EQ(img.pixelColor(box.right - 3, box.bottom - 3), Q(host.DataWindowBackColor));
    EXPECT_EQ(img.pixelColor(box.right - 1, box.top + 5), QColor(0, 0, 0)) << "its frame";
    // The tag of a rising last bar is green, right of the plot at the close's row (its top
    // row, above the glyphs).
    const int tagTop = pane.PriceToY(host.PriceBars.back().GetClose()) - host.TextHeight / 2;
    EXPECT_EQ(img.pixelColor(host.ClientRight - 3, tagTop), QColor(0, 255, 0));
}
