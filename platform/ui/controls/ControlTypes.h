/*
 * Gives controls and their parents a common vocabulary: style bits to create a control with,
 * messages to send it, and codes and records that come back. A control fills a notification record
 * and sends its address to the parent, whose answer or changes to the record steer what the
 * control does next. Style values are reused from one control class to another, so a bit has
 * meaning only together with the class of the window that carries it. Some groups are separate
 * flags and others are numbers packed under a mask, and the two must be tested differently.
 */
#pragma once
// Styles, messages, notification codes and notification records of the standard controls,
// with the platform's values. Texts are UTF-8; the notifications that exist in an 8-bit and
// a wide form are sent in the 8-bit form (their W names are given so that code handling both
// compiles), as the system was built for the Japanese 8-bit code page.
#include <cstdint>
#include <string>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/ui/Types.h"
#include "platform/ui/WndTypes.h"

namespace pf {

// A forward declaration is enough, since the records below hold only pointers to a DC.
class DC;

// ---- WM_GETDLGCODE answers ----
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// Shares its value with DLGC_WANTALLKEYS, so an answer cannot tell the two apart. The answers are
// flags to be ORed: ComboBox returns DLGC_WANTARROWS | DLGC_WANTCHARS, which is 0x81.
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// ---- scroll codes (WM_HSCROLL / WM_VSCROLL) ----
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1;
// The vertical and horizontal names share numbers, so one handler can serve both directions and
// the message tells which it is. For the same reason a switch cannot list both SB_PAGEUP and
// SB_PAGELEFT: the case labels would collide.
inline constexpr UINT SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6;
inline constexpr UINT SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;

// ---- owner drawing (WM_DRAWITEM) ----
inline constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// These six states have the same values as the CDIS_ names of custom draw, from SELECTED 0x01 to
// DEFAULT 0x20; CDIS_HOT has no counterpart here.
inline constexpr UINT ODS_SELECTED = 0x01, ODS_GRAYED = 0x02, ODS_DISABLED = 0x04, ODS_CHECKED = 0x08;
inline constexpr UINT ODS_FOCUS = 0x10, ODS_DEFAULT = 0x20;
// WM_DRAWITEM: wParam = control id, lParam = DRAWITEMSTRUCT*. Answer true when drawn.
struct DRAWITEMSTRUCT {
    // The code that draws sets the item fields, the DC and the rectangle; Control::SendDrawItem
    // fills in CtlID and hwndItem just before sending. The parent gets the address of the sender's
    // own record, so a handler must not keep the pointer after it answers.
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem;
    DC* hDC = nullptr;
    RECT rcItem;
    uintptr_t itemData = 0;
};

// WM_CTLCOLOR*: wParam = DC* (the control's), lParam = the control's handle. The parent may
// set the DC's text and background colours and answer a Brush* it keeps alive (0: default).

// ---- static ----
inline constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3;
// Values under SS_TYPEMASK are numbers, not flags: SS_ICON is 0x3, which is also SS_CENTER |
// SS_RIGHT. Test them with (style & SS_TYPEMASK) == SS_ICON. The names from SS_NOPREFIX on are
// single bits outside the mask and can be combined with a type.
inline constexpr DWORD SS_BLACKRECT = 0x4, SS_GRAYRECT = 0x5, SS_WHITERECT = 0x6, SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_SIMPLE = 0xB, SS_LEFTNOWORDWRAP = 0xC, SS_OWNERDRAW = 0xD, SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10, SS_ETCHEDVERT = 0x11, SS_ETCHEDFRAME = 0x12, SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200, SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;

// ---- edit ----
inline constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4;
// Single bits from here on, whereas ES_LEFT is 0 and can be recognised only by ES_CENTER and
// ES_RIGHT both being absent.
inline constexpr DWORD ES_UPPERCASE = 0x8, ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100, ES_OEMCONVERT = 0x400, ES_READONLY = 0x800;
inline constexpr DWORD ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9;
// EM_LIMITTEXT and EM_SETLIMITTEXT are two names for one message, so a handler needs, and can
// have, only one case for them.
inline constexpr UINT EM_GETLINECOUNT = 0xBA, EM_REPLACESEL = 0xC2, EM_LIMITTEXT = 0xC5, EM_SETLIMITTEXT = 0xC5;
inline constexpr UINT EM_CANUNDO = 0xC6, EM_UNDO = 0xC7, EM_SETPASSWORDCHAR = 0xCC, EM_EMPTYUNDOBUFFER = 0xCD;
inline constexpr UINT EM_SETREADONLY = 0xCF, EM_GETLIMITTEXT = 0xD5;

// ---- button ----
inline constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7;
// BS_TYPEMASK cuts out the button type, which must be compared as a whole. BS_AUTORADIOBUTTON is
// 0x9, so a bit test for BS_DEFPUSHBUTTON (0x1) would wrongly succeed on it.
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000, BS_FLAT = 0x8000;
inline constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
// These bits sit above the three check values, so a state word can hold both: 0x5 is checked and
// pushed, and masking with 0x3 gives back BST_CHECKED.
inline constexpr UINT BST_PUSHED = 0x4, BST_FOCUS = 0x8;
inline constexpr UINT BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_GETSTATE = 0xF2, BM_SETSTATE = 0xF3;
inline constexpr UINT BM_SETSTYLE = 0xF4, BM_CLICK = 0xF5;

// ---- combo box and list box ----
inline constexpr DWORD CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x10, CBS_OWNERDRAWVARIABLE = 0x20, CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200, CBS_NOINTEGRALHEIGHT = 0x400;
inline constexpr DWORD CBS_UPPERCASE = 0x2000, CBS_LOWERCASE = 0x4000;
inline constexpr int CB_ERR = -1, CB_ERRSPACE = -2, LB_ERR = -1, LB_ERRSPACE = -2;
inline constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_NOREDRAW = 0x4, LBS_MULTIPLESEL = 0x8;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x10, LBS_HASSTRINGS = 0x40, LBS_USETABSTOPS = 0x80;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100, LBS_EXTENDEDSEL = 0x800;
// Mixes list box bits with general window bits (WS_VSCROLL, WS_BORDER), so it is a full style to
// create with and not a mask for list box flags.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// ---- custom draw (NM_CUSTOMDRAW) ----
inline constexpr DWORD CDDS_PREPAINT = 0x1, CDDS_POSTPAINT = 0x2, CDDS_PREERASE = 0x3, CDDS_POSTERASE = 0x4;
inline constexpr DWORD CDDS_ITEM = 0x10000, CDDS_SUBITEM = 0x20000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x0, CDRF_NEWFONT = 0x2, CDRF_SKIPDEFAULT = 0x4;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20;
// Same value as CDRF_NOTIFYITEMDRAW; the stage being answered decides the meaning. Given to
// CDDS_PREPAINT it asks for item notifications, given to CDDS_ITEMPREPAINT for subitem ones.
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20, CDRF_NOTIFYPOSTERASE = 0x40;
inline constexpr UINT CDIS_SELECTED = 0x1, CDIS_GRAYED = 0x2, CDIS_DISABLED = 0x4, CDIS_CHECKED = 0x8;
inline constexpr UINT CDIS_FOCUS = 0x10, CDIS_DEFAULT = 0x20, CDIS_HOT = 0x40;
struct NMCUSTOMDRAW {
    // The header must stay the first member here and in the other notification records.
    // Control::NotifyParent sends the address of the NMHDR alone, and the handler casts that
    // address back to the whole record after looking at the code.
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    DC* hdc = nullptr;
    RECT rc;
    uintptr_t dwItemSpec = 0;   // the item index
    UINT uItemState = 0;        // CDIS_*
    LPARAM lItemlParam = 0;     // the item's data
};

// ---- list view ----
inline constexpr DWORD LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3, LVS_TYPEMASK = 0x3;
inline constexpr DWORD LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10;
inline constexpr DWORD LVS_SORTDESCENDING = 0x20, LVS_SHAREIMAGELISTS = 0x40, LVS_NOLABELWRAP = 0x80;
inline constexpr DWORD LVS_AUTOARRANGE = 0x100, LVS_EDITLABELS = 0x200, LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOSCROLL = 0x2000, LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
// Extended styles are a word of their own. LVS_EX_CHECKBOXES and LVS_SINGLESEL are both 0x4, so
// passing one set where the other is expected silently switches on something else.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_SUBITEMIMAGES = 0x2, LVS_EX_CHECKBOXES = 0x4;
inline constexpr DWORD LVS_EX_TRACKSELECT = 0x8, LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x40, LVS_EX_DOUBLEBUFFER = 0x10000;
inline constexpr int LVCFMT_LEFT = 0x0, LVCFMT_RIGHT = 0x1, LVCFMT_CENTER = 0x2, LVCFMT_JUSTIFYMASK = 0x3;
inline constexpr int LVCFMT_IMAGE = 0x800, LVCFMT_BITMAP_ON_RIGHT = 0x1000, LVCFMT_COL_HAS_IMAGES = 0x8000;
inline constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
inline constexpr UINT LVCF_IMAGE = 0x10, LVCF_ORDER = 0x20;
inline constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
inline constexpr UINT LVIF_INDENT = 0x10, LVIF_NORECOMPUTE = 0x800;
inline constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_CUT = 0x4, LVIS_DROPHILITED = 0x8;
inline constexpr UINT LVIS_OVERLAYMASK = 0xF00, LVIS_STATEIMAGEMASK = 0xF000;
// Puts a state image number into bits 12 to 15, the field LVIS_STATEIMAGEMASK covers: 1 gives
// 0x1000 and 2 gives 0x2000. The field holds 0 to 15; 16 would give 0x10000, outside the mask.
// TVIS_STATEIMAGEMASK is the same field, so the helper serves trees as well.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
inline constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2, LVNI_CUT = 0x4;
inline constexpr UINT LVNI_DROPHILITED = 0x8, LVNI_ABOVE = 0x100, LVNI_BELOW = 0x200;
inline constexpr UINT LVNI_TOLEFT = 0x400, LVNI_TORIGHT = 0x800;
inline constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
inline constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4;
// LVHT_ONITEM is the union 0x2 | 0x4 | 0x8. LVHT_ABOVE shares 0x8 with LVHT_ONITEMSTATEICON, so a
// nonzero flags & LVHT_ONITEM does not by itself prove that an item was hit; look at iItem too.
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x8, LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10;
inline constexpr UINT LVHT_TORIGHT = 0x20, LVHT_TOLEFT = 0x40;
// Negative so that they cannot be mistaken for a real column width in pixels.
inline constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
// Notification codes count down from a base for each control, in wrapping unsigned arithmetic: 0u
// - 100u is 0xFFFFFF9C, and LVN_ITEMCHANGED, one lower, is 0xFFFFFF9B. The separate bases keep the
// codes of the different controls apart. Compare codes for equality only, since as unsigned values
// they are huge.
inline constexpr UINT LVN_FIRST = 0u - 100u;
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2, LVN_DELETEITEM = LVN_FIRST - 3;
inline constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4, LVN_COLUMNCLICK = LVN_FIRST - 8;
inline constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9, LVN_BEGINRDRAG = LVN_FIRST - 11;
inline constexpr UINT LVN_ODCACHEHINT = LVN_FIRST - 13, LVN_ITEMACTIVATE = LVN_FIRST - 14;
inline constexpr UINT LVN_GETDISPINFOA = LVN_FIRST - 50, LVN_GETDISPINFOW = LVN_FIRST - 77;
// The plain name stands for the 8-bit code. A switch may list it beside the W name, but not beside
// the A name, which has the same value.
inline constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOA;
inline constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;
inline constexpr UINT LVN_ENDLABELEDITA = LVN_FIRST - 6, LVN_ENDLABELEDITW = LVN_FIRST - 76;
inline constexpr UINT LVN_ENDLABELEDIT = LVN_ENDLABELEDITA;

struct LVCOLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::string text;           // pszText
    int iSubItem = 0;
    int iImage = -1;
    int iOrder = 0;
};
struct LVITEM {
    // Says which of the fields below count, as LVIF_ bits; setting text and image takes LVIF_TEXT
    // | LVIF_IMAGE, 0x3.
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    // Names the bits of state that are meant. Selecting an item takes LVIS_SELECTED in both;
    // deselecting takes it here with state left at 0, and the focus bit stays untouched.
    UINT stateMask = 0;
    std::string text;           // pszText
    int iImage = -1;
    LPARAM lParam = 0;
    int iIndent = 0;
};
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;          // LVIF_* that changed
    POINT ptAction;
    LPARAM lParam = 0;
};
using NM_LISTVIEW = NMLISTVIEW;
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    // Bits that add up: 5 means Alt and Shift were both held.
    UINT uKeyFlags = 0;         // LVKF_ALT 1, LVKF_CONTROL 2, LVKF_SHIFT 4
};
struct NMLVKEYDOWN {
    NMHDR hdr;
    uint16_t wVKey = 0;
    UINT flags = 0;
};
// LVN_GETDISPINFO: the parent fills item.text (and image, state) for item.iItem/iSubItem.
struct NMLVDISPINFO {
    NMHDR hdr;
    // The text is a std::string inside the record, so the parent assigns it directly and there is
    // no buffer or length to respect.
    LVITEM item;
};
using LV_DISPINFO = NMLVDISPINFO;
struct NMLVCUSTOMDRAW {
    // Must stay first, because its own first member is the NMHDR whose address the parent
    // receives.
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = CLR_DEFAULT;
    COLORREF clrTextBk = CLR_DEFAULT;
    int iSubItem = 0;
};
struct NMLVCACHEHINT {
    NMHDR hdr;
    int iFrom = 0;
    int iTo = 0;
};
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
struct LVHITTESTINFO {
    // The point is the question; flags, iItem and iSubItem carry the answer, with -1 standing for
    // no item.
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

// ---- header ----
inline constexpr DWORD HDS_HORZ = 0x0, HDS_BUTTONS = 0x2, HDS_HOTTRACK = 0x4, HDS_HIDDEN = 0x8;
inline constexpr DWORD HDS_DRAGDROP = 0x40, HDS_FULLDRAG = 0x80;
inline constexpr UINT HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8;
inline constexpr UINT HDI_IMAGE = 0x20, HDI_ORDER = 0x80;
inline constexpr int HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2, HDF_JUSTIFYMASK = 3, HDF_IMAGE = 0x800;
inline constexpr int HDF_STRING = 0x4000, HDF_SORTUP = 0x400, HDF_SORTDOWN = 0x200;
inline constexpr UINT HHT_NOWHERE = 0x1, HHT_ONHEADER = 0x2, HHT_ONDIVIDER = 0x4, HHT_ONDIVOPEN = 0x8;
inline constexpr UINT HDN_FIRST = 0u - 300u;
inline constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0, HDN_ITEMCHANGEDA = HDN_FIRST - 1;
inline constexpr UINT HDN_ITEMCLICKA = HDN_FIRST - 2, HDN_ITEMDBLCLICKA = HDN_FIRST - 3;
inline constexpr UINT HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5, HDN_BEGINTRACKA = HDN_FIRST - 6;
inline constexpr UINT HDN_ENDTRACKA = HDN_FIRST - 7, HDN_TRACKA = HDN_FIRST - 8;
inline constexpr UINT HDN_BEGINDRAG = HDN_FIRST - 10, HDN_ENDDRAG = HDN_FIRST - 11;
// Each W code of the header lies 20 below its A partner, for example HDN_ITEMCLICKA at -302 and
// HDN_ITEMCLICKW at -322. The two drag codes have a single form.
inline constexpr UINT HDN_ITEMCHANGINGW = HDN_FIRST - 20, HDN_ITEMCHANGEDW = HDN_FIRST - 21;
inline constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22, HDN_ITEMDBLCLICKW = HDN_FIRST - 23;
inline constexpr UINT HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25, HDN_BEGINTRACKW = HDN_FIRST - 26;
inline constexpr UINT HDN_ENDTRACKW = HDN_FIRST - 27, HDN_TRACKW = HDN_FIRST - 28;
inline constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGA, HDN_ITEMCHANGED = HDN_ITEMCHANGEDA;
inline constexpr UINT HDN_ITEMCLICK = HDN_ITEMCLICKA, HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKA;
inline constexpr UINT HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKA, HDN_BEGINTRACK = HDN_BEGINTRACKA;
inline constexpr UINT HDN_ENDTRACK = HDN_ENDTRACKA, HDN_TRACK = HDN_TRACKA;
struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
    std::string text;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int iImage = -1;
    int iOrder = 0;
};
// HDN_*: iItem is the column; pitem (when not null) the new values (HDN_ITEMCHANGING,
// HDN_ENDDRAG: iOrder is the order it is dropped at). Answer nonzero to refuse the
// changing notifications, HDN_BEGINTRACK and HDN_ENDDRAG.
struct NMHEADER {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    // Points to a record the sender owns, so copy what is needed during the call and test for null
    // first.
    HDITEM* pitem = nullptr;
};
using HD_NOTIFY = NMHEADER;
struct HDHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
};

// ---- tab control ----
inline constexpr DWORD TCS_BOTTOM = 0x2, TCS_BUTTONS = 0x100, TCS_MULTILINE = 0x200, TCS_FIXEDWIDTH = 0x400;
inline constexpr UINT TCN_FIRST = 0u - 550u;
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0, TCN_SELCHANGE = TCN_FIRST - 1, TCN_SELCHANGING = TCN_FIRST - 2;
inline constexpr UINT TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8;
struct TCITEM {
    UINT mask = 0;
    std::string text;
    int iImage = -1;
    LPARAM lParam = 0;
};

// ---- up-down (spin) ----
inline constexpr DWORD UDS_WRAP = 0x1, UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4, UDS_ALIGNLEFT = 0x8;
inline constexpr DWORD UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20, UDS_HORZ = 0x40, UDS_NOTHOUSANDS = 0x80;
inline constexpr UINT UDN_FIRST = 0u - 721u;
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
// UDN_DELTAPOS: answer nonzero to refuse; the handler may change iDelta.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
using NM_UPDOWN = NMUPDOWN;
struct UDACCEL {
    // Seconds the button has been held before the step nInc applies; the defaults describe a step
    // of 1 from the start.
    UINT nSec = 0;
    UINT nInc = 1;
};

// ---- progress bar ----
inline constexpr DWORD PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4;

// ---- track bar (slider) ----
inline constexpr DWORD TBS_AUTOTICKS = 0x1, TBS_VERT = 0x2, TBS_HORZ = 0x0, TBS_TOP = 0x4, TBS_LEFT = 0x4;
inline constexpr DWORD TBS_BOTH = 0x8, TBS_NOTICKS = 0x10;
// The TB_ codes have the same numbers as the vertical SB_ codes, from line up at 0 to the end of
// tracking at 8, so scroll handling can treat both alike.
inline constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

// ---- date-time picker ----
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0, DTS_UPDOWN = 0x1, DTS_SHOWNONE = 0x2;
// DTS_TIMEFORMAT (0x9) includes the DTS_UPDOWN bit. Recognise a time picker by (style &
// DTS_TIMEFORMAT) == DTS_TIMEFORMAT; a plain nonzero test would also accept a date picker that has
// only DTS_UPDOWN.
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x4, DTS_TIMEFORMAT = 0x9, DTS_APPCANPARSE = 0x10;
inline constexpr DWORD DTS_RIGHTALIGN = 0x20;
inline constexpr int GDT_ERROR = -1, GDT_VALID = 0, GDT_NONE = 1;
inline constexpr UINT DTN_FIRST2 = 0u - 753u;
inline constexpr UINT DTN_CLOSEUP = DTN_FIRST2, DTN_DROPDOWN = DTN_FIRST2 - 1;
inline constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;
struct SYSTEMTIME {
    // The defaults form a real date, Monday 1 January 1601, so a fresh value has a valid month and
    // day where zeros would not.
    uint16_t wYear = 1601;
    uint16_t wMonth = 1;
    uint16_t wDayOfWeek = 1;     // 0 Sunday
    uint16_t wDay = 1;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
    // Compares every field, so two values for the same day differ if wDayOfWeek or the
    // milliseconds differ.
    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};
struct NMDATETIMECHANGE {
    NMHDR hdr;
    DWORD dwFlags = GDT_VALID;   // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};

// ---- rich edit ----
inline constexpr DWORD CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_STRIKEOUT = 0x8;
inline constexpr DWORD CFM_PROTECTED = 0x10, CFM_CHARSET = 0x08000000, CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000;
inline constexpr DWORD CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_STRIKEOUT = 0x8;
// The same bit as CFM_COLOR: in dwMask it says that colour matters, in dwEffects it asks for the
// automatic colour in place of crTextColor.
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
inline constexpr UINT SCF_DEFAULT = 0x0, SCF_SELECTION = 0x1, SCF_ALL = 0x4;
inline constexpr DWORD ENM_NONE = 0x0, ENM_CHANGE = 0x1, ENM_UPDATE = 0x2, ENM_SCROLL = 0x4;
inline constexpr DWORD ENM_KEYEVENTS = 0x10000, ENM_MOUSEEVENTS = 0x20000, ENM_SELCHANGE = 0x80000;
inline constexpr UINT EN_SELCHANGE = 0x0702;
struct CHARFORMAT {
    // Selects which attributes count. With CFM_BOLD here, CFE_BOLD in dwEffects means bold and its
    // absence means not bold; without CFM_BOLD the effect bit says nothing.
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    int yHeight = 0;              // twips (1/1440 inch); 180 is 9 points
    COLORREF crTextColor = 0;
    std::string szFaceName;
    // Fields that dwMask leaves out are compared too, so formats with the same visible effect can
    // still be unequal.
    friend bool operator==(const CHARFORMAT&, const CHARFORMAT&) = default;
};
struct CHARRANGE {
    int cpMin = 0;
    int cpMax = 0;
};

// ---- tree view ----
inline constexpr DWORD TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4, TVS_EDITLABELS = 0x8;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x10, TVS_SHOWSELALWAYS = 0x20, TVS_CHECKBOXES = 0x100;
inline constexpr DWORD TVS_TRACKSELECT = 0x200, TVS_SINGLEEXPAND = 0x400, TVS_FULLROWSELECT = 0x1000;
// Declared without a definition here, which makes HTREEITEM a distinct pointer type that can be
// passed and compared but not looked into through this header.
struct TreeItemTag;
using HTREEITEM = TreeItemTag*;
// Marker values near the top of the address range, not items: this one ends in FFFF0000 and the
// next three in 0001, 0002 and 0003. Code given an HTREEITEM has to compare against them before
// following the pointer. They are const and not constexpr because reinterpret_cast is not allowed
// in a constant expression, so they cannot be case labels.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFD));
inline constexpr UINT TVGN_ROOT = 0x0, TVGN_NEXT = 0x1, TVGN_PREVIOUS = 0x2, TVGN_PARENT = 0x3;
inline constexpr UINT TVGN_CHILD = 0x4, TVGN_FIRSTVISIBLE = 0x5, TVGN_NEXTVISIBLE = 0x6;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7, TVGN_DROPHILITE = 0x8, TVGN_CARET = 0x9;
// TVE_TOGGLE equals TVE_COLLAPSE | TVE_EXPAND, so compare for equality instead of testing bits.
inline constexpr UINT TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3;
inline constexpr UINT TVIS_SELECTED = 0x2, TVIS_BOLD = 0x10, TVIS_EXPANDED = 0x20, TVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT TVHT_NOWHERE = 0x1, TVHT_ONITEMICON = 0x2, TVHT_ONITEMLABEL = 0x4;
inline constexpr UINT TVHT_ONITEMINDENT = 0x8, TVHT_ONITEMBUTTON = 0x10, TVHT_ONITEMRIGHT = 0x20;
// TVHT_ONITEM is icon, label and state icon (0x2 | 0x4 | 0x40). A hit on the indent, the button or
// the space to the right is not in it, even though it may lie on an item's row.
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x40, TVHT_ONITEM = 0x46;
inline constexpr UINT TVC_UNKNOWN = 0x0, TVC_BYMOUSE = 0x1, TVC_BYKEYBOARD = 0x2;
inline constexpr UINT TVN_FIRST = 0u - 400u;
inline constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1, TVN_SELCHANGEDA = TVN_FIRST - 2;
inline constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5, TVN_ITEMEXPANDEDA = TVN_FIRST - 6;
inline constexpr UINT TVN_DELETEITEMA = TVN_FIRST - 9, TVN_KEYDOWN = TVN_FIRST - 12;
// The W codes of the tree lie 49 below their A partners: TVN_SELCHANGINGA is -401 and
// TVN_SELCHANGINGW is -450.
inline constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50, TVN_SELCHANGEDW = TVN_FIRST - 51;
inline constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54, TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
inline constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA, TVN_SELCHANGED = TVN_SELCHANGEDA;
inline constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA;
inline constexpr UINT TVN_DELETEITEM = TVN_DELETEITEMA;
struct TVITEM {
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    std::string text;
    int iImage = -1;
    int iSelectedImage = -1;
    int cChildren = 0;
    LPARAM lParam = 0;
};
// TVN_*: answer nonzero to TVN_SELCHANGING / TVN_ITEMEXPANDING to refuse.
struct NMTREEVIEW {
    NMHDR hdr;
    // Read it only after looking at hdr.code, as the two sets overlap: 0x1 is TVC_BYMOUSE for a
    // selection and TVE_COLLAPSE for an expansion.
    UINT action = 0;            // TVC_* for selection, TVE_* for expansion
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using NM_TREEVIEW = NMTREEVIEW;
struct TVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    // Null means that the point met no item.
    HTREEITEM hItem = nullptr;
};

}  // namespace pf
