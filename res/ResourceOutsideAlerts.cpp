// Resource table: the outside alert control window (form 492, menu 493) and the symbol list dialog.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/OutsideAlerts.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes a form that hosts three custom controls, a dialog for editing named symbol lists, and
// the menus that go with the form. The builder functions return plain templates by value and
// create no windows. RegisterOutsideAlerts is the single way out: it passes the string, both
// templates and the two menus to the platform. One id, IDR_ACTIVEX_ALERTS, names both the document
// string and the window menu, so the two have to change together.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER

// Seven fields parted by newlines, in the order of an MFC document string. The leading newline
// leaves the first field, the window title, empty; the fourth is the file filter and the fifth the
// extension, ".tra". Dropping a newline would shift the later fields by one place.
constexpr pf::StringEntry kStrings[] = {
    {IDR_ACTIVEX_ALERTS,
     "\nTradeIdeasAlerts\nTradeIdeasAlerts\nTradeIdeasAlerts Files (*.tra)\n.tra\nTradeIdeasAlerts.Document\nTradeIdeasAlerts Document"},
};

// The three controls are made by class id (the class name of each custom control).
pf::DialogTemplate AlertForm() {
    pf::DialogTemplate d;
    d.id = IDD_ACTIVEX_ALERTS;
    d.isForm = true;
    d.style = pf::WS_CHILD;
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    d.rect = {0, 0, 320, 200};
    // The kind Custom says nothing about which control to make, so the last field must name the
    // class. The third entry has style 0 and so lacks the visible bit that the other two carry.
    d.controls = {
        {IDC_AX_ALERT_CONTROL, ControlKind::Custom, "", {13, 7, 300, 162}, kVisible, 0,
         "{E940966A-5FEE-47AA-8EDF-324E45D9AFAE}"},
        {IDC_AX_STATUS_BAR, ControlKind::Custom, "", {13, 162, 300, 25}, kVisible, 0,
         "{49AB7098-51E7-41B3-9833-FB5FAE3EAF1F}"},
        {IDC_AX_NOTIFIER, ControlKind::Custom, "", {245, 168, 60, 25}, 0, 0, "{B3102969-EE90-4B2E-8C71-E052D29758C0}"},
    };
    return d;
}

// Starts from the shared Dlg helper, replaces its font, then appends controls in the order in
// which the Tab key visits them. The left half edits list names and the right half the symbols.
pf::DialogTemplate SymbolListDialog() {
    using namespace tpl;
    pf::DialogTemplate d = Dlg(IDD_SYMBOL_LIST, "シンボルリストダイアログ", 277, 181);
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    // The names list has no sort style and keeps the order in which entries are added. The symbols
    // list sorts by text, so an entry's index there is not the order it was added in.
    constexpr uint32_t kNames = kList | kBorder | pf::LBS_NOTIFY;
    constexpr uint32_t kSymbols = kList | kBorder | pf::LBS_NOTIFY | pf::LBS_SORT;
    constexpr uint32_t kUpperEdit = kEdit | kBorder | pf::ES_UPPERCASE;
    Group(d, pf::IDC_STATIC, "シンボルリスト名", {7, 7, 110, 168});
    Add(d, IDC_SL_NAMES, ControlKind::ListBox, "", {14, 22, 96, 94}, kNames);
    // The labels take the width of the edits below them: their texts are wider on screen than
    // the dialog units of the form's font suggest.
    Label(d, pf::IDC_STATIC, "Symbol List Name :", {14, 120, 96, 10});
    Edit(d, IDC_SL_NAME_EDIT, {13, 133, 96, 14}, kUpperEdit);
    Button(d, IDC_SL_NEW_LIST, "新規追加", {13, 152, 45, 14});
    Button(d, IDC_SL_DELETE_LIST, "削除", {65, 152, 45, 14});
    Group(d, pf::IDC_STATIC, "シンボル", {118, 7, 102, 168});
    Add(d, IDC_SL_SYMBOLS, ControlKind::ListBox, "", {125, 22, 88, 94}, kSymbols);
    Label(d, pf::IDC_STATIC, "シンボル :", {125, 120, 88, 10});
    Edit(d, IDC_SL_SYMBOL_EDIT, {125, 133, 88, 14}, kUpperEdit);
    // The add button holds IDOK and is the default, so Enter in the symbol edit adds a symbol. The
    // button labelled OK has an id of its own for that reason; giving it IDOK would make two
    // controls answer to one id.
    DefButton(d, pf::IDOK, "追加", {125, 152, 41, 14});
    Button(d, IDC_SL_DELETE_SYMBOL, "削除", {175, 152, 38, 14});
    Button(d, IDC_SL_OK, "OK", {225, 20, 50, 14});
    Button(d, pf::IDCANCEL, "キャンセル", {225, 38, 50, 14});
    return d;
}

// Builds a new vector on each call, so the context menu and the window menu each own their items
// yet offer the same commands.
std::vector<pf::MenuItemTemplate> AlarmItems() {
    return {pf::MenuItem(ID_AX_EDIT_SYMBOL_LIST, "シンボルリスト編集"), pf::MenuItem(ID_AX_ALWAYS_ON_TOP, "常に上部に"),
            pf::MenuSeparator(), pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前を付けて保存...")};
}

}  // namespace

void RegisterOutsideAlerts() {
    pf::RegisterStrings(kStrings);
    pf::RegisterDialog(AlertForm());
    pf::RegisterDialog(SymbolListDialog());
    pf::RegisterMenu({IDR_ACTIVEX_ALERTS_CONTEXT, {pf::MenuPopup("アラーム", AlarmItems())}});
    // The alarm popup already brings the save-as command, and saveItems is passed as false. The
    // named initialisers must stay in the order in which the options type declares its members, or
    // the call won't compile.
    pf::RegisterMenu(DataWindowMenu(IDR_ACTIVEX_ALERTS, {pf::MenuPopup("アラーム", AlarmItems())},
                                    {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = false, .fileExtras = {}}));
}

}  // namespace res
