#pragma once
// The control-widget tests' fixture: an offscreen QApplication, the model's loop on the test
// thread (which is the Qt thread), a top-level parent that records its controls'
// notifications, and a host widget the control widgets are made in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "gui/qt/ControlsCommon.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"

namespace qtctl {

inline QApplication* App() {
    static QApplication* app = []() -> QApplication* {
        // One per process: a test of the same program may have made it already.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "controls_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

struct Note {
    pf::UINT message;
    pf::UINT id;
    pf::UINT code;
};

class Parent : public pf::Wnd {
public:
    std::vector<Note> notes;
    std::set<pf::UINT> refuse;   // WM_NOTIFY codes answered 1
    std::function<bool(pf::DRAWITEMSTRUCT&)> drawItem;   // WM_DRAWITEM: true when drawn
    std::function<void(const pf::NMHDR&)> onNotify;      // runs as each WM_NOTIFY arrives
    std::function<void(pf::DC&)> ctlColorStatic;         // WM_CTLCOLORSTATIC: sets the DC's colours

    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m == pf::WM_CTLCOLORSTATIC && ctlColorStatic) {
            ctlColorStatic(*reinterpret_cast<pf::DC*>(w));
            return 0;
        }
        if (m == pf::WM_DRAWITEM && drawItem) return drawItem(*reinterpret_cast<pf::DRAWITEMSTRUCT*>(l)) ? 1 : 0;
        if (m == pf::WM_COMMAND && l != 0) notes.push_back({m, pf::LOWORD(w), pf::HIWORD(w)});
        if (m == pf::WM_HSCROLL || m == pf::WM_VSCROLL) notes.push_back({m, 0, pf::LOWORD(w)});
        if (m == pf::WM_NOTIFY) {
            auto* hdr = reinterpret_cast<pf::NMHDR*>(l);
            notes.push_back({m, static_cast<pf::UINT>(hdr->idFrom), hdr->code});
            if (onNotify) onNotify(*hdr);
            if (refuse.count(hdr->code)) return 1;
        }
        return pf::Wnd::WindowProc(m, w, l);
    }
    int Count(pf::UINT message, pf::UINT code) const {
        int c = 0;
        for (const auto& n : notes)
            if (n.message == message && n.code == code) ++c;
        return c;
    }
};

// Stands in for the presenter: a control's change or invalidation (on the Qt thread, where a
// worker's arrives as a posted message) makes the views look when the loop next runs, as the
// presenter's gathered flush does. Nothing looks on a clock.
class ViewsFollower : public pf::WndObserver {
public:
    void OnWindowChanged(pf::Wnd*, unsigned) override { pending = true; }
    void OnWindowInvalidated(pf::Wnd*) override { pending = true; }
    bool pending = false;
};

class ControlsQtTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        pf::ResetKeyboardState();
        pf::SetWndObserver(&follower_);
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 800, 600), 0,
                                   pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "parent"));
        host_ = std::make_unique<QWidget>();
        host_->resize(800, 600);
        host_->show();
    }
    void TearDown() override {
        host_.reset();
        parent_.DestroyWindow();
        pf::SetWndObserver(nullptr);
        pf::ResetKeyboardState();
    }
    template <class C>
    QWidget* Make(C& c, pf::RECT r, pf::UINT id, pf::DWORD style, const char* text = "") {
        if (!c.Create(&parent_, r, id, pf::WS_CHILD | pf::WS_VISIBLE | style, text)) return nullptr;
        return kvqt::MakeControlWidget(&c, host_.get());
    }
    // Runs Qt's loop (and the model's queue) until pred holds or ms pass.
    bool WaitFor(const std::function<bool()>& pred, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            loop_.PumpPending();
            if (follower_.pending) {
                follower_.pending = false;
                kvqt::ControlView::PollAll();
            }
        }
        return true;
    }

    pf::MessageLoop loop_;
    ViewsFollower follower_;
    Parent parent_;
    std::unique_ptr<QWidget> host_;
};

}  // namespace qtctl
