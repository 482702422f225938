#pragma once
// The server side of a connection's byte stream: undoes the client's send scrambling and cuts
// SOH..ETX requests, each at most kMaxRequestLength bytes. A request that grows past that is
// dropped whole and counted; bytes outside SOH..ETX (the heartbeat's trailing NUL among them)
// are skipped. The buffer never grows beyond one request.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ServerFrame.h"
#include "net/WireScrambler.h"

class CRequestCutter {
public:
    CRequestCutter(ServerConnection server, const CWireScrambler& scrambler)
        : table_(scrambler.ServerTable(server, WireDirection::Send)) {}

    // `sink(std::string_view frame)` gets each whole request; the view is valid during the call.
    template <class Sink>
    void Feed(const void* data, size_t n, Sink&& sink) {
        const auto* in = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(table_[in[i]]);
            if (c == kFrameSoh) {
                if (inFrame_) ++broken_;  // a new start cuts the one before
                buf_.assign(1, c);
                inFrame_ = true;
                overlong_ = false;
                continue;
            }
            if (!inFrame_) continue;
            if (c == kFrameEtx) {
                inFrame_ = false;
                if (overlong_) continue;
                buf_.push_back(c);
                if (buf_.size() < 3) {
                    ++broken_;
                    continue;
                }
                sink(std::string_view(buf_));
                continue;
            }
            if (overlong_) continue;
            if (buf_.size() + 1 >= static_cast<size_t>(kMaxRequestLength)) {
                overlong_ = true;
                ++overlongCount_;
                buf_.clear();
                continue;
            }
            buf_.push_back(c);
        }
    }

    uint64_t Overlong() const { return overlongCount_; }
    uint64_t Broken() const { return broken_; }

private:
    CWireScrambler::Table table_;
    std::string buf_;
    bool inFrame_ = false;
    bool overlong_ = false;
    uint64_t overlongCount_ = 0;
    uint64_t broken_ = 0;
};
