#pragma once
// Our own alert controls in the place of the outside party's: the alert window control, the
// status bar control and the notifier control, with the dispatch ids and events of
// AlertControl.h.
//
// The symbol lists live in a CStandInAlertStore (one per process unless a test makes its own),
// as the outside party kept them on its servers: every stand-in of the process sees the same
// lists, and the process's store keeps them in a file so that they outlast a restart. Asking a
// session for the list collection marks the lists changed and, soon after, fires event 16 on
// every notifier; asking a list for its symbols fires event 15 the same way. The alert window control shows every list and its
// symbols in a list control; clicking a symbol makes it the selected symbol and fires event
// 50; a right click offers the menu entries the window gave it, and picking one fires event 52.
// The session keeps the user name and the token it is given in memory only and shows neither.
//
// Threading: the user-interface thread only. The store takes its own lock so that a test may
// read it from its thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alerts/AlertControl.h"
#include "alerts/AlertListsFile.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ListCtrl.h"

class CStandInAlertStore {
public:
    // Posted to the stand-ins' windows.
    static constexpr pf::UINT kMsgListsChanged = pf::WM_APP + 0x4A1;   // notifier: fire 16
    static constexpr pf::UINT kMsgListContents = pf::WM_APP + 0x4A2;   // notifier: fire 15
    static constexpr pf::UINT kMsgRefresh = pf::WM_APP + 0x4A3;        // alert window: show the lists again
    static constexpr pf::UINT kMsgFlush = pf::WM_APP + 0x4A4;          // any of its windows: Flush

    using List = CAlertSymbolListRecord;

    // Keeps the lists in file `path` from now on: the lists become the file's (none when the
    // file is absent or empty; none, with the file kept aside and a notice, when it is
    // damaged), and every change is written through a temporary file. An empty path: the
    // lists are emptied and kept in memory only.
    //
    // A burst of changes (a list of 2,000 symbols filled one call at a time) is written and
    // shown once: the first change posts kMsgFlush to one of the store's windows and the file
    // and the viewers catch up when the user-interface thread gets to it. Without a window
    // every change is written at once; a window that goes writes what is pending.
    void KeepInFile(const std::string& path);
    const std::string& FilePath() const { return path_; }

    std::vector<List> Lists() const;
    std::optional<List> Find(int32_t id) const;
    // Names list `id` (a new empty list when the store holds none of that id).
    void Commit(int32_t id, const std::string& name);
    // False when the store holds no list of that id.
    bool Delete(int32_t id);
    bool Clear(int32_t id);
    // A symbol already in the list is not added twice.
    bool AddSymbol(int32_t id, const std::string& symbol);
    bool RemoveSymbol(int32_t id, const std::string& symbol);
    // Every list gone (a test's fresh start).
    void RemoveAll();

    // Writes what changed since the last write and refreshes the viewers; nothing when nothing
    // changed.
    void Flush();
    // Whether changes wait for Flush; how many times the file was written.
    bool HasPendingWrite() const;
    int WriteCount() const;

    bool GetChanged() const;
    void SetChanged(bool changed);
    // The lists are there to be read: changed, and event 16 on every notifier.
    void AnnounceLists();
    // The symbols of a list can be read: event 15 on every notifier.
    void AnnounceContents();

    void AddNotifier(pf::HWND h);
    void AddViewer(pf::HWND h);
    void RemoveWindow(pf::HWND h);

private:
    // Writes the lists when they are kept in a file; a failed write is logged once.
    void Save();
    // One change made: written and shown at the next Flush.
    void Changed();
    void PostToViewers();
    void PostTo(const std::vector<pf::HWND>& targets, pf::UINT message);
    List* FindLocked(int32_t id);

    mutable std::mutex lock_;
    std::vector<List> lists_;
    bool changed_ = false;
    std::vector<pf::HWND> notifiers_;
    std::vector<pf::HWND> viewers_;
    mutable std::mutex saveLock_;   // taken before lock_: the last writer writes the newest lists
    std::string path_;      // set on the user-interface thread before any change
    bool saveFailed_ = false;
    bool dirty_ = false;          // under lock_
    bool flushPosted_ = false;    // under lock_
    int writes_ = 0;              // under saveLock_
};

// The process's store; from the first stand-in made while the working directory is known, its
// lists are kept in kAlertListsFileName there.
const std::shared_ptr<CStandInAlertStore>& StandInAlertStore();

// A stand-in of the class id on `store` (the process's when null); null for another id.
std::shared_ptr<IAlertControl> MakeStandInAlertControl(std::string_view classId,
                                                       std::shared_ptr<CStandInAlertStore> store = nullptr);

class CStandInAlertControl;

// The alert window control's window: the list control of every list's symbols.
class CStandInAlertWnd : public pf::Wnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr pf::UINT kListId = 1;
    enum Column { kColList, kColId, kColSymbol };

    explicit CStandInAlertWnd(CStandInAlertControl& owner) : owner_(owner) {}
    pf::ListCtrl& List() { return list_; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnListClick(pf::NMHDR* nm, pf::LRESULT* result);
    void OnListRightClick(pf::NMHDR* nm, pf::LRESULT* result);
    // The right click was answered with the control's own menu: the context-menu message ends
    // here instead of reaching the main frame, which would show its "ファイル" menu after it.
    void OnContextMenu(pf::Wnd*, pf::POINT) override {}
    pf::LRESULT OnRefresh(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnFlush(pf::WPARAM, pf::LPARAM);

private:
    CStandInAlertControl& owner_;
    pf::ListCtrl list_;
};

class CStandInAlertControl : public CAlertWindowControlObject,
                             public std::enable_shared_from_this<CStandInAlertControl> {
public:
    explicit CStandInAlertControl(std::shared_ptr<CStandInAlertStore> store);
    ~CStandInAlertControl() override;

    // ---- IAlertControl ----
    bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) override;
    pf::Wnd* GetControlWindow() override { return wnd_.get(); }
    void Advise(AlertEventSink sink) override { sink_ = std::move(sink); }

    // ---- automation ----
    std::string GetDataConfig() override { return dataConfig_; }
    void SetDataConfig(const std::string& config) override { dataConfig_ = config; }
    std::string GetWindowConfig() override { return windowConfig_; }
    void SetWindowConfig(const std::string& config) override { windowConfig_ = config; }
    DispObject GetSession() override;
    std::string GetSelectedSymbol() override { return selected_; }
    // An entry with a command id already there takes the new text.
    void AddMenuItem(const std::string& text, int32_t commandId) override;

    // ---- what the user does in it ----
    // A symbol picked: it becomes the selected symbol and event 50 fires.
    void PickSymbol(const std::string& symbol);
    // A menu entry picked: event 52 with its text and id; false for an id it does not hold.
    bool PickMenuCommand(int32_t commandId);
    // The right click's menu at a screen point.
    void ShowMenu(pf::POINT screenPt);
    // Shows the store's lists again.
    void Refill();
    // The window is going: the store stops posting to it.
    void OnWindowDestroyed(pf::HWND h) { store_->RemoveWindow(h); }
    void FlushStore() { store_->Flush(); }

    const std::vector<std::pair<std::string, int32_t>>& MenuEntries() const { return menu_; }
    // The session's user name; whether it holds a token (never the token itself).
    std::string SessionUserName() const;
    bool SessionHasToken() const;

private:
    void Fire(int dispId, std::span<const DispValue> args);

    std::shared_ptr<CStandInAlertStore> store_;
    std::string dataConfig_;
    std::string windowConfig_;
    std::string selected_;
    std::vector<std::pair<std::string, int32_t>> menu_;
    std::shared_ptr<class CStandInSession> session_;
    AlertEventSink sink_;
    std::unique_ptr<CStandInAlertWnd> wnd_;
};
