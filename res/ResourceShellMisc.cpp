// Resource table: ShellMisc (the market-hours dialog, the connecting-to-server notice, the
// notices of refused files, the splash picture).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the market-hours dialog, the small notice shown while connecting, the messages about
// refused files and the splash bitmap. RegisterShellMisc hands them all to the pf registry. Both
// dialogs make their controls through Ctl, which fills in the members that are the same for each
// control. Styles are plain bit masks joined with |, and the order of the controls in a template
// matters, since groups and up-down arrows depend on what stands before them.
constexpr uint32_t kTabStop = 0x00010000;  // the window style's tab-stop bit
constexpr uint32_t kGroup = 0x00020000;    // ... and its group bit
// Up-down arrows that take the edit before them as buddy, write its number and sit at its
// right edge, with the arrow keys.
constexpr uint32_t kSpin = 0x10 | 0x02 | 0x04 | 0x20 | 0x80;

// %1 stands for the file concerned and must survive any rewording. Each refusal also tells the
// user what the program falls back to, so the text has to change when that fallback does.
constexpr pf::StringEntry kStrings[] = {
    {IDS_CONNECTING_TO_SERVER, "サーバーに接続中\nお待ちください ..."},
    {IDS_GETTING_SERVER_DATA, "サーバーからデータを入手中..."},
    {IDS_REFUSED_SETTINGS, "%1 に数値として読めない設定がありました。その設定には既定値を使います。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_LAYOUT, "レイアウトファイル %1 が壊れています。読めない項目のウィンドウは開きませんでした。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_RATES, "%1 が壊れているため使いませんでした。為替レートは変わりません。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_LINKS, "%1 が壊れているため使いませんでした。ウィンドウはリンクなしで始まります。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_HOTKEY_ORDERS, "%1 が壊れているため使いませんでした。ホットキーの注文テンプレートは空で始まります。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_KEY_BINDINGS, "%1 を読み込めませんでした。キー割り当ては空で始まり、ファイルはそのまま残します。詳しくは ConnectionStatus.txt をご覧ください。"},
    {IDS_REFUSED_ALERT_LISTS, "%1 を使えませんでした。アラートの銘柄リストは空で始まります。詳しくは ConnectionStatus.txt をご覧ください。"},
};

constexpr pf::ImageEntry kBitmaps[] = {{IDB_SPLASH, "bitmaps/splash.bmp"}};

// The style defaults to 0, so a control that the Tab key should reach has to be given kTabStop
// explicitly.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style = 0) {
  return {id, kind, text, r, style, 0, {}};
}

// kGroup on the first radio button opens a group that lasts until the next control with that bit,
// the opening-hour edit. The three radio buttons thus exclude one another and nothing else. Each
// spin control must directly follow its edit, or it would attach itself to the wrong one.
pf::DialogTemplate MarketHoursDialog() {
  pf::DialogTemplate d;
  d.id = IDD_MARKET_HOURS;
  d.caption = "マーケット時間";
  d.style = 0x80C80000;  // pop-up, caption, system menu
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 236, 132};
  // An edit and its arrows share a right edge: 90 + 34 = 124 and 114 + 10 = 124. The hour, minute
  // and second columns are 46 units apart (90, 136, 182) in both rows.
  d.controls = {
      Ctl(pf::IDC_STATIC, ControlKind::GroupBox, "時間帯", {7, 7, 222, 30}),
      Ctl(IDC_MARKET_HOURS_US, ControlKind::AutoRadioButton, "米国, カナダ", {16, 19, 62, 10}, kTabStop | kGroup),
      Ctl(IDC_MARKET_HOURS_EU, ControlKind::AutoRadioButton, "Euronext, Xetra", {82, 19, 70, 10}),
      Ctl(IDC_MARKET_HOURS_GB, ControlKind::AutoRadioButton, "ロンドン", {158, 19, 60, 10}),

      Ctl(pf::IDC_STATIC, ControlKind::Static, "マーケット開始時間 :", {7, 50, 78, 8}),
      Ctl(IDC_MARKET_OPEN_HOUR, ControlKind::Edit, "", {90, 47, 34, 14}, kTabStop | kGroup),
      Ctl(IDC_MARKET_OPEN_HOUR_SPIN, ControlKind::Spin, "", {114, 47, 10, 14}, kSpin),
      Ctl(IDC_MARKET_OPEN_MINUTE, ControlKind::Edit, "", {136, 47, 34, 14}, kTabStop),
      Ctl(IDC_MARKET_OPEN_MINUTE_SPIN, ControlKind::Spin, "", {160, 47, 10, 14}, kSpin),
      Ctl(IDC_MARKET_OPEN_SECOND, ControlKind::Edit, "", {182, 47, 34, 14}, kTabStop),
      Ctl(IDC_MARKET_OPEN_SECOND_SPIN, ControlKind::Spin, "", {206, 47, 10, 14}, kSpin),

      Ctl(pf::IDC_STATIC, ControlKind::Static, "マーケット終了時間 :", {7, 75, 78, 8}),
      Ctl(IDC_MARKET_CLOSE_HOUR, ControlKind::Edit, "", {90, 72, 34, 14}, kTabStop | kGroup),
      Ctl(IDC_MARKET_CLOSE_HOUR_SPIN, ControlKind::Spin, "", {114, 72, 10, 14}, kSpin),
      Ctl(IDC_MARKET_CLOSE_MINUTE, ControlKind::Edit, "", {136, 72, 34, 14}, kTabStop),
      Ctl(IDC_MARKET_CLOSE_MINUTE_SPIN, ControlKind::Spin, "", {160, 72, 10, 14}, kSpin),
      Ctl(IDC_MARKET_CLOSE_SECOND, ControlKind::Edit, "", {182, 72, 34, 14}, kTabStop),
      Ctl(IDC_MARKET_CLOSE_SECOND_SPIN, ControlKind::Spin, "", {206, 72, 10, 14}, kSpin),

      Ctl(1 /* IDOK */, ControlKind::DefPushButton, "OK", {62, 106, 50, 14}, kTabStop | kGroup),
      Ctl(2 /* IDCANCEL */, ControlKind::PushButton, "キャンセル", {124, 106, 50, 14}, kTabStop),
  };
  return d;
}

// The one text control is empty in the template and keeps a margin of 12 on all sides: 12 + 146 +
// 12 = 170 across and 12 + 26 + 12 = 50 down.
pf::DialogTemplate ConnectWaitDialog() {
  pf::DialogTemplate d;
  d.id = IDD_CONNECT_WAIT;
  d.caption = "ケストレルベーンプロ";  // replaced by the application's title when it opens
  d.style = 0x80C80000;  // pop-up, caption, system menu (its close button ends the program)
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 170, 50};
  d.controls = {
      Ctl(IDC_CONNECT_WAIT_TEXT, ControlKind::Static, "", {12, 12, 146, 26}, 0x1 /* centred */),
  };
  return d;
}

}  // namespace

// The string and bitmap tables are static arrays; the two dialogs are built anew for this call.
void RegisterShellMisc() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(MarketHoursDialog());
  pf::RegisterDialog(ConnectWaitDialog());
  pf::RegisterBitmaps(kBitmaps);
}

}  // namespace res
