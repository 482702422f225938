#pragma once
// The row in which an order window collects one position before it builds exit orders: the
// position's symbol key, bid, ask, last and currency. Never stored (its Serialize writes
// nothing); it only carries a runtime class like the framework's records.
//
// Threading: a row array belongs to the thread that built it.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"

class CPositionList;

class CStockBoxRow : public pf::Object {
    PF_DECLARE_SERIAL(CStockBoxRow)
public:
    static constexpr size_t kSymbolChars = 68;
    static constexpr size_t kTextChars = 64;
    static constexpr size_t kCurrencyChars = 8;

    CStockBoxRow();
    void Serialize(pf::Archive&) override {}

    const char* GetSymbol() const { return m_symbol; }
    void SetSymbol(std::string_view s);      // cut to 67 characters
    const char* GetText() const { return m_text; }
    void SetText(std::string_view s);        // cut to 63
    const char* GetCurrency() const { return m_currency; }
    void SetCurrency(std::string_view s);    // cut to 7

    // The price an exit order takes by its template's price source: 'B' bid, 'A' ask, 'L'
    // last; 0 for any other source.
    double PriceBySource(char source) const;

    double m_bid = 0.0;
    double m_ask = 0.0;
    double m_last = 0.0;
    char m_side = ' ';
    int m_number = 0;

private:
    char m_symbol[kSymbolChars]{};
    char m_text[kTextChars]{};
    char m_currency[kCurrencyChars]{};
};

using CStockBoxRowArray = std::vector<std::unique_ptr<CStockBoxRow>>;

// Adds one row per position of the list (symbol, bid, ask, last, currency); a symbol already
// in the array gets this list's prices and currency instead of a second row. Returns the
// number of rows added.
int CollectPositionRows(CStockBoxRowArray& rows, const CPositionList& list);

// Deletes every row, empties the array and deletes it.
void FreeObArray(std::unique_ptr<CStockBoxRowArray>& rows);
