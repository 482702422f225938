#pragma once
// COptionChainListCtrl: one side (calls or puts) of the option chain window's chain, an
// owner-data list. Rows stay in the order the option server sent them and are shown all at
// once when the chain's end marker arrives. Only the rows the list view reports as cached
// (LVN_ODCACHEHINT) hold an option Level I subscription, in the owner view's name; a quote
// rewrites its row only while the row is in that range. Downward scrolling settles its
// subscriptions once, when the scrolling ends (SB_ENDSCROLL, or the release of Down / Page Down).
//
// Row clicks reach the parent view the ordinary way (NM_CLICK, NM_DBLCLK with the item); the
// view reads the chosen row back through GetItemText.
//
// Threading: QueueQuote runs on the dispatcher thread and touches only the quote ring;
// everything else runs on the user-interface thread. The rows lock guards the row array while
// rows are appended and cleared.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/ServerFrame.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/MessageRing.h"

class CFormViewUpdateWnd;

// One chain row: NUL-terminated texts as the server sent them, each cut to its slot.
struct COptionChainRow {
    static constexpr int kSymbolBytes = 100;
    static constexpr int kExchangeBytes = 4;
    static constexpr int kTextBytes = 20;
    // Level I field numbers kept in `level1` (fields 12, 13 and 15 to 17 are kept, not shown).
    enum Field : int {
        kOpen = 2, kHigh = 3, kLow = 4, kPreviousClose = 5, kLast = 6, kBid = 7, kAsk = 8,
        kBidSize = 9, kAskSize = 10, kVolume = 11, kExpiration = 14, kOpenInterest = 18, kStrike = 19,
    };
    static constexpr int kFirstLevel1 = 2;
    static constexpr int kLastLevel1 = 19;

    char symbol[kSymbolBytes] = {};
    char exchange[kExchangeBytes] = {};
    char change[kTextBytes] = {};
    char percentChange[kTextBytes] = {};
    char level1[kLastLevel1 - kFirstLevel1 + 1][kTextBytes] = {};

    char* Field(int k) { return level1[k - kFirstLevel1]; }
    const char* Field(int k) const { return level1[k - kFirstLevel1]; }
    // change = last - previous close (0 when last is 0); percent = change / previous close * 100
    // (0 when previous close is 0); "%.4f" and "%.2f".
    void ComputeChange();
    // The text kept for list column `col` (0..12), "" for another column.
    const char* ColumnText(int col) const;
    // The text the list shows in column `col`: the option's quotes (last, change, bid, ask,
    // open, high, low) in one notation, "%.2f", whatever form the server wrote them in; any
    // other column (the strike names the contract) as kept.
    std::string DisplayText(int col) const;
};

// What reading a chain message gave.
enum class ChainRowKind { Row, End, UnknownSymbol, NotPermitted, NotARow };

// Parses an 'O' chain message (SOH, 'O', one byte, underlying, option symbol, Level I fields 1
// to 19) into `row`; every copy is bounded by its slot. Pure: shared with the fuzz target.
ChainRowKind ReadOptionChainRow(const char* message, int length, COptionChainRow& row);

// The option symbol of a quote message of kind '2', '3', '4' or '6' (after the byte that
// follows the kind for '2' and '4', right after the kind for '3' and '6', up to the first
// comma). Empty for another kind or a malformed message.
std::string_view OptionQuoteSymbol(const char* message, int length);

// Applies a quote message to `row` (whose symbol the caller matched). '2': exchange, last and
// the day's volume as the trade catalogue gives them; '3': exchange, bid, bid size, ask, ask
// size; '4': last (and exchange) for the codes 'A' and 'J' only, the field of its code for
// 'G', 'E', 'F', 'I' and 'V'; '6': Level I fields 1 to 19 except expiration and strike, then
// the change is computed again. False when nothing was applied.
bool ApplyOptionQuote(const char* message, int length, COptionChainRow& row);

class COptionChainListCtrl : public CColorListCtrl {
public:
    static constexpr int kRowCapacityStep = 1024;
    static constexpr int kQuoteRingSlots = 1000;
    static constexpr int kColumnCount = 13;
    static constexpr uint32_t kSubscriptionMask = 0x100;

    static constexpr pf::COLORREF kNegativeChangeText = pf::RGB(255, 0, 0);
    static constexpr pf::COLORREF kChangeText = pf::RGB(0, 128, 0);
    static constexpr pf::COLORREF kEvenRowBk = pf::RGB(255, 255, 255);
    static constexpr pf::COLORREF kOddRowBk = pf::RGB(255, 237, 190);
    static constexpr pf::COLORREF kPlainText = pf::RGB(0, 0, 0);

    // A range of rows, first to last inclusive; empty when first > last.
    struct Range {
        int first = 0;
        int last = -1;
        bool Empty() const { return first > last; }
        bool operator==(const Range&) const = default;
    };

    COptionChainListCtrl();
    ~COptionChainListCtrl() override;

    // The window whose name the rows' quotes are subscribed under (the chain view).
    void SetOwnerView(CFormViewUpdateWnd* view) { m_ownerView = view; }
    CFormViewUpdateWnd* GetOwnerView() const { return m_ownerView; }
    // Room for `count` rows without growing.
    void ReserveRows(int count);

    // User-interface thread: one 'O' message routed to this list (the view passes the end and
    // error markers to both lists).
    void AddRow(const char* message, int length);
    // Unsubscribes every row and empties the list.
    void ClearRows();

    // Dispatcher thread: a quote of kind '2', '3', '4' or '6' (others ignored) into the quote
    // ring; WM_SERVER_DATA is posted to the list.
    void QueueQuote(const char* message, int length);
    // User-interface thread (the WM_SERVER_DATA handler): applies the queued quotes to the
    // rows of the current range; returns how many messages were taken.
    int DrainQuotes();

    // ---- read-back (user-interface thread) ----
    int GetRowCount() const;
    const COptionChainRow* GetRow(int index) const;
    // The rows the list view last reported cached, as adjusted by scrolling.
    Range GetCurrentRange() const { return m_current; }
    // The rows whose quotes are subscribed now.
    Range GetSubscribedRange() const { return m_subscribed; }
    bool IsDownwardScrollPending() const { return m_pendingDown; }
    CMessageRing& QuoteRing() { return *m_quotes; }

protected:
    // Colour hooks.
    bool IsDraw() override { return true; }
    bool OnDraw(pf::DC* /*dc*/) override { return false; }
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF TextColorForItem(int, pf::UINT, pf::LPARAM) override { return kPlainText; }
    pf::COLORREF BkColorForItem(int item, pf::UINT, pf::LPARAM) override { return RowBk(item); }
    pf::COLORREF BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) override { return RowBk(item); }
    pf::COLORREF TextColorForSubItem(int item, int col, pf::UINT state, pf::LPARAM data) override;

    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool PreTranslateMessage(pf::MSG* msg) override;
    void OnVScroll(pf::UINT code, pf::UINT pos, pf::Wnd* bar) override;
    void OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnDestroy() override;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;

private:
    static pf::COLORREF RowBk(int item) { return (item & 1) ? kOddRowBk : kEvenRowBk; }
    void OnCacheHint(int first, int last);
    // From the subscribed range to the current range: the rows that leave are unsubscribed,
    // the rows that join are subscribed.
    void UpdateSubscriptions();
    void Subscribe(int first, int last);
    void Unsubscribe(int first, int last);
    void FillDisplayText(pf::LVITEM& item) const;

    CFormViewUpdateWnd* m_ownerView = nullptr;
    mutable std::mutex m_rowsLock;
    std::vector<std::unique_ptr<COptionChainRow>> m_rows;
    std::unordered_map<std::string, size_t> m_rowIndex;   // option symbol -> its row
    std::unique_ptr<CMessageRing> m_quotes;
    Range m_current;
    Range m_subscribed;
    int m_span = 0;
    bool m_firstHint = true;
    bool m_keyScroll = false;
    bool m_pendingDown = false;
    CServerRequest m_request;
};
