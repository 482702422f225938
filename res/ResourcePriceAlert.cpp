// Resource table: the specific alert dialog.
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using namespace tpl;

constexpr uint32_t kUpperCase = 0x8;    // ES_UPPERCASE
constexpr uint32_t kNumber = 0x2000;    // ES_NUMBER
constexpr uint32_t kBorder = 0x00800000;

constexpr pf::StringEntry kStrings[] = {
    {IDS_SA_NO_POSITION, "このシンボルのポジションがありません"},
    {IDS_SA_EVEN_POSITION, "ロングポジション数とショートポジション数は同じです"},
    {IDS_SA_ENTER_SYMBOL, "シンボルを入力してください"},
    {IDS_SA_AUTO_ORDER_WARNING,
     "このチェックボックスを選択することにより\r\n オーダーが自動で送信されます\r\n トリガーコンディションに適応したときに"},
    {IDS_SA_NO_QUOTE, "このシンボルの価格をまだ受信していません。価格を受信してからもう一度OKを押してください"},
    {IDS_SA_BAD_TRIGGER, "トリガー価格が0以下になります。値を確認してください"},
    {IDS_SA_SYMBOL_CHARACTER, "シンボルに使用できない文字が含まれています"},
    {IDS_SA_ALERT_GONE, "このアラームは編集中に発動したか削除されました。変更は送信されません"},
};

// Unsorted: the dialog adds the entries, which keep their order.
void DropList(pf::DialogTemplate& d, uint32_t id, pf::DlgRect r) {
    Add(d, id, ControlKind::ComboDropList, "", r, kList | kGroup);
}

pf::DialogTemplate SpecificAlertDialog() {
    // The Japanese texts take more room on screen than the dialog units of the form's font
    // suggest: the symbol's label and the check box texts are wider than their places, and the
    // two-line hint needs the rows below it moved down by kBelow.
    constexpr int kBelow = 6;
    pf::DialogTemplate d = Dlg(IDD_SPECIFIC_ALERT, "特殊アラームリストを追加", 270, 181 + kBelow);
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    Label(d, pf::IDC_STATIC, "シンボル :", {4, 9, 40, 10});
    Edit(d, IDC_SA_SYMBOL, {45, 7, 54, 14}, kEdit | kBorder | kUpperCase | kGroup);
    Label(d, pf::IDC_STATIC, "(シンボル変更後に\"ENTER\"を押して下さい)", {104, 4, 162, 24});
    Group(d, pf::IDC_STATIC, "", {4, 23 + kBelow, 213, 23});
    Check(d, IDC_SA_SOUND, "音", {25, 31 + kBelow, 37, 10});
    Check(d, IDC_SA_MESSAGE, "メッセージ", {87, 31 + kBelow, 62, 10});
    Check(d, IDC_SA_AUTO_ORDER, "自動注文", {152, 31 + kBelow, 49, 10});
    DropList(d, IDC_SA_PRICE_KIND, {4, 55 + kBelow, 66, 65});
    DropList(d, IDC_SA_CONDITION, {74, 55 + kBelow, 68, 77});
    Edit(d, IDC_SA_VALUE, {143, 53 + kBelow, 47, 14}, kEdit | kBorder | kGroup);
    // Each pair is a group of its own, so checking one button clears only its partner.
    Radio(d, IDC_SA_UNIT_DOLLAR, "$", {193, 50 + kBelow, 20, 10}, true);
    Radio(d, IDC_SA_UNIT_PERCENT, "%", {193, 60 + kBelow, 21, 10});
    Add(d, IDC_SA_ACCEPT, ControlKind::PushButton, "OK", {47, 78 + kBelow, 50, 14}, kTabStop | kGroup);
    Button(d, 2, "キャンセル", {121, 78 + kBelow, 50, 14});
    Group(d, IDC_SA_ORDER_GROUP, "自動注文", {4, 95 + kBelow, 262, 78});
    Label(d, IDC_SA_QUANTITY_LABEL, "株数", {15, 105 + kBelow, 23, 8});
    Edit(d, IDC_SA_QUANTITY, {15, 118 + kBelow, 34, 12}, kEdit | kBorder | kNumber | kGroup);
    Label(d, IDC_SA_ROUTE_LABEL, "ルート", {51, 105 + kBelow, 28, 8});
    DropList(d, IDC_SA_ROUTE, {49, 118 + kBelow, 44, 71});
    Label(d, IDC_SA_ORDER_TYPE_LABEL, "注文種類", {96, 106 + kBelow, 36, 8});
    DropList(d, IDC_SA_ORDER_TYPE, {93, 118 + kBelow, 45, 66});
    Label(d, IDC_SA_TIF_LABEL, "TIF", {141, 106 + kBelow, 12, 8});
    DropList(d, IDC_SA_TIF, {138, 118 + kBelow, 45, 61});
    Label(d, IDC_SA_QUALIFIER_LABEL, "権限", {185, 105 + kBelow, 26, 8});
    DropList(d, IDC_SA_QUALIFIER, {183, 118 + kBelow, 45, 51});
    Radio(d, IDC_SA_BUY, "買い", {15, 141 + kBelow, 31, 10}, true);
    Radio(d, IDC_SA_SELL, "売り", {15, 159 + kBelow, 33, 10});
    Add(d, IDC_SA_ORDER_BOX, ControlKind::AutoCheckBox, "注文ボックスに注文を並べる", {60, 144 + kBelow, 122, 10},
        kTabStop | kGroup);
    Check(d, IDC_SA_SEND_ORDER, "アラームコンディションに適合したときに注文送信", {60, 159 + kBelow, 202, 10});
    return d;
}

}  // namespace

void RegisterPriceAlert() {
    pf::RegisterStrings(kStrings);
    pf::RegisterDialog(SpecificAlertDialog());
}

}  // namespace res
