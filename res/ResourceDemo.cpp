// A small set of every resource kind: the tests read it, and new tables can copy its form.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds a menu, two dialogs, strings, accelerators and images, and registers them under demo ids.
// The strings, the menu and the accelerators share IDR_RES_DEMO, each kind in its own
// registration, so one id names a whole frame's resources. Menu entries and accelerators meet only
// through their command ids: a key shown in a caption works because kAccel has a matching row. The
// dialogs number their controls through Ctl, in one sequence that runs across both.
constexpr uint32_t kTabStop = 0x00010000;  // the window style's tab-stop bit
constexpr uint32_t kGroup = 0x00020000;    // ... and its group bit

// The document string starts with a line break, so its first field, the window title, is empty and
// the name "デモ" is the second. The other two are printf formats: the order text takes a string and
// then an integer, the price a floating-point number, and callers must keep that order and those
// types.
constexpr pf::StringEntry kStrings[] = {
    // window title, doc name, file-new name, filter name, filter extension, type id, type name
    {IDR_RES_DEMO, "\nデモ\nデモ\nデモ ファイル (*.kvd)\n.kvd\nKestrelvane.Demo\nデモ ドキュメント"},
    {IDS_RES_DEMO_ORDER, "%s を %d 株注文しました。"},
    {IDS_RES_DEMO_PRICE, "価格: %.2f 円"},
};

// With FVIRTKEY the key is a virtual key code, which for a letter is its capital's ASCII code.
// Without it the last row compares a typed character, so it names a lower-case b. The two 'S' rows
// differ only in FSHIFT: Ctrl+S saves and Ctrl+Shift+S sells.
constexpr pf::AccelEntry kAccel[] = {
    {pf::FVIRTKEY | pf::FCONTROL, 'O', ID_RES_DEMO_OPEN},
    {pf::FVIRTKEY | pf::FCONTROL, 'S', ID_RES_DEMO_SAVE},
    {pf::FVIRTKEY | pf::FCONTROL | pf::FSHIFT, 'S', ID_RES_DEMO_SELL},
    {pf::FVIRTKEY, 0x70 /* F1 */, ID_RES_DEMO_HELP},
    {pf::FVIRTKEY | pf::FALT, 0x73 /* F4 */, ID_RES_DEMO_EXIT},
    {0, 'b', ID_RES_DEMO_BUY},
};

constexpr pf::ImageEntry kBitmaps[] = {{IDB_RES_DEMO, "bitmaps/res_demo.bmp"}};
constexpr pf::ImageEntry kIcons[] = {{IDI_RES_DEMO, "icons/res_demo.bmp"}};

pf::MenuTemplate DemoMenu() {
  using pf::MenuItem;
  using pf::MenuPopup;
  using pf::MenuSeparator;
  // The text after a tab in a caption is only what the user sees; changing a shortcut means
  // changing kAccel as well. The grayed and checked flags give the state an entry starts in.
  return {IDR_RES_DEMO,
          {
              MenuPopup("ファイル(&F)",
                        {
                            MenuItem(ID_RES_DEMO_OPEN, "開く(&O)...\tCtrl+O", pf::MF_DEFAULT),
                            MenuItem(ID_RES_DEMO_SAVE, "保存(&S)\tCtrl+S"),
                            MenuSeparator(),
                            MenuPopup("エクスポート(&E)",
                                      {
                                          MenuItem(ID_RES_DEMO_EXPORT_CHART, "チャート",
                                                   pf::MF_GRAYED),
                                          MenuItem(ID_RES_DEMO_EXPORT_SHEET, "表計算",
                                                   pf::MF_GRAYED),
                                      }),
                            MenuSeparator(),
                            MenuItem(ID_RES_DEMO_EXIT, "終了(&X)"),
                        }),
              MenuPopup("ビュー(&V)",
                        {
                            MenuItem(ID_RES_DEMO_TOOLBAR, "ツールバー(&T)", pf::MF_CHECKED),
                            MenuItem(ID_RES_DEMO_STATUSBAR, "ステータスバー(&S)", pf::MF_CHECKED),
                        }),
              MenuPopup("注文(&O)",
                        {
                            MenuItem(ID_RES_DEMO_BUY, "買い(&B)\tB"),
                            MenuItem(ID_RES_DEMO_SELL, "売り(&S)\tCtrl+Shift+S"),
                        }),
              MenuPopup("ヘルプ(&H)", {MenuItem(ID_RES_DEMO_HELP, "目次(&C)\tF1")},
                        pf::MF_RIGHTJUSTIFY),
          }};
}

// Makes a control whose id is the first demo id plus n, so Ctl(21, ...) gets IDC_RES_DEMO_FIRST +
// 21. A number used twice would give two controls one id. The class name matters for the Custom
// kind, which has no built-in class to imply.
pf::ControlTemplate Ctl(uint32_t n, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = 0, const char* cls = "") {
  return {IDC_RES_DEMO_FIRST + n, kind, text, r, style, 0, cls};
}

pf::DialogTemplate DemoDialog() {
  pf::DialogTemplate d;
  d.id = IDD_RES_DEMO;
  d.caption = "コントロール一覧";
  d.style = 0x80C80000;  // pop-up, caption, system menu
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 320, 240};
  // Rectangles are x, y, width and height in dialog units. The first edit starts at 40 and is 60
  // wide, so the spin control at 100 touches its right edge and the button at 110 follows the
  // spin. The list's order is also the Tab order. The first radio button opens the group and holds
  // the tab stop; the second has neither bit.
  d.controls = {
      {pf::IDC_STATIC, ControlKind::Static, "銘柄:", {7, 9, 30, 8}, 0, 0, {}},
      Ctl(0, ControlKind::Edit, "", {40, 7, 60, 14}, kTabStop),
      Ctl(1, ControlKind::PushButton, "適用(&A)", {110, 7, 50, 14}, kTabStop),
      Ctl(2, ControlKind::DefPushButton, "OK", {263, 7, 50, 14}, kTabStop),
      Ctl(3, ControlKind::CheckBox, "確認する", {7, 28, 60, 10}, kTabStop),
      Ctl(4, ControlKind::AutoCheckBox, "常に上部に", {70, 28, 60, 10}, kTabStop),
      Ctl(5, ControlKind::GroupBox, "売買", {7, 42, 120, 36}),
      Ctl(6, ControlKind::RadioButton, "買い", {14, 54, 40, 10}, kTabStop | kGroup),
      Ctl(7, ControlKind::AutoRadioButton, "売り", {60, 54, 40, 10}),
      Ctl(8, ControlKind::OwnerDrawButton, "", {140, 42, 40, 14}, kTabStop),
      Ctl(9, ControlKind::ComboSimple, "", {7, 84, 60, 40}, kTabStop),
      Ctl(10, ControlKind::ComboDropDown, "", {70, 84, 60, 80}, kTabStop),
      Ctl(11, ControlKind::ComboDropList, "", {133, 84, 60, 80}, kTabStop),
      Ctl(12, ControlKind::ListBox, "", {7, 128, 60, 40}, kTabStop),
      Ctl(13, ControlKind::ListControl, "", {70, 128, 120, 40}, kTabStop),
      Ctl(14, ControlKind::Tree, "", {193, 128, 120, 40}, kTabStop),
      Ctl(15, ControlKind::Tab, "", {200, 28, 113, 50}, kTabStop),
      Ctl(16, ControlKind::Spin, "", {100, 7, 10, 14}),
      Ctl(17, ControlKind::Progress, "", {7, 174, 150, 8}),
      Ctl(18, ControlKind::DateTime, "", {160, 174, 80, 14}, kTabStop),
      Ctl(19, ControlKind::RichEdit, "", {7, 192, 150, 40}, kTabStop),
      Ctl(20, ControlKind::Slider, "", {160, 192, 100, 14}, kTabStop),
      Ctl(21, ControlKind::Custom, "", {263, 192, 50, 40}, 0, "KvGrid"),
  };
  return d;
}

// A form to be placed inside another window, hence the child style and no caption. Its one list
// fills the whole 200 x 100 area and takes number 22, the next after the dialog's last.
pf::DialogTemplate DemoForm() {
  pf::DialogTemplate d;
  d.id = IDD_RES_DEMO_FORM;
  d.isForm = true;
  d.style = 0x40000000;  // child
  d.rect = {0, 0, 200, 100};
  d.controls = {Ctl(22, ControlKind::ListControl, "", {0, 0, 200, 100})};
  return d;
}

}  // namespace

// Strings, menu and accelerators go in under the same id, each through its own call.
void RegisterDemo() {
  pf::RegisterStrings(kStrings);
  pf::RegisterMenu(DemoMenu());
  pf::RegisterDialog(DemoDialog());
  pf::RegisterDialog(DemoForm());
  pf::RegisterAccelerators(IDR_RES_DEMO, kAccel);
  pf::RegisterBitmaps(kBitmaps);
  pf::RegisterIcons(kIcons);
}

}  // namespace res
