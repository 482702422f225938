/*
 * Binds the flags in m_show to a dialog's check boxes by position: m_show[i] belongs to
 * kCheckIds[i] and takes its default from kDefaultSet[i], so the three arrays must keep one order.
 * DoDataExchange carries the values both ways. The two action handlers read the boxes into the
 * members, change the members and write them back, so that ticks made by hand are not lost.
 */
#include "quotes/SelectColumnsDlg.h"

const std::array<pf::UINT, CSelectColumnsDlg::kColumns> CSelectColumnsDlg::kCheckIds = {
    IDC_SC_SYMBOL,  IDC_SC_NAME,     IDC_SC_LAST,          IDC_SC_PRE_CLS,      IDC_SC_OPEN,
    IDC_SC_HI,      IDC_SC_LOW,      IDC_SC_CHANGE_CLOSE,  IDC_SC_PCT_CHANGE_CLOSE,
    IDC_SC_CHANGE_OPEN, IDC_SC_PCT_CHANGE_OPEN, IDC_SC_VOLUME, IDC_SC_ASK,   IDC_SC_BID,
    IDC_SC_ASK_SIZE, IDC_SC_BID_SIZE, IDC_SC_HI_APP,       IDC_SC_LOW_APP,      IDC_SC_TIME,
    IDC_SC_YR_HIGH, IDC_SC_YR_LOW,   IDC_SC_EARN_SHR,      IDC_SC_PE,           IDC_SC_MKT_CAP,
    IDC_SC_DIV_SHR, IDC_SC_YIELD,    IDC_SC_AVG_VOL,       IDC_SC_VWAP,         IDC_SC_CURRENCY,
};

// Symbol .. %Change Open, Volume, Ask, Bid, the sizes and Time shown; VWAP left alone.
const std::array<int, CSelectColumnsDlg::kColumns> CSelectColumnsDlg::kDefaultSet = {
    1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0,
};

PF_BEGIN_MESSAGE_MAP(CSelectColumnsDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_SC_SHOW_ALL, OnShowAll)
    ON_BN_CLICKED(IDC_SC_SHOW_DEFAULT, OnShowDefault)
PF_END_MESSAGE_MAP()

CSelectColumnsDlg::CSelectColumnsDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CSelectColumnsDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    for (size_t i = 0; i < kCheckIds.size(); ++i) {
        // A box holds 0 or 1; any other nonzero flag stands for shown.
        if (!pDX->m_bSaveAndValidate && m_show[i] != 0) m_show[i] = 1;
        pf::DDX_Check(pDX, static_cast<int>(kCheckIds[i]), m_show[i]);
    }
    pf::DDX_Check(pDX, IDC_SC_SHOW_ALL, m_showAll);
    pf::DDX_Check(pDX, IDC_SC_SHOW_DEFAULT, m_showDefault);
}

void CSelectColumnsDlg::OnShowAll() {
    UpdateData(true);
    // Clearing the action box leaves the columns as they are; only ticking it changes them.
    if (m_showAll != 0) {
        m_showDefault = 0;
        m_show.fill(1);
    }
    UpdateData(false);
}

void CSelectColumnsDlg::OnShowDefault() {
    UpdateData(true);
    if (m_showDefault != 0) {
        m_showAll = 0;
        // Entry 1 is 0 and clears Name, while entry 27 is -1, so VWAP keeps the state just read
        // from its box.
        for (size_t i = 0; i < kDefaultSet.size(); ++i)
            if (kDefaultSet[i] >= 0) m_show[i] = kDefaultSet[i];
    }
    UpdateData(false);
}
