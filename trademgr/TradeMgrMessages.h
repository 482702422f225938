#pragma once
// Messages between the trade manager's pages (and frames) and the trade manager view.
//
// The order commands that carry a key text go to the view with private numbers: the numbers
// the older program used (257, 258, 259) are the key-up, character and dead-character
// messages, and a real key message reaching the view must never be read as a key-text
// pointer. wParam of these five is a `const std::string*` to a copy of the key text that
// stays valid while the view handles the sent message.
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

inline constexpr pf::UINT WM_SELL_ALL_LONGS = pf::WM_APP + 257;        // command 252
inline constexpr pf::UINT WM_BUY_ALL_SHORTS = pf::WM_APP + 258;        // command 253
inline constexpr pf::UINT WM_EXIT_ALL_POSITIONS = pf::WM_APP + 259;    // command 254
inline constexpr pf::UINT WM_CANCEL_ALL_ORDERS = pf::WM_APP + 467;     // command 466
inline constexpr pf::UINT WM_CANCEL_REPLACE_FIRST = pf::WM_APP + 486;  // command 485
// wParam 0.
inline constexpr pf::UINT WM_CANCEL_LAST_ORDER = pf::WM_USER + 788;    // command 249

// The hotkey command ids the accelerator table binds.
inline constexpr pf::UINT ID_TM_CANCEL_LAST_ORDER = 249;
inline constexpr pf::UINT ID_TM_SELL_ALL_LONGS = 252;
inline constexpr pf::UINT ID_TM_BUY_ALL_SHORTS = 253;
inline constexpr pf::UINT ID_TM_EXIT_ALL_POSITIONS = 254;
inline constexpr pf::UINT ID_TM_CANCEL_ALL_ORDERS = 466;
inline constexpr pf::UINT ID_TM_CANCEL_REPLACE = 485;
