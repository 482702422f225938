// The updater's progress window: opened on the user-interface thread at the downloader's
// request, following the model from the transferring thread, cancelling it, and closed at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/Updater.h"
#include "shell/controls/SessionState.h"

namespace {

// Stands in for the main frame: the one window that opens and closes the progress window.
class UpdaterProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        g_StopEvent.Reset();
        frame = pf::RegisterTarget([](pf::HWND, pf::UINT msg, pf::WPARAM w, pf::LPARAM) -> pf::LRESULT {
            if (msg != WM_DOWNLOAD_PROGRESS) return 0;
            HandleDownloadProgressMessage(nullptr, w != 0);
            return 1;
        });
        SetMainFrameWnd(frame);
    }
    void TearDown() override {
        HandleDownloadProgressMessage(nullptr, false);
        SetMainFrameWnd(nullptr);
        pf::UnregisterTarget(frame);
    }
    static std::string Text(pf::UINT id) { return GetDownloadProgressWnd()->GetDlgItemText(static_cast<int>(id)); }
    static int Bar() {
        auto* bar = dynamic_cast<pf::ProgressCtrl*>(GetDownloadProgressWnd()->GetDlgItem(IDC_DOWNLOAD_PROGRESS));
        return bar != nullptr ? bar->GetPos() : -1;
    }

    pf::MessageLoop loop;
    pf::HWND frame{};
};

TEST_F(UpdaterProgressTest, WindowFollowsTheModelAndCancelStopsTheDownload) {
    auto model = std::make_shared<CDownloadProgressDlg>();
    model->SetFileName("/pro/futuresInfo.txt");
    ShowDownloadProgress(model);
    CDownloadProgressWnd* wnd = GetDownloadProgressWnd();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_EQ(wnd->GetWindowText(), "Downloading futuresInfo.txt");
    EXPECT_EQ(Text(IDC_DOWNLOAD_PERCENT), "0%");

    // The transfer writes from its own thread.
    std::thread transfer([&] {
        model->SetTotal(1000);
        model->SetStatus("400 of 1000  bytes read");
        model->SetPosition(400);
    });
    transfer.join();
    EXPECT_EQ(Text(IDC_DOWNLOAD_STATUS), "400 of 1000  bytes read");
    EXPECT_EQ(Text(IDC_DOWNLOAD_PERCENT), "40%");
    EXPECT_EQ(Bar(), 40);

    // Cancel asks the transfer to stop; the window waits for the run to close it.
    pf::SendMessage(wnd->GetSafeHwnd(), pf::WM_COMMAND, pf::IDCANCEL, 0);
    EXPECT_TRUE(model->Cancelled());
    ASSERT_EQ(GetDownloadProgressWnd(), wnd);
    EXPECT_FALSE(wnd->GetDlgItem(pf::IDCANCEL)->IsWindowEnabled());

    CloseDownloadProgress();
    EXPECT_EQ(GetDownloadProgressWnd(), nullptr);
    // Changes after the close reach no window.
    model->SetStatus("Closing connection");
    model->SetPosition(1000);
}

TEST_F(UpdaterProgressTest, ATransferOnAnotherThreadOpensAndClosesIt) {
    auto model = std::make_shared<CDownloadProgressDlg>();
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread transfer([&] {
        ShowDownloadProgress(model);
        model->SetTotal(100000);
        for (int64_t at = 0; !model->Cancelled() && at < 10'000'000; at += 10) {
            model->SetPosition(at % 100000);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        CloseDownloadProgress();
        done.store(true);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool clicked = false;
    while (!done.load() && std::chrono::steady_clock::now() < until) {
        loop.PumpPending();
        if (!clicked && blocks.load() > 20 && GetDownloadProgressWnd() != nullptr) {
            pf::SendMessage(GetDownloadProgressWnd()->GetSafeHwnd(), pf::WM_COMMAND, pf::IDCANCEL, 0);
            clicked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The close is sent while this thread may be between pumps.
    for (int i = 0; i < 100 && GetDownloadProgressWnd() != nullptr; ++i) {
        loop.PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    transfer.join();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(model->Cancelled());
    EXPECT_EQ(GetDownloadProgressWnd(), nullptr);
}

TEST_F(UpdaterProgressTest, NoMainFrameNoWindow) {
    SetMainFrameWnd(nullptr);
    auto model = std::make_shared<CDownloadProgressDlg>();
    ShowDownloadProgress(model);
    EXPECT_EQ(GetDownloadProgressWnd(), nullptr);
    CloseDownloadProgress();
}

}  // namespace
