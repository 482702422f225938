// Resource table: TradeManager.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Empty: the view's property sheet covers the whole form.
pf::DialogTemplate TradeManagerForm() {
  pf::DialogTemplate d;
  d.id = IDD_TRADE_MANAGER_FORM;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  // With no controls to arrange, this rectangle only gives the form its size in dialog units.
  d.rect = {0, 0, 320, 120};
  return d;
}

// Takes no flag, because the menu bar and the context menu show the same list. Each log has one
// command per file format, so the handler can tell the format from the command id alone.
std::vector<pf::MenuItemTemplate> ViewCommands() {
  return {pf::MenuItem(ID_TM_EXPORT_ORDERS_TEXT, "テキストファイルにトレードログをエクスポート"),
          pf::MenuItem(ID_TM_EXPORT_ORDERS_CSV, " Excel CSV ファイルにトレードログをエクスポート"),
          pf::MenuItem(ID_TM_EXPORT_HISTORY_TEXT, "テキストファイルに過去のトレードログをエクスポート"),
          pf::MenuItem(ID_TM_EXPORT_HISTORY_CSV, " Excel CSVファイルに過去のトレードログをエクスポート"),
          pf::MenuSeparator(),
          pf::MenuItem(ID_TM_ALWAYS_ON_TOP, "常に上部に"),
          pf::MenuItem(ID_TM_SWITCH_ACCOUNT, "口座切り替え"),
          pf::MenuSeparator(),
          pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")};
}

}  // namespace

void RegisterTradeManager() {
  pf::RegisterDialog(TradeManagerForm());
  // Static storage keeps the entries in place after the function returns, just as a table at
  // namespace scope would be.
  static const pf::StringEntry kStrings[] = {
      {IDR_TRADE_MANAGER_MENU,
       "\nTradeManager\nTradeManager\nTradeManager Files (*.tra)\n.tra\nTradeManager.Document\nTradeManager Document"},
  };
  pf::RegisterStrings(kStrings);
  // The items are built anew for each of the two menus, so neither menu shares its item vector
  // with the other.
  pf::RegisterMenu(DataWindowMenu(IDR_TRADE_MANAGER_MENU, {pf::MenuPopup("トレードマネージャー", ViewCommands())}));
  pf::RegisterMenu({IDR_TRADE_MANAGER_CONTEXT, {pf::MenuPopup("トレードマネージャー", ViewCommands())}});
}

}  // namespace res
