// Order send times come back from the server inside order frames; the stock box reads them
// to time its cancels. Any text must parse or be refused without reading past its end.
// link: stockbox
#include <cstddef>
#include <cstdint>
#include <string>

#include "stockbox/StockBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t seconds = 0;
    if (CStockBox::HkParseOrderTime(text.c_str(), seconds) && seconds < 0) __builtin_trap();
    return 0;
}
