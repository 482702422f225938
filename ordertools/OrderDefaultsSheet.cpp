/*
 * Edits the default settings for new orders on one page of a property sheet. OnInitDialog fills
 * the lists from the members, with the type, time-in-force and qualifier choices depending on the
 * route. The selection handlers copy each choice into its member at once, and a new route rebuilds
 * the three dependent lists. OnApply reads and checks the edits and takes over the level width and
 * the quantity mode only when that succeeds.
 */
#include "ordertools/OrderDefaultsSheet.h"

#include <cstdio>
#include <cstdlib>

#include "trading/AccountRecord.h"

namespace {

void Fill(pf::ComboBox& list, const std::vector<std::string_view>& items) {
    list.ResetContent();
    for (std::string_view item : items) list.AddString(item);
}

// Loading shows `value` with `format`; saving reads and checks the number.
void ExchangeDouble(pf::DataExchange* pDX, int id, double& value, const char* format) {
    // Saving leaves the parsing to DDX_Text; only loading needs the fixed number of decimals.
    if (pDX->m_bSaveAndValidate) {
        pf::DDX_Text(pDX, id, value);
        return;
    }
    pDX->PrepareEditCtrl(id);
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    pDX->m_pDlgWnd->SetDlgItemText(id, buf);
}

// These are the words stored in m_priceBase. They pair by position with the captions that
// OnInitDialog adds, so "Best Bid" at index 1 is stored as "Bid"; keep both lists in the same
// order.
constexpr const char* kPriceBases[] = {"Last", "Bid", "Ask", "Null"};

}  // namespace

PF_BEGIN_MESSAGE_MAP(CTradeGeneralPage, pf::PropertyPage)
    ON_CBN_SELCHANGE(IDC_TG_PRICE_BASE, OnPriceBaseChange)
    ON_CBN_SELCHANGE(IDC_TG_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_TG_QUALIFIER, OnQualifierChange)
    ON_CBN_SELCHANGE(IDC_TG_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_TG_TRADE_TYPE, OnTradeTypeChange)
    ON_CBN_SELCHANGE(IDC_TG_TIF, OnTifChange)
    ON_BN_CLICKED(IDC_TG_SHORT_REFUSE, OnShortRadio)
    ON_BN_CLICKED(IDC_TG_SHORT_AT_BID, OnShortRadio)
    ON_EN_CHANGE(IDC_TG_BID_OFFSET, OnBidOffsetChange)
PF_END_MESSAGE_MAP()

CTradeGeneralPage::CTradeGeneralPage() : pf::PropertyPage(IDD) {}

// Built once and returned by reference. The first entry is the fallback when the stored route is
// not in the list.
const std::vector<std::string_view>& CTradeGeneralPage::Routes() {
    static const std::vector<std::string_view> routes = {"ARCA", "BRUT", "INET", "ATDS", "BAMM", "NITE",
                                                         "SNET", "SMON", "THRD", "TRIM", "NYSE", "AMEX",
                                                         "INCA", "NYS+", "HELN", "HEL+", "HELA"};
    return routes;
}

// The first entry of each list is the default when the current value is not offered. Routes
// without a line of their own, such as "THRD", get the lists at the end. OrderChangeDlg.cpp has
// its own table for working orders, so a change here does not reach that dialog.
CTradeGeneralPage::RouteLists CTradeGeneralPage::ListsForRoute(std::string_view r) {
    using V = std::vector<std::string_view>;
    const V dayMinIoc = {"DAY", "MIN", "IOC"};
    const V anyAon = {"ANY", "AON"};
    if (r == "ARCA") return {{"LMT", "MKT", "PNP"}, dayMinIoc, {"ANY"}};
    if (r == "BRUT" || r == "INCA") return {{"LMT", "MKT", "PNP"}, dayMinIoc, anyAon};
    if (r == "INET") return {{"LMT"}, {"DAY", "SEC", "IOC"}, {"ANY"}};
    if (r == "SNET") return {{"LMT"}, dayMinIoc, {"AON"}};
    if (r == "SMON") return {{"LMT", "MKT"}, {"DAY", "IOC"}, anyAon};
    if (r == "BAMM") return {{"LMT", "MKT", "MOO", "MOC"}, dayMinIoc, anyAon};
    if (r == "NITE" || r == "AMEX" || r == "HELA") return {{"LMT", "MKT", "MOC", "MOO"}, dayMinIoc, anyAon};
    if (r == "MLNJ") return {{"LMT", "MKT", "MOC"}, dayMinIoc, anyAon};
    if (r == "NYSE") return {{"LMT", "MKT", "MOC", "MOO", "LOO"}, dayMinIoc, anyAon};
    if (r == "HELN") return {{"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, dayMinIoc, anyAon};
    return {{"LMT", "MKT"}, dayMinIoc, anyAon};
}

void CTradeGeneralPage::DoDataExchange(pf::DataExchange* pDX) {
    pf::PropertyPage::DoDataExchange(pDX);
    // The lists are bound here first, since OnInitDialog fills them through these members.
    pf::DDX_Control(pDX, IDC_TG_QTY_MODE, m_qtyModeList);
    pf::DDX_Control(pDX, IDC_TG_TRADE_TYPE, m_tradeTypeList);
    pf::DDX_Control(pDX, IDC_TG_TYPE, m_typeList);
    pf::DDX_Control(pDX, IDC_TG_TIF, m_tifList);
    pf::DDX_Control(pDX, IDC_TG_ROUTE, m_routeList);
    pf::DDX_Control(pDX, IDC_TG_QUALIFIER, m_qualifierList);
    pf::DDX_Control(pDX, IDC_TG_PRICE_BASE, m_priceBaseList);
    pf::DDX_Text(pDX, IDC_TG_DEFAULT_QTY, m_defaultQty);
    pf::DDX_Text(pDX, IDC_TG_QTY_STEP, m_qtyStep);
    ExchangeDouble(pDX, IDC_TG_PRICE_OFFSET, m_priceOffset, "%.4f");
    ExchangeDouble(pDX, IDC_TG_UP_STEP, m_upStep, "%.2f");
    ExchangeDouble(pDX, IDC_TG_DOWN_STEP, m_downStep, "%.2f");
    ExchangeDouble(pDX, IDC_TG_RIGHT_STEP, m_rightStep, "%.2f");
    ExchangeDouble(pDX, IDC_TG_LEFT_STEP, m_leftStep, "%.2f");
    pf::DDX_Text(pDX, IDC_TG_MINUTES, m_minutes);
    ExchangeDouble(pDX, IDC_TG_BID_OFFSET, m_bidOffset, "%.4f");
    // The range check stays directly behind the exchange of the value it tests.
    pf::DDV_MinMaxDouble(pDX, m_bidOffset, 0.0, kMaxBidOffset);
    // Works on a copy, so that m_levelWidth keeps its old value until OnApply has passed the
    // checks.
    pf::DDX_Text(pDX, IDC_TG_LEVEL_WIDTH, m_levelWidthEdit);
    pf::DDV_MinMaxInt(pDX, m_levelWidthEdit, 0, kMaxLevelWidth);
}

void CTradeGeneralPage::SelectOrFirst(pf::ComboBox& list, std::string& value) {
    int index = list.FindStringExact(-1, value);
    // An empty list keeps index -1: nothing is selected and the value stays. Otherwise the value
    // takes the selected text, so "MOC" turns into "LMT" when the route changes from "NYSE" to
    // "ARCA".
    if (index < 0 && list.GetCount() > 0) index = 0;
    list.SetCurSel(index);
    if (index >= 0) value = list.GetLBText(index);
}

bool CTradeGeneralPage::OnInitDialog() {
    // Must precede the base call, whose data exchange shows m_levelWidthEdit.
    m_levelWidthEdit = m_levelWidth;
    pf::PropertyPage::OnInitDialog();
    GetDlgItem(IDC_TG_TRADE_TYPE)->ShowWindow(pf::SW_HIDE);

    Fill(m_routeList, Routes());
    // Settles the route before BuildListsForRoute, which picks its lists by m_route.
    SelectOrFirst(m_routeList, m_route);
    BuildListsForRoute();

    m_tradeTypeList.ResetContent();
    // Without an account, or with a type letter not handled below, the hidden list stays empty and
    // m_tradeType keeps its value.
    const char accountType = m_pAccount != nullptr ? m_pAccount->GetAccountType() : ' ';
    const char* tradeType = accountType == 'C' ? "CASH"
                            : (accountType == 'D' || accountType == 'M' || accountType == 'P' || accountType == 'S')
                                ? "MARGIN"
                                : nullptr;
    if (tradeType != nullptr) {
        m_tradeTypeList.AddString(tradeType);
        m_tradeTypeList.SetCurSel(0);
        m_tradeType = tradeType;
    }

    if (const int tif = m_tifList.FindStringExact(-1, m_tifText); tif >= 0) m_tifList.SetCurSel(tif);

    Fill(m_priceBaseList, {"Last", "Best Bid", "Best Ask", "Null"});
    // A stored word that matches none of the four selects nothing and leaves m_priceBase alone.
    for (int i = 0; i < 4; ++i)
        if (m_priceBase == kPriceBases[i]) m_priceBaseList.SetCurSel(i);

    GetDlgItem(IDC_TG_MINUTES)->EnableWindow(m_tifText == "MIN");
    ShowShortMode();

    Fill(m_qtyModeList, {"Default", "Default or Closing Position"});
    m_qtyModeList.SetCurSel(m_closingFlag ? 1 : 0);
    return true;
}

void CTradeGeneralPage::BuildListsForRoute() {
    const RouteLists lists = ListsForRoute(m_route);
    Fill(m_typeList, lists.types);
    Fill(m_tifList, lists.tifs);
    Fill(m_qualifierList, lists.qualifiers);
    SelectOrFirst(m_typeList, m_type);
    SelectOrFirst(m_tifList, m_tifText);
    SelectOrFirst(m_qualifierList, m_qualifier);
    // Runs after the selections because m_tifText may just have changed: "MIN" is not offered by
    // "INET", so it becomes "DAY" and the edit is disabled.
    GetDlgItem(IDC_TG_MINUTES)->EnableWindow(m_tifText == "MIN" || m_tifText == "SEC");
}

// Sets both buttons and the bid offset edit from m_shortMode, so they cannot disagree; the offset
// can be edited only in mode 1.
void CTradeGeneralPage::ShowShortMode() {
    CheckDlgButton(IDC_TG_SHORT_REFUSE, m_shortMode == 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    CheckDlgButton(IDC_TG_SHORT_AT_BID, m_shortMode == 1 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    GetDlgItem(IDC_TG_BID_OFFSET)->EnableWindow(m_shortMode == 1);
}

void CTradeGeneralPage::OnPriceBaseChange() {
    const int sel = m_priceBaseList.GetCurSel();
    // Stores the word from kPriceBases, not the caption the user sees.
    if (sel >= 0 && sel < 4) m_priceBase = kPriceBases[sel];
}

void CTradeGeneralPage::OnRouteChange() {
    const int sel = m_routeList.GetCurSel();
    // Without a selection the old route and its lists stay.
    if (sel < 0) return;
    m_route = m_routeList.GetLBText(sel);
    BuildListsForRoute();
}

void CTradeGeneralPage::OnQualifierChange() {
    if (const int sel = m_qualifierList.GetCurSel(); sel >= 0) m_qualifier = m_qualifierList.GetLBText(sel);
}

void CTradeGeneralPage::OnTypeChange() {
    if (const int sel = m_typeList.GetCurSel(); sel >= 0) m_type = m_typeList.GetLBText(sel);
}

void CTradeGeneralPage::OnTradeTypeChange() {
    if (const int sel = m_tradeTypeList.GetCurSel(); sel >= 0) m_tradeType = m_tradeTypeList.GetLBText(sel);
}

void CTradeGeneralPage::OnTifChange() {
    const int sel = m_tifList.GetCurSel();
    if (sel < 0) return;
    m_tifText = m_tifList.GetLBText(sel);
    GetDlgItem(IDC_TG_MINUTES)->EnableWindow(m_tifText == "MIN" || m_tifText == "SEC");
}

void CTradeGeneralPage::OnShortRadio() {
    // Either button toggles the mode, the checked one included.
    m_shortMode = m_shortMode == 0 ? 1 : 0;
    ShowShortMode();
}

void CTradeGeneralPage::OnBidOffsetChange() {
    // Text that is not a number counts as 0. The limits are applied later, when OnApply runs the
    // data exchange.
    m_bidOffset = std::atof(GetDlgItemText(IDC_TG_BID_OFFSET).c_str());
}

bool CTradeGeneralPage::OnApply() {
    // A failed check returns before the level width and the quantity mode are taken over.
    if (!UpdateData(true)) return false;
    if (IsDlgButtonChecked(IDC_TG_SHORT_REFUSE) == pf::BST_CHECKED) m_shortMode = 0;
    if (IsDlgButtonChecked(IDC_TG_SHORT_AT_BID) == pf::BST_CHECKED) m_shortMode = 1;
    m_levelWidth = m_levelWidthEdit;
    const int mode = m_qtyModeList.GetCurSel();
    // No selection counts as 1, the "Default or Closing Position" entry.
    m_closingFlag = mode < 0 ? 1 : mode;
    // Writes the accepted numbers back, which shows them with their fixed decimals again.
    UpdateData(false);
    return true;
}

CTradePropertySheet::CTradePropertySheet(std::string caption, pf::Wnd* parent, pf::UINT selectPage)
    : pf::PropertySheet(std::move(caption), parent, selectPage) {
    // Hands over the address of the sheet's own page object, so the page needs no separate
    // allocation.
    AddPage(&m_generalPage);
}
