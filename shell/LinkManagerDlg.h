#pragma once
// The link dialog (form 234): parents, their children and the candidate windows, edited on a
// private working copy of the link registry; OK replaces the registry's groups of open windows
// and saves "LinkManager.txt". Entries read "name(symbol)" and carry the window's link id.
//
// Threading: a modal dialog of the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CLinkRegistry;
namespace pf {
class ListBox;
}

class CLinkManagerDlg : public pf::Dialog {
public:
    enum { IDD = IDD_LINK_MANAGER };

    // `registry`: the registry edited (g_LinkRegistry when null); OK saves only that one.
    explicit CLinkManagerDlg(pf::Wnd* parent = nullptr, CLinkRegistry* registry = nullptr);
    ~CLinkManagerDlg() override;

    // The working copy (valid from OnInitDialog until the dialog is destroyed).
    CLinkRegistry* GetWorkingCopy() const { return m_pWork.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

    void OnParentChange();
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    PF_DECLARE_MESSAGE_MAP()

private:
    pf::ListBox* List(pf::UINT id);
    int32_t SelectedParent();
    void FillLists();
    void AddCandidate(int index);
    void RemoveChild(int index);

    CLinkRegistry* m_pRegistry;
    std::unique_ptr<CLinkRegistry> m_pWork;
};

// Runs the dialog modally; its result (IDOK / IDCANCEL).
int RunLinkManagerDialog(pf::Wnd* parent);
