/*
 * Keeps symbol, text and currency in fixed-size buffers and merges a position list into an array
 * of rows. Calling it for several lists in turn builds up one array, with rows matched by symbol.
 */
#include "trading/StockBoxRow.h"

#include <cstring>

#include "trading/PositionList.h"

PF_IMPLEMENT_SERIAL(CStockBoxRow, 1)

namespace {
void CopyCut(char* dst, size_t width, std::string_view v) {
    // One byte is kept for the terminator, so width 8 cuts "ABCDEFGH" to "ABCDEFG"; width must be
    // at least 1. An empty view skips memcpy, as its pointer may be null.
    const size_t n = v.size() < width ? v.size() : width - 1;
    if (n) std::memcpy(dst, v.data(), n);
    dst[n] = '\0';
}
}  // namespace

CStockBoxRow::CStockBoxRow() { SetCurrency("USD"); }

void CStockBoxRow::SetSymbol(std::string_view s) { CopyCut(m_symbol, sizeof(m_symbol), s); }
void CStockBoxRow::SetText(std::string_view s) { CopyCut(m_text, sizeof(m_text), s); }
void CStockBoxRow::SetCurrency(std::string_view s) { CopyCut(m_currency, sizeof(m_currency), s); }

double CStockBoxRow::PriceBySource(char source) const {
    switch (source) {
        case 'B': return m_bid;
        case 'A': return m_ask;
        case 'L': return m_last;
        default: return 0.0;
    }
}

int CollectPositionRows(CStockBoxRowArray& rows, const CPositionList& list) {
    int added = 0;
    for (const CPosition& p : list.Snapshot()) {
        CStockBoxRow* row = nullptr;
        for (auto& r : rows)
            if (p.symbol == r->GetSymbol()) row = r.get();
        if (!row) {
            rows.push_back(std::make_unique<CStockBoxRow>());
            row = rows.back().get();
            row->SetSymbol(p.symbol);
            ++added;
        }
        // Runs for found and new rows alike, so the latest position wins: a bid of 10.0 followed
        // by 10.5 leaves 10.5.
        row->m_bid = p.bid;
        row->m_ask = p.ask;
        row->m_last = p.last;
        row->SetCurrency(p.currency);
    }
    return added;
}

void FreeObArray(std::unique_ptr<CStockBoxRowArray>& rows) {
    // The pointer is null after the first call, so a second call does nothing.
    if (!rows) return;
    rows->clear();
    rows.reset();
}
