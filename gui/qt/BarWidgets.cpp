#include "gui/qt/BarWidgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/qt/ImagesQt.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"

namespace kvqt {

bool PlacedByLayout(const QWidget* w) {
    const QWidget* p = w ? w->parentWidget() : nullptr;
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

namespace {

// The bar's update region is the presenter's "something changed" signal: clear it before the
// state is read, so a change made meanwhile on another thread invalidates (and notifies) again.
void TakeInvalidation(pf::Wnd* w) {
    if (w->IsDirty()) w->ValidateRect(nullptr);
}

// The tip of a button: the second line of its command's string ("prompt\ntip").
QString TipOf(pf::UINT id) {
    const std::string s = pf::LoadString(id);
    const size_t nl = s.find('\n');
    return QString::fromStdString(nl == std::string::npos ? s : s.substr(nl + 1));
}

}  // namespace

// The frame's status bar shows the prompt of the button under the pointer (fly-by help), and
// its idle text again once the pointer leaves the bar.
void ToolBarView::ShowPrompt(pf::UINT id) {
    auto* bar = dynamic_cast<pf::ControlBar*>(Window());
    pf::FrameWnd* frame = bar != nullptr ? bar->GetDockingFrame() : nullptr;
    if (frame == nullptr) return;
    if (id != pf::AFX_IDS_IDLEMESSAGE && pf::LoadString(id).empty()) id = pf::AFX_IDS_IDLEMESSAGE;
    frame->SendMessage(pf::WM_SETMESSAGESTRING, id, 0);
}

void ToolBarView::leaveEvent(QEvent* e) {
    ShowPrompt(pf::AFX_IDS_IDLEMESSAGE);
    QToolBar::leaveEvent(e);
}

// ------------------------------------------------------------------ placement

namespace {

// The small frame of a floating bar. Closing it hides the bar in the model and moving it
// moves the bar's floating point, so the model (and the bar state it saves) stays the truth.
class FloatingBarFrame : public QWidget {
public:
    FloatingBarFrame(pf::HWND bar, QWidget* owner) : QWidget(owner, Qt::Tool), bar_(bar) {
        setObjectName(QStringLiteral("floatingbar"));
    }
    bool placing = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (auto* cb = Bar(); cb && cb->GetDockingFrame()) cb->GetDockingFrame()->ShowControlBar(cb, false);
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        auto* cb = Bar();
        if (placing || !cb || !cb->IsFloating() || !cb->GetDockingFrame() || !isVisible()) return;
        const pf::POINT at = cb->GetFloatingPoint();
        if (at.x != pos().x() || at.y != pos().y()) cb->GetDockingFrame()->FloatControlBar(cb, pf::POINT{pos().x(), pos().y()});
    }

private:
    pf::ControlBar* Bar() const { return dynamic_cast<pf::ControlBar*>(pf::Wnd::FromHandle(bar_)); }
    pf::HWND bar_;
};

}  // namespace

BarPlacement::~BarPlacement() {
    if (floatFrame_) floatFrame_->deleteLater();
}

void BarPlacement::Update() {
    auto* cb = dynamic_cast<pf::ControlBar*>(pf::Wnd::FromHandle(hwnd_));
    if (!cb) return;
    const bool visible = cb->IsVisible();
    if (cb->IsFloating()) {
        if (!floatFrame_) {
            // Above its frame (a transient child of the frame's window), never in a task bar.
            QWidget* owner = presenter_.FindWidget(cb->GetParent());
            auto* frame = new FloatingBarFrame(hwnd_, owner ? owner->window() : nullptr);
            frame->setWindowTitle(QString::fromStdString(cb->GetWindowText()));
            auto* lay = new QVBoxLayout(frame);
            lay->setContentsMargins(0, 0, 0, 0);
            bar_->setParent(frame);
            lay->addWidget(bar_);
            floatFrame_ = frame;
        }
        const pf::POINT pt = cb->GetFloatingPoint();
        auto* frame = static_cast<FloatingBarFrame*>(floatFrame_.data());
        frame->placing = true;
        frame->move(pt.x, pt.y);
        bar_->setVisible(visible);
        frame->adjustSize();
        frame->setVisible(visible);
        frame->placing = false;
    } else if (floatFrame_) {
        bar_->setParent(presenter_.ContainerFor(cb->GetParent()));
        bar_->setGeometry(Presenter::ChildGeometry(cb));
        bar_->setVisible(visible);
        delete floatFrame_.data();
    }
}

// ------------------------------------------------------------------ tool bar

ToolBarView::ToolBarView(pf::Wnd* bar, QWidget* parent, Presenter& presenter)
    : QToolBar(parent), hwnd_(bar->GetSafeHwnd()), presenter_(presenter), placement_(this, bar->GetSafeHwnd(), presenter) {
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout()->setContentsMargins(2, 2, 2, 2);
    layout()->setSpacing(0);
    // The buttons come with the presenter's first WindowChanged: a control on the bar asks for
    // the bar's widget, which the presenter knows only once this constructor has returned.
}

pf::Wnd* ToolBarView::Window() const { return pf::Wnd::FromHandle(hwnd_); }

void ToolBarView::WindowChanged(unsigned changes) {
    placement_.Update();
    if (changes & (pf::WCH_RECT | pf::WCH_VISIBLE | pf::WCH_PICTURE | pf::WCH_STYLE)) Refresh();
}

QAction* ToolBarView::ActionAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < actions_.size() ? actions_[static_cast<size_t>(index)] : nullptr;
}

void ToolBarView::Refresh() {
    auto* tb = dynamic_cast<pf::ToolBar*>(Window());
    if (!tb) return;
    TakeInvalidation(tb);
    const std::vector<pf::Wnd*> children = tb->GetChildren();
    std::vector<Shape> shape;
    const int n = tb->GetCount();
    shape.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const pf::ToolBar::Button b = tb->GetButton(i);
        // The bar keeps a plain pointer: only a control still among its children is shown.
        pf::Wnd* c = tb->GetControl(i);
        if (c && std::find(children.begin(), children.end(), c) == children.end()) c = nullptr;
        shape.push_back(Shape{b.id, b.style, b.image, c});
    }
    if (shape != shape_) Rebuild(shape);
    for (int i = 0; i < n; ++i) {
        QAction* a = ActionAt(i);
        if (!a) continue;
        const pf::ToolBar::Button b = tb->GetButton(i);
        if (a->isEnabled() != b.enabled) a->setEnabled(b.enabled);
        if (a->isCheckable() && a->isChecked() != (b.check == 1)) {
            const bool blocked = a->blockSignals(true);
            a->setChecked(b.check == 1);
            a->blockSignals(blocked);
        }
    }
}

void ToolBarView::Rebuild(const std::vector<Shape>& shape) {
    auto* tb = static_cast<pf::ToolBar*>(Window());
    // Controls' widgets belong to the presenter: out of their holders before these go.
    for (const Shape& s : shape_)
        if (s.control)
            if (QWidget* w = presenter_.FindWidget(s.control); w && w->parentWidget() != this) w->setParent(this);
    clear();
    actions_.assign(shape.size(), nullptr);
    const pf::SIZE is = tb->GetImageSize();
    if (is.cx > 0 && is.cy > 0) setIconSize(QSize(is.cx, is.cy));
    for (size_t i = 0; i < shape.size(); ++i) {
        const Shape& s = shape[i];
        if (s.style & pf::TBBS_SEPARATOR) {
            QWidget* cw = s.control ? presenter_.WidgetFor(s.control) : nullptr;
            if (!cw) {
                addSeparator();
                continue;
            }
            // The control takes the separator's width, at its place among the buttons.
            auto* holder = new QWidget(this);
            holder->setObjectName(QStringLiteral("barcontrol"));
            auto* lay = new QHBoxLayout(holder);
            lay->setContentsMargins(0, 0, 0, 0);
            lay->addWidget(cw);
            holder->setFixedWidth(std::max(s.image, 1));
            cw->show();
            addWidget(holder);
            continue;
        }
        QAction* a = addAction(QString());
        if (const QImage img = ToQImage(tb->GetImage(s.image)); !img.isNull()) a->setIcon(QIcon(QPixmap::fromImage(img)));
        a->setData(s.id);
        a->setToolTip(TipOf(s.id));
        connect(a, &QAction::hovered, this, [this, id = s.id] { ShowPrompt(id); });
        a->setCheckable((s.style & pf::TBBS_CHECKBOX) != 0);
        const int index = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, index] { Clicked(index); });
        actions_[i] = a;
    }
    shape_ = shape;
}

// The user's click is the model's click on the button: it flips a check button and sends
// WM_COMMAND to the frame itself.
void ToolBarView::Clicked(int index) {
    auto* tb = dynamic_cast<pf::ToolBar*>(Window());
    if (!tb) return;
    const pf::RECT r = tb->GetItemRect(index);
    const pf::LPARAM at = pf::MAKELPARAM(static_cast<uint16_t>((r.left + r.right) / 2), static_cast<uint16_t>((r.top + r.bottom) / 2));
    const pf::HWND h = tb->GetSafeHwnd();
    pf::SendMessage(h, pf::WM_LBUTTONDOWN, pf::MK_LBUTTON, at);
    if (pf::IsWindow(h)) pf::SendMessage(h, pf::WM_LBUTTONUP, 0, at);
    if (Window()) Refresh();
}

// ------------------------------------------------------------------ status bar

StatusBarView::StatusBarView(pf::Wnd* bar, QWidget* parent, Presenter& presenter)
    : QStatusBar(parent), hwnd_(bar->GetSafeHwnd()), placement_(this, bar->GetSafeHwnd(), presenter) {
    setObjectName(QStringLiteral("statusbar"));
    setSizeGripEnabled(false);
    Refresh();
}

pf::Wnd* StatusBarView::Window() const { return pf::Wnd::FromHandle(hwnd_); }

void StatusBarView::WindowChanged(unsigned changes) {
    placement_.Update();
    if (changes & (pf::WCH_RECT | pf::WCH_VISIBLE | pf::WCH_PICTURE | pf::WCH_STYLE)) Refresh();
}

QLabel* StatusBarView::Pane(int index) const {
    return index >= 0 && static_cast<size_t>(index) < panes_.size() ? panes_[static_cast<size_t>(index)] : nullptr;
}

void StatusBarView::Refresh() {
    auto* sb = dynamic_cast<pf::StatusBar*>(Window());
    if (!sb) return;
    TakeInvalidation(sb);
    const int n = sb->GetCount();
    std::vector<bool> stretch(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) stretch[static_cast<size_t>(i)] = (sb->GetPaneStyle(i) & pf::SBPS_STRETCH) != 0;
    bool same = panes_.size() == stretch.size();
    for (size_t i = 0; same && i < panes_.size(); ++i) same = (panes_[i]->property("kvStretch").toBool() == stretch[i]);
    if (!same) {
        for (QLabel* l : panes_) {
            removeWidget(l);
            delete l;
        }
        panes_.clear();
        for (int i = 0; i < n; ++i) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("pane%1").arg(i));
            l->setProperty("kvStretch", bool(stretch[static_cast<size_t>(i)]));
            l->setTextFormat(Qt::PlainText);
            addWidget(l, stretch[static_cast<size_t>(i)] ? 1 : 0);
            panes_.push_back(l);
        }
    }
    for (int i = 0; i < n; ++i) {
        QLabel* l = panes_[static_cast<size_t>(i)];
        pf::UINT id = 0, style = 0;
        int width = 0;
        sb->GetPaneInfo(i, id, style, width);
        // A disabled indicator shows no text (CAP while Caps Lock is off).
        const bool disabled = (style & pf::SBPS_DISABLED) != 0;
        const QString text = disabled ? QString() : QString::fromStdString(sb->GetPaneText(i));
        if (l->text() != text) l->setText(text);
        if (!(style & pf::SBPS_STRETCH)) {
            const int w = sb->GetItemRect(i).right - sb->GetItemRect(i).left;
            if (l->minimumWidth() != w || l->maximumWidth() != w) l->setFixedWidth(w);
        }
        const int shapeStyle = (style & pf::SBPS_NOBORDERS) ? QFrame::NoFrame
                               : (style & pf::SBPS_POPOUT)  ? (QFrame::Panel | QFrame::Raised)
                                                            : (QFrame::Panel | QFrame::Sunken);
        if (l->frameStyle() != shapeStyle) l->setFrameStyle(shapeStyle);
        if (l->isEnabled() == disabled) l->setEnabled(!disabled);
    }
}

QWidget* MakeBarWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter) {
    if (dynamic_cast<pf::ToolBar*>(wnd)) return new ToolBarView(wnd, parent, presenter);
    if (dynamic_cast<pf::StatusBar*>(wnd)) return new StatusBarView(wnd, parent, presenter);
    return nullptr;
}

}  // namespace kvqt
