// Items that outside programs send to the quote-exchange server: every parser on the same
// bytes, decoded and raw.
// link: net
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/DdeQuoteItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string item = DecodeDdeItemText(raw);
    if (item.size() > raw.size()) __builtin_trap();  // decoding never grows an item
    for (const std::string& text : {std::string(raw), item}) {
        if (auto r = ParseDdeRequestItem(text)) {
            if (r->symbol.empty() || r->symbol.size() > kDdeMaxSymbolLength) __builtin_trap();
            if (r->kind != 'S' && r->kind != 'O' && r->kind != 'F') __builtin_trap();
        }
        if (auto c = ParseDdeChartItem(text)) {
            if (!IsSafeDdeFileName(c->fileName) || c->fileName.find('/') != std::string::npos) __builtin_trap();
        }
        if (auto ms = ParseDdeRefreshItem(text); ms && *ms < 100) __builtin_trap();
        if (auto name = DdeItemPart(text, 1)) (void)DdeQuoteItemIndex(*name);
    }
    return 0;
}
