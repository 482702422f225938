#include "gui/qt/InputRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include "gui/qt/ControlsCommon.h"
#include "gui/qt/PaintReplayWidget.h"
#include "gui/qt/Presenter.h"
#include "gui/qt/PresenterKeys.h"
#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Wnd.h"

namespace kvqt {

InputRouter::InputRouter(Presenter& presenter) : QObject(&presenter), presenter_(presenter) {}

pf::Wnd* InputRouter::KeyWindowOf(QWidget* w) {
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<QMenu*>(p) || qobject_cast<QMenuBar*>(p)) return nullptr;
        if (p->property(kOwnKeysProperty).toBool()) {
            // The model moved its focus into a window of the control's own (a list's in-place
            // entry) before Qt's focus followed: the keys are that window's, as the model's.
            auto* view = dynamic_cast<WndView*>(p);
            pf::Wnd* own = view ? view->Window() : nullptr;
            pf::Wnd* focus = pf::Wnd::GetFocus();
            return own && focus && own->IsChild(focus) ? focus : nullptr;
        }
        if (auto* view = dynamic_cast<WndView*>(p)) return view->Window();
        if (p->isWindow()) return nullptr;
    }
    return nullptr;
}

pf::Wnd* InputRouter::TopLevelOf(QWidget* w) {
    QWidget* top = w ? w->window() : nullptr;
    auto* view = dynamic_cast<WndView*>(top);
    pf::Wnd* wnd = view ? view->Window() : nullptr;
    return wnd && wnd->IsTopLevel() ? wnd : nullptr;
}

void InputRouter::RaiseOwned(QWidget* w) {
    for (QObject* o : w->children()) {
        auto* cw = qobject_cast<QWidget*>(o);
        if (!cw || !cw->isWindow() || !cw->isVisible() || qobject_cast<QMenu*>(cw)) continue;
        cw->raise();
        RaiseOwned(cw);
    }
    // Windows owned only as transients (a modal dialog, a message box).
    if (QWindow* handle = w->windowHandle())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && top->windowHandle() != nullptr && top->windowHandle()->transientParent() == handle) {
                top->raise();
                RaiseOwned(top);
            }
}

namespace {

bool IsUserInput(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool InputRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A window repaints once a frame's changes are all on it, not after each slice of them.
    if (type == QEvent::UpdateRequest) return presenter_.HoldRepaint(w);

    if (type == QEvent::WindowActivate || type == QEvent::ZOrderChange) {
        if (w->isWindow() && !raising_ && TopLevelOf(w)) {
            raising_ = true;
            RaiseOwned(w);
            raising_ = false;
        }
        return false;
    }
    if (!IsUserInput(type)) return false;

    // A key that went down in a model window may come up where none takes it; the model must
    // not go on believing it held.
    const auto releaseUnseen = [&] {
        if (type != QEvent::KeyRelease) return;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->isAutoRepeat()) return;
        const KeyMapping k = MapQtKey(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
        if (k.vk != 0) presenter_.PostKeyRelease(k.vk);
    };
    if (pf::Wnd* top = TopLevelOf(w); top && !top->IsWindowEnabled()) {
        releaseUnseen();
        return true;
    }

    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    pf::Wnd* target = KeyWindowOf(w);
    if (!target) {
        releaseUnseen();
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Plain typing and editing keys belong to the model's window, not to a menu shortcut;
        // Alt combinations stay menu mnemonics.
        if (!(ke->modifiers() & Qt::AltModifier)) event->accept();
        return false;
    }
    // The model's focus takes it when the model's queue reaches it (Presenter::PostKey), as a
    // keyboard's key: a Tab typed ahead of more text moves the caret before that text arrives.
    ForwardKey(presenter_, ke, type == QEvent::KeyPress);
    return true;
}

}  // namespace kvqt
