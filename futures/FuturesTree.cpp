/*
 * Builds the futures contract tree from the product list and turns mouse, keyboard and combo steps
 * into contract picks. A fill makes one record per tree item, hands the record to the tree's own
 * list and stores its bare pointer as the item's data, so any later event gets from an item back
 * to its contract. The paths that pick set the current item and then go through one commit step,
 * which updates the shown symbol, tells the notify window and returns the focus to the combo. A
 * counter of the tree's own selection calls separates them from steps the combo makes. Records
 * must outlive the items that point at them.
 */
#include "futures/FuturesTree.h"

#include <ctime>
#include <exception>
#include <utility>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "shell/ReferenceData.h"

namespace {

// Indexed by month - 1, like the labels below: month 3 gives 'H' and "MAR".
constexpr char kMonthLetters[] = "FGHJKMNQUVXZ";
constexpr const char* kMonthLabels[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Session item text and session text by exchange and product type; empty: no session item.
struct SessionNames {
    const char* item = "";
    // Goes into the item's path and into the month records, and decides the ".G" suffix; it can
    // differ from the item text, as "a/c/e/" and "a/c/e" do.
    const char* session = "";
};

SessionNames SessionFor(const CFuturesProduct& p, bool second) {
    if (p.exchange() == "CME") {
        if (p.productType() == 'E') return {"E-Mini", "E-Mini"};
        return second ? SessionNames{"GLDBX", "GLDBX"} : SessionNames{"RTH", "RTH"};
    }
    if (p.exchange() == "CBOT") return second ? SessionNames{"a/c/e/", "a/c/e"} : SessionNames{"Open Outcry", "Open Outcry"};
    return {};
}

}  // namespace

// The symbol stays empty, which is what keeps a group from being sent as a pick.
std::unique_ptr<CFuturesContract> CFuturesContract::Group(std::string text, std::string path, int image,
                                                          int expandedImage) {
    auto c = std::make_unique<CFuturesContract>();
    c->text = std::move(text);
    c->path = std::move(path);
    c->image = image;
    c->expandedImage = expandedImage;
    return c;
}

std::unique_ptr<CFuturesContract> CFuturesContract::Month(std::string text, std::string exchange,
                                                          std::string description, std::string session,
                                                          std::string label, std::string symbol) {
    auto c = std::make_unique<CFuturesContract>();
    c->text = std::move(text);
    c->exchange = std::move(exchange);
    c->description = std::move(description);
    c->session = std::move(session);
    c->label = std::move(label);
    c->symbol = std::move(symbol);
    return c;
}

char FuturesMonthLetter(int month) { return month >= 1 && month <= 12 ? kMonthLetters[month - 1] : '\0'; }

const char* FuturesMonthLabel(int month) { return month >= 1 && month <= 12 ? kMonthLabels[month - 1] : ""; }

std::vector<std::unique_ptr<CFuturesContract>> MakeContractMonths(const CFuturesProduct& product,
                                                                  std::string_view root, int year,
                                                                  int currentMonth, int currentYear,
                                                                  std::string_view session) {
    std::vector<std::unique_ptr<CFuturesContract>> out;
    // With equal roots both sessions would yield the same symbol, so the electronic one needs a
    // suffix: root "ES", December 2026 gives ESZ6 in one session and ESZ6.G in the other. With
    // different roots the root already tells them apart.
    const bool electronic = (session == "GLDBX" || session == "a/c/e") &&
                            product.firstSessionRoot() == product.secondSessionRoot();
    // The year's last digit names the contract, as the exchanges do; it also identifies the
    // front contract in whatever decade.
    const int yearDigit = ((year % 10) + 10) % 10;
    // Adding 100 before the second remainder keeps the result in 0..99 even for a negative year,
    // since % keeps the sign of its left operand.
    const int twoDigits = ((year % 100) + 100) % 100;
    for (int m = 1; m <= 12; ++m) {
        if (!product.HasMonth(m)) continue;
        // The current month itself stays in. With October 2026 as the current date, 2026 gives
        // October to December at most, while 2027 passes the year test and keeps all months of the
        // mask.
        if (m < currentMonth && year <= currentYear) continue;
        const char letter = FuturesMonthLetter(m);
        std::string symbol(root);
        symbol += letter;
        symbol += static_cast<char>('0' + yearDigit);
        if (electronic) symbol += ".G";
        char label[16];
        std::snprintf(label, sizeof label, "%s%02d", FuturesMonthLabel(m), twoDigits);
        std::string text = label;
        // The front year digit is a character, hence the '0' + yearDigit. One digit is enough
        // because a fill covers only two adjacent years, whose last digits differ.
        if (product.frontMonthLetter() == letter && product.frontYearDigit() == '0' + yearDigit) text = "*" + text;
        out.push_back(CFuturesContract::Month(text, product.exchange(), product.description(), std::string(session),
                                              text, std::move(symbol)));
    }
    return out;
}

// ---- the tree ----------------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CFuturesTreeCtrl, CDropTree)
    ON_NOTIFY_REFLECT(pf::TVN_ITEMEXPANDED, OnItemExpanded)
    ON_NOTIFY_REFLECT(pf::TVN_SELCHANGED, OnSelChanged)
    ON_MESSAGE(WM_SHOW_PICKED_SYMBOL, OnShowPickedSymbol)
PF_END_MESSAGE_MAP()

CFuturesTreeCtrl::CFuturesTreeCtrl() = default;
CFuturesTreeCtrl::~CFuturesTreeCtrl() = default;

// The pointer is borrowed from m_records and dies with DeleteAllContracts or the tree.
CFuturesContract* CFuturesTreeCtrl::GetContract(pf::HTREEITEM item) const {
    if (item == nullptr) return nullptr;
    return reinterpret_cast<CFuturesContract*>(GetItemData(item));
}

pf::HTREEITEM CFuturesTreeCtrl::AddContractItem(std::unique_ptr<CFuturesContract> record, pf::HTREEITEM parent) {
    if (!record) return nullptr;
    const pf::HTREEITEM item = InsertItem(record->text, record->image, record->image,
                                          parent != nullptr ? parent : pf::TVI_ROOT, pf::TVI_LAST);
    if (item == nullptr) return nullptr;
    // The record's address stays the same when its unique_ptr moves into m_records and when that
    // vector grows, so the item data remains valid. If the insertion failed above, the record is
    // freed on return and nothing refers to it.
    SetItemData(item, reinterpret_cast<pf::LPARAM>(record.get()));
    m_records.push_back(std::move(record));
    return item;
}

void CFuturesTreeCtrl::AddContractMonths(const CFuturesProduct& product, std::string_view root, int year,
                                         int currentMonth, int currentYear, std::string_view session,
                                         pf::HTREEITEM parent) {
    for (auto& month : MakeContractMonths(product, root, year, currentMonth, currentYear, session))
        AddContractItem(std::move(month), parent);
}

void CFuturesTreeCtrl::FillContracts(CTreeComboBox* combo, const std::string& symbol) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, while the fill takes a full year and months
    // 1..12.
    FillContractsForDate(combo, symbol, local.tm_year + 1900, local.tm_mon + 1);
}

// Nothing is cleared first: a second fill without DeleteAllContracts would append another pair of
// exchange roots.
void CFuturesTreeCtrl::FillContractsForDate(CTreeComboBox* combo, const std::string& symbol, int year, int month) {
    comboBox = combo;
    shownSymbol = symbol;
    SetCurrentText(symbol);
    const pf::HTREEITEM cme = AddContractItem(CFuturesContract::Group("CME", "CME"), pf::TVI_ROOT);
    const pf::HTREEITEM cbot = AddContractItem(CFuturesContract::Group("CBOT", "CBOT"), pf::TVI_ROOT);
    for (const CFuturesProduct& p : g_FuturesProducts.Snapshot()) {
        std::string path = p.exchange() + "/" + p.description();
        const pf::HTREEITEM product =
            AddContractItem(CFuturesContract::Group(p.description(), path), p.exchange() == "CME" ? cme : cbot);
        for (const bool second : {false, true}) {
            const std::string& root = second ? p.secondSessionRoot() : p.firstSessionRoot();
            // An empty root means the product lacks that session, so neither a session item nor
            // months are made.
            if (root.empty()) continue;
            const SessionNames names = SessionFor(p, second);
            // An exchange the tree does not know has no session item; its months hang under the
            // product itself.
            pf::HTREEITEM parent = product;
            if (*names.item != '\0') {
                path += "/";
                path += names.session;
                parent = AddContractItem(CFuturesContract::Group(names.item, path), product);
            }
            AddContractMonths(p, root, year, month, year, names.session, parent);
            // Passing year + 1 against the unchanged current year switches off the month cut-off.
            // For November 2026 the call above adds at most NOV26 and DEC26, and this one JAN27 to
            // DEC27 as far as the mask allows.
            AddContractMonths(p, root, year + 1, month, year, names.session, parent);
        }
    }
}

void CFuturesTreeCtrl::SelectContractItem(pf::HTREEITEM item) {
    currentItem = item;
    // SelectItem raises the selection notification before it returns; the raised counter makes
    // OnSelChanged ignore it, otherwise a step would be committed twice.
    ++m_nSelecting;
    SelectItem(item);
    --m_nSelecting;
}

bool CFuturesTreeCtrl::MoveSelection(bool forward) {
    // Steps start from the current item, not from the highlight that hot tracking may have moved.
    // Without either, the first root is taken; at the end of the list nothing changes.
    const pf::HTREEITEM from = currentItem != nullptr ? currentItem : GetSelectedItem();
    const pf::HTREEITEM next = from != nullptr ? (forward ? GetNextVisibleItem(from) : GetPrevVisibleItem(from))
                                               : GetRootItem();
    if (next == nullptr) return false;
    SelectContractItem(next);
    CommitSelection();
    return true;
}

void CFuturesTreeCtrl::CommitSelection() {
    if (notifyWindow == nullptr) return;
    const CFuturesContract* c = GetContract(currentItem);
    if (c == nullptr) return;
    // A group item skips this block, so the last picked symbol stays shown, yet the focus still
    // goes back to the combo below.
    if (!c->symbol.empty()) {
        shownSymbol = c->symbol;
        SetCurrentText(c->symbol);
        // The shown symbol is updated before this synchronous call, so the receiver already sees
        // the new one. The record is not read after the call.
        notifyWindow->SendMessage(WM_FUTURES_CONTRACT_PICKED, reinterpret_cast<pf::WPARAM>(c), 0);
    }
    if (comboBox != nullptr && comboBox->GetSafeHwnd()) {
        comboBox->SetFocus();
        comboBox->Invalidate();
    }
}

void CFuturesTreeCtrl::PickCurrent() {
    // The commit comes first and also serves group items, which are hidden after without a
    // message.
    CommitSelection();
    Hide();
}

void CFuturesTreeCtrl::Hide() {
    if (GetSafeHwnd()) ShowWindow(pf::SW_HIDE);
}

void CFuturesTreeCtrl::DeleteAllContracts() {
    currentItem = nullptr;
    // The items go before their records, so a notification raised during the deletion still finds
    // live item data.
    if (GetSafeHwnd()) DeleteAllItems();
    m_records.clear();
}

void CFuturesTreeCtrl::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    if (const pf::HTREEITEM item = HitTest(pt)) {
        // Hot tracking moves only the highlight; currentItem stays, and the counter keeps mere
        // hovering from being committed as a pick.
        ++m_nSelecting;
        SelectItem(item);
        --m_nSelecting;
    }
    CDropTree::OnMouseMove(flags, pt);
}

void CFuturesTreeCtrl::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    pf::UINT where = 0;
    const pf::HTREEITEM item = HitTest(pt, &where);
    // A click on the expand button only opens or closes the branch; it must not pick or hide the
    // tree.
    if (item != nullptr && (where & pf::TVHT_ONITEMBUTTON) != 0) {
        CDropTree::OnLButtonDown(flags, pt);
        return;
    }
    // A click beside the items picks the highlighted one, usually the last item the mouse passed
    // over.
    currentItem = item != nullptr ? item : GetSelectedItem();
    PickCurrent();
}

void CFuturesTreeCtrl::OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == pf::VK_ESCAPE) {
        Hide();
        return;
    }
    if (ch == pf::VK_RETURN) {
        // Return takes the highlight, which the mouse or the arrow keys may have moved away from
        // currentItem.
        currentItem = GetSelectedItem();
        PickCurrent();
        return;
    }
    CDropTree::OnKeyDown(ch, repeat, flags);
}

void CFuturesTreeCtrl::OnKillFocus(pf::Wnd* newWnd) {
    bool overCombo = false;
    if (comboBox != nullptr && comboBox->GetSafeHwnd()) {
        const pf::RECT rc = comboBox->GetWindowRect();
        const pf::POINT at = pf::GetCursorPos();
        // The right and bottom edges are exclusive, as in any window rectangle. While the cursor
        // is over the combo the tree stays visible; without a combo window it always hides.
        overCombo = at.x >= rc.left && at.x < rc.right && at.y >= rc.top && at.y < rc.bottom;
    }
    if (!overCombo) Hide();
    CDropTree::OnKillFocus(newWnd);
}

void CFuturesTreeCtrl::OnDestroy() {
    // Runs before the base class handler, while the window can still delete its items. When the
    // flag is off, the records stay in m_records until the destructor.
    if (m_bFreeOnDestroy) {
        try {
            DeleteAllContracts();
        } catch (const std::exception&) {
            // The items go with the window anyway.
        }
    }
    CDropTree::OnDestroy();
}

void CFuturesTreeCtrl::OnItemExpanded(pf::NMHDR* hdr, pf::LRESULT* result) {
    const auto* nm = reinterpret_cast<const pf::NMTREEVIEW*>(hdr);
    const pf::HTREEITEM item = nm->itemNew.hItem;
    const bool expanded = (GetItemState(item, pf::TVIS_EXPANDED) & pf::TVIS_EXPANDED) != 0;
    // Used for an item without a record; otherwise the record's own pair of images decides.
    int image = expanded ? 1 : 0;
    if (const CFuturesContract* c = GetContract(item)) image = expanded ? c->expandedImage : c->image;
    SetItemImage(item, image, image);
    if (result != nullptr) *result = 0;
}

// The combo steps the selection with the arrow keys without our MoveSelection; a selection we
// did not make ourselves (hot tracking, our own steps) is such a step and commits the pick.
void CFuturesTreeCtrl::OnSelChanged(pf::NMHDR* hdr, pf::LRESULT* result) {
    const auto* nm = reinterpret_cast<const pf::NMTREEVIEW*>(hdr);
    if (result != nullptr) *result = 0;
    // TVC_UNKNOWN is the cause reported for a selection made by program, so mouse and keyboard
    // selections inside the tree wait for a click or Return.
    if (m_nSelecting != 0 || nm->action != pf::TVC_UNKNOWN) return;
    currentItem = nm->itemNew.hItem;
    CommitSelection();
    PostMessage(WM_SHOW_PICKED_SYMBOL);
}

pf::LRESULT CFuturesTreeCtrl::OnShowPickedSymbol(pf::WPARAM, pf::LPARAM) {
    // After a step onto a group item this is still the last picked symbol, since CommitSelection
    // leaves it alone there.
    SetCurrentText(shownSymbol);
    if (comboBox != nullptr && comboBox->GetSafeHwnd()) comboBox->Invalidate();
    return 0;
}
