// Two places where the real screen differs from the headless model: text drawn with real glyphs
// in the boxes the model measured on its fixed metrics, and a drag whose loop must leave Qt's
// input flowing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "controls_fixture.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/Presenter.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/doc/DragDrop.h"

namespace {

constexpr pf::COLORREF kFirst = pf::RGB(255, 0, 0);
constexpr pf::COLORREF kSecond = pf::RGB(0, 0, 255);

pf::Font BoldArial14() {
    pf::LogFont lf;
    lf.height = -14;
    lf.weight = 700;
    lf.faceName = "Arial";
    return pf::Font(lf);
}

// The columns where `img` has a pixel of roughly colour `c` (antialiased edges included).
std::pair<int, int> InkColumns(const QImage& img, QColor c) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y) {
            const QColor p = img.pixelColor(x, y);
            const bool ink = c.red() > 128 ? (p.red() > 128 && p.blue() < 128) : (p.blue() > 128 && p.red() < 128);
            if (!ink) continue;
            if (first < 0) first = x;
            last = x;
            break;
        }
    return {first, last};
}

// A caption followed by its value where the model measured the caption to end, as the chart's
// panes write "MSFT" and then the price: the caption's pixels stay left of the value's start,
// whatever the alignment, and a text with room to spare keeps its natural width.
TEST(PaintReplayText, TextWiderThanItsBoxIsCondensedToEndInsideIt) {
    qtctl::App();
    struct Case {
        const char* caption;
        unsigned align;
    };
    for (const Case& k : {Case{"MSFT", pf::TA_LEFT}, Case{"VOLUME", pf::TA_LEFT}, Case{"MACD(12, 26, 9)", pf::TA_LEFT},
                          Case{"MSFT", pf::TA_RIGHT}}) {
        SCOPED_TRACE(k.caption);
        pf::RecordingDC dc(300, 30);
        dc.SelectObject(BoldArial14());
        dc.SetBkMode(pf::TRANSPARENT);
        const int width = dc.GetTextExtent(k.caption).cx;
        const int left = 10;
        dc.SetTextColor(kFirst);
        dc.SetTextAlign(k.align);
        dc.TextOut(k.align == pf::TA_RIGHT ? left + width : left, 5, k.caption);
        dc.SetTextAlign(pf::TA_LEFT);
        dc.SetTextColor(kSecond);
        dc.TextOut(left + width, 5, "36.6600");
        const QImage img = kvqt::RenderDisplayList(dc.List(), QSize(300, 30), Qt::white);
        const auto [firstFrom, firstTo] = InkColumns(img, kvqt::ToQColor(kFirst));
        const auto [secondFrom, secondTo] = InkColumns(img, kvqt::ToQColor(kSecond));
        ASSERT_GE(firstFrom, left) << "the caption starts at its box";
        EXPECT_LT(firstTo, left + width) << "the caption ends inside the width the model gave it";
        EXPECT_GE(secondFrom, left + width);
        EXPECT_GT(secondTo, secondFrom);
    }

    // A text narrower than its box ("ill" on real glyphs) is drawn with the plain font.
    pf::RecordingDC narrow(100, 30);
    narrow.SelectObject(BoldArial14());
    narrow.SetBkMode(pf::TRANSPARENT);
    narrow.SetTextColor(kFirst);
    narrow.TextOut(10, 5, "ill");
    const auto* cmd = std::get_if<pf::TextCmd>(&narrow.List().commands.back());
    ASSERT_NE(cmd, nullptr);
    QImage plain(100, 30, QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        QPainter p(&plain);
        p.setFont(kvqt::ToQFont(cmd->font));
        p.setPen(kvqt::ToQColor(kFirst));
        const QRect box(cmd->box.left, cmd->box.top, cmd->box.right - cmd->box.left, cmd->box.bottom - cmd->box.top);
        p.drawText(box.adjusted(0, 0, 4096, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, "ill");
    }
    EXPECT_TRUE(kvqt::RenderDisplayList(narrow.List(), QSize(100, 30), Qt::white) == plain);
}

}  // namespace

namespace {

// The application object must exist before the presenter: a base made first.
struct WithApp {
    WithApp() { qtctl::App(); }
};

struct PresenterDrag : ::testing::Test, WithApp {
    pf::MessageLoop loop;
    std::unique_ptr<kvqt::Presenter> presenter = std::make_unique<kvqt::Presenter>(loop);
    ~PresenterDrag() override { presenter.reset(); }
};

// A symbol dragged from one painted window to another as a hand drags it: the press starts the
// model's drag, and the moves and the release that Qt delivers afterwards reach it and end it
// with a drop (the model's own loop would have held the thread, and the drag never ended).
TEST_F(PresenterDrag, QtMovesAndReleaseReachARunningDragAndDropIt) {
    class Source : public pf::Wnd {
    public:
        bool ended = false;
        pf::DROPEFFECT result = pf::DROPEFFECT_NONE;
        void OnLButtonDown(pf::UINT, pf::POINT) override {
            pf::DataObject data;
            data.SetText("USIBM");
            result = pf::DoDragDrop(this, data, pf::DROPEFFECT_COPY);
            ended = true;
        }
    } source;
    struct Drop : pf::DropTarget {
        std::string got;
        bool OnDrop(pf::Wnd*, const pf::DataObject& data, pf::DROPEFFECT, pf::POINT) override {
            got = data.GetText().value_or("");
            return true;
        }
    } drop;
    pf::Wnd target;
    ASSERT_TRUE(source.CreateEx(0, "source", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{0, 0, 80, 60}, nullptr, 0));
    ASSERT_TRUE(target.CreateEx(0, "target", pf::WS_POPUP | pf::WS_VISIBLE, pf::RECT{100, 0, 180, 60}, nullptr, 0));
    ASSERT_TRUE(drop.Register(&target));
    presenter->Flush();
    QWidget* w = presenter->FindWidget(&source);
    ASSERT_NE(w, nullptr);

    // Qt keeps sending the pressed widget the mouse (its implicit grab), in its coordinates:
    // (120, 30) there is over the target.
    auto send = [w](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    bool released = false;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (released || !pf::IsDragging()) return;
        released = true;
        send(QEvent::MouseMove, QPointF(60, 30), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(120, 30), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(120, 30), Qt::NoButton);
    });
    feeder.start(10);
    send(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton);

    QElapsedTimer t;
    t.start();
    while (!source.ended && t.elapsed() < 5000) {
        QEventLoop spin;
        QTimer::singleShot(5, &spin, &QEventLoop::quit);
        spin.exec();
    }
    EXPECT_TRUE(released);
    ASSERT_TRUE(source.ended);
    EXPECT_EQ(source.result, pf::DROPEFFECT_COPY);
    EXPECT_EQ(drop.got, "USIBM");
    EXPECT_FALSE(pf::IsDragging());
    drop.Revoke();
    target.DestroyWindow();
    source.DestroyWindow();
}

}  // namespace
