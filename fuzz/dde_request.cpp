// What outside programs send the quote-exchange service: request lines with their tokens,
// and spreadsheet table blocks (the client side reads those from the service). Anything
// must parse or be refused; whatever parses must survive a round trip.
// link: platform_dde platform_threads platform_base
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/dde/DdeServer.h"
#include "platform/dde/DdeTable.h"
#include "platform/dde/DdeWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto req = pf::ParseDdeRequest(bytes, &why);
    if (req) {
        const std::string line = pf::FormatDdeRequest(*req);
        FUZZ_CHECK(line.size() >= 2 && line.back() == '\n');
        if (line.size() < pf::kMaxDdeLine) {
            const auto again = pf::ParseDdeRequest(std::string_view(line).substr(0, line.size() - 1), &why);
            FUZZ_CHECK(again.has_value());
            FUZZ_CHECK(again->verb == req->verb && again->name == req->name && again->topic == req->topic &&
                       again->format == req->format);
        }
    } else {
        FUZZ_CHECK(!why.empty());
    }
    (void)pf::ParseDdeReply(bytes);
    if (const auto tok = pf::DecodeDdeToken(bytes)) FUZZ_CHECK(pf::DecodeDdeToken(pf::EncodeDdeToken(*tok)) == tok);

    if (const auto table = pf::DecodeTable(bytes)) {
        FUZZ_CHECK(table->cells.size() == static_cast<size_t>(table->rows) * table->cols);
        FUZZ_CHECK(table->cells.size() <= pf::kMaxTableCells);
        const auto again = pf::DecodeTable(pf::EncodeTable(*table));
        FUZZ_CHECK(again.has_value() && again->rows == table->rows && again->cols == table->cols);
        (void)pf::ConvertDdeData(pf::DdeData{pf::DdeFormat::Table, std::string(bytes)}, pf::DdeFormat::Text);
    }
    const pf::Table fromText = pf::TextToTable(bytes.substr(0, 4096));
    FUZZ_CHECK(pf::DecodeTable(pf::EncodeTable(fromText)).has_value());
    return 0;
}
