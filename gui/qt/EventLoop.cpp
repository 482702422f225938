#include "gui/qt/EventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"

namespace kvqt {

EventLoopBridge::EventLoopBridge(pf::MessageLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {
    fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnWake(); });
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Pump(); });
    const int fd = fd_;
    loop_.SetWakeHook([fd] {
        const uint64_t one = 1;
        // A full counter already means "wake up": nothing to do when the write fails.
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    });
    // Anything queued before the bridge existed.
    QTimer::singleShot(0, this, [this] { Pump(); });
}

EventLoopBridge::~EventLoopBridge() {
    loop_.SetWakeHook({});
    if (fd_ >= 0) ::close(fd_);
}

void EventLoopBridge::OnWake() {
    uint64_t v = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &v, sizeof v);
    Pump();
}

void EventLoopBridge::Pump() {
    // A handler may open a nested Qt loop (a modal dialog) inside a pump, which pumps again from
    // there: the model's queue is re-entrant, as its own nested loops are.
    pumping_ = true;
    ++pumps_;
    loop_.PumpPending();
    pumping_ = false;
    if (loop_.QuitReceived() && !quitSeen_) {
        quitSeen_ = true;
        QCoreApplication::exit(loop_.ExitCode());
    }
    if (afterPump_) afterPump_();
    emit Pumped();
    ArmTimer();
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
