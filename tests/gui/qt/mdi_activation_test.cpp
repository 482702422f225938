// A window the model opens and activates comes up active and in front in the MDI area, whatever
// state the window it was opened from was in: Qt's own re-activation of a sub-window it restores
// must neither win on screen nor reach the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/MDI.h"

namespace {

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

struct WithApp {
    WithApp() { qtctl::App(); }
};

// A child frame as a chart window has it: a combo that takes the keys (its tool bar's period
// choice) and a painted view that has the model's focus.
struct Child {
    pf::MDIChildWnd frame;
    pf::ComboBox combo;
    pf::Wnd view;

    bool Open(pf::MDIFrameWnd& main, int n) {
        const int off = 20 * n;
        if (!frame.LoadFrame(0, pf::WS_CHILD | pf::WS_OVERLAPPEDWINDOW, &main, nullptr, pf::RECT{off, off, off + 300, off + 200}))
            return false;
        frame.SetWindowText("Child " + std::to_string(n));
        if (!combo.Create(&frame, pf::RECT{0, 0, 100, 120}, 500, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST)) return false;
        combo.AddString("1 Min");
        return view.Create(&frame, pf::RECT{0, 30, 300, 200}, 501);
    }
    // What a document's frame does once its view is ready: shown, made the active child, the
    // view given the keys.
    void Activate() {
        frame.MDIActivate();
        view.SetFocus();
    }
};

struct MdiActivation : ::testing::Test, WithApp {
    pf::MessageLoop loop;
    int maker = kvqt::RegisterControlWidgets();
    std::unique_ptr<kvqt::Presenter> presenter = std::make_unique<kvqt::Presenter>(loop);
    pf::MDIFrameWnd main;
    std::vector<std::unique_ptr<Child>> children;
    QMdiArea* area = nullptr;

    void SetUp() override {
        ASSERT_TRUE(main.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 900, 700}));
        presenter->Flush();
        QWidget* mw = presenter->FindWidget(&main);
        ASSERT_NE(mw, nullptr);
        mw->activateWindow();
        ASSERT_TRUE(Spin([&] { return QApplication::activeWindow() == mw; }));
        area = mw->findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
    }
    ~MdiActivation() override {
        for (auto& c : children) c->frame.DestroyWindow();
        main.DestroyWindow();
        presenter.reset();
        kvqt::RemoveWidgetMaker(maker);
    }
    Child& Open() {
        children.push_back(std::make_unique<Child>());
        EXPECT_TRUE(children.back()->Open(main, static_cast<int>(children.size())));
        return *children.back();
    }
    QMdiSubWindow* Sub(Child& c) const { return qobject_cast<QMdiSubWindow*>(presenter->FindWidget(&c.frame)); }
    // Everything the model asked for is on screen, and what Qt did in return has reached the
    // model and come back.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            presenter->Flush();
            QApplication::processEvents();
            Spin([] { return false; }, 20);
        }
        presenter->Flush();
    }
    // `c` is the model's active child, its view the model's focus, and Qt shows the same: its
    // sub-window active and in front, the keys in its view.
    std::string Front(Child& c) const {
        if (main.MDIGetActive() != &c.frame) return "the model's active child is another";
        if (pf::Wnd::GetFocus() != &c.view) return "the model's focus left the new view";
        QMdiSubWindow* sub = Sub(c);
        if (sub == nullptr || area->activeSubWindow() != sub) return "another sub-window is active on screen";
        if (area->subWindowList(QMdiArea::StackingOrder).constLast() != sub) return "another sub-window lies in front";
        if (QApplication::focusWidget() != presenter->FindWidget(&c.view)) return "the keys are not in the new view";
        return "";
    }
};

// A chain of windows, each opened from the one before while that one had the keys in its view
// or its combo, maximised or not: every new one is in front and active, maximised when the one
// it was opened from was, and the one left behind is restored.
TEST_F(MdiActivation, AWindowOpenedFromAnotherComesUpActiveInFront) {
    struct Case {
        bool maximised;
        bool focusInCombo;
    };
    const Case cases[] = {{true, false}, {true, true}, {false, true}, {true, false}, {false, false}, {true, true}, {true, false}};
    Child& first = Open();
    first.Activate();
    Settle();
    EXPECT_EQ(Front(first), "");
    Child* from = &first;
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(step++));
        if (c.maximised) from->frame.MDIMaximize();
        else from->frame.MDIRestore();
        if (c.focusInCombo) {
            // A person chose a period: Qt's focus in the combo, the model's with it.
            QWidget* combo = presenter->FindWidget(&from->combo);
            ASSERT_NE(combo, nullptr);
            combo->setFocus(Qt::MouseFocusReason);
            from->combo.SetFocus();
        }
        Settle();
        ASSERT_EQ(from->frame.IsZoomed(), c.maximised);
        Child& next = Open();
        next.Activate();
        Settle();
        EXPECT_EQ(Front(next), "");
        EXPECT_EQ(next.frame.IsZoomed(), c.maximised);
        EXPECT_FALSE(from->frame.IsZoomed());
        EXPECT_EQ(Sub(next)->isMaximized(), c.maximised);
        EXPECT_FALSE(Sub(*from)->isMaximized());
        from = &next;
    }
}

// A window opened once a box asked from the window before has closed (a comparison chart after
// its symbols were asked): Qt gives the main window its last focus back when the box goes, and
// the window that focus was in must not come back in front.
TEST_F(MdiActivation, AWindowOpenedAfterAModalBoxComesUpActiveInFront) {
    Child& from = Open();
    from.Activate();
    from.frame.MDIMaximize();
    Settle();
    ASSERT_EQ(Front(from), "");
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->property("kvId").toInt() == pf::IDOK) b->click();
    });
    ASSERT_EQ(pf::MessageBox(&main, "Symbols", "Compare", pf::MB_OKCANCEL), pf::IDOK);
    Child& next = Open();
    next.Activate();
    Settle();
    EXPECT_EQ(Front(next), "");
    EXPECT_TRUE(next.frame.IsZoomed());
}

// A window that opens another and then puts the focus back on a field of its own (a list's double
// click that opens an order box): the window opened stays active and in front, on screen as in
// the model, however often the screen is brought up to date afterwards.
TEST_F(MdiActivation, AWindowOpenedStaysInFrontWhenItsOpenerTakesTheFocusBack) {
    Child& from = Open();
    from.Activate();
    Settle();
    ASSERT_EQ(Front(from), "");
    Child& next = Open();
    next.Activate();
    from.combo.SetFocus();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("update " + std::to_string(i));
        Settle();
        // Something else changes on screen: the picture is applied again.
        from.view.SetWindowText("tick " + std::to_string(i));
        EXPECT_EQ(main.MDIGetActive(), &next.frame);
        EXPECT_EQ(area->activeSubWindow(), Sub(next));
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).constLast(), Sub(next)) << "the opener came back in front";
    }
}

// A click on a window behind still brings it forward: the user's activation reaches the model.
TEST_F(MdiActivation, AUsersActivationStillReachesTheModel) {
    Child& a = Open();
    a.Activate();
    Child& b = Open();
    b.Activate();
    Settle();
    ASSERT_EQ(Front(b), "");
    area->setActiveSubWindow(Sub(a));
    Settle();
    EXPECT_EQ(main.MDIGetActive(), &a.frame);
    EXPECT_EQ(area->activeSubWindow(), Sub(a));
}

}  // namespace
