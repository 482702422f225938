// The report list as a QTableView over the ListCtrl's presenter read path.
#include "gui/qt/ControlsList.h"

#include "gui/qt/AsciiGlyphs.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>
#include <QStyledItemDelegate>
#include <algorithm>

#include "gui/qt/ControlsInternal.h"
#include "gui/qt/ImagesQt.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"

namespace kvqt {

namespace {

Qt::Alignment AlignmentOf(int fmt) {
    switch (fmt & pf::LVCFMT_JUSTIFYMASK) {
    case pf::LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case pf::LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Mouse messages straight to a control (its client coordinates), handled before returning:
// the header and the list need no screen position to hit-test.
void SendMouse(pf::Wnd* wnd, pf::UINT msg, pf::WPARAM flags, int x, int y) {
    pf::SendMessage(wnd->GetSafeHwnd(), msg, flags,
                    pf::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

pf::POINT Centre(const pf::RECT& rc) { return pf::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

}  // namespace

// ---------------------------------------------------------------- the table model

ListTableModel::ListTableModel(pf::ListCtrl* list, QObject* parent)
    : QAbstractTableModel(parent), hwnd_(list->GetSafeHwnd()) {
    Update();
}

pf::ListCtrl* ListTableModel::List() const {
    return hwnd_ ? dynamic_cast<pf::ListCtrl*>(pf::Wnd::FromHandle(hwnd_)) : nullptr;
}

int ListTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int ListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

void ListTableModel::SetVisibleRange(int first, int last) {
    if (first == first_ && last == last_) return;
    first_ = first;
    last_ = last;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->first < first || it->first > last) it = cache_.erase(it);
        else ++it;
    }
}

const pf::ListRow* ListTableModel::Row(int row) const {
    auto it = cache_.find(row);
    if (it != cache_.end()) return &it->second;
    pf::ListCtrl* list = List();
    if (!list) return nullptr;
    // The whole visible window at once: one pass of the hooks per tick, not one per cell.
    int first = row, count = 1;
    if (row >= first_ && row <= last_) {
        first = first_;
        count = last_ - first_ + 1;
        // Only the rows not cached yet.
        while (count > 0 && cache_.count(first)) { ++first; --count; }
        while (count > 0 && cache_.count(first + count - 1)) --count;
    }
    std::vector<pf::ListRow> rows = list->GetRows(first, count);
    rowsRead_ += rows.size();
    for (pf::ListRow& r : rows) {
        highestRead_ = std::max(highestRead_, r.item);
        cache_[r.item] = std::move(r);
    }
    it = cache_.find(row);
    return it == cache_.end() ? nullptr : &it->second;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
    case Qt::DecorationRole:
    case Qt::CheckStateRole: break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(static_cast<size_t>(index.column()) < formats_.size()
                                                   ? formats_[static_cast<size_t>(index.column())]
                                                   : pf::LVCFMT_LEFT));
    default: return {};
    }
    if (role == Qt::CheckStateRole && (!checkBoxes_ || index.column() != 0)) return {};
    const pf::ListRow* r = Row(index.row());
    if (!r || static_cast<size_t>(index.column()) >= r->cells.size()) return {};
    const pf::ListCell& c = r->cells[static_cast<size_t>(index.column())];
    // Custom draw may have cleared CDIS_SELECTED to keep its own colours on a selected row.
    const bool selected = (r->drawState & pf::CDIS_SELECTED) != 0;
    switch (role) {
    case Qt::DisplayRole: return Qs(c.text);
    case Qt::ForegroundRole:
        return selected ? QGuiApplication::palette().brush(QPalette::HighlightedText) : QBrush(QtColor(c.textColor));
    case Qt::BackgroundRole:
        return selected ? QGuiApplication::palette().brush(QPalette::Highlight) : QBrush(QtColor(c.bkColor));
    case Qt::FontRole: return c.font ? QVariant(QtFontFor(*c.font)) : QVariant();
    case Qt::DecorationRole: {
        // The list leaves a sub-item's image in its cell only when the list shows them.
        if (c.image < 0 || !images_) return {};
        const QPixmap pm = ImageListPixmap(images_, c.image);
        return pm.isNull() ? QVariant() : QVariant(pm);
    }
    case Qt::CheckStateRole:
        return ((r->state & pf::LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    pf::ListCtrl* list = List();
    if (!list) return {};
    if (role == Qt::DisplayRole) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT;
        return list->GetColumn(section, &col) ? Qs(col.text) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && static_cast<size_t>(section) < formats_.size())
        return QVariant::fromValue(AlignmentOf(formats_[static_cast<size_t>(section)]));
    return {};
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (checkBoxes_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    pf::ListCtrl* list = List();
    if (!list || role != Qt::CheckStateRole || !index.isValid()) return false;
    list->SetCheck(index.row(), value.toInt() == Qt::Checked);
    cache_.erase(index.row());
    emit dataChanged(index, index);
    return true;
}

bool ListTableModel::Update() {
    pf::ListCtrl* list = List();
    if (!list) return false;
    const uint64_t changes = list->GetChangeCount();
    if (changes == shownChanges_) return false;
    shownChanges_ = changes;
    pf::ListDirty dirty = list->TakeDirtyRange();
    const int rows = list->GetItemCount();
    const int cols = list->GetColumnCount();
    std::vector<int> formats(static_cast<size_t>(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_FMT;
        if (list->GetColumn(c, &col)) formats[static_cast<size_t>(c)] = col.fmt;
    }
    const bool checks = (list->GetExtendedStyle() & pf::LVS_EX_CHECKBOXES) != 0;
    const pf::ImageList* images = list->GetImageList(pf::LVSIL_SMALL);
    if (images != images_) {
        images_ = images;
        dirty.all = true;
    }
    if (rows != rows_ || cols != cols_ || checks != checkBoxes_) {
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        formats_ = std::move(formats);
        checkBoxes_ = checks;
        cache_.clear();
        endResetModel();
        return true;
    }
    if (formats != formats_) {
        formats_ = std::move(formats);
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }
    if (rows_ == 0 || cols_ == 0) return true;
    int first = dirty.first, last = dirty.last;
    if (dirty.all) {
        first = 0;
        last = rows_ - 1;
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    } else if (first > last) {
        // A change with no rows named (colours, say, or rows that live in the control itself):
        // every row read is read again, also one read while the table showed none (hidden under
        // other windows), which would otherwise be kept as it was.
        cache_.clear();
        first = std::max(first_, 0);
        last = last_;
    }
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (first > last) return true;
    if (static_cast<size_t>(last - first) >= cache_.size()) {
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->first >= first && it->first <= last) it = cache_.erase(it);
            else ++it;
        }
    } else {
        for (int r = first; r <= last; ++r) cache_.erase(r);
    }
    emit dataChanged(index(first, 0), index(last, cols_ - 1));
    return true;
}

// ---------------------------------------------------------------- the cells' painter

// Paints one cell straight from the row the list gave: the colour fill, the cell's picture
// (the row's in the first column, a sub-item's own elsewhere), one line of text. The style's
// item painting costs several times more per cell, and a data window repaints every visible
// cell at feed rate.
namespace {

// A cell custom draw gave a font of its own (a bold price) goes through that font's table too.
AsciiGlyphs& GlyphsFor(const pf::Font& font) {
    // Painting is on the user-interface thread only; a list uses a few fonts.
    static std::vector<std::pair<pf::LogFont, std::shared_ptr<AsciiGlyphs>>> known;
    for (auto& [lf, glyphs] : known)
        if (lf == font.lf) return *glyphs;
    if (known.size() >= 16) known.erase(known.begin());
    known.emplace_back(font.lf, AsciiGlyphs::For(QtFontFor(font)));
    return *known.back().second;
}

}  // namespace

void PaintListCell(QPainter& p, const QRect& rect, const QPalette& pal, AsciiGlyphs& glyphs,
                   const ListTableModel& model, const pf::ListRow& r, int col) {
    const pf::ListCell& c = r.cells[static_cast<size_t>(col)];
    // Custom draw may have cleared CDIS_SELECTED to keep its own colours on a selected row.
    const bool selected = (r.drawState & pf::CDIS_SELECTED) != 0;
    const QColor bk = selected ? pal.color(QPalette::Highlight) : QtColor(c.bkColor);
    if (bk.isValid()) p.fillRect(rect, bk);
    const QColor fg = selected ? pal.color(QPalette::HighlightedText) : QtColor(c.textColor);
    const QColor pen = fg.isValid() ? fg : pal.color(QPalette::Text);
    if (p.pen().color() != pen) p.setPen(pen);
    QRect tr = rect.adjusted(pf::ListCtrl::kCellPadding, 0, -pf::ListCtrl::kCellPadding, 0);
    if (c.image >= 0 && model.Images()) {
        // The picture before the text, as the list draws it.
        const QPixmap pm = ImageListPixmap(model.Images(), c.image);
        if (!pm.isNull()) {
            p.drawPixmap(tr.left(), rect.top() + (rect.height() - pm.height()) / 2, pm);
            tr.setLeft(tr.left() + pm.width() + pf::ListCtrl::kCellPadding);
        }
    }
    const Qt::Alignment align = AlignmentOf(model.FormatOf(col));
    if ((c.font ? GlyphsFor(*c.font) : glyphs)
            .Draw(p, tr, align, c.text, bk.isValid() ? bk : pal.color(QPalette::Base), AsciiGlyphs::Fit::kElideRight))
        return;
    const QFont f = c.font ? QtFontFor(*c.font) : glyphs.Font();
    if (p.font() != f) p.setFont(f);
    const QString text = Qs(c.text);
    const QFontMetrics fm = p.fontMetrics();
    const QString shown = fm.horizontalAdvance(text) > tr.width() ? fm.elidedText(text, Qt::ElideRight, tr.width()) : text;
    p.drawText(tr, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

// The table's cell painter where the table paints cells itself (check-box lists keep the
// style's check box in the first column).
class ListCellDelegate : public QStyledItemDelegate {
public:
    ListCellDelegate(ListTableModel* model, ListView* view) : QStyledItemDelegate(view), model_(model), view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const pf::ListRow* r = model_->RowAt(index.row());
        const int col = index.column();
        if (!r || static_cast<size_t>(col) >= r->cells.size() || (col == 0 && model_->HasCheckBoxes())) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        PaintListCell(*p, option.rect, option.palette, view_->Glyphs(), *model_, *r, col);
    }

private:
    ListTableModel* model_;
    ListView* view_;
};

// ---------------------------------------------------------------- the view

ListView::ListView(pf::ListCtrl* list, QWidget* parent)
    : QTableView(parent), ControlView(list, this), model_(new ListTableModel(list, this)) {
    setModel(model_);
    setItemDelegate(new ListCellDelegate(model_, this));
    setProperty(kOwnKeysProperty, true);
    setTabKeyNavigation(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setSelectionMode(QAbstractItemView::NoSelection);   // the model's selection is shown
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows scroll where the list scrolls: a press on a row shown in part, or a drag near an
    // edge, must not move them under the mouse (the model's row under it would change).
    setAutoScroll(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pf::ListCtrl::kRowHeight);
    QHeaderView* h = horizontalHeader();
    h->setHighlightSections(false);
    h->setSectionsClickable(true);
    h->setMinimumSectionSize(0);
    h->setStretchLastSection(false);
    h->setFixedHeight(pf::HeaderCtrl::kDefaultHeight);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(h, &QHeaderView::sectionResized, [this](int l, int o, int n) { OnSectionResized(l, o, n); });
    connect(h, &QHeaderView::sectionMoved, [this](int l, int o, int n) { OnSectionMoved(l, o, n); });
    connect(h, &QHeaderView::sectionClicked, [this](int l) { OnSectionClicked(l); });
    verticalScrollBar()->installEventFilter(this);
    SyncHeader(list);
}

void ListView::Refresh(pf::Wnd* wnd) {
    auto* list = static_cast<pf::ListCtrl*>(wnd);
    const int cols = model_->columnCount();
    if (model_->Update() || cols != model_->columnCount()) SyncHeader(list);
    setShowGrid((list->GetExtendedStyle() & pf::LVS_EX_GRIDLINES) != 0);
    horizontalHeader()->setVisible((list->GetStyle() & pf::LVS_NOCOLUMNHEADER) == 0);
    // A list made not to scroll (the ladders, the level books) shows no scroll bar: one would
    // cover its last column.
    const Qt::ScrollBarPolicy bars =
        (list->GetStyle() & pf::LVS_NOSCROLL) != 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != bars) {
        setVerticalScrollBarPolicy(bars);
        setHorizontalScrollBarPolicy(bars);
    }
}

// The table draws the rows it reads (custom draw runs for the changed ones then): recording
// the whole list again in the model, a custom-draw round per cell, would only be thrown away.
void ListView::Shown(pf::Wnd* wnd) { static_cast<pf::ListCtrl*>(wnd)->MarkShown(shownChanges()); }

void ListView::SyncHeader(pf::ListCtrl* list) {
    ++headerSync_;
    QHeaderView* h = horizontalHeader();
    const int n = std::min(list->GetColumnCount(), h->count());
    for (int c = 0; c < n; ++c) {
        const int w = list->GetColumnWidth(c);
        if (h->sectionSize(c) != w) h->resizeSection(c, w);
    }
    const std::vector<int> order = list->GetColumnOrderArray();
    for (int place = 0; place < static_cast<int>(order.size()) && place < n; ++place) {
        const int logical = order[static_cast<size_t>(place)];
        if (logical < n && h->visualIndex(logical) != place) h->moveSection(h->visualIndex(logical), place);
    }
    h->setSectionsMovable(list->GetHeaderCtrl()->GetDragDrop());
    --headerSync_;
}

void ListView::UpdateVisibleRange() {
    const int rows = model_->rowCount();
    if (rows == 0) {
        model_->SetVisibleRange(0, -1);
        return;
    }
    int first = rowAt(0);
    if (first < 0) first = 0;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = std::min(rows - 1, first + viewport()->height() / pf::ListCtrl::kRowHeight);
    model_->SetVisibleRange(first, last);
}

AsciiGlyphs& ListView::Glyphs() {
    if (!glyphs_ || glyphs_->Font() != font()) glyphs_ = AsciiGlyphs::For(font());
    return *glyphs_;
}

// The rows' area in one pass over the visible cells, in the header's visual order: the
// table's own per-cell machinery (style panels, option set-up, a model query per role and
// cell) is what limited a list repainted at feed rate.
pf::COLORREF ListTableModel::BkColor() const {
    const pf::ListCtrl* list = List();
    return list != nullptr ? list->GetBkColor() : pf::CLR_NONE;
}

// The list's own background: the area past the last row and column shows it, as the rows do.
static QBrush ListBackground(const ListTableModel& model, const QPalette& pal) {
    const pf::COLORREF bk = model.BkColor();
    if (bk == pf::CLR_NONE || bk == pf::CLR_DEFAULT) return pal.brush(QPalette::Base);
    return QBrush(QtColor(bk));
}

void ListView::paintEvent(QPaintEvent* e) {
    const int rows = model_->rowCount();
    QHeaderView* hh = horizontalHeader();
    if (model_->HasCheckBoxes() || rows == 0 || hh->count() == 0) {
        {
            // The viewport is opaque (no fill by Qt): the table paints only its cells.
            QPainter bg(viewport());
            bg.fillRect(e->rect(), ListBackground(*model_, palette()));
        }
        QTableView::paintEvent(e);
        return;
    }
    QPainter p(viewport());
    const QRect area = e->rect();
    const QPalette& pal = palette();
    p.fillRect(area, ListBackground(*model_, pal));
    const int firstRow = rowAt(area.top());
    if (firstRow < 0) return;
    int lastRow = rowAt(area.bottom());
    if (lastRow < 0) lastRow = rows - 1;
    int firstVis = hh->visualIndexAt(area.left());
    int lastVis = hh->visualIndexAt(area.right());
    if (firstVis < 0) firstVis = 0;
    if (lastVis < 0) lastVis = hh->count() - 1;
    const bool grid = showGrid();
    const int g = grid ? 1 : 0;
    AsciiGlyphs& glyphs = Glyphs();
    p.setFont(glyphs.Font());
    for (int row = firstRow; row <= lastRow; ++row) {
        const pf::ListRow* r = model_->RowAt(row);
        if (!r) continue;
        const int y = rowViewportPosition(row), h = rowHeight(row);
        for (int v = firstVis; v <= lastVis; ++v) {
            const int col = hh->logicalIndex(v);
            if (col < 0 || hh->isSectionHidden(col) || static_cast<size_t>(col) >= r->cells.size()) continue;
            const QRect cell(columnViewportPosition(col), y, columnWidth(col) - g, h - g);
            if (cell.width() > 0) PaintListCell(p, cell, pal, glyphs, *model_, *r, col);
        }
    }
    if (grid) {
        p.setPen(QColor(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, this))));
        const int bottom = std::min(area.bottom(), rowViewportPosition(lastRow) + rowHeight(lastRow) - 1);
        for (int v = firstVis; v <= lastVis; ++v) {
            const int col = hh->logicalIndex(v);
            if (col < 0 || hh->isSectionHidden(col)) continue;
            const int x = columnViewportPosition(col) + columnWidth(col) - 1;
            p.drawLine(x, area.top(), x, bottom);
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            p.drawLine(area.left(), y, area.right(), y);
        }
    }
}

bool ListView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        ++redraws_;
        UpdateVisibleRange();
    }
    return QTableView::viewportEvent(e);
}

void ListView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    UpdateVisibleRange();
    if (dy != 0) FollowScroll();
}

void ListView::FollowScroll() {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list || !list->IsOwnerData() || model_->rowCount() == 0) return;
    const int first = std::clamp(rowAt(0), 0, 0xFFFF);
    if (first != list->GetTopIndex())
        pf::SendMessage(list->GetSafeHwnd(), pf::WM_VSCROLL, pf::MAKEWPARAM(pf::SB_THUMBTRACK, static_cast<uint16_t>(first)), 0);
}

void ListView::SendEndScroll() {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (list && list->IsOwnerData()) pf::SendMessage(list->GetSafeHwnd(), pf::WM_VSCROLL, pf::MAKEWPARAM(pf::SB_ENDSCROLL, 0), 0);
}

// The scroll bar's release comes after the scroll it ends (the bar handles the release first).
bool ListView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == verticalScrollBar() && e->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, [this] { SendEndScroll(); }, Qt::QueuedConnection);
    return QTableView::eventFilter(watched, e);
}

void ListView::wheelEvent(QWheelEvent* e) {
    QTableView::wheelEvent(e);
    SendEndScroll();
}

// A press on a row is the model's press on that row (it scrolls there first), so selection,
// focus and LVN_ITEMCHANGED come from the list at once; NM_CLICK comes from the list at the
// release, and only when no drag began in between. Ctrl and Shift go along.
void ListView::mousePressEvent(QMouseEvent* e) {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (list && idx.isValid()) {
        const int row = idx.row();
        list->EnsureVisible(row, false);
        pf::RECT rc{};
        list->GetSubItemRect(row, idx.column(), idx.column() == 0 ? pf::LVIR_LABEL : pf::LVIR_BOUNDS, &rc);
        const pf::POINT pt{rc.left + 2, (rc.top + rc.bottom) / 2};
        if (e->button() == Qt::RightButton) {
            pf::InputInjector in;
            in.Click(list, pt, pf::MB_RIGHT);
        } else if (e->button() == Qt::LeftButton) {
            pf::WPARAM flags = pf::MK_LBUTTON;
            if (e->modifiers() & Qt::ControlModifier) flags |= pf::MK_CONTROL;
            if (e->modifiers() & Qt::ShiftModifier) flags |= pf::MK_SHIFT;
            const bool dbl = e->type() == QEvent::MouseButtonDblClick;
            leftDown_ = true;
            pressedAt_ = e->position().toPoint();
            dragFrom_ = QPoint(pt.x, pt.y);
            movedPast_ = false;
            SendMouse(list, dbl ? pf::WM_LBUTTONDBLCLK : pf::WM_LBUTTONDOWN, flags, pt.x, pt.y);
        }
        if (Window()) Sync();
    }
    if (e->type() == QEvent::MouseButtonDblClick) QTableView::mouseDoubleClickEvent(e);
    else QTableView::mousePressEvent(e);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

// Where a viewport point lies in the list's client coordinates: on a row, at the same offset
// inside that cell of the model (the two may differ in header height and scroll by a pixel);
// off the rows, by as much as it moved from the press.
QPoint ListView::ModelPoint(QPoint at) const {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    const QModelIndex idx = indexAt(at);
    pf::RECT rc{};
    if (list && idx.isValid() && list->GetSubItemRect(idx.row(), idx.column(), pf::LVIR_BOUNDS, &rc)) {
        const QRect vr = visualRect(idx);
        const int x = std::clamp(at.x() - vr.left(), 0, std::max(0, int(rc.right - rc.left) - 1));
        const int y = std::clamp(at.y() - vr.top(), 0, std::max(0, int(rc.bottom - rc.top) - 1));
        return QPoint(rc.left + x, rc.top + y);
    }
    return dragFrom_ + (at - pressedAt_);
}

// Mouse messages of a held left button go where the model's mouse goes: to the window that
// holds the capture (the list itself after a press, or whoever took it on LVN_BEGINDRAG), in
// that window's client coordinates; to the list when nobody holds it.
void ListView::SendHeldMouse(pf::UINT msg, pf::WPARAM flags, QPoint at) {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    const QPoint m = ModelPoint(at);
    pf::POINT pt{m.x(), m.y()};
    pf::Wnd* target = pf::Wnd::GetCapture();
    if (target && target != list) {
        list->ClientToScreen(&pt);
        target->ScreenToClient(&pt);
    } else {
        target = list;
    }
    SendMouse(target, msg, flags, pt.x, pt.y);
}

// A hand's tremble during a click stays a click: moves count once they go past Qt's drag
// distance, or at once while another window of the model holds the capture.
void ListView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (leftDown_ && (e->buttons() & Qt::LeftButton)) {
        pf::Wnd* capture = pf::Wnd::GetCapture();
        if (!movedPast_ && (at - pressedAt_).manhattanLength() > 8) movedPast_ = true;
        if (movedPast_ || (capture && capture != Window())) {
            SendHeldMouse(pf::WM_MOUSEMOVE, pf::MK_LBUTTON, at);
            if (Window()) Sync();
        }
    }
    QTableView::mouseMoveEvent(e);
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && leftDown_) {
        leftDown_ = false;
        // A release that never moved far is the pressed row's, where the press went.
        pf::Wnd* capture = pf::Wnd::GetCapture();
        if (movedPast_ || (capture && capture != Window()))
            SendHeldMouse(pf::WM_LBUTTONUP, 0, movedPast_ ? e->position().toPoint() : pressedAt_);
        else if (pf::Wnd* list = Window())
            SendMouse(list, pf::WM_LBUTTONUP, 0, dragFrom_.x(), dragFrom_.y());
        if (Window()) Sync();
    }
    QTableView::mouseReleaseEvent(e);
}

// Keys are the model's: LVN_KEYDOWN, the focus and selection moving with their
// LVN_ITEMCHANGING / LVN_ITEMCHANGED; the view follows the focused row. They come the keyboard's
// way, so the frames around the list see them first (a pane's hotkeys) with the modifiers held.
void ListView::keyPressEvent(QKeyEvent* e) {
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list || !ModelKeyboardKeyDown(list, e)) {
        QTableView::keyPressEvent(e);
        return;
    }
    list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    Sync();
    const int focused = list->GetNextItem(-1, pf::LVNI_FOCUSED);
    if (focused >= 0 && focused < model_->rowCount()) scrollTo(model_->index(focused, 0));
}

// Released where it was pressed, in order with the presses: a Ctrl let go before the next key.
void ListView::keyReleaseEvent(QKeyEvent* e) {
    if (!ModelKeyboardKeyUp(e)) QTableView::keyReleaseEvent(e);
}

// A width the user dragged: the header's divider dragged in the model by as much. The model
// may refuse (HDN_ITEMCHANGING): the section goes back to the model's width.
void ListView::OnSectionResized(int logical, int, int newSize) {
    if (headerSync_) return;
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    pf::HeaderCtrl* h = list->GetHeaderCtrl();
    const int before = list->GetColumnWidth(logical);
    if (before != newSize) {
        pf::RECT rc{};
        if (h->GetItemRect(logical, &rc)) {
            const int y = (rc.top + rc.bottom) / 2;
            SendMouse(h, pf::WM_LBUTTONDOWN, pf::MK_LBUTTON, rc.right, y);
            SendMouse(h, pf::WM_MOUSEMOVE, pf::MK_LBUTTON, rc.right + newSize - before, y);
            SendMouse(h, pf::WM_LBUTTONUP, 0, rc.right + newSize - before, y);
        }
    }
    list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    const int after = list->GetColumnWidth(logical);
    if (after != newSize) {
        ++headerSync_;
        horizontalHeader()->resizeSection(logical, after);
        --headerSync_;
    }
}

// A column dragged to another place: the same drag on the model's header, then the order the
// model settled on (HDN_ENDDRAG may refuse).
void ListView::OnSectionMoved(int logical, int, int newVisual) {
    if (headerSync_) return;
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    pf::HeaderCtrl* h = list->GetHeaderCtrl();
    const std::vector<int> order = h->GetOrderArray();
    pf::RECT from{}, to{};
    if (h->GetDragDrop() && newVisual >= 0 && newVisual < static_cast<int>(order.size()) &&
        h->GetItemRect(logical, &from) && h->GetItemRect(order[static_cast<size_t>(newVisual)], &to)) {
        const pf::POINT a = Centre(from), b = Centre(to);
        SendMouse(h, pf::WM_LBUTTONDOWN, pf::MK_LBUTTON, a.x, a.y);
        SendMouse(h, pf::WM_MOUSEMOVE, pf::MK_LBUTTON, b.x, b.y);
        SendMouse(h, pf::WM_LBUTTONUP, 0, b.x, b.y);
    }
    if (auto* l = static_cast<pf::ListCtrl*>(Window())) SyncHeader(l);
}

void ListView::OnSectionClicked(int logical) {
    if (headerSync_) return;
    auto* list = static_cast<pf::ListCtrl*>(Window());
    if (!list) return;
    pf::HeaderCtrl* h = list->GetHeaderCtrl();
    pf::RECT rc{};
    if (!h->GetItemRect(logical, &rc)) return;
    const pf::POINT c = Centre(rc);
    SendMouse(h, pf::WM_LBUTTONDOWN, pf::MK_LBUTTON, c.x, c.y);
    SendMouse(h, pf::WM_LBUTTONUP, 0, c.x, c.y);   // HDN_ITEMCLICK, LVN_COLUMNCLICK
}

// The list's header child is drawn by the table: it gets an empty, mouse-transparent view so
// that nothing paints it twice.
namespace {
class HeaderPlaceholder : public QWidget, public ControlView {
public:
    HeaderPlaceholder(pf::Wnd* w, QWidget* parent) : QWidget(parent), ControlView(w, this) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void Refresh(pf::Wnd*) override { hide(); }
};
}  // namespace

QWidget* MakeListWidget(pf::Wnd* wnd, QWidget* parent) {
    if (auto* l = dynamic_cast<pf::ListCtrl*>(wnd)) return new ListView(l, parent);
    if (auto* h = dynamic_cast<pf::HeaderCtrl*>(wnd)) {
        if (dynamic_cast<pf::ListCtrl*>(h->GetParent())) return new HeaderPlaceholder(h, parent);
    }
    return nullptr;
}

}  // namespace kvqt
