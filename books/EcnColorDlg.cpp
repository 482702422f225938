/*
 * Binds a row of colour swatches to the dialog's controls, fills them from m_Colors when it opens,
 * and hands a chosen colour to PickColor together with its swatch.
 */
#include "books/EcnColorDlg.h"

#include "res/ResourceIds.h"

namespace {
// Order matters: entry i becomes m_Swatches[i], which shows m_Colors[i], so the levels take 0 to 6
// and the ECN colour 7.
constexpr uint32_t kSwatchIds[] = {IDC_ECN_LEVEL_SWATCH1, IDC_ECN_LEVEL_SWATCH2, IDC_ECN_LEVEL_SWATCH3,
                                   IDC_ECN_LEVEL_SWATCH4, IDC_ECN_LEVEL_SWATCH5, IDC_ECN_LEVEL_SWATCH6,
                                   IDC_ECN_LEVEL_SWATCH7, IDC_ECN_COLOR_SWATCH};
}  // namespace

PF_BEGIN_MESSAGE_MAP(CEcnColorDlg, CColorSwatchDialog)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR1, OnColor1)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR2, OnColor2)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR3, OnColor3)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR4, OnColor4)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR5, OnColor5)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR6, OnColor6)
    ON_BN_CLICKED(IDC_ECN_LEVEL_COLOR7, OnColor7)
    ON_BN_CLICKED(IDC_ECN_COLOR_BUTTON, OnEcnColor)
PF_END_MESSAGE_MAP()

CEcnColorDlg::CEcnColorDlg(pf::Wnd* parent) : CColorSwatchDialog(IDD_ECN_COLOR, parent) {}

void CEcnColorDlg::DoDataExchange(pf::DataExchange* pDX) {
    CColorSwatchDialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_ECN_COLOR_BUTTON, m_EcnButton);
    for (std::size_t i = 0; i < m_Swatches.size(); ++i) pf::DDX_Control(pDX, static_cast<int>(kSwatchIds[i]), m_Swatches[i]);
}

bool CEcnColorDlg::OnInitDialog() {
    CColorSwatchDialog::OnInitDialog();
    // Any nonzero m_EcnDisabled greys only the button; the ECN swatch still gets its colour below.
    m_EcnButton.EnableWindow(m_EcnDisabled == 0);
    for (std::size_t i = 0; i < m_Swatches.size(); ++i) m_Swatches[i].SetColor(m_Colors[i]);
    return true;
}

// The index counts from 0 and must lie within both arrays.
void CEcnColorDlg::Pick(int index) {
    const auto i = static_cast<std::size_t>(index);
    PickColor(m_Colors[i], m_Swatches[i]);
}
