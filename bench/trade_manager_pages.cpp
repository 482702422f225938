// The trade manager's stock-position page with 500 stock positions (300 cash longs, 100 margin
// longs of which 50 on symbols also held in cash, 100 shorts) and 50 pending orders on them:
//  - BM_RefreshPositionsSteady: a refresh of a filled page after the bids moved (rows matched
//    and updated in place), what the drain does on every internal message 8 (goal: under 5 ms).
//  - BM_RefreshPositionsFromEmpty: the first fill, every row inserted.
// link: trademgr
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

// Sets up one position with quotes derived from its average price: an average of 20.0 gives bid
// 20.5, ask 20.6 and last 20.55. The tranche goes in first, then the totals and quotes are set
// under the same key.
void Hold(const std::shared_ptr<CPositionList>& list, const std::string& key, int qty, double avg) {
    CPositionTranche t;
    t.quantity = qty;
    t.price = avg;
    t.kind = 'S';
    list->AddTranche(t, key);
    list->SetQuantity(key, qty);
    list->SetAveragePrice(key, avg);
    list->SetBid(key, avg + 0.5);
    list->SetAsk(key, avg + 0.6);
    list->SetLastPrice(key, avg + 0.55);
}

// The engine, the frame and the sheet one run needs. Each benchmark function builds its own, so
// rows left by one run do not reach the next.
struct PagesBench {
    pf::MessageLoop loop;
    std::unique_ptr<CTradeEngine> engine;
    pf::Wnd frame;
    std::unique_ptr<CSheet> sheet;

    PagesBench() {
        res::RegisterAll();
        pf::BindModalUiThread();
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        for (int i = 0; i < 300; ++i) Hold(engine->GetStockCashLongs(), "USS" + std::to_string(i), 100 + i, 10.0 + i);
        // USS250 to USS299 are in the cash list too, so those 50 symbols are held twice; the three
        // loops make 300 + 100 + 100 = 500 positions.
        for (int i = 250; i < 350; ++i) Hold(engine->GetStockMarginLongs(), "USS" + std::to_string(i), 200, 12.0);
        for (int i = 0; i < 100; ++i) Hold(engine->GetStockShorts(), "USH" + std::to_string(i), 300, 20.0);
        for (int i = 0; i < 50; ++i) {
            COrderTicket t;
            t.SetOrderKind('S');
            t.SetSide('S');
            t.SetTradeType(i % 2 ? 'C' : 'M');
            // Steps of five give USS0 to USS245, all cash longs; the margin longs start at USS250,
            // so no pending order falls on them.
            t.SetSymbol("USS" + std::to_string(i * 5));
            t.SetQuantity(50);
            t.SetUnfilledQty(50);
            engine->GetWorkingOrders()->AddFront(t, "O" + std::to_string(i));
        }
        frame.Create(nullptr, pf::MakeRect(0, 0, 1000, 600), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame");
        sheet = std::make_unique<CSheet>();
        sheet->Create(&frame, pf::WS_CHILD | pf::WS_VISIBLE);
        sheet->CreateAllPages();
        sheet->SetActivePage(1);
    }
    ~PagesBench() {
        // The sheet is a child of the frame and goes before it. The global engine pointer is
        // cleared here because the engine itself is freed after this body, with the other members.
        sheet->DestroyWindow();
        sheet.reset();
        frame.DestroyWindow();
        g_TradeEngine = nullptr;
        pf::UnbindModalUiThread();
    }
    // Moves the bids of the cash longs by 1 to 7 cents over their starting value. For USS0, step 1
    // gives 10.52, step 6 gives 10.57 and step 7 wraps to 10.51, so two steps in a row never give
    // the same bid.
    void MoveBids(int step) {
        auto cash = engine->GetStockCashLongs();
        for (int i = 0; i < 300; ++i) cash->SetBid("USS" + std::to_string(i), 10.5 + i + 0.01 * (step % 7 + 1));
    }
};

void BM_RefreshPositionsSteady(benchmark::State& state) {
    PagesBench b;
    auto& page = b.sheet->m_page2;
    // The first fill inserts the rows, outside the timed loop, so the loop measures updates in
    // place.
    page.RefreshPositions();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.MoveBids(++step);
        state.ResumeTiming();
        page.RefreshPositions();
    }
    state.counters["rows"] = page.m_list.m_realRows;
}
BENCHMARK(BM_RefreshPositionsSteady)->Unit(benchmark::kMillisecond);

void BM_RefreshPositionsFromEmpty(benchmark::State& state) {
    PagesBench b;
    auto& page = b.sheet->m_page2;
    for (auto _ : state) {
        state.PauseTiming();
        page.m_list.DeleteAllItems();
        // The row count is kept apart from the list's items, so it is reset by hand together with
        // them. The positions stay in the engine, and the refresh inserts them all again.
        page.m_list.m_realRows = 0;
        state.ResumeTiming();
        page.RefreshPositions();
    }
    state.counters["rows"] = page.m_list.m_realRows;
}
BENCHMARK(BM_RefreshPositionsFromEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
