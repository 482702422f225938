/*
 * Shows the depth grid from text kept in levels_ instead of in the list's own items. SetLevel,
 * ClearLevels and SetLevelColor change the data under lock_, release it and then call Changed. The
 * list gets its text through the display hook, which takes the same lock in DisplayText, and its
 * row backgrounds through GetLevelColor.
 */
#include "books/AdapListCtrl.h"

#include "books/BookText.h"

namespace {

constexpr const char* kLevelNames[CAdapListCtrl::kLevels] = {"1st", "2nd", "3rd", "4th", "5th"};

// Ending the strings at their first byte is enough to make them empty; the bytes after it are not
// reset.
void BlankSide(char (&price)[24], char (&depth)[24]) { price[0] = depth[0] = '\0'; }

}  // namespace

CAdapListCtrl::CAdapListCtrl() {
    for (int i = 0; i < kLevels; ++i) colors_[static_cast<size_t>(i)] = kDefaultLevelColors[i];
    for (Level& l : levels_) {
        BlankSide(l.bid.price, l.bid.depth);
        BlankSide(l.ask.price, l.ask.depth);
    }
    // The grid's cells are ours: the list shows them through the display hook.
    ModifyStyle(0, pf::LVS_OWNERDATA);
    SetDisplayInfoHook([this](pf::LVITEM& item) { DisplayText(item); });
    SetItemCount(kRows);
}

// The hook captures this, so it is removed while the cells and the lock still exist.
CAdapListCtrl::~CAdapListCtrl() { SetDisplayInfoHook({}); }

bool CAdapListCtrl::PreCreateWindow(pf::CREATESTRUCT& cs) {
    cs.style |= pf::LVS_OWNERDATA | pf::LVS_NOSCROLL;
    return CColorListCtrl::PreCreateWindow(cs);
}

void CAdapListCtrl::SetupColumns() {
    InsertColumn(0, "refrence", pf::LVCFMT_LEFT, 0);
    InsertColumn(1, "Level", pf::LVCFMT_LEFT, 60);
    InsertColumn(2, "Bid Price", pf::LVCFMT_RIGHT, 70);
    InsertColumn(3, "Total Depth", pf::LVCFMT_RIGHT, 70);
    InsertColumn(4, "Ask Price", pf::LVCFMT_RIGHT, 70);
    InsertColumn(5, "Total Depth", pf::LVCFMT_RIGHT, 70);
    for (int c = 6; c < kColumns; ++c) InsertColumn(c, "", pf::LVCFMT_LEFT, 70);
    SetExtendedStyle(pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP | pf::LVS_EX_GRIDLINES);
    SetItemCount(kRows);
}

void CAdapListCtrl::DisplayText(pf::LVITEM& item) const {
    // Rows 5 to 99 leave the item's text untouched, which keeps them blank.
    if (item.iItem < 0 || item.iItem >= kLevels) return;
    if (item.iSubItem == 1) {
        item.text = kLevelNames[item.iItem];
        return;
    }
    // Held while a cell is read, so a write by the worker cannot change the text halfway. The
    // level names above are constants and need no lock.
    std::lock_guard g(lock_);
    const Level& l = levels_[static_cast<size_t>(item.iItem)];
    switch (item.iSubItem) {
        case 2: item.text = l.bid.price; break;
        case 3: item.text = l.bid.depth; break;
        case 4: item.text = l.ask.price; break;
        case 5: item.text = l.ask.depth; break;
        default: break;
    }
}

bool CAdapListCtrl::SetLevel(int level, char side, std::string_view price, std::string_view depth) {
    if (level < 0 || level >= kLevels || (side != 'B' && side != 'A')) return false;
    {
        std::lock_guard g(lock_);
        // Price and depth of a side change under one lock hold; the level's other side is not
        // touched.
        Side& s = side == 'B' ? levels_[static_cast<size_t>(level)].bid : levels_[static_cast<size_t>(level)].ask;
        // An empty view may carry no pointer at all.
        books::CopyCell(s.price, price.empty() ? std::string_view("") : price);
        books::CopyCell(s.depth, depth.empty() ? std::string_view("") : depth);
    }
    // Called after the lock is released: a redraw that asks for text would lock again in
    // DisplayText, and the mutex is not recursive.
    Changed();
    return true;
}

// Only the texts go; the level colours stay.
void CAdapListCtrl::ClearLevels() {
    {
        std::lock_guard g(lock_);
        for (Level& l : levels_) {
            BlankSide(l.bid.price, l.bid.depth);
            BlankSide(l.ask.price, l.ask.depth);
        }
    }
    Changed();
}

void CAdapListCtrl::SetLevelColor(int level, pf::COLORREF color) {
    if (level < 0 || level >= kLevels) return;
    {
        std::lock_guard g(lock_);
        colors_[static_cast<size_t>(level)] = color;
    }
    Changed();
}

pf::COLORREF CAdapListCtrl::GetLevelColor(int level) const {
    // The drawing overrides pass any row here, so this check is what leaves rows 5 and above
    // uncoloured.
    if (level < 0 || level >= kLevels) return pf::CLR_DEFAULT;
    std::lock_guard g(lock_);
    return colors_[static_cast<size_t>(level)];
}

std::string CAdapListCtrl::GetCellText(int row, int column) const {
    pf::LVITEM item;
    item.iItem = row;
    item.iSubItem = column;
    DisplayText(item);
    return item.text;
}

pf::COLORREF CAdapListCtrl::GetRowColor(int row) const { return GetLevelColor(row); }

pf::COLORREF CAdapListCtrl::BkColorForItem(int item, pf::UINT, pf::LPARAM) { return GetLevelColor(item); }

// Ignores the column, so a row has one colour across all its cells.
pf::COLORREF CAdapListCtrl::BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) { return GetLevelColor(item); }

// Every pixel is a cell: erasing first would only flicker.
bool CAdapListCtrl::OnEraseBkgnd(pf::DC*) { return true; }

bool CAdapListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
    if (hdr != nullptr) {
        // Its header fields are read only once the code names a header notification, since other
        // notifications carry other structures.
        const auto* nm = reinterpret_cast<const pf::NMHEADER*>(lParam);
        const bool widthChange = hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW;
        // Columns 1 to 5 may be resized. For column 0 or 6 the result 1 tells the header to refuse
        // the change.
        if (widthChange && (nm->iItem < 1 || nm->iItem > kSizedColumns)) {
            // The hidden key and the spare columns keep their widths.
            if (result != nullptr) *result = 1;
            return true;
        }
        if (hdr->code == pf::HDN_ENDDRAG) {
            // Posted, not sent: the header applies the new order only after this notification
            // returns, so the parent must look at it later.
            if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_COLUMN_ORDER, static_cast<pf::WPARAM>(nm->iItem), 0);
            // The base would post the order a second time.
            return pf::ListCtrl::OnNotify(wParam, lParam, result);
        }
    }
    return CColorListCtrl::OnNotify(wParam, lParam, result);
}
