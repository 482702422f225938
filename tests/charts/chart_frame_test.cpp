// The chart frames' tool bars: their pictures, and the buttons' and combos' commands reaching
// the frame's active view.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/doc/View.h"
#include "res/Resources.h"

namespace {

// Creates chart frames with their tool bars and tests them from outside. One test checks each
// button's image index and pixels against the resource tables; the other injects clicks and a key
// press, then compares what the active view received. That view's message map turns commands into
// entries in two vectors, so a lost, repeated or reordered command fails the comparison. A frame
// must be created before its bar is read, and the view made active before input is sent.
constexpr pf::UINT kZoomIn = 33119;
constexpr pf::UINT kScrollLeft = 33121;
constexpr pf::UINT kFit = 33245;

// What a chart view does with the bar: records the commands, greys "scroll left".
class ToolbarView : public pf::View {
public:
    std::vector<pf::UINT> commands;
    std::vector<int> periods;

protected:
    void OnZoomIn() { commands.push_back(kZoomIn); }
    void OnFit() { commands.push_back(kFit); }
    // Reads the combo during the notification, so the selection must already have moved by then.
    // The parent has to be a chart frame, because the lookup yields null for other frames and is
    // not checked here.
    void OnPeriod() { periods.push_back(ChartFrameBarsOf(GetParentFrame())->PeriodCombo().GetCurSel()); }
    void OnUpdateScrollLeft(pf::CmdUI* ui) { ui->Enable(false); }
    PF_DECLARE_MESSAGE_MAP()
};

// kScrollLeft has an update entry but no command entry, while the other two buttons have only
// command entries; the greying checks rely on that difference.
PF_BEGIN_MESSAGE_MAP(ToolbarView, pf::View)
    ON_COMMAND(kZoomIn, OnZoomIn)
    ON_COMMAND(kFit, OnFit)
    ON_CBN_SELCHANGE(kChartPeriodComboId, OnPeriod)
    ON_UPDATE_COMMAND_UI(kScrollLeft, OnUpdateScrollLeft)
PF_END_MESSAGE_MAP()

// Pixels of a picture other than the button face.
int DrawnPixels(const pf::Bitmap& image) {
    int n = 0;
    // Each comparison adds 0 or 1. The grey has three equal channels, so the channel order of a
    // colour value does not matter.
    for (pf::COLORREF c : image.Pixels()) n += c != 0xC0C0C0;
    return n;
}

class ChartFrameBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    pf::MessageLoop loop;
};

TEST_F(ChartFrameBarTest, PicturesFollowTheButtonsOfEachBar) {
    CChildChartFrame1 chart;
    CChildTickChartFrm tick;
    ASSERT_TRUE(chart.Create(nullptr, pf::RECT{0, 0, 900, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    ASSERT_TRUE(tick.Create(nullptr, pf::RECT{0, 0, 400, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    pf::ToolBar& bar = chart.ToolBar();
    EXPECT_EQ(chart.StripResource(), 156);
    EXPECT_EQ(bar.GetImageCount(), 22);
    EXPECT_EQ(bar.GetImageSize().cx, 16);
    EXPECT_EQ(bar.GetImageSize().cy, 16);
    EXPECT_EQ(tick.StripResource(), 187);
    EXPECT_EQ(tick.ToolBar().GetImageCount(), 6);

    // Every command button shows a picture of its own; the combos' places show none.
    const struct {
        CChartFrameBars* frame;
        int resource;
    } bars[] = {{&chart, 156}, {&tick, 187}};
    for (const auto& b : bars) {
        pf::ToolBar& tb = b.frame->ToolBar();
        // Starts empty for each bar, since the two bars share pictures for the same commands and
        // one common set would report those as repeats.
        std::set<std::vector<pf::COLORREF>> seen;
        for (pf::UINT id : ChartToolbarButtons(b.resource)) {
            if (id == 0) continue;
            const int index = b.frame->ItemIndex(id);
            // Stops the test on -1, which must not go on to GetButton as an index.
            ASSERT_GE(index, 0) << id;
            const pf::ToolBar::Button button = tb.GetButton(index);
            if (id == kChartPeriodComboId || id == kChartMinutesComboId) {
                EXPECT_TRUE(button.style & pf::TBBS_SEPARATOR);
                continue;
            }
            EXPECT_EQ(button.image, ChartToolbarImage(b.resource, id)) << id;
            const pf::Bitmap image = tb.GetImage(button.image);
            EXPECT_GT(DrawnPixels(image), 8) << id;
            EXPECT_TRUE(seen.insert(image.Pixels()).second) << id << " repeats a picture";
        }
    }
    // The tick bar's pictures are the chart bar's for the same commands.
    for (pf::UINT id : ChartToolbarButtons(187))
        EXPECT_EQ(tick.ToolBar().GetImage(ChartToolbarImage(187, id)).Pixels(),
                  bar.GetImage(ChartToolbarImage(156, id)).Pixels())
            << id;

    // The spread bar borrows the loaded pictures command by command.
    ASSERT_TRUE(chart.ReloadToolbar(258));
    for (pf::UINT id : {kScrollLeft, kFit, pf::UINT{33141}, pf::UINT{33201}})
        EXPECT_EQ(bar.GetButton(bar.CommandToIndex(id)).image, ChartToolbarImage(156, id)) << id;
    // A command without a picture in a bar's table gives -1: 33227 is image 12 for 156 and absent
    // for 187.
    EXPECT_EQ(ChartToolbarImage(156, 33227), 12);
    EXPECT_EQ(ChartToolbarImage(187, 33227), -1);
    EXPECT_EQ(ChartToolbarImage(258, kZoomIn), -1);

    EXPECT_EQ(ChartFrameBarsOf(&chart), &chart);
    pf::FrameWnd bare;
    EXPECT_EQ(ChartFrameBarsOf(&bare), nullptr);
    EXPECT_EQ(ChartFrameBarsOf(nullptr), nullptr);
    chart.DestroyWindow();
    tick.DestroyWindow();
}

TEST_F(ChartFrameBarTest, ButtonsAndCombosReachTheActiveView) {
    for (bool floating : {true, false}) {
        std::unique_ptr<pf::FrameWnd> frame;
        if (floating)
            frame = std::make_unique<CChildChartFrame1>();
        else
            frame = std::make_unique<CChildChartFrame>();
        ASSERT_TRUE(frame->Create(nullptr, pf::RECT{0, 0, 900, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ToolbarView view;
        ASSERT_TRUE(view.Create(frame.get(), frame->GetInnerClientRect(), pf::AFX_IDW_PANE_FIRST));
        frame->SetActiveView(&view);
        CChartFrameBars* bars = ChartFrameBarsOf(frame.get());
        ASSERT_NE(bars, nullptr);
        pf::ToolBar& bar = bars->ToolBar();

        pf::InputInjector in;
        for (pf::UINT id : {kZoomIn, kFit}) {
            const pf::RECT r = bar.GetItemRect(bar.CommandToIndex(id));
            // Clicks the middle of the button; one spanning x 10 to 34 would be hit at 22.
            in.Click(&bar, pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }
        EXPECT_EQ(view.commands, (std::vector<pf::UINT>{kZoomIn, kFit})) << floating;

        // Selecting from code must not notify the view: the single expected entry, 6, comes from
        // the Down key moving on from 5. Focus is set first so that the key reaches the combo.
        bars->PeriodCombo().SetCurSel(5);
        bars->PeriodCombo().SetFocus();
        in.PressKey(pf::VK_DOWN);  // "Daily"
        EXPECT_EQ(view.periods, std::vector<int>{6}) << floating;

        // The view's update handlers drive the buttons; a command nobody handles is greyed.
        frame->OnIdleUpdateCmdUI();
        EXPECT_FALSE(bar.IsButtonEnabled(kScrollLeft));
        EXPECT_TRUE(bar.IsButtonEnabled(kZoomIn));
        EXPECT_FALSE(bar.IsButtonEnabled(33118));
        // The child view's window goes before its parent frame's, while both objects still exist.
        view.DestroyWindow();
        frame->DestroyWindow();
    }
}

}  // namespace
