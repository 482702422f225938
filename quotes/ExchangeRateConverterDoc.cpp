/*
 * Saves and restores the converter's settings through one Store and Load pair, which serves both
 * the archive path of Serialize and the byte paths of StoreToBytes and LoadFromBytes.
 */
#include "quotes/ExchangeRateConverterDoc.h"

CExchangeRateConverterDoc::CExchangeRateConverterDoc() { SetStartsFromDefaultsWhenRefused(true); }
CExchangeRateConverterDoc::~CExchangeRateConverterDoc() = default;

void CExchangeRateConverterDoc::Store(const ExchangeRateConverterSettings& d, pf::Archive& ar) { ar << d.alwaysOnTop; }

// Must read the same fields in the same order as Store writes them.
void CExchangeRateConverterDoc::Load(ExchangeRateConverterSettings& d, pf::Archive& ar) { ar >> d.alwaysOnTop; }

void CExchangeRateConverterDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CExchangeRateConverterDoc::DeleteContents() { d_ = ExchangeRateConverterSettings(); }

std::vector<uint8_t> CExchangeRateConverterDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CExchangeRateConverterDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an exchange-rate converter", d_, &Load, error);
}
