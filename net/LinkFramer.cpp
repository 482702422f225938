/*
 * Turns a byte stream that may split or join frames anywhere into single SOH to ETX frames, and
 * one frame into a command. Each read goes through Append, after which the caller takes frames
 * with Next until it gives nullopt and hands each to ParseLinkFrame. Append and Next first cut the
 * buffer to its first SOH, so what is left starts with an SOH or is empty.
 */
#include "net/LinkFramer.h"

#include "net/FieldHelpers.h"

namespace {
constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
}  // namespace

void CLinkFramer::DropUntilSoh() {
    const size_t soh = buffer_.find(kSoh);
    const size_t drop = soh == std::string::npos ? buffer_.size() : soh;
    discarded_ += drop;
    buffer_.erase(0, drop);
}

bool CLinkFramer::Append(const char* data, size_t length) {
    buffer_.append(data, length);
    // Whole frames are taken by Next(); what can never be taken is dropped here so the buffer
    // stays bounded by one read plus one unfinished frame.
    DropUntilSoh();
    // Walks from frame to frame to find the tail. With SOH A ETX x SOH B the ETX is at 2 and the
    // next SOH at 4, so start ends at 4 and the tail is 2 bytes.
    size_t start = 0;
    for (;;) {
        const size_t etx = buffer_.find(kEtx, start);
        if (etx == std::string::npos) break;
        const size_t next = buffer_.find(kSoh, etx);
        if (next == std::string::npos) {
            start = buffer_.size();
            break;
        }
        start = next;
    }
    // `start` is the SOH of the unfinished tail (or the end when none is unfinished).
    if (start < buffer_.size() && buffer_.size() - start > kMaxFrame) {
        discarded_ += buffer_.size();
        buffer_.clear();
        return false;
    }
    return true;
}

std::optional<std::string> CLinkFramer::Next() {
    for (;;) {
        DropUntilSoh();
        if (buffer_.empty()) return std::nullopt;
        // Byte 0 is the SOH. A second SOH before the ETX stays in the frame, and ParseLinkFrame
        // refuses it.
        const size_t etx = buffer_.find(kEtx, 1);
        if (etx == std::string::npos) return std::nullopt;
        const size_t len = etx + 1;
        if (len <= kMaxFrame) {
            std::string frame = buffer_.substr(0, len);
            buffer_.erase(0, len);
            return frame;
        }
        ++skipped_;
        discarded_ += len;
        buffer_.erase(0, len);
    }
}

void CLinkFramer::Clear() { buffer_.clear(); }

std::optional<LinkCommand> ParseLinkFrame(std::string_view frame) {
    if (frame.size() < 3 || frame.size() > CLinkFramer::kMaxFrame || frame.front() != kSoh || frame.back() != kEtx)
        return std::nullopt;
    const std::string_view body = frame.substr(1, frame.size() - 2);
    if (body.find(kSoh) != std::string_view::npos || body.find(kEtx) != std::string_view::npos) return std::nullopt;

    LinkCommand cmd;
    cmd.command = body[0];
    char kind[2] = {};
    char symbol[LinkCommand::kMaxSymbol + 1] = {};
    const int len = static_cast<int>(body.size());
    if (GetCommaField(body.data(), len, kind, 2, sizeof kind) == 0 || kind[0] == '\0') return std::nullopt;
    if (GetCommaField(body.data(), len, symbol, 3, sizeof symbol) == 0 || symbol[0] == '\0') return std::nullopt;
    cmd.kind = kind[0];
    cmd.symbol = symbol;
    // The cast keeps bytes from 0x80 up from comparing as negative and being refused as control
    // characters.
    for (char c : cmd.symbol)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    return cmd;
}

int LinkInstrumentType(char kind) {
    switch (kind) {
        case 'S': return 0;
        case 'O': return 1;
        case 'F': return 2;
        default: return -1;
    }
}
