#pragma once
// CBasketsDoc: the basket window's document ("Baskets<n>.bas"). It keeps only the grid's
// column layout and the always-on-top flag; the baskets themselves live in the trade engine's
// store and on the server.
//
// File layout (a framework archive, little-endian int32 throughout): the 18 column widths,
// the 50 column order entries, the always-on-top flag. Nothing else.
//
// Reading is all or nothing: a truncated file, bytes after the flag, a width outside
// 0..kMaxPixels, an order that is not a permutation of 0..49 or a flag other than 0 or 1
// refuses the whole file and leaves the document as it was. Writing goes through a temporary
// file (CDataWindowDoc::WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct BasketsDocData {
    static constexpr int kColumns = 18;
    static constexpr int kOrderEntries = 50;
    static constexpr std::array<int32_t, kColumns> kDefaultWidths = {80, 80,  80,  120, 80,  80, 120, 80, 80,
                                                                     80, 120, 120, 120, 120, 80, 120, 80, 120};
    BasketsDocData();

    std::array<int32_t, kColumns> columnWidths = kDefaultWidths;
    std::array<int32_t, kOrderEntries> columnOrder{};   // 0..49
    int32_t alwaysOnTop = 0;
};

class CBasketsDoc : public CDataWindowDoc, public BasketsDocData {
public:
    static constexpr const char* kKindName = "Baskets";
    static constexpr const char* kExtension = ".bas";
    static constexpr int32_t kMaxPixels = 16384;

    CBasketsDoc();
    ~CBasketsDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const BasketsDocData& d, pf::Archive& ar);
    // Throws pf::ArchiveError on the first damaged value.
    static void Load(BasketsDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;

    int32_t GetAlwaysOnTop() const { return alwaysOnTop; }
    void SetAlwaysOnTop(int32_t on) { alwaysOnTop = on; }
};
