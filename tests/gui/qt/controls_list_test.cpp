// The report list's table: visible rows only, custom-draw colours, header input going back
// to the model (and refused widths snapping back), selection both ways, cell images, worker
// updates.
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "controls_fixture.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/ControlsList.h"
#include "platform/ui/controls/ImageList.h"

using namespace pf;
using qtctl::ControlsQtTest;

namespace {

class ListWidgetTest : public ControlsQtTest {
protected:
    kvqt::ListView* MakeList(DWORD style = 0, DWORD ex = 0) {
        if (!list_.Create(&parent_, MakeRect(10, 10, 400, 300), 900, WS_CHILD | WS_VISIBLE | LVS_REPORT | style))
            return nullptr;
        list_.SetExtendedStyle(ex);
        list_.InsertColumn(0, "銘柄", LVCFMT_LEFT, 80);
        list_.InsertColumn(1, "現値", LVCFMT_RIGHT, 70);
        list_.InsertColumn(2, "出来高", LVCFMT_RIGHT, 90);
        auto* v = dynamic_cast<kvqt::ListView*>(kvqt::MakeControlWidget(&list_, host_.get()));
        return v;
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            list_.InsertItem(i, std::to_string(1000 + i));
            list_.SetItemText(i, 1, std::to_string(i * 10));
        }
    }
    // Lets the tick take the model's changes and the view paint.
    void Settle(kvqt::ListView* v) {
        kvqt::ControlView::PollAll();
        QApplication::processEvents();   // the view lays out what the model reset
        v->viewport()->repaint();
    }
    QColor PixelIn(kvqt::ListView* v, int row, int col) {
        const QRect r = v->visualRect(v->tableModel()->index(row, col));
        const QImage img = v->viewport()->grab().toImage();
        return img.pixelColor(r.right() - 2, r.bottom() - 2);
    }
    // The style may blend the selection a little.
    static bool Near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    }
    ListCtrl list_;
};

TEST_F(ListWidgetTest, OwnerDataReadsOnlyVisibleRowsAndShowsCustomDrawColours) {
    auto* v = MakeList(LVS_OWNERDATA);
    ASSERT_NE(v, nullptr);
    std::mutex mu;
    std::vector<int> asked;
    list_.SetDisplayInfoHook([&](LVITEM& item) {
        {
            std::lock_guard g(mu);
            asked.push_back(item.iItem);
        }
        item.text = "r" + std::to_string(item.iItem) + "c" + std::to_string(item.iSubItem);
    });
    list_.SetCustomDrawHook([](int item, int sub, LPARAM, UINT, ListCellStyle& st) {
        if (item == 3 && sub == 1) st.bkColor = RGB(255, 0, 0);
        if (item == 4 && sub == 2) st.textColor = RGB(0, 0, 255);
    });
    list_.SetItemCount(10000);
    Settle(v);
    ASSERT_EQ(v->tableModel()->rowCount(), 10000);
    const int visible = v->viewport()->height() / ListCtrl::kRowHeight + 1;
    {
        std::lock_guard g(mu);
        ASSERT_FALSE(asked.empty());
        EXPECT_LE(*std::max_element(asked.begin(), asked.end()), visible + 1);
    }
    EXPECT_LE(v->tableModel()->HighestRowRead(), visible + 1);
    EXPECT_EQ(v->tableModel()->data(v->tableModel()->index(7, 2), Qt::DisplayRole).toString(), "r7c2");
    EXPECT_EQ(PixelIn(v, 3, 1), QColor(255, 0, 0));
    EXPECT_EQ(v->tableModel()->data(v->tableModel()->index(4, 2), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 255));
    // Scrolling far reads the rows shown there, and nothing in between.
    {
        std::lock_guard g(mu);
        asked.clear();
    }
    v->scrollTo(v->tableModel()->index(9000, 0), QAbstractItemView::PositionAtTop);
    Settle(v);
    std::lock_guard g(mu);
    ASSERT_FALSE(asked.empty());
    EXPECT_GE(*std::min_element(asked.begin(), asked.end()), 9000 - 1);
    EXPECT_LE(*std::max_element(asked.begin(), asked.end()), 9000 + visible + 1);
}

// A list whose rows live in the control itself tells of a change without naming rows. A row
// read while the table showed none (hidden under other windows, never painted) is read again
// after such a change, not kept as it was.
TEST_F(ListWidgetTest, ARowReadWhileNoneWasShownIsReadAgainAfterAChangeNamingNoRows) {
    struct RowsInside : ListCtrl {
        using Control::Changed;
    } list;
    ASSERT_TRUE(list.Create(&parent_, MakeRect(10, 10, 400, 300), 901, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA));
    list.InsertColumn(0, "気配", LVCFMT_RIGHT, 80);
    std::atomic<int> price{100};
    list.SetDisplayInfoHook([&](LVITEM& item) { item.text = std::to_string(price.load() + item.iItem); });
    list.SetItemCount(50);
    auto* v = dynamic_cast<kvqt::ListView*>(kvqt::MakeControlWidget(&list, host_.get()));
    ASSERT_NE(v, nullptr);
    v->hide();
    kvqt::ControlView::PollAll();
    const auto cell = [&] { return v->tableModel()->data(v->tableModel()->index(2, 0), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(), "102");
    price = 200;
    list.Changed();
    kvqt::ControlView::PollAll();
    EXPECT_EQ(cell(), "202");
    delete v;
    list.DestroyWindow();
}

TEST_F(ListWidgetTest, HeaderResizeGoesToTheModelAndARefusalSnapsBack) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    Fill(5);
    Settle(v);
    QHeaderView* h = v->horizontalHeader();
    EXPECT_EQ(h->sectionSize(1), 70);
    parent_.refuse.insert(HDN_ITEMCHANGING);
    h->resizeSection(1, 150);
    EXPECT_EQ(list_.GetColumnWidth(1), 70);
    EXPECT_EQ(h->sectionSize(1), 70);
    EXPECT_GE(parent_.Count(WM_NOTIFY, HDN_ITEMCHANGING), 1);
    parent_.refuse.clear();
    h->resizeSection(1, 150);
    EXPECT_EQ(list_.GetColumnWidth(1), 150);
    EXPECT_EQ(h->sectionSize(1), 150);
    EXPECT_GE(parent_.Count(WM_NOTIFY, HDN_ENDTRACK), 1);
    // The program's width shows on the next tick and is not reported back.
    const int changing = parent_.Count(WM_NOTIFY, HDN_ITEMCHANGING);
    list_.SetColumnWidth(2, 40);
    Settle(v);
    EXPECT_EQ(h->sectionSize(2), 40);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ITEMCHANGING), changing);
    // Column formats align the cells.
    EXPECT_EQ(v->tableModel()->data(v->tableModel()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST_F(ListWidgetTest, HeaderClickAndDragReachTheModel) {
    auto* v = MakeList(0, LVS_EX_HEADERDRAGDROP);
    ASSERT_NE(v, nullptr);
    Fill(3);
    Settle(v);
    QHeaderView* h = v->horizontalHeader();
    emit h->sectionClicked(1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_COLUMNCLICK), 1);
    ASSERT_TRUE(h->sectionsMovable());
    h->moveSection(0, 2);   // as a drag of the first column to the end
    EXPECT_EQ(list_.GetColumnOrderArray(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(h->logicalIndex(2), 0);
    EXPECT_GE(parent_.Count(WM_NOTIFY, HDN_ENDDRAG), 1);
    // Refused: the view goes back to the model's order.
    parent_.refuse.insert(HDN_ENDDRAG);
    h->moveSection(2, 0);
    EXPECT_EQ(list_.GetColumnOrderArray(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(h->logicalIndex(2), 0);
}

TEST_F(ListWidgetTest, SelectionAndChecksBothWays) {
    auto* v = MakeList(0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    ASSERT_NE(v, nullptr);
    Fill(10);
    Settle(v);
    const QRect r = v->visualRect(v->tableModel()->index(2, 1));
    QMouseEvent press(QEvent::MouseButtonPress, r.center(), v->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &press);
    EXPECT_TRUE(list_.GetItemState(2, LVIS_SELECTED));
    EXPECT_GE(parent_.Count(WM_NOTIFY, LVN_ITEMCHANGED), 1);
    QMouseEvent release(QEvent::MouseButtonRelease, r.center(), v->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &release);
    EXPECT_GE(parent_.Count(WM_NOTIFY, NM_CLICK), 1);
    Settle(v);
    EXPECT_TRUE(Near(PixelIn(v, 2, 1), v->palette().color(QPalette::Highlight)));
    // The program selects another row: the view follows.
    list_.SetItemState(-1, 0, LVIS_SELECTED);
    list_.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
    Settle(v);
    EXPECT_FALSE(Near(PixelIn(v, 2, 1), v->palette().color(QPalette::Highlight)));
    EXPECT_TRUE(Near(PixelIn(v, 5, 1), v->palette().color(QPalette::Highlight)));
    // Check boxes.
    list_.SetCheck(1, true);
    Settle(v);
    const QModelIndex c1 = v->tableModel()->index(1, 0);
    EXPECT_EQ(v->tableModel()->data(c1, Qt::CheckStateRole).toInt(), Qt::Checked);
    v->tableModel()->setData(v->tableModel()->index(4, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(list_.GetCheck(4));
}

// A window that takes the mouse when the list begins a drag, as a pane dragging an order does;
// it keeps where its moves and release came, in the list's client coordinates.
class DragCatcher : public Wnd {
public:
    std::vector<std::pair<UINT, POINT>> got;
    ListCtrl* list = nullptr;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_MOUSEMOVE || m == WM_LBUTTONUP) {
            POINT pt{static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))};
            ClientToScreen(&pt);
            list->ScreenToClient(&pt);
            got.push_back({m, pt});
            if (m == WM_LBUTTONUP) ReleaseCapture();
        }
        return Wnd::WindowProc(m, w, l);
    }
};

// Press, moves, release on the rows as a hand makes them: a press selects at once but is no
// click yet; the release is the click unless the mouse went far enough to begin a drag, and
// then the moves and the release reach whoever took the capture, over the row under the mouse.
TEST_F(ListWidgetTest, APressIsNoClickUntilReleaseAndADragReachesTheCaptureWindow) {
    auto* v = MakeList(0, LVS_EX_FULLROWSELECT);
    ASSERT_NE(v, nullptr);
    Fill(40);
    // The table's own scroll bar makes its rows' area shorter than the list's: its last row is
    // shown in part, and a drag from there still lands on the row under the mouse.
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Settle(v);
    const int partRow = v->rowAt(v->viewport()->height() - 1);
    ASSERT_GT(partRow, 3);
    ASSERT_GT(v->visualRect(v->tableModel()->index(partRow, 1)).bottom(), v->viewport()->height() - 1);
    DragCatcher catcher;
    catcher.list = &list_;
    ASSERT_TRUE(catcher.CreateEx(0, "catcher", WS_POPUP | WS_VISIBLE, RECT{500, 400, 600, 500}, nullptr, 0));
    parent_.onNotify = [&](const NMHDR& h) {
        if (h.code == LVN_BEGINDRAG) catcher.SetCapture();
    };
    auto cell = [&](int row) { return v->visualRect(v->tableModel()->index(row, 1)).center(); };
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &e);
    };
    struct Case {
        const char* name;
        int row;         // pressed
        int moveRows;    // rows the mouse goes down before the release
        int movePixels;  // or pixels, within the pressed row
        bool click;
    };
    for (const Case& c : {Case{"still", 2, 0, 0, true}, Case{"tremble", 2, 0, 3, true}, Case{"drag", 2, 5, 0, false},
                          Case{"drag up from the part-shown row", partRow, -2, 0, false}}) {
        SCOPED_TRACE(c.name);
        parent_.notes.clear();
        catcher.got.clear();
        const QPoint from = cell(c.row);
        const QPoint to = c.moveRows ? cell(c.row + c.moveRows) : from + QPoint(0, c.movePixels);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        EXPECT_TRUE(list_.GetItemState(c.row, LVIS_SELECTED));
        EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_CLICK), 0) << "the press alone made a click";
        for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_CLICK), c.click ? 1 : 0);
        EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_BEGINDRAG), c.click ? 0 : 1);
        EXPECT_EQ(Wnd::GetCapture(), nullptr);
        if (c.click) {
            EXPECT_TRUE(catcher.got.empty());
            continue;
        }
        ASSERT_FALSE(catcher.got.empty());
        EXPECT_EQ(catcher.got.back().first, UINT{WM_LBUTTONUP});
        LVHITTESTINFO ht;
        ht.pt = catcher.got.back().second;
        EXPECT_EQ(list_.SubItemHitTest(&ht), c.row + c.moveRows);
        EXPECT_EQ(ht.iSubItem, 1);
    }
    // A double click: one click at the first release, the double click at the second press.
    parent_.notes.clear();
    send(QEvent::MouseButtonPress, cell(4), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, cell(4), Qt::NoButton);
    send(QEvent::MouseButtonDblClick, cell(4), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, cell(4), Qt::NoButton);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_CLICK), 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_DBLCLK), 1);
    EXPECT_EQ(Wnd::GetCapture(), nullptr);
    parent_.onNotify = nullptr;
    catcher.DestroyWindow();
}

// The rows' painter draws each cell's text itself (plain ASCII as glyph tiles, anything else
// as text): in the cell's colours, at its column's alignment, inside its cell, grid or not.
TEST_F(ListWidgetTest, CellTextIsPaintedInItsColoursAtItsAlignment) {
    for (const DWORD ex : {DWORD{0}, DWORD{LVS_EX_GRIDLINES}}) {
        SCOPED_TRACE(ex);
        list_.DestroyWindow();
        auto* v = MakeList(0, ex);
        ASSERT_NE(v, nullptr);
        Settle(v);   // empty, the list shows its background
        EXPECT_EQ(v->viewport()->grab().toImage().pixelColor(20, 20), v->palette().color(QPalette::Base));
        list_.InsertItem(0, "トヨタ");
        list_.SetItemText(0, 1, "8888");
        list_.SetCustomDrawHook([](int, int sub, LPARAM, UINT, ListCellStyle& st) {
            if (sub < 0) return;
            st.textColor = RGB(255, 0, 0);
            st.bkColor = RGB(255, 255, 0);
        });
        Settle(v);
        const QImage img = v->viewport()->grab().toImage();
        // Where the text's red lands in a cell: the first and last columns of pixels with any.
        auto inked = [&](int col) {
            const QRect r = v->visualRect(v->tableModel()->index(0, col));
            int first = -1, last = -1;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.green() < 160 && c.red() > 160) {   // red, not the yellow background
                        if (first < 0) first = x - r.left();
                        last = x - r.left();
                    }
                }
            return std::pair{first, last};
        };
        const QRect price = v->visualRect(v->tableModel()->index(0, 1));
        const auto [pf, pl] = inked(1);
        ASSERT_GE(pf, 0) << "no text painted in the right-aligned cell";
        EXPECT_GT(pf, price.width() / 3);   // right-aligned: the left part is background only
        EXPECT_LE(pl, price.width() - ListCtrl::kCellPadding);
        EXPECT_GE(pl, price.width() - ListCtrl::kCellPadding - 3);
        EXPECT_EQ(img.pixelColor(price.left() + 2, price.top() + 2), QColor(255, 255, 0));
        const auto [nf, nl] = inked(0);
        ASSERT_GE(nf, 0) << "no text painted in the Japanese cell";
        const QRect name = v->visualRect(v->tableModel()->index(0, 0));
        EXPECT_GE(nf, ListCtrl::kCellPadding);   // left-aligned, inside the padding
        EXPECT_LT(nl, name.width() - 2 * ListCtrl::kCellPadding);
    }
}

// A cell custom draw gave a font of its own is drawn in that font, where Qt would draw it.
TEST_F(ListWidgetTest, ACellInAFontOfItsOwnIsDrawnInThatFont) {
    list_.DestroyWindow();
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    list_.InsertItem(0, "x");
    list_.SetItemText(0, 1, "888.25");
    LogFont lf;
    lf.height = -15;
    lf.weight = 700;
    const Font bold(lf);
    list_.SetCustomDrawHook([&](int, int sub, LPARAM, UINT, ListCellStyle& st) {
        if (sub == 1) st.font = bold;
    });
    Settle(v);
    const QRect cell = v->visualRect(v->tableModel()->index(0, 1));
    const QImage img = v->viewport()->grab().toImage().copy(cell);
    QImage ref(img.size(), img.format());
    ref.fill(img.pixelColor(1, 1));
    {
        QPainter p(&ref);
        p.setFont(kvqt::QtFontFor(bold));
        p.setPen(v->palette().color(QPalette::Text));
        p.drawText(QRect(QPoint(0, 0), cell.size()).adjusted(ListCtrl::kCellPadding, 0, -ListCtrl::kCellPadding, 0),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, "888.25");
    }
    auto ink = [](const QImage& im) {
        QRect box;
        const QColor bk = im.pixelColor(1, 1);
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (std::abs(im.pixelColor(x, y).lightness() - bk.lightness()) > 96) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect mine = ink(img), qts = ink(ref);
    ASSERT_FALSE(qts.isNull());
    EXPECT_NEAR(mine.left(), qts.left(), 2) << "mine " << mine.left() << ".." << mine.right() << ", Qt's " << qts.left() << ".." << qts.right();
    EXPECT_NEAR(mine.right(), qts.right(), 2);
    EXPECT_NEAR(mine.top(), qts.top(), 1);
    EXPECT_NEAR(mine.bottom(), qts.bottom(), 1);
}

TEST_F(ListWidgetTest, ASubItemImageShowsInItsOwnCellOnlyUnderTheStyle) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    Fill(3);
    ImageList images;
    ASSERT_TRUE(images.Create(16, 16));
    std::vector<COLORREF> strip(32 * 16, RGB(0, 0, 255));   // two blue pictures
    images.Add(Bitmap(32, 16, std::move(strip)));
    list_.SetImageList(&images, LVSIL_SMALL);
    ASSERT_TRUE(list_.SetItem(1, 1, LVIF_IMAGE, {}, 1, 0, 0, 0));
    auto* model = v->tableModel();
    auto blueAtLeft = [&](int row, int col) {
        const QRect r = v->visualRect(model->index(row, col));
        const QColor c = v->viewport()->grab().toImage().pixelColor(r.left() + ListCtrl::kCellPadding + 8, r.center().y());
        return c.blue() > 200 && c.red() < 60 && c.green() < 60;
    };

    Settle(v);
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::DecorationRole).isValid());
    EXPECT_FALSE(blueAtLeft(1, 1));

    list_.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
    Settle(v);
    EXPECT_TRUE(model->data(model->index(1, 1), Qt::DecorationRole).canConvert<QPixmap>());
    EXPECT_TRUE(blueAtLeft(1, 1));
    for (const auto& [row, col] : {std::pair{1, 0}, std::pair{1, 2}, std::pair{0, 1}}) {
        EXPECT_FALSE(model->data(model->index(row, col), Qt::DecorationRole).isValid()) << row << "," << col;
        EXPECT_FALSE(blueAtLeft(row, col)) << row << "," << col;
    }
    list_.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListWidgetTest, AWorkerWritingCellsShowsUpOnceTheListTellsOfIt) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    Fill(50);
    Settle(v);
    const QModelIndex cell = v->tableModel()->index(3, 2);
    EXPECT_EQ(v->tableModel()->data(cell, Qt::DisplayRole).toString(), "");
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int n = 0; !stop.load(); ++n) {
            list_.SetItemText(n % 50, 2, std::to_string(n));
            if (n > 5000) list_.SetItemText(3, 2, "final");
            if (n > 5000) break;
        }
    });
    worker.join();
    const uint64_t redraws = v->Redraws();
    // Nothing is read before the list's invalidation reaches the view.
    EXPECT_TRUE(WaitFor([&] { return v->tableModel()->data(cell, Qt::DisplayRole).toString() == "final"; }));
    EXPECT_TRUE(WaitFor([&] { return v->Redraws() > redraws; }));
    stop = true;
}

}  // namespace
