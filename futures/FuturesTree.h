#pragma once
// CFuturesTreeCtrl: the contract tree that drops down below the DOM window's CTreeComboBox.
// Two exchange roots ("CME", "CBOT"), under them the products of g_FuturesProducts in list
// order, under each product its trading sessions and under each session the contract months of
// the rest of the current year and of the whole next year. Picking a month item sends its
// CFuturesContract to the notify window (WM_FUTURES_CONTRACT_PICKED); picking a group item
// only hides the tree.
//
// Symbols carry one year digit (ESZ6 for December 2026), labels two ("DEC26"); the front
// contract's mark ('*') compares the product's year digit with the year's last digit, so it
// works in any decade.
//
// Each item's data is its CFuturesContract; the records belong to the tree and are freed by
// DeleteAllContracts (the DOM window calls it, or the tree itself on destruction in floating
// mode) and, as a last resort, by the destructor.
//
// Threading: the user-interface thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MessageMap.h"
#include "shell/controls/TreeComboBox.h"

class CFuturesProduct;

// Sent (not posted) to the notify window: wParam the picked CFuturesContract* (owned by the
// tree, valid during the call), lParam 0.
inline constexpr pf::UINT WM_FUTURES_CONTRACT_PICKED = pf::WM_USER + 102;

// One tree item's record. Group items (exchange, product, session) have text, path and the two
// images; month items have text (= label), exchange, description, session, label and symbol.
// A record with an empty symbol cannot be picked.
class CFuturesContract {
public:
    virtual ~CFuturesContract() = default;

    static std::unique_ptr<CFuturesContract> Group(std::string text, std::string path, int image = 0,
                                                   int expandedImage = 1);
    static std::unique_ptr<CFuturesContract> Month(std::string text, std::string exchange, std::string description,
                                                   std::string session, std::string label, std::string symbol);

    int image = 0;
    int expandedImage = 1;
    std::string text;
    std::string path;
    std::string exchange;
    std::string description;
    std::string label;
    std::string symbol;
    std::string session;
};

// 'F', 'G', 'H', 'J', 'K', 'M', 'N', 'Q', 'U', 'V', 'X', 'Z' for 1..12; 0 outside.
char FuturesMonthLetter(int month);
// "JAN" ... "DEC" for 1..12; "" outside.
const char* FuturesMonthLabel(int month);

// The month records of one product session for one year, in month order: the months of the
// product's mask, from the current month on in the current year (all of them in a later year).
// Symbol = root + letter + the year's last digit (+ ".G" for the "GLDBX" or "a/c/e" session of
// a product whose two roots are equal); label = month label + two-digit year, prefixed with
// "*" for the product's front contract.
std::vector<std::unique_ptr<CFuturesContract>> MakeContractMonths(const CFuturesProduct& product,
                                                                  std::string_view root, int year,
                                                                  int currentMonth, int currentYear,
                                                                  std::string_view session);

class CFuturesTreeCtrl : public CDropTree {
    PF_DECLARE_MESSAGE_MAP()
public:
    CFuturesTreeCtrl();
    ~CFuturesTreeCtrl() override;

    // Fills the tree from g_FuturesProducts for today's local date (called once by
    // CTreeComboBox::CreateDropTree). comboBox = combo; shownSymbol = symbol.
    void FillContracts(CTreeComboBox* combo, const std::string& symbol) override;
    // The same for a given date (month 1..12, four-digit year).
    void FillContractsForDate(CTreeComboBox* combo, const std::string& symbol, int year, int month);

    // Steps to the next (forward) or previous visible item; when there is one it becomes the
    // current item and the selection, and the pick is committed. False when there is none.
    bool MoveSelection(bool forward) override;
    // Frees every item's record, then deletes every item.
    void DeleteAllContracts();

    // The DOM window sets itself; nothing is sent while it is null.
    void SetNotifyWindow(pf::Wnd* wnd) { notifyWindow = wnd; }
    pf::Wnd* GetNotifyWindow() const { return notifyWindow; }
    // The symbol the combo shows (also the combo's current text).
    const std::string& GetShownSymbol() const { return shownSymbol; }
    pf::HTREEITEM GetCurrentItem() const { return currentItem; }
    CFuturesContract* GetContract(pf::HTREEITEM item) const;

    // Ends a pick: sends the current item's contract (when it has a symbol), focus to the combo.
    void CommitSelection();
    // CommitSelection, then hides the tree.
    void PickCurrent();
    void SelectContractItem(pf::HTREEITEM item);
    // Inserts the record's item as the last child of `parent` (TVI_ROOT for a root item) and
    // takes ownership; null inserts nothing.
    pf::HTREEITEM AddContractItem(std::unique_ptr<CFuturesContract> record, pf::HTREEITEM parent);
    void AddContractMonths(const CFuturesProduct& product, std::string_view root, int year, int currentMonth,
                           int currentYear, std::string_view session, pf::HTREEITEM parent);

    // True in floating-window mode: the tree frees its records on destruction.
    void SetFreesOnDestroy(bool on) { m_bFreeOnDestroy = on; }

protected:
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    // A quick second click picks like the first.
    void OnLButtonDblClk(pf::UINT flags, pf::POINT pt) override { OnLButtonDown(flags, pt); }
    void OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnKillFocus(pf::Wnd* newWnd) override;
    void OnDestroy() override;
    void OnItemExpanded(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnSelChanged(pf::NMHDR* hdr, pf::LRESULT* result);
    pf::LRESULT OnShowPickedSymbol(pf::WPARAM, pf::LPARAM);

private:
    // Posted to itself after a step the combo made: the combo's face shows the picked symbol
    // rather than the item's label the combo took.
    static constexpr pf::UINT WM_SHOW_PICKED_SYMBOL = pf::WM_USER + 103;

    void Hide();

    std::string shownSymbol;
    pf::Wnd* notifyWindow = nullptr;
    pf::HTREEITEM currentItem = nullptr;
    CTreeComboBox* comboBox = nullptr;
    std::vector<std::unique_ptr<CFuturesContract>> m_records;   // the items' records
    int m_nSelecting = 0;                       // our own SelectItem calls under way
    bool m_bFreeOnDestroy = false;
};
