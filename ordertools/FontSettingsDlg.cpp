/*
 * Lets the user choose three fonts, where each button handler passes its own LogFont and sample
 * control to ChooseFont, which runs the font dialog and refreshes the sample through ShowSample.
 */
#include "ordertools/FontSettingsDlg.h"

#include "platform/ui/dlg/CommonDialogs.h"

PF_BEGIN_MESSAGE_MAP(CFontSettingsDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_FS_TIME_SALES_BUTTON, OnTimeOfSaleFont)
    ON_BN_CLICKED(IDC_FS_BOOK_BUTTON, OnDomeFont)
    ON_BN_CLICKED(IDC_FS_LEVEL1_BUTTON, OnLevel1Font)
PF_END_MESSAGE_MAP()

CFontSettingsDlg::CFontSettingsDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CFontSettingsDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    // Any value other than 1 gives "Bid/Ask".
    SetDlgItemText(IDC_FS_BOOK_BUTTON, m_domeCaption == 1 ? "Dome" : "Bid/Ask");
    ShowSample(m_timeOfSaleLogFont, IDC_FS_TIME_SALES_SAMPLE);
    ShowSample(m_bookLogFont, IDC_FS_BOOK_SAMPLE);
    ShowSample(m_level1LogFont, IDC_FS_LEVEL1_SAMPLE);
    return true;
}

void CFontSettingsDlg::ShowSample(const pf::LogFont& lf, pf::UINT sampleId) {
    pf::Wnd* sample = GetDlgItem(sampleId);
    if (sample == nullptr) return;
    // The font goes on before the text, so the sample is written with the chosen font already in
    // place.
    sample->SetFont(pf::Font(lf), false);
    sample->SetWindowText(kSampleText);
}

void CFontSettingsDlg::ChooseFont(pf::LogFont& lf, pf::UINT sampleId) {
    // A copy presets the font dialog, so a cancelled choice leaves the row as it was.
    const pf::LogFont initial = lf;
    pf::FontDialog dlg(&initial, pf::CF_SCREENFONTS | pf::CF_EFFECTS | pf::CF_INITTOLOGFONTSTRUCT, GetParentWnd());
    // Any result but OK returns before `lf` or the sample is touched. `lf` refers to the dialog's
    // own member, so an accepted choice is there for the caller at once.
    if (dlg.DoModal() != pf::IDOK) return;
    lf = dlg.GetLogFont();
    ShowSample(lf, sampleId);
}

void CFontSettingsDlg::OnTimeOfSaleFont() { ChooseFont(m_timeOfSaleLogFont, IDC_FS_TIME_SALES_SAMPLE); }
void CFontSettingsDlg::OnDomeFont() { ChooseFont(m_bookLogFont, IDC_FS_BOOK_SAMPLE); }
void CFontSettingsDlg::OnLevel1Font() { ChooseFont(m_level1LogFont, IDC_FS_LEVEL1_SAMPLE); }
