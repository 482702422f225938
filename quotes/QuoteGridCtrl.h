#pragma once
// CQuoteGridCtrl: the list of the market view. It draws the quote cells in the view's colours
// (the four change columns by their sign, filled rows in alternating backgrounds, the empty
// items and the spare columns in the background colour), lets the user type a new symbol into
// the first empty item, tells its owner (the parent window) of the Delete key, column clicks
// and entered symbols by message, keeps the placeholder column 0 and the spare columns at and
// after the data-column count from being resized or moved, and sorts its filled items by a
// column for the owner.
//
// Layout the owner builds: column 0 the placeholder "Refrence", columns 1 .. C-1 the shown data
// columns ("Symbol" first when shown), then the spare columns; items 0 .. F-1 show rows, the
// items after them are empty. The owner keeps C (SetDataColumnCount) and F (SetFilledRowCount)
// up to date.
//
// Threading: the entry, sorting and item bookkeeping run on the user-interface thread. The
// counts and colours may be set from any thread (atomics and a small lock); the colour hooks
// read them while the list is drawn.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Messages.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/InPlaceEditors.h"
#include "shell/controls/ListComparators.h"

// To the owner (the parent): a symbol was typed into cell (wParam item, lParam column); the
// cell holds the text in upper case.
inline constexpr pf::UINT WM_GRID_SYMBOL_ENTERED = pf::WM_USER + 256;
// To the owner: the Delete key, wParam the selected item or -1 (as WPARAM).
inline constexpr pf::UINT WM_GRID_DELETE_KEY = pf::WM_USER + 512;
// To the grid: close the symbol entry if it is open (hide and empty the edit).
inline constexpr pf::UINT WM_GRID_HIDE_ENTRY = pf::WM_USER + 548;

// The entry edit of the grid: the cell edit that also refuses, as typed, every character a
// server frame cannot carry (a comma, SOH, ETX and the other control characters).
class CQuoteGridEntryEdit : public CCellEdit {
protected:
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
};

class CQuoteGridCtrl : public CColorListCtrl {
public:
    static constexpr int kMinItemCount = 50;
    static constexpr int kEntryEditId = 182;
    static constexpr int kMaxSymbolChars = 16;

    struct Colors {
        pf::COLORREF downtick = pf::RGB(255, 0, 0);
        pf::COLORREF uptick = pf::RGB(0, 128, 0);
        pf::COLORREF textBack = pf::RGB(192, 192, 192);
        pf::COLORREF altBack = pf::RGB(255, 255, 255);
        pf::COLORREF back = pf::RGB(128, 128, 128);
        pf::COLORREF text = pf::RGB(0, 0, 0);
        int period = 1;   // alternate-row period N; below 1 is taken as 1
    };

    // What a typed symbol text is, before it becomes a row.
    enum class SymbolCheck { Ok, Empty, TooLong, BadChar };
    // More than 16 characters: TooLong; a comma, a control character or a byte outside
    // printable ASCII: BadChar.
    static SymbolCheck CheckSymbolText(std::string_view text);

    CQuoteGridCtrl() = default;
    ~CQuoteGridCtrl() override;

    // ---- colours (any thread) ----
    void SetColors(const Colors& colors);
    Colors GetColors() const;

    // ---- row and column bookkeeping ----
    int GetFilledRowCount() const { return m_nFilledRows.load(); }
    void SetFilledRowCount(int count) { m_nFilledRows.store(count); }
    int GetDataColumnCount() const { return m_nDataColumns.load(); }
    void SetDataColumnCount(int count) { m_nDataColumns.store(count); }

    // Inserts an empty item at `item` with empty texts in every column.
    void InsertEmptyItem(int item);
    // Deletes every item, then inserts `filled` empty items and more up to 50 (the owner
    // writes the rows' texts afterwards).
    void ResetItems(int filled);
    // Deletes the item and appends empty items until the grid holds 50 again. The owner lowers
    // the filled-row count itself when the item showed a row.
    void DeleteItemKeepMinimum(int item);

    // ---- symbol entry ----
    // After a symbol was accepted: opens the entry on a new empty item at the filled-row count
    // (only while column 1 is "Symbol" and the edit exists).
    void BeginSymbolEntry();
    // A person typing into the grid: the first character opens the entry on the first empty item
    // (scrolled into view) holding it, and the keys after it go on there. False where no symbol
    // can be typed (column 1 is not "Symbol") or an entry is open already.
    bool BeginTypedEntry(char first);
    // Closes the entry if it is open (what WM_GRID_HIDE_ENTRY does).
    void HideEntry();
    bool IsEntryVisible() const;
    int GetEntryItem() const { return m_nEntryItem; }
    int GetEntryColumn() const { return m_nEntryColumn; }
    // The edit, null until the first entry created it.
    pf::Edit* GetEntryEdit() { return m_bEditCreated ? &m_edit : nullptr; }

    // ---- sorting ----
    // Text columns sort byte by byte; every other column by its number.
    static bool IsTextSortColumn(std::string_view headerText);
    // Sorts the filled items by `column` (before the data-column count; otherwise nothing
    // happens and the result is empty). Repeated calls on one column alternate ascending and
    // descending; another column starts ascending. Ties are ordered by the other columns and
    // then by the item's place before the sort. Writes the texts, item data and images of the
    // columns before the data-column count back in the sorted order and returns, per new
    // position p, the item that was at p before: the owner moves its rows accordingly.
    std::vector<int> SortByColumn(int column);
    // The same with the kind and direction given; does not touch the last sort.
    std::vector<int> SortFilledItems(int column, bool byNumber, bool descending);
    int GetLastSortColumn() const { return m_nLastSortColumn; }
    bool IsLastSortDescending() const { return m_bLastSortDescending; }
    bool WasColumnClicked() const { return m_bColumnClicked; }

protected:
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) override;
    void OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) override;
    bool OnMouseWheel(pf::UINT flags, short delta, pf::POINT pt) override;

    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

    // Entry steps (user-interface thread).
    void OnDoubleClick(int item, int subItem);
    void PlaceEntryEdit();
    void OnEntryDone();
    void OnEntryCancel();
    void OnHideEntry() { HideEntry(); }

private:
    bool CreateEntryEdit();
    std::string HeaderText(int column) const;
    bool IsFixedColumn(int column) const;

    std::atomic<int> m_nFilledRows{0};
    std::atomic<int> m_nDataColumns{0};
    mutable std::mutex m_colorLock;
    Colors m_colors;

    CQuoteGridEntryEdit m_edit;
    bool m_bEditCreated = false;
    bool m_bEntryOpen = false;   // an entry is under way (its edit may be scrolled out of sight)
    int m_nEntryItem = -1;
    int m_nEntryColumn = 1;
    std::string m_strSavedText;

    int m_nLastSortColumn = -1;
    bool m_bLastSortDescending = false;
    bool m_bColumnClicked = false;
};
