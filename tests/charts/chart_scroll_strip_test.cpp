// The chart scroll strip's arrow glyphs on the recording DC.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "charts/ChartScrollStrip.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"

TEST(ChartScrollStripTest, ArrowsPointOutward) {
    CChartScrollStrip s;
    const pf::RECT strip{0, 380, 400, 400};
    s.SetScrollInfo(0, 95, 30, 50);
    const CChartScrollStrip::Parts p = s.Layout(strip);
    pf::RecordingDC dc(400, 400);
    s.Draw(dc, strip);

    // A glyph's tip is its one point on the arrow box's middle row; the other two make its base.
    int seen = 0;
    for (const pf::Command& c : dc.Commands()) {
        const auto* poly = std::get_if<pf::PolygonCmd>(&c);
        if (!poly) continue;
        ASSERT_EQ(poly->points.size(), 3u);
        const bool left = p.leftArrow.Contains(poly->points[0]);
        const pf::RECT& box = left ? p.leftArrow : p.rightArrow;
        ASSERT_TRUE(box.Contains(poly->points[0])) << poly->points[0].x;
        const int mid = (box.top + box.bottom) / 2;
        const auto tip = std::find_if(poly->points.begin(), poly->points.end(),
                                      [&](const pf::POINT& q) { return q.y == mid; });
        ASSERT_NE(tip, poly->points.end());
        for (const pf::POINT& q : poly->points) {
            if (&q == &*tip) continue;
            if (left)
                EXPECT_GT(q.x, tip->x) << "left arrow must point left";
            else
                EXPECT_LT(q.x, tip->x) << "right arrow must point right";
        }
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}
