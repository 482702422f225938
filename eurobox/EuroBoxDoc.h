#pragma once
// The documents of the European order boxes: CEuronextDoc ("Euronext<n>.eur") and
// CStockBoxXetraViewDoc ("Xetra<n>.xet"). One record, EuroBoxDocData, holds the settings of
// either; the twins differ in the route's default and in one more int among the pane switches
// of the Xetra file (EuroBoxDocFormat).
//
// File layout (a framework archive of the record alone, little-endian, texts length-prefixed in
// code page 932): symbol, spareText, shortPriceAdjustment, shortPriceOffset, sparePrices[4],
// route, defaultQuantity, shareStep, sparePrice, timeInForce (1 byte), spareInt14, spareInt15,
// listFont (14 members in the order of their names), orderPaneHidden, [Xetra: xetraPaneInt],
// quotePaneHidden, bookHidden, linkId, qualifier, orderType, spareInt23, spareInt24,
// alwaysOnTop, five (bid, ask) column width pairs, fifty (bid, ask) column order pairs,
// timeInForceMinutes, country, five level colours, useDefaultQuantity, quantityFromPosition.
//
// Reading is all or nothing: a truncated file, bytes after the last field or a value the box
// never writes (a switch other than 0 or 1, an order array that is not a permutation of 0..49,
// a width outside 0..kMaxPixels, a colour above 0xFFFFFF, a text longer than kMaxTextBytes or
// with a control character, a price that is not a finite number, a negative quantity, step or
// minutes, an unlikely font) refuses the whole file and leaves the document as it was.
// Writing goes through a temporary file (CDataWindowDoc::WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

enum class EuroBoxDocFormat { Euronext, Xetra };

struct EuroBoxDocData {
    static constexpr int kColumns = 5;
    static constexpr int kOrderEntries = 50;
    static constexpr int kLevels = 5;
    static constexpr std::array<pf::COLORREF, kLevels> kDefaultLevelColors = {
        pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(166, 255, 210),
        pf::RGB(210, 210, 166)};

    explicit EuroBoxDocData(EuroBoxDocFormat format = EuroBoxDocFormat::Euronext);

    std::string symbol;                         // market code + symbol ("FRXYZ")
    std::string spareText = "Null";
    int32_t shortPriceAdjustment = 0;
    double shortPriceOffset = 0.01;
    std::array<double, 4> sparePrices{0.05, -0.05, 0.01, -0.01};
    std::string route;                          // "ENXT" / "XTRA"; not used by the box
    int32_t defaultQuantity = 100;
    int32_t shareStep = 1;
    double sparePrice = 0.01;
    char timeInForce = 'D';
    int32_t spareInt14 = 0;
    int32_t spareInt15 = 1;
    pf::LogFont listFont;
    int32_t orderPaneHidden = 0;
    int32_t xetraPaneInt = 0;                   // in Xetra files only; not used by the box
    int32_t quotePaneHidden = 0;
    int32_t bookHidden = 0;
    int32_t linkId = -1;
    std::string qualifier = "ANY";
    std::string orderType = "LMT";
    int32_t spareInt23 = 0;
    int32_t spareInt24 = 0;
    int32_t alwaysOnTop = 0;
    std::array<int32_t, kColumns> bidColumnWidths{0, 60, 60, 60, 95};
    std::array<int32_t, kColumns> askColumnWidths{0, 60, 60, 60, 95};
    std::array<int32_t, kOrderEntries> bidColumnOrder{};   // 0..49
    std::array<int32_t, kOrderEntries> askColumnOrder{};
    int32_t timeInForceMinutes = 3;
    std::string country = "FR";
    std::array<pf::COLORREF, kLevels> levelColors = kDefaultLevelColors;
    int32_t useDefaultQuantity = 1;
    int32_t quantityFromPosition = 0;
};

class CEuroBoxDoc : public CDataWindowDoc, public EuroBoxDocData {
public:
    static constexpr size_t kMaxTextBytes = 63;
    static constexpr int32_t kMaxPixels = 16384;

    explicit CEuroBoxDoc(EuroBoxDocFormat format);
    ~CEuroBoxDoc() override;

    EuroBoxDocFormat Format() const { return format_; }
    const char* KindName() const;      // "Euronext" / "Xetra"
    const char* Extension() const;     // ".eur" / ".xet"

    void Serialize(pf::Archive& ar) override;
    static void Store(EuroBoxDocFormat format, const EuroBoxDocData& d, pf::Archive& ar);
    // Throws pf::ArchiveError on the first damaged value.
    static void Load(EuroBoxDocFormat format, EuroBoxDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;

    // ---- accessors ----
    const std::string& GetSymbol() const { return symbol; }
    void SetSymbol(std::string key) { symbol = std::move(key); }
    const std::string& GetCountry() const { return country; }
    void SetCountry(std::string c) { country = std::move(c); }
    const pf::LogFont& GetListFont() const { return listFont; }
    void SetListFont(const pf::LogFont& lf) { listFont = lf; }
    pf::COLORREF GetLevelColor(int i) const { return i >= 0 && i < kLevels ? levelColors[static_cast<size_t>(i)] : 0; }
    void SetLevelColor(int i, pf::COLORREF c) {
        if (i >= 0 && i < kLevels) levelColors[static_cast<size_t>(i)] = c;
    }
    int32_t GetLinkId() const { return linkId; }
    void SetLinkId(int32_t id) { linkId = id; }
    int32_t GetAlwaysOnTop() const { return alwaysOnTop; }
    void SetAlwaysOnTop(int32_t on) { alwaysOnTop = on; }
    int32_t GetDefaultQuantity() const { return defaultQuantity; }
    void SetDefaultQuantity(int32_t q) { defaultQuantity = q; }

    // "<data folder>/<kind><number><extension>".
    std::string DocumentPath(int number) const;

private:
    EuroBoxDocFormat format_;
};

class CEuronextDoc : public CEuroBoxDoc {
public:
    CEuronextDoc() : CEuroBoxDoc(EuroBoxDocFormat::Euronext) {}
};

class CStockBoxXetraViewDoc : public CEuroBoxDoc {
public:
    CStockBoxXetraViewDoc() : CEuroBoxDoc(EuroBoxDocFormat::Xetra) {}
};
