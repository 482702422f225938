#pragma once
// CStockBox: the equity order box. A data window on form 102 with the symbol field, the Level I
// panel, the order-entry band, the status and VWAP lines, the colour band of level totals and
// three panes below: the bid and ask montages and the time and sales.
//
// The box copies its document's settings into m_Settings when it opens (OnInitialUpdate), lays
// itself out in bands, and changes symbols through SetSymbol / ReceiveLinkedSymbol /
// ChangeSymbol, which register the symbol in g_MainSubscriptions and send the data requests.
// The market-data feed (m_Feed, a friend) runs the two workers that fill the controls.
//
// Threading: everything here runs on the user-interface thread, except ReceiveLinkedSymbol
// (the thread that passes the symbol) and what the feed's workers do through the controls,
// whose texts and rows any thread may set.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "books/MontageListCtrl.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/ScriptImplObj.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/PrintListCtrl.h"
#include "res/ids/StockBox.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/OrderEdits.h"
#include "shell/controls/SplitterBar.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/ThreeDButton.h"
#include "stockbox/StockBoxFeed.h"
#include "stockbox/StockBoxSettings.h"
#include "stockbox/StockOrderRules.h"

class CStockBoxDoc;

class CStockBox : public CFormViewUpdateWnd, public IScriptBox {
public:
    static constexpr int kLevelTotals = 10;

    CStockBox();
    ~CStockBox() override;

    CStockBoxDoc* GetStockDoc() const;

    // ---- hooks of the data window ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    // A layout save: the typed shares and TIF period become the document's default quantity
    // and TIF period, each within the limits of the box's own exchange; a text that does not
    // convert leaves the document's value.
    void TakeTypedFields(std::vector<std::string>& notTaken) override;

    // ---- symbol ----
    // The reset, the subscription and the requests of a new symbol; nothing for an empty key.
    void ChangeSymbol(const char* symbolKey);
    // `userEntered`: typed in the box (false: from a link, a drop or the opening).
    void ChangeSymbol(const char* symbolKey, bool userEntered);
    // Whether a key may be subscribed and put into a request (length and separators).
    static bool IsUsableSymbolKey(std::string_view key);
    // The key the symbol field holds as the box's current one.
    const std::string& GetEditKey() const { return m_strEditKey; }
    const char* GetSymbolKey() const { return m_szSymbol; }
    // The box's subscription mask from its switches.
    uint32_t SubscriptionMask() const;

    // ---- route list, position text, order-entry fields ----
    void FillRouteList(char listingExchange);
    void UpdatePositionText(const char* symbolKey);
    // Route rules of a route (allowed qualifiers, order types, TIFs, enabled buttons). The
    // limits per route come with the order commands; here the order buttons follow whether
    // there is a route at all.
    void ApplyRouteRules(const char* route);
    const std::string& GetTitleText() const { return m_strTitle; }

    // ---- layout and panes ----
    void ShowPanes();
    void ApplyFonts();
    void SetCaptionFont();

    // The box is laid out and its workers take messages only once this is set.
    bool IsInitialised() const { return m_bInitialised.load(std::memory_order_acquire); }

    // Level I participants of the Nasdaq (the exchanges among its market makers).
    std::vector<std::string> m_Level1Participants;

    CStockBoxSettings m_Settings;

    // ---- controls (ids of form 102) ----
    CSymbolEdit m_SymbolEdit;                     // 1043
    pf::Static m_High, m_Low, m_PrevClose, m_Open;   // 1068, 1071, 1076, 1080
    pf::Static m_Last, m_NetChange, m_Sizes, m_Exchange, m_Volume;   // 1069, 1072, 1077, 1047, 1064
    pf::Static m_VwValue;                         // 1084
    CSharesEdit m_QuantityEdit;                   // 1045
    CPriceEdit m_PriceEdit;                       // 1046
    pf::ComboBox m_OrderTypeCombo;                // 1049
    pf::ComboBox m_QualifierCombo;                // 1050
    pf::ComboBox m_RouteCombo;                    // 1051
    pf::ComboBox m_DisplayCombo;                  // 1719
    pf::Edit m_MmidEdit;                          // 1052
    C3dButton m_BuyButton, m_SellButton, m_ShortButton;   // 1053, 1054, 1055
    pf::Button m_StopButton, m_CancelButton, m_ReserveButton;   // 1056, 1057, 1160
    pf::ComboBox m_TifCombo;                      // 1059
    pf::Edit m_TifPeriodEdit;                     // 1060
    pf::ComboBox m_AccountCombo;                  // 1061
    pf::Edit m_StatusEdit;                        // 1062
    pf::Static m_VwapLine;                        // 1312
    pf::Static m_LevelTotals[kLevelTotals];       // 1721..1730
    pf::Static m_BidCaption, m_AskCaption;        // 1217, 1218
    pf::Static m_TimeSalesCaption;                // 1433
    CMontageListCtrl m_BidList;                   // 1423
    CMontageListCtrl m_AskList;                   // 1424
    CPrintListCtrl m_TimeSales;                   // 2242
    CSplitterBar m_Splitter1;                     // 998
    CSplitterBar m_Splitter2;                     // 999

    // ---- state ----
    char m_szSymbol[20] = "";
    std::string m_strTitle;                       // the title text (name " -- " position text)
    std::string m_strDescription;                 // description of the symbol
    std::atomic<int> m_bLinkBroadcastDue{0};      // pass the symbol to the link group with the first quote
    std::atomic<int> m_bOutsideSession{0};
    char m_cTradeType = ' ';                      // the account's trade type ('S', 'D', 'P' shown as 'M')
    char m_cListingExchange = ' ';
    double m_dPrice = 0.0;
    std::string m_strMmid;
    std::string m_strEditKey;
    double m_dLastPrice = 0.0;
    int m_nRouteSel = 0, m_nQualifierSel = 0, m_nOrderTypeSel = 0, m_nTifSel = 0, m_nAccountSel = 0;
    int m_nLastOrderRef = -1;
    std::string m_strServerOrderId;
    std::string m_strStatusText;
    pf::COLORREF m_crStatus = pf::RGB(0, 0, 0);
    pf::COLORREF m_crEcn = pf::RGB(0, 0, 0);
    pf::Font m_CaptionFont;

    // key state (the keyboard's combination) and the hotkeys
    CHotkeyKeys m_KeyCapture;
    std::string m_strKeyText;
    int m_nHotkeyGate = 1;   // 0 while a hotkey of this box runs

    // The market-data feed: its workers start at creation and stop at OnDestroy.
    friend class CStockBoxFeed;
    CStockBoxFeed m_Feed;
    // Each box takes drops for itself for as long as it is open.
    CSymbolDropTarget m_DropTarget;

    // ---- framework ----
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    bool PreTranslateMessage(pf::MSG* msg) override;
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    void DoDataExchange(pf::DataExchange* dx) override;

    // ---- commands ----
    void OnQuantityUp();
    void OnQuantityDown();
    void OnPriceUp();
    void OnPriceDown();
    void OnOrderTypeChange();
    void OnQualifierChange();
    void OnRouteChange();
    void OnTifChange();
    void OnFonts();
    void OnColors();
    void OnHideClosedMarketMakers();
    void OnUpdateHideClosedMarketMakers(pf::CmdUI* ui);
    void OnHideMarketData();
    void OnUpdateHideMarketData(pf::CmdUI* ui);
    void OnHideOrderEntry();
    void OnUpdateHideOrderEntry(pf::CmdUI* ui);
    void OnHideVwap();
    void OnUpdateHideVwap(pf::CmdUI* ui);
    void OnHideLevel2();
    void OnUpdateHideLevel2(pf::CmdUI* ui);
    void OnNothing() {}
    void OnLevel2Sources();
    void OnMmidFilter();
    void OnTimeAndSalesBackColor();
    void OnTimeAndSalesSettings();
    void OnTimeAndSalesColumns();
    void OnHideTimeAndSales();
    void OnUpdateHideTimeAndSales(pf::CmdUI* ui);
    pf::LRESULT OnSplitterMoved(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    void OnDisplayChange();
    pf::LRESULT OnTitleUpdate(pf::WPARAM, pf::LPARAM);

    // Lays the bands out for a client size; `orderUnitMargin` is 30 for a resize, 20 for ShowPanes.
    void LayoutBands(int cx, int cy, int orderUnitMargin);
    void SetupMontageColumns();

    // ---- order entry: buttons, route rules, Level II clicks, defaults, stop and reserve ----
    void OnBuy();
    void OnSell();
    void OnShort();
    void OnCancelOrder();
    void OnStop();
    void OnReserve();
    // Copies the pane into a fresh ticket and gives the order its reference (kept by the box).
    void FillOrderFromBox(class COrderTicket* ticket);
    // The sending step of the buttons and hotkeys: confirmation (a No sends nothing), the
    // working orders under the box's reference, PostOrder, the description in the status line.
    // True when the order left.
    bool SendBoxOrder(class COrderTicket& ticket);
    // The typed symbol as a quote key: "MSFT" and "US:MSFT" give "USMSFT".
    static std::string NormaliseTypedSymbol(std::string_view typed);
    // False (and message box 322) when the typed symbol is not the quoted one.
    bool CheckTypedSymbol();
    // The short-sale tick test: true when a short at `price` is refused (message 378).
    bool ShortTickTestRefuses(double price, const char* route, const char* orderType) const;
    void ReapplyRouteRules();
    void DisableOrderButtons();
    void OnBidListDoubleClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnAskListDoubleClick(pf::NMHDR* hdr, pf::LRESULT* result);
    void OnSetDefaults();
    pf::LRESULT OnPriceKeyUp(pf::WPARAM source, pf::LPARAM);
    pf::LRESULT OnPriceKeyDown(pf::WPARAM source, pf::LPARAM);
    pf::LRESULT OnPriceKeyRight(pf::WPARAM source, pf::LPARAM);
    pf::LRESULT OnPriceKeyLeft(pf::WPARAM source, pf::LPARAM);
    void OnQuantityChange();
    void OnMmidChange();
    void OnPriceFocus() { m_Feed.SetPriceEditFocus(true); }
    void OnPriceKillFocus() { m_Feed.SetPriceEditFocus(false); }
    // The Level I state the order checks read (the feed's).
    virtual CStockBoxLevel1 QuoteForOrders() const;
    // Now as order send times read (local date and time in seconds), for the SNET cancel rule.
    virtual int64_t OrderClockNow() const;
    char m_cSide = ' ';
    int m_nQualifierIndex = -1, m_nOrderTypeIndex = -1;   // remembered by the route rule
    // Pieces of the order steps.
    static bool IsMarketOrderType(std::string_view orderType);   // "MKT", "MOO", "MOC"
    static char TifLetterOf(std::string_view tif);           // "DAY" 'D', "MIN" 'M', ...
    // A text with two "%.4f" filled with a and b.
    static std::string FormatPriceMessage(uint32_t stringId, double a, double b);
    void ShowStatusMessage(uint32_t stringId);
    // 269 or 374 in the status line when the session cannot take an order.
    bool SessionRefuses();
    void TakeOrderReference(class COrderTicket& ticket);
    bool ConfirmBoxOrder(class COrderTicket& ticket);
    bool PostBoxOrder(class COrderTicket& ticket, const std::shared_ptr<class COrderList>& addedTo);
    bool OrderButtonRefuses(char button);
    void ApplyCashRule(class COrderTicket& ticket) const;
    std::shared_ptr<class CTicketList> FindBoxOrder() const;
    void SendReserveOrder(class COrderTicket& ticket, int reserveQuantity, int displayQuantity);
    void StepPrice(double step);
    // (end of order entry)

    // ---- hotkey orders, exits, cancels and script actions ----
    // True when at least one long share of the symbol is free to sell (not held by working
    // sells or covered calls).
    bool HasFreeLongShares(const char* symbolKey) const;
    // Long shares of the box symbol a new sell may use, and short shares a new cover may use;
    // never below 0.
    int GetAvailableLongShares() const;
    int GetAvailableShortShares() const;
    int AvailableLongSharesOf(std::string_view symbol) const;
    int AvailableShortSharesOf(std::string_view symbol) const;

    // How a script prices its template: base 'L' last, 'B' bid, 'A' ask; offset mode 1 adds the
    // offset, 0 takes it as a percentage.
    struct ScriptPricing {
        char priceBase = 'L';
        int32_t offsetMode = 1;
        double offset = 0.0;
    };
    static double ScriptPrice(double base, const ScriptPricing& pricing);

    // Script actions. Results: see each; all run on the user-interface thread.
    int CheckReadyToTrade();   // 1 ready (hotkey gate left closed), 0 not
    // Reference of the last order sent; -1 dialog cancelled or quantity below 1 (or a priced
    // order at 0 or below); 0 a confirmation declined.
    int SendScriptOrder(COrderTicket& order, ScriptPricing& pricing, int repeat, int showDialog);
    int CancelLastOrder();         // 1 a cancel was built, 0 refused or none
    int CancelFirstOrder();        // as CancelLastOrder; the earliest send time wins
    int CancelBoxSymbolOrders();   // 0 without working orders, else 1
    int CancelAllOrders();         // as CancelBoxSymbolOrders
    // filter 0 all, 1 profitable, -1 losing; result 1.
    int SellAllLongs(COrderTicket& order, ScriptPricing& pricing, int showDialog, int filter);
    int BuyAllShorts(COrderTicket& order, ScriptPricing& pricing, int showDialog, int filter);
    int ExitAllPositions(COrderTicket& order, ScriptPricing& pricing, int showDialog);
    int ExitProfitablePositions(COrderTicket& order, ScriptPricing& pricing, int showDialog);
    int ExitLosingPositions(COrderTicket& order, ScriptPricing& pricing, int showDialog);

    // ---- what hotkey scripts reach (StockBoxScriptBox.cpp): the actions above and the shown state ----
    ScriptQuoteState ScriptQuote() const override;
    std::vector<std::string> ScriptRouteItems() const override;
    std::string ScriptSymbolText() const override;
    bool ScriptIsRouteAvailable(std::string_view route) const override;
    int32_t ScriptAvailableLongShares() const override;
    int32_t ScriptAvailableShortShares() const override;
    bool ScriptBookRowAt(bool bid, int index, ScriptBookRow& row) const override;
    int ScriptBookRowCount(bool bid) const override;
    bool ScriptTopRouteWithMostShares(bool bid, std::string& route, int32_t& shares) const override;
    bool ScriptIsEcnMmid(std::string_view mmid) const override;
    bool ScriptCheckReadyToTrade() override;
    int32_t ScriptSendOrder(ScriptOrderRequest& request, int frequency, bool loadWindow) override;
    int32_t ScriptDefaultShares() const override;
    bool ScriptCancelLastOrder() override;
    bool ScriptCancelFirstOrder() override;
    bool ScriptCancelAllOrders() override;
    bool ScriptCancelBoxOrders() override;
    bool ScriptSellAllLongs(ScriptOrderRequest& request, bool loadWindow, int filter) override;
    bool ScriptBuyAllShorts(ScriptOrderRequest& request, bool loadWindow, int filter) override;
    bool ScriptExitAllPositions(ScriptOrderRequest& request, bool loadWindow) override;
    bool ScriptExitProfitablePositions(ScriptOrderRequest& request, bool loadWindow) override;
    bool ScriptExitLosingPositions(ScriptOrderRequest& request, bool loadWindow) override;
    pf::Wnd* ScriptOwnerWindow() override;

    // Hotkey commands.
    void OnHotkeyBuy();
    void OnHotkeySell();
    void OnHotkeyShort();
    void OnHotkeyAutoShort();
    void OnSellAllLongs();
    void OnBuyAllShorts();
    void OnExitAllPositions();
    void OnCancelLastHotkey();
    void OnCancelFirstHotkey();
    void OnCancelBoxOrdersHotkey();
    void OnCancelAllHotkey();
    void OnStopHotkey();
    void OnReserveHotkey();
    void ResetKeyState();

    // 0 while a Buy, Sell or Short hotkey of this box runs (m_nHotkeyGate is the gate of the
    // other hotkeys and the scripts).
    int m_nOrderHotkeyGate = 1;

    // ---- helpers of the hotkey and script orders ----
    using HkPositionRow = StockPositionRow;
    void HkShowStatus(const std::string& text);
    void HkShowMessage(uint32_t stringId);
    void HkMessageBox(uint32_t stringId);
    bool HkTypedSymbolMatches();
    char HkAccountType() const;
    char HkBoxTradeType() const;
    // Reference, status and times of a new order.
    void HkStampNewOrder(COrderTicket& ticket);
    // The sending step after the price rule: 1 sent, 0 declined or not sent, -1 a priced order
    // at 0 or below (refused, nothing sent).
    int HkSendOrder(COrderTicket& ticket);
    // The typed-symbol check with message 322 in the status line.
    bool HkTypedSymbolInStatus();
    // A cancel for the entry; 1 built (also when declined), 0 refused for its age.
    int HkCancelEntry(const std::shared_ptr<class CTicketList>& versions, bool* tooYoung);
    std::vector<HkPositionRow> HkLongRows(int filter) const;
    std::vector<HkPositionRow> HkShortRows(int filter) const;
    // Seconds since 1970 of an order time "%m-%d-%Y %H:%M:%S" (the text comes from the server);
    // false for a text of any other form.
    static bool HkParseOrderTime(const char* text, int64_t& seconds);
    // -- view commands and order helpers --
    static constexpr pf::UINT kLinkIdRequest = pf::WM_USER + 776;
    static constexpr pf::UINT kQuickSharesCommand = 481;      // hotkey QUICK SHARE CHANGE
    static constexpr pf::UINT kCancelReplaceCommand = 485;    // the cancel/replace hotkey
    // A press on the box's own surface drags its symbol to another window.
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    // Keeps the box's link id in its document (a box reopened from a layout gets a new one).
    pf::LRESULT OnLinkIdRequest(pf::WPARAM, pf::LPARAM);
    // A symbol from the local link server (wParam the text, lParam the instrument type): the
    // box takes it and passes it on to its link group.
    pf::LRESULT OnLinkSymbol(pf::WPARAM wParam, pf::LPARAM lParam);
    void OnToggleColourBand();
    void OnUpdateToggleColourBand(pf::CmdUI* ui);
    void OnToggleAlwaysOnTop();
    void OnUpdateToggleAlwaysOnTop(pf::CmdUI* ui);
    // Size totals of the first five price levels, level 0 (the best price) first; all 0 for a
    // list of fewer than two rows.
    static std::array<int, 5> SumLevelSizes(const CMontageListCtrl& list);
    // The ten statics 1721..1730 from both montage lists; any thread (statics lock themselves).
    void UpdateLevelTotals();
    // Ctrl with keypad 1..9 in an order-entry edit; only the shares edit (tag 1) takes them.
    pf::LRESULT OnSharesPreset(pf::UINT message, pf::WPARAM tag);
    pf::LRESULT OnSharesPreset1(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset2(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset3(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset4(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset5(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset6(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset7(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset8(pf::WPARAM w, pf::LPARAM);
    pf::LRESULT OnSharesPreset9(pf::WPARAM w, pf::LPARAM);
    void OnQuickShares();
    void OnCancelReplaceHotkey();
    void OnSwitchAccount();
    // (end of view commands and order helpers)
    // (end of hotkey orders)

protected:
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    PF_DECLARE_MESSAGE_MAP()

    // Long shares free to sell and short shares still to cover of a symbol.
    struct PositionFigures {
        int longFree = 0;
        int shortOpen = 0;
    };
    PositionFigures ComputePosition(std::string_view symbol) const;

    static constexpr pf::UINT kMarketDataIds[] = {1044, 1068, 1070, 1071, 1074, 1076, 1078, 1080, 1067,
                                                  1069, 1073, 1072, 1075, 1077, 1079, 1047, 1083, 1064};
    static constexpr pf::UINT kOrderEntryIds[] = {1045, 1308, 1280, 1046, 1309, 1310, 1049, 1050, 1051, 1719,
                                                  1052, 1053, 1054, 1055, 1056, 1057, 1160, 1059, 1060};

private:
    // SOH, `head`, the symbol, ETX to the main server (nothing for a symbol that could break the frame).
    static void SendSymbolRequest(const char* head, std::string_view symbol);
    // Steps of the quote worker that touch the box's own state arrive here on the
    // user-interface thread; wParam is the FeedEvent, lParam its character argument.
    enum FeedEvent : int { kFeedServerLock = 1, kFeedServerUnlock, kFeedRefillRoutes, kFeedPosition,
                           kFeedShortStatus, kFeedAccountRecord };
    static constexpr pf::UINT kFeedEventMessage = pf::WM_USER + 841;
    pf::LRESULT OnFeedEvent(pf::WPARAM event, pf::LPARAM arg);
    void InstallFeedHooks();

    pf::Wnd* MemberControl(pf::UINT id);
    void GiveUpSymbol(const std::string& oldKey);
    void SendSymbolRequests();
    void LoadTimeSalesSettings();
    void SetupTimeSales();
    void ApplyTimeSalesColors();
    void ApplyTimeSalesColumnWidths();
    void ApplyStoredTimeSalesOrder();
    void StoreTimeSalesOrder();
    void StoreTimeSalesWidths();
    int TsColumnShown(int docColumn) const;
    void MakeBrushes();
    void TogglePane(int& boxField, void (CStockBoxDoc::*setter)(int));
    void SetEditInt(pf::Wnd& w, int value);
    void SetEditPrice(double value);
    void SyncFeedOptions();
    char CurrentTradeType() const;
    void SelectStoredTif();
    void NameDocumentFile();
    void FocusSymbol();

    std::atomic<bool> m_bInitialised{false};
    pf::Brush m_brFace, m_brBidCaption, m_brBlack, m_brWhite, m_brLevels[5];
    int m_nFormWidth = 0;
};
