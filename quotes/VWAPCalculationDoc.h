#pragma once
// CVWAPCalculationDoc: the VWAP calculator's document. It keeps only the window's always-on-top
// value, which is always 0, and its file holds nothing: storing writes no byte, and only an
// empty file is a VWAP document. A file with bytes in it is refused, and the window opens from
// the defaults all the same (there is nothing else to lose).
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

class CVWAPCalculationDoc : public CDataWindowDoc {
public:
    CVWAPCalculationDoc();
    ~CVWAPCalculationDoc() override;

    void Serialize(pf::Archive& ar) override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    int32_t GetAlwaysOnTop() const { return m_nAlwaysOnTop; }

private:
    int32_t m_nAlwaysOnTop = 0;
};
