#pragma once
// CInfoBarFeed: what the index info bar's worker does with one message: the three index slots,
// the quotes of held symbols written into the trade engine's position lists, and the texts and
// colours of the bar's fields that change. It touches no control: the window applies an
// InfoBarUpdate on its user-interface thread.
//
// Threading: one feed belongs to one worker thread (Handle); the static helpers read the trade
// engine's lists and account record, each under its own lock, from any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gdi/Types.h"

// The bar's value fields, in the order of its rows.
enum InfoBarField : int {
    kIbMarketTime = 0,
    kIbDjia,
    kIbNasdaq,
    kIbSp,
    kIbBuyingPower,
    kIbProfitLoss,
    kIbUnrealized,
    kIbShares,
    kIbFutures,
    kIbOptions,
    kIbAccount,
    kIbFieldCount
};

inline constexpr int kInfoBarIndexCount = 3;   // DJIA, Nasdaq, S&P (slot 3 is never shown)

// Changed texts and index colours; what is absent stays as shown.
struct InfoBarUpdate {
    std::array<std::optional<std::string>, kIbFieldCount> texts;
    std::array<std::optional<pf::COLORREF>, kInfoBarIndexCount> colours;

    // Later values replace earlier ones.
    void Merge(InfoBarUpdate&& later);
    bool Empty() const;
};

class CInfoBarFeed {
public:
    static constexpr int kSlotCount = 4;
    static constexpr size_t kMaxSymbol = 55;
    static constexpr pf::COLORREF kUp = pf::RGB(0, 255, 0);
    static constexpr pf::COLORREF kDown = pf::RGB(255, 0, 0);

    struct IndexSlot {
        std::string symbol;
        double last = 0.0;
        double previousClose = 0.0;
        double change = 0.0;
    };

    CInfoBarFeed();

    // One message from the ring (SOH to ETX). Malformed input changes nothing.
    void Handle(const char* message, int length, InfoBarUpdate& out);

    const IndexSlot& Slot(int i) const { return slots_[static_cast<size_t>(i < 0 || i >= kSlotCount ? 0 : i)]; }
    static const char* IndexSymbol(int slot);

    // "%.2f (%.2f : %.2f%%)" of last, change and change x 100 / previous close; without a
    // previous close the percentage is left blank.
    static std::string IndexText(const IndexSlot& slot);
    static pf::COLORREF IndexColour(double change) { return change >= 0 ? kUp : kDown; }

    // "%H:%M:%S" of the US market clock.
    static std::string MarketTimeText();
    // "%s %s %s" of the account's name, the selected account and its base currency, or
    // "%s %s" without the currency.
    static std::string AccountLine(bool withCurrency);
    // Stocks and futures as they are, options x 100 (contracts of 100 shares).
    static double UnrealizedProfitLoss();
    // "%.4f"; blank for a value that is not finite.
    static std::string Money(double value);

    // The figures the bar shows when it is laid out, from the account record.
    static void AccountFigures(InfoBarUpdate& out);

private:
    void ShowIndex(int slot, InfoBarUpdate& out) const;
    void Trade(const char* text, int length, InfoBarUpdate& out);
    void BidAsk(const char* text, int length, InfoBarUpdate& out);
    void Level1(const char* text, int length, bool full, InfoBarUpdate& out);

    std::array<IndexSlot, kSlotCount> slots_;
};
