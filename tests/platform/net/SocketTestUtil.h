#pragma once
// Helpers for the socket tests: a socket that records its notifications, and pumping the
// test thread's message loop until something holds.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/AsyncSocket.h"
#include "platform/ui/MessageLoop.h"
#include "tests/support/Pump.h"

namespace nettest {

struct Note {
    char kind;  // 'C' connect, 'R' receive, 'S' send, 'X' close, 'A' accept
    int error;
    std::thread::id thread;
};

// Reads up to readSize bytes once per OnReceive, as the system's sockets do (0: never reads).
class RecSocket : public pf::AsyncSocket {
public:
    std::vector<Note> notes;
    std::string received;
    int readSize = 1024;
    bool sawEof = false;
    std::function<void(RecSocket&)> onReceive;

    int Count(char kind) const {
        int n = 0;
        for (const auto& e : notes) n += e.kind == kind;
        return n;
    }
    std::string Kinds() const {
        std::string s;
        for (const auto& e : notes) s += e.kind;
        return s;
    }

protected:
    void Add(char k, int e) { notes.push_back({k, e, std::this_thread::get_id()}); }
    void OnConnect(int e) override { Add('C', e); }
    void OnSend(int e) override { Add('S', e); }
    void OnClose(int e) override { Add('X', e); }
    void OnAccept(int e) override { Add('A', e); }
    void OnReceive(int e) override {
        Add('R', e);
        if (onReceive) onReceive(*this);
        if (readSize <= 0) return;
        std::string buf(static_cast<size_t>(readSize), '\0');
        int n = Receive(buf.data(), readSize);
        if (n > 0) received.append(buf.data(), static_cast<size_t>(n));
        if (n == 0) sawEof = true;
    }
};

using test_support::PumpFor;
using test_support::PumpUntil;

}  // namespace nettest
