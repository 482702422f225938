#pragma once
// The framework's command, window and string ids that documents, views and frames use, with
// the values the system's resources carry (menus name these ids; res/ holds the strings).
#include "platform/ui/Types.h"
#include "platform/ui/WndTypes.h"

namespace pf {

// ---- standard commands ----
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr UINT ID_FILE_MRU_FIRST = 0xE110;
inline constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
inline constexpr UINT ID_INDICATOR_EXT = 0xE700;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;
inline constexpr UINT ID_WINDOW_NEW = 0xE130;
inline constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
inline constexpr UINT ID_WINDOW_CASCADE = 0xE132;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
inline constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
inline constexpr UINT ID_APP_ABOUT = 0xE140;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_NEXT_PANE = 0xE150;
inline constexpr UINT ID_PREV_PANE = 0xE151;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;

// ---- window ids inside frames ----
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;       // 59392, the main tool bar
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;    // 59393
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;    // the frame's client (view, splitter, MDI client)
inline constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
// The window menu's entries for the open MDI children.
inline constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;

// ---- framework strings (texts in res/) ----
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
inline constexpr UINT AFX_IDS_UNTITLED = 0xF000;
inline constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
inline constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102;
inline constexpr UINT AFX_IDP_ASK_TO_SAVE = 0xF103;
inline constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;
// Why a document was not read or written, each with %1 for the file's name.
inline constexpr UINT AFX_IDP_FILE_GENERIC = 0xF121;
inline constexpr UINT AFX_IDP_FILE_NOT_FOUND = 0xF122;
inline constexpr UINT AFX_IDP_FILE_ACCESS_DENIED = 0xF125;
inline constexpr UINT AFX_IDP_ARCH_GENERIC = 0xF141;
inline constexpr UINT AFX_IDP_ARCH_BADINDEX = 0xF145;

// Frame styles of the framework.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;

}  // namespace pf
