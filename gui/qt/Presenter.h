#pragma once
// The presenter: shows every window of the model as Qt widgets and feeds the user's input back.
//
// It watches the windows of the Qt thread (WndObserver, FrameObserver), asks the widget makers
// (WidgetFactory.h) for a widget per window and falls back to the painted widget. Changes are
// gathered and applied once per display frame, in slices with input between them; the model's
// queue is pumped inside Qt's loop by an EventLoopBridge; modal windows run through a
// ModalHostQt. All on the Qt thread, which must be the thread whose MessageLoop
// owns the windows.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/doc/Frame.h"

class QWidget;
class QMdiArea;

namespace kvqt {

class ClipboardBridge;
class InputRouter;
class EventLoopBridge;
class ModalHostQt;

// Loads the toolkit's Japanese texts once (false when they are not installed).
bool InstallToolkitTranslations();

class Presenter : public QObject, public pf::WndObserver, public pf::FrameObserver, public InputSink {
    Q_OBJECT
public:
    // Needs a QApplication and the thread's MessageLoop. Installs itself as the thread's window
    // and frame observer and as the modal host, and shows the windows that exist already.
    explicit Presenter(pf::MessageLoop& loop, QObject* parent = nullptr);
    ~Presenter() override;

    // Runs Qt's loop until the model quits; returns the model's exit code.
    int Exec();

    // The widget showing `wnd` (made now when there is none yet); null for a null window.
    QWidget* WidgetFor(pf::Wnd* wnd);
    // The widget only if it exists.
    QWidget* FindWidget(pf::Wnd* wnd) const;
    // The widget children of `wnd` go into (a frame's central area, the MDI area...).
    QWidget* ContainerFor(pf::Wnd* wnd);

    // Applies the gathered changes now, all of them (tests; otherwise they go on screen once
    // per display frame, in slices).
    void Flush();
    EventLoopBridge& Bridge() { return *bridge_; }
    uint64_t FlushCount() const { return flushes_; }

protected:
    bool event(QEvent* e) override;

public:
    // True while the model's changes are put on the widgets: what Qt does in return then
    // (a sub-window it activates as it restores it) is no input of the user's.
    static bool ApplyingModel();
    // The one way a window the user opened or the model activated comes to the front: raised
    // and, unless it is a window that never takes the focus, made the active window (with or
    // without a window manager; until it is mapped the request waits).
    static void BringToFront(QWidget* window);
    // Keeps `window` above `owner` as its transient, without making it a Qt child of it.
    static void SetTransientOwner(QWidget* window, QWidget* owner);

    // A key from the user, delivered when the model's queue reaches it: the window that takes
    // it is the model's focus then, as a keyboard's is, so a Tab typed ahead of more text moves
    // the caret before that text arrives.
    void PostKey(unsigned vk, bool down, bool extended);
    // A key released where no model window takes it (under a modal box, in a Qt-only widget):
    // the model's keyboard state lets it go, in order with the keys before it, and no window
    // gets a key-up.
    void PostKeyRelease(unsigned vk);
    // Characters without a key of their own (an input method's), to the focus at that time.
    void PostText(const std::string& utf8);

    // True when the window's repaint waits: for the end of a round of changes going on screen
    // in slices, or for the next refresh of the display when it repainted within this one.
    bool HoldRepaint(QWidget* window);
    // A top-level window's repaint (its paint and the flush of its pixels) took `ns`: the
    // rounds' slices count what painting their windows costs, and a measuring probe hears of it.
    void RepaintDone(QWidget* window, int64_t ns);
    void SetAfterRepaint(std::function<void(QWidget*)> hook) { afterRepaint_ = std::move(hook); }
    // The interval between rounds after a second in which the thread was `busyShare` busy.
    static int NextPace(int paceMs, int frameMs, double busyShare);

    // InputSink
    pf::InputInjector& Input() override { return input_; }
    void Post(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t Send(pf::Wnd* wnd, unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // WndObserver
    void OnWindowCreated(pf::Wnd* wnd) override;
    void OnWindowDestroyed(pf::Wnd* wnd) override;
    void OnWindowChanged(pf::Wnd* wnd, unsigned changes) override;
    void OnWindowInvalidated(pf::Wnd* wnd) override;
    // FrameObserver
    void OnMenuChanged(pf::FrameWnd* frame) override;
    void OnControlBarsChanged(pf::FrameWnd* frame) override;

    // A model rectangle of a child in its parent's client area, as the widget's geometry in
    // its Qt parent (the parent's non-client border added). A list control's child sits on
    // the table's rows viewport: `widget` (the child's own, when made) gives the table's scroll.
    static QRect ChildGeometry(pf::Wnd* wnd, const QWidget* widget = nullptr);

private:
    QWidget* Make(pf::Wnd* wnd);
    void Adopt(pf::Wnd* wnd);
    void Apply(pf::Wnd* wnd, QWidget* w, unsigned changes);
    void FollowFocus(pf::Wnd* wnd, QWidget* w);
    // True when `w` lies in an MDI child other than the one the model keeps active and in front.
    static bool InBackgroundChild(QWidget* w);
    QWidget* MakePopupControl(pf::Wnd* wnd);
    void SetOwnerWidget(pf::Wnd* wnd, QWidget* w);
    void ScheduleFlush();
    // After a pump: the bars of menus_ whose titles changed are built at once.
    void RebuildRetitledMenuBars();
    // Applies the gathered changes, for at most about `budgetNs` when it is positive (the rest
    // follows after the events queued meanwhile); a round ends with the focus, menus and idle pass.
    void FlushSlice(qint64 budgetNs);
    void FollowModelFocus();
    // `whole`: the round was asked for at once (Flush), not on the display's clock.
    void FinishRound(bool whole);
    void RunIdle();
    static QEvent::Type ContinueEvent();

    pf::MessageLoop& loop_;
    std::unique_ptr<EventLoopBridge> bridge_;
    std::unique_ptr<ModalHostQt> modal_;
    std::unique_ptr<ClipboardBridge> clipboard_;
    InputRouter* router_ = nullptr;   // owned by this object
    pf::InputInjector input_{pf::InputInjector::Posted};
    pf::InputInjector keys_{pf::InputInjector::Direct};   // runs inside the model's loop
    pf::HWND keyTarget_;
    std::vector<std::string> pendingText_;
    std::unordered_map<pf::Wnd*, QPointer<QWidget>> widgets_;
    std::unordered_map<pf::Wnd*, unsigned> pending_;
    std::unordered_set<pf::Wnd*> invalid_;
    // Frames whose menu bar is built again in the next round: a window menu names every
    // window by its title, and titles that carry a price change at feed rate.
    std::unordered_set<pf::Wnd*> menus_;
    std::unordered_set<pf::Wnd*> menusSincePump_;   // their titles not yet looked at
    std::vector<pf::Wnd*> roundInvalid_;   // the controls of the round going on screen now
    size_t nextInvalid_ = 0;
    std::unordered_set<pf::Wnd*> makerMade_;   // their children are parts of the control
    std::unordered_set<pf::Wnd*> ignored_;     // such parts: no widget of their own
    bool pumpedSinceIdle_ = false;
    // Under a steady feed every frame has a round: the idle pass (every bar's update handlers)
    // runs at most this often then, and once more after the last round.
    static constexpr int kIdleMs = 100;
    QElapsedTimer sinceIdle_;
    QTimer idleTimer_;
    QTimer flushTimer_;   // armed only while changes wait: an idle program has no timer
    QElapsedTimer sinceFlush_;
    int frameMs_ = 16;
    // Under a feed that keeps this thread more than kBusyShare busy, changes go on screen one
    // refresh less often per second measured, down to every kMaxPaceFrames-th refresh, and back
    // one at a time below kEasyShare: the screen stays current to a few refreshes while keys
    // and the other windows keep the thread's time.
    int paceMs_ = 16;
    QElapsedTimer paceClock_;
    int64_t paceCpuNs_ = 0;
    static constexpr qint64 kPaceWindowNs = 1'000'000'000;
    static constexpr double kBusyShare = 0.55;
    static constexpr double kEasyShare = 0.35;
    static constexpr int kMaxPaceFrames = 4;
    void Pace();
    static int64_t ThreadCpuNs();
    // A frame's changes go on screen in slices of about this much work, each slice's windows
    // painted before the next slice begins, with the event loop's input between them: a key
    // never waits behind a whole frame of changes nor behind the repaint of all of them.
    static constexpr qint64 kSliceNs = 4'000'000;
    bool midRound_ = false;    // a round's slices are under way
    bool continuing_ = false;  // its next slice is posted
    // Input from the window system is read once per turn of the event loop, after the posted
    // events: a repaint or a slice that would follow another in the same turn goes to the next
    // turn, so a key that came meanwhile reaches the model before it begins. Put off at most
    // kMaxPutOff times: under a steady feed most turns have work before it.
    static constexpr int kMaxPutOff = 2;
    bool workedThisTurn_ = false;
    bool roundWaiting_ = false;   // a round's first slice is posted to the next turn
    int slicePutOff_ = 0;
    std::vector<std::pair<QPointer<QWidget>, int>> putOffRepaints_;
    // True when `window`'s repaint may begin in this turn; otherwise it is posted to the next.
    bool RepaintThisTurn(QWidget* window);
    void PostContinue();
    std::vector<QPointer<QWidget>> heldRepaints_;
    // What painting one changed window costs, from the last repaints; a slice counts it.
    int64_t paintNsPerWindow_ = 200'000;
    size_t windowsSinceRepaint_ = 0;
    // A slice has ended: the repaints queued until the next one (or until the frame window's
    // repaint) go on screen at once, not paced.
    bool betweenSlices_ = false;
    bool slicedRound_ = false;
    std::function<void(QWidget*)> afterRepaint_;
    // A window repaints at most once a refresh: each one's last repaint, on `repaintClock_`.
    struct Repainted {
        QPointer<QWidget> window;
        qint64 atMs = 0;
    };
    std::vector<Repainted> repainted_;
    QElapsedTimer repaintClock_;
    QTimer repaintTimer_;   // armed only while a repaint waits for the next refresh
    // `slice`: between or at the end of a round's slices, where they go on at once.
    void ReleaseHeldRepaints(bool slice = false);
    uint64_t flushes_ = 0;
    bool flushing_ = false;
    bool focusMoved_ = false;   // the model moved its focus in the changes being applied
    pf::WndObserver* prevObserver_ = nullptr;
};

}  // namespace kvqt
