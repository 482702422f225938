#pragma once
// The futures time-and-sales panes: the prints of one futures contract, newest on top, in a
// CPrintListCtrl of 50 rows (Price, Volume, Time, Mmid, Exchange) on form 308.
//
// - CFuturesTimeOfSale is the lower right pane of the DOM frame. It has a data path of its
//   own: the DOM window subscribes it (mask 0x200) and the dispatcher hands it the symbol's
//   messages; a worker parses them (CFuturesPrintFeed) and the user-interface thread applies
//   what they produce to the list, in arrival order.
// - CFutureTimeOfSale is the right pane of the futures order box's lower row. It has no data
//   path: the order box fills its list itself.
//
// Both keep their settings in the document of the window they belong to. A pane reaches that
// window through CFuturesTimeOfSaleOwner: set with SetOwner before the initial update, or
// else found as the view in row 0, column 0 of the splitter that holds the pane's own
// splitter (the owner's class implements the interface).
//
// Threading: the panes belong to the user-interface thread, except OnServerMessage (the
// dispatcher's thread, only copies into the ring) and the worker, which only parses and
// queues. A reset (ResetForSymbol) and the messages taken before it are ordered by the ring's
// lock: what was parsed before a reset is never applied after it.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Objects.h"
#include "quotes/PrintListCtrl.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

namespace pf { class Menu; class SplitterWnd; class Thread; class StopToken; }
class CFuturesPrintPane;

// The owner document's fields a pane reads and writes, as pointers the owner fills (they must
// outlive the pane). Columns are in list order: Price, Volume, Time, Mmid, Exchange. A null
// field reads as its default and is not written.
struct CFuturesTimeOfSaleFields {
    int32_t* paneWidth = nullptr;
    int32_t* paneHeight = nullptr;
    std::array<int32_t*, 5> columnWidth{};
    std::array<int32_t*, 5> columnShown{};
    int32_t* columnOrder = nullptr;   // 50 entries
    int32_t* printFilter = nullptr;   // at least 1
    pf::LogFont* font = nullptr;      // the time-and-sales font
    // The DOM pane's own two: time-and-sales on/off and the frame's symbol.
    int32_t* enabled = nullptr;
    const std::string* symbol = nullptr;
};

// The window a pane belongs to (the DOM window or the futures order box).
class CFuturesTimeOfSaleOwner {
public:
    virtual ~CFuturesTimeOfSaleOwner() = default;
    // Asked at the start of the pane's initial update.
    virtual CFuturesTimeOfSaleFields TimeOfSaleFields() = 0;
    // The pane's pointer, during its initial update (before the list has rows).
    virtual void AttachTimeOfSalePane(CFuturesPrintPane* pane) = 0;
    // The end of the pane's initial update (the DOM window's ready flag).
    virtual void TimeOfSalePaneReady() {}
    // A click on the list: the focus goes to the owner's symbol entry.
    virtual void FocusSymbolEntry() {}
    // The DOM pane's context menu: the check marks of the owner's own menu, then the chosen
    // command (33218, 33029, 33168, 33220, 33262, 33286, 33294, 57604) runs as the owner's.
    virtual void PrepareTimeOfSaleMenu(pf::Menu& /*popup*/) {}
    virtual void OnTimeOfSaleCommand(pf::UINT /*commandId*/) {}
};

// One change of the list that a parsed message asks for.
struct CFuturesPrintOp {
    enum class Kind : uint8_t {
        AddPrint,        // a live trade on top (AddPrintRowDouble, kind 'L')
        AppendHistory,   // a history print below (AppendHistoryRowDouble)
        SetBest,         // best bid and/or ask
        Refresh,         // the history is complete
    };
    Kind kind = Kind::AddPrint;
    std::string priceText;
    double price = 0.0;
    std::string volumeText;
    std::string timeText;
    std::string exchangeText;
    bool hasBid = false, hasAsk = false;
    double bid = 0.0, ask = 0.0;
};

// Makes the change in the list as the pane does on the user-interface thread.
void ApplyFuturesPrintOp(CPrintListCtrl& list, const CFuturesPrintOp& op);

// The Level I state the DOM pane keeps of its symbol.
struct CFuturesPrintQuote {
    bool fraction = false;
    char fractionCode = ' ';
    double bid = 0.0;
    double ask = 0.0;
    long long volume = 0;
};

// Parses the futures messages of one symbol into list changes. No window: the worker calls
// Parse, the user-interface thread Reset and ExpectHistory. Every member takes one lock.
class CFuturesPrintFeed {
public:
    // Kinds the pane queues: trade, best bid and ask, field update, Level I, prints history.
    static bool IsQueuedKind(char kind);

    // One message, SOH to ETX (the ETX may be missing); appends what it asks for to `out`.
    // A message of another symbol, of another instrument class than futures, or taken before
    // the last Reset (generation) changes nothing.
    void Parse(const char* message, int length, uint64_t generation, std::vector<CFuturesPrintOp>& out);
    void Parse(const char* message, int length, std::vector<CFuturesPrintOp>& out) {
        Parse(message, length, Generation(), out);
    }

    // A new symbol (or the same one again): the quote starts over, no history is awaited, and
    // everything parsed before is stale. Returns the new generation.
    uint64_t Reset(std::string_view symbol);
    // The pane's history request went out: prints history is taken until its '@'.
    void ExpectHistory();
    bool IsHistoryPending() const;
    uint64_t Generation() const { return m_generation.load(); }
    std::string Symbol() const;
    CFuturesPrintQuote Quote() const;

    // "hh:mm:ss" of a three-byte time field (each byte its value plus 45); empty when the
    // field is not three bytes.
    static std::string TimeText(std::string_view field);

private:
    double PriceOf(std::string_view text) const;
    // A print's price as the list shows it: fraction notation, or the contract's decimals.
    std::string PrintText(std::string_view text, double price) const;
    // The quote's fraction flag and code from the one notation table, after `descriptor`.
    void TakeNotation(std::string_view descriptor, bool record);
    void ParseTrade(char subKind, const char* body, int length, std::vector<CFuturesPrintOp>& out);
    void ParseBidAsk(const char* body, int length, std::vector<CFuturesPrintOp>& out);
    void ParseFieldUpdate(char code, const char* body, int length);
    void ParseLevel1(const char* body, int length, bool complete, std::vector<CFuturesPrintOp>& out);
    void ParseHistory(const char* body, int length, std::vector<CFuturesPrintOp>& out);

    mutable std::mutex m_lock;
    std::string m_symbol;
    CFuturesPrintQuote m_quote;
    bool m_historyPending = false;
    std::atomic<uint64_t> m_generation{0};
};

// What both panes share: the list, its columns, the layout and the font.
class CFuturesPrintPane : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kCaptionHeight = 20;
    static constexpr int kOrderEntries = 50;
    // Widths a shown column comes back at when its stored width is 0 (the price's holds a
    // five-figure price with its trade mark, "T21012.00").
    static constexpr std::array<int, 5> kRestoredWidths{72, 48, 60, 50, 58};
    // Width a shown column keeps when the user drags it to nothing.
    static constexpr int kMinShownWidth = 8;

    CFuturesPrintPane();
    ~CFuturesPrintPane() override;

    // Before the initial update; otherwise the main pane view of the frame is asked.
    void SetOwner(CFuturesTimeOfSaleOwner* owner) { m_pOwner = owner; }
    CFuturesTimeOfSaleOwner* GetOwner() const { return m_pOwner; }

    // The document's time-and-sales font into the pane: caption and list, then a repaint.
    void ApplyFont();
    // The document's shown flags and widths into the list (a shown column with a stored width
    // of 0 comes back at its restored width, stored too); Mmid then refuses width changes.
    void ApplyColumns();

    // The column chooser (mode 3) on the fields' five shown flags; on OK the flags take the
    // choice and true is returned. The caller applies the widths by its own rule.
    static bool ChooseColumns(pf::Wnd* parent, const CFuturesTimeOfSaleFields& fields);

    CPrintListCtrl& PrintList() { return m_List; }
    // Control 1792; null before the form made it.
    pf::Wnd* Caption() const { return m_pCaption; }
    bool IsInitialised() const { return m_bInitialised.load(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

    // A character typed into the pane goes to the window it belongs to, as typed on its form.
    bool PreTranslateMessage(pf::MSG* msg) override;

protected:
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    void OnListClick(pf::NMHDR* hdr, pf::LRESULT* result);

    // Which column of the splitter holding the pane takes the stored width (DOM 1, box 2).
    virtual int SplitterColumn() const = 0;
    // Between the column set-up and the font: the DOM pane takes its switch and attaches.
    virtual void AfterColumns() {}
    // After the layout: the DOM pane subscribes, the order-box pane attaches.
    virtual void AfterLayout() {}

    // Layout of caption and list in a client area of cx x cy.
    void Layout(int cx, int cy);
    // The column widths by the shown flags (all permissions first, Mmid refused after).
    void ApplyWidths();
    CFuturesTimeOfSaleOwner* FindOwner();

    CFuturesTimeOfSaleOwner* m_pOwner = nullptr;
    CFuturesTimeOfSaleFields m_Fields;
    CPrintListCtrl m_List;
    pf::Wnd* m_pCaption = nullptr;
    pf::Font m_Font;
    pf::LogFont m_LogFont;
    std::atomic<bool> m_bInitialised{false};
};

// The DOM frame's pane.
class CFuturesTimeOfSale : public CFuturesPrintPane {
    PF_DECLARE_MESSAGE_MAP()
public:
    // A ring of 1,000 messages of up to 1,024 bytes.
    static constexpr int kRingMessages = 1000;
    static constexpr uint32_t kSubscriptionMask = 0x200;
    // Posted by the worker to the pane: parsed changes wait to be applied.
    static constexpr pf::UINT WM_APPLY_PRINTS = pf::WM_USER + 861;

    CFuturesTimeOfSale();
    ~CFuturesTimeOfSale() override;

    // Dispatcher thread: kinds '2', '3', '4', '6' and 'W' go into the ring, nothing else.
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // The ring and the rows empty; prints parsed before are dropped; the quote starts over
    // with `symbol` as the one whose messages count. Without a symbol the current one stays.
    void ResetForSymbol();
    void ResetForSymbol(std::string_view symbol);
    // The DOM window's time-and-sales switch: 0 stops the draining (the messages wait).
    void SetTradeFeedEnabled(bool enabled);
    bool IsTradeFeedEnabled() const { return m_bTradeFeedEnabled.load(); }
    // Adds the pane to g_OptionSubscriptions (0x200) for the symbol and sends the futures
    // Level I request, then the prints history request (RequestPrintsHistory).
    void SubscribeSymbol(const std::string& symbol);
    // Sends "\x01T2<symbol>\x03" to the option server; prints history is taken from now until
    // its '@'. The DOM window sends the history request only through this.
    void RequestPrintsHistory(const std::string& symbol);
    // Stops the worker (the DOM window calls it first when it closes); joins in OnDestroy.
    void RequestStop();

    // Applies every parsed change now (the WM_APPLY_PRINTS handler's body); user-interface
    // thread. Returns how many changes were applied.
    int ApplyPending();
    // Parses a message on the caller's thread and applies it (tools, fuzzing; no worker).
    void ProcessNow(const char* message, int length);

    const CFuturesPrintFeed& Feed() const { return m_Shared->feed; }
    CMessageRing& Ring() const { return *m_Shared->ring; }
    // Messages the worker parsed; messages whose changes the user-interface thread has
    // handled (applied, or dropped as taken before a reset).
    uint64_t Parsed() const { return m_Shared->parsed.load(); }
    uint64_t Handled() const { return m_nHandled.load(); }
    bool WorkerRunning() const;

protected:
    void OnDestroy() override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    int SplitterColumn() const override { return 1; }
    void AfterColumns() override;
    void AfterLayout() override;
    pf::LRESULT OnApplyPrints(pf::WPARAM, pf::LPARAM);
    void OnUpdateOwnerCommand(pf::CmdUI* ui);

private:
    // What the worker thread co-owns, so a worker that outlives its time-out touches no
    // freed memory.
    struct Shared {
        std::shared_ptr<CMessageRing> ring;
        CFuturesPrintFeed feed;
        std::mutex gateLock;
        std::condition_variable gate;
        std::atomic<bool> stop{false};   // the pane's request, g_StopEvent or the thread's
        std::atomic<bool> initialised{false};
        std::atomic<bool> enabled{false};
        std::atomic<uint64_t> parsed{0};
        // Parsed changes, in arrival order, with the generation they were taken in.
        std::mutex opsLock;
        std::deque<std::pair<uint64_t, std::vector<CFuturesPrintOp>>> ops;
        bool postOutstanding = false;
        std::atomic<pf::HWND> hwnd{};
        bool CanDrain() const { return initialised.load() && enabled.load(); }
        void Wake();
    };
    static void WorkerLoop(const std::shared_ptr<Shared>& shared, const pf::StopToken& token);
    void StopWorker();

    std::shared_ptr<Shared> m_Shared;
    std::unique_ptr<pf::Thread> m_pWorker;
    std::atomic<bool> m_bTradeFeedEnabled{false};
    std::atomic<uint64_t> m_nHandled{0};
};

// The futures order box's pane: the box fills PrintList() itself.
class CFutureTimeOfSale : public CFuturesPrintPane {
public:
    CFutureTimeOfSale();
    ~CFutureTimeOfSale() override;
    // Clears the rows.
    void Reset();

protected:
    int SplitterColumn() const override { return 2; }
    void AfterLayout() override;
};
