#pragma once
// CPositionMonitorView: the position monitor ("Position" n ".pos"), a tape of the trades and
// quotes of the symbols the account holds. Its symbols come from the trade engine's position
// lists when it is laid out; afterwards the trade engine adds a symbol when a position opens
// and removes it when the position closes (AddSymbol, RemoveSymbol), and dropped or linked
// stocks join them. Messages of its symbols are copied into its ring by OnServerMessage and
// turned into rows by a worker of its own.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread and only puts into the ring; AddSymbol and RemoveSymbol run on the
// dispatcher thread under the "Position" registry's lock (the window leaves the registry
// before it unsubscribes, so none of them runs after). The worker reads a copy of the filters
// taken under their lock and never waits for the user-interface thread. OnDestroy stops and
// joins the worker first.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/gdi/Objects.h"
#include "quotes/PositionMonitorDoc.h"
#include "quotes/PositionMonitorListCtrl.h"
#include "quotes/PrintFilters.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowWorker.h"

class CPositionMonitorView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "Position";
    static constexpr int kRingSlots = 1000;

    CPositionMonitorView();
    ~CPositionMonitorView() override;

    CPositionMonitorViewDoc* GetPositionDoc() const;
    CPositionMonitorListCtrl& List() { return m_List; }

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- the trade engine's calls (any thread) ----
    // kind 0 stock, 1 option, 2 or 3 futures. The symbol joins the table and is subscribed.
    void AddSymbol(std::string_view symbol, int kind);
    // The window leaves the symbol's subscription (with the mask it holds) and its table.
    void RemoveSymbol(std::string_view symbol, int kind);

    // ---- commands ----
    void OnFont();
    void OnBackColor();
    void OnCustomize();
    void OnColumns();
    void OnAlwaysOnTop();

    // ---- state for tests and the presenter ----
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    uint64_t Handled() const { return m_Worker.Handled(); }
    bool WorkerRunning() const { return m_Worker.Running(); }
    bool IsInitialised() const { return m_bInitialised.load(); }
    bool Level2() const { return m_bLevel2.load(); }
    prints::PrintFilter Filter() const;
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);

private:
    void PositionMonitorWorker(const char* message, int length);
    void StartWorker();
    void StopWorker();
    void LayoutList();
    // Column widths and shown flags from the document.
    void LayoutColumns();
    void ApplyColours(const PositionMonitorSettings& s);
    void ApplyFont();
    void TakeFilters(const PositionMonitorSettings& s);

    CPositionMonitorListCtrl m_List;
    CPositionMonitorViewDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    CWindowWorker m_Worker;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bLevel2{false};

    mutable std::mutex m_FilterLock;
    prints::PrintFilter m_Filter;   // under m_FilterLock

    pf::LogFont m_LogFont;
    pf::Font m_Font;
    CSymbolDropTarget m_DropTarget;
};
