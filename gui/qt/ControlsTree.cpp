// The tree control as a QTreeWidget, rebuilt only when its items change.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "gui/qt/ControlsCommon.h"
#include "gui/qt/ControlsInternal.h"
#include "gui/qt/ImagesQt.h"
#include "platform/ui/controls/TreeCtrl.h"

namespace kvqt {

namespace {

constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;   // the image index shown, -1 none

// The handle as an integer can be stored in a QVariant and used as the key of items_; Handle turns
// it back.
quintptr Key(pf::HTREEITEM h) { return reinterpret_cast<quintptr>(h); }
pf::HTREEITEM Handle(const QTreeWidgetItem* it) {
    return reinterpret_cast<pf::HTREEITEM>(it->data(0, kHandleRole).value<quintptr>());
}

// Selection goes to the model as a click on the item's text (TVN_SELCHANGING may refuse);
// expanding and check boxes set the model's state.
class TreeView : public QTreeWidget, public ControlView {
public:
    TreeView(pf::TreeCtrl* t, QWidget* parent) : QTreeWidget(parent), ControlView(t, this) {
        setProperty(kOwnKeysProperty, true);
        setTabKeyNavigation(false);
        setHeaderHidden(true);
        setColumnCount(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* it) { SetExpanded(it, true); });
        connect(this, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* it) { SetExpanded(it, false); });
        // Qt reports a change of text, font, icon or any stored role here too, so the changes
        // Refresh makes have to be stopped by syncing() before they reach SetCheck.
        connect(this, &QTreeWidget::itemChanged, [this](QTreeWidgetItem* it, int) {
            auto* tree = static_cast<pf::TreeCtrl*>(Window());
            if (syncing() || !tree) return;
            tree->SetCheck(Handle(it), it->checkState(0) == Qt::Checked);
        });
    }

protected:
    // What decides whether the Qt items must be rebuilt: a different handle, depth, text or order.
    // Expansion, bold, check and image are left out, since Refresh applies them to the existing
    // items on every pass.
    struct Node {
        pf::HTREEITEM h;
        int level;
        std::string text;
        friend bool operator==(const Node&, const Node&) = default;
    };

    // Depth first, with a parent written before its children and siblings in order; Refresh needs
    // this order to find parents. Children of collapsed items are included. The recursion is as
    // deep as the tree.
    void Walk(pf::TreeCtrl* t, pf::HTREEITEM first, int level, std::vector<Node>& out) {
        for (pf::HTREEITEM h = first; h; h = t->GetNextSiblingItem(h)) {
            out.push_back(Node{h, level, t->GetItemText(h)});
            if (pf::HTREEITEM c = t->GetChildItem(h)) Walk(t, c, level + 1, out);
        }
    }

    void Refresh(pf::Wnd* w) override {
        auto* t = static_cast<pf::TreeCtrl*>(w);
        std::vector<Node> nodes;
        Walk(t, t->GetRootItem(), 0, nodes);
        if (nodes != shown_) {
            // clear() deletes the items that items_ points to, so the map has to be emptied along
            // with it.
            clear();
            items_.clear();
            std::vector<QTreeWidgetItem*> parents;
            for (const Node& n : nodes) {
                // The stack holds the path to the current node, cut to its level. For levels 0, 1,
                // 1, 0 (A, B, C, D) it is [A, B] before C, is cut to [A], and C becomes A's child;
                // for D it is cut to nothing and D goes to the top level.
                parents.resize(static_cast<size_t>(n.level));
                auto* it = parents.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.back());
                it->setText(0, Qs(n.text));
                it->setData(0, kHandleRole, QVariant::fromValue(Key(n.h)));
                items_[Key(n.h)] = it;
                parents.push_back(it);
            }
            shown_ = std::move(nodes);
        }
        const bool checks = (t->GetStyle() & pf::TVS_CHECKBOXES) != 0;
        const pf::HTREEITEM sel = t->GetSelectedItem();
        const pf::ImageList* images = t->GetImageList(pf::TVSIL_NORMAL);
        // A stored image index says nothing about which list it came from. With another list, the
        // stored indexes are wiped so that the loop below makes each icon again.
        if (images != shownImages_) {
            shownImages_ = images;
            for (auto& [key, it] : items_) it->setData(0, kImageRole, QVariant());
        }
        for (const Node& n : shown_) {
            QTreeWidgetItem* it = items_[Key(n.h)];
            const pf::UINT st = t->GetItemState(n.h, pf::TVIS_EXPANDED | pf::TVIS_BOLD);
            it->setExpanded((st & pf::TVIS_EXPANDED) != 0);
            QFont f = font();
            f.setBold((st & pf::TVIS_BOLD) != 0);
            if (it->font(0) != f) it->setFont(0, f);
            if (checks) it->setCheckState(0, t->GetCheck(n.h) ? Qt::Checked : Qt::Unchecked);
            int image = -1, selImage = -1;
            // GetItemImage must run before the selection test, because it also fills the normal
            // image for items that are not selected.
            if (images && t->GetItemImage(n.h, image, selImage) && n.h == sel) image = selImage;
            if (!images) image = -1;
            const QVariant shown = it->data(0, kImageRole);
            // A new or wiped item has no valid stored index, so its icon is set even when the
            // image is -1. Otherwise the pixmap is made only when the index changes, as when the
            // selection moves.
            if (!shown.isValid() || shown.toInt() != image) {
                const QPixmap pm = ImageListPixmap(images, image);
                it->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
                it->setData(0, kImageRole, image);
            }
        }
        auto found = items_.find(Key(sel));
        if (sel && found != items_.end()) setCurrentItem(found->second);
        else clearSelection();
    }

    void mousePressEvent(QMouseEvent* e) override {
        auto* t = static_cast<pf::TreeCtrl*>(Window());
        QTreeWidgetItem* it = itemAt(e->position().toPoint());
        // The branch arrow and the check box stay Qt's (expand / check above).
        const bool onText = it && visualItemRect(it).adjusted(indentation(), 0, 0, 0).contains(e->position().toPoint());
        // Presses with another button or outside the item's text get Qt's own handling.
        if (!t || !it || !onText || e->button() != Qt::LeftButton) {
            QTreeWidget::mousePressEvent(e);
            return;
        }
        const pf::HTREEITEM h = Handle(it);
        // The model keeps its own scroll position, so the item is brought into the model's view
        // before its rectangle is asked for. The click then goes to the middle of that rectangle,
        // not to the user's point, because the two layouts can differ.
        t->EnsureVisible(h);
        pf::RECT rc{};
        if (t->GetItemRect(h, &rc, true)) ModelClick(t, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        // The click runs the model's handlers, after which the window may be gone, so Window() is
        // asked again. Sync then shows the selection the model settled on, also when it refused
        // the click.
        if (Window()) Sync();
    }

    // Keys are the model's: selection moves (TVN_SELCHANGING may refuse), Right/Left expand
    // and collapse (TVN_ITEMEXPANDING), Space toggles a check box.
    void keyPressEvent(QKeyEvent* e) override {
        auto* t = static_cast<pf::TreeCtrl*>(Window());
        if (!t || !ModelKeyDown(t, e)) {
            QTreeWidget::keyPressEvent(e);
            return;
        }
        if (Window()) Sync();
        // After Sync the current item is the model's selection, so this scrolls to where the key
        // moved it.
        if (QTreeWidgetItem* cur = currentItem()) scrollToItem(cur);
    }

private:
    // The branch arrow is the user's expand: TVN_ITEMEXPANDING first, and a refusal puts the
    // item back as the model keeps it.
    void SetExpanded(QTreeWidgetItem* it, bool on) {
        // Refresh calls setExpanded, which emits the same signals as a user's click; without the
        // syncing() test, showing the model's state would be sent back as a user's expand.
        auto* tree = static_cast<pf::TreeCtrl*>(Window());
        if (syncing() || !tree) return;
        tree->ExpandByUser(Handle(it), on ? pf::TVE_EXPAND : pf::TVE_COLLAPSE);
        if (Window()) Sync();
    }

    std::vector<Node> shown_;
    // Kept only to be compared with the list's current pointer.
    const pf::ImageList* shownImages_ = nullptr;
    // The widget owns these items; the pointers hold until the next clear().
    std::unordered_map<quintptr, QTreeWidgetItem*> items_;
};

}  // namespace

QWidget* MakeTreeWidget(pf::Wnd* wnd, QWidget* parent) {
    if (auto* t = dynamic_cast<pf::TreeCtrl*>(wnd)) return new TreeView(t, parent);
    return nullptr;
}

}  // namespace kvqt
