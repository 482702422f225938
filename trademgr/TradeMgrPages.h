#pragma once
// The trade-log and position pages of the trade manager's sheet, and the list behaviour they
// share: sort by a header click, column widths and orders kept in the trade manager's
// document, key capture into a key text with the order hotkeys passed to the view, the
// view's context menu. The stock page also passes a row's symbol to the linked windows
// (double click) or drags it away.
//
// Threading: user-interface thread only. RefreshPositions and FillOrders walk the trade
// engine's lists each under its own lock, never two at once.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hotkeys/HotkeyKeys.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "trademgr/OrderListCtrl.h"
#include "trademgr/PositionListCtrl.h"

class CFormViewUpdateWnd;
class COrderTicket;
struct COrderRow;

// The displayed symbol of a symbol key: "USMSFT" -> "MSFT", "DEBAY" -> "DE:BAY", "AB" -> "AB".
std::string DisplaySymbolOf(std::string_view key);
// The TIF column's word ("DAY", "MIN", "GTC", "IOC", "SEC"; empty otherwise) and the
// liquidity column's ("Add", "Take", "Out" for T, F, X; empty otherwise).
const char* TifWord(char tif);
const char* LiquidityWord(char c);
// The symbol key of a displayed symbol (upper-cased): "msft" -> "USMSFT", "de:bay" -> "DEBAY".
std::string SymbolKeyOfDisplay(std::string_view shown);
// A quotient as the position pages show it: blank when the divisor is 0 (never inf or nan).
std::string FormatQuotient(double numerator, double divisor, const char* format);

// The shared part of every list page of the sheet.
class CTradeMgrListPage : public pf::PropertyPage {
public:
    explicit CTradeMgrListPage(pf::UINT templateId);

    // The trade manager view: hotkey commands and the context menu go to it. Not owned.
    void SetOwner(pf::Wnd* owner) { m_owner = owner; }
    pf::Wnd* GetOwner() const { return m_owner; }

    // The document's arrays of this page: widths indexed by column (entry 0 unused, the
    // document's layout) and the 50-entry order array. Not owned; they outlive the page.
    void SetColumnStore(std::span<int32_t> widths, std::span<int32_t> order) {
        m_widths = widths;
        m_order = order;
    }
    // From the document to the list (widths as their low 16 bits; column 0 stays 0).
    void ApplyColumnWidths();
    void ApplyColumnOrder();
    // From the list to the document (WM_COLUMN_WIDTHS / WM_COLUMN_ORDER); return 1.
    pf::LRESULT SaveColumnWidths(pf::WPARAM = 0, pf::LPARAM = 0);
    pf::LRESULT SaveColumnOrder(pf::WPARAM = 0, pf::LPARAM = 0);

    // Header click (WM_LIST_COLUMN_CLICK, wParam the column): sorts the rows; returns 1.
    pf::LRESULT SortByColumn(pf::WPARAM column, pf::LPARAM = 0);
    // The remembered sort: the column last sorted, bit 7 when descending; -1 for none.
    int SortState() const { return m_sortState; }

    // The hotkey key path; the page's own commands (the trade manager's hotkeys) end here with
    // the text of the combination matched, any other hotkey goes on to the frames.
    bool PreTranslateMessage(pf::MSG* msg) override;
    const std::string& KeyText() const { return m_keyText; }

    virtual pf::ListCtrl& List() = 0;

protected:
    // Sorting: the sortable columns and rows, and whether a header sorts as a number.
    virtual int SortableColumns() = 0;
    virtual int SortableRows() = 0;
    virtual bool IsNumericHeader(std::string_view header) const = 0;

    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT pt) override;
    void OnCancelLastOrder();
    void OnSellAllLongs();
    void OnBuyAllShorts();
    void OnExitAllPositions();
    void OnCancelAllOrders();
    void OnCancelReplace();
    pf::LRESULT OnListColumnClick(pf::WPARAM wParam, pf::LPARAM lParam) { return SortByColumn(wParam, lParam); }
    pf::LRESULT OnColumnWidths(pf::WPARAM wParam, pf::LPARAM lParam) { return SaveColumnWidths(wParam, lParam); }
    pf::LRESULT OnColumnOrder(pf::WPARAM wParam, pf::LPARAM lParam) { return SaveColumnOrder(wParam, lParam); }

    PF_DECLARE_MESSAGE_MAP()

private:
    void SendKeyCommand(pf::UINT message);

    pf::Wnd* m_owner = nullptr;
    std::span<int32_t> m_widths;
    std::span<int32_t> m_order;
    int m_sortState = -1;
    CHotkeyKeys m_keys;
    std::string m_keyText;
};

// Tab 0, "トレードログ": every listed version of every working order (19 columns).
class CTradeMgrPage1 : public CTradeMgrListPage {
public:
    enum { IDD = 140 };
    static constexpr int kListId = 1245;
    static constexpr int kColumnCount = 19;
    CTradeMgrPage1();

    // Empties the list and lists the trade engine's working orders.
    void FillOrders();
    // Internal message 4: a row at the top; 25 (a row of the log-in's list): a row at the end,
    // unless the page already shows that order in that state. The list comes again at every
    // log-in after a reconnect and describes the same orders.
    void InsertOrderRow(const COrderRow& row);
    void AppendOrderRow(const COrderRow& row);

    // The price text of the Price column for a ticket ("MKT", the TSS stop price...).
    static std::string PriceText(const COrderTicket& ticket);

    pf::ListCtrl& List() override { return m_list; }
    COrderListCtrl m_list;

protected:
    bool OnInitDialog() override;
    int SortableColumns() override;
    int SortableRows() override;
    bool IsNumericHeader(std::string_view header) const override;

private:
    void AddTicketRow(int index, const COrderTicket& t);
    void AddRow(int index, const COrderRow& row);

    // Each shown row's order and state (ID, symbol, status, quantity, open, price), so a listed row
    // already shown is found without reading the list back.
    std::unordered_set<std::string> m_shownStates;
};

// The three position pages.
class CTradeMgrPositionPage : public CTradeMgrListPage {
public:
    enum class Kind { Stock, Option, Futures };
    CTradeMgrPositionPage(pf::UINT templateId, int listId, Kind kind);

    // Rebuilds the rows from the trade engine's position lists (matched rows are updated in
    // place, vanished ones deleted, new ones added; blank rows keep 50 items at least).
    void RefreshPositions();

    // The quote-driven cells of the rows showing `key` (every matching row; nothing when the
    // list has no window). The P&L update recomputes Cost, P&L and %P&L of a long row from a
    // bid, of a short row from an ask (0 or no number: absent), and writes the Bid and Ask
    // cells of the texts given.
    void UpdatePositionPnL(std::string_view key, std::string_view bidText, std::string_view askText);
    void SetLastCell(std::string_view key, std::string_view lastText);
    void SetCurrencyCell(std::string_view key, std::string_view currency);

    Kind GetKind() const { return m_kind; }
    int ListId() const { return m_listId; }
    pf::ListCtrl& List() override { return m_list; }
    CPositionListCtrl m_list;

protected:
    bool OnInitDialog() override;
    int SortableColumns() override { return m_list.m_realColumns; }
    int SortableRows() override { return m_list.m_realRows; }
    bool IsNumericHeader(std::string_view header) const override;

private:
    // The real rows showing a displayed symbol; rebuilt when the rows changed under it.
    const std::vector<int>& RowsShowing(const std::string& shown);
    template <class F>
    void ForRowsOf(std::string_view key, F&& f);

    int m_listId;
    Kind m_kind;
    std::unordered_map<std::string, std::vector<int>> m_rowsBySymbol;
    int m_indexedItems = -1;
    int m_indexedRealRows = -1;
};

// Tab 1, "証券ポジション". Double click and drag of a row pass its symbol on.
class CTradeMgrPage2 : public CTradeMgrPositionPage {
public:
    enum { IDD = 142 };
    static constexpr int kListId = 1252;
    CTradeMgrPage2();

    // The window the double click broadcasts for and the drag names (the view).
    void SetLinkOwner(CFormViewUpdateWnd* owner) { m_linkOwner = owner; }
    CFormViewUpdateWnd* GetLinkOwner() const { return m_linkOwner; }
    // The symbol key of a real row ("" for a blank row or no row).
    std::string RowSymbolKey(int item);
    // Double click of `item`: broadcasts its symbol key to the link group; false when nothing
    // was sent (a blank row).
    bool BroadcastRow(int item);

protected:
    void OnDblClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result);
    PF_DECLARE_MESSAGE_MAP()

private:
    CFormViewUpdateWnd* m_linkOwner = nullptr;
};

// Tab 2, "オプションポジション".
class CTradeMgrPage3 : public CTradeMgrPositionPage {
public:
    enum { IDD = 143 };
    static constexpr int kListId = 1255;
    CTradeMgrPage3();
};

// Tab 3, "先物".
class CTradeMgrPage6 : public CTradeMgrPositionPage {
public:
    enum { IDD = 216 };
    static constexpr int kListId = 1437;
    CTradeMgrPage6();
};
