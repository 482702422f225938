/*
 * Shows the matrix of exchange rates as a list with one row and one column per currency.
 * OnInitialUpdate sets the list up from the document's settings in an order that matters: columns
 * before their display order, and the font before the rates, because FillRates measures text to
 * size the columns. LayoutList stretches the list over the client area, and OnSize repeats this
 * once m_bInitialised is set.
 */
#include "quotes/ExchangeRateTable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gdi/TextMetrics.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/controls/ListCtrl.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/ExchangeRates.h"

PF_BEGIN_MESSAGE_MAP(CExchangeRateTable, CFormViewUpdateWnd)
PF_END_MESSAGE_MAP()

CExchangeRateTable::CExchangeRateTable() : CFormViewUpdateWnd(IDD_EXCHANGE_RATE_TABLE) {}

CExchangeRateTable::~CExchangeRateTable() = default;

CExchangeRateTableDoc* CExchangeRateTable::GetRateDoc() const {
    return dynamic_cast<CExchangeRateTableDoc*>(GetDocument());
}

pf::ListCtrl* CExchangeRateTable::List() const {
    return dynamic_cast<pf::ListCtrl*>(GetDlgItem(IDC_RATE_TABLE_LIST));
}

int CExchangeRateTable::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::ExchangeRateTable);
    return 0;
}

void CExchangeRateTable::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    m_pDoc = GetRateDoc();
    // Without a document no columns are made and later size changes are not followed.
    if (m_pDoc == nullptr) return;
    const ExchangeRateTableSettings& s = m_pDoc->Settings();
    SetAlwaysOnTop(s.alwaysOnTop, g_FloatingWindows.load() != 0);

    if (pf::ListCtrl* list = List()) {
        list->SetExtendedStyle(list->GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP |
                               pf::LVS_EX_GRIDLINES);
        // Column 0 holds the row's currency code, so currency c sits in column c + 1 and uses
        // widths[c + 1].
        list->InsertColumn(0, "", pf::LVCFMT_LEFT, s.widths[0]);
        for (int c = 0; c < CExchangeRateMatrix::kCurrencies; ++c)
            list->InsertColumn(c + 1, CExchangeRateMatrix::CodeAt(c), pf::LVCFMT_RIGHT, s.widths[static_cast<size_t>(c + 1)]);
        // FillRates passes the currency index as image index, so the flags in the bitmap must
        // follow the order of CodeAt. White is the mask colour. The list is given the address of
        // m_Flags, so the member must last as long as the list draws from it.
        if (m_Flags.Create(kFlagWidth, kFlagHeight, pf::ILC_COLOR24 | pf::ILC_MASK, CExchangeRateMatrix::kCurrencies, 0)) {
            const pf::Bitmap flags = pf::LoadBitmapResource(IDB_CURRENCY_FLAGS);
            if (!flags.IsNull()) m_Flags.Add(flags, pf::RGB(255, 255, 255));
            list->SetImageList(&m_Flags, pf::LVSIL_SMALL);
        }
        // A stored order that is not a permutation of the columns would hide some of them.
        const int columns = std::min(list->GetColumnCount(), ExchangeRateTableSettings::kColumns);
        std::vector<int> order(s.order.begin(), s.order.begin() + columns);
        // Sorted, a permutation reads 0, 1, 2 and so on. An order starting 0, 2, 1 can pass; one
        // that holds 1 twice fails, and the list then keeps its default order.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = true;
        for (int i = 0; i < columns; ++i) permutation = permutation && sorted[static_cast<size_t>(i)] == i;
        if (permutation) list->SetColumnOrderArray(order);
        m_Font = pf::Font(s.font);
        list->SetFont(m_Font);
    }
    LayoutList();
    NameWindowDocument(*m_pDoc, kKindName, ".exc");
    WriteWindowDocument(*m_pDoc);
    m_bInitialised = true;
    FillRates();
}

void CExchangeRateTable::FillRates() {
    pf::ListCtrl* list = List();
    if (list == nullptr) return;
    const CExchangeRateMatrix::Table rates = g_ExchangeRates.GetTable();
    list->DeleteAllItems();
    for (int i = 0; i < CExchangeRateMatrix::kCurrencies; ++i) {
        const int row = list->InsertItem(i, CExchangeRateMatrix::CodeAt(i), i);
        for (int j = 1; j <= CExchangeRateMatrix::kCurrencies; ++j) {
            char text[400];
            // Columns are one ahead of the matrix because of the code column: column 1 shows
            // rates[i][0].
            std::snprintf(text, sizeof text, "%.8f", rates[static_cast<size_t>(i)][static_cast<size_t>(j - 1)]);
            list->SetItemText(row, j, text);
        }
    }
    // A rate wider than its stored column (a yen rate) widens the column rather than being cut;
    // two digits to spare, as screen fonts draw digits wider than the layout measures them.
    // The document keeps its widths.
    const int spare = 2 * pf::FontNarrowWidth(m_Font);
    for (int c = 1; c <= CExchangeRateMatrix::kCurrencies; ++c) {
        // Read before the autosize overwrites it. With spare 12, a stored 60 and a measured 70
        // give 82, while a measured 40 gives 52 and the column stays at 60.
        const int stored = list->GetColumnWidth(c);
        list->SetColumnWidth(c, pf::LVSCW_AUTOSIZE);
        list->SetColumnWidth(c, std::max(stored, list->GetColumnWidth(c) + spare));
    }
}

void CExchangeRateTable::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_bInitialised) LayoutList();
}

void CExchangeRateTable::LayoutList() {
    pf::ListCtrl* list = List();
    if (list == nullptr) return;
    const pf::RECT rc = GetClientRect();
    list->MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top);
}
