#pragma once
// Feeding the one window a FuzzWindowHost opened: the fuzz input taken as server messages, one a
// line, handed to the window as the dispatcher and its worker hand them over.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "shell/PersistFrames.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowKinds.h"

// Gives `kind` the factories of its document and view and nothing more, so a target opens that
// window without the rest of its folder's kinds.
template <WindowKind kind, class Doc, class View>
void RegisterKindAlone() {
    SetWindowKindFactories(kind, WindowKindFactories{
                                     []() -> std::unique_ptr<pf::Document> { return std::make_unique<Doc>(); },
                                     [] { return new CChildFrame; },
                                     [] { return new CChildFrame1; },
                                     [] { return new View; },
                                 });
}

// The host with its window as the view class the target drives. `ready` (optional) runs once,
// after the window opened, for what every input takes as given.
template <class View>
struct FuzzWindow : FuzzWindowHost {
    View* view = nullptr;   // null when the kind did not open

    FuzzWindow(const std::string& name, pf::UINT titleId, void (*registerKinds)(), WindowKind kind,
               void (*ready)(View&) = nullptr)
        : FuzzWindowHost(name, titleId, registerKinds, kind), view(dynamic_cast<View*>(window)) {
        if (view != nullptr && ready != nullptr) ready(*view);
    }
};

// Calls `each(line)` for every line of the input split at '\n' (the last one without its '\n').
template <class Each>
void ForEachFuzzLine(const uint8_t* data, size_t size, Each&& each) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        each(line);
    }
}

// The message a line stands for: a line starting with '!' is framed SOH..ETX in its place, so
// inputs reach whole frames as the dispatcher hands them over; any other line is sent as it is.
inline void FrameFuzzLine(std::string_view line, std::string& message) {
    if (!line.empty() && line[0] == '!') {
        message.assign("\x01");
        message.append(line.substr(1));
        message.push_back('\x03');
    } else {
        message.assign(line);
    }
}

// Calls `each(message)` for every line of the input, framed as FrameFuzzLine frames it.
template <class Each>
void ForEachFuzzMessage(const uint8_t* data, size_t size, Each&& each) {
    std::string message;
    ForEachFuzzLine(data, size, [&](std::string_view line) {
        FrameFuzzLine(line, message);
        each(message);
    });
}

// The window's intake as the dispatcher calls it. The length travels as a short and no frame the
// dispatcher passes on is longer than 1024, so a longer message is not sent.
inline void SendToIntake(CFormViewUpdateWnd& window, const std::string& message, int32_t source) {
    if (message.size() > 1024) return;
    short length = static_cast<short>(message.size());
    window.OnServerMessage(message.data(), &length, source);
}

// The worker's handling: the message taken apart by `parse` and, when the window applies it,
// applied. Every field stays within `fieldChars`, as the window's fields are cut.
template <class Message, class Window>
void ParseAndApply(Window& window, const std::string& message, bool (*parse)(const char*, int, Message&),
                   size_t fieldChars) {
    Message parsed;
    if (!parse(message.data(), static_cast<int>(message.size()), parsed)) return;
    for (const std::string& field : parsed.fields) FUZZ_CHECK(field.size() <= fieldChars);
    window.ApplyMessage(parsed);
}
