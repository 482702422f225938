/*
 * Converts an amount between two currencies picked in list boxes, using the shared g_ExchangeRates
 * matrix. OnInitialUpdate finds the document, lays out the controls and fills them; from then on a
 * click on the button or a new selection in either list runs Convert, which reads the rate afresh.
 * A list position doubles as the matrix index, so the lists must keep the order of CodeAt.
 * m_bInitialised holds back layout from OnSize until the first setup is done.
 */
#include "quotes/ExchangeRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ListBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/DecimalText.h"
#include "trading/ExchangeRates.h"

PF_BEGIN_MESSAGE_MAP(CExchangeRateConverter, CFormViewUpdateWnd)
    ON_BN_CLICKED(IDC_RC_CALCULATE, Convert)
    ON_LBN_SELCHANGE(IDC_RC_SOURCE_LIST, Convert)
    ON_LBN_SELCHANGE(IDC_RC_TARGET_LIST, Convert)
PF_END_MESSAGE_MAP()

namespace {

std::string Fixed7(double v) {
    if (!std::isfinite(v)) return {};   // an amount too large for the product shows no result
    // The largest finite double has 309 digits before the point; with sign, point, seven decimals
    // and terminator it needs 319 characters.
    char text[400];
    std::snprintf(text, sizeof text, "%.7f", v);
    return text;
}

// A window smaller than the layout needs gives empty controls, never negative sizes.
pf::RECT At(int x, int y, int w, int h) { return pf::RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)}; }

}  // namespace

// Splits b = w - 4 into halves for the lists and thirds for the fields; the last column takes the
// rounding rest. For w = 300, b is 296 and e is 98, so the result field gets 296 - 196 = 100. For
// h = 300 the list group spans 2 to 200, the field group 200 to 265 and the button 270 to 295.
std::array<CExchangeRateConverter::Placement, CExchangeRateConverter::kControls>
CExchangeRateConverter::LayoutTable(int w, int h) {
    const int b = w - 4;
    const int d = b / 2;
    const int e = b / 3;
    return {{
        {IDC_RC_LIST_GROUP, At(2, 2, b, h - 102)},
        {IDC_RC_SOURCE_CAPTION, At(4, 10, d - 4, 20)},
        {IDC_RC_TARGET_CAPTION, At(d, 10, b - d, 20)},
        {IDC_RC_SOURCE_LIST, At(4, 30, d - 4, h - 132)},
        {IDC_RC_TARGET_LIST, At(d, 30, b - d, h - 132)},
        {IDC_RC_FIELD_GROUP, At(2, h - 100, b, 65)},
        {IDC_RC_AMOUNT_CAPTION, At(4, h - 90, e - 4, 20)},
        {IDC_RC_RATE_CAPTION, At(e, h - 90, e, 20)},
        {IDC_RC_RESULT_CAPTION, At(2 * e, h - 90, b - 2 * e, 20)},
        {IDC_RC_AMOUNT, At(4, h - 70, e - 4, 25)},
        {IDC_RC_RATE, At(e, h - 70, e, 25)},
        {IDC_RC_RESULT, At(2 * e, h - 70, b - 2 * e, 25)},
        {IDC_RC_CALCULATE, At((w - 80) / 2, h - 30, 80, 25)},
    }};
}

CExchangeRateConverter::CExchangeRateConverter() : CFormViewUpdateWnd(IDD_EXCHANGE_RATE_CONVERTER) {}

CExchangeRateConverter::~CExchangeRateConverter() = default;

CExchangeRateConverterDoc* CExchangeRateConverter::GetConverterDoc() const {
    return dynamic_cast<CExchangeRateConverterDoc*>(GetDocument());
}

int CExchangeRateConverter::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::ExchangeRateConverter);
    return 0;
}

void CExchangeRateConverter::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetConverterDoc();
    // Without a document the window stays uninitialised: FillCurrencies is not run and OnSize does
    // no layout.
    if (m_pDoc == nullptr) return;
    SetAlwaysOnTop(m_pDoc->Settings().alwaysOnTop, g_FloatingWindows.load() != 0);
    LayoutControls();
    NameWindowDocument(*m_pDoc, kKindName, ".exr");
    WriteWindowDocument(*m_pDoc);
    m_bInitialised = true;
    FillCurrencies();
}

void CExchangeRateConverter::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_bInitialised) LayoutControls();
}

void CExchangeRateConverter::LayoutControls() {
    const pf::RECT rc = GetClientRect();
    for (const Placement& p : LayoutTable(rc.right - rc.left, rc.bottom - rc.top))
        if (pf::Wnd* control = GetDlgItem(p.id)) control->MoveWindow(p.rect);
}

void CExchangeRateConverter::FillCurrencies() {
    auto* source = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_RC_SOURCE_LIST));
    auto* target = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_RC_TARGET_LIST));
    // Read once, so the selected target and the rate shown belong to the same base.
    const int base = g_ExchangeRates.GetBaseIndex();
    for (pf::ListBox* list : {source, target}) {
        if (list == nullptr) continue;
        list->ResetContent();
        for (int i = 0; i < CExchangeRateMatrix::kCurrencies; ++i) list->AddString(CExchangeRateMatrix::CodeAt(i));
    }
    if (source != nullptr) source->SetCurSel(0);
    if (target != nullptr) target->SetCurSel(base);
    SetDlgItemText(IDC_RC_AMOUNT, "1.00");
    const std::string rate = Fixed7(g_ExchangeRates.GetRateAt(base, 0));
    SetDlgItemText(IDC_RC_RATE, rate);
    // The amount is 1.00, so the result equals the rate and needs no call to Convert.
    SetDlgItemText(IDC_RC_RESULT, rate);
}

void CExchangeRateConverter::Convert() {
    auto* source = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_RC_SOURCE_LIST));
    auto* target = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_RC_TARGET_LIST));
    // A list without a selection converts from or into USD, as an unknown code would.
    const int from = source != nullptr && source->GetCurSel() >= 0 ? source->GetCurSel() : 0;
    const int to = target != nullptr && target->GetCurSel() >= 0 ? target->GetCurSel() : 0;
    // Target first, then source: from row 0 to row 2 reads GetRateAt(2, 0).
    const double rate = g_ExchangeRates.GetRateAt(to, from);
    SetDlgItemText(IDC_RC_RATE, Fixed7(rate));
    std::string amount = GetDlgItemText(IDC_RC_AMOUNT);
    // Cuts only this copy, not the text in the edit.
    if (amount.size() > static_cast<size_t>(kAmountChars)) amount.resize(kAmountChars);
    SetDlgItemText(IDC_RC_RESULT, Fixed7(ParseDecimalText(amount) * rate));
}
