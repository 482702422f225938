#pragma once
// Ids of the FuturesLadder table: the futures depth ladder's form and its controls.
#include <cstdint>

// --- form ------------------------------------------------------------------------------------
inline constexpr uint32_t IDD_FUTURES_DEPTH = 309;
inline constexpr uint32_t IDC_FD_LADDER = 1780;          // report list
inline constexpr uint32_t IDC_FD_SCROLL_DOWN = 1781;     // "-"
inline constexpr uint32_t IDC_FD_TRAIL_BUY = 1782;       // "トレイル買い"
inline constexpr uint32_t IDC_FD_CENTRE = 1784;          // "センター"
inline constexpr uint32_t IDC_FD_TRAIL_SELL = 1785;      // "トレイル売り"
inline constexpr uint32_t IDC_FD_MARKET_BUY = 1786;      // "マーケットで買い"
inline constexpr uint32_t IDC_FD_CANCEL_ALL = 1787;      // "オーダーを全てキャンセル"
inline constexpr uint32_t IDC_FD_CANCEL_COVER = 1788;    // "キャンセルしてカバー", owner-drawn
inline constexpr uint32_t IDC_FD_JOIN_BID = 1789;        // "Bidに参加"
inline constexpr uint32_t IDC_FD_MARKET_SELL = 1790;     // "マーケットで売り"
inline constexpr uint32_t IDC_FD_JOIN_ASK = 1791;        // "Askに参加"
inline constexpr uint32_t IDC_FD_SCROLL_UP = 1237;       // "+"
