// Resource table: ChartDialogs (the overlay and study parameter dialogs and the small dialogs of
// the chart window: error tick, Fibonacci levels, minute list, support line, spread chart).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using namespace res::tpl;

// Builds the templates of the chart window's parameter dialogs and registers them together with
// one message string. Each builder starts from Dlg, which takes the id, caption and size, and then
// appends controls to that template through the res::tpl helpers. Several controls are created
// with empty text, so their wording has to be set at run time. RegisterChartDialogs passes the
// string table and the finished templates to the platform.
constexpr pf::StringEntry kStrings[] = {
    {IDS_CHART_MINUTE_LIST_FULL, "分リストにはこれ以上追加できません（50 個、255 文字まで）。"},
};

// Puts chart style and overlays on the left, and the indicator choice with its parameters and the
// list of current indicators on the right.
pf::DialogTemplate OverlayDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_OVERLAY, "指標を重ねる", 330, 236);
  Group(d, pf::IDC_STATIC, "スタイル", {7, 7, 150, 66});
  // Only the first radio button carries kGroup. The next three join its group, so choosing one
  // clears the others; a radio button added to this set must follow them without kGroup.
  Add(d, IDC_COV_STYLE_BARS, ControlKind::AutoRadioButton, "バーチャート", {14, 19, 136, 10}, kTabStop | kGroup);
  Add(d, IDC_COV_STYLE_CANDLES, ControlKind::AutoRadioButton, "ローソク足チャート", {14, 32, 136, 10});
  Add(d, IDC_COV_STYLE_CLOSE, ControlKind::AutoRadioButton, "C&lose Only Chart", {14, 45, 136, 10});
  Add(d, IDC_COV_STYLE_PF, ControlKind::AutoRadioButton, "ポイント＆フィギュアチャート", {14, 58, 136, 10});

  Group(d, pf::IDC_STATIC, "オーバーレイ", {7, 78, 150, 122});
  Check(d, IDC_COV_BOLLINGER, "ボリンジャーバンド", {14, 90, 136, 10});
  Check(d, IDC_COV_KELTNER, "ケルトナーチャンネル", {14, 105, 136, 10});
  Check(d, IDC_COV_CANDLE_PATTERNS, "ローソク足パターン探索", {14, 120, 136, 10});
  Check(d, IDC_COV_REVERSALS, "短期反転シグナル", {14, 135, 136, 10});
  // The ampersand marks the next letter as the Alt shortcut, here S. Letters within one dialog
  // should stay distinct.
  Check(d, IDC_COV_SMA, "&Simple Ave.", {14, 150, 136, 10});
  Check(d, IDC_COV_EMA, "&Exp. Moving Ave.", {14, 165, 136, 10});
  Check(d, IDC_COV_VWAP, "VWAP（出来高加重平均価格）", {14, 180, 136, 10});

  Group(d, pf::IDC_STATIC, "指標", {164, 7, 159, 193});
  // For a drop-down combo the height of 160 includes the opened list, so it does not push the
  // controls below it down.
  Add(d, IDC_COV_INDICATORS, ControlKind::ComboDropList, "", {171, 19, 145, 160}, kList | kGroup);
  Group(d, pf::IDC_STATIC, "パラメーター", {171, 36, 145, 56});
  // Adds one parameter row to d: a label, an edit and a text on the right. The texts are 8 high
  // and the edit 12, so y + 2 centres them: for y 47 the edit spans 47 to 59 and the texts 49 to
  // 57.
  const auto row = [&](int y, uint32_t label, uint32_t edit, uint32_t right) {
    Label(d, label, "", {175, y + 2, 47, 8});
    Edit(d, edit, {223, y, 30, 12});
    Label(d, right, "", {255, y + 2, 58, 8});
  };
  row(47, IDC_COV_ROW1_LABEL, IDC_COV_ROW1_EDIT, IDC_COV_ROW1_RIGHT);
  row(62, IDC_COV_ROW2_LABEL, IDC_COV_ROW2_EDIT, IDC_COV_ROW2_RIGHT);
  row(77, IDC_COV_ROW3_LABEL, IDC_COV_ROW3_EDIT, IDC_COV_ROW3_RIGHT);
  Button(d, IDC_COV_ADD, "追加", {171, 96, 145, 14});
  Label(d, pf::IDC_STATIC, "現在の指標:", {171, 114, 80, 8});
  Add(d, IDC_COV_CURRENT, ControlKind::ListBox, "", {171, 124, 145, 52}, kList | kNotify);
  Button(d, IDC_COV_DELETE, "削除", {171, 180, 70, 14});
  Button(d, IDC_COV_DELETE_ALL, "全て削除", {246, 180, 70, 14});
  // The close button uses pf::IDOK and there is no cancel button, so a handler cannot read OK here
  // as a confirmation of pending input.
  DefButton(d, pf::IDOK, "閉じる", {273, 212, 50, 14});
  return d;
}

pf::DialogTemplate IndicatorParamDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_INDICATOR_PARAM, "パラメーター", 300, 150);
  Group(d, IDC_CIP_GROUP, "", {7, 7, 286, 116});
  // The check box and the label take the same place and both start without text. A row should show
  // one or the other, since both at once would overlap.
  const auto sample = [&](int y, uint32_t check, uint32_t label, uint32_t id) {
    Check(d, check, "", {14, y, 42, 10});
    Label(d, label, "", {14, y + 1, 42, 8});
    Sample(d, id, {58, y, 66, 10});
  };
  sample(20, IDC_CIP_CHECK0, IDC_CIP_LABEL0, IDC_CIP_SAMPLE0);
  sample(36, IDC_CIP_CHECK1, IDC_CIP_LABEL1, IDC_CIP_SAMPLE1);
  sample(52, IDC_CIP_CHECK2, IDC_CIP_LABEL2, IDC_CIP_SAMPLE2);
  // The combo lies over the first sample at x 58, so the two are alternatives as well.
  Add(d, IDC_CIP_TYPE, ControlKind::ComboDropList, "", {58, 19, 66, 60}, kList);
  Label(d, IDC_CIP_OVERBOUGHT_LABEL, "買われすぎレベル:", {14, 74, 74, 8});
  Edit(d, IDC_CIP_OVERBOUGHT, {90, 72, 26, 12});
  Label(d, IDC_CIP_OVERBOUGHT_PCT, "%", {118, 74, 8, 8});
  Label(d, IDC_CIP_OVERSOLD_LABEL, "売られすぎレベル:", {14, 90, 74, 8});
  Edit(d, IDC_CIP_OVERSOLD, {90, 88, 26, 12});
  Label(d, IDC_CIP_OVERSOLD_PCT, "%", {118, 90, 8, 8});
  // The rows sit to the right of the samples, 18 units apart. The third edit spans 56 to 68, and
  // the right-hand text ends at 213 + 76 = 289, inside the group edge at 293.
  const auto row = [&](int y, uint32_t label, uint32_t edit, uint32_t right) {
    Label(d, label, "", {130, y + 2, 48, 8});
    Edit(d, edit, {180, y, 30, 12});
    Label(d, right, "", {213, y + 2, 76, 8});
  };
  row(20, IDC_CIP_ROW1_LABEL, IDC_CIP_ROW1_EDIT, IDC_CIP_ROW1_RIGHT);
  row(38, IDC_CIP_ROW2_LABEL, IDC_CIP_ROW2_EDIT, IDC_CIP_ROW2_RIGHT);
  row(56, IDC_CIP_ROW3_LABEL, IDC_CIP_ROW3_EDIT, IDC_CIP_ROW3_RIGHT);
  DefButton(d, pf::IDOK, "OK", {186, 129, 50, 14});
  Button(d, pf::IDCANCEL, "キャンセル", {243, 129, 50, 14});
  return d;
}

pf::DialogTemplate ErrorTickDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_ERROR_TICK, "エラーティｯクを修正", 200, 112);
  // Title and time are read-only and only show which tick is being edited; the high and the low
  // below are the values the user can change.
  Edit(d, IDC_CET_TITLE, {7, 7, 186, 12}, kReadOnly);
  Label(d, pf::IDC_STATIC, "時間:", {7, 27, 30, 8});
  Edit(d, IDC_CET_TIME, {40, 25, 100, 12}, kReadOnly);
  Label(d, pf::IDC_STATIC, "高値:", {7, 45, 30, 8});
  Edit(d, IDC_CET_HIGH, {40, 43, 70, 12});
  Label(d, pf::IDC_STATIC, "安値:", {7, 63, 30, 8});
  Edit(d, IDC_CET_LOW, {40, 61, 70, 12});
  Button(d, IDC_CET_PREV, "<<前", {120, 43, 50, 14});
  Button(d, IDC_CET_NEXT, "次>>", {120, 61, 50, 14});
  // The apply button has the id pf::IDOK and is the default, so Enter applies. The standard
  // handling of IDOK closes a dialog, which matters if the window is to stay open for the next
  // tick.
  DefButton(d, pf::IDOK, "適用", {86, 91, 50, 14});
  Button(d, pf::IDCANCEL, "閉じる", {143, 91, 50, 14});
  return d;
}

pf::DialogTemplate FibonacciDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_FIBONACCI, "フィボナッチ線", 250, 176);
  Group(d, pf::IDC_STATIC, "レベル", {7, 7, 236, 124});
  for (int i = 0; i < 18; ++i) {
    // The boxes fill two columns of nine, top to bottom. Index 8 lands at x 14, y 114 and index 9
    // starts the second column at x 128, y 18. The loop needs 18 entries in kFibonacciLevelBoxes.
    const int x = 14 + (i / 9) * 114;
    const int y = 18 + (i % 9) * 12;
    Check(d, kFibonacciLevelBoxes[i], "", {x, y, 108, 10});
  }
  Label(d, pf::IDC_STATIC, "幅", {14, 139, 14, 8});
  Edit(d, IDC_CFB_WIDTH, {30, 137, 24, 12});
  Button(d, IDC_CFB_DEFAULTS, "デフォルト設定", {7, 155, 70, 14});
  DefButton(d, pf::IDOK, "OK", {136, 155, 50, 14});
  Button(d, pf::IDCANCEL, "キャンセル", {193, 155, 50, 14});
  return d;
}

pf::DialogTemplate MinuteListDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_MINUTE_LIST, "分設定", 170, 140);
  Group(d, pf::IDC_STATIC, "分リスト", {7, 7, 100, 126});
  // The template sets no limit on the number of entries or the length of the list; the limits
  // named in the message string have to be checked by the code that adds a value.
  Add(d, IDC_CML_LIST, ControlKind::ListBox, "", {14, 19, 86, 108}, kList | kNotify);
  Edit(d, IDC_CML_VALUE, {114, 12, 48, 12});
  Button(d, IDC_CML_ADD, "追加", {114, 30, 48, 14});
  Button(d, IDC_CML_DELETE, "削除", {114, 48, 48, 14});
  // OK is the default button, so Enter in the value field acts as OK and not as the add button,
  // unless the window handles the key itself.
  DefButton(d, pf::IDOK, "OK", {114, 101, 48, 14});
  Button(d, pf::IDCANCEL, "キャンセル", {114, 119, 48, 14});
  return d;
}

pf::DialogTemplate SupportLineDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_SUPPORT_LINE, "サポート/レジスタンス線", 170, 70);
  Label(d, pf::IDC_STATIC, "価格:", {7, 9, 30, 8});
  Edit(d, IDC_CSL_PRICE, {40, 7, 70, 12});
  // The height of 120 reaches past the 70 high dialog because it covers the opened list, which may
  // extend beyond the window.
  Add(d, IDC_CSL_COLOR, ControlKind::ComboDropList, "", {40, 25, 70, 120}, kList);
  DefButton(d, pf::IDOK, "引く", {56, 49, 50, 14});
  Button(d, pf::IDCANCEL, "閉じる", {113, 49, 50, 14});
  return d;
}

pf::DialogTemplate SpreadChartDialog() {
  pf::DialogTemplate d = Dlg(IDD_CHART_SPREAD, "スプレッドチャート ", 220, 112);
  // This frame encloses the buttons too: it ends at y 105 and they end at 98.
  Group(d, IDC_CSP_GROUP, "設定", {7, 7, 206, 98});
  Label(d, pf::IDC_STATIC, "価格種類:", {14, 21, 50, 8});
  Add(d, IDC_CSP_PRICE_TYPE, ControlKind::ComboDropList, "", {66, 19, 80, 70}, kList | kGroup);
  Label(d, pf::IDC_STATIC, "ティｯカー A:", {14, 41, 50, 8});
  Edit(d, IDC_CSP_TICKER_A, {66, 39, 50, 12});
  Label(d, pf::IDC_STATIC, "ティｯカー B:", {14, 59, 50, 8});
  Edit(d, IDC_CSP_TICKER_B, {66, 57, 50, 12});
  Label(d, pf::IDC_STATIC, "乗数 A:", {124, 41, 30, 8});
  Edit(d, IDC_CSP_MULT_A, {156, 39, 50, 12});
  Label(d, pf::IDC_STATIC, "乗数 B:", {124, 59, 30, 8});
  Edit(d, IDC_CSP_MULT_B, {156, 57, 50, 12});
  DefButton(d, pf::IDOK, "OK", {99, 84, 50, 14});
  Button(d, pf::IDCANCEL, "閉じる", {156, 84, 50, 14});
  return d;
}

}  // namespace

// The string goes in with the dialogs, so the minute list's message is available whenever its
// dialog is.
void RegisterChartDialogs() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(OverlayDialog());
  pf::RegisterDialog(IndicatorParamDialog());
  pf::RegisterDialog(ErrorTickDialog());
  pf::RegisterDialog(FibonacciDialog());
  pf::RegisterDialog(MinuteListDialog());
  pf::RegisterDialog(SupportLineDialog());
  pf::RegisterDialog(SpreadChartDialog());
}

}  // namespace res
