#pragma once
// The shared state behind CStockBoxFeed, used by its own sources only. The worker threads
// co-own it, so a worker detached after a join time-out never touches freed memory.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "books/ECNRow.h"
#include "platform/threads/Event.h"
#include "platform/threads/Thread.h"
#include "shell/controls/MessageRing.h"
#include "stockbox/StockBoxFeed.h"

namespace stockbox_feed {

// Controls the feed writes.
inline constexpr int kIdPriceEdit = 1046;
inline constexpr int kIdExchange = 1047;
inline constexpr int kIdShortButton = 1055;
inline constexpr int kIdStatusLine = 1062;
inline constexpr int kIdVolume = 1064;
inline constexpr int kIdHigh = 1068;
inline constexpr int kIdLast = 1069;
inline constexpr int kIdLow = 1071;
inline constexpr int kIdNetChange = 1072;
inline constexpr int kIdPreviousClose = 1076;
inline constexpr int kIdSizes = 1077;
inline constexpr int kIdOpen = 1080;
inline constexpr int kIdDescription = 1084;
inline constexpr int kIdBidCaption = 1217;
inline constexpr int kIdAskCaption = 1218;
inline constexpr int kIdVwapLine = 1312;

inline constexpr pf::COLORREF kUp = pf::RGB(0, 255, 0);
inline constexpr pf::COLORREF kDown = pf::RGB(255, 0, 0);

struct BookInfo {
    const char* name;       // in SRV_ECN_BOOK
    const char* code;       // montage code
    char snapshotKind;
    int requestKind;
    uint32_t maskBit;
    const char* notPermitted;
};
extern const BookInfo kBooks[CStockBoxFeed::BookCount];

// The box's subscription mask for its switches.
uint32_t MaskOf(const CStockBoxFeedOptions& o);

// One book side: the orders, best first.
using BookList = std::vector<std::unique_ptr<CECNRow>>;

// The book list operations (exposed for tests through the feed's own sources).
int FindBookPosition(const BookList& list, double price, char side);
void InsertBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                     char side);
int AddBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                 char side);
int ReplaceBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                     char side);
int ReduceBookOrder(BookList& list, std::string_view shares, std::string_view reference);
int RemoveBetterBookOrders(BookList& list, double price, char side);
int UpdateNyseBookOrder(BookList& list, std::string_view price, std::string_view shares, std::string_view reference,
                        char side);
int AggregateBookLevels(BookList& list, double levelPrice[5], int levelShares[5], BookList& otherSide, char side);

}  // namespace stockbox_feed

struct CStockBoxFeed::Core : std::enable_shared_from_this<CStockBoxFeed::Core> {
    Core();

    // ---- intake ----
    void Intake(const char* message, int length);
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> internalFrames{0};

    std::shared_ptr<CMessageRing> quoteRing;
    std::shared_ptr<CMessageRing> bookRing;
    // Set after each Put into the ring of the same name (auto reset: one worker each).
    pf::Event quoteWake{pf::Event::ResetMode::Auto};
    pf::Event bookWake{pf::Event::ResetMode::Auto};
    // Puts counted per ring and the workers' intent to sleep: the pair that lets a Put skip the
    // event while its worker is busy.
    std::atomic<uint64_t> quotePosted{0};
    std::atomic<uint64_t> bookPosted{0};
    std::atomic<bool> quoteSleeping{false};
    std::atomic<bool> bookSleeping{false};

    // ---- flags ----
    std::atomic<int> snapshotAwaited{0};
    std::atomic<int> updatesAccepted{0};
    std::atomic<int> firstLine{0};
    std::atomic<int> redrawFrozen{0};
    std::array<std::atomic<int>, CStockBoxFeed::BookCount> bookSnapshot{};
    std::atomic<int> printsHistoryAwaited{0};
    std::atomic<int> completeApplied{0};
    std::atomic<int> broadcastDue{0};
    std::atomic<bool> initialised{false};
    std::atomic<bool> stopQuote{false};
    std::atomic<bool> stopBook{false};
    std::atomic<uint64_t> quoteHandled{0};
    std::atomic<uint64_t> bookHandled{0};

    // ---- view ----
    mutable std::mutex viewLock;
    CStockBoxFeedView view;
    CStockBoxFeedView View() const;
    void SetText(int id, std::string_view text) const;
    void Repaint(int id) const;

    // ---- price edit ----
    // The price source never takes the price edit from the user: not while the edit has the
    // focus, and not once it shows a price other than the one the feed last wrote, until the
    // next symbol or order releases it.
    std::atomic<bool> priceEditFocus{false};
    mutable std::mutex priceLock;
    std::string priceWritten;   // the feed's last text in the edit; empty: the edit is free
    bool priceHeld = false;
    // `force`: a symbol the server refused resets the edit all the same.
    void SetPriceText(std::string_view text, bool force = false);
    void ReleasePriceEdit();
    // The panel's texts of one message, the price edit through its rule.
    template <class Panel>
    void ApplyPanel(const Panel& panel) {
        panel.Each([this](int id, const std::string& t) {
            if (id == stockbox_feed::kIdPriceEdit) SetPriceText(t);
            else SetText(id, t);
        });
    }

    // ---- options ----
    mutable std::mutex optionsLock;
    std::shared_ptr<const CStockBoxFeedOptions> options;
    std::shared_ptr<const CStockBoxFeedOptions> Options() const;

    // ---- Level I state and the status line ----
    mutable std::mutex stateLock;
    CStockBoxLevel1 l1;
    CStockBoxStatusLine status;
    std::string symbolKey;

    // ---- books ----
    mutable std::mutex booksLock;
    std::array<std::array<stockbox_feed::BookList, 2>, CStockBoxFeed::BookCount> books;   // [book][0 bid, 1 ask]

    // Bumped whenever montage rows may have gone without the book worker's knowledge (cleared
    // lists, a symbol or source change, a dropped message); the book worker then posts every
    // level again instead of only the changed ones.
    mutable std::atomic<uint32_t> montageEpoch{0};
    struct PostedLevel {
        double price = -1;
        int shares = -1;
    };
    // The levels last posted, per book, side and level (book worker only).
    std::array<std::array<std::array<PostedLevel, 5>, 2>, CStockBoxFeed::BookCount> posted{};
    uint32_t postedEpoch = ~0u;

    CStockBoxFeedHooks hooks;

    // ---- workers ----
    std::unique_ptr<pf::Thread> quoteThread;
    std::unique_ptr<pf::Thread> bookThread;
    static void QuoteLoop(const std::shared_ptr<Core>& core, const pf::StopToken& token);
    static void BookLoop(const std::shared_ptr<Core>& core, const pf::StopToken& token);

    // The quote worker's handling (StockBoxQuoteWorker.cpp) and the book worker's
    // (StockBoxBookWorker.cpp); each runs on its own thread only.
    void HandleQuote(const char* message, int length);
    void HandleBook(const char* message, int length);

    // quote worker parts
    void OnTrade(const char* m, int n);
    void OnBidAsk(const char* m, int n);
    void OnFieldUpdate(const char* m, int n);
    void OnLevel1(const char* m, int n);
    void OnLevel2Snapshot(const char* m, int n);
    void OnMmQuote(const char* m, int n);
    void OnPrintsHistory(const char* m, int n);
    void OnMarketHours();
    void OnOrderLine(const char* m, int n, bool confirmation);
    void OnBookFrame(const char* m, int n);
    void ClearLevel1Panel();
    void ClearMontage() const;
    void SetFrozen(bool frozen) const;
    bool MmidShown(const CStockBoxFeedOptions& o, std::string_view mmid) const;

    // book worker parts
    void RefreshSide(int book, int sideIndex);
    void PostBookLevel(const char* code, int level, double price, int shares, char side);
    void PostInternal(char kind);
    void OnEcnBook(const char* m, int n);
    void OnBookSnapshot(int book, const char* m, int n);
    void OnNyseBook(const char* m, int n);
    void ClearBook(int book);

    // Messages shown from the workers.
    void ShowError(const std::string& text, unsigned flags) const;
};
