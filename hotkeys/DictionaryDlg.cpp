/*
 * Lets the user pick a dictionary entry by category or by search, edit its parameter values in
 * place and put the resulting call on the clipboard. The entries are sections of g_DictionaryIni;
 * choosing one fills the parameter list with its defaults, and edits change only the cells of that
 * list, never the dictionary. CDictPageBase owns the cell editor for both pages, while each page
 * composes its own selection. On OK the dialog asks the active page for the text and ends, unless
 * the search field has the focus, in which case OK runs the search.
 */
#include "hotkeys/DictionaryDlg.h"

#include <algorithm>
#include <string_view>

#include "platform/gdi/Types.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/doc/DragDrop.h"
#include "res/ResourceIds.h"
#include "shell/IniFile.h"

namespace {

// Parameters are numbered from 1, so a section's entries numbered 20 and above are not read.
constexpr int kMaxParams = 19;
constexpr size_t kMaxNameChars = 63;   // the search text and a name read from a result row
constexpr pf::COLORREF kSilver = 0xC0C0C0;
constexpr pf::COLORREF kValueBk = 0xFAFAFA;
// Colour values hold blue, green and red from the high byte down: this one is red 0xD2, green
// 0xD3, blue 0xB4.
constexpr pf::COLORREF kSelText = 0xB4D3D2;
constexpr pf::COLORREF kTabMask = 0x0000FF;   // red
constexpr int kCaptionSheetOffset = 7;
// Removes an in-place editor once its own focus change has finished.
constexpr pf::UINT WM_DICT_CLOSE_EDITOR = pf::WM_USER + 0x321;

// At most `chars` UTF-8 characters of `s`, never cutting one in half.
std::string CutChars(const std::string& s, size_t chars) {
    size_t i = 0;
    // Each pass takes one lead byte and the continuation bytes (10xxxxxx) behind it. A three-byte
    // character therefore counts as one, and a text shorter than the limit comes back whole.
    for (size_t n = 0; i < s.size() && n < chars; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}

// Upper case of the ASCII letters only: the bytes of other characters stay as they are.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Compares without regard to ASCII letter case: "PROPERTY" matches, "Properties" does not. The
// length test comes first, so both texts can be indexed by the same i.
bool IsPropertyCategory(std::string_view category) {
    constexpr std::string_view kProperty = "Property";
    if (category.size() != kProperty.size()) return false;
    for (size_t i = 0; i < category.size(); ++i) {
        const char a = category[i] >= 'a' && category[i] <= 'z' ? static_cast<char>(category[i] - 32) : category[i];
        const char b = kProperty[i] >= 'a' && kProperty[i] <= 'z' ? static_cast<char>(kProperty[i] - 32) : kProperty[i];
        if (a != b) return false;
    }
    return true;
}

void SetupLook(CCellStyleListCtrl& list) {
    list.SetExtendedStyle(pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
    list.SetBkColor(pf::GetSysColor(pf::COLOR_BTNFACE));
}

}  // namespace

// Collects ParaName, ParaType and ParaDefault for 1, 2, 3 and so on. An unknown section gives an
// empty list.
std::vector<DictParam> ReadDictParams(const std::string& section) {
    std::vector<DictParam> out;
    for (int n = 1; n <= kMaxParams; ++n) {
        const std::string num = std::to_string(n);
        DictParam p;
        p.name = g_DictionaryIni.GetValue(section, "ParaName" + num, "");
        p.type = g_DictionaryIni.GetValue(section, "ParaType" + num, "");
        p.value = g_DictionaryIni.GetValue(section, "ParaDefault" + num, "");
        // The first number with all three texts empty ends the list, so with 1, 2 and 4 present
        // only 1 and 2 are returned. One non-empty text is enough to keep a parameter.
        if (p.name.empty() && p.type.empty() && p.value.empty()) break;
        out.push_back(std::move(p));
    }
    return out;
}

// For the name Foo and the values 1 and x the result is "Foo(1, x)"; without values it is "Foo()",
// and for a property just "Foo". Values are inserted as typed, and an empty one still keeps its
// place between the commas.
std::string ComposeDictCall(const std::string& name, const std::string& category,
                            const std::vector<std::string>& values) {
    if (IsPropertyCategory(category)) return name;
    std::string text = name + "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += values[i];
    }
    return text + ")";
}

// ---------------------------------------------------------------- CDictParamList

void CDictParamList::Setup() {
    SetupLook(*this);
    // Fill, Values and the cell editor address the columns by index, so "Value" has to stay column
    // 1.
    InsertColumn(0, "Type", pf::LVCFMT_LEFT, 80);
    InsertColumn(1, "Value", pf::LVCFMT_LEFT, 170);
    InsertColumn(2, "Description", pf::LVCFMT_LEFT, 100);
    SetColumnBkColor(0, kSilver);
    SetColumnBkColor(1, kValueBk);
    SetColumnBkColor(2, kSilver);
    SetColumnSelectedBkColor(0, kSilver);
    SetColumnSelectedBkColor(2, kSilver);
    SetSelectedTextColor(kSelText);
    SetSelectedBkColor(0);
}

// Replaces all rows with the section's parameters and their default values; anything typed into
// the old rows is gone.
void CDictParamList::Fill(const std::string& section) {
    DeleteAllItems();
    const std::vector<DictParam> params = ReadDictParams(section);
    for (size_t i = 0; i < params.size(); ++i) {
        const int row = InsertItem(static_cast<int>(i), params[i].type);
        if (row < 0) continue;
        SetItemText(row, 1, params[i].value);
        SetItemText(row, 2, params[i].name);
    }
}

// Reads the cells rather than the dictionary, so the user's edits end up in the composed call.
std::vector<std::string> CDictParamList::Values() const {
    std::vector<std::string> out;
    for (int i = 0; i < GetItemCount(); ++i) out.push_back(GetItemText(i, 1));
    return out;
}

// ---------------------------------------------------------------- CDictPageBase

PF_BEGIN_MESSAGE_MAP(CDictPageBase, pf::PropertyPage)
    ON_MESSAGE(WM_DICT_CLOSE_EDITOR, OnCloseEditorMsg)
PF_END_MESSAGE_MAP()

bool CDictPageBase::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    // Only a click in the parameter list and the end of an edit there are consumed. Everything
    // else goes on to the base page.
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr && m_listParams.GetSafeHwnd() && hdr->hwndFrom == m_listParams.GetSafeHwnd()) {
        if (hdr->code == pf::NM_CLICK) {
            OnParamClick(reinterpret_cast<const pf::NMITEMACTIVATE*>(lParam));
            if (result != nullptr) *result = 0;
            return true;
        }
        if (hdr->code == pf::LVN_ENDLABELEDIT) {
            OnParamEndEdit(reinterpret_cast<pf::NMLVDISPINFO*>(lParam));
            if (result != nullptr) *result = 0;
            return true;
        }
    }
    return pf::PropertyPage::OnNotify(wParam, lParam, result);
}

void CDictPageBase::OnParamClick(const pf::NMITEMACTIVATE* nm) {
    // Only the "Value" column is edited; the list has no label editor of its own, so the
    // click opens ours directly.
    if (nm == nullptr || nm->iItem < 0 || nm->iSubItem != 1) return;
    m_nEditRow = nm->iItem;
    m_nEditCol = nm->iSubItem;
    // There is one editor per page; an earlier one is removed before its pointer is replaced.
    CloseEditor();
    m_pEdit = std::make_unique<CInPlaceEdit>(m_nEditRow, m_nEditCol, m_listParams.GetItemText(m_nEditRow, m_nEditCol));
    // The rectangle is a placeholder: PositionCellEditor moves the editor over the cell before it
    // is shown.
    if (!m_pEdit->Create(&m_listParams, pf::MakeRect(0, 0, 10, 10), IDC_DICT_HIDDEN,
                         pf::WS_CHILD | pf::WS_BORDER | pf::ES_AUTOHSCROLL)) {
        // Without a window the object is dropped at once, and the cell stays as it was.
        m_pEdit.reset();
        return;
    }
    m_listParams.PositionCellEditor(m_pEdit.get(), m_nEditRow, m_nEditCol);
    m_pEdit->ShowWindow(pf::SW_SHOW);
    m_pEdit->SetFocus();
    // Selects the whole value, so typing replaces it.
    m_pEdit->SetSel(0, -1);
}

// Takes the row from the notification and not from m_nEditRow, which may already belong to a newer
// editor. The range check covers a list that has been refilled with fewer rows since the edit
// began.
void CDictPageBase::OnParamEndEdit(pf::NMLVDISPINFO* info) {
    if (info == nullptr) return;
    // Escape ends without a text: the cell keeps what it had.
    if ((info->item.mask & pf::LVIF_TEXT) && info->item.iSubItem == 1 && info->item.iItem >= 0 &&
        info->item.iItem < m_listParams.GetItemCount())
        m_listParams.SetItemText(info->item.iItem, 1, info->item.text);
    // Hiding also marks the editor as finished: OnCloseEditorMsg removes only an editor that is
    // not visible. The removal is posted because this call may come from inside the editor's own
    // message handling.
    if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->ShowWindow(pf::SW_HIDE);
    PostMessage(WM_DICT_CLOSE_EDITOR, 0, 0);
}

pf::LRESULT CDictPageBase::OnCloseEditorMsg(pf::WPARAM, pf::LPARAM) {
    // A newer editor opened meanwhile is still in use.
    if (m_pEdit && !m_pEdit->IsWindowVisible()) CloseEditor();
    return 0;
}

void CDictPageBase::CloseEditor() {
    if (!m_pEdit) return;
    // The member is emptied before the window is destroyed, so a notification sent during the
    // destruction finds no editor and cannot destroy it a second time. The object itself lives
    // until the end of this function.
    std::unique_ptr<CInPlaceEdit> edit = std::move(m_pEdit);
    if (edit->GetSafeHwnd()) edit->DestroyWindow();
}

void CDictPageBase::OnDestroy() {
    // The editor goes first, while the page and its list can still take its last notifications.
    CloseEditor();
    pf::PropertyPage::OnDestroy();
}

// ---------------------------------------------------------------- CDictCategoryPage

PF_BEGIN_MESSAGE_MAP(CDictCategoryPage, CDictPageBase)
    ON_LBN_SELCHANGE(IDC_DICT_CATEGORY, OnSelChangeCategory)
    ON_LBN_SELCHANGE(IDC_DICT_NAME, OnSelChangeName)
PF_END_MESSAGE_MAP()

CDictCategoryPage::CDictCategoryPage() : CDictPageBase(IDD) {}

void CDictCategoryPage::DoDataExchange(pf::DataExchange* pDX) {
    CDictPageBase::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_DICT_CATEGORY, m_listCategory);
    pf::DDX_Control(pDX, IDC_DICT_NAME, m_listName);
    pf::DDX_Control(pDX, IDC_DICT_PARAMS, m_listParams);
    pf::DDX_Control(pDX, IDC_DICT_HIDDEN, m_editHidden);
    pf::DDX_Text(pDX, IDC_DICT_NOTE, m_strNote);
    pf::DDX_Text(pDX, IDC_DICT_EXAMPLE, m_strExample);
}

bool CDictCategoryPage::OnInitDialog() {
    // The base call runs the data exchange that attaches the controls, so it has to come before
    // any use of the lists.
    CDictPageBase::OnInitDialog();
    m_listParams.Setup();
    m_editHidden.ShowWindow(pf::SW_HIDE);
    std::vector<std::string> categories;
    g_DictionaryIni.GetCategories(categories);
    for (const std::string& c : categories) m_listCategory.AddString(c);
    if (m_listCategory.GetCount() > 0) {
        m_listCategory.SetCurSel(0);
        // Setting the selection from code sends no selection notification, so the handler is
        // called directly to fill the names and parameters.
        OnSelChangeCategory();
    }
    return true;
}

// Refills the names for the chosen category, selects the first and passes on to OnSelChangeName,
// so that names, parameters, note and example change together.
void CDictCategoryPage::OnSelChangeCategory() {
    m_listName.SetRedraw(false);
    m_listName.ResetContent();
    m_listParams.DeleteAllItems();
    const int sel = m_listCategory.GetCurSel();
    if (sel >= 0) {
        std::vector<std::string> names;
        g_DictionaryIni.GetSectionsOfCategory(m_listCategory.GetText(sel), names);
        // A section without a name ("[]") names nothing a script could call.
        for (const std::string& n : names)
            if (!n.empty()) m_listName.AddString(n);
        if (m_listName.GetCount() > 0) m_listName.SetCurSel(0);
    }
    m_listName.SetRedraw(true);
    m_listName.Invalidate();
    // Called even when the category has no names, because that call also clears the old note and
    // example.
    OnSelChangeName();
}

void CDictCategoryPage::OnSelChangeName() {
    m_listParams.DeleteAllItems();
    const int sel = m_listName.GetCurSel();
    // With no name chosen the texts of the previous one would describe nothing on screen.
    m_strNote.clear();
    m_strExample.clear();
    if (sel >= 0) {
        // The list text is the section name itself, so it serves directly as the key for the note,
        // the example and the parameters.
        const std::string name = m_listName.GetText(sel);
        m_strNote = g_DictionaryIni.GetValue(name, "Note", "");
        m_strExample = g_DictionaryIni.GetValue(name, "Example", "");
        m_listParams.SetRedraw(false);
        m_listParams.Fill(name);
        m_listParams.SetRedraw(true);
        m_listParams.Invalidate();
    }
    // Moves the two strings into their controls; until then the screen shows the previous texts.
    UpdateData(false);
}

std::string CDictCategoryPage::ComposeSelection() const {
    // The controls have no window until the page has been created, and then there is nothing
    // selected to compose.
    if (!m_listCategory.GetSafeHwnd() || !m_listName.GetSafeHwnd()) return {};
    const int cat = m_listCategory.GetCurSel();
    const int name = m_listName.GetCurSel();
    if (cat < 0 || name < 0) return {};
    return ComposeDictCall(m_listName.GetText(name), m_listCategory.GetText(cat), m_listParams.Values());
}

// ---------------------------------------------------------------- CDictFindPage

CDictFindPage::CDictFindPage() : CDictPageBase(IDD) {}

void CDictFindPage::DoDataExchange(pf::DataExchange* pDX) {
    CDictPageBase::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_DICT_SEARCH, m_editSearch);
    pf::DDX_Control(pDX, IDC_DICT_RESULT, m_listResult);
    pf::DDX_Control(pDX, IDC_DICT_PARAMS, m_listParams);
}

bool CDictFindPage::OnInitDialog() {
    CDictPageBase::OnInitDialog();
    m_listParams.Setup();
    SetupLook(m_listResult);
    m_listResult.InsertColumn(0, "Name", pf::LVCFMT_LEFT, 105);
    m_listResult.InsertColumn(1, "Category", pf::LVCFMT_LEFT, 228);
    m_listResult.SetColumnBkColor(0, kValueBk);
    m_listResult.SetColumnBkColor(1, kValueBk);
    m_nEditCol = 0;
    return true;
}

// OnOK uses this to tell a request to search from a request to accept the selection.
bool CDictFindPage::IsSearchEditFocused() const {
    return m_editSearch.GetSafeHwnd() && pf::Wnd::GetFocus() == &m_editSearch;
}

// Lists the sections whose name matches the search text as a regular expression, or all named
// sections when the text is empty.
void CDictFindPage::Search() {
    if (!m_listResult.GetSafeHwnd()) return;
    m_listResult.SetRedraw(false);
    m_listResult.DeleteAllItems();
    // The pattern and the names are both put in upper case, which makes the match ignore ASCII
    // letter case.
    const std::string pattern = UpperAscii(CutChars(m_editSearch.GetWindowText(), kMaxNameChars));
    // A pattern that does not compile tests nothing (the engine would keep its last program).
    const bool all = pattern.empty();
    // The short circuit leaves the engine alone for an empty pattern. A pattern that fails to
    // compile gives an empty result list.
    const bool compiled = all || m_regex.Compile(pattern.c_str()) != nullptr;
    struct Row {
        std::string name, category;
    };
    std::vector<Row> rows;
    if (compiled) {
        std::vector<std::string> names;
        g_DictionaryIni.GetSectionNames(names);
        for (const std::string& n : names)
            if (!n.empty() && (all || m_regex.Match(UpperAscii(n)) >= 0))
                rows.push_back({n, g_DictionaryIni.GetValue(n, CIniFile::kCategoryKey, "")});
    }
    // Names compare byte by byte, so capitals come first: "Zeta" stands before "alpha".
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = m_listResult.InsertItem(static_cast<int>(i), rows[i].name);
        if (row >= 0) m_listResult.SetItemText(row, 1, rows[i].category);
    }
    m_listResult.SetRedraw(true);
    m_listResult.Invalidate();
    // The search text stays selected, so the next one can be typed over it.
    m_editSearch.SetSel(0, -1);
    // The new result rows have no selection yet, so the parameters of the earlier one must not
    // stay on screen.
    m_listParams.DeleteAllItems();
}

bool CDictFindPage::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    // Handles the result list first and still passes the notification on, since the base class
    // serves the parameter list.
    if (hdr != nullptr && m_listResult.GetSafeHwnd() && hdr->hwndFrom == m_listResult.GetSafeHwnd()) {
        if (hdr->code == pf::NM_CLICK) {
            FillFromSelectedResult();
        } else if (hdr->code == pf::LVN_ITEMCHANGED) {
            // Arrow keys move the selection after the key-down notification; the change of
            // selection is where the new row is known.
            const auto* nm = reinterpret_cast<const pf::NMLISTVIEW*>(lParam);
            // Reacts only when a row goes from unselected to selected. Losing the selection or
            // gaining just the focus does not refill the parameters.
            if ((nm->uChanged & pf::LVIF_STATE) && (nm->uNewState & pf::LVIS_SELECTED) &&
                !(nm->uOldState & pf::LVIS_SELECTED))
                FillFromSelectedResult();
        }
    }
    return CDictPageBase::OnNotify(wParam, lParam, result);
}

void CDictFindPage::FillFromSelectedResult() {
    // The editor belongs to a row that is about to be deleted, so it is closed before the list is
    // emptied.
    CloseEditor();
    m_listParams.DeleteAllItems();
    const int sel = m_listResult.GetNextItem(-1, pf::LVNI_SELECTED);
    if (sel < 0) return;
    // Cut in the same way as in ComposeSelection, so the parameters and the composed name come
    // from the same text.
    m_listParams.Fill(CutChars(m_listResult.GetItemText(sel, 0), kMaxNameChars));
}

std::string CDictFindPage::ComposeSelection() const {
    if (!m_listResult.GetSafeHwnd()) return {};
    const int sel = m_listResult.GetNextItem(-1, pf::LVNI_SELECTED);
    // Without a selected row the result is empty, which OnOK takes as nothing to accept.
    if (sel < 0) return {};
    return ComposeDictCall(CutChars(m_listResult.GetItemText(sel, 0), kMaxNameChars),
                           m_listResult.GetItemText(sel, 1), m_listParams.Values());
}

// ---------------------------------------------------------------- CDictionaryDlg

CDictionaryDlg::CDictionaryDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {
    // The order fixes the tab indexes: categories are tab 0 and the search is tab 1. OnInitDialog
    // assigns the tab images by these indexes.
    m_sheet.AddPage(&m_pageCategory);
    m_sheet.AddPage(&m_pageFind);
}

CDictionaryDlg::~CDictionaryDlg() = default;

bool CDictionaryDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_icon = pf::LoadIconResource(IDI_DICTIONARY_MAIN);
    m_imageList.Create(16, 16, pf::ILC_COLOR24 | pf::ILC_MASK, 0, 5);
    // Red pixels of the bitmap become transparent.
    m_imageList.Add(pf::LoadBitmapResource(IDB_DICT_TABS), kTabMask);

    pf::POINT at{0, 0};
    // A template control marks where the sheet goes and is then hidden. With its corner at (20,
    // 30) the sheet is placed at (13, 23); without it the sheet goes to (0, 0).
    if (pf::Wnd* place = GetDlgItem(IDC_DICT_SHEET_PLACE)) {
        const pf::RECT r = place->GetRectInParent();
        at = {r.left - kCaptionSheetOffset, r.top - kCaptionSheetOffset};
        place->ShowWindow(pf::SW_HIDE);
    }
    if (m_sheet.Create(this, pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_TABSTOP, pf::WS_EX_CONTROLPARENT)) {
        // First in the tab order, so the focus starts on the pages rather than on OK.
        m_sheet.SetWindowPos(pf::HWND_TOP, at.x, at.y, 0, 0, pf::SWP_NOSIZE | pf::SWP_NOACTIVATE);
        if (auto* tab = dynamic_cast<pf::TabCtrl*>(m_sheet.GetTabControl())) {
            tab->SetImageList(&m_imageList);
            // Tab 0 gets image 3 and tab 1 image 4. The item count guards against a control with
            // fewer tabs.
            for (int i = 0; i < 2 && i < tab->GetItemCount(); ++i) {
                pf::TCITEM item;
                item.mask = pf::TCIF_IMAGE;
                item.iImage = 3 + i;
                tab->SetItem(i, item);
            }
        }
    }
    if (m_pageCategory.m_listCategory.GetSafeHwnd()) {
        GotoDlgCtrl(&m_pageCategory.m_listCategory);
        // False tells the dialog manager that the focus has been set here; true would let it
        // choose the first control itself.
        return false;
    }
    return true;
}

void CDictionaryDlg::OnOK() {
    pf::PropertyPage* active = m_sheet.GetSafeHwnd() ? m_sheet.GetActivePage() : nullptr;
    if (active == &m_pageFind && m_pageFind.IsSearchEditFocused()) {
        m_pageFind.Search();
        // The dialog stays open after a search, so a result can be chosen and OK pressed again.
        return;
    }
    auto* page = dynamic_cast<CDictPageBase*>(active);
    if (page == nullptr) return;
    const std::string text = page->ComposeSelection();
    // With no entry selected OK does nothing and the dialog stays open.
    if (text.empty()) return;
    // The caller pastes on OK: without the text there, OK would paste something else.
    EndDialog(PutOnClipboard(text) ? pf::IDOK : pf::IDCANCEL);
}

// Replaces the clipboard contents and reads them back. Only an identical text counts as success,
// so a clipboard that could not be written or holds something else gives false.
bool CDictionaryDlg::PutOnClipboard(const std::string& text) {
    pf::Clipboard::Empty();
    pf::Clipboard::SetText(text);
    const std::optional<std::string> got = pf::Clipboard::GetText();
    return got && *got == text;
}
