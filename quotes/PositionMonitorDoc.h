#pragma once
// CPositionMonitorViewDoc: the settings of one position monitor, its ".pos" file. The monitor
// keeps no symbols of its own (they come from the account's positions), only how it filters
// and shows them.
//
// File layout, int32 little-endian unless said otherwise:
//   LOGFONT (14 members, face 32 bytes) | level 1 | level 2 | show trades | show bids |
//   show asks | shown flags of Symbol, Price, Volume, Time, Exchange, Mmid | minimum size |
//   colours below bid, at bid, at ask, above ask, between, level-1 bid, level-1 ask |
//   level-2 bid, level-2 ask, background | MMID all, ECN only, except ECN, one |
//   MMID text (string) | link id | always on top | price step |
//   widths of Symbol, Price, Volume, Time, Mmid, Exchange | 8 column-order entries |
//   width of Currency | Currency shown
// A file with bytes missing or left over is refused as a whole and the window starts from the
// defaults. A price step outside 1..99 is taken clamped; a column order that is not a
// permutation of 0..7 is replaced by the default order when the window lays out its columns.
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

// Data columns of the monitor's list (column 0 is the empty placeholder).
enum PositionMonitorColumn : int {
    kPmSymbol = 1, kPmPrice, kPmVolume, kPmTime, kPmMmid, kPmExchange, kPmCurrency,
    kPmColumnCount   // 8, the placeholder included
};

// The nine row colours, in the order the list and the settings dialog name them.
enum PositionMonitorColour : int {
    kPmBelowBid = 0, kPmAtBid, kPmAtAsk, kPmAboveAsk, kPmBetween, kPmLevel1Bid, kPmLevel1Ask,
    kPmLevel2Bid, kPmLevel2Ask,
    kPmColourCount
};

struct PositionMonitorSettings {
    pf::LogFont font;
    int32_t level1 = 1;
    int32_t level2 = 0;
    int32_t showTrades = 1;
    int32_t showBids = 0;
    int32_t showAsks = 0;
    // Indexed by PositionMonitorColumn; entry 0 unused.
    std::array<int32_t, kPmColumnCount> shown{0, 1, 1, 1, 1, 0, 1, 0};
    int32_t minSize = 1;
    int32_t priceStep = 1;
    std::array<pf::COLORREF, kPmColourCount> colours{};
    pf::COLORREF background = 0;
    int32_t mmidAll = 1;
    int32_t mmidEcnOnly = 0;
    int32_t mmidExceptEcn = 0;
    int32_t mmidOne = 0;
    std::string mmidText;
    int32_t linkId = -1;
    int32_t alwaysOnTop = 0;
    // Indexed by PositionMonitorColumn; entry 0 unused. The price holds a five-figure futures
    // price with its trade mark in the bold list font ("T21014.0000", 87 px with the padding).
    std::array<int32_t, kPmColumnCount> widths{0, 80, 92, 80, 80, 80, 70, 70};
    std::array<int32_t, kPmColumnCount> order{0, 1, 2, 3, 4, 5, 6, 7};

    PositionMonitorSettings();
};

class CPositionMonitorViewDoc : public CDataWindowDoc {
public:
    static constexpr int kMinPriceStep = 1;
    static constexpr int kMaxPriceStep = 99;

    CPositionMonitorViewDoc();
    ~CPositionMonitorViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const PositionMonitorSettings& Settings() const { return d_; }
    PositionMonitorSettings& Settings() { return d_; }

    static int ClampPriceStep(int cents);
    // The stored order when it holds each of 0..7 once, else 0, 1, ..., 7.
    std::array<int32_t, kPmColumnCount> ColumnOrder() const;

    static void Store(const PositionMonitorSettings& d, pf::Archive& ar);
    static void Load(PositionMonitorSettings& d, pf::Archive& ar);

private:
    PositionMonitorSettings d_;
};
