#pragma once
// CInfoBarView: the index info bar ("InfoBar" n ".inf", one window at most): the US market
// clock, the DJIA, Nasdaq and S&P indices with their change, and the selected account's buying
// power, profit and loss, unrealised profit and loss and traded volumes. Its worker also keeps
// the bids and asks of the account's positions current in the trade engine's position lists.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread (or the trade engine's) and only puts into the ring. The worker sleeps on
// the ring until a message comes, computes the changed texts and colours and hands them to the
// user-interface thread (one post per burst), which alone sets the controls, the slot colours
// and their brushes. The worker co-owns everything it touches, and OnDestroy stops and joins it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/Objects.h"
#include "quotes/InfoBarDoc.h"
#include "quotes/InfoBarFeed.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

class CInfoBarView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "InfoBarView";
    static constexpr const char* kDocumentBase = "InfoBar";
    static constexpr int kRingSlots = 1000;
    static constexpr pf::UINT_PTR kClockTimer = 1;
    static constexpr pf::UINT kClockPeriodMs = 1000;
    // The worker's news for the user-interface thread.
    static constexpr pf::UINT WM_INFO_BAR_UPDATE = pf::WM_USER + 1652;

    CInfoBarView();
    ~CInfoBarView() override;

    CInfoBarViewDoc* GetInfoBarDoc() const;

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- commands ----
    void OnAlwaysOnTop();
    void OnHorizontal();

    // The control of a field (kIbMarketTime ... kIbAccount).
    static pf::UINT FieldId(int field);
    // Places every control: a column (horizontal 0) or a row (1) across the client width.
    void LayoutFields(int width);

    // ---- state for tests and the presenter ----
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    uint64_t Handled() const { return m_pWorker ? m_pWorker->Handled() : 0; }
    bool WorkerRunning() const { return m_pWorker != nullptr && !m_pWorker->HasEnded(); }
    bool IsInitialised() const;
    int GetHorizontal() const { return m_nHorizontal; }
    std::string FieldText(int field) const;
    pf::COLORREF SlotColour(int slot) const { return m_SlotColours[static_cast<size_t>(slot)]; }
    // Updates handed over by the worker and not yet applied.
    bool UpdatePending() const;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnTimer(pf::UINT_PTR id) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnUpdateHorizontal(pf::CmdUI* ui);
    pf::LRESULT OnInfoBarUpdate(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);

private:
    // What the worker and the window share; the worker co-owns it.
    struct Shared {
        CInfoBarFeed feed;                  // the worker's only
        std::mutex lock;
        InfoBarUpdate pending;              // under lock
        std::atomic<bool> posted{false};
        std::atomic<bool> initialised{false};
        pf::HWND hwnd{};
    };
    static void Work(Shared& shared, const char* message, int length);

    void StartWorker();
    void StopWorker();
    void Apply(InfoBarUpdate& update);
    void SetField(int field, const std::string& text);
    void SubscribePositions();
    void UnsubscribePositions();

    CInfoBarViewDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    std::shared_ptr<Shared> m_pShared;
    std::unique_ptr<CRingWorker> m_pWorker;
    int m_nHorizontal = 0;
    bool m_bIndicesSubscribed = false;

    // User-interface thread only.
    pf::COLORREF m_TimeText = pf::RGB(0, 255, 0);
    pf::COLORREF m_TimeBack = pf::RGB(0, 0, 0);
    std::array<pf::COLORREF, kInfoBarIndexCount> m_SlotColours;
    pf::Brush m_TimeBrush;
    std::array<pf::Brush, kInfoBarIndexCount> m_SlotBrushes;
};
