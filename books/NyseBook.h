#pragma once
// CNyseBook: the NYSE book of one symbol over a bid and an ask CBookListCtrl. It takes the
// server's level entries ('9') and snapshot rows ('H') apart and applies them to the lists.
// Entries whose reference is "-1" carry no order but a marker price: every row of that side
// that would cross it is removed. A marker entry without a price keeps using the last known
// one; while no price above 0 is known the marker removes nothing.
//
// The snapshot's course (awaited or not, the first row replacing the book, its end, a refused
// symbol) belongs to the window: the book calls its SnapshotSteps at each point.
//
// Threading: Accepts may run on any thread (the dispatcher's); Apply runs on the window's
// worker; the marker operations on any thread (the marker prices are atomics). The lists
// guard their rows themselves.
#include <atomic>
#include <string>
#include <string_view>

class CBookListCtrl;

class CNyseBook {
public:
    // The window's snapshot state and steps, called from Apply with no lock held.
    class SnapshotSteps {
    public:
        virtual ~SnapshotSteps() = default;
        virtual bool SnapshotAwaited() const = 0;
        // Field 0 of a snapshot row names the symbol subscribed now.
        virtual bool IsCurrentSymbol(std::string_view symbol) const = 0;
        // Before every row (marker rows too): the first one empties both lists and stops
        // their drawing until the end.
        virtual void BeginRow(const std::string& symbol) = 0;
        // The end marker '@'.
        virtual void End(const std::string& symbol) = 0;
        // '*' (unknown symbol) or '$' (not permitted).
        virtual void Refuse(const std::string& symbol, bool notPermitted) = 0;
    };

    CNyseBook(CBookListCtrl& bids, CBookListCtrl& asks);

    // Whether the window keeps the message: '9' always, 'H' while a snapshot is awaited.
    static bool Accepts(const char* message, int length, bool snapshotAwaited);
    // One message from SOH to ETX (or to `length`).
    void Apply(const char* message, int length, SnapshotSteps& steps);

    void ResetMarkerPrices();
    // Side 'B': the bid rows above `price` go; 'A': the ask rows below it. Other sides: nothing.
    void RemoveCrossedOrders(double price, char side);
    double BidMarkerPrice() const { return bidMarker_.load(); }
    double AskMarkerPrice() const { return askMarker_.load(); }

private:
    void ApplyLevel(const char* body, int length, char side);
    void ApplySnapshot(const char* body, int length, char side, SnapshotSteps& steps);
    // A marker entry of one side: its price, when above 0, becomes the side's marker.
    static void StoreMarker(std::atomic<double>& marker, std::string_view price);

    CBookListCtrl& bids_;
    CBookListCtrl& asks_;
    std::atomic<double> bidMarker_{0.0};
    std::atomic<double> askMarker_{0.0};
};
