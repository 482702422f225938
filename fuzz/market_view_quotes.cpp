// The market view's quote handling: arbitrary messages (split at '\n'; a line starting with
// '!' is framed SOH..ETX as the dispatcher hands it over) applied to a map of a stock, a
// fraction-priced future and a sub-dollar stock. Nothing crashes, every cell written lies in
// a shown column of a row's item and holds a bounded text, a removed row is one of the map's,
// and the link flag is taken at most once.
// link: quotes
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "quotes/MarketViewQuotes.h"

#include "FuzzCheck.h"

namespace {

class CheckingSink : public CMarketViewQuotes::Sink {
public:
    explicit CheckingSink(CMarketViewRowMap& map) : map_(map) {}
    void SetCellText(int item, int column, std::string_view text) override {
        FUZZ_CHECK(item >= 0 && item < 3);
        FUZZ_CHECK(column >= 1 && column <= kMarketViewColumns);
        // A field is cut to 63 bytes (a name may grow to three UTF-8 bytes a character); a
        // computed text is a bounded number or fraction.
        FUZZ_CHECK(text.size() <= 3 * CMarketViewQuotes::kFieldMax);
    }
    void SetItemArrow(int item, int image) override {
        FUZZ_CHECK(item >= 0 && item < 3);
        FUZZ_CHECK(image == CMarketViewQuotes::kArrowDown || image == CMarketViewQuotes::kArrowUp);
    }
    void RemoveRow(const std::string& key, bool) override {
        FUZZ_CHECK(map_.Lookup(key) != nullptr);
        ++removed;
    }
    bool TakeLinkPending() override {
        ++linkAsked;
        return std::exchange(pending_, false);
    }
    int removed = 0;
    int linkAsked = 0;

private:
    CMarketViewRowMap& map_;
    bool pending_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMarketViewRowMap map;
    map.Add(std::make_unique<CMarketViewRow>("USMSFT", 0, 0));
    map.Add(std::make_unique<CMarketViewRow>("USZB", 1, 2));
    map.Add(std::make_unique<CMarketViewRow>("USPNY", 2, 0));
    CMarketViewQuotes::Positions positions{};
    for (int c = 0; c < kMarketViewColumns; ++c) positions[static_cast<size_t>(c)] = c + 1;
    CheckingSink sink(map);
    CMarketViewQuotes quotes(map, positions, sink);

    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    int links = 0;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        m.assign(line);
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        const CMarketViewQuotes::Result r = quotes.Apply(m.data(), static_cast<int>(m.size()));
        if (!r.linkKey.empty()) {
            FUZZ_CHECK(map.Lookup(r.linkKey) != nullptr);
            ++links;
        }
    }
    FUZZ_CHECK(links <= 1);
    for (const CMarketViewRow* row : map.Rows()) {
        FUZZ_CHECK(row->m_strTime.size() <= 8);
        FUZZ_CHECK(row->GetCurrency().size() < CMarketViewRow::kCurrencyBytes);
        FUZZ_CHECK(row->m_nFractionPrices == 0 || (row->m_cFractionCode >= 'b' && row->m_cFractionCode <= 'i'));
    }
    return 0;
}
