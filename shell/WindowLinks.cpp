/*
 * Connects data windows to the link registry and carries symbols between them, by broadcast or by
 * drag-and-drop. Windows are named by link id on the way and looked up again on arrival. A
 * broadcast takes its child ids from the registry, then delivers directly on the pump's thread or
 * queues the symbols and posts to the pump, which drains the queue. A drop unpacks the 128-byte
 * payload, checks the source window, and then reuses the broadcast path before linking the two
 * windows. JoinLinkGroup has to run first, since it creates both the pump and the window's
 * registry record.
 */
#include "shell/WindowLinks.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "shell/LinkRegistry.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

// The drag payload, 128 bytes, little-endian:
//   0 symbol[50], 52 link id, 56 spare (-1), 60 name[50], 112 instrument type, 116 bound,
//   120 window handle (64 bits). The gaps are zero.
constexpr size_t kPayloadSize = 128;
// Each 50-byte text is followed by two bytes of gap, so the integers after them start on multiples
// of four: 50 becomes 52 and 110 becomes 112. The handle takes the last eight bytes, 120 to 127.
constexpr size_t kOffSymbol = 0;
constexpr size_t kOffLinkId = 52;
constexpr size_t kOffSpare = 56;
constexpr size_t kOffName = 60;
constexpr size_t kOffType = 112;
constexpr size_t kOffBound = 116;
constexpr size_t kOffHwnd = 120;

constexpr pf::UINT kMsgDeliver = pf::WM_USER + 1;

// Writes the low byte first whatever the host's byte order: link id 300 (0x12C) at offset 52 gives
// 2C 01 00 00. There is no bounds check; the buffer must already hold at + sizeof(T) bytes.
template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
template <class T>
T Get(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
    return static_cast<T>(v);
}
// Copies at most kLinkTextSize - 1 characters and writes no terminator; that comes from the
// zero-filled buffer. Null leaves the field empty.
void PutText(std::vector<uint8_t>& b, size_t at, const char* text) {
    if (text == nullptr) return;
    std::memcpy(b.data() + at, text, strnlen(text, kLinkTextSize - 1));
}
// Stops at the field's last usable byte even when no terminator is found, so it never reads into
// the next field.
std::string GetText(const std::vector<uint8_t>& b, size_t at) {
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, strnlen(p, kLinkTextSize - 1));
}

struct Pending {
    int32_t window;
    std::string symbol;
    int32_t type;
};

// Symbols on their way from another thread to the user-interface thread; a hidden message
// target there (the pump) delivers them.
struct Delivery {
    std::mutex mu;
    std::deque<Pending> queue;
    pf::HWND pump;
};

Delivery& Deliveries() {
    static Delivery d;
    return d;
}

void DeliverNow(int32_t window, const char* symbol, int32_t type) {
    CFormViewUpdateWnd* child = CFormViewUpdateWnd::FromLinkId(window);
    // A child closed since the broadcast is skipped.
    if (child != nullptr && child->GetSafeHwnd()) child->ReceiveLinkedSymbol(symbol, type);
}

// Entries are taken out one at a time and delivered with the mutex released, because a receiving
// window may broadcast in turn and would otherwise lock the same mutex twice. One call empties the
// queue, so later messages for the same entries find nothing to do.
void DrainPending() {
    Delivery& d = Deliveries();
    for (;;) {
        Pending p;
        {
            std::lock_guard<std::mutex> guard(d.mu);
            if (d.queue.empty()) return;
            p = std::move(d.queue.front());
            d.queue.pop_front();
        }
        DeliverNow(p.window, p.symbol.c_str(), p.type);
    }
}

// The pump of the calling thread's loop; made on first use (the windows' thread).
pf::HWND EnsurePump() {
    Delivery& d = Deliveries();
    {
        std::lock_guard<std::mutex> guard(d.mu);
        // A pump that no longer exists is replaced rather than reused.
        if (d.pump && pf::IsWindow(d.pump)) return d.pump;
    }
    if (pf::MessageLoop::Current() == nullptr) return {};
    const pf::HWND h = pf::RegisterTarget([](pf::HWND, pf::UINT msg, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        if (msg == kMsgDeliver) DrainPending();
        return 0;
    });
    std::lock_guard<std::mutex> guard(d.mu);
    d.pump = h;
    return h;
}

// False for an empty handle, so a broadcast made before any pump exists is queued.
bool OnPumpThread(pf::HWND pump) { return pump && pf::GetWindowThreadId(pump) == std::this_thread::get_id(); }

}  // namespace

int32_t LinkIdOf(const CFormViewUpdateWnd* wnd) { return wnd == nullptr ? -1 : wnd->GetLinkId(); }

pf::UINT LinkDragFormat() {
    static const pf::UINT format = pf::RegisterClipboardFormat("OBRIDRAGDROP");
    return format;
}

void JoinLinkGroup(CFormViewUpdateWnd* wnd, const char* linkName, int32_t* docLinkId, const char* symbolKey,
                   bool byName) {
    if (wnd == nullptr) return;
    EnsurePump();
    const int32_t id = LinkIdOf(wnd);
    const int32_t oldId = docLinkId != nullptr ? *docLinkId : -1;
    // The id left in the document by its previous window goes along, so it must be read before the
    // end of this function overwrites it.
    const int bound = byName ? g_LinkRegistry.BindByName(linkName, id) : g_LinkRegistry.BindWindow(linkName, id, oldId);
    // Zero means that no existing record took the window, so it becomes the parent of a new group.
    // Otherwise only a non-empty symbol is written, which keeps a bound record's symbol when the
    // window opens without one.
    if (bound == 0) {
        auto parent = std::make_unique<CLinkedOb>();
        parent->window = id;
        parent->layoutId = id;
        parent->SetName(linkName);
        parent->SetSymbol(symbolKey);
        parent->bound = 1;
        g_LinkRegistry.AddGroup(std::move(parent));
    } else if (symbolKey != nullptr && *symbolKey != '\0') {
        g_LinkRegistry.UpdateSymbol(id, symbolKey);
    }
    if (docLinkId != nullptr) *docLinkId = id;
}

// The id can stand both as the parent of its own group and as a member of others, so both places
// are cleared.
void LeaveLinkGroup(CFormViewUpdateWnd* wnd) {
    if (wnd == nullptr) return;
    const int32_t id = LinkIdOf(wnd);
    g_LinkRegistry.RemoveGroup(id);
    g_LinkRegistry.RemoveMemberEverywhere(id);
}

void UpdateLinkSymbol(CFormViewUpdateWnd* wnd, const char* symbolKey) {
    if (wnd == nullptr) return;
    g_LinkRegistry.UpdateSymbol(LinkIdOf(wnd), symbolKey);
}

void BroadcastLinkSymbol(CFormViewUpdateWnd* wnd, const char* symbolKey, int32_t instrumentType) {
    if (wnd == nullptr) return;
    // Collected under the registry's lock; delivered after it is released.
    const std::vector<int32_t> children = g_LinkRegistry.BroadcastSymbol(LinkIdOf(wnd), symbolKey);
    if (children.empty()) return;
    const std::string symbol = symbolKey == nullptr ? std::string() : std::string(symbolKey);
    Delivery& d = Deliveries();
    pf::HWND pump;
    {
        std::lock_guard<std::mutex> guard(d.mu);
        pump = d.pump;
    }
    if (OnPumpThread(pump)) {
        DrainPending();   // earlier symbols first
        for (int32_t child : children) DeliverNow(child, symbol.c_str(), instrumentType);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(d.mu);
        // Each entry owns its copy of the text, so the caller's buffer may go once this returns. A
        // single message is enough for all children; without a pump the entries wait for a later
        // drain.
        for (int32_t child : children) d.queue.push_back(Pending{child, symbol, instrumentType});
    }
    if (pump) pf::PostMessage(pump, kMsgDeliver, 0, 0);
}

pf::DataObject MakeSymbolDragData(const CFormViewUpdateWnd* wnd, const char* symbolKey, const char* linkName,
                                  int32_t instrumentType) {
    std::vector<uint8_t> b(kPayloadSize, 0);
    PutText(b, kOffSymbol, symbolKey);
    Put<int32_t>(b, kOffLinkId, LinkIdOf(wnd));
    Put<int32_t>(b, kOffSpare, -1);
    PutText(b, kOffName, linkName);
    Put<int32_t>(b, kOffType, instrumentType);
    Put<int32_t>(b, kOffBound, 1);
    Put<uint64_t>(b, kOffHwnd, wnd != nullptr ? wnd->GetSafeHwnd().Value() : 0);
    pf::DataObject data;
    data.SetData(LinkDragFormat(), std::move(b));
    return data;
}

pf::DROPEFFECT StartSymbolDrag(CFormViewUpdateWnd* wnd, const char* symbolKey, const char* linkName,
                               int32_t instrumentType) {
    if (wnd == nullptr) return pf::DROPEFFECT_NONE;
    pf::DataObject data = MakeSymbolDragData(wnd, symbolKey, linkName, instrumentType);
    const pf::DROPEFFECT done = pf::DoDragDrop(wnd, data, pf::DROPEFFECT_MOVE | pf::DROPEFFECT_COPY);
    data.Empty();
    return done;
}

bool DropLinkedSymbol(CFormViewUpdateWnd* wnd, const pf::DataObject& data, const char* linkName,
                      DropForm form) {
    (void)linkName;
    if (wnd == nullptr || data.IsFromOutside()) return false;
    const auto bytes = data.GetData(LinkDragFormat());
    // The exact size is required before any field is read, as the readers do no bounds checks.
    if (!bytes || bytes->size() != kPayloadSize) return false;
    const std::string symbol = GetText(*bytes, kOffSymbol);
    const std::string name = GetText(*bytes, kOffName);
    const auto type = Get<int32_t>(*bytes, kOffType);
    const auto sourceId = Get<int32_t>(*bytes, kOffLinkId);
    const pf::HWND sourceHwnd = pf::HWND::FromValue(Get<uint64_t>(*bytes, kOffHwnd));
    // Only a window open here may hand over a symbol, named by its handle and its id alike:
    // anything else (another program's window, one closed meanwhile) is refused before
    // anything changes.
    auto* source = dynamic_cast<CFormViewUpdateWnd*>(pf::GetTarget(sourceHwnd));
    if (source == nullptr || source->GetLinkId() != sourceId) return false;

    // Tested ahead of the same-window case, so a ReceiveOnly window dropped on itself still
    // receives its symbol.
    if (form == DropForm::ReceiveOnly) {
        wnd->ReceiveLinkedSymbol(symbol.c_str(), type);
        return true;
    }
    if (form == DropForm::OptionsOnly && type != 1) return false;
    // Dropping a window's symbol on itself counts as handled but changes nothing, so it is never
    // linked to itself.
    if (source == wnd) return true;

    wnd->ReceiveLinkedSymbol(symbol.c_str(), type);
    // Broadcasting before linking means a source that only now becomes a child isn't sent its own
    // symbol back.
    BroadcastLinkSymbol(wnd, symbol.c_str(), type);
    // This name is the source's, from the payload, not the receiving window's.
    if (name == "TopList" || name == "TradeManager") return true;
    LinkWindows(LinkIdOf(wnd), sourceId, symbol.c_str(), name.c_str());
    return true;
}

CSymbolDropTarget::CSymbolDropTarget(const char* linkName, DropForm form) : m_form(form) {
    std::memset(m_szLinkName, 0, sizeof m_szLinkName);
    // At most 49 characters are copied, so the last byte stays zero as terminator.
    if (linkName != nullptr) std::memcpy(m_szLinkName, linkName, strnlen(linkName, sizeof m_szLinkName - 1));
}

// Checks only origin and format; payload size and source window are checked at the drop.
bool CSymbolDropTarget::CanAccept(const pf::DataObject& data) const {
    return !data.IsFromOutside() && data.IsDataAvailable(LinkDragFormat());
}

bool CSymbolDropTarget::OnDrop(pf::Wnd* wnd, const pf::DataObject& data, pf::DROPEFFECT, pf::POINT) {
    // The window this target is registered for comes first, the one passed in is the fallback. If
    // neither is a CFormViewUpdateWnd, the null target makes DropLinkedSymbol return false.
    auto* target = dynamic_cast<CFormViewUpdateWnd*>(GetWindow());
    if (target == nullptr) target = dynamic_cast<CFormViewUpdateWnd*>(wnd);
    return DropLinkedSymbol(target, data, m_szLinkName, m_form);
}
