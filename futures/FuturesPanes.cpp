// The futures order box's bid and ask panes and their list.
#include "futures/FuturesPanes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ids/FuturesPanes.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/FractionPrice.h"

namespace {

// strtod of a text that need not be terminated; no number is 0.
double Decimal(std::string_view text) {
    const std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

}  // namespace

// ================================================================ the list

void CFuturesListCtrl::InsertColumnsAndRows() {
    // All three columns start at width 0. SizeColumns later widens price and size, while the
    // reference column stays at 0 and holds the exact price out of sight.
    InsertColumn(kColReference, "Refrence", pf::LVCFMT_LEFT, 0);
    InsertColumn(kColPrice, "bidprice", pf::LVCFMT_CENTER, 0);
    InsertColumn(kColSize, "bidvol", pf::LVCFMT_LEFT, 0);
    for (int i = 0; i < rowCount; ++i) InsertItem(i, "");
}

// Colour state is reset for every row, but texts are cleared only up to the smaller of rowCount
// and the real item count, so a list holding fewer items is not addressed past its end.
void CFuturesListCtrl::ClearRows() {
    filledRows = 0;
    rows.fill(RowColour{});
    const int n = std::min(rowCount, GetItemCount());
    for (int i = 0; i < n; ++i)
        for (int col = kColReference; col <= kColSize; ++col) SetItemText(i, col, "");
}

void CFuturesListCtrl::SetBestLevel(std::string_view priceText, double price, std::string_view sizeText) {
    const size_t length = priceText.size();
    if (price == 0.0 && sizeText.empty()) return;
    // Tested before the price, so a "0" size removes the top row whatever price came with it. The
    // match is on the exact text.
    if (sizeText == "0") {
        // The best level is gone: the rows move up and an empty one comes in at the bottom.
        ShiftRowColours(0);
        if (DeleteItem(0)) {
            // The count never goes below 0: a removal with nothing shown leaves nothing shown.
            filledRows = std::max(0, filledRows - 1);
            // The moved colours reach the screen.
            if (filledRows > 0 && GetSafeHwnd() != pf::HWND{}) Invalidate(false);
            // With 50 rows, the delete leaves items 0 to 48, so inserting at 49 appends at the
            // bottom and restores the count.
            InsertItem(rowCount - 1, "");
        }
        return;
    }
    if (length == 1 && price == 0.0) return;
    // The last price is read back from the hidden column. 105.5 is stored as "105.50000000" and
    // reads back equal, so a repeated quote changes only the size; an empty row reads as 0, so any
    // other price counts as new.
    const double shown = Decimal(GetItemText(0, kColReference));
    if (shown != price && length != 0) {
        // The colour hooks accept rows up to and including this index. A later removal lowers it
        // to 0, and row 0 then shows whatever state was shifted into it.
        filledRows = 1;
        rows[0].colour = kColourTable[0];
        rows[0].colourIndex = 0;
        // With the flag at 0 the table colour is the row's background and the text keeps the
        // default colour.
        rows[0].highlighted = 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.8f", price);
        SetItemText(0, kColReference, buf);
        SetItemText(0, kColPrice, priceText);
    }
    // Reached for an unchanged price and an empty price text too, so a size-only update lands on
    // the current top row.
    SetItemText(0, kColSize, sizeText);
}

void CFuturesListCtrl::ShiftRowColours(int row) {
    if (row < 0 || row >= rowCount) return;
    const int last = rowCount - 1;
    // Equal indices in the top two rows mean a plain copy upwards; different ones mean the ageing
    // branch. After one SetBestLevel on a cleared list they are 0 and -1, so the ageing branch
    // runs and row 0 takes the default state from row 1.
    if (rows[0].colourIndex == rows[1].colourIndex) {
        // Runs from the top down because each row must read the one below before that one is
        // overwritten.
        for (int i = row; i < last; ++i) {
            rows[static_cast<size_t>(i)].colour = rows[static_cast<size_t>(i) + 1].colour;
            rows[static_cast<size_t>(i)].colourIndex = rows[static_cast<size_t>(i) + 1].colourIndex;
        }
    } else {
        // Each row takes the state of the one below, aged by one step of the table.
        for (int i = row; i < last; ++i) {
            const RowColour& below = rows[static_cast<size_t>(i) + 1];
            RowColour& r = rows[static_cast<size_t>(i)];
            if (below.colourIndex == -1) {
                r.colour = below.colour;
                r.colourIndex = -1;
            } else {
                // Steps back through the seven table colours and wraps: index 3 becomes 2, and 0
                // becomes 6.
                const int index = below.colourIndex - 1 == -1 ? 6 : below.colourIndex - 1;
                r.colourIndex = index;
                r.colour = kColourTable[static_cast<size_t>(index)];
            }
        }
    }
    // The last row has nothing below it to copy, so it is set back to no colour.
    rows[static_cast<size_t>(last)].colour = kDefaultColor;
    rows[static_cast<size_t>(last)].colourIndex = -1;
}

pf::COLORREF CFuturesListCtrl::RowTextColor(int item) const {
    if (item < 0 || item > filledRows || item >= rowCount) return kDefaultColor;
    const RowColour& r = rows[static_cast<size_t>(item)];
    return r.highlighted != 0 ? r.colour : kDefaultColor;
}

pf::COLORREF CFuturesListCtrl::RowBkColor(int item) const {
    if (item < 0 || item > filledRows || item >= rowCount) return kDefaultColor;
    // A highlighted row swaps roles: its table colour becomes the text colour in RowTextColor, and
    // the background is highlightColour.
    const RowColour& r = rows[static_cast<size_t>(item)];
    return r.highlighted != 0 ? highlightColour : r.colour;
}

// ================================================================ the panes

CFuturesBookPane::CFuturesBookPane(pf::UINT templateId, pf::UINT captionId, pf::UINT listId)
    : CFormViewUpdateWnd(templateId), m_nCaptionId(captionId), m_nListId(listId), m_LogFont(DefaultDataWindowFont()) {}

CFuturesBookPane::~CFuturesBookPane() = default;

std::unique_ptr<pf::Wnd> CFuturesBookPane::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made) return made;
    // Only a plain pointer is kept; ownership of the caption leaves with the returned unique_ptr.
    if (item.id == m_nCaptionId) m_pCaption = made.get();
    if (item.id != m_nListId) return made;
    // The colour list takes the template control's place.
    m_List.ReplaceWindow(made.get());
    return nullptr;
}

CFuturesBookPaneOwner* CFuturesBookPane::FindOwner() {
    if (m_pOwner != nullptr) return m_pOwner;
    // The view in row 0, column 0 of the splitter that holds this pane's splitter.
    auto* own = dynamic_cast<pf::SplitterWnd*>(GetParent());
    auto* outer = own != nullptr ? dynamic_cast<pf::SplitterWnd*>(own->GetParent()) : nullptr;
    if (outer == nullptr) return nullptr;
    // Only a successful search is remembered. If the view is absent or does not implement the
    // interface, the pointer stays null and the next call searches again.
    m_pOwner = dynamic_cast<CFuturesBookPaneOwner*>(outer->GetPane(0, 0));
    return m_pOwner;
}

void CFuturesBookPane::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CFuturesBookPaneOwner* owner = FindOwner();
    // Fetched first, because the column width below and ApplyFont both read through these
    // pointers.
    if (owner != nullptr) m_Fields = owner->BookPaneFields(SplitterColumn() == 1);

    if (auto* splitter = dynamic_cast<pf::SplitterWnd*>(GetParent());
        splitter != nullptr && m_Fields.paneWidth != nullptr && SplitterColumn() < splitter->GetColumnCount()) {
        splitter->SetColumnInfo(SplitterColumn(), std::max(0, *m_Fields.paneWidth), 0);
        splitter->RecalcLayout();
    }
    // Set after the splitter has been laid out: until then OnSize returns early, so sizes passed
    // through during set-up do not overwrite the owner's stored width and height.
    m_bInitialised.store(true);

    const bool haveList = m_List.GetSafeHwnd() != pf::HWND{};
    if (haveList) m_List.InsertColumnsAndRows();
    const pf::RECT rc = GetClientRect();
    const int cx = rc.right - rc.left;
    // The list must have its new size before SizeColumns, which measures the list's client area.
    Layout(cx, rc.bottom - rc.top);
    if (haveList) {
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
        m_List.ModifyStyle(0, pf::LVS_NOSCROLL);
        SizeColumns(cx);
    }
    m_List.ClearRows();
    ApplyFont();
    // Comes last, so the owner receives a pane whose rows, columns and font are already set up.
    if (owner != nullptr) Attach(*owner);
}

void CFuturesBookPane::Layout(int cx, int cy) {
    if (m_pCaption != nullptr && m_pCaption->GetSafeHwnd() != pf::HWND{})
        m_pCaption->MoveWindow(0, 0, cx, kCaptionHeight);
    // The list gets what the caption leaves, held at 0 when the pane is shorter than the caption.
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.MoveWindow(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight));
}

// Two thirds price, one third size, of the width the list really has: a scroll bar the list
// still shows takes its part from the pane's, and the size column would be cut by it.
void CFuturesBookPane::SizeColumns(int cx) {
    const pf::RECT client = m_List.GetClientRect();
    // A list with no client width yet falls back to the pane's width.
    const int w = client.right > client.left ? std::min(cx, client.right - client.left) : cx;
    // Dividing first keeps the sum within the width: 100 gives 66 and 33.
    m_List.SetColumnWidth(CFuturesListCtrl::kColPrice, 2 * (w / 3));
    m_List.SetColumnWidth(CFuturesListCtrl::kColSize, w / 3);
}

void CFuturesBookPane::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (!m_bInitialised.load()) return;
    if (m_Fields.paneWidth != nullptr) *m_Fields.paneWidth = cx;
    if (m_Fields.paneHeight != nullptr) *m_Fields.paneHeight = cy;
    Layout(cx, cy);
    if (m_List.GetSafeHwnd() != pf::HWND{}) SizeColumns(cx);
    Invalidate();
}

void CFuturesBookPane::ApplyFont() {
    // Without an owner font the pane keeps the one it has, at first the default from the
    // constructor.
    if (m_Fields.font != nullptr) m_LogFont = *m_Fields.font;
    m_Font = pf::Font(m_LogFont);
    if (m_pCaption != nullptr && m_pCaption->GetSafeHwnd() != pf::HWND{}) m_pCaption->SetFont(m_Font, true);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetFont(m_Font, true);
    if (GetSafeHwnd() != pf::HWND{}) Invalidate();
}

void CFuturesBookPane::PriceFromRowText(std::string_view text, bool fraction, char code, std::string& entry,
                                        double& price) {
    entry.assign(text);
    // Without a fraction code the blank stays in the entry and the number ends there: "105 16"
    // gives 105.
    if (fraction && IsFractionCode(code)) {
        const size_t blank = entry.find(' ');
        if (blank != std::string::npos) entry.erase(blank, 1);
        price = ParseFractionPrice(entry, code);
        return;
    }
    price = Decimal(entry);
}

void CFuturesBookPane::OnRowDoubleClick(pf::NMHDR*, pf::LRESULT* result) {
    if (result != nullptr) *result = 0;
    // The row comes from the list's selection, not from the notification; -1 means nothing is
    // selected.
    const int item = m_List.GetNextItem(-1, pf::LVNI_SELECTED);
    if (item < 0) return;
    CFuturesBookPaneOwner* owner = FindOwner();
    if (owner == nullptr) return;
    std::string entry;
    double price = 0.0;
    PriceFromRowText(m_List.GetItemText(item, CFuturesListCtrl::kColPrice), owner->IsFractionPrice(),
                     owner->FractionCode(), entry, price);
    owner->SetEntryPrice(entry, price);
}

bool CFuturesBookPane::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
    // Only a double click from this pane's own list is handled here; everything else goes to the
    // base class.
    if (hdr != nullptr && hdr->code == pf::NM_DBLCLK && hdr->idFrom == m_nListId) {
        OnRowDoubleClick(hdr, result);
        return true;
    }
    return CFormViewUpdateWnd::OnNotify(wParam, lParam, result);
}

CFuturesBid::CFuturesBid() : CFuturesBookPane(IDD_FUTURES_BID, IDC_FUTURES_BID_CAPTION, IDC_FUTURES_BID_LIST) {}
CFuturesBid::~CFuturesBid() = default;

CFuturesAsk::CFuturesAsk() : CFuturesBookPane(IDD_FUTURES_ASK, IDC_FUTURES_ASK_CAPTION, IDC_FUTURES_ASK_LIST) {}
CFuturesAsk::~CFuturesAsk() = default;
