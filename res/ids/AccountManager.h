#pragma once
// Ids of the AccountManager table: the account manager's empty form, its kind's menu and
// document string, its context menu, the outer sheet's caption and the always-on-top command.
#include <cstdint>

inline constexpr uint32_t IDD_ACCOUNT_MANAGER = 134;
// The kind's resource: its menu and its document string.
inline constexpr uint32_t IDR_ACCOUNT_MANAGER_MENU = 135;
inline constexpr uint32_t IDS_ACCOUNT_MGR_SHEET = 158;
inline constexpr uint32_t IDR_ACCOUNT_MANAGER_CONTEXT = 270;   // pop-up "口座管理"

inline constexpr uint32_t ID_AM_ALWAYS_ON_TOP = 33177;          // "常に上部に"
