/*
 * Names the numbers by which code finds the link dialog's template and its controls; each must
 * equal the value the template gives.
 */
#pragma once
// Ids of the Links table.
#include <cstdint>

// --- link dialog --------------------------------------------------------------------------------
inline constexpr uint32_t IDD_LINK_MANAGER = 234;
inline constexpr uint32_t IDC_LINK_NAMES = 1493;
inline constexpr uint32_t IDC_LINK_PARENTS = 1494;
inline constexpr uint32_t IDC_LINK_CHILDREN = 1495;
// Left-pointing captions add, right-pointing ones remove.
inline constexpr uint32_t IDC_LINK_ADD_ALL = 1279;      // "<<"
inline constexpr uint32_t IDC_LINK_REMOVE_ALL = 1280;   // ">>"
inline constexpr uint32_t IDC_LINK_ADD = 1491;          // "<"
inline constexpr uint32_t IDC_LINK_REMOVE = 1492;       // ">"
