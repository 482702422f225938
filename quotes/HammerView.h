#pragma once
// CHammerView: the Axe window ("Axe" n ".ham"). Up to four small tables side by side, one per
// stock symbol, each with five rows of the main server's Axe data (a bid-side and an ask-side
// entry per row). Each shown table with a symbol is asked for ("H1".."H4" and the key) when
// its symbol is entered, when the window opens and every 30 seconds; the server answers each
// request with one message that fills the whole table. A symbol goes to the current table (the
// one whose entry changed last); a linked or dropped symbol always goes to table 1.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread (under the subscription lock) and only copies Axe messages into the ring
// and posts WM_SERVER_DATA; the ring is drained on the user-interface thread, which touches
// the lists, the symbols and the subscriptions. The counters are atomic.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/Objects.h"
#include "quotes/HammerDoc.h"
#include "quotes/HammerTable.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"
#include "platform/ui/controls/ListCtrl.h"

class CHammerView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    // The name of the kind's links, registry, files and drag payloads.
    static constexpr const char* kKindName = "Axe";
    static constexpr int kRingSlots = CMessageRing::kCapacityAxe;
    static constexpr pf::UINT_PTR kRequestTimer = 1;
    static constexpr pf::UINT kRequestPeriodMs = 30000;
    // The symbol entry's size and the gap below it, in pixels.
    static constexpr int kEntryWidth = 80;
    static constexpr int kEntryHeight = 20;
    static constexpr int kListTop = 21;
    enum Column { kColBid, kColAsk, kColVol, kColumns };

    CHammerView();
    ~CHammerView() override;

    CHammerDoc* GetHammerDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

    // ---- commands ----
    void OnShowTables(pf::UINT id);
    void OnFont();
    void OnBackColor();
    void OnTextBackColor();
    void OnTextColor();
    void OnAlwaysOnTop();

    // The cells of the tables for the client size (table count `tables`): entries 80 x 20 at
    // each cell's top left, the lists below them.
    struct Cell {
        int x = 0, y = 0, cx = 0, cy = 0;
    };
    static std::array<Cell, kAxeTables> TableCells(int tables, int w, int h);

    // ---- state for tests and the presenter ----
    pf::ListCtrl& List(int table) { return m_Lists[static_cast<size_t>(table)]; }
    CSymbolEdit& SymbolEntry(int table) { return m_Entries[static_cast<size_t>(table)]; }
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    bool IsInitialised() const { return m_bInitialised.load(); }
    int GetTableCount() const { return m_nTableCount; }
    // 0..3; the table an entered symbol goes to.
    int GetCurrentTable() const;
    const std::string& GetTableSymbol(int table) const { return m_Symbols[static_cast<size_t>(table)]; }
    // Axe messages applied to a table, and those dropped as malformed (no ':').
    uint64_t Applied() const { return m_nApplied.load(); }
    uint64_t Malformed() const { return m_nMalformed.load(); }
    pf::COLORREF GetBackColor() const { return m_Background; }
    pf::COLORREF GetTextBackColor() const { return m_TextBackground; }
    pf::COLORREF GetTextColor() const { return m_Text; }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnTimer(pf::UINT_PTR id) override;
    void OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

    void OnEntryChanged(pf::UINT id);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    pf::LRESULT OnAxeData(pf::WPARAM, pf::LPARAM);

private:
    void HandleAxeMessage(const char* message, int length);
    void LayoutTables();
    void ApplyFont();
    void ApplyColours();
    void ClearTable(int table);
    void MakeCurrent(int table);
    // Sends the table's request when its symbol is not empty.
    void RequestTable(int table);
    // Enters the window for the table's symbol (once per symbol however many tables hold it).
    void JoinTable(int table);
    // The table lets go of its symbol; the window leaves the symbol only when no other table
    // of it still holds that symbol.
    void LeaveTable(int table);
    // Shows the table's symbol in its entry (an entry change: the table becomes current).
    void ShowEntry(int table);

    std::array<CSymbolEdit, kAxeTables> m_Entries;
    std::array<pf::ListCtrl, kAxeTables> m_Lists;
    CHammerDoc* m_pDoc = nullptr;
    std::shared_ptr<CMessageRing> m_pRing;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<uint64_t> m_nApplied{0};
    std::atomic<uint64_t> m_nMalformed{0};

    // User-interface thread.
    int m_nTableCount = 1;
    std::array<int, kAxeTables> m_Current{1, 0, 0, 0};
    std::array<std::string, kAxeTables> m_Symbols;
    // Whether the table's symbol is entered in the subscriptions for this window.
    std::array<bool, kAxeTables> m_Joined{};
    pf::COLORREF m_Background = pf::RGB(128, 128, 128);
    pf::COLORREF m_TextBackground = pf::RGB(192, 192, 192);
    pf::COLORREF m_Text = 0;
    pf::LogFont m_LogFont;
    pf::Font m_Font;
    CSymbolDropTarget m_DropTarget;
};
