#pragma once
// Ids of the Layouts table.
#include <cstdint>

// --- save-layout dialog -------------------------------------------------------------------------
inline constexpr uint32_t IDD_SAVE_LAYOUT = 361;
inline constexpr uint32_t IDC_SAVE_LAYOUT_NAME = 1153;
inline constexpr uint32_t IDC_SAVE_LAYOUT_LIST = 1008;
inline constexpr uint32_t IDC_SAVE_LAYOUT_SAVE = 2241;
inline constexpr uint32_t IDC_SAVE_LAYOUT_DELETE = 1690;

// --- open-layout dialog (OK opens, Cancel closes) ------------------------------------------------
inline constexpr uint32_t IDD_OPEN_LAYOUT = 362;
inline constexpr uint32_t IDC_OPEN_LAYOUT_LIST = 1008;
inline constexpr uint32_t IDC_OPEN_LAYOUT_DELETE = 3;

// --- messages -------------------------------------------------------------------------------------
inline constexpr uint32_t IDS_LAYOUT_EXISTS_REPLACE = 477;
inline constexpr uint32_t IDS_LAYOUT_NAME_BAD_CHARS = 479;
// A layout saved with typed fields that did not convert: the windows and fields kept their
// last good values.
inline constexpr uint32_t IDS_LAYOUT_FIELDS_NOT_TAKEN = 61996;
// Names of such fields.
inline constexpr uint32_t IDS_LAYOUT_FIELD_SHARES = 61997;
inline constexpr uint32_t IDS_LAYOUT_FIELD_TIF_PERIOD = 61998;
inline constexpr uint32_t IDS_LAYOUT_FIELD_QUANTITY = 61999;
