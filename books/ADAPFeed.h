#pragma once
// CADAPFeed: the market-data path of one ADAP book window. The dispatcher hands the window's
// messages to Intake, which keeps level updates ('8') and, while a snapshot is awaited, the
// snapshot rows ('G') in the window's ring; the feed's worker thread takes them out and writes
// the five levels into the grid.
//
// Message layout: SOH, the type, the side ('B' bid, 'A' ask), then four comma fields up to
// ETX: symbol key, level field, price text, size text. The level is one byte, '5'..'9' for the
// first to the fifth level: the second character of the level field in '8', the first in 'G'.
// In 'G' the level field may instead be "@" (end of snapshot), "*" (unknown symbol) or "$"
// (not permitted). A level byte outside '5'..'9' and a message too short to read are dropped
// and counted; a side other than 'B' or 'A' changes nothing.
//
// What the worker needs of the window (the link broadcast, leaving the subscription, the
// message box, a repaint) goes through Hooks, which never wait for the user-interface thread.
//
// Threading: Intake runs on the dispatcher thread under a subscription lock and only copies.
// The worker reads the ring and holds the feed's view lock while it handles one message;
// Detach takes that lock, so once it returns the worker no longer reaches the grid or the
// hooks. Stop waits at most its time-out; a handler still in hand then keeps the window given
// to Start alive until it is done (CWindowWorker), and Detach is not needed for it. The flags shared by the three threads are atomic; the requested symbol has a lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowWorker.h"

class CAdapListCtrl;

class CADAPFeed {
public:
    struct Hooks {
        // Pass the symbol to the window's link group (any thread).
        std::function<void(const std::string& symbolKey)> broadcast;
        // The server refused the symbol: leave its subscription.
        std::function<void(const std::string& symbolKey)> dropSymbol;
        // A message box for the user; shown later on the user-interface thread.
        std::function<void(const std::string& text)> showError;
        // The snapshot ended with nothing to clear: redraw.
        std::function<void()> repaint;
    };

    struct Counters {
        uint64_t handled = 0;
        uint64_t droppedLevel = 0;      // level byte outside '5'..'9'
        uint64_t droppedMalformed = 0;  // not SOH, type, side, fields
        uint64_t otherSymbol = 0;       // a snapshot row of another symbol
    };

    CADAPFeed();
    ~CADAPFeed();
    CADAPFeed(const CADAPFeed&) = delete;
    CADAPFeed& operator=(const CADAPFeed&) = delete;

    // ---- user-interface thread ----
    // The grid and hooks the worker writes to; until then messages wait in the ring.
    void Attach(CAdapListCtrl* grid, Hooks hooks);
    // After it returns the worker touches neither the grid nor the hooks.
    void Detach();
    // `window`: the view whose grid and hooks the handler uses, kept past a late Stop.
    bool Start(pf::View* window = nullptr);
    // Stops the worker within its time-out; false when a handler was still in hand (then left to
    // finish, never killed, with the window kept until it has).
    bool Stop();
    // A symbol asked of the server: its snapshot is awaited and the first row clears the grid.
    void BeginSymbol(const std::string& symbolKey);
    // The next snapshot row or end passes the symbol to the link group.
    void SetBroadcastPending() { core_->broadcastPending.store(true); }
    // Forgets every waiting message (the symbol changed).
    void ResetRing() { core_->ring->Reset(); }

    // ---- dispatcher thread ----
    // True when the message was put in the ring.
    bool Intake(const char* message, int length);

    // ---- worker thread (also called directly by tests and the fuzz target) ----
    void Handle(const char* message, int length);

    // ---- reading ----
    std::string RequestedSymbol() const;
    bool SnapshotAwaited() const { return core_->snapshotAwaited.load(); }
    bool ClearPending() const { return core_->clearPending.load(); }
    bool BroadcastPending() const { return core_->broadcastPending.load(); }
    int Pending() const { return core_->ring->Pending(); }
    Counters GetCounters() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return core_->ring; }

private:
    struct Core {
        std::shared_ptr<CMessageRing> ring;
        std::atomic<bool> snapshotAwaited{false};
        std::atomic<bool> clearPending{false};
        std::atomic<bool> broadcastPending{false};
        std::atomic<uint64_t> handled{0}, droppedLevel{0}, droppedMalformed{0}, otherSymbol{0};
        mutable std::mutex symbolLock;
        std::string requested;
        std::mutex viewLock;
        CAdapListCtrl* grid = nullptr;
        Hooks hooks;
        Core();
        void Handle(const char* message, int length);
        std::string Requested() const;
    };

    std::shared_ptr<Core> core_;
    CWindowWorker worker_;
};
