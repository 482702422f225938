#pragma once
// CTradeManagerDoc: the settings of the trade manager window, its ".tra" file. Every row of the
// four-row frame and every list of the window keeps its layout here: the row sizes, the column
// widths of the five pages and of the activity-log and auto-order panes, their seven
// column-order arrays, and the always-on-top flag.
//
// File layout: 459 little-endian int32 (1,836 bytes) and nothing else:
//   always on top | w0 h0 w1 h1 w2 h2 w3 h3 |
//   trade-log widths 1-6, 8-18 | order-history widths 1-6, 8-18 |
//   stock widths 1-4, 6-11 | option widths 1-4, 6-12 | futures widths 1-4, 6-11 |
//   auto-order values 1-5, 7-13 |
//   50 rounds i: order[i] of trade log, order history, stock, option, futures, auto order,
//   activity log |
//   activity-log widths 1-6, 8-17 |
//   the Currency widths held back above: trade log 7, order history 7, activity log 7,
//   auto order 6, stock 5, option 5, futures 5.
// A file of any other length is refused as a whole and the window starts from the defaults.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "shell/controls/DataWindowDoc.h"

// The seven column-order arrays, in the order of the file's rounds.
enum TradeManagerOrderArray : int {
    kTmOrderTradeLog = 0,
    kTmOrderHistory,
    kTmOrderStock,
    kTmOrderOption,
    kTmOrderFutures,
    kTmOrderAutoOrder,
    kTmOrderActivityLog,
    kTmOrderArrayCount
};
inline constexpr int kTmOrderEntries = 50;
inline constexpr int kTradeManagerDocInts = 459;
inline constexpr int kTradeManagerDocBytes = kTradeManagerDocInts * 4;   // 1,836

// Width arrays are indexed by column number; entry 0 (the hidden column) is unused and not
// stored. A width is applied as its low 16 bits.
struct TradeManagerSettings {
    int32_t alwaysOnTop = 0;
    // w0, h0, w1, h1, w2, h2, w3, h3.
    // The pages' row shows about seven rows of orders at the default split.
    std::array<int32_t, 8> rowSizes{300, 190, 300, 90, 300, 90, 300, 100};
    // A price at seven decimals holds a five-figure futures price ("21011.5000000", 95 px with the
    // cell's padding in the list font), and so do the futures page's prices and the futures and
    // option pages' cost and P&L; the
    // automatic orders' indicator, side and price hold "RESERVE", "SHORT" and "21011.5000".
    std::array<int32_t, 19> tradeLogWidths{0, 120, 80, 70, 70, 70, 80, 80, 100, 105, 60, 60, 75, 40, 70, 100, 100, 110, 200};
    std::array<int32_t, 18> activityLogWidths{0, 120, 80, 70, 70, 70, 80, 80, 100, 105, 60, 60, 75, 40, 70, 100, 100, 110};
    std::array<int32_t, 19> historyWidths{0, 120, 80, 70, 70, 70, 80, 80, 100, 105, 60, 60, 75, 40, 70, 120, 120, 110, 200};
    std::array<int32_t, 12> stockWidths{0, 100, 50, 80, 100, 80, 80, 80, 80, 80, 80, 80};
    std::array<int32_t, 13> optionWidths{0, 100, 50, 100, 115, 80, 110, 80, 110, 90, 80, 80, 80};
    std::array<int32_t, 12> futuresWidths{0, 100, 50, 100, 115, 80, 110, 100, 110, 90, 100, 100};
    // Values 1 to 13 (the pane maps them to its columns).
    std::array<int32_t, 14> autoOrderWidths{0, 70, 56, 80, 80, 70, 80, 90, 80, 105, 80, 40, 80, 120};
    std::array<std::array<int32_t, kTmOrderEntries>, kTmOrderArrayCount> orders = DefaultOrders();

    int32_t RowWidth(int row) const { return rowSizes[static_cast<size_t>(row) * 2]; }
    int32_t RowHeight(int row) const { return rowSizes[static_cast<size_t>(row) * 2 + 1]; }
    void SetRowSize(int row, int32_t width, int32_t height) {
        rowSizes[static_cast<size_t>(row) * 2] = width;
        rowSizes[static_cast<size_t>(row) * 2 + 1] = height;
    }

    static std::array<std::array<int32_t, kTmOrderEntries>, kTmOrderArrayCount> DefaultOrders() {
        std::array<std::array<int32_t, kTmOrderEntries>, kTmOrderArrayCount> o{};
        for (auto& a : o)
            for (int i = 0; i < kTmOrderEntries; ++i) a[static_cast<size_t>(i)] = i;
        return o;
    }
    bool operator==(const TradeManagerSettings&) const = default;
};

// The file's values in the file's order; the bytes back into settings (throws pf::ArchiveError
// when they run out).
void StoreTradeManagerSettings(const TradeManagerSettings& s, pf::Archive& ar);
void LoadTradeManagerSettings(TradeManagerSettings& s, pf::Archive& ar);

class CTradeManagerDoc : public CDataWindowDoc {
public:
    CTradeManagerDoc() = default;

    TradeManagerSettings& Settings() { return m_Settings; }
    const TradeManagerSettings& Settings() const { return m_Settings; }

    void Serialize(pf::Archive& ar) override;
    std::vector<uint8_t> StoreToBytes() const override;
    // Exactly 1,836 bytes; anything else is refused and the document stays as it was.
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

private:
    TradeManagerSettings m_Settings;
};
