/*
 * Splits MMIDs between a shown and an excluded list and writes the excluded ones back to
 * m_Excluded on OK. OnInitDialog fills both lists, the move helpers pass entries from one to the
 * other in either direction, and until OK the list boxes alone hold the changes.
 */
#include "books/MmidFilterDlg.h"

#include "res/ResourceIds.h"

PF_BEGIN_MESSAGE_MAP(CMmidFilterDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_MMID_ADD, OnAdd)
    ON_BN_CLICKED(IDC_MMID_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_MMID_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_MMID_REMOVE_ALL, OnRemoveAll)
PF_END_MESSAGE_MAP()

CMmidFilterDlg::CMmidFilterDlg(pf::Wnd* parent) : pf::Dialog(IDD_MMID_FILTER, parent) {}

// The list is built on the first call and shared by later ones.
const std::vector<std::string>& CMmidFilterDlg::CandidateMmids() {
    static const std::vector<std::string> kCandidates = {"ARCA", "INET", "CINN", "ADFN", "AMEX", "NYSE", "PACF",
                                                         "CHIC", "NASD", "PHIL", "BOST", "CBOE", "ILND", "BRUT"};
    return kCandidates;
}

void CMmidFilterDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_MMID_SHOWN, m_Shown);
    pf::DDX_Control(pDX, IDC_MMID_EXCLUDED, m_Hidden);
}

bool CMmidFilterDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_Candidates = CandidateMmids();
    m_Shown.ResetContent();
    m_Hidden.ResetContent();
    // The excluded list is filled first because the candidates are checked against it below.
    for (const std::string& mmid : m_Excluded) m_Hidden.AddString(mmid);
    if (m_Hidden.GetCount() > 0) m_Hidden.SetCurSel(0);
    // A candidate already excluded (an entry that begins with it) is not offered again.
    for (const std::string& mmid : m_Candidates)
        if (m_Hidden.FindString(-1, mmid) < 0) m_Shown.AddString(mmid);
    if (m_Shown.GetCount() > 0) m_Shown.SetCurSel(0);
    return true;
}

void CMmidFilterDlg::MoveSelected(pf::ListBox& from, pf::ListBox& to) {
    const int sel = from.GetCurSel();
    // Nothing selected, nothing moved.
    if (sel < 0) return;
    const std::string text = from.GetText(sel);
    from.DeleteString(sel);
    to.AddString(text);
    to.SetCurSel(0);
    // An emptied source has no entry to select.
    if (from.GetCount() > 0) from.SetCurSel(0);
}

void CMmidFilterDlg::MoveAll(pf::ListBox& from, pf::ListBox& to) {
    // With nothing to move, the target keeps its selection.
    if (from.GetCount() == 0) return;
    // Each deletion brings the next entry to index 0, so the loop reads that one place until the
    // list is empty.
    while (from.GetCount() > 0) {
        to.AddString(from.GetText(0));
        from.DeleteString(0);
    }
    to.SetCurSel(0);
}

void CMmidFilterDlg::OnOK() {
    m_Excluded.clear();
    for (int i = 0; i < m_Hidden.GetCount(); ++i) m_Excluded.push_back(m_Hidden.GetText(i));
    pf::Dialog::OnOK();
}
