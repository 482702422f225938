/*
 * Fixes the numbers and plain records that the window code, the controls and their callers
 * exchange in styles, calls and messages; there is no behaviour here. Styles and the SWP_, RDW_
 * and WPF_ values are bits joined with |, while show commands, GetWindow relations, notification
 * codes and command ids are single values to compare with ==. Several groups reuse the same small
 * numbers, so a value has a meaning only together with the message or control it came with. The
 * records carry defaults, so a caller fills in just the fields it needs.
 */
#pragma once
// Window styles, show and position flags, creation and placement records, and the
// notification codes of the standard controls, with the values the system's code uses.
#include <cstdint>
#include <string>

#include "platform/gdi/Types.h"
#include "platform/ui/Types.h"

namespace pf {

using DWORD = uint32_t;
using LONG_PTR = intptr_t;

// Declared only, since CREATESTRUCT stores no more than a pointer to it; this keeps the header
// independent of Wnd.h.
class Wnd;

// --- Window styles ---
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// Uses the top bit, so styles must stay in an unsigned 32-bit type.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME. Test for a caption with (style & WS_CAPTION) == WS_CAPTION,
// because a window with just a border also gives a nonzero result.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// Same bit as WS_MINIMIZEBOX. On a child control it starts a group, which is how Button::GetGroup
// reads it; on a top-level window it means the minimise box.
inline constexpr DWORD WS_GROUP = 0x00020000;
// Same bit as WS_MAXIMIZEBOX, again told apart by the kind of window.
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Zero, so a test with & can never find it; an overlapped window is one with neither WS_POPUP nor
// WS_CHILD.
inline constexpr DWORD WS_TILED = WS_OVERLAPPED;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Adds up to 0x00CF0000, which includes the bits shared with WS_GROUP and WS_TABSTOP.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// --- Extended styles ---
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
// Zero: it stands for the absence of WS_EX_RIGHT and cannot be tested as a bit.
inline constexpr DWORD WS_EX_LEFT = 0x00000000;
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
inline constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
inline constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// --- ShowWindow ---
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Equal to SW_SHOWNORMAL, as SW_MAXIMIZE is to SW_SHOWMAXIMIZED; a switch can name only one of
// each pair.
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;

// --- SetWindowPos ---
inline constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO... bits switch parts of the work off, so in Win32 flags of 0 ask for a move, a resize
// and a restack together.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// Z-order places for SetWindowPos. Real handles count up from 1 and never reach these.
inline constexpr HWND HWND_TOP = HWND();
// Win32 uses 1 here, which could be a real handle in this numbering, so the value is taken from
// the top of the 64-bit range instead. The next two keep the Win32 values -2 and -1.
inline constexpr HWND HWND_BOTTOM = HWND::FromValue(~uint64_t{0} - 2);
inline constexpr HWND HWND_NOTOPMOST = HWND::FromValue(~uint64_t{0} - 1);
inline constexpr HWND HWND_TOPMOST = HWND::FromValue(~uint64_t{0});

// --- Get/SetWindowLongPtr ---
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
// Another name for GWL_ID, with the same index. These indexes are negative because Win32 leaves 0
// and up for a window's extra bytes.
inline constexpr int GWLP_ID = -12;
inline constexpr int GWLP_USERDATA = -21;

// --- GetWindow ---
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// --- RedrawWindow ---
inline constexpr UINT RDW_INVALIDATE = 0x0001;
// Has an effect only with RDW_INVALIDATE, since Wnd::RedrawWindow passes it on as the erase
// argument of InvalidateRect.
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_FRAME = 0x0400;

// WM_SHOWWINDOW lParam (0 when ShowWindow was called)
inline constexpr UINT SW_PARENTCLOSING = 1;
// A reason, not a show command, although 1 and 3 are also SW_SHOWNORMAL and SW_SHOWMAXIMIZED.
inline constexpr UINT SW_PARENTOPENING = 3;

// WM_CREATE's lParam points at this. `name` is the window text (UTF-8).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    UINT id = 0;
    Wnd* parent = nullptr;   // the parent (child windows) or owner (top-level windows)
    HWND hwndParent;
    // Height comes before width and y before x, which matters to a positional initialiser.
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    // Being a std::string, it makes the record unfit for memset or memcpy.
    std::string name;
    DWORD dwExStyle = 0;
};

// Where a top-level or MDI child window sits when shown normally, minimised or maximised.
inline constexpr UINT WPF_SETMINPOSITION = 0x0001;
// For a minimised window: restoring it brings it back maximised instead of at its normal size.
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;   // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_HIDE
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition;          // in the parent's client coordinates (screen for top-level)
};

// --- Notifications (WM_NOTIFY) ---
struct NMHDR {
    // In Win32, larger notification records begin with this header, so a handler reads code first
    // and only then casts lParam to the larger type.
    HWND hwndFrom;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

inline constexpr UINT NM_FIRST = 0;
// Unsigned subtraction wraps, which is well defined: with a 32-bit UINT this is 0xFFFFFFFF and
// NM_CLICK is 0xFFFFFFFE. Keep codes in a UINT; widened to 64 bits they no longer equal -1 or -2.
inline constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
inline constexpr UINT NM_CLICK = NM_FIRST - 2;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3;
inline constexpr UINT NM_RETURN = NM_FIRST - 4;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
inline constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
inline constexpr UINT NM_HOVER = NM_FIRST - 13;

// --- Control notifications (HIWORD of WM_COMMAND's wParam) ---
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT BN_DOUBLECLICKED = 5;
inline constexpr UINT BN_SETFOCUS = 6;
inline constexpr UINT BN_KILLFOCUS = 7;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_ERRSPACE = 0x0500;
inline constexpr UINT EN_MAXTEXT = 0x0501;
inline constexpr UINT EN_HSCROLL = 0x0601;
inline constexpr UINT EN_VSCROLL = 0x0602;
// A HIWORD is at most 0xFFFF, so a 32-bit -1, as the NM_ codes have, would never match here.
inline constexpr UINT CBN_ERRSPACE = 0xFFFF;   // -1 in 16 bits
// Overlaps LBN_SELCHANGE and others, so the control that sent the code must be known before it is
// read.
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
// ComboBox sends this before CBN_EDITCHANGE, despite the higher number.
inline constexpr UINT CBN_EDITUPDATE = 6;
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;
// ComboBox sends this or CBN_SELENDCANCEL before CBN_CLOSEUP when an open list closes through
// CloseUp.
inline constexpr UINT CBN_SELENDOK = 9;
inline constexpr UINT CBN_SELENDCANCEL = 10;
inline constexpr UINT LBN_ERRSPACE = 0xFFFE;   // -2 in 16 bits
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT LBN_SELCANCEL = 3;
inline constexpr UINT LBN_SETFOCUS = 4;
inline constexpr UINT LBN_KILLFOCUS = 5;
inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;

// OnCtlColor's kind of control (WM_CTLCOLORMSGBOX + kind is the message).
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
// The order must follow that of the messages, as the kind is added to the first one:
// CTLCOLOR_STATIC is WM_CTLCOLORMSGBOX + 6.
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// WM_COMMAND's HIWORD(wParam) when lParam is 0: a menu or tool-bar command, or an accelerator.
inline constexpr UINT CMDSRC_MENU = 0;
// Equals CBN_SELCHANGE and LBN_SELCHANGE, as CMDSRC_MENU equals BN_CLICKED, so check that lParam
// is 0 before reading the code this way.
inline constexpr UINT CMDSRC_ACCELERATOR = 1;

// Standard dialog command ids.
inline constexpr UINT IDOK = 1;
// The ids start at 1, which leaves 0 free to mean none, as in Button::GetCheckedRadioButton.
inline constexpr UINT IDCANCEL = 2;
inline constexpr UINT IDABORT = 3;
inline constexpr UINT IDRETRY = 4;
inline constexpr UINT IDIGNORE = 5;
inline constexpr UINT IDYES = 6;
inline constexpr UINT IDNO = 7;
inline constexpr UINT IDCLOSE = 8;
inline constexpr UINT IDHELP = 9;

}  // namespace pf
