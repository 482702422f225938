#pragma once
// CPositionMonitorListCtrl: the position monitor's tape — the last 50 trades and quotes of the
// account's symbols, newest on top, each row coloured by its kind and, for a trade, by its
// price against the symbol's best bid and ask. Beside the rows it keeps the symbol table (last
// shown price, cumulative volume, best bid and ask, instrument kind, currency) that the
// monitor's worker updates and from which the monitor's quote subscriptions are made.
//
// The list is virtual (owner data, always 50 items): the rows live here and the list asks for
// the texts and colours of the cells it shows.
//
// Threading: rows are added on the owner's worker thread while the user-interface thread
// draws; rows, row colours and settings are kept under one lock held only for a copy. The
// symbol table has a lock of its own (taken also by the trade engine's calls on the dispatcher
// thread); the subscription operations hold it while they call the subscription tables, which
// take only their own locks and window rings' locks inside it. The two locks never nest.
#include <array>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"
#include "quotes/PrintFilters.h"
#include "shell/controls/ColorListCtrl.h"

class CFormViewUpdateWnd;

class CPositionMonitorListCtrl : public CColorListCtrl, public prints::PrintColourSetters<CPositionMonitorListCtrl> {
public:
    static constexpr int kRowCount = 50;
    static constexpr pf::COLORREF kGreen = prints::kGreen;
    static constexpr size_t kMaxTableSymbol = 23;
    static constexpr size_t kMaxCurrency = 11;

    // One row: fixed text fields, each NUL-terminated.
    struct MonitorRow {
        char price[30];
        char size[30];
        char time[32];
        char exchange[30];
        char symbol[30];
        char mmid[10];
        char currency[14];
    };

    CPositionMonitorListCtrl();
    ~CPositionMonitorListCtrl() override;

    // The window whose subscriptions the table's operations make.
    void SetOwner(CFormViewUpdateWnd* owner);

    void ClearRows();
    void SetBackColor(pf::COLORREF colour);
    // The trade and quote colours: SetBelowBidColor .. SetLevel2AskColor (prints::PrintColourSetters).
    // column 1..7; other columns are ignored.
    void SetColumnShown(int column, int flag);
    // Cents; clamped to 1..99.
    void SetPriceStep(int cents);

    // ---- the symbol table ----
    // kind: 0 stock, 1 option, 2 futures. A symbol held already keeps its kind. An empty
    // symbol, or one longer than kMaxTableSymbol, is not added (false).
    bool AddSymbol(std::string_view symbol, int kind);
    bool RemoveSymbol(std::string_view symbol);
    bool HasSymbol(std::string_view symbol) const;
    // -1 for a symbol not in the table (prices -1.0); setters then return false.
    double GetLastPrice(std::string_view symbol) const;
    bool SetLastPrice(std::string_view symbol, double v);
    int GetVolume(std::string_view symbol) const;
    bool SetVolume(std::string_view symbol, int v);
    // Whether a cumulative volume was reported for the symbol since it entered the table.
    bool HasVolume(std::string_view symbol) const;
    // A Level I day volume (0 says nothing).
    void ReportVolume(std::string_view symbol, long long volume);
    // The size of a trade message from the symbol's stored volume, which it moves on
    // (prints::TradeSize); a symbol not in the table starts from an unknown volume. nullopt:
    // no row.
    std::optional<long long> TakeTradeSize(std::string_view symbol, char subKind, long long sizeOrVolume,
                                           long long totalVolume);
    double GetBestBid(std::string_view symbol) const;
    bool SetBestBid(std::string_view symbol, double v);
    double GetBestAsk(std::string_view symbol) const;
    bool SetBestAsk(std::string_view symbol, double v);
    // The buffer is left as it is for a symbol not in the table.
    bool GetCurrency(std::string_view symbol, std::string& out) const;
    bool SetCurrency(std::string_view symbol, std::string_view text);  // cut to kMaxCurrency
    int GetKind(std::string_view symbol) const;
    // The symbols, head (newest) first.
    std::vector<std::string> Symbols() const;

    // ---- the owner's subscriptions ----
    // Every symbol: stock on the main table (Level I, and Level II with the flag), option and
    // futures on the option table; the requests go out whatever the table answers.
    void SubscribeAll(bool level2);
    // Every symbol leaves its table with the mask the owner holds for it.
    void UnsubscribeAll();
    // Stocks to Level I and II, and the Level II request.
    void SubscribeLevel2();
    // Stocks back to Level I; the Level II cancel goes only for a symbol nobody holds at
    // Level II any more.
    void UnsubscribeLevel2();

    // ---- rows ----
    // kind 'L' trade, 'B' bid, 'A' ask; any other character a plain green row. False when the
    // price step filter dropped the row.
    bool AddMonitorRow(std::string_view symbol, std::string_view priceText, std::string_view sizeText,
                       std::string_view timeText, std::string_view exchangeText, std::string_view mmidText,
                       char kind);

    void OnGetDispInfo(pf::LVITEM& item);

    // Copies for the owner and the tests.
    MonitorRow GetRow(int index) const;
    pf::COLORREF GetRowColor(int index) const;
    int GetPriceStep() const;

protected:
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    int OnCreate(pf::CREATESTRUCT* cs) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForItem(int item, pf::UINT state, pf::LPARAM data) override;
    bool IsNotifySubItemDraw(int item, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;
    pf::COLORREF BkColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

private:
    friend class prints::PrintColourSetters<CPositionMonitorListCtrl>;

    struct SymbolEntry {
        std::string symbol;
        double lastPrice = 0.0;
        prints::CumulativeVolume volume;
        double bestBid = 0.0;
        double bestAsk = 0.0;
        int kind = 0;
        std::string currency;
    };
    SymbolEntry* FindLocked(std::string_view symbol);
    const SymbolEntry* FindLocked(std::string_view symbol) const;
    template <class F>
    bool UpdateEntry(std::string_view symbol, F&& f);
    void SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c);
    pf::COLORREF RowColourOf(int item) const;
    pf::COLORREF BackColour() const;

    mutable pf::CriticalSection m_tableLock;
    std::list<SymbolEntry> m_table;   // front: head
    CFormViewUpdateWnd* m_pOwner = nullptr;

    mutable std::mutex m_rowLock;
    pf::COLORREF m_backColor = 0;
    prints::PrintRowRing<MonitorRow, kRowCount> m_rows;
    prints::PrintColours m_colours;
    std::array<int, 8> m_shown{0, 1, 1, 1, 1, 0, 1, 0};   // by column, 0 unused
    int m_priceStep = 1;
};
