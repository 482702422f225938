// Resource table: Books.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds the dialog, form and context-menu templates of the book windows and hands them to the
// platform's resource tables. Small helpers fill in one control each, the dialog builders place
// those controls at fixed positions, and the register functions pass the results to
// pf::RegisterDialog and pf::RegisterMenu under their resource ids. RegisterBooks is the entry
// point that runs the builders. PickerDialog and EcnBookForm each serve several windows, so a
// change in one of them shows up in more than one place.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
// LBS_SORT orders entries by their text, so an entry's index need not match the order in which it
// was added.
constexpr uint32_t kListSorted = 0x0003;    // LBS_NOTIFY | LBS_SORT
constexpr uint32_t kReadOnly = 0x0800;      // ES_READONLY
constexpr uint32_t kModal = 0x80C80080;     // pop-up, caption, system menu, modal frame

// Labels made here share pf::IDC_STATIC, so they suit fixed text only; a caption that has to be
// found or changed later needs an id of its own.
pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
pf::ControlTemplate Button(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::PushButton, text, r, kTabStop, 0, {}};
}
// The colour field is an empty edit box. ES_READONLY stops typing but not text set by code, and
// without a tab stop the Tab key goes from button to button past the swatches.
pf::ControlTemplate Swatch(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::Edit, "", r, kReadOnly | kBorder, 0, {}};
}
pf::ControlTemplate SortedList(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ListBox, "", r, kListSorted | kVScroll | kBorder | kTabStop, 0, {}};
}

pf::DialogTemplate EcnColorDialog() {
  pf::DialogTemplate d;
  d.id = IDD_ECN_COLOR;
  d.caption = "ダイアログ";
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 150, 196};
  // This assignment replaces the whole control list, so it has to come before the push_back calls
  // below.
  d.controls = {Label("ECNの色:", {7, 9, 40, 8}),
                Button(IDC_ECN_COLOR_BUTTON, "ECN", {50, 7, 40, 14}),
                Swatch(IDC_ECN_COLOR_SWATCH, {96, 7, 46, 14}),
                Label("色リスト:", {7, 28, 40, 8})};
  // The three arrays run in parallel: index i picks the button, swatch and caption of one row. A
  // new level needs an entry in each array, a higher loop bound and a taller dialog.
  const uint32_t buttons[] = {IDC_ECN_LEVEL_COLOR1, IDC_ECN_LEVEL_COLOR2, IDC_ECN_LEVEL_COLOR3, IDC_ECN_LEVEL_COLOR4,
                              IDC_ECN_LEVEL_COLOR5, IDC_ECN_LEVEL_COLOR6, IDC_ECN_LEVEL_COLOR7};
  const uint32_t swatches[] = {IDC_ECN_LEVEL_SWATCH1, IDC_ECN_LEVEL_SWATCH2, IDC_ECN_LEVEL_SWATCH3,
                               IDC_ECN_LEVEL_SWATCH4, IDC_ECN_LEVEL_SWATCH5, IDC_ECN_LEVEL_SWATCH6,
                               IDC_ECN_LEVEL_SWATCH7};
  const char* captions[] = {"色1", "色2", "色3", "色4", "色5", "色6", "色7"};
  for (int i = 0; i < 7; ++i) {
    // Rows are 18 units apart and 14 high, leaving a gap of 4. The first starts at 40 and the
    // seventh at 40 + 6 * 18 = 148, so it ends at 162, above the buttons at 172.
    const int y = 40 + i * 18;
    d.controls.push_back(Button(buttons[i], captions[i], {50, y, 40, 14}));
    d.controls.push_back(Swatch(swatches[i], {96, y, 46, 14}));
  }
  // Ids 1 and 2 are the standard Windows IDOK and IDCANCEL, which Enter and Esc also send in a
  // dialog.
  d.controls.push_back({1, ControlKind::DefPushButton, "OK", {20, 172, 50, 14}, kTabStop, 0, {}});
  d.controls.push_back(Button(2, "キャンセル", {80, 172, 50, 14}));
  return d;
}

// Lays out two sorted lists with four move buttons between them. The order of moves is fixed by
// position: one right, all right, one left, all left. The array reference rejects more than four
// ids at compile time, but a shorter braced list would compile and leave the remaining ids zero.
pf::DialogTemplate PickerDialog(uint32_t id, const char* caption, uint32_t left, const char* leftLabel,
                                uint32_t right, const char* rightLabel, const uint32_t (&moves)[4]) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 230, 150};
  // The columns are mirrored: the left list spans 7 to 97, the buttons 103 to 127 and the right
  // list 133 to 223, which leaves a margin of 7 on both sides of the 230 wide dialog.
  d.controls = {Label(leftLabel, {7, 7, 90, 8}),
                SortedList(left, {7, 18, 90, 104}),
                Button(moves[0], ">", {103, 30, 24, 14}),
                Button(moves[1], ">>", {103, 50, 24, 14}),
                Button(moves[2], "<", {103, 70, 24, 14}),
                Button(moves[3], "<<", {103, 90, 24, 14}),
                Label(rightLabel, {133, 7, 90, 8}),
                SortedList(right, {133, 18, 90, 104}),
                {1, ControlKind::DefPushButton, "OK", {60, 129, 50, 14}, kTabStop, 0, {}},
                Button(2, "閉じる", {120, 129, 50, 14})};
  return d;
}

pf::DialogTemplate BookColorDialog() {
  pf::DialogTemplate d;
  d.id = IDD_BOOK_COLOR;
  d.caption = "色の設定";
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 140, 140};
  // The group box goes in first and the rows are appended after it, so the frame precedes its
  // contents in the control order.
  d.controls = {{pf::IDC_STATIC, ControlKind::GroupBox, "色リスト", {7, 7, 126, 106}, 0, 0, {}}};
  const uint32_t buttons[] = {IDC_BOOK_COLOR1, IDC_BOOK_COLOR2, IDC_BOOK_COLOR3, IDC_BOOK_COLOR4, IDC_BOOK_COLOR5};
  const uint32_t swatches[] = {IDC_BOOK_SWATCH1, IDC_BOOK_SWATCH2, IDC_BOOK_SWATCH3, IDC_BOOK_SWATCH4,
                               IDC_BOOK_SWATCH5};
  const char* captions[] = {"色1", "色12", "色3", "色4", "色5"};
  for (int i = 0; i < 5; ++i) {
    // The rows start at 20, 38, 56, 74 and 92. The last one ends at 106, still inside the group
    // box, whose lower edge is 7 + 106 = 113.
    const int y = 20 + i * 18;
    d.controls.push_back(Button(buttons[i], captions[i], {16, y, 40, 14}));
    d.controls.push_back(Swatch(swatches[i], {64, y, 60, 14}));
  }
  d.controls.push_back({1, ControlKind::DefPushButton, "OK", {15, 119, 50, 14}, kTabStop, 0, {}});
  d.controls.push_back(Button(2, "閉じる", {75, 119, 50, 14}));
  return d;
}

// The ADAP book: the grid under the symbol entry, which the window creates itself.
pf::DialogTemplate AdapForm() {
  pf::DialogTemplate d;
  d.id = IDD_ADAP;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 240, 110};
  // The grid starts at y 11 and fills the form down to 110, leaving the strip above it free for
  // the symbol entry. It keeps its column header, since LVS_NOCOLUMNHEADER is not set, unlike the
  // lists of EcnBookForm.
  d.controls = {{IDC_ADAP_GRID, ControlKind::ListControl, "", {0, 11, 240, 99},
                 0x10000000 | kBorder | 0x0001 | 0x2000, 0, {}}};   // WS_VISIBLE, LVS_REPORT, LVS_NOSCROLL
  return d;
}

// The two-list form of the ECN book windows: captions over a bid list (left) and an ask list
// (right), report lists without header or scroll bars; the window lays them out itself.
pf::DialogTemplate EcnBookForm(uint32_t id, bool hiddenEdit) {
  constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
  constexpr uint32_t kCenter = 0x0001;        // SS_CENTER
  constexpr uint32_t kReportNoHeader = 0x0001 | 0x2000 | 0x4000;   // LVS_REPORT | LVS_NOSCROLL | LVS_NOCOLUMNHEADER
  pf::DialogTemplate d;
  d.id = id;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 200, 160};
  // The style is 0, so the edit lacks the WS_VISIBLE bit that the captions and lists below carry.
  // When present it comes first in the control list, so code should find controls by id and not by
  // index.
  if (hiddenEdit) d.controls.push_back({IDC_BOOK_HIDDEN_EDIT, ControlKind::Edit, "", {150, 0, 40, 12}, 0, 0, {}});
  // Each caption covers one half of the 200 wide form and ends at y 26, one unit above its list.
  // The ids are the same in each form built here, so a lookup must start from the right form
  // window.
  d.controls.push_back({IDC_BOOK_BID_CAPTION, ControlKind::Static, "買い     注文", {0, 14, 100, 12}, kVisible | kCenter, 0, {}});
  d.controls.push_back({IDC_BOOK_ASK_CAPTION, ControlKind::Static, "売り    注文", {100, 14, 100, 12}, kVisible | kCenter, 0, {}});
  d.controls.push_back({IDC_BOOK_BID_LIST, ControlKind::ListControl, "", {0, 27, 100, 133}, kVisible | kReportNoHeader, 0, {}});
  d.controls.push_back({IDC_BOOK_ASK_LIST, ControlKind::ListControl, "", {100, 27, 100, 133}, kVisible | kReportNoHeader, 0, {}});
  return d;
}

// Makes the command list that the ARCA and ISLD menus share. The three ids have the same type, so
// swapped arguments compile and attach a text to the wrong command. The save command has the same
// id, 0xE104, for both callers.
std::vector<pf::MenuItemTemplate> EcnBookCommands(uint32_t font, uint32_t colors, uint32_t onTop) {
  return {pf::MenuItem(font, "フォント"), pf::MenuItem(colors, "色..."), pf::MenuItem(onTop, "常に上部に"),
          pf::MenuSeparator(), pf::MenuItem(0xE104, "名前をつけて 保存...")};
}

void RegisterEcnBookForms() {
  pf::RegisterDialog(EcnBookForm(IDD_ARCA, true));
  pf::RegisterDialog(EcnBookForm(IDD_ISLD, true));
  // A menu template holds one titled popup and the commands sit inside it, one level down.
  pf::RegisterMenu({IDR_ARCA_CONTEXT, {pf::MenuPopup("ARCA", EcnBookCommands(ID_ARCA_FONT, ID_ARCA_COLORS, ID_ARCA_ALWAYS_ON_TOP))}});
  pf::RegisterMenu({IDR_ISLD_CONTEXT, {pf::MenuPopup("INET", EcnBookCommands(ID_ISLD_FONT, ID_ISLD_COLORS, ID_ISLD_ALWAYS_ON_TOP))}});
  // NYSE: no hidden edit; its menu has no separator and its own "save as" text.
  pf::RegisterDialog(EcnBookForm(IDD_NYSE, false));
  pf::RegisterMenu({IDR_NYSE_CONTEXT, {pf::MenuPopup("NYSE", {pf::MenuItem(ID_NYSE_FONT, "フォント"), pf::MenuItem(ID_NYSE_COLORS, "色..."),
                                                              pf::MenuItem(ID_NYSE_ALWAYS_ON_TOP, "常に上部に"),
                                                              pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前を付けて保存...")})}});
}

// The INCA book: the two-list form with captions of its own. The form's unused hidden edit is
// left out: its id is the one of the symbol entry that the window creates.
void RegisterIncaForm() {
  pf::DialogTemplate d = EcnBookForm(IDD_INCA, false);
  // The loop takes each control by reference, so the new ids and texts land in d itself; a copy
  // would lose them. Only the captions change, and the two lists keep the shared IDC_BOOK_ ids.
  for (pf::ControlTemplate& c : d.controls) {
    if (c.id == IDC_BOOK_BID_CAPTION) {
      c.id = IDC_INCA_BID_CAPTION;
      c.text = "買い      注文";
    } else if (c.id == IDC_BOOK_ASK_CAPTION) {
      c.id = IDC_INCA_ASK_CAPTION;
      c.text = "売り       注文";
    }
  }
  // Registration follows the loop so that the template handed over already has the INCA caption
  // ids.
  pf::RegisterDialog(d);
  pf::RegisterMenu({IDR_INCA_CONTEXT, {pf::MenuPopup("REDI", {pf::MenuItem(ID_INCA_FONT, "フォント"), pf::MenuItem(ID_INCA_COLORS, "色"),
                                                              pf::MenuItem(ID_INCA_ALWAYS_ON_TOP, "常に上部に"), pf::MenuSeparator(),
                                                              pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace

// The builders have internal linkage and are reached only through this function, so a new book
// template takes effect only once it is registered from here.
void RegisterBooks() {
  pf::RegisterDialog(EcnColorDialog());
  pf::RegisterDialog(PickerDialog(IDD_LEVEL2_SOURCES, "レベル2のデータソース", IDC_L2SRC_AVAILABLE, "ソース",
                                  IDC_L2SRC_CHOSEN, "選択済み",
                                  {IDC_L2SRC_ADD, IDC_L2SRC_ADD_ALL, IDC_L2SRC_REMOVE, IDC_L2SRC_REMOVE_ALL}));
  // The left list holds the shown MMIDs and the right one the excluded, so the IDC_MMID_ADD
  // buttons, which point right, add to the exclusions.
  pf::RegisterDialog(PickerDialog(IDD_MMID_FILTER, "MMIDフィルター", IDC_MMID_SHOWN, "表示可能の MMID(s)",
                                  IDC_MMID_EXCLUDED, "除く MMID(s)",
                                  {IDC_MMID_ADD, IDC_MMID_ADD_ALL, IDC_MMID_REMOVE, IDC_MMID_REMOVE_ALL}));
  pf::RegisterDialog(BookColorDialog());
  RegisterEcnBookForms();
  RegisterIncaForm();
  pf::RegisterDialog(AdapForm());
  pf::RegisterMenu({IDR_ADAP_CONTEXT,
                    {pf::MenuPopup("ADAP", {pf::MenuItem(ID_ADAP_FONT, "フォント"), pf::MenuItem(ID_ADAP_COLORS, "色..."),
                                            pf::MenuItem(ID_ADAP_ALWAYS_ON_TOP, "常に上部に"), pf::MenuSeparator(),
                                            pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace res
