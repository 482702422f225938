#include "tests/gui_e2e/TextFit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

void CheckLabel(std::vector<std::string>& out, const QLabel* l) {
    const QString text = l->text();
    if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText) return;
    const QFontMetrics fm(l->font());
    const QRect room = l->contentsRect();
    if (!l->wordWrap()) {
        const int need = fm.horizontalAdvance(text);
        if (need > room.width()) Add(out, l, "label", text, room.width(), need);
        return;
    }
    // A text that fits on one line never wraps; a longer one must fit in the lines the height holds.
    if (fm.horizontalAdvance(text) <= room.width()) return;
    const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
    if (wrapped.height() > room.height() + fm.leading() + 1)
        Add(out, l, "wrapped label (height)", text, room.height(), wrapped.height());
}

// A read-only edit shows a value the window wrote (a margin, a position): it must show whole.
// What the user types may scroll in its edit, so editable ones are left out.
void CheckReadOnlyEdit(std::vector<std::string>& out, const QLineEdit* e) {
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
    const int need = QFontMetrics(e->font()).horizontalAdvance(text);
    if (need > room) Add(out, e, "read-only edit", text, room, need);
}

void CheckTable(std::vector<std::string>& out, const QTableView* t) {
    const QAbstractItemModel* m = t->model();
    const QHeaderView* h = t->horizontalHeader();
    if (m == nullptr) return;
    const int viewWidth = t->viewport()->width();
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
            const int need = headerFm.horizontalAdvance(title) + 2 * headerMargin;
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

}  // namespace

std::vector<std::string> CutTexts(const QWidget* root) {
    std::vector<std::string> out;
    if (root == nullptr) return out;
    QList<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<const QWidget*>()) all.push_back(w);
    for (const QWidget* w : all) {
        if (!w->isVisible() || w->width() <= 0) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            CheckLabel(out, l);
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const auto* b = static_cast<const QAbstractButton*>(w);
            if (!b->text().trimmed().isEmpty() && b->sizeHint().width() > b->width())
                Add(out, b, "check or radio button", b->text(), b->width(), b->sizeHint().width());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            const int need = QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16;
            if (!g->title().trimmed().isEmpty() && need > g->width()) Add(out, g, "group caption", g->title(), g->width(), need);
        } else if (const auto* t = qobject_cast<const QTableView*>(w)) {
            CheckTable(out, t);
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            CheckReadOnlyEdit(out, e);
        }
    }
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
