#pragma once
// CFontSettingsDlg: the three fonts of an order window chosen in one dialog — the time and
// sales font, the book font (the middle button reads "Dome" in the DOM window, "Bid/Ask" in the
// order boxes) and the Level I font. Each row's button opens the font dialog on its own font
// and its sample field shows "ABC" in it. The caller fills the three LOGFONTs before DoModal
// and reads them after IDOK; after IDCANCEL they are whatever the user chose and are ignored.
//
// Threading: user-interface thread.
#include "platform/gdi/Objects.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CFontSettingsDlg : public pf::Dialog {
public:
    enum { IDD = IDD_FONT_SETTINGS };
    static constexpr const char* kSampleText = "ABC";

    explicit CFontSettingsDlg(pf::Wnd* parent = nullptr);

    // 1: the middle button reads "Dome"; 0: "Bid/Ask".
    int m_domeCaption = 1;
    pf::LogFont m_timeOfSaleLogFont;
    pf::LogFont m_bookLogFont;
    pf::LogFont m_level1LogFont;

protected:
    bool OnInitDialog() override;
    void OnTimeOfSaleFont();
    void OnDomeFont();
    void OnLevel1Font();

private:
    // Opens the font dialog on `lf`; on OK takes the choice and shows it in `sampleId`.
    void ChooseFont(pf::LogFont& lf, pf::UINT sampleId);
    void ShowSample(const pf::LogFont& lf, pf::UINT sampleId);

    PF_DECLARE_MESSAGE_MAP()
};
