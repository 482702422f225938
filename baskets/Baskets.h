#pragma once
// CBaskets: the basket window ("Baskets<n>.bas"). A sorted list of the basket names on the
// left, the grid of the shown basket's lines (CBasketListCtrl) on the right. The window edits
// the trade engine's basket store directly, pushes the whole store to the server after every
// change, subscribes the quotes of the shown basket's symbols and copies prices, listing
// codes and contract terms into the lines for sending and for the cost column.
//
// Subscriptions are counted per window and key: two lines of one symbol, or an option line
// whose underlying another line also shows, hold the symbol twice, and the table entry goes
// only when the last of them leaves. The window and its grid share the one counter. The
// window holds subscriptions for the shown basket only; leaving it gives all of them back.
//
// Threading: everything runs on the user-interface thread except OnServerMessage, which the
// dispatcher calls: it only copies the frame into the ring and posts WM_SERVER_DATA. The
// drain (OnServerData) and every change of a basket or line hold the store's lock; the
// dispatcher adds lines to the store under the same lock. Nothing waits for the user (a
// message box, a confirmation) while holding the store's lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baskets/BasketListCtrl.h"
#include "res/ids/Baskets.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

class CBasketsDoc;
class COrderTicket;
class CSymbolArrayMap;
struct CBasketLine;
namespace pf { class ComboBox; class ListBox; }

class CBaskets : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "Baskets";
    static constexpr pf::UINT kFormId = 231;
    static constexpr int kRingSlots = CMessageRing::kCapacityStandard;
    static constexpr size_t kMaxNameChars = 59;

    // Controls of the form (res/ids/Baskets.h).
    static constexpr int IDC_NAME_LIST = IDC_BK_NAME_LIST, IDC_NAME_EDIT = IDC_BK_NAME_EDIT, IDC_GRID = IDC_BK_GRID;
    static constexpr int IDC_ADD_BASKET = IDC_BK_ADD_BASKET, IDC_DELETE_BASKET = IDC_BK_DELETE_BASKET;
    static constexpr int IDC_ADD_LINE = IDC_BK_ADD_LINE, IDC_DELETE_LINE = IDC_BK_DELETE_LINE;
    static constexpr int IDC_SEND_ALL = IDC_BK_SEND_ALL, IDC_SEND_TARGET = IDC_BK_SEND_TARGET;
    static constexpr int IDC_SEND_SELECTED = IDC_BK_SEND_SELECTED, IDC_IMPORT_LIST = IDC_BK_IMPORT_LIST;
    static constexpr int IDC_COST = IDC_BK_COST;

    // Kinds of a subscription (and of SubscribeSymbol's `kind`).
    enum SymbolKind : int { kStock = 0, kOption = 1, kFutures = 2 };
    static int KindOfLine(const CBasketLine& line);   // from the symbol type

    // Why a basket name is refused (CheckBasketName).
    enum class NameCheck { Ok, Empty, Reserved, BadCharacter, TooLong };
    // Empty, beginning with '*' or '@' (the server's list markers), holding a comma, SOH, ETX,
    // another control byte or a character the server's code page cannot carry, or longer than
    // kMaxNameChars characters.
    static NameCheck CheckBasketName(std::string_view name);

    CBaskets();
    ~CBaskets() override;

    CBasketsDoc* GetBasketsDoc() const;

    // ---- hook ----
    // Takes '2', '3', '4', '6' and 'k' frames into the ring and posts WM_SERVER_DATA.
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- what the other basket code uses ----
    CBasketListCtrl& Grid() { return m_Grid; }
    const CBasketListCtrl& Grid() const { return m_Grid; }
    // The basket the grid shows; empty when none.
    const std::string& ShownName() const { return m_Grid.ShownName(); }
    // The trade engine's basket store (null without an engine).
    CSymbolArrayMap* Store() const;
    // Writes the "Message" cell of a grid row (nothing for a row that does not exist).
    void SetMessageCell(int row, std::string_view text);
    std::string GetMessageCell(int row) const;

    // A new empty basket, listed, selected and shown, and the store sent. False (nothing
    // changed, no message) for a name CheckBasketName refuses or one already in the store.
    bool AddBasket(std::string_view name);
    // Shows the basket selected in the name list (none: an empty grid, line buttons off).
    void OnSelectBasket();
    // Selects `name` in the name list and shows it; false when it is not listed.
    bool SelectBasketByName(std::string_view name);
    // The window's subscription of `key` (kind 0 stock, 1 option, 2 futures), counted.
    void SubscribeSymbol(std::string_view key, int kind);
    // One count of `key` given back; the table entry goes with the last.
    void UnsubscribeSymbol(std::string_view key, int kind);
    // A line's own subscriptions: its key and, for an option line, its underlying (once known).
    void SubscribeLine(const CBasketLine& line);
    void UnsubscribeLine(const CBasketLine& line);
    // Gives back the subscriptions the window holds for the basket (the shown one; another
    // basket holds none).
    void UnsubscribeBasket(std::string_view name);
    // UnsubscribeBasket, then every line of the basket deleted (the basket stays, empty).
    void ClearBasket(std::string_view name);
    // The whole store to the main server (REQ_BASKET_SAVE). The number of frames queued.
    int SaveBasketsToServer();
    // How many counts the window holds for `key` of `kind` (tests).
    int SubscriptionCount(std::string_view key, int kind) const;

    // ---- commands ----
    void OnAddBasket();
    void OnDeleteBasket();
    void OnAddLine();
    void OnDeleteLine();
    void OnCalculateCost();
    void OnAlwaysOnTop();

    // ---- sending (baskets/BasketsSend.cpp) ----
    void OnSendAll();
    void OnSendSelected();
    void OnSendTarget();
    bool CheckReadyToTrade();
    bool FillTicketFromLine(CBasketLine& line, COrderTicket& ticket, int row);
    bool PostBasketOrder(std::unique_ptr<COrderTicket> ticket);
    int GetFreeLongQuantity(int kind, std::string_view key) const;   // kind 0 stock, 1 option, 2 futures
    int GetFreeShortQuantity(int kind, std::string_view key) const;
    // ---- import and export (baskets/BasketsFiles.cpp) ----
    void OnImportPositions();
    void AddPositionLine(std::string_view key, int quantity, int kind, char side, std::string_view openClose);
    void OnExportCsv();
    void OnImportCsv();
    bool AddCsvLine(const std::vector<std::string>& fields);   // false: record skipped

    // ---- intake and state (tests, fuzz target) ----
    // One frame's effect on the shown basket's lines ('k' rebuilds the lists). Takes the
    // store's lock itself.
    void HandleServerData(const char* message, int length);
    // Drains the ring on the calling thread (the WM_SERVER_DATA handler's body); how many.
    int DrainRing();
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    bool IsReady() const { return m_bReady.load(); }
    // The names listed, in list order.
    std::vector<std::string> ListedNames() const;
    int SelectedNameIndex() const;
    bool IsControlEnabled(int id) const;
    std::string ControlText(int id) const;
    void SetControlText(int id, std::string_view text);
    pf::ListBox* NameList() const;
    pf::ComboBox* ImportList() const;

    // Enables or disables the five line buttons (add line, delete line, the three sends).
    void EnableLineButtons(bool on);
    // The form's controls laid out for a client area of cx by cy pixels.
    void RecalcLayout(int cx, int cy);

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnImportListCloseUp();

private:
    friend class CBasketListCtrl;   // its refusals use the window's message box

    // Frame handling (BasketsFeed.cpp), under the store's lock.
    void ApplyTrade(const char* m, int length);
    void ApplyBidAsk(const char* m, int length);
    void ApplyFieldUpdate(const char* m, int length);
    void ApplyLevel1(const char* m, int length);
    void RebuildFromStore();
    // fn(line) for every line of the shown basket, under the store's lock.
    template <class Fn>
    void ForShownLines(Fn&& fn);
    // Fills the name list from the store and selects its first entry.
    void FillNameList();
    void InsertGridColumns();
    // Every count the window holds given back.
    void ReleaseAllSubscriptions();
    // The key's counts dropped at once (the server does not know or permit it).
    void ForgetSubscription(std::string_view key, int kind);
    void ShowMessageBox(const std::string& text);

    CBasketListCtrl m_Grid;
    std::shared_ptr<CMessageRing> m_pRing;
    std::atomic<bool> m_bReady{false};
    pf::HWND m_hWnd{};
    // (kind, key) -> counts held; the user-interface thread only.
    std::map<std::pair<int, std::string>, int> m_Subscriptions;

    // ---- sending helpers (baskets/BasketsSend.cpp): B2 adds private declarations here ----
    // One send: the lines copied under the store's lock, sent without it, and what became of
    // them, written back into the store and the grid at the end.
    struct SendPass;
    enum class PostStep { Sent, Declined, NotSent };
    void SendLines(bool selectedOnly, bool target);
    bool CopyLinesForSend(bool selectedOnly, SendPass& pass);
    void SendToTarget(int row, const CBasketLine& line, std::unique_ptr<COrderTicket> ticket);
    // The confirmation, then the ticket (and, after Yes, its reserve copy of `reserveRemainder`
    // hidden shares) into the engine's lists and out; the outcome goes into the row's message.
    PostStep PostAndNote(int row, std::unique_ptr<COrderTicket> ticket, int reserveRemainder);
    PostStep PostBasketOrder(std::unique_ptr<COrderTicket> ticket, int reserveRemainder, std::string* refusal);
    void WriteBackSendResults(const SendPass& pass);
    // The row's "Message" cell: kept for the write-back while a send runs, else written at once.
    void NoteLineMessage(int row, std::string text);
    SendPass* m_pSendPass = nullptr;
    // ---- end of sending helpers ----

    // ---- file helpers (baskets/BasketsFiles.cpp): B3 adds private declarations here ----
    // Appends the line to the shown basket with its grid row and its subscription; false (nothing
    // added) when the shown basket is not in the store.
    bool AppendToShownBasket(const CBasketLine& line);
    // ---- end of file helpers ----
};
