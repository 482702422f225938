#pragma once
// Ids of the Bullet table: the bullet window's form (457), its context menu (334) and command.
#include <cstdint>

// --- form --------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_BULLET = 457;

inline constexpr uint32_t IDC_BU_SYMBOL_LABEL = 1810;      // "シンボル"
inline constexpr uint32_t IDC_BU_SYMBOL = 1043;            // symbol edit (made by the window)
inline constexpr uint32_t IDC_BU_SHARES_LABEL = 1811;      // "株数"
inline constexpr uint32_t IDC_BU_SHARES = 1317;
inline constexpr uint32_t IDC_BU_SEND = 1808;              // "SEND"
inline constexpr uint32_t IDC_BU_CANCEL = 1057;            // "キャンセル" (no action)
inline constexpr uint32_t IDC_BU_OPEN_LABEL = 1812;        // "OPEN ORDERS"
inline constexpr uint32_t IDC_BU_OPEN_LIST = 1813;
inline constexpr uint32_t IDC_BU_OUTCOME_LABEL = 1814;     // "ORDER OUTCOME"
inline constexpr uint32_t IDC_BU_OUTCOME_LIST = 1815;
inline constexpr uint32_t IDC_BU_BULLETS_LABEL = 1816;     // "CURRENT BULLETS"
inline constexpr uint32_t IDC_BU_BULLETS_LIST = 1809;
inline constexpr uint32_t IDC_BU_EXPOSURE_LABEL = 1818;    // "EXPOSURE"
inline constexpr uint32_t IDC_BU_EXPOSURE = 1145;          // read-only

// --- menu and command --------------------------------------------------------------------------
inline constexpr uint32_t IDR_BULLET_CONTEXT = 334;
inline constexpr uint32_t ID_BU_ALWAYS_ON_TOP = 33225;     // "常に上部に"
