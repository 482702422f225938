/*
 * Moves symbol entries between memory and an archive, singly or as whole lists, where loading
 * copies the archive's shared objects into ones the new list alone owns.
 */
#include "quotes/TickerSymbol.h"

PF_IMPLEMENT_SERIAL(CTickerSymbol, 1)

void CTickerSymbol::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << m_strSymbol << m_nType;
        return;
    }
    ar >> m_strSymbol >> m_nType;
}

void StoreTickerSymbolList(pf::Archive& ar, const CTickerSymbolList& list) {
    std::vector<const pf::Object*> objs;
    objs.reserve(list.size());
    for (const auto& s : list) objs.push_back(s.get());
    ar.WriteObjectArray(objs);
}

CTickerSymbolList LoadTickerSymbolList(pf::Archive& ar) {
    const std::vector<std::shared_ptr<pf::Object>> objs = ar.ReadObjectArray(&CTickerSymbol::classInfo);
    CTickerSymbolList out;
    out.reserve(objs.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        const auto* s = dynamic_cast<const CTickerSymbol*>(objs[i].get());
        // The cast also yields null for a null object, so both cases end here and no partly filled
        // list is returned.
        if (s == nullptr) throw pf::ArchiveError("symbol list: entry " + std::to_string(i) + " is no CTickerSymbol");
        out.push_back(std::make_unique<CTickerSymbol>(*s));
    }
    return out;
}

CTickerSymbolList CopyTickerSymbolList(const CTickerSymbolList& list) {
    CTickerSymbolList out;
    out.reserve(list.size());
    // Null entries are left out, so the copy can be shorter than its source.
    for (const auto& s : list)
        if (s) out.push_back(std::make_unique<CTickerSymbol>(*s));
    return out;
}
