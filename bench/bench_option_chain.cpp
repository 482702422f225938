// Option quotes into one side of an option chain: a 1,000-row chain with 40 rows on the page.
// One thread plays both parts, as on one core: it hands quotes to the list as the dispatcher
// does (QueueQuote: copy into the list's ring, post WM_SERVER_DATA), then, as the user-interface
// thread, handles the posted message (the quotes applied to their rows) and reads the shown
// rows' texts and colours through the list's display-info and custom-draw path, as the
// presenter does once per batch.
//
// BM_ChainQuotes/0: every quote is for a shown row (each one is applied and redrawn).
// BM_ChainQuotes/1: quotes spread over the whole chain (most are for rows off the page and are
// dropped after the look-up, as the list does).
// Reported: quotes per second from hand-over to the row's text (goal: at least 500,000 a second
// on one core), and the quotes the ring dropped (goal: none).
// link: options
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "options/OptionChainListCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

constexpr int kRows = 1000;
constexpr int kShown = 40;
constexpr int kBatch = 500;   // below the ring's 1,000 slots: nothing is evicted

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

std::string Sym(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "MSQ%04dL", i);
    return buf;
}

void DrainSendQueue() {
    pf::CsGuard guard(g_OptionSendQueue.Lock());
    while (g_OptionSendQueue.Pop() == 1) {}
}

void BM_ChainQuotes(benchmark::State& state) {
    const bool spread = state.range(0) != 0;
    pf::MessageLoop loop;
    pf::Wnd parent;
    parent.Create(nullptr, pf::MakeRect(0, 0, 1000, 800), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "chain");
    CFormViewUpdateWnd owner;
    {
        COptionChainListCtrl list;
        const int height = pf::HeaderCtrl::kDefaultHeight + kShown * pf::ListCtrl::kRowHeight;
        list.Create(&parent, pf::MakeRect(0, 0, 960, height), 1008,
                    pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT | pf::LVS_OWNERDATA);
        const char* heads[] = {"Calls", "Strike", "Expiration", "Last", "Change", "%Change", "Vol",
                               "Bid", "Ask", "Open", "High", "Low", "Open Interest"};
        for (int c = 0; c < 13; ++c) list.InsertColumn(c, heads[c], c == 0 ? pf::LVCFMT_LEFT : pf::LVCFMT_RIGHT, 70);
        list.ReserveRows(1024);
        list.SetOwnerView(&owner);
        for (int i = 0; i < kRows; ++i) {
            const std::string row = F("O0USMSFT," + Sym(i) + ",C O,2.10,2.60,2.05,2.00,2.50,2.45,2.55,10,12,345,,," +
                                      "DEC25,,,,777," + std::to_string(50 + i));
            list.AddRow(row.data(), static_cast<int>(row.size()));
        }
        const std::string end = F("O0USMSFT,@");
        list.AddRow(end.data(), static_cast<int>(end.size()));
        DrainSendQueue();

        // A mix as the option server sends it: bid/ask most, then trades, last updates, full records.
        std::vector<std::string> quotes;
        for (int i = 0; i < 4000; ++i) {
            const int row = spread ? (i * 37) % kRows : (i * 7) % (kShown + 1);
            const std::string s = Sym(row);
            const std::string price = std::to_string(2 + i % 50) + "." + std::to_string(10 + i % 90);
            switch (i % 10) {
                case 0: case 1: case 2: case 3: case 4:
                    quotes.push_back(F("3" + s + ",C O," + price + ",12," + price + ",15"));
                    break;
                case 5: case 6:
                    quotes.push_back(F("22" + s + ",C O," + price + ",3,ABC," + std::to_string(1000 + i)));
                    break;
                case 7: case 8:
                    quotes.push_back(F("4A" + s + ",C O," + price));
                    break;
                default:
                    quotes.push_back(F("6" + s + ",C O,2.1,2.9,2.0,2.00," + price + ",2.4,2.6,10,12,500,,,X,,,,,800,1\x04"));
                    break;
            }
        }

        size_t next = 0;
        int64_t quotesDone = 0;
        std::vector<pf::ListRow> shown;
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) {
                const std::string& q = quotes[next];
                next = next + 1 == quotes.size() ? 0 : next + 1;
                list.QueueQuote(q.data(), static_cast<int>(q.size()));
            }
            loop.PumpPending();   // WM_SERVER_DATA: the quotes applied
            shown = list.GetRows(list.GetTopIndex(), kShown + 1);
            benchmark::DoNotOptimize(shown.data());
            quotesDone += kBatch;
        }
        state.SetItemsProcessed(quotesDone);
        state.counters["quotes_per_s"] = benchmark::Counter(static_cast<double>(quotesDone), benchmark::Counter::kIsRate);
        state.counters["dropped"] = static_cast<double>(list.QuoteRing().GetStats().droppedMarketData);
        list.DestroyWindow();
    }
    DrainSendQueue();
    g_OptionSubscriptions.Clear();
    parent.DestroyWindow();
}
BENCHMARK(BM_ChainQuotes)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
