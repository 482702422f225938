// Persistent frames: the layout's placement applied when a frame is first shown.
#include "shell/PersistFrames.h"

#include <cstdlib>

#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/View.h"
#include "shell/ClientApp.h"

std::atomic<int> g_LayoutWindowCount{0};
std::atomic<int> g_LayoutEntryIndex{0};
std::atomic<int> g_LayoutRestored{0};

namespace {

// The frame border the maximised position sits outside of (the presenter draws the frames).
constexpr int kBorderWidth = 4;
constexpr int kBorderHeight = 4;
constexpr size_t kMaxLayoutNameChars = 63;

// Needs pos to be within the text, since substr throws beyond the end. In "0010 0020 0400 0300"
// position 5 gives "0020", read as 20; a field without a leading number gives 0.
int FieldAt(std::string_view text, size_t pos) {
    const std::string field(text.substr(pos, 4));
    return std::atoi(field.c_str());
}

void ShowAndActivate(pf::FrameWnd* frame, int cmdShow) {
    pf::WINDOWPLACEMENT wp;
    // A minimised or maximised frame asked to show normally is restored first, because the next
    // line skips a frame that is already visible.
    if (cmdShow == pf::SW_SHOWNORMAL && frame->GetWindowPlacement(&wp) && wp.showCmd != pf::SW_SHOWNORMAL)
        frame->ShowWindow(pf::SW_RESTORE);
    if (!(frame->GetStyle() & pf::WS_VISIBLE) || cmdShow != pf::SW_SHOWNORMAL) frame->ShowWindow(cmdShow);
    // A frame opened minimised must not take the activation from the window in use.
    if (cmdShow != pf::SW_SHOWMINNOACTIVE && frame->IsTopLevel()) frame->SetActiveWindow();
    if (pf::View* v = frame->GetActiveView()) v->OnActivateView(true, v, nullptr);
}

}  // namespace

std::string CurrentLayoutName() {
    return pf::GetPrivateProfileString("LayOut", "CurLayOut", "", g_MainIniPath).substr(0, kMaxLayoutNameChars);
}

std::string CurrentLayoutIniPath() {
    // An empty name means no layout is current.
    const std::string name = CurrentLayoutName();
    if (name.empty()) return g_MainIniPath;
    const auto folder = pf::ConfinedPath(DataFolder(), name);
    if (!folder) return g_MainIniPath;
    // The folder and layout.ini are looked up in any letter case. When nothing matches, the name
    // as given is used, so a path comes back even for a file that does not exist yet.
    const std::string actual = pf::FindFileNoCase(DataFolder(), name).value_or(name);
    const std::string dir = pf::JoinPath(DataFolder(), actual);
    return pf::JoinPath(dir, pf::FindFileNoCase(dir, "layout.ini").value_or("layout.ini"));
}

bool ParseLayoutRectangle(std::string_view text, pf::RECT* out) {
    // The last field starts at 15 and is four characters wide, hence 19; the trailing blank is not
    // required. On false, *out keeps its old value, which Restore relies on.
    if (text.size() < 19 || out == nullptr) return false;
    *out = pf::RECT{FieldAt(text, 0), FieldAt(text, 5), FieldAt(text, 10), FieldAt(text, 15)};
    return true;
}

std::string FormatLayoutRectangle(const pf::RECT& r) {
    char buf[64];
    // Values from -999 to 9999 take exactly four characters, which keeps the fields at the
    // positions the parser reads: 10, 20, 400, 300 gives "0010 0020 0400 0300 ", and -5 is written
    // "-005" and reads back as -5.
    std::snprintf(buf, sizeof buf, "%04d %04d %04d %04d ", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    return buf;
}

// ---- CPlacementStore ----------------------------------------------------------------------------

CPlacementStore::CPlacementStore(pf::FrameWnd* frame, std::string section)
    : m_frame(frame), m_section(section.empty() ? "Window size" : std::move(section)) {}

void CPlacementStore::Restore() {
    m_restorePending = false;
    if (m_frame == nullptr || !m_frame->IsWindow()) return;
    pf::WINDOWPLACEMENT wp;
    // The present placement is the fallback: without a usable "Rectangle" entry the frame keeps
    // its own normal rectangle, still subject to the fitting below.
    m_frame->GetWindowPlacement(&wp);
    pf::RECT rect = wp.rcNormalPosition;
    const std::string ini = CurrentLayoutIniPath();
    // Index 3 reads section "Windows3", so the index must be set before the frame is activated.
    const std::string section = "Windows" + std::to_string(g_LayoutEntryIndex.load());
    const std::string text = pf::GetPrivateProfileString(section, "Rectangle", "", ini).substr(0, 50);
    if (!text.empty()) ParseLayoutRectangle(text, &rect);
    // A layout may have been saved on a larger screen or with windows shrunk to strips: the
    // window comes back inside the window area and at no less than its useful size.
    if (auto* child = dynamic_cast<pf::MDIChildWnd*>(m_frame); child != nullptr && child->GetMDIFrame() != nullptr)
        rect = child->GetMDIFrame()->FitChildInClient(child, rect);
    const bool iconized = ReadSettingInt(ini, section, "Iconized", 0) != 0;
    const bool maximized = ReadSettingInt(ini, section, "Maximized", 0) != 0;
    // Minimised wins over maximised for the show command; the maximised state then survives as the
    // restore flag.
    if (iconized) {
        m_showCmd = pf::SW_SHOWMINNOACTIVE;
        wp.flags = maximized ? pf::WPF_RESTORETOMAXIMIZED : pf::WPF_SETMINPOSITION;
    } else if (maximized) {
        m_showCmd = pf::SW_SHOWMAXIMIZED;
        wp.flags = pf::WPF_RESTORETOMAXIMIZED;
    } else {
        m_showCmd = pf::SW_SHOWNORMAL;
        wp.flags = pf::WPF_SETMINPOSITION;
    }
    wp.showCmd = m_showCmd;
    wp.ptMinPosition = pf::POINT{0, 0};
    wp.ptMaxPosition = pf::POINT{-kBorderWidth, -kBorderHeight};
    wp.rcNormalPosition = rect;
    if (iconized && maximized) {
        // Minimised from the maximised state, so that restoring it maximises it again.
        const pf::HWND h = m_frame->GetSafeHwnd();
        // The frame is maximised first and minimised in a second step, while m_showCmd stays at
        // the minimised command for the caller.
        wp.showCmd = pf::SW_SHOWMAXIMIZED;
        m_frame->SetWindowPlacement(&wp);
        // Applying the placement can destroy the frame, and this store is a member of it. The
        // handle was therefore copied to a local, and the lookup touches no member until the frame
        // is known to exist.
        if (pf::Wnd::FromHandle(h) != nullptr) m_frame->ShowWindow(pf::SW_SHOWMINNOACTIVE);
        return;
    }
    m_frame->SetWindowPlacement(&wp);
}

bool CPlacementStore::ActivationShowCommand(int* cmdShow) {
    // Once the layout is restored the entry is not read, and the frame keeps the placement it was
    // created with.
    if (g_LayoutRestored.load() == 1) {
        *cmdShow = pf::SW_SHOWNORMAL;
        return true;
    }
    const pf::HWND self = m_frame->GetSafeHwnd();
    Restore();
    // m_showCmd may be read only after this check, because the store goes away with its frame.
    if (!pf::Wnd::FromHandle(self)) return false;
    *cmdShow = static_cast<int>(m_showCmd);
    return true;
}

// ---- child frames -------------------------------------------------------------------------------

CPersistMDIChildFrame::CPersistMDIChildFrame() : placement_(this, "Child Windows") {}

void CPersistMDIChildFrame::InitialUpdateFrame(pf::Document* doc, bool makeVisible) {
    // The base class is told not to show the frame, so that it does not appear before its layout
    // placement is applied. ActivateFrame shows it afterwards; the -1 is replaced there by the
    // chosen command.
    pf::MDIChildWnd::InitialUpdateFrame(doc, false);
    if (makeVisible) ActivateFrame(-1);
}

void CPersistMDIChildFrame::ActivateFrame(int cmdShow) {
    const pf::HWND self = GetSafeHwnd();
    // False means this object no longer exists, so nothing may be touched after it.
    if (!placement_.ActivationShowCommand(&cmdShow)) return;
    ShowAndActivate(this, cmdShow);
    // Showing and activating run window and view handlers, which may close the frame; the handle
    // is checked again before the last call.
    if (!FromHandle(self)) return;
    if (cmdShow != pf::SW_SHOWMINNOACTIVE) MDIActivate();
}

CPersistMDIChildFrame1::CPersistMDIChildFrame1() : placement_(this, "Child Windows") {}

int CPersistMDIChildFrame1::OnCreate(pf::CREATESTRUCT* cs) {
    // -1 reports failed creation and is passed on before the menu is touched.
    if (pf::FrameWnd::OnCreate(cs) == -1) return -1;
    SetMenu(pf::Menu());
    return 0;
}

void CPersistMDIChildFrame1::InitialUpdateFrame(pf::Document* doc, bool makeVisible) {
    pf::FrameWnd::InitialUpdateFrame(doc, false);
    if (makeVisible) ActivateFrame(-1);
}

void CPersistMDIChildFrame1::ActivateFrame(int cmdShow) {
    if (!placement_.ActivationShowCommand(&cmdShow)) return;
    // Being top-level, this frame is activated inside ShowAndActivate and needs no MDI activation.
    // Nothing uses the object afterwards, so no second handle check is needed.
    ShowAndActivate(this, cmdShow);
}

// ---- main frame ---------------------------------------------------------------------------------

CPersistMDIFrame::CPersistMDIFrame() : placement_(this, "Main Frame") {}

void CPersistMDIFrame::RestoreAndShow() {
    // Restore reads its section from this index, so it has to be set first.
    g_LayoutEntryIndex.store(g_LayoutEntryCount.load());
    placement_.Restore();
    ShowWindow(static_cast<int>(placement_.m_showCmd));
}

void SetFrameTopMost(pf::FrameWnd* frame, bool on) {
    if (frame == nullptr || !frame->IsWindow()) return;
    // The zero position and size are ignored because of the no-move and no-size flags; the frame
    // changes its stacking group without taking the focus.
    frame->SetWindowPos(on ? pf::HWND_TOPMOST : pf::HWND_NOTOPMOST, 0, 0, 0, 0,
                        pf::SWP_NOMOVE | pf::SWP_NOSIZE | pf::SWP_NOACTIVATE);
}
