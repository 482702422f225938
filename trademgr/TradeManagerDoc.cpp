/*
 * Saves and restores the trade manager's settings as a fixed sequence of 32-bit values. Storing
 * and loading both pass through WalkSettings, so its order of calls is the record layout, and
 * moving, adding or dropping one changes how saved documents are read.
 */
#include "trademgr/TradeManagerDoc.h"

namespace {

// One walk for both directions, so the two orders can never differ.
template <class S, class Int>
void WalkSettings(S& s, Int&& one) {
    one(s.alwaysOnTop);
    for (auto& v : s.rowSizes) one(v);
    auto except = [&](auto& widths, size_t heldBack) {
        // Column 0 is not part of the record, and the held-back column is written later.
        for (size_t c = 1; c < widths.size(); ++c)
            if (c != heldBack) one(widths[c]);
    };
    except(s.tradeLogWidths, 7);
    except(s.historyWidths, 7);
    except(s.stockWidths, 5);
    except(s.optionWidths, 5);
    except(s.futuresWidths, 5);
    except(s.autoOrderWidths, 6);
    for (size_t i = 0; i < kTmOrderEntries; ++i)
        for (size_t a = 0; a < kTmOrderArrayCount; ++a) one(s.orders[a][i]);
    except(s.activityLogWidths, 7);
    // The widths held back above follow here, in an order of their own.
    one(s.tradeLogWidths[7]);
    one(s.historyWidths[7]);
    one(s.activityLogWidths[7]);
    one(s.autoOrderWidths[6]);
    one(s.stockWidths[5]);
    one(s.optionWidths[5]);
    one(s.futuresWidths[5]);
}

}  // namespace

void StoreTradeManagerSettings(const TradeManagerSettings& s, pf::Archive& ar) {
    WalkSettings(s, [&](const int32_t& v) { ar << v; });
}

void LoadTradeManagerSettings(TradeManagerSettings& s, pf::Archive& ar) {
    WalkSettings(s, [&](int32_t& v) { ar >> v; });
}

void CTradeManagerDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord(ar, m_Settings, &StoreTradeManagerSettings, &LoadTradeManagerSettings);
}

std::vector<uint8_t> CTradeManagerDoc::StoreToBytes() const {
    return StoreDocRecord(m_Settings, &StoreTradeManagerSettings);
}

bool CTradeManagerDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    // The size is checked before anything is read, so a record of the wrong length leaves the
    // settings untouched.
    if (bytes.size() != static_cast<size_t>(kTradeManagerDocBytes)) {
        if (error != nullptr)
            *error = "not TradeManager document: " + std::to_string(bytes.size()) + " bytes, " +
                     std::to_string(kTradeManagerDocBytes) + " expected";
        return false;
    }
    return LoadDocRecord(bytes, "TradeManager", m_Settings, &LoadTradeManagerSettings, error);
}
