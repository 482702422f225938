#pragma once
// CMmidFilterDlg: the MMIDs whose quotes the stock box's Level II montage hides. Left the
// MMIDs that may be shown (a fixed candidate list), right the excluded ones; four moves. The
// caller fills m_Excluded before DoModal and reads it back after IDOK (Cancel leaves it).
#include <string>
#include <vector>

#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"

class CMmidFilterDlg : public pf::Dialog {
public:
    explicit CMmidFilterDlg(pf::Wnd* parent = nullptr);

    static const std::vector<std::string>& CandidateMmids();

    std::vector<std::string> m_Candidates;   // filled when the dialog opens
    std::vector<std::string> m_Excluded;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnAdd() { MoveSelected(m_Shown, m_Hidden); }
    void OnAddAll() { MoveAll(m_Shown, m_Hidden); }
    void OnRemove() { MoveSelected(m_Hidden, m_Shown); }
    void OnRemoveAll() { MoveAll(m_Hidden, m_Shown); }

private:
    static void MoveSelected(pf::ListBox& from, pf::ListBox& to);
    static void MoveAll(pf::ListBox& from, pf::ListBox& to);

    pf::ListBox m_Shown;
    pf::ListBox m_Hidden;

    PF_DECLARE_MESSAGE_MAP()
};
