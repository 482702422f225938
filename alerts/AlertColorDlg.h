#pragma once
// CAlertColorDlg: the sixteen colours of the triggered-alerts window ("アラームの色設定"): text
// and background of each pane, one colour per general alert kind and one per specific alert
// condition. The caller fills m_Colors (in the document's colour order) before DoModal and
// reads them back after IDOK; the dialog stores nothing itself.
//
// Each combo stands for the dialog's own table of 16 colours: the chosen entry's index gives
// the colour. A value that is not in the table leaves its combo without a selection and stays
// unchanged until the user picks an entry.
#include <array>

#include "alerts/AlertsViewDoc.h"
#include "platform/ui/dlg/Dialog.h"
#include "shell/controls/ColorPickerCombo.h"

class CAlertColorDlg : public pf::Dialog {
public:
    static constexpr int kTableSize = 16;
    static constexpr std::array<pf::COLORREF, kTableSize> kTable = {
        pf::RGB(0, 0, 0),       pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223),
        pf::RGB(166, 255, 210), pf::RGB(210, 210, 166), pf::RGB(255, 159, 159), pf::RGB(192, 192, 192),
        pf::RGB(128, 128, 128), pf::RGB(255, 0, 0),     pf::RGB(0, 255, 0),     pf::RGB(255, 255, 0),
        pf::RGB(0, 128, 255),   pf::RGB(255, 0, 255),   pf::RGB(0, 255, 255),   pf::RGB(255, 255, 255)};
    // The combo of each colour, in the document's colour order.
    static const std::array<pf::UINT, kAlertColourCount> kComboIds;

    explicit CAlertColorDlg(pf::Wnd* parent = nullptr);

    AlertColours m_Colors{};

    // The first table index of a colour; -1 when it is not in the table.
    static int TableIndexOf(pf::COLORREF colour);

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnColorChange(pf::UINT id);

    PF_DECLARE_MESSAGE_MAP()

private:
    // A combo whose swatches show this dialog's table, the colours its entries give.
    class CTableCombo : public CColorPickerCombo {
    public:
        pf::COLORREF SwatchColor(int index) const override {
            return index >= 0 && index < kTableSize ? kTable[static_cast<size_t>(index)] : pf::RGB(0, 0, 0);
        }
    };

    std::array<CTableCombo, kAlertColourCount> m_Combos;
};
