// Resource table: Account.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds the password change dialog and the account selection dialog as plain data and hands them,
// with their message texts, to the pf registration calls. RegisterAccount is the sole function
// visible outside the anonymous namespace. The two dialog functions fill a fresh template and
// return it by value, so they share nothing but the style constants below and can be changed
// separately.
constexpr uint32_t kTabStop = 0x00010000;     // WS_TABSTOP
constexpr uint32_t kVScroll = 0x00200000;     // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;      // WS_BORDER
constexpr uint32_t kEsMultiline = 0x0004;
constexpr uint32_t kEsPassword = 0x0020;
constexpr uint32_t kEsAutoHScroll = 0x0080;
constexpr uint32_t kEsReadOnly = 0x0800;
// The low 16 bits of a Windows style depend on the control class, so this bit belongs on list
// boxes. On an edit control 0x0001 would centre the text instead.
constexpr uint32_t kLbsNotify = 0x0001;
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

constexpr pf::StringEntry kStrings[] = {
    {IDS_CHANGEPW_ENTER_OLD, "古いパスワードを入力してください"},
    {IDS_CHANGEPW_EXPIRED, "パスワードの有効期限(90日以上)が切れました.\r\n パスワードを変更してください."},
    {IDS_CHANGEPW_RULES,
     "新規パスワードルール:\r\n 1. 最低7文字から最大20文字まで\r\n 2, 英数字.\r\n 3. 大文字小文字の区別有り.\r\n"
     " 4. No spaces, asterisk (*), question mark (?),\r\n percentage sign (%), single quote (\\') and \r\n"
     " double quotes(\\\") are allowed."},
    {IDS_CHANGEPW_OLD_WRONG, "古いパスワードが間違っています"},
    {IDS_CHANGEPW_ENTER_NEW, "新規パスワードを入力してください"},
    {IDS_CHANGEPW_ENTER_CONFIRM, "新規パスワードの確認"},
    {IDS_CHANGEPW_MISMATCH, "確認パスワードが新しいパスワードと一致していません"},
    {IDS_CHANGEPW_LENGTH, "パスワードは最小７文字最大２０文字です"},
    {IDS_CHANGEPW_BAD_CHAR, "パスワードに利用できな文字があります"},
    {IDS_ACCOUNT_SELECT_NONE, "口座番号を選択してください"},
    {IDS_ACCOUNT_SELECT_EMPTY, "選択できる口座番号がありません"},
};

pf::DialogTemplate ChangePasswordDialog() {
  pf::DialogTemplate d;
  d.id = IDD_CHANGE_PASSWORD;
  d.caption = "パスワード変更";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 250, 200};
  // ES_AUTOHSCROLL lets typing go on past the visible width; without it the edit stops taking
  // characters once the 140 unit box is full. ES_PASSWORD masks what is typed.
  constexpr uint32_t kPasswordEdit = kTabStop | kBorder | kEsPassword | kEsAutoHScroll;
  // Tab follows the order of this list: old, new, confirmation, OK, Cancel. The rules box has no
  // kTabStop, so Tab passes over it. Ids 1 and 2 are the standard IDOK and IDCANCEL, which Windows
  // sends for Enter and Escape.
  d.controls = {
      {IDC_CHANGEPW_STATUS, ControlKind::Static, "", {10, 8, 230, 20}, 0, 0, {}},
      {pf::IDC_STATIC, ControlKind::Static, "古いパスワード", {10, 34, 80, 8}, 0, 0, {}},
      {IDC_CHANGEPW_OLD, ControlKind::Edit, "", {100, 32, 140, 12}, kPasswordEdit, 0, {}},
      {pf::IDC_STATIC, ControlKind::Static, "新規パスワード", {10, 52, 80, 8}, 0, 0, {}},
      {IDC_CHANGEPW_NEW, ControlKind::Edit, "", {100, 50, 140, 12}, kPasswordEdit, 0, {}},
      {pf::IDC_STATIC, ControlKind::Static, "新規パスワードの確認", {10, 70, 88, 8}, 0, 0, {}},
      {IDC_CHANGEPW_CONFIRM, ControlKind::Edit, "", {100, 68, 140, 12}, kPasswordEdit, 0, {}},
      {IDC_CHANGEPW_RULES, ControlKind::Edit, "", {10, 88, 230, 80},
       kBorder | kVScroll | kEsMultiline | kEsReadOnly, 0, {}},
      {1, ControlKind::DefPushButton, "OK", {130, 178, 50, 14}, kTabStop, 0, {}},
      {2, ControlKind::PushButton, "キャンセル", {190, 178, 50, 14}, kTabStop, 0, {}},
  };
  return d;
}

pf::DialogTemplate AccountSelectDialog() {
  pf::DialogTemplate d;
  d.id = IDD_ACCOUNT_SELECT;
  d.caption = "口座を選択";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 160, 130};
  // LBS_NOTIFY makes the list report selection changes and double clicks to the dialog. The
  // buttons span 24 to 74 and 86 to 136, leaving 24 units on both sides of the 160 unit width.
  d.controls = {
      {IDC_ACCOUNT_SELECT_LIST, ControlKind::ListBox, "", {10, 10, 140, 88},
       kTabStop | kBorder | kVScroll | kLbsNotify, 0, {}},
      {1, ControlKind::DefPushButton, "OK", {24, 106, 50, 14}, kTabStop, 0, {}},
      {2, ControlKind::PushButton, "キャンセル", {86, 106, 50, 14}, kTabStop, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterAccount() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(ChangePasswordDialog());
  pf::RegisterDialog(AccountSelectDialog());
}

}  // namespace res
