#pragma once
// CExchangeRateTableDoc: the settings of the exchange-rate table, its ".exc" file.
//
// File layout, int32 little-endian unless said otherwise:
//   always on top | 8 pairs (column width i, column order entry i) | LOGFONT (14 members,
//   face 32 bytes)
// A file with bytes missing or left over is refused as a whole and the window starts from the
// defaults.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

struct ExchangeRateTableSettings {
    static constexpr int kColumns = 8;   // the code column and one per currency
    int32_t alwaysOnTop = 0;
    std::array<int32_t, kColumns> widths{85, 85, 85, 85, 85, 85, 85, 85};
    std::array<int32_t, kColumns> order{0, 1, 2, 3, 4, 5, 6, 7};
    pf::LogFont font;

    ExchangeRateTableSettings();
};

class CExchangeRateTableDoc : public CDataWindowDoc {
public:
    CExchangeRateTableDoc();
    ~CExchangeRateTableDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const ExchangeRateTableSettings& Settings() const { return d_; }
    ExchangeRateTableSettings& Settings() { return d_; }

    static void Store(const ExchangeRateTableSettings& d, pf::Archive& ar);
    static void Load(ExchangeRateTableSettings& d, pf::Archive& ar);

private:
    ExchangeRateTableSettings d_;
};
