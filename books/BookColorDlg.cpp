/*
 * Lets the user edit five colours held in m_Colors. Opening the dialog copies them to the
 * swatches; each button then calls Pick with an index from 0 to 4, which selects the colour and
 * its swatch together.
 */
#include "books/BookColorDlg.h"

#include "res/ResourceIds.h"

namespace {
// Indexed in step with m_Swatches, so it needs an entry for each swatch, in level order.
constexpr uint32_t kSwatchIds[] = {IDC_BOOK_SWATCH1, IDC_BOOK_SWATCH2, IDC_BOOK_SWATCH3, IDC_BOOK_SWATCH4,
                                   IDC_BOOK_SWATCH5};
}  // namespace

PF_BEGIN_MESSAGE_MAP(CBookColorDlg, CColorSwatchDialog)
    ON_BN_CLICKED(IDC_BOOK_COLOR1, OnColor1)
    ON_BN_CLICKED(IDC_BOOK_COLOR2, OnColor2)
    ON_BN_CLICKED(IDC_BOOK_COLOR3, OnColor3)
    ON_BN_CLICKED(IDC_BOOK_COLOR4, OnColor4)
    ON_BN_CLICKED(IDC_BOOK_COLOR5, OnColor5)
PF_END_MESSAGE_MAP()

CBookColorDlg::CBookColorDlg(pf::Wnd* parent) : CColorSwatchDialog(IDD_BOOK_COLOR, parent) {}

void CBookColorDlg::DoDataExchange(pf::DataExchange* pDX) {
    CColorSwatchDialog::DoDataExchange(pDX);
    for (std::size_t i = 0; i < m_Swatches.size(); ++i) pf::DDX_Control(pDX, static_cast<int>(kSwatchIds[i]), m_Swatches[i]);
}

bool CBookColorDlg::OnInitDialog() {
    CColorSwatchDialog::OnInitDialog();
    for (std::size_t i = 0; i < m_Swatches.size(); ++i) m_Swatches[i].SetColor(m_Colors[i]);
    return true;
}

// The index is not checked; the button handlers pass 0 to 4.
void CBookColorDlg::Pick(int index) {
    const auto i = static_cast<std::size_t>(index);
    PickColor(m_Colors[i], m_Swatches[i]);
}
