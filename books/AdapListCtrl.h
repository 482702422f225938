#pragma once
// CAdapListCtrl: the five-level aggregated depth grid of the ADAP book. Row i (0..4) is price
// level i: "Level" reads "1st".."5th", then bid price and its total depth, ask price and its
// total depth. The grid always shows 100 rows; rows 5 and above stay blank and uncoloured.
//
// Columns, built by SetupColumns: 0 the hidden "refrence", 1 "Level", 2 "Bid Price",
// 3 "Total Depth", 4 "Ask Price", 5 "Total Depth", then ten blank ones.
//
// Threading: the level cells and colours are guarded by the list's own lock. The window's
// worker writes levels while the user-interface thread recolours and the presenter reads;
// no lock is held while the list notifies anybody.
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/controls/ColorListCtrl.h"

class CAdapListCtrl : public CColorListCtrl {
public:
    static constexpr int kLevels = 5;
    static constexpr int kRows = 100;
    static constexpr int kColumns = 16;
    // Widths of the columns "Level" .. the ask "Total Depth".
    static constexpr int kSizedColumns = 5;
    static constexpr pf::COLORREF kDefaultLevelColors[kLevels] = {
        pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
        pf::RGB(210, 210, 166)};

    CAdapListCtrl();
    ~CAdapListCtrl() override;

    // The 16 columns with their headings, widths and alignment, and the extended styles.
    void SetupColumns();

    // One side of one level (`level` 0..4, side 'B' or 'A'). Empty texts blank the cells.
    // False (nothing changed) for a level or side outside those.
    bool SetLevel(int level, char side, std::string_view price, std::string_view depth);
    // Empties the price and depth cells of all five levels.
    void ClearLevels();

    void SetLevelColor(int level, pf::COLORREF color);
    pf::COLORREF GetLevelColor(int level) const;

    // The text a cell shows (any row, any column).
    std::string GetCellText(int row, int column) const;
    // The background of a row as drawn: its level colour for rows 0..4, else CLR_DEFAULT.
    pf::COLORREF GetRowColor(int row) const;

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    bool OnEraseBkgnd(pf::DC* dc) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    // Price and depth of one side of a level.
    struct Side {
        char price[24];
        char depth[24];
    };
    struct Level {
        Side bid;
        Side ask;
    };
    void DisplayText(pf::LVITEM& item) const;

    mutable std::mutex lock_;
    std::array<Level, kLevels> levels_{};
    std::array<pf::COLORREF, kLevels> colors_{};
};
