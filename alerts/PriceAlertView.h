#pragma once
// CSpecificAlertView: the lower pane of the triggered-alerts window (form 254): under the caption
// "Specific Alerts" the events of fired specific alerts, newest on top, each row coloured by the
// alert's condition. It takes no server messages itself: the upper pane (CAlertsView) hands it
// the events that fire while the window is open. At its first update it shows the last 30
// events of "SpecificAlertEvent.txt"; when it shares a frame with the upper pane, that pane has
// it read the log at the right moment instead (ReloadEventLog).
//
// Threading: the user-interface thread only.
#include <array>
#include <deque>
#include <memory>
#include <string>

#include "alerts/AlertListCtrl.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Static.h"
#include "shell/controls/FormViewUpdateWnd.h"

class CAlertsView;
class CAlertsViewDoc;

class CSpecificAlertView : public CFormViewUpdateWnd {
public:
    static constexpr int kConditions = 5;

    CSpecificAlertView();
    ~CSpecificAlertView() override;

    CAlertsViewDoc* GetAlertsDoc() const;
    // The upper pane of the same frame, or null.
    CAlertsView* GetGeneralPane() const;
    CAlertListCtrl& GetList() { return list_; }
    bool IsInitialised() const { return initialised_ != 0; }

    // The row colours of the conditions '0' to '4'.
    void SetIncreaseColor(pf::COLORREF c) { colours_[0] = c; }
    void SetDecreaseColor(pf::COLORREF c) { colours_[1] = c; }
    void SetEqualColor(pf::COLORREF c) { colours_[2] = c; }
    void SetGainColor(pf::COLORREF c) { colours_[3] = c; }
    void SetLoseColor(pf::COLORREF c) { colours_[4] = c; }
    // The colour of a condition digit; CLR_DEFAULT for another character.
    pf::COLORREF ConditionColor(char condition) const;
    // The five condition colours from the document.
    void TakeConditionColours(const CAlertsViewDoc& doc);
    // Gives every row the colour of its condition; rows of another character keep theirs.
    void RecolorRows();
    // Adds an event on top with its condition's colour; an event of another kind is not shown.
    void AddEvent(const std::string& text, char condition);
    // The list's font (also kept as the pane's font description).
    void SetListFont(const pf::LogFont& lf);

    // Reads "SpecificAlertEvent.txt" once: its last 30 events go into the list. With `lines`,
    // the last `keepLines` lines of the log are given back as read.
    void ReloadEventLog(size_t keepLines = 0, std::deque<std::string>* lines = nullptr);

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

private:
    int initialised_ = 0;
    CAlertListCtrl list_;
    pf::Static caption_;
    pf::Font font_;
    std::array<pf::COLORREF, kConditions> colours_ = {pf::RGB(129, 192, 192), pf::RGB(191, 225, 223),
                                                       pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
                                                       pf::RGB(210, 210, 166)};
    pf::LogFont fontDescription_;
    bool reloaded_ = false;
};
