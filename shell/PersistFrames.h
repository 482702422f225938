#pragma once
// Frames that take their placement from the current layout.
//
// While a layout is being restored (g_LayoutRestored 0) each persistent frame, when it is
// first shown, reads the entry g_LayoutEntryIndex of the layout file ("Windows<n>") and
// applies its rectangle and minimised / maximised state. Afterwards frames open normally.
// The placement is written only by SaveLayout (shell/Layouts.h).
//
// Threading: the user-interface thread only; the globals are atomics because the session
// code reads them from its threads.
#include <atomic>
#include <string>
#include <string_view>

#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/MDI.h"

// Entries written by the save under way.
extern std::atomic<int> g_LayoutWindowCount;
// The entry of the layout being restored (the frame that opens next takes its placement).
extern std::atomic<int> g_LayoutEntryIndex;
// 0 while a layout is being restored, 1 otherwise; 0 at start.
extern std::atomic<int> g_LayoutRestored;

// The layout file of the current layout ([LayOut] CurLayOut of MainIni): "layout.ini" in
// its folder below the data folder, or MainIni itself when no layout is current. A current
// name that could leave the data folder gives MainIni.
std::string CurrentLayoutName();
std::string CurrentLayoutIniPath();

// Reads the "Rectangle" text of a layout entry: four-character fields at 0, 5, 10 and 15.
// False when the text is too short to hold them.
bool ParseLayoutRectangle(std::string_view text, pf::RECT* out);
// "%04d %04d %04d %04d ".
std::string FormatLayoutRectangle(const pf::RECT& r);

// The placement of one frame in the current layout.
class CPlacementStore {
public:
    CPlacementStore(pf::FrameWnd* frame, std::string section);
    virtual ~CPlacementStore() = default;

    // Applies entry g_LayoutEntryIndex of the current layout to the frame; the show command
    // it chose is m_showCmd afterwards.
    virtual void Restore();
    // Placements are written only by SaveLayout.
    virtual void Save() {}
    // The show command of a child frame being activated: normal once the layout is restored,
    // else the entry's (after Restore). False when the frame went away meanwhile.
    bool ActivationShowCommand(int* cmdShow);

    pf::FrameWnd* m_frame;
    pf::UINT m_showCmd = pf::SW_SHOWNORMAL;
    pf::UINT m_placementLength = 44;
    std::string m_section;
    bool m_restorePending = true;
};

// An MDI child frame that takes its layout placement when first shown.
class CPersistMDIChildFrame : public pf::MDIChildWnd {
public:
    CPersistMDIChildFrame();
    void InitialUpdateFrame(pf::Document* doc, bool makeVisible) override;
    // While a layout is restored: the entry's placement and show command; otherwise normal.
    virtual void ActivateFrame(int cmdShow = -1);
    CPlacementStore& Placement() { return placement_; }

private:
    CPlacementStore placement_;
};

// The floating variant (a top-level frame owned by the main frame); it has no menu.
class CPersistMDIChildFrame1 : public pf::FrameWnd {
public:
    CPersistMDIChildFrame1();
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void InitialUpdateFrame(pf::Document* doc, bool makeVisible) override;
    virtual void ActivateFrame(int cmdShow = -1);
    CPlacementStore& Placement() { return placement_; }

private:
    CPlacementStore placement_;
};

// The base of the main frame: its placement, the layout commands and the tiling request.
class CPersistMDIFrame : public pf::MDIFrameWnd {
public:
    CPersistMDIFrame();

    // Shows the frame with the placement of the layout's last entry (the main frame's own).
    virtual void RestoreAndShow();
    CPlacementStore& Placement() { return placement_; }

    // ---- layouts (shell/Layouts.cpp) ----
    // Writes the open windows and this frame into layout `name`; false when the name is
    // refused or layout.ini could not be written.
    bool SaveLayout(const std::string& name);
    // Opens the windows of the current layout, last entry first. Returns how many opened.
    int RestoreLayout();
    // Opens the default set of windows (GeneralIni [DefaultLayout]) and tiles them.
    int OpenDefaultLayout();

    // Shows "Current Layout: <name>" in the status bar's second pane.
    void ShowCurrentLayoutName();

    void OnOpenLayout();          // 32852
    void OnSaveLayout();          // 33284
    void OnSaveLayoutAs();        // 33283
    void OnOpenDefaultLayout();   // 32849

protected:
    pf::LRESULT OnTileRequest(pf::WPARAM wParam, pf::LPARAM lParam);   // WM_USER+201
    PF_DECLARE_MESSAGE_MAP()

private:
    CPlacementStore placement_;
};

// The frames of the window kinds.
class CChildFrame : public CPersistMDIChildFrame {};
class CChildFrame1 : public CPersistMDIChildFrame1 {};

// Puts `frame` above every window that is not topmost, or takes it out of that group; its
// rectangle stays.
void SetFrameTopMost(pf::FrameWnd* frame, bool on);
