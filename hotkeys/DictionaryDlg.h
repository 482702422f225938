#pragma once
// The function dictionary: a modal dialog listing what a hotkey script may call, as
// "dictionary.ini" (g_DictionaryIni) describes it, browsed by category or searched by a
// pattern over the names. OK puts a call template ("Name(v1, v2)", or the bare name of a
// property) on the clipboard; the caller pastes it.
//
//     CDictionaryDlg dlg(this);
//     if (dlg.DoModal() == pf::IDOK) m_editor.Paste();
//
// The result is IDOK only when text reached the clipboard; every other ending is IDCANCEL.
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "chartdata/SimpleRegex.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "shell/controls/CellStyleListCtrl.h"
#include "shell/controls/InPlaceEditors.h"

// The parameter rows of one dictionary entry, as the list shows them.
struct DictParam {
    std::string type;
    std::string value;
    std::string name;
};

// Reads "ParaName%d"/"ParaType%d"/"ParaDefault%d" of `section` (1..19, up to the first fully
// empty number) from g_DictionaryIni.
std::vector<DictParam> ReadDictParams(const std::string& section);
// "Name" for a category of "Property" (any case), else "Name(v1, v2)".
std::string ComposeDictCall(const std::string& name, const std::string& category,
                            const std::vector<std::string>& values);

// The parameter list both pages show, with its one editable column.
class CDictParamList : public CCellStyleListCtrl {
public:
    void Setup();
    void Fill(const std::string& section);
    std::vector<std::string> Values() const;
};

// What both pages share: the parameter list 1005 and the in-place editing of "Value".
class CDictPageBase : public pf::PropertyPage {
public:
    using pf::PropertyPage::PropertyPage;
    CDictParamList m_listParams;
    // The text OK pastes for the current choice; empty when nothing is chosen.
    virtual std::string ComposeSelection() const = 0;

protected:
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void OnParamClick(const pf::NMITEMACTIVATE* nm);
    void OnParamEndEdit(pf::NMLVDISPINFO* info);
    pf::LRESULT OnCloseEditorMsg(pf::WPARAM, pf::LPARAM);
    void CloseEditor();
    void OnDestroy() override;

    std::unique_ptr<CInPlaceEdit> m_pEdit;   // only while a value is being edited
    int m_nEditRow = -1;
    int m_nEditCol = 0;

    PF_DECLARE_MESSAGE_MAP()
};

class CDictCategoryPage : public CDictPageBase {
public:
    enum { IDD = 475 };
    CDictCategoryPage();
    std::string ComposeSelection() const override;

    pf::ListBox m_listCategory;   // 1001
    pf::ListBox m_listName;       // 1002
    std::string m_strNote;        // 1003
    std::string m_strExample;     // 1004
    pf::Edit m_editHidden;        // 2263

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnSelChangeCategory();
    void OnSelChangeName();

    PF_DECLARE_MESSAGE_MAP()
};

class CDictFindPage : public CDictPageBase {
public:
    enum { IDD = 2273 };
    CDictFindPage();
    std::string ComposeSelection() const override;
    // Runs the search of the edit's text (OK while the search edit has the focus).
    void Search();
    bool IsSearchEditFocused() const;

    pf::Edit m_editSearch;              // 1007
    CCellStyleListCtrl m_listResult;    // 1006
    CSimpleRegex m_regex;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void FillFromSelectedResult();
};

class CDictionaryDlg : public pf::Dialog {
public:
    enum { IDD = 2272 };
    explicit CDictionaryDlg(pf::Wnd* parent = nullptr);
    ~CDictionaryDlg() override;

    pf::PropertySheet m_sheet;
    CDictCategoryPage m_pageCategory;
    CDictFindPage m_pageFind;
    pf::ImageList m_imageList;
    pf::Bitmap m_icon;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Empties the clipboard and puts the text there; true when it arrived.
    virtual bool PutOnClipboard(const std::string& text);
};
