// The basket CSV reader on arbitrary file text: every record splits into 16 bounded fields, a
// record that is read makes a line the server's copy carries (nothing refused when the store is
// sent), and that line written back as a record and read again is the same line.
// link: baskets trading net shell_controls platform_ui_doc platform_ui_dlg platform_ui_controls platform_ui platform_gdi platform_archive platform_threads platform_base
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baskets/BasketCsv.h"
#include "baskets/BasketListCtrl.h"
#include "net/ServerFrame.h"
#include "trading/BasketStore.h"

#include "FuzzCheck.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

bool SameOrder(const CBasketLine& a, const CBasketLine& b) {
    return std::strcmp(a.symbol, b.symbol) == 0 && a.symbolType == b.symbolType && a.orderType == b.orderType &&
           a.side == b.side && a.tif == b.tif && a.period == b.period && a.quantity == b.quantity &&
           a.reserveQuantity == b.reserveQuantity && std::strcmp(a.route, b.route) == 0 &&
           std::strcmp(a.condition, b.condition) == 0 && std::strcmp(a.qualifier, b.qualifier) == 0 &&
           std::strcmp(a.mmid, b.mmid) == 0 && std::strcmp(a.openClose, b.openClose) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view record : BasketCsvRecordLines(text)) {
        FUZZ_CHECK(!record.empty() && record.size() <= kBasketCsvLineChars);
        FUZZ_CHECK(record.find('\n') == std::string_view::npos);
        const std::vector<std::string> fields = SplitBasketCsvRecord(record);
        FUZZ_CHECK(fields.size() == static_cast<size_t>(kBasketCsvFields));
        for (const std::string& f : fields) FUZZ_CHECK(f.size() <= kBasketCsvFieldChars);

        const BasketCsvRead read = ReadBasketCsvRecord(fields);
        if (read.refusal != BasketCsvRefusal::None) continue;
        const CBasketLine& line = read.line;
        FUZZ_CHECK(Terminated(line.symbol) && Terminated(line.route) && Terminated(line.condition) &&
                   Terminated(line.qualifier) && Terminated(line.mmid) && Terminated(line.openClose));
        FUZZ_CHECK(line.symbolType != 'O' || line.openClose[0] != '\0');

        // The server's copy carries every line the file gave.
        CSymbolArrayMap store;
        store.Add("B", std::make_unique<CBasketLine>(line));
        const CBasketSave save = ComposeBasketSave(store, "ACC");
        FUZZ_CHECK(save.skipped == 0 && save.frames.size() == 2);

        // Written as the export writes it and read again: the same order. A key of fewer than
        // three characters is shown (and written) as country "US" and the whole key.
        if (std::strlen(line.symbol) < 3) continue;
        std::vector<std::string> cells = CBasketListCtrl::RowTexts(line, 0);
        cells.resize(CBasketListCtrl::kColSource + 1);
        cells.erase(cells.begin());
        const auto again = ComposeBasketCsvRecord(line.symbolType, cells);
        FUZZ_CHECK(again.has_value());
        const std::string_view body(again->data(), again->size() - 1);   // without its line end
        const BasketCsvRead back = ReadBasketCsvRecord(SplitBasketCsvRecord(body));
        FUZZ_CHECK(back.refusal == BasketCsvRefusal::None);
        FUZZ_CHECK(SameOrder(line, back.line));
    }
    return 0;
}
