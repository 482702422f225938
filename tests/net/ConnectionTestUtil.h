#pragma once
// Shared by the socket and sender tests: the server's view of what the client sent, a window
// that records the connection messages posted to the main frame, the connection log in a
// temporary folder, and a clean session for each test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/WireScrambler.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/SessionState.h"
#include "tests/support/Pump.h"

namespace conntest {

// Undoes the client's send scrambling of one connection and cuts SOH..ETX frames, as the
// server does; bytes outside frames (the heartbeat's NUL) are skipped.
class WireDecoder {
public:
    explicit WireDecoder(ServerConnection c, const CWireScrambler& s = CWireScrambler())
        : table_(s.ServerTable(c, WireDirection::Send)) {}

    void Feed(std::string_view bytes) {
        for (unsigned char b : bytes) {
            const char c = static_cast<char>(table_[b]);
            raw_.push_back(c);
            if (c == kFrameSoh) {
                cur_.assign(1, c);
                in_ = true;
            } else if (in_) {
                cur_.push_back(c);
                if (c == kFrameEtx) {
                    frames_.push_back(cur_);
                    in_ = false;
                }
            }
        }
    }
    const std::vector<std::string>& Frames() const { return frames_; }
    // Frames other than heartbeats.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const auto& f : frames_)
            if (f != "\x01@\x03") out.push_back(f);
        return out;
    }
    int Heartbeats() const {
        int n = 0;
        for (const auto& f : frames_) n += f == "\x01@\x03";
        return n;
    }
    // Everything received, descrambled, in order.
    const std::string& Raw() const { return raw_; }

private:
    CWireScrambler::Table table_;
    std::string cur_;
    bool in_ = false;
    std::vector<std::string> frames_;
    std::string raw_;
};

inline void DrainQueue(CSendQueue& q) {
    pf::CsGuard g(q.Lock());
    while (q.Pop()) {
    }
}

inline void DrainRing() {
    CInboundMessage m;
    while (TakeInboundFrame(m)) {
    }
}

inline std::string Req(const std::string& body) { return "\x01" + body + "\x03"; }

inline bool Queue(const std::string& frame, int target) { return SendFrameToServer(frame, target); }

struct Posted {
    pf::UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

using test_support::PumpFor;
using test_support::PumpUntil;

// A clean session, a main-frame window that records what it is posted and a connection log.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSessionState();
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) DrainQueue(*q);
        DrainRing();
        for (ServerConnection c : {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) TakeServerClosed(c);
        g_DisconnectedEvent.Reset();
        ConnectionHooks() = CConnectionHooks{};
        char dirTemplate[] = "/tmp/kv_conn_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        logPath_ = dir_ + "/ConnectionStatus.txt";
        ASSERT_TRUE(g_ConnectionLog.Open(logPath_, pf::LogStream::Mode::Truncate));
        frame_ = pf::RegisterTarget([this](pf::HWND, pf::UINT m, pf::WPARAM w, pf::LPARAM l) -> pf::LRESULT {
            if (m == WM_CONNECTION_STATE || m == WM_CONNECTION_NOTICE) posted.push_back({m, w, l});
            return 0;
        });
        SetMainFrameWnd(frame_);
    }

    void TearDown() override {
        g_StopEvent.Set();
        for (CSocketSlotBase* s : {static_cast<CSocketSlotBase*>(&g_GatewaySocket), static_cast<CSocketSlotBase*>(&g_MainSocket),
                                   static_cast<CSocketSlotBase*>(&g_OptionSocket), static_cast<CSocketSlotBase*>(&g_ChartSocket)})
            s->Destroy();
        while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
        SetMainFrameWnd(nullptr);
        pf::UnregisterTarget(frame_);
        g_ConnectionLog.Close();
        ::unlink(logPath_.c_str());
        ::rmdir(dir_.c_str());
        ConnectionHooks() = CConnectionHooks{};
        ResetSessionState();
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) DrainQueue(*q);
        DrainRing();
    }

    std::string Log() const {
        std::ifstream in(logPath_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static Posted State(int code, pf::WPARAM w = 0) { return {WM_CONNECTION_STATE, w, code}; }
    static Posted Notice(int notice) { return {WM_CONNECTION_NOTICE, static_cast<pf::WPARAM>(notice), 0}; }

    pf::MessageLoop loop;
    std::vector<Posted> posted;
    std::string dir_;
    std::string logPath_;
    pf::HWND frame_;
};

}  // namespace conntest
