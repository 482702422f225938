// The glyph table's text lands where Qt's own text drawing puts it (a list's cells and the
// labels take the table's path at feed rate and Qt's everywhere else): the same ink box, the
// same colour, an ellipsis where Qt would elide, and nothing drawn where it would not fit.
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "controls_fixture.h"
#include "gui/qt/AsciiGlyphs.h"
#include "platform/ui/controls/Static.h"

using namespace pf;
using qtctl::ControlsQtTest;

namespace {

// The box of the pixels unlike the background; null when there are none.
QRect Ink(const QImage& img, QColor bk) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - bk.red()) + std::abs(c.green() - bk.green()) + std::abs(c.blue() - bk.blue()) > 96)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

QFont CellFont() {
    QFont f;
    f.setPixelSize(12);
    return f;
}

struct Case {
    const char* text;
    int width;
    Qt::Alignment align;
    bool tiles;    // an opaque background: the tiles; none: the glyph run
    bool elide;
};

class GlyphTableTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { qtctl::App(); }
};

TEST_P(GlyphTableTest, InkLandsWhereQtPutsIt) {
    const Case c = GetParam();
    const QColor bk(255, 255, 224), fg(200, 0, 0);
    const QRect r(5, 3, c.width, 20);
    QImage mine(c.width + 10, 26, QImage::Format_RGB32), qts(mine.size(), QImage::Format_RGB32);
    mine.fill(bk);
    qts.fill(bk);
    kvqt::AsciiGlyphs glyphs(CellFont());
    bool drawn;
    {
        QPainter p(&mine);
        p.setFont(CellFont());
        p.setPen(fg);
        drawn = glyphs.Draw(p, r, c.align, c.text, c.tiles ? bk : QColor(),
                            c.elide ? kvqt::AsciiGlyphs::Fit::kElideRight : kvqt::AsciiGlyphs::Fit::kWhole);
    }
    QPainter p(&qts);
    p.setFont(CellFont());
    p.setPen(fg);
    const QFontMetrics fm(CellFont());
    const QString text = QString::fromLatin1(c.text);
    const bool fits = fm.horizontalAdvance(text) <= r.width();
    if (!fits && !c.elide) {
        EXPECT_FALSE(drawn) << "a text too wide is left to Qt";
        EXPECT_TRUE(Ink(mine, bk).isNull());
        return;
    }
    ASSERT_TRUE(drawn);
    p.drawText(r, static_cast<int>(c.align) | Qt::TextSingleLine, fits ? text : fm.elidedText(text, Qt::ElideRight, r.width()));
    const QRect a = Ink(mine, bk), b = Ink(qts, bk);
    ASSERT_FALSE(a.isNull());
    // Whole-pixel advances may move a glyph by a pixel or two along a line.
    EXPECT_NEAR(a.left(), b.left(), 2) << "mine " << a.left() << ".." << a.right() << ", Qt's " << b.left() << ".." << b.right();
    EXPECT_NEAR(a.right(), b.right(), 2);
    EXPECT_NEAR(a.top(), b.top(), 1);
    EXPECT_NEAR(a.bottom(), b.bottom(), 1);
    EXPECT_TRUE(r.contains(a)) << "ink outside the cell";
    // The text's own colour is there.
    bool red = false;
    for (int y = a.top(); y <= a.bottom() && !red; ++y)
        for (int x = a.left(); x <= a.right() && !red; ++x) red = mine.pixelColor(x, y) == fg;
    EXPECT_TRUE(red);
}

constexpr Qt::Alignment kLeftMid = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRightMid = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentreMid = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kRightTop = Qt::AlignRight | Qt::AlignTop;

INSTANTIATE_TEST_SUITE_P(Cases, GlyphTableTest, ::testing::Values(
    Case{"1234.50", 90, kRightMid, true, false},
    Case{"1234.50", 90, kLeftMid, false, false},
    Case{"MSFT", 90, kCentreMid, true, false},
    Case{"-0.25", 90, kLeftTop, true, false},
    Case{"99.75", 90, kRightTop, false, false},
    Case{"A long company name", 60, kLeftMid, true, true},      // elided, tiles
    Case{"A long company name", 60, kLeftMid, false, true},     // elided, glyph run
    Case{"123456789012", 40, kRightMid, true, true},            // elided at the right
    Case{"A long company name", 60, kLeftMid, true, false}));   // too wide, not elided

// An underlined or struck-out font keeps its line (a list cell's custom-draw font, a label's):
// neither the tiles nor the glyph run draw it.
TEST(GlyphTableLines, AnUnderlineOrAStrikeOutShowsAsQtDrawsIt) {
    qtctl::App();
    // The longest run of ink along a row: a line under or through the text spans it whole.
    const auto longestRun = [](const QImage& img, QColor bk) {
        int best = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0, run = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const bool ink =
                    std::abs(c.red() - bk.red()) + std::abs(c.green() - bk.green()) + std::abs(c.blue() - bk.blue()) > 96;
                run = ink ? run + 1 : 0;
                best = std::max(best, run);
            }
        return best;
    };
    const QColor bk(255, 255, 224), fg(0, 0, 160);
    const QRect r(5, 3, 90, 20);
    for (const bool underline : {true, false})
        for (const bool tiles : {true, false}) {
            SCOPED_TRACE(std::string(underline ? "underline" : "strike-out") + (tiles ? ", tiles" : ", glyph run"));
            QFont f = CellFont();
            f.setUnderline(underline);
            f.setStrikeOut(!underline);
            QImage mine(100, 26, QImage::Format_RGB32), qts(mine.size(), QImage::Format_RGB32);
            mine.fill(bk);
            qts.fill(bk);
            kvqt::AsciiGlyphs glyphs(f);
            {
                QPainter p(&mine);
                p.setFont(f);
                p.setPen(fg);
                // As the lists and labels do: what the table leaves, Qt draws.
                if (!glyphs.Draw(p, r, kLeftMid, "888.25", tiles ? bk : QColor()))
                    p.drawText(r, static_cast<int>(kLeftMid) | Qt::TextSingleLine, QStringLiteral("888.25"));
            }
            QPainter p(&qts);
            p.setFont(f);
            p.setPen(fg);
            p.drawText(r, static_cast<int>(kLeftMid) | Qt::TextSingleLine, QStringLiteral("888.25"));
            const int want = longestRun(qts, bk);
            ASSERT_GT(want, 20) << "Qt drew no line";
            EXPECT_NEAR(longestRun(mine, bk), want, 3);
        }
}

// A label of one plain line is drawn by the table; it must look as QLabel would draw it, in
// every alignment the model's styles give, filled or not.
using LabelGlyphTest = ControlsQtTest;

// The same text, font, colours and place in a plain QLabel, painted by Qt.
QImage QLabelsOwn(const QLabel& like) {
    QLabel ref(like.parentWidget());
    ref.setGeometry(like.geometry());
    ref.setFont(like.font());
    ref.setPalette(like.palette());
    ref.setAutoFillBackground(like.autoFillBackground());
    ref.setAlignment(like.alignment());
    ref.setWordWrap(like.wordWrap());
    ref.setText(like.text());
    return ref.grab().toImage();
}

TEST_F(LabelGlyphTest, APlainLineShowsAsQLabelShowsIt) {
    struct LabelCase {
        DWORD style;
        const char* text;
        bool filled;
        int width = 120;
    };
    const LabelCase cases[] = {
        {SS_LEFT, "100.25", false},  {SS_RIGHT, "100.25", true},          {SS_CENTER, "MSFT", false},
        {SS_LEFT | SS_CENTERIMAGE, "Bid", true}, {SS_RIGHT | SS_CENTERIMAGE, "-1.5", false},
        {SS_LEFTNOWORDWRAP, "Last 99.5", true},
        // Too wide, one word or no wrap: one line past the sides, cut there.
        {SS_CENTER, "1200", true, 12}, {SS_CENTER, "6027.00", false, 9}, {SS_RIGHT, "123456", true, 20},
        {SS_LEFTNOWORDWRAP, "Last 99.5", false, 30},
        // A sign or a percent does not open a place to break; a hyphen between letters does.
        {SS_RIGHT, "-0.6100", false, 6}, {SS_LEFT, "+2.5%", true, 10}, {SS_LEFT, "AB-CD", false, 14},
        // Not one line: QLabel's own drawing (wrapped), the same picture by definition.
        {SS_LEFT, "a label of several words that wraps", false},
    };
    int id = 800;
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.text);
        Static label;
        parent_.ctlColorStatic = [&](DC& dc) {
            dc.SetTextColor(RGB(0, 0, 160));
            if (c.filled) dc.SetBkColor(RGB(255, 255, 200));
        };
        auto* ql = qobject_cast<QLabel*>(Make(label, MakeRect(10, 10, c.width, 40), static_cast<UINT>(id++), c.style, c.text));
        ASSERT_NE(ql, nullptr);
        kvqt::ControlView::PollAll();
        const QImage mine = ql->grab().toImage(), qts = QLabelsOwn(*ql);
        const QColor bk = mine.pixelColor(0, 0);
        ASSERT_EQ(bk, qts.pixelColor(0, 0));
        const QRect a = Ink(mine, bk), b = Ink(qts, bk);
        ASSERT_FALSE(b.isNull());
        EXPECT_NEAR(a.left(), b.left(), 2) << "mine " << a.left() << ".." << a.right() << ", QLabel's " << b.left() << ".." << b.right();
        EXPECT_NEAR(a.right(), b.right(), 2);
        EXPECT_NEAR(a.top(), b.top(), 1) << "mine " << a.top() << ".." << a.bottom() << ", QLabel's " << b.top() << ".." << b.bottom();
        EXPECT_NEAR(a.bottom(), b.bottom(), 1);
        label.DestroyWindow();
    }
}

// A filled label the glyph table cannot draw is kept as a picture once it painted the same
// twice; the picture looks as QLabel's own painting, and a new text or colour shows at once.
// Unfilled, it is painted each time (text over a transparent picture blends otherwise).
TEST_F(LabelGlyphTest, ALabelKeptAsAPictureShowsItsNewTextAndColour) {
    struct PictureCase {
        const char* text;
        const char* then;
        bool filled;
        DWORD style;
    };
    const PictureCase cases[] = {
        {"\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\xa0", "\xe5\xa3\xb2\xe8\xb2\xb7", true, SS_CENTER},   // a Japanese caption
        {"\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\xa0", "\xe5\xa3\xb2\xe8\xb2\xb7", false, SS_LEFT},
        {"a label of several words that wraps", "now other words that wrap too", true, SS_LEFT},
    };
    int id = 900;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.text);
        Static label;
        auto* ql = qobject_cast<QLabel*>(Make(label, MakeRect(10, 10, 90, 40), static_cast<UINT>(id++), c.style, c.text));
        ASSERT_NE(ql, nullptr);
        kvqt::ControlView::PollAll();
        QPalette pal = ql->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 160));
        if (c.filled) pal.setColor(QPalette::Window, QColor(255, 255, 200));
        ql->setPalette(pal);
        ql->setAutoFillBackground(c.filled);
        const QImage first = ql->grab().toImage();
        (void)ql->grab();                          // the same again: the picture is made after it
        QApplication::processEvents();
        const QImage kept = ql->grab().toImage();   // from the picture
        EXPECT_EQ(kept, first) << "the kept picture differs from the label's own painting";

        label.SetWindowText(c.then);
        kvqt::ControlView::PollAll();
        const QImage retexted = ql->grab().toImage();
        EXPECT_NE(retexted, first) << "the old text's picture is still shown";
        EXPECT_EQ(retexted, QLabelsOwn(*ql));
        (void)ql->grab();
        QApplication::processEvents();
        EXPECT_EQ(ql->grab().toImage(), retexted);

        QPalette red = ql->palette();
        red.setColor(QPalette::WindowText, QColor(200, 0, 0));
        ql->setPalette(red);
        const QImage recoloured = ql->grab().toImage();
        EXPECT_NE(recoloured, retexted) << "the old colour's picture is still shown";
        EXPECT_EQ(recoloured, QLabelsOwn(*ql));
        label.DestroyWindow();
    }
}

}  // namespace
