/*
 * Turns each dialog or context menu into a ModalRequest and runs it on the user-interface thread.
 * The four dialog classes hold their settings and answers in one data struct; DoModal passes it
 * through RunDataRequest, which works on a copy and writes it back on IDOK, so the getters
 * afterwards read the same struct that was set up before. TrackPopupMenu takes its own path: it
 * copies the menu, lets the owner's handlers update the copy, dispatches it and checks the answer
 * against that updated copy before returning or posting the command.
 */
#include "platform/ui/dlg/CommonDialogs.h"

#include <memory>

#include "platform/ui/CmdTarget.h"
#include "platform/ui/WinApp.h"

namespace pf {

namespace {

// Runs one request on the user-interface thread with a copy of the data the caller keeps;
// the copy comes back only with IDOK (a refused or cancelled call leaves the caller's alone).
template <class Data>
INT_PTR RunDataRequest(ModalKind kind, Wnd* parent, Data& data, Data* ModalRequest::*field) {
    // Shared ownership, captured by value, keeps both objects alive for as long as the lambda
    // exists, independent of this stack frame.
    auto shared = std::make_shared<Data>(data);
    auto result = std::make_shared<Data>();
    // The window crosses threads as a handle and is looked up again over there, so no Wnd pointer
    // is held while the call waits.
    const HWND ownerH = parent != nullptr ? parent->GetSafeHwnd() : HWND();
    const INT_PTR r = RunOnModalUiThread(
        [kind, ownerH, shared, result, field]() -> INT_PTR {
            ModalRequest req;
            req.kind = kind;
            req.owner = Wnd::FromHandle(ownerH);
            if (req.owner == nullptr) req.owner = Wnd::GetActiveWindow();
            // The pointer to member picks the slot of ModalRequest that matches Data, so one
            // template serves all four dialogs. The answer is written through this pointer into
            // the shared copy.
            req.*field = shared.get();
            const INT_PTR answer = DispatchModalRequest(req);
            *result = *shared;
            return answer;
        },
        IDCANCEL);
    if (r == IDOK) data = *result;
    return r;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- file

FileDialog::FileDialog(bool openFileDialog, std::string_view defExt, std::string_view fileName, unsigned flags,
                       std::string_view filter, Wnd* parent)
    : m_bOpenFileDialog(openFileDialog), m_pParentWnd(parent) {
    m_ofn.defaultExt = std::string(defExt);
    m_ofn.fileName = std::string(fileName);
    m_ofn.flags = flags;
    m_ofn.filter = std::string(filter);
    m_ofn.multiSelect = (flags & OFN_ALLOWMULTISELECT) != 0;
}

// Clearing the paths first keeps a previous run's choice out of this one; after a cancel
// GetPathName therefore falls back to fileName.
INT_PTR FileDialog::DoModal() {
    m_ofn.paths.clear();
    const INT_PTR r = RunDataRequest(m_bOpenFileDialog ? ModalKind::FileOpen : ModalKind::FileSave, m_pParentWnd,
                                     m_ofn, &ModalRequest::file);
    if (r != IDOK) return r;
    // An answer that fills in just the name still counts as a choice. From here on paths must hold
    // at least one entry, which resize(1) and front() below rely on.
    if (m_ofn.paths.empty() && !m_ofn.fileName.empty()) m_ofn.paths.push_back(m_ofn.fileName);
    if (m_ofn.paths.empty()) return IDCANCEL;   // "OK" with nothing chosen
    if (!m_ofn.multiSelect) m_ofn.paths.resize(1);
    // Only the last component is searched for a dot: with "csv", "/data.v1/report" becomes
    // "/data.v1/report.csv", while "report.txt" stays as it is.
    if (!m_ofn.defaultExt.empty())
        for (auto& p : m_ofn.paths)
            if (BaseName(p).find('.') == std::string::npos) p += "." + m_ofn.defaultExt;
    m_ofn.fileName = m_ofn.paths.front();
    return IDOK;
}

std::string FileDialog::GetPathName() const { return m_ofn.paths.empty() ? m_ofn.fileName : m_ofn.paths.front(); }
std::string FileDialog::GetFileName() const { return BaseName(GetPathName()); }
// The last dot decides: "a.tar.gz" gives "gz" here and "a.tar" as the title. A name without a dot
// has an empty extension.
std::string FileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
std::string FileDialog::GetFileTitle() const {
    const std::string name = GetFileName();
    // Without a dot find_last_of gives npos, and substr then returns the whole name.
    return name.substr(0, name.find_last_of('.'));
}
std::string FileDialog::GetFolderPath() const {
    const std::string path = GetPathName();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// ---------------------------------------------------------------- colour, font, print

ColorDialog::ColorDialog(COLORREF initial, unsigned flags, Wnd* parent) : m_pParentWnd(parent) {
    m_cc.color = initial;
    m_cc.flags = flags | CC_RGBINIT;
    // The palette is copied at construction and goes back to the shared one only after IDOK, so
    // edits in a cancelled dialog are dropped.
    m_cc.custom = CustomColors();
}

std::array<COLORREF, 16>& ColorDialog::CustomColors() {
    static std::array<COLORREF, 16> colors = [] {
        std::array<COLORREF, 16> c;
        c.fill(RGB(255, 255, 255));
        return c;
    }();
    return colors;
}

INT_PTR ColorDialog::DoModal() {
    const INT_PTR r = RunDataRequest(ModalKind::Color, m_pParentWnd, m_cc, &ModalRequest::color);
    if (r == IDOK) CustomColors() = m_cc.custom;
    return r;
}

FontDialog::FontDialog(const LogFont* initial, unsigned flags, Wnd* parent) : m_pParentWnd(parent) {
    if (initial != nullptr) m_cf.font = *initial;
    m_cf.flags = flags | (initial != nullptr ? CF_INITTOLOGFONTSTRUCT : 0);
}

// A height counts by its magnitude, negative or positive: -16 gives 16 * 720 / 96 = 120, that is
// 12 points. A size the answer supplied is kept.
INT_PTR FontDialog::DoModal() {
    const INT_PTR r = RunDataRequest(ModalKind::Font, m_pParentWnd, m_cf, &ModalRequest::font);
    // The size in tenths of a point from a character height at 96 dpi when not given.
    if (r == IDOK && m_cf.pointSizeTenths == 0 && m_cf.font.height != 0)
        m_cf.pointSizeTenths = MulDiv(m_cf.font.height < 0 ? -m_cf.font.height : m_cf.font.height, 720, 96);
    return r;
}

PrintDialog::PrintDialog(bool printSetupOnly, unsigned flags, Wnd* parent) : m_pParentWnd(parent) {
    m_pd.flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
}

INT_PTR PrintDialog::DoModal() { return RunDataRequest(ModalKind::Print, m_pParentWnd, m_pd, &ModalRequest::print); }

// ---------------------------------------------------------------- context menus

namespace {

// Carries an update handler's calls over to the menu item with the same command id. Each override
// calls the base first, then changes the menu.
class MenuItemCmdUI : public CmdUI {
public:
    MenuItemCmdUI(Menu& menu, UINT id) : CmdUI(id), menu_(menu) {}
    void Enable(bool on) override {
        CmdUI::Enable(on);
        menu_.EnableMenuItem(m_nID, on ? MF_ENABLED : MF_GRAYED);
    }
    void SetCheck(int c) override {
        CmdUI::SetCheck(c);
        // A menu item has just two check states here, so every nonzero value shows as checked.
        menu_.CheckMenuItem(m_nID, c != 0 ? MF_CHECKED : MF_UNCHECKED);
    }
    void SetRadio(bool on) override {
        CmdUI::SetRadio(on);
        menu_.CheckMenuItem(m_nID, on ? MF_CHECKED : MF_UNCHECKED);
    }
    void SetText(const std::string& t) override {
        CmdUI::SetText(t);
        const uint32_t state = menu_.GetMenuState(m_nID, MF_BYCOMMAND);
        // The current state is passed back in because ModifyMenu sets flags and text together;
        // otherwise a new text would lose an earlier grey or check mark.
        if (state != kMenuNotFound) menu_.ModifyMenu(m_nID, state & ~MF_POPUP, m_nID, t);
    }

private:
    Menu& menu_;
};

// Accepts an answer only if the id is a command in this menu that the user could have picked: not
// 0, greyed, disabled, a separator or a submenu.
bool IsChoosable(const Menu& menu, UINT id) {
    const Menu::Item* item = menu.FindCommand(id);
    return item != nullptr && id != 0 && !(item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

}  // namespace

void UpdateMenuFromHandlers(Menu& menu, CmdTarget* target) {
    if (target == nullptr) return;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (Menu* sub = menu.GetSubMenu(i)) {
            // Submenus are updated depth first with the same target; the submenu entry itself gets
            // no handler call.
            UpdateMenuFromHandlers(*sub, target);
            continue;
        }
        const uint32_t id = menu.GetMenuItemID(i);
        if (id == 0 || id == kMenuNotFound) continue;
        MenuItemCmdUI ui(menu, id);
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, true);
    }
}

UINT TrackPopupMenu(const Menu& menu, unsigned flags, int x, int y, Wnd* owner) {
    const HWND ownerH = owner != nullptr ? owner->GetSafeHwnd() : HWND();
    // Handlers grey, check and rename items in this copy, so the caller's menu stays unchanged.
    auto copy = std::make_shared<Menu>(menu);
    const INT_PTR r = RunOnModalUiThread(
        [copy, ownerH, flags, x, y]() -> INT_PTR {
            Wnd* o = Wnd::FromHandle(ownerH);
            if (o != nullptr) {
                o->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(copy.get()), 0);
                // The message handler may have destroyed the owner, so the handle is looked up
                // again before the pointer is used.
                if ((o = Wnd::FromHandle(ownerH)) != nullptr) UpdateMenuFromHandlers(*copy, o);
            }
            // Lives on this stack, which suffices because the request is used only until
            // DispatchModalRequest returns.
            ContextMenuData data{copy.get(), POINT{x, y}, flags};
            ModalRequest req;
            req.kind = ModalKind::ContextMenu;
            req.owner = o;
            req.menu = &data;
            const INT_PTR id = DispatchModalRequest(req);
            if (id == 0) return 0;
            // Tested after the handlers ran, so an item they have just greyed is refused and
            // counts as nothing chosen.
            if (!IsChoosable(*copy, static_cast<UINT>(id))) {
                ModalLog("context menu answered with " + std::to_string(id) + ", not an enabled item");
                return 0;
            }
            return id;
        },
        0);
    if (r == 0) return 0;
    if (flags & TPM_RETURNCMD) return static_cast<UINT>(r);
    // As the platform does, the command arrives after the menu has closed.
    PostMessage(ownerH, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(r), 0), 0);
    return 1;
}

}  // namespace pf
