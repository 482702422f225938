#pragma once
// The order-history tab of the trade manager's sheet (form 145, "過去のトレードログ"): the user
// picks a date range and filters, the search button sends one order-history query ('Z') to the
// main server and stays disabled until the answer's start or end mark comes back. The answer's
// rows reach the page through the trade manager's drain, one call per internal history message
// (type 0x10 of the trade engine: a row, or the '*' / '@' mark).
//
// The button also comes back when the main server reconnects (a query sent before the drop is
// never answered) and after a time-out without any mark, so a lost answer cannot lock the search.
//
// Threading: user-interface thread (the trade manager drains on it).
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "trademgr/OrderListCtrl.h"
#include "trademgr/TradeMgrPages.h"

// The symbol and trade-ID edits: their texts go into the query frame, so a comma and every
// control character are not inserted when typed (the editing keys still work).
class CHistoryTextEdit : public pf::Edit {
protected:
    void OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
};

// Tab 4, "過去のトレードログ". The owner (SetOwner of the list-page base) is the trade manager view.
class CTradeMgrPage4 : public CTradeMgrListPage {
public:
    enum { IDD = 145 };

    // Control ids of form 145.
    static constexpr int kFromDay = 1148, kFromMonth = 1261, kFromYear = 1173;
    static constexpr int kToDay = 1149, kToMonth = 1263, kToYear = 1174;
    static constexpr int kSearch = 1258;
    static constexpr int kSymbolEdit = 1043, kTradeIdEdit = 1152;
    static constexpr int kSideCombo = 1279, kStatusCombo = 1278;
    static constexpr int kList = 1262;
    static constexpr int kBandHeight = 80;          // the filter band above the list
    static constexpr int kColumnCount = 19;
    static constexpr pf::UINT_PTR kSearchTimer = 4118;  // ticks each second while a search waits
    static constexpr pf::UINT kDefaultTimeoutMs = 30000;

    CTradeMgrPage4();
    ~CTradeMgrPage4() override;

    // The history list (control 1262); a window once the page is created.
    COrderListCtrl& GetList() { return m_list; }
    pf::ListCtrl& List() override { return m_list; }
    COrderListCtrl m_list;

    // ---- what the trade manager's drain calls ----
    // One internal history message (SOH, 0x10, ... ETX): a '*' or '@' mark enables the search
    // button and stops the time-out; a row is added at the end of the list. False when the
    // message is neither (it is dropped with a count).
    bool OnHistoryMessage(std::string_view message);
    // The main server is connected again (after the log-in): enables the search button.
    void OnReconnect();
    // The time-out of an unanswered search (also the page's timer kSearchTimer).
    void OnSearchTimeout();
    // A search that gets no mark within this many ms gives its button back (0: never).
    void SetSearchTimeout(pf::UINT ms) { m_timeoutMs = ms; }

    // ---- the query ----
    // Button 1258: reads the combos and edits, empties the list, sends the query (target 1),
    // disables the button. Does nothing while a symbol or trade ID holds a refused character.
    void OnSearch();
    bool IsSearchEnabled() const;
    // Fits one day combo (kFromDay or kToDay) to the month: 28 to 31 items; a chosen day past
    // the month's end becomes 1. A month outside 1..12 changes nothing.
    void FitDayList(int dayComboId, int year, int month);

    struct Query {
        std::string account;
        int fromDay = 1, fromMonth = 1, fromYear = 2001;
        int toDay = 1, toMonth = 1, toYear = 2001;
        std::string tradeId;   // without the trailing '%'
        char status = '%';
        char side = '%';
        std::string symbolKey; // empty: all symbols
    };
    // The frame SOH 'Z' ... ETX; nullopt when a text field holds ',', SOH, ETX or a control
    // character (the frame is refused, not sent).
    static std::optional<std::string> ComposeQuery(const Query& q);
    // The symbol key of a typed symbol ("msft" gives "USMSFT", "fr:abc" gives "FRABC").
    static std::string SymbolKeyOf(std::string_view typed);
    // False for a text the symbol and trade-ID edits refuse.
    static bool IsAcceptedText(std::string_view text);
    // Status letter of combo 1278's item (index 0..16), '%' for ALL or out of range.
    static char StatusLetter(int index);

    // Page state, for tests and the drain.
    int FirstYear() const { return m_firstYear; }
    Query CurrentQuery() const;   // what a search would send now (account from the session)
    long DroppedMessages() const { return m_dropped; }

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnTimer(pf::UINT_PTR id) override;
    int SortableColumns() override { return kColumnCount; }
    int SortableRows() override;
    bool IsNumericHeader(std::string_view header) const override;

public:
    // Fills the combos for `today` (OnInitDialog uses the local date).
    void InitForDate(int year, int month, int day);

private:
    void OnDateChange(int comboId);
    void EnableSearch(bool enable);
    void AddRow(std::string_view message);

    int m_firstYear = 2001;
    int m_fromDay = 1, m_fromMonth = 1, m_fromYear = 2001;
    int m_toDay = 1, m_toMonth = 1, m_toYear = 2001;
    char m_status = '%';
    char m_side = '%';
    bool m_laidOut = false;
    bool m_sawDrop = false;       // the main server was down since the search
    uint64_t m_searchTick = 0;    // when the pending search was sent

    bool m_searchPending = false;
    pf::UINT m_timeoutMs = kDefaultTimeoutMs;
    long m_dropped = 0;
    std::set<std::string> m_fourPlaceSymbols;   // shown symbols with a sub-cent price in the list

    pf::ComboBox m_fromDayCombo, m_fromMonthCombo, m_fromYearCombo;
    pf::ComboBox m_toDayCombo, m_toMonthCombo, m_toYearCombo;
    pf::ComboBox m_sideCombo, m_statusCombo;
    CHistoryTextEdit m_symbolEdit, m_tradeIdEdit;
};
