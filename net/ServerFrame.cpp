#include "net/ServerFrame.h"

#include <cstring>

#include "platform/base/Codepage.h"
#include "shell/controls/MessageRing.h"

std::optional<CServerRequest> CServerRequest::Make(std::string_view frame, int target) {
    if (frame.size() < 2 || frame.size() > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx) return std::nullopt;
    CServerRequest r;
    r.length = static_cast<int16_t>(frame.size());
    std::memcpy(r.text, frame.data(), frame.size());
    r.target = target;
    return r;
}

bool IsSafeFieldText(std::string_view text, std::string_view extraSeparators) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ',') return false;
        if (extraSeparators.find(c) != std::string_view::npos) return false;
    }
    return true;
}

std::optional<std::string> UserTextToWire(std::string_view utf8, std::string_view extraSeparators) {
    // Checked before and after conversion: the typed text must be clean, and a lead/trail byte
    // pair of the code page must not smuggle in a separator either.
    if (!IsSafeFieldText(utf8, extraSeparators) || !pf::IsEncodableAsCp932(utf8)) return std::nullopt;
    std::string wire = pf::Utf8ToCp932(utf8);
    if (!IsSafeFieldText(wire, extraSeparators)) return std::nullopt;
    return wire;
}

std::string WireTextToUser(std::string_view cp932) { return pf::Cp932ToUtf8(cp932); }

std::optional<std::string> ComposeFrame(std::string_view head, std::initializer_list<std::string_view> fields) {
    if (head.empty()) return std::nullopt;
    for (char c : head)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    std::string out;
    out.reserve(64);
    out.push_back(kFrameSoh);
    out.append(head);
    bool first = true;
    for (std::string_view f : fields) {
        if (!IsSafeFieldText(f)) return std::nullopt;
        if (!first) out.push_back(',');
        first = false;
        out.append(f);
    }
    out.push_back(kFrameEtx);
    if (out.size() > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    return out;
}

bool IsProtectedFrame(char tag, unsigned char type) {
    switch (tag) {
    case '0':
        return true;  // server addresses: without them nothing reconnects
    case '1':
        switch (type) {
        case 0x11:  // account balance
        case 0xC6:  // order echo
        case 'L':   // session reply
        case 'a':   // account
        case 'o': case 'm': case 'e': case 'c': case 'b': case 'f': case 'g':  // order server
        case 't':   // order lists
        case 'd':   // drop copy
        case '{':   // order echo
        case 'r':   // basket line
        case 'w':   // alert
        case 'x':   // bullet availability
        case '!':   // server lock
        case 'i':   // route availability
        case 'k':   // log-in data done
        case 'j':   // forced log-off
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool IsProtectedInboundFrame(char tag, const char* frame, int length) {
    if (frame == nullptr || length < 2) return false;
    if (IsProtectedFrame(tag, static_cast<unsigned char>(frame[1]))) return true;
    switch (tag) {
    case '1':
    case '2':
        return IsRequestAnswer(frame, length);
    case '3': {
        if (frame[1] == 'h') return true;
        // SOH, type, key, 0x04, one marker character, 0x04, ETX.
        if (length < 5 || frame[length - 1] != kFrameEtx || frame[length - 2] != '\x04' || frame[length - 4] != '\x04')
            return false;
        const char marker = frame[length - 3];
        if (marker != '@' && marker != '*' && marker != '$') return false;
        for (int i = 2; i < length - 4; ++i)
            if (frame[i] == '\x04') return false;
        return true;
    }
    default:
        return false;
    }
}
