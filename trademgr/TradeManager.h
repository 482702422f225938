#pragma once
// CTradeManager: the trade manager view, row 0 of the trade manager's four-row frame
// ("TradeManager" n ".tra", at most one window). Its whole client area is the property sheet
// with the trade-log, position and order-history pages. The trade engine's internal window
// messages and the quotes of the held symbols reach it through OnServerMessage, which only
// copies them into the view's ring and posts WM_TRADE_DATA; the drain then runs on the
// user-interface thread and calls the pages.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher or trade-engine thread under the trade-manager registry's or a subscription
// table's lock and touches only the ring (which has its own lock). OnDestroy leaves the
// registry and every subscription before the window goes, so no producer reaches it after.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeManagerIntake.h"
#include "hotkeys/HotkeyKeys.h"
#include "trademgr/TradeMgrMessages.h"

class CSheet;
namespace pf { class SplitterWnd; class ListCtrl; }

// The trade manager's form: the sheet covers it.
inline constexpr pf::UINT IDD_TRADE_MANAGER = 132;

class CTradeManager : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "TradeManager";
    static constexpr const char* kExtension = ".tra";
    static constexpr int kRingSlots = 1000;

    CTradeManager();
    ~CTradeManager() override;

    CTradeManagerDoc* GetTradeManagerDoc() const;
    // The sheet (owned by the view; its window lives from OnCreate to OnDestroy). Never null.
    CSheet* GetSheet() const { return m_pSheet.get(); }

    // 1 unless an order action of the view is running (the next issue's cancel and exit
    // handlers clear it while they run and refuse to start while it is 0).
    std::atomic<int>& Idle() { return m_nIdle; }
    // Set as the last step of OnInitialUpdate.
    bool IsReady() const { return m_bReady.load(); }

    // ---- hooks ----
    // Internal window messages 4-9, 16-29, 33 and the quotes '2', '3', '6' go into the ring,
    // each followed by a posted WM_TRADE_DATA.
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // The drain (WM_TRADE_DATA), on the user-interface thread; also callable by tests.
    void DrainTradeMessages();
    // One message of the ring.
    void HandleTradeMessage(const char* message, int length);
    // ---- intake (TradeManagerIntake.cpp) ----
    // The panes the drain calls; bound to the frame's panes at construction, replaceable.
    CTradeIntakeHooks& IntakeHooks() { return m_intakeHooks; }
    const CTradeIntakeStats& IntakeStats() const { return m_intakeStats; }
    // The quote-driven cells of the three position pages (bid and ask texts as they came).
    void UpdateStockPositionPnL(std::string_view key, std::string_view bid, std::string_view ask);
    void UpdateOptionPositionPnL(std::string_view key, std::string_view bid, std::string_view ask);
    void UpdateFuturesPositionPnL(std::string_view key, std::string_view bid, std::string_view ask);

    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }

    // The parent splitter (row 0 is this view), or null.
    pf::SplitterWnd* GetParentSplitter() const;

    // The names that closed trade managers held: a later window of this run does not take
    // them (the registry's name table keeps a closed slot's name). For tests: forget them.
    static void ForgetClosedNames();

    // ---- key capture of the view (keys pressed while the focus is in the view) ----
    const std::string& GetKeyText() const { return m_strKeyText; }
    void BuildKeyText() { m_strKeyText = m_Keys.Capture().Text(); }
    void ClearKeyState() { m_Keys.Reset(); }
    CHotkeyKeys& Keys() { return m_Keys; }
    bool PreTranslateMessage(pf::MSG* msg) override;

    // Public for tests that build the view without a template.
    void OnInitialUpdate() override;

    // ---- commands (TradeManagerCommands.cpp) ----
    // The order actions of the hotkeys; each runs only while the view is idle (Idle() 1) and
    // [HotKey] Enable is 1, and keeps the view busy while its boxes are open.
    void OnCancelLastOrder();
    void OnCancelAllOrders();
    void OnCancelReplaceFirst();
    void OnSellAllLongs(const std::string& keyText);
    void OnBuyAllShorts(const std::string& keyText);
    void OnExitAllPositions(const std::string& keyText);
    // The context menu's exports and account switch.
    void OnExportOrdersText();
    void OnExportOrdersCsv();
    void OnExportHistoryText();
    void OnExportHistoryCsv();
    void OnSwitchAccount();
    // Writes columns 1 to 18 of `list` to `path`: mode 1 the fixed-width text layout, mode 2
    // CSV (every field quoted, nothing cut). False with *error set when the file cannot be
    // written; an existing file is replaced only by a complete new one.
    static bool WriteOrderList(pf::ListCtrl& list, int mode, const std::string& path, std::string* error);
    // The six order-action messages of TradeMgrMessages.h; everything else goes to the map.
    bool OnWndMsg(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    // The exports, the account switch and command 485.
    bool OnCmdMsg(pf::UINT id, int code, void* extra, pf::CmdHandlerInfo* handlerInfo) override;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;

    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnAlwaysOnTop();
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnTradeData(pf::WPARAM, pf::LPARAM);

private:
    // Names the window and its document as the registry's name table requires.
    void NameTradeManagerDocument(CTradeManagerDoc& doc);
    void StretchSheet();
    void SubscribePositions();
    void UnsubscribePositions();
    // Commands: the exits of one action, an export with its dialog.
    void RunPositionExits(const std::string& keyText, bool longs, bool shorts);
    void ExportOrderList(pf::ListCtrl& list, pf::Wnd& page, int mode);

    std::atomic<int> m_nIdle{1};
    std::atomic<bool> m_bReady{false};
    std::unique_ptr<CSheet> m_pSheet;
    std::shared_ptr<CMessageRing> m_pRing;
    bool m_bSubscribed = false;

    CHotkeyKeys m_Keys;
    std::string m_strKeyText;

    // Intake: the quotes of the position symbols and the panes' hooks.
    void BindPaneHooks();
    void HandleTradeQuote(const char* message, int length);
    void HandleBidAskQuote(const char* message, int length);
    void HandleLevel1Quote(const char* message, int length);
    CTradeIntakeHooks m_intakeHooks;
    CTradeIntakeStats m_intakeStats;
};
