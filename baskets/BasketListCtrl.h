#pragma once
// CBasketListCtrl: the basket window's grid, one row per line of the shown basket. Every cell
// of a line except "No.", "Cost" and "Message" is changed in place: the first click on a row
// selects it, a click on a cell of the focused row opens a drop-down list (CInPlaceCombo) or a
// text editor (CInPlaceListEdit) over the cell. The edit's end (LVN_ENDLABELEDIT) is written
// into the line under the store's lock, moves the window's quote subscription when the symbol
// key changes, and sends the whole store to the server.
//
// Texts that a frame of the server would cut differently (comma, SOH, ETX, other control
// bytes) are refused where they are typed: the cell keeps its value and a message box says why.
// Text editors stop at the width of the line's field.
//
// Threading: the user-interface thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ListCtrl.h"

class CBaskets;
struct CBasketLine;

class CBasketListCtrl : public pf::ListCtrl {
    PF_DECLARE_MESSAGE_MAP()
public:
    enum Column : int {
        kColNo = 0, kColCountry, kColSymbol, kColOrderType, kColSide, kColRoute, kColCondition, kColTif,
        kColPeriod, kColQualifier, kColStopLimit, kColPrice, kColQuantity, kColReserve, kColMmid, kColSource,
        kColCost, kColMessage, kColumnCount
    };
    static constexpr int kComboId = 462;
    static constexpr int kEditId = 463;

    CBasketListCtrl();
    ~CBasketListCtrl() override;

    // Set when the window inserts the columns.
    void SetOwner(CBaskets* owner) { m_pOwner = owner; }
    CBaskets* Owner() const { return m_pOwner; }

    // The name of the basket the grid shows; empty when none.
    const std::string& ShownName() const { return m_strShown; }
    void SetShownName(std::string name) { m_strShown = std::move(name); }

    // ---- columns and cells ----
    static const char* Heading(int col);
    static int Alignment(int col);                          // LVCFMT_*
    // The drop-down choices of a column; empty for a text or fixed column.
    static const std::vector<std::string>& Choices(int col);
    static bool IsComboColumn(int col);
    static bool IsTextColumn(int col);
    // The longest text a text column's editor takes (the line's field width without its
    // terminator); 0 for other columns.
    static int MaxTextChars(int col);
    // The texts of a line's row (kColumnCount cells, "No." = index + 1, "Cost" and "Message" empty).
    static std::vector<std::string> RowTexts(const CBasketLine& line, int index);
    // Writes RowTexts into row `row` (which must exist).
    void ShowLine(int row, const CBasketLine& line);

    // ---- editing ----
    // Row and column under a client point; row -1 when none.
    int HitTestEx(pf::POINT pt, int* col) const;
    // The editors over a cell; null when the column does not exist or is too narrow.
    pf::Wnd* ShowInPlaceList(int item, int col, const std::vector<std::string>& choices, int selected);
    pf::Wnd* EditSubLabel(int item, int col);
    // Applies an edit's end: `text` null means cancelled. Returns true when a line changed
    // (and the store went to the server).
    bool ApplyEdit(int item, int col, const char* text);

    // The window's subscription counter, on its behalf (kind 0 stock, 1 option, 2 futures).
    void SubscribeSymbol(std::string_view key, int kind);
    void UnsubscribeSymbol(std::string_view key, int kind);

    // The cell's left edge in client coordinates (columns in display order); false when the
    // column does not exist.
    bool CellLeft(int item, int col, int* left, int* width) const;

protected:
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    // A second click in quick succession arrives as a double click: it edits all the same.
    void OnLButtonDblClk(pf::UINT flags, pf::POINT pt) override { OnLButtonDown(flags, pt); }
    void OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) override;
    void OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    void TakeFocusForScroll();

    CBaskets* m_pOwner = nullptr;
    std::string m_strShown;
};
