#pragma once
// CColorSettingsDlg: the grid colours of the market view (and of the top lists window): text,
// background, alternate background every N rows, text background, uptick and downtick. The
// owner copies its values into the members, runs the dialog and, on IDOK, reads them back;
// the dialog stores nothing itself.
//
// Each combo offers the 16 colours of CColorPickerCombo's palette. A colour that is not in the
// palette leaves its combo without a selection and its member unchanged until the user picks
// one. The period is 1 to 100; a text typed into its edit outside that range keeps the spin's
// last position.
#include <array>

#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ids/MarketViewDialogs.h"
#include "shell/controls/ColorPickerCombo.h"

class CColorSettingsDlg : public pf::Dialog {
public:
    enum { IDD = IDD_MV_COLOR_SETTINGS };
    static constexpr int kMinPeriod = 1;
    static constexpr int kMaxPeriod = 100;

    explicit CColorSettingsDlg(pf::Wnd* parent = nullptr);

    pf::COLORREF m_textBkColor = 0;    // "Text Back": the background of the ordinary rows
    int m_altPeriod = 1;               // every N-th row gets the alternate background
    pf::COLORREF m_altBkColor = 0;
    pf::COLORREF m_bkColor = 0;        // empty items and spare columns
    pf::COLORREF m_textColor = 0;
    pf::COLORREF m_upColor = 0;
    pf::COLORREF m_downColor = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;
    void OnColorChange(pf::UINT id);

    PF_DECLARE_MESSAGE_MAP()

private:
    struct ColorControl {
        pf::UINT id;
        pf::COLORREF CColorSettingsDlg::*member;
    };
    static const std::array<ColorControl, 6> kColorControls;

    pf::SpinButtonCtrl* PeriodSpin() const;

    std::array<CColorPickerCombo, 6> m_colorCombos;
};
