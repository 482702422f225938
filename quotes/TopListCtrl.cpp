/*
 * Keeps a private copy of one ranking table and answers the list control's requests for text and
 * colours from it, so painting does not touch the shared tables. FillTopList replaces the copy and
 * asks for a repaint; the control then comes back through the display hook and the colour
 * overrides, which read the copy and the colours under m_lock. That lock is a plain std::mutex, so
 * a method holding it must not call another one that takes it.
 */
#include "quotes/TopListCtrl.h"

#include <algorithm>
#include <array>

namespace {

// List number (the combos' order) to table (market-major: AMEX, NYSE, NASDAQ NNM; lists
// price losers, price gainers, top volumes, percentage losers, percentage gainers).
constexpr std::array<int, CTopListCtrl::kListCount> kTableOfList = {14, 13, 11, 10, 12, 9, 8, 6, 5, 7, 4, 3, 1, 0, 2};

// Both name tables follow the order of kTableOfList, so an entry moved in one has to move in all
// three. Entry 5 names the New York percentage gainers, and kTableOfList[5] is 9: market 1 times 5
// lists, plus list 4.
constexpr std::array<const char*, CTopListCtrl::kListCount> kLeftNames = {
    "NASDAQ NNM Percentage Gainers", "NASDAQ NNM Percentage Losers", "NASDAQ NNM Price Gainers",
    "NASDAQ NNM Price Losers",       "NASDAQ NNM Top Volumes",       "NY Percentages Gainers",
    "NY Percentages Losers",         "NY Price Gainers",             "NY Price Losers",
    "NY Top Volumes",                "AMEX  PerCentage Gainers",     "AMEX  Percentage Losers",
    "AMEX Price Gainers",            "AMEX Price Losers",            "AMEX Top Volumes"};
constexpr std::array<const char*, CTopListCtrl::kListCount> kRightNames = {
    "NASDAQ NNM Percentage Gainers", "NASDAQ NNM Percentage Losers", "NASDAQ NNM Price Gainers",
    "NASDAQ NNM Price Losers",       "NASDAQ NNM Top Volumes",       "NY Percentage Gainers",
    "NY Percentage Losers",          "NY Price Gainers",             "NY Price Losers",
    "NY Top Volumes",                "AMEX Percentage Gainers",      "AMEX Percentage Losers",
    "AMEX Price Gainers",            "AMEX Price Losers",            "AMEX Top Volumes"};

}  // namespace

CTopListCtrl::CTopListCtrl() {
    SetDisplayInfoHook([this](pf::LVITEM& item) { OnGetDispInfo(item); });
}

// Removes the hook, which holds this, while the members it reads still exist: they are destroyed
// after this body.
CTopListCtrl::~CTopListCtrl() { SetDisplayInfoHook({}); }

int CTopListCtrl::TableOfList(int listNumber) {
    return listNumber >= 0 && listNumber < kListCount ? kTableOfList[static_cast<size_t>(listNumber)] : -1;
}

const char* CTopListCtrl::ListName(int pane, int listNumber) {
    if (listNumber < 0 || listNumber >= kListCount) return "";
    return (pane == 0 ? kLeftNames : kRightNames)[static_cast<size_t>(listNumber)];
}

bool CTopListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    cs.style = (cs.style & ~pf::LVS_TYPEMASK) | pf::LVS_REPORT | pf::LVS_OWNERDATA;
    return CColorListCtrl::PreCreateWindow(cs);
}

int CTopListCtrl::OnCreate(pf::CREATESTRUCT* cs) {
    if (CColorListCtrl::OnCreate(cs) == -1) return -1;
    SetItemCount(kRows);
    return 0;
}

void CTopListCtrl::FillTopList(int listNumber) {
    const int table = TableOfList(listNumber);
    if (table >= 0) {
        // Copied outside the rows' lock: the two locks never nest.
        Rows copy{};
        // A failed copy leaves m_rows as it was, so the pane goes on showing its last rows.
        if (g_TopLists.CopyTable(table, copy)) {
            std::lock_guard g(m_lock);
            m_rows = copy;
        }
    }
    // Asked for after m_lock is released, since a repaint that comes back at once through
    // GetCellText needs that lock.
    if (GetSafeHwnd() != pf::HWND{}) SetItemCount(kRows);
}

CTopListCtrl::Rows CTopListCtrl::CopyRows() const {
    std::lock_guard g(m_lock);
    return m_rows;
}

std::string CTopListCtrl::GetCellText(int item, int column) const {
    // A row of -1, which a search for the selected row gives when there is none, ends here as an
    // empty text.
    if (item < 0 || item >= kRows || column < 0 || column >= kColumns) return {};
    std::lock_guard g(m_lock);
    const auto& cell = m_rows[static_cast<size_t>(item)][static_cast<size_t>(column)];
    // The text ends at the first NUL or, when the cell is full, at the cell's end, so no
    // terminator is needed.
    return std::string(cell.data(), std::find(cell.begin(), cell.end(), '\0'));
}

void CTopListCtrl::OnGetDispInfo(pf::LVITEM& item) {
    if (!(item.mask & pf::LVIF_TEXT)) return;
    if (item.iSubItem < 0 || item.iSubItem >= kColumns) return;
    item.text = GetCellText(item.iItem, item.iSubItem);
}

// ---------------------------------------------------------------- colours

void CTopListCtrl::SetTextColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_textColor = c;
}
void CTopListCtrl::SetBackColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_backColor = c;
}
void CTopListCtrl::SetRowBackColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_rowBackColor = c;
}
void CTopListCtrl::SetAltRowBackColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_altRowBackColor = c;
}
void CTopListCtrl::SetUpColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_upColor = c;
}
void CTopListCtrl::SetDownColor(pf::COLORREF c) {
    std::lock_guard g(m_lock);
    m_downColor = c;
}
void CTopListCtrl::SetAltRowPeriod(int n) {
    std::lock_guard g(m_lock);
    // RowBackColor takes a remainder by this value, so zero must not get in.
    m_altPeriod = std::max(1, n);
}
pf::COLORREF CTopListCtrl::GetBackColor() const {
    std::lock_guard g(m_lock);
    return m_backColor;
}

pf::COLORREF CTopListCtrl::RowBackColor(int item) const {
    std::lock_guard g(m_lock);
    // Row 0 and each multiple of the period take the alternate colour: a period of 3 marks rows 0,
    // 3, 6 and so on, and a period of 1 marks every row.
    return item % m_altPeriod != 0 ? m_rowBackColor : m_altRowBackColor;
}

pf::COLORREF CTopListCtrl::CellTextColor(int item, int column) {
    // By the header's title, so a dragged "Ch" keeps its rule.
    pf::HDITEM hd;
    hd.mask = pf::HDI_TEXT;
    const bool titled = GetHeaderCtrl()->GetItem(column, &hd);
    const std::string text = GetCellText(item, column);
    std::lock_guard g(m_lock);
    if (titled && (hd.text == "Ch" || hd.text == "%Ch")) return !text.empty() && text[0] == '-' ? m_downColor : m_upColor;
    return m_textColor;
}

pf::COLORREF CTopListCtrl::TextColorForItem(int, pf::UINT, pf::LPARAM) {
    std::lock_guard g(m_lock);
    return m_textColor;
}

pf::COLORREF CTopListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) { return RowBackColor(item); }

bool CTopListCtrl::IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) { return true; }

pf::COLORREF CTopListCtrl::TextColorForSubItem(int item, int col, pf::UINT, pf::LPARAM) { return CellTextColor(item, col); }

pf::COLORREF CTopListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) { return RowBackColor(item); }
