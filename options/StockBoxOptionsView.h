#pragma once
// CStockBoxOptionsView: the option-chain window ("OptionChain" n ".optChain"). The user enters
// an underlying stock; the window shows its Level I quote in a header, the calls and puts of
// one expiration month in two owner-data lists (COptionChainListCtrl) and an order line from
// which a clicked option is bought or sold.
//
// Threading: the window, its header, its lists and its order line belong to the
// user-interface thread. OnServerMessage runs on the dispatcher thread (under a subscription
// or registry lock) and only copies a message into the window's ring (underlying quotes, chain
// rows, order and account lines) or into a list's quote ring (option quotes); the window's
// ring is drained on the user-interface thread (WM_SERVER_DATA), in arrival order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Objects.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/ThreeDButton.h"
#include "trading/QuoteSnapshot.h"

class COptionChainListCtrl;
class CStockBoxOptionsViewDoc;

inline constexpr const char* kOptionChainKindName = "OptionChain";
inline constexpr const char* kOptionChainExtension = ".optChain";

// Which list an option symbol belongs to: its second-to-last character below 'M' is a call.
// A symbol of fewer than two characters has no second-to-last character and belongs to
// neither.
enum class ChainSide { None, Calls, Puts };
ChainSide ChainSideOfSymbol(std::string_view optionSymbol);

// The month code of a month selection (0 "SPOT" .. 14 "DEC"): D, E, F, 1..9, A, B, C; 0 for
// a selection outside 0..14.
char ChainMonthCode(int monthSelection);
// "\x01A,4,<code>,<underlying>,1.6,<count>,1\x03"; empty for an empty underlying or a
// selection outside 0..14.
std::string BuildChainRequest(int monthSelection, std::string_view underlying, int chainCount);

// The document's title cut before the character that precedes its first '-' (whole without
// one), then " -- " and the company name.
std::string ChainTitleWithCompany(std::string_view title, std::string_view company);

// The account's trade type for option orders: 'D', 'P' and 'S' as 'M'; 'C' without an account.
char AccountTradeType();

class CStockBoxOptionsView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = 1000;
    static constexpr uint32_t kMaskUnderlying = 1;     // g_MainSubscriptions
    static constexpr uint32_t kMaskChain = 0x100;      // g_OptionSubscriptions
    static constexpr int kMaxChainCount = 99;
    static constexpr int kOrderTextChars = 19;         // option symbol, contract text from a row
    static constexpr int kRefTextChars = 35;
    static constexpr pf::UINT WM_STORE_LINK_ID = pf::WM_USER + 776;
    // The status line's answer to a double click while the option boxes are at their limit.
    static constexpr const char* kBoxLimitText = "オプション注文ボックスの数が上限に達しています";

    CStockBoxOptionsView();
    ~CStockBoxOptionsView() override;

    CStockBoxOptionsViewDoc* GetChainDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    // The typed quantity into the document when it converts (a layout is saved).
    void TakeTypedFields(std::vector<std::string>& notTaken) override;

    // ---- symbol and chain ----
    void LoadSymbol(const std::string& key);
    // Clears both lists and the order line, then asks for the chain again with `count`.
    void RequestChain(int count);
    void LayoutLists();
    const std::string& GetSymbol() const { return symbol; }
    int GetChainCount() const { return chainCount; }
    COptionChainListCtrl* GetCallsList() const { return callsList; }
    COptionChainListCtrl* GetPutsList() const { return putsList; }
    bool IsReady() const { return ready; }
    bool IsLinkPending() const { return linkPending; }
    // Drains the window's ring now (the WM_SERVER_DATA handler's body); returns how many.
    int DrainRing();
    // One message as the drain applies it (user-interface thread; the fuzz target's way in).
    void ApplyMessage(const char* message, int length);
    const std::shared_ptr<CMessageRing>& Ring() const { return ring; }

    // ---- commands (also for tests) ----
    void OnTogglePuts();
    void OnToggleCalls();
    void OnMonthClosed();
    void OnCountUp();
    void OnCountDown();
    // Opens an option order box for the selected row of `list` when the kind's limit allows.
    void OnChainDoubleClick(COptionChainListCtrl* list);

    // ---- order line (OptionChainOrders.cpp) ----
    void ResetOrderFields();
    void OnChainClick(COptionChainListCtrl* list);
    void ApplyDefaultQuantity(const std::string& optionSymbol);
    void OnBuy();
    void OnSell();
    void OnCancelOrder();
    void OnCancelLastOrder();
    void OnQuickShareChange();
    void OnDefaultSettings();
    void OnQuantityUp();
    void OnQuantityDown();
    void OnPriceUp();
    void OnPriceDown();
    void OnQuantityChanged();
    void OnPriceChanged();
    void OnOrderComboChanged(int comboId);
    void ApplyOrderStatus(const char* message, int length);
    void ApplyServerLock();
    std::string optionSymbol;
    std::string contractText;
    std::string right;                 // "CALL", "PUT" or empty
    double strike = 0;
    double price = 0;
    int32_t quantity = 1;
    std::string tifText = "DAY";
    std::string qualifierText = "ANY";
    std::string orderTypeText = "LMT";
    std::string openCloseCode = "OP";
    std::string exchangeText = "CBOE";
    char tradeType = 'C';
    int32_t lastOrderRef = 0;
    std::string lastOrderRefText;
    pf::COLORREF statusColor = pf::RGB(0, 0, 0);

    // ---- underlying quote header (OptionChainHeader.cpp) ----
    void ClearQuoteDisplay();
    void ApplyTrade(const char* message, int length);
    void ApplyBidAsk(const char* message, int length);
    void ApplyFieldUpdate(const char* message, int length);
    void ApplyLevel1(const char* message, int length);
    CQuoteSnapshot quote;
    double secondPrice = 0;
    double previousBid = 0;
    double previousAsk = 0;
    pf::COLORREF changeColor = pf::RGB(0, 128, 0);
    pf::COLORREF bidColor = pf::RGB(0, 128, 0);
    bool firstFullQuote = false;
    bool linkPending = false;
    std::string companyName;

    // A control's text (tests and the presenter).
    std::string ControlText(int id) const;
    void SetControlText(int id, const std::string& text);
    bool IsControlEnabled(int id) const;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    bool PreTranslateMessage(pf::MSG* msg) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnStoreLinkId(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnLinkSymbol(pf::WPARAM, pf::LPARAM);
    void OnFont();
    void OnAlwaysOnTop();
    void OnSaveAs();
    void OnNothing() {}
    void OnNothingId(pf::UINT) {}
    void OnTifChanged() { OnOrderComboChanged(1059); }
    void OnQualifierChanged() { OnOrderComboChanged(1050); }
    void OnOrderTypeChanged() { OnOrderComboChanged(1049); }
    void OnOpenCloseChanged() { OnOrderComboChanged(1278); }
    void OnExchangeChanged() { OnOrderComboChanged(1051); }

private:
    void LayoutControls(int cx);
    void LeaveSymbol();
    void SendChainRequest();
    void SubscribeUnderlying();
    void EnableOrderButtons(bool on);
    void ApplyFont();
    void ApplyChainRow(const char* message, int length);
    void ErrorBox(const std::string& text);
    void ShowStatus(const std::string& text);
    bool ReadOrderLine();
    bool FillOrderTicket(class COrderTicket& t, char side);
    bool Confirm(class COrderTicket& t);
    // Confirmation, the option throttle, the working orders and the post of a checked line.
    void SendOrder(char side);
    // Posts a confirmed cancel with its 'A' version; a cancel that did not go leaves the order
    // as it was and says why in the status line.
    bool PostCancel(class CTicketList& versions, class COrderTicket& cancel);

    CSymbolEdit symbolEdit;
    // Made before the window, published to the dispatcher by the subscription locks.
    std::unique_ptr<COptionChainListCtrl> calls;
    std::unique_ptr<COptionChainListCtrl> puts;
    COptionChainListCtrl* callsList = nullptr;   // calls.get() once it is a window
    COptionChainListCtrl* putsList = nullptr;
    // The form's owner-drawn Buy and Sell: only a colour button draws them.
    C3dButton m_BuyButton;
    C3dButton m_SellButton;
    std::atomic<bool> closing{false};
    std::string symbol;
    int chainCount = 0;
    bool putsShown = true;
    bool callsShown = true;
    int listTop = 0;
    bool ready = false;
    int alwaysOnTop = 0;
    pf::Font font;
    pf::Brush faceBrush;
    pf::Brush faceBrush2;
    pf::Brush whiteBrush;
    CSymbolDropTarget dropTarget;
    std::shared_ptr<CMessageRing> ring;
};
