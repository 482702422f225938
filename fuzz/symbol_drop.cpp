// Drag-and-drop and clipboard data from other programs, as the presenter hands it to the
// model: a format named by the other program (registered by its name, as a drop's custom
// type is), the bytes under it and under CF_TEXT, given to a data window's symbol drop target
// and put on the clipboard, and dropped files' names.
// Input: byte 0 picks the drop form (bits 0-1), whether the payload's window handle (bit 2)
// and link id (bit 3) are replaced by those of an open window (bytes 1 and 2 pick it), and
// whether the format is named by the input (bit 4: byte 3 is the name's length, times 4 with
// bit 5); the rest is the payload, also dropped as a list of files (NUL between names).
// Whatever the bytes: a symbol reaches the window cut to its field and only when the payload's
// handle and id name the same open window, so is the window linked to the source, the same
// data marked as another program's changes nothing, and every dropped name arrives whole.
// link: shell shell_controls
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/doc/DragDrop.h"
#include "shell/LinkRegistry.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

class LinkWnd : public CFormViewUpdateWnd {
public:
    void ReceiveLinkedSymbol(const char* symbol, int32_t type) override {
        FUZZ_CHECK(std::strlen(symbol) < static_cast<size_t>(kLinkTextSize));
        got.push_back(symbol);
        (void)type;
        UpdateLinkSymbol(this, symbol);
    }
    std::vector<std::string> got;
};

// Takes files dropped from outside the way the frames do, through DragQueryFile.
class FileWnd : public pf::Wnd {
public:
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        if (message != pf::WM_DROPFILES) return pf::Wnd::WindowProc(message, wParam, lParam);
        const auto* drop = reinterpret_cast<const pf::DropFilesInfo*>(wParam);
        files.clear();
        const pf::UINT n = pf::DragQueryFile(drop, 0xFFFFFFFFu, nullptr);
        for (pf::UINT i = 0; i < n; ++i) {
            std::string name;
            const pf::UINT len = pf::DragQueryFile(drop, i, &name);
            FUZZ_CHECK(len == name.size());
            files.push_back(name);
        }
        FUZZ_CHECK(pf::DragQueryFile(drop, n, nullptr) == 0);
        return 0;
    }
    std::vector<std::string> files;
};

struct Harness {
    pf::MessageLoop loop;
    FileWnd frame;
    LinkWnd windows[3];
    const char* names[3] = {"Chart", "Stocks", "TopList"};
    int32_t ids[3] = {-1, -1, -1};

    Harness() {
        frame.Create(nullptr, pf::MakeRect(0, 0, 900, 600), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        for (int i = 0; i < 3; ++i)
            windows[i].Create(&frame, pf::MakeRect(10 + 200 * i, 10, 180, 180), static_cast<pf::UINT>(100 + i),
                              pf::WS_CHILD | pf::WS_VISIBLE);
        pf::DragAcceptFiles(&frame);
    }
    void Rejoin() {
        g_LinkRegistry.Reset();
        for (int i = 0; i < 3; ++i) {
            ids[i] = -1;
            JoinLinkGroup(&windows[i], names[i], &ids[i]);
            windows[i].got.clear();
        }
    }
};

template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
    for (size_t i = 0; i < sizeof(T) && at + i < b.size(); ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const int handleOf = data[1] % 3;
    const int idOf = data[2] % 3;
    size_t at = 4;
    std::string formatName = "OBRIDRAGDROP";
    if (flags & 0x10) {
        const size_t n = std::min<size_t>(data[3] * ((flags & 0x20) ? 4u : 1u), size - at);
        formatName.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    std::vector<uint8_t> payload(data + at, data + size);
    if (flags & 0x04) Put<uint64_t>(payload, 120, h.windows[handleOf].GetSafeHwnd().Value());
    if (flags & 0x08) Put<int32_t>(payload, 52, LinkIdOf(&h.windows[idOf]));

    // 0 for an empty name, or once the shared table of names is full; the program's own
    // format keeps its number either way.
    const pf::UINT format = pf::RegisterClipboardFormat(formatName);
    if (format != 0)
        FUZZ_CHECK(pf::GetClipboardFormatName(format) == formatName && formatName.size() <= pf::kMaxClipboardFormatName);
    FUZZ_CHECK(LinkDragFormat() != 0 && pf::RegisterClipboardFormat("OBRIDRAGDROP") == LinkDragFormat());

    pf::DataObject drop;
    if (format != 0) drop.SetData(format, payload);
    drop.SetData(pf::CF_TEXT, payload);

    h.Rejoin();
    LinkWnd& target = h.windows[1];
    static const DropForm forms[] = {DropForm::Standard, DropForm::OptionsOnly, DropForm::ReceiveOnly,
                                     DropForm::Standard};
    const DropForm form = forms[flags & 3];
    CSymbolDropTarget dropTarget("Stocks", form);
    FUZZ_CHECK(dropTarget.Register(&target));
    const bool accepts = dropTarget.CanAccept(drop);
    FUZZ_CHECK(accepts == (format == LinkDragFormat()));
    if (accepts) {
        const int before = g_LinkRegistry.FindGroup(LinkIdOf(&target))->Count();
        // Marked as another program's, the same data changes nothing.
        pf::DataObject outside = drop;
        outside.SetFromOutside(true);
        FUZZ_CHECK(!dropTarget.CanAccept(outside));
        FUZZ_CHECK(!dropTarget.OnDrop(&target, outside, pf::DROPEFFECT_COPY, pf::POINT{20, 20}));
        FUZZ_CHECK(target.got.empty() && g_LinkRegistry.FindGroup(LinkIdOf(&target))->Count() == before);
        dropTarget.OnDrop(&target, drop, pf::DROPEFFECT_COPY, pf::POINT{20, 20});
        const auto group = g_LinkRegistry.FindGroup(LinkIdOf(&target));
        FUZZ_CHECK(group != nullptr);
        FUZZ_CHECK(target.got.size() <= 1);
        // The window of the payload's handle and id when both name the same one, else -1.
        const auto named = [&]() -> int {
            if (payload.size() != 128) return -1;
            uint64_t hwnd = 0;
            int32_t id = 0;
            std::memcpy(&hwnd, payload.data() + 120, sizeof hwnd);
            std::memcpy(&id, payload.data() + 52, sizeof id);
            for (int i = 0; i < 3; ++i)
                if (h.windows[i].GetSafeHwnd().Value() == hwnd && LinkIdOf(&h.windows[i]) == id) return i;
            return -1;
        };
        // Taken only when the payload named a window open here by its handle and its id alike.
        if (!target.got.empty()) FUZZ_CHECK(named() >= 0);
        // Linked: the payload named another open window so.
        if (group->Count() != before) FUZZ_CHECK(form != DropForm::ReceiveOnly && named() >= 0 && named() != 1);
        for (const CLinkedOb& m : group->Members())
            FUZZ_CHECK(strnlen(m.symbol, kLinkTextSize) < static_cast<size_t>(kLinkTextSize) &&
                       strnlen(m.name, kLinkTextSize) < static_cast<size_t>(kLinkTextSize));
    }
    dropTarget.Revoke();

    // The same data on the clipboard comes back whole.
    pf::Clipboard::Empty();
    for (pf::UINT f : drop.GetFormats()) pf::Clipboard::SetData(f, *drop.GetData(f));
    const pf::DataObject pasted = pf::Clipboard::GetContents();
    FUZZ_CHECK(pasted.GetText() == drop.GetText());
    if (format != 0) FUZZ_CHECK(pasted.GetData(format) == drop.GetData(format));
    pf::Clipboard::Empty();

    // The payload as a list of dropped files (NUL between names) reaches the accepting frame
    // from its child, name for name.
    std::vector<std::string> files;
    for (size_t from = 0; from <= payload.size();) {
        size_t to = from;
        while (to < payload.size() && payload[to] != 0) ++to;
        files.emplace_back(payload.begin() + static_cast<long>(from), payload.begin() + static_cast<long>(to));
        from = to + 1;
    }
    h.frame.files.clear();
    FUZZ_CHECK(pf::DropFilesOn(&target, files, pf::POINT{5, 5}));
    FUZZ_CHECK(h.frame.files == files);
    return 0;
}
