// Resource table: HotkeyMaker (the script maker dialog, its tool bar and its find dialog).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// These have the same values as the WS_ styles in the other tables.
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kVScroll = 0x00200000;
constexpr uint32_t kBorder = 0x00800000;
// This one is an extended style, WS_EX_CLIENTEDGE, and belongs in the exStyle argument of Ctl.
// Merged into the ordinary style it would be read as some other bit.
constexpr uint32_t kClientEdge = 0x00000200;
// Pop-up, caption, system menu, sizing border.
constexpr uint32_t kSizableDialog = 0x80C80000 | 0x00040000;

constexpr pf::StringEntry kStrings[] = {
    {ID_HKM_CUT, "切り取り (Ctrl+X)"},
    {ID_HKM_COPY, "コピー (Ctrl+C)"},
    {ID_HKM_PASTE, "貼り付け(Ctrl+V)"},
    {ID_HKM_UNDO, "戻す (Ctrl+Z)"},
    {ID_HKM_FIND, "検索"},
    {ID_HKM_FIND_NEXT, "次を検索"},
    {ID_HKM_COMPILE, "編集"},
    {ID_HKM_DICTIONARY, "辞書"},
    {IDS_HKM_NAME_EMPTY, "Name can not be empty!"},
    {IDS_HKM_SCRIPT_EMPTY, "VB Script can not be empty!"},
    {IDS_HKM_NAME_USED, "Name:%s has been used!"},
    {IDS_HKM_ADDED, "Script added!"},
    {IDS_HKM_UPDATED, "Script updated!"},
    {IDS_HKM_REMOVED, "Script removed!"},
    {IDS_HKM_COMPILING, "Compiling..."},
    {IDS_HKM_COMPILE_FAIL, "Compiling fail."},
    {IDS_HKM_COMPILE_OK, "Compiling succeed."},
    {IDS_HKM_READY, "Ready"},
    {IDS_HKM_NOT_FOUND, "Search string not found!"},
    {IDS_HKM_CARET, "Ln %d, Col %d "},
    {IDS_HKM_SAVE_FAILED, "%s を保存できませんでした。\r\n%s\r\nスクリプトは変更されていません。ダイアログは開いたままです。"},
};

// The toolbar id leads to an image file given by a relative path, so moving the bitmap means
// changing this entry as well.
constexpr pf::ImageEntry kBitmaps[] = {{IDR_HOTKEY_MAKER_TOOLBAR, "bitmaps/toolbar_hotkey_maker.bmp"}};

// The default style here is 0, not a tab stop as in the hotkey configuration table's helper of the
// same name. Each control that should take the focus has to ask for kTabStop itself.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style = 0,
                        uint32_t exStyle = 0) {
    return {id, kind, text, r, style, exStyle, {}};
}

pf::DialogTemplate MakerDialog() {
    pf::DialogTemplate d;
    d.id = IDD_HOTKEY_MAKER;
    d.caption = "ホットキーメーカー";
    // This dialog has a sizing border, so the rectangles below describe just the starting size of
    // 380 by 288.
    d.style = kSizableDialog;
    d.fontFace = "ＭＳ Ｐゴシック";
    d.pointSize = 9;
    d.rect = {0, 0, 380, 288};
    // The bits add up to 0xD. Single selection means there is at most one current script, and
    // keeping the selection visible shows which one it is while the focus is in the editor.
    constexpr uint32_t kReport = 0x1 | 0x4 | 0x8;            // report, single selection, selection kept
    // The bits add up to 0x1044. Without the last one, Enter in the script would press the default
    // OK button and not start a new line.
    constexpr uint32_t kScript = 0x4 | 0x40 | 0x1000;        // multi-line, auto scroll, Enter kept
    // SS_ETCHEDHORZ turns a static control into a thin horizontal rule; the two controls that use
    // it are 1 unit high and have no text.
    constexpr uint32_t kEtchedHorz = 0x10;
    // The labels have ids of their own here, so code can reach each one, for instance to move it
    // when the dialog is resized. The status text fills the bottom edge, 274 plus 14 making the
    // full 288.
    d.controls = {
        Ctl(IDC_HKM_LIST_LABEL, ControlKind::Static, "現在のスクリプト:", {7, 7, 100, 8}),
        Ctl(IDC_HKM_SCRIPT_LIST, ControlKind::ListControl, "", {7, 18, 130, 222}, kReport | kTabStop | kBorder),
        Ctl(IDC_HKM_PARAM_GROUP, ControlKind::GroupBox, "パラメーター", {143, 7, 230, 233}),
        Ctl(IDC_HKM_NAME_LABEL, ControlKind::Static, "名前:", {150, 20, 84, 8}),
        Ctl(IDC_HKM_NAME, ControlKind::Edit, "", {150, 30, 84, 13}, kTabStop | kBorder),
        Ctl(IDC_HKM_HOTKEY_LABEL, ControlKind::Static, "新規ショートカットキーを選択:", {240, 20, 130, 8}),
        Ctl(IDC_HKM_HOTKEY, ControlKind::Edit, "", {240, 30, 126, 13}, kTabStop | kBorder),
        Ctl(IDC_HKM_SCRIPT_LABEL, ControlKind::Static, "スクリプト:", {150, 58, 60, 8}),
        Ctl(IDC_HKM_SCRIPT_EDIT, ControlKind::RichEdit, "", {150, 70, 216, 140}, kScript | kVScroll | kTabStop, kClientEdge),
        Ctl(IDC_HKM_ADD, ControlKind::PushButton, "新規追加", {150, 218, 50, 14}, kTabStop),
        Ctl(IDC_HKM_UPDATE, ControlKind::PushButton, "更新", {205, 218, 50, 14}, kTabStop),
        Ctl(IDC_HKM_DELETE, ControlKind::PushButton, "削除", {260, 218, 50, 14}, kTabStop),
        Ctl(IDC_HKM_DELETE_ALL, ControlKind::PushButton, "全て削除", {315, 218, 50, 14}, kTabStop),
        Ctl(IDC_HKM_LINE, ControlKind::Static, "", {7, 246, 366, 1}, kEtchedHorz),
        Ctl(1, ControlKind::DefPushButton, "OK", {263, 252, 50, 14}, kTabStop),
        Ctl(2, ControlKind::PushButton, "キャンセル", {318, 252, 55, 14}, kTabStop),
        Ctl(IDC_HKM_STATUS_LINE, ControlKind::Static, "", {0, 270, 380, 1}, kEtchedHorz),
        Ctl(IDC_HKM_STATUS, ControlKind::Static, "", {0, 274, 380, 14}, 0),
    };
    return d;
}

pf::DialogTemplate FindDialog() {
    pf::DialogTemplate d;
    d.id = IDD_SCRIPT_FIND;
    d.caption = "検索";
    // The same frame as the maker dialog but without 0x00040000, so the find dialog can't be
    // resized.
    d.style = 0x80C80000;
    d.fontFace = "ＭＳ Ｐゴシック";
    d.pointSize = 9;
    d.rect = {0, 0, 250, 64};
    // The label's mnemonic passes the focus to the next control that can take it, so the search
    // edit must stay right after it. Up opens the radio group, down joins it, and the group bit on
    // the default button closes it. That button has id 1, so Enter starts a search.
    d.controls = {
        Ctl(pf::IDC_STATIC, ControlKind::Static, "検索する文字列(&N):", {6, 9, 70, 8}),
        Ctl(IDC_SF_WHAT, ControlKind::Edit, "", {78, 7, 110, 13}, kTabStop | kBorder | 0x80 /* auto h-scroll */),
        Ctl(IDC_SF_WHOLE_WORD, ControlKind::AutoCheckBox, "単語単位で探す(&W)", {6, 28, 90, 10}, kTabStop | kGroup),
        Ctl(IDC_SF_MATCH_CASE, ControlKind::AutoCheckBox, "大文字と小文字を区別する(&C)", {6, 42, 122, 10}, kTabStop),
        Ctl(IDC_SF_DIRECTION, ControlKind::GroupBox, "検索する方向", {128, 22, 60, 38}),
        Ctl(IDC_SF_UP, ControlKind::AutoRadioButton, "上へ(&U)", {135, 32, 48, 10}, kTabStop | kGroup),
        Ctl(IDC_SF_DOWN, ControlKind::AutoRadioButton, "下へ(&D)", {135, 45, 48, 10}),
        Ctl(1, ControlKind::DefPushButton, "次を検索", {194, 7, 50, 14}, kTabStop | kGroup),
        Ctl(2, ControlKind::PushButton, "キャンセル", {194, 24, 50, 14}, kTabStop),
    };
    return d;
}

}  // namespace

// The strings, the toolbar image and both dialogs are registered in one call, since the maker
// needs all of them together.
void RegisterHotkeyMaker() {
    pf::RegisterStrings(kStrings);
    pf::RegisterBitmaps(kBitmaps);
    pf::RegisterDialog(MakerDialog());
    pf::RegisterDialog(FindDialog());
}

}  // namespace res
