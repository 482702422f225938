#pragma once
// CTicker: the ticker window ("Ticker" n ".tic"). One scrolling print list of the trades and
// quotes of a whole symbol list (stocks, options, futures), newest on top, filtered by kind,
// size, price step and market participant. Trades, bids and asks, Level I records and, with
// level 2 on, participant quotes that the dispatcher routes to the window are copied into its
// ring by OnServerMessage and turned into rows by a worker of its own (CTickerFeed).
//
// Subscriptions: a stock is held with mask 1 (Level I) or, with level 2 on, mask 3 and both
// requests; an option with 0x100 and a futures contract with 0x200 on the option server. A
// symbol is removed with the mask the window holds, so the server's unsubscriptions go out
// when the last holder leaves.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread and only puts into the ring. The worker reads a copy of the filter and
// writes the list's rows and quote table (each under the list's locks); it never waits for the
// user-interface thread and reaches it only by posted messages (a refused symbol's box).
// OnDestroy stops and joins it first.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Objects.h"
#include "quotes/TickerFeed.h"
#include "quotes/TickerListCtrl.h"
#include "quotes/TickerViewDoc.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowWorker.h"

class CTicker : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "Ticker";
    static constexpr int kRingSlots = 1000;
    // Posted to the window itself by the worker: the oldest refused symbol's box.
    static constexpr pf::UINT kNoticeMessage = pf::WM_USER + 845;
    static constexpr size_t kMmidTextMax = 11;

    CTicker();
    ~CTicker() override;

    CTickerViewDoc* GetTickerDoc() const;
    CTickerListCtrl& List() { return m_List; }

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- commands ----
    void OnFont();
    void OnBackColor();
    void OnCustomize();
    void OnEditSymbols();
    void OnColumns();
    void OnAlwaysOnTop();

    // ---- state for tests and the presenter ----
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    uint64_t Applied() const { return m_Worker.Handled(); }
    bool WorkerRunning() const { return m_Worker.Running(); }
    bool IsInitialised() const { return m_bInitialised.load(); }
    prints::PrintFilter GetFilter() const { return m_Feed.GetFilter(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnNotice(pf::WPARAM, pf::LPARAM);

private:
    void StartWorker();
    void StopWorker();
    void LayoutList();
    // Every column gets its stored width, a hidden one 0; the user can then resize only the
    // shown ones.
    void ApplyColumnWidths();
    void ApplyColors();
    void ApplyFont();
    // The filter from the document's settings.
    prints::PrintFilter FilterFromDoc() const;
    // Stock: the mask for the current level-2 setting.
    uint32_t StockMask() const;
    // Puts the symbol in the quote table and subscribes it (stocks by the level-2 setting).
    void AddAndSubscribe(const CTickerSymbol& s);
    void Unsubscribe(const CTickerSymbol& s);
    // Queues a refused symbol: its subscription goes and its box shows on the user-interface
    // thread.
    void PostNotice(const std::string& key, char marker);

    CTickerListCtrl m_List;
    CTickerViewDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    CTickerFeed m_Feed;
    CWindowWorker m_Worker;
    std::atomic<bool> m_bInitialised{false};
    pf::LogFont m_LogFont;
    pf::Font m_Font;

    std::mutex m_NoticeLock;
    std::deque<std::pair<std::string, char>> m_Notices;   // key, marker
    CSymbolDropTarget m_DropTarget;
};
