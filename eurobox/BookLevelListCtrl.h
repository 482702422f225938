#pragma once
// CBookLevelListCtrl: one side of the five-level book of the European order boxes (the bid
// list 1423 and the ask list 1424). Row i (0-4) is level i + 1, painted in its level colour;
// the box writes every cell. Only the widths of columns 1-4 may change (the box stores them);
// column 0 and the spare columns keep the widths they were created with.
//
// Threading: the columns, colours and hooks belong to the user-interface thread; cell texts
// (SetItemText, ClearLevels) may be set from the box's worker, the list keeping them under its
// own lock.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "shell/controls/ColorListCtrl.h"

class CBookLevelListCtrl : public CColorListCtrl {
public:
    static constexpr int kRowLimit = 50;
    static constexpr int kLevels = 5;
    static constexpr int kSizedColumns = 5;     // columns 0-4 come from the document
    static constexpr int kSpareColumns = 4;
    static constexpr int kColumns = kSizedColumns + kSpareColumns;
    static constexpr std::array<pf::COLORREF, kLevels> kDefaultLevelColors = {
        pf::RGB(255, 255, 128), pf::RGB(128, 255, 0), pf::RGB(128, 255, 255), pf::RGB(255, 0, 0),
        pf::RGB(192, 192, 192)};

    CBookLevelListCtrl();
    ~CBookLevelListCtrl() override;

    // The columns ("Refrence", "LEVEL", "BID"/"ASK", "VOL", "PARTICIPANTS" with `widths`, then
    // four spare columns `spareWidth` wide), 50 empty rows, the extended styles and no scroll
    // bars. `bidSide` picks the third title and the spare titles (" " on the bid list).
    void SetupColumns(bool bidSide, std::span<const int32_t, kSizedColumns> widths, int spareWidth);

    // Index 0-4; anything else is ignored.
    void SetLevelColor(int index, pf::COLORREF color);
    pf::COLORREF GetLevelColor(int index) const;
    // Rows 0-4: column 0 empty, column 1 "1".."5", columns 2-4 empty.
    void ClearLevels();
    // Columns 2, 3 and 4 of row `row` (0-4); with `skipEmpty` an empty text leaves its cell.
    void SetLevelCells(int row, std::string_view price, std::string_view volume, std::string_view participants,
                       bool skipEmpty);

    std::string GetCellText(int row, int column) const;
    // The background a row is drawn with: its level colour for rows 0-4, CLR_DEFAULT after.
    pf::COLORREF GetRowColor(int row) const;

protected:
    // The level rows are painted through the row and cell hooks: the list must ask for them.
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int column, pf::UINT state, pf::LPARAM data) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    mutable std::mutex colorLock_;
    std::array<pf::COLORREF, kLevels> levelColors_ = kDefaultLevelColors;
};
