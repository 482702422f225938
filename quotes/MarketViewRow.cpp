/*
 * Creates a market view row, keeps its currency in a fixed byte field and moves the row to and
 * from the document archive. Storing and loading share one method whose two halves must list the
 * same fields in the same order.
 */
#include "quotes/MarketViewRow.h"

#include <algorithm>
#include <cstring>

PF_IMPLEMENT_SERIAL(CMarketViewRow, 2)

CMarketViewRow::CMarketViewRow() = default;

// The added state differs from the applied one, so the first snapshot that arrives fills the row.
CMarketViewRow::CMarketViewRow(std::string_view symbolKey, int32_t listRow, int32_t kind)
    : m_strSymbol(symbolKey), m_nListRow(listRow), m_nKind(kind), m_nSnapshotState(kSnapshotAdded) {}

std::string CMarketViewRow::GetCurrency() const {
    // The search ends with the array, so eight loaded bytes without a NUL still give a string of
    // at most eight characters.
    const auto end = std::find(m_currency.begin(), m_currency.end(), '\0');
    return std::string(m_currency.begin(), end);
}

void CMarketViewRow::SetCurrency(std::string_view code) {
    // Without clearing first, "USD" written over "EUROS" would read back as "USDOS".
    m_currency.fill('\0');
    std::copy_n(code.begin(), std::min(code.size(), kCurrencyBytes - 1), m_currency.begin());
}

void CMarketViewRow::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        // The next full quote record is applied again after a store.
        m_nSnapshotState = kSnapshotNone;
        ar << m_dAsk << m_nAskSize << m_dAverageVolume << m_dBid << m_nBidSize << m_dChangeClose
           << m_dPctChangeClose << m_dChangeOpen << m_dPctChangeOpen << m_dDividendPerShare
           << m_dEarningsPerShare << m_dHigh << m_dLast << m_dLow << m_strName << m_nListRow << m_dOpen
           << m_dPE << m_dPreviousClose << m_strSymbol << m_strTime << m_nVolume << m_dYield
           << m_dYearHigh << m_dYearLow << m_nSavedListRow << m_nSnapshotState << m_dHighApproach
           << m_dLowApproach << m_nKind << m_nFractionPrices << static_cast<uint8_t>(m_cFractionCode)
           << m_dVWAP;
        // Raw bytes without a length, so the load must read exactly the same count.
        ar.Write(m_currency.data(), kCurrencyBytes);
        return;
    }
    // Stored as one unsigned byte, so it is read into the same type and then converted to char.
    uint8_t fractionCode = 0;
    ar >> m_dAsk >> m_nAskSize >> m_dAverageVolume >> m_dBid >> m_nBidSize >> m_dChangeClose
       >> m_dPctChangeClose >> m_dChangeOpen >> m_dPctChangeOpen >> m_dDividendPerShare
       >> m_dEarningsPerShare >> m_dHigh >> m_dLast >> m_dLow >> m_strName >> m_nListRow >> m_dOpen
       >> m_dPE >> m_dPreviousClose >> m_strSymbol >> m_strTime >> m_nVolume >> m_dYield >> m_dYearHigh
       >> m_dYearLow >> m_nSavedListRow >> m_nSnapshotState >> m_dHighApproach >> m_dLowApproach
       >> m_nKind >> m_nFractionPrices >> fractionCode >> m_dVWAP;
    m_cFractionCode = static_cast<char>(fractionCode);
    ar.Read(m_currency.data(), kCurrencyBytes);
}
