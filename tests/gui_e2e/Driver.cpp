#include "tests/gui_e2e/Driver.h"
#include "tests/gui_e2e/Harness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QPointer>
#include <QWindow>
#include <QtTest/QTest>

#include <poll.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "app/ClientMain.h"
#include "gui/qt/Presenter.h"
#include "gui/qt/WidgetFactory.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/ClientApp.h"

namespace gui_e2e {

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Safe(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
    return s;
}

QWindow* WindowOf(QWidget* w) {
    if (w == nullptr) return nullptr;
    QWidget* top = w->window();
    return top != nullptr ? top->windowHandle() : nullptr;
}

// The control as a failure names it: its class, its text, the window it is in.
std::string Named(QWidget* w) {
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " " + w->objectName().toStdString();
    QString text = w->property("text").toString();
    if (text.isEmpty()) text = w->accessibleName();
    if (!text.isEmpty()) s += " \"" + text.toStdString() + "\"";
    if (!w->isWindow()) s += " in \"" + w->window()->windowTitle().toStdString() + "\"";
    else if (!w->windowTitle().isEmpty()) s += " \"" + w->windowTitle().toStdString() + "\"";
    return s;
}

// A model window as a failure names it: its class and its text.
std::string ModelName(pf::Wnd* w) {
    if (w == nullptr) return "none";
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    std::string s = status == 0 && plain != nullptr ? plain : typeid(*w).name();
    std::free(plain);
    if (const std::string text = w->GetWindowText(); !text.empty()) s += " \"" + text.substr(0, 40) + "\"";
    return s;
}

// Which model window a widget shows and which MDI child it is in: many widgets are of one class
// (every painted window's is kvqt::PaintedWidget).
std::string ShownIn(QWidget* w) {
    std::string s;
    if (auto* view = dynamic_cast<kvqt::WndView*>(w)) s += " showing " + ModelName(view->Window());
    for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return s + " in the MDI child \"" + sub->windowTitle().toStdString() + "\"";
    return s;
}

// The item under the point of a control whose items are enabled one by one.
struct ItemAt {
    bool found = false;
    bool enabled = false;
    std::string name;
};

std::optional<ItemAt> ItemUnder(QWidget* w, QPoint at) {
    auto action = [](QAction* a) {
        if (a == nullptr) return ItemAt{false, false, "no item at the point"};
        return ItemAt{true, a->isEnabled() && a->isVisible(), "item \"" + a->text().toStdString() + "\""};
    };
    if (auto* m = qobject_cast<QMenu*>(w)) return action(m->actionAt(at));
    if (auto* b = qobject_cast<QMenuBar*>(w)) return action(b->actionAt(at));
    if (auto* t = qobject_cast<QTabBar*>(w)) {
        const int i = t->tabAt(at);
        if (i < 0) return std::nullopt;
        return ItemAt{true, t->isTabEnabled(i), "tab \"" + t->tabText(i).toStdString() + "\""};
    }
    // A list's rows are clicked on its viewport; a point past the last row is a place, not a row.
    if (auto* v = qobject_cast<QAbstractItemView*>(w->parentWidget()); v != nullptr && v->viewport() == w) {
        const QModelIndex i = v->indexAt(at);
        if (!i.isValid()) return std::nullopt;
        return ItemAt{true, (i.flags() & Qt::ItemIsEnabled) != 0, "row " + std::to_string(i.row())};
    }
    return std::nullopt;
}

// What keeps the control from taking the click as wanted (enabled, or disabled on purpose);
// empty when nothing does. `name` names it for a failure.
std::string NotClickable(QWidget* w, QPoint at, bool wantEnabled, std::string& name) {
    if (w == nullptr) {
        name = "the control";
        return "not found";
    }
    name = Named(w);
    if (!w->isVisible()) return "hidden";
    const std::optional<ItemAt> item = ItemUnder(w, at);
    if (item) name += ", its " + item->name;
    if (item && !item->found) return "no item at (" + std::to_string(at.x()) + "," + std::to_string(at.y()) + ")";
    const bool enabled = w->isEnabled() && (!item || item->enabled);
    if (wantEnabled && !enabled) return "disabled";
    if (!wantEnabled && enabled) return "enabled";
    return {};
}

// The pointer moves onto the place, then the button goes down and up (twice for a double click).
void Deliver(QWidget* w, QPoint local, Qt::MouseButton button, bool twice) {
    QWindow* win = WindowOf(w);
    if (win == nullptr) return;
    const QPoint p = w->mapTo(w->window(), local);
    QTest::mouseMove(win, p);
    if (twice) {
        QTest::mouseDClick(win, Qt::LeftButton, Qt::NoModifier, p);
        return;
    }
    if (button == Qt::LeftButton) {
        QTest::mouseClick(win, button, Qt::NoModifier, p);
        return;
    }
    // A press that opens a context menu runs the menu (and what it opens) before it returns:
    // the release comes as its own event, as a hand lifts the button while the menu is up, so
    // the press is not left held down for the windows opened meanwhile.
    QPointer<QWindow> target = win;
    QMetaObject::invokeMethod(
        qApp, [target, button, p] { if (target) QTest::mouseRelease(target, button, Qt::NoModifier, p); },
        Qt::QueuedConnection);
    QTest::mousePress(win, button, Qt::NoModifier, p);
}

}  // namespace

Driver::Driver(std::string shotDir, bool shotEveryStep) : shotDir_(std::move(shotDir)), shotEveryStep_(shotEveryStep) {
    if (!shotDir_.empty()) QDir().mkpath(QString::fromStdString(shotDir_));
}

Driver::~Driver() {
    if (thread_.joinable()) thread_.join();
}

void Driver::Attach(CClientApp& app, kvqt::Presenter& presenter) {
    app_ = &app;
    presenter_ = &presenter;
}

void Driver::Start(std::function<void(Driver&)> script) {
    script_ = std::move(script);
    thread_ = std::thread([this] { Run(); });
}

void Driver::Run() {
    try {
        script_(*this);
    } catch (const StepFailed&) {
        failed_ = true;
    }
    // A script that stopped early leaves the program running: end it so the run ends now.
    if (failed_) QuitProgram();
}

void Driver::LoopEnded(int code) {
    std::lock_guard<std::mutex> g(m_);
    uiAlive_ = false;
    loopCode_ = code;
    cv_.notify_all();
}

void Driver::ProgramReturned(int code) {
    std::lock_guard<std::mutex> g(m_);
    uiAlive_ = false;
    exitCode_ = code;
    cv_.notify_all();
}

bool Driver::UiAlive() {
    std::lock_guard<std::mutex> g(m_);
    return uiAlive_;
}

bool Driver::Finish() {
    if (thread_.joinable()) thread_.join();
    return !failed_;
}

bool Driver::OnUi(const std::function<void()>& fn, int timeoutMs) {
    struct Call {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
    };
    auto call = std::make_shared<Call>();
    {
        std::lock_guard<std::mutex> g(m_);
        if (!uiAlive_) return false;
        // Posted under the lock: the application object is not destroyed meanwhile.
        QMetaObject::invokeMethod(
            qApp,
            [call, fn] {
                std::unique_lock<std::mutex> l(call->m);
                if (call->abandoned) return;
                l.unlock();
                fn();
                l.lock();
                call->done = true;
                call->cv.notify_all();
            },
            Qt::QueuedConnection);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> l(call->m);
    while (!call->done) {
        if (call->cv.wait_until(l, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= end)
            break;
        std::lock_guard<std::mutex> g(m_);
        if (!uiAlive_) break;
    }
    if (!call->done) call->abandoned = true;
    return call->done;
}

bool Driver::Poll(const std::function<bool()>& cond, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool ok = false;
        // A thread busy with one long handler (a layout of dozens of windows opened at log-in)
        // answers late, not never: it has the rest of the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (!OnUi([&] { ok = cond(); }, static_cast<int>(std::max<int64_t>(left, 10000)))) {
            // Where the user-interface thread is while it does not answer (it may be free by
            // the time the failure is described).
            if (UiAlive()) silentUi_ = ThreadStacks(::getpid(), "1");
            return false;
        }
        if (ok) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

void Driver::Until(const std::string& what, const std::function<bool()>& cond, int timeoutMs) {
    silentUi_.clear();
    if (Poll(cond, timeoutMs)) return;
    bool alive;
    {
        std::lock_guard<std::mutex> g(m_);
        alive = uiAlive_;
    }
    if (alive && !silentUi_.empty())
        Fail(step_.empty() ? "wait" : step_, "the user-interface thread did not answer while waiting until " + what +
                                                 "; it was at:\n" + silentUi_);
    Fail(step_.empty() ? "wait" : step_,
         (alive ? "timed out waiting until " : "the program ended while waiting until ") + what);
}

void Driver::Type(const Finder& target, const std::string& text) {
    OnUi([target, text] {
        QWindow* win = WindowOf(target());
        // A capital is typed with Shift held, as on a keyboard.
        for (char c : text) {
            const bool shift = std::isupper(static_cast<unsigned char>(c)) != 0;
            if (shift) QTest::keyPress(win, Qt::Key_Shift);
            QTest::keyClick(win, c, shift ? Qt::ShiftModifier : Qt::NoModifier);
            if (shift) QTest::keyRelease(win, Qt::Key_Shift, Qt::ShiftModifier);
        }
    });
}

void Driver::Key(const Finder& target, Qt::Key key, Qt::KeyboardModifiers mods) {
    // Posted, not waited for beyond the posting: the key may open a modal box. The modifier
    // keys go down and up around the key, as on a keyboard.
    std::lock_guard<std::mutex> g(m_);
    if (!uiAlive_) return;
    QMetaObject::invokeMethod(
        qApp,
        [target, key, mods] {
            QWindow* win = WindowOf(target());
            if (mods & Qt::ControlModifier) QTest::keyPress(win, Qt::Key_Control, Qt::NoModifier);
            if (mods & Qt::ShiftModifier) QTest::keyPress(win, Qt::Key_Shift, mods & Qt::ControlModifier);
            QTest::keyClick(win, key, mods);
            if (mods & Qt::ShiftModifier) QTest::keyRelease(win, Qt::Key_Shift, mods);
            if (mods & Qt::ControlModifier) QTest::keyRelease(win, Qt::Key_Control, Qt::ControlModifier);
        },
        Qt::QueuedConnection);
}

void Driver::Click(const Finder& target, std::optional<QPoint> at, Qt::MouseButton button) {
    Press(target, [target, at] { return at ? *at : target()->rect().center(); }, button, false, Want::Enabled);
}

void Driver::Click(const Finder& target, const std::function<QPoint()>& at, Qt::MouseButton button) {
    Press(target, at, button, false, Want::Enabled);
}

void Driver::DoubleClick(const Finder& target, std::optional<QPoint> at) {
    Press(target, [target, at] { return at ? *at : target()->rect().center(); }, Qt::LeftButton, true, Want::Enabled);
}

void Driver::ClickDisabled(const Finder& target, std::optional<QPoint> at) {
    Press(target, [target, at] { return at ? *at : target()->rect().center(); }, Qt::LeftButton, false, Want::Disabled);
}

void Driver::Press(const Finder& target, const std::function<QPoint()>& at, Qt::MouseButton button, bool twice, Want want) {
    struct Try {
        std::atomic<bool> done{false};
        std::string notYet;  // what kept the click back; empty when it was made
        std::string name;
    };
    const std::string step = step_.empty() ? "click" : step_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClickWaitMs);
    for (;;) {
        auto t = std::make_shared<Try>();
        {
            std::lock_guard<std::mutex> g(m_);
            if (!uiAlive_) return;
            // The state is read in the very call that clicks: the next round of the presenter
            // could change it between a separate look and the click.
            QMetaObject::invokeMethod(
                qApp,
                [t, target, at, button, twice, want] {
                    QWidget* w = target();
                    const QPoint local = w != nullptr ? at() : QPoint();
                    t->notYet = NotClickable(w, local, want == Want::Enabled, t->name);
                    const bool go = t->notYet.empty();
                    // Before the click: it may open a modal box, whose loop runs until answered.
                    t->done = true;
                    if (go) Deliver(w, local, button, twice);
                },
                Qt::QueuedConnection);
        }
        silentUi_.clear();
        // A thread busy with one long handler takes the click late, not never.
        if (!Poll([t] { return t->done.load(); }, kClickWaitMs)) {
            if (!UiAlive()) return;
            Fail(step, "the user-interface thread did not take the click" +
                           (silentUi_.empty() ? std::string() : "; it was at:\n" + silentUi_));
        }
        if (t->notYet.empty()) return;
        if (std::chrono::steady_clock::now() >= end)
            Fail(step, "the click on " + t->name + " waited " + std::to_string(kClickWaitMs / 1000) +
                           " s for it to show visible and " + (want == Want::Enabled ? "enabled" : "disabled") +
                           " on screen; last seen: " + t->notYet);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

void Driver::ClickMenuItem(const QPointer<QMenu>& menu, const QPointer<QAction>& item, const QString& name) {
    const std::string step = step_.empty() ? "click" : step_;
    auto where = [menu, item]() -> std::optional<QPoint> {
        if (!menu || !item || !menu->isVisible() || !menu->actions().contains(item)) return std::nullopt;
        return menu->actionGeometry(item).center();
    };
    // Each place is read in the very call that moves or clicks, on the pop-up the item was found
    // in: a pop-up still being laid out, or another one opened meanwhile, would take a click at a
    // place read before. QMenu takes a release only on its active item.
    const std::string quoted = "\"" + name.toStdString() + "\"";
    int nudge = 0;
    Until("the menu item " + quoted + " shows enabled and lights up under the pointer", [&] {
        if (!item || !item->isEnabled()) return false;
        if (menu && menu->activeAction() == item) return true;
        const auto p = where();
        if (!p) return false;
        // A pop-up passes over the first moves near where it opened: each try moves again, a
        // pixel aside.
        QTest::mouseMove(menu->windowHandle(), *p + QPoint(nudge++ % 2, 0));
        return menu && item && menu->activeAction() == item;
    }, kClickWaitMs);
    struct Try {
        std::atomic<bool> done{false};
        std::string why;
    };
    auto t = std::make_shared<Try>();
    {
        std::lock_guard<std::mutex> g(m_);
        if (!uiAlive_) return;
        // Posted: the command the click runs may open a modal window before it returns.
        QMetaObject::invokeMethod(
            qApp,
            [t, menu, item, where] {
                const auto p = where();
                if (!p) t->why = "the pop-up closed or lost the item before the click";
                else if (menu->activeAction() != item) t->why = "the item was no longer lit under the pointer";
                else if (!item->isEnabled()) t->why = "the item showed disabled at the click";
                else if (QWidget* top = QApplication::activePopupWidget(); top != menu && top != item->menu())
                    t->why = "another pop-up opened over the menu";
                const bool go = t->why.empty();
                t->done = true;
                if (go) QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, *p);
            },
            Qt::QueuedConnection);
    }
    if (!Poll([t] { return t->done.load(); }, kClickWaitMs) || !t->why.empty())
        Fail(step, "the click on the menu item " + quoted + ": " + (t->why.empty() ? "not made" : t->why));
}

void Driver::Shot(const std::string& name) {
    if (shotDir_.empty()) return;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d_", ++shotNo_);
    const QString path = QString::fromStdString(shotDir_ + "/" + prefix + Safe(name) + ".png");
    OnUi([path] {
        if (QScreen* s = QGuiApplication::primaryScreen()) s->grabWindow(0).save(path);
    });
}

void Driver::Ok(const std::string& step) {
    Say("STEP " + step + " ok");
    if (shotEveryStep_) Shot(step);
}

void Driver::Fail(const std::string& step, const std::string& why) {
    std::string ui;
    OnUi([&ui] { ui = DescribeUi(); }, 5000);
    std::string model;
    if (describeModel) OnUi([&model, this] { model = describeModel(); }, 5000);
    Say("FAIL " + step + ": " + why + "\n  on screen: " + ui + (model.empty() ? "" : "\n  model: " + model));
    // Where the user-interface thread is: a wait that ran out most often ran out behind it.
    Say("  user-interface thread:\n" + ThreadStacks(::getpid(), "1"));
    Shot(step + "_FAILED");
    throw StepFailed{why};
}

void Driver::Check(const std::string& step, bool ok, const std::string& why) {
    if (!ok) Fail(step, why);
    Ok(step);
}

void Driver::Sync(const std::string& name, int timeoutMs) {
    Say("SYNC " + name);
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n <= 0) break;
        if (c == '\n') {
            if (line == "go") return Ok("sync_" + name);
            Fail("sync_" + name, "the test answered: " + line);
        }
        line += c;
    }
    Fail("sync_" + name, "no answer from the test");
}

void Driver::ExpectExit(std::optional<int> code, int timeoutMs) {
    std::unique_lock<std::mutex> l(m_);
    if (!cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return exitCode_.has_value(); })) {
        l.unlock();
        Fail("exit", "the program did not end within " + std::to_string(timeoutMs / 1000) + " s");
    }
    const int got = *exitCode_;
    l.unlock();
    if (code && got != *code) {
        Say("FAIL exit: the program ended with " + std::to_string(got) + ", expected " + std::to_string(*code));
        throw StepFailed{"exit code"};
    }
    Say("STEP exit ok");
}

void Driver::QuitProgram() {
    std::lock_guard<std::mutex> g(m_);
    if (!uiAlive_) return;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // Boxes still open would hold their nested loops: close them first.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
            QCoreApplication::exit(0);
            pf::PostQuitMessage(0);
        },
        Qt::QueuedConnection);
}

std::string Driver::DescribeUi() {
    std::string out;
    auto name = [](QWidget* w) -> std::string {
        if (w == nullptr) return "none";
        std::string s = w->metaObject()->className();
        const QString t = w->isWindow() ? w->windowTitle() : w->property("text").toString();
        if (!t.isEmpty()) s += " \"" + t.toStdString() + "\"";
        if (!w->isEnabled()) s += " (disabled)";
        return s;
    };
    out += "active=" + name(QApplication::activeWindow());
    out += "; modal=" + name(QApplication::activeModalWidget());
    out += "; popup=" + name(QApplication::activePopupWidget());
    out += "; focus=" + name(QApplication::focusWidget()) + ShownIn(QApplication::focusWidget());
    out += "; model focus=" + ModelName(pf::Wnd::GetFocus());
    out += "; windows=[";
    bool first = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        out += (first ? "" : ", ") + name(w);
        // Whether the window system shows it: a window manager may leave a window unmapped.
        if (QWindow* h = w->windowHandle()) {
            out += h->isExposed() ? " exposed" : " not exposed";
            if (QWindow* t = h->transientParent()) out += std::string(" over ") + (t->isVisible() ? "a shown" : "a hidden") + " window";
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            out += " text=\"" + box->text().toStdString() + "\" buttons:";
            for (QAbstractButton* b : box->buttons())
                out += " " + b->text().toStdString() + (b->isEnabled() ? "" : "(disabled)");
        }
        first = false;
    }
    return out + "]";
}

int RunChild(const std::string& scenario, int argc, char** argv) {
    std::function<void(Driver&)> script = FindScenario(scenario);
    if (!script) {
        Say("FAIL start: no scenario " + scenario);
        return 2;
    }
    const char* dir = std::getenv("KV_E2E_SHOTS");
    const char* every = std::getenv("KV_E2E_SHOT_EVERY_STEP");
    const char* fast = std::getenv("KV_E2E_NO_SPLASH");
    Driver driver(dir != nullptr ? dir : "", every == nullptr || std::string(every) != "0");
    ClientStartHooks hooks;
    hooks.beforeInit = [&](CClientApp& app, kvqt::Presenter& presenter) {
        if (fast != nullptr && std::string(fast) == "1") app.m_splashMs = 0;
        driver.Attach(app, presenter);
        driver.Start(script);
    };
    hooks.afterLoop = [&](int code) { driver.LoopEnded(code); };
    const int code = RunClient(argc, argv, hooks);
    driver.ProgramReturned(code);
    const bool ok = driver.Finish();
    Say(std::string("RESULT ") + (ok ? "pass" : "fail") + " exit=" + std::to_string(code));
    return ok ? 0 : 1;
}

}  // namespace gui_e2e
