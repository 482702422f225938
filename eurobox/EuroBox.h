#pragma once
// The European order boxes: the Euronext box CEuronext (stocks of FR, BE and NL) and the Xetra
// box CStockBoxXetraView (DE). One code, CEuroBox; each twin is a table of data (EuroBoxTwin):
// its kind, form, markets, route, command ids, menus and combo items.
//
// A box shows the Level I quote of one symbol, its five-level book in two CBookLevelListCtrl
// lists, an order-entry pane and a message line. It subscribes the symbol on the main server
// (mask 0x21: Level I and book) and takes the quote and book messages, the route-availability
// message and the trade engine's order lines into its ring.
//
// Threading: the window, its layout and its commands belong to the user-interface thread.
// OnServerMessage runs on the producer's thread and only copies into the ring. The worker
// (a CRingWorker) handles one message at a time under the box's lock (BoxLock): it writes the
// quote, the down-tick state and the order fields of the box, sets control texts and book
// cells directly (controls keep their state under their own lock), and posts to the
// user-interface thread whatever must happen there: message boxes, route-list refills, button
// states and the book's repaint switch. The user-interface thread takes BoxLock to read or write
// the quote and order fields. No lock is taken under BoxLock except a control's own; nothing
// waits for the user-interface thread while holding it. OnDestroy stops the worker within its
// time-out (CWindowWorker): a handler still in the box then keeps the box until it is done.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eurobox/BookLevelListCtrl.h"
#include "platform/gdi/Objects.h"
#include "platform/threads/CriticalSection.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/ThreeDButton.h"
#include "shell/controls/WindowWorker.h"

class CEuroBoxDoc;
class COrderTicket;
namespace pf { class ComboBox; }

// What tells the twins apart.
struct EuroBoxTwin {
    WindowKind kind;
    const char* kindName;          // "Euronext" / "Xetra": registry, file name, drag payload
    const char* extension;         // ".eur" / ".xet"
    pf::UINT formId;               // 474 / 113
    std::vector<std::string> markets;   // "FR", "BE", "NL" / "DE"
    const char* route;             // the route FillRouteCombo offers: "ENXT" / "XTRA"
    pf::UINT cmdFont, cmdColours, cmdAlwaysOnTop, cmdDefaults;
    pf::UINT contextMenu;          // 359 / 176
    std::vector<std::string> typeItems;   // "LMT", "MKT" / "MKT", "LMT", "MOC"
    std::vector<std::string> tifItems;    // "DAY" / "DAY", "IOC"
    bool broadcastWithLevel1;      // Euronext: a typed symbol goes out with the next Level I
    bool hasCountryCombo;          // Euronext only
};
const EuroBoxTwin& EuronextTwin();
const EuroBoxTwin& XetraTwin();

// The Level I picture of the box's symbol. Texts are cut to their fields.
struct EuroBoxQuote {
    static constexpr size_t kNameBytes = 64;
    static constexpr size_t kCurrencyBytes = 20;
    static constexpr size_t kCodeBytes = 24;

    double open = 0, high = 0, low = 0, previousClose = 0, last = 0, vwap = 0;
    double bid = 0, ask = 0, previousBid = 0, previousAsk = 0;
    int32_t bidSize = 0, askSize = 0;
    int64_t volume = 0;
    char securityName[kNameBytes] = {};
    char exchange = 0;             // field 1 [0] of the full record
    char shortSaleIndicator = 0;   // 'T', 't', '4' or 0
    bool shortExempt = false;
    char currency[kCurrencyBytes] = {};
    char instrumentCode1[kCodeBytes] = {};
    char instrumentCode2[kCodeBytes] = {};

    void Reset() { *this = EuroBoxQuote(); }
};

// The order-entry fields of the box and the order settings copied from the document. The
// worker writes shares (reset), the price (filled from the first full Level I), downTick and
// lastTradeId ('o' lines); everything here is read and written under BoxLock.
struct EuroBoxOrderState {
    static constexpr double kPriceStep = 0.05;

    char qualifier[8] = {};
    char route[8] = {};
    char timeInForce = ' ';
    int32_t timeInForceMinutes = 3;
    char orderType[9] = {};
    char displayText[4] = {};
    double price = 0;
    int32_t shares = 0;
    char lastTradeId[36] = {};
    char lastReferenceId[36] = {};

    int32_t useDefaultQuantity = 1;
    int32_t quantityFromPosition = 0;
    int32_t defaultQuantity = 100;
    int32_t shareStep = 1;
    double shortPriceOffset = 0.01;
    int32_t shortPriceAdjustment = 0;
    bool downTick = true;
    bool priceToFill = true;
};

// Copies `text` into a fixed field, cut to fit with its terminator.
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text) {
    const size_t n = text.size() < N ? text.size() : N - 1;
    for (size_t i = 0; i < n; ++i) field[i] = text[i];
    field[n] = '\0';
}

class CEuroBox : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = 1000;
    static constexpr uint32_t kSubscriptionMask = 0x21;
    static constexpr pf::UINT WM_UPDATE_TITLE = pf::WM_USER + 839;
    // Posted by the worker: actions that wait for the user-interface thread (ApplyUiActions).
    static constexpr pf::UINT WM_EUROBOX_UI = pf::WM_USER + 848;

    static constexpr pf::COLORREF kTickUpColor = pf::RGB(0, 255, 0);
    static constexpr pf::COLORREF kTickDownColor = pf::RGB(255, 0, 0);
    static constexpr pf::COLORREF kChangeUpColor = pf::RGB(0, 128, 0);
    static constexpr pf::COLORREF kChangeDownColor = pf::RGB(255, 0, 0);

    explicit CEuroBox(const EuroBoxTwin& twin);
    ~CEuroBox() override;

    const EuroBoxTwin& Twin() const { return twin_; }
    CEuroBoxDoc* GetEuroDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override {}
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- symbol (user-interface thread) ----
    // Whether `key` is a stock key of one of the box's markets.
    bool AcceptsKey(std::string_view key) const;
    void SubscribeSymbol(const std::string& key);
    // The reset of a symbol change (quote, snapshot state, full-quote flag, price fill, shares,
    // the down-tick state and the Level I texts).
    void ResetQuote();
    // The current symbol key (empty before one); any thread.
    std::string CurrentSymbol() const;
    bool IsCurrentSymbol(std::string_view key) const;

    // ---- window (user-interface thread) ----
    void RecalcLayout(int cx, int cy);
    void SetupBookLists(int width);
    void EnableOrderButtons();
    void DisableOrderButtons();
    // Refills the route combo with the twin's route when available, selects the state's route
    // (or item 0, which the route then takes) and enables or disables the order buttons.
    void FillRouteCombo();
    void OnFont();
    void OnColours();
    void OnAlwaysOnTop();
    void OnSaveAs();
    bool PrepareContextMenu(pf::Menu& popup) const;

    // ---- feed ----
    // The worker's handling of one message (NUL-terminated or not; `length` bytes). Takes
    // BoxLock. Public for the tests and the fuzz target.
    void HandleFeedMessage(const char* message, int length);
    // Applies the actions the worker posted (user-interface thread); returns how many.
    int ApplyUiActions();
    const std::shared_ptr<CMessageRing>& Ring() const { return ring_; }
    bool IsInitialised() const { return initialised_.load(); }
    bool IsSnapshotExpected() const { return snapshotExpected_.load(); }
    uint64_t Handled() const { return handled_.load(); }
    // The worker's handler is in the box now (taken a message, not yet done with it).
    bool FeedHandlerInside() const { return feedInside_.load(); }

    // ---- state read by order entry (under BoxLock) ----
    pf::CriticalSection& BoxLock() const { return boxLock_; }
    EuroBoxQuote quote;
    EuroBoxOrderState order;

    // ---- controls and texts ----
    std::string ControlText(int id) const;
    void SetControlText(int id, std::string_view text);
    // The message line (1062) and its colour; any thread.
    void SetMessageText(std::string_view text);
    void SetMessageColor(pf::COLORREF color);
    pf::COLORREF GetMessageColor() const { return messageColor_.load(); }
    pf::COLORREF GetBidTickColor() const { return bidTickColor_.load(); }
    pf::COLORREF GetChangeColor() const { return changeColor_.load(); }
    // A message box shown later on the user-interface thread (application title as caption).
    void PostMessageBox(std::string text, pf::UINT flags);
    // The window name (caption base) given when the file was saved.
    const std::string& GetCaptionBase() const { return captionBase_; }
    void SetCaptionText(const std::string& text);

    CSymbolEdit symbolEdit;
    C3dButton buyButton, sellButton, shortButton;
    CBookLevelListCtrl bidList, askList;

    // ---- order entry (E2) ----
    // Called by the window: ApplyDefaults when the window starts; UpdatePositionText after a
    // full Level I record and on 'm' lines with the letters E and F.
    void ApplyDefaults();
    void UpdatePositionText(const std::string& symbolKey);
    // ApplyDefaults with given settings (the document's, or the start values without one).
    void ApplyDefaultsFrom(const struct EuroBoxDocData& defaults);
    // The checks before any order (message line on refusal); true when an order may be made.
    bool CheckReadyToTrade();
    // A new ticket from the box; side 'B' buy, 'S' sell, 'T' short. Takes a new reference id as
    // the box's last reference and trade id.
    void FillOrderFromBox(COrderTicket& ticket, char side);
    // Long shares of the current symbol no working order holds; never below 0.
    int GetAvailableLongShares() const;
    // Confirmation (a No sends nothing), the working orders, PostOrder, the message line. A priced
    // order at 0 or below is refused. True when the order left.
    bool ConfirmAndSend(COrderTicket& ticket);
    const std::string& GetPositionText() const { return positionText_; }
    // Order buttons and fields.
    void OnBuy();
    void OnSell();
    void OnShort();
    void OnCancelOrder();
    void SendStopOrder();
    void SendReserveOrder();
    void OnSharesChange();
    void OnSharesUp();
    void OnSharesDown();
    void OnPriceChange();
    void OnPriceUp();
    void OnPriceDown();
    void OnTypeCloseUp();
    void OnQualifierCloseUp();
    void OnRouteCloseUp();
    void OnDisplayChange();
    void OnTifCloseUp();
    void OnMinutesChange();
    void OnDefaults();
    // Hotkeys.
    bool PreTranslateMessage(pf::MSG* msg) override;
    void ClearKeyState();
    void BuildKeyText();
    bool HotkeyGate();
    const std::string& GetKeyText() const { return keyText_; }
    void SetKeyText(std::string text) { keyText_ = std::move(text); }
    void SendHotkeyOrder(char side);
    void AutoShortSell();
    void CancelLastOrder();
    void SellAllLongs();
    void BuyAllShorts();
    void ExitAllPositions();
    void OnHotkeyBuy();
    void OnHotkeySell();
    void OnHotkeyShort();
    void OnStopHotkey();
    void OnReserveHotkey();
    void OnQuickShares();
    // Now for the SNET cancel rule (seconds, as ParseOrderSendTime reads order times).
    virtual int64_t OrderClockNow() const;
    // Commands of the accelerator manager the box answers.
    static constexpr pf::UINT kCmdBuy = 32845, kCmdBid = 233, kCmdSell = 32846, kCmdOffer = 234;
    static constexpr pf::UINT kCmdShortSell = 32847, kCmdShortOffer = 235, kCmdAutoShort = 262;
    static constexpr pf::UINT kCmdCancelLast = 249, kCmdReserve = 250, kCmdStop = 251;
    static constexpr pf::UINT kCmdSellAllLongs = 252, kCmdBuyAllShorts = 253, kCmdExitAll = 254;
    static constexpr pf::UINT kCmdQuickShares = 481;
    static constexpr const char* kDisplayRefusedText = "表示テキストに区切り文字は使えません";
    static constexpr const char* kNothingToCloseText = "決済するポジションがありません";
    static constexpr const char* kAdvancedTemplateText = "このテンプレートはこの窓では使えません";

private:
    struct HotkeyOrderValues {
        std::string route, type, qualifier, mmid, symbol, currency;
        const char* origin;
        char tif;
        int minutes;
        double price;
        int quantity;
        char side, tradeType, display;
        double referenceLast;   // the last price the cash rule of a market buy compares with
    };
    EuroBoxQuote QuoteCopy() const;
    EuroBoxOrderState OrderCopy() const;
    void ShowMessageId(uint32_t stringId);
    void ErrorBox(const std::string& text);
    void FocusSymbol();
    void ShowShares(int shares);
    static bool StockOrderIsMarketType(std::string_view type);
    bool ConfirmOrder(COrderTicket& ticket);
    void ApplyBoxCashRule(COrderTicket& ticket) const;
    bool EntryRefuses(char button);
    bool ShortRefuses(double price);
    bool DownTickRefuses(double price) const;
    double AdjustedShortPrice(double price) const;
    std::shared_ptr<class CTicketList> FindLastOrder() const;
    bool SendCancel(class CTicketList& versions, bool showInMessageLine);
    void LogKeyStroke();
    bool EnterHotkey(std::string& key);
    const class CAccelOrderOb* HotkeyTemplate(const std::string& key);
    bool RouteRefusesHotkey(const std::string& route);
    bool SendOneHotkeyOrder(const HotkeyOrderValues& v);
    void RunTemplateOrder(char side, const std::string& key, bool automatic);
    bool ExitPositions(bool longs, const class CAccelOrderOb& tmpl);
    void RunExits(bool longs, bool shorts);

    // The shared key recording (created on first use; shared_ptr keeps its type out of here).
    std::shared_ptr<class CHotkeyKeys> keyCapture_;
    class CHotkeyKeys& KeyCapture();
    std::string keyText_;
    bool comboComplete_ = true;
    std::string positionText_;

public:
    // ---- end order entry ----

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    // The Xetra form exchanges its price, quantity, message line, display text and minutes once,
    // when the form initialises; the Euronext form has nothing to exchange.
    void DoDataExchange(pf::DataExchange* dx) override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnUpdateTitle(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnEuroBoxUi(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    void OnBidListClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnAskListClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    struct UiAction {
        enum Kind { MessageBox, FillRoutes, SyncRedraw, PositionText, ShortButton } kind;
        std::string text;
        pf::UINT flags = 0;
    };
    void StartWorker();
    void StopWorker();
    void LeaveSymbol();
    void PickPrice(CBookLevelListCtrl& list);
    void PostUi(UiAction action);
    void ShowSymbolInEdit(const std::string& key);
    // The form's controls by id, looked up once when the window starts (GetDlgItem walks the
    // children under the window's lock on every call); GetDlgItem before that.
    pf::Wnd* Control(int id) const;
    void CacheControls();
    std::unordered_map<int, pf::Wnd*> controls_;

    // Feed (EuroBoxFeed.cpp), under BoxLock.
    void ApplyTrade(const char* m, int length);
    void ApplyBidAsk(const char* m, int length);
    void ApplyFieldUpdate(const char* m, int length);
    void ApplyLevel1(const char* m, int length);
    void ApplyBook(const char* m, int length);
    void ApplyOrderLine(const char* m, int length);
    void ShowChange();
    void ShowVwap();
    void BidTick(double newBid);
    void ClearLevel1Texts();
    void ClearBooks();
    // Work the worker leaves until BoxLock is released (other locks).
    struct Deferred {
        std::string unsubscribe;
        std::string broadcast;
    };
    Deferred deferred_;

    const EuroBoxTwin& twin_;
    mutable pf::CriticalSection boxLock_;
    mutable std::mutex symbolLock_;
    std::string symbol_;
    std::string acceptedKey_;      // the key the symbol entry last took
    std::string captionBase_;
    std::string windowText_;       // the caption base, later with the position text
    // The Xetra form's exchanged members.
    double xetraPrice_ = 0;
    int xetraQuantity_ = 0;
    std::string xetraMessage_;
    std::string xetraDisplay_;
    int xetraMinutes_ = 0;
    int alwaysOnTop_ = 0;

    std::atomic<bool> initialised_{false};
    std::atomic<bool> broadcastPending_{false};
    std::atomic<bool> fullQuoteLoaded_{false};
    std::atomic<bool> snapshotExpected_{true};
    std::atomic<bool> firstSnapshotRow_{true};
    std::atomic<bool> redrawOff_{false};
    std::atomic<uint64_t> handled_{0};

    std::atomic<pf::COLORREF> bidTickColor_{kTickDownColor};
    std::atomic<pf::COLORREF> changeColor_{kChangeUpColor};
    std::atomic<pf::COLORREF> messageColor_{pf::RGB(0, 0, 0)};
    pf::Brush faceBrush_;
    pf::Brush bidTickBrush_;
    pf::Brush whiteBrush_;
    pf::Font listFont_;
    CSymbolDropTarget dropTarget_;

    std::mutex uiLock_;
    std::deque<UiAction> uiActions_;
    std::atomic<bool> uiPostOutstanding_{false};
    pf::HWND hwnd_{};

    std::shared_ptr<CMessageRing> ring_;
    // Its stop is bounded: a handler still in the box then keeps the box alive until it is done.
    CWindowWorker worker_;
    std::atomic<bool> feedInside_{false};
};

class CEuronext : public CEuroBox {
public:
    CEuronext() : CEuroBox(EuronextTwin()) {}
};

class CStockBoxXetraView : public CEuroBox {
    PF_DECLARE_MESSAGE_MAP()
public:
    CStockBoxXetraView() : CEuroBox(XetraTwin()) {}

protected:
    void OnCloseAllWindows();
};
