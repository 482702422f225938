#pragma once
// CTimeAndSaleView: the time and sales window ("TimeOfSale" n ".tim"). For one stock it shows
// the day's last prints from the server's history, then the trades as they print and, by its
// settings, the best bid and ask (Level 1) or the market makers' quotes (Level 2), newest on
// top in a CPrintListCtrl. The symbol is typed into the entry at the top left, comes from the
// window's link group or is dropped on the window.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread (under the subscription lock) and only filters (atomics) and copies into
// the ring. The worker applies the messages through CTimeAndSaleFeed, whose lock guards the
// settings copy, the symbol and the day's volume; it never waits for the user-interface
// thread: the title and the message boxes reach that thread as posted messages. OnDestroy
// stops and joins the worker before anything else goes.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gdi/Objects.h"
#include "quotes/PrintListCtrl.h"
#include "quotes/TimeAndSaleDoc.h"
#include "quotes/TimeAndSaleFeed.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/WindowWorker.h"

class CTimeAndSaleView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    // The name of the kind's links, registry and files; the drag payload's name.
    static constexpr const char* kKindName = "TimeOfSale";
    static constexpr const char* kDragName = "TimeAndSale";
    static constexpr int kRingSlots = 1000;
    // Posted by the worker to its own window: the document title from the last complete
    // Level I record.
    static constexpr pf::UINT WM_SET_DOC_TITLE = pf::WM_USER + 839;
    // Posted by the worker to its own window: show the oldest queued message box.
    static constexpr pf::UINT kNoticeMessage = pf::WM_USER + 843;

    CTimeAndSaleView();
    ~CTimeAndSaleView() override;

    CTimeAndSaleViewDoc* GetTimeAndSaleDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- commands ----
    void OnFont();
    void OnBackColor();
    void OnCustomize();
    void OnColumns();
    void OnAlwaysOnTop();

    // ---- state for tests and the presenter ----
    CPrintListCtrl& PrintList() { return m_List; }
    CSymbolEdit& SymbolEntry() { return m_SymbolEdit; }
    const CTimeAndSaleFeed& Feed() const { return m_Feed; }
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    // Messages the worker has applied.
    uint64_t Applied() const { return m_Worker.Handled(); }
    bool WorkerRunning() const { return m_Worker.Running(); }
    bool IsInitialised() const { return m_bInitialised.load(); }
    // The symbol requested now; empty when none.
    std::string GetSymbol() const { return m_Feed.GetSymbol(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnSetDocTitle(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnNotice(pf::WPARAM, pf::LPARAM);
    void OnListClick(pf::NMHDR* hdr, pf::LRESULT* result);

private:
    void TimeSaleWorker(const char* message, int length);
    // Requests the key: the list and the ring start over, the window subscribes by its level,
    // and the history and the subscriptions are asked for.
    void SubscribeSymbol(const std::string& key);
    // Leaves the key with the mask the window holds for it.
    void LeaveSymbol(const std::string& key);
    uint32_t HeldMask(const std::string& key);
    uint32_t LevelMask() const;
    void ApplyColumnWidths();
    void ApplyColours();
    void ApplyFont();
    void Layout(int cx, int cy);
    void PostNotice(std::string text);
    void StartWorker();
    void StopWorker();

    CPrintListCtrl m_List;
    CTimeAndSaleFeed m_Feed{m_List};
    CSymbolEdit m_SymbolEdit;
    CTimeAndSaleViewDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    CWindowWorker m_Worker;
    std::atomic<bool> m_bInitialised{false};

    // The symbol entry's current key (user-interface thread).
    std::string m_strEntryKey;
    // Copies of the document's settings (user-interface thread); the feed has its own.
    CTimeAndSaleFilter m_Filter;
    std::array<int32_t, CTimeAndSaleDocData::kShownCount> m_Shown{1, 1, 1, 1, 0};
    pf::COLORREF m_Background = 0;
    pf::LogFont m_LogFont;
    pf::Font m_Font;

    std::mutex m_PostLock;
    std::pair<std::string, std::string> m_Title;   // name, currency of the last complete record
    std::deque<std::string> m_Notices;
    CSymbolDropTarget m_DropTarget;
};
