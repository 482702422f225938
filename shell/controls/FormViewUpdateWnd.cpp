/*
 * Gives data windows their shared identity and housekeeping, with hook bodies that do nothing or
 * return a fixed value. Construction puts the window into a process-wide table of link ids, and
 * registration gives it a slot among the windows of its kind. Naming the document starts from that
 * slot's number and writes the name back into it, so registration has to come first. OnDestroy
 * gives up the slot, and the destructor removes the link id.
 */
#include "shell/controls/FormViewUpdateWnd.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Resource.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

void RegisterFormViewUpdateWndTemplate() {
    static std::mutex mu;
    // The lock spans both the lookup and the registration, so two callers cannot both find the
    // form absent and register it twice.
    std::lock_guard<std::mutex> guard(mu);
    if (pf::FindDialogTemplate(IDD_FORMVIEWUPDATEWND) != nullptr) return;
    pf::DialogTemplate form;
    form.id = IDD_FORMVIEWUPDATEWND;
    form.isForm = true;
    form.rect = {0, 0, 186, 95};
    pf::ControlTemplate label;
    label.id = pf::IDC_STATIC;
    label.kind = pf::ControlKind::Static;
    label.text = "Data window";
    label.rect = {24, 42, 138, 8};
    form.controls.push_back(std::move(label));
    pf::RegisterDialog(std::move(form));
}

namespace {

// The mutex guards both the map and the counter. The map does not own the windows; each one
// removes its own entry in its destructor.
struct LinkIdTable {
    std::mutex mu;
    std::unordered_map<int32_t, CFormViewUpdateWnd*> live;
    // Seeded from the clock so that the ids of one session rarely meet those that a link
    // file saved in an earlier one.
    uint32_t next = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() >> 10);
};

// Built on first use, so the table exists by the time the first window asks for an id.
LinkIdTable& LinkIds() {
    static LinkIdTable table;
    return table;
}

}  // namespace

void CFormViewUpdateWnd::TakeLinkId() {
    LinkIdTable& t = LinkIds();
    std::lock_guard<std::mutex> guard(t.mu);
    for (;;) {
        const auto id = static_cast<int32_t>(t.next++);
        // The counter is unsigned and wraps without harm: 0xFFFFFFFF becomes -1 and is skipped,
        // then 0 is skipped, then 1 is tried. An id still held by a live window is passed over
        // too.
        if (id == -1 || id == 0 || t.live.count(id) != 0) continue;
        m_nLinkId = id;
        t.live.emplace(id, this);
        return;
    }
}

CFormViewUpdateWnd* CFormViewUpdateWnd::FromLinkId(int32_t linkId) {
    LinkIdTable& t = LinkIds();
    std::lock_guard<std::mutex> guard(t.mu);
    const auto it = t.live.find(linkId);
    return it == t.live.end() ? nullptr : it->second;
}

CFormViewUpdateWnd::CFormViewUpdateWnd() : pf::FormView(IDD_FORMVIEWUPDATEWND) {
    RegisterFormViewUpdateWndTemplate();
    TakeLinkId();
}

CFormViewUpdateWnd::CFormViewUpdateWnd(pf::UINT templateId) : pf::FormView(templateId) { TakeLinkId(); }

// The inner block releases the table's lock before the registry is called, so the two steps do not
// nest.
CFormViewUpdateWnd::~CFormViewUpdateWnd() {
    {
        LinkIdTable& t = LinkIds();
        std::lock_guard<std::mutex> guard(t.mu);
        t.live.erase(m_nLinkId);
    }
    // Normally gone in OnDestroy already; a window never created as a window leaves here.
    UnregisterFromKind();
}

pf::LRESULT CFormViewUpdateWnd::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    return pf::FormView::WindowProc(message, wParam, lParam);
}

int32_t CFormViewUpdateWnd::QueryHook(int32_t, int32_t) { return 0; }
void CFormViewUpdateWnd::RedrawChart() {}
void CFormViewUpdateWnd::NotifyHook(int32_t, int32_t) {}
int32_t CFormViewUpdateWnd::SetSymbol(const char*, int32_t) { return 1; }
void CFormViewUpdateWnd::CancelSymbolEntry() {}
int16_t CFormViewUpdateWnd::GetHookState() { return 0; }
void CFormViewUpdateWnd::OnServerMessage(const char*, short*, int32_t) {}
void CFormViewUpdateWnd::ReceiveLinkedSymbol(const char*, int32_t) {}
void CFormViewUpdateWnd::RecalcChartLayout() {}
void CFormViewUpdateWnd::ApplyChartColors(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t) {}
void CFormViewUpdateWnd::ApplyChartFlags(int32_t, int32_t) {}
void CFormViewUpdateWnd::ApplyChartFonts(const char*, int32_t, int32_t, int32_t, const char*, int32_t, int32_t,
                                         int32_t) {}
void CFormViewUpdateWnd::OnOrderUpdate(COrderTicket*, int32_t) {}
void CFormViewUpdateWnd::TakeTypedFields(std::vector<std::string>&) {}

// Asking again for the kind already held succeeds and keeps the slot. For another kind the old
// slot is given up before the new one is requested, so a failure leaves the window with no slot at
// all.
bool CFormViewUpdateWnd::RegisterInKind(WindowKind kind) {
    CWindowRegistry& reg = GetWindowRegistry(kind);
    if (m_pRegistry == &reg && m_nRegistrySlot >= 0) return true;
    UnregisterFromKind();
    const int slot = reg.Register(this);
    if (slot < 0) return false;
    m_pRegistry = &reg;
    m_nRegistrySlot = slot;
    return true;
}

bool CFormViewUpdateWnd::RegisterInKindOrClose(WindowKind kind) {
    if (RegisterInKind(kind)) return true;
    // The close is posted, not sent, so the creation in progress can finish before the message is
    // handled.
    if (pf::FrameWnd* frame = GetParentFrame())
        frame->PostMessage(pf::WM_CLOSE);
    else
        PostMessage(pf::WM_CLOSE);
    return false;
}

// Clearing both members makes a second call do nothing, which the destructor relies on after
// OnDestroy has already run.
void CFormViewUpdateWnd::UnregisterFromKind() {
    if (m_pRegistry != nullptr && m_nRegistrySlot >= 0) m_pRegistry->Unregister(m_nRegistrySlot, this);
    m_pRegistry = nullptr;
    m_nRegistrySlot = -1;
}

void CFormViewUpdateWnd::OnDestroy() {
    UnregisterFromKind();
    pf::FormView::OnDestroy();
}

std::string CFormViewUpdateWnd::NameWindowDocument(CDataWindowDoc& doc, std::string_view baseName,
                                                   std::string_view extension) {
    CWindowRegistry* reg = m_pRegistry;
    const int slot = m_nRegistrySlot;
    if (!doc.GetFilePath().empty()) {
        std::string title = doc.GetTitle();
        // Only the first dot counts, so "ARCA1.x.y" gives "ARCA1"; a title without a dot is used
        // whole.
        const size_t dot = title.find('.');
        if (dot != std::string::npos) title.resize(dot);
        m_strWindowName = title;
        // Titled by its name, as a window opened afresh is, not by its file's name.
        if (doc.GetTitle() != title) doc.SetTitle(title);
    } else {
        // Slots count from 0 and names from 1. In slot 2 with base name "Stock" the first try is
        // "Stock3", then "Stock4" if another window has that. Without a slot counting starts at 1,
        // and without a registry the first name is taken unchecked.
        int n = slot >= 0 ? slot + 1 : 1;
        std::string name = std::string(baseName) + std::to_string(n);
        while (reg != nullptr && reg->IsNameUsed(name, slot)) name = std::string(baseName) + std::to_string(++n);
        m_strWindowName = name;
        doc.SetPathName(GetWindowDocumentPath(name + std::string(extension)), false);
        doc.SetTitle(name);
    }
    // Storing the name in the slot is what lets the name search of later windows of this kind take
    // it into account.
    if (reg != nullptr && slot >= 0) reg->SetName(slot, m_strWindowName);
    return m_strWindowName;
}

// Uses the path name, which NameWindowDocument also gives to a new document, and not GetFilePath,
// which is empty for a new window.
bool CFormViewUpdateWnd::WriteWindowDocument(const CDataWindowDoc& doc) {
    const std::string& path = doc.GetPathName();
    if (path.empty()) return false;
    if (doc.WriteToFile(path)) return true;
    WriteConnectionLog("window document not written: " + path);
    return false;
}

// Any non-zero value is stored as 1. The value is kept before the early returns, so it survives
// even when there is no floating frame to apply it to.
void CFormViewUpdateWnd::SetAlwaysOnTop(int on, bool floatingFrames) {
    m_nAlwaysOnTop = on != 0 ? 1 : 0;
    if (!floatingFrames) return;
    pf::FrameWnd* frame = GetParentFrame();
    if (frame == nullptr || !frame->IsWindow()) return;
    // The zeros for position and size are ignored because of the flags; only the stacking order
    // changes, and the window is not activated.
    frame->SetWindowPos(m_nAlwaysOnTop != 0 ? pf::HWND_TOPMOST : pf::HWND_NOTOPMOST, 0, 0, 0, 0,
                        pf::SWP_NOMOVE | pf::SWP_NOSIZE | pf::SWP_NOACTIVATE);
}

int CFormViewUpdateWnd::ToggleAlwaysOnTop(bool floatingFrames) {
    SetAlwaysOnTop(m_nAlwaysOnTop != 0 ? 0 : 1, floatingFrames);
    return m_nAlwaysOnTop;
}

// The check mark follows the stored flag even when the item is greyed.
void CFormViewUpdateWnd::PrepareAlwaysOnTopItem(pf::Menu& popup, pf::UINT commandId, bool floatingFrames) const {
    popup.CheckMenuItem(commandId, m_nAlwaysOnTop != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED);
    popup.EnableMenuItem(commandId, floatingFrames ? pf::MF_ENABLED : pf::MF_GRAYED);
}

// The length test guarantees at least one character after the two-letter prefix, so "US" alone
// comes back unchanged. The prefix comparison is case-sensitive: "usmsft" becomes "us:msft".
std::string CFormViewUpdateWnd::DisplaySymbol(std::string_view key) {
    if (key.size() < 3) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

// Unlike DisplaySymbol, this drops any prefix, so "FRABC" and "USABC" both show as "ABC".
std::string CFormViewUpdateWnd::DisplayLinkedSymbol(std::string_view key) {
    return key.size() < 3 ? std::string(key) : std::string(key.substr(2));
}
