#pragma once
// CExchangeRateConverterDoc: the settings of the currency converter, its ".exr" file, which
// holds one int32 (little-endian): always on top. Anything else is refused as a whole and the
// window starts from the default.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct ExchangeRateConverterSettings {
    int32_t alwaysOnTop = 0;
};

class CExchangeRateConverterDoc : public CDataWindowDoc {
public:
    CExchangeRateConverterDoc();
    ~CExchangeRateConverterDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const ExchangeRateConverterSettings& Settings() const { return d_; }
    ExchangeRateConverterSettings& Settings() { return d_; }

    static void Store(const ExchangeRateConverterSettings& d, pf::Archive& ar);
    static void Load(ExchangeRateConverterSettings& d, pf::Archive& ar);

private:
    ExchangeRateConverterSettings d_;
};
