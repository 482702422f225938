// Resource table: OptionChart (the option chart dialog, with its calculator and plotter, and the
// volatility calculator that turns a market price into an implied volatility).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using namespace res::tpl;

pf::DialogTemplate OptionChartDialog() {
  pf::DialogTemplate d = Dlg(IDD_OPTION_CHART, "オプションチャート ", 520, 300);

  // Calculator: the terms on the left, the results on the right.
  Add(d, IDC_OCH_GROUP_LEFT, ControlKind::GroupBox, "", {7, 7, 230, 283});
  Label(d, pf::IDC_STATIC, "指標価格:", {13, 21, 60, 8});
  Edit(d, IDC_OCH_PRICE, {75, 19, 44, 12});
  Label(d, pf::IDC_STATIC, "権利行使価格:", {13, 37, 60, 8});
  Edit(d, IDC_OCH_STRIKE, {75, 35, 44, 12});
  Label(d, pf::IDC_STATIC, "ボラティリティ:", {13, 53, 60, 8});
  Edit(d, IDC_OCH_VOLATILITY, {75, 51, 44, 12});
  Label(d, pf::IDC_STATIC, "%", {121, 53, 8, 8});
  Label(d, pf::IDC_STATIC, "利率:", {13, 69, 60, 8});
  Edit(d, IDC_OCH_RATE, {75, 67, 44, 12});
  Label(d, pf::IDC_STATIC, "%", {121, 69, 8, 8});
  // The dividend captions carry ids of their own, while the plain captions share IDC_STATIC and
  // cannot be told apart. That lets window code reach these at run time; folding them into
  // IDC_STATIC would cut that off.
  Label(d, IDC_OCH_DIVIDEND_LABEL, "Div Yield:", {13, 85, 60, 8});
  Edit(d, IDC_OCH_DIVIDEND_TEXT, {75, 83, 44, 12});
  Label(d, IDC_OCH_DIVIDEND_PERCENT, "%", {121, 85, 8, 8});
  Label(d, IDC_OCH_DIVIDEND_AMOUNT_LABEL, "配当額:", {13, 101, 60, 8});
  Edit(d, IDC_OCH_DIVIDEND_AMOUNT, {75, 99, 44, 12});

  Label(d, pf::IDC_STATIC, "理論価格:", {135, 21, 46, 8});
  // Result boxes sit on the same rows as the inputs, 16 units apart, and add ES_READONLY to the
  // usual edit style: their text can be selected and copied but not typed over.
  Edit(d, IDC_OCH_VALUE, {183, 19, 46, 12}, kEdit | kReadOnly);
  Label(d, pf::IDC_STATIC, "デルタ:", {135, 37, 46, 8});
  Edit(d, IDC_OCH_DELTA, {183, 35, 46, 12}, kEdit | kReadOnly);
  Label(d, pf::IDC_STATIC, "ガンマ:", {135, 53, 46, 8});
  Edit(d, IDC_OCH_GAMMA, {183, 51, 46, 12}, kEdit | kReadOnly);
  Label(d, pf::IDC_STATIC, "デイセータ:", {135, 69, 46, 8});
  Edit(d, IDC_OCH_THETA, {183, 67, 46, 12}, kEdit | kReadOnly);
  Label(d, pf::IDC_STATIC, "ベガ:", {135, 85, 46, 8});
  Edit(d, IDC_OCH_VEGA, {183, 83, 46, 12}, kEdit | kReadOnly);
  Label(d, pf::IDC_STATIC, "金利感応度:", {135, 101, 46, 8});
  Edit(d, IDC_OCH_RHO, {183, 99, 46, 12}, kEdit | kReadOnly);

  // The height of 120 covers the dropped list as well as the closed box; cutting it to the height
  // of an edit would leave no room for the entries.
  Add(d, IDC_OCH_EXPIRY_MONTH, ControlKind::ComboDropList, "", {13, 125, 50, 120}, kTabStop | kVScroll | kGroup);
  Radio(d, IDC_OCH_DAYS_FROM_MONTH, "満期日", {70, 127, 60, 10}, true);
  Radio(d, IDC_OCH_DAYS_TYPED, "満期日まで何日", {13, 145, 80, 10});
  Edit(d, IDC_OCH_DAYS, {97, 144, 32, 12});

  Radio(d, IDC_OCH_EUROPEAN, "欧州", {13, 169, 44, 10}, true);
  Radio(d, IDC_OCH_AMERICAN, "米国", {62, 169, 44, 10});
  Radio(d, IDC_OCH_INDEX_OPTION, "インデックスオプション", {13, 187, 104, 10}, true);
  Radio(d, IDC_OCH_STOCK_OPTION, "証券オプション", {120, 187, 80, 10});
  Radio(d, IDC_OCH_PUT, "プット", {13, 205, 44, 10}, true);
  Radio(d, IDC_OCH_CALL, "コール", {62, 205, 44, 10});

  Button(d, IDC_OCH_CALCULATE, "計算", {13, 231, 60, 16});
  Button(d, IDC_OCH_IMPLIED_VOL, "ボラティリティ", {80, 231, 70, 16});

  // Plotter: parameters above the paint area, axis choices below it.
  Add(d, IDC_OCH_GROUP_TOP, ControlKind::GroupBox, "", {244, 7, 269, 58});
  Label(d, pf::IDC_STATIC, "資産価格:", {250, 21, 62, 8});
  Edit(d, IDC_OCH_PLOT_PRICE, {314, 19, 44, 12});
  Label(d, pf::IDC_STATIC, "ボラティリティ:", {250, 35, 62, 8});
  Edit(d, IDC_OCH_PLOT_VOLATILITY, {314, 33, 44, 12});
  Label(d, pf::IDC_STATIC, "リスクフリー:", {250, 49, 62, 8});
  Edit(d, IDC_OCH_PLOT_RATE, {314, 47, 44, 12});
  Label(d, pf::IDC_STATIC, "満期:", {376, 21, 64, 8});
  Edit(d, IDC_OCH_PLOT_MATURITY, {442, 19, 44, 12});
  Label(d, pf::IDC_STATIC, "権利行使価格:", {376, 35, 64, 8});
  Edit(d, IDC_OCH_PLOT_STRIKE, {442, 33, 44, 12});
  Label(d, pf::IDC_STATIC, "配当利回り:", {376, 49, 64, 8});
  Edit(d, IDC_OCH_PLOT_YIELD, {442, 47, 44, 12});

  Add(d, IDC_OCH_GROUP_BOTTOM, ControlKind::GroupBox, "", {244, 214, 269, 76});
  Radio(d, IDC_OCH_PLOT_CALL, "コール", {250, 224, 44, 10}, true);
  Radio(d, IDC_OCH_PLOT_PUT, "プット", {298, 224, 44, 10});
  // Ids 1593 to 1598 follow the order of the six plot fields above, from asset price to dividend
  // yield, and 1599 to 1604 follow the order of the calculator's results. So 1594 goes with the
  // volatility field and 1600 with delta. Keep numbers and captions in step.
  Radio(d, 1593, "資産価格", {250, 240, 48, 10}, true);
  Radio(d, 1594, "ボラティリティ", {302, 240, 70, 10});
  Radio(d, 1595, "リスクフリー", {376, 240, 62, 10});
  Radio(d, 1596, "満期", {250, 252, 48, 10});
  Radio(d, 1597, "権利行使価格", {302, 252, 70, 10});
  Radio(d, 1598, "配当利回り", {376, 252, 62, 10});
  Radio(d, 1599, "価値", {250, 266, 48, 10}, true);
  Radio(d, 1600, "デルタ", {302, 266, 70, 10});
  Radio(d, 1601, "ガンマ", {376, 266, 62, 10});
  Radio(d, 1602, "セータ", {250, 278, 48, 10});
  Radio(d, 1603, "ベガ", {302, 278, 70, 10});
  Radio(d, 1604, "金利感応度", {376, 278, 62, 10});
  Button(d, IDC_OCH_PLOT, "Plot", {456, 236, 50, 14});
  Button(d, pf::IDCANCEL, "閉じる", {456, 270, 50, 14});
  return d;
}

// Takes just the side and a price. There is no control here for strike, rate or days, nor one for
// the answer, so the window code has to get those terms and show the result by other means.
pf::DialogTemplate VolatilityCalcDialog() {
  pf::DialogTemplate d = Dlg(IDD_VOLATILITY_CALC, "変動率計算表", 170, 76);
  Radio(d, IDC_OVC_PUT, "プット", {14, 10, 50, 10}, true);
  Radio(d, IDC_OVC_CALL, "コール", {70, 10, 50, 10});
  Label(d, pf::IDC_STATIC, "理論価格:", {14, 32, 50, 8});
  Edit(d, IDC_OVC_PRICE, {66, 30, 60, 12});
  Add(d, pf::IDOK, ControlKind::DefPushButton, "計算", {50, 55, 50, 14}, kTabStop);
  Button(d, pf::IDCANCEL, "閉じる", {107, 55, 50, 14});
  return d;
}

}  // namespace

void RegisterOptionChart() {
  pf::RegisterDialog(OptionChartDialog());
  pf::RegisterDialog(VolatilityCalcDialog());
}

}  // namespace res
