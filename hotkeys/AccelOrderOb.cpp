/*
 * Holds hotkey order templates and moves lists of them to and from a file. Saving encodes the
 * whole list to bytes through Serialize and then hands them to one atomic write. Loading decodes
 * into a fresh list and moves it into the caller's list once all of it has been read, so a failure
 * leaves the caller's templates alone.
 */
#include "hotkeys/AccelOrderOb.h"

#include <algorithm>
#include <cstring>

#include "platform/base/File.h"

PF_IMPLEMENT_SERIAL(CAccelOrderOb, 1)

CAccelOrderList g_HotkeyOrderList;
CAccelOrderList g_HotkeyOrderWorkList;
CAccelOrderList g_StartupHotkeyOrders;

namespace {

// A relative name, resolved against the working directory until SetHotkeyOrderFilePath replaces
// it.
std::string g_orderFilePath = "KeyBoardPara.txt";

uint8_t Byte(char c) { return static_cast<uint8_t>(c); }
char Char(uint8_t b) { return static_cast<char>(b); }

}  // namespace

CAccelOrderOb::CAccelOrderOb() { ClearScanRoutes(); }

void CAccelOrderOb::SetScanRoute(int index, std::string_view route) {
    if (index < 0 || index >= kScanRoutes) return;
    char* slot = m_scanRoutes[index];
    std::memset(slot, 0, kScanSlot);
    // At most 8 - 2 = 6 bytes are copied, so "ABCDEFGH" becomes "ABCDEF" and bytes 6 and 7 stay
    // zero. Byte 6 is the last one stored, so the terminator reaches the archive too.
    std::memcpy(slot, route.data(), std::min(route.size(), kScanSlot - 2));
}

std::string CAccelOrderOb::GetScanRoute(int index) const {
    if (index < 0 || index >= kScanRoutes) return {};
    const char* slot = m_scanRoutes[index];
    return std::string(slot, strnlen(slot, kScanSlot));
}

void CAccelOrderOb::ClearScanRoutes() { std::memset(m_scanRoutes, 0, sizeof m_scanRoutes); }

double CAccelOrderOb::ApplyOffset(double base) const {
    // The plus branch wins when both flags are 1, even if it has no mode set and falls through to
    // the base. With a base of 20 and 5 percent, plus gives 21 and minus gives 19.
    if (m_nPlus == 1) {
        if (m_nDollarMode == 1) return base + m_dDollarOffset;
        if (m_nPercentMode == 1) return base * (1.0 + m_dPercentOffset / 100.0);
    } else if (m_nMinus == 1) {
        if (m_nDollarMode == 1) return base - m_dDollarOffset;
        if (m_nPercentMode == 1) return base * (1.0 - m_dPercentOffset / 100.0);
    }
    return base;
}

void CAccelOrderOb::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        // This order is the file format and must match the reading chain below field for field; it
        // differs from the order of declaration in the class.
        ar << Byte(m_cPriceBase) << m_dDollarOffset << Byte(m_cSharesMode) << m_nShares << m_strRoute
           << m_strOrderType << Byte(m_cTif) << m_strQualifier << m_nMinutes << m_strKeyText << m_dPercentOffset
           << m_nPlus << m_nMinus << m_nDollarMode << m_nPercentMode << m_nFrequency << m_strName << m_strMmid
           << m_nSeparateWindow << Byte(m_cDisplay) << m_nAdvancedMode;
        for (const auto& slot : m_scanRoutes) ar.Write(slot, kScanStored);
        return;
    }
    uint8_t priceBase = 0, sharesMode = 0, tif = 0, display = 0;
    ar >> priceBase >> m_dDollarOffset >> sharesMode >> m_nShares >> m_strRoute >> m_strOrderType >> tif >>
        m_strQualifier >> m_nMinutes >> m_strKeyText >> m_dPercentOffset >> m_nPlus >> m_nMinus >> m_nDollarMode >>
        m_nPercentMode >> m_nFrequency >> m_strName >> m_strMmid >> m_nSeparateWindow >> display >> m_nAdvancedMode;
    m_cPriceBase = Char(priceBase);
    m_cSharesMode = Char(sharesMode);
    m_cTif = Char(tif);
    m_cDisplay = Char(display);
    for (auto& slot : m_scanRoutes) {
        // The archive carries 7 of the 8 bytes, so clearing first keeps the last byte zero when a
        // used object is loaded again.
        std::memset(slot, 0, kScanSlot);
        ar.Read(slot, kScanStored);
    }
}

CAccelOrderOb* FindHotkeyOrder(const CAccelOrderList& list, std::string_view keyText) {
    // The result points into the list and dies with its template.
    for (const auto& t : list)
        if (t->GetKeyText() == keyText) return t.get();
    return nullptr;
}

CAccelOrderOb* FindHotkeyOrder(std::string_view keyText) { return FindHotkeyOrder(g_HotkeyOrderList, keyText); }

std::vector<uint8_t> EncodeHotkeyOrders(const CAccelOrderList& list) {
    auto ar = pf::Archive::ForStoring();
    ar.WriteCount(list.size());
    for (const auto& t : list) ar.WriteObject(t.get());
    return ar.Bytes();
}

std::optional<CAccelOrderList> DecodeHotkeyOrders(const std::vector<uint8_t>& bytes) {
    try {
        auto ar = pf::Archive::ForLoading(bytes);
        const size_t count = ar.ReadCount();
        CAccelOrderList out;
        for (size_t i = 0; i < count; ++i) {
            auto t = ar.ReadObjectAs<CAccelOrderOb>();
            if (!t) return std::nullopt;   // a null object is no template
            // The list needs sole ownership of each template, so it takes a copy of what the
            // archive returned.
            out.push_back(std::make_unique<CAccelOrderOb>(*t));
        }
        if (!ar.AtEnd()) return std::nullopt;
        return out;
    } catch (const pf::ArchiveError&) {
        return std::nullopt;
    }
}

bool LoadHotkeyOrderTemplates(const std::string& path, CAccelOrderList& list) {
    const auto bytes = pf::ReadFileBytes(path);
    if (!bytes) return false;
    auto read = DecodeHotkeyOrders(*bytes);
    if (!read) return false;
    // Appends without looking for duplicates: loading the same file twice gives each template
    // twice.
    for (auto& t : *read) list.push_back(std::move(t));
    return true;
}

bool SaveHotkeyOrderTemplates(const std::string& path, const CAccelOrderList& list) {
    return static_cast<bool>(pf::WriteFileAtomic(path, EncodeHotkeyOrders(list)));
}

bool SaveHotkeyOrderTemplates() { return SaveHotkeyOrderTemplates(g_orderFilePath, g_HotkeyOrderList); }

void SetHotkeyOrderFilePath(std::string path) { g_orderFilePath = std::move(path); }
const std::string& GetHotkeyOrderFilePath() { return g_orderFilePath; }

void AppendHotkeyOrderCopies(const CAccelOrderList& from, CAccelOrderList& to) {
    // The two lists must differ, since push_back may move the storage being walked.
    for (const auto& t : from) to.push_back(std::make_unique<CAccelOrderOb>(*t));
}
