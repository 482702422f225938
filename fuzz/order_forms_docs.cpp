// The five layout-only order forms' documents: the forex, Hong Kong, London and Tokyo files are
// four bytes, read and written back unchanged; the mutual-fund file is empty. Any other length
// is refused whole and the document keeps its default.
// link: options
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "options/OrderForms.h"

#include "FuzzCheck.h"

namespace {

void CheckIntDocument(COrderFormDoc& doc, std::span<const uint8_t> bytes) {
    std::string err;
    const bool read = doc.LoadFromBytes(bytes, &err);
    FUZZ_CHECK(read == (bytes.size() == 4));
    if (!read) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.m_AlwaysOnTop == 0);
        return;
    }
    FUZZ_CHECK(doc.StoreToBytes() == std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CStockBoxForexViewDoc forex;
    CStockBoxHKEViewDoc hke;
    CStockBoxLSEViewDoc lse;
    CStockBoxTSEViewDoc tse;
    for (COrderFormDoc* doc : {static_cast<COrderFormDoc*>(&forex), static_cast<COrderFormDoc*>(&hke),
                               static_cast<COrderFormDoc*>(&lse), static_cast<COrderFormDoc*>(&tse)})
        CheckIntDocument(*doc, bytes);
    CStockBoxMutualFundsViewDoc funds;
    std::string err;
    const bool read = funds.LoadFromBytes(bytes, &err);
    FUZZ_CHECK(read == (size == 0));
    FUZZ_CHECK(read || !err.empty());
    FUZZ_CHECK(funds.StoreToBytes().empty());
    return 0;
}
