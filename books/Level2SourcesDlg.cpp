/*
 * Moves source names between an available and a chosen list and keeps one integer flag per source
 * in step. The entry's text is the link between the two: FlagOf turns it into the member to set.
 * OnInitDialog builds both lists from the flags, and after that each move writes its flag at once.
 * The handlers then select the first entries again and renew the count of chosen ones.
 */
#include "books/Level2SourcesDlg.h"

#include "res/ResourceIds.h"

namespace {
constexpr std::string_view kInet = "INET Book";
constexpr std::string_view kArca = "ARCA Book";
constexpr std::string_view kLevel1 = "Nasdaq Level 1";
constexpr std::string_view kLevel2 = "Nasdaq Level 2";
constexpr std::string_view kListed[] = {kInet, kArca, kLevel1, kLevel2};
}  // namespace

PF_BEGIN_MESSAGE_MAP(CLevel2SourcesDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_L2SRC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_L2SRC_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_L2SRC_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_L2SRC_REMOVE_ALL, OnRemoveAll)
PF_END_MESSAGE_MAP()

CLevel2SourcesDlg::CLevel2SourcesDlg(pf::Wnd* parent) : pf::Dialog(IDD_LEVEL2_SOURCES, parent) {}

void CLevel2SourcesDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_L2SRC_AVAILABLE, m_Available);
    pf::DDX_Control(pDX, IDC_L2SRC_CHOSEN, m_Chosen);
}

int32_t* CLevel2SourcesDlg::FlagOf(std::string_view source) {
    if (source == kInet) return &m_InetBook;
    if (source == kArca) return &m_ArcaBook;
    if (source == kLevel1) return &m_NasdaqLevel1;
    if (source == kLevel2) return &m_NasdaqLevel2;
    return nullptr;
}

bool CLevel2SourcesDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    m_Available.ResetContent();
    m_Chosen.ResetContent();
    for (std::string_view source : kListed) {
        // The result is used without a null test, so a name added to kListed needs its own branch
        // in FlagOf. Only the value 1 counts as chosen.
        const int32_t* flag = FlagOf(source);
        (*flag == 1 ? m_Chosen : m_Available).AddString(source);
    }
    SelectFirsts();
    m_ChosenCount = m_Chosen.GetCount();
    return true;
}

// Selecting again after a move lets repeated clicks on a button carry the entries over one by one.
void CLevel2SourcesDlg::SelectFirsts() {
    if (m_Available.GetCount() > 0) m_Available.SetCurSel(0);
    if (m_Chosen.GetCount() > 0) m_Chosen.SetCurSel(0);
}

void CLevel2SourcesDlg::MoveOne(pf::ListBox& from, pf::ListBox& to, int index, int32_t flag) {
    // The text is read before the deletion, since the index then stands for the next entry.
    const std::string text = from.GetText(index);
    from.DeleteString(index);
    to.AddString(text);
    if (int32_t* f = FlagOf(text)) *f = flag;
}

void CLevel2SourcesDlg::OnAdd() {
    const int sel = m_Available.GetCurSel();
    // A negative index means that nothing is selected.
    if (sel < 0) return;
    MoveOne(m_Available, m_Chosen, sel, 1);
    SelectFirsts();
    m_ChosenCount = m_Chosen.GetCount();
}

void CLevel2SourcesDlg::OnAddAll() {
    while (m_Available.GetCount() > 0) MoveOne(m_Available, m_Chosen, 0, 1);
    SelectFirsts();
    m_ChosenCount = m_Chosen.GetCount();
}

void CLevel2SourcesDlg::OnRemove() {
    const int sel = m_Chosen.GetCurSel();
    if (sel < 0) return;
    MoveOne(m_Chosen, m_Available, sel, 0);
    SelectFirsts();
    m_ChosenCount = m_Chosen.GetCount();
}

void CLevel2SourcesDlg::OnRemoveAll() {
    while (m_Chosen.GetCount() > 0) MoveOne(m_Chosen, m_Available, 0, 0);
    SelectFirsts();
    // The loop above ends only when the chosen list is empty.
    m_ChosenCount = 0;
}
