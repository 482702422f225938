#pragma once
// Ids of the TriggeredAlerts table: the triggered-alerts window (form 180), its specific-alerts pane and the alert colour dialog.
#include <cstdint>

// --- the window kind "Alerts" ------------------------------------------------------------------
inline constexpr uint32_t IDR_TRIGGERED_ALERTS = 181;         // the document string
inline constexpr uint32_t IDR_TRIGGERED_ALERTS_CONTEXT = 165;  // the context menu, pop-up "アラーム"

// --- the general-alerts pane (form 180) --------------------------------------------------------
inline constexpr uint32_t IDD_TRIGGERED_ALERTS = 180;
inline constexpr uint32_t IDC_TA_GENERAL_LIST = 1576;
inline constexpr uint32_t IDC_TA_CAPTION = 65535;              // "General Alerts" / "Specific Alerts"

// --- the specific-alerts pane (form 254) -------------------------------------------------------
inline constexpr uint32_t IDD_SPECIFIC_ALERTS = 254;
inline constexpr uint32_t IDC_TA_SPECIFIC_LIST = 1577;

// --- the context menu's commands ---------------------------------------------------------------
inline constexpr uint32_t ID_TA_FONT = 33021;            // "フォント"
inline constexpr uint32_t ID_TA_COLORS = 33046;          // "色"
inline constexpr uint32_t ID_TA_ALWAYS_ON_TOP = 33158;   // "常に上部に"

// --- the alert colour dialog (186, "アラームの色設定"), combos in the document's colour order ----
inline constexpr uint32_t IDD_ALERT_COLOR = 186;
inline constexpr uint32_t IDC_AC_GENERAL_BACK = 1289;
inline constexpr uint32_t IDC_AC_GENERAL_TEXT = 1288;
inline constexpr uint32_t IDC_AC_SPECIFIC_BACK = 1776;
inline constexpr uint32_t IDC_AC_VOLUME = 1766;
inline constexpr uint32_t IDC_AC_SPECIFIC_TEXT = 1769;
inline constexpr uint32_t IDC_AC_LOSES = 1775;
inline constexpr uint32_t IDC_AC_INCREASES = 1771;
inline constexpr uint32_t IDC_AC_GAINS = 1774;
inline constexpr uint32_t IDC_AC_EQUALS = 1773;
inline constexpr uint32_t IDC_AC_DECREASES = 1772;
inline constexpr uint32_t IDC_AC_PRICE_UP = 1767;
inline constexpr uint32_t IDC_AC_PRICE_DOWN = 1768;
inline constexpr uint32_t IDC_AC_INTRADAY_LOW = 1765;
inline constexpr uint32_t IDC_AC_LOCKED = 1763;
inline constexpr uint32_t IDC_AC_INTRADAY_HIGH = 1764;
inline constexpr uint32_t IDC_AC_CROSSED = 1762;
