#pragma once
// CAlertsView: the upper pane of the triggered-alerts window (the kind "Alerts", form 180): under
// the caption "General Alerts" the general alerts the server reported, newest on top; it also
// takes the events of fired specific alerts for the lower pane (CSpecificAlertView).
//
// Every open window gets every alert event through OnServerMessage (the trade engine walks the
// "Alerts" registry). At its first update the window shows the last 30 events of
// "GeneralAlertEvent.txt" (and has the lower pane show those of "SpecificAlertEvent.txt").
//
// Threading: OnServerMessage runs on the producer's thread under the registry's lock and only
// puts the frame into the ring; alert events are never dropped there (a full ring moves them to
// its overflow list). The worker is the ring's one reader: it takes the frames in order, makes
// rows of them and hands the rows over (CAlertsIntake), then posts WM_SERVER_DATA; the rows are
// added to the lists on the user-interface thread only, in the order the frames came. Events
// delivered while the window opened, and therefore already in the logs it reads, show once.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "alerts/AlertEvents.h"
#include "alerts/AlertListCtrl.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/Static.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

class CAlertsViewDoc;
class CSpecificAlertView;
namespace pf {
class Menu;
}

// The rows the worker made, waiting for the user-interface thread; co-owned by the worker.
class CAlertsIntake {
public:
    // Makes the row of one frame and keeps it; false when the frame gave no row. Posts
    // WM_SERVER_DATA to the window unless a post is on its way.
    bool Take(const char* message, int length);
    // Moves out what waits, each pane's rows oldest first.
    void TakeRows(std::deque<AlertEventRow>& general, std::deque<AlertEventRow>& specific);
    void SetWindow(pf::HWND hwnd) { hwnd_.store(hwnd.Value()); }
    uint64_t Handled() const { return handled_.load(); }

private:
    std::mutex lock_;
    // Each at most the lists' 30 rows: an older row would be pushed off its list anyway.
    std::deque<AlertEventRow> general_;
    std::deque<AlertEventRow> specific_;
    std::atomic<bool> postOutstanding_{false};
    std::atomic<uint64_t> hwnd_{0};
    std::atomic<uint64_t> handled_{0};
};

class CAlertsView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = 1000;

    CAlertsView();
    ~CAlertsView() override;

    CAlertsViewDoc* GetAlertsDoc() const;
    // The lower pane of the same frame, or null.
    CSpecificAlertView* GetSpecificPane() const;
    CAlertListCtrl& GetList() { return list_; }
    const std::shared_ptr<CMessageRing>& Ring() const { return ring_; }
    // Frames the worker has handled (rows made or not).
    uint64_t Handled() const { return intake_->Handled(); }
    bool IsReady() const { return ready_.load(); }

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- commands (user-interface thread) ----
    void OnFont();
    void OnColors();
    void OnAlwaysOnTop();
    void OnSaveAs();
    bool PrepareContextMenu(pf::Menu& popup) const;
    // Gives the rows of the upper list the document's colours of their kinds.
    void RecolorRows();
    // Adds the rows handed over (or, without a worker, made here from the ring); how many.
    int ApplyPendingRows();

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    void ApplyColours();
    void ApplyRow(const AlertEventRow& row);
    // The events queued before the logs were read: those the logs hold are dropped, the others
    // shown after the logs' rows.
    void SettleEarlyEvents(int queued, const AlertLogTail& general, const std::deque<std::string>& specificLines);
    void StartWorker();
    void StopWorker();

    CAlertListCtrl list_;
    pf::Static title_;
    pf::Font font_;
    std::shared_ptr<CMessageRing> ring_;
    std::shared_ptr<CAlertsIntake> intake_;
    std::unique_ptr<CRingWorker> worker_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> uiDrain_{false};   // no worker: the user-interface thread empties the ring
    bool laidOut_ = false;
};
