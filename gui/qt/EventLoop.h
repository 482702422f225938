#pragma once
// Pumps the model's MessageLoop inside Qt's event loop, on the Qt thread, without polling:
// the loop's wake hook posts one Qt event (at most one waiting at a time), and a single-shot
// QTimer is armed for the next model timer. Each wake-up handles everything queued
// (PumpPending), or inside a model dialog's nested loop what comes up to the dialog's end; the
// model's WM_QUIT ends Qt's loops with its exit code.
#include <QEvent>
#include <QObject>
#include <atomic>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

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

    // Handles what is queued now (also called by the presenter after it fed input). Inside a
    // nested loop (NestedEnd) it stops after the message that ends that loop, as the model's own
    // nested loop does: what is queued behind it is handled by the loop outside, once the
    // dialog is gone and its caller has its answer.
    void Pump();
    // The end of the innermost nested loop for the pumps run while it lasts (a scope); without
    // one, a loop of the toolkit's own (a message box) that handles everything queued while it
    // is open, even over a dialog that has ended. The loop with an end is the one the caller
    // runs next: a loop the toolkit opens above it on its own (the menu of a scroll bar) counts
    // as one of the toolkit's.
    class NestedEnd {
    public:
        NestedEnd(EventLoopBridge& bridge, const std::function<bool()>& done) : bridge_(bridge) {
            bridge_.ends_.push_back({&done, LoopLevel() + 1});
        }
        explicit NestedEnd(EventLoopBridge& bridge) : bridge_(bridge) { bridge_.ends_.push_back({nullptr, 0}); }
        // The loop outside handles what waited behind the end.
        ~NestedEnd() {
            bridge_.ends_.pop_back();
            bridge_.PostWake();
        }
        NestedEnd(const NestedEnd&) = delete;
        NestedEnd& operator=(const NestedEnd&) = delete;

    private:
        EventLoopBridge& bridge_;
    };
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
    struct End {
        const std::function<bool()>* done;   // null: the toolkit's loop, everything is handled
        int level;                           // the Qt loop level the loop runs at
    };
    static QEvent::Type WakeEvent();
    static int LoopLevel();
    void ArmTimer();
    void PostWake();
    size_t PumpUntil(const std::function<bool()>& done);

    pf::MessageLoop& loop_;
    std::atomic<bool> wakePosted_{false};
    QTimer timer_;
    std::function<void()> afterPump_;
    uint64_t pumps_ = 0;
    bool quitSeen_ = false;
    bool pumping_ = false;
    std::vector<End> ends_;
};

}  // namespace kvqt
