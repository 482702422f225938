#pragma once
// CEcnBookView: the ECN book windows' shared window (ARCA, INET, NYSE, INCA). One symbol's
// book in two lists, bids left and asks right, fed by the book messages that the dispatcher
// routes to the window: OnServerMessage only filters and copies into the window's ring; a
// worker of its own (CWindowWorker) applies them to the lists. The window subscribes its symbol
// with its own mask, joins a link group under its window name, takes and gives dragged
// symbols, keeps its settings in a CEcnBookDoc named "<name><n><extension>", and has the
// font, colours and always-on-top commands of its context menu.
//
// A derived window gives its Traits (names, kind, mask, ring size, form, menu and command ids)
// and its lists and message handling through the virtuals below. CEcnOrderBookView is the
// derived form with two CBookListCtrl and the ECN order messages ('@', 'B', 'S', 'R', 'X' and
// a snapshot kind); ARCA and INET are that with their traits.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread (under the subscription lock) and AcceptMessage with it: both touch only
// atomics and the ring. ApplyMessage runs on the worker: it changes the lists (each under its
// own lock), reads the snapshot flags (atomics) and the symbol (under its lock), and reaches the
// user-interface thread only by posted messages (redraw, message boxes); it never waits for
// that thread. The worker starts once the window is initialised (messages that come earlier
// wait in the ring) and is stopped and joined in OnDestroy before the lists go.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "books/BookListCtrl.h"
#include "books/EcnBookDoc.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Static.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "shell/controls/WindowRegistry.h"
#include "shell/controls/WindowWorker.h"
#include "shell/WindowLinks.h"

class CColorListCtrl;

class CEcnBookView : public CFormViewUpdateWnd {
public:
    // What the vertical scroll bar a list shows on screen takes of its width.
    static constexpr int kScrollBarRoom = 18;
    // The room beside a list's vertical scroll bar: all of it for a list that has none (the book
    // lists' form gives them none; a strip kept for one showed the list's black background).
    static int RoomBesideScrollBar(const pf::Wnd& list) {
        const int w = list.GetClientRect().Width();
        return (list.GetStyle() & pf::LVS_NOSCROLL) != 0 ? w : std::max(0, w - kScrollBarRoom);
    }

    struct Traits {
        const char* windowName;        // "ARCA": registry names, link records, drag payload, file names
        WindowKind kind;               // registry and [PageNum] limit
        const char* extension;         // ".arc"
        uint32_t mask;                 // its bit in g_MainSubscriptions (the registry sends the request)
        int ringCapacity;              // messages waiting before the oldest is dropped
        pf::UINT formId;
        pf::UINT contextMenuId;
        pf::UINT fontCommand, colorsCommand, alwaysOnTopCommand;
        bool redrawWholeView;          // a snapshot freezes the view (true) or the two lists
        bool linksBeforeSubscription;  // at close: leave the link records before the subscription
    };

    // Posted to the window itself by the worker: wParam kRedrawOff / kRedrawOn, or kNotice
    // (show the oldest queued message box).
    static constexpr pf::UINT kWorkerMessage = pf::WM_USER + 840;
    enum : pf::WPARAM { kRedrawOff = 0, kRedrawOn = 1, kNotice = 2 };

    explicit CEcnBookView(const Traits& traits);
    ~CEcnBookView() override;

    const Traits& GetTraits() const { return m_Traits; }
    CEcnBookDoc* GetBookDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- state, readable from any thread ----
    std::string GetSymbol() const;
    bool IsSnapshotAwaited() const { return m_bSnapshotAwaited.load() != 0; }
    bool IsInitialised() const { return m_bInitialised.load(); }
    // The window's ring (its worker co-owns it).
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    // Messages the worker has applied; snapshots repainted at their end marker; link
    // broadcasts made.
    uint64_t Applied() const { return m_Worker.Handled(); }
    int SnapshotRepaints() const { return m_nSnapshotRepaints.load(); }
    int LinkBroadcasts() const { return m_nLinkBroadcasts.load(); }
    bool WorkerRunning() const { return m_Worker.Running(); }
    CSymbolEdit& SymbolEntry() { return m_SymbolEdit; }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

    // The context-menu commands (also reachable by their command ids).
    void OnFont();
    void OnColors();
    void OnAlwaysOnTop();

protected:
    // ---- what a derived window gives ----
    // The two lists (form controls 1089 and 1090).
    virtual CColorListCtrl& BidListCtrl() = 0;
    virtual CColorListCtrl& AskListCtrl() = 0;
    // Columns and rows of a new list (full-row selection and grid lines are set already).
    virtual void SetupList(CColorListCtrl& list) = 0;
    // Column widths for a client area `clientWidth` wide: by default column 0 (the hidden
    // reference) 0, columns 1 and 2 a quarter of the width each.
    virtual void SizeColumns(CColorListCtrl& list, int clientWidth);
    // Both books emptied (any thread).
    virtual void ClearBooks() = 0;
    // The seven level colours into both lists, re-applied to the rows shown.
    virtual void ApplyLevelColors(const std::array<pf::COLORREF, 7>& colors) = 0;
    // Dispatcher thread: whether the message goes into the ring. Atomics only.
    virtual bool AcceptMessage(const char* message, int length) = 0;
    // Worker thread: one message from the ring (NUL-terminated after `length`).
    virtual void ApplyMessage(const char* message, int length) = 0;
    // The boxes of a refused snapshot ('*' unknown symbol, '$' not permitted); by default
    // "'%s' %s" and "%s '%s'.(<name>)" with the error icon.
    virtual void ReportUnknownSymbol(const std::string& symbol);
    virtual void ReportNotPermitted(const std::string& symbol);

    // ---- snapshot steps for ApplyMessage (worker thread) ----
    // The snapshot ended: an empty snapshot clears the books, otherwise the frozen lists are
    // repainted once; the flags fall and a pending broadcast goes to the link group.
    void EndSnapshot(const std::string& symbol);
    // '*' / '$': flags fall, the subscription of `symbol` goes, the books are cleared, and
    // the box is queued for the user-interface thread (the worker goes on).
    void RefuseSnapshot(const std::string& symbol, bool notPermitted);
    // A snapshot row follows: a pending broadcast goes out; the first row clears the books
    // and freezes their drawing.
    void BeginSnapshotRow(const std::string& symbol);
    // Queues a message box (text, MB_* flags) for the user-interface thread.
    void PostNotice(std::string text, unsigned flags);
    // The symbol named by `field` is the one subscribed now (stale snapshots are ignored).
    bool IsCurrentSymbol(std::string_view field) const;

    // ---- the framework ----
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    // The context menu's commands of the traits: handled, and enabled for the menu (the
    // always-on-top item checked, and greyed without floating frames).
    bool OnCmdMsg(pf::UINT id, int code, void* extra, pf::CmdHandlerInfo* handlerInfo) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;

    std::atomic<int> m_bSnapshotAwaited{0};
    std::atomic<int> m_bClearOnFirstRow{0};
    std::atomic<int> m_bBroadcastPending{0};

private:
    void SubscribeSymbol(const std::string& key);
    void LeaveSymbol(const std::string& key);
    void SetSymbolValue(const std::string& key);
    void ApplyLayout(int cx, int cy);
    void ApplyFont();
    void Broadcast(const std::string& symbol);
    void OnWorkerMessage(pf::WPARAM what);
    void StartWorker();
    void StopWorker();

    const Traits m_Traits;
    CSymbolEdit m_SymbolEdit;
    pf::Static m_BidCaption;
    pf::Static m_AskCaption;
    std::shared_ptr<CMessageRing> m_pRing;
    CWindowWorker m_Worker;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<int> m_nSnapshotRepaints{0};
    std::atomic<int> m_nLinkBroadcasts{0};

    mutable std::mutex m_SymbolLock;
    std::string m_strSymbol;      // the key subscribed now; empty when none
    std::string m_strEntryKey;    // the symbol entry's current key (user-interface thread)

    std::mutex m_NoticeLock;
    std::deque<std::pair<std::string, unsigned>> m_Notices;

    pf::LogFont m_LogFont;
    pf::Font m_Font;
    CSymbolDropTarget m_DropTarget;
};

// The ECN order books: two CBookListCtrl fed by '@' (clear), 'B' / 'S' (add), 'R' (replace),
// 'X' (remove) of one ECN code, and that ECN's snapshot kind.
class CEcnOrderBookView : public CEcnBookView {
public:
    CEcnOrderBookView(const Traits& traits, const char* ecnCode, char snapshotKind);

    CBookListCtrl& BidList() { return m_BidList; }
    CBookListCtrl& AskList() { return m_AskList; }

protected:
    CColorListCtrl& BidListCtrl() override;
    CColorListCtrl& AskListCtrl() override;
    void SetupList(CColorListCtrl& list) override;
    void ClearBooks() override;
    void ApplyLevelColors(const std::array<pf::COLORREF, 7>& colors) override;
    bool AcceptMessage(const char* message, int length) override;
    void ApplyMessage(const char* message, int length) override;

    // Field 1 of an order message is this window's ECN code.
    bool IsOwnEcn(const char* message, int length) const;

private:
    void ApplySnapshot(const char* message, int length);

    CBookListCtrl m_BidList;
    CBookListCtrl m_AskList;
    char m_szEcn[8];
    const char m_cSnapshotKind;
};
