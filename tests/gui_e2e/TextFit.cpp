#include "tests/gui_e2e/TextFit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gui/qt/PaintReplay.h"
#include "platform/ui/controls/ListCtrl.h"

namespace gui_e2e {
namespace {

std::string Where(const QWidget* w) {
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " " + w->objectName().toStdString();
    return s + " at " + std::to_string(w->x()) + "," + std::to_string(w->y());
}

void Add(std::vector<std::string>& out, const QWidget* w, const char* what, const QString& text, int room, int need) {
    out.push_back(Where(w) + ": " + what + " \"" + text.toStdString() + "\" has " + std::to_string(room) +
                  " px for " + std::to_string(need));
}

// The part of `w` (in its own coordinates) that its ancestors up to `root` leave on screen: a
// child placed past its window's edge is cut there.
QRect VisibleIn(const QWidget* w, const QWidget* root) {
    QRect r = w->rect();
    QPoint offset(0, 0);   // w's origin in the current ancestor's coordinates
    for (const QWidget* p = w; p != root && p->parentWidget() != nullptr; p = p->parentWidget()) {
        offset += p->pos();
        r &= p->parentWidget()->rect().translated(-offset);
        if (p->isWindow()) break;
    }
    return r;
}

// Where a line of `text` is drawn in `box` with `align` (the pixels of its glyphs).
QRect InkOf(const QFontMetrics& fm, const QString& text, const QRect& box, Qt::Alignment align) {
    const int width = fm.horizontalAdvance(text);
    int x = box.left();
    if (align & Qt::AlignRight) x = box.right() + 1 - width;
    else if (align & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
    int top = box.top() + (box.height() - fm.height()) / 2;
    if (align & Qt::AlignTop) top = box.top();
    else if (align & Qt::AlignBottom) top = box.bottom() + 1 - fm.height();
    const QRect tight = fm.tightBoundingRect(text);
    return QRect(x, top + fm.ascent() + tight.top(), width, tight.height());
}

// A line of text whose glyphs leave `shown` (the control's room, less what the window's edge
// cuts) on any side.
void CheckInk(std::vector<std::string>& out, const QWidget* w, const char* what, const QString& text, const QRect& ink,
              const QRect& shown) {
    if (ink.left() < shown.left() || ink.right() > shown.right())
        Add(out, w, (std::string(what) + " (width)").c_str(), text, std::max(0, std::min(ink.right(), shown.right()) -
                                                                             std::max(ink.left(), shown.left()) + 1),
            ink.width());
    else if (ink.top() < shown.top() || ink.bottom() > shown.bottom())
        Add(out, w, (std::string(what) + " (height)").c_str(), text, std::max(0, shown.height()), ink.height());
}

// A line of text on screen: where its glyphs stand in the frame's coordinates.
struct Ink {
    const QWidget* w;
    QString text;
    QRect at;
};

// Two texts of one line that touch run together ("24.5000Op:").
void CheckRunTogether(std::vector<std::string>& out, const std::vector<Ink>& inks) {
    for (const Ink& a : inks)
        for (const Ink& b : inks) {
            if (&a == &b || a.at.left() >= b.at.left()) continue;
            const bool sameLine = a.at.top() <= b.at.bottom() && b.at.top() <= a.at.bottom();
            const int gap = b.at.left() - a.at.right() - 1;
            if (sameLine && gap < 2)
                out.push_back(Where(a.w) + ": \"" + a.text.toStdString() + "\" runs into \"" + b.text.toStdString() + "\" (" +
                              Where(b.w) + ", " + std::to_string(gap) + " px apart)");
        }
}

void CheckLabel(std::vector<std::string>& out, const QLabel* l, const QWidget* root, std::vector<Ink>& inks) {
    const QString text = l->text();
    if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText) return;
    const QFontMetrics fm(l->font());
    const QRect room = l->contentsRect();
    const QRect shown = room & VisibleIn(l, root);
    const int need = fm.horizontalAdvance(text);
    // A text that fits on one line never wraps.
    if (!text.contains(QLatin1Char('\n')) && (!l->wordWrap() || need <= room.width())) {
        if (need > room.width()) {
            Add(out, l, "label", text, room.width(), need);
            return;
        }
        const int margin = l->margin();
        const QRect ink = InkOf(fm, text, room.adjusted(margin, margin, -margin, -margin), l->alignment());
        CheckInk(out, l, "label", text, ink, shown);
        inks.push_back({l, text, ink.translated(l->mapTo(root, QPoint(0, 0)))});
        return;
    }
    if (!l->wordWrap()) return;
    // A longer one must fit in the lines the height holds, inside the window.
    const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
    if (wrapped.height() > room.height() + fm.leading() + 1)
        Add(out, l, "wrapped label (height)", text, room.height(), wrapped.height());
    else if (shown.width() < room.width() && wrapped.width() > shown.width())
        Add(out, l, "wrapped label (window's edge)", text, shown.width(), wrapped.width());
}

// A widget drawn over the part `r` (in `w`'s coordinates) of `w`: a later sibling of `w` or of
// one of its ancestors up to `root`; null when nothing covers it.
const QWidget* CoveredBy(const QWidget* w, QRect r, const QWidget* root) {
    for (const QWidget* p = w; p != root && p->parentWidget() != nullptr && !p->isWindow(); p = p->parentWidget()) {
        r.translate(p->pos());
        const QObjectList& siblings = p->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(p)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings[i]);
            if (s != nullptr && s->isVisible() && !s->isWindow() && s->geometry().intersects(r)) return s;
        }
    }
    return nullptr;
}

// Each tab's caption whole: its tab as wide as the caption asks, inside what the window shows of
// the bar (its bottom too), and nothing drawn over it.
void CheckTabBar(std::vector<std::string>& out, const QTabBar* bar, const QWidget* root) {
    const QRect shown = VisibleIn(bar, root);
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = bar->tabText(i);
        if (text.trimmed().isEmpty()) continue;
        const QRect tab = bar->tabRect(i);
        const int need = fm.horizontalAdvance(text);
        if (tab.width() < need) {
            Add(out, bar, "tab caption", text, tab.width(), need);
            continue;
        }
        // The style draws a tab's caption anywhere in its tab (an unselected one lower down):
        // the whole tab stands on screen.
        if (tab.top() < shown.top() || tab.bottom() > shown.bottom()) {
            Add(out, bar, "tab caption (height)", text, std::max(0, std::min(tab.bottom(), shown.bottom()) - std::max(tab.top(), shown.top()) + 1),
                tab.height());
            continue;
        }
        if (const QWidget* over = CoveredBy(bar, tab, root))
            out.push_back(Where(bar) + ": tab caption \"" + text.toStdString() + "\" is under " + Where(over));
    }
}

// A read-only edit shows a value the window wrote (a margin, a position): it must show whole.
// What the user types may scroll in its edit, so editable ones are left out.
void CheckReadOnlyEdit(std::vector<std::string>& out, const QLineEdit* e, const QWidget* root) {
    const QString text = e->text();
    if (!e->isReadOnly() || text.trimmed().isEmpty()) return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // The 2 px the edit keeps either side of its text.
    const int room = r.width() - m.left() - m.right() - 2 * 2;
    const QFontMetrics fm(e->font());
    const int need = fm.horizontalAdvance(text);
    if (need > room) {
        Add(out, e, "read-only edit", text, room, need);
        return;
    }
    // The edit centres its line in its contents and draws nothing outside them.
    const QRect box = r.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
    CheckInk(out, e, "read-only edit", text, InkOf(fm, text, box, e->alignment() & ~Qt::AlignVertical_Mask),
             box.adjusted(-2, 0, 2, 0) & VisibleIn(e, root));
}

// A check box's or radio button's caption, beside its indicator, whole inside the window.
void CheckButtonText(std::vector<std::string>& out, const QAbstractButton* b, const QWidget* root) {
    if (b->text().trimmed().isEmpty()) return;
    if (b->sizeHint().width() > b->width()) {
        Add(out, b, "check or radio button", b->text(), b->width(), b->sizeHint().width());
        return;
    }
    const QRect shown = VisibleIn(b, root);
    const int need = b->sizeHint().width();
    if (shown.width() < need && shown.width() < b->width())
        Add(out, b, "check or radio button (window's edge)", b->text(), shown.width(), need);
    const QFontMetrics fm(b->font());
    if (shown.height() < fm.ascent() + fm.descent() - 2)
        Add(out, b, "check or radio button (height)", b->text(), shown.height(), fm.ascent() + fm.descent());
}

// The last pixel row, from the box's top, of the top edge of the frame a group box draws, read
// off its picture to the right of its caption; -1 when it draws none there.
int FrameTopEdgeBottom(const QGroupBox* box) {
    if (box->width() < 12 || box->height() < 4) return -1;
    QImage img(box->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const_cast<QGroupBox*>(box)->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    const int x = box->width() - 6;
    int y = 0;
    while (x >= 0 && y < box->height() && qAlpha(img.pixel(x, y)) == 0) ++y;
    if (x < 0 || y >= box->height()) return -1;
    // The edge ends where the box's inside (what it shows below the edge) begins.
    const QRgb inside = img.pixel(x, (y + box->height()) / 2);
    while (y + 1 < box->height() && img.pixel(x, y + 1) != inside) ++y;
    return y;
}

// Controls a titled group box holds (its siblings inside its rectangle) stand below the top edge
// of its frame: the edge never runs across the first row.
void CheckGroupFrame(std::vector<std::string>& out, const QGroupBox* g) {
    if (g->title().trimmed().isEmpty() || g->parentWidget() == nullptr) return;
    const int edge = FrameTopEdgeBottom(g);
    if (edge < 0) return;
    const QRect box = g->geometry();
    for (const QObject* o : g->parentWidget()->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (c == nullptr || c == g || !c->isVisible() || qobject_cast<const QGroupBox*>(c) != nullptr) continue;
        const QRect r = c->geometry();
        const bool inside = r.left() >= box.left() && r.right() <= box.right() && r.top() >= box.top() && r.top() <= box.bottom();
        if (inside && r.top() <= box.top() + edge)
            out.push_back(Where(c) + ": under the top edge of the frame of group \"" + g->title().toStdString() + "\" (" +
                          std::to_string(r.top() - box.top()) + " px below the box's top, the edge ends at " +
                          std::to_string(edge) + ")");
    }
}

void CheckTable(std::vector<std::string>& out, const QTableView* t, const QWidget* root) {
    const QAbstractItemModel* m = t->model();
    const QHeaderView* h = t->horizontalHeader();
    if (m == nullptr) return;
    // The rows' edge, or the window's where it cuts the list.
    const int viewWidth = std::min(t->viewport()->width(), VisibleIn(t->viewport(), root).right() + 1);
    const int headerMargin = t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics headerFm(h->font());
    const QFontMetrics cellFm(t->font());
    const int pad = pf::ListCtrl::kCellPadding;
    const int firstRow = std::max(0, t->rowAt(0));
    int lastRow = t->rowAt(t->viewport()->height() - 1);
    if (lastRow < 0) lastRow = m->rowCount() - 1;
    // A list laid out to fit its window, whose columns that show something (a title or a value
    // on screen; blank filler columns do not count) go past the rows' edge by no more than the
    // vertical scroll bar took, hides the text of its last column under that bar. A list wider
    // than that scrolls on purpose, and only what stands inside the rows' edge is looked at.
    auto shows = [&](int col) {
        if (!m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString().trimmed().isEmpty()) return true;
        for (int row = firstRow; row <= lastRow; ++row)
            if (!m->index(row, col).data(Qt::DisplayRole).toString().trimmed().isEmpty()) return true;
        return false;
    };
    int total = 0;
    for (int col = 0; col < m->columnCount(); ++col)
        if (!h->isSectionHidden(col) && shows(col)) total += h->sectionSize(col);
    const QScrollBar* vbar = t->verticalScrollBar();
    const bool coveredByBar = total > viewWidth && vbar != nullptr && vbar->isVisible() && total - viewWidth <= vbar->width() + 8;
    for (int col = 0; col < m->columnCount(); ++col) {
        const int size = h->sectionSize(col);
        if (h->isSectionHidden(col) || size <= 0) continue;
        const int x = h->sectionViewportPosition(col);
        if (x >= viewWidth || (x + size > viewWidth && !coveredByBar)) continue;
        const int shown = std::min(size, viewWidth - x);   // what the rows' edge leaves of it
        if (h->isVisible()) {
            const QString title = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            const int advance = headerFm.horizontalAdvance(title);
            // Where the header draws the title in its section: a centred or right-aligned one in a
            // column the rows' edge cuts loses its end even when the part shown is wide enough.
            const QVariant given = m->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
            const Qt::Alignment align = given.isValid() ? Qt::Alignment(given.toInt()) : h->defaultAlignment();
            int left = headerMargin;
            if (align & Qt::AlignHCenter) left = (size - advance) / 2;
            else if (align & Qt::AlignRight) left = size - headerMargin - advance;
            const int need = std::max(advance + 2 * headerMargin, left + advance + headerMargin);
            if (!title.trimmed().isEmpty() && need > shown)
                Add(out, t, "column header", title, shown, need);
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            const QString text = m->index(row, col).data(Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty()) continue;
            const int need = cellFm.horizontalAdvance(text) + 2 * pad;
            if (need > shown) {
                Add(out, t, ("cell of row " + std::to_string(row) + " column " + std::to_string(col)).c_str(), text,
                    shown, need);
                break;   // one line per column
            }
        }
    }
}

// A list whose rows stop short of its right edge shows its own background beside them there; a
// background that is neither the rows' colour nor the window's base (a book list's black) reads as
// a strip left unpainted. Read off the list's picture, beside each row on screen with a text.
void CheckRowsReachEdge(std::vector<std::string>& out, const QTableView* t) {
    const QAbstractItemModel* m = t->model();
    const QHeaderView* h = t->horizontalHeader();
    const QWidget* vp = t->viewport();
    if (m == nullptr || m->rowCount() == 0 || vp->width() <= 0) return;
    int end = 0, firstX = -1;
    for (int col = 0; col < m->columnCount(); ++col) {
        if (h->isSectionHidden(col) || h->sectionSize(col) <= 0) continue;
        const int x = h->sectionViewportPosition(col);
        end = std::max(end, x + h->sectionSize(col));
        if (firstX < 0 || x < firstX) firstX = x;
    }
    const int strip = vp->width() - end;
    if (firstX < 0 || strip < 3) return;
    const QImage img = const_cast<QWidget*>(vp)->grab().toImage();
    const QColor base = vp->palette().color(QPalette::Base);
    int lastRow = t->rowAt(vp->height() - 1);
    if (lastRow < 0) lastRow = m->rowCount() - 1;
    for (int row = std::max(0, t->rowAt(0)); row <= lastRow; ++row) {
        const int y = t->rowViewportPosition(row);
        if (y < 0 || y + 2 >= img.height()) break;
        bool text = false;
        for (int col = 0; col < m->columnCount() && !text; ++col)
            text = !m->index(row, col).data(Qt::DisplayRole).toString().trimmed().isEmpty();
        if (!text) continue;
        const QColor rowColour = img.pixelColor(std::max(0, firstX) + 1, y + 1);
        // A last row the viewport cuts has its middle below the picture: read it at the bottom
        // line (outside the picture there is no colour, which read as a strip).
        const QColor beside = img.pixelColor((end + vp->width()) / 2, std::min(y + t->rowHeight(row) / 2, img.height() - 1));
        if (beside != base && beside != rowColour) {
            out.push_back(Where(t) + ": rows stop " + std::to_string(strip) + " px short of the list's edge, its background " +
                          beside.name().toStdString() + " beside row " + std::to_string(row) + " (" +
                          rowColour.name().toStdString() + ")");
            return;
        }
    }
}

}  // namespace

std::vector<std::string> CutTexts(const QWidget* root, bool painted) {
    std::vector<std::string> out;
    if (root == nullptr) return out;
    std::vector<Ink> inks;
    QList<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<const QWidget*>()) all.push_back(w);
    for (const QWidget* w : all) {
        if (!w->isVisible() || w->width() <= 0) continue;
        // Texts the presenter drew from the window's own picture, cut by its edge or its clip.
        if (painted)
            for (const QString& text : w->property(kvqt::kCutTextsProperty).toStringList())
                Add(out, w, "painted text", text, 0, QFontMetrics(w->font()).horizontalAdvance(text));
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            CheckLabel(out, l, root, inks);
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            CheckButtonText(out, static_cast<const QAbstractButton*>(w), root);
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            const int need = QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16;
            if (!g->title().trimmed().isEmpty() && need > g->width()) Add(out, g, "group caption", g->title(), g->width(), need);
            CheckGroupFrame(out, g);
        } else if (const auto* t = qobject_cast<const QTableView*>(w)) {
            CheckTable(out, t, root);
            CheckRowsReachEdge(out, t);
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            CheckReadOnlyEdit(out, e, root);
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            CheckTabBar(out, bar, root);
        }
    }
    CheckRunTogether(out, inks);
    return out;
}

QWidget* FrameOf(QWidget* w) {
    for (QWidget* p = w; p != nullptr; p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(p)) return p;
    return w != nullptr ? w->window() : nullptr;
}

void CheckTextsWhole(Driver& d, const std::string& step, const Driver::Finder& window) {
    bool found = false;
    std::vector<std::string> cut;
    d.OnUi([&] {
        QWidget* w = window();
        found = w != nullptr;
        if (found) cut = CutTexts(FrameOf(w));
    });
    if (!found) d.Fail(step, "the window is not on screen");
    if (std::getenv("KV_E2E_TEXTS_REPORT") != nullptr) {
        for (const std::string& line : cut) std::printf("TEXTCUT %s: %s\n", step.c_str(), line.c_str());
        std::fflush(stdout);
        d.Ok(step);
        return;
    }
    std::string why = "texts cut:";
    for (const std::string& line : cut) why += "\n  " + line;
    d.Check(step, cut.empty(), why);
}

}  // namespace gui_e2e
