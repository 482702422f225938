#pragma once
// CTimeAndSaleViewDoc: the settings of a time and sales window ("TimeOfSale" n ".tim"),
// archived in this order with no object header:
//   symbol (string) | LOGFONT (14 members, face 32 bytes) | link id | level 1 | level 2 |
//   show trades | show bids | show asks | reserved | 5 column-shown flags (Price, Volume,
//   Time, Exchange, Mmid) | 9 colours (below bid, at bid, at ask, above ask, between,
//   level-1 bid, level-1 ask, level-2 bid, level-2 ask) | minimum size | 4 MMID-filter
//   choices (all, ECN only, except ECN, one MMID) | MMID text (string) | background colour |
//   always on top | price step | 5 column widths (Price, Volume, Time, Mmid, Exchange) |
//   8 column-order entries
// every number an int32. A file with bytes missing or left over is refused as a whole
// (CDataWindowDoc); a price step outside 1 to 99 is read as the nearest of the two.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "shell/controls/DataWindowDoc.h"

struct CTimeAndSaleDocData {
    // Column-shown flags, in the file's order.
    enum Shown { kShowPrice, kShowVolume, kShowTime, kShowExchange, kShowMmid, kShownCount };
    // Column widths, in the file's order.
    enum Width { kWidthPrice, kWidthVolume, kWidthTime, kWidthMmid, kWidthExchange, kWidthCount };
    // Colours, in the file's order.
    enum Colour { kBelowBid, kAtBid, kAtAsk, kAboveAsk, kBetween, kLevel1Bid, kLevel1Ask, kLevel2Bid, kLevel2Ask,
                  kColourCount };
    // MMID-filter choices, in the file's order.
    enum Mmid { kMmidAll, kMmidEcnOnly, kMmidExceptEcn, kMmidOne, kMmidCount };
    static constexpr int kOrderEntries = 8;

    std::string symbol;
    pf::LogFont font;
    int32_t linkId = -1;
    int32_t level1 = 1;
    int32_t level2 = 0;
    int32_t showTrades = 1;
    int32_t showBids = 0;
    int32_t showAsks = 0;
    int32_t reserved = 0;
    std::array<int32_t, kShownCount> shown{1, 1, 1, 1, 0};
    std::array<pf::COLORREF, kColourCount> colours{};
    int32_t minSize = 0;
    std::array<int32_t, kMmidCount> mmid{1, 0, 0, 0};
    std::string mmidText;
    pf::COLORREF background = 0;
    int32_t alwaysOnTop = 0;
    int32_t priceStep = 1;
    std::array<int32_t, kWidthCount> widths{80, 80, 80, 80, 70};
    std::array<int32_t, kOrderEntries> order{0, 1, 2, 3, 4, 5, 6, 7};

    CTimeAndSaleDocData();
    static void Store(const CTimeAndSaleDocData& d, pf::Archive& ar);
    static void Load(CTimeAndSaleDocData& d, pf::Archive& ar);
};

class CTimeAndSaleViewDoc : public CDataWindowDoc {
public:
    CTimeAndSaleViewDoc();
    ~CTimeAndSaleViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const CTimeAndSaleDocData& Data() const { return d_; }
    CTimeAndSaleDocData& Data() { return d_; }

    // The stored column order for a header of `columns` columns: its first entries when they
    // are an arrangement of 0 .. columns - 1, otherwise empty (the header keeps its own).
    std::vector<int> HeaderOrder(int columns) const;

private:
    CTimeAndSaleDocData d_;
};
