// Resource table: MarketView.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Supplies the market view with its grid form, arrow bitmap, messages and two menus.
// RegisterMarketView registers the form, bitmap and strings first, then builds both menus from
// ViewCommands, which varies the list of commands by caller.
constexpr pf::ImageEntry kBitmaps[] = {{IDB_MARKET_VIEW_ARROWS, "bitmaps/market_view_arrows.bmp"}};

// The already-shown message takes one string; the variant that names a kind takes two, the quoted
// symbol first and the kind word second. Arguments must keep that order, since both slots are
// plain %s.
constexpr pf::StringEntry kStrings[] = {
    {IDS_MV_PRINT_NOT_AVAILABLE, "このシステムでは印刷は利用できません."},
    {IDS_MV_SYMBOL_SHOWN, "'%s' は既に表示されています."},
    {IDS_MV_SYMBOL_SHOWN_AS, "'%s' は既に%sとして表示されているため追加できません. 先にその行を削除してください."},
    {IDS_MV_KIND_STOCK, "株式"},
    {IDS_MV_KIND_OPTION, "オプション"},
    {IDS_MV_KIND_FUTURES, "先物"},
};

// The grid fills the form; the window sizes it to its client area.
pf::DialogTemplate MarketViewForm() {
  constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
  // Keeps the selected row marked while another window has the focus.
  constexpr uint32_t kShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
  pf::DialogTemplate d;
  d.id = IDD_MARKET_VIEW;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 400, 200};
  // The grid's rectangle equals the form's, 400 by 200, so it starts out covering it.
  d.controls = {{IDC_MARKET_VIEW_GRID, ControlKind::ListControl, "", {0, 0, 400, 200},
                 kVisible | kBorder | kTabStop | kReport | kShowSelAlways, 0, {}}};
  return d;
}

// The delete caption is a parameter because the two menus label the same command id differently.
// Six commands are common to both; the context menu adds always-on-top, a separator and save,
// making nine entries.
std::vector<pf::MenuItemTemplate> ViewCommands(const char* deleteText, bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {
      pf::MenuItem(ID_MV_COLUMNS, "欄"),        pf::MenuItem(ID_MV_DELETE_ROW, deleteText),
      pf::MenuItem(ID_MV_FONT, "フォント"),     pf::MenuItem(ID_MV_COLORS, "色..."),
      pf::MenuItem(ID_MV_GRID_LINES, "グリッド"), pf::MenuItem(ID_MV_ADD_SYMBOL, "シンボル追加")};
  if (contextMenu) {
    items.push_back(pf::MenuItem(ID_MV_ALWAYS_ON_TOP, "常に上部に"));
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterMarketView() {
  pf::RegisterDialog(MarketViewForm());
  pf::RegisterBitmaps(kBitmaps);
  pf::RegisterStrings(kStrings);

  // The menu bar version asks DataWindowMenu for save items and adds the two print commands there,
  // which is why ViewCommands leaves save out when contextMenu is false.
  pf::RegisterMenu(DataWindowMenu(IDR_MARKET_VIEW_MENU, {pf::MenuPopup("マーケットビュー", ViewCommands("列を削除", false))}, {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = true, .fileExtras = {pf::MenuItem(ID_MV_PRINT, "印刷..."), pf::MenuItem(ID_MV_PRINT_PREVIEW, "印刷プレビュー")}}));
  pf::RegisterMenu({IDR_MARKET_VIEW_CONTEXT, {pf::MenuPopup("マーケットビュー", ViewCommands("行を削除", true))}});
}

}  // namespace res
