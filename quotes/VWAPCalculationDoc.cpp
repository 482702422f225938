/*
 * Implements a document without content: storing yields no bytes, and the reader given to
 * ReadWholeDocument consumes none, so bytes in a file are left over.
 */
#include "quotes/VWAPCalculationDoc.h"

CVWAPCalculationDoc::CVWAPCalculationDoc() { SetStartsFromDefaultsWhenRefused(true); }
CVWAPCalculationDoc::~CVWAPCalculationDoc() = default;

void CVWAPCalculationDoc::Serialize(pf::Archive&) {}

std::vector<uint8_t> CVWAPCalculationDoc::StoreToBytes() const { return {}; }

bool CVWAPCalculationDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return ReadWholeDocument(bytes, "VWAPCalculation", [](pf::Archive&) {}, error);
}
