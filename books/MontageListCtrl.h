#pragma once
// CMontageListCtrl: one side (bids or asks) of a Level II montage: market-maker quotes and the
// levels of the merged ECN books, sorted by price (bids falling, asks rising; a new row goes
// below the older rows of its price), exactly 50 rows, grouped into price levels painted in
// seven rotating colours, with ECN rows marked. It also picks the best route at the top.
//
// Columns, created by the owner: 0 row key (hidden; "%s%d" of book code and level for book
// rows), 1 tick mark ("=", "+", "-"), 2 MMID, 3 price ("%.4f"), 4 size (book rows in
// hundreds), 5 blank. The rows live in the control itself (owner data): the list always shows
// 50 rows, the filled ones first; the owner makes no items.
//
// Threading: the rows, colours and level step are guarded by the list's own lock; any thread
// may call any operation (the Level II and book workers, the user-interface thread for
// settings and hotkeys). An update holds the lock only for the change and allocates nothing.
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/controls/ColorListCtrl.h"

class CMontageListCtrl : public CColorListCtrl {
public:
    static constexpr int kCapacity = 50;
    static constexpr int kLevels = 7;
    static constexpr int kRouteScanEntries = 50;
    static constexpr pf::COLORREF kDefaultLevelColors[kLevels] = {
        pf::RGB(255, 255, 128), pf::RGB(128, 255, 0), pf::RGB(128, 255, 255), pf::RGB(255, 0, 0),
        pf::RGB(192, 192, 192), pf::RGB(255, 128, 255), pf::RGB(255, 128, 0)};

    CMontageListCtrl();
    ~CMontageListCtrl() override;

    // ---- quotes ----
    // One market-maker quote on this side ('B' or 'S'). An empty text means "not given"; a
    // price or size of 0 removes the MMID's row. `bestPrice` (the side's best price as the
    // caller knows it) is not needed. Unless the quote removed a row, the price as shown
    // ("%.4f") is written to `shownPrice` when given.
    void UpdateMarketMaker(std::string_view mmid, std::string_view priceText, std::string_view sizeText, char side,
                           double bestPrice = 0.0, std::string* shownPrice = nullptr);
    // A row of a Level II snapshot, inserted without looking for an older row of the MMID;
    // nothing for a price of 0.
    void InsertQuoteRow(std::string_view mmid, std::string_view priceText, std::string_view sizeText,
                        std::string_view key, char side, std::string* shownPrice = nullptr);
    // One level (1..) of a merged ECN book: size in shares, shown in hundreds; under 100
    // shares the level is not shown.
    void UpdateBookLevel(std::string_view bookCode, int level, double price, int size, char side);
    void InsertBookLevel(std::string_view bookCode, double price, int size, int level, char side);
    void ClearRows();

    // ---- levels and colours ----
    // The price distance that starts a new level, in price units (dollars); 0 means 0.0001.
    void SetLevelStep(double step);
    double GetLevelStep() const;
    // Recomputes every row's level from the shown texts (after the step changed); a
    // difference equal to the step stays in the level.
    void RecolorLevels();
    void SetLevelColor(int level, pf::COLORREF color);
    pf::COLORREF GetLevelColor(int level) const;
    void SetEcnColor(pf::COLORREF color);
    pf::COLORREF GetEcnColor() const;
    // Re-applies the level colours to every filled row (after the colours changed).
    void RefreshLevelColors();

    // ---- removals (MMIDs compared on their first four characters) ----
    void RemoveMarketMakerRows();                         // every row that is not an ECN or book
    void RemoveMmidRows(std::string_view mmid);           // a book source switched off
    void RemoveListedMmids(const std::vector<std::string>& list);
    void RemoveFilteredMmids(const std::vector<std::string>& list) { RemoveListedMmids(list); }
    // Every row whose MMID is neither listed nor a merged book ("isbk", "arbk", "nybk", "inbk").
    void RemoveUnlistedMarketMakers(const std::vector<std::string>& list);

    // ---- route pickers: among the rows at the top price, the largest size wins (the higher
    // row on a tie); false and an empty route when none qualifies ----
    // ECN rows whose route is available.
    bool GetTopEcnRoute(std::string& route) const;
    // Any row, market makers included, without an availability check; also its size.
    bool GetTopRouteWithMostShares(std::string& route, int& shares) const;
    // Rows whose MMID is one of the caller's entries (a route-scan list of up to 50 codes),
    // whose route is available; `shares`, when given, gets the winner's size.
    bool GetTopListedRoute(std::string& route, const std::vector<std::string>& list, int* shares = nullptr) const;
    bool GetTopListedRoute(std::string& route, const char (*list)[8], int entries = kRouteScanEntries,
                           int* shares = nullptr) const;

    // ---- reading ----
    int GetRowCount() const;
    int GetRowLevel(int row) const;                // 0.. for filled rows, -1 for blank ones
    pf::COLORREF GetRowColor(int row) const;       // CLR_DEFAULT for a blank row
    bool IsRowEcn(int row) const;
    std::string GetRowText(int row, int column) const;
    static bool IsEcnMmid(std::string_view mmid);

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnEraseBkgnd(pf::DC* dc) override;
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    struct Row {
        char key[16];
        char tick[2];
        char mmid[12];
        char price[24];
        char size[16];
        double value;         // the shown price as a number
        double levelPrice;    // the price of the first row of the row's level
        pf::COLORREF color;
        int level;
        bool ecn;
    };
    enum class Bound { Strict, Inclusive };

    static void Blank(Row& r, double price);
    bool JoinsLevel(double price, double levelPrice, Bound bound) const;
    void SetLevelLocked(Row& r, int level, double levelPrice);
    // Levels of rows from..count-1 from the row above, by the level rule.
    void RelevelFromLocked(int from, Bound bound);
    int InsertPositionLocked(double value, char side) const;
    // Inserts a prepared row (texts and value set) at its sorted place; false when it falls
    // beyond the 50th row.
    bool InsertRowLocked(Row& row, char side);
    void RemoveRowLocked(int row);
    int FindMmidLocked(std::string_view mmid) const;
    int FindKeyLocked(std::string_view key) const;
    void InsertBookLevelLocked(std::string_view bookCode, double price, int size, int level, char side);
    template <class Pred>
    void RemoveWhereLocked(Pred pred);
    template <class Qualifies, class Map>
    bool PickTopRoute(std::string& route, int* shares, Qualifies qualifies, Map map, bool needAvailable) const;
    void DisplayText(pf::LVITEM& item) const;

    mutable std::mutex lock_;
    std::array<Row, kCapacity> rows_{};
    std::array<pf::COLORREF, kLevels> levelColors_{};
    pf::COLORREF ecnColor_ = pf::RGB(0, 0, 0);
    double levelStep_ = 0.0001;
    long levelStepMillionths_ = 100;
    int count_ = 0;
};
