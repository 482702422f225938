#pragma once
// The child side of the GUI end-to-end tests: the real program runs on the main thread (the Qt
// thread) and a driver thread plays the user. The driver reads the model and the widgets only
// through short calls run on the Qt thread, and gives input only as Qt window-system events
// (QTest's QWindow overloads), posted, so that a modal box the input opens never blocks it.
//
// Every step prints "STEP <name> ok" or "FAIL <name>: <why>" on stdout and leaves a screenshot
// of the whole screen; the process exits 0 only when every step passed. "SYNC <name>" asks the
// parent (the test, which owns the simulator) to check or do something; it answers one line on
// standard input: "go" or "fail <why>".
#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <Qt>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QWidget;
class CClientApp;

namespace kvqt {
class Presenter;
}

namespace pf {
class Wnd;
}

namespace gui_e2e {

// Thrown by a failing step: the script stops there.
struct StepFailed {
    std::string why;
};

class Driver {
public:
    using Finder = std::function<QWidget*()>;

    Driver(std::string shotDir, bool shotEveryStep);
    ~Driver();

    // Called by the start-up hooks on the Qt thread.
    void Attach(CClientApp& app, kvqt::Presenter& presenter);
    void Start(std::function<void(Driver&)> script);
    void LoopEnded(int code);
    // On the main thread once the program's start-up function has returned.
    void ProgramReturned(int code);
    // Joins the driver; true when every step passed.
    bool Finish();

    // ---- reading, on the Qt thread ----
    // Runs `fn` on the Qt thread and waits (bounded); false when the program's loop is gone or
    // the call timed out.
    bool OnUi(const std::function<void()>& fn, int timeoutMs = 10000);
    // Waits until `cond` (run on the Qt thread) holds; the step fails with `what` otherwise.
    void Until(const std::string& what, const std::function<bool()>& cond, int timeoutMs = 20000);
    bool Poll(const std::function<bool()>& cond, int timeoutMs);

    // ---- input as the window system delivers it ----
    // Keys to the window that holds the widget `target` finds (the focus widget of that window
    // gets them).
    void Type(const Finder& target, const std::string& text);
    void Key(const Finder& target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Every click waits (bounded) until the control shows visible and enabled on screen, and on
    // a menu, a menu bar, a tab bar or a list the item under the point enabled too, then clicks:
    // the model enables (or shows, or creates) a control first and the screen follows at the
    // presenter's next round. The step fails naming the control and what it showed.
    //
    // A left click (or of `button`) at the centre of the widget (or at `at`, in the widget's
    // coordinates).
    void Click(const Finder& target, std::optional<QPoint> at = std::nullopt, Qt::MouseButton button = Qt::LeftButton);
    // The same, at the place `at` reads in the very call that clicks (a place read earlier may
    // have moved meanwhile).
    void Click(const Finder& target, const std::function<QPoint()>& at, Qt::MouseButton button = Qt::LeftButton);
    // A left double click, as the window system delivers one: press, release, then the
    // double-click press and its release.
    void DoubleClick(const Finder& target, std::optional<QPoint> at = std::nullopt);
    // A left click on a control that shows disabled (or its item under the point), to show that
    // nothing happens: it waits until the control shows visible and disabled.
    void ClickDisabled(const Finder& target, std::optional<QPoint> at = std::nullopt);
    // A person's click on an item of an open pop-up: the pointer moves onto it until the item,
    // enabled, lights up, and only then the button goes down and up there.
    void ClickMenuItem(const QPointer<QMenu>& menu, const QPointer<QAction>& item, const QString& name);
    // How long a click waits for its control.
    static constexpr int kClickWaitMs = 20000;

    // ---- steps ----
    // Records a passed step and saves the screenshot.
    void Ok(const std::string& step);
    // Fails the step: screenshot, the UI state, and the script stops.
    [[noreturn]] void Fail(const std::string& step, const std::string& why);
    void Check(const std::string& step, bool ok, const std::string& why);
    // Asks the parent; fails the step unless it answers "go".
    void Sync(const std::string& name, int timeoutMs = 60000);
    // Waits for the program to end and checks its exit code (any code when none is given).
    void ExpectExit(std::optional<int> code, int timeoutMs = 30000);
    // Ends the program without the user's path (after the checks of a scenario that is not
    // about quitting).
    void QuitProgram();

    bool UiAlive();
    // What the scenario's model shows, added to a failure's message (run on the Qt thread).
    std::function<std::string()> describeModel;

    // The step being run (for Until's failure message).
    void SetStep(std::string step) { step_ = std::move(step); }
    kvqt::Presenter& Presenter() { return *presenter_; }
    CClientApp& App() { return *app_; }
    // A description of the windows on screen, for failure messages (Qt thread only).
    static std::string DescribeUi();

private:
    enum class Want { Enabled, Disabled };
    void Press(const Finder& target, const std::function<QPoint()>& at, Qt::MouseButton button, bool twice, Want want);
    void Shot(const std::string& name);
    void Run();

    std::string shotDir_;
    bool shotEveryStep_;
    int shotNo_ = 0;
    std::string step_;
    std::string silentUi_;   // the UI thread's stack when a poll found it silent
    CClientApp* app_ = nullptr;
    kvqt::Presenter* presenter_ = nullptr;
    std::function<void(Driver&)> script_;
    std::thread thread_;
    std::atomic<bool> failed_{false};

    std::mutex m_;
    std::condition_variable cv_;
    bool uiAlive_ = true;
    std::optional<int> exitCode_;
    std::optional<int> loopCode_;
};

// The scenario scripts by name (ChildScenarios.cpp); null for an unknown name.
std::function<void(Driver&)> FindScenario(const std::string& name);

// The child's entry: runs the program with the driver; returns the process exit code.
int RunChild(const std::string& scenario, int argc, char** argv);

}  // namespace gui_e2e
