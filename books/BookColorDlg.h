#pragma once
// CBookColorDlg: the five level colours of a five-level book. The caller fills m_Colors before
// DoModal and reads them back after IDOK.
#include <array>

#include "books/ColorSwatchDialog.h"

class CBookColorDlg : public CColorSwatchDialog {
public:
    static constexpr int kLevels = 5;

    explicit CBookColorDlg(pf::Wnd* parent = nullptr);

    std::array<pf::COLORREF, kLevels> m_Colors{};

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnColor1() { Pick(0); }
    void OnColor2() { Pick(1); }
    void OnColor3() { Pick(2); }
    void OnColor4() { Pick(3); }
    void OnColor5() { Pick(4); }

private:
    void Pick(int index);

    std::array<CColorEdit, kLevels> m_Swatches;

    PF_DECLARE_MESSAGE_MAP()
};
