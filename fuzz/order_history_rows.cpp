// The order-history answer as the trade manager's page receives it: each input line is a main
// server 't' frame that goes through the trade engine's order-list handling (the "HS" rows and
// their '*' / '@' marks become internal history messages for the trade managers), and every
// message that reaches the trade manager, as well as the line itself, goes to the page. The page
// must never crash, list only history rows, keep one cell per column, and end with the search
// button enabled after a mark.
// link: trademgr
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trademgr/OrderHistoryPage.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

// Stands for the trade manager in the registry: keeps what the engine hands it.
class Collector : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t) override {
        if (message != nullptr && length != nullptr && *length > 0) got.emplace_back(message, static_cast<size_t>(*length));
    }
    std::vector<std::string> got;
};

struct Host {
    pf::MessageLoop loop;
    pf::Wnd frame;
    pf::PropertySheet sheet;
    CTradeMgrPage4 page;
    Collector collector;
    CTradeEngine* engine = nullptr;
    Host() {
        res::RegisterAll();
        pf::BindModalUiThread();
        frame.Create(nullptr, pf::MakeRect(0, 0, 800, 500), 0, pf::WS_OVERLAPPEDWINDOW, "fuzz");
        sheet.AddPage(&page);
        sheet.Create(&frame);
        engine = new CTradeEngine();
        g_TradeEngine = engine;
        g_OrderSnapshotStarted.store(1);
        GetWindowRegistry(WindowKind::TradeManager).Register(&collector);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host* host = new Host;   // kept: the window model's per-thread state goes before statics would
    CTradeMgrPage4& page = host->page;
    page.GetList().DeleteAllItems();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        const std::string line(in.substr(0, std::min<size_t>(end, 1100)));
        in.remove_prefix(std::min(end + 1, in.size()));
        host->collector.got.clear();
        short length = static_cast<short>(line.size());
        if (line.size() >= 2 && line[1] == 't') host->engine->OnOrderServerMessage(line.data(), &length);
        std::vector<std::string> messages = host->collector.got;
        messages.push_back(line);
        for (const std::string& m : messages) {
            const int before = page.GetList().GetItemCount();
            const bool taken = page.OnHistoryMessage(m);
            const bool mark = ReadHistoryMark(m).has_value();
            if (mark) FUZZ_CHECK(page.IsSearchEnabled());
            if (page.GetList().GetItemCount() != before) {
                FUZZ_CHECK(taken && !mark);
                FUZZ_CHECK(m.size() >= 2 && static_cast<uint8_t>(m[1]) == kWmHistoryRow);
            }
        }
    }
    auto& list = page.GetList();
    for (int i = 0; i < list.GetItemCount(); ++i)
        for (int c = 0; c < CTradeMgrPage4::kColumnCount; ++c) FUZZ_CHECK(list.GetItemText(i, c).size() <= 300);
    return 0;
}
