#pragma once
// CHotkeyMakerDlg: the dialog in which the user writes hotkey scripts ("ホットキーメーカー").
// It edits a working copy of g_ScriptHotkeys (names, key texts, scripts) with a colouring
// editor, compile-checks a script with its own object (trial mode: no orders, no boxes), finds
// text both ways, pastes calls from the function dictionary, and on OK makes the copy the
// store's scripts and saves "ScriptHotkey.txt". Cancel discards the copy.
//
// Threading: the user-interface thread; modal.
#include <cstdint>
#include <string>
#include <string_view>

#include "hotkeys/AnchoredDialog.h"
#include "hotkeys/HotkeyControls.h"
#include "hotkeys/ScriptEditCtrl.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "hotkeys/ScriptImplObj.h"
#include "platform/ui/doc/ControlBar.h"
#include "shell/controls/CellStyleListCtrl.h"

class CScriptFindDlg;

class CHotkeyMakerDlg : public CAnchoredDialog {
public:
    enum { IDD = 129 };
    // Status bar: parts and height.
    static constexpr int kStatusParts = 5;
    static constexpr int kStatusHeight = 22;
    static constexpr int kToolBarWidth = 225;
    static constexpr int kToolBarHeight = 24;

    explicit CHotkeyMakerDlg(pf::Wnd* parent = nullptr);
    ~CHotkeyMakerDlg() override;

    // The result code of a compile check of `text`: 0 when it loads and runs in trial mode,
    // otherwise the failure (g_ScriptErrorLine then holds the 0-based line when known).
    int32_t CompileCheck(std::string_view text);
    // Searches the editor from its selection and selects the match; false when none.
    bool SearchScript(const std::string& what, bool down, bool matchCase, bool wholeWord);
    // A tool-bar button's tooltip (its string, at most 79 bytes); also shown in status part 0.
    std::string OnToolTipText(pf::UINT id);

    CScriptHotkeyList& GetWorkingList() { return m_listScripts; }
    CScriptEditCtrl& GetEditor() { return m_editScript; }
    CHotkeyEdit& GetHotkeyEdit() { return m_editHotkey; }
    CCellStyleListCtrl& GetScriptList() { return m_listCtrl; }
    pf::StatusBar& GetStatusBar() { return m_wndStatusBar; }
    pf::ToolBar& GetToolBar() { return m_wndToolBar; }
    CScriptFindDlg* GetFindDialog() const;
    bool IsFindEnabled() const { return m_bFindEnabled; }
    bool IsFindNextEnabled() const { return m_bFindNextEnabled; }
    const std::string& GetLastSearch() const { return m_strLastSearch; }

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    bool PreTranslateMessage(pf::MSG* msg) override;

    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnDeleteAll();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnUndo();
    void OnFind();
    void OnFindNext();
    void OnCompile();
    void OnDictionary();
    void OnListClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnListKeyDown(pf::NMHDR* nm, pf::LRESULT* result);
    pf::LRESULT OnFindReplace(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnShowSelection(pf::WPARAM wParam, pf::LPARAM lParam);
    pf::LRESULT OnShowCaret(pf::WPARAM wParam, pf::LPARAM lParam);

    PF_DECLARE_MESSAGE_MAP()

private:
    struct Fields {
        std::string name, hotkey, script;
    };
    // Reads and trims the three fields; false (after the message) when one is refused.
    bool ReadFields(Fields& f);
    // Add and update share these checks; `skip` is the row left out of uniqueness (-1: none).
    bool CheckFields(const Fields& f, int skip);
    void ClearFields();
    void RefreshList();
    void ShowSelected();
    void SetStatus(int part, const std::string& text);
    void SetStatus(int part, uint32_t stringId);
    void LayoutBars();
    void SelectEditorLine(long line);
    void UpdateCaretPosition();
    void EnableFindNext(bool enable);
    void EnableFind(bool enable);
    void ErrorBox(const std::string& text);

    CScriptImplObj m_scriptObj;
    CScriptHotkeyList m_listScripts;
    pf::StatusBar m_wndStatusBar;
    pf::ToolBar m_wndToolBar;
    std::string m_strLastSearch;
    pf::HWND m_hFindDlg{};
    bool m_bSearchDown = true;
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    CCellStyleListCtrl m_listCtrl;
    CScriptEditCtrl m_editScript;
    CHotkeyEdit m_editHotkey;
    std::string m_strName;
    bool m_bInitialized = false;
    bool m_bFindEnabled = true;
    bool m_bFindNextEnabled = false;
};

// Runs the maker modally over `parent`; its result.
int RunHotkeyMakerDialog(pf::Wnd* parent);
