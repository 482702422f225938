#pragma once
// CHotkeyConfigDlg: the modal dialog in which the user binds key combinations to the hotkey
// commands and, for the order commands, defines the order template each key applies. It works
// on copies: a scratch CAcceleratorManager and the working template list (normally
// g_HotkeyOrderWorkList); the caller takes both over after IDOK. Reset all restores the
// start-up templates (g_StartupHotkeyOrders); g_HotkeyOrderList is never touched here.
//
// A value the data exchange refuses (a number out of range, an MMID over 4 characters)
// refuses the add or edit as a whole: no key is bound and no template changes.
//
// Threading: user-interface thread only, one modal run on the caller's stack.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/HotkeyControls.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ids/HotkeyConfig.h"

// The lists a route offers: qualifiers (empty: the list is left as it was), order types and
// times in force, in the order they are added, and whether the MMID edit is open.
struct HotkeyRouteLists {
    std::vector<std::string> qualifiers;
    std::vector<std::string> orderTypes;
    std::vector<std::string> tifs;
    bool mmid = false;
};
HotkeyRouteLists GetHotkeyRouteLists(std::string_view route);

// The 17 stock routes in their order, the futures routes and the 12 route-scan book codes.
extern const std::array<const char*, 17> kHotkeyStockRoutes;
extern const std::array<const char*, 3> kHotkeyFutureRoutes;
extern const std::array<const char*, 12> kHotkeyScanBooks;

// The command class of a command name: 'F' futures, 'S' stock order or exit, ' ' other.
char HotkeyCommandClass(std::string_view commandName);
bool IsHotkeyExitCommand(std::string_view commandName);

class CHotkeyConfigDlg : public pf::Dialog {
public:
    enum { IDD = IDD_HOTKEY_CONFIG };
    static constexpr pf::COLORREF kLabelRed = pf::RGB(255, 0, 0);
    static constexpr pf::COLORREF kLabelBlack = pf::RGB(0, 0, 0);

    explicit CHotkeyConfigDlg(CAcceleratorManager* manager, pf::Wnd* parent = nullptr,
                              CAccelOrderList* templates = &g_HotkeyOrderWorkList);

    // Whether a hotkey script uses a key text; such a key is refused. By default the script
    // store (g_ScriptHotkeys) answers; an empty function checks nothing.
    void SetScriptKeyCheck(std::function<bool(std::string_view)> check);

    // The route-dependent lists of the dialog for `route` (empty: nothing changes).
    void SetRouteLists(const std::string& route);
    // Puts the dialog values into the controls.
    void ShowTemplate();

    char GetCommandClass() const { return m_cCommandClass; }
    pf::COLORREF GetLabelColor() const { return m_crLabel; }

    // The dialog values (the template being shown or edited).
    int m_nMinutes = 0;
    double m_dDollarOffset = 0;
    double m_dPercentOffset = 0;
    int m_nFrequency = 1;
    int m_nShares = 1;
    std::string m_strName;
    std::string m_strMmid;
    int m_nSeparateWindow = 0;
    char m_cPriceBase = 'B';
    char m_cSharesMode = 'D';
    std::string m_strRoute;
    std::string m_strOrderType;
    char m_cTif = 'D';
    std::string m_strQualifier;
    int m_nPlus = 1;
    int m_nMinus = 0;
    int m_nDollarMode = 1;
    int m_nPercentMode = 0;
    char m_cDisplay = 'N';
    int m_nAdvancedMode = 0;
    std::array<std::string, CAccelOrderOb::kScanRoutes> m_scanRoutes;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;

    void OnCommandChange();
    void OnKeyChange();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnResetAll();
    void OnRouteChange();
    void OnAdvancedChange();
    void OnTifChange();
    void OnSharesModeChange();
    void OnPlus();
    void OnMinus();
    void OnDollar();
    void OnPercent();
    void OnMoveOne();
    void OnMoveAll();
    void OnBackOne();
    void OnBackAll();
    void OnMmidChange();

    PF_DECLARE_MESSAGE_MAP()

private:
    void Enable(pf::UINT id, bool on);
    pf::ComboBox* Combo(pf::UINT id);
    pf::ListBox* List(pf::UINT id);
    std::string ComboText(pf::UINT id);
    void SetScanButtons(bool on);
    void SetOrderControls(bool on);   // route, qualifier, TIF, order type, minutes
    void SetDollarPercentControls();
    void FillRouteCombo(const char* const* routes, size_t count);
    // The template fields the controls hold now (key text aside).
    void StoreInto(CAccelOrderOb& t, bool clearScanRoutes);
    void SelectFirst(pf::UINT listId);
    void MoveItems(pf::UINT from, pf::UINT to, bool all);
    void ShowRefusedKeyLabel(bool refused);

    CAcceleratorManager* m_pManager;
    CAccelOrderList* m_pTemplates;
    CAccelDlgHelper m_Helper;
    pf::ListBox m_CommandList;
    CKeyListBox m_KeyList;
    CHotkeyEdit m_NewKey;
    pf::Static m_UsedBy;
    char m_cCommandClass = ' ';
    bool m_bExitCommand = false;
    pf::COLORREF m_crLabel = kLabelBlack;
    pf::Brush m_brFace;
};
