// Resource table: AccountManager.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/AccountManager.h"

namespace res {
namespace {

// Registers the account manager's document string, sheet title, form and two menus. ViewCommands
// feeds both menus, so the shared command keeps one id and one text.
constexpr pf::StringEntry kStrings[] = {
    {IDR_ACCOUNT_MANAGER_MENU,
     "\nAccountManager\nAccountManager\nAccountManager Files (*.acc)\n.acc\nAccountManager.Document\nAccountManager Document"},
    {IDS_ACCOUNT_MGR_SHEET, "口座管理"},
};

// Empty: the view is covered by its property sheet.
pf::DialogTemplate AccountManagerForm() {
  pf::DialogTemplate d;
  d.id = IDD_ACCOUNT_MANAGER;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 320, 240};
  return d;
}

// Returns one command for the window's menu; with contextMenu set it adds a separator and Save As,
// three entries in total.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {pf::MenuItem(ID_AM_ALWAYS_ON_TOP, "常に上部に")};
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterAccountManager() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(AccountManagerForm());
  // The menu uses the same id as the document string above, so the two must be renumbered
  // together.
  pf::RegisterMenu(DataWindowMenu(IDR_ACCOUNT_MANAGER_MENU, {pf::MenuPopup("口座管理", ViewCommands(false))}));
  pf::RegisterMenu({IDR_ACCOUNT_MANAGER_CONTEXT, {pf::MenuPopup("口座管理", ViewCommands(true))}});
}

}  // namespace res
