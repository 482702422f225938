#pragma once
// CFuturesDome: the upper pane of the futures DOM frame ("FuturesDome" n ".dom"). A form with a
// contract picker, the Level I values and margins of one futures contract, the order quantity
// and the user's position. It owns the frame's symbol: it subscribes itself and the two panes
// below it (the ladder, CFuturesDepth, and the time and sales, CFuturesTimeOfSale), passes the
// symbol to its link group, keeps the panes' settings in its document and offers the frame's
// context menu (180).
//
// Threading: the window, its quote state and its labels belong to the user-interface thread.
// OnServerMessage runs on the dispatcher thread (under the subscription lock) and only copies a
// message into the ring. The worker takes messages out of the ring, splits them into fields and
// drops what can never apply (kinds without effect, other symbols); the parsed messages go to
// the user-interface thread, which applies them in arrival order. The quote state is therefore
// read and written on one thread only and needs no lock. OnDestroy stops and joins the worker
// before anything else goes.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "futures/FuturesFeedFields.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesOrders.h"
#include "hotkeys/HotkeyKeys.h"
#include "platform/gdi/Objects.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/TreeComboBox.h"
#include "trading/QuoteSnapshot.h"

class CFuturesDomeDoc;
class CFuturesDepth;
class CWorkingOrderMap;
class COrderTicket;

// One server message of the DOM window, taken apart by the worker. Fields are cut to 63
// characters as SplitCommaFields cuts them.
using CFuturesDomeMessage = futures_feed::FeedMessage;

// Takes a frame (SOH, kind, body, ETX; the ETX may be missing) apart. False for kinds the
// window queues but never applies, for too-short frames and for kinds it does not take.
bool ParseFuturesDomeMessage(const char* message, int length, CFuturesDomeMessage& out);
// Whether OnServerMessage queues a message of this kind byte.
bool IsFuturesDomeKind(unsigned char kind);

class CFuturesDome : public CFormViewUpdateWnd, public CFuturesTimeOfSaleOwner {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kLinkName = "FutureDome";
    static constexpr int kRingSlots = 1000;
    // Subscription masks at the option server.
    static constexpr uint32_t kMaskDome = 0x600;
    static constexpr uint32_t kMaskTimeOfSale = 0x200;
    static constexpr uint32_t kMaskDepth = 0x600;

    static constexpr pf::UINT WM_UPDATE_TITLE = pf::WM_USER + 839;
    static constexpr pf::UINT WM_REFRESH_OPEN_ORDERS = pf::WM_USER + 840;
    // Posted by the worker: parsed messages wait for the user-interface thread.
    static constexpr pf::UINT WM_DOME_FEED = pf::WM_USER + 847;

    CFuturesDome();
    ~CFuturesDome() override;

    CFuturesDomeDoc* GetDomeDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override {}
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    // A layout save: the typed 数量 becomes the default quantity the window starts with.
    void TakeTypedFields(std::vector<std::string>& notTaken) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- symbol ----
    // Subscribes the window and its panes to `key`; nothing for an empty key.
    void SubscribeSymbol(const std::string& key);
    // The contract picked in the tree (its contract symbol, without the "US" prefix); nothing
    // when it is empty or already the committed key.
    void PickContract(const std::string& contractSymbol);
    const std::string& GetSymbol() const { return symbol; }
    // The key the symbol entry last committed (the old symbol of a change).
    const std::string& GetCommittedKey() const { return committedKey; }
    bool IsEntryActive() const { return entryActive != 0; }

    // ---- layout and fonts ----
    void LayoutControls(int cx, int cy);
    void ApplyLabelFont();

    // ---- panes (user-interface thread). The ladder calls SetDepthPane at the start of its
    // initial update and SetDepthReady at its end; the time-and-sales pane comes in through
    // the owner interface below. Messages wait until both are ready.
    void SetDepthPane(CFuturesDepth* pane);
    void SetDepthReady();
    // The ladder's copy of the quote state when it starts: prices, sizes and volume in the
    // snapshot's own fields, the maintenance margin in settlementPrice1 and the initial margin
    // in settlementPrice2, the currency and the contract text in `description`.
    CQuoteSnapshot LadderSnapshot() const;

    // ---- CFuturesTimeOfSaleOwner ----
    CFuturesTimeOfSaleFields TimeOfSaleFields() override;
    void AttachTimeOfSalePane(CFuturesPrintPane* pane) override;
    void TimeOfSalePaneReady() override;
    void FocusSymbolEntry() override;
    void PrepareTimeOfSaleMenu(pf::Menu& popup) override;
    void OnTimeOfSaleCommand(pf::UINT commandId) override;
    CFuturesDepth* GetDepthPane() const { return depthPane; }
    CFuturesTimeOfSale* GetTimeOfSalePane() const { return timeOfSalePane; }
    bool IsTimeOfSaleEnabled() const { return timeOfSaleEnabled != 0; }
    bool IsInitialised() const { return initialised != 0; }

    // ---- context menu 180 and its commands ----
    void OnFonts();
    void OnTimeOfSaleColumns();
    void OnToggleTimeOfSale();
    void OnToggleLadderOrderEntry();
    void OnToggleHideButtons();
    void OnAlwaysOnTop();
    void OnSaveAs();
    // The popup of menu 180 with its checks and greys as the window shows it (the
    // time-and-sales pane shows the same).
    bool PrepareContextMenu(pf::Menu& popup) const;

    // ---- quote feed ----
    // The reset of a symbol change.
    void ResetQuote();
    double MaintenanceMargin() const { return quote.settlementPrice1; }
    double InitialMargin() const { return quote.settlementPrice2; }
    const char* Currency() const { return quote.GetCurrency(); }
    int BidSize() const { return quote.bidSize; }
    int AskSize() const { return quote.askSize; }
    // Applies every parsed message that waits (user-interface thread); returns how many.
    int ApplyPendingMessages();
    // Applies one parsed message (user-interface thread; also the fuzz target's way in).
    void ApplyMessage(const CFuturesDomeMessage& m);
    // Messages the worker has handed over so far, and those applied.
    uint64_t HandedOver() const;
    // Market data dropped from the waiting list while it was full (the ring counts its own).
    uint64_t DroppedWaiting() const;
    uint64_t Applied() const { return applied.load(); }
    bool WorkerRunning() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return ring; }
    // A label's or edit's text (for tests and the presenter).
    std::string ControlText(int id) const;

    // ---- quote state (user-interface thread; read by the ladder and the order entry) ----
    char exchangeCode = ' ';
    int fractionMode = 0;
    char fractionCode = ' ';
    std::string decimalsCode = "0";
    double tickSize = 0.01;
    double tickValue = 0;
    std::string contractText;
    double openPrice = 0, highPrice = 0, lowPrice = 0, prevClose = 0, lastPrice = 0;
    double bidPrice = 0, askPrice = 0;
    int32_t totalVolume = 0;
    double vwap = 0;
    double stopPrice = 0;
    pf::COLORREF changeColor = pf::RGB(0, 128, 0);
    pf::COLORREF vwapColor = pf::RGB(255, 0, 0);
    int productSeen = 0;
    int symbolChanged = 0;
    // Maintenance margin in settlementPrice1 (fixed flag settlementFlag1), initial margin in
    // settlementPrice2 (settlementFlag2), sizes and currency.
    CQuoteSnapshot quote;
    std::unique_ptr<CWorkingOrderMap> workingOrders;

    // ==== order entry and positions ====
    // Order quantity, its defaults, the hotkey orders, the position display and the working
    // orders kept from the trade engine's updates (FuturesDomeOrders.cpp).
    void OnOrderUpdate(COrderTicket* order, int32_t action) override;
    void UpdatePositionDisplay(const std::string& symbolKey);
    void SetStopPrice(double price);
    void ClearKeyState();
    std::string BuildKeyText() const;
    // The key tracking of PreTranslateMessage (after the typed symbol entry); true when the
    // message is consumed.
    bool TrackOrderKeys(pf::MSG* msg);
    // The quantity edit and the ladder get orderQuantity.
    void ShowOrderQuantity();
    void OnHotkeyBuy();
    void OnHotkeySell();
    void OnCancelLastOrder();
    void OnQuickShareChange();
    void OnQuantityChanged();
    void OnQuantityUp();
    void OnQuantityDown();
    void OnDefaultSettings();
    void OnStopPriceUp();
    void OnStopPriceDown();

    int32_t orderQuantity = 1;
    int32_t quantityStep = 1;
    int32_t useDefaultQuantity = 1;
    int32_t quantityFollowsPosition = 0;
    CHotkeyKeys keys;
    std::string pendingKeyText;
    int32_t lastOrderRef = 0;
    char lastOrderId[36] = {};
    pf::COLORREF positionColor = pf::RGB(0, 255, 0);
    // Posted by OnOrderUpdate (dispatcher thread): the working orders are brought up to date,
    // with the marker and the ladder's cells, on the user-interface thread.
    static constexpr pf::UINT WM_WORKING_ORDERS_CHANGED = pf::WM_USER + 853;
    pf::LRESULT OnWorkingOrdersChanged(pf::WPARAM, pf::LPARAM);
    // ==== end of order entry and positions ====

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    bool PreTranslateMessage(pf::MSG* msg) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnUpdateTitle(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnRefreshOpenOrders(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnDomeFeed(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnContractPicked(pf::WPARAM, pf::LPARAM);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    void StartWorker();
    void StopWorker();
    // Empties the ring and the parsed messages not yet applied (a symbol change).
    void DropQueuedMessages();
    // Leaves the old key with all three subscriptions and empties the panes.
    void LeaveOldSymbol();
    void ShowPickerText(const std::string& text);
    void CommitEntryKey(const std::string& key);
    void SetControlText(int id, const std::string& text);
    void ShowEntry(bool entry);
    void ApplyTimeOfSaleColumns();

    // Feed (FuturesDomeFeed.cpp).
    void ApplyLevel1(const CFuturesDomeMessage& m);
    void ApplyTrade(const CFuturesDomeMessage& m);
    void ApplyBidAsk(const CFuturesDomeMessage& m);
    void ApplyFieldUpdate(const CFuturesDomeMessage& m);
    void ApplyMargins(const CFuturesDomeMessage& m);
    void ApplyOpenOrders();
    void ShowNetChange();
    void ShowVwap();
    void ShowMargins();
    double ReadPrice(const std::string& text) const;
    std::string PriceText(const std::string& text) const;
    // The fraction flag and code from the one notation table, after `descriptor`.
    void TakeNotation(const std::string& descriptor, bool record);
    int DecimalsCount() const;
    bool IsOwnSymbol(const std::string& field) const;

    CSymbolEdit symbolEdit;
    std::unique_ptr<CTreeComboBox> contractPicker;   // control 1778 (the template's control replaced)
    std::string symbol;
    std::string committedKey;
    std::string titleText;
    int entryActive = 0;
    int timeOfSaleEnabled = 1;
    int alwaysOnTop = 0;
    CFuturesTimeOfSale* timeOfSalePane = nullptr;
    CFuturesDepth* depthPane = nullptr;
    int initialised = 0;
    int timeOfSaleReady = 0;
    int depthReady = 0;
    bool applying = false;

    pf::Font markerFont;
    pf::Font labelFont;
    pf::Brush faceBrush;
    pf::Brush positionBrush;
    CSymbolDropTarget dropTarget;

    // The ring and its worker; the worker co-owns the ring and the handover below.
    using Handover = futures_feed::FeedHandover;
    // Worker thread: one message out of the ring.
    static void FeedWorker(Handover& h, const char* message, int length);
    std::shared_ptr<CMessageRing> ring;
    std::shared_ptr<Handover> handover;
    std::unique_ptr<CRingWorker> worker;
    std::atomic<uint64_t> applied{0};
};
