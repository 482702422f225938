#pragma once
// CStockBoxFuturesView: the futures order box, the upper pane of the futures order-box frame
// ("Future" n ".fut"). It shows the Level I quote and the margins of one futures contract,
// the user's position in it and the status of its last order, takes orders for it, and feeds
// the three panes below it (bid, ask and time and sales), which have no data of their own.
//
// Threading: the window, its quote state, its labels and the panes belong to the
// user-interface thread. OnServerMessage runs on the dispatcher thread (under the
// subscription or registry lock) and only copies a message into the ring. The worker takes
// messages out of the ring, splits them into fields and drops what can never apply (kinds
// without effect, other symbols, other instrument classes); the parsed messages go to the
// user-interface thread (WM_SERVER_DATA), which applies them in arrival order. The quote state
// is therefore read and written on one thread only and needs no lock. OnDestroy stops and
// joins the worker before anything else goes.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "futures/FuturesFeedFields.h"
#include "futures/FuturesPanes.h"
#include "futures/StockBoxFuturesOrders.h"
#include "hotkeys/HotkeyKeys.h"
#include "futures/FuturesTimeOfSale.h"
#include "platform/gdi/Objects.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/ThreeDButton.h"
#include "trading/QuoteSnapshot.h"

class CStockBoxFuturesViewDoc;
class CRingWorker;

// One server message of the order box, taken apart by the worker.
using CFuturesBoxMessage = futures_feed::FeedMessage;

// Whether OnServerMessage queues a message of this kind byte.
bool IsFuturesBoxKind(unsigned char kind);
// Takes a frame (SOH, kind, body, ETX; the ETX may be missing) apart. False for kinds the box
// queues but never applies ('a'), for too-short frames and for market data of another class.
bool ParseFuturesBoxMessage(const char* message, int length, CFuturesBoxMessage& out);

class CStockBoxFuturesView : public CFormViewUpdateWnd,
                             public CFuturesTimeOfSaleOwner,
                             public CFuturesBookPaneOwner {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kLinkName = "Future";
    static constexpr const char* kKindName = "Future";
    static constexpr const char* kExtension = ".fut";
    static constexpr int kRingSlots = 1000;
    static constexpr uint32_t kMask = 0x200;

    static constexpr pf::UINT WM_UPDATE_TITLE = pf::WM_USER + 839;

    CStockBoxFuturesView();
    ~CStockBoxFuturesView() override;

    CStockBoxFuturesViewDoc* GetBoxDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override {}
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    // A layout save: the typed 数量 becomes the default quantity the box starts with.
    void TakeTypedFields(std::vector<std::string>& notTaken) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- symbol ----
    // Subscribes the box to `key` and asks for its data; nothing for an empty key.
    void ChangeSymbol(const std::string& key);
    const std::string& GetSymbol() const { return symbol; }
    // The key the symbol edit last committed (the old symbol of a change).
    const std::string& GetCommittedKey() const { return committedKey; }
    // The key as the symbol edit shows it at set-up: below 3 characters whole, "US" dropped,
    // another prefix as "XX:rest".
    static std::string SymbolEditText(const std::string& key);
    // A contract pushed by the link server (WM_LINK_SYMBOL) retargeted the box: the status line
    // said so, and the next order is confirmed even with confirmations off. Order entry clears
    // it once that order was confirmed (ClearLinkRetarget).
    bool WasRetargetedByLink() const { return retargetedByLink != 0; }
    void ClearLinkRetarget() { retargetedByLink = 0; }

    // ---- layout, colours, fonts ----
    void LayoutControls(int cx);
    void ApplyLevel1Font();
    pf::COLORREF changeColor = pf::RGB(0, 128, 0);
    pf::COLORREF statusColor = pf::RGB(0, 0, 0);
    pf::COLORREF vwapColor = pf::RGB(0, 128, 0);

    // ---- panes (user-interface thread) ----
    // The bid and ask panes register themselves at the end of their initial update
    // (CFuturesBookPaneOwner); the time-and-sales pane through CFuturesTimeOfSaleOwner.
    CFuturesBid* GetBidPane() const { return bidPane; }
    CFuturesAsk* GetAskPane() const { return askPane; }
    CFutureTimeOfSale* GetTimeOfSalePane() const { return timeOfSalePane; }
    bool PanesRegistered() const { return bidPane != nullptr && askPane != nullptr && timeOfSalePane != nullptr; }
    bool IsClosing() const { return closing != 0; }
    bool IsReady() const { return ready != 0; }

    // ---- CFuturesTimeOfSaleOwner ----
    CFuturesTimeOfSaleFields TimeOfSaleFields() override;
    void AttachTimeOfSalePane(CFuturesPrintPane* pane) override;
    void FocusSymbolEntry() override { FocusSymbolEdit(); }
    void PrepareTimeOfSaleMenu(pf::Menu& popup) override { PrepareContextMenu(popup); }
    void OnTimeOfSaleCommand(pf::UINT commandId) override;

    // ---- CFuturesBookPaneOwner ----
    CFuturesBookPaneFields BookPaneFields(bool ask) override;
    void AttachBidPane(CFuturesBid* pane) override { bidPane = pane; }
    void AttachAskPane(CFuturesAsk* pane) override { askPane = pane; }
    bool IsFractionPrice() const override { return fractionMode == 1; }
    char FractionCode() const override { return fractionCode; }
    void SetEntryPrice(const std::string& text, double price) override;

    // ---- context menu 180 and its commands ----
    void OnFontSettings();
    void OnTimeOfSaleColumns();
    void OnToggleTimeOfSale();
    void OnAlwaysOnTop();
    void OnSaveAs();
    void FocusSymbolEdit();
    // The popup of menu 180 with its checks and greys as the box shows it.
    void PrepareContextMenu(pf::Menu& popup) const;
    bool IsTimeAndSalesEnabled() const { return timeAndSalesEnabled != 0; }

    // ---- market data (user-interface thread) ----
    // The reset of a symbol change.
    void ResetQuoteDisplay();
    // Position text, title (WM_UPDATE_TITLE) and, when the quantity follows the position, the
    // quantity.
    void UpdatePositionText(const std::string& symbolKey);
    // Applies every parsed message that waits; returns how many (the WM_SERVER_DATA body).
    int ApplyPendingMessages();
    // Applies one parsed message (also the fuzz target's and the bench's way in).
    void ApplyMessage(const CFuturesBoxMessage& m);
    // Messages the worker handed over, and those applied.
    uint64_t HandedOver() const;
    uint64_t Applied() const { return applied.load(); }
    // Market data let go because the user-interface thread was a whole ring behind.
    uint64_t DroppedWaiting() const;
    bool WorkerRunning() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return ring; }
    // Whether prints-history rows are taken now: from the box's own request to its '@'.
    bool IsHistoryPending() const;
    // A label's or edit's text (tests and the presenter).
    std::string ControlText(int id) const;
    const std::string& GetTitleText() const { return titleText; }
    const std::string& GetPositionText() const { return positionText; }
    // The Level I state as a snapshot (prices, sizes, volume, margins in settlementPrice1
    // (maintenance) and settlementPrice2 (initial), contract text in `description`).
    CQuoteSnapshot QuoteCopy() const;

    // ---- quote state (user-interface thread only; order entry reads it there) ----
    char exchangeCode = ' ';
    int fractionMode = 0;
    char fractionCode = ' ';
    char formatCode[2] = {'0', '\0'};
    double tickStep = 0.01;
    double tickValue = 0;
    std::string contractText;
    double openPrice = 0, highPrice = 0, lowPrice = 0, prevClose = 0, lastPrice = 0;
    double bidPrice = 0, askPrice = 0;
    int32_t totalVolume = 0;
    double vwap = 0;
    // Sizes, margins (maintenance settlementPrice1 / fixed settlementFlag1, initial
    // settlementPrice2 / settlementFlag2) and currency.
    CQuoteSnapshot quote;
    int32_t symbolChanged = 0;
    int32_t priceNotFilled = 1;

    // ---- order entry state read and written by the order entry (user-interface thread) ----
    // The route list's choice, the quantity, the order or stop price, the order type ("LMT",
    // "MKT", "STP", "STL"), the TIF text and period.
    char route[12] = {};
    int32_t orderQuantity = 1;
    int32_t quantityStep = 1;
    double orderPrice = 0;
    char orderType[11] = "LMT";
    char tifText[5] = "DAY";
    int32_t tifPeriod = 0;
    int32_t quantityFromPosition = 0;
    int32_t useDefaultQuantity = 1;
    char lastOrderId[36] = {};
    int32_t lastOrderRef = 0;
    CHotkeyKeys keys;
    std::string pendingKeyText;

    // ---- order entry (H3) ----
    // Declared by the order entry (FuturesBoxOrders.cpp); the box calls these four.
    void ApplyDefaults();
    void FillRoutes(char exchange);
    void DisableOrderButtons();
    void EnableOrderButtons();
    // Order entry (StockBoxFuturesOrders.cpp).
    void ApplyOrderType(const std::string& type);
    // Every order of the box: kind 'F', the box's contract, quantity, price, type, TIF and
    // route; it becomes the box's last order.
    void FillOrderTicket(COrderTicket& ticket, char side);
    // A price typed under fraction code `code`, compact ("10516") or as shown ("105 16");
    // false for any other text.
    bool ParseTypedFraction(char code, std::string_view text, double& value) const;
    // A price typed in the box's notation; false for a text that is not one.
    bool ReadEntryPrice(std::string_view text, double& value) const;
    void OnQuantityEditChange();
    void OnQuantityUp();
    void OnQuantityDown();
    void OnPriceEditChange();
    void OnPriceUp();
    void OnPriceDown();
    void OnOrderTypeChange();
    void OnTifChange();
    void OnRouteChange();
    void OnBuy();
    void OnSell();
    void OnCancelOrder();
    std::string LastOrderEntryId() const;
    void CancelLastBoxOrder();
    void OnDefaultSettings();
    // The status line 1062 (its colour is statusColor).
    void ShowStatus(const std::string& text);
    // The symbol edit's text as typed, and whether it names the box's contract.
    std::string TypedSymbolText() const;
    bool TypedSymbolMatches() const;
    // Hotkeys, cancel-last and trailing orders (StockBoxFuturesHotkeys.cpp).
    bool PreTranslateMessage(pf::MSG* msg) override;
    // Follows the key combination held; true when an accelerator ran its command.
    bool TrackOrderKeys(pf::MSG* msg);
    void ClearKeyState();
    void BuildKeyText();
    void OnHotkeyBuy();
    void OnHotkeySell();
    void OnCancelLastOrder();
    void OnQuickShareChange();
    void OnTrailingBuy();
    void OnTrailingSell();
    bool SendTrailingOrder(char side, int quantity, double startPrice, double trailAmount, char trailUnit, char tif,
                           int tifPeriod);
    // 1 while the price edit holds a text that is not a price; orders are refused until mended.
    int32_t priceTextRefused = 0;
    // Why the order buttons are disabled, as the status line shows it (empty while enabled).
    std::string buttonsReason;

private:
    // The order gate's session answer in the status line (`lockedText` for the server lock);
    // false when requests may go.
    bool GateRefuses(const std::string& lockedText);
    bool CheckOrderEntry(char side);
    void PlaceOrder(char side);
    // Confirms (also after a contract the link server pushed), sends, shows the description.
    bool SendBoxTicket(COrderTicket& ticket);
    void HotkeyOrder(char side);
    void TrailingOrder(char side);
    void ShowQuantity();
    void ShowOrderPrice();
    void ApplyTifPeriod();
    void EnableControl(int id, bool on);
    void SetFieldText(int id, const std::string& text);
    std::string PriceEditText(double price) const;

public:
    // ---- end order entry ----

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnLinkSymbol(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnUpdateTitle(pf::WPARAM, pf::LPARAM);
    void OnUpdateToggleTimeOfSale(pf::CmdUI* ui);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    void StartWorker();
    void StopWorker();
    // Empties the ring and the parsed messages not yet applied (a symbol change).
    void DropQueuedMessages();
    // Leaves the old key, empties the display, the panes and the status line.
    void LeaveOldSymbol(const std::string& old);
    void RequestLevel1(const std::string& key);
    void RequestPrintsHistory(const std::string& key);
    void SetControlText(int id, const std::string& text);
    void ClearPanes();

    // Feed (StockBoxFuturesFeed.cpp).
    void ApplyLevel1(const CFuturesBoxMessage& m);
    void ApplyTrade(const CFuturesBoxMessage& m);
    void ApplyBidAsk(const CFuturesBoxMessage& m);
    void ApplyFieldUpdate(const CFuturesBoxMessage& m);
    void ApplyHistory(const CFuturesBoxMessage& m);
    void ApplyMargins(const CFuturesBoxMessage& m);
    void ApplyOrderStatus(const CFuturesBoxMessage& m);
    void ApplyOrderConfirmation(const CFuturesBoxMessage& m);
    void ShowNetChange(bool compact);
    void ShowVwap();
    void ShowMargins();
    void SetBestLevels(const std::string& bidText, const std::string& bidSize, const std::string& askText,
                       const std::string& askSize);
    double ReadPrice(const std::string& text) const;
    std::string PriceText(const std::string& text) const;
    // The fraction flag and code from the one notation table, after `descriptor`.
    void TakeNotation(const std::string& descriptor, bool record);
    CPrintListCtrl* PrintList() const;

    CSymbolEdit symbolEdit;
    C3dButton buyButton;
    C3dButton sellButton;
    std::string symbol;
    std::string committedKey;
    std::string titleText = " ";
    std::string positionText;
    int32_t timeAndSalesEnabled = 1;
    int32_t alwaysOnTop = 0;
    int32_t retargetedByLink = 0;
    CFutureTimeOfSale* timeOfSalePane = nullptr;
    CFuturesAsk* askPane = nullptr;
    CFuturesBid* bidPane = nullptr;
    uint8_t closing = 0;
    int32_t ready = 0;
    bool applying = false;

    pf::Font timeOfSaleFont;
    pf::Font bookFont;
    pf::Font level1Font;
    pf::Brush faceBrush;
    pf::Brush whiteBrush;
    pf::Brush faceBrush2;
    CSymbolDropTarget dropTarget;

    // The ring and its worker; the worker co-owns the ring and the handover below.
    using Handover = futures_feed::FeedHandover;
    static void FeedWorker(Handover& h, const char* message, int length);
    std::shared_ptr<CMessageRing> ring;
    std::shared_ptr<Handover> handover;
    std::unique_ptr<CRingWorker> worker;
    std::atomic<uint64_t> applied{0};
};
