#include "gui/qt/EventLoop.h"
#include "gui/qt/UiTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <chrono>

#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"

namespace kvqt {

EventLoopBridge::EventLoopBridge(pf::MessageLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Pump(); });
    // A posted event, not a socket notifier: Qt delivers posted events inside every nested
    // loop (a message box opened by a handler of this very pump), where a notifier that is
    // being dispatched stays blocked until its handler returns.
    loop_.SetWakeHook([this] { PostWake(); });
    // Anything queued before the bridge existed.
    QTimer::singleShot(0, this, [this] { Pump(); });
}

EventLoopBridge::~EventLoopBridge() { loop_.SetWakeHook({}); }

void EventLoopBridge::PostWake() {
    if (!wakePosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(WakeEvent()));
}

int EventLoopBridge::LoopLevel() { return QThread::currentThread()->loopLevel(); }

QEvent::Type EventLoopBridge::WakeEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool EventLoopBridge::event(QEvent* e) {
    if (e->type() != WakeEvent()) return QObject::event(e);
    wakePosted_.store(false);
    Pump();
    return true;
}

void EventLoopBridge::Pump() {
    // A handler may open a nested Qt loop (a modal dialog) inside a pump, which pumps again from
    // there: the model's queue is re-entrant, as its own nested loops are.
    pumping_ = true;
    ++pumps_;
    const int64_t start = UiTrace::On() ? UiTrace::Now() : 0;
    const End* end = ends_.empty() ? nullptr : &ends_.back();
    const bool untilEnd = end != nullptr && end->done != nullptr && LoopLevel() <= end->level;
    const size_t handled = untilEnd ? PumpUntil(*end->done) : loop_.PumpPending();
    if (start != 0) UiTrace::Span("pump", start, handled);
    pumping_ = false;
    if (loop_.QuitReceived() && !quitSeen_) {
        quitSeen_ = true;
        QCoreApplication::exit(loop_.ExitCode());
    }
    if (afterPump_) afterPump_();
    emit Pumped();
    ArmTimer();
}

size_t EventLoopBridge::PumpUntil(const std::function<bool()>& done) {
    // A slice at a time, so that a timer due again at once cannot hold the pump; the rest is
    // woken for.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    size_t handled = 0;
    pf::MSG msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            PostWake();
            break;
        }
        if (!loop_.PeekMessage(msg)) break;
        if (msg.message == pf::WM_QUIT) break;   // QuitReceived() says so
        loop_.TranslateAndDispatch(msg);
        ++handled;
    }
    // What is queued behind the message that ended the loop waits for the loop outside (woken
    // as the loop's scope ends).
    return handled;
}

void EventLoopBridge::ArmTimer() {
    const int64_t ms = loop_.MsUntilNextTimer();
    if (ms < 0) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::min<int64_t>(ms, 60'000)));
}

}  // namespace kvqt
