/*
 * Saves and restores the settings record of an exchange-rate window. Store and Load go as a pair
 * to the shared record helpers, so the archive path and the byte path run the same field code.
 */
#include "quotes/ExchangeRateTableDoc.h"

ExchangeRateTableSettings::ExchangeRateTableSettings() : font(DefaultDataWindowFont()) {}

// A damaged file still opens its window, from the defaults (a layout keeps its other windows).
CExchangeRateTableDoc::CExchangeRateTableDoc() { SetStartsFromDefaultsWhenRefused(true); }
CExchangeRateTableDoc::~CExchangeRateTableDoc() = default;

void CExchangeRateTableDoc::Store(const ExchangeRateTableSettings& d, pf::Archive& ar) {
    ar << d.alwaysOnTop;
    for (size_t i = 0; i < d.widths.size(); ++i) ar << d.widths[i] << d.order[i];
    StoreDocFont(ar, d.font);
}

// Reads in exactly the order Store writes: the fields carry no tags, so moving one here alone
// would shift the values after it.
void CExchangeRateTableDoc::Load(ExchangeRateTableSettings& d, pf::Archive& ar) {
    ar >> d.alwaysOnTop;
    for (size_t i = 0; i < d.widths.size(); ++i) ar >> d.widths[i] >> d.order[i];
    LoadDocFont(ar, d.font);
}

void CExchangeRateTableDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CExchangeRateTableDoc::DeleteContents() { d_ = ExchangeRateTableSettings(); }

std::vector<uint8_t> CExchangeRateTableDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CExchangeRateTableDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an exchange-rate table", d_, &Load, error);
}
