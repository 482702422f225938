// Resource table: the ticker name dialog (151), and the texts of the basket CSV import and export.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The style words mix two ranges: the high 16 bits hold the general WS_ styles, while the low 16
// bits mean something different for each window class.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
// The low 0x80 is DS_MODALFRAME because this word goes to a dialog; the same value in kAutoHScroll
// goes to an edit control and means automatic scrolling there. The two must not be swapped or
// merged.
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

constexpr pf::StringEntry kStrings[] = {
    {IDS_NAME_IN_USE, "この名前は既に使用済みです"},
    {IDS_BASKET_CSV_SKIPPED, "読み込めなかったレコードが %d 件あります (種類・サイド・ソースの誤り、または使用できない文字)"},
    {IDS_BASKET_CSV_NOT_WRITTEN, "使用できない文字を含む %d 行は書き出されませんでした"},
    {IDS_BASKET_CSV_WRITE_FAILED, "ファイルを書き込めませんでした:\r\n%s"},
};

pf::DialogTemplate TickerNameDialog() {
  pf::DialogTemplate d;
  d.id = IDD_TICKER_NAME;
  d.caption = "新規ティッカーを追加";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 186, 66};
  auto& c = d.controls;
  c.push_back({IDC_TN_PROMPT, ControlKind::Static, "新規ティッカーを追加 :", {7, 9, 172, 8}, 0, 0, {}});
  // The name field forms a group of its own, because the next kGroup on the OK button starts
  // another. It ends at 7 + 172 = 179, the same right edge as the cancel button (129 + 50).
  c.push_back({IDC_TN_NAME, ControlKind::Edit, "", {7, 21, 172, 13}, kTabStop | kBorder | kAutoHScroll | kGroup, 0, {}});
  c.push_back({1, ControlKind::DefPushButton, "OK", {72, 45, 50, 14}, kTabStop | kGroup, 0, {}});
  c.push_back({2, ControlKind::PushButton, "キャンセル", {129, 45, 50, 14}, kTabStop, 0, {}});
  return d;
}

}  // namespace

void RegisterTickerName() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(TickerNameDialog());
}

}  // namespace res
