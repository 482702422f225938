// A worker that does not end within its join writes one line to "ConnectionStatus.txt", never
// to stderr: while the main frame holds the log, and after the frame closed it (the services
// that are stopped at the program's end).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/ServiceHooks.h"
#include "platform/threads/Thread.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace {

// Runs a real main frame on a temporary folder, so that its connection log can be read back as a
// file. The frame's surroundings are process-wide globals, which are therefore reset both before
// and after a test.
class ThreadLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kv_threadlog_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ClearServerAddresses();
        ReadStartSettings(dir);
        TakeStartupNotes();
        g_WireSettings.gateways = {{"127.0.0.1", 1}};
        g_UserName.Set("bob");
        // Answers every message box at once; otherwise a question from the frame would block the
        // test. It is in place before LoadFrame, so questions during creation are covered too. The
        // low four bits of the flags select the buttons, and the mask drops icon bits: with the
        // usual values, 0x24 & 0xF = 4, which is Yes/No.
        responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind != pf::ModalKind::MessageBox) return pf::IDCANCEL;
            return (r.flags & 0xF) == pf::MB_YESNO ? pf::IDYES : pf::IDOK;
        });
        auto* frame = new CMainFrame;
        // The frame is meant to free itself when its window goes, so the fixture never deletes it
        // and keeps only the handle.
        frame->m_bAutoDelete = true;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 640, 480}));
        hwnd = frame->GetSafeHwnd();
    }
    void TearDown() override {
        // The frame closes first, while the responder can still answer it; the folder with the log
        // goes last.
        CloseFrame();
        pf::SetThreadLogSink({});
        responder_.reset();
        g_UserName.Clear();
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        g_WireSettings = CWireSettings{};
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void CloseFrame() {
        // The test closes the frame midway and TearDown calls this again, so a handle that is
        // already gone must simply return.
        if (!pf::IsWindow(hwnd)) return;
        pf::PostMessage(hwnd, pf::WM_CLOSE, 0, 0);
        Pump([this] { return !pf::IsWindow(hwnd); });
    }
    // Handles pending messages before it tests `done`, and tests `done` before the deadline, so a
    // condition met in the last round still counts. The steady clock keeps the limit independent
    // of changes to the system time.
    bool Pump(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            loop.PumpPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Opens the file anew for each call, so it sees what was written since the last one. A missing
    // file gives an empty string, which counts as no lines.
    std::string Log() const {
        std::ifstream in(dir + "/ConnectionStatus.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Counts lines, not occurrences: a line holding `part` twice adds one.
    static size_t Lines(const std::string& text, const std::string& part) {
        size_t n = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    pf::MessageLoop loop;
    std::string dir;
    pf::HWND hwnd = nullptr;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

TEST_F(ThreadLogTest, AWorkerLeftRunningWritesOneLineToTheConnectionLog) {
    // A window's ring worker busy in its handler past the stop's time-out.
    auto ring = std::make_shared<CMessageRing>(16);
    // The flags are shared and captured by value because the worker is deliberately left running
    // after Stop gives up, and must still find them then.
    auto busy = std::make_shared<std::atomic<bool>>(false);
    auto hold = std::make_shared<std::atomic<bool>>(true);
    CRingWorker worker(
        ring,
        [busy, hold](const char*, int) {
            busy->store(true);
            while (hold->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        "stock box quotes");
    ASSERT_TRUE(worker.Start());
    // The literal is split because a hex escape takes as many digits as follow: written in one
    // piece, "\x012" would be the single character 0x12.
    ASSERT_EQ(ring->Put("\x01" "2,X\x03"), CMessageRing::PutResult::Stored);
    // Without this wait, Stop could arrive before the handler is entered, and the worker would
    // then end in time and log nothing.
    ASSERT_TRUE(Pump([&] { return busy->load(); }));
    // The handler cannot return while `hold` is set, so the time-out of 20 must run out. The line
    // has to be in the file as soon as Stop returns.
    EXPECT_FALSE(worker.Stop(20));
    EXPECT_EQ(Lines(Log(), "\"stock box quotes\" did not end"), 1u) << Log();
    hold->store(false);

    // After the frame closed its log, a service stopped at the end still reaches the file.
    CloseFrame();
    ASSERT_FALSE(g_ConnectionLog.IsOpen());
    auto hold2 = std::make_shared<std::atomic<bool>>(true);
    pf::Thread service([hold2] { while (hold2->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                       "ChartDataService");
    ASSERT_TRUE(service.Start());
    EXPECT_FALSE(service.Join(20));
    hold2->store(false);
    // Both lines must be there once each: the late one was added to the file without replacing or
    // repeating the first.
    const std::string log = Log();
    EXPECT_EQ(Lines(log, "\"ChartDataService\" did not end"), 1u) << log;
    EXPECT_EQ(Lines(log, "\"stock box quotes\" did not end"), 1u) << log;
}

}  // namespace
