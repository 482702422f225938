#pragma once
// The stock box's document: every setting of one box (symbol, order defaults, book sources,
// MMID filter, pane switches, fonts, colours, column widths and orders, time-and-sales
// filters, splitter positions), stored as the box's ".sto" file with no object header and no
// version field. The file layout is fixed by files already in use: Serialize writes and reads
// the fields in exactly that order.
//
// Loading is all or nothing: a truncated, damaged or foreign file (bytes left over, a length
// past the end, a number that is not finite) is refused as a whole and the document stays at
// its defaults.
//
// Threading: the user-interface thread only (the box copies what its workers need).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "platform/ui/doc/Document.h"
#include "shell/controls/DataWindowDoc.h"

class CStockBoxDoc : public CDataWindowDoc {
public:
    // Book source switches, by index.
    enum BookSwitch : int { INET = 0, ARCA, NasdaqL1, NasdaqL2, NYSE, INCA, BookSwitchCount };
    // The three fonts, by index.
    enum FontIndex : int { FontTimeSales = 0, FontLevel2, FontLevel1, FontCount };
    // Time-and-sales columns in the list's order after its hidden column 0 (switches, widths).
    enum TsColumn : int { TsPrice = 0, TsVolume, TsTime, TsMmid, TsExchange, TsColumnCount };
    // Time-and-sales colours, by index.
    enum TsColor : int {
        TsBelowBid = 0, TsAtBid, TsAtAsk, TsAboveAsk, TsBetween,
        TsLevel1Bid, TsLevel1Ask, TsLevel2Bid, TsLevel2Ask, TsColorCount
    };
    // MMID filter mode of the time-and-sales list (exactly one is set).
    enum MmidMode : int { MmidAll = 0, MmidEcnOnly, MmidNoEcn, MmidOne, MmidModeCount };
    // The two Level II lists.
    enum Level2List : int { BidList = 0, AskList = 1 };

    static constexpr int kLevelColors = 7;
    static constexpr int kLevel2Columns = 8;       // widths: bid "=", MMID, BID, VOL, ask "=", ...
    static constexpr int kLevel2OrderEntries = 50; // per list
    static constexpr int kTsOrderEntries = 8;

    CStockBoxDoc();
    ~CStockBoxDoc() override;

    // ---- the framework's operations ----
    void Serialize(pf::Archive& ar) override;
    // Back to the defaults (a new box, or a refused file).
    void DeleteContents() override;
    // OnOpenDocument (the base's) reads the whole file; a refused file leaves the defaults,
    // m_strLastError says why and a message box reports it.

    // The file's bytes for the current settings.
    std::vector<uint8_t> StoreToBytes() const override;
    // The settings from a whole file's bytes. False (with the reason in *error, and the
    // document unchanged) when the bytes are not a complete stock box document.
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    // ---- fields (one getter/setter pair each; texts are set from a C string, read as a copy) ----
    int GetTsColumnOrder(int i) const { return d_.tsColumnOrder.at(Index(i, kTsOrderEntries)); }
    void SetTsColumnOrder(int i, int v) { d_.tsColumnOrder.at(Index(i, kTsOrderEntries)) = v; }

    // 0: right edge of the bid list, 1: of the ask list (fractions of the window width).
    double GetSplitterFraction(int i) const { return d_.splitter.at(Index(i, 2)); }
    void SetSplitterFraction(int i, double v) { d_.splitter.at(Index(i, 2)) = v; }

    int GetLevel2ColumnWidth(int i) const { return d_.level2Width.at(Index(i, kLevel2Columns)); }
    void SetLevel2ColumnWidth(int i, int v) { d_.level2Width.at(Index(i, kLevel2Columns)) = v; }

    // The 50-entry column orders of one Level II list (owned by the document).
    int* GetLevel2ColumnOrder(int list) { return OrderOf(list).data(); }
    const int* GetLevel2ColumnOrder(int list) const { return OrderOf(list).data(); }
    int GetLevel2ColumnOrder(int list, int i) const { return OrderOf(list).at(Index(i, kLevel2OrderEntries)); }
    void SetLevel2ColumnOrder(int list, int i, int v) { OrderOf(list).at(Index(i, kLevel2OrderEntries)) = v; }

    int GetBookSwitch(int i) const { return d_.books.at(Index(i, BookSwitchCount)); }
    void SetBookSwitch(int i, int v) { d_.books.at(Index(i, BookSwitchCount)) = v; }

    // Market makers not shown in the Level II lists; the box keeps a reference.
    std::vector<std::string>& GetMmidFilter() { return d_.mmidFilter; }
    const std::vector<std::string>& GetMmidFilter() const { return d_.mmidFilter; }
    void SetMmidFilter(std::vector<std::string> v) { d_.mmidFilter = std::move(v); }

    // False (and *out untouched) for an index outside 0..2.
    bool GetFont(int i, pf::LogFont* out) const;
    void SetFont(int i, const pf::LogFont& lf);

    std::string GetSymbol() const { return d_.symbol; }
    void SetSymbol(const char* v) { d_.symbol = Str(v); }

    // "Last", "Bid", "Ask" or "Null".
    std::string GetDefaultPriceSource() const { return d_.priceSource; }
    void SetDefaultPriceSource(const char* v) { d_.priceSource = Str(v); }

    // Short on a downtick: 0 refuse, 1 add the downtick amount to the best bid.
    int GetDowntickMode() const { return d_.downtickMode; }
    void SetDowntickMode(int v) { d_.downtickMode = v; }
    double GetDowntickAmount() const { return d_.downtickAmount; }
    void SetDowntickAmount(double v) { d_.downtickAmount = v; }

    // Arrow-key steps of the price edit.
    double GetUpStep() const { return d_.upStep; }
    void SetUpStep(double v) { d_.upStep = v; }
    double GetDownStep() const { return d_.downStep; }
    void SetDownStep(double v) { d_.downStep = v; }
    double GetRightStep() const { return d_.rightStep; }
    void SetRightStep(double v) { d_.rightStep = v; }
    double GetLeftStep() const { return d_.leftStep; }
    void SetLeftStep(double v) { d_.leftStep = v; }

    // 0 "Default", 1 "Default or Closing Position".
    int GetDefaultQuantityMode() const { return d_.quantityMode; }
    void SetDefaultQuantityMode(int v) { d_.quantityMode = v; }
    int GetDefaultQuantity() const { return d_.quantity; }
    void SetDefaultQuantity(int v) { d_.quantity = v; }
    int GetQuantityStep() const { return d_.quantityStep; }
    void SetQuantityStep(int v) { d_.quantityStep = v; }
    double GetPriceStep() const { return d_.priceStep; }
    void SetPriceStep(double v) { d_.priceStep = v; }

    std::string GetTif() const { return d_.tif; }
    void SetTif(const char* v) { d_.tif = Str(v); }
    int GetTifPeriod() const { return d_.tifPeriod; }
    void SetTifPeriod(int v) { d_.tifPeriod = v; }

    std::string GetRoute() const { return d_.route; }
    void SetRoute(const char* v) { d_.route = Str(v); }

    // Level II price-level colours, i 0..6.
    pf::COLORREF GetLevelColor(int i) const { return d_.levelColor.at(Index(i, kLevelColors)); }
    void SetLevelColor(int i, pf::COLORREF v) { d_.levelColor.at(Index(i, kLevelColors)) = v; }
    pf::COLORREF GetEcnColor() const { return d_.ecnColor; }
    void SetEcnColor(pf::COLORREF v) { d_.ecnColor = v; }

    int GetHideClosedMarketMakers() const { return d_.hideClosedMM; }
    void SetHideClosedMarketMakers(int v) { d_.hideClosedMM = v; }

    // Kept for the box; nothing uses it.
    int GetReserved() const { return d_.reserved; }
    void SetReserved(int v) { d_.reserved = v; }

    int GetHideOrderEntry() const { return d_.hideOrderEntry; }
    void SetHideOrderEntry(int v) { d_.hideOrderEntry = v; }
    int GetHideVwapLine() const { return d_.hideVwapLine; }
    void SetHideVwapLine(int v) { d_.hideVwapLine = v; }
    int GetHideMarketData() const { return d_.hideMarketData; }
    void SetHideMarketData(int v) { d_.hideMarketData = v; }
    int GetHideLevel2() const { return d_.hideLevel2; }
    void SetHideLevel2(int v) { d_.hideLevel2 = v; }
    int GetHideColorBand() const { return d_.hideColorBand; }
    void SetHideColorBand(int v) { d_.hideColorBand = v; }

    std::string GetQualifier() const { return d_.qualifier; }
    void SetQualifier(const char* v) { d_.qualifier = Str(v); }
    std::string GetOrderType() const { return d_.orderType; }
    void SetOrderType(const char* v) { d_.orderType = Str(v); }

    // 1 hides the time-and-sales pane.
    int GetHideTimeSales() const { return d_.hideTimeSales; }
    void SetHideTimeSales(int v) { d_.hideTimeSales = v; }

    // Time-and-sales filters.
    int GetShowLevel2Quotes() const { return d_.showLevel2; }
    void SetShowLevel2Quotes(int v) { d_.showLevel2 = v; }
    int GetShowLevel1Quotes() const { return d_.showLevel1; }
    void SetShowLevel1Quotes(int v) { d_.showLevel1 = v; }
    int GetShowTrades() const { return d_.showTrades; }
    void SetShowTrades(int v) { d_.showTrades = v; }
    int GetShowBids() const { return d_.showBids; }
    void SetShowBids(int v) { d_.showBids = v; }
    int GetShowAsks() const { return d_.showAsks; }
    void SetShowAsks(int v) { d_.showAsks = v; }
    int GetMmidMode(int i) const { return d_.mmidMode.at(Index(i, MmidModeCount)); }
    void SetMmidMode(int i, int v) { d_.mmidMode.at(Index(i, MmidModeCount)) = v; }
    // Sets mode `i` and clears the other three.
    void SelectMmidMode(int i);
    std::string GetOneMmid() const { return d_.oneMmid; }
    void SetOneMmid(const char* v) { d_.oneMmid = Str(v); }

    // Read and ignored; a new box writes 0.
    int GetReserved2() const { return d_.reserved2; }
    void SetReserved2(int v) { d_.reserved2 = v; }

    int GetTsColumnSwitch(int c) const { return d_.tsColumnOn.at(Index(c, TsColumnCount)); }
    void SetTsColumnSwitch(int c, int v) { d_.tsColumnOn.at(Index(c, TsColumnCount)) = v; }
    int GetTsColumnWidth(int c) const { return d_.tsColumnWidth.at(Index(c, TsColumnCount)); }
    void SetTsColumnWidth(int c, int v) { d_.tsColumnWidth.at(Index(c, TsColumnCount)) = v; }

    int GetTsMinimumSize() const { return d_.tsMinimumSize; }
    void SetTsMinimumSize(int v) { d_.tsMinimumSize = v; }

    pf::COLORREF GetTsColor(int i) const { return d_.tsColor.at(Index(i, TsColorCount)); }
    void SetTsColor(int i, pf::COLORREF v) { d_.tsColor.at(Index(i, TsColorCount)) = v; }
    pf::COLORREF GetTsBackground() const { return d_.tsBackground; }
    void SetTsBackground(pf::COLORREF v) { d_.tsBackground = v; }

    // Price-step filter of the time-and-sales list, in cents.
    int GetTsPriceStepFilter() const { return d_.tsPriceStepFilter; }
    void SetTsPriceStepFilter(int v) { d_.tsPriceStepFilter = v; }

    int GetLinkId() const { return d_.linkId; }
    void SetLinkId(int v) { d_.linkId = v; }

    // Level II price-level width in cents (the lists' level step is this x 0.01).
    int GetPriceLevelWidth() const { return d_.priceLevelWidth; }
    void SetPriceLevelWidth(int v) { d_.priceLevelWidth = v; }

    int GetAlwaysOnTop() const { return d_.alwaysOnTop; }
    void SetAlwaysOnTop(int v) { d_.alwaysOnTop = v; }

    // The default font of all three panes.
    static pf::LogFont DefaultFont() { return DefaultDataWindowFont(); }

private:
    struct Data {
        std::array<int, kTsOrderEntries> tsColumnOrder{0, 1, 2, 3, 4, 5, 6, 7};
        std::array<double, 2> splitter{0.3, 0.6};
        // The price column takes a three-digit price at four decimals whole ("175.3400"); the
        // MMID column gives the room, so the list keeps its width.
        std::array<int, kLevel2Columns> level2Width{20, 48, 72, 60, 20, 48, 72, 60};
        std::array<int, kLevel2OrderEntries> bidOrder{};
        std::array<int, kLevel2OrderEntries> askOrder{};
        std::array<int, BookSwitchCount> books{0, 0, 1, 1, 0, 0};
        std::vector<std::string> mmidFilter;
        std::array<pf::LogFont, FontCount> fonts{};
        std::string symbol;
        std::string priceSource = "Null";
        int downtickMode = 0;
        double downtickAmount = 0.01;
        double upStep = 0.05, downStep = -0.05, rightStep = 0.01, leftStep = -0.01;
        int quantityMode = 1;
        int quantity = 100;
        int quantityStep = 1;
        double priceStep = 0.01;
        std::string tif = "DAY";
        int tifPeriod = 3;
        std::string route = "ARCA";
        std::array<pf::COLORREF, kLevelColors> levelColor{};
        pf::COLORREF ecnColor = 0;
        int hideClosedMM = 0;
        int reserved = 1;
        int hideOrderEntry = 0, hideVwapLine = 0, hideMarketData = 0, hideLevel2 = 0, hideColorBand = 0;
        std::string qualifier = "ANY";
        std::string orderType = "LMT";
        int hideTimeSales = 0;
        int showLevel2 = 0, showLevel1 = 1, showTrades = 1, showBids = 0, showAsks = 0;
        std::array<int, MmidModeCount> mmidMode{1, 0, 0, 0};
        std::string oneMmid;
        int reserved2 = 0;
        std::array<int, TsColumnCount> tsColumnOn{1, 1, 1, 0, 1};   // Price, Volume, Time, Mmid, Exchange
        int tsMinimumSize = 0;
        std::array<pf::COLORREF, TsColorCount> tsColor{};
        pf::COLORREF tsBackground = 0;
        // Wide enough for whole values ("T36.6700", "16:00:00") and headers ("Exchange") in a
        // 12-pixel CJK font with the cell margins.
        std::array<int, TsColumnCount> tsColumnWidth{80, 64, 72, 48, 72};
        int tsPriceStepFilter = 1;
        int linkId = -1;
        int priceLevelWidth = 0;
        int alwaysOnTop = 0;
        Data();
    };

    static size_t Index(int i, int n);
    static std::string Str(const char* v) { return v != nullptr ? std::string(v) : std::string(); }
    std::array<int, kLevel2OrderEntries>& OrderOf(int list) { return list == AskList ? d_.askOrder : d_.bidOrder; }
    const std::array<int, kLevel2OrderEntries>& OrderOf(int list) const { return list == AskList ? d_.askOrder : d_.bidOrder; }
    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data d_;
};

// Writes the document to `path` through a temporary file renamed over it, so a failed write
// leaves any old file whole. False when it could not be written (the caller stays silent).
bool WriteStockBoxDocument(const CStockBoxDoc& doc, const std::string& path);
