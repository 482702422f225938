// The quote service's "Shares" and "LockedShares" of a symbol from the working orders and
// the position lists: the caps, which orders count for which kind, and reading the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "trading/DdeAccountFigures.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kStock = "USMSFT";
constexpr const char* kCall = "MSQAF";  // second-to-last character below 'M'
// Here the second-to-last character is 'M' itself, so the boundary letter already falls on the put
// side.
constexpr const char* kPut = "MSQMF";
constexpr const char* kFut = "ESZ5";

// One order as a short brace list. Its open quantity is quantity less filled, and the default
// status 'P' means pending.
struct Order {
    char kind;
    char side;
    char tradeType;
    int quantity;
    const char* symbol;
    const char* openClose = "";
    const char* underlying = "";
    int filled = 0;
    char status = 'P';
};

// Fresh lists of every kind, filled per case.
struct Book {
    // The lists are shared pointers because the figures receive them that way, so a list stays
    // alive while it is being read.
    std::shared_ptr<COrderList> orders = std::make_shared<COrderList>();
    std::shared_ptr<CPositionList> stockCash = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> stockMargin = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> stockShorts = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> optCash = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> optMargin = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> optShorts = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> futLongs = std::make_shared<CPositionList>();
    std::shared_ptr<CPositionList> futShorts = std::make_shared<CPositionList>();
    int nextId = 1;

    CDdeAccountLists Lists() const {
        // The lists are passed by position and eight of them have the same type, so a swapped pair
        // would compile and quietly change the results. Keep this order in step with
        // CDdeAccountLists.
        return {orders, stockCash, stockMargin, stockShorts, optCash, optMargin, optShorts, futLongs, futShorts};
    }

    static void Hold(CPositionList& list, const char* symbol, int quantity, const char* underlying = "",
                     const char* openClose = "", char tradeType = 'C') {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.tradeType = tradeType;
        t.SetOpenClose(openClose);
        ASSERT_TRUE(list.AddTranche(t, symbol, underlying));
        // The total is set apart from the tranche and adds to what is there, so holding the same
        // symbol twice in one list sums up.
        ASSERT_TRUE(list.SetQuantity(symbol, list.GetQuantity(symbol) + quantity));
    }

    void Place(const Order& o) {
        COrderTicket t;
        t.SetOrderKind(o.kind);
        t.SetSide(o.side);
        t.SetTradeType(o.tradeType);
        t.SetQuantity(o.quantity);
        t.SetUnfilledQty(o.quantity - o.filled);
        t.SetSymbol(o.symbol);
        t.SetOpenCloseCode(o.openClose);
        t.SetUnderlying(o.underlying);
        // Each order gets its own id, so several orders for one symbol stay separate entries.
        const std::string id = std::to_string(nextId++);
        ASSERT_TRUE(orders->AddFront(t, id));
        // The status belongs to the listed entry and is found by id, so it can be changed only
        // after AddFront.
        if (o.status != 'P') orders->SetEntryStatus(id, o.status);
    }
};

struct Case {
    const char* name;
    std::function<void(Book&)> setup;
    const char* symbol;
    char kind;
    int32_t shares;
    int32_t locked;
};

TEST(DdeAccountFiguresTest, SharesAndLockedSharesByCase) {
    const std::vector<Case> cases = {
        {"no position", [](Book&) {}, kStock, 'S', 0, 0},
        {"no position, pending orders only",
         [](Book& b) {
             // With nothing held the caps are zero on both sides, so neither the sell nor the buy
             // shows up.
             b.Place({'S', 'S', 'C', 100, kStock});
             b.Place({'S', 'B', 'C', 100, kStock});
         },
         kStock, 'S', 0, 0},
        {"stock long cash and margin",
         [](Book& b) {
             Book::Hold(*b.stockCash, kStock, 300);
             Book::Hold(*b.stockMargin, kStock, 200);
         },
         kStock, 'S', 500, 0},
        {"index kind counts as stock", [](Book& b) { Book::Hold(*b.stockCash, kStock, 40); }, kStock, 'I', 40, 0},
        {"stock long with pending sells, open quantity only",
         [](Book& b) {
             // Only the first two sells count: 60 open plus 50 gives 110 locked, and 500 - 110
             // leaves 390.
             Book::Hold(*b.stockCash, kStock, 500);
             b.Place({'S', 'S', 'C', 100, kStock, "", "", 40});  // 60 open
             b.Place({'S', 'S', 'M', 50, kStock});
             b.Place({'S', 'S', 'C', 70, kStock, "", "", 0, 'X'});  // done: not pending
             b.Place({'S', 'S', 'S', 30, kStock});                  // short sell: not a sell of the long
             b.Place({'S', 'S', 'C', 90, "USAAPL"});                // another symbol
         },
         kStock, 'S', 390, 110},
        {"stock long with pending sells above the long",
         [](Book& b) {
             // The sells total 130 but are capped at the 100 held, so all of it is locked and the
             // shares stop at 0 instead of -30.
             Book::Hold(*b.stockCash, kStock, 100);
             b.Place({'S', 'S', 'C', 80, kStock});
             b.Place({'S', 'S', 'M', 50, kStock});
         },
         kStock, 'S', 0, 100},
        {"covered calls held and working",
         [](Book& b) {
             // Each covered call contract ties up 100 shares of its underlying: 200 held and 100
             // working lock 300 of the 500.
             Book::Hold(*b.stockCash, kStock, 500);
             Book::Hold(*b.optShorts, kCall, 2, kStock, "CV", 'C');  // 200 shares
             Book::Hold(*b.optShorts, kPut, 1, kStock, "CV", 'C');   // a put ties up nothing
             b.Place({'O', 'S', 'M', 1, kCall, "CV", kStock});       // 100 shares
         },
         kStock, 'S', 200, 300},
        {"stock short with pending buys",
         [](Book& b) {
             // Short figures are negative: 100 open to buy back gives -100 locked and leaves -200
             // of the -300.
             Book::Hold(*b.stockShorts, kStock, 300);
             b.Place({'S', 'B', 'C', 150, kStock, "", "", 50});  // 100 open
         },
         kStock, 'S', -200, -100},
        {"stock short with pending buys above the short",
         [](Book& b) {
             // The buy of 250 is capped at the short of 100, so it cannot turn the figure into a
             // long.
             Book::Hold(*b.stockShorts, kStock, 100);
             b.Place({'S', 'B', 'M', 250, kStock});
         },
         kStock, 'S', 0, -100},
        {"futures long and short with pending orders",
         [](Book& b) {
             // Each side is worked out and capped alone, then netted. Sells of 2 + 1 leave 2 of
             // the 5 long, and buys of 6 capped at 4 leave none of the short, so shares are 2 and
             // locked is 3 - 4 = -1.
             Book::Hold(*b.futLongs, kFut, 5);
             Book::Hold(*b.futShorts, kFut, 4);
             b.Place({'F', 'S', 'C', 2, kFut});
             b.Place({'F', 'S', 'M', 1, kFut});
             b.Place({'F', 'S', 'S', 3, kFut});  // neither cash nor margin
             b.Place({'F', 'B', 'C', 6, kFut});  // capped by the short
             b.Place({'S', 'S', 'C', 9, kFut});  // a stock order of the same name
         },
         kFut, 'F', (5 - 3) - (4 - 4), 3 - 4},
        {"futures ignore stock positions of the same name",
         [](Book& b) {
             // The symbol matches in both lists, but kind 'F' reads only the futures ones, so the
             // 100 stay out.
             Book::Hold(*b.stockCash, kFut, 100);
             Book::Hold(*b.futLongs, kFut, 2);
         },
         kFut, 'F', 2, 0},
        {"option long with closing sells",
         [](Book& b) {
             // Cash and margin add up to 15, and only the sell marked "CL" closes the long, which
             // leaves 11 with 4 locked.
             Book::Hold(*b.optCash, kCall, 10, kStock);
             Book::Hold(*b.optMargin, kCall, 5, kStock);
             b.Place({'O', 'S', 'C', 4, kCall, "CL", kStock});
             b.Place({'O', 'S', 'C', 3, kCall, "OP", kStock});  // opens a short
             b.Place({'O', 'S', 'C', 2, kCall, "CV", kStock});  // a covered call
         },
         kCall, 'O', 11, 4},
        {"option short with pending buys to cover",
         [](Book& b) {
             // The buy marked "CV" covers 3 of the 8 short contracts; the one marked "OP" does not
             // touch them.
             Book::Hold(*b.optShorts, kCall, 8, kStock, "OP", 'M');
             b.Place({'O', 'B', 'M', 3, kCall, "CV", kStock});
             b.Place({'O', 'B', 'M', 2, kCall, "OP", kStock});  // opens a long
         },
         kCall, 'O', -5, -3},
        {"unknown kind",
         [](Book& b) { Book::Hold(*b.stockCash, kStock, 100); }, kStock, 'X', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Book for each case keeps positions and orders from carrying over to the next one.
        Book b;
        c.setup(b);
        CDdeAccountFigures figures([&b] { return b.Lists(); });
        // The odd start value shows that both results are written in each case, also when the
        // answer is 0.
        int32_t shares = 12345, locked = 12345;
        figures.SharesOf(c.symbol, c.kind, &shares, &locked);
        EXPECT_EQ(shares, c.shares);
        EXPECT_EQ(locked, c.locked);
    }
}

TEST(DdeAccountFiguresTest, MissingListsAndHugeCountsAreSafe) {
    // Lists the engine did not hand over count as empty; null out-pointers are skipped.
    Book b;
    Book::Hold(*b.stockCash, kStock, 70);
    // Only one list is set and the rest stay null, yet the 70 shares must still be counted.
    CDdeAccountLists partial;
    partial.stockCashLongs = b.stockCash;
    CDdeAccountFigures figures([&] { return partial; });
    int32_t shares = 0, locked = 0;
    figures.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, 70);
    EXPECT_EQ(locked, 0);
    figures.SharesOf(kStock, 'S', nullptr, nullptr);
    // A source that was given no function must act like an engine without lists. shares held 70
    // before the call, so the 0 is really written.
    CDdeAccountFigures none{CDdeAccountFigures::ListSource{}};
    none.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, 0);

    // Two longs near the 32-bit limit stay at the limit instead of wrapping negative.
    Book big;
    // The two quantities sit in separate lists, so the overflow can happen only when the figures
    // add them up.
    Book::Hold(*big.stockCash, kStock, INT32_MAX);
    Book::Hold(*big.stockMargin, kStock, INT32_MAX);
    CDdeAccountFigures bigFigures([&big] { return big.Lists(); });
    bigFigures.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, INT32_MAX);
    EXPECT_EQ(locked, 0);
}

TEST(DdeAccountFiguresTest, ReadsTheEngineAndSurvivesItsResets) {
    CDdeAccountFigures figures;  // the default reads g_TradeEngine
    int32_t shares = -1, locked = -1;
    // The first reading needs a process without an engine, so a pointer left by another test would
    // stop this one here.
    ASSERT_EQ(g_TradeEngine, nullptr);
    figures.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, 0);
    EXPECT_EQ(locked, 0);

    CTradeEngine engine;
    g_TradeEngine = &engine;
    Book::Hold(*engine.GetStockCashLongs(), kStock, 400);
    COrderTicket sell;
    sell.SetOrderKind('S');
    sell.SetSide('S');
    sell.SetTradeType('C');
    // 150 of the 400 are being sold, so 250 stay free and 150 are locked.
    sell.SetQuantity(150);
    sell.SetUnfilledQty(150);
    sell.SetSymbol(kStock);
    ASSERT_TRUE(engine.GetWorkingOrders()->AddFront(sell, "1"));
    figures.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, 250);
    EXPECT_EQ(locked, 150);

    // The lists are reset (a new log-in) while the quote service keeps asking.
    std::atomic<bool> stop{false};
    // While this thread swaps the lists, the main thread keeps reading until stop is set. Those
    // readings depend on timing and are not compared; the loop only has to get through them.
    std::thread resetter([&] {
        for (int i = 0; i < 200; ++i) {
            engine.ResetWorkingOrders();
            engine.ResetStockCashLongs();
            // The sell is put back after each reset, so the last round ends with a pending sell
            // and no position.
            engine.GetWorkingOrders()->AddFront(sell, "1");
        }
        stop = true;
    });
    while (!stop.load()) figures.SharesOf(kStock, 'S', &shares, &locked);
    resetter.join();
    // After the join nothing changes the lists, so this reading has one possible result.
    figures.SharesOf(kStock, 'S', &shares, &locked);
    EXPECT_EQ(shares, 0);  // the long is gone, the sell is capped by it
    EXPECT_EQ(locked, 0);
    // The engine is local to this test, so the global pointer must be cleared before the engine is
    // destroyed.
    g_TradeEngine = nullptr;
}

}  // namespace
