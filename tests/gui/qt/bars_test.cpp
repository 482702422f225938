// A frame's tool bar and status bar as Qt bars, floating bars, owned top-level windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <functional>
#include <thread>

#include "controls_fixture.h"
#include "gui/qt/BarWidgets.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Frame.h"

namespace {

constexpr pf::UINT kBold = 40010, kGrey = 40011;

bool Spin(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class BarFrame : public pf::FrameWnd {
public:
    bool boldOn = true;
    int bold = 0;

protected:
    void OnBold() { ++bold; }
    void OnUpdateBold(pf::CmdUI* ui) { ui->SetCheck(boldOn ? 1 : 0); }
    void OnGrey() {}
    void OnUpdateGrey(pf::CmdUI* ui) { ui->Enable(false); }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(BarFrame, pf::FrameWnd)
    ON_COMMAND(kBold, OnBold)
    ON_UPDATE_COMMAND_UI(kBold, OnUpdateBold)
    ON_COMMAND(kGrey, OnGrey)
    ON_UPDATE_COMMAND_UI(kGrey, OnUpdateGrey)
PF_END_MESSAGE_MAP()

struct WithApp {
    WithApp() { qtctl::App(); }
};

struct BarsTest : ::testing::Test, WithApp {
    pf::MessageLoop loop;
    int maker = kvqt::RegisterControlWidgets();
    std::unique_ptr<kvqt::Presenter> presenter = std::make_unique<kvqt::Presenter>(loop);
    ~BarsTest() override {
        presenter.reset();
        kvqt::RemoveWidgetMaker(maker);
    }

    // Two 16 x 16 images: red, then green.
    static pf::Bitmap Strip() {
        std::vector<pf::COLORREF> px(32 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) px[static_cast<size_t>(y * 32 + x)] = x < 16 ? pf::RGB(255, 0, 0) : pf::RGB(0, 255, 0);
        return pf::Bitmap(32, 16, std::move(px));
    }
};

TEST_F(BarsTest, ToolBarAndStatusBarShowTheModelsItemsAndFollowIt) {
    BarFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{20, 20, 620, 420}));
    pf::ToolBar tb;
    ASSERT_TRUE(tb.Create(&frame));
    const pf::UINT ids[] = {kBold, pf::ID_SEPARATOR, kGrey, pf::ID_SEPARATOR};
    ASSERT_TRUE(tb.SetButtons(ids, 4));
    tb.SetBitmap(Strip(), pf::SIZE{16, 16});
    tb.SetButtonStyle(0, pf::TBBS_CHECKBOX);
    pf::ComboBox combo;
    ASSERT_TRUE(combo.Create(&tb, pf::RECT{0, 0, 120, 150}, 500, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
    combo.AddString("MSFT");
    combo.AddString("IBM");
    ASSERT_TRUE(tb.SetControl(3, &combo, 120));
    pf::StatusBar sb;
    ASSERT_TRUE(sb.Create(&frame));
    const pf::UINT panes[] = {pf::ID_SEPARATOR, pf::ID_INDICATOR_NUM};
    ASSERT_TRUE(sb.SetIndicators(panes, 2));
    sb.SetPaneInfo(1, pf::ID_INDICATOR_NUM, pf::SBPS_NORMAL, 60);
    sb.SetPaneText(1, "NUM");
    tb.OnUpdateCmdUI(&frame, true);
    presenter->Flush();

    auto* main = qobject_cast<QMainWindow*>(presenter->FindWidget(&frame));
    auto* tbw = dynamic_cast<kvqt::ToolBarView*>(presenter->FindWidget(&tb));
    auto* sbw = dynamic_cast<kvqt::StatusBarView*>(presenter->FindWidget(&sb));
    ASSERT_TRUE(main && tbw && sbw);
    EXPECT_EQ(tbw->window(), main);
    EXPECT_EQ(tbw->geometry(), kvqt::Presenter::ChildGeometry(&tb));

    // Buttons: the strip's images, check and grey state from the update handlers.
    QAction* boldAct = tbw->ActionAt(0);
    QAction* greyAct = tbw->ActionAt(2);
    ASSERT_TRUE(boldAct && greyAct);
    EXPECT_EQ(tbw->ActionAt(1), nullptr);   // a separator
    ASSERT_FALSE(boldAct->icon().isNull());
    EXPECT_EQ(boldAct->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_EQ(greyAct->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 255, 0));
    EXPECT_TRUE(boldAct->isCheckable());
    EXPECT_TRUE(boldAct->isChecked());
    EXPECT_TRUE(boldAct->isEnabled());
    EXPECT_FALSE(greyAct->isEnabled());
    // The combo placed at the separator is a combo inside the bar, with the model's items.
    auto* qcombo = qobject_cast<QComboBox*>(presenter->FindWidget(&combo));
    ASSERT_NE(qcombo, nullptr);
    EXPECT_TRUE(tbw->isAncestorOf(qcombo));
    EXPECT_EQ(qcombo->count(), 2);

    // A click is the model's: the check flips and the frame gets the command.
    boldAct->trigger();
    EXPECT_EQ(frame.bold, 1);
    EXPECT_EQ(tb.GetCheck(kBold), 0);
    EXPECT_FALSE(boldAct->isChecked());
    // A later update handler's answer reaches the button.
    frame.boldOn = true;
    tb.OnUpdateCmdUI(&frame, true);
    presenter->Flush();
    EXPECT_TRUE(boldAct->isChecked());

    // Status bar: the message pane stretches, the indicator keeps the model's width.
    ASSERT_NE(sbw->Pane(1), nullptr);
    // The idle text is the string table's when one is registered (another test of this program
    // may have registered the program's), else "Ready".
    const std::string idle = pf::LoadString(pf::AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(sbw->Pane(0)->text(), QString::fromStdString(idle.empty() ? "Ready" : idle));
    EXPECT_EQ(sbw->Pane(1)->text(), "NUM");
    EXPECT_EQ(sbw->Pane(1)->width(), sb.GetItemRect(1).right - sb.GetItemRect(1).left);
    EXPECT_EQ(sbw->Pane(1)->maximumWidth(), 64);
    // A pane text set on another thread shows once the Qt thread has pumped.
    std::thread([&] { sb.SetPaneText(1, "CAPS"); }).join();
    EXPECT_TRUE(Spin([&] { return sbw->Pane(1)->text() == "CAPS"; }));
    sb.SetPaneStyle(1, pf::SBPS_DISABLED);
    presenter->Flush();
    EXPECT_EQ(sbw->Pane(1)->text(), "");

    // Hidden and shown with the model.
    frame.ShowControlBar(&tb, false);
    frame.ShowControlBar(&sb, false);
    presenter->Flush();
    EXPECT_TRUE(tbw->isHidden());
    EXPECT_TRUE(sbw->isHidden());
    frame.ShowControlBar(&tb, true);
    presenter->Flush();
    EXPECT_FALSE(tbw->isHidden());
    EXPECT_TRUE(sbw->isHidden());
    // A change made while hidden (which paints nothing) shows when the bar does.
    sb.SetPaneStyle(1, pf::SBPS_NORMAL);
    sb.SetPaneText(1, "SCRL");
    frame.ShowControlBar(&sb, true);
    presenter->Flush();
    EXPECT_FALSE(sbw->isHidden());
    EXPECT_EQ(sbw->Pane(1)->text(), "SCRL");

    // Floating: a small window of its own above the frame, at the bar's point; docked again,
    // back inside the frame.
    frame.FloatControlBar(&tb, pf::POINT{300, 250});
    presenter->Flush();
    QWidget* fl = tbw->FloatFrame();
    ASSERT_NE(fl, nullptr);
    EXPECT_TRUE(fl->isWindow());
    EXPECT_TRUE(fl->isVisible());
    EXPECT_EQ(tbw->window(), fl);
    EXPECT_EQ(fl->parentWidget(), main);
    EXPECT_EQ(fl->pos(), QPoint(300, 250));
    EXPECT_TRUE(tbw->isAncestorOf(qcombo));
    // The user moving the small frame moves the bar's floating point; closing it hides the bar.
    fl->move(320, 260);
    EXPECT_EQ(tb.GetFloatingPoint().x, 320);
    EXPECT_EQ(tb.GetFloatingPoint().y, 260);
    fl->close();
    presenter->Flush();
    EXPECT_FALSE(tb.IsVisible());
    EXPECT_FALSE(fl->isVisible());
    frame.ShowControlBar(&tb, true);
    frame.DockControlBar(&tb, pf::AFX_IDW_DOCKBAR_TOP);
    presenter->Flush();
    EXPECT_EQ(tbw->FloatFrame(), nullptr);
    EXPECT_EQ(tbw->window(), main);
    EXPECT_EQ(tbw->geometry(), kvqt::Presenter::ChildGeometry(&tb));
    frame.DestroyWindow();
}

// Windows that exist before the presenter are adopted: a bar's control is asked for while the
// bar's own widget is being made.
TEST_F(BarsTest, ABarMadeBeforeThePresenterHoldsItsControl) {
    presenter.reset();
    BarFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{20, 20, 420, 320}));
    pf::ToolBar tb;
    ASSERT_TRUE(tb.Create(&frame));
    const pf::UINT ids[] = {kBold, pf::ID_SEPARATOR};
    ASSERT_TRUE(tb.SetButtons(ids, 2));
    pf::ComboBox combo;
    ASSERT_TRUE(combo.Create(&tb, pf::RECT{0, 0, 100, 150}, 501, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
    ASSERT_TRUE(tb.SetControl(1, &combo, 100));
    presenter = std::make_unique<kvqt::Presenter>(loop);
    presenter->Flush();
    QWidget* tbw = presenter->FindWidget(&tb);
    auto* qcombo = qobject_cast<QComboBox*>(presenter->FindWidget(&combo));
    ASSERT_TRUE(tbw && qcombo);
    EXPECT_TRUE(tbw->isAncestorOf(qcombo));
    EXPECT_EQ(qcombo->parentWidget()->width(), 100);   // the separator's width
    frame.DestroyWindow();
}

TEST_F(BarsTest, OwnedTopLevelWindowIsTransientForItsOwner) {
    BarFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{20, 20, 420, 320}));
    pf::Wnd owned, free;
    ASSERT_TRUE(owned.CreateEx(0, "Owned", pf::WS_POPUP | pf::WS_CAPTION | pf::WS_VISIBLE, pf::RECT{100, 100, 300, 200}, &frame, 0));
    ASSERT_TRUE(free.CreateEx(0, "Free", pf::WS_POPUP | pf::WS_CAPTION | pf::WS_VISIBLE, pf::RECT{500, 100, 700, 200}, nullptr, 0));
    presenter->Flush();
    QWidget* main = presenter->FindWidget(&frame);
    QWidget* ow = presenter->FindWidget(&owned);
    QWidget* fw = presenter->FindWidget(&free);
    ASSERT_TRUE(main && ow && fw);
    EXPECT_TRUE(ow->isWindow());
    EXPECT_EQ(ow->parentWidget(), main);
    EXPECT_EQ(ow->geometry(), QRect(100, 100, 200, 100));
    ASSERT_TRUE(Spin([&] { return ow->windowHandle() && ow->windowHandle()->transientParent(); }));
    EXPECT_EQ(ow->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_EQ(fw->parentWidget(), nullptr);
    // Destroying the owner takes the owned window's widget with it, in order.
    frame.DestroyWindow();
    EXPECT_FALSE(owned.IsWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(presenter->FindWidget(&owned), nullptr);
    free.DestroyWindow();
}

}  // namespace
