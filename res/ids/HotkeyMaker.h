#pragma once
// Ids of the HotkeyMaker table: the script maker dialog, its tool bar and its find dialog.
#include <cstdint>

inline constexpr uint32_t IDD_HOTKEY_MAKER = 129;             // "ホットキーメーカー"
inline constexpr uint32_t IDR_HOTKEY_MAKER_TOOLBAR = 259;     // tool bar strip (18 x 19 pictures)
inline constexpr uint32_t IDI_HOTKEY_MAKER = 128;             // the dialog's icon (the application's)

// Controls of the maker.
inline constexpr uint32_t IDC_HKM_SCRIPT_LIST = 1001;
inline constexpr uint32_t IDC_HKM_SCRIPT_EDIT = 1002;
inline constexpr uint32_t IDC_HKM_NAME = 1003;
inline constexpr uint32_t IDC_HKM_UPDATE = 1226;
inline constexpr uint32_t IDC_HKM_DELETE = 1280;
inline constexpr uint32_t IDC_HKM_DELETE_ALL = 1455;
inline constexpr uint32_t IDC_HKM_HOTKEY = 1457;
inline constexpr uint32_t IDC_HKM_ADD = 1459;
inline constexpr uint32_t IDC_HKM_PARAM_GROUP = 1862;
inline constexpr uint32_t IDC_HKM_NAME_LABEL = 2221;
inline constexpr uint32_t IDC_HKM_LINE = 2233;
inline constexpr uint32_t IDC_HKM_HOTKEY_LABEL = 2234;
inline constexpr uint32_t IDC_HKM_LIST_LABEL = 2235;
inline constexpr uint32_t IDC_HKM_SCRIPT_LABEL = 2236;
inline constexpr uint32_t IDC_HKM_STATUS_LINE = 2237;
inline constexpr uint32_t IDC_HKM_STATUS = 2239;

// Tool bar commands; their strings are the tooltips and status texts.
inline constexpr uint32_t ID_HKM_DICTIONARY = 33268;          // "辞書"
inline constexpr uint32_t ID_HKM_FIND = 33269;                // "検索"
inline constexpr uint32_t ID_HKM_FIND_NEXT = 33270;           // "次を検索"
inline constexpr uint32_t ID_HKM_COMPILE = 33271;             // "編集"
inline constexpr uint32_t ID_HKM_CUT = 33274;                 // "切り取り (Ctrl+X)"
inline constexpr uint32_t ID_HKM_COPY = 33275;                // "コピー (Ctrl+C)"
inline constexpr uint32_t ID_HKM_PASTE = 33276;               // "貼り付け(Ctrl+V)"
inline constexpr uint32_t ID_HKM_UNDO = 33277;                // "戻す (Ctrl+Z)"

// The find dialog (ours; find only).
inline constexpr uint32_t IDD_SCRIPT_FIND = 0x4E40;           // "検索"
inline constexpr uint32_t IDC_SF_WHAT = 0x4E41;
inline constexpr uint32_t IDC_SF_MATCH_CASE = 0x4E42;
inline constexpr uint32_t IDC_SF_WHOLE_WORD = 0x4E43;
inline constexpr uint32_t IDC_SF_UP = 0x4E44;
inline constexpr uint32_t IDC_SF_DOWN = 0x4E45;
inline constexpr uint32_t IDC_SF_DIRECTION = 0x4E46;

// Messages of the maker (texts of our own table).
inline constexpr uint32_t IDS_HKM_NAME_EMPTY = 0x4E50;        // "Name can not be empty!"
inline constexpr uint32_t IDS_HKM_SCRIPT_EMPTY = 0x4E51;      // "VB Script can not be empty!"
inline constexpr uint32_t IDS_HKM_NAME_USED = 0x4E52;         // "Name:%s has been used!"
inline constexpr uint32_t IDS_HKM_ADDED = 0x4E53;             // "Script added!"
inline constexpr uint32_t IDS_HKM_UPDATED = 0x4E54;           // "Script updated!"
inline constexpr uint32_t IDS_HKM_REMOVED = 0x4E55;           // "Script removed!"
inline constexpr uint32_t IDS_HKM_COMPILING = 0x4E56;         // "Compiling..."
inline constexpr uint32_t IDS_HKM_COMPILE_FAIL = 0x4E57;      // "Compiling fail."
inline constexpr uint32_t IDS_HKM_COMPILE_OK = 0x4E58;        // "Compiling succeed."
inline constexpr uint32_t IDS_HKM_READY = 0x4E59;             // "Ready"
inline constexpr uint32_t IDS_HKM_NOT_FOUND = 0x4E5A;         // "Search string not found!"
inline constexpr uint32_t IDS_HKM_CARET = 0x4E5B;             // "Ln %d, Col %d "
inline constexpr uint32_t IDS_HKM_SAVE_FAILED = 0x4E5C;       // the scripts file was not written
