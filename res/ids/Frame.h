#pragma once
// Ids of the Frame table.
#include <cstdint>

// The updater's progress dialog and its controls.
inline constexpr uint32_t IDD_DOWNLOAD_PROGRESS = 266;
inline constexpr uint32_t IDC_DOWNLOAD_PROGRESS = 1701;
inline constexpr uint32_t IDC_DOWNLOAD_PERCENT = 1702;
inline constexpr uint32_t IDC_DOWNLOAD_STATUS = 1703;

// "The file was not found on the server" (the updater's status line).
inline constexpr uint32_t IDS_UPDATE_FILE_NOT_FOUND = 310;

// "５秒後にオーダーのキャンセル可能です": an order routed through SNET cancelled too soon.
inline constexpr uint32_t IDS_CANCEL_TOO_SOON = 324;

// Commands of the main frame besides those of menu 128.
inline constexpr uint32_t ID_CANCEL_LAST_ORDER = 249;      // also a hotkey command
inline constexpr uint32_t ID_MF_FILE_SAVE = 57603;         // taken and ignored
inline constexpr uint32_t ID_CLOSE_ALL_WINDOWS = 33008;    // "全ての窓を閉じる" of the window kinds' menus

// The connection status window: its form, its list and its document template.
inline constexpr uint32_t IDD_CONNECT_STATUS = 267;
inline constexpr uint32_t IDC_CONNECT_STATUS_LIST = 1705;
inline constexpr uint32_t IDR_CONNECTION_DOC = 268;

// The tool bars' image strips (16x15 per button) share the tool bars' ids 186 and 182.
