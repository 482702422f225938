#pragma once
// CInfoBarViewDoc: the index info bar's ".inf" file: whether the bar stays on top and whether
// its fields run in one row. The figures are never stored.
//
// File layout: always on top (int32) | horizontal (int32), little-endian; nothing else. A file
// with bytes missing or left over is refused as a whole and the bar starts from the defaults.
//
// Threading: the user-interface thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct InfoBarSettings {
    int32_t alwaysOnTop = 0;
    int32_t horizontal = 0;   // 1: the fields in one row; 0: in a column
};

class CInfoBarViewDoc : public CDataWindowDoc {
public:
    CInfoBarViewDoc();
    ~CInfoBarViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const InfoBarSettings& Settings() const { return d_; }
    InfoBarSettings& Settings() { return d_; }

    static void Store(const InfoBarSettings& d, pf::Archive& ar);
    static void Load(InfoBarSettings& d, pf::Archive& ar);

private:
    InfoBarSettings d_;
};
