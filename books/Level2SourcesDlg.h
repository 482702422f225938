#pragma once
// CLevel2SourcesDlg: which sources feed the stock box's Level II montage: the ECN books merged
// into it and the Nasdaq Level 1 and Level 2 feeds. Two sorted lists (available, chosen) and
// four moves. The caller sets the flags (1 = chosen) before DoModal and reads them after IDOK.
// Books the dialog does not list (NYSE, INCA) keep the caller's flags whatever is moved.
#include <cstdint>

#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"

class CLevel2SourcesDlg : public pf::Dialog {
public:
    explicit CLevel2SourcesDlg(pf::Wnd* parent = nullptr);

    int32_t m_ChosenCount = 0;
    int32_t m_InetBook = 0;
    int32_t m_ArcaBook = 0;
    int32_t m_NyseBook = 0;
    int32_t m_IncaBook = 0;
    int32_t m_NasdaqLevel1 = 0;
    int32_t m_NasdaqLevel2 = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();

private:
    // The flag of a listed source, null for any other text.
    int32_t* FlagOf(std::string_view source);
    // Moves entry `index` of `from` to `to` and sets its flag.
    void MoveOne(pf::ListBox& from, pf::ListBox& to, int index, int32_t flag);
    void SelectFirsts();

    pf::ListBox m_Available;
    pf::ListBox m_Chosen;

    PF_DECLARE_MESSAGE_MAP()
};
