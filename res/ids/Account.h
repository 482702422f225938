#pragma once
// Ids of the Account table: the password-change and account-selection dialogs and their texts.
#include <cstdint>

// Password change (dialog 213).
inline constexpr uint32_t IDD_CHANGE_PASSWORD = 213;
inline constexpr uint32_t IDC_CHANGEPW_STATUS = 1290;    // status text
inline constexpr uint32_t IDC_CHANGEPW_OLD = 1425;       // old password
inline constexpr uint32_t IDC_CHANGEPW_NEW = 1426;       // new password
inline constexpr uint32_t IDC_CHANGEPW_CONFIRM = 1427;   // new password again
inline constexpr uint32_t IDC_CHANGEPW_RULES = 1428;     // the rules, read-only

inline constexpr uint32_t IDS_CHANGEPW_ENTER_OLD = 136;
inline constexpr uint32_t IDS_CHANGEPW_EXPIRED = 137;
inline constexpr uint32_t IDS_CHANGEPW_RULES = 138;
inline constexpr uint32_t IDS_CHANGEPW_OLD_WRONG = 140;
inline constexpr uint32_t IDS_CHANGEPW_ENTER_NEW = 438;
inline constexpr uint32_t IDS_CHANGEPW_ENTER_CONFIRM = 439;
inline constexpr uint32_t IDS_CHANGEPW_MISMATCH = 440;
inline constexpr uint32_t IDS_CHANGEPW_LENGTH = 441;
inline constexpr uint32_t IDS_CHANGEPW_BAD_CHAR = 442;

// Account selection (dialog 191).
inline constexpr uint32_t IDD_ACCOUNT_SELECT = 191;
inline constexpr uint32_t IDC_ACCOUNT_SELECT_LIST = 1008;

inline constexpr uint32_t IDS_ACCOUNT_SELECT_NONE = 432;    // nothing selected
inline constexpr uint32_t IDS_ACCOUNT_SELECT_EMPTY = 433;   // no account to offer
