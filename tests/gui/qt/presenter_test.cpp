// The presenter's core on the offscreen platform: replaying pictures, pumping the model's loop
// inside Qt's, frames and menus, message boxes through the Qt modal host, the key table.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTreeView>
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QUrl>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>
#include <stdlib.h>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls_fixture.h"
#include "res/Resources.h"
#include "platform/base/File.h"
#include "gui/qt/ControlsList.h"
#include "gui/qt/DragDropQt.h"
#include "gui/qt/EventLoop.h"
#include "gui/qt/FrameWidgets.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/PaintReplayWidget.h"
#include "gui/qt/Presenter.h"
#include "gui/qt/PresenterKeys.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"

// Leaks inside the system's font and bus libraries are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace {

// Runs Qt's loop until `done` holds or `ms` pass; true when it held.
bool SpinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

pf::FillCmd Fill(pf::RECT rc, pf::COLORREF c, int rop2 = pf::R2_COPYPEN) {
    pf::FillCmd f;
    f.rc = rc;
    f.brush = pf::Brush(c);
    f.rop2 = rop2;
    f.clip = pf::Region(pf::RECT{0, 0, 100, 100});
    return f;
}

TEST(PaintReplay, FilledRectThenXorOverlapsAndClips) {
    qtctl::App();
    pf::DisplayList list;
    list.commands.push_back(Fill({10, 10, 30, 30}, pf::RGB(255, 0, 0)));
    list.commands.push_back(Fill({20, 20, 40, 40}, pf::RGB(255, 255, 255), pf::R2_XORPEN));
    pf::FillCmd clipped = Fill({0, 0, 100, 100}, pf::RGB(0, 0, 255));
    clipped.clip = pf::Region(pf::RECT{50, 50, 60, 60});
    list.commands.push_back(clipped);
    const QImage img = kvqt::RenderDisplayList(list, QSize(100, 100), Qt::white);
    EXPECT_EQ(img.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(25, 25), QColor(0, 255, 255));   // red ^ white
    EXPECT_EQ(img.pixelColor(35, 35), QColor(0, 0, 0));       // white ^ white
    EXPECT_EQ(img.pixelColor(30, 30), QColor(0, 0, 0));       // the XOR fill's inside, past the red
    EXPECT_EQ(img.pixelColor(40, 40), QColor(255, 255, 255)); // right/bottom edges excluded
    EXPECT_EQ(img.pixelColor(55, 55), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(49, 49), QColor(255, 255, 255)); // outside the clip
    // Drawing the XOR again restores what was there.
    list.commands.pop_back();
    list.commands.push_back(Fill({20, 20, 40, 40}, pf::RGB(255, 255, 255), pf::R2_XORPEN));
    const QImage twice = kvqt::RenderDisplayList(list, QSize(100, 100), Qt::white);
    EXPECT_EQ(twice.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(twice.pixelColor(35, 35), QColor(255, 255, 255));
}

TEST(PaintReplay, RectOutlineLayerAndInvert) {
    qtctl::App();
    pf::DisplayList list;
    pf::RectCmd r;
    r.rc = {10, 10, 20, 20};
    r.pen = pf::Pen(pf::PS_SOLID, 1, pf::RGB(0, 0, 0));
    r.brush = pf::Brush(pf::RGB(0, 255, 0));
    r.clip = pf::Region(pf::RECT{0, 0, 100, 100});
    list.commands.push_back(r);
    pf::InvertCmd inv;
    inv.rc = {60, 60, 70, 70};
    inv.clip = pf::Region(pf::RECT{0, 0, 100, 100});
    list.commands.push_back(inv);
    // A memory-DC layer combined with SRCINVERT.
    auto inner = std::make_shared<pf::DisplayList>();
    inner->commands.push_back(Fill({0, 0, 10, 10}, pf::RGB(255, 255, 255)));
    pf::LayerCmd layer;
    layer.src = {0, 0, 10, 10};
    layer.dst = {80, 80, 90, 90};
    layer.list = inner;
    layer.rop = pf::SRCINVERT;
    layer.clip = pf::Region(pf::RECT{0, 0, 100, 100});
    list.commands.push_back(layer);
    const QImage img = kvqt::RenderDisplayList(list, QSize(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 0, 0));     // the outline's corner
    EXPECT_EQ(img.pixelColor(19, 19), QColor(0, 0, 0));     // last pixel inside the rectangle
    EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 0, 0));   // right/bottom excluded
    EXPECT_EQ(img.pixelColor(15, 15), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(65, 65), QColor(0, 255, 255)); // inverted red
    EXPECT_EQ(img.pixelColor(85, 85), QColor(0, 255, 255)); // red ^ white
}

TEST(KeyMap, QtKeysToVirtualKeys) {
    struct Case {
        int key;
        bool keypad;
        unsigned vk;
        bool extended;
    };
    const Case cases[] = {
        {Qt::Key_A, false, 'A', false},          {Qt::Key_Z, false, 'Z', false},
        {Qt::Key_7, false, '7', false},          {Qt::Key_7, true, pf::VK_NUMPAD7, false},
        {Qt::Key_Enter, true, pf::VK_RETURN, true}, {Qt::Key_Return, false, pf::VK_RETURN, false},
        {Qt::Key_Left, false, pf::VK_LEFT, true}, {Qt::Key_Left, true, pf::VK_LEFT, false},
        {Qt::Key_Delete, false, pf::VK_DELETE, true}, {Qt::Key_F5, false, pf::VK_F5, false},
        {Qt::Key_F12, false, pf::VK_F12, false}, {Qt::Key_Shift, false, pf::VK_SHIFT, false},
        {Qt::Key_Control, false, pf::VK_CONTROL, false}, {Qt::Key_Alt, false, pf::VK_MENU, false},
        {Qt::Key_Escape, false, pf::VK_ESCAPE, false}, {Qt::Key_Tab, false, pf::VK_TAB, false},
        {Qt::Key_Backtab, false, pf::VK_TAB, false}, {Qt::Key_Exclam, false, '1', false},
        {Qt::Key_Plus, true, pf::VK_ADD, false}, {Qt::Key_Slash, true, pf::VK_DIVIDE, true},
        {Qt::Key_Comma, false, pf::VK_OEM_COMMA, false}, {Qt::Key_PageDown, false, pf::VK_NEXT, true},
        {Qt::Key_unknown, false, 0, false},
    };
    for (const Case& c : cases) {
        const kvqt::KeyMapping m = kvqt::MapQtKey(c.key, c.keypad);
        EXPECT_EQ(m.vk, c.vk) << std::hex << c.key << " keypad " << c.keypad;
        EXPECT_EQ(m.extended, c.extended) << std::hex << c.key << " keypad " << c.keypad;
    }
}

TEST(EventLoop, ModelTimerAndWorkerPostRunInsideQtLoopWithoutPolling) {
    qtctl::App();
    pf::MessageLoop loop;
    kvqt::EventLoopBridge bridge(loop);
    int timers = 0, posted = 0;
    pf::HWND h = pf::RegisterTarget([&](pf::HWND, pf::UINT m, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        if (m == pf::WM_TIMER) ++timers;
        if (m == pf::WM_USER + 1) ++posted;
        return 0;
    });
    pf::SetTimer(h, 7, 30);
    ASSERT_TRUE(SpinUntil([&] { return timers >= 2; }));
    pf::KillTimer(h, 7);

    // Idle: a second of nothing costs a handful of pumps at most.
    const uint64_t before = bridge.PumpCount();
    SpinUntil([] { return false; }, 300);
    EXPECT_LE(bridge.PumpCount() - before, 3u);

    std::thread worker([h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pf::PostMessage(h, pf::WM_USER + 1, 0, 0);
    });
    EXPECT_TRUE(SpinUntil([&] { return posted == 1; }));
    worker.join();
    pf::UnregisterTarget(h);
}

TEST(EventLoop, ModelQuitEndsQtLoopWithItsCode) {
    qtctl::App();
    pf::MessageLoop loop;
    kvqt::EventLoopBridge bridge(loop);
    QTimer::singleShot(20, [] { pf::PostQuitMessage(5); });
    EXPECT_EQ(QApplication::exec(), 5);
    EXPECT_TRUE(bridge.QuitSeen());
}

// The texts of a menu bar's or pop-up's actions, in order.
QStringList ActionTexts(const QList<QAction*>& acts) {
    QStringList out;
    for (QAction* a : acts) out << a->text();
    return out;
}

class MenuFrame : public pf::MDIFrameWnd {
public:
    bool checked = true;
    int commands = 0;

protected:
    void OnCheck() { ++commands; }
    void OnUpdateCheck(pf::CmdUI* ui) { ui->SetCheck(checked ? 1 : 0); }
    void OnUpdateGrey(pf::CmdUI* ui) { ui->Enable(false); }
    void OnGrey() {}
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(MenuFrame, pf::MDIFrameWnd)
    ON_COMMAND(40001, OnCheck)
    ON_UPDATE_COMMAND_UI(40001, OnUpdateCheck)
    ON_COMMAND(40002, OnGrey)
    ON_UPDATE_COMMAND_UI(40002, OnUpdateGrey)
PF_END_MESSAGE_MAP()

// The application object must exist before the presenter: a base made first.
struct WithApp {
    WithApp() { qtctl::App(); }
};

struct PresenterFixture : ::testing::Test, WithApp {
    pf::MessageLoop loop;
    std::unique_ptr<kvqt::Presenter> presenter = std::make_unique<kvqt::Presenter>(loop);
    ~PresenterFixture() override { presenter.reset(); }

    // A dialog's widget (or one of its items'), once the dialog exists and that widget shows.
    QWidget* Showing(pf::Dialog& dlg, pf::UINT item = 0) {
        if (!dlg.GetSafeHwnd()) return nullptr;
        QWidget* w = presenter->FindWidget(item != 0 ? dlg.GetDlgItem(item) : &dlg);
        return w != nullptr && w->isVisible() ? w : nullptr;
    }
};

TEST_F(PresenterFixture, MainFrameWithTwoMdiChildrenAndAFloatingFrame) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{10, 10, 610, 410}));
    frame.SetWindowText("Main");
    frame.ShowWindow(pf::SW_SHOW);
    pf::MDIChildWnd a, b;
    ASSERT_TRUE(a.LoadFrame(0, pf::WS_CHILD | pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, &frame, nullptr, pf::RECT{0, 0, 200, 150}));
    ASSERT_TRUE(b.LoadFrame(0, pf::WS_CHILD | pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, &frame, nullptr, pf::RECT{30, 30, 330, 230}));
    a.SetWindowText("Child A");
    pf::FrameWnd floating;
    ASSERT_TRUE(floating.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, &frame, nullptr, pf::RECT{700, 100, 900, 300}));
    presenter->Flush();

    auto* main = qobject_cast<QMainWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Main");
    auto* area = main->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 2);
    auto* subA = qobject_cast<QMdiSubWindow*>(presenter->FindWidget(&a));
    ASSERT_NE(subA, nullptr);
    EXPECT_EQ(subA->windowTitle(), "Child A");
    EXPECT_EQ(subA->widget()->size(), QSize(200, 150));   // the model's client size inside Qt's frame

    auto* fl = presenter->FindWidget(&floating);
    ASSERT_NE(fl, nullptr);
    EXPECT_TRUE(fl->isWindow());
    EXPECT_NE(fl, main);
    EXPECT_EQ(static_cast<kvqt::FrameWindow*>(fl)->Client()->geometry().size(), QSize(200, 200));

    // Placement: maximising a child and putting the floating frame on top reach Qt.
    b.MDIMaximize();
    floating.SetWindowPos(pf::HWND_TOPMOST, 0, 0, 0, 0, pf::SWP_NOMOVE | pf::SWP_NOSIZE);
    presenter->Flush();
    EXPECT_TRUE(presenter->FindWidget(&b)->isMaximized());
    EXPECT_TRUE(fl->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A child destroyed in the model leaves the MDI area.
    a.DestroyWindow();
    presenter->Flush();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area->subWindowList().size(), 1);
    floating.DestroyWindow();
    b.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(PresenterFixture, MenusShowCheckAndGreyStateFromUpdateHandlers) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
    pf::MenuTemplate t;
    t.items = {pf::MenuPopup("&View", {pf::MenuItem(40001, "&Check\tCtrl+K"), pf::MenuSeparator(),
                                       pf::MenuItem(40002, "&Grey")})};
    frame.SetMenu(pf::Menu(t));
    presenter->Flush();
    auto* fw = dynamic_cast<kvqt::FrameWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(fw->menuBar()->actions().size(), 1);

    QMenu* view = fw->PrepareMenu({0});
    ASSERT_NE(view, nullptr);
    auto acts = view->actions();
    ASSERT_EQ(acts.size(), 3);
    EXPECT_TRUE(acts[0]->isChecked());
    EXPECT_TRUE(acts[0]->isEnabled());
    EXPECT_TRUE(acts[1]->isSeparator());
    EXPECT_FALSE(acts[2]->isEnabled());

    frame.checked = false;
    acts = fw->PrepareMenu({0})->actions();
    EXPECT_FALSE(acts[0]->isChecked());

    // Choosing an item posts the command; the model's loop runs it inside Qt's.
    acts[0]->trigger();
    EXPECT_TRUE(SpinUntil([&] { return frame.commands == 1; }));
    frame.DestroyWindow();
}

// Titles that carry a price change the window menu at feed rate: however often the menu changed
// since the last round, the bar is built once, and shows the last.
TEST_F(PresenterFixture, AMenuChangedOftenWithinARoundIsBuiltOnceWithTheLast) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
    presenter->Flush();
    auto* fw = dynamic_cast<kvqt::FrameWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(fw, nullptr);
    struct CountAdds : QObject {
        int adds = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ActionAdded) ++adds;
            return false;
        }
    } count;
    fw->menuBar()->installEventFilter(&count);
    for (int i = 0; i < 10; ++i) {
        pf::MenuTemplate t;
        t.items = {pf::MenuPopup("File", {pf::MenuItem(40002, "Grey")}),
                   pf::MenuPopup("Window " + std::to_string(i), {pf::MenuItem(40001, "Tile")})};
        frame.SetMenu(pf::Menu(t));
    }
    presenter->Flush();
    EXPECT_EQ(ActionTexts(fw->menuBar()->actions()), QStringList({"File", "Window 9"}));
    EXPECT_EQ(count.adds, 2) << "the bar was built more than once";
    // Only a pop-up's items changed: that pop-up is filled again, the bar stays as it is.
    const QList<QAction*> before = fw->menuBar()->actions();
    pf::MenuTemplate t;
    t.items = {pf::MenuPopup("File", {pf::MenuItem(40002, "Grey")}),
               pf::MenuPopup("Window 9", {pf::MenuItem(40001, "Tile"), pf::MenuItem(40003, "&1 MSFT 101.25")})};
    frame.SetMenu(pf::Menu(t));
    presenter->Flush();
    EXPECT_EQ(fw->menuBar()->actions(), before);
    EXPECT_EQ(count.adds, 2);
    EXPECT_EQ(ActionTexts(before[1]->menu()->actions()), QStringList({"Tile", "&1 MSFT 101.25"}));
    fw->menuBar()->removeEventFilter(&count);
    frame.DestroyWindow();
}

// A pop-up filled again each round keeps one QMenu per nested pop-up, not one more each time.
TEST_F(PresenterFixture, APopUpFilledAgainAndAgainKeepsOneMenuPerNestedPopUp) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
    auto* fw = dynamic_cast<kvqt::FrameWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(fw, nullptr);
    for (int i = 0; i < 5; ++i) {
        pf::MenuTemplate t;
        t.items = {pf::MenuPopup("Window", {pf::MenuItem(40001, "Tile " + std::to_string(i)),
                                            pf::MenuPopup("Layouts", {pf::MenuItem(40002, "Grey")})})};
        frame.SetMenu(pf::Menu(t));
        presenter->Flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(fw->menuBar()->actions().size(), 1);
    QMenu* window = fw->menuBar()->actions()[0]->menu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->actions()[0]->text(), "Tile 4");
    EXPECT_EQ(window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
    frame.DestroyWindow();
}

// A menu given new titles shows them once the model's queue has run, not a round later: a
// click on the bar or an Alt mnemonic in between would reach the old titles (a pop-up filled
// from the new menu under an old title, an old item's command).
TEST_F(PresenterFixture, NewMenuTitlesReachTheBarWhenTheQueueHasRun) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
    pf::MenuTemplate before;
    before.items = {pf::MenuPopup("&File", {pf::MenuItem(40002, "Grey")}), pf::MenuPopup("&View", {pf::MenuItem(40001, "Tile")})};
    frame.SetMenu(pf::Menu(before));
    presenter->Flush();
    auto* fw = dynamic_cast<kvqt::FrameWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(ActionTexts(fw->menuBar()->actions()), QStringList({"&File", "&View"}));
    // The change comes from a message the model handles; the queue is pumped, no round runs.
    const pf::HWND target = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
        pf::MenuTemplate t;
        t.items = {pf::MenuPopup("&Edit", {pf::MenuItem(40001, "Copy")}), pf::MenuPopup("&Help", {pf::MenuItem(40002, "About")})};
        if (wp == 1) t.items[0] = pf::MenuPopup("&Edit", {pf::MenuItem(40001, "Copy"), pf::MenuItem(40003, "Paste")});
        frame.SetMenu(pf::Menu(t));
        return 0;
    });
    pf::PostMessage(target, pf::WM_USER, 0, 0);
    presenter->Bridge().Pump();
    EXPECT_EQ(ActionTexts(fw->menuBar()->actions()), QStringList({"&Edit", "&Help"}));
    ASSERT_NE(fw->menuBar()->actions()[0]->menu(), nullptr);
    EXPECT_EQ(ActionTexts(fw->menuBar()->actions()[0]->menu()->actions()), QStringList({"Copy"}));
    // Only a pop-up's items changed under the same titles: that waits for the round.
    presenter->Flush();
    const QList<QAction*> bar = fw->menuBar()->actions();
    pf::PostMessage(target, pf::WM_USER, 1, 0);
    presenter->Bridge().Pump();
    EXPECT_EQ(fw->menuBar()->actions(), bar);
    EXPECT_EQ(ActionTexts(bar[0]->menu()->actions()), QStringList({"Copy"}));
    presenter->Flush();
    EXPECT_EQ(fw->menuBar()->actions(), bar);
    EXPECT_EQ(ActionTexts(bar[0]->menu()->actions()), QStringList({"Copy", "Paste"}));
    pf::UnregisterTarget(target);
    frame.DestroyWindow();
}

TEST_F(PresenterFixture, MessageBoxIsAnsweredThroughTheQtHost) {
    int seenButtons = 0;
    QStringList texts;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8("注文を取り消しますか?"));
        seenButtons = static_cast<int>(box->buttons().size());
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->property("kvId").toInt() == pf::IDNO) b->click();
    });
    const int answer = pf::MessageBox(nullptr, "注文を取り消しますか?", "Kestrelvane", pf::MB_YESNO | pf::MB_ICONQUESTION);
    EXPECT_EQ(answer, pf::IDNO);
    EXPECT_EQ(seenButtons, 2);
    // The toolkit's own texts are Japanese like the rest of the interface.
    const QString all = texts.join(QLatin1Char(' '));
    EXPECT_TRUE(all.contains(QString::fromUtf8("はい")) && all.contains(QString::fromUtf8("いいえ"))) << all.toStdString();
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Files of type:"), QStringLiteral("Files of type:"));
}

// The file dialog's own columns read in the interface's language: a folder's type, a file's size
// and type, and the dates.
TEST_F(PresenterFixture, FileDialogColumnsAreJapanese) {
    res::RegisterAll();
    char tmpl[] = "/tmp/kv_filedlg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(pf::WriteFileAtomic(dir + "/a.fut", std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(pf::WriteFileAtomic(dir + "/b.bin", std::vector<uint8_t>{0, 0xFF, 0x10, 0x80}));

    std::vector<QStringList> rows;
    QElapsedTimer waited;
    waited.start();
    std::function<void()> look = [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QTreeView* tree = dlg != nullptr ? dlg->findChild<QTreeView*>() : nullptr;
        QAbstractItemModel* m = tree != nullptr ? tree->model() : nullptr;
        // The toolkit fills its folder model on a thread of its own: look again until it has.
        if (m == nullptr || m->rowCount(tree->rootIndex()) < 3) {
            if (waited.elapsed() < 20000) QTimer::singleShot(20, look);
            else if (dlg != nullptr) dlg->reject();
            return;
        }
        for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(tree->rootIndex()); ++c)
                cells << m->index(r, c, tree->rootIndex()).data().toString();
            rows.push_back(cells);
        }
        dlg->reject();
    };
    QTimer::singleShot(0, look);
    pf::FileDialog dlg(true, "fut", {}, pf::OFN_HIDEREADONLY, "Futures Files (*.fut)|*.fut|All Files (*.*)|*.*||");
    dlg.m_ofn.initialDir = dir;
    dlg.m_ofn.filterIndex = 2;
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
    ASSERT_EQ(rows.size(), 3u);
    for (const QStringList& row : rows) {
        const QString all = row.join(QLatin1Char('|'));
        SCOPED_TRACE(all.toStdString());
        // Past the names, no English word: "Folder", "bytes", "unknown", "Dec".
        for (int c = 1; c < row.size(); ++c)
            for (QChar ch : row[c]) EXPECT_FALSE(ch.isLetter() && ch.unicode() < 0x80) << row[c].toStdString();
        if (row[0] == QLatin1String("sub")) EXPECT_EQ(row[2], QString::fromUtf8("フォルダー"));
    }
    std::filesystem::remove_all(dir);
}

TEST_F(PresenterFixture, PaintedWindowShowsItsPictureAndTakesClicks) {
    class Box : public pf::Wnd {
    public:
        int clicks = 0;
        void OnPaint() override {
            pf::PaintDC dc(this);
            dc.FillSolidRect(pf::RECT{0, 0, 50, 50}, pf::RGB(0, 0, 255));
        }
        void OnLButtonDown(pf::UINT, pf::POINT) override { ++clicks; }
    } box;
    ASSERT_TRUE(box.CreateEx(0, "box", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 80, 60}, nullptr, 0));
    presenter->Flush();
    QWidget* w = presenter->FindWidget(&box);
    ASSERT_NE(dynamic_cast<kvqt::PaintedWidget*>(w), nullptr);
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 0, 255));
    // What the window never painted shows the face colour, not the recorder's black.
    EXPECT_EQ(img.pixelColor(70, 55), kvqt::ToQColor(pf::GetSysColor(pf::COLOR_BTNFACE)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_TRUE(SpinUntil([&] { return box.clicks == 1; }));
    box.DestroyWindow();
}

// The control widgets made for the test's windows, on a shown top-level window.
struct ControlsFixture : PresenterFixture {
    const int maker = kvqt::RegisterControlWidgets();
    pf::Wnd top;
    void SetUp() override {
        ASSERT_TRUE(top.CreateEx(0, "top", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 300, 200}, nullptr, 0));
    }
    ~ControlsFixture() override {
        top.DestroyWindow();
        kvqt::RemoveWidgetMaker(maker);
    }
};

TEST_F(ControlsFixture, ControlChangedOnAWorkerShowsEveryTimeWithoutAPoll) {
    pf::ProgressCtrl bar;
    ASSERT_TRUE(bar.Create(&top, pf::MakeRect(10, 10, 150, 16), 100, pf::WS_CHILD | pf::WS_VISIBLE, ""));
    bar.SetRange(0, 100);
    presenter->Flush();
    auto* qbar = qobject_cast<QProgressBar*>(presenter->FindWidget(&bar));
    ASSERT_NE(qbar, nullptr);
    // Each change after the first must tell the presenter too: nothing looks on a clock.
    for (int pos : {10, 20, 30, 40}) {
        std::thread worker([&bar, pos] { bar.SetPos(pos); });
        worker.join();
        EXPECT_TRUE(SpinUntil([&] { return qbar->value() == pos; })) << "position " << pos;
    }
    // Idle with a control shown: no ticker wakes the loop.
    const uint64_t pumps = presenter->Bridge().PumpCount();
    const uint64_t flushes = presenter->FlushCount();
    SpinUntil([] { return false; }, 300);
    EXPECT_LE(presenter->Bridge().PumpCount() - pumps, 3u);
    EXPECT_LE(presenter->FlushCount() - flushes, 3u);
    top.DestroyWindow();
}

// A list the table draws is re-armed without the model recording it again (a custom-draw
// round per cell nobody sees), and still tells of every later change made on a worker.
TEST_F(ControlsFixture, ListRewrittenOnAWorkerShowsEachChangeWithoutAModelRepaint) {
    pf::ListCtrl list;
    ASSERT_TRUE(list.Create(&top, pf::MakeRect(0, 0, 280, 180), 101, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT, ""));
    list.InsertColumn(0, "sym", pf::LVCFMT_LEFT, 60);
    list.InsertColumn(1, "last", pf::LVCFMT_RIGHT, 80);
    for (int i = 0; i < 3; ++i) list.InsertItem(i, "S" + std::to_string(i));
    presenter->Flush();
    auto* view = dynamic_cast<kvqt::ListView*>(presenter->FindWidget(&list));
    ASSERT_NE(view, nullptr);
    const auto picture = list.GetPicture();
    for (const char* last : {"10.5", "10.75", "11", "9.25"}) {
        std::thread worker([&list, last] { list.SetItemText(1, 1, last); });
        worker.join();
        EXPECT_TRUE(SpinUntil([&] { return view->tableModel()->index(1, 1).data().toString() == last; })) << last;
    }
    EXPECT_EQ(list.GetPicture(), picture);
    top.DestroyWindow();
}

// A static whose look is its painting (drawn by its class, or by its parent for SS_OWNERDRAW)
// shows that picture, never its text as a label; any other static stays a label.
TEST_F(PresenterFixture, StaticsThatPaintThemselvesShowTheirPicture) {
    const int maker = kvqt::RegisterControlWidgets();
    struct Unregister {
        int id;
        ~Unregister() { kvqt::RemoveWidgetMaker(id); }
    } unregister{maker};
    class Top : public pf::Wnd {
    public:
        pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
            if (m != pf::WM_DRAWITEM) return pf::Wnd::WindowProc(m, w, l);
            auto* dis = reinterpret_cast<pf::DRAWITEMSTRUCT*>(l);
            if (dis->CtlType != pf::ODT_STATIC) return 0;
            dis->hDC->FillSolidRect(dis->rcItem, pf::RGB(0, 160, 0));
            return 1;
        }
    } top;
    class Sample : public pf::Static {
    public:
        bool PaintsItself() const override { return true; }
        void OnPaint() override {
            pf::PaintDC dc(this);
            const pf::RECT r = GetClientRect();
            dc.FillSolidRect(r, pf::RGB(255, 255, 255));
            dc.FillSolidRect(pf::RECT{2, r.bottom / 2 - 1, r.right - 2, r.bottom / 2 + 2}, pf::RGB(0, 0, 255));
        }
    } sample;
    pf::Static ownerDrawn, label;
    ASSERT_TRUE(top.CreateEx(0, "top", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 300, 120}, nullptr, 0));
    ASSERT_TRUE(sample.Create(&top, pf::MakeRect(10, 10, 120, 14), 100, pf::WS_CHILD | pf::WS_VISIBLE, "------------"));
    ASSERT_TRUE(ownerDrawn.Create(&top, pf::MakeRect(10, 40, 120, 14), 101, pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_OWNERDRAW, "text"));
    ASSERT_TRUE(label.Create(&top, pf::MakeRect(10, 70, 120, 14), 102, pf::WS_CHILD | pf::WS_VISIBLE, "Price"));
    presenter->Flush();

    struct Case {
        pf::Static* wnd;
        QPoint at;
        QColor colour;
    };
    for (const Case& c : {Case{&sample, {60, 7}, QColor(0, 0, 255)}, Case{&sample, {60, 1}, QColor(255, 255, 255)},
                          Case{&ownerDrawn, {60, 7}, QColor(0, 160, 0)}}) {
        QWidget* w = presenter->FindWidget(c.wnd);
        ASSERT_NE(dynamic_cast<kvqt::PaintedWidget*>(w), nullptr) << c.wnd->GetDlgCtrlID();
        EXPECT_EQ(w->grab().toImage().pixelColor(c.at), c.colour) << c.wnd->GetDlgCtrlID();
    }
    auto* ql = qobject_cast<QLabel*>(presenter->FindWidget(&label));
    ASSERT_NE(ql, nullptr);
    EXPECT_EQ(ql->text(), "Price");
    top.DestroyWindow();
}

// A combo whose face and drop-down are its own (a tree it shows as a popup of its own) takes
// the mouse itself and shows its drawing; its tree is a real tree, a borderless window whose
// item clicks reach the model. A plain combo stays Qt's box.
TEST_F(PresenterFixture, AComboThatDrawsItselfShowsItsFaceAndDropsItsOwnTree) {
    const int maker = kvqt::RegisterControlWidgets();
    struct Unregister {
        int id;
        ~Unregister() { kvqt::RemoveWidgetMaker(id); }
    } unregister{maker};
    class TreeCombo : public pf::ComboBox {
    public:
        pf::TreeCtrl tree;
        bool DrawsItself() const override { return true; }
        void Paint(pf::DC& dc) override { dc.FillSolidRect(GetClientRect(), pf::RGB(0, 0, 255)); }
        void OnLButtonDown(pf::UINT, pf::POINT) override {
            const pf::RECT rc = GetWindowRect();
            tree.MoveWindow(rc.left, rc.bottom + 1, 150, 120);
            tree.ShowWindow(tree.IsWindowVisible() ? pf::SW_HIDE : pf::SW_SHOW);
        }
    } combo;
    pf::Wnd top;
    pf::ComboBox plain;
    ASSERT_TRUE(top.CreateEx(0, "top", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 300, 200}, nullptr, 0));
    ASSERT_TRUE(combo.Create(&top, pf::MakeRect(10, 10, 120, 20), 100, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST, ""));
    ASSERT_TRUE(plain.Create(&top, pf::MakeRect(10, 50, 120, 20), 101, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST, ""));
    ASSERT_TRUE(combo.tree.CreateEx(0, "", pf::WS_POPUP | pf::WS_BORDER, pf::RECT{0, 0, 1, 1}, &top, 0));
    const pf::HTREEITEM a = combo.tree.InsertItem("CME");
    const pf::HTREEITEM b = combo.tree.InsertItem("ESZ6");
    presenter->Flush();
    EXPECT_NE(qobject_cast<QComboBox*>(presenter->FindWidget(&plain)), nullptr);
    auto* face = dynamic_cast<kvqt::PaintedWidget*>(presenter->FindWidget(&combo));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->grab().toImage().pixelColor(60, 10), QColor(0, 0, 255));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), face->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(face, &press);
    QTreeWidget* tree = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        tree = qobject_cast<QTreeWidget*>(presenter->FindWidget(&combo.tree));
        return combo.tree.IsWindowVisible() && tree != nullptr && tree->isVisible();
    }));
    EXPECT_TRUE(tree->isWindow());
    EXPECT_TRUE(tree->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    const QRect r = tree->visualItemRect(tree->topLevelItem(1));
    const QPoint at(r.left() + tree->indentation() + 8, r.center().y());
    QMouseEvent pick(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &pick);
    EXPECT_TRUE(SpinUntil([&] { return combo.tree.GetSelectedItem() == b; }));
    EXPECT_NE(combo.tree.GetSelectedItem(), a);
    top.DestroyWindow();
}

}  // namespace

namespace {

TEST(DragDrop, ModelFormatsRoundTripThroughMimeData) {
    qtctl::App();
    const pf::UINT fmt = pf::RegisterClipboardFormat("KvOrderRow");
    pf::DataObject data;
    data.SetText("7203 100");
    data.SetData(fmt, {1, 2, 0, 255});
    std::unique_ptr<QMimeData> mime(kvqt::ToMimeData(data));
    EXPECT_EQ(mime->text(), "7203 100");
    EXPECT_TRUE(mime->hasFormat(kvqt::MimeForFormat(fmt)));
    const pf::DataObject back = kvqt::FromMimeData(*mime);
    EXPECT_EQ(back.GetText(), std::optional<std::string>("7203 100"));
    EXPECT_EQ(back.GetData(fmt), (std::optional<std::vector<uint8_t>>{{1, 2, 0, 255}}));
    // What Qt hands over came from another program: a symbol drop refuses it.
    EXPECT_TRUE(back.IsFromOutside());
    EXPECT_FALSE(data.IsFromOutside());
    EXPECT_EQ(kvqt::FormatForMime("application/octet-stream"), 0u);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.kvw"), QUrl("https://example.com/x")});
    EXPECT_EQ(kvqt::LocalFiles(files), std::vector<std::string>{"/tmp/a.kvw"});
}

}  // namespace

namespace {

constexpr pf::UINT kModalTemplate = 0x7E41;

void RegisterModalTemplate() {
    static const bool registered = [] {
        pf::DialogTemplate t;
        t.id = kModalTemplate;
        t.caption = "Modal";
        t.style = pf::WS_POPUP | pf::WS_CAPTION;
        t.rect = {0, 0, 120, 60};
        pf::RegisterDialog(t);
        return true;
    }();
    (void)registered;
}

TEST_F(PresenterFixture, ModalDialogRunsInANestedQtLoopUntilItEnds) {
    RegisterModalTemplate();
    pf::Dialog dlg(kModalTemplate);
    bool shownAsWindow = false;
    QTimer::singleShot(50, [&] {
        QWidget* w = presenter->FindWidget(&dlg);
        shownAsWindow = w && w->isWindow() && w->isVisible() && w->windowTitle() == "Modal";
        pf::PostMessage(dlg.GetSafeHwnd(), pf::WM_COMMAND, pf::IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_TRUE(shownAsWindow);
}

// A message queued behind the one that ends a dialog (a log-in completion that opens a whole
// layout behind the account dialog's OK) runs once the dialog is gone and DoModal has answered,
// not inside the dialog's loop, and without waiting for anything else to happen: whether the
// dialog ends by its OK, is closed by the program or ended by a timer of the program.
TEST_F(PresenterFixture, WhatIsQueuedBehindADialogsEndRunsAfterItsLoop) {
    RegisterModalTemplate();
    enum class End { PostedOk, ClosedByTheProgram, ByATimer };
    struct Case {
        const char* name;
        End end;
        pf::INT_PTR result;
    };
    for (const Case& c : {Case{"its OK, posted", End::PostedOk, pf::IDOK},
                          Case{"closed by the program", End::ClosedByTheProgram, pf::IDCANCEL},
                          Case{"a timer of the program", End::ByATimer, pf::IDOK}}) {
        pf::Dialog dlg(kModalTemplate);
        bool returned = false;
        int ranAfterReturn = -1;
        bool dialogGone = false;
        const pf::HWND behind = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
            ranAfterReturn = returned ? 1 : 0;
            QWidget* w = presenter->FindWidget(&dlg);
            dialogGone = w == nullptr || !w->isVisible();
            return 0;
        });
        const pf::HWND program = pf::RegisterTarget([&](pf::HWND h, pf::UINT m, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
            if (m == pf::WM_TIMER) {
                pf::KillTimer(h, wp);
                pf::PostMessage(behind, pf::WM_USER + 7, 0, 0);
                dlg.EndDialog(pf::IDOK);
            } else {
                dlg.DestroyWindow();   // nothing of the end is posted: no further wake-up comes
            }
            return 0;
        });
        QTimer::singleShot(50, [&] {
            // Queued before the next pump: the end, then what follows it.
            switch (c.end) {
                case End::PostedOk: pf::PostMessage(dlg.GetSafeHwnd(), pf::WM_COMMAND, pf::IDOK, 0); break;
                case End::ClosedByTheProgram: pf::PostMessage(program, pf::WM_USER, 0, 0); break;
                case End::ByATimer: pf::SetTimer(program, 1, 10); return;
            }
            pf::PostMessage(behind, pf::WM_USER + 7, 0, 0);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        returned = true;
        EXPECT_TRUE(SpinUntil([&] { return ranAfterReturn >= 0; }, 10000)) << c.name << ": it waited";
        EXPECT_EQ(ranAfterReturn, 1) << c.name << ": it ran inside the ended dialog's loop";
        EXPECT_TRUE(dialogGone) << c.name;
        pf::UnregisterTarget(program);
        pf::UnregisterTarget(behind);
    }
}

// A dialog opened from a handler of the model's queue, inside another dialog's loop: each
// loop stops at its own dialog's end, and what is queued behind both ends runs once the outer
// DoModal has answered, in the order it was queued.
TEST_F(PresenterFixture, DialogsNestedTwiceEachStopAtTheirOwnEnd) {
    RegisterModalTemplate();
    pf::Dialog outer(kModalTemplate);
    pf::Dialog inner(kModalTemplate);
    std::vector<std::string> log;
    const pf::HWND behind = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
        log.push_back("behind " + std::to_string(wp));
        return 0;
    });
    const pf::HWND opener = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        log.push_back("inner " + std::to_string(inner.DoModal()));
        return 0;
    });
    QTimer watch;
    watch.setInterval(5);
    int stage = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stage == 0 && Showing(outer) != nullptr) {
            stage = 1;
            pf::PostMessage(opener, pf::WM_USER, 0, 0);
        } else if (stage == 1 && Showing(inner) != nullptr) {
            stage = 2;
            // All queued before the next pump: both ends, what follows them, between them too.
            pf::PostMessage(inner.GetSafeHwnd(), pf::WM_COMMAND, pf::IDOK, 0);
            pf::PostMessage(behind, pf::WM_USER, 1, 0);
            pf::PostMessage(outer.GetSafeHwnd(), pf::WM_COMMAND, pf::IDCANCEL, 0);
            pf::PostMessage(behind, pf::WM_USER, 2, 0);
            watch.stop();
        }
    });
    watch.start();
    log.push_back("outer " + std::to_string(outer.DoModal()));
    EXPECT_TRUE(SpinUntil([&] { return log.size() >= 4; }, 10000));
    EXPECT_EQ(log, (std::vector<std::string>{"inner " + std::to_string(pf::IDOK), "behind 1",
                                             "outer " + std::to_string(pf::IDCANCEL), "behind 2"}));
    pf::UnregisterTarget(opener);
    pf::UnregisterTarget(behind);
}

// The program closes a dialog (a model timer destroys it) while the opening of a second is
// queued behind: the first answers, then the second opens on its own and runs its own loop.
TEST_F(PresenterFixture, ADialogClosedByTheProgramLetsTheNextQueuedOneOpen) {
    RegisterModalTemplate();
    pf::Dialog first(kModalTemplate);
    pf::Dialog second(kModalTemplate);
    std::vector<std::string> log;
    bool secondShown = false;
    const pf::HWND openSecond = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        log.push_back("second opens");
        QTimer::singleShot(20, [&] {
            secondShown = Showing(second) != nullptr;
            pf::PostMessage(second.GetSafeHwnd(), pf::WM_COMMAND, pf::IDOK, 0);
        });
        log.push_back("second " + std::to_string(second.DoModal()));
        return 0;
    });
    const pf::HWND closer = pf::RegisterTarget([&](pf::HWND h, pf::UINT m, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
        if (m != pf::WM_TIMER) return 0;
        pf::KillTimer(h, wp);
        pf::PostMessage(openSecond, pf::WM_USER, 0, 0);
        first.DestroyWindow();
        return 0;
    });
    const pf::HWND openFirst = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        pf::SetTimer(closer, 1, 50);
        log.push_back("first " + std::to_string(first.DoModal()));
        return 0;
    });
    pf::PostMessage(openFirst, pf::WM_USER, 0, 0);
    EXPECT_TRUE(SpinUntil([&] { return log.size() >= 3; }, 10000));
    EXPECT_EQ(log, (std::vector<std::string>{"first " + std::to_string(pf::IDCANCEL), "second opens",
                                             "second " + std::to_string(pf::IDOK)}));
    EXPECT_TRUE(secondShown);
    pf::UnregisterTarget(openFirst);
    pf::UnregisterTarget(closer);
    pf::UnregisterTarget(openSecond);
}

constexpr pf::UINT kListTemplate = 0x7E42;
constexpr pf::UINT kListId = 1101;

// A dialog with a list box taller than its room: the list shows a scroll bar.
void RegisterListTemplate() {
    static const bool registered = [] {
        pf::DialogTemplate t;
        t.id = kListTemplate;
        t.caption = "List";
        t.style = pf::WS_POPUP | pf::WS_CAPTION;
        t.rect = {0, 0, 160, 80};
        pf::ControlTemplate list;
        list.id = kListId;
        list.kind = pf::ControlKind::ListBox;
        list.rect = {10, 10, 120, 50};
        list.style = pf::WS_VISIBLE | pf::WS_TABSTOP | pf::WS_BORDER | pf::WS_VSCROLL;
        t.controls = {list};
        pf::RegisterDialog(t);
        return true;
    }();
    (void)registered;
}

// A loop of the toolkit's own opened in a dialog keeps the model's queue running while it is
// open, also once the dialog under it has ended: the program's timers and what is posted go on,
// and nothing waits for the box to close. Opened by the model (a message box, a context menu) or
// by the toolkit itself (the menu of a list's scroll bar).
TEST_F(PresenterFixture, AToolkitBoxOverADialogThatEndsKeepsTheQueueRunning) {
    RegisterListTemplate();
    // The list is the toolkit's list, with its scroll bar.
    struct Controls {
        const int maker = kvqt::RegisterControlWidgets();
        ~Controls() { kvqt::RemoveWidgetMaker(maker); }
    } controls;
    struct Case {
        const char* name;
        std::function<void(pf::Dialog&)> openInModel;   // from a handler of the model's queue
        std::function<QWidget*()> box;
    };
    const auto scrollBar = [this](pf::Dialog& d) -> QScrollBar* {
        auto* list = qobject_cast<QAbstractScrollArea*>(d.GetSafeHwnd() ? presenter->FindWidget(d.GetDlgItem(kListId)) : nullptr);
        return list != nullptr && list->verticalScrollBar()->isVisible() ? list->verticalScrollBar() : nullptr;
    };
    const std::vector<Case> cases = {
        {"message box", [](pf::Dialog& d) { pf::MessageBox(&d, "over the dialog", "T", pf::MB_OK); },
         [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }},
        {"context menu",
         [](pf::Dialog& d) {
             const pf::Menu menu(std::vector<pf::MenuItemTemplate>{pf::MenuItem(40001, "One")});
             pf::TrackPopupMenu(menu, pf::TPM_RETURNCMD, 10, 10, &d);
         },
         [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }},
        {"the scroll bar's own menu", {}, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }},
    };
    for (const Case& c : cases) {
        pf::Dialog dlg(kListTemplate);
        int posted = 0, timers = 0;
        const pf::HWND target = pf::RegisterTarget([&](pf::HWND h, pf::UINT m, pf::WPARAM wp, pf::LPARAM) -> pf::LRESULT {
            if (m == pf::WM_TIMER) {
                ++timers;
                if (timers >= 3) pf::KillTimer(h, wp);
            } else {
                ++posted;
            }
            return 0;
        });
        const pf::HWND opener = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
            c.openInModel(dlg);
            return 0;
        });
        QTimer watch;
        watch.setInterval(5);
        int stage = 0;
        bool ranWhileOpen = false;
        QElapsedTimer openFor, sinceStart;
        sinceStart.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stage < 3 && sinceStart.elapsed() > 10000) {
                // The box never came: the dialog is cancelled, to report it.
                watch.stop();
                if (QWidget* box = c.box()) box->close();
                pf::PostMessage(dlg.GetSafeHwnd(), pf::WM_COMMAND, pf::IDCANCEL, 0);
                return;
            }
            if (stage == 0 && Showing(dlg) != nullptr) {
                stage = 1;
                auto* list = dynamic_cast<pf::ListBox*>(dlg.GetDlgItem(kListId));
                for (int i = 0; i < 40; ++i) list->AddString("item " + std::to_string(i));
                presenter->Flush();
            } else if (stage == 1 && c.openInModel) {
                stage = 2;
                pf::PostMessage(opener, pf::WM_USER, 0, 0);
            } else if (stage == 1 && scrollBar(dlg) != nullptr) {
                stage = 2;
                QScrollBar* bar = scrollBar(dlg);
                const QPoint at = bar->rect().center();
                QCoreApplication::postEvent(bar, new QContextMenuEvent(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at)));
            } else if (stage == 2 && c.box() != nullptr) {
                stage = 3;
                openFor.start();
                // The program ends the dialog under the box; the session goes on.
                pf::PostMessage(dlg.GetSafeHwnd(), pf::WM_COMMAND, pf::IDOK, 0);
                pf::PostMessage(target, pf::WM_USER, 0, 0);
                pf::SetTimer(target, 1, 20);
            } else if (stage == 3 && ((posted >= 1 && timers >= 3) || openFor.elapsed() > 10000)) {
                stage = 4;
                ranWhileOpen = posted >= 1 && timers >= 3;
                QWidget* box = c.box();
                if (auto* mb = qobject_cast<QMessageBox*>(box)) mb->buttons().front()->click();
                else if (box != nullptr) box->close();
                watch.stop();
            }
        });
        watch.start();
        EXPECT_EQ(dlg.DoModal(), pf::IDOK) << c.name;
        watch.stop();
        EXPECT_EQ(stage, 4) << c.name << ": the box did not open";
        EXPECT_TRUE(ranWhileOpen) << c.name << ": posted " << posted << ", timers " << timers;
        pf::UnregisterTarget(opener);
        pf::UnregisterTarget(target);
    }
}

TEST_F(PresenterFixture, MessageBoxFromAWorkerBlocksOnlyTheWorker) {
    std::atomic<int> answer{0};
    std::atomic<bool> workerWaited{false};
    // The box runs in a nested loop on this thread: a timer answers it from inside that loop.
    std::function<void()> answerBox = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answerBox);
            return;
        }
        workerWaited = answer.load() == 0;   // the worker waits; this thread keeps running Qt
        for (QAbstractButton* b : box->buttons())
            if (b->property("kvId").toInt() == pf::IDCANCEL) b->click();
    };
    QTimer::singleShot(10, answerBox);
    std::thread worker([&] { answer = pf::MessageBox(nullptr, "from a worker", "W", pf::MB_OKCANCEL); });
    EXPECT_TRUE(SpinUntil([&] { return answer.load() == pf::IDCANCEL; }));
    EXPECT_TRUE(workerWaited.load());
    worker.join();
}

}  // namespace

namespace {

constexpr unsigned kFormTemplate = 39002;
constexpr unsigned kFirstEdit = 1001;
constexpr unsigned kSecondEdit = 1002;

// A dialog with two edits, the way the log-in dialog is made.
void RegisterTwoEditForm() {
    static const bool registered = [] {
        pf::DialogTemplate t;
        t.id = kFormTemplate;
        t.caption = "Form";
        t.style = pf::WS_POPUP | pf::WS_CAPTION;
        t.rect = {0, 0, 160, 60};
        pf::ControlTemplate a;
        a.id = kFirstEdit;
        a.kind = pf::ControlKind::Edit;
        a.rect = {10, 10, 100, 12};
        a.style = pf::WS_TABSTOP | pf::WS_BORDER | pf::WS_VISIBLE;
        pf::ControlTemplate b = a;
        b.id = kSecondEdit;
        b.rect = {10, 30, 100, 12};
        t.controls = {a, b};
        pf::RegisterDialog(t);
        return true;
    }();
    (void)registered;
}

// Sends a key press and release to whatever Qt widget has the keyboard, as the window system does.
void TypeKey(int key, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

}  // namespace

// Keys typed into the widgets reach the model's dialog: letters edit the model's edit, Tab moves
// the model's focus (and the caret follows), text typed right after a Tab lands in the next field.
TEST_F(PresenterFixture, KeysTypedInADialogAreTheModelsTabIncluded) {
    RegisterTwoEditForm();
    pf::Dialog dlg(kFormTemplate);
    std::string first, second;
    // Once the dialog is on screen the keys are typed; it is cancelled once both fields hold
    // what was typed (or after ten seconds, to report what they hold).
    bool typed = false;
    QElapsedTimer sinceTyped;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!typed) {
            QWidget* edit = Showing(dlg, kFirstEdit);
            if (edit == nullptr) return;
            dlg.GetDlgItem(kFirstEdit)->SetFocus();
            presenter->Flush();
            edit->setFocus();
            // The keys go to Qt's focus: the dialog's window must have taken it first.
            if (QApplication::focusWidget() != edit) return;
            typed = true;
            for (char c : std::string("ab")) TypeKey(Qt::Key_A + (c - 'a'), QString(QChar(c)));
            TypeKey(Qt::Key_Tab);
            TypeKey(Qt::Key_C, "c");   // typed ahead of the Tab's handling: still the second field's
            sinceTyped.start();
            return;
        }
        first = dlg.GetDlgItemText(kFirstEdit);
        second = dlg.GetDlgItemText(kSecondEdit);
        if ((first == "ab" && second == "c") || sinceTyped.elapsed() > 10000) {
            watch.stop();
            pf::PostMessage(dlg.GetSafeHwnd(), pf::WM_COMMAND, pf::IDCANCEL, 0);
        }
    });
    watch.start();
    dlg.DoModal();
    watch.stop();
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "c");
}

// An owner that hands its focus to its first edit, as a frame hands it to its view.
class FocusToFirstEdit : public pf::Dialog {
public:
    FocusToFirstEdit() : pf::Dialog(kFormTemplate) {}
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        const pf::LRESULT r = pf::Dialog::WindowProc(message, wParam, lParam);
        if (message == pf::WM_SETFOCUS)
            if (pf::Wnd* edit = GetDlgItem(kFirstEdit)) edit->SetFocus();
        return r;
    }
};

// Keys typed right behind the Enter that ends a dialog are the owner's: they reach its focus
// once the dialog is gone, not the ended dialog's edit.
TEST_F(PresenterFixture, KeysTypedBehindTheEnterThatEndsADialogReachTheOwner) {
    RegisterTwoEditForm();
    auto* owner = new FocusToFirstEdit;
    ASSERT_TRUE(owner->Create(kFormTemplate, nullptr));
    owner->ShowWindow(pf::SW_SHOW);
    owner->GetDlgItem(kFirstEdit)->SetFocus();
    presenter->Flush();
    pf::Dialog dlg(kFormTemplate, owner);
    bool typed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* edit = Showing(dlg, kFirstEdit);
        if (typed || edit == nullptr) return;
        dlg.GetDlgItem(kFirstEdit)->SetFocus();
        presenter->Flush();
        edit->setFocus();
        if (QApplication::focusWidget() != edit) return;
        typed = true;
        watch.stop();
        // All queued before the next pump.
        TypeKey(Qt::Key_Return);
        TypeKey(Qt::Key_X, "x");
        TypeKey(Qt::Key_Y, "y");
    });
    watch.start();
    EXPECT_EQ(dlg.DoModal(), pf::IDOK);
    watch.stop();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(SpinUntil([&] { return owner->GetDlgItemText(kFirstEdit) == "xy"; }, 10000))
        << "the owner's edit holds \"" << owner->GetDlgItemText(kFirstEdit) << "\"";
    owner->DestroyWindow();
    delete owner;
    pf::ResetKeyboardState();
}

// A key that went down in a model window and comes up under a modal box (its window disabled)
// or in a widget of no model window is released in the model: no key stays held.
TEST_F(PresenterFixture, AKeyReleasedWhereNoModelWindowTakesItIsReleasedInTheModel) {
    RegisterTwoEditForm();
    auto* dlg = new pf::Dialog(kFormTemplate);
    ASSERT_TRUE(dlg->Create(kFormTemplate, nullptr));
    dlg->ShowWindow(pf::SW_SHOW);
    presenter->Flush();
    QWidget* edit = presenter->FindWidget(dlg->GetDlgItem(kFirstEdit));
    ASSERT_NE(edit, nullptr);
    QLabel qtOnly("no model window");
    const auto key = [](QWidget* w, int k, bool down) {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    const auto held = [](unsigned vk) { return pf::GetKeyState(static_cast<int>(vk)) < 0; };

    key(edit, Qt::Key_Control, true);
    ASSERT_TRUE(SpinUntil([&] { return held(pf::VK_CONTROL); }));
    dlg->EnableWindow(false);
    presenter->Flush();
    key(edit, Qt::Key_Control, false);
    EXPECT_TRUE(SpinUntil([&] { return !held(pf::VK_CONTROL); }));
    dlg->EnableWindow(true);
    presenter->Flush();

    key(edit, Qt::Key_Shift, true);
    ASSERT_TRUE(SpinUntil([&] { return held(pf::VK_SHIFT); }));
    key(&qtOnly, Qt::Key_Shift, false);
    EXPECT_TRUE(SpinUntil([&] { return !held(pf::VK_SHIFT); }));

    dlg->DestroyWindow();
    delete dlg;
    pf::ResetKeyboardState();
}

// The model disables a modal box's owner; the box itself (a child window in Qt's terms) stays
// usable, and so does a box shown over a window that is closed while it runs.
TEST_F(PresenterFixture, MessageBoxOverADisabledOrClosedOwnerStaysUsable) {
    RegisterTwoEditForm();
    auto* owner = new pf::Dialog(kFormTemplate);
    ASSERT_TRUE(owner->Create(kFormTemplate, nullptr));
    owner->ShowWindow(pf::SW_SHOW);
    owner->EnableWindow(false);
    presenter->Flush();
    bool boxEnabled = false;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxEnabled = box->isEnabled() && box->buttons().front()->isEnabled();
        owner->DestroyWindow();   // closed under the box, as a connecting notice is
        presenter->Flush();
        QTimer::singleShot(20, [] {
            if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) b->buttons().front()->click();
        });
    });
    EXPECT_EQ(pf::MessageBox(owner, "over the owner", "T", pf::MB_OK), pf::IDOK);
    EXPECT_TRUE(boxEnabled);
    delete owner;
}

// A field, then an OK button: a dialog the user answers by a click.
constexpr unsigned kFormOkTemplate = 39003;
void RegisterFormWithOk() {
    static const bool registered = [] {
        pf::DialogTemplate t;
        t.id = kFormOkTemplate;
        t.caption = "Confirm";
        t.style = pf::WS_POPUP | pf::WS_CAPTION;
        t.rect = {0, 0, 160, 60};
        pf::ControlTemplate e;
        e.id = kFirstEdit;
        e.kind = pf::ControlKind::Edit;
        e.rect = {10, 10, 100, 12};
        e.style = pf::WS_TABSTOP | pf::WS_BORDER | pf::WS_VISIBLE;
        pf::ControlTemplate ok;
        ok.id = pf::IDOK;
        ok.kind = pf::ControlKind::DefPushButton;
        ok.text = "OK";
        ok.rect = {10, 30, 50, 14};
        ok.style = pf::WS_TABSTOP | pf::WS_VISIBLE;
        t.controls = {e, ok};
        pf::RegisterDialog(t);
        return true;
    }();
    (void)registered;
}

// A box or dialog the user answers (Enter, or a click on its button) gives the field he was in
// the model's focus back, and the key he types next is that field's.
TEST_F(PresenterFixture, TheFieldBeforeABoxOrDialogHasTheFocusAndTheNextKeyAfterIt) {
    RegisterTwoEditForm();
    RegisterFormWithOk();
    auto* owner = new pf::Dialog(kFormTemplate);
    ASSERT_TRUE(owner->Create(kFormTemplate, nullptr));
    owner->ShowWindow(pf::SW_SHOW);
    pf::Wnd* field = owner->GetDlgItem(kSecondEdit);   // not the first: no default lands there
    // A press and release of the mouse on the button, through its window as the system sends it.
    const auto click = [](QWidget* b) {
        QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          b->mapTo(b->window(), b->rect().center()));
    };
    const auto answerBox = [&click](bool byEnter) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return false;
        if (byEnter) QTest::keyClick(box, Qt::Key_Return);
        else click(box->defaultButton());
        return true;
    };
    const auto answerDialog = [this, &click](pf::Dialog& dlg, bool byEnter) {
        QWidget* edit = Showing(dlg, kFirstEdit);
        QWidget* ok = Showing(dlg, pf::IDOK);
        if (edit == nullptr || ok == nullptr || !edit->hasFocus()) return false;
        if (byEnter) TypeKey(Qt::Key_Return);
        else click(ok);
        return true;
    };
    struct Case {
        const char* name;
        bool dialog;
        bool byEnter;
    } cases[] = {
        {"message box, Enter", false, true},
        {"message box, click", false, false},
        {"dialog, Enter", true, true},
        {"dialog, click", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetWindowText("");
        field->SetFocus();
        presenter->Flush();
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == presenter->FindWidget(field); }));
        pf::Dialog dlg(kFormOkTemplate, owner);
        bool answered = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!answered) answered = c.dialog ? answerDialog(dlg, c.byEnter) : answerBox(c.byEnter);
        });
        watch.start();
        const pf::INT_PTR result = c.dialog ? dlg.DoModal() : pf::MessageBox(owner, "Send it?", "Order", pf::MB_YESNO);
        watch.stop();
        EXPECT_TRUE(answered);
        EXPECT_EQ(result, c.dialog ? pf::IDOK : pf::IDYES);
        EXPECT_EQ(pf::Wnd::GetFocus(), field);
        // The caret is back in the field on screen too; the key goes where Qt's keyboard is.
        EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == presenter->FindWidget(field); }));
        TypeKey(Qt::Key_Z, "z");
        EXPECT_TRUE(SpinUntil([&] { return field->GetWindowText() == "z"; }))
            << "the field holds \"" << field->GetWindowText() << "\", the first \""
            << owner->GetDlgItemText(kFirstEdit) << "\"";
    }
    owner->DestroyWindow();
    delete owner;
    pf::ResetKeyboardState();
}

// Messages posted while a box runs are handled inside its loop: the session goes on behind it.
TEST_F(PresenterFixture, PostedMessagesRunWhileABoxIsOpen) {
    std::atomic<int> handled{0};
    const pf::HWND target = pf::RegisterTarget([&](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        ++handled;
        return 0;
    });
    // Once the box is open, a worker posts three messages; the box is answered once they ran
    // (or after ten seconds, to report what ran).
    int seenWhileOpen = -1;
    bool posted = false;
    QElapsedTimer openFor;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || seenWhileOpen >= 0) return;
        if (!posted) {
            posted = true;
            openFor.start();
            std::thread([target] {
                for (int i = 0; i < 3; ++i) pf::PostMessage(target, pf::WM_USER + 1, 0, 0);
            }).join();
            return;
        }
        if (handled.load() >= 4 || openFor.elapsed() > 10000) {
            seenWhileOpen = handled.load();
            box->buttons().front()->click();
        }
    });
    watch.start();
    // Opened from inside a pump, as a handler of the model's queue opens it.
    pf::PostMessage(target, pf::WM_USER + 2, 0, 0);
    const pf::HWND opener = pf::RegisterTarget([](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        pf::MessageBox(nullptr, "notice", "T", pf::MB_OK);
        return 0;
    });
    pf::PostMessage(opener, pf::WM_USER, 0, 0);
    EXPECT_TRUE(SpinUntil([&] { return seenWhileOpen >= 0 && QApplication::activeModalWidget() == nullptr; }, 20000));
    watch.stop();
    EXPECT_GE(seenWhileOpen, 4) << "the messages posted while the box was open waited for it";
    pf::UnregisterTarget(opener);
    pf::UnregisterTarget(target);
}

// With an MDI child active the bar is the child's menu, titles and pop-ups alike, and the frame's
// again once the child is gone; a child placed at the area's corner keeps its title bar inside.
TEST_F(PresenterFixture, TheBarShowsTheActiveChildsMenuAndChildTitlesStayInside) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 600, 400}));
    pf::MenuTemplate mainMenu;
    mainMenu.items = {pf::MenuPopup("Main A", {pf::MenuItem(40001, "One")}), pf::MenuPopup("Main B", {pf::MenuItem(40002, "Two")}),
                      pf::MenuPopup("Main C", {pf::MenuItem(40002, "Three")})};
    frame.SetMenu(pf::Menu(mainMenu));
    presenter->Flush();
    auto* main = qobject_cast<QMainWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(main, nullptr);
    auto titles = [&] { return ActionTexts(main->menuBar()->actions()); };
    EXPECT_EQ(titles(), QStringList({"Main A", "Main B", "Main C"}));

    pf::MDIChildWnd child;
    ASSERT_TRUE(child.LoadFrame(0, pf::WS_CHILD | pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, &frame, nullptr, pf::RECT{0, 0, 200, 150}));
    pf::MenuTemplate childMenu;
    childMenu.items = {pf::MenuPopup("Box File", {pf::MenuItem(40001, "Save")}), pf::MenuPopup("Box", {pf::MenuItem(40002, "Fonts")})};
    child.SetMenu(pf::Menu(childMenu));
    child.MDIActivate();
    presenter->Flush();
    EXPECT_EQ(titles(), QStringList({"Box File", "Box"}));
    ASSERT_NE(main->menuBar()->actions()[1]->menu(), nullptr);
    EXPECT_EQ(main->menuBar()->actions()[1]->menu()->actions().front()->text(), "Fonts");

    auto* sub = qobject_cast<QMdiSubWindow*>(presenter->FindWidget(&child));
    ASSERT_NE(sub, nullptr);
    EXPECT_GE(sub->geometry().top(), 0);
    EXPECT_GE(sub->geometry().left(), 0);
    EXPECT_EQ(sub->widget()->size(), QSize(200, 150));

    child.DestroyWindow();
    presenter->Flush();
    EXPECT_EQ(titles(), QStringList({"Main A", "Main B", "Main C"}));
    frame.DestroyWindow();
}

// The window menu lists every window by its title; opened after a window was renamed, it shows
// the new title in the pop-up that opens (the list is brought up to date as it opens), and a
// click on an item there runs the item's command.
TEST_F(PresenterFixture, AWindowMenuOpenedAfterARenameShowsTheNewTitleAndItsItemsRun) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 600, 400}));
    pf::MenuTemplate t;
    t.items = {pf::MenuPopup("File", {pf::MenuItem(40002, "Grey")}),
               pf::MenuPopup("Window", {pf::MenuItem(pf::ID_WINDOW_CASCADE, "Cascade"), pf::MenuItem(40001, "Tile")})};
    frame.SetMenu(pf::Menu(t));
    // A document's frame: the window menu lists those.
    pf::DocTemplate kind(0, {}, {}, {});
    pf::CreateContext context;
    context.m_pNewDocTemplate = &kind;
    pf::MDIChildWnd child;
    ASSERT_TRUE(child.LoadFrame(0, pf::WS_CHILD | pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, &frame, &context, pf::RECT{0, 0, 200, 150}));
    child.SetWindowText("Before");
    child.MDIActivate();
    presenter->Flush();
    auto* main = qobject_cast<QMainWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Renamed without a word to the frame: the list is stale until the menu opens.
    child.SetWindowText("After");
    presenter->Flush();

    QMenuBar* bar = main->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    const QPoint at = bar->mapTo(main, bar->actionGeometry(bar->actions()[1]).center());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    const QStringList shown = ActionTexts(popup->actions());
    EXPECT_TRUE(shown.contains("&1 After")) << shown.join(" | ").toStdString();
    EXPECT_EQ(bar->actions()[1]->menu(), popup);

    QAction* tile = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == "Tile") tile = a;
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(tile).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(SpinUntil([&] { return frame.commands == 1; }));
    // Closed, the bar is the model's again: its window menu holds the new title.
    EXPECT_TRUE(SpinUntil([&] {
        QMenu* window = bar->actions().size() == 2 ? bar->actions()[1]->menu() : nullptr;
        return window != nullptr && !window->actions().isEmpty() && window->actions().back()->text() == "&1 After";
    }));
    child.DestroyWindow();
    frame.DestroyWindow();
}

// A menu the model changes while one of the bar's pop-ups is open leaves the open one as it is;
// the bar follows once it closes, also when it closes without a choice, and the old pop-ups go.
TEST_F(PresenterFixture, AMenuChangedUnderAnOpenPopUpReachesTheBarWhenItClosesWithoutAChoice) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{0, 0, 600, 400}));
    pf::MenuTemplate t;
    t.items = {pf::MenuPopup("File", {pf::MenuItem(40002, "Grey")}), pf::MenuPopup("View", {pf::MenuItem(40001, "Check")})};
    frame.SetMenu(pf::Menu(t));
    presenter->Flush();
    auto* main = qobject_cast<QMainWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QMenuBar* bar = main->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    const QPoint at = bar->mapTo(main, bar->actionGeometry(bar->actions()[1]).center());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QPointer<QMenu> open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_FALSE(open.isNull());

    t.items.push_back(pf::MenuPopup("Help", {pf::MenuItem(40003, "About")}));
    frame.SetMenu(pf::Menu(t));
    presenter->Flush();
    QApplication::processEvents();
    ASSERT_FALSE(open.isNull());
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(bar->actions().size(), 2);

    QTest::keyClick(open.data(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(SpinUntil([&] { return bar->actions().size() == 3; })) << bar->actions().size();
    EXPECT_TRUE(SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return open.isNull();
    }));
    frame.DestroyWindow();
}

namespace {

// Every top-level window takes its kind on screen from its style: a tip or drop-down (a pop-up
// without a caption) is a tool window without decoration that never takes the focus.
TEST_F(PresenterFixture, TopLevelWindowsTakeTheirKindFromTheirStyle) {
    struct Case {
        const char* what;
        pf::DWORD ex, style;
        Qt::WindowType type;
        bool bare;
    };
    const Case cases[] = {
        {"a value tip", pf::WS_EX_TOOLWINDOW | pf::WS_EX_TOPMOST | pf::WS_EX_NOACTIVATE, pf::WS_POPUP | pf::WS_BORDER, Qt::Tool, true},
        {"a bare pop-up", 0, pf::WS_POPUP, Qt::Tool, true},
        {"a captioned pop-up", 0, pf::WS_POPUP | pf::WS_CAPTION | pf::WS_SYSMENU, Qt::Window, false},
        {"a captioned tool window", pf::WS_EX_TOOLWINDOW, pf::WS_OVERLAPPEDWINDOW, Qt::Tool, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Wnd wnd;
        ASSERT_TRUE(wnd.CreateEx(c.ex, "w", c.style | pf::WS_VISIBLE, pf::RECT{0, 0, 80, 40}, nullptr, 0));
        presenter->Flush();
        QWidget* w = presenter->FindWidget(&wnd);
        ASSERT_NE(w, nullptr);
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_EQ(f & Qt::WindowType_Mask, c.type);
        EXPECT_EQ(f.testFlag(Qt::FramelessWindowHint), c.bare);
        EXPECT_EQ(f.testFlag(Qt::WindowDoesNotAcceptFocus), c.bare);
        EXPECT_EQ(w->testAttribute(Qt::WA_ShowWithoutActivating), c.bare);
        EXPECT_EQ(f.testFlag(Qt::WindowStaysOnTopHint), (c.ex & pf::WS_EX_TOPMOST) != 0);
        wnd.DestroyWindow();
    }
}

// Maximised and resized on screen, the frame is maximised and sized in the model too, and it
// lays out its status bar and window area at that size.
TEST_F(PresenterFixture, TheFrameLaysOutAtTheSizeItHasOnScreen) {
    MenuFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{10, 10, 610, 410}));
    pf::StatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    frame.RecalcLayout();
    frame.ShowWindow(pf::SW_SHOW);
    presenter->Flush();
    auto* main = qobject_cast<kvqt::FrameWindow*>(presenter->FindWidget(&frame));
    ASSERT_NE(main, nullptr);
    auto laidOut = [&] {
        const QSize client = main->Client()->size();
        const pf::RECT r = frame.GetClientRect();
        const pf::RECT bar = status.GetRectInParent();
        const pf::RECT area = frame.GetClient().GetRectInParent();
        return r.Width() == client.width() && r.Height() == client.height() && bar.bottom == client.height() &&
               bar.Width() == client.width() && area.right == client.width() && area.bottom == bar.top;
    };
    main->showMaximized();
    // (The offscreen platform keeps the size; under a window manager the GUI suite sees it grow.)
    EXPECT_TRUE(SpinUntil([&] { return frame.IsZoomed() && laidOut(); }));
    main->showNormal();
    EXPECT_TRUE(SpinUntil([&] { return !frame.IsZoomed(); }));
    main->resize(700, 520);
    EXPECT_TRUE(SpinUntil([&] { presenter->Flush(); return main->size() == QSize(700, 520) && laidOut(); }));
    frame.DestroyWindow();
}

}  // namespace

// Under a busy feed the screen is brought up to date less often per second, and back at the
// display's rate once the thread has time again.
TEST(Pace, RoundsSlowDownWhileTheThreadIsBusyAndComeBackWhenItIsNot) {
    struct Case {
        int paceMs;
        double busyShare;
        int expectedMs;
    } cases[] = {
        {16, 0.20, 16},   // an easy thread stays at the display's rate
        {16, 0.45, 16},   // in between: as it was
        {16, 0.80, 32},   // busy: a refresh less often
        {32, 0.80, 48},   // and again
        {48, 0.95, 64},
        {64, 0.95, 64},   // no slower than the slowest pace
        {64, 0.45, 64},
        {64, 0.10, 48},   // back one step at a time
        {48, 0.10, 32},
        {32, 0.10, 16},
        {8, 0.10, 16},    // never faster than the display
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvqt::Presenter::NextPace(c.paceMs, 16, c.busyShare), c.expectedMs)
            << "pace " << c.paceMs << " at " << c.busyShare;
}

TEST_F(PresenterFixture, AWindowRepaintedWithinARefreshRepaintsAgainAtTheNextOne) {
    pf::FrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr, pf::RECT{10, 10, 310, 210}));
    presenter->Flush();
    QWidget* top = presenter->FindWidget(&frame);
    ASSERT_NE(top, nullptr);
    QApplication::processEvents();

    // Counts the repaints that get past the presenter.
    struct Count : QObject {
        int repaints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::UpdateRequest) ++repaints;
            return false;
        }
    } count;
    top->installEventFilter(&count);
    // The window's own first repaints may still be coming (late on a loaded machine): a repaint
    // gets past once the window's last one is a refresh old, in a turn that painted nothing.
    bool past = false;
    ASSERT_TRUE(SpinUntil([&] { return past = past || !presenter->HoldRepaint(top); })) << "no repaint ever got past";
    count.repaints = 0;
    // In the next turn of the loop, still within the refresh (a loaded machine may take longer
    // over the turn than a refresh: then the pair is tried again).
    bool tried = false;
    for (int attempt = 0; attempt < 50 && !tried; ++attempt) {
        QElapsedTimer since;
        since.start();
        QCoreApplication::processEvents();
        const bool held = presenter->HoldRepaint(top);
        if (since.elapsed() < 8) {
            tried = true;
            EXPECT_TRUE(held) << "a second repaint within the refresh waits";
        } else {
            past = false;
            ASSERT_TRUE(SpinUntil([&] { return past = past || !presenter->HoldRepaint(top); }));
        }
    }
    ASSERT_TRUE(tried) << "no turn of the loop came within 8 ms";
    EXPECT_TRUE(SpinUntil([&] { return count.repaints >= 1; })) << "the held repaint never came";
    top->removeEventFilter(&count);
    frame.DestroyWindow();
}

// A round of more changed windows than one slice takes goes on screen slice by slice: each
// slice's windows are repainted before the next slice runs, so a key that comes meanwhile waits
// for one slice and its repaint, not for the repaint of every changed window.
TEST_F(PresenterFixture, ARoundOfManySlicesRepaintsBetweenItsSlices) {
    pf::Wnd top;
    ASSERT_TRUE(top.CreateEx(0, "top", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 640, 480}, nullptr, 0));
    // More than a slice holds even at the cheapest repaint a window is counted at.
    constexpr int kChildren = 300;
    std::vector<std::unique_ptr<pf::Static>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<pf::Static>());
        ASSERT_TRUE(children.back()->Create(&top, pf::MakeRect(i % 20 * 30, i / 20 * 30, 28, 14), 100 + i,
                                            pf::WS_CHILD | pf::WS_VISIBLE, std::to_string(i).c_str()));
    }
    presenter->Flush();
    QWidget* qtop = presenter->FindWidget(&top);
    ASSERT_NE(qtop, nullptr);
    SpinUntil([] { return false; }, 200);   // the first repaints are over

    // The slices run so far, at each repaint that gets past the presenter.
    struct Count : QObject {
        kvqt::Presenter* presenter = nullptr;
        std::vector<uint64_t> atSlice;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::UpdateRequest) atSlice.push_back(presenter->FlushCount());
            return false;
        }
    } count;
    count.presenter = presenter.get();
    qtop->installEventFilter(&count);

    const uint64_t before = presenter->FlushCount();
    for (auto& c : children) {
        c->SetWindowText(("x" + c->GetWindowText()).c_str());
        c->Invalidate();
    }
    // The round is over when its slices stop and a repaint came after the last of them.
    uint64_t last = before;
    ASSERT_TRUE(SpinUntil([&] {
        const uint64_t now = presenter->FlushCount();
        const bool settled = now == last && now > before + 1 && !count.atSlice.empty() && count.atSlice.back() == now;
        last = now;
        return settled;
    }, 10000)) << "the round never ended in a repaint";
    const uint64_t end = presenter->FlushCount();
    ASSERT_GT(end, before + 1) << "the round took one slice: nothing to see";
    EXPECT_TRUE(std::any_of(count.atSlice.begin(), count.atSlice.end(), [&](uint64_t s) { return s > before && s < end; }))
        << "no repaint between the round's " << end - before << " slices";
    for (auto& c : children) EXPECT_EQ(c->GetWindowText()[0], 'x');
    qtop->removeEventFilter(&count);
    children.clear();
    top.DestroyWindow();
}

// A key that comes while a round's windows repaint reaches the model before the next repaint
// and the next slice begin. Qt's loop reads the window system's input at the end of each of its
// turns, after the turn's posted events: the key comes as the first repaint begins and is read
// at the end of that turn. Two windows changed in one round each repaint.
TEST_F(PresenterFixture, AKeyThatComesDuringARepaintReachesTheModelBeforeTheNextRepaintOrSlice) {
    struct KeyTop : pf::Wnd {
        kvqt::Presenter* presenter = nullptr;
        int64_t flushesAtModel = -1;
        pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
            if (m == pf::WM_KEYDOWN && w == pf::VK_F6) flushesAtModel = static_cast<int64_t>(presenter->FlushCount());
            return pf::Wnd::WindowProc(m, w, l);
        }
    };
    KeyTop first;
    first.presenter = presenter.get();
    pf::Wnd second;
    ASSERT_TRUE(first.CreateEx(0, "first", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 640, 480}, nullptr, 0));
    ASSERT_TRUE(second.CreateEx(0, "second", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{660, 0, 1300, 480}, nullptr, 0));
    // More than a slice holds.
    std::vector<std::unique_ptr<pf::Static>> children;
    for (pf::Wnd* top : {static_cast<pf::Wnd*>(&first), &second})
        for (int i = 0; i < 300; ++i) {
            children.push_back(std::make_unique<pf::Static>());
            ASSERT_TRUE(children.back()->Create(top, pf::MakeRect(i % 20 * 30, i / 20 * 30, 28, 14), 100 + i,
                                                pf::WS_CHILD | pf::WS_VISIBLE, std::to_string(i).c_str()));
        }
    first.SetFocus();
    presenter->Flush();
    QWidget* qfirst = presenter->FindWidget(&first);
    QWidget* qsecond = presenter->FindWidget(&second);
    ASSERT_TRUE(qfirst && qsecond);
    SpinUntil([] { return false; }, 200);   // the first repaints are over

    // Counts the repaints that get past the presenter; the key comes as the first begins.
    struct Watch : QObject {
        kvqt::Presenter* presenter = nullptr;
        int repaints = 0, repaintsAtKey = -1, repaintsAtModel = -1;
        int64_t flushesAtKey = -1;
        bool keyWaits = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::UpdateRequest) return false;
            ++repaints;
            if (repaintsAtKey < 0) {
                repaintsAtKey = repaints;
                flushesAtKey = static_cast<int64_t>(presenter->FlushCount());
                keyWaits = true;
            }
            return false;
        }
    } watch;
    watch.presenter = presenter.get();
    qfirst->installEventFilter(&watch);
    qsecond->installEventFilter(&watch);
    auto* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &watch, [&] {
        if (std::exchange(watch.keyWaits, false)) presenter->PostKey(pf::VK_F6, true, false);
    });
    QObject::connect(&presenter->Bridge(), &kvqt::EventLoopBridge::Pumped, &watch, [&] {
        if (first.flushesAtModel >= 0 && watch.repaintsAtModel < 0) watch.repaintsAtModel = watch.repaints;
    });

    for (auto& c : children) {
        c->SetWindowText(("x" + c->GetWindowText()).c_str());
        c->Invalidate();
    }
    ASSERT_TRUE(SpinUntil([&] { return first.flushesAtModel >= 0; }, 10000)) << "the key never reached the model";
    EXPECT_EQ(watch.repaintsAtModel, watch.repaintsAtKey) << "a repaint began between the key's coming and the model's taking it";
    EXPECT_EQ(first.flushesAtModel, watch.flushesAtKey) << "a slice ran between the key's coming and the model's taking it";
    // The round went on after the key, both windows repainted.
    SpinUntil([&] { return false; }, 300);
    EXPECT_GT(presenter->FlushCount(), static_cast<uint64_t>(watch.flushesAtKey));
    EXPECT_GE(watch.repaints, 2);
    qfirst->removeEventFilter(&watch);
    qsecond->removeEventFilter(&watch);
    children.clear();
    first.DestroyWindow();
    second.DestroyWindow();
    pf::ResetKeyboardState();
}

// A repaint is put off while its turn had work before it, but a few turns at most: one that
// always has (a busy feed's rounds) still shows the window's change.
TEST_F(PresenterFixture, ARepaintPutOffTurnAfterTurnStillComes) {
    pf::Wnd top;
    ASSERT_TRUE(top.CreateEx(0, "top", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 320, 240}, nullptr, 0));
    presenter->Flush();
    QWidget* qtop = presenter->FindWidget(&top);
    ASSERT_NE(qtop, nullptr);

    // The repaints that get past the presenter.
    struct Watch : QObject {
        int repaints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            repaints += e->type() == QEvent::UpdateRequest;
            return false;
        }
    } watch;
    qtop->installEventFilter(&watch);
    // Each turn begins with a round (connected after the presenter's own start of a turn).
    int turns = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &watch, [&] {
        ++turns;
        presenter->Flush();
    });
    presenter->Flush();   // this turn's round
    qtop->update();
    ASSERT_TRUE(SpinUntil([&] { return watch.repaints > 0 || turns > 200; }, 10000));
    EXPECT_GT(watch.repaints, 0) << "put off for " << turns << " turns";
    qtop->removeEventFilter(&watch);
    QObject::disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &watch, nullptr);
    top.DestroyWindow();
}
