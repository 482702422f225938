#pragma once
// CTickerSymbol: one entry of a stored symbol list, a symbol key ("USMSFT") and its
// instrument type (0 stock, 1 option, 2 futures). Archived as class "CTickerSymbol", schema 1:
// the key as an archive string, then the type as a 32-bit little-endian integer. The ticker
// keeps its list of these in its document; the alert windows and the named symbol lists use
// the same record.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"

class CTickerSymbol : public pf::Object {
    PF_DECLARE_SERIAL(CTickerSymbol)
public:
    static constexpr int32_t kStock = 0;
    static constexpr int32_t kOption = 1;
    static constexpr int32_t kFutures = 2;

    CTickerSymbol() = default;
    CTickerSymbol(std::string_view symbol, int32_t type) : m_strSymbol(symbol), m_nType(type) {}
    ~CTickerSymbol() override = default;

    std::string GetSymbol() const { return m_strSymbol; }
    void SetSymbol(std::string_view symbol) { m_strSymbol = symbol; }
    int32_t GetType() const { return m_nType; }
    void SetType(int32_t type) { m_nType = type; }

    void Serialize(pf::Archive& ar) override;

    bool operator==(const CTickerSymbol& o) const { return m_strSymbol == o.m_strSymbol && m_nType == o.m_nType; }

private:
    std::string m_strSymbol;
    int32_t m_nType = kStock;
};

// A symbol list as its owners hold it (the objects are owned by the list).
using CTickerSymbolList = std::vector<std::unique_ptr<CTickerSymbol>>;

// The list in the framework's object-list form: a count, then each object with its class
// record (in full on its first occurrence).
void StoreTickerSymbolList(pf::Archive& ar, const CTickerSymbolList& list);
// Throws pf::ArchiveError for a count past the bytes left, an object of another class, a null
// object or a damaged entry. A back-reference becomes a copy of the entry it names.
CTickerSymbolList LoadTickerSymbolList(pf::Archive& ar);
// Deep copy.
CTickerSymbolList CopyTickerSymbolList(const CTickerSymbolList& list);
