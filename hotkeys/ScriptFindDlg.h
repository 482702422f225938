#pragma once
// CScriptFindDlg: the maker's modeless find dialog (find only): the text, match case, whole
// word, up or down, "次を検索" and "キャンセル". It tells its owner what happened by sending
// the registered message "commdlg_FindReplace" with the dialog as lParam: a find-next with
// its text, direction and flags, or its closing. It deletes itself when destroyed.
//
// Threading: the user-interface thread.
#include <cstdint>
#include <string>

#include "platform/ui/dlg/Dialog.h"

class CScriptFindDlg : public pf::Dialog {
public:
    enum : uint32_t {
        FR_DOWN = 0x1,
        FR_WHOLEWORD = 0x2,
        FR_MATCHCASE = 0x4,
        FR_FINDNEXT = 0x8,
        FR_DIALOGTERM = 0x40,
    };
    // The notification message ("commdlg_FindReplace").
    static pf::UINT GetFindReplaceMessage();
    // The dialog of a notification's lParam.
    static CScriptFindDlg* GetNotifier(pf::LPARAM lParam) { return reinterpret_cast<CScriptFindDlg*>(lParam); }

    // Make with `new`: the window deletes its object.
    CScriptFindDlg();
    // Shows the dialog with `findWhat`, searching downward when `down`. False when it
    // cannot be made (the object is then the caller's to delete).
    bool Create(const std::string& findWhat, bool down, pf::Wnd* owner);

    const std::string& GetFindString() const { return m_strFind; }
    bool SearchDown() const { return (m_nFlags & FR_DOWN) != 0; }
    bool MatchCase() const { return (m_nFlags & FR_MATCHCASE) != 0; }
    bool MatchWholeWord() const { return (m_nFlags & FR_WHOLEWORD) != 0; }
    bool FindNext() const { return (m_nFlags & FR_FINDNEXT) != 0; }
    bool IsTerminating() const { return (m_nFlags & FR_DIALOGTERM) != 0; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void Notify();
    pf::HWND m_hOwner{};
    std::string m_strFind;
    uint32_t m_nFlags = FR_DOWN;
    bool m_bTerminated = false;
};
