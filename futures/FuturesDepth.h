#pragma once
// CFuturesDepth: the price-ladder pane of the futures DOM frame. A fixed column of prices one
// tick apart, centred on the last trade, with the sizes of the five best bids and asks at their
// prices, the size of the last trade and the user's working orders; the buttons under it send,
// cancel and move orders (FuturesDepthOrders.cpp).
//
// Rows are whole tick counts: each row holds an integer tick index and its price is computed
// from it, so the last trade and the depth levels find their row by index, never by comparing
// doubles for equality.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread and only copies into the ring. The worker parses each message into a
// CLadderUpdate (it keeps only what parsing needs: the symbol and the price notation) and
// hands it over in arrival order; the user-interface thread applies the updates, so rows,
// levels, the snapshot and the list change on that thread only. OnDestroy joins the worker.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/ECNRow.h"
#include "futures/LadderListCtrl.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Button.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/ThreeDButton.h"
#include "shell/controls/WindowWorker.h"
#include "trading/QuoteSnapshot.h"

class CFuturesDome;
class CFuturesDomeDoc;
class CRingWorker;
class CWorkingOrderMap;
class COrderTicket;
namespace pf { class ImageList; class View; class Wnd; }

// The main view of the pane's frame: the view in the first pane (row 0, column 0) of the
// splitter that holds the splitter of `pane`; null when the pane does not sit in such a frame.
pf::View* GetMainPaneView(const pf::Wnd* pane);

// One server message as the worker parsed it. Numbers are already read in the notation the
// symbol's product record gave; an absent field is an empty optional.
struct CLadderUpdate {
    char kind = 0;          // '2', '3', '4', '6', '8', 'J', 'Y'
    char sub = 0;           // byte 2 of the message
    std::string symbol;     // field 0
    uint64_t generation = 0;

    // '2': price (field 2), size (field 3), volume (field 5; 0 when empty).
    // '3': bid, bid size, ask, ask size (fields 2 to 5).
    // '4': value (field 2) in price[0].
    // '6': last, bid, ask, bid size, ask size, volume (fields 6 to 11).
    // '8': level; bid price/size, ask price/size.
    // 'J': level; bid price/size, ask price/size (empty fields read as 0).
    // 'Y': initial (price[0]) and maintenance (price[1]) margins, negative meaning "keep".
    std::optional<double> price[4];
    std::optional<int64_t> size[4];
    int level = -1;

    // Product record ('6' with 0x04 before the end).
    bool hasProduct = false;
    char exchangeCode = 0;
    char formatCode = 0;     // the second character of field 1
    char readingCode = ' ';  // the contract's fraction code from the notation table, ' ' decimal
    std::string contractText;
    std::optional<double> tickSize;
    std::optional<double> tickValue;
    std::optional<double> maintenanceMargin;
    std::optional<double> initialMargin;
    std::string currency;
};

// The notation the worker reads prices in; a product record changes it.
struct CLadderParseState {
    std::string symbol;
    int fractionFlag = 0;
    char fractionCode = ' ';
    uint64_t generation = 0;
};

// Parses one message (kind byte after SOH) for the ladder. Nothing for kinds the ladder does
// not take, another symbol's message, a marker other than 'F' (kinds '2', '3', '4', '6'), a
// refused Level I record, a level outside 0 to 4, or a 'Y' of another account. Updates
// `state` with the contract's notation (the one table of them, after the message's descriptor). Any thread; no other state.
std::optional<CLadderUpdate> ParseLadderMessage(const char* message, int length, CLadderParseState& state,
                                                std::string_view account);

// The ladder's eight column widths as shown: `widths` as stored, the price column at least
// `priceNeed` (unless hidden at 0), and past `room` the other columns give the excess in
// proportion to what they have above their `least` (their captions'), never below it.
std::array<int32_t, 8> FitLadderColumns(std::array<int32_t, 8> widths, const std::array<int32_t, 8>& least, int priceColumn,
                                        int priceNeed, int room);

class CFuturesDepth : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = 1000;
    static constexpr int kModelRows = 100;
    static constexpr uint32_t kSubscriptionMask = 0x600;
    // Posted by the worker to its own window when updates wait (one post per burst).
    static constexpr pf::UINT WM_LADDER_UPDATES = pf::WM_USER + 851;

    struct Level {
        int32_t size = 0;
        double price = 0;
        int32_t row = -1;
    };

    CFuturesDepth();
    ~CFuturesDepth() override;

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- what the DOM window calls ----
    // After it moved the pane's subscription to `symbol`: the ring and every row, level and
    // value start over, and the ladder stays without prices until a product record centres it.
    void ResetForSymbol(std::string_view symbol);
    void LayoutControls(int cx, int cy);
    // After buttonsHidden changed: list items up to the visible rows, priced when rows exist.
    void ExtendRows();
    void RefreshOpenOrderCells();
    // The pane's font; the last-price cell gets the same with the weight toggled.
    void ApplyFonts(const pf::LogFont& font);
    // The eight stored widths of columns 1 to 8 (the low 16 bits of each are used).
    void SetColumnWidths(const std::array<int32_t, 8>& widths);
    std::array<int32_t, 8> GetColumnWidths() const;
    // The widths as last stored (at start and after each width change of a real column).
    const std::array<int32_t, 8>& StoredColumnWidths() const { return columnWidths; }
    void SetWorkingOrders(CWorkingOrderMap* orders) { workingOrders = orders; }
    void SetOrderEntryEnabled(int on) { orderEntryEnabled = on; }
    void SetButtonsHidden(int hidden) { buttonsHidden = hidden; }
    // Copies the DOM window's Level I and product values (its own snapshot) into the pane's.
    void CopyProduct(const CQuoteSnapshot& dome, int fractionFlag, char fractionCode, const std::string& decimalsCode,
                     char exchangeCode, double tickSize, double tickValue);

    // ---- commands ----
    void CentreLadder();
    void ScrollUp();
    void ScrollDown();
    int VisibleRowCount() const;
    // The DOM window of the frame and its document (null outside a DOM frame).
    CFuturesDome* GetDome() const;
    CFuturesDomeDoc* GetDomeDoc() const;

    // ---- state for tests and the other panes ----
    CLadderListCtrl& Ladder() { return ladder; }
    const CQuoteSnapshot& Snapshot() const { return snapshot; }
    const Level& Bid(int i) const { return bids[static_cast<size_t>(i)]; }
    const Level& Ask(int i) const { return asks[static_cast<size_t>(i)]; }
    int RowCount() const { return static_cast<int>(rows.size()); }
    // The tick index of a row; its price.
    int64_t RowTick(int row) const { return rows[static_cast<size_t>(row)]; }
    double RowPrice(int row) const;
    // The row showing `price` among the first 100, or -1 (also for a price off the tick grid).
    int RowOfPrice(double price) const;
    std::string FormatPrice(double price) const;
    int FractionFlag() const { return fractionFlag; }
    char FractionCode() const { return fractionCode; }
    double TickSize() const { return tickSize; }
    int SnapshotPending() const { return snapshotPending; }
    std::string GetSymbol() const;
    bool IsInitialised() const { return initialised.load(); }
    const std::shared_ptr<CMessageRing>& Ring() const { return ring; }
    // Updates applied on the user-interface thread since the window was made.
    uint64_t Applied() const { return applied.load(); }
    // Applies one update now (the user-interface thread; tests use it to skip the worker).
    void ApplyUpdate(const CLadderUpdate& update);
    // Parses and applies one message on the calling (user-interface) thread.
    void ApplyMessage(std::string_view message);

    // ==== ladder order entry (FuturesDepthOrders.cpp) ====
    // Row prices come from RowPrice(row); the quantity from the DOM window before each order.
    int OrderEntryAllowed();
    int CountOrdersAt(double price, char kind, char side) const;
    void OnLadderClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnLadderRClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnLadderDblClk(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnLadderBeginDrag(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnTrailSell();
    void OnTrailBuy();
    void OnMarketSell();
    void OnCancelAll();
    void OnJoinAsk();
    void OnJoinBid();
    void OnMarketBuy();
    void OnCancelAndCover();
    void CreateDragImage();
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;
    // 1 while a drag is over a row it may drop on (the arrow cursor), 0 elsewhere (no drop).
    int dragOverTarget = 0;
    // TIF 'D' and period 0 from every caller; `limit` is the limit of a stop-limit ("STL").
    // True when the order left.
    bool SendBuyOrder(int quantity, double price, const char* condition, char tif, int tifPeriod, double limit);
    bool SendSellOrder(int quantity, double price, const char* condition, char tif, int tifPeriod, double limit);
    bool SendSideOrder(char side, int quantity, double price, const char* condition, char tif, int tifPeriod,
                       double limit);
    bool SendTrailingOrder(char side, int quantity, double startPrice, double trailAmount, char trailUnit, char tif,
                           int tifPeriod);
    bool CancelOrder(const COrderTicket& order);
    bool ReplaceOrderPrice(const COrderTicket& order, double newPrice);
    // The DOM window's symbol (the pane's own outside a DOM frame).
    std::string GetOrderSymbol() const;
    // Opens the trailing dialog and sends what it gives back.
    void TrailOrder(char side);
    // Cancels the orders of one side at a price: one directly, more through the open-orders dialog.
    void CancelOrdersAt(double price, char side);

    // ---- shared with the DOM window's hotkeys ----
    // "CME" for 'C', "CBOT" for 'O', when the server reported the route available.
    static int FindFuturesRoute(char exchangeCode, std::string& route);
    // What every futures ticket carries besides its side, quantity, price and condition.
    struct OrderContract {
        std::string symbol, currency, underlying, route;
        double tickValue = 0, tickSize = 0, initialMargin = 0;
    };
    static void FillFuturesTicket(COrderTicket& t, const OrderContract& c, char side, int quantity, double price,
                                  const char* condition, char tif, int tifPeriod);
    // The confirmation (when asked for), the working orders and PostOrder; a refused ticket is
    // taken out of the working orders again with its reason shown. True when it left.
    static bool SendFuturesTicket(COrderTicket& t);
    // A cancel copy of the order's newest version, confirmed and posted. False when nothing left.
    static bool CancelWorkingOrder(const std::string& orderId);
    // What the trailing dialog gave back: the start price, the trail amount and its unit ('P'
    // for "$", else '%').
    struct TrailRequest {
        double start = 0, trail = 0;
        char unit = '%';
    };
    // Opens the trailing dialog with one tick of the contract as the trail and reads its texts in
    // the contract's notation; the start is `last` unless a custom start was chosen. None when
    // the dialog was left or a text is no price (said in a message box).
    static std::optional<TrailRequest> AskTrailing(pf::Wnd* parent, int fractionFlag, char fractionCode,
                                                   double tickSize, double last);
    // Messages 371 and 372 with their two "%.4f" places filled: the stop price, then the best bid
    // or ask.
    static std::string StopPriceText(uint32_t stringId, double stop, double market);
    // CANCEL LAST ORDER of a futures window: the newest working order of `symbol` that is open
    // and not already being cancelled is cancelled (message 324 instead for an SNET order younger
    // than 6 seconds). Nothing without one.
    static void CancelNewestOpenOrder(const std::string& symbol);
    // Message 324 when `order` is an SNET order younger than 6 whole seconds.
    static bool CancelTooSoon(const COrderTicket& order);
    // The clock order send times are read against: local calendar seconds. Tests set their own.
    static int64_t (*orderClock)();
    // A price typed as shown ("105 16" under 32nds, "105.5" in decimals); none for a text that
    // is not a number of the notation.
    static std::optional<double> ReadTypedPrice(std::string_view text, int fractionFlag, char fractionCode);
    // A layout save of a futures window: the typed quantity becomes the document's default
    // quantity, the one the window starts with, when the window starts at its default; a text
    // that is no quantity the document keeps (1 and up) leaves it and is named in `notTaken`.
    static void TakeTypedQuantity(std::string_view text, int32_t useDefaultQuantity, int32_t& defaultQuantity,
                                  std::vector<std::string>& notTaken);
    // ==== end of ladder order entry ====

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnSaveColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnLadderUpdates(pf::WPARAM, pf::LPARAM);

private:
    void FuturesDepthWorker(const char* message, int length);
    void StartWorker();
    void StopWorker();
    void DrainUpdates();
    void CreateColumns();
    // Creates row objects for tick indexes top, top-1, ... (count rows) and their price texts.
    void BuildRows(int64_t topTick, int count);
    void ClearMarks();
    void PlaceLastTrade();
    void PlaceDepthLevel(int i, bool bidSide);
    void PlaceAll();
    void ClearCell(int row, int col);
    void SetCell(int row, int col, const std::string& text);
    std::string FormatOpenOrderCell(double price, char side) const;
    void ApplyProduct(const CLadderUpdate& u);
    double Step() const { return tickSize != 0 ? tickSize : 1.0; }
    std::optional<int64_t> TickIndexOf(double price) const;
    // Whether an order at `price` belongs to the ladder row of `tick`; cells, clicks, drags and
    // cancels all match orders by this, never by the row's price itself.
    bool OnTick(double price, std::optional<int64_t> tick) const { return tick && TickIndexOf(price) == tick; }

public:
    // Members in their documented order.
    pf::Button centreButton;
    CLadderListCtrl ladder;
    pf::Button trailSellButton, trailBuyButton, marketSellButton, cancelAllButton, scrollDownButton, joinAskButton,
        joinBidButton, marketBuyButton, scrollUpButton;
    C3dButton cancelCoverButton;
    int snapshotPending = 0;
    int dragging = 0;
    int buttonsHidden = 0;
    pf::ImageList* dragImage = nullptr;
    int dragRow = -1;
    int dragColumn = -1;
    int orderEntryEnabled = 0;
    int orderQuantity = 0;
    int rowCount = kModelRows;
    pf::Font paneFont;
    pf::LogFont paneLogFont;
    pf::LogFont toggledLogFont;
    CQuoteSnapshot snapshot;
    int fractionFlag = 0;
    char fractionCode = ' ';
    std::string decimalsCode = "0";
    double tickSize = 0;
    double tickValue = 0;
    double maintenanceMargin = 0;
    double initialMargin = 0;
    char exchangeCode = 0;
    std::string contractText;
    int lastSize = 0;
    int lastTradeRow = -1;
    int maintenanceSetByAccount = 0;
    int initialSetByAccount = 0;
    std::array<Level, 5> bids{};
    std::array<Level, 5> asks{};
    CWorkingOrderMap* workingOrders = nullptr;

private:
    // Row r's tick index; rows run downward one tick each (rows[r] == rows[0] - r).
    std::vector<int64_t> rows;
    // Where tick index 0 sits: a ladder centred on an off-grid last price keeps that price in
    // its centre row.
    double tickOrigin = 0;
    // The size reported by the last trade of sub-kind '1' or '2'.
    int64_t lastTradeSize = 0;
    std::array<int32_t, 8> columnWidths{40, 40, 40, 40, 40, 40, 40, 40};

    std::shared_ptr<CMessageRing> ring;
    CWindowWorker windowWorker;
    std::atomic<bool> initialised{false};
    std::atomic<uint64_t> applied{0};

    // The worker's parse state and the hand-over queue.
    mutable std::mutex parseLock;
    CLadderParseState parseState;
    std::mutex queueLock;
    std::deque<CLadderUpdate> queue;
    std::atomic<bool> postPending{false};
    uint64_t generation = 0;   // user-interface thread's copy
};
