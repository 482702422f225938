#pragma once
// CMarketView: the quote grid window ("MarketView" n ".mar"). One row per instrument of the
// document's symbol map, shown in a CQuoteGridCtrl. Level I messages ('2' trade, '3' bid and
// ask, '4' one field, '6' full record) that the dispatcher routes to the window are copied
// into its ring by OnServerMessage and applied to the rows and cells by a worker of its own.
// Stocks are subscribed on the main server, options and futures on the option server.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread and only puts into the ring. The worker and the user-interface thread
// change the symbol map, its rows, the grid's items and the column positions only while they
// hold the document's map lock, so a row is never renumbered or deleted under a quote being
// applied. The worker starts once the grid is built, never waits for the user-interface
// thread, and reaches it only by posted messages (a refused symbol's row removal and box) and
// link broadcasts made after it released the lock. OnDestroy stops and joins it first.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/controls/ImageList.h"
#include "quotes/AddSymbolDlg.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/MarketViewQuotes.h"
#include "quotes/QuoteGridCtrl.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowWorker.h"

class CMarketView : public CFormViewUpdateWnd, public IAddSymbolTarget {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "MarketView";
    // The busiest window (a quote stream for up to 200 symbols): room for about 80 ms of a busy
    // market, so the trades behind a stalled worker outlast the quotes a full ring drops first.
    static constexpr int kRingSlots = CMessageRing::kMaxCapacity;
    // Arrow images of the Symbol column.
    static constexpr int kArrowDown = 0;
    static constexpr int kArrowUp = 1;
    // Posted to the window itself by the worker: remove the oldest refused symbol's row and
    // show its box.
    static constexpr pf::UINT kNoticeMessage = pf::WM_USER + 843;

    CMarketView();
    ~CMarketView() override;

    CMarketViewDoc* GetMarketViewDoc() const;
    CQuoteGridCtrl& Grid() { return m_Grid; }

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- rows (user-interface thread) ----
    // Adds a row for the key unless it is shown already; 1 in every case. A key that could
    // not stand in a frame adds nothing.
    int AddSymbol(const std::string& key, int kind);
    // AddSymbol; the row's first full record then passes its symbol to the linked windows.
    void AddSymbolAndLink(const std::string& key, int kind) override;
    // Removes the row of the key (a symbol the server does not know or refuses); false when
    // the key has no row.
    bool RemoveSymbolRow(const std::string& key);
    // Rewrites the whole grid from the symbol map.
    void RefreshRows();

    // ---- commands ----
    void OnColumns();
    void OnDeleteRow();
    void OnFont();
    void OnColors();
    void OnGridLines();
    void OnAddSymbol();
    void OnAlwaysOnTop();
    void OnPrint();

    // ---- state for tests and the presenter ----
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    // Messages the worker has applied.
    uint64_t Applied() const { return m_Worker.Handled(); }
    bool WorkerRunning() const { return m_Worker.Running(); }
    bool IsInitialised() const { return m_bInitialised.load(); }
    // Grid position of a data column (MarketViewColumn), -1 when hidden.
    int ColumnPosition(int column) const;
    bool IsLinkPending() const { return m_bLinkPending.load(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnUpdateGridLines(pf::CmdUI* ui);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnSymbolEntered(pf::WPARAM item, pf::LPARAM column);
    pf::LRESULT OnDeleteKey(pf::WPARAM item, pf::LPARAM);
    pf::LRESULT OnSortColumn(pf::WPARAM column, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnNotice(pf::WPARAM, pf::LPARAM);
    void OnRowClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result);

private:
    // The quote path's way into the window (worker thread, map lock held).
    class QuoteSink : public CMarketViewQuotes::Sink {
    public:
        explicit QuoteSink(CMarketView& view) : view_(view) {}
        void SetCellText(int item, int column, std::string_view text) override;
        void SetItemArrow(int item, int image) override;
        void RemoveRow(const std::string& key, bool notPermitted) override;
        bool TakeLinkPending() override;

    private:
        CMarketView& view_;
    };

    void MarketViewWorker(const char* message, int length);

    // ---- user-interface side ----
    void BuildColumns();
    void WriteRowLocked(const CMarketViewRow& row);
    void SubscribeRestoredRows();
    void ApplyColors();
    void ApplyFont();
    void LayoutGrid();
    CMarketViewRow* RowAtLocked(int item) const;
    void DeleteItemRow(int item);
    void RemoveSubscription(const CMarketViewRow& row);
    // Queues a refused symbol: its row goes and its box shows on the user-interface thread.
    void PostNotice(std::string key, std::string text);
    void StartWorker();
    void StopWorker();

    CQuoteGridCtrl m_Grid;
    pf::ImageList m_Arrows;
    CMarketViewDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    CWindowWorker m_Worker;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bLinkPending{false};

    // Copies of the document's settings (user-interface thread); the positions are read by
    // the worker under the map lock.
    std::array<int32_t, kMarketViewColumns> m_Show{};
    std::array<int32_t, kMarketViewColumns> m_Width{};
    CMarketViewQuotes::Positions m_Position{};
    QuoteSink m_Sink{*this};
    CQuoteGridCtrl::Colors m_Colors;
    int m_nGridLines = 1;
    pf::LogFont m_LogFont;
    pf::Font m_Font;

    std::mutex m_NoticeLock;
    std::deque<std::pair<std::string, std::string>> m_Notices;   // key, box text
    CSymbolDropTarget m_DropTarget;
};
