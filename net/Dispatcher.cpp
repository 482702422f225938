#include "net/Dispatcher.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/DispatchGateway.h"
#include "net/DispatchRoutes.h"
#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/PrintsHistoryLedger.h"
#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/net/AsyncSocket.h"
#include "platform/net/SocketWait.h"
#include "platform/threads/ShortTurns.h"
#include "platform/threads/SpinBriefly.h"
#include "platform/threads/ThreadRole.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/FrameTally.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

pf::Event g_PutDataEndedEvent(pf::Event::ResetMode::Manual, false);

namespace {

// The text of a frame from byte `from` up to (not including) its ETX.
std::string_view TextFrom(const char* message, int length, int from) {
    const int end = length - 1;  // the ETX
    if (from >= end) return {};
    return {message + from, static_cast<size_t>(end - from)};
}

// Comma field `index` (from 0) of `text`; nullopt when the text has fewer fields.
std::optional<std::string_view> Field(std::string_view text, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
    const size_t comma = text.find(',', start);
    return text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
}

// Comma fields 0 to N - 1 of `text` in one pass; false when it has fewer.
template <size_t N>
bool FirstFields(std::string_view text, std::array<std::string_view, N>& out) {
    size_t start = 0;
    size_t field = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        out[field++] = text.substr(start, i - start);
        start = i + 1;
        if (field == N) return true;
    }
    if (field + 1 < N) return false;
    out[field] = text.substr(start);
    return true;
}

// The last comma field of `text` and how many fields it has.
std::string_view LastField(std::string_view text, int& count) {
    count = 1;
    size_t last = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ',') {
            ++count;
            last = i + 1;
        }
    return text.substr(last);
}

// A symbol or status for the services, which take C strings.
template <size_t N>
struct CText {
    explicit CText(std::string_view s) {
        const size_t n = s.copy(text, N - 1);
        text[n] = '\0';
    }
    char text[N];
};

// One pass at a time, in the ring's order: the running dispatcher's own thread, or the socket
// reactor standing in for it while it sleeps. Both use the dispatcher's one batch buffer.
std::mutex g_passRole;
CPutDataToWindowThread* g_standInFor = nullptr;   // under g_passRole
std::atomic<uint64_t> g_passesOnReactor{0};
std::atomic<uint64_t> g_framesLeftByReactor{0};

// The reactor's round settles the wakes its puts owe the dispatcher; one object, so a round
// never begins with one registration and ends with another.
constexpr pf::ReactorRoundHooks kInboundRoundHooks{&BeginInboundRound, &EndInboundRound};

// The reactor never waits for the role: when the dispatcher holds it, or frames wait for the
// dispatcher thread, false wakes that thread instead.
bool PassOnReactor() {
    std::unique_lock<std::mutex> role(g_passRole, std::try_to_lock);
    if (!role.owns_lock() || g_standInFor == nullptr || g_StopEvent.IsSet()) return false;
    const int dispatched = g_standInFor->RunReactorPass();
    if (dispatched >= 0) g_passesOnReactor.fetch_add(1, std::memory_order_relaxed);
    const bool left = g_standInFor->FramesLeftToThread();
    role.unlock();
    if (dispatched < 0 || left) return false;
    g_InboundRing.ReaderStaysAsleep();
    return true;
}

// Session replies that may wait for the trader, handled in order on a thread of their own while
// the dispatcher runs StartPutDataThread to StopPutDataThread; without it they run in the pass.
// The state is shared with the thread, which a stop may leave behind in an unanswered box.
class CSessionReplies {
public:
    bool Start() {
        std::lock_guard<std::mutex> life(lifeM_);
        if (thread_ && !thread_->HasEnded()) return true;
        auto state = std::make_shared<State>();
        auto thread = std::make_unique<pf::Thread>([state] { Serve(*state); }, "SessionReplies");
        if (!thread->Start()) return false;
        state_ = state;
        thread_ = std::move(thread);
        std::lock_guard<std::mutex> g(stateM_);
        current_ = state_;
        return true;
    }
    void Stop(uint32_t timeoutMs) {
        std::lock_guard<std::mutex> life(lifeM_);
        {
            std::lock_guard<std::mutex> g(stateM_);
            current_.reset();
        }
        if (!thread_) return;
        {
            std::lock_guard<std::mutex> g(state_->m);
            state_->stop = true;
        }
        state_->cv.notify_all();
        if (!thread_->Join(timeoutMs))
            WriteConnectionLog("SessionReplies thread did not end in time (a box still waits for an answer)");
        thread_.reset();
        state_.reset();
    }
    // False when no thread takes them: the caller handles the reply itself.
    bool Queue(const char* message, short length) {
        std::shared_ptr<State> state;
        {
            std::lock_guard<std::mutex> g(stateM_);
            state = current_;
        }
        if (!state) return false;
        {
            std::lock_guard<std::mutex> g(state->m);
            if (state->stop) return false;
            state->replies.emplace_back(message, static_cast<size_t>(length));
        }
        state->cv.notify_one();
        return true;
    }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::string> replies;
        bool stop = false;
    };
    static void Serve(State& s) {
        for (;;) {
            std::string reply;
            {
                std::unique_lock<std::mutex> lk(s.m);
                s.cv.wait(lk, [&] { return s.stop || !s.replies.empty(); });
                if (s.stop) return;
                reply = std::move(s.replies.front());
                s.replies.pop_front();
            }
            // NUL-terminated after its last byte, as every consumer gets it.
            short length = static_cast<short>(reply.size());
            SessionService().HandleSessionReply(reply.c_str(), &length);
        }
    }

    std::mutex lifeM_;
    std::unique_ptr<pf::Thread> thread_;   // under lifeM_
    std::shared_ptr<State> state_;         // under lifeM_
    std::mutex stateM_;
    std::shared_ptr<State> current_;       // under stateM_: where Queue puts
};

// Never destroyed: a detached thread may still use its state during exit.
CSessionReplies& SessionReplies() {
    static CSessionReplies* r = new CSessionReplies;
    return *r;
}

void HandOnSessionReply(const char* message, short length) {
    ISessionService& service = SessionService();
    if (length > 3 && service.ReplyMayWait(message[2]) && SessionReplies().Queue(message, length)) return;
    short l = length;
    service.HandleSessionReply(message, &l);
}

bool Framed(const CInboundMessage& m) {
    return m.length >= 3 && m.length <= kInboundSlotBytes && m.text[0] == kFrameSoh &&
           m.text[m.length - 1] == kFrameEtx;
}

// A Level I reply that marks its symbol unknown ('*') or not permitted ('$'), or a complete
// snapshot (its end mark before the ETX): the chart service then notifies a cache's subscribers
// under the cache's subscriber lock, which is held while a cache file is read or written, and a
// snapshot may hand a chart to the quote service, which writes its export file. Updates do neither.
bool ChartLevelOneReply(const CInboundMessage& m) {
    if (m.length >= 3 && m.text[m.length - 2] == '\x04') return true;
    const std::string_view body(m.text + 2, static_cast<size_t>(m.length) - 3);
    const size_t comma = body.find(',');
    return comma != std::string_view::npos && comma + 1 < body.size() && (body[comma + 1] == '*' || body[comma + 1] == '$');
}

}  // namespace

CPutDataToWindowThread::CPutDataToWindowThread()
    : batch_(std::make_unique<CInboundMessage[]>(kTakeBatch)), byType_(std::make_unique<std::atomic<uint64_t>[]>(4 * 256)) {}

uint64_t CPutDataToWindowThread::DispatchedOfType(char tag, unsigned char type) const {
    if (tag < '0' || tag > '3') return 0;
    return byType_[static_cast<size_t>(tag - '0') * 256 + type].load(std::memory_order_relaxed);
}

CPutDataToWindowThread::~CPutDataToWindowThread() = default;

bool CPutDataToWindowThread::InitInstance() {
    g_PutDataEndedEvent.Reset();
    return true;
}

bool CPutDataToWindowThread::SpinForFrames() {
    // About 5 us: long enough to catch the next read of a busy feed without the system
    // calls of a sleep and a wake, short enough to cost nothing when the feed is sparse.
    return pf::SpinBriefly(std::chrono::microseconds(5), [] { return g_InboundRing.Pending() > 0; });
}

void CPutDataToWindowThread::Run() {
    // Woken for each frame the reactor leaves to it: on a busy core it should not wait out another's turn.
    pf::RequestShortTurns();
    pf::SetFeedThreadRole("dispatcher");
    pf::WakeSignal stop;
    stop.Watch(Token().StopEvent());
    stop.Watch(g_StopEvent);
    // A frame of a quiet feed is dispatched on the reactor thread that read it, while this one
    // sleeps; see SetInboundStandIn.
    {
        const std::lock_guard<std::mutex> role(g_passRole);
        g_standInFor = this;
    }
    pf::SetReactorRoundHooks(&kInboundRoundHooks);
    SetInboundStandIn(&PassOnReactor);
    bool worked = false;
    for (;;) {
        int taken = 0;
        {
            const std::lock_guard<std::mutex> role(g_passRole);
            taken = RunBatchPass();
        }
        if (taken > 0) {
            // A feed that never pauses must not hold up a stop.
            if (StopRequested() || g_StopEvent.IsSet()) break;
            worked = true;
            continue;
        }
        if (StopRequested() || g_StopEvent.IsSet()) break;
        if (worked && SpinForFrames()) continue;
        worked = false;
        if (FramesLeftToThread() || !g_InboundRing.PrepareToSleep()) continue;
        const pf::SOCKET fds[2] = {stop.Handle(), g_InboundRing.WakeHandle()};
        bool ready[2] = {};
        // Without descriptors (the system gave none) it can only look again on a clock.
        if (fds[0] < 0 || fds[1] < 0 || pf::WaitAnyReadable(fds, ready, 2, pf::kInfinite) < 0) g_StopEvent.Wait(1);
        g_InboundRing.EndSleep();
    }
    {
        const std::lock_guard<std::mutex> role(g_passRole);
        if (g_standInFor == this) g_standInFor = nullptr;
    }
    g_PutDataEndedEvent.Set();
}

uint64_t DispatchPassesOnReactor() { return g_passesOnReactor.load(std::memory_order_relaxed); }
uint64_t FramesLeftByReactor() { return g_framesLeftByReactor.load(std::memory_order_relaxed); }

bool CPutDataToWindowThread::RunOnePass() {
    // The thread's own take and dispatch, one frame at a time.
    const int n = TakeInboundFrames(batch_.get(), 1);
    if (n > 0) {
        const CRingWakeBatch wakes;
        DispatchTaken(batch_.get(), n);
    }
    return n > 0;
}

int CPutDataToWindowThread::RunBatchPass() {
    if (const int left = leftCount_.load(std::memory_order_acquire); left > 0) {
        {
            const CRingWakeBatch wakes;
            DispatchTaken(batch_.get() + leftFrom_, left);
        }
        leftCount_.store(0, std::memory_order_release);
        return left;
    }
    const int n = TakeInboundFrames(batch_.get(), kTakeBatch);
    if (n > 0) {
        // The windows' workers are woken once the batch is handed on, most of them by the ring
        // waker: a worker still asleep from an earlier put gathers this one too.
        const CRingWakeBatch wakes;
        DispatchTaken(batch_.get(), n);
    }
    return n;
}

int CPutDataToWindowThread::RunReactorPass() {
    if (FramesLeftToThread()) return -1;
    const int n = TakeInboundFrames(batch_.get(), kTakeBatch);
    int ready = 0;
    while (ready < n && MayRunOnReactor(batch_[ready])) ++ready;
    if (ready > 0) {
        const CRingWakeBatch wakes;
        onReactor_ = true;
        DispatchTaken(batch_.get(), ready);
        onReactor_ = false;
    }
    if (ready < n) {
        leftFrom_ = ready;
        leftCount_.store(n - ready, std::memory_order_release);
        g_framesLeftByReactor.fetch_add(static_cast<uint64_t>(n - ready), std::memory_order_relaxed);
    }
    return ready;
}

void CPutDataToWindowThread::DispatchTaken(CInboundMessage* frames, int count) {
    for (int i = 0; i < count; ++i) Dispatch(frames[i]);
}

bool CPutDataToWindowThread::DispatchFrame(char tag, std::string_view frame) {
    if (frame.size() > static_cast<size_t>(kInboundSlotBytes)) {
        Bad();
        return false;
    }
    frame.copy(buffer_.text, frame.size());
    buffer_.text[frame.size()] = '\0';
    buffer_.length = static_cast<int16_t>(frame.size());
    buffer_.tag = tag;
    Dispatch(buffer_);
    return true;
}

void CPutDataToWindowThread::Dispatch(CInboundMessage& m) {
    dispatched_.fetch_add(1, std::memory_order_relaxed);
    CountFrame(FrameStage::Dispatched, m.tag, m.text, m.length);
    if (!Framed(m)) {
        Bad();
        return;
    }
    m.text[m.length] = '\0';
    if (m.tag >= '0' && m.tag <= '3') {
        // One writer: a plain add, no locked instruction per frame.
        auto& n = byType_[static_cast<size_t>(m.tag - '0') * 256 + static_cast<unsigned char>(m.text[1])];
        n.store(n.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    switch (m.tag) {
        case '0': DispatchGateway(m); break;
        case '1': DispatchMain(m); break;
        case '2': DispatchOption(m); break;
        case '3': DispatchChart(m); break;
        default: Ignore(); break;
    }
}

// ---- consumers ----------------------------------------------------------------------------------
// Follows the routes below: a route that reaches a new consumer names it here too (a test
// dispatches every tag and type and compares).

CConsumerSet CPutDataToWindowThread::ConsumersOf(const CInboundMessage& m) {
    using C = DispatchConsumer;
    if (!Framed(m)) return {};
    const char* msg = m.text;
    const auto type = static_cast<unsigned char>(msg[1]);
    switch (m.tag) {
        case '0':
            if (type == '2') return {C::kServerAddresses, C::kMainFrameNotes};
            if (type == '0' || type == '1') return {C::kServerAddresses};
            return {};
        case '1':
            switch (type) {
                case '!': return {C::kSessionFlags, C::kWindows};
                case '&': return {C::kMarketClock};
                case 'M': return {C::kMarketClock, C::kWindows};
                case '2':
                case '3': {
                    CConsumerSet set{C::kChartQuotes, C::kDdeQuotes, C::kWindows, C::kPriceAlertQuestion};
                    const auto symbol = RoutedSymbol(msg, m.length, type == '2' ? 2 : 1);
                    if (symbol && PriceAlertService().IsSymbolInPriceAlerts(CText<kMaxSubscriptionSymbol + 1>(*symbol).text))
                        set.Add(C::kPriceAlertCheck);
                    return set;
                }
                case '4': return {C::kChartQuotes, C::kDdeQuotes, C::kWindows};
                case '6': {
                    CConsumerSet set{C::kPriceAlertStatus, C::kChartQuotes, C::kDdeQuotes, C::kWindows};
                    if (ChartLevelOneReply(m)) set.Add(C::kChartReplies);
                    return set;
                }
                case '8': case '9': case 'G': case 'H': case 'J': case 'K': case 'N': case 'O':
                case '@': case 'B': case 'E': case 'P': case 'R': case 'S': case 'W': case 'X': case 'h':
                    return {C::kWindows};
                case 'I': return {C::kWindows, C::kPrintsHistoryLedger};
                case 'L': return {C::kSessionReplies};
                case 'T': return {C::kTopListTable, C::kTopListRefresh};
                case 'i': return {C::kAccountQuestions, C::kRouteTable, C::kWindows};
                case 'j': return {C::kSessionFlags, C::kMainFrameNotes};
                case 'k': return {C::kTradeEngineMessages, C::kWindows, C::kSessionFlags};
                case ']': return {C::kChartQuotes};
                case 0x11: case 'a': case 'b': case 'c': case 'e': case 'f': case 'g': case 'm': case 'o':
                case 'd': case 'r': case 't': case 'w': case 'x': case '{': case 0xC6:
                    return {C::kTradeEngineMessages};
                default: return {};
            }
        case '2':
            switch (type) {
                case '2': case '3': case '4': return {C::kChartQuotes, C::kDdeQuotes, C::kWindows};
                case '6': {
                    CConsumerSet set{C::kChartQuotes, C::kDdeQuotes, C::kWindows};
                    if (ChartLevelOneReply(m)) set.Add(C::kChartReplies);
                    return set;
                }
                case '8': case 'H': case 'J': case 'O': case 'P': case 'Y': return {C::kWindows};
                case 'W': return {C::kWindows, C::kPrintsHistoryLedger};
                case ']': return {C::kChartQuotes};
                default: return {};
            }
        case '3':
            switch (type) {
                case 'B': case 'H': case 'I': case 'N': case 'S': case 'T': case 'V': case 'W': return {C::kChartReplies};
                case 'h': return {C::kWindows};
                default: return {};
            }
        default: return {};
    }
}

// ---- gateway ----------------------------------------------------------------------------------

void CPutDataToWindowThread::DispatchGateway(CInboundMessage& m) {
    const char type = m.text[1];
    if (type < '0' || type > '2') {
        Ignore();
        return;
    }
    CServerAddressMsg address;
    if (!ReadServerAddress({m.text, static_cast<size_t>(m.length)}, address)) {
        Bad();
        return;
    }
    const auto server = static_cast<ServerConnection>(1 + (type - '0'));
    StoreServerAddress(server, address.host, address.port);
    // The chart server's address comes last: now every server can be connected.
    if (type == '2') PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateConnectServers);
}

// ---- main server ------------------------------------------------------------------------------

void CPutDataToWindowThread::DispatchMain(CInboundMessage& m) {
    const char* msg = m.text;
    const short len = m.length;
    const auto type = static_cast<unsigned char>(msg[1]);
    auto& engine = TradeEngineService();
    // Each consumer gets a pointer to its own copy of the length.
    short l = len;
    auto lp = [&]() { l = len; return &l; };

    switch (type) {
        case 0x11: engine.OnAccountBalance(msg, lp()); return;
        case '!': {
            if (len > 3) {
                if (msg[2] == 'L') g_ServerLock.store(1);
                else if (msg[2] == 'U') g_ServerLock.store(0);
            }
            SendToWindowsOfKinds({WindowKind::Stocks, WindowKind::Options, WindowKind::OptionOrderBox,
                                  WindowKind::Futures, WindowKind::FuturesDome, WindowKind::TradeManager},
                                 msg, len);
            return;
        }
        case '&':
        case 'M': {
            CMarketClockMsg clock;
            if (!ReadMarketClock({msg, static_cast<size_t>(len)}, clock)) {
                Bad();
                return;
            }
            const CText<4> region(clock.region);
            MarketHoursService().SetClock(region.text, clock.hour, clock.minute, clock.second, clock.month,
                                          clock.day, clock.year);
            if (type == 'M') SendToWindowsOfKinds({WindowKind::Stocks, WindowKind::InfoBarView}, msg, len);
            return;
        }
        case '2': {
            // Symbol f0 and trade price f2 of the text from byte 3.
            const std::string_view text = TextFrom(msg, len, 3);
            const auto symbol = RoutedSymbol(msg, len, 2);
            const auto priceText = Field(text, 2);
            const auto price = priceText ? NumberField(*priceText) : std::nullopt;
            if (!symbol || !price) {
                Bad();
                return;
            }
            ChartDataService().OnServerMessage(msg, lp(), 1, '2');
            DdeQuoteService().OnServerMessage(msg, lp(), 1, '2');
            // On the reactor no alert watched the symbol when the frame was let through.
            if (!onReactor_) engine.CheckAlerts(CText<kMaxSubscriptionSymbol + 1>(*symbol).text, *price, 0, 0);
            RouteToSubscribers(msg, len, 2, g_MainSubscriptions, 0);
            return;
        }
        case '3': {
            const std::string_view text = TextFrom(msg, len, 2);
            const auto symbol = RoutedSymbol(msg, len, 1);
            std::array<std::string_view, 5> fields;
            const bool whole = FirstFields(text, fields);
            const auto bid = whole ? NumberField(fields[2]) : std::nullopt;
            const auto ask = whole ? NumberField(fields[4]) : std::nullopt;
            if (!symbol || !bid || !ask) {
                Bad();
                return;
            }
            DdeQuoteService().OnServerMessage(msg, lp(), 1, '3');
            ChartDataService().OnServerMessage(msg, lp(), 1, '3');
            if (!onReactor_) engine.CheckAlerts(CText<kMaxSubscriptionSymbol + 1>(*symbol).text, 0, *bid, *ask);
            RouteToSubscribers(msg, len, 1, g_MainSubscriptions, 0);
            return;
        }
        case '4':
            if (!RoutedSymbol(msg, len, 2)) return Bad();
            DdeQuoteService().OnServerMessage(msg, lp(), 1, '4');
            ChartDataService().OnServerMessage(msg, lp(), 1, '4');
            RouteToSubscribers(msg, len, 2, g_MainSubscriptions, 0);
            return;
        case '6': {
            const auto symbol = RoutedSymbol(msg, len, 1);
            if (!symbol) return Bad();
            // A complete record ends in 0x04: its status (the 26th field) goes to the alerts.
            if (len >= 4 && msg[len - 2] == '\x04') {
                int count = 0;
                std::string_view status = LastField(TextFrom(msg, len - 1, 2), count);
                if (count != CLevel1Msg::kFieldCount) return Bad();
                engine.PassStatusToAlerts(CText<kMaxSubscriptionSymbol + 1>(*symbol).text, CText<64>(status).text);
            }
            ChartDataService().OnServerMessage(msg, lp(), 1, '6');
            DdeQuoteService().OnServerMessage(msg, lp(), 1, '6');
            RouteToSubscribers(msg, len, 1, g_MainSubscriptions, 0);
            return;
        }
        case '8': case '9': case 'G': case 'H': case 'J': case 'K': case 'N': case 'O':
            if (RouteToSubscribers(msg, len, 2, g_MainSubscriptions, 0) < 0) Bad();
            return;
        case '@':
            // The bare frame is the server's heartbeat; with a symbol it clears that book.
            if (len <= 3) return Ignore();
            [[fallthrough]];
        case 'B': case 'E': case 'I': case 'P': case 'R': case 'S': case 'W': case 'X':
            // An answer's end is counted also when no window waits for it any more.
            if (type == 'I') NotePrintsHistoryRow(ServerConnection::Main, std::string_view(msg, static_cast<size_t>(len)));
            if (RouteToSubscribers(msg, len, 1, g_MainSubscriptions, 0) < 0) Bad();
            return;
        case 'L': HandOnSessionReply(msg, len); return;
        case 'T':
            if (!StoreTopListRow(msg, len)) Bad();
            return;
        case 'a': engine.OnAccountMessage(msg, lp()); return;
        case 'b': case 'c': case 'e': case 'f': case 'g': case 'm': case 'o':
            engine.OnOrderServerMessage(msg, lp());
            return;
        case 'd': engine.OnDropCopy(msg, lp()); return;
        case 'h': {
            // The Axe quote's symbol runs from byte 5 up to ':'.
            const std::string_view text = TextFrom(msg, len, 5);
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos || colon > kMaxSubscriptionSymbol) return Bad();
            const std::string_view symbol = text.substr(0, colon);
            if (symbol.empty()) return;
            g_MainSubscriptions.ForEachSubscriber(symbol, [&](CFormViewUpdateWnd* window, uint32_t) {
                short copy = len;
                window->OnServerMessage(msg, &copy, 0);
            });
            return;
        }
        case 'i': {
            std::array<std::string_view, kRouteFlagPositions.size()> codes;
            size_t n = 0;
            const int flag = engine.SessionFlag();
            for (const auto& p : kRouteFlagPositions) {
                const bool nyse = p.position == 39 || p.position == 53;
                const bool siac = p.position == 59 || p.position == 61;
                if ((nyse || siac) && !((flag == 0 && nyse) || (flag == 1 && siac))) continue;
                if (p.position >= len - 1 || msg[p.position] != 'T') continue;
                if (!engine.IsRouteAllowed(p.route)) continue;
                codes[n++] = p.code;
            }
            SetAvailableRoutes(std::vector<std::string_view>(codes.begin(), codes.begin() + static_cast<long>(n)));
            SendToWindowsOfKinds({WindowKind::Stocks, WindowKind::Futures, WindowKind::FuturesDome,
                                  WindowKind::Euronext, WindowKind::Xetra},
                                 msg, len);
            return;
        }
        case 'j':
            g_Stopping.store(1);
            PostToMainFrame(WM_CONNECTION_STATE, 1, kConnStateStop);
            return;
        case 'k':
            engine.RebuildBulletShares();
            SendToWindowsOfKinds({WindowKind::Bullet, WindowKind::Baskets, WindowKind::InfoBarView}, msg, len);
            SendToFirstWindowOfKind(WindowKind::TradeIdeasAlerts, msg, len);
            g_LoginDataDone.store(1);
            engine.OnLogInDataDone();
            return;
        case 'r': engine.OnBasketLine(msg, lp()); return;
        case 't': {
            const auto list = Field(TextFrom(msg, len, 2), 1);
            if (!list) return Bad();
            const std::string_view code = list->substr(0, 3);
            if (code == "PD") engine.OnPositionSnapshot(msg, lp());
            else if (code == "TL" || code == "HS") engine.OnOrderServerMessage(msg, lp());
            else Ignore();
            return;
        }
        case 'w': engine.OnAlertMessage(msg, lp()); return;
        case 'x': engine.OnBulletShares(msg, lp()); return;
        case ']': ChartDataService().OnServerMessage(msg, lp(), 1, ']'); return;
        case '{': engine.OnOrderEcho(msg, lp(), 1); return;
        case 0xC6: engine.OnOrderEcho(msg, lp(), 0); return;
        default: Ignore(); return;  // 'p', 'q' and everything unknown
    }
}

// ---- option server ----------------------------------------------------------------------------

void CPutDataToWindowThread::DispatchOption(CInboundMessage& m) {
    const char* msg = m.text;
    const short len = m.length;
    const char type = msg[1];
    short l = len;
    auto lp = [&]() { l = len; return &l; };
    auto& chart = ChartDataService();
    auto& dde = DdeQuoteService();

    int offset = 0;
    switch (type) {
        case '2': case '4': case '8': case 'H': case 'J': case 'O': offset = 2; break;
        case '3': case '6': case 'P': case 'W': case 'Y': offset = 1; break;
        case ']': chart.OnServerMessage(msg, lp(), 1, ']'); return;
        default: Ignore(); return;
    }
    if (!RoutedSymbol(msg, len, offset)) return Bad();
    if (type == 'W') NotePrintsHistoryRow(ServerConnection::Option, std::string_view(msg, static_cast<size_t>(len)));
    switch (type) {
        case '2':
        case '6':
            chart.OnServerMessage(msg, lp(), 2, type);
            dde.OnServerMessage(msg, lp(), 2, type);
            break;
        case '3':
        case '4':
            dde.OnServerMessage(msg, lp(), 2, type);
            chart.OnServerMessage(msg, lp(), 2, type);
            break;
        default: break;
    }
    RouteToSubscribers(msg, len, offset, g_OptionSubscriptions, 1);
}

// ---- chart server -----------------------------------------------------------------------------

void CPutDataToWindowThread::DispatchChart(CInboundMessage& m) {
    short l = m.length;
    switch (m.text[1]) {
        case 'B': case 'H': case 'I': case 'N': case 'S': case 'T': case 'V': case 'W':
            ChartDataService().OnServerMessage(m.text, &l, 2, m.text[1]);
            return;
        case 'h': SendToWindowsOfKinds({WindowKind::VWAPCalculation}, m.text, m.length); return;
        default: Ignore(); return;
    }
}

// ---- routes -----------------------------------------------------------------------------------

int CPutDataToWindowThread::RouteToSubscribers(const char* message, short length, int offset,
                                               CSymbolSubscriptions& registry, int source) {
    const auto symbol = RoutedSymbol(message, length, offset);
    if (!symbol) return -1;
    return registry.ForEachSubscriber(*symbol, [&](CFormViewUpdateWnd* window, uint32_t) {
        short copy = length;
        window->OnServerMessage(message, &copy, source);
    });
}

bool CPutDataToWindowThread::StoreTopListRow(const char* message, int length) {
    if (length < 7) return false;
    const char list = message[2];
    const char row = message[3];
    const std::string_view text = TextFrom(message, length, 6);
    const auto market = Field(text, 1);
    if (!market || market->size() != 1) return false;
    std::array<std::string_view, CTopListTable::kFields> fields;
    constexpr int kStored[CTopListTable::kFields] = {0, 3, 4, 5, 6, 7};
    for (int i = 0; i < CTopListTable::kFields; ++i) {
        const auto f = Field(text, kStored[i]);
        fields[i] = f ? f->substr(0, 100) : std::string_view{};
    }
    if (!g_TopLists.Store((*market)[0], list, row, fields)) return false;
    // The last row of the first list of the first market: every top-list window refills.
    if (row == 'C' && list == 'S' && (*market)[0] == 'A') {
        GetWindowRegistry(WindowKind::TopList).ForEachWindow([](int, CFormViewUpdateWnd* window) {
            QuoteWindowService().RefreshTopLists(window);
        });
    }
    return true;
}

// ---- thread -----------------------------------------------------------------------------------

std::unique_ptr<pf::Thread> StartPutDataThread(std::shared_ptr<CPutDataToWindowThread> worker) {
    worker->InitInstance();
    SessionReplies().Start();
    SetCountedDispatcher(worker);
    StartFrameLossLog();
    auto thread = std::make_unique<pf::Thread>(std::shared_ptr<pf::Worker>(std::move(worker)), "PutDataToWindow");
    thread->SetPriority(pf::ThreadPriority::Normal);
    thread->SetJoinTimeoutOnDestroy(CPutDataToWindowThread::kJoinTimeoutMs);
    thread->Start();
    return thread;
}

bool StopPutDataThread(pf::Thread& thread, uint32_t timeoutMs) {
    thread.RequestStop();
    // A thread left running writes its own line to the connection log.
    const bool ended = thread.Join(timeoutMs);
    // Nothing queues session replies any more (or the dispatcher was left behind, and one it
    // queues now is handled where it runs).
    SessionReplies().Stop(timeoutMs);
    StopFrameLossLog();
    return ended;
}

// ---- frame accounting -------------------------------------------------------------------------

namespace {

constexpr uint32_t kLossLogJoinMs = 2000;

struct FrameAccounting {
    std::mutex startStop;   // one start or stop at a time; never taken by the log thread
    std::mutex lock;
    std::weak_ptr<CPutDataToWindowThread> dispatcher;
    std::unique_ptr<pf::Thread> lossLog;
};

// Never destroyed: no thread is joined during static destruction.
FrameAccounting& Accounting() {
    static FrameAccounting* a = new FrameAccounting;
    return *a;
}

struct FrameTotals {
    CInboundRingCounts ring;
    uint64_t malformed = 0;
    uint64_t ignored = 0;
    uint64_t Lost() const { return ring.droppedMarketData + ring.rejected + ring.refusedBehind + malformed; }
};

FrameTotals ReadFrameTotals() {
    FrameTotals t;
    t.ring = ReadInboundRingCounts();
    std::shared_ptr<CPutDataToWindowThread> d;
    {
        std::lock_guard g(Accounting().lock);
        d = Accounting().dispatcher.lock();
    }
    if (d) {
        t.malformed = d->Malformed();
        t.ignored = d->Ignored();
    }
    return t;
}

std::string FrameTotalsText(const FrameTotals& t) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "received %llu, dispatched %llu, dropped %llu (ring full %llu, too long %llu), waiting %d; "
                  "malformed %llu, ignored %llu; kept waiting %llu (deepest %d, refused past the limit %llu)",
                  static_cast<unsigned long long>(t.ring.received), static_cast<unsigned long long>(t.ring.taken),
                  static_cast<unsigned long long>(t.ring.droppedMarketData + t.ring.rejected),
                  static_cast<unsigned long long>(t.ring.droppedMarketData),
                  static_cast<unsigned long long>(t.ring.rejected), t.ring.pending,
                  static_cast<unsigned long long>(t.malformed), static_cast<unsigned long long>(t.ignored),
                  static_cast<unsigned long long>(t.ring.deferred), t.ring.overflowPeak,
                  static_cast<unsigned long long>(t.ring.refusedBehind));
    return text;
}

bool LossLogShouldStop(const pf::StopToken& token) { return token.StopRequested() || g_StopEvent.IsSet(); }

// Sleeps until a frame is lost. Then one line at once, a timed wait only while losses go on,
// and one summary when they have been quiet for quietMs.
// `seen`: the losses counted before the log started, which are no event of its own.
void RunFrameLossLog(const pf::StopToken& token, uint32_t quietMs, uint64_t seen) {
    pf::WakeSignal stop;
    stop.Watch(token.StopEvent());
    stop.Watch(g_StopEvent);
    pf::WakeSignal& loss = FrameLossSignal();
    loss.Consume();
    ArmFrameLoss();
    if (ReadFrameTotals().Lost() != seen) loss.Signal();
    while (!LossLogShouldStop(token)) {
        const pf::SOCKET fds[2] = {stop.Handle(), loss.Handle()};
        bool ready[2] = {};
        if (pf::WaitAnyReadable(fds, ready, 2, pf::kInfinite) < 0 || ready[0] || LossLogShouldStop(token)) break;
        loss.Consume();
        FrameTotals now = ReadFrameTotals();
        const uint64_t before = seen;
        if (now.Lost() != before) {
            const auto start = std::chrono::steady_clock::now();
            WriteConnectionLog("Frames lost after a quiet spell: " + std::to_string(now.Lost() - before) +
                               " so far; " + FrameTotalsText(now));
            seen = now.Lost();
            bool stopped = false;
            for (;;) {
                if (stop.Wait(quietMs) || LossLogShouldStop(token)) {
                    stopped = true;
                    break;
                }
                const FrameTotals later = ReadFrameTotals();
                if (later.Lost() == seen) break;
                now = later;
                seen = now.Lost();
            }
            const auto spell =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            WriteConnectionLog("Frames lost: " + std::to_string(seen - before) + " in " + std::to_string(spell) +
                               " ms, then quiet; " + FrameTotalsText(now));
            if (stopped) break;
        }
        // The next loss starts a new event; one that came while re-arming is looked at now.
        loss.Consume();
        ArmFrameLoss();
        if (ReadFrameTotals().Lost() != seen) loss.Signal();
    }
}

}  // namespace

void SetCountedDispatcher(const std::shared_ptr<CPutDataToWindowThread>& dispatcher) {
    std::lock_guard g(Accounting().lock);
    if (auto old = Accounting().dispatcher.lock(); old && old != dispatcher) old->ReportLosses(false);
    Accounting().dispatcher = dispatcher;
    if (dispatcher) dispatcher->ReportLosses(Accounting().lossLog != nullptr);
}

void LogFrameCounts(const char* when) {
    WriteConnectionLog(std::string("Frames at ") + (when ? when : "") + ": " + FrameTotalsText(ReadFrameTotals()));
}

bool StartFrameLossLog(uint32_t quietMs) {
    if (!FrameLossSignal().Valid()) return false;
    FrameAccounting& a = Accounting();
    std::lock_guard starting(a.startStop);
    std::unique_ptr<pf::Thread> ended;
    {
        std::lock_guard g(a.lock);
        if (a.lossLog && !a.lossLog->HasEnded()) return true;
        ended = std::move(a.lossLog);   // ended by g_StopEvent earlier
    }
    if (ended) ended->Join(kLossLogJoinMs);
    const uint64_t before = ReadFrameTotals().Lost();
    auto thread = std::make_unique<pf::Thread>(
        [quietMs, before](const pf::StopToken& token) { RunFrameLossLog(token, quietMs, before); }, "FrameLossLog");
    if (!thread->Start()) return false;
    std::lock_guard g(a.lock);
    a.lossLog = std::move(thread);
    g_InboundRing.ReportLosses(true);
    if (auto d = a.dispatcher.lock()) d->ReportLosses(true);
    return true;
}

void StopFrameLossLog() {
    std::lock_guard stopping(Accounting().startStop);
    std::unique_ptr<pf::Thread> thread;
    {
        std::lock_guard g(Accounting().lock);
        g_InboundRing.ReportLosses(false);
        if (auto d = Accounting().dispatcher.lock()) d->ReportLosses(false);
        thread = std::move(Accounting().lossLog);
    }
    if (!thread) return;
    thread->RequestStop();
    thread->Join(kLossLogJoinMs);   // one left running writes its own line
}
