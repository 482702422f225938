// The simple controls' widgets: each shows its model control's state, and the user's input
// comes back as the model's notifications.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "controls_fixture.h"
#include "platform/gdi/DC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/CustomWnd.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/RichEditCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"

using namespace pf;
using qtctl::ControlsQtTest;

namespace {

// Sends a key press per character straight to w, with key code 0 and the character carried in the
// event's text, so "7203" makes four events. Delivery is synchronous: when this returns the widget
// has handled them, and the tests compare the model without running the loop. A key that carries
// no text, such as Backspace, needs its own event.
void TypeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
    }
}

using BasicWidgetsTest = ControlsQtTest;

// Controls that need items, ranges or a selection are created and filled first, then handed to
// MakeControlWidget, so the widget has to take up the state as it is made. The simpler ones go
// through Make, which creates the control and its widget in one step from the style and text.
TEST_F(BasicWidgetsTest, EachKindShowsItsModelState) {
    Static label;
    // The ampersand marks the mnemonic and is not part of the shown text, so "&Price" must read
    // "Price" on the label.
    QWidget* w = Make(label, MakeRect(10, 10, 120, 18), 100, SS_RIGHT, "&Price");
    auto* ql = qobject_cast<QLabel*>(w);
    ASSERT_NE(ql, nullptr);
    EXPECT_EQ(ql->text(), "Price");
    EXPECT_TRUE(ql->alignment() & Qt::AlignRight);
    EXPECT_EQ(ql->geometry(), QRect(10, 10, 120, 18));   // the model's pixels as they are
    EXPECT_EQ(ql->font().pixelSize(), 12);                 // the 9-point dialog font

    Edit pw;
    // Make ORs the style with WS_CHILD | WS_VISIBLE, so window bits such as WS_DISABLED can travel
    // beside the ES_ ones.
    auto* qpw = qobject_cast<QLineEdit*>(Make(pw, MakeRect(10, 30, 100, 20), 101, ES_PASSWORD | WS_DISABLED, "secret"));
    ASSERT_NE(qpw, nullptr);
    EXPECT_EQ(qpw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qpw->text(), "secret");
    EXPECT_FALSE(qpw->isEnabled());

    Edit ro;
    auto* qro = qobject_cast<QLineEdit*>(Make(ro, MakeRect(10, 52, 100, 20), 102, ES_READONLY, "fixed"));
    ASSERT_NE(qro, nullptr);
    EXPECT_TRUE(qro->isReadOnly());

    Edit multi;
    // The model's text breaks lines with CR LF, while Qt's plain text uses a single LF: the four
    // characters given here come back as three.
    auto* qmulti = qobject_cast<QPlainTextEdit*>(Make(multi, MakeRect(10, 74, 100, 40), 103, ES_MULTILINE, "a\r\nb"));
    ASSERT_NE(qmulti, nullptr);
    EXPECT_EQ(qmulti->toPlainText(), "a\nb");

    Button push, check, tri, radio, group, owner;
    auto* qpush = qobject_cast<QPushButton*>(Make(push, MakeRect(200, 10, 80, 24), 110, BS_DEFPUSHBUTTON, "OK"));
    ASSERT_NE(qpush, nullptr);
    EXPECT_EQ(qpush->text(), "OK");
    EXPECT_TRUE(qpush->isDefault());
    auto* qcheck = qobject_cast<QCheckBox*>(Make(check, MakeRect(200, 40, 80, 18), 111, BS_AUTOCHECKBOX, "Check"));
    ASSERT_NE(qcheck, nullptr);
    // The widget exists before this change, so it has to look at the model again; PollAll makes it
    // do so at once, without running the loop.
    check.SetCheck(BST_CHECKED);
    kvqt::ControlView::PollAll();
    EXPECT_EQ(qcheck->checkState(), Qt::Checked);
    // Created by hand rather than through Make, so that the third state is set before there is a
    // widget. The check below then holds without a PollAll.
    tri.Create(&parent_, MakeRect(200, 60, 80, 18), 112, WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, "Tri");
    tri.SetCheck(BST_INDETERMINATE);
    auto* qtri = qobject_cast<QCheckBox*>(kvqt::MakeControlWidget(&tri, host_.get()));
    ASSERT_NE(qtri, nullptr);
    EXPECT_EQ(qtri->checkState(), Qt::PartiallyChecked);
    EXPECT_NE(qobject_cast<QRadioButton*>(Make(radio, MakeRect(200, 80, 80, 18), 113, BS_AUTORADIOBUTTON, "R")), nullptr);
    auto* qgroup = qobject_cast<QGroupBox*>(Make(group, MakeRect(190, 100, 120, 80), 114, BS_GROUPBOX, "Side"));
    ASSERT_NE(qgroup, nullptr);
    EXPECT_EQ(qgroup->title(), "Side");
    // Owner-drawn buttons and custom windows are left to the painted widget.
    EXPECT_EQ(Make(owner, MakeRect(200, 190, 80, 24), 115, BS_OWNERDRAW), nullptr);
    CustomWnd custom;
    EXPECT_EQ(Make(custom, MakeRect(300, 190, 80, 24), 116, 0), nullptr);

    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent_, MakeRect(10, 130, 120, 200), 120, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST));
    combo.AddString("one");
    combo.AddString("two");
    combo.SetCurSel(1);
    auto* qcombo = qobject_cast<QComboBox*>(kvqt::MakeControlWidget(&combo, host_.get()));
    ASSERT_NE(qcombo, nullptr);
    EXPECT_EQ(qcombo->count(), 2);
    EXPECT_EQ(qcombo->currentText(), "two");
    EXPECT_FALSE(qcombo->isEditable());
    EXPECT_LT(qcombo->height(), 200);   // the closed box, not the dropped list's height

    ListBox lb;
    ASSERT_TRUE(lb.Create(&parent_, MakeRect(10, 160, 120, 80), 121, WS_CHILD | WS_VISIBLE | LBS_NOTIFY));
    lb.AddString("a");
    lb.AddString("b");
    auto* qlb = qobject_cast<QListWidget*>(kvqt::MakeControlWidget(&lb, host_.get()));
    ASSERT_NE(qlb, nullptr);
    EXPECT_EQ(qlb->count(), 2);

    TabCtrl tab;
    ASSERT_TRUE(tab.Create(&parent_, MakeRect(320, 10, 200, 100), 130, WS_CHILD | WS_VISIBLE));
    tab.InsertItem(0, "板");
    tab.InsertItem(1, "歩み値");
    tab.SetCurSel(1);
    // The widget returned is a container: findChild searches descendants and not the object
    // itself, so the QTabBar has to sit somewhere inside it.
    QWidget* qtab = kvqt::MakeControlWidget(&tab, host_.get());
    ASSERT_NE(qtab, nullptr);
    auto* bar = qtab->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(1), "歩み値");
    EXPECT_EQ(bar->currentIndex(), 1);

    ProgressCtrl prog;
    ASSERT_TRUE(prog.Create(&parent_, MakeRect(320, 120, 200, 16), 131, WS_CHILD | WS_VISIBLE));
    // A maximum of 50 differs from QProgressBar's default of 100, so the check below cannot pass
    // on an untouched widget.
    prog.SetRange(0, 50);
    prog.SetPos(20);
    auto* qprog = qobject_cast<QProgressBar*>(kvqt::MakeControlWidget(&prog, host_.get()));
    ASSERT_NE(qprog, nullptr);
    EXPECT_EQ(qprog->maximum(), 50);
    EXPECT_EQ(qprog->value(), 20);

    SliderCtrl slider;
    ASSERT_TRUE(slider.Create(&parent_, MakeRect(320, 140, 200, 24), 132, WS_CHILD | WS_VISIBLE | TBS_VERT));
    // The range starts at 10, not at QSlider's default 0, so minimum and value both have to come
    // from the model.
    slider.SetRange(10, 90);
    slider.SetPos(30);
    auto* qslider = qobject_cast<QSlider*>(kvqt::MakeControlWidget(&slider, host_.get()));
    ASSERT_NE(qslider, nullptr);
    EXPECT_EQ(qslider->orientation(), Qt::Vertical);
    EXPECT_EQ(qslider->minimum(), 10);
    EXPECT_EQ(qslider->value(), 30);

    DateTimeCtrl dt;
    ASSERT_TRUE(dt.Create(&parent_, MakeRect(320, 170, 120, 20), 133, WS_CHILD | WS_VISIBLE));
    SYSTEMTIME st;
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 14;
    // SYSTEMTIME counts weekdays from Sunday as 0. 14 December 2026 is a Monday, so the field
    // should be 1; it is computed to stay in step with the date above.
    st.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(2026, 12, 14));
    ASSERT_TRUE(dt.SetTime(st));
    auto* qdt = qobject_cast<QDateTimeEdit*>(kvqt::MakeControlWidget(&dt, host_.get()));
    ASSERT_NE(qdt, nullptr);
    EXPECT_EQ(qdt->date(), QDate(2026, 12, 14));

    TreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent_, MakeRect(450, 10, 150, 120), 134, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS));
    HTREEITEM root = tree.InsertItem("root");
    tree.InsertItem("leaf", root);
    // The root is opened after it has its leaf, so there is a child to show, and the widget's item
    // must come up expanded as well.
    tree.Expand(root, TVE_EXPAND);
    auto* qtree = qobject_cast<QTreeWidget*>(kvqt::MakeControlWidget(&tree, host_.get()));
    ASSERT_NE(qtree, nullptr);
    ASSERT_EQ(qtree->topLevelItemCount(), 1);
    EXPECT_EQ(qtree->topLevelItem(0)->text(0), "root");
    EXPECT_EQ(qtree->topLevelItem(0)->child(0)->text(0), "leaf");
    EXPECT_TRUE(qtree->topLevelItem(0)->isExpanded());

    RichEditCtrl rich;
    ASSERT_TRUE(rich.Create(&parent_, MakeRect(450, 140, 150, 60), 135, WS_CHILD | WS_VISIBLE | ES_MULTILINE, "bold plain"));
    CHARFORMAT bold;
    // dwMask says which attributes the call sets and dwEffects gives their values; both need the
    // bold bit for the text to turn bold. The range 0 to 4 below covers the word "bold".
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    rich.SetCharFormat(0, 4, bold);
    auto* qrich = qobject_cast<QTextEdit*>(kvqt::MakeControlWidget(&rich, host_.get()));
    ASSERT_NE(qrich, nullptr);
    EXPECT_EQ(qrich->toPlainText(), "bold plain");
    QTextCursor c(qrich->document());
    // A cursor's charFormat is that of the character before it. Position 2 therefore reads the "o"
    // of "bold", and position 7 the "l" of "plain", well clear of the boundary at 4.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(7);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
}

// An owner-drawn combo shows what its parent draws for each item (WM_DRAWITEM), in the closed
// box and in the dropped list's rows, the highlighted row drawn as selected.
TEST_F(BasicWidgetsTest, OwnerDrawnComboShowsWhatItsParentDraws) {
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    // Returning false makes the parent answer 0, meaning not drawn; the itemID test also keeps the
    // index inside colours. Selected rows turn yellow, which is no item's own colour, so a yellow
    // pixel can come only from ODS_SELECTED.
    parent_.drawItem = [&](DRAWITEMSTRUCT& dis) {
        if (dis.CtlType != ODT_COMBOBOX || dis.itemID >= 3) return false;
        dis.hDC->FillSolidRect(dis.rcItem, (dis.itemState & ODS_SELECTED) ? RGB(255, 255, 0) : colours[dis.itemID]);
        return true;
    };
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent_, MakeRect(10, 10, 120, 200), 120,
                             WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED));
    for (int i = 0; i < 3; ++i) combo.AddString("");
    combo.SetCurSel(2);
    auto* q = qobject_cast<QComboBox*>(kvqt::MakeControlWidget(&combo, host_.get()));
    ASSERT_NE(q, nullptr);
    // Grabs the widget anew at each call, so it sees the current state. The sample lies a third of
    // the way across at mid height, away from the frame and from the arrow at the right end.
    const auto boxColour = [q] {
        const QImage img = q->grab().toImage();
        return img.pixelColor(img.width() / 3, img.height() / 2);
    };
    EXPECT_EQ(boxColour(), QColor(0, 0, 255));
    combo.SetCurSel(1);
    kvqt::ControlView::PollAll();
    EXPECT_EQ(boxColour(), QColor(0, 160, 0));

    // The dropped list is never opened: its delegate paints the three rows into this image, one
    // below the other, which keeps popup windows out of the test.
    QImage rows(120, 3 * ComboBox::kItemHeight, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&rows);
        for (int i = 0; i < 3; ++i) {
            QStyleOptionViewItem opt;
            opt.rect = QRect(0, i * ComboBox::kItemHeight, 120, ComboBox::kItemHeight);
            opt.palette = q->palette();
            // Row 0 is flagged although the combo's selection is row 1. Row 0 must come out yellow
            // and row 1 keep its green, so the highlight follows the option's state and not the
            // current selection.
            if (i == 0) opt.state |= QStyle::State_Selected;
            q->itemDelegate()->paint(&p, opt, q->model()->index(i, 0));
        }
    }
    // Each row is sampled at its middle: row i at i * kItemHeight + mid.
    const int mid = ComboBox::kItemHeight / 2;
    EXPECT_EQ(rows.pixelColor(60, mid), QColor(255, 255, 0));
    EXPECT_EQ(rows.pixelColor(60, ComboBox::kItemHeight + mid), QColor(0, 160, 0));
    EXPECT_EQ(rows.pixelColor(60, 2 * ComboBox::kItemHeight + mid), QColor(0, 0, 255));
    // The handler holds a reference to the local colours, while parent_ outlives this body and
    // still gets messages in TearDown, so it is dropped before the array goes.
    parent_.drawItem = nullptr;
}

TEST_F(BasicWidgetsTest, TypingChangesTheModelTextWithEnChange) {
    Edit e, upper;
    auto* q = qobject_cast<QLineEdit*>(Make(e, MakeRect(10, 10, 100, 20), 200, 0));
    auto* qu = qobject_cast<QLineEdit*>(Make(upper, MakeRect(10, 40, 100, 20), 201, ES_UPPERCASE));
    ASSERT_TRUE(q && qu);
    TypeInto(q, "7203");
    EXPECT_EQ(e.GetWindowText(), "7203");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 4);   // one per typed character
    TypeInto(qu, "ab");
    // The widget was sent lower-case letters. The model turns them to capitals, and the widget has
    // to show the model's result instead of what was typed.
    EXPECT_EQ(upper.GetWindowText(), "AB");
    EXPECT_EQ(qu->text(), "AB");
    // The program's own text shows without coming back as input.
    parent_.notes.clear();
    e.SetWindowText("9984");   // owner thread: the model reports it itself
    // Taken after SetWindowText, so whatever the model reported by itself is already counted. If
    // showing the new text in the widget were mistaken for typing, the count would rise above this
    // value.
    const int fromModel = parent_.Count(WM_COMMAND, EN_CHANGE);
    kvqt::ControlView::PollAll();
    EXPECT_EQ(q->text(), "9984");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), fromModel);
}

TEST_F(BasicWidgetsTest, RadioClickChecksItInTheModelAndUnchecksItsGroup) {
    Button a, b;
    // WS_GROUP on the first button starts the group; the second lacks it and so belongs to the
    // same one. That is why checking B has to clear A.
    auto* qa = qobject_cast<QRadioButton*>(Make(a, MakeRect(10, 10, 80, 18), 300, BS_AUTORADIOBUTTON | WS_GROUP, "A"));
    auto* qb = qobject_cast<QRadioButton*>(Make(b, MakeRect(10, 30, 80, 18), 301, BS_AUTORADIOBUTTON, "B"));
    ASSERT_TRUE(qa && qb);
    a.SetCheck(BST_CHECKED);
    kvqt::ControlView::PollAll();
    EXPECT_TRUE(qa->isChecked());
    // click() runs the whole way to the model and back before it returns, so both widgets are
    // compared without a PollAll.
    qb->click();
    EXPECT_EQ(b.GetCheck(), BST_CHECKED);
    EXPECT_EQ(a.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(qb->isChecked());
    EXPECT_FALSE(qa->isChecked());
    // SetCheck above is the program's doing and sends no click, so the single BN_CLICKED comes
    // from the user's click on B.
    EXPECT_EQ(parent_.Count(WM_COMMAND, BN_CLICKED), 1);
    // A plain (not automatic) check box: the model decides, and it does not toggle.
    Button manual;
    auto* qm = qobject_cast<QCheckBox*>(Make(manual, MakeRect(10, 50, 80, 18), 302, BS_CHECKBOX, "M"));
    ASSERT_NE(qm, nullptr);
    // A QCheckBox toggles itself when clicked, so the view has to put it back to the model's
    // unchecked state. The parent is still told, which brings the running count to 2.
    qm->click();
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(qm->isChecked());
    EXPECT_EQ(parent_.Count(WM_COMMAND, BN_CLICKED), 2);
}

TEST_F(BasicWidgetsTest, ComboPickAndListBoxClickNotifyTheParent) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent_, MakeRect(10, 10, 120, 200), 400, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST));
    for (const char* s : {"東証", "名証", "福証"}) combo.AddString(s);
    auto* q = qobject_cast<QComboBox*>(kvqt::MakeControlWidget(&combo, host_.get()));
    ASSERT_NE(q, nullptr);
    // Emitting the signal does not move the combo box's own index, so currentIndex() being 2 below
    // shows that the view took the selection back from the model.
    emit q->activated(2);   // what the popup's click emits
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetWindowText(), "福証");
    EXPECT_EQ(parent_.Count(WM_COMMAND, CBN_SELCHANGE), 1);
    EXPECT_EQ(q->currentIndex(), 2);

    parent_.notes.clear();   // CBN_SELCHANGE and LBN_SELCHANGE share a code
    ListBox lb;
    ASSERT_TRUE(lb.Create(&parent_, MakeRect(150, 10, 120, 100), 401, WS_CHILD | WS_VISIBLE | LBS_NOTIFY));
    for (int i = 0; i < 20; ++i) lb.AddString("item " + std::to_string(i));
    auto* ql = qobject_cast<QListWidget*>(kvqt::MakeControlWidget(&lb, host_.get()));
    ASSERT_NE(ql, nullptr);
    // visualItemRect gives viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list widget itself.
    const QRect r = ql->visualItemRect(ql->item(3));
    QMouseEvent press(QEvent::MouseButtonPress, r.center(), ql->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ql->viewport(), &press);
    EXPECT_EQ(lb.GetCurSel(), 3);
    EXPECT_EQ(parent_.Count(WM_COMMAND, LBN_SELCHANGE), 1);
    // The selected row is marked through the item's own background brush, so that is what is
    // compared, not Qt's selection.
    EXPECT_EQ(ql->item(3)->background(), ql->palette().brush(QPalette::Highlight));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, r.center(), ql->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ql->viewport(), &dbl);
    EXPECT_EQ(parent_.Count(WM_COMMAND, LBN_DBLCLK), 1);

    // Extended selection: Ctrl adds to it.
    ListBox ext;
    ASSERT_TRUE(ext.Create(&parent_, MakeRect(300, 10, 120, 100), 402, WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL));
    for (int i = 0; i < 5; ++i) ext.AddString("row " + std::to_string(i));
    auto* qe = qobject_cast<QListWidget*>(kvqt::MakeControlWidget(&ext, host_.get()));
    ASSERT_NE(qe, nullptr);
    // The plain click selects row 1 and the Ctrl click adds row 3, giving {1, 3}; without the
    // modifier the second click would leave row 3 alone.
    for (int row : {1, 3}) {
        const QPoint at = qe->visualItemRect(qe->item(row)).center();
        QMouseEvent click(QEvent::MouseButtonPress, at, qe->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          row == 3 ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(qe->viewport(), &click);
    }
    EXPECT_EQ(ext.GetSelItems(), (std::vector<int>{1, 3}));
}

TEST_F(BasicWidgetsTest, SpinStepsWriteTheBuddyAndTabsAskTheParent) {
    Edit buddy;
    auto* qbuddy = qobject_cast<QLineEdit*>(Make(buddy, MakeRect(10, 10, 60, 20), 500, 0, "0"));
    SpinButtonCtrl spin;
    // UDS_SETBUDDYINT has the spin control write its position into the buddy's text, which the
    // buddy's own widget must then show.
    ASSERT_TRUE(spin.Create(&parent_, MakeRect(70, 10, 16, 20), 501, WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT));
    spin.SetBuddy(&buddy);
    // With the low end first the up arrow adds, so one click takes the position from 0 to 1.
    spin.SetRange(0, 10);
    QWidget* qspin = kvqt::MakeControlWidget(&spin, host_.get());
    ASSERT_TRUE(qbuddy && qspin);
    // findChildren lists the direct children in the order they were made, so index 0 is the up
    // button. The size is asserted before anything is indexed.
    auto buttons = qspin->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();   // up
    EXPECT_EQ(spin.GetPos(), 1);
    EXPECT_EQ(qbuddy->text(), "1");
    EXPECT_EQ(parent_.Count(WM_NOTIFY, UDN_DELTAPOS), 1);

    TabCtrl tab;
    ASSERT_TRUE(tab.Create(&parent_, MakeRect(100, 10, 200, 100), 502, WS_CHILD | WS_VISIBLE));
    tab.InsertItem(0, "A");
    tab.InsertItem(1, "B");
    tab.SetCurSel(0);
    QWidget* qtab = kvqt::MakeControlWidget(&tab, host_.get());
    auto* bar = qtab->findChild<QTabBar*>();
    // Parent answers 1 to a WM_NOTIFY whose code is in refuse, which for TCN_SELCHANGING forbids
    // the change. By then the QTabBar has already switched, so the view must switch it back.
    parent_.refuse.insert(TCN_SELCHANGING);
    bar->setCurrentIndex(1);   // refused: back to the model's tab
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    parent_.refuse.clear();
    bar->setCurrentIndex(1);
    EXPECT_EQ(tab.GetCurSel(), 1);
    // The count covers both attempts: one notification means that the refused change sent none.
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TCN_SELCHANGE), 1);
}

// The arrow keys step the model's field: a click in the day's text must make it the day.
TEST_F(BasicWidgetsTest, TheDateFieldClickedIsTheOneTheArrowKeysStep) {
    DateTimeCtrl dt;
    ASSERT_TRUE(dt.Create(&parent_, MakeRect(10, 10, 120, 20), 540, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(dt.SetFormat("yyyy/MM/dd"));
    SYSTEMTIME st;
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 14;
    ASSERT_TRUE(dt.SetTime(st));
    auto* qdt = qobject_cast<QDateTimeEdit*>(kvqt::MakeControlWidget(&dt, host_.get()));
    ASSERT_NE(qdt, nullptr);
    auto* text = qdt->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // The year is the field in focus at first; if the click went unnoticed, the Down key would
    // step 2026 instead of the day.
    EXPECT_EQ(dt.GetFocusedFieldLetter(), 'y');
    // In "2026/12/14" the day starts at index 8, so the cursor lands at 9, between its two digits.
    text->setCursorPosition(qdt->text().indexOf("14") + 1);   // where a click in "14" leaves it
    EXPECT_EQ(dt.GetFocusedFieldLetter(), 'd');
    // The key goes straight to the model, so the date changes there first and the widget follows
    // once the loop runs, hence the WaitFor at the end.
    dt.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(dt.GetTime(st), GDT_VALID);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wDay, 13);
    EXPECT_TRUE(WaitFor([&] { return qdt->date() == QDate(2026, 12, 13); })) << qdt->text().toStdString();
}

TEST_F(BasicWidgetsTest, SliderMovesReachTheParentAsScrollCodes) {
    SliderCtrl slider;
    ASSERT_TRUE(slider.Create(&parent_, MakeRect(10, 10, 200, 24), 600, WS_CHILD | WS_VISIBLE));
    slider.SetRange(0, 100);
    auto* q = qobject_cast<QSlider*>(kvqt::MakeControlWidget(&slider, host_.get()));
    ASSERT_NE(q, nullptr);
    // Acts as a page step by the user would. The step's size is left open: the model must agree
    // with the widget and have moved off 0.
    q->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(slider.GetPos(), q->value());
    EXPECT_GT(slider.GetPos(), 0);
    // For scroll messages Parent records the low word of wParam as the code. One step has to give
    // a position and then the end of tracking, each once.
    EXPECT_EQ(parent_.Count(WM_HSCROLL, TB_THUMBPOSITION), 1);
    EXPECT_EQ(parent_.Count(WM_HSCROLL, TB_ENDTRACK), 1);
}

// A price label rewritten on a worker keeps its place and takes each new text, and a colour
// its parent gives it later still reaches the label.
TEST_F(BasicWidgetsTest, LabelRewrittenOnAWorkerKeepsItsPlaceAndTakesNewColours) {
    // Atomic because the parent's callback reads it while the label's text is being changed from
    // other threads.
    std::atomic<COLORREF> colour{RGB(200, 0, 0)};
    parent_.ctlColorStatic = [&](DC& dc) { dc.SetTextColor(colour.load()); };
    Static label;
    auto* ql = qobject_cast<QLabel*>(Make(label, MakeRect(10, 10, 120, 18), 702, SS_RIGHT, "100.25"));
    ASSERT_NE(ql, nullptr);
    const QRect placed = ql->geometry();
    // Each worker is joined before the wait, so the captured text outlives it. The change reaches
    // the widget only when WaitFor runs the loop on the Qt thread.
    const auto set = [&](const char* text) {
        std::thread worker([&] { label.SetWindowText(text); });
        worker.join();
        EXPECT_TRUE(WaitFor([&] { return ql->text() == text; })) << text;
    };
    // The texts differ in length, the last being much longer, so a label that sized itself to its
    // text would fail the geometry check.
    for (const char* text : {"100.5", "99.75", "1,000,000.125"}) {
        set(text);
        EXPECT_EQ(ql->geometry(), placed) << text;
    }
    EXPECT_TRUE(WaitFor([&] { return ql->palette().color(QPalette::WindowText) == QColor(200, 0, 0); }));
    // Storing the colour notifies nobody. The text changes that follow are what make the label ask
    // its parent for colours again.
    colour = RGB(0, 128, 0);
    set("101");
    set("102");
    EXPECT_TRUE(WaitFor([&] { return ql->palette().color(QPalette::WindowText) == QColor(0, 128, 0); }));
}

TEST_F(BasicWidgetsTest, StateSetOnAnotherThreadShowsOnceTheControlTellsOfIt) {
    Static label;
    ProgressCtrl prog;
    auto* ql = qobject_cast<QLabel*>(Make(label, MakeRect(10, 10, 120, 18), 700, 0, "before"));
    auto* qp = qobject_cast<QProgressBar*>(Make(prog, MakeRect(10, 40, 120, 18), 701, 0));
    ASSERT_TRUE(ql && qp);
    // All three changes are made before the loop runs again, and the predicate wants them
    // together. isHidden() tells of an explicit hide, whatever the state of the host.
    std::thread worker([&] {
        label.SetWindowText("after");
        prog.SetPos(40);
        label.ShowWindow(SW_HIDE);
    });
    worker.join();
    EXPECT_TRUE(WaitFor([&] { return ql->text() == "after" && qp->value() == 40 && ql->isHidden(); }));
    // A control tells of every change, not only of its first since it was made.
    for (int pos : {50, 60}) {
        // The value 50 must be on show before 60 is set, so the second pass needs a notification
        // of its own and cannot ride on the first.
        std::thread again([&] { prog.SetPos(pos); });
        again.join();
        EXPECT_TRUE(WaitFor([&] { return qp->value() == pos; })) << pos;
    }
}

}  // namespace

namespace {

TEST_F(BasicWidgetsTest, TypingIntoAComboEditPartIsTheModelsTyping) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent_, MakeRect(10, 10, 120, 200), 410, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN));
    for (const char* s : {"7203", "7267", "9984"}) combo.AddString(s);
    auto* q = qobject_cast<QComboBox*>(kvqt::MakeControlWidget(&combo, host_.get()));
    ASSERT_TRUE(q && q->isEditable());
    // "72" and "726" begin items of the list but equal none of them; the fourth character
    // completes "7267", the item at index 1. Each character sends its own CBN_EDITCHANGE, four in
    // all.
    TypeInto(q->lineEdit(), "7267");
    EXPECT_EQ(combo.GetWindowText(), "7267");
    EXPECT_EQ(combo.GetCurSel(), 1);   // the exact match becomes the selection
    EXPECT_EQ(parent_.Count(WM_COMMAND, CBN_EDITCHANGE), 4);
    // Backspace is known by its key code and has no text, so TypeInto cannot send it.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(q->lineEdit(), &back);
    EXPECT_EQ(combo.GetWindowText(), "726");
    // "726" is still the start of "7267", yet a prefix is no match, so the selection is dropped.
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(q->lineEdit()->text(), "726");
}

}  // namespace

namespace {

TEST_F(BasicWidgetsTest, TreeClickSelectsThroughTheModelAndRichTypingKeepsFormats) {
    TreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent_, MakeRect(10, 10, 200, 150), 800, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS));
    HTREEITEM root = tree.InsertItem("市場");
    HTREEITEM leaf = tree.InsertItem("東証", root);
    tree.Expand(root, TVE_EXPAND);
    auto* q = qobject_cast<QTreeWidget*>(kvqt::MakeControlWidget(&tree, host_.get()));
    ASSERT_NE(q, nullptr);
    QTreeWidgetItem* item = q->topLevelItem(0)->child(0);
    // Only x moves from the centre, so the point stays on the leaf's row.
    const QPoint at = q->visualItemRect(item).center() + QPoint(10, 0);
    QMouseEvent press(QEvent::MouseButtonPress, at, q->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(q->viewport(), &press);
    // The model's handle and the widget's item are separate objects; comparing both shows that the
    // click was carried to the right node and that the view marks the same one.
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TVN_SELCHANGED), 1);
    EXPECT_EQ(q->currentItem(), item);
    // Refused by the parent: the view goes back to the model's selection.
    parent_.refuse.insert(TVN_SELCHANGING);
    const QPoint rootAt = q->visualItemRect(q->topLevelItem(0)).center() + QPoint(10, 0);
    QMouseEvent press2(QEvent::MouseButtonPress, rootAt, q->viewport()->mapToGlobal(rootAt), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // Parent now answers 1 to TVN_SELCHANGING, so the click on the root must leave the leaf
    // selected in the model and current in the widget.
    QCoreApplication::sendEvent(q->viewport(), &press2);
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(q->currentItem(), item);

    RichEditCtrl rich;
    ASSERT_TRUE(rich.Create(&parent_, MakeRect(220, 10, 200, 80), 801, WS_CHILD | WS_VISIBLE | ES_MULTILINE, "AB"));
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // The range 0 to 1 makes just the "A" bold.
    rich.SetCharFormat(0, 1, bold);
    auto* qr = qobject_cast<QTextEdit*>(kvqt::MakeControlWidget(&rich, host_.get()));
    ASSERT_NE(qr, nullptr);
    QTextCursor c(qr->document());
    c.movePosition(QTextCursor::End);
    // c is a separate cursor, so moving it does not move the widget's own; setting it here makes
    // the typed "C" land after "B".
    qr->setTextCursor(c);
    TypeInto(qr, "C");
    EXPECT_EQ(rich.GetWindowText(), "ABC");
    // Read from the model: had the typing replaced its whole text with plain text, the "A" would
    // have lost its bold bit.
    EXPECT_TRUE(rich.GetCharFormatAt(0).dwEffects & CFE_BOLD);   // the untouched text keeps its format
}

}  // namespace
