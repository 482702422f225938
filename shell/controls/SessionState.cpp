#include "shell/controls/SessionState.h"

#include <string>

#include "platform/ui/MessageLoop.h"

std::atomic<int> g_Stopping{0};
std::atomic<int> g_LoggedIn{0};
std::atomic<int> g_MainConnected{0};
std::atomic<int> g_OptionConnected{0};
std::atomic<int> g_ChartConnected{0};
std::atomic<int> g_ServerLock{0};
std::atomic<int> g_LoginDataDone{0};
std::atomic<int> g_OrderSnapshotStarted{0};
std::atomic<int> g_ReconnectTries{0};

pf::Event g_StopEvent(pf::Event::ResetMode::Manual, false);
pf::LogStream g_ConnectionLog;
CSessionTicket g_SessionTicket;

namespace {
std::atomic<uint64_t> g_mainFrame{0};
}

void WriteConnectionLog(std::string_view text) {
    std::string line = pf::LogTimePrefix();
    line.append(text);
    g_ConnectionLog.WriteLine(line);
}

void SetMainFrameWnd(pf::HWND hwnd) { g_mainFrame.store(hwnd.Value(), std::memory_order_release); }

pf::HWND GetMainFrameWnd() { return pf::HWND::FromValue(g_mainFrame.load(std::memory_order_acquire)); }

bool PostToMainFrame(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    const pf::HWND frame = GetMainFrameWnd();
    return frame && pf::PostMessage(frame, message, wParam, lParam);
}

void CSessionTicket::Set(std::string_view frame) {
    std::lock_guard<std::mutex> lk(lock_);
    frame_.assign(frame);
}

void CSessionTicket::Clear() {
    std::lock_guard<std::mutex> lk(lock_);
    frame_.clear();
}

std::string CSessionTicket::Get() const {
    std::lock_guard<std::mutex> lk(lock_);
    return frame_;
}

bool CSessionTicket::Empty() const {
    std::lock_guard<std::mutex> lk(lock_);
    return frame_.empty();
}

void ResetSessionState() {
    for (std::atomic<int>* flag : {&g_Stopping, &g_LoggedIn, &g_MainConnected, &g_OptionConnected, &g_ChartConnected,
                                   &g_ServerLock, &g_LoginDataDone, &g_OrderSnapshotStarted, &g_ReconnectTries})
        flag->store(0);
    g_StopEvent.Reset();
    g_SessionTicket.Clear();
}
