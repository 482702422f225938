#pragma once
// CEcnColorDlg: the seven level colours of a book or montage and, where the caller allows it,
// the ECN colour that marks ECN rows in the montage. The caller fills m_Colors (levels 1 to 7,
// then the ECN colour) and m_EcnDisabled before DoModal and reads m_Colors back after IDOK.
#include <array>

#include "books/ColorSwatchDialog.h"
#include "platform/ui/controls/Button.h"

class CEcnColorDlg : public CColorSwatchDialog {
public:
    static constexpr int kLevels = 7;
    static constexpr int kEcn = 7;   // index of the ECN colour in m_Colors

    explicit CEcnColorDlg(pf::Wnd* parent = nullptr);

    std::array<pf::COLORREF, kLevels + 1> m_Colors{};
    int m_EcnDisabled = 0;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnColor1() { Pick(0); }
    void OnColor2() { Pick(1); }
    void OnColor3() { Pick(2); }
    void OnColor4() { Pick(3); }
    void OnColor5() { Pick(4); }
    void OnColor6() { Pick(5); }
    void OnColor7() { Pick(6); }
    void OnEcnColor() { Pick(kEcn); }

private:
    void Pick(int index);

    pf::Button m_EcnButton;
    std::array<CColorEdit, kLevels + 1> m_Swatches;

    PF_DECLARE_MESSAGE_MAP()
};
