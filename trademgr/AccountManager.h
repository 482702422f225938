#pragma once
// CAccountManager: the account manager ("AccountManager" n ".acc", one window at most). Its
// view is covered by one property sheet whose four tabs show the account's buying power and
// identity, its trade statistics and the figures of a past day. While it is open it keeps the
// prices of the account's positions current in the trade engine and the account's risk and
// value figures recomputed.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread (or the trade engine's) and only puts into the ring. The worker sleeps on
// the ring until a message comes, writes the prices into the position lists and recomputes on
// its own thread, and hands the pages to refresh to the user-interface thread as a bitmask
// (one post per burst); it never waits for that thread. OnDestroy asks the worker to stop and
// joins it; a worker that does not end in time is detached, never killed, and co-owns all it
// touches.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "trademgr/AccountManagerDoc.h"
#include "trademgr/AccountManagerFeed.h"

class CAccountMgrSheet;

class CAccountManager : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "AccountManager";
    static constexpr const char* kDocumentBase = "AccountManager";
    static constexpr int kRingSlots = 1000;
    // The worker's news for the user-interface thread: the refresh mask waits in the view.
    static constexpr pf::UINT WM_ACCOUNT_REFRESH = pf::WM_USER + 1701;

    CAccountManager();
    ~CAccountManager() override;

    CAccountManagerDoc* GetAccountDoc() const;
    CAccountMgrSheet* GetSheet() const { return m_pSheet.get(); }

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- commands ----
    void OnAlwaysOnTop();

    // ---- the history displays (user-interface thread): the whole account message ----
    void ShowAccountHistory(std::string_view message);
    void ShowHistoricalTrades(std::string_view message);
    void ShowHistoricalStatistics(std::string_view message);
    void ShowHistoricalLongShort(std::string_view message);

    // Refreshes the pages of the mask whose windows exist (user-interface thread).
    void RefreshPages(uint32_t mask);

    // ---- state for tests and the presenter ----
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    uint64_t Handled() const { return m_pWorker ? m_pWorker->Handled() : 0; }
    bool WorkerRunning() const { return m_pWorker != nullptr && !m_pWorker->HasEnded(); }
    bool IsInitialised() const { return m_pShared->initialised.load(); }
    // Pages handed over by the worker and not yet refreshed.
    bool RefreshPending() const { return m_pShared->pending.load() != 0; }
    // How often the page of one AccountManagerRefresh bit was asked to refresh (the seam that
    // shows which pages a message reaches).
    int RefreshCount(uint32_t bit) const;
    void ResetRefreshCounts() { m_RefreshCounts.fill(0); }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnAccountRefresh(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);

private:
    // What the worker and the window share; the worker co-owns it.
    struct Shared {
        std::atomic<bool> initialised{false};
        std::atomic<uint32_t> pending{0};
        pf::HWND hwnd{};   // set before initialised
        std::mutex lock;
        std::array<std::string, 4> history;   // under lock: the newest 'e', 's', 'i', 'p' replies
    };
    static void Work(Shared& shared, const char* message, int length);

    void StartWorker();
    void StopWorker();
    void SubscribePositions();
    void UnsubscribePositions();

    std::unique_ptr<CAccountMgrSheet> m_pSheet;
    CAccountManagerDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    std::shared_ptr<Shared> m_pShared;
    std::unique_ptr<CRingWorker> m_pWorker;
    bool m_bSubscribed = false;
    std::array<int, kAmrBitCount> m_RefreshCounts{};
};
