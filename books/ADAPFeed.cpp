/*
 * Carries book messages from the dispatcher to the grid. Intake filters on the type byte and
 * copies into the ring; the worker passes each message to Core::Handle, which splits it and writes
 * the cells under the view lock. BeginSymbol raises clearPending and snapshotAwaited, and the
 * snapshot rows that follow use them up: the clear goes with the first usable row, the wait with
 * the end or refusal marker.
 */
#include "books/ADAPFeed.h"

#include <array>

#include "books/AdapListCtrl.h"
#include "books/BookText.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SnapshotMessages.h"

namespace {

constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';

// The four comma fields after the side byte: symbol, level, price, size. False when the
// message is too short to hold a side or does not start with SOH.
bool SplitFields(const char* m, int n, char& type, char& side, std::array<std::string_view, 4>& f) {
    // At least four bytes means type, side and one body byte exist, so n - 3 below cannot go
    // negative.
    if (m == nullptr || n < 4 || m[0] != kSoh) return false;
    type = m[1];
    side = m[2];
    std::string_view body(m + 3, static_cast<size_t>(n - 3));
    if (!body.empty() && body.back() == kEtx) body.remove_suffix(1);
    for (std::string_view& field : f) {
        const size_t comma = body.find(',');
        // Without a comma the rest becomes this field and the body empties, so "X,Y,1.5" yields X,
        // Y, 1.5 and an empty size instead of a failure.
        field = body.substr(0, comma);
        body = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
    }
    return true;
}

// A level byte valued 5..9 as a row 0..4; -1 otherwise.
int LevelRow(char b) { return b >= 5 && b <= 9 ? b - 5 : -1; }

}  // namespace

CADAPFeed::Core::Core() : ring(std::make_shared<CMessageRing>(CMessageRing::kCapacityStandard)) {}

std::string CADAPFeed::Core::Requested() const {
    std::lock_guard g(symbolLock);
    return requested;
}

CADAPFeed::CADAPFeed() : core_(std::make_shared<Core>()) {}

CADAPFeed::~CADAPFeed() {
    // Stop may time out with a handler still running; Detach then waits for the message in hand
    // and cuts off the grid and hooks.
    Stop();
    Detach();
}

void CADAPFeed::Attach(CAdapListCtrl* grid, Hooks hooks) {
    std::lock_guard g(core_->viewLock);
    core_->grid = grid;
    core_->hooks = std::move(hooks);
}

void CADAPFeed::Detach() {
    std::lock_guard g(core_->viewLock);
    core_->grid = nullptr;
    core_->hooks = Hooks{};
}

bool CADAPFeed::Start(pf::View* window) {
    // The handler captures the shared Core, not this, so a worker that outlasts the feed still has
    // valid state.
    std::shared_ptr<Core> core = core_;
    return worker_.Start(core_->ring, [core](const char* m, int n) { core->Handle(m, n); }, "ADAP", window);
}

bool CADAPFeed::Stop() { return worker_.Stop(); }

void CADAPFeed::BeginSymbol(const std::string& symbolKey) {
    {
        std::lock_guard g(core_->symbolLock);
        core_->requested = symbolKey;
    }
    // The symbol is stored before the flags go up, and the clear before the wait, so a worker that
    // sees the new wait finds both in place.
    core_->clearPending.store(true);
    core_->snapshotAwaited.store(true);
}

std::string CADAPFeed::RequestedSymbol() const { return core_->Requested(); }

CADAPFeed::Counters CADAPFeed::GetCounters() const {
    // Each counter is read on its own, so while the worker runs the four need not belong to the
    // same moment.
    Counters c;
    c.handled = core_->handled.load();
    c.droppedLevel = core_->droppedLevel.load();
    c.droppedMalformed = core_->droppedMalformed.load();
    c.otherSymbol = core_->otherSymbol.load();
    return c;
}

bool CADAPFeed::Intake(const char* message, int length) {
    if (message == nullptr || length < 2) return false;
    const char type = message[1];
    // Handle tests the wait again, because it may end while a row is still in the ring.
    if (type != '8' && !(type == 'G' && core_->snapshotAwaited.load())) return false;
    const CMessageRing::PutResult r =
        core_->ring->Put(message, length, WindowMessageClass(message, length, MessageClass::MarketData));
    return r != CMessageRing::PutResult::Refused;
}

void CADAPFeed::Handle(const char* message, int length) { core_->Handle(message, length); }

void CADAPFeed::Core::Handle(const char* m, int n) {
    char type = 0, side = 0;
    std::array<std::string_view, 4> f;
    if (!SplitFields(m, n, type, side, f)) {
        droppedMalformed.fetch_add(1);
        return;
    }
    // Held through every grid and hook call below. A hook must not call Attach or Detach directly,
    // since this mutex is not recursive.
    std::lock_guard view(viewLock);
    if (grid == nullptr) return;
    handled.fetch_add(1);

    // A zero size blanks the side's price and depth for an update, but leaves them alone when
    // keepOnZero is set.
    auto writeSide = [&](int row, bool keepOnZero) {
        if (side != 'B' && side != 'A') return;
        const bool zero = books::ParseWhole(f[3]) == 0;
        if (zero) {
            if (!keepOnZero) grid->SetLevel(row, side, "", "");
            return;
        }
        char price[48];
        books::FormatPrice4(price, books::ParseDecimal(f[2]));
        grid->SetLevel(row, side, price, f[3]);
    };
    auto broadcastOnce = [&](const std::string& symbol) {
        // The exchange takes the flag in one step, so each request is broadcast at most once.
        if (broadcastPending.exchange(false) && hooks.broadcast) hooks.broadcast(symbol);
    };

    if (type == '8') {
        // The symbol is not compared: only this window's subscription brings these.
        const int row = f[1].size() >= 2 ? LevelRow(f[1][1]) : -1;
        if (row < 0) {
            droppedLevel.fetch_add(1);
            return;
        }
        writeSide(row, false);
        return;
    }
    if (type != 'G' || !snapshotAwaited.load()) return;
    const std::string symbol = Requested();
    // Rows of the previous symbol can still arrive after a switch. They are dropped before any
    // flag is touched, so an old end marker cannot end the new wait.
    if (f[0] != symbol) {
        otherSymbol.fetch_add(1);
        return;
    }
    if (f[1].empty()) {
        droppedLevel.fetch_add(1);
        return;
    }
    const char code = f[1][0];
    if (code == '@') {
        // A clear still pending here means no usable row came, so the old symbol's levels are
        // removed now.
        if (clearPending.exchange(false)) grid->ClearLevels();
        else if (hooks.repaint) hooks.repaint();
        snapshotAwaited.store(false);
        broadcastOnce(symbol);
        return;
    }
    if (code == '*' || code == '$') {
        snapshotAwaited.store(false);
        // The grid is cleared directly below, so no later row needs to do it.
        clearPending.store(false);
        if (hooks.dropSymbol) hooks.dropSymbol(symbol);
        grid->ClearLevels();
        std::string text;
        if (code == '*')
            text = "'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND) + ".(ADAP)";
        else
            text = pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + symbol + "'.(ADAP)";
        if (hooks.showError) hooks.showError(text);
        return;
    }
    broadcastOnce(symbol);
    const int row = LevelRow(code);
    if (row < 0) {
        droppedLevel.fetch_add(1);
        return;
    }
    // Done only after the level check, so a row with a bad level leaves the old cells and the
    // pending clear as they were.
    if (clearPending.exchange(false)) grid->ClearLevels();
    // A zero-size snapshot row changes nothing.
    writeSide(row, true);
}
