#pragma once
// CQuoteSnapshot: the Level I picture of one symbol that an order window keeps for the symbol it
// shows. The window's quote handling writes it, its order entry reads it (the listing exchange
// for the short-sale rules, the currency for the ticket). Reset on every symbol change.
//
// CEuroBoxState: the current order settings of a European order box, from which the box fills
// its tickets.
//
// Threading: owned by one window; the window's own lock (if any) guards it.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

class CQuoteSnapshot {
public:
    static constexpr size_t kTextChars = 24;
    static constexpr size_t kCurrencyChars = 8;

    CQuoteSnapshot() { Reset(); }
    CQuoteSnapshot(const CQuoteSnapshot&) = default;
    CQuoteSnapshot& operator=(const CQuoteSnapshot&) = default;

    // Every field to its start value (prices, sizes and volume 0, texts empty, currency "USD");
    // the futures windows' spare character is left as it is.
    void Reset();

    // Kept by the futures windows.
    int futuresNumber1 = 0;
    char futuresCode = 0;
    char futuresDigit = 0;
    char spareChar1 = 0;          // cleared by the futures windows only
    double futuresPrice1 = 0;
    double futuresPrice2 = 0;

    double open = 0;
    double high = 0;
    double low = 0;
    double previousClose = 0;
    double last = 0;
    int futuresNumber2 = 0;
    double vwap = 0;
    double bid = 0;
    double ask = 0;
    int bidSize = 0;
    int askSize = 0;
    int volume = 0;

    // Futures: once the futures server's own message set a settlement price (its flag 1),
    // Level I records no longer overwrite it.
    double settlementPrice1 = 0;
    double settlementPrice2 = 0;
    int settlementFlag1 = 0;
    int settlementFlag2 = 0;

    // Kept by the option order box.
    char text1[kTextChars] = {};
    char text2[kTextChars] = {};
    char text3[kTextChars] = {};
    std::array<int, 4> counters{};
    // Kept by the futures windows and the option order box.
    std::string description;

    // First character of the Level I exchange field ('Q' marks the listing market the short
    // rules test); 0 until a record sets it.
    char listingExchange = 0;

    const char* GetCurrency() const { return currency_; }
    void SetCurrency(std::string_view c) {
        const size_t n = c.size() < kCurrencyChars ? c.size() : kCurrencyChars - 1;
        std::memcpy(currency_, c.data(), n);
        currency_[n] = '\0';
    }

private:
    char currency_[kCurrencyChars] = {};
};

class CEuroBoxState {
public:
    char qualifier[8] = {};
    char route[8] = {};
    char tif = ' ';
    int tifPeriod = 3;             // minutes for TIF 'M'
    char tradeCondition[8] = {};
    char flag = ' ';
    char mmid[11] = {};            // the box takes at most 4 characters from its edit
    double price = 0;
    int quantity = 0;
    int furtherNumber = 0;
    char orderId[36] = {};         // the id each sent order is added under
};
