// Notifications the widgets owe the model's parents (drop-down and close-up, refusable
// expansion, the calendar, focus) and the image lists' pictures in rows, items and tabs.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "controls_fixture.h"
#include "gui/qt/ControlsList.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"

namespace {

using qtctl::ControlsQtTest;
using NotifyTest = ControlsQtTest;

TEST_F(NotifyTest, ComboDropDownAndCloseUpWithAndWithoutAPick) {
    pf::ComboBox cb;
    auto* q = qobject_cast<QComboBox*>(Make(cb, pf::RECT{10, 10, 150, 200}, 300, pf::CBS_DROPDOWNLIST));
    ASSERT_NE(q, nullptr);
    cb.AddString("one");
    cb.AddString("two");
    kvqt::ControlView::PollAll();
    auto count = [&](pf::UINT code) { return parent_.Count(pf::WM_COMMAND, code); };

    // Dismissed without a choice: the model's cancel.
    q->showPopup();
    EXPECT_EQ(count(pf::CBN_DROPDOWN), 1);
    EXPECT_TRUE(cb.GetDroppedState());
    q->hidePopup();
    ASSERT_TRUE(WaitFor([&] { return count(pf::CBN_CLOSEUP) == 1; }));
    EXPECT_EQ(count(pf::CBN_SELENDCANCEL), 1);
    EXPECT_FALSE(cb.GetDroppedState());

    // A pick: Qt hides the list first and reports the item after; no cancel comes.
    q->showPopup();
    q->hidePopup();
    emit q->activated(1);
    ASSERT_TRUE(WaitFor([&] { return count(pf::CBN_CLOSEUP) == 2; }));
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(count(pf::CBN_DROPDOWN), 2);
    EXPECT_EQ(count(pf::CBN_SELENDOK), 1);
    EXPECT_EQ(count(pf::CBN_SELENDCANCEL), 1);
    EXPECT_EQ(cb.GetCurSel(), 1);
    cb.DestroyWindow();
}

// A narrow drop-list (the order-history page's side box): a click on the middle of an item
// of the dropped list picks it, with the notifications a keyboard pick gives.
TEST_F(NotifyTest, AClickOnAnItemOfANarrowDroppedListPicksIt) {
    pf::ComboBox cb;
    auto* q = qobject_cast<QComboBox*>(Make(cb, pf::RECT{10, 60, 73, 180}, 305, pf::CBS_DROPDOWNLIST | pf::WS_VSCROLL));
    ASSERT_NE(q, nullptr);
    for (const char* s : {"ALL", "BUY", "SELL"}) cb.AddString(s);
    cb.SetCurSel(0);
    kvqt::ControlView::PollAll();
    host_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return host_->isActiveWindow(); }));
    auto count = [&](pf::UINT code) { return parent_.Count(pf::WM_COMMAND, code); };

    QTest::mouseClick(q, Qt::LeftButton, Qt::NoModifier, q->rect().center());
    ASSERT_TRUE(WaitFor([&] { return q->view()->isVisible(); }));
    ASSERT_EQ(count(pf::CBN_DROPDOWN), 1);
    QWidget* list = q->view()->viewport();
    const QPoint at = q->view()->visualRect(q->model()->index(1, 0)).center();
    EXPECT_TRUE(list->rect().contains(at)) << "the item runs past the list";
    // Past the opening click's double-click time, as a hand moves to the item.
    WaitFor([] { return false; }, QApplication::doubleClickInterval() + 50);
    QTest::mouseMove(list, at);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(WaitFor([&] { return count(pf::CBN_CLOSEUP) == 1; }, 1000));
    EXPECT_FALSE(q->view()->isVisible());
    EXPECT_EQ(cb.GetCurSel(), 1);
    EXPECT_EQ(cb.GetWindowText(), "BUY");
    EXPECT_EQ(count(pf::CBN_SELCHANGE), 1);
    EXPECT_EQ(count(pf::CBN_SELENDOK), 1);
    EXPECT_EQ(count(pf::CBN_SELENDCANCEL), 0);
    EXPECT_EQ(q->currentText(), "BUY");
    cb.DestroyWindow();
}

TEST_F(NotifyTest, TreeExpansionAsksTheParentAndARefusalStaysClosed) {
    pf::TreeCtrl t;
    auto* q = qobject_cast<QTreeWidget*>(Make(t, pf::RECT{10, 10, 200, 200}, 301, pf::TVS_HASBUTTONS));
    ASSERT_NE(q, nullptr);
    pf::HTREEITEM root = t.InsertItem("Root");
    t.InsertItem("Leaf", root);
    kvqt::ControlView::PollAll();
    ASSERT_EQ(q->topLevelItemCount(), 1);
    QTreeWidgetItem* item = q->topLevelItem(0);

    parent_.refuse.insert(pf::TVN_ITEMEXPANDING);
    item->setExpanded(true);   // the branch arrow
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDING), 1);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDED), 0);
    EXPECT_FALSE(t.GetItemState(root, pf::TVIS_EXPANDED) & pf::TVIS_EXPANDED);
    EXPECT_FALSE(item->isExpanded());

    parent_.refuse.clear();
    item->setExpanded(true);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDING), 2);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDED), 1);
    EXPECT_TRUE(t.GetItemState(root, pf::TVIS_EXPANDED) & pf::TVIS_EXPANDED);
    EXPECT_TRUE(item->isExpanded());
    item->setExpanded(false);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDED), 2);
    EXPECT_FALSE(t.GetItemState(root, pf::TVIS_EXPANDED) & pf::TVIS_EXPANDED);
    t.DestroyWindow();
}

TEST_F(NotifyTest, CalendarDropAndCloseAndFocusNotifications) {
    pf::DateTimeCtrl d;
    auto* q = qobject_cast<QDateTimeEdit*>(Make(d, pf::RECT{10, 10, 150, 32}, 302, 0));
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(q->calendarPopup());
    QWidget* popup = q->calendarWidget()->window();
    popup->show();
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::DTN_DROPDOWN), 1);
    popup->hide();
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::DTN_CLOSEUP), 1);
    popup->hide();   // once per change
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::DTN_CLOSEUP), 1);

    // The user's focus moves the model's: EN_SETFOCUS, then EN_KILLFOCUS when it leaves.
    pf::Edit a, b;
    QWidget* qa = Make(a, pf::RECT{10, 50, 150, 72}, 303, pf::WS_BORDER);
    QWidget* qb = Make(b, pf::RECT{10, 80, 150, 102}, 304, pf::WS_BORDER);
    ASSERT_TRUE(qa && qb);
    host_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return host_->isActiveWindow(); }));
    qa->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitFor([&] { return pf::Wnd::GetFocus() == &a; }));
    EXPECT_GE(parent_.Count(pf::WM_COMMAND, pf::EN_SETFOCUS), 1);
    qb->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return pf::Wnd::GetFocus() == &b; }));
    EXPECT_GE(parent_.Count(pf::WM_COMMAND, pf::EN_KILLFOCUS), 1);
    d.DestroyWindow();
}

// A click into a window not yet active (one a closed dialog gives back) focuses the clicked
// field in the model at once: the model's own focus, applied before the activation arrives,
// would otherwise take the caret back from it.
TEST_F(NotifyTest, AClickIntoAWindowNotYetActiveFocusesTheClickedField) {
    pf::Edit a, b;
    QWidget* qa = Make(a, pf::RECT{10, 50, 150, 72}, 305, pf::WS_BORDER);
    QWidget* qb = Make(b, pf::RECT{10, 80, 150, 102}, 306, pf::WS_BORDER);
    ASSERT_TRUE(qa && qb);
    b.SetFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return other.isActiveWindow() && !host_->isActiveWindow(); }));
    QTest::mouseClick(qa, Qt::LeftButton);
    EXPECT_EQ(pf::Wnd::GetFocus(), &a);
    // Activated afterwards, the window shows the caret where the user clicked.
    host_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return host_->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), qa);
    EXPECT_EQ(pf::Wnd::GetFocus(), &a);
}

// The same where the press lands on a part of the control (an editable combo box's edit, a date
// field's edit, a list's viewport): the control takes the model's focus; a disabled one does not,
// nor a field of a window the model disabled (one a modal box holds: its widgets stay enabled).
TEST_F(NotifyTest, AClickOnAPartOfAControlInAWindowNotYetActiveFocusesTheControl) {
    pf::Edit before, disabled, held;
    pf::ComboBox combo;
    pf::DateTimeCtrl date;
    pf::ListCtrl list;
    ASSERT_TRUE(Make(before, pf::RECT{10, 80, 150, 102}, 306, pf::WS_BORDER));
    QWidget* qx = Make(disabled, pf::RECT{160, 210, 300, 232}, 310, pf::WS_BORDER);
    QWidget* qh = Make(held, pf::RECT{160, 240, 300, 262}, 311, pf::WS_BORDER);
    QWidget* qc = Make(combo, pf::RECT{10, 110, 150, 250}, 307, pf::CBS_DROPDOWN);
    QWidget* qd = Make(date, pf::RECT{10, 140, 150, 162}, 308, 0);
    auto* ql = qobject_cast<QAbstractScrollArea*>(Make(list, pf::RECT{160, 10, 400, 200}, 309, pf::LVS_REPORT));
    ASSERT_TRUE(qx && qh && qc && qd && ql);
    disabled.EnableWindow(false);
    list.InsertColumn(0, "c", 0, 100);
    list.InsertItem(0, "row");
    kvqt::ControlView::PollAll();
    struct Row {
        const char* name;
        QWidget* press;   // where the press lands
        pf::Wnd* control;
        bool takes;
        bool windowHeld = false;   // the model disabled the control's window
    };
    const Row rows[] = {
        {"editable combo box", qc->childAt(qc->rect().center()), &combo, true},
        {"date field", qd->childAt(qd->rect().center()), &date, true},
        {"list", ql->viewport(), &list, true},
        {"disabled edit", qx, &disabled, false},
        {"field of a window the model disabled", qh, &held, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.press, nullptr);
        before.SetFocus();
        parent_.EnableWindow(!r.windowHeld);
        pf::Wnd* const had = pf::Wnd::GetFocus();
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return other.isActiveWindow() && !host_->isActiveWindow(); }));
        QTest::mouseClick(r.press, Qt::LeftButton, Qt::NoModifier, r.press->rect().center());
        EXPECT_EQ(pf::Wnd::GetFocus(), r.takes ? r.control : had);
        host_->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return host_->isActiveWindow(); }));
        EXPECT_EQ(pf::Wnd::GetFocus(), r.takes ? r.control : had);
        parent_.EnableWindow(true);
    }
}

// In the active window a click on the field that has the caret already gets no focus event from
// Qt (an MDI child brought to the front by its title bar gets its last field's caret back from Qt
// while the model focuses the child's view, which the presenter shows at its next round): the
// click still gives the field the model's focus. A window of the field's own with the model's
// focus keeps it: the field handles that press itself.
TEST_F(NotifyTest, AClickOnTheFieldWithTheCaretTakesTheModelsFocusThere) {
    pf::Edit a, b;
    QWidget* qa = Make(a, pf::RECT{10, 50, 150, 72}, 312, pf::WS_BORDER);
    ASSERT_TRUE(qa && Make(b, pf::RECT{10, 80, 150, 102}, 313, pf::WS_BORDER));
    pf::Wnd own;
    ASSERT_TRUE(own.Create(&a, pf::RECT{0, 0, 20, 10}, 314, pf::WS_CHILD | pf::WS_VISIBLE, ""));
    host_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return host_->isActiveWindow(); }));
    struct Row {
        const char* name;
        pf::Wnd* modelFocus;
        pf::Wnd* after;
    } const rows[] = {{"the model's focus on another field", &b, &a},
                      {"the model's focus in the field's own window", &own, &own}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        qa->setFocus(Qt::OtherFocusReason);   // Qt's own, which the model does not follow
        r.modelFocus->SetFocus();
        ASSERT_TRUE(qa->hasFocus());
        ASSERT_EQ(pf::Wnd::GetFocus(), r.modelFocus);
        QTest::mouseClick(qa, Qt::LeftButton);
        EXPECT_EQ(pf::Wnd::GetFocus(), r.after);
    }
}

// Image 0 red, image 1 green.
pf::Bitmap TwoImages() {
    std::vector<pf::COLORREF> px(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) px[static_cast<size_t>(y * 32 + x)] = x < 16 ? pf::RGB(255, 0, 0) : pf::RGB(0, 255, 0);
    return pf::Bitmap(32, 16, std::move(px));
}

QColor Centre(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); }

TEST_F(NotifyTest, ImageListPicturesInListRowsTreeItemsAndTabs) {
    pf::ImageList images;
    ASSERT_TRUE(images.Create(16, 16));
    ASSERT_EQ(images.Add(TwoImages()), 0);

    pf::ListCtrl list;
    auto* lv = dynamic_cast<kvqt::ListView*>(Make(list, pf::RECT{0, 0, 300, 120}, 310, pf::LVS_REPORT));
    ASSERT_NE(lv, nullptr);
    list.InsertColumn(0, "Name", pf::LVCFMT_LEFT, 100);
    list.SetImageList(&images, pf::LVSIL_SMALL);
    list.InsertItem(0, "with", 1);
    list.InsertItem(1, "without");
    kvqt::ControlView::PollAll();
    const QVariant deco = lv->model()->index(0, 0).data(Qt::DecorationRole);
    ASSERT_TRUE(deco.canConvert<QPixmap>());
    EXPECT_EQ(deco.value<QPixmap>().toImage().pixelColor(8, 8), QColor(0, 255, 0));
    EXPECT_FALSE(lv->model()->index(1, 0).data(Qt::DecorationRole).isValid());
    // Painted too: the row's picture shows before its text.
    const QImage shot = lv->viewport()->grab().toImage();
    const QRect cell = lv->visualRect(lv->model()->index(0, 0));
    EXPECT_EQ(shot.pixelColor(cell.left() + pf::ListCtrl::kCellPadding + 8, cell.center().y()), QColor(0, 255, 0));

    pf::TreeCtrl tree;
    auto* tw = qobject_cast<QTreeWidget*>(Make(tree, pf::RECT{0, 130, 200, 250}, 311, 0));
    ASSERT_NE(tw, nullptr);
    tree.SetImageList(&images, pf::TVSIL_NORMAL);
    pf::HTREEITEM a = tree.InsertItem("a", 0, 1);
    tree.InsertItem("b");
    kvqt::ControlView::PollAll();
    ASSERT_EQ(tw->topLevelItemCount(), 2);
    EXPECT_EQ(Centre(tw->topLevelItem(0)->icon(0)), QColor(255, 0, 0));
    EXPECT_TRUE(tw->topLevelItem(1)->icon(0).isNull());
    tree.SelectItem(a);   // the selected picture
    kvqt::ControlView::PollAll();
    EXPECT_EQ(Centre(tw->topLevelItem(0)->icon(0)), QColor(0, 255, 0));

    pf::TabCtrl tabs;
    QWidget* tv = Make(tabs, pf::RECT{0, 260, 300, 300}, 312, 0);
    ASSERT_NE(tv, nullptr);
    tabs.SetImageList(&images);
    pf::TCITEM item;
    item.mask = pf::TCIF_TEXT | pf::TCIF_IMAGE;
    item.text = "Quotes";
    item.iImage = 1;
    tabs.InsertItem(0, item);
    tabs.InsertItem(1, "Plain");
    kvqt::ControlView::PollAll();
    auto* bar = tv->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(Centre(bar->tabIcon(0)), QColor(0, 255, 0));
    EXPECT_TRUE(bar->tabIcon(1).isNull());
    list.DestroyWindow();
    tree.DestroyWindow();
    tabs.DestroyWindow();
}

}  // namespace

namespace {

void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Keys and drags on the widgets are the model's keys and drags, with its notifications.
TEST_F(NotifyTest, KeysAndDragsAreTheModels) {
    pf::ListCtrl list;
    auto* lv = dynamic_cast<kvqt::ListView*>(Make(list, pf::RECT{0, 0, 300, 150}, 320, pf::LVS_REPORT));
    ASSERT_NE(lv, nullptr);
    list.InsertColumn(0, "Code", pf::LVCFMT_LEFT, 100);
    for (int i = 0; i < 5; ++i) list.InsertItem(i, "item" + std::to_string(i));
    list.SetItemState(1, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
    kvqt::ControlView::PollAll();
    Key(lv, Qt::Key_Down);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::LVN_KEYDOWN), 1);
    EXPECT_EQ(list.GetNextItem(-1, pf::LVNI_FOCUSED), 2);
    EXPECT_TRUE(list.GetItemState(2, pf::LVIS_SELECTED));
    // A press on a row and a drag away from it.
    QApplication::processEvents();
    const QRect r = lv->visualRect(lv->model()->index(3, 0));
    Mouse(lv->viewport(), QEvent::MouseButtonPress, r.center(), Qt::LeftButton);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::LVN_BEGINDRAG), 0);
    Mouse(lv->viewport(), QEvent::MouseMove, r.center() + QPoint(3, 1), Qt::LeftButton);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::LVN_BEGINDRAG), 0);   // not far yet
    Mouse(lv->viewport(), QEvent::MouseMove, r.center() + QPoint(30, 20), Qt::LeftButton);
    Mouse(lv->viewport(), QEvent::MouseMove, r.center() + QPoint(40, 30), Qt::LeftButton);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::LVN_BEGINDRAG), 1);
    Mouse(lv->viewport(), QEvent::MouseButtonRelease, r.center() + QPoint(40, 30), Qt::NoButton);

    pf::TreeCtrl tree;
    auto* tw = qobject_cast<QTreeWidget*>(Make(tree, pf::RECT{0, 160, 200, 260}, 321, 0));
    ASSERT_NE(tw, nullptr);
    pf::HTREEITEM a = tree.InsertItem("a");
    pf::HTREEITEM b = tree.InsertItem("b");
    tree.InsertItem("b1", b);
    tree.SelectItem(a);
    kvqt::ControlView::PollAll();
    Key(tw, Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_SELCHANGED), 2);   // the program's, then the key's
    EXPECT_EQ(tw->currentItem()->text(0), "b");
    Key(tw, Qt::Key_Right);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TVN_ITEMEXPANDING), 1);
    EXPECT_TRUE(tw->currentItem()->isExpanded());

    pf::TabCtrl tabs;
    QWidget* tv = Make(tabs, pf::RECT{0, 270, 300, 310}, 322, 0);
    ASSERT_NE(tv, nullptr);
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    tabs.SetCurSel(0);
    kvqt::ControlView::PollAll();
    Key(tv->findChild<QTabBar*>(), Qt::Key_Right);
    EXPECT_EQ(parent_.Count(pf::WM_NOTIFY, pf::TCN_SELCHANGING), 1);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(tv->findChild<QTabBar*>()->currentIndex(), 1);

    // A character typed into a full field: the model tells the parent.
    pf::Edit e;
    auto* le = qobject_cast<QLineEdit*>(Make(e, pf::RECT{0, 320, 100, 342}, 323, pf::WS_BORDER, "12"));
    ASSERT_NE(le, nullptr);
    e.LimitText(2);
    kvqt::ControlView::PollAll();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    QCoreApplication::sendEvent(le, &typed);
    EXPECT_EQ(parent_.Count(pf::WM_COMMAND, pf::EN_MAXTEXT), 1);
    EXPECT_EQ(e.GetWindowText(), "12");
    list.DestroyWindow();
    tree.DestroyWindow();
    tabs.DestroyWindow();
    e.DestroyWindow();
}

}  // namespace
