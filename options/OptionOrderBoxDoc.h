#pragma once
// COptionOrderBoxDoc: the document of an option order box, kept in its ".optBox" file
// ("OptionOrderBox<n>.optBox" in the data folder, or the file a layout opened).
//
// File layout (little-endian, no header, no version field): the font (the 14 members in the
// order of their names, the face as 32 raw code-page-932 bytes), symbol, layoutId, the five
// order texts (time in force, qualifier, order type, open/close, exchange), alwaysOnTop, 50
// pairs of column-order entries (bid i, ask i), the four bid then the four ask column widths,
// quantity, spareInt, spareDouble (8 bytes), the seven level colours, spareInt2,
// useDefaultQuantity, usePositionQuantity, defaultQuantity.
//
// Reading is all or nothing: a truncated file, bytes after the last field, or a value the
// program never writes (a flag other than 0 or 1, a column order entry outside 0..49, a column
// width outside 0..kMaxPixels, a font outside sane bounds, a symbol or text too long or holding
// a control byte) refuses the whole file; the window then starts from the defaults under a new
// name. Writing goes through a temporary file renamed over the target.
//
// g_OptionBoxSymbol: the option the chain view hands to the next box; a new document takes it.
//
// Threading: the user-interface thread only (g_OptionBoxSymbol may be read from any thread).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/SessionState.h"

inline constexpr const char* kOptionOrderBoxKindName = "OptionOrderBox";
inline constexpr const char* kOptionOrderBoxExtension = ".optBox";

// The option symbol key the chain view picked last; kept for every later box.
extern CSessionText g_OptionBoxSymbol;

struct OptionOrderBoxDocData {
    static constexpr int kColumnOrderEntries = 50;
    static constexpr int kWidthColumns = 4;       // "TICK", "MMID", "PRICE", "CONTRACT"
    static constexpr int kLevelColors = 7;

    OptionOrderBoxDocData();

    pf::LogFont m_Font;
    std::string m_Symbol;                 // UTF-8 key: market prefix (two characters) + option
    int32_t m_LayoutId = -1;
    std::string m_TifText;                // "DAY" or "IOC"
    std::string m_QualifierText;          // "ANY"
    std::string m_OrderTypeText;          // "LMT" or "MKT"
    std::string m_OpenCloseText;          // "OPEN", "CLOSE" or "COVER"
    std::string m_ExchangeText;           // "CBOE", "AMEX", "PSE", "PHIL" or "ISE"
    int32_t m_AlwaysOnTop = 0;
    std::array<int32_t, kColumnOrderEntries> m_BidColumnOrder{};
    std::array<int32_t, kColumnOrderEntries> m_AskColumnOrder{};
    std::array<int32_t, kWidthColumns> m_BidColumnWidths{40, 60, 60, 75};
    std::array<int32_t, kWidthColumns> m_AskColumnWidths{40, 60, 60, 75};
    int32_t m_Quantity = 1;
    int32_t m_SpareInt = 1;
    double m_SpareDouble = 0.01;
    std::array<pf::COLORREF, kLevelColors> m_LevelColors{0x80FFFF, 0x00FF80, 0xFFFF80, 0x0000FF,
                                                         0xC0C0C0, 0xFF80FF, 0x0080FF};
    int32_t m_SpareInt2 = 0;
    int32_t m_UseDefaultQuantity = 1;
    int32_t m_UsePositionQuantity = 0;
    int32_t m_DefaultQuantity = 1;
};

class COptionOrderBoxDoc : public CDataWindowDoc, public OptionOrderBoxDocData {
public:
    static constexpr size_t kMaxSymbolBytes = 63;
    static constexpr size_t kMaxTextBytes = 11;
    static constexpr int32_t kMaxPixels = 16384;

    // The symbol is g_OptionBoxSymbol's value now.
    COptionOrderBoxDoc();
    ~COptionOrderBoxDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const OptionOrderBoxDocData& d, pf::Archive& ar);
    static void Load(OptionOrderBoxDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // Back to the defaults of a new window (the symbol from g_OptionBoxSymbol again).
    void DeleteContents() override;
    // The framework's open, then the path is kept in m_PathName.
    bool OnOpenDocument(const std::string& path) override;

    // Level colours 0..6; a higher (or negative) index is ignored, and read as 0.
    pf::COLORREF GetLevelColor(int index) const;
    void SetLevelColor(int index, pf::COLORREF color);

    const std::string& GetSymbol() const { return m_Symbol; }
    void SetSymbol(std::string key) { m_Symbol = std::move(key); }

    // The path the document was opened with; not stored.
    std::string m_PathName;

    // "<data folder>/OptionOrderBox<number>.optBox".
    static std::string DocumentPath(int number);
};
