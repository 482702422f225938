#pragma once
// Ids of the InfoBar table: the index info bar's form, its kind's menu and document string,
// its context menu and commands.
#include <cstdint>

inline constexpr uint32_t IDD_INFO_BAR = 229;
// The kind's resource: its menu and its document string.
inline constexpr uint32_t IDR_INFO_BAR_MENU = 230;
inline constexpr uint32_t IDR_INFO_BAR_CONTEXT = 271;         // pop-up "情報バー"

// Labels.
inline constexpr uint32_t IDC_IB_MARKET_TIME_LABEL = 1625;    // "マーケット時間"
inline constexpr uint32_t IDC_IB_DJIA_LABEL = 1626;           // "DJIA"
inline constexpr uint32_t IDC_IB_NASDAQ_LABEL = 1627;         // "Nasdaq"
inline constexpr uint32_t IDC_IB_SP_LABEL = 1628;             // "S&&P"
inline constexpr uint32_t IDC_IB_BUYING_POWER_LABEL = 1629;   // "デイトレーディング購買力"
inline constexpr uint32_t IDC_IB_PROFIT_LOSS_LABEL = 1630;    // "損益"
inline constexpr uint32_t IDC_IB_UNREALIZED_LABEL = 1631;     // "含み損益"
inline constexpr uint32_t IDC_IB_SHARES_LABEL = 1632;         // "トレード株数"
inline constexpr uint32_t IDC_IB_FUTURES_LABEL = 1633;        // "先物枚数"
inline constexpr uint32_t IDC_IB_OPTIONS_LABEL = 1634;        // "オプション枚数"
// Values (bordered, read-only).
inline constexpr uint32_t IDC_IB_MARKET_TIME = 1623;
inline constexpr uint32_t IDC_IB_DJIA = 1624;
inline constexpr uint32_t IDC_IB_NASDAQ = 1145;
inline constexpr uint32_t IDC_IB_SP = 1149;
inline constexpr uint32_t IDC_IB_BUYING_POWER = 1152;
inline constexpr uint32_t IDC_IB_PROFIT_LOSS = 2153;
inline constexpr uint32_t IDC_IB_UNREALIZED = 1165;
inline constexpr uint32_t IDC_IB_SHARES = 1157;
inline constexpr uint32_t IDC_IB_FUTURES = 1158;
inline constexpr uint32_t IDC_IB_OPTIONS = 1159;
inline constexpr uint32_t IDC_IB_COMBO = 1148;                // one blank entry
inline constexpr uint32_t IDC_IB_NA = 1146;                   // "N/A"
inline constexpr uint32_t IDC_IB_ACCOUNT = 1698;              // the account line

inline constexpr uint32_t ID_IB_ALWAYS_ON_TOP = 33161;        // "常に上部に"
inline constexpr uint32_t ID_IB_HORIZONTAL = 33186;           // "水平"
