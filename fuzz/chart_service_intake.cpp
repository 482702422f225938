// Arbitrary frames of every type the dispatcher hands the chart data service, through its
// reply entry and the worker's passes, with a few keys subscribed. Each record of the input
// is [selector][length][bytes]: the selector picks the type (and whether the frame gets its
// ETX, or whether time jumps ahead); the bytes go between the type and the ETX.
// link: chartdata
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "chartdata/ChartDataService.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr char kTypes[] = {'T', 'I', 'H', 'N', 'B', 'S', 'V', 'W', '2', '3', '4', '6', ']'};

const std::string& WorkDir() {
    static const std::string dir = [] {
        // TMPDIR (the test command points it at the build folder), else the system's.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kv_fuzz_chart_XXXXXX").string();
        const char* d = mkdtemp(tmpl.data());
        std::string s = d ? d : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(s + "/data");
        return s;
    }();
    return dir;
}

// Building a service and its class rings costs more than a run; one serves 128 inputs, so
// bars, flags and queues also carry over from input to input.
struct State {
    uint32_t tick = 1000000;
    std::set<LPARAM> caches;
    std::unique_ptr<CChartDataService> service;
};

struct Sub {
    const char* key;
    int kind;
    int period;
};
constexpr Sub kSubs[] = {{"USQQQ", 1, 1}, {"USQQQ", 1, 30}, {"USQQQ", 1, 61}, {"USQQQ", 1, 100},
                         {"USES", 15, 1}, {"___sUSQQQ_1_3", 101, 1}};

State& Fresh(State& st) {
    st.service.reset();
    st.caches.clear();
    CChartServiceOptions o;
    o.workingDir = WorkDir();
    o.send = [](std::string_view f, int target) {
        FUZZ_CHECK(target >= 1 && target <= 3);
        FUZZ_CHECK(f.size() >= 2 && f.front() == '\x01' && f.back() == '\x03');
        for (size_t i = 1; i + 1 < f.size(); ++i) FUZZ_CHECK(f[i] != '\x01' && f[i] != '\x03');
        return true;
    };
    o.notify = [&st](HWND, UINT m, WPARAM, LPARAM lp) {
        FUZZ_CHECK(m >= WM_CHART_DATA_READY && m <= WM_CHART_W_FIELD);
        FUZZ_CHECK(st.caches.count(lp) == 1);
    };
    o.ddeWriter = [](const CDdeChartHistory& h) {
        FUZZ_CHECK(h.period == 5 || h.period == 30 || h.period == 61);
    };
    o.keyInUse = [](std::string_view) { return false; };
    o.tick = [&st] { return st.tick; };
    st.service = std::make_unique<CChartDataService>(o);
    return st;
}

void SubscribeAll(State& st) {
    uint64_t w = 1;
    for (const Sub& s : kSubs) {
        int p = s.period;
        st.service->Subscribe(s.key, s.kind, HWND::FromValue(w++), &p);
        st.caches.insert(reinterpret_cast<LPARAM>(st.service->FindCache(s.key).get()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static State st;
    static int runs = 0;
    if (runs++ % 128 == 0) Fresh(st);
    CChartDataService& service = *st.service;
    SubscribeAll(st);

    size_t i = 0;
    int records = 0;
    while (i + 2 <= size && records++ < 256) {
        const uint8_t sel = data[i];
        const size_t len = data[i + 1];
        i += 2;
        const size_t n = std::min(len, size - i);
        if (sel >= 0xF0) {
            st.tick += 13000u * (sel - 0xEF);
            service.AddPrefetchSymbol("USPF", 1);
            service.RunWorkerPass();
            // A prefetch creates a cache that no window watches.
            if (auto c = service.FindCache("USPF")) st.caches.insert(reinterpret_cast<LPARAM>(c.get()));
            i += n;
            continue;
        }
        std::string frame = "\x01";
        const char type = kTypes[(sel & 0x7F) % sizeof kTypes];
        frame.push_back(type);
        frame.append(reinterpret_cast<const char*>(data + i), n);
        if (!(sel & 0x80)) frame.push_back('\x03');
        frame.push_back('\0');
        short flen = static_cast<short>(frame.size() - 1);
        service.OnServerReply(frame.c_str(), &flen, 1, type);
        i += n;
        if ((records & 7) == 0) service.RunWorkerPass();
    }
    service.RunWorkerPass();

    // Reading every class as a window would must hold together; then the windows leave.
    uint64_t w = 1;
    for (const Sub& s : kSubs) {
        const HWND window = HWND::FromValue(w++);
        auto c = service.FindCache(s.key);
        if (!c) continue;
        for (int p : {1, 30, 61, 100, 101}) {
            std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(p));
            const auto cls = ChartClassOfPeriod(kChartKindStock, p);
            for (const auto& b : c->Bars(cls)) FUZZ_CHECK(std::strlen(b.GetTimeText()) < CChartSingleQuote::kLabelSize);
        }
        double out[5];
        service.GetPivotLevels(s.key, out, 0);
        int p = s.period;
        service.Unsubscribe(s.key, s.kind, window, &p);
    }
    return 0;
}
