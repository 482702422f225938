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
