#pragma once
// CStockBoxOptionsViewDoc: the settings of an option-chain window, kept in its ".optChain" file
// ("OptionChain<n>.optChain" in the data folder, or the file a layout opened).
//
// File layout (little-endian, no header): the font (14 members in the order of their names),
// the underlying symbol (length-prefixed text), the link id, the time-in-force, qualifier,
// order type, open/close, exchange and month selections and the chain count, always on top,
// 50 pairs (calls column order[i], puts column order[i]), the 13 calls column widths then the
// 13 puts column widths, the quantity and two further ints, the lists-shown byte, the
// user-enter-quantity flag, the open-position flag and the default quantity.
//
// Reading is all or nothing: a truncated file, bytes after the last item, or a value the
// window never writes (a selection outside its combo, a count outside 0..99, a flag other
// than 0 or 1, a column order that is not a permutation of 0..49, a width outside
// 0..kMaxPixels, a lists-shown byte above 3, a symbol that could not stand in a frame)
// refuses the whole file and leaves the document as it was. Writing goes through a temporary
// file renamed over the target.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

struct OptionChainDocData {
    static constexpr int kColumns = 13;
    static constexpr int kOrderEntries = 50;

    OptionChainDocData();

    int32_t defaultQuantity = 1;
    int32_t userEnterQuantity = 1;
    int32_t openPosition = 0;
    std::array<int32_t, kColumns> callsColumnWidth{};
    std::array<int32_t, kColumns> putsColumnWidth{};
    std::array<int32_t, kOrderEntries> putsColumnOrder{};
    std::array<int32_t, kOrderEntries> callsColumnOrder{};
    uint8_t listsShown = 3;            // bit 0 puts, bit 1 calls
    int32_t tifSelection = 0;          // combo 1059
    int32_t qualifierSelection = 0;    // combo 1050
    int32_t orderTypeSelection = 0;    // combo 1049
    int32_t openCloseSelection = 0;    // combo 1278
    int32_t exchangeSelection = 0;     // combo 1051
    int32_t monthSelection = 0;        // combo 2156
    int32_t chainCount = 0;
    int32_t quantity = 1;              // stored, not read back
    int32_t spare1 = 1;
    int32_t spare2 = 0;
    std::string symbol;                // the underlying's key
    pf::LogFont font;
    int32_t linkId = -1;
    int32_t alwaysOnTop = 0;
};

class CStockBoxOptionsViewDoc : public CDataWindowDoc, public OptionChainDocData {
public:
    static constexpr int32_t kMaxPixels = 16384;
    static constexpr size_t kMaxSymbolBytes = 63;
    // Items per combo, in the order of the document's selections.
    static constexpr int32_t kTifItems = 2, kQualifierItems = 1, kOrderTypeItems = 2, kOpenCloseItems = 3,
                             kExchangeItems = 5, kMonthItems = 15;

    CStockBoxOptionsViewDoc();
    ~CStockBoxOptionsViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const OptionChainDocData& d, pf::Archive& ar);
    static void Load(OptionChainDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;
};
