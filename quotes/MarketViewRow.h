#pragma once
// CMarketViewRow: one instrument of a market view, the last known quote and the grid item that
// shows it. Stored in the ".mar" document (class "CMarketViewRow", schema 2) as, little-endian:
//   ask, ask size, average volume, bid, bid size, change close, % change close, change open,
//   % change open, dividend/share, earnings/share, high, last, low, name, list row, open, P/E,
//   previous close, symbol key, time, volume, yield, year high, year low, saved list row,
//   snapshot state (byte), high approach, low approach, kind, fraction prices,
//   fraction code (byte), VWAP, currency (8 raw bytes)
// doubles 8 bytes, ints 4, strings length-prefixed code page 932.
//
// Storing resets the snapshot state to 0 (in memory too), so the full quote record that
// follows a store is applied again.
//
// Threading: a row belongs to its document's symbol map; whoever reads or changes a row of a
// live window holds the document's map lock (CMarketViewDoc::MapLock).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/archive/Archive.h"

class CMarketViewRow : public pf::Object {
    PF_DECLARE_SERIAL(CMarketViewRow)
public:
    static constexpr int32_t kKindStock = 0;     // main server
    static constexpr int32_t kKindOption = 1;    // option server
    static constexpr int32_t kKindFutures = 2;   // option server
    static constexpr uint8_t kSnapshotNone = 0;
    static constexpr uint8_t kSnapshotAdded = 0xFF;   // a row the user just added
    static constexpr uint8_t kSnapshotApplied = 1;
    static constexpr size_t kCurrencyBytes = 8;       // terminator included

    CMarketViewRow();
    // A row the user adds: the key, its grid item and kind, snapshot state 0xFF, the rest at
    // the defaults.
    CMarketViewRow(std::string_view symbolKey, int32_t listRow, int32_t kind);
    ~CMarketViewRow() override = default;

    void Serialize(pf::Archive& ar) override;

    // Up to the first NUL of the 8 bytes.
    std::string GetCurrency() const;
    // Cut to 7 bytes; the rest of the field is zeroed.
    void SetCurrency(std::string_view code);

    std::string m_strSymbol;            // key: country code + symbol ("USMSFT")
    std::string m_strName;
    double m_dLast = 0.0;
    double m_dPreviousClose = 0.0;
    double m_dOpen = 0.0;
    double m_dHigh = 0.0;
    double m_dLow = 0.0;
    double m_dChangeClose = 0.0;
    double m_dPctChangeClose = 0.0;
    double m_dChangeOpen = 0.0;
    double m_dPctChangeOpen = 0.0;
    int32_t m_nVolume = 0;
    double m_dAsk = 0.0;
    double m_dBid = 0.0;
    std::string m_strTime;              // "HH:MM:SS" of the last sale
    double m_dYearHigh = 0.0;
    double m_dYearLow = 0.0;
    double m_dEarningsPerShare = 0.0;
    double m_dDividendPerShare = 0.0;
    double m_dYield = 0.0;
    double m_dAverageVolume = 0.0;      // kept in the file; nothing sets it
    int32_t m_nAskSize = 0;
    int32_t m_nBidSize = 0;
    double m_dPE = 0.0;
    int32_t m_nListRow = -1;            // grid item showing the row
    int32_t m_nSavedListRow = -1;       // scratch copy while the grid sorts
    double m_dHighApproach = 0.0;       // last - high
    double m_dLowApproach = 0.0;        // last - low
    int32_t m_nKind = kKindStock;
    int32_t m_nFractionPrices = 0;      // 1: prices in fraction notation with m_cFractionCode
    char m_cFractionCode = ' ';
    double m_dVWAP = 0.0;
    std::array<char, kCurrencyBytes> m_currency{'U', 'S', 'D'};
    uint8_t m_nSnapshotState = kSnapshotNone;
};
