#include "gui/qt/Presenter.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTableView>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <ctime>
#include <utility>

#include "gui/qt/BarWidgets.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/DragDropQt.h"
#include "gui/qt/EventLoop.h"
#include "gui/qt/FrameWidgets.h"
#include "gui/qt/InputRouter.h"
#include "gui/qt/ModalHostQt.h"
#include "gui/qt/UiTrace.h"
#include "gui/qt/PaintReplayWidget.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DragDrop.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/MDI.h"

namespace kvqt {
namespace {
constexpr unsigned kAllChanges = 0x3FF;
constexpr unsigned kKeyMessage = pf::WM_USER + 0x7F00;
constexpr unsigned kTextMessage = pf::WM_USER + 0x7F01;
constexpr uintptr_t kKeyDown = 1;
constexpr uintptr_t kKeyExtended = 2;
constexpr uintptr_t kKeyStateOnly = 4;
}  // namespace

bool InstallToolkitTranslations() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

Presenter::Presenter(pf::MessageLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {
    prevObserver_ = pf::GetWndObserver();
    pf::SetWndObserver(this);
    pf::SetFrameObserver(this);
    bridge_ = std::make_unique<EventLoopBridge>(loop_);
    clipboard_ = std::make_unique<ClipboardBridge>();
    bridge_->SetAfterPump([this] {
        clipboard_->Sync();
        pumpedSinceIdle_ = true;
        RebuildRetitledMenuBars();
        ScheduleFlush();
    });
    // The style's disabled text is nearly the dialogs' button face: a disabled label, check box
    // or radio button would vanish. The platform draws disabled text in dark grey.
    if (qApp != nullptr) {
        QPalette pal = QGuiApplication::palette();
        const QColor grey(128, 128, 128);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(QPalette::Disabled, role, grey);
        QGuiApplication::setPalette(pal);
    }
    // The model maximises and centres its windows in the screen's work area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        pf::SetScreenWorkArea(pf::RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
    }
    // The interface is Japanese: so are the toolkit's own texts (standard buttons, file dialogs).
    InstallToolkitTranslations();
    modal_ = std::make_unique<ModalHostQt>(*this);
    pf::SetModalHost(modal_.get());
    pf::BindModalUiThread();
    // A drag waits in a nested Qt loop, as a modal dialog does: the model's own loop would
    // block the thread in its queue, and Qt's moves and release could never end the drag.
    pf::SetDragLoopHost([this](const std::function<bool()>& done) { modal_->RunNestedLoop(done); });
    flushTimer_.setSingleShot(true);
    flushTimer_.setTimerType(Qt::PreciseTimer);
    connect(&flushTimer_, &QTimer::timeout, this, [this] {
        // Timers run after the turn's posted events: after a repaint or a slice there, the
        // round begins next turn, behind the input read at the end of this one.
        if (!workedThisTurn_) {
            FlushSlice(kSliceNs);
            return;
        }
        roundWaiting_ = true;
        slicePutOff_ = 1;
        PostContinue();
    });
    // The end of a turn of Qt's loop (the window system's input has been read).
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { workedThisTurn_ = false; });
    repaintClock_.start();
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setTimerType(Qt::PreciseTimer);
    // A round under way releases them when it ends.
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        if (!midRound_) ReleaseHeldRepaints();
    });
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { RunIdle(); });
    // Changes go on screen at most once per refresh of the display.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->refreshRate() >= 20)
        frameMs_ = std::clamp(static_cast<int>(1000.0 / screen->refreshRate()), 4, 50);
    paceMs_ = frameMs_;
    // Key messages are taken by a target of the model's own loop and handled there in order.
    keyTarget_ = pf::RegisterTarget([this](pf::HWND, pf::UINT msg, pf::WPARAM wp, pf::LPARAM lp) -> pf::LRESULT {
        if (msg == kKeyMessage) {
            const int64_t start = UiTrace::On() ? UiTrace::Now() : 0;
            if (wp & kKeyStateOnly) pf::SetKeyDown(static_cast<unsigned>(lp), false);
            else if (wp & kKeyDown) keys_.KeyDown(static_cast<unsigned>(lp), 1, (wp & kKeyExtended) ? 1 : 0);
            else keys_.KeyUp(static_cast<unsigned>(lp), (wp & kKeyExtended) ? 1 : 0);
            if (start != 0) UiTrace::Span("key", start, static_cast<uint64_t>(lp));
        } else if (msg == kTextMessage && !pendingText_.empty()) {
            const std::string text = std::move(pendingText_.front());
            pendingText_.erase(pendingText_.begin());
            keys_.TypeText(text);
        }
        return 0;
    });
    // The model ends the program (WM_QUIT): a moment with no window shown, between the log-in
    // dialog and the next, is no reason to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    router_ = new InputRouter(*this);
    qApp->installEventFilter(router_);
    for (pf::Wnd* top : pf::Wnd::GetTopLevelWindows()) Adopt(top);
}

Presenter::~Presenter() {
    pf::UnregisterTarget(keyTarget_);
    qApp->removeEventFilter(router_);
    pf::SetDragLoopHost({});
    pf::SetModalHost(nullptr);
    pf::UnbindModalUiThread();
    pf::SetFrameObserver(nullptr);
    pf::SetWndObserver(prevObserver_);
    std::vector<QPointer<QWidget>> tops;
    for (auto& [wnd, w] : widgets_)
        if (w && w->isWindow()) tops.push_back(w);
    widgets_.clear();
    for (auto& w : tops) delete w.data();
}

void Presenter::Adopt(pf::Wnd* wnd) {
    if (!WidgetFor(wnd)) return;
    for (pf::Wnd* c : wnd->GetChildren()) Adopt(c);
}

int Presenter::Exec() {
    Flush();
    const int rc = QApplication::exec();
    return bridge_->QuitSeen() ? loop_.ExitCode() : rc;
}

QWidget* Presenter::FindWidget(pf::Wnd* wnd) const {
    auto it = widgets_.find(wnd);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QWidget* Presenter::WidgetFor(pf::Wnd* wnd) {
    if (!wnd || !wnd->GetSafeHwnd() || ignored_.count(wnd)) return nullptr;
    if (auto it = widgets_.find(wnd); it != widgets_.end() && it->second) return it->second.data();
    QWidget* w = Make(wnd);
    if (w) {
        widgets_[wnd] = w;
        Apply(wnd, w, kAllChanges);
    }
    return w;
}

QWidget* Presenter::ContainerFor(pf::Wnd* wnd) {
    QWidget* w = WidgetFor(wnd);
    if (auto* fw = dynamic_cast<FrameWindow*>(w)) return fw->Client();
    if (auto* sub = dynamic_cast<MdiSubWindow*>(w)) return sub->Client();
    if (auto* area = dynamic_cast<MdiAreaView*>(w)) return area->viewport();
    // A list's own windows (an in-place entry) go over its rows.
    if (auto* table = qobject_cast<QAbstractScrollArea*>(w); table && dynamic_cast<pf::ListCtrl*>(wnd)) return table->viewport();
    return w;
}

QRect Presenter::ChildGeometry(pf::Wnd* wnd, const QWidget* widget) {
    const pf::RECT r = wnd->GetRectInParent();
    QPoint off;
    if (auto* list = dynamic_cast<pf::ListCtrl*>(wnd->GetParent())) {
        // On the rows' viewport, below the table's own header: the model's rows start under
        // its header and scroll by its top item and offset, the table's by its own.
        off = QPoint(list->GetScrollPosX(), list->GetTopIndex() * pf::ListCtrl::kRowHeight - list->GetHeaderRect().bottom);
        const QWidget* port = widget ? widget->parentWidget() : nullptr;
        if (auto* table = qobject_cast<const QTableView*>(port ? port->parentWidget() : nullptr); table && table->viewport() == port)
            off -= QPoint(table->horizontalHeader()->offset(), table->verticalHeader()->offset());
    } else if (pf::Wnd* p = wnd->GetParent(); p && !p->IsZoomed()) {
        // A maximised child frame's border lies outside its parent: its widget is the client.
        const pf::RECT in = p->GetNonClientInsets();
        off = QPoint(in.left, in.top);
    }
    return QRect(r.left + off.x(), r.top + off.y(), r.right - r.left, r.bottom - r.top);
}

namespace {

// A pop-up without a caption (a tip, a drop-down, a splash) is a tool window without decoration
// that never takes the focus; a tool window with a caption is a tool window; a dialog is a
// dialog; anything else an ordinary window. Every top-level window of the model takes its
// flags from here, so a window manager treats each kind alike.
bool IsBarePopup(const pf::Wnd* wnd) {
    return (wnd->GetStyle() & pf::WS_POPUP) != 0 && (wnd->GetStyle() & pf::WS_CAPTION) != pf::WS_CAPTION &&
           dynamic_cast<const pf::Dialog*>(wnd) == nullptr;
}

void SetTopLevelFlags(const pf::Wnd* wnd, QWidget* w) {
    Qt::WindowFlags flags = Qt::Window;
    if (IsBarePopup(wnd)) {
        flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    } else if (const auto* dlg = dynamic_cast<const pf::Dialog*>(wnd)) {
        flags = Qt::Dialog;
        if ((wnd->GetStyle() & pf::WS_CAPTION) != pf::WS_CAPTION) flags |= Qt::FramelessWindowHint;
        // Modal from its first showing: modality set on a shown window needs it hidden and
        // shown again, which a window manager may answer by leaving it unmapped.
        if (dlg->IsModal()) w->setWindowModality(Qt::ApplicationModal);
    } else if ((wnd->GetExStyle() & pf::WS_EX_TOOLWINDOW) != 0) {
        flags = Qt::Tool;
    }
    if ((wnd->GetExStyle() & pf::WS_EX_TOPMOST) != 0) flags |= Qt::WindowStaysOnTopHint;
    w->setWindowFlags(flags);
}

}  // namespace

QWidget* Presenter::Make(pf::Wnd* wnd) {
    if (wnd->IsTopLevel()) {
        QWidget* w;
        if (auto* f = dynamic_cast<pf::FrameWnd*>(wnd)) {
            w = new FrameWindow(f, *this);
        } else if (QWidget* made = MakePopupControl(wnd)) {
            w = made;
            SetTopLevelFlags(wnd, w);
        } else {
            w = new PaintedWidget(wnd, nullptr, *this);
            SetTopLevelFlags(wnd, w);
            w->setWindowTitle(QString::fromStdString(wnd->GetWindowText()));
        }
        SetOwnerWidget(wnd, w);
        return w;
    }
    pf::Wnd* parent = wnd->GetParent();
    if (!parent) return nullptr;
    if (makerMade_.count(parent)) {
        // A window a list control opens over its rows (an in-place entry) is shown there, on
        // the rows' viewport; other parts of a control are the control's widget's own.
        auto* table = qobject_cast<QAbstractScrollArea*>(FindWidget(parent));
        if (table && dynamic_cast<pf::ListCtrl*>(parent)) {
            QWidget* rows = ContainerFor(parent);
            if (QWidget* w = MakeRegisteredWidget(wnd, rows, *this)) {
                makerMade_.insert(wnd);
                return w;
            }
            return MakePaintedWidget(wnd, rows, *this);
        }
    }
    if (makerMade_.count(parent) || ignored_.count(parent)) {
        ignored_.insert(wnd);
        return nullptr;
    }
    QWidget* pw = WidgetFor(parent);
    if (!pw) {
        ignored_.insert(wnd);
        return nullptr;
    }
    if (dynamic_cast<pf::MDIClientWnd*>(wnd)) return new MdiAreaView(wnd, ContainerFor(parent), *this);
    if (auto* area = dynamic_cast<MdiAreaView*>(pw); area && dynamic_cast<pf::FrameWnd*>(wnd))
        return new MdiSubWindow(wnd, area, *this);
    QWidget* container = ContainerFor(parent);
    // Bars are not parts of a control: a control placed on a tool bar gets its own widget.
    if (QWidget* w = MakeBarWidget(wnd, container, *this)) return w;
    if (QWidget* w = MakeRegisteredWidget(wnd, container, *this)) {
        makerMade_.insert(wnd);
        return w;
    }
    return MakePaintedWidget(wnd, container, *this);
}

// A control that is a window of its own (a combo's drop-down tree) is the control's widget as
// a borderless window: the user works it as that control. Its parts are the control's.
QWidget* Presenter::MakePopupControl(pf::Wnd* wnd) {
    if (!dynamic_cast<pf::Control*>(wnd) || !(wnd->GetStyle() & pf::WS_POPUP) || (wnd->GetStyle() & pf::WS_CAPTION) == pf::WS_CAPTION)
        return nullptr;
    QWidget* w = MakeRegisteredWidget(wnd, nullptr, *this);
    if (!w) return nullptr;
    makerMade_.insert(wnd);
    return w;
}

// An owned top-level window is a Qt child window of its owner's: Qt keeps it above the owner
// (a transient parent) and it goes with it. Its own flags keep it a window. A modal dialog may
// outlive its owner: it is only the owner's transient, so that the owner's end never takes it
// off the screen and back (a window manager may leave a window so re-shown unmapped).
void Presenter::SetOwnerWidget(pf::Wnd* wnd, QWidget* w) {
    pf::Wnd* owner = wnd->GetOwner();
    QWidget* ow = owner && owner != wnd ? WidgetFor(owner) : nullptr;
    QWidget* want = ow ? ow->window() : nullptr;
    if (auto* dlg = dynamic_cast<pf::Dialog*>(wnd); dlg != nullptr && dlg->IsModal()) {
        SetTransientOwner(w, want);
        return;
    }
    if (want == w || w->parentWidget() == want) return;
    const Qt::WindowFlags flags = w->windowFlags() | Qt::Window;
    const bool shown = w->isVisible();
    w->setParent(want, flags);
    if (shown) w->show();
}

void Presenter::Apply(pf::Wnd* wnd, QWidget* w, unsigned changes) {
    const ApplyingModelScope applying;
    const bool visible = (wnd->GetStyle() & pf::WS_VISIBLE) != 0;
    if (wnd->IsTopLevel()) {
        if (changes & (pf::WCH_RECT | pf::WCH_VISIBLE | pf::WCH_STYLE)) {
            auto* fw = dynamic_cast<FrameWindow*>(w);
            if (fw) fw->applying_ = true;
            const bool top = (wnd->GetExStyle() & pf::WS_EX_TOPMOST) != 0;
            if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != top) w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
            const pf::RECT r = wnd->GetRectInParent();
            const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (!wnd->IsIconic() && !wnd->IsZoomed() && rect.isValid()) {
                if (fw) fw->PlaceClient(rect);
                else w->setGeometry(rect);
            }
            if (!visible) w->hide();
            else if (wnd->IsIconic()) w->showMinimized();
            else if (wnd->IsZoomed()) w->showMaximized();
            else if (w->isMinimized() || w->isMaximized()) w->showNormal();
            else if (!w->isVisible()) {
                w->show();
                // A window the model opened as its active window comes to the front.
                if (wnd == pf::Wnd::GetActiveWindow()) BringToFront(w);
            }
            if (fw) fw->applying_ = false;
        }
        if (changes & pf::WCH_TEXT) w->setWindowTitle(QString::fromStdString(wnd->GetWindowText()));
    } else if (auto* sub = dynamic_cast<MdiSubWindow*>(w)) {
        if (changes & (pf::WCH_RECT | pf::WCH_VISIBLE)) {
            sub->ApplyModelRect();
            sub->setVisible(visible);
        }
    } else {
        if (changes & pf::WCH_PARENT) {
            // Moved under another window (a control handed to a tool bar): into its container.
            QWidget* c = wnd->GetParent() ? ContainerFor(wnd->GetParent()) : nullptr;
            if (c && c != w && w->parentWidget() != c && !PlacedByLayout(w)) {
                w->setParent(c);
                changes |= pf::WCH_RECT | pf::WCH_VISIBLE;
            }
        }
        if ((changes & pf::WCH_RECT) && !PlacedByLayout(w)) w->setGeometry(ChildGeometry(wnd, w));
        if (changes & pf::WCH_VISIBLE) w->setVisible(visible);
    }
    // A disabled top-level only refuses input (InputRouter): in Qt its owned windows, a modal
    // box among them, would go disabled with it.
    if (changes & pf::WCH_ENABLED) w->setEnabled(wnd->IsTopLevel() || wnd->IsWindowEnabled());
    if (auto* view = dynamic_cast<WndView*>(w)) view->WindowChanged(changes);
    // The model moved its focus (a dialog's Tab, a window that focuses a field): the caret follows.
    if ((changes & pf::WCH_FOCUS) && pf::Wnd::GetFocus() == wnd) {
        focusMoved_ = true;
        FollowFocus(wnd, w);
    }
}

void Presenter::FollowFocus(pf::Wnd* wnd, QWidget* w) {
    if (w->hasFocus() || !w->isVisible()) return;
    // The caret follows the model's focus only inside the window the model keeps in front. In
    // Qt a focus in another MDI child activates that child and puts it over the one the model
    // activated: a window that opens another and then focuses a field of its own would hide
    // the window the user just opened.
    if (InBackgroundChild(w)) return;
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    target->setFocus(Qt::OtherFocusReason);
    // The model's active window is its topmost one; with no window manager nobody else raises it.
    if (QWidget* top = w->window(); top && !top->isActiveWindow() && wnd->GetTopLevelWindow() == pf::Wnd::GetActiveWindow())
        BringToFront(top);
}

void Presenter::BringToFront(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    window->raise();
    if (!window->testAttribute(Qt::WA_ShowWithoutActivating) && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        window->activateWindow();
}

bool Presenter::InBackgroundChild(QWidget* w) {
    for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        auto* sub = qobject_cast<MdiSubWindow*>(p);
        if (sub == nullptr) continue;
        auto* area = qobject_cast<MdiAreaView*>(sub->mdiArea());
        MdiSubWindow* front = area != nullptr ? area->ModelActiveSubWindow() : nullptr;
        return front != nullptr && front != sub;
    }
    return false;
}

void Presenter::SetTransientOwner(QWidget* window, QWidget* owner) {
    window->winId();
    if (owner == nullptr || owner == window || window->windowHandle() == nullptr) return;
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}

bool Presenter::ApplyingModel() { return ApplyingModelScope::Active(); }

void Presenter::ScheduleFlush() {
    if (flushTimer_.isActive() || flushing_ || midRound_ || roundWaiting_) return;
    Pace();
    const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : paceMs_;
    flushTimer_.start(static_cast<int>(std::max<qint64>(0, paceMs_ - since)));
}

void Presenter::Pace() {
    if (!paceClock_.isValid()) {
        paceClock_.start();
        paceCpuNs_ = ThreadCpuNs();
        return;
    }
    const qint64 wallNs = paceClock_.nsecsElapsed();
    if (wallNs < kPaceWindowNs) return;
    const int64_t cpuNs = ThreadCpuNs();
    const double share = static_cast<double>(cpuNs - paceCpuNs_) / static_cast<double>(wallNs);
    paceClock_.restart();
    paceCpuNs_ = cpuNs;
    paceMs_ = NextPace(paceMs_, frameMs_, share);
}

int Presenter::NextPace(int paceMs, int frameMs, double busyShare) {
    if (busyShare > kBusyShare) return std::min(paceMs + frameMs, kMaxPaceFrames * frameMs);
    if (busyShare < kEasyShare) return std::max(paceMs - frameMs, frameMs);
    return std::clamp(paceMs, frameMs, kMaxPaceFrames * frameMs);
}

int64_t Presenter::ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void Presenter::Flush() { FlushSlice(0); }

bool Presenter::event(QEvent* e) {
    if (e->type() != ContinueEvent()) return QObject::event(e);
    continuing_ = false;
    if (!midRound_ && !roundWaiting_) return true;
    if (workedThisTurn_ && slicePutOff_ < kMaxPutOff) {
        ++slicePutOff_;
        PostContinue();
        return true;
    }
    slicePutOff_ = 0;
    FlushSlice(kSliceNs);
    return true;
}

void Presenter::PostContinue() {
    if (continuing_) return;
    continuing_ = true;
    // Below the repaints' priority: the repaints a slice queued come first.
    QCoreApplication::postEvent(this, new QEvent(ContinueEvent()), Qt::LowEventPriority - 1);
}

QEvent::Type Presenter::ContinueEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void Presenter::FlushSlice(qint64 budgetNs) {
    if (flushing_) return;
    flushing_ = true;
    flushTimer_.stop();
    roundWaiting_ = false;
    betweenSlices_ = false;
    QElapsedTimer clock;
    clock.start();
    const int64_t start = UiTrace::On() ? UiTrace::Now() : 0;
    size_t done = 0;
    if (!midRound_ || budgetNs <= 0) {
        // A round takes what was gathered until now; what comes while its slices run waits for
        // the next frame, so a round ends and its repaint follows within a frame or two.
        if (!midRound_) sinceFlush_.restart();
        // The windows' own changes (places, visibility, focus) go on whole, with the model's
        // active child and focus after them; only the controls' contents are sliced.
        auto pending = std::move(pending_);
        pending_.clear();
        focusMoved_ = false;
        for (auto& [wnd, bits] : pending)
            if (QWidget* w = WidgetFor(wnd)) Apply(wnd, w, bits);
        done += pending.size();
        // However often a menu changed since the last round, its bar is built once.
        for (pf::Wnd* frame : std::exchange(menus_, {}))
            if (auto* fw = dynamic_cast<FrameWindow*>(FindWidget(frame))) fw->RebuildMenuBar();
        FollowModelFocus();
        roundInvalid_.insert(roundInvalid_.end(), invalid_.begin(), invalid_.end());
        invalid_.clear();
    }
    // A slice's work is its windows' changes and the repaint of those windows that follows.
    size_t sliceWindows = 0;
    const auto outOfTime = [&] {
        return budgetNs > 0 &&
               clock.nsecsElapsed() + static_cast<qint64>(sliceWindows) * paintNsPerWindow_ >= budgetNs;
    };
    // In the order gathered; a window destroyed meanwhile is nulled in place.
    while (nextInvalid_ < roundInvalid_.size() && !outOfTime()) {
        pf::Wnd* wnd = roundInvalid_[nextInvalid_++];
        ++done;
        if (auto* view = wnd ? dynamic_cast<WndView*>(FindWidget(wnd)) : nullptr) {
            view->WindowInvalidated();
            ++sliceWindows;
        }
    }
    windowsSinceRepaint_ += sliceWindows;
    if (nextInvalid_ < roundInvalid_.size()) {
        midRound_ = true;
        slicedRound_ = true;
        // This slice's windows go on screen now; the next slice follows that repaint and the
        // input that came meanwhile (posted below the repaint's priority, it runs after it).
        ReleaseHeldRepaints(true);
        PostContinue();
    } else {
        roundInvalid_.clear();
        nextInvalid_ = 0;
        midRound_ = false;
        FinishRound(budgetNs <= 0);
    }
    if (start != 0) UiTrace::Span(budgetNs > 0 ? "slice" : "flush", start, done);
    workedThisTurn_ = true;
    ++flushes_;
    flushing_ = false;
    if (!midRound_ && (!pending_.empty() || !invalid_.empty() || !menus_.empty())) ScheduleFlush();
}

bool Presenter::HoldRepaint(QWidget* window) {
    const auto hold = [&] {
        if (std::find(heldRepaints_.begin(), heldRepaints_.end(), window) == heldRepaints_.end())
            heldRepaints_.emplace_back(window);
        return true;
    };
    // Between a round's slices (and right after its last) the windows the slice changed go on
    // screen: that is the round's refresh, in parts.
    if (betweenSlices_) return !RepaintThisTurn(window);
    if (midRound_) return hold();
    // Repaints of one window come no closer than a refresh apart: under a busy feed the changes
    // of several rounds and of the widgets' own updates go on screen in one paint and one flush.
    const qint64 now = repaintClock_.elapsed();
    auto it = std::find_if(repainted_.begin(), repainted_.end(), [&](const Repainted& r) { return r.window == window; });
    if (it != repainted_.end() && now - it->atMs < paceMs_) {
        if (!repaintTimer_.isActive()) repaintTimer_.start(static_cast<int>(paceMs_ - (now - it->atMs)));
        return hold();
    }
    if (!RepaintThisTurn(window)) return true;
    if (it == repainted_.end()) {
        std::erase_if(repainted_, [](const Repainted& r) { return r.window.isNull(); });
        repainted_.push_back({window, now});
    } else {
        it->atMs = now;
    }
    return false;
}

bool Presenter::RepaintThisTurn(QWidget* window) {
    std::erase_if(putOffRepaints_, [](const auto& p) { return p.first.isNull(); });
    auto it = std::find_if(putOffRepaints_.begin(), putOffRepaints_.end(), [&](const auto& p) { return p.first == window; });
    if (workedThisTurn_ && (it == putOffRepaints_.end() || it->second < kMaxPutOff)) {
        if (it == putOffRepaints_.end()) putOffRepaints_.emplace_back(window, 1);
        else ++it->second;
        QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return false;
    }
    if (it != putOffRepaints_.end()) putOffRepaints_.erase(it);
    workedThisTurn_ = true;
    return true;
}

void Presenter::ReleaseHeldRepaints(bool slice) {
    // The repaints queued now come before the round's next slice (posted below them).
    if (slice) betweenSlices_ = true;
    for (auto& w : std::exchange(heldRepaints_, {}))
        if (w) QCoreApplication::postEvent(w.data(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void Presenter::RepaintDone(QWidget* window, int64_t ns) {
    // The cost of a window, smoothed over the last repaints that had windows of a round in them.
    if (windowsSinceRepaint_ > 0) {
        const int64_t each = ns / static_cast<int64_t>(windowsSinceRepaint_);
        paintNsPerWindow_ = std::clamp<int64_t>((paintNsPerWindow_ * 7 + each) / 8, 20'000, kSliceNs / 2);
        windowsSinceRepaint_ = 0;
    }
    betweenSlices_ = false;
    if (afterRepaint_) afterRepaint_(window);
}

void Presenter::FollowModelFocus() {
    // The windows are applied in no set order: a sub-window restored after the new one took
    // the focus is activated again by Qt, and a view focused before its frame was shown could
    // not take it. With everything in place, the model's active child and focus are Qt's too.
    const ApplyingModelScope applying;
    std::vector<QPointer<MdiAreaView>> areas;
    for (auto& [wnd, w] : widgets_)
        if (auto* area = qobject_cast<MdiAreaView*>(w.data())) areas.emplace_back(area);
    for (auto& area : areas)
        if (area) focusMoved_ |= area->FollowModelActivation();
    if (focusMoved_)
        if (pf::Wnd* focus = pf::Wnd::GetFocus())
            if (QWidget* w = FindWidget(focus)) FollowFocus(focus, w);
    focusMoved_ = false;
}

void Presenter::FinishRound(bool whole) {
    // A round that went on in slices has had its refresh: its last slice's windows follow at once.
    ReleaseHeldRepaints(std::exchange(slicedRound_, false));
    for (auto& [wnd, w] : widgets_)
        if (auto* fw = qobject_cast<FrameWindow*>(w.data())) fw->RebuildMenuBarIfReplaced();
    if (!pumpedSinceIdle_) return;
    const qint64 since = sinceIdle_.isValid() ? sinceIdle_.elapsed() : kIdleMs;
    if (whole || since >= kIdleMs) RunIdle();
    else if (!idleTimer_.isActive()) idleTimer_.start(static_cast<int>(kIdleMs - since));
}

void Presenter::RunIdle() {
    idleTimer_.stop();
    // A round under way ends with it.
    if (!pumpedSinceIdle_ || midRound_) return;
    pumpedSinceIdle_ = false;
    sinceIdle_.restart();
    // Tool bars and status bars refresh their items when the queue runs empty.
    if (pf::WinApp* app = pf::GetApp()) app->OnIdle(0);
}

void Presenter::PostKey(unsigned vk, bool down, bool extended) {
    if (UiTrace::On()) UiTrace::Span(down ? "keydown" : "keyup", UiTrace::Now(), vk);
    pf::PostMessage(keyTarget_, kKeyMessage, (down ? kKeyDown : 0) | (extended ? kKeyExtended : 0),
                    static_cast<intptr_t>(vk));
}

void Presenter::PostKeyRelease(unsigned vk) {
    pf::PostMessage(keyTarget_, kKeyMessage, kKeyStateOnly, static_cast<intptr_t>(vk));
}

void Presenter::PostText(const std::string& utf8) {
    pendingText_.push_back(utf8);
    pf::PostMessage(keyTarget_, kTextMessage, 0, 0);
}


void Presenter::Post(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (wnd) pf::PostMessage(wnd->GetSafeHwnd(), message, wParam, lParam);
}

intptr_t Presenter::Send(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return wnd ? pf::SendMessage(wnd->GetSafeHwnd(), message, wParam, lParam) : 0;
}

void Presenter::OnWindowCreated(pf::Wnd* wnd) {
    if (prevObserver_) prevObserver_->OnWindowCreated(wnd);
    if (WidgetFor(wnd)) {
        pending_[wnd] |= kAllChanges;
        ScheduleFlush();
    }
}

void Presenter::OnWindowDestroyed(pf::Wnd* wnd) {
    if (prevObserver_) prevObserver_->OnWindowDestroyed(wnd);
    pending_.erase(wnd);
    invalid_.erase(wnd);
    menus_.erase(wnd);
    menusSincePump_.erase(wnd);
    std::replace(roundInvalid_.begin(), roundInvalid_.end(), wnd, static_cast<pf::Wnd*>(nullptr));
    makerMade_.erase(wnd);
    ignored_.erase(wnd);
    auto it = widgets_.find(wnd);
    if (it == widgets_.end()) return;
    QPointer<QWidget> w = it->second;
    widgets_.erase(it);
    if (!w) return;
    if (auto* view = dynamic_cast<WndView*>(w.data())) view->WindowDestroyed();
    // Windows it owns are destroyed before it by the model; any left keep their widgets.
    for (QObject* o : w->children()) {
        auto* cw = qobject_cast<QWidget*>(o);
        auto* view = dynamic_cast<WndView*>(cw);
        if (cw && cw->isWindow() && view && view->Window()) {
            // A modal dialog that outlives its owner stays on screen (a new parent hides it).
            const bool shown = cw->isVisible();
            cw->setParent(nullptr, cw->windowFlags());
            if (shown) cw->show();
        }
    }
    w->hide();
    w->deleteLater();
}

void Presenter::OnWindowChanged(pf::Wnd* wnd, unsigned changes) {
    if (prevObserver_) prevObserver_->OnWindowChanged(wnd, changes);
    pending_[wnd] |= changes;
    ScheduleFlush();
}

void Presenter::OnWindowInvalidated(pf::Wnd* wnd) {
    if (prevObserver_) prevObserver_->OnWindowInvalidated(wnd);
    invalid_.insert(wnd);
    ScheduleFlush();
}

void Presenter::OnMenuChanged(pf::FrameWnd* frame) {
    menus_.insert(frame);
    menusSincePump_.insert(frame);
    // An MDI child's menu shows in the main frame's bar.
    if (pf::Wnd* top = frame->GetTopLevelParent(); top && top != frame) {
        menus_.insert(top);
        menusSincePump_.insert(top);
    }
    ScheduleFlush();
}

void Presenter::RebuildRetitledMenuBars() {
    // New titles go on the bar before Qt reads the next input: a click on a title or an Alt
    // mnemonic must reach the menu the model has now. Items alone wait for the round.
    // Only the menus changed since the last pump: titles looked at once per change, not again
    // after every pump while the round is waited for.
    for (pf::Wnd* frame : std::exchange(menusSincePump_, {}))
        if (auto* fw = dynamic_cast<FrameWindow*>(FindWidget(frame)); fw && menus_.count(frame) && fw->TitlesChanged()) {
            fw->RebuildMenuBar();
            menus_.erase(frame);
        }
}

void Presenter::OnControlBarsChanged(pf::FrameWnd* frame) {
    pending_[frame] |= pf::WCH_RECT;
    // Shown, hidden, docked or floated: each bar finds its place again.
    for (pf::ControlBar* bar : frame->GetControlBars())
        if (bar->IsWindow()) pending_[bar] |= pf::WCH_RECT | pf::WCH_VISIBLE;
    ScheduleFlush();
}

}  // namespace kvqt
