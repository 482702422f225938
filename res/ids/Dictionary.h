#pragma once
// Ids of the Dictionary table (the function dictionary of hotkey scripts).
#include <cstdint>

inline constexpr uint32_t IDI_DICTIONARY_MAIN = 128;          // the application icon the dialog shows
inline constexpr uint32_t IDD_DICTIONARY = 2272;              // "辞書"
inline constexpr uint32_t IDD_DICT_CATEGORY = 475;            // page "種類"
inline constexpr uint32_t IDD_DICT_FIND = 2273;               // page "検索"
inline constexpr uint32_t IDB_DICT_TABS = 22903;              // tab images, 16 pixels wide

inline constexpr uint32_t IDC_DICT_SHEET_PLACE = 1000;        // hidden: where the sheet goes
inline constexpr uint32_t IDC_DICT_CATEGORY = 1001;
inline constexpr uint32_t IDC_DICT_NAME = 1002;
inline constexpr uint32_t IDC_DICT_NOTE = 1003;
inline constexpr uint32_t IDC_DICT_EXAMPLE = 1004;
inline constexpr uint32_t IDC_DICT_PARAMS = 1005;
inline constexpr uint32_t IDC_DICT_RESULT = 1006;
inline constexpr uint32_t IDC_DICT_SEARCH = 1007;
inline constexpr uint32_t IDC_DICT_HIDDEN = 2263;
