#pragma once
// CADAP: the Nasdaq ADAP book window. The best five price levels of one stock on each side,
// with the total shares at each level, in a five-row grid under the symbol entry.
//
// The window subscribes its symbol for the ADAP book (mask 0x20) and asks the server for it
// ("A,6,1,<key>"); the feed (CADAPFeed) keeps the level messages in the window's ring and its
// worker writes them into the grid. Settings live in the window's ".ada" document.
//
// Threading: everything here runs on the user-interface thread except OnServerMessage (the
// dispatcher, which only copies) and the feed's worker, which reaches the window only through
// the hooks installed at the initial update: link broadcasts (safe from any thread), leaving
// the subscription, a repaint, and message boxes queued here and shown on this thread.
// Closing stops and joins the worker, and detaches it, before the grid goes.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "books/ADAPFeed.h"
#include "books/AdapListCtrl.h"
#include "platform/gdi/Objects.h"
#include "res/ids/Books.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SymbolEdit.h"

class CADAPDoc;

class CADAP : public CFormViewUpdateWnd {
public:
    // The window kind's name: link records, drags, document names.
    static constexpr const char* kKindName = "ADAP";

    CADAP();
    ~CADAP() override;

    CADAPDoc* GetAdapDoc() const;

    // ---- hooks of the data window ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // Whether a key may be subscribed and put into a request (length and separators).
    static bool IsUsableSymbolKey(std::string_view key);

    // The symbol the entry holds as current; the symbol last requested is the feed's.
    const std::string& GetEntryKey() const { return m_strEntryKey; }

    CSymbolEdit m_SymbolEdit;   // 1043
    CAdapListCtrl m_Grid;       // 1754
    CADAPFeed m_Feed;
    // Each window takes drops for itself for as long as it is open.
    CSymbolDropTarget m_DropTarget;

    // ---- framework ----
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;

    // ---- commands ----
    void OnFont();
    void OnColors();
    void OnToggleAlwaysOnTop();
    void OnUpdateToggleAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnColumnWidths(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnColumnOrder(pf::WPARAM, pf::LPARAM);
    pf::LRESULT OnShowQueuedError(pf::WPARAM, pf::LPARAM);
    void OnGridClick(pf::NMHDR* hdr, pf::LRESULT* result);

    // Applies a stored column order when it is a permutation of the grid's columns; false
    // (the order left as it is) otherwise.
    bool ApplyColumnOrder(const CADAPDoc& doc);

protected:
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    PF_DECLARE_MESSAGE_MAP()

private:
    static constexpr pf::UINT kQueuedErrorMessage = pf::WM_USER + 842;

    // Subscribes, asks the server and keeps the key in the document (nothing for an empty key).
    void RequestSymbol(const std::string& key);
    // Leaves the entry's current symbol and forgets what its ring holds.
    void LeaveEntrySymbol();
    void InstallFeedHooks();

    std::string m_strEntryKey;
    pf::Font m_Font;
    std::mutex m_ErrorLock;
    std::deque<std::string> m_Errors;   // texts of boxes the worker asked for
};
