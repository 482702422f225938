#pragma once
// CChartCompareViewDoc: the compare chart's settings and symbol list, kept in a ".chc" file.
//
// File layout (32-bit little-endian integers): ten colours, the sixth again (the second copy is
// the one kept); Flag1, ShowGrid, ExtendedHours, PriceOnAxis; caption font (64-byte name,
// height, weight, italic) and scale font the same way; BarSpacing, FitToWindow, Mode,
// SymbolCount, BarMinutes, PeriodCode; per symbol the first 16 bytes of its key and its
// instrument type; AlwaysOnTop, ToolBarVisible. No schema number.
//
// Keys longer than 16 bytes would be cut by that layout, so a file whose list holds one gets a
// trailer after ToolBarVisible: SymbolCount again, then each key whole (length, bytes). Files
// without a trailer (every file of the old layout) read as before; a trailer that does not
// match the 16-byte keys, a count above 10 or anything left after it refuses the file.
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct CompareChartFont {
    std::string face;   // UTF-8; stored as 64 code-page-932 bytes
    int32_t height = 0;
    int32_t weight = 400;
    int32_t italic = 0;
};

struct CompareChartSymbol {
    std::string key;
    int32_t type = 1;   // 1 stock, 3 option, 15 futures
};

class CChartCompareViewDoc : public CDataWindowDoc {
public:
    static constexpr int kMaxSymbols = 10;
    static constexpr size_t kFaceBytes = 64;
    static constexpr size_t kStoredKeyBytes = 16;
    static constexpr size_t kMaxKeyChars = 63;
    // Colour indices in the ApplyChartColors order.
    enum : int { kDown, kUp, kUpWick, kDownWick, kBack, kSixth, kFrame, kScale, kGrid, kDateGrid, kColorCount };

    struct Data {
        Data();
        std::array<pf::COLORREF, kColorCount> colors;
        int32_t flag1 = 1;
        int32_t showGrid = 1;
        int32_t extendedHours = 1;
        int32_t priceOnAxis = 0;
        CompareChartFont captionFont{"Arial", 13, 400, 0};
        CompareChartFont scaleFont{"Arial", 14, 400, 0};
        int32_t barSpacing = 7;
        int32_t fitToWindow = 0;
        int32_t mode = 2;
        int32_t barMinutes = 1;
        int32_t periodCode = 5;
        std::vector<CompareChartSymbol> symbols;   // SymbolCount = symbols.size()
        int32_t toolBarVisible = 1;
        int32_t alwaysOnTop = 0;
    };

    CChartCompareViewDoc();
    ~CChartCompareViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data& Settings() { return d_; }
    const Data& Settings() const { return d_; }

    int32_t Loaded = 0;   // 1 after the document was read from its file (not stored)
    int32_t IsNew = 0;    // 1 after a new-document start

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;

private:
    Data d_;
};
