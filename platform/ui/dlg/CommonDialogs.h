#pragma once
// The common dialogs (file open/save, colour, font, print) and context menus, each one modal
// request (ModalHost.h) answered by the test's responder, the presenter, or by default
// (IDCANCEL; a menu: 0). The classes keep the framework's shape:
//
//     pf::FileDialog dlg(true, "csv", "", pf::OFN_FILEMUSTEXIST, "CSV (*.csv)|*.csv||", this);
//     if (dlg.DoModal() == pf::IDOK) Load(dlg.GetPathName());
//
// DoModal may be called from any thread (ModalHost.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalHost.h"

namespace pf {

// File dialog flags (the ones the system uses).
// Texts the file dialog shows of its own, given by the string table: the type of a folder.
inline constexpr uint32_t AFX_IDS_FILE_DIALOG_FOLDER = 61920;

inline constexpr unsigned OFN_READONLY = 0x00000001;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x00000008;
inline constexpr unsigned OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr unsigned OFN_CREATEPROMPT = 0x00002000;
inline constexpr unsigned OFN_EXPLORER = 0x00080000;
// Colour dialog flags.
inline constexpr unsigned CC_RGBINIT = 0x00000001;
inline constexpr unsigned CC_FULLOPEN = 0x00000002;
inline constexpr unsigned CC_ANYCOLOR = 0x00000100;
// Font dialog flags.
inline constexpr unsigned CF_SCREENFONTS = 0x00000001;
inline constexpr unsigned CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr unsigned CF_EFFECTS = 0x00000100;
inline constexpr unsigned CF_FIXEDPITCHONLY = 0x00004000;
// Print dialog flags.
inline constexpr unsigned PD_ALLPAGES = 0x00000000;
inline constexpr unsigned PD_PAGENUMS = 0x00000002;
inline constexpr unsigned PD_RETURNDC = 0x00000100;
inline constexpr unsigned PD_PRINTSETUP = 0x00000040;
// TrackPopupMenu flags.
inline constexpr unsigned TPM_LEFTBUTTON = 0x0000;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x0002;
inline constexpr unsigned TPM_LEFTALIGN = 0x0000;
inline constexpr unsigned TPM_CENTERALIGN = 0x0004;
inline constexpr unsigned TPM_RIGHTALIGN = 0x0008;
inline constexpr unsigned TPM_TOPALIGN = 0x0000;
inline constexpr unsigned TPM_VCENTERALIGN = 0x0010;
inline constexpr unsigned TPM_BOTTOMALIGN = 0x0020;
inline constexpr unsigned TPM_NONOTIFY = 0x0080;
inline constexpr unsigned TPM_RETURNCMD = 0x0100;

class FileDialog {
public:
    // The framework's argument order.
    FileDialog(bool openFileDialog, std::string_view defExt = {}, std::string_view fileName = {},
               unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string_view filter = {},
               Wnd* parent = nullptr);
    INT_PTR DoModal();

    std::string GetPathName() const;         // the (first) chosen path
    std::string GetFileName() const;         // its last component
    std::string GetFileExt() const;          // without the dot
    std::string GetFileTitle() const;        // the name without the extension
    std::string GetFolderPath() const;
    const std::vector<std::string>& GetPathNames() const { return m_ofn.paths; }

    FileDialogData m_ofn;                    // filled before DoModal, read after
    bool m_bOpenFileDialog;
    Wnd* m_pParentWnd;
};

class ColorDialog {
public:
    explicit ColorDialog(COLORREF initial = 0, unsigned flags = 0, Wnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.color; }
    void SetCurrentColor(COLORREF c) { m_cc.color = c; }
    // The custom colours, kept for the process as the platform keeps them per session.
    static std::array<COLORREF, 16>& CustomColors();

    ColorDialogData m_cc;
    Wnd* m_pParentWnd;
};

class FontDialog {
public:
    explicit FontDialog(const LogFont* initial = nullptr, unsigned flags = CF_EFFECTS | CF_SCREENFONTS,
                        Wnd* parent = nullptr);
    INT_PTR DoModal();
    void GetCurrentFont(LogFont* out) const { *out = m_cf.font; }
    const LogFont& GetLogFont() const { return m_cf.font; }
    COLORREF GetColor() const { return m_cf.color; }
    int GetSize() const { return m_cf.pointSizeTenths; }
    std::string GetFaceName() const { return m_cf.font.faceName; }

    FontDialogData m_cf;
    Wnd* m_pParentWnd;
};

class PrintDialog {
public:
    explicit PrintDialog(bool printSetupOnly = false, unsigned flags = PD_ALLPAGES, Wnd* parent = nullptr);
    INT_PTR DoModal();
    std::string GetDeviceName() const { return m_pd.printer; }
    int GetCopies() const { return m_pd.copies; }
    int GetFromPage() const { return m_pd.fromPage; }
    int GetToPage() const { return m_pd.toPage; }

    PrintDialogData m_pd;
    Wnd* m_pParentWnd;
};

// Shows `menu` (a pop-up's items) at a screen point for `owner`. With TPM_RETURNCMD returns
// the chosen command id (0: none) and sends nothing; otherwise sends WM_COMMAND (id, 0) to
// the owner and returns whether something was chosen. The owner gets WM_INITMENUPOPUP first
// so that its update handlers can grey and check the items.
UINT TrackPopupMenu(const Menu& menu, unsigned flags, int x, int y, Wnd* owner);
inline UINT TrackPopupMenu(const Menu& menu, unsigned flags, POINT pt, Wnd* owner) {
    return TrackPopupMenu(menu, flags, pt.x, pt.y, owner);
}
// Fills the items' enabled/checked state from the owner's update handlers (CmdUI), as the
// frame does before a menu opens.
void UpdateMenuFromHandlers(Menu& menu, CmdTarget* target);

}  // namespace pf
