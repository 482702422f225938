#pragma once
// CRediBookListCtrl: one side (bids or asks) of the INCA order book. Like CBookListCtrl it
// keeps exactly 50 rows sorted by price and paints each price level in one of seven rotating
// colours; it differs in four ways:
// - opening orders ("OPNG", or the stand-in prices 9,999,999 and -1) sit above every priced
//   order;
// - a new order goes below the orders already at its price (oldest first);
// - the shares carry the order's size code: "500(f)" when below the code's threshold,
//   "5000(5)" when at or above it;
// - a fourth column shows "X" for an order routed elsewhere.
//
// Columns, created by the owner: 0 reference (hidden, the key of every update), 1 price,
// 2 shares, 3 routed mark, 4..9 blank. The rows live in the control (owner data).
//
// Threading: the rows are guarded by the list's own lock; any thread may call the operations
// (the book worker applies the feed, the user-interface thread recolours). No lock is held
// while the list notifies anybody.
#include <array>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "books/BookListCtrl.h"
#include "shell/controls/ColorListCtrl.h"

class CRediBookListCtrl : public CColorListCtrl {
public:
    static constexpr int kCapacity = 50;
    static constexpr int kLevels = 7;
    static constexpr int kColumns = 10;
    // The level colours of every ECN book.
    static constexpr const pf::COLORREF (&kDefaultLevelColors)[kLevels] = CBookListCtrl::kDefaultLevelColors;
    // The stand-in prices of an opening order in the feed (bids and asks).
    static constexpr double kOpeningBid = 9999999.0;
    static constexpr double kOpeningAsk = -1.0;
    // Where an opening order counts among priced ones: above every one of them, whatever price
    // the feed sends (a bid above the bids' stand-in would otherwise pass the opening orders).
    static constexpr double kOpeningBidRank = std::numeric_limits<double>::max();
    static constexpr double kOpeningAskRank = std::numeric_limits<double>::lowest();

    CRediBookListCtrl();
    ~CRediBookListCtrl() override;

    // ---- the book ----
    void ClearBook();
    // A snapshot row, appended below the others as the server sends them. `opening` 'O' marks
    // an opening order, `routed` 'T' a routed one; `sizeCode` 0 for none. Nothing once full.
    void AppendSnapshotRow(std::string_view shares, std::string_view price, std::string_view reference,
                           char opening, char routed, char sizeCode);
    // An order added or changed: 1 when the reference was shown (a given price moves it, below
    // the others of its price), -1 when not (it is then inserted). `flags` starts with 'T' for
    // a routed order. Empty price or shares texts are "not given".
    int AddOrder(std::string_view price, std::string_view shares, std::string_view reference, char side,
                 std::string_view flags, char sizeCode);
    // As AddOrder for a shown reference, but an unchanged price only updates the shares; an
    // unknown reference is left out (-1). `placement` 'F' puts an opening order at the very
    // top, anything else below the opening orders already shown.
    int ReplaceOrder(std::string_view price, std::string_view shares, std::string_view reference, char side,
                     std::string_view flags, char sizeCode, char placement);
    // Shares 0: the order leaves; above 0: its remaining size (shown as given); below 0: that
    // many fewer (the order leaves when none remain). 1 when found, -1 when not.
    int RemoveOrder(std::string_view shares, std::string_view reference);

    // Inserts an order at its place. False when it falls beyond the 50th row or the side is not
    // 'B' or 'S'.
    bool InsertOrderRow(std::string_view shares, std::string_view price, std::string_view reference, char side,
                        std::string_view flags, char sizeCode, char placement);
    // The first row whose price `x` does not precede among the first `count` filled rows
    // (opening orders counted as above). No lock taken: the caller holds it or owns the list.
    int FindInsertPosition(double x, int count, char side) const;

    // The shares text as shown for size code `code` (0 or an unknown code: unchanged).
    static std::string FormatShares(std::string_view shares, char code);
    // The threshold of a size code in shares; -1 for no threshold.
    static long SizeThreshold(char code);

    // ---- colours ----
    void SetLevelColor(int level, pf::COLORREF color);
    pf::COLORREF GetLevelColor(int level) const;
    void RefreshLevelColors();

    // ---- reading ----
    int GetCount() const;
    int GetRowLevel(int row) const;          // -1 for a blank row
    pf::COLORREF GetRowColor(int row) const; // CLR_DEFAULT for a blank row
    std::string GetRowText(int row, int column) const;

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    struct Row {
        char reference[20];
        char price[24];
        char shares[32];
        char routed[2];
        bool opening;
        double value;          // the shown price read as a number (0 for an opening order)
        pf::COLORREF color;
        int level;
    };
    static void Blank(Row& r);
    static double Value(const Row& r, char side);
    bool Filled(int row) const { return row >= 0 && row < count_; }
    int FindLocked(std::string_view reference) const;
    pf::COLORREF LevelColorLocked(int level) const { return levelColors_[static_cast<std::size_t>(level)]; }
    void SetLevelLocked(Row& r, int level);
    bool RemoveRowLocked(int row);
    bool InsertLocked(std::string_view shares, std::string_view price, std::string_view reference, char side,
                      std::string_view flags, char sizeCode, char placement);
    void MoveLocked(int row, std::string_view price, std::string_view shares, char side, std::string_view flags,
                    char sizeCode, char placement);
    void DisplayText(pf::LVITEM& item) const;

    mutable std::mutex lock_;
    std::array<Row, kCapacity> rows_{};
    std::array<pf::COLORREF, kLevels> levelColors_{};
    int count_ = 0;
    int snapshotLevel_ = 0;
    double snapshotPrice_ = 0.0;
};
