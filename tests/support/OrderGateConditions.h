#pragma once
// The order gate's refusals as the entry-point tables set them: the main server down, the
// log-in data pending, a server lock and a full main send queue; the gate opened again as a
// reconnect and log-in leave it; the orders that reached the main send queue; and the one
// runner that drives every window's table of entry points through them, the gate closing
// before the press or while the request's confirmation is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "net/SendQueue.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderGate.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"

namespace test_support {

// What a table puts into the main queue to fill it: no order, no request of any window.
inline const std::string kGateFiller = "\x01x\x03";

inline void FillMainSendQueue() {
    while (g_MainSendQueue.Count() < CSendQueue::kCapacity)
        if (!SendFrameToServer(kGateFiller, kTargetMain)) break;
}

// Connected, the log-in data in, no lock: the state after a reconnect and its log-in.
inline void OpenOrderGate() {
    g_MainConnected.store(1);
    g_LoginDataDone.store(1);
    g_ServerLock.store(0);
}

struct GateRefusal {
    const char* name;
    OrderGateReason reason;
    void (*set)();
};

// The refusals that hold whatever the request (the price rule needs each window's price field).
inline const std::vector<GateRefusal>& SessionRefusals() {
    static const std::vector<GateRefusal> all = {
        {"main server down", OrderGateReason::MainServerDown, [] { g_MainConnected.store(0); }},
        {"log-in data pending", OrderGateReason::LoginDataPending, [] { g_LoginDataDone.store(0); }},
        {"server lock", OrderGateReason::ServerLocked, [] { g_ServerLock.store(1); }},
        {"queue full", OrderGateReason::QueueFull, FillMainSendQueue},
    };
    return all;
}

// An order, cancel or change: tagged with its connection, or (should anything go around the
// tag) a frame of an order kind.
inline bool IsOrderSlot(const CSendSlot& s) {
    if (s.order.kind != 0) return true;
    if (s.length < 3 || s.text[2] != ',') return false;
    const char k = s.text[1];
    return k == 'S' || k == 'B' || k == 'C' || k == 'O' || k == 'F';
}

// The orders, cancels and changes waiting for the main server, oldest first; the whole queue
// is emptied (the filler and the windows' data requests go with it).
inline std::vector<std::string> TakeQueuedOrders() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        if (IsOrderSlot(slot)) out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_MainSendQueue.Pop();
    }
    return out;
}

// Every request waiting for the main server but the filler, oldest first (subscriptions too);
// the whole queue is emptied. For windows whose refusal must send nothing at all.
inline std::vector<std::string> TakeQueuedRequests() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        std::string text(slot.text, static_cast<size_t>(slot.length));
        if (text != kGateFiller) out.push_back(std::move(text));
        g_MainSendQueue.Pop();
    }
    return out;
}

// The requests that change what the server keeps working for the account: orders, cancels,
// changes and the sets and deletes of alerts ("W,"), oldest first; the whole queue is emptied.
inline std::vector<std::string> TakeQueuedServerChanges() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        const std::string_view text(slot.text, static_cast<size_t>(slot.length));
        if (IsOrderSlot(slot) || text.substr(0, 3) == "\x01W," || text.substr(0, 3) == "\x01L,") out.emplace_back(text);
        g_MainSendQueue.Pop();
    }
    return out;
}

// The working orders as ids, entry status, version count and the newest version's status: a
// refused request must leave this as it found it (no new order, no cancel or change version).
inline std::string WorkingOrdersShape(const COrderList* orders) {
    std::string out;
    if (orders == nullptr) return out;
    for (const COrderEntryInfo& e : orders->Entries()) {
        const CTicketPtr newest = e.versions ? e.versions->GetNewest() : nullptr;
        out += e.id + ":" + e.status + ":" + std::to_string(e.versions ? e.versions->Count() : 0) + ":" +
               (newest ? newest->GetStatus() : '-') + " ";
    }
    return out;
}

// A window's status line and its message boxes as one text to search.
inline std::string LineAndBoxes(std::string line, const std::vector<std::string>& boxes) {
    for (const std::string& b : boxes) line += "|" + b;
    return line;
}

// One order entry point of a window: a button, a hotkey command, a script call.
struct GateEntry {
    std::string name;
    std::function<void()> press;
    std::function<void()> priceZero;   // prices the request at 0 or below; null: it has no price
};

// An entry written against a fixture, for tables whose presses reach into it.
template <class F>
struct GateEntryOf {
    std::string name;
    std::function<void(F&)> press;
    std::function<void(F&)> priceZero;   // null: it has no price
};

template <class F>
std::vector<GateEntry> BindGateEntries(std::type_identity_t<F>& fixture, const std::vector<GateEntryOf<F>>& entries) {
    std::vector<GateEntry> out;
    for (const GateEntryOf<F>& e : entries) {
        std::function<void()> zero;
        if (e.priceZero) zero = [&fixture, z = e.priceZero] { z(fixture); };
        out.push_back({e.name, [&fixture, p = e.press] { p(fixture); }, std::move(zero)});
    }
    return out;
}

// A window's gate table: its entry points and the hooks of its fixture.
struct GateTable {
    std::vector<GateEntry> entries;
    std::function<void()> arrange;         // the state every cell starts from, with nothing said
    std::function<std::string()> said;     // everything the window said: status, boxes, cells, log
    std::function<void()> pump;            // runs what the loop holds
    // The orders a refusal must leave as it found them (null: the fixture checks its own).
    std::function<const COrderList*()> working;
    // Taken just before the refusal is set; the check it returns runs after the press (what
    // else must be left as it was: reserves, the last order id, the dialogs not opened).
    std::function<std::function<void()>(const GateRefusal&, const GateEntry&)> keeps;
    // The texts of which one must be said (null: the gate's own; none: the cell says nothing).
    std::function<std::vector<std::string>(const GateRefusal&, const GateEntry&)> texts;
    // What reached the main queue, emptying it (null: the orders, cancels and changes).
    std::function<std::vector<std::string>()> queued;
    std::function<void()> reopened;   // after the gate opens, before the loop runs again
    // With the gate open the entries it names must send (null: no such pass).
    std::function<bool(const GateEntry&)> sendsWhenOpen;
    // Closes the gate while the request's confirmation is open: handed the refusal before the
    // press and null after it (null: the refusal is set before the press).
    std::function<void(const GateRefusal*)> whileAsked;
};

// A `whileAsked` for a fixture whose confirmation runs `slot` before it is answered.
inline std::function<void(const GateRefusal*)> AskedSlot(std::function<void()>& slot) {
    return [&slot](const GateRefusal* r) { slot = r != nullptr ? std::function<void()>(r->set) : nullptr; };
}

// A window whose fixture records the message boxes it opens and runs a hook inside its
// confirmation before answering it.
struct AskingWindow {
    std::function<std::string()> line;   // the window's message line
    std::function<void()> clearLine;
    std::vector<std::string>* boxes;
    std::function<void()>* whileAsked;
    std::function<void()> pump;
    std::function<const COrderList*()> working;
};

// The window's table of `entries` refused while their confirmation is open: each cell starts
// with the line and the boxes cleared, then `arrange`; its line says exactly why, the
// confirmation is its only box, and `kept` (what else must be as it was) holds.
inline GateTable AskedTable(const AskingWindow& w, std::vector<GateEntry> entries, std::function<void()> arrange = {},
                            std::function<void()> kept = {}) {
    GateTable table;
    table.entries = std::move(entries);
    table.arrange = [w, arrange] {
        w.clearLine();
        w.boxes->clear();
        if (arrange) arrange();
    };
    table.said = w.line;
    table.pump = w.pump;
    table.working = w.working;
    table.whileAsked = AskedSlot(*w.whileAsked);
    table.keeps = [w, kept](const GateRefusal& r, const GateEntry&) {
        return [w, kept, &r] {
            ASSERT_EQ(w.boxes->size(), 1u) << "the confirmation, and nothing after it";
            EXPECT_EQ(w.line(), OrderGateText(r.reason));
            if (kept) kept();
        };
    };
    return table;
}

// The answers of a table whose gate closes while a confirmation is open, installed while it
// lives: each message box's text goes to `said`; a Yes/No box (the confirmation) first sets the
// refusal handed to `Hook()` (none: the gate stays as it is), then is answered Yes; any other
// box OK, any other modal call as by default.
class GateClosingConfirmations {
public:
    explicit GateClosingConfirmations(std::vector<std::string>& said)
        : responder_([this, &said](pf::ModalRequest& r) -> pf::INT_PTR {
              if (r.kind != pf::ModalKind::MessageBox) return pf::ModalDefaultResult(r);
              said.push_back(r.text);
              if ((r.flags & pf::MB_TYPEMASK) != pf::MB_YESNO) return pf::IDOK;
              if (closing_ != nullptr) closing_->set();
              return pf::IDYES;
          }) {}
    GateClosingConfirmations(const GateClosingConfirmations&) = delete;
    GateClosingConfirmations& operator=(const GateClosingConfirmations&) = delete;

    // The table's `whileAsked`.
    std::function<void(const GateRefusal*)> Hook() {
        return [this](const GateRefusal* r) { closing_ = r; };
    }

private:
    const GateRefusal* closing_ = nullptr;
    pf::ScopedModalResponder responder_;
};

inline bool AllSend(const GateEntry&) { return true; }

// Every refusal (the price rule for the priced entries only) times every entry, set before the
// press or while it is asked: the window says why, nothing is queued, the working orders and
// what `keeps` names are as they were, and nothing goes once the gate opens again. Then, with
// the gate open, the entries send.
inline void RunGateTable(const GateTable& t) {
    auto queued = [&t] { return t.queued ? t.queued() : TakeQueuedOrders(); };
    auto shape = [&t] { return t.working ? WorkingOrdersShape(t.working()) : std::string(); };
    bool anyPriced = false;
    for (const GateEntry& e : t.entries) anyPriced = anyPriced || static_cast<bool>(e.priceZero);
    std::vector<GateRefusal> refusals = SessionRefusals();
    if (anyPriced) refusals.push_back({"price 0", OrderGateReason::PriceNotAboveZero, [] {}});
    for (const GateRefusal& r : refusals) {
        const bool priceRule = r.reason == OrderGateReason::PriceNotAboveZero;
        for (const GateEntry& e : t.entries) {
            if (priceRule && !e.priceZero) continue;
            SCOPED_TRACE(std::string(r.name) + " / " + e.name);
            OpenOrderGate();
            t.arrange();
            if (priceRule) e.priceZero();
            const std::string before = shape();
            const std::function<void()> kept = t.keeps ? t.keeps(r, e) : nullptr;
            if (t.whileAsked) t.whileAsked(&r);
            else r.set();
            e.press();
            if (t.whileAsked) t.whileAsked(nullptr);
            const std::string said = t.said();
            const std::vector<std::string> texts =
                t.texts ? t.texts(r, e) : std::vector<std::string>{OrderGateText(r.reason)};
            if (!texts.empty()) {
                bool found = false;
                for (const std::string& text : texts) found = found || said.find(text) != std::string::npos;
                EXPECT_TRUE(found) << "said: " << said << "\nexpected: " << texts.front();
            }
            EXPECT_TRUE(queued().empty());
            EXPECT_EQ(shape(), before);
            if (kept) kept();
            // The connection and the log-in data come back: what was refused stays refused.
            OpenOrderGate();
            if (t.reopened) t.reopened();
            t.pump();
            EXPECT_TRUE(queued().empty());
        }
    }
    if (!t.sendsWhenOpen) return;
    for (const GateEntry& e : t.entries) {
        if (!t.sendsWhenOpen(e)) continue;
        SCOPED_TRACE("gate open / " + e.name);
        OpenOrderGate();
        t.arrange();
        e.press();
        EXPECT_FALSE(queued().empty()) << t.said();
    }
}

}  // namespace test_support
