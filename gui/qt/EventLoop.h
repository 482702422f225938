#pragma once
// Pumps the model's MessageLoop inside Qt's event loop, on the Qt thread, without polling:
// the loop's wake hook posts one Qt event (at most one waiting at a time), and a single-shot
// QTimer is armed for the next model timer. Each wake-up handles everything queued
// (PumpPending); the model's WM_QUIT ends Qt's loops with its exit code.
#include <QEvent>
#include <QObject>
#include <atomic>
#include <QTimer>
#include <functional>
#include <memory>

namespace pf {
class MessageLoop;
}

namespace kvqt {

class EventLoopBridge : public QObject {
    Q_OBJECT
public:
    // `loop` belongs to the calling (Qt) thread and outlives the bridge.
    explicit EventLoopBridge(pf::MessageLoop& loop, QObject* parent = nullptr);
    ~EventLoopBridge() override;

    // Handles what is queued now (also called by the presenter after it fed input).
    void Pump();
    // Called after every pump (the presenter flushes its changes, modal hosts look whether
    // their dialog ended).
    void SetAfterPump(std::function<void()> fn) { afterPump_ = std::move(fn); }
    // How many pumps ran (tests: no busy waiting means this stays small while idle).
    uint64_t PumpCount() const { return pumps_; }
    // Quit seen from the model: Qt's loops are asked to exit with this code.
    bool QuitSeen() const { return quitSeen_; }

signals:
    void Pumped();

protected:
    bool event(QEvent* e) override;

private:
    static QEvent::Type WakeEvent();
    void ArmTimer();

    pf::MessageLoop& loop_;
    std::atomic<bool> wakePosted_{false};
    QTimer timer_;
    std::function<void()> afterPump_;
    uint64_t pumps_ = 0;
    bool quitSeen_ = false;
    bool pumping_ = false;
};

}  // namespace kvqt
