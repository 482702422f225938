#pragma once
// The report list: a QTableView over a table model that reads the ListCtrl's presenter path.
//
// Only the rows the view shows are read (GetRows for that window of rows: an owner-data list
// is asked for those only), cached until the list says they changed. The view's poll (when the
// list was invalidated, gathered by the presenter once per display frame) takes the list's change
// counter and dirty range and repaints just those rows, so a worker rewriting cells at any rate
// costs one read of the visible rows per gathering.
// Header resize, drag and click go to the list's header as the user's mouse; a width the
// model refused is put back. An owner-data list scrolls with the table and hears the end of
// each scroll-bar drag, click or wheel turn (SB_ENDSCROLL).
#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "gui/qt/ControlsCommon.h"
#include "platform/ui/controls/ListCtrl.h"

namespace kvqt {

class ListTableModel : public QAbstractTableModel {
public:
    explicit ListTableModel(pf::ListCtrl* list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The rows [first, last] the view shows now; rows outside are dropped from the cache.
    void SetVisibleRange(int first, int last);
    // Takes the list's changes: a reset when the shape changed, else dataChanged for the
    // dirty rows. False when nothing changed.
    bool Update();

    // The row as last read (read now when not cached); null past the end. For the delegate.
    const pf::ListRow* RowAt(int row) const { return Row(row); }
    bool HasCheckBoxes() const { return checkBoxes_; }
    // The list's background colour; CLR_NONE when the list is gone.
    pf::COLORREF BkColor() const;
    // The small image list the cells take their pictures from (null: none).
    const pf::ImageList* Images() const { return images_; }
    int FormatOf(int col) const {
        return static_cast<size_t>(col) < formats_.size() ? formats_[static_cast<size_t>(col)] : pf::LVCFMT_LEFT;
    }

    // For tests and the bench: rows read through GetRows so far, and the highest row read.
    uint64_t RowsRead() const { return rowsRead_; }
    int HighestRowRead() const { return highestRead_; }

private:
    pf::ListCtrl* List() const;
    const pf::ListRow* Row(int row) const;

    pf::HWND hwnd_;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<int> formats_;     // LVCFMT_* by column
    bool checkBoxes_ = false;
    const pf::ImageList* images_ = nullptr;
    uint64_t shownChanges_ = ~uint64_t{0};
    int first_ = 0;
    int last_ = -1;
    mutable std::unordered_map<int, pf::ListRow> cache_;
    mutable uint64_t rowsRead_ = 0;
    mutable int highestRead_ = -1;
};

class AsciiGlyphs;

class ListView : public QTableView, public ControlView {
public:
    ListView(pf::ListCtrl* list, QWidget* parent);
    ListTableModel* tableModel() const { return model_; }
    // Paint events of the rows' viewport (the bench's redraw count).
    uint64_t Redraws() const { return redraws_; }
    // The fast text path's glyph table for the view's font (made again when the font changes).
    AsciiGlyphs& Glyphs();

protected:
    void Refresh(pf::Wnd* wnd) override;
    void Shown(pf::Wnd* wnd) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SyncHeader(pf::ListCtrl* list);
    void UpdateVisibleRange();
    // An owner-data list's top row follows the table's (its LVN_ODCACHEHINT then names the rows
    // on screen); a scroll the user finished ends with WM_VSCROLL SB_ENDSCROLL.
    void FollowScroll();
    void SendEndScroll();
    void OnSectionResized(int logical, int oldSize, int newSize);
    void OnSectionMoved(int logical, int oldVisual, int newVisual);
    void OnSectionClicked(int logical);

    ListTableModel* model_;
    uint64_t redraws_ = 0;
    int headerSync_ = 0;
    std::shared_ptr<AsciiGlyphs> glyphs_;
    QPoint ModelPoint(QPoint at) const;
    void SendHeldMouse(pf::UINT msg, pf::WPARAM flags, QPoint at);

    bool leftDown_ = false;    // the left button is down since a press on a row
    bool movedPast_ = false;   // and it has moved past the drag distance since
    QPoint pressedAt_;         // that press, viewport coordinates
    QPoint dragFrom_;          // and where it went to the model, the list's coordinates
};

}  // namespace kvqt
