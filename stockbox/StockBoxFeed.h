#pragma once
// CStockBoxFeed: the stock box's market-data path. The box's OnServerMessage hook sorts each
// message into one of two rings (quotes, books) or drops it; two worker threads drain them.
// The quote worker keeps the Level I panel, the VWAP line, the price edit, the time-and-sales
// list, the Nasdaq montage and the order status line current; the book worker merges the ECN
// and NYSE books and feeds its levels back into the quote ring as internal frames 5 to 8, so
// every montage write of market data happens on the quote worker, in message order.
//
// Threading: OnServerMessage may be called from any thread and holds only a ring's lock. The
// intake flags are atomics. The eight book lists belong to the book worker and are guarded by
// the feed's book lock, which the user-interface thread takes to clear them; the Level I state
// and the status line are guarded by the feed's state lock (the quote worker writes, any thread
// reads a copy). The options the workers read are swapped whole under a small lock. The
// controls keep their own rows under their own locks. Stop() asks both workers to end and
// joins them; a worker that does not end in time is detached, never killed, and keeps the
// feed's shared core alive.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Types.h"

namespace pf { class Wnd; }
class CStockBox;
class CFormViewUpdateWnd;
class CMontageListCtrl;
class CPrintListCtrl;
class CQuoteSnapshot;
struct CStockBoxSettings;

// The box window and the three lists the feed writes to.
struct CStockBoxFeedView {
    pf::Wnd* box = nullptr;   // the data window (a CFormViewUpdateWnd in the program)
    CMontageListCtrl* bidList = nullptr;
    CMontageListCtrl* askList = nullptr;
    CPrintListCtrl* timeSales = nullptr;
};

// The switches the feed reads: Level II sources, MMID filter and the time-and-sales settings.
struct CStockBoxFeedOptions {
    enum MmidMode : int { AllMmids = 0, EcnOnly = 1, AllButEcn = 2, OneMmid = 3 };

    bool inetBook = false, arcaBook = false, nyseBook = false, incaBook = false;
    bool nasdaqLevel1 = true, nasdaqLevel2 = true;
    bool hideClosedMarketMakers = false;
    std::vector<std::string> mmidFilter;

    // Time and sales.
    bool tsHidden = false;
    int tsMinSize = 0;
    bool tsLevel1 = true, tsLevel2 = false;
    bool tsTrades = true, tsBids = false, tsAsks = false;
    int tsMmidMode = AllMmids;
    std::string tsMmid;

    std::string priceSource = "Null";   // "Last", "Bid", "Ask" or "Null"
};

// The Level I state the order parts read.
struct CStockBoxLevel1 {
    double open = 0, high = 0, low = 0, previousClose = 0, last = 0, vwap = 0;
    double bid = 0, ask = 0, previousBid = 0, previousAsk = 0;
    double price = 0;                 // the box's price (price edit) as the source rule set it
    int bidSize = 0, askSize = 0;
    long volume = 0;
    int lastSize = 0;                 // size of the last trade report
    long previousCumulativeVolume = 0;
    char listingExchange = ' ';
    char shortStatus = ' ';
    int tickTestExempt = 0;
    int downtick = 1;
    std::string currency = "USD";
    std::string description;
    pf::COLORREF bidCaptionColor = pf::RGB(255, 0, 0);
    pf::COLORREF netChangeColor = pf::RGB(0, 0, 0);
    pf::COLORREF vwapLineColor = pf::RGB(0, 0, 0);
    std::string vwapLine;             // text of control 1312
    bool outsideSession = false;
};

// The order status line (edit 1062).
struct CStockBoxStatusLine {
    int lastOrderRef = -1;
    bool eventShown = false;   // an event of the lastOrderRef's order wrote the line
    std::string serverOrderId;
    std::string text;
    pf::COLORREF color = pf::RGB(0, 0, 0);
};

// The box's own steps the quote worker triggers (called on the quote worker's thread; any may be
// empty). The order parts of the box fill them in.
struct CStockBoxFeedHooks {
    std::function<void(std::string_view symbol)> broadcastSymbol;   // first Level I after a typed symbol
    std::function<void(bool locked)> serverLock;                    // '!' frames
    std::function<void(char listingExchange)> refillRoutes;         // Level I record, 'i' frames
    std::function<void(std::string_view symbol)> rebuildPosition;   // short status, order list end, fills
    std::function<void(char shortStatus)> shortStatus;              // Short button rule of the Level I record
    std::function<void(const char* message, int length)> accountRecord;  // 'a' ... 'R' frames
    std::function<void()> levelTotals;                              // after montage changes
    // After a source or filter command changed the switches (user-interface thread); the box
    // copies them into its settings (StoreOptions). The document is updated by the feed.
    std::function<void(const CStockBoxFeedOptions&)> optionsChanged;
};

class CStockBoxFeed {
public:
    static constexpr int kRingSlots = 3000;
    static constexpr int kBookDepth = 50;
    static constexpr int kShownLevels = 5;

    // Internal frame kinds (below 0x20, never sent to a server).
    static constexpr char kMarketHoursChanged = 0x04;
    static constexpr char kBookLevel = 0x05;
    static constexpr char kBookSnapshotEnd = 0x06;
    static constexpr char kBookUnavailable = 0x07;
    static constexpr char kBookSnapshotRow = 0x08;

    enum Book : int { Inet = 0, Arca = 1, Inca = 2, Nyse = 3, BookCount = 4 };

    explicit CStockBoxFeed(CStockBox& box);
    // A feed on a bare window and lists (tests, tools).
    explicit CStockBoxFeed(const CStockBoxFeedView& view);
    ~CStockBoxFeed();
    CStockBoxFeed(const CStockBoxFeed&) = delete;
    CStockBoxFeed& operator=(const CStockBoxFeed&) = delete;

    // ---- lifetime ----
    void Start();
    void Stop();
    // For a feed made before its box's controls existed.
    void SetView(const CStockBoxFeedView& view);
    // Set before Start().
    void SetHooks(const CStockBoxFeedHooks& hooks);

    // Handles every queued message on the caller's thread, books first, until both rings are
    // empty; for a feed whose workers are not running (tools, fuzzing). Returns the count.
    int DrainOnCallerThread();

    // ---- intake ----
    void OnServerMessage(const char* message, short* length, int32_t source);
    // Every market-data state and intake flag a symbol change resets: books cleared, rings
    // emptied, snapshots awaited, the Level I state back to its start.
    void ResetForSymbolChange(bool userEntered);
    void ResetForSymbolChange(bool userEntered, std::string_view symbolKey);
    void SetSymbolKey(std::string_view symbolKey);
    std::string SymbolKey() const;
    void MarkInitialised();
    bool IsInitialised() const;
    // Snapshot flags of the book subscriptions the box sends itself.
    void ExpectBookSnapshot(Book book, bool expected);
    void ExpectLevel2Snapshot();
    void ExpectPrintsHistory();

    // ---- options ----
    CStockBoxFeedOptions Options() const;
    void SetOptions(const CStockBoxFeedOptions& options);
    uint32_t SubscriptionMask() const;
    // The switches as the box's settings hold them, and back.
    static CStockBoxFeedOptions OptionsFromSettings(const CStockBoxSettings& settings);
    void LoadOptions(const CStockBoxSettings& settings);
    void StoreOptions(CStockBoxSettings& settings) const;

    // ---- Level II sources, MMID filter, montage columns (user-interface thread) ----
    void OnLevel2Sources();
    void OnMmidFilter();
    void SetupMontageColumns();
    void SetupMontageColumns(int clientWidth, int clientHeight);
    // The selection change behind OnLevel2Sources, after the dialog: the new six flags.
    void ApplyLevel2Sources(bool inet, bool arca, bool nyse, bool inca, bool nasdaqLevel1, bool nasdaqLevel2);
    void ApplyMmidFilter(const std::vector<std::string>& filter);
    bool IsMmidFiltered(std::string_view mmid) const;
    static bool IsLevel1Participant(std::string_view mmid);
    static const std::vector<std::string>& Level1Participants();

    // ---- state the order parts read ----
    CStockBoxLevel1 Level1() const;
    void CopySnapshot(CQuoteSnapshot& out) const;
    double Last() const;
    double Bid() const;
    double Ask() const;
    char ShortStatus() const;
    int Downtick() const;
    int TickTestExempt() const;
    char ListingExchange() const;
    std::string Currency() const;
    CStockBoxStatusLine StatusLine() const;
    void SetLastOrderRef(int ref);
    // The box's own line for its newest order `ref` (user-interface thread), written unless an
    // event of that order wrote the line already: the order's latest state wins whichever comes
    // first. Returns the text the line shows.
    std::string ShowOwnOrderLine(int ref, std::string_view text, pf::COLORREF color);

    // ---- price edit (user-interface thread) ----
    // The price source leaves the edit alone while it has the focus and, once the user changed
    // the price, until ReleasePriceEdit (an order sent; a symbol change releases it itself).
    void SetPriceEditFocus(bool focused);
    void ReleasePriceEdit();

    // ---- counters ----
    struct Counters {
        uint64_t dropped = 0;          // refused by the intake table
        uint64_t quoteTaken = 0;
        uint64_t quoteHandled = 0;
        uint64_t bookTaken = 0;
        uint64_t bookHandled = 0;
        uint64_t quoteRingDropped = 0;
        uint64_t bookRingDropped = 0;
        uint64_t internalFrames = 0;   // the book worker's own frames into the quote ring
    };
    Counters GetCounters() const;
    int QuotePending() const;
    int BookPending() const;
    // Rows of one book side (tests and the level totals).
    int BookRows(Book book, char side) const;

    struct Core;

private:
    void StartWorkers();
    void SendRequest(const char* format, int kind);

    std::shared_ptr<Core> core_;
    CStockBox* box_ = nullptr;
};
