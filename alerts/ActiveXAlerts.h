#pragma once
// CActiveXAlerts: the window that hosts the outside alert controls ("TradeIdeasAlerts", opened
// by "トレードアイディアアラーム" and from layouts as "ActiveXAlerts").
//
// The controls (AlertControl.h) do their own work. The window gives the alert control its two
// configuration strings from the document, three menu entries, the user's name and a one-way
// token of the session (never the password), and keeps the control's symbol lists and the trade
// engine's CSymbolListSet in step (ActiveXAlertsLists.cpp): it reads the control's lists once
// per run, makes sure the fixed lists "LONG POSITION", "SHORT POSITION" and "RECENT TRADE"
// exist, fills the position lists from the account and keeps them current as executions
// arrive, adds linked windows' symbols to "RECENT TRADE", and writes the user's edits from the
// symbol list dialog back. A symbol the user picks in the control is broadcast to the window's
// link group ("Alerts").
//
// Intake: 0x04 and 0x05 (a symbol entered or left a long or short position: SOH, type, key,
// ",", kind, ",", 'L' or 'S', ETX), 0x06 (a linked symbol: SOH, 0x06, key, ",", kind, ETX)
// and 'k' (the log-in data is complete: the position lists are built again).
//
// Threading: OnServerMessage runs on the dispatcher's or the engine's thread (or the linking
// window's) and only copies into the ring; everything else, every call into the controls
// and every use of the symbol-list set run on the user-interface thread, which drains the ring
// on WM_SERVER_DATA once the window is initialised. No lock is held while a control is called.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/AlertControl.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

class CActiveXAlertsDoc;
class CSymbolListSet;
namespace pf { class CmdUI; class Menu; }

// One intake message taken apart. For 0x04 and 0x05 the symbol is the key without its market
// code; for 0x06 the whole key; for 'k' nothing.
struct COutsideAlertMessage {
    char type = 0;
    std::string symbol;
    int32_t kind = 0;
    char side = ' ';
};
// Null for a message the window does not take (another type, too short, no symbol).
std::optional<COutsideAlertMessage> ParseOutsideAlertMessage(const char* message, int length);

class CActiveXAlerts : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = CMessageRing::kCapacityOutsideAlert;
    static constexpr const char* kKindName = "TradeIdeasAlerts";   // "TradeIdeasAlerts<n>.tra"
    static constexpr const char* kExtension = ".tra";
    static constexpr const char* kLinkName = "Alerts";
    static constexpr const char* kLongList = "LONG POSITION";
    static constexpr const char* kShortList = "SHORT POSITION";
    static constexpr const char* kRecentList = "RECENT TRADE";
    static constexpr int kBarHeight = 25;
    static constexpr const char* kSaveFilter = "TradeIdeas Files (*.tra)|*.tra|All Files (*.*)|*.*||";
    static constexpr const char* kListsNotSavedText = "シンボルリストを保存できませんでした";
    static constexpr const char* kNotSavedText = "ファイルを保存できませんでした";
    // The entries the window adds to the control's menu.
    static constexpr const char* kMenuEditLists = "Edit Symbol List";
    static constexpr const char* kMenuAlwaysOnTop = "Always On Top";
    static constexpr const char* kMenuSaveAs = "Save As ...";

    CActiveXAlerts();
    ~CActiveXAlerts() override;

    CActiveXAlertsDoc* GetAlertsDoc() const;

    // ---- hooks ----
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- events of the controls ----
    void OnSymbolSelected();
    void OnControlCommand(int32_t commandId);
    void OnListsChanged();
    void OnListContents();

    // ---- commands ----
    void OnEditSymbolList();
    void OnAlwaysOnTop();
    // Asks for a file name and writes the document there; a failed write is reported.
    void OnSaveAs();
    // A command of the context menu (or the control's menu): 33300, 33299 or Save As.
    void RunCommand(pf::UINT commandId);
    void PrepareContextMenu(pf::Menu& popup) const;

    // ---- the symbol lists (ActiveXAlertsLists.cpp) ----
    void ReadListCollection(CAlertListCollectionDispatch& collection);
    // True when a request for a list's symbols went out.
    bool RequestNextList();
    void EnsureList(const std::string& name);
    void AddSymbolToList(const std::string& symbol, int32_t kind, char side);
    void RemoveSymbolFromList(const std::string& symbol, int32_t kind, char side);
    void RebuildPositionLists();
    // Writes the dialog's lists into the control under free ids, then deletes the old ones and
    // takes the new lists into the set. A failure on the way deletes what was written and keeps
    // the set and the control's old lists; false then.
    bool TakeDialogLists(const CSymbolListSet& edited);

    // ---- intake ----
    // One message as the ring hands it over (public for the tests and the fuzz target).
    void HandleFrame(const char* message, int length);
    const std::shared_ptr<CMessageRing>& Ring() const { return ring_; }
    bool IsInitialised() const { return initialised_.load(); }

    // ---- state ----
    int GetListsRequested() const { return listsRequested_; }
    int32_t GetPendingListId() const { return pendingListId_; }
    CSymbolListSet* GetSymbolLists() const { return symbolLists_; }
    // Calls into the controls that failed and were dropped.
    uint64_t ControlFailures() const { return controlFailures_; }
    CTradeIdeasWindowX& AlertControl() { return alertControl_; }
    CStatusBarX& BarControl() { return barControl_; }
    CGenericDispatchX& NotifierControl() { return notifierControl_; }
    void LayoutControls(int cx, int cy);

    // The configuration strings of the alert control of the window with `linkId`; false (the
    // strings unchanged) when there is no such window or its control fails.
    static bool ReadControlConfigs(int32_t linkId, std::string& dataConfig, std::string& windowConfig);
    // The one-way token the control gets in place of the password: SHA-256 of a secret of this
    // run, the user name and the password, in hex. Never the password, never reversible.
    static std::string SessionToken(std::string_view userName, std::string_view password);

    bool PreTranslateMessage(pf::MSG* msg) override;

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);
    void OnUpdateEditSymbolList(pf::CmdUI* ui);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

private:
    void OnControlEvent(pf::UINT controlId, int dispId, std::span<const DispValue> args);
    void Drain();
    void GiveSession();
    // Runs `fn`, catching what a control throws: counted and logged, false then.
    template <class Fn>
    bool Guarded(const char* what, Fn&& fn);
    void NoteControlFailure(const char* what, const char* why);
    // A fresh list object of `listId`. Without a session or list object: throws when
    // `required`, else an object that is not valid.
    CAlertSymbolListDispatch ListObject(int32_t listId, bool required = true);
    // Ids in use: the set's and every list the control enumerates.
    std::vector<int32_t> UsedListIds();
    void EndListReading();
    bool SaveDocumentTo(const std::string& path);

    CStatusBarX barControl_;
    CTradeIdeasWindowX alertControl_;
    CGenericDispatchX notifierControl_;
    std::shared_ptr<CMessageRing> ring_;
    int listsRequested_ = 0;
    CAlertListCollectionDispatch listCollection_;
    CAlertSymbolListDispatch currentList_;
    int32_t pendingListId_ = -1;
    CSymbolListSet* symbolLists_ = nullptr;   // the trade engine's; not owned
    std::atomic<bool> initialised_{false};
    uint64_t controlFailures_ = 0;
};

template <class Fn>
bool CActiveXAlerts::Guarded(const char* what, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        NoteControlFailure(what, e.what());
    } catch (...) {
        NoteControlFailure(what, "unknown failure");
    }
    return false;
}
