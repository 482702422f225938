#pragma once
// CFuturesDomeDoc: the document of a futures DOM frame, kept in its ".dom" file
// ("FuturesDome<n>.dom" in the data folder, or the file a layout opened). One document serves
// the frame's three views: the DOM pane (CFuturesDome), the ladder (CFuturesDepth) and the time
// and sales (CFuturesTimeOfSale). The views read and write the public members directly
// (FuturesDomeDocData) on the user-interface thread.
//
// File layout (little-endian, no header, no version field): symbol (length-prefixed text in
// code page 932), timeOfSaleFont (60 bytes), layoutId, alwaysOnTop, the five time-and-sales
// shown flags (Exchange, Mmid, Price, Time, Volume), the five time-and-sales column widths
// (Price, Volume, Time, Mmid, Exchange), the 50-entry time-and-sales column order, the six pane
// sizes (DOM, ladder, time and sales; width then height each), printFilter, ladderFont,
// domFont, the eight ladder column widths, defaultQuantity, quantityStep,
// quantityFollowsPosition, useDefaultQuantity, ladderOrderEntry, timeOfSaleEnabled,
// hideButtons. A new document with an empty symbol is kFileBytesWithoutSymbol + 1 bytes (517).
//
// A font is 60 bytes with its face as the whole 32-byte field: the bytes behind the
// terminator are kept (the *FaceBytes members) and written back as they were read; a face the
// user changed is written over the kept bytes up to and including its terminator.
//
// Reading is all or nothing: a truncated file, bytes after the last field, or a value the
// program never writes (a flag other than 0 or 1, a print filter or quantity below 1, a column
// order that is not a permutation of 0..49, a pane size or column width outside 0..kMaxPixels,
// a font outside sane bounds, a symbol longer than kMaxSymbolBytes) refuses the whole file and
// leaves the document at its defaults. Writing goes through a temporary file renamed over the
// target (CDataWindowDoc::WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

inline constexpr const char* kFuturesDomeKindName = "FuturesDome";
inline constexpr const char* kFuturesDomeExtension = ".dom";

struct FuturesDomeDocData {
    static constexpr int kTimeOfSaleColumns = 5;     // Price, Volume, Time, Mmid, Exchange
    static constexpr int kLadderColumns = 8;
    static constexpr int kColumnOrderEntries = 50;

    FuturesDomeDocData();

    // Pane sizes, written by each pane on every size change after its initial update.
    int32_t domPaneWidth = 808;
    int32_t domPaneHeight = 100;
    int32_t depthPaneWidth = 526;
    int32_t depthPaneHeight = 407;
    int32_t timeOfSalePaneWidth = 275;
    int32_t timeOfSalePaneHeight = 407;
    // Price, Volume, Time, Mmid, Exchange. The price column holds a five-figure price with its
    // trade mark ("T21012.00"), as the order box's does.
    std::array<int32_t, kTimeOfSaleColumns> timeOfSaleColumnWidth{72, 48, 60, 50, 58};
    // Ladder columns 1 to 8.
    std::array<int32_t, kLadderColumns> ladderColumnWidth{80, 60, 60, 60, 60, 80, 60, 80};
    // 0, 1, ..., 49; the list uses the first entries, one per column.
    std::array<int32_t, kColumnOrderEntries> timeOfSaleColumnOrder{};
    int32_t timeOfSaleShowExchange = 1;
    int32_t timeOfSaleShowMmid = 0;
    int32_t timeOfSaleShowPrice = 1;
    int32_t timeOfSaleShowTime = 1;
    int32_t timeOfSaleShowVolume = 1;
    int32_t timeOfSaleEnabled = 1;        // menu 33286 switches the pane off
    int32_t printFilter = 1;              // given to the time-and-sales list; always above 0
    int32_t defaultQuantity = 1;          // used when useDefaultQuantity is set
    int32_t quantityStep = 1;             // what "+" and "-" add and take
    int32_t quantityFollowsPosition = 0;
    int32_t useDefaultQuantity = 1;
    int32_t ladderOrderEntry = 1;         // menu 33262
    int32_t hideButtons = 0;              // menu 33294
    pf::LogFont timeOfSaleFont;
    pf::LogFont ladderFont;
    pf::LogFont domFont;
    // The three faces' 32-byte fields as last read (zeros for a new document).
    std::array<uint8_t, kDocFaceBytes> timeOfSaleFaceBytes{};
    std::array<uint8_t, kDocFaceBytes> ladderFaceBytes{};
    std::array<uint8_t, kDocFaceBytes> domFaceBytes{};
    std::string symbol;                   // UTF-8 market prefix (two characters) + futures symbol
    int32_t layoutId = -1;                // the DOM window's layout id when stored
    int32_t alwaysOnTop = 0;              // menu 33168
};

class CFuturesDomeDoc : public CDataWindowDoc, public FuturesDomeDocData {
public:
    static constexpr size_t kFileBytesWithoutSymbol = 516;
    static constexpr size_t kMaxSymbolBytes = 63;
    static constexpr int32_t kMaxPixels = 16384;

    CFuturesDomeDoc();
    ~CFuturesDomeDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const FuturesDomeDocData& d, pf::Archive& ar);
    static void Load(FuturesDomeDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // Back to the defaults of a new window.
    void DeleteContents() override;

    // Accessors the views use besides the members themselves.
    void SetSymbol(std::string key) { symbol = std::move(key); }
    const std::string& GetSymbol() const { return symbol; }
    void SetLayoutId(int32_t id) { layoutId = id; }
    int32_t GetLayoutId() const { return layoutId; }

    // "<data folder>/FuturesDome<number>.dom" (an existing file whose name differs only in case
    // is used).
    static std::string DocumentPath(int number);
};

// The 32 face bytes a font is written with: `kept` (the field as last read) with the face's
// code-page-932 bytes and terminator written over its start. A face too long for the field is
// cut at a character boundary so the terminator fits.
std::array<uint8_t, kDocFaceBytes> FuturesDomeFaceField(const pf::LogFont& lf,
                                                        const std::array<uint8_t, kDocFaceBytes>& kept);
