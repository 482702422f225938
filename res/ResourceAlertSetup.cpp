// Resource table: the alert setup window (form 206) and the general alert dialogs (163, the filter, name and symbol list manager dialogs).
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using namespace tpl;

// Builds the alert setup form and four dialogs around it, then registers them with their messages.
// The form goes through FormAdd, which stores the style just as given, while the dialogs use the
// tpl helpers from DialogBuilder.h. AlertGroup lays out both halves of the form, so a change there
// moves the general and the specific side alike.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kChild = 0x40000000;     // WS_CHILD
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
// A sorted list box places rows by text, so a row's index does not tell the order in which names
// were added.
constexpr uint32_t kSort = 0x2;             // LBS_SORT
constexpr uint32_t kListNotify = 0x1;       // LBS_NOTIFY

// The document string has seven fields parted by newlines, in the order MFC uses: window title,
// document name, new file name, filter name, filter extension, registry type id and registry type
// name. The title, filter name and extension are empty here, and their newlines must stay or the
// later fields shift.
constexpr pf::StringEntry kStrings[] = {
    // No extension: ".ale" files belong to the triggered-alerts window, which opens them.
    {IDS_ALERT_SETUP_DOC, "\nAlertSetupView\nAlertS\n\n\nAlertSetupView.Document\nAlertS Document"},
    {IDS_ALERT_FILTER_REQUIRED, "フィルターを設定してください ..."},
    {IDS_ALERT_HIGH_BELOW_LOW, "Highプライス値がLowプライスねより低いです"},
    {IDS_ALERT_NAME_EXISTS, "このアラーム名は既に存在します"},
    {IDS_ALERT_NAME_EMPTY, "アラーム名を入力してください"},
    {IDS_ALERT_NAME_CHARACTER, "アラーム名にカンマや制御文字は使えません"},
    {IDS_ALERT_BOUND_CHARACTER, "価格にカンマや制御文字は使えません"},
    {IDS_ALERT_NAME_TOO_LONG, "アラーム名は半角50文字以内で入力してください"},
    {IDS_ALERT_GONE, "このアラームは編集中に削除されました。変更は送信されません"},
};

// Nothing is added to the style, so a control passed without kVisible starts out hidden.
void FormAdd(pf::DialogTemplate& d, uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style) {
    d.controls.push_back({id, kind, text, r, style, 0, {}});
}

// One group of the form: its box, its sorted list of names and the four buttons below it.
void AlertGroup(pf::DialogTemplate& d, int x, uint32_t groupId, const char* title, uint32_t listId,
                const uint32_t (&buttons)[4]) {
    // Called with x = 4 and x = 134, the boxes cover 4 to 128 and 134 to 258 of the 262 unit form,
    // with 6 units between them.
    FormAdd(d, groupId, ControlKind::GroupBox, title, {x, 4, 124, 150}, kVisible);
    // The list starts below the box's title line, which takes more room on screen than the
    // dialog units of its font suggest.
    FormAdd(d, listId, ControlKind::ListBox, "", {x + 6, 22, 112, 104},
            kVisible | kBorder | kList | kSort | kListNotify);
    // These texts pair by position with the ids in buttons, so callers must pass add, edit, delete
    // and delete all in that order.
    const char* texts[4] = {"追加", "編集", "削除", "全削除"};
    // Buttons start at offsets 6, 33, 60 and 87. The last is 31 wide instead of 26 for its longer
    // text and ends at 118, flush with the right edge of the list.
    for (int i = 0; i < 4; ++i)
        FormAdd(d, buttons[i], ControlKind::PushButton, texts[i], {x + 6 + i * 27, 132, i == 3 ? 31 : 26, 14}, kVisible | kTabStop);
}

// The dialog's OK and Cancel buttons on one row.
void OkCancel(pf::DialogTemplate& d, int okX, int cancelX, int y) {
    // Ids 1 and 2 are IDOK and IDCANCEL. Callers choose the x positions to centre the pair: on the
    // 232 unit alert dialog, 60 and 122 leave 60 units free at both ends.
    DefButton(d, 1, "OK", {okX, y, 50, 14});
    Button(d, 2, "キャンセル", {cancelX, y, 50, 14});
}

pf::DialogTemplate AlertSetupForm() {
    pf::DialogTemplate d;
    d.id = IDD_ALERT_SETUP;
    d.isForm = true;
    d.style = kChild;
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    d.rect = {0, 0, 262, 160};
    // The braces carry the four button ids in the order of the texts inside AlertGroup.
    AlertGroup(d, 4, IDC_AS_GENERAL_GROUP, "アラーム一般", IDC_AS_GENERAL_LIST,
               {IDC_AS_GENERAL_ADD, IDC_AS_GENERAL_EDIT, IDC_AS_GENERAL_DELETE, IDC_AS_GENERAL_DELETE_ALL});
    // Made hidden; nothing shows it.
    FormAdd(d, IDC_AS_SYMBOL_LIST, ControlKind::PushButton, "シンボルリスト", {10, 148, 60, 10}, kTabStop);
    AlertGroup(d, 134, IDC_AS_SPECIFIC_GROUP, "特殊アラーム", IDC_AS_SPECIFIC_LIST,
               {IDC_AS_SPECIFIC_ADD, IDC_AS_SPECIFIC_EDIT, IDC_AS_SPECIFIC_DELETE, IDC_AS_SPECIFIC_DELETE_ALL});
    return d;
}

pf::DialogTemplate GeneralAlertDialog() {
    pf::DialogTemplate d = Dlg(IDD_GENERAL_ALERT, "アラームリスト一般", 232, 176);
    Check(d, IDC_GA_CROSSED, "クロス銘柄アラーム", {10, 8, 150, 10});
    Check(d, IDC_GA_LOCKED, "ロック銘柄アラーム", {10, 22, 150, 10});
    Check(d, IDC_GA_HIGH, "イントラデイの高値に達した時", {10, 36, 150, 10});
    Check(d, IDC_GA_LOW, "イントラデイの安値に達した時", {10, 50, 150, 10});
    Label(d, pf::IDC_STATIC, "出来高がここまで達した時 ", {10, 68, 110, 10});
    Edit(d, IDC_GA_VOLUME, {124, 66, 60, 13}, kEdit | kBorder | kGroup);
    Label(d, pf::IDC_STATIC, "これだけ上昇している全銘柄", {10, 88, 110, 10});
    Edit(d, IDC_GA_UP, {124, 86, 60, 13}, kEdit | kBorder | kGroup);
    Radio(d, IDC_GA_UP_DOLLAR, "$", {190, 82, 20, 10}, true);
    Radio(d, IDC_GA_UP_PERCENT, "%", {190, 93, 24, 10});
    Label(d, pf::IDC_STATIC, "これだけ下降している全銘柄", {10, 112, 110, 10});
    // kGroup on this edit also closes the group of the two radio buttons above. Without a break
    // between the pairs, choosing a unit for the fall could clear the one chosen for the rise.
    Edit(d, IDC_GA_DOWN, {124, 110, 60, 13}, kEdit | kBorder | kGroup);
    Radio(d, IDC_GA_DOWN_DOLLAR, "$", {190, 106, 20, 10}, true);
    Radio(d, IDC_GA_DOWN_PERCENT, "%", {190, 117, 24, 10});
    // Starting a group here ends the second radio pair, so arrow keys there do not run on into the
    // buttons.
    Add(d, IDC_GA_FILTER, ControlKind::PushButton, "フィルター", {10, 134, 60, 14}, kTabStop | kGroup);
    OkCancel(d, 60, 122, 155);
    return d;
}

pf::DialogTemplate AlertFilterDialog() {
    pf::DialogTemplate d = Dlg(IDD_ALERT_FILTER, "アラームフィルター", 210, 130);
    Label(d, pf::IDC_STATIC, "銘柄に対しアラームを表示 :", {10, 8, 110, 10});
    Add(d, IDC_AF_MODE, ControlKind::ComboDropList, "", {124, 6, 76, 60}, kList | kGroup);
    // The first field stands on the 高 (high) side of the label and the second on the 安 (low) side.
    // Swapping them would turn round what the user enters.
    Edit(d, IDC_AF_FIRST, {10, 28, 70, 13}, kEdit | kBorder | kGroup);
    Label(d, pf::IDC_STATIC, "高  と  安", {86, 30, 40, 10});
    Edit(d, IDC_AF_SECOND, {130, 28, 70, 13}, kEdit | kBorder | kGroup);
    Check(d, IDC_AF_NYSE, "NYSE", {10, 52, 80, 10});
    Check(d, IDC_AF_NNM, "NNM STOCKS", {10, 66, 80, 10});
    Check(d, IDC_AF_SMALL_CAP, "スモールキャップ", {100, 52, 90, 10});
    Check(d, IDC_AF_OTCBB, "OTCBB", {100, 66, 80, 10});
    OkCancel(d, 44, 110, 106);
    return d;
}

pf::DialogTemplate AlertNameDialog() {
    pf::DialogTemplate d = Dlg(IDD_ALERT_NAME, "アラーム名", 200, 74);
    // The prompt has its own id rather than IDC_STATIC, so code can reach it and replace its text.
    Label(d, IDC_AN_PROMPT, "新しいアラームリスト名を入力してください:", {10, 8, 180, 10});
    Edit(d, IDC_AN_NAME, {10, 24, 180, 13}, kEdit | kBorder | kGroup);
    OkCancel(d, 40, 110, 50);
    return d;
}

pf::DialogTemplate SymbolListManagerDialog() {
    pf::DialogTemplate d = Dlg(IDD_SYMBOL_LIST_MANAGER, "シンボルリスト管理", 342, 200);
    Group(d, pf::IDC_STATIC, "シンボルリスト:", {6, 4, 136, 170});
    Edit(d, IDC_SLM_LIST_NAME, {12, 16, 124, 13}, kEdit | kBorder | kGroup);
    // Neither list in this dialog asks for kSort, unlike the lists of the setup form. This one
    // ends at 148 to leave room for its two buttons, while the symbol list runs to 168 because its
    // buttons stand beside it.
    Add(d, IDC_SLM_LISTS, ControlKind::ListBox, "", {12, 34, 124, 114}, kList | kBorder | kListNotify);
    Button(d, IDC_SLM_ADD_LIST, "追加", {12, 154, 58, 14});
    Button(d, IDC_SLM_DELETE_LIST, "削除", {78, 154, 58, 14});
    Group(d, pf::IDC_STATIC, "シンボル:", {148, 4, 188, 170});
    Edit(d, IDC_SLM_SYMBOL, {154, 16, 80, 13}, kEdit | kBorder | kGroup);
    Add(d, IDC_SLM_SYMBOLS, ControlKind::ListBox, "", {154, 34, 80, 134}, kList | kBorder | kListNotify);
    Button(d, IDC_SLM_ADD_SYMBOL, "１件追加", {240, 34, 92, 14});
    Button(d, IDC_SLM_DELETE_SYMBOL, "１件削除", {240, 52, 92, 14});
    Button(d, IDC_SLM_DELETE_ALL, "全て削除", {240, 70, 92, 14});
    Button(d, IDC_SLM_IMPORT, "ファイルからインポート", {240, 94, 92, 14});
    Button(d, IDC_SLM_SAVE, "ファイルに保存", {240, 112, 92, 14});
    OkCancel(d, 90, 202, 180);
    return d;
}

}  // namespace

void RegisterAlertSetup() {
    pf::RegisterStrings(kStrings);
    pf::RegisterDialog(AlertSetupForm());
    pf::RegisterDialog(GeneralAlertDialog());
    pf::RegisterDialog(AlertFilterDialog());
    pf::RegisterDialog(AlertNameDialog());
    pf::RegisterDialog(SymbolListManagerDialog());
}

}  // namespace res
