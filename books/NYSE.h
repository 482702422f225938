#pragma once
// The NYSE book window: the NYSE order book of one stock symbol ("NYSE" n ".nys"), fed by
// level entries ('9') and snapshot rows ('H') instead of ECN order messages. Entries with
// the reference "-1" carry marker prices that remove crossed rows (CNyseBook).
//
// Unlike the ECN books it tells its link group a typed symbol at once, not at the snapshot,
// shows a stored symbol as its key without the market code, and forgets both marker prices
// whenever its symbol changes.
#include <string>
#include <string_view>

#include "books/EcnBookView.h"
#include "books/NYSEDoc.h"
#include "books/NyseBook.h"

class CNYSE : public CEcnOrderBookView {
public:
    static const Traits kTraits;
    CNYSE();

    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // Both marker prices back to 0.
    void ResetMarkerPrices() { m_Book.ResetMarkerPrices(); }
    // Side 'B' removes the bid rows above `price`, 'A' the ask rows below it.
    void RemoveCrossedOrders(double price, char side) { m_Book.RemoveCrossedOrders(price, side); }
    double GetBidMarkerPrice() const { return m_Book.BidMarkerPrice(); }
    double GetAskMarkerPrice() const { return m_Book.AskMarkerPrice(); }

protected:
    void OnInitialUpdate() override;
    bool AcceptMessage(const char* message, int length) override;
    void ApplyMessage(const char* message, int length) override;
    void ReportUnknownSymbol(const std::string& symbol) override;

private:
    // The book's snapshot steps, taken by the window's own.
    class Steps : public CNyseBook::SnapshotSteps {
    public:
        explicit Steps(CNYSE& view) : m_View(view) {}
        bool SnapshotAwaited() const override;
        bool IsCurrentSymbol(std::string_view symbol) const override;
        void BeginRow(const std::string& symbol) override;
        void End(const std::string& symbol) override;
        void Refuse(const std::string& symbol, bool notPermitted) override;

    private:
        CNYSE& m_View;
    };

    CNyseBook m_Book;
    Steps m_Steps;
};
