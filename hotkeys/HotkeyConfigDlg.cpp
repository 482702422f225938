/*
 * Drives the modal dialog that ties keys to hotkey commands and edits the order template behind
 * each key. The selected command's class decides which controls open, the route then fills the
 * order lists, and a selected key loads its template into the dialog values, which ShowTemplate
 * puts on screen. Add and edit run the data exchange first and then write a template through
 * StoreInto, which takes some fields from member values and others straight from the controls.
 * Refilling a list selects its first entry, so lists have to be filled before a stored choice is
 * selected in them.
 */
#include "hotkeys/HotkeyConfigDlg.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "hotkeys/ScriptHotkeyList.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Types.h"
#include "platform/ui/dlg/DataExchange.h"

// FillRouteCombo selects the first entry, so the order here also sets the default: ARCA for stock
// commands, CME for futures.
const std::array<const char*, 17> kHotkeyStockRoutes = {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE",
                                                        "SNET", "SMON", "THRD", "TRIM", "NYSE", "AMEX",
                                                        "INCA", "NYS+", "HELN", "HELA", "HEL+"};
const std::array<const char*, 3> kHotkeyFutureRoutes = {"CME", "CBOT", "LIFF"};
// These codes are compared with a template's scan routes letter for letter, so "arbk" and "ARBK"
// would count as different books.
const std::array<const char*, 12> kHotkeyScanBooks = {"arbk", "isbk", "inbk", "nybk", "CINN", "PACF",
                                                      "INCA", "NYSE", "HELN", "AMEX", "HELA", "NITE"};

namespace {

// The texts are both what the user sees and what SharesModeChar compares with, so a changed
// wording has to be changed there as well. The same holds for the price bases and PriceBaseChar.
constexpr const char* kSharesModes[] = {"Default", "Default or Closing Position", "Shares Amount"};
constexpr const char* kSharesAmount = "Shares Amount";
constexpr const char* kPriceBases[] = {"Last", "Best Bid", "Best Ask"};
// The position matters: ShowTemplate selects by index, 1 for 'D' and 2 for 'S', while DisplayChar
// compares with entries 1 and 2.
constexpr const char* kDisplays[] = {"Normal", "Not Display", "Subscriber Only"};
// The index in this list is the mode number kept in the template, so reordering the entries would
// change the meaning of stored templates. Index 0 leaves the order controls open and index 3 opens
// the scan list buttons.
constexpr const char* kAdvancedModes[] = {"Null", "Auto Direct ECNs", "Auto Size", "Scan Direct Key"};

// Every control of the template; the class of the selected command opens some of them.
constexpr pf::UINT kTemplateControls[] = {
    IDC_HKC_NAME,       IDC_HKC_SHARES_MODE, IDC_HKC_SHARES,      IDC_HKC_PRICE_BASE,    IDC_HKC_PLUS,
    IDC_HKC_MINUS,      IDC_HKC_DOLLAR,      IDC_HKC_PERCENT,     IDC_HKC_DOLLAR_OFFSET, IDC_HKC_PERCENT_OFFSET,
    IDC_HKC_FREQUENCY,  IDC_HKC_SEPARATE,    IDC_HKC_ROUTE,       IDC_HKC_ORDER_TYPE,    IDC_HKC_QUALIFIER,
    IDC_HKC_TIF,        IDC_HKC_MINUTES,     IDC_HKC_MMID,        IDC_HKC_DISPLAY,       IDC_HKC_ADVANCED,
    IDC_HKC_ROUTES_OFF, IDC_HKC_ROUTES_SCAN, IDC_HKC_MOVE_ONE,    IDC_HKC_MOVE_ALL,      IDC_HKC_BACK_ONE,
    IDC_HKC_BACK_ALL};
constexpr pf::UINT kScanButtons[] = {IDC_HKC_MOVE_ONE, IDC_HKC_MOVE_ALL, IDC_HKC_BACK_ONE, IDC_HKC_BACK_ALL};

// Any other text, including the empty text of a combo without a selection, gives 'D', the same
// value a fresh dialog starts with.
char SharesModeChar(std::string_view text) {
    if (text == "Default or Closing Position") return 'C';
    if (text == kSharesAmount) return 'S';
    return 'D';
}
// An unknown character gives null, which SelectOrFirst answers with the first list entry. A stored
// 'X' therefore shows as "Default" in the full list and is turned into 'D' by SharesModeChar.
const char* SharesModeText(char c) {
    switch (c) {
        case 'D': return kSharesModes[0];
        case 'C': return kSharesModes[1];
        case 'S': return kSharesModes[2];
        default: return nullptr;
    }
}
// "Best Bid" has no test of its own: it shares the fallback 'B' with empty or unknown text.
char PriceBaseChar(std::string_view text) {
    if (text == "Last") return 'L';
    if (text == "Best Ask") return 'A';
    return 'B';
}
const char* PriceBaseText(char c) {
    switch (c) {
        case 'L': return kPriceBases[0];
        case 'B': return kPriceBases[1];
        case 'A': return kPriceBases[2];
        default: return nullptr;
    }
}
// "DAY" is the fallback, so an empty time-in-force list also gives 'D'.
char TifChar(std::string_view text) {
    if (text == "MIN") return 'M';
    if (text == "GTC") return 'G';
    if (text == "IOC") return 'I';
    if (text == "SEC") return 'S';
    return 'D';
}
const char* TifText(char c) {
    switch (c) {
        case 'D': return "DAY";
        case 'M': return "MIN";
        case 'G': return "GTC";
        case 'I': return "IOC";
        case 'S': return "SEC";
        default: return nullptr;
    }
}
char DisplayChar(std::string_view text) {
    if (text == kDisplays[1]) return 'D';
    if (text == kDisplays[2]) return 'S';
    return 'N';
}
// The two times in force that need a duration; the minutes edit is open for these alone.
bool HasMinutes(std::string_view tif) { return tif == "MIN" || tif == "SEC"; }

// Fixed at four decimals: 0.05 gives "0.0500" and 1.23456 gives "1.2346", so finer digits are gone
// once the text is read back from the edit.
std::string FormatOffset(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Replaces the whole list and selects its first entry, so whatever was chosen before is lost.
// Callers that want to keep a choice select it again afterwards.
void Fill(pf::ComboBox* combo, const std::vector<std::string>& items) {
    if (combo == nullptr) return;
    combo->ResetContent();
    for (const std::string& s : items) combo->AddString(s);
    combo->SetCurSel(0);
}

// Selects the item with exactly `text`; otherwise the first. Returns the selected text.
std::string SelectOrFirst(pf::ComboBox* combo, const char* text) {
    if (combo == nullptr || combo->GetCount() == 0) return {};
    // The returned text can differ from the one asked for, so callers convert it back into their
    // member. For a futures command the shares list holds just "Shares Amount": a stored 'D' looks
    // for "Default", finds nothing, selects entry 0 and becomes 'S'.
    int at = text != nullptr ? combo->FindStringExact(-1, text) : -1;
    if (at < 0) at = 0;
    combo->SetCurSel(at);
    return combo->GetLBText(at);
}

}  // namespace

// Matches the route exactly, case included. Each order type list begins with LMT and each
// time-in-force list with DAY, which makes these the defaults after a route change, because Fill
// selects entry 0.
HotkeyRouteLists GetHotkeyRouteLists(std::string_view route) {
    const auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), route) != names.end();
    };
    const std::vector<std::string> dayMinIoc = {"DAY", "MIN", "IOC"};
    const std::vector<std::string> anyAon = {"ANY", "AON"};
    if (route == "ARCA" || route == "INCA") return {{"ANY"}, {"LMT", "MKT", "PNP"}, dayMinIoc, false};
    if (route == "SNET") return {{"AON"}, {"LMT"}, dayMinIoc, true};
    if (route == "INET") return {{"ANY"}, {"LMT"}, {"DAY", "SEC", "IOC"}, false};
    if (is({"REDI", "GNET"})) return {{"ANY"}, {"LMT", "MKT"}, dayMinIoc, false};
    if (is({"CME", "CBOT", "LIFF"})) return {{}, {"LMT", "MKT"}, {"DAY", "IOC"}, false};
    if (route == "MLNJ") return {anyAon, {"LMT", "MKT", "MOC"}, dayMinIoc, false};
    if (route == "NYSE") return {anyAon, {"LMT", "MKT", "MOC", "MOO", "LOO"}, dayMinIoc, false};
    if (route == "HELN") return {anyAon, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, dayMinIoc, false};
    if (is({"AMEX", "HELA", "NITE"})) return {anyAon, {"LMT", "MKT", "MOC", "MOO"}, dayMinIoc, false};
    if (route == "SMON") return {anyAon, {"LMT", "MKT"}, {"DAY", "IOC"}, false};
    if (route == "BRUT") return {anyAon, {"LMT", "MKT", "PNP"}, dayMinIoc, false};
    if (route == "BAMM") return {anyAon, {"LMT", "MKT", "MOO", "MOC"}, dayMinIoc, false};
    // Routes without a rule of their own end here; of the stock routes these are ATDS, THRD, TRIM,
    // NYS+ and HEL+.
    return {anyAon, {"LMT", "MKT"}, dayMinIoc, false};
}

// Needs the exact command name. The three exit commands count as stock, and an empty or unknown
// name gives ' ', for which OnCommandChange leaves the template controls closed.
char HotkeyCommandClass(std::string_view name) {
    for (std::string_view f : {"FUTURE BUY", "FUTURE SELL", "FUTURE BID", "FUTURE OFFER"})
        if (name == f) return 'F';
    for (std::string_view s : {"STOCK BUY", "STOCK SELL", "STOCK BID", "STOCK OFFER", "STOCK SHORT OFFER",
                               "STOCK SHORT SELL", "STOCK AUTO SHORT SELL"})
        if (name == s) return 'S';
    return IsHotkeyExitCommand(name) ? 'S' : ' ';
}

bool IsHotkeyExitCommand(std::string_view name) {
    return name == "STOCK SELL ALL LONGS" || name == "STOCK BUY ALL SHORTS" || name == "STOCK EXIT ALL POSITIONS";
}

// Price base, order type, qualifier and display have no handler here. Their members can lag behind
// what the user picked, which is why StoreInto reads those lists directly.
PF_BEGIN_MESSAGE_MAP(CHotkeyConfigDlg, pf::Dialog)
    ON_LBN_SELCHANGE(IDC_HKC_COMMANDS, OnCommandChange)
    ON_LBN_SELCHANGE(IDC_HKC_KEYS, OnKeyChange)
    ON_BN_CLICKED(IDC_HKC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_HKC_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_HKC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_HKC_RESET_ALL, OnResetAll)
    ON_CBN_SELCHANGE(IDC_HKC_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_HKC_ADVANCED, OnAdvancedChange)
    ON_CBN_SELCHANGE(IDC_HKC_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_HKC_SHARES_MODE, OnSharesModeChange)
    ON_BN_CLICKED(IDC_HKC_PLUS, OnPlus)
    ON_BN_CLICKED(IDC_HKC_MINUS, OnMinus)
    ON_BN_CLICKED(IDC_HKC_DOLLAR, OnDollar)
    ON_BN_CLICKED(IDC_HKC_PERCENT, OnPercent)
    ON_BN_CLICKED(IDC_HKC_MOVE_ONE, OnMoveOne)
    ON_BN_CLICKED(IDC_HKC_MOVE_ALL, OnMoveAll)
    ON_BN_CLICKED(IDC_HKC_BACK_ONE, OnBackOne)
    ON_BN_CLICKED(IDC_HKC_BACK_ALL, OnBackAll)
    ON_EN_CHANGE(IDC_HKC_MMID, OnMmidChange)
PF_END_MESSAGE_MAP()

CHotkeyConfigDlg::CHotkeyConfigDlg(CAcceleratorManager* manager, pf::Wnd* parent, CAccelOrderList* templates)
    : pf::Dialog(IDD, parent), m_pManager(manager), m_pTemplates(templates) {
    // The script store is asked at the moment of each check, not when the dialog is built, so
    // hotkeys added to it in between are taken into account.
    m_Helper.SetScriptKeyCheck([](std::string_view key) { return g_ScriptHotkeys.ScriptUsesKeyText(key); });
}

void CHotkeyConfigDlg::SetScriptKeyCheck(std::function<bool(std::string_view)> check) {
    m_Helper.SetScriptKeyCheck(std::move(check));
}

// The control lines attach the list and edit members, which the rest of the dialog relies on from
// OnInitDialog onward. Each range check belongs to the value transferred just before it, so the
// pairs have to stay together. Offsets cannot be negative; their direction comes from the plus and
// minus buttons. Shares and frequency start at 1.
void CHotkeyConfigDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_HKC_COMMANDS, m_CommandList);
    pf::DDX_Control(pDX, IDC_HKC_KEYS, m_KeyList);
    pf::DDX_Control(pDX, IDC_HKC_NEW_KEY, m_NewKey);
    pf::DDX_Control(pDX, IDC_HKC_USED_BY, m_UsedBy);
    pf::DDX_Text(pDX, IDC_HKC_MINUTES, m_nMinutes);
    pf::DDV_MinMaxInt(pDX, m_nMinutes, 0, 99999);
    pf::DDX_Text(pDX, IDC_HKC_DOLLAR_OFFSET, m_dDollarOffset);
    pf::DDV_MinMaxDouble(pDX, m_dDollarOffset, 0, 999999);
    pf::DDX_Text(pDX, IDC_HKC_PERCENT_OFFSET, m_dPercentOffset);
    pf::DDV_MinMaxDouble(pDX, m_dPercentOffset, 0, 99999);
    pf::DDX_Text(pDX, IDC_HKC_FREQUENCY, m_nFrequency);
    pf::DDV_MinMaxInt(pDX, m_nFrequency, 1, 1000);
    pf::DDX_Text(pDX, IDC_HKC_SHARES, m_nShares);
    pf::DDV_MinMaxInt(pDX, m_nShares, 1, INT_MAX);
    pf::DDX_Text(pDX, IDC_HKC_NAME, m_strName);
    pf::DDX_Text(pDX, IDC_HKC_MMID, m_strMmid);
    pf::DDV_MaxChars(pDX, m_strMmid, 4);
    pf::DDX_Check(pDX, IDC_HKC_SEPARATE, m_nSeparateWindow);
}

// ---- helpers ----------------------------------------------------------------------------------

void CHotkeyConfigDlg::Enable(pf::UINT id, bool on) {
    if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

// Gives null both for a missing control and for one of another class, so callers test the result
// before using it.
pf::ComboBox* CHotkeyConfigDlg::Combo(pf::UINT id) { return dynamic_cast<pf::ComboBox*>(GetDlgItem(id)); }

pf::ListBox* CHotkeyConfigDlg::List(pf::UINT id) { return dynamic_cast<pf::ListBox*>(GetDlgItem(id)); }

// Gives an empty text when the combo is missing or has no selection; the character converters turn
// that into their fallback.
std::string CHotkeyConfigDlg::ComboText(pf::UINT id) {
    pf::ComboBox* c = Combo(id);
    const int sel = c != nullptr ? c->GetCurSel() : -1;
    return sel >= 0 ? c->GetLBText(sel) : std::string();
}

void CHotkeyConfigDlg::SetScanButtons(bool on) {
    for (pf::UINT id : kScanButtons) Enable(id, on);
}

// Opens the minutes edit whatever the time in force is. Both callers go on to SetRouteLists, which
// closes it again when the selected entry has no duration.
void CHotkeyConfigDlg::SetOrderControls(bool on) {
    for (pf::UINT id : {IDC_HKC_ROUTE, IDC_HKC_QUALIFIER, IDC_HKC_TIF, IDC_HKC_ORDER_TYPE, IDC_HKC_MINUTES})
        Enable(id, on);
}

// m_nDollarMode is the value to set first; the percent mode, both buttons and the two offset edits
// are derived from it, so one offset at a time is open.
void CHotkeyConfigDlg::SetDollarPercentControls() {
    const bool dollar = m_nDollarMode != 0;
    m_nPercentMode = dollar ? 0 : 1;
    CheckDlgButton(IDC_HKC_DOLLAR, dollar ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    CheckDlgButton(IDC_HKC_PERCENT, dollar ? pf::BST_UNCHECKED : pf::BST_CHECKED);
    Enable(IDC_HKC_DOLLAR_OFFSET, dollar);
    Enable(IDC_HKC_PERCENT_OFFSET, !dollar);
}

// Needs at least one route, since the first one is read without looking at the count. It also
// moves m_strRoute and the dependent lists to that route, so combo, member and lists agree when it
// returns.
void CHotkeyConfigDlg::FillRouteCombo(const char* const* routes, size_t count) {
    pf::ComboBox* c = Combo(IDC_HKC_ROUTE);
    if (c == nullptr) return;
    c->ResetContent();
    for (size_t i = 0; i < count; ++i) c->AddString(routes[i]);
    c->SetCurSel(0);
    m_strRoute = routes[0];
    SetRouteLists(m_strRoute);
}

void CHotkeyConfigDlg::SelectFirst(pf::UINT listId) {
    if (pf::ListBox* l = List(listId); l != nullptr && l->GetCount() > 0) l->SetCurSel(0);
}

// The colour is set before the control is invalidated, because OnCtlColor reads it when the label
// is painted again. The text is cleared on hiding but left alone on showing, so what was put there
// for the refused key stays visible.
void CHotkeyConfigDlg::ShowRefusedKeyLabel(bool refused) {
    m_crLabel = refused ? kLabelRed : kLabelBlack;
    const int show = refused ? pf::SW_SHOW : pf::SW_HIDE;
    if (pf::Wnd* w = GetDlgItem(IDC_HKC_USED_BY_LABEL)) w->ShowWindow(show);
    if (m_UsedBy.GetSafeHwnd()) {
        if (!refused) m_UsedBy.SetWindowText("");
        m_UsedBy.ShowWindow(show);
        m_UsedBy.Invalidate();
    }
}

// ---- initialisation -------------------------------------------------------------------------

bool CHotkeyConfigDlg::OnInitDialog() {
    // The base class runs the first data exchange, which attaches the control members. Everything
    // below that uses the lists and edits has to come after it.
    const bool focus = pf::Dialog::OnInitDialog();
    // Without a manager the dialog ends at once, before the code below would use the pointer.
    if (m_pManager == nullptr) {
        EndDialog(pf::IDCANCEL);
        return false;
    }
    m_brFace = pf::Brush(pf::GetSysColor(pf::COLOR_BTNFACE));
    ShowRefusedKeyLabel(false);

    // No entry is selected yet; ShowTemplate selects the one matching m_strRoute or else the
    // first.
    if (pf::ComboBox* c = Combo(IDC_HKC_ROUTE)) {
        c->ResetContent();
        for (const char* r : kHotkeyStockRoutes) c->AddString(r);
    }
    if (pf::ListBox* l = List(IDC_HKC_ROUTES_OFF)) {
        l->ResetContent();
        for (const char* b : kHotkeyScanBooks) l->AddString(b);
        l->SetCurSel(0);
    }
    for (std::string& s : m_scanRoutes) s.clear();
    Fill(Combo(IDC_HKC_SHARES_MODE), {std::begin(kSharesModes), std::end(kSharesModes)});
    Fill(Combo(IDC_HKC_PRICE_BASE), {std::begin(kPriceBases), std::end(kPriceBases)});
    Fill(Combo(IDC_HKC_DISPLAY), {std::begin(kDisplays), std::end(kDisplays)});
    Fill(Combo(IDC_HKC_ADVANCED), {std::begin(kAdvancedModes), std::end(kAdvancedModes)});

    // The helper works on the dialog's own control members, so it gets them after they are
    // attached and before it is asked to fill the command list.
    m_Helper.AttachManager(m_pManager);
    m_Helper.AttachControls(&m_NewKey, &m_KeyList, &m_CommandList, &m_UsedBy);

    // ShowTemplate runs while the command class is still ' ', so it fills in values without
    // opening the class-dependent edits. OnCommandChange comes last, as it works out the class
    // from the selection in the filled command list.
    if (!m_pManager->GetCommandNames().empty()) {
        ShowTemplate();
        m_Helper.FillCommandList();
        OnCommandChange();
    } else {
        // With no commands there is nothing a key could be bound to, so the key edit and the
        // buttons acting on bindings are closed.
        for (pf::UINT id : {IDC_HKC_ADD, IDC_HKC_DELETE, IDC_HKC_RESET_ALL, IDC_HKC_EDIT, IDC_HKC_NEW_KEY})
            Enable(id, false);
    }
    // Reset all stays closed when the manager holds no saved defaults to go back to.
    if (!m_pManager->GetDefaultsSaved()) Enable(IDC_HKC_RESET_ALL, false);
    return focus;
}

// ---- route lists ----------------------------------------------------------------------------

void CHotkeyConfigDlg::SetRouteLists(const std::string& route) {
    if (route.empty()) return;
    const HotkeyRouteLists lists = GetHotkeyRouteLists(route);
    if (!lists.qualifiers.empty()) Fill(Combo(IDC_HKC_QUALIFIER), lists.qualifiers);
    Fill(Combo(IDC_HKC_ORDER_TYPE), lists.orderTypes);
    Fill(Combo(IDC_HKC_TIF), lists.tifs);
    // SNET is the one route that opens the MMID edit. For the others the text and the member are
    // cleared together, so that no MMID of an earlier route gets into a template.
    if (lists.mmid) {
        Enable(IDC_HKC_MMID, true);
    } else {
        SetDlgItemText(IDC_HKC_MMID, "");
        m_strMmid.clear();
        Enable(IDC_HKC_MMID, false);
    }
    // The list was just refilled and stands on DAY, so this normally closes the minutes edit.
    // ShowTemplate opens it again after selecting a stored MIN or SEC.
    Enable(IDC_HKC_MINUTES, HasMinutes(ComboText(IDC_HKC_TIF)));
    Enable(IDC_HKC_DISPLAY, route == "INET");
}

// ---- command and key selection ----------------------------------------------------------------

void CHotkeyConfigDlg::OnCommandChange() {
    SetDlgItemText(IDC_HKC_NAME, "");
    m_strName.clear();
    m_Helper.ShowCommandKeys();

    const int sel = m_CommandList.GetCurSel();
    const std::string name = sel >= 0 ? m_CommandList.GetText(sel) : std::string();
    m_cCommandClass = HotkeyCommandClass(name);
    m_bExitCommand = IsHotkeyExitCommand(name);

    // Starts from everything closed, so controls of the previously selected class do not stay
    // open; each branch below then opens its own set.
    for (pf::UINT id : kTemplateControls) Enable(id, false);
    if (m_cCommandClass == 'F') {
        for (pf::UINT id : {IDC_HKC_ORDER_TYPE, IDC_HKC_TIF, IDC_HKC_FREQUENCY, IDC_HKC_PRICE_BASE, IDC_HKC_DOLLAR,
                            IDC_HKC_PERCENT, IDC_HKC_SHARES_MODE, IDC_HKC_SHARES, IDC_HKC_SEPARATE, IDC_HKC_PLUS,
                            IDC_HKC_MINUS})
            Enable(id, true);
        // Has to follow the enabling above: SetRouteLists, called from here, closes the minutes
        // and display controls again where the route does not offer them.
        FillRouteCombo(kHotkeyFutureRoutes.data(), kHotkeyFutureRoutes.size());
        // Futures orders take an explicit amount only, so the list shrinks to that entry and the
        // mode becomes 'S' with one share. The stock branch puts the full list back.
        Fill(Combo(IDC_HKC_SHARES_MODE), {kSharesAmount});
        m_cSharesMode = 'S';
        m_nShares = 1;
    } else if (m_cCommandClass == 'S' && m_bExitCommand) {
        for (pf::UINT id : {IDC_HKC_ROUTE, IDC_HKC_QUALIFIER, IDC_HKC_ORDER_TYPE, IDC_HKC_TIF, IDC_HKC_DISPLAY,
                            IDC_HKC_PRICE_BASE, IDC_HKC_DOLLAR, IDC_HKC_PERCENT, IDC_HKC_SEPARATE, IDC_HKC_PLUS,
                            IDC_HKC_MINUS})
            Enable(id, true);
        FillRouteCombo(kHotkeyStockRoutes.data(), kHotkeyStockRoutes.size());
    } else if (m_cCommandClass == 'S') {
        for (pf::UINT id : kTemplateControls) Enable(id, true);
        FillRouteCombo(kHotkeyStockRoutes.data(), kHotkeyStockRoutes.size());
        Fill(Combo(IDC_HKC_SHARES_MODE), {std::begin(kSharesModes), std::end(kSharesModes)});
        m_cSharesMode = 'D';
        m_nShares = 1;
        // The loop above opened every control, but the mode now stands on "Default", which takes
        // no amount.
        Enable(IDC_HKC_SHARES, false);
    }
    if (m_cCommandClass != ' ') SetDollarPercentControls();

    m_nAdvancedMode = 0;
    if (pf::ComboBox* c = Combo(IDC_HKC_ADVANCED)) c->SetCurSel(0);
    // Mode 0 has no scan list, and the stock branch has just opened the four move buttons together
    // with the rest.
    SetScanButtons(false);
    // Writes the members into the edits, so the cleared name and the share count set above become
    // visible.
    UpdateData(false);
}

void CHotkeyConfigDlg::OnKeyChange() {
    ShowRefusedKeyLabel(false);
    const int sel = m_KeyList.GetCurSel();
    if (sel < 0) return;
    const std::string key = m_KeyList.GetText(sel);
    m_NewKey.SetWindowText(key);
    const CAccelOrderOb* t = FindHotkeyOrder(*m_pTemplates, key);
    // A key without a template still appears in the key edit, but the dialog values stay as they
    // were.
    if (t == nullptr) return;
    m_nMinutes = t->GetMinutes();
    m_dDollarOffset = t->GetDollarOffset();
    m_dPercentOffset = t->GetPercentOffset();
    m_nFrequency = t->GetFrequency();
    m_nShares = t->GetShares();
    m_strName = t->GetName();
    m_strMmid = t->GetMmid();
    m_nSeparateWindow = t->GetSeparateWindow();
    m_cPriceBase = t->GetPriceBase();
    m_cSharesMode = t->GetSharesMode();
    m_strRoute = t->GetRoute();
    m_strOrderType = t->GetOrderType();
    m_cTif = t->GetTif();
    m_strQualifier = t->GetQualifier();
    m_nPlus = t->GetPlus();
    m_nMinus = t->GetMinus();
    m_nDollarMode = t->GetDollarMode();
    m_nPercentMode = t->GetPercentMode();
    m_cDisplay = t->GetDisplay();
    m_nAdvancedMode = t->GetAdvancedMode();
    // Copies the empty slots too, so no scan route of a previously shown template survives in the
    // dialog.
    for (int i = 0; i < CAccelOrderOb::kScanRoutes; ++i) m_scanRoutes[static_cast<size_t>(i)] = t->GetScanRoute(i);
    ShowTemplate();
}

// ---- show template --------------------------------------------------------------------------

void CHotkeyConfigDlg::ShowTemplate() {
    // Controls open only where the selected command's class opened them.
    const bool active = m_cCommandClass != ' ';
    const bool stock = m_cCommandClass == 'S';

    pf::ComboBox* modes = Combo(IDC_HKC_SHARES_MODE);
    const std::string mode = SelectOrFirst(modes, SharesModeText(m_cSharesMode));
    m_cSharesMode = SharesModeChar(mode);
    // Exit commands keep the shares edit closed, so its text and the share count are left alone
    // for them. For the others, a mode without an amount forces the count to 1.
    if (!(stock && m_bExitCommand)) {
        if (mode == kSharesAmount) {
            Enable(IDC_HKC_SHARES, active);
            SetDlgItemText(IDC_HKC_SHARES, std::to_string(m_nShares));
        } else {
            Enable(IDC_HKC_SHARES, false);
            SetDlgItemText(IDC_HKC_SHARES, "1");
            m_nShares = 1;
        }
    }

    m_cPriceBase = PriceBaseChar(SelectOrFirst(Combo(IDC_HKC_PRICE_BASE), PriceBaseText(m_cPriceBase)));

    // The mode serves as a list index below, so a stored value outside 0 to 3, such as 7, falls
    // back to 0.
    if (m_nAdvancedMode < 0 || m_nAdvancedMode > 3) m_nAdvancedMode = 0;
    if (stock) {
        SetScanButtons(m_nAdvancedMode == 3);
        SetOrderControls(m_nAdvancedMode == 0);
    }

    pf::ComboBox* routes = Combo(IDC_HKC_ROUTE);
    if (routes != nullptr && routes->GetCount() > 0) {
        const int at = routes->FindStringExact(-1, m_strRoute);
        if (at >= 0) {
            routes->SetCurSel(at);
        } else {
            // The stored route is not offered by this command's list, for example a stock route
            // under a futures command, so the first offered one takes its place.
            routes->SetCurSel(0);
            m_strRoute = routes->GetLBText(0);
            SetDlgItemText(IDC_HKC_MMID, "");
            Enable(IDC_HKC_MMID, false);
        }
        // Has to run before the order type, qualifier and time in force are selected, since it
        // refills those lists. It also clears m_strMmid for a route without an MMID, so the text
        // written further down is then empty.
        SetRouteLists(m_strRoute);
    }

    m_strOrderType = SelectOrFirst(Combo(IDC_HKC_ORDER_TYPE), m_strOrderType.c_str());
    m_strQualifier = SelectOrFirst(Combo(IDC_HKC_QUALIFIER), m_strQualifier.c_str());

    // The member follows what the route offers. A template with 'M' on SMON looks for "MIN" in DAY
    // and IOC, falls back to DAY, becomes 'D' and has its minutes set to 0 below.
    const std::string tif = SelectOrFirst(Combo(IDC_HKC_TIF), TifText(m_cTif));
    if (!tif.empty()) m_cTif = TifChar(tif);
    if (HasMinutes(tif)) {
        // For stock commands an advanced mode other than 0 keeps the minutes closed, in line with
        // SetOrderControls.
        Enable(IDC_HKC_MINUTES, active && (!stock || m_nAdvancedMode == 0));
        SetDlgItemText(IDC_HKC_MINUTES, std::to_string(m_nMinutes));
    } else {
        Enable(IDC_HKC_MINUTES, false);
        SetDlgItemText(IDC_HKC_MINUTES, "0");
        m_nMinutes = 0;
    }

    // Plus wins when a template has both flags set, and minus is taken when it has neither, so
    // exactly one direction is left.
    m_nMinus = m_nPlus != 0 ? 0 : 1;
    CheckDlgButton(IDC_HKC_PLUS, m_nPlus != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    CheckDlgButton(IDC_HKC_MINUS, m_nPlus != 0 ? pf::BST_UNCHECKED : pf::BST_CHECKED);
    // The offset that is not in use is zeroed in the member as well as on screen, so a later edit
    // stores a single non-zero offset at most.
    if (m_nDollarMode != 0) {
        m_nPercentMode = 0;
        m_dPercentOffset = 0;
        SetDlgItemText(IDC_HKC_DOLLAR_OFFSET, FormatOffset(m_dDollarOffset));
        SetDlgItemText(IDC_HKC_PERCENT_OFFSET, "0");
    } else {
        m_nPercentMode = 1;
        m_dDollarOffset = 0;
        SetDlgItemText(IDC_HKC_PERCENT_OFFSET, FormatOffset(m_dPercentOffset));
        SetDlgItemText(IDC_HKC_DOLLAR_OFFSET, "0");
    }
    CheckDlgButton(IDC_HKC_DOLLAR, m_nDollarMode != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    CheckDlgButton(IDC_HKC_PERCENT, m_nDollarMode != 0 ? pf::BST_UNCHECKED : pf::BST_CHECKED);
    if (active) {
        Enable(IDC_HKC_DOLLAR_OFFSET, m_nDollarMode != 0);
        Enable(IDC_HKC_PERCENT_OFFSET, m_nDollarMode == 0);
    }

    SetDlgItemText(IDC_HKC_FREQUENCY, std::to_string(m_nFrequency));
    SetDlgItemText(IDC_HKC_NAME, m_strName);
    SetDlgItemText(IDC_HKC_MMID, m_strMmid);
    if (pf::ComboBox* d = Combo(IDC_HKC_DISPLAY)) d->SetCurSel(m_cDisplay == 'D' ? 1 : m_cDisplay == 'S' ? 2 : 0);
    CheckDlgButton(IDC_HKC_SEPARATE, m_nSeparateWindow != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);

    if (pf::ComboBox* a = Combo(IDC_HKC_ADVANCED)) a->SetCurSel(m_nAdvancedMode);
    if (stock && m_nAdvancedMode == 3) {
        SetScanButtons(true);
        pf::ListBox* off = List(IDC_HKC_ROUTES_OFF);
        pf::ListBox* scan = List(IDC_HKC_ROUTES_SCAN);
        if (off != nullptr && scan != nullptr) {
            off->ResetContent();
            scan->ResetContent();
            for (const char* book : kHotkeyScanBooks) {
                // Empty slots match no book. A stored scan route that is not among the known books
                // shows in neither list, so storing the template again in this mode drops it.
                const bool scanned = std::find(m_scanRoutes.begin(), m_scanRoutes.end(), book) != m_scanRoutes.end();
                (scanned ? scan : off)->AddString(book);
            }
            SelectFirst(IDC_HKC_ROUTES_OFF);
            SelectFirst(IDC_HKC_ROUTES_SCAN);
        }
    } else {
        SetScanButtons(false);
    }
}

// ---- add, edit, delete, reset ---------------------------------------------------------------

void CHotkeyConfigDlg::StoreInto(CAccelOrderOb& t, bool clearScanRoutes) {
    // Members bound to edits are current only after UpdateData(true), so callers run that first.
    // The lists are read here directly, and the key text is left to the caller.
    t.SetSharesMode(SharesModeChar(ComboText(IDC_HKC_SHARES_MODE)));
    t.SetShares(m_nShares);
    t.SetPriceBase(PriceBaseChar(ComboText(IDC_HKC_PRICE_BASE)));
    t.SetDollarOffset(m_dDollarOffset);
    t.SetRoute(ComboText(IDC_HKC_ROUTE));
    t.SetQualifier(ComboText(IDC_HKC_QUALIFIER));
    t.SetOrderType(ComboText(IDC_HKC_ORDER_TYPE));
    t.SetTif(TifChar(ComboText(IDC_HKC_TIF)));
    t.SetMinutes(m_nMinutes);
    t.SetPlus(m_nPlus);
    t.SetMinus(m_nMinus);
    t.SetDollarMode(m_nDollarMode);
    t.SetPercentMode(m_nPercentMode);
    t.SetFrequency(m_nFrequency);
    t.SetPercentOffset(m_dPercentOffset);
    t.SetName(m_strName);
    t.SetMmid(m_strMmid);
    t.SetDisplay(DisplayChar(ComboText(IDC_HKC_DISPLAY)));
    t.SetSeparateWindow(m_nSeparateWindow);
    pf::ComboBox* a = Combo(IDC_HKC_ADVANCED);
    int mode = a != nullptr ? a->GetCurSel() : 0;
    // A combo without a selection reports -1, which is stored as mode 0.
    if (mode < 0 || mode > 3) mode = 0;
    t.SetAdvancedMode(mode);
    if (mode == 3 && m_cCommandClass == 'S') {
        // A template being edited may hold more routes than the list does now. With three stored
        // and one listed, slots 1 and 2 would otherwise keep their old routes. A new template has
        // no earlier choice to remove.
        if (clearScanRoutes) t.ClearScanRoutes();
        if (pf::ListBox* scan = List(IDC_HKC_ROUTES_SCAN))
            for (int i = 0; i < scan->GetCount() && i < CAccelOrderOb::kScanRoutes; ++i)
                t.SetScanRoute(i, scan->GetText(i));
    }
}

void CHotkeyConfigDlg::OnAdd() {
    // A value the exchange refuses refuses the add: no key is bound to a template never made.
    if (!UpdateData(true)) return;
    std::string key;
    // Binds the key and hands back its text. A refusal ends the add before a template exists, and
    // the label appears only if the helper marked the refusal with it.
    if (!m_Helper.AddKeyToCommand(key)) {
        if (m_Helper.IsLabelRed()) ShowRefusedKeyLabel(true);
        return;
    }
    auto t = std::make_unique<CAccelOrderOb>();
    StoreInto(*t, false);
    // Lookup, edit and delete find a template by this text, so it has to be the one the helper
    // bound.
    t->SetKeyText(key);
    m_pTemplates->push_back(std::move(t));
}

void CHotkeyConfigDlg::OnEdit() {
    const int sel = m_KeyList.GetCurSel();
    if (sel < 0) return;
    const std::string key = m_KeyList.GetText(sel);
    m_NewKey.SetWindowText(key);
    CAccelOrderOb* t = FindHotkeyOrder(*m_pTemplates, key);
    if (t == nullptr) return;
    // Runs before the first setter, so a refused value leaves the template exactly as it was.
    // StoreInto then overwrites it in place and its key text does not change.
    if (!UpdateData(true)) return;
    StoreInto(*t, true);
}

void CHotkeyConfigDlg::OnDelete() {
    std::string key;
    if (m_Helper.Remove(key)) {
        ShowRefusedKeyLabel(false);
        // The template goes only after the helper has removed the key, and a key without a
        // template is simply skipped.
        const auto it = std::find_if(m_pTemplates->begin(), m_pTemplates->end(),
                                     [&](const auto& t) { return t->GetKeyText() == key; });
        if (it != m_pTemplates->end()) m_pTemplates->erase(it);
    }
    // Puts the member values back into the edits, which discards typed text that was not yet
    // exchanged, even when no key was removed.
    UpdateData(false);
}

void CHotkeyConfigDlg::OnResetAll() {
    m_Helper.ResetAll();
    ShowRefusedKeyLabel(false);
    m_pTemplates->clear();
    for (const auto& s : g_StartupHotkeyOrders) {
        // Each start-up template is copied, so later edits in the dialog do not reach
        // g_StartupHotkeyOrders. Display and scan routes are not carried over: the copies start
        // with 'N' and no scan routes.
        auto copy = std::make_unique<CAccelOrderOb>(*s);
        copy->SetDisplay('N');
        copy->ClearScanRoutes();
        m_pTemplates->push_back(std::move(copy));
    }
    OnCommandChange();
}

// ---- selections -----------------------------------------------------------------------------

void CHotkeyConfigDlg::OnRouteChange() {
    m_strRoute = ComboText(IDC_HKC_ROUTE);
    SetRouteLists(m_strRoute);
}

void CHotkeyConfigDlg::OnAdvancedChange() {
    pf::ComboBox* a = Combo(IDC_HKC_ADVANCED);
    const int mode = a != nullptr ? a->GetCurSel() : 0;
    m_nAdvancedMode = mode >= 0 && mode <= 3 ? mode : 0;
    // Mode 0 opens the order controls, mode 3 the move buttons, and modes 1 and 2 neither.
    SetScanButtons(m_nAdvancedMode == 3);
    SetOrderControls(m_nAdvancedMode == 0);
    // Comes last because SetOrderControls opens the minutes edit regardless of the time in force.
    // It also puts the route's lists back on their first entries.
    SetRouteLists(ComboText(IDC_HKC_ROUTE));
}

void CHotkeyConfigDlg::OnTifChange() {
    const std::string tif = ComboText(IDC_HKC_TIF);
    Enable(IDC_HKC_MINUTES, HasMinutes(tif));
    // The duration restarts at 0 on each change, also between MIN and SEC, so a number entered for
    // one unit is not taken over as the other.
    SetDlgItemText(IDC_HKC_MINUTES, "0");
    m_nMinutes = 0;
    m_cTif = TifChar(tif);
}

void CHotkeyConfigDlg::OnSharesModeChange() {
    const std::string mode = ComboText(IDC_HKC_SHARES_MODE);
    m_cSharesMode = SharesModeChar(mode);
    Enable(IDC_HKC_SHARES, mode == kSharesAmount);
    // Text and member return to 1 together on each mode change; an amount typed earlier is not
    // remembered.
    SetDlgItemText(IDC_HKC_SHARES, "1");
    m_nShares = 1;
}

void CHotkeyConfigDlg::OnPlus() {
    m_nPlus = 1;
    m_nMinus = 0;
    CheckRadioButton(IDC_HKC_PLUS, IDC_HKC_MINUS, IDC_HKC_PLUS);
}

void CHotkeyConfigDlg::OnMinus() {
    m_nPlus = 0;
    m_nMinus = 1;
    CheckRadioButton(IDC_HKC_PLUS, IDC_HKC_MINUS, IDC_HKC_MINUS);
}

void CHotkeyConfigDlg::OnDollar() {
    // The mode is set before the call that derives the buttons and edits from it. Both offsets
    // restart at 0, even when this mode was already on.
    m_nDollarMode = 1;
    SetDollarPercentControls();
    SetDlgItemText(IDC_HKC_DOLLAR_OFFSET, "0");
    SetDlgItemText(IDC_HKC_PERCENT_OFFSET, "0");
    m_dDollarOffset = 0;
    m_dPercentOffset = 0;
}

void CHotkeyConfigDlg::OnPercent() {
    m_nDollarMode = 0;
    SetDollarPercentControls();
    SetDlgItemText(IDC_HKC_DOLLAR_OFFSET, "0");
    SetDlgItemText(IDC_HKC_PERCENT_OFFSET, "0");
    m_dDollarOffset = 0;
    m_dPercentOffset = 0;
}

// Moves entries between the two scan lists without touching m_scanRoutes; the change reaches a
// template when StoreInto reads the list on add or edit.
void CHotkeyConfigDlg::MoveItems(pf::UINT from, pf::UINT to, bool all) {
    pf::ListBox* src = List(from);
    pf::ListBox* dst = List(to);
    if (src == nullptr || dst == nullptr) return;
    if (all) {
        // Takes entry 0 each time, since deleting it shifts the rest up. The text is added to the
        // target before the source entry goes.
        while (src->GetCount() > 0) {
            dst->AddString(src->GetText(0));
            src->DeleteString(0);
        }
    } else {
        const int sel = src->GetCurSel();
        if (sel < 0) return;
        dst->AddString(src->GetText(sel));
        src->DeleteString(sel);
    }
    // The moved entry was the selected one, so both lists get a selection again; repeated clicks
    // on a move button then carry on from the top.
    SelectFirst(from);
    SelectFirst(to);
}

void CHotkeyConfigDlg::OnMoveOne() { MoveItems(IDC_HKC_ROUTES_OFF, IDC_HKC_ROUTES_SCAN, false); }
void CHotkeyConfigDlg::OnMoveAll() { MoveItems(IDC_HKC_ROUTES_OFF, IDC_HKC_ROUTES_SCAN, true); }
void CHotkeyConfigDlg::OnBackOne() { MoveItems(IDC_HKC_ROUTES_SCAN, IDC_HKC_ROUTES_OFF, false); }
void CHotkeyConfigDlg::OnBackAll() { MoveItems(IDC_HKC_ROUTES_SCAN, IDC_HKC_ROUTES_OFF, true); }

// Keeps the member in step with each keystroke. The limit of 4 characters is applied later, when
// add or edit runs the exchange.
void CHotkeyConfigDlg::OnMmidChange() { m_strMmid = GetDlgItemText(IDC_HKC_MMID); }

// ---- label colour ---------------------------------------------------------------------------

const pf::Brush* CHotkeyConfigDlg::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    const pf::Brush* def = pf::Dialog::OnCtlColor(dc, wnd, ctlColor);
    // Only the label naming the use of a refused key gets its own colours; other controls keep
    // what the base class chose.
    if (dc == nullptr || wnd == nullptr || wnd->GetDlgCtrlID() != IDC_HKC_USED_BY) return def;
    dc->SetTextColor(m_crLabel);
    dc->SetBkColor(m_brFace.color);
    dc->SetBkMode(pf::TRANSPARENT);
    // The brush is used after this call returns, so it has to be a member and not a local.
    return &m_brFace;
}
