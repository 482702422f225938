#pragma once
// COptionOrderBox: the order window of one listed option ("OptionOrderBox" n ".optBox"): the
// option's Level I values, its two-sided montage from the option server, the position in the
// frame title, and the order entry (Buy, Sell, Cancel) that sends option orders on "SIS".
//
// Threading: the window, its controls, the quote state and the order-entry fields belong to
// the user-interface thread. OnServerMessage runs on the dispatcher or the trade engine's
// thread (under a subscription or registry lock) and only copies an accepted message into the
// ring. The worker takes messages out of the ring, splits them into fields and drops those of
// another symbol; the parsed messages go to the user-interface thread, which applies them in
// arrival order, so message boxes are shown there and the quote and order fields are written
// only there. BoxLock() is held while a message is applied; a reader on another thread takes
// it too. OnDestroy stops and joins the worker before anything else goes.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "books/MontageListCtrl.h"
#include "platform/gdi/Objects.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/controls/ComboBox.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/OrderEdits.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/ThreeDButton.h"
#include "trading/QuoteSnapshot.h"

class COptionOrderBoxDoc;

// One message of the box, taken apart by the worker. Fields are cut to kFieldChars.
struct COptionBoxMessage {
    static constexpr size_t kFieldChars = 255;
    char kind = 0;             // byte 1
    char code = 0;             // byte 2 for '2' (sub-kind), '4' (field code), 'H' (side), 'm', 'o'
    bool full = false;         // '6': 0x04 before the final ETX
    std::vector<std::string> fields;

    const std::string& Field(size_t i) const;
};

// The intake filter without the window's state: the type byte ('3' needs 'O' at byte 2, '4'
// three fields with 'O' as the third character of field 1; '2', '6', 'H', 'P', '!', 'a', 'm',
// 'o' pass). The symbol and the book phase are looked at later, in order.
bool AcceptOptionBoxFrame(const char* message, int length);
// Takes an accepted frame (SOH, kind, body, ETX; the ETX may be missing) apart; false for a
// frame the box never applies.
bool ParseOptionBoxMessage(const char* message, int length, COptionBoxMessage& out);
// The frame's symbol (field 0) when its kind carries one ('2', '3', '4', '6', 'H', 'P').
bool OptionBoxCarriesSymbol(char kind);

class COptionOrderBox : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kLinkName = "OptionBox";
    static constexpr uint32_t kMaskOption = 0x180;   // option Level I and Level II
    static constexpr uint32_t kMaskUnderlying = 0x01;
    static constexpr int kMontageColumns = 8;

    static constexpr pf::UINT WM_UPDATE_TITLE = pf::WM_USER + 839;
    // Posted by the worker: parsed messages wait for the user-interface thread.
    static constexpr pf::UINT WM_BOX_FEED = pf::WM_USER + 848;

    COptionOrderBox();
    ~COptionOrderBox() override;

    COptionOrderBoxDoc* GetBoxDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    // The typed quantity into the document when it converts (a layout is saved).
    void TakeTypedFields(std::vector<std::string>& notTaken) override;

    // ---- symbol ----
    // The common symbol change: resets the quote, the book phases and the order entry,
    // subscribes (0x180 and the two requests). Nothing for an empty key.
    void LoadSymbol(const std::string& key);
    const std::string& GetSymbol() const { return m_Symbol; }
    const std::string& GetSubscribedSymbol() const { return m_SubscribedSymbol; }

    // ---- layout and settings ----
    void LayoutControls(int cx, int cy);
    void ApplyFont();
    void OnFont();
    void OnColors();
    void OnAlwaysOnTop();
    void OnSaveAs();
    // The popup of menu 335 with its check and grey.
    void PrepareContextMenu(pf::Menu& popup) const;
    const std::string& GetTitleText() const { return m_TitleText; }

    // ---- market data ----
    // Applies every parsed message that waits (user-interface thread); returns how many.
    int ApplyPendingMessages();
    // Applies one parsed message (user-interface thread; also the fuzz target's way in).
    void ApplyMessage(const COptionBoxMessage& m);
    uint64_t Applied() const { return m_Applied.load(); }
    bool WorkerRunning() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return m_Ring; }
    // The position line in the title and the quantity rule.
    void ShowPosition(const std::string& symbol);
    // 0x01 on the main server and "\x01A,1,1,<key>\x03".
    void SubscribeUnderlying(const std::string& underlying);
    void EnableOrderButtons();
    void DisableOrderButtons();
    // Book phases (user-interface thread).
    bool InSnapshotPhase() const { return m_SnapshotPhase != 0; }
    bool InLivePhase() const { return m_LivePhase != 0; }
    bool IsRedrawSuspended() const { return m_RedrawSuspended != 0; }
    CMontageListCtrl& BidList() { return m_BidList; }
    CMontageListCtrl& AskList() { return m_AskList; }
    // A control's text (for tests and the presenter).
    std::string ControlText(int id) const;
    void SetControlText(int id, const std::string& text);

    // ---- quote state: written by the applied messages, read by the order entry ----
    pf::CriticalSection& BoxLock() const { return m_BoxLock; }
    // Of the option: prices, sizes, volume; the contract text in `description`, the two
    // further texts in text1 and text2, the exchange character in listingExchange, currency.
    CQuoteSnapshot m_OptionQuote;
    double m_Strike = 0;
    double m_FurtherPrice = 0;            // field 18 of a full record: kept, not shown
    std::string m_UnderlyingSymbol;       // field 20 of a full record
    // Of the underlying: only `last`.
    CQuoteSnapshot m_UnderlyingQuote;
    double m_PrevBid = 0;
    int m_FullQuoteSeen = 0;
    pf::COLORREF m_TickColor = pf::RGB(0, 128, 0);
    pf::COLORREF m_BidBackColor = 0x008000;
    pf::COLORREF m_MessageColor = 0;

    // ---- order-entry state (shared with the order entry) ----
    int m_Quantity = 1;
    int m_QuantityStep = 1;
    double m_Price = 0;
    double m_PriceStep = 0.05;
    char m_OrderTypeText[12] = {};
    char m_QualifierText[12] = {};
    char m_TifText[8] = {};
    char m_OpenCloseText[8] = {};
    char m_ExchangeText[8] = {};
    char m_Right = ' ';                   // 'C', 'P' or ' '
    char m_LastOrderId[36] = {};          // 35 characters at most
    int m_LastRefId = -1;
    // Empties the message line, price 0 ("0"), right ' ', quantity from the document.
    void ResetOrderEntry();
    // Selects the five lists from the document's texts (the open/close list refilled, "COVER"
    // only for a call) and takes the selected texts.
    void ApplyOrderDefaults(char right);
    // The message line's text and colour.
    void ShowMessage(const std::string& text);

    // ---- order entry (O2) ----
    // Handlers of the order controls (OptionOrderBoxOrders.cpp).
    void OnQuantityUp();
    void OnQuantityDown();
    void OnPriceUp();
    void OnPriceDown();
    void OnQuantityChanged();
    void OnPriceChanged();
    void OnTifChosen();
    void OnQualifierChosen();
    void OnOrderTypeChosen();
    void OnOpenCloseChosen();
    void OnExchangeChosen();
    void OnMontageClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnMontageDoubleClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnBuy();
    void OnSell();
    void OnCancelOrder();
    // Hotkey command 249: the account's newest open order, whatever its symbol.
    void CancelLastOrder();
    void OnQuickShares();
    void OnDefaultSettings();
    // The key a typed symbol names: "US" and the text, or with "XX:" the market code and the rest.
    static std::string TypedSymbolKey(std::string_view typed);

private:
    void FocusSymbolEdit();
    std::string ChosenText(pf::UINT listId);
    void TakeOrderControls();
    void RefreshOrderControls();
    void ShowQuantity();
    CMontageListCtrl* MontageOf(const pf::NMHDR* nm);
    bool SessionRefusesOrder();
    void RefuseOrder(const std::string& text);
    void FillOptionTicket(class COrderTicket& ticket, char side, const char* openClose);
    void SendOptionOrder(char side);
    bool PostCancelOf(class CTicketList& versions, class COrderTicket& cancel, bool showInMessageLine);

public:
    // ---- end order entry ----

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void DoDataExchange(pf::DataExchange* dx) override;
    void OnDestroy() override;
    // The focus given to the box (opened, activated) goes on to its first field, the quantity.
    void OnSetFocus(pf::Wnd* oldWnd) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnUpdateTitle(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnBoxFeed(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    pf::Wnd* MemberControl(uint32_t id);
    void StartWorker();
    void StopWorker();
    // Leaves the option (0x180) and the underlying (0x01) and empties the ring.
    void ReleaseSubscriptions();
    void DropQueuedMessages();
    void SubscribeOption(const std::string& key);
    void SetupMontageColumns(int clientWidth);
    void SetBidBackColor(pf::COLORREF color);
    void EndSnapshot();
    void RestoreRedraw();
    void ClearValues();
    void SelectComboText(pf::ComboBox& combo, const std::string& wanted, char* out, size_t outSize);

    // Feed (OptionOrderBoxFeed.cpp).
    void ApplyTrade(const COptionBoxMessage& m);
    void ApplyBidAsk(const COptionBoxMessage& m);
    void ApplyFieldUpdate(const COptionBoxMessage& m);
    void ApplyLevel1(const COptionBoxMessage& m);
    void ApplySnapshotRow(const COptionBoxMessage& m);
    void ApplyMarketMaker(const COptionBoxMessage& m);
    void ApplyOrderStatus(const COptionBoxMessage& m);
    void ShowNetChange();

    CSymbolEdit m_SymbolEdit;
    CMontageListCtrl m_BidList;
    CMontageListCtrl m_AskList;
    CSharesEdit m_QuantityEdit;
    CPriceEdit m_PriceEdit;
    C3dButton m_BuyButton;
    C3dButton m_SellButton;
    pf::ComboBox m_TifCombo;
    pf::ComboBox m_QualifierCombo;
    pf::ComboBox m_OrderTypeCombo;
    pf::ComboBox m_OpenCloseCombo;
    pf::ComboBox m_ExchangeCombo;
    pf::ComboBox m_AccountTypeCombo;

    std::string m_Symbol;
    std::string m_SubscribedSymbol;
    std::string m_TitleText;
    int m_AlwaysOnTop = 0;
    int m_Initialised = 0;
    // Book phases.
    int m_SnapshotPhase = 1;
    int m_LivePhase = 1;
    int m_ClearAtFirstRow = 0;
    int m_RedrawSuspended = 0;
    bool m_Applying = false;

    pf::LogFont m_Font;
    pf::Font m_FontObject;
    pf::Brush m_FaceBrush;
    pf::Brush m_BidBrush;
    pf::Brush m_WhiteBrush;
    CSymbolDropTarget m_DropTarget;
    mutable pf::CriticalSection m_BoxLock;

    // The ring and its worker; the worker co-owns the ring and the handover below.
    struct Handover {
        std::mutex lock;
        std::deque<COptionBoxMessage> messages;
        std::string symbol;        // the option key the worker passes
        std::string underlying;    // and the underlying's ('2' and '6' only)
        pf::HWND window{};
        std::atomic<bool> postOutstanding{false};
        std::atomic<uint64_t> handedOver{0};
    };
    static void FeedWorker(Handover& h, const char* message, int length);
    std::shared_ptr<CMessageRing> m_Ring;
    std::shared_ptr<Handover> m_Handover;
    std::unique_ptr<CRingWorker> m_Worker;
    std::atomic<uint64_t> m_Applied{0};
};
