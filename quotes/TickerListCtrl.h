#pragma once
// CTickerListCtrl: the ticker window's list — the latest 1,000 trades and quotes of all the
// window's symbols, newest on top, each row coloured by its kind and, for a trade, by its price
// against the symbol's best bid and ask. Beside the rows it keeps the window's quote table (last
// shown price, cumulative volume, best bid and ask, currency per symbol), which the worker fills
// from the server's messages and the colouring and the price-step filter read.
//
// The list is virtual (owner data, always 1,000 items): the rows live here and the list asks for
// the texts and colours of the cells it shows. The owner inserts eight columns (0 empty, 1
// Symbol, 2 Price, 3 Volume, 4 Time, 5 MMID, 6 Exchange, 7 Currency) and parses the messages.
//
// Threading: rows are added and the table updated on the owner's worker thread while the
// user-interface thread draws, clears and edits the symbols. The table has its own lock, the
// rows and settings another; neither is held while the other is taken.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quotes/PrintFilters.h"
#include "shell/controls/ColorListCtrl.h"

class CTickerListCtrl : public CColorListCtrl, public prints::PrintColourSetters<CTickerListCtrl> {
public:
    static constexpr int kRowCount = 1000;
    static constexpr pf::COLORREF kGreen = prints::kGreen;

    // Columns by index; their display order is the user's.
    enum Column {
        kColRef = 0, kColSymbol, kColPrice, kColVolume, kColTime, kColMmid, kColExchange, kColCurrency,
        kColumnCount
    };

    // One row: fixed NUL-terminated text fields.
    struct TickerRow {
        char price[30];
        char size[30];
        char time[32];
        char exchange[30];
        char symbol[30];
        char mmid[10];
        char currency[14];
    };

    CTickerListCtrl();
    ~CTickerListCtrl() override;

    // Empties every row (colours stay) and repaints.
    void ClearRows();

    // The background answered by the colour hooks; also switches redrawing on.
    void SetBackColor(pf::COLORREF colour);
    // A new colour applies to rows added afterwards. The level-2 colours are kept but rows of
    // participant quotes arrive as 'B' and 'A' and take the level-1 colours. One at a time:
    // SetBelowBidColor .. SetLevel2AskColor (prints::PrintColourSetters).
    void SetColours(const prints::PrintColours& colours);
    // Whether column 1 to 7 is shown: the width of a hidden column (and of column 0) cannot be
    // changed by the user. Other columns are ignored.
    void SetColumnShown(int column, int flag);
    // Cents; kept between 1 and 99.
    void SetPriceStep(int cents);

    // The quote table. A getter for a symbol not in the table answers -1 (-1.0 for prices, an
    // empty currency); a setter for one changes nothing and answers false.
    // instrument: 0 stock, 1 option, 2 futures (whose prices are read through the notation
    // table).
    void AddSymbol(std::string_view symbol, int instrument = 0);
    // The instrument a symbol was added with; -1 for one not in the table.
    int GetInstrument(std::string_view symbol) const;
    bool RemoveSymbol(std::string_view symbol);
    bool HasSymbol(std::string_view symbol) const;
    std::vector<std::string> Symbols() const;
    double GetLastPrice(std::string_view symbol) const;
    bool SetLastPrice(std::string_view symbol, double price);
    int GetVolume(std::string_view symbol) const;
    // A level-1 volume: 0 changes nothing, any other value is the symbol's known volume.
    bool SetVolume(std::string_view symbol, int volume);
    double GetBestBid(std::string_view symbol) const;
    bool SetBestBid(std::string_view symbol, double price);
    double GetBestAsk(std::string_view symbol) const;
    bool SetBestAsk(std::string_view symbol, double price);
    std::string GetCurrency(std::string_view symbol) const;
    // Cut to 7 bytes.
    bool SetCurrency(std::string_view symbol, std::string_view currency);
    // The size of a trade message for the symbol, updating its stored volume in the same step
    // (prints::TradeSize); nullopt when the trade makes no row or the symbol is not listed.
    std::optional<long long> TakeTradeSize(std::string_view symbol, char subKind, long long sizeOrVolume,
                                           long long totalVolume);

    // Puts one row on top unless the price-step filter drops it; true when added. kind: 'L'
    // trade, 'B' bid, 'A' ask; any other makes a plain green row. Texts are cut to their fields.
    bool AddTickerRow(std::string_view symbol, std::string_view priceText, std::string_view sizeText,
                      std::string_view timeText, std::string_view exchangeText, std::string_view mmidText,
                      char kind);

    // The text of a cell (the list's display-info request): column 0 empty, 1 the symbol as
    // shown (prints::SymbolText), 2 to 7 their row field.
    void OnGetDispInfo(pf::LVITEM& item);

    // Copies for the owner and the tests.
    TickerRow GetRow(int index) const;
    pf::COLORREF GetRowColor(int index) const;
    int GetPriceStep() const;
    int GetColumnShown(int column) const;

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
    friend class prints::PrintColourSetters<CTickerListCtrl>;

    pf::COLORREF RowColourOf(int item) const;
    void SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c);

    prints::CPrintQuoteTable m_table;

    // Rows and settings.
    mutable std::mutex m_lock;
    prints::PrintRowRing<TickerRow, kRowCount> m_rows;
    pf::COLORREF m_backColor = pf::RGB(0, 0, 0);
    prints::PrintColours m_colours;
    std::array<int, 7> m_showColumn{1, 1, 1, 1, 1, 1, 1};   // columns 1 to 7
    int m_priceStep = 1;
};
