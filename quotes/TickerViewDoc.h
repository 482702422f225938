#pragma once
// CTickerViewDoc: the settings and symbol list of one ticker window, its ".tic" file.
//
// File layout, int32 little-endian unless said otherwise:
//   reserved flag | level 1 | level 2 | show trades | show bids | show asks |
//   shown flags of Symbol, Price, Volume, Time, Exchange, MMID | LOGFONT (14 members) |
//   minimum size | nine colours (trade below bid, at bid, at ask, above ask, between,
//   level-1 bid, level-1 ask, level-2 bid, level-2 ask) | MMID filter flags: all, ECN only,
//   except ECN, one MMID | MMID text (string) | link id | background | always on top |
//   price step | widths of Symbol, Price, Volume, Time, MMID, Exchange | column order (8) |
//   width of Currency | shown flag of Currency | symbol list (count, CTickerSymbol objects)
//
// A file is refused as a whole (the document keeps its defaults) when bytes are missing or
// left over, the column order is not an order of the eight columns, or the symbol list's
// count or classes do not hold. A price step outside 1..99 is clamped into it.
//
// Threading: the user-interface thread only (the window's worker reads copies).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "quotes/TickerSymbol.h"
#include "shell/controls/DataWindowDoc.h"

// The list's data columns, by their header position (column 0 is an empty placeholder).
enum TickerColumn : int {
    kTkSymbol = 1, kTkPrice, kTkVolume, kTkTime, kTkMmid, kTkExchange, kTkCurrency,
};
inline constexpr int kTickerDataColumns = 7;
inline constexpr int kTickerHeaderColumns = 8;

// The nine row colours, in their stored order.
enum TickerColor : int {
    kTcBelowBid = 0, kTcAtBid, kTcAtAsk, kTcAboveAsk, kTcBetween, kTcLevel1Bid, kTcLevel1Ask,
    kTcLevel2Bid, kTcLevel2Ask,
};
inline constexpr int kTickerColors = 9;

class CTickerViewDoc : public CDataWindowDoc {
public:
    static constexpr int32_t kMinPriceStep = 1;
    static constexpr int32_t kMaxPriceStep = 99;

    CTickerViewDoc();
    ~CTickerViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    // Back to the defaults; the symbol list's objects go with it.
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    // The framework's save (a layout, Save As); a file that cannot be written is also logged.
    bool OnSaveDocument(const std::string& path) override;

    // ---- settings ----
    int32_t GetReservedFlag() const { return d_.reserved; }
    int32_t GetLevel1() const { return d_.level1; }
    void SetLevel1(int32_t v) { d_.level1 = v; }
    int32_t GetLevel2() const { return d_.level2; }
    void SetLevel2(int32_t v) { d_.level2 = v; }
    int32_t GetShowTrades() const { return d_.showTrades; }
    void SetShowTrades(int32_t v) { d_.showTrades = v; }
    int32_t GetShowBids() const { return d_.showBids; }
    void SetShowBids(int32_t v) { d_.showBids = v; }
    int32_t GetShowAsks() const { return d_.showAsks; }
    void SetShowAsks(int32_t v) { d_.showAsks = v; }
    int32_t GetMmidAll() const { return d_.mmidAll; }
    int32_t GetMmidEcnOnly() const { return d_.mmidEcnOnly; }
    int32_t GetMmidExceptEcn() const { return d_.mmidExceptEcn; }
    int32_t GetMmidOne() const { return d_.mmidOne; }
    void SetMmidFilter(int32_t all, int32_t ecnOnly, int32_t exceptEcn, int32_t one);
    const std::string& GetMmidText() const { return d_.mmidText; }
    void SetMmidText(const std::string& v) { d_.mmidText = v; }
    int32_t GetMinSize() const { return d_.minSize; }
    void SetMinSize(int32_t v) { d_.minSize = v; }
    int32_t GetPriceStep() const { return d_.priceStep; }
    // Clamped into 1..99.
    void SetPriceStep(int32_t v);
    pf::COLORREF GetColor(int which) const;   // TickerColor; outside 0..8 reads 0
    void SetColor(int which, pf::COLORREF c);
    pf::COLORREF GetBkColor() const { return d_.background; }
    void SetBkColor(pf::COLORREF c) { d_.background = c; }
    int32_t GetLinkId() const { return d_.linkId; }
    void SetLinkId(int32_t v) { d_.linkId = v; }
    int32_t GetAlwaysOnTop() const { return d_.alwaysOnTop; }
    void SetAlwaysOnTop(int32_t v) { d_.alwaysOnTop = v; }
    const pf::LogFont& GetLogFont() const { return d_.font; }
    void SetLogFont(const pf::LogFont& lf) { d_.font = lf; }

    // col is a TickerColumn (1..7); outside reads 0 and writes nothing.
    int32_t GetShown(int col) const;
    void SetShown(int col, int32_t v);
    int32_t GetWidth(int col) const;
    void SetWidth(int col, int32_t v);

    const std::array<int32_t, kTickerHeaderColumns>& GetColumnOrder() const { return d_.columnOrder; }
    // Copies up to eight entries; the rest stay.
    void SetColumnOrder(std::span<const int> order);

    // ---- symbol list ----
    CTickerSymbolList& GetSymbolList() { return d_.symbols; }
    const CTickerSymbolList& GetSymbolList() const { return d_.symbols; }
    // Exact match; null when absent.
    const CTickerSymbol* FindSymbol(std::string_view key) const;

private:
    struct Data {
        int32_t reserved = 1;
        int32_t level1 = 1;
        int32_t level2 = 0;
        int32_t showTrades = 1;
        int32_t showBids = 0;
        int32_t showAsks = 0;
        std::array<int32_t, kTickerDataColumns> shown{1, 1, 1, 1, 0, 1, 0};   // by TickerColumn - 1
        // The price holds a five-figure futures price with its trade mark in the bold list font
        // ("T21014.0000", 87 px with the padding).
        std::array<int32_t, kTickerDataColumns> width{80, 92, 80, 80, 80, 70, 70};
        pf::LogFont font;
        int32_t minSize = 1;
        std::array<pf::COLORREF, kTickerColors> colors{};
        int32_t mmidAll = 1;
        int32_t mmidEcnOnly = 0;
        int32_t mmidExceptEcn = 0;
        int32_t mmidOne = 0;
        std::string mmidText;
        int32_t linkId = -1;
        pf::COLORREF background = 0;
        int32_t alwaysOnTop = 0;
        int32_t priceStep = 1;
        std::array<int32_t, kTickerHeaderColumns> columnOrder{0, 1, 2, 3, 4, 5, 6, 7};
        CTickerSymbolList symbols;
        Data();
    };
    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data d_;
};
