#pragma once
// CStockBoxFuturesViewDoc: the document of a futures order box, kept in its ".fut" file
// ("Future<n>.fut" in the data folder, or the file a layout or Save As opened). The box, its
// bid and ask panes and its time-and-sales pane read and write the public members
// (StockBoxFuturesDocData) on the user-interface thread.
//
// File layout (little-endian, no header, no version field): symbol (length-prefixed text in
// code page 932), timeOfSaleFont, bookFont, level1Font (60 bytes each), linkId, alwaysOnTop, the
// five time-and-sales shown flags (Exchange, Mmid, Price, Time, Volume), the five time-and-sales
// column widths (Price, Volume, Time, Mmid, Exchange), the 50-entry time-and-sales column order,
// the eight sizes (box, bid, ask, time and sales; width then height each), priceFilterStep,
// defaultQuantity, quantityStep, defaultOrderType (length-prefixed text), defaultTif (one byte),
// useDefaultQuantity, quantityFromPosition, timeAndSalesEnabled. A new document with an empty
// symbol is 490 bytes.
//
// Reading is all or nothing: a truncated file, bytes after the last field, or a value the
// program never writes refuses the whole file and leaves the document as it was (at its
// defaults when opened). Refused: a symbol longer than kMaxSymbolBytes or with a control
// character; an order type other than "LMT", "MKT", "STP", "STL"; a time in force other than
// D, M, S, G, I; a flag other than 0 or 1; a print filter or quantity below 1; a column order
// that is not a permutation of 0..49; a size or column width outside 0..kMaxPixels; a font
// outside sane bounds. Font faces are written zero padded. Writing goes through a temporary
// file renamed over the target (CDataWindowDoc::WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "futures/FuturesPanes.h"
#include "futures/FuturesTimeOfSale.h"
#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

inline constexpr const char* kFuturesKindName = "Futures";
// New files are "Future<n>.fut".
inline constexpr const char* kFuturesDocumentBase = "Future";
inline constexpr const char* kFuturesExtension = ".fut";

struct StockBoxFuturesDocData {
    static constexpr int kTimeOfSaleColumns = 5;   // Price, Volume, Time, Mmid, Exchange
    static constexpr int kColumnOrderEntries = 50;

    StockBoxFuturesDocData();

    int32_t useDefaultQuantity = 1;     // 1: a new symbol starts at defaultQuantity, 0: at 1
    int32_t quantityFromPosition = 0;   // 1: the quantity follows the symbol's position
    int32_t defaultQuantity = 1;
    int32_t quantityStep = 1;           // what "+" and "-" add and take
    std::string defaultOrderType = "LMT";   // "LMT", "MKT", "STP" or "STL"
    char defaultTif = 'D';                  // 'D', 'M', 'S', 'G' or 'I'
    int32_t boxWidth = 300;
    int32_t boxHeight = 170;            // the outer splitter's row 0
    int32_t bidPaneWidth = 140;   // room for a 32nds price and a three-digit size beside a scroll bar
    int32_t bidPaneHeight = 120;
    int32_t askPaneWidth = 140;
    int32_t askPaneHeight = 120;
    int32_t timeOfSalePaneWidth = 100;
    int32_t timeOfSalePaneHeight = 120;
    // Price, Volume, Time, Mmid, Exchange.
    // The price column holds a five-figure price at its decimals with its trade mark ("T21011.75").
    std::array<int32_t, kTimeOfSaleColumns> timeOfSaleColumnWidth{72, 48, 60, 50, 58};
    std::array<int32_t, kColumnOrderEntries> columnOrder{};   // 0, 1, ..., 49
    int32_t showExchange = 1;
    int32_t showMmid = 0;
    int32_t showPrice = 1;
    int32_t showTime = 1;
    int32_t showVolume = 1;
    int32_t timeAndSalesEnabled = 1;    // 1: the time-and-sales pane is fed
    int32_t priceFilterStep = 1;        // in cents; 1: no filtering; always above 0
    pf::LogFont timeOfSaleFont;
    pf::LogFont bookFont;               // the bid and ask panes
    pf::LogFont level1Font;             // the box itself
    std::string symbol;                 // UTF-8: two-character exchange prefix + futures symbol
    int32_t linkId = -1;                // the window's identity in its saved link records
    int32_t alwaysOnTop = 0;
};

class CStockBoxFuturesViewDoc : public CDataWindowDoc, public StockBoxFuturesDocData {
public:
    static constexpr size_t kFileBytesWithoutSymbol = 489;
    static constexpr size_t kMaxSymbolBytes = 63;
    static constexpr size_t kMaxOrderTypeBytes = 10;
    static constexpr int32_t kMaxPixels = 16384;

    CStockBoxFuturesViewDoc();
    ~CStockBoxFuturesViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const StockBoxFuturesDocData& d, pf::Archive& ar);
    static void Load(StockBoxFuturesDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // Back to the defaults of a new box.
    void DeleteContents() override;

    void SetSymbol(std::string key) { symbol = std::move(key); }
    std::string GetSymbol() const { return symbol; }
    void SetTimeOfSaleFont(const pf::LogFont& lf) { timeOfSaleFont = lf; }
    void SetBookFont(const pf::LogFont& lf) { bookFont = lf; }
    void SetLevel1Font(const pf::LogFont& lf) { level1Font = lf; }
    pf::LogFont GetTimeOfSaleFont() const { return timeOfSaleFont; }
    pf::LogFont GetBookFont() const { return bookFont; }
    pf::LogFont GetLevel1Font() const { return level1Font; }
    void SetLinkId(int32_t id) { linkId = id; }
    int32_t GetLinkId() const { return linkId; }

    // The fields the box's time-and-sales pane reads and writes (the box's
    // CFuturesTimeOfSaleOwner::TimeOfSaleFields may return this). No DOM-only fields.
    CFuturesTimeOfSaleFields TimeOfSaleFields();
    // The fields of the bid (ask false) or ask (ask true) pane.
    CFuturesBookPaneFields BookPaneFields(bool ask);

    // "<data folder>/Future<number>.fut" (an existing file whose name differs only in case is
    // used).
    static std::string DocumentPath(int number);
};
