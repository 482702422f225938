#pragma once
// CPrintListCtrl: the time-and-sales list of one symbol — the latest 50 prints and quotes,
// newest on top. Live rows are inserted at the top and push the older ones down; rows of the
// day's prints history are appended below one another while the list fills. Each row has one
// text colour: a trade by its price against the best bid and ask, a quote by its side, a
// history row by the direction of its price.
//
// The list is virtual (owner data, always 50 items): the rows live here, and the list asks for
// the texts and colours of the cells it shows. The owner inserts six columns (0 empty and
// zero-wide, 1 price, 2 volume, 3 time, 4 market maker, 5 exchange) and parses the server's
// messages; this control knows nothing of the server.
//
// Threading: the add operations run on the owner's worker thread while the user-interface
// thread draws. Rows, colours and prices are kept under one lock held only for a copy; the
// list's item count is set without waiting for the user-interface thread, which repaints when
// it next draws.
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "quotes/PrintFilters.h"
#include "shell/controls/ColorListCtrl.h"

class CPrintListCtrl : public CColorListCtrl {
public:
    static constexpr int kRowCount = 50;
    static constexpr pf::COLORREF kGreen = prints::kGreen;
    static constexpr pf::COLORREF kRed = prints::kRed;
    static constexpr pf::COLORREF kWhite = prints::kWhite;
    static constexpr pf::COLORREF kYellow = prints::kYellow;

    // Columns by index; their display order is the user's.
    enum Column { kColRef = 0, kColPrice, kColVolume, kColTime, kColMmid, kColExchange, kColumnCount };

    // One row: fixed text fields, each NUL-terminated (176 bytes).
    struct PrintRow {
        char price[30];
        char volume[30];
        char time[32];
        char exchange[60];
        char mmid[24];
    };
    static_assert(sizeof(PrintRow) == 176);

    CPrintListCtrl();
    ~CPrintListCtrl() override;

    // Live rows. kind: 'L' trade, 'B' bid, 'A' ask, 'D' level-2 bid, 'C' level-2 ask; any
    // other character makes a plain row. formatPrice 1 writes the price from the number with
    // four decimals after the kind's letter; otherwise the price text follows the letter.
    // The text form moves the last price; the number form (fraction-priced futures) does not.
    void AddPrintRow(std::string_view priceText, std::string_view volumeText, std::string_view timeText,
                     std::string_view exchangeText, std::string_view mmidText, int formatPrice, char kind);
    void AddPrintRowDouble(std::string_view priceText, double price, std::string_view volumeText,
                           std::string_view timeText, std::string_view exchangeText, std::string_view mmidText,
                           int formatPrice, char kind);
    // History rows, appended below the ones before while fewer than 50 were appended since the
    // last ClearRows. Not repainted: the owner calls RefreshRows when the history is complete.
    // The text form shows its price with four decimals as the live rows do; the number form
    // shows the text it is given (a futures price in its notation).
    void AppendHistoryRow(std::string_view priceText, std::string_view volumeText, std::string_view timeText,
                          std::string_view exchangeText);
    void AppendHistoryRowDouble(std::string_view priceText, double price, std::string_view volumeText,
                                std::string_view timeText, std::string_view exchangeText);
    // Empties every row (colours stay), the history count and the last price.
    void ClearRows();
    // Sets the item count to 50 again, which repaints the list.
    void RefreshRows();

    // The background answered by the colour hooks; also switches redrawing on. The owner sets
    // the list window's own background itself.
    void SetBackColor(pf::COLORREF colour);
    void SetBestBid(double price);
    void SetBestAsk(double price);
    // A new colour applies to rows added afterwards.
    void SetBelowBidColor(pf::COLORREF c);
    void SetAtBidColor(pf::COLORREF c);
    void SetAtAskColor(pf::COLORREF c);
    void SetAboveAskColor(pf::COLORREF c);
    void SetBetweenColor(pf::COLORREF c);
    void SetLevel1BidColor(pf::COLORREF c);
    void SetLevel1AskColor(pf::COLORREF c);
    void SetLevel2BidColor(pf::COLORREF c);
    void SetLevel2AskColor(pf::COLORREF c);
    // Whether a column is shown: the width of a hidden column cannot be changed (hiding it,
    // width 0, is the owner's work).
    void SetShowPrice(int flag);
    void SetShowVolume(int flag);
    void SetShowTime(int flag);
    void SetShowMmid(int flag);
    void SetShowExchange(int flag);
    // Prints whose cents (rounded) are not a multiple of the step are dropped unless they lie
    // at least the step away from the last price (prints::PassesPriceStep). Kept between 1 and
    // 99 cents; a step of 1 filters nothing.
    void SetPriceStep(int cents);

    // The text of a cell (the list's display-info request): column 0 empty, 1 to 5 their row
    // field; other columns untouched.
    void OnGetDispInfo(pf::LVITEM& item);

    // Copies for the owner and the tests, under the rows' lock.
    PrintRow GetRow(int index) const;
    pf::COLORREF GetRowColor(int index) const;
    int GetHistoryCount() const;
    double GetLastPrice() const;
    double GetBestBid() const;
    double GetBestAsk() const;
    int GetPriceStep() const;

    // The number a price text reads as (prints::ReadPrice).
    static double ReadPrice(std::string_view text) { return prints::ReadPrice(text); }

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
    // Everything below m_lock is read by the drawing thread and written by the worker.
    bool PassesPriceStepLocked(double price) const;
    // Shifts the rows down and fills the top one; the caller has passed the filter.
    void InsertTopLocked(std::string_view priceText, double price, std::string_view volumeText,
                         std::string_view timeText, std::string_view exchangeText, std::string_view mmidText,
                         int formatPrice, char kind);
    bool AppendLocked(std::string_view priceText, double price, std::string_view volumeText,
                      std::string_view timeText, std::string_view exchangeText);
    pf::COLORREF RowColourOf(int item) const;
    void SetColour(pf::COLORREF prints::PrintColours::*field, pf::COLORREF c);
    void ShowFlag(int column, int flag);

    mutable std::mutex m_lock;
    prints::PrintRowRing<PrintRow, kRowCount> m_rows;
    int m_historyCount = 0;
    pf::COLORREF m_backColor = pf::RGB(0, 0, 0);
    double m_lastPrice = 0.0;
    double m_bestBid = 0.0;
    double m_bestAsk = 0.0;
    prints::PrintColours m_colours;
    std::array<int, 5> m_showColumn{1, 1, 1, 1, 1};   // columns 1 to 5
    int m_priceStep = 1;
};
