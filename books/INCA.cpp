/*
 * Joins the shared ECN book window to the INCA message decoder. Messages the base class offers go
 * to m_Book, which edits the two lists and calls back into this window when a snapshot row, its
 * end or a refusal comes in. The window owns the snapshot flags and m_Book only asks for them
 * through those callbacks. Symbol changes empty the lists here first and then pass to the base
 * class, which does the subscribing.
 */
#include "books/INCA.h"

#include <algorithm>

#include "net/Subscriptions.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"

const CEcnBookView::Traits CREDI::kTraits = {
    "INCA",
    WindowKind::INCA,
    ".inc",
    kSubIncaBook,
    CMessageRing::kCapacityStandard,
    IDD_INCA,
    IDR_INCA_CONTEXT,
    ID_INCA_FONT,
    ID_INCA_COLORS,
    ID_INCA_ALWAYS_ON_TOP,
    true,    // a snapshot freezes the whole view
    false,   // at close: the subscription goes before the link records
};

// The two lists are declared before m_Book in the class, so they exist when it takes them by
// reference and outlive it on destruction. The callbacks capture this, so the book must stay with
// the window that built it.
CREDI::CREDI()
    : CEcnBookView(kTraits),
      m_Book(m_BidList, m_AskList,
             CIncaBook::Host{
                 [this] { return m_bSnapshotAwaited.load() != 0; },
                 [this](std::string_view symbol) { return IsCurrentSymbol(symbol); },
                 [this](const std::string& symbol) { BeginSnapshotRow(symbol); },
                 [this](const std::string& symbol) { EndSnapshot(symbol); },
                 [this](const std::string& symbol, bool notPermitted) { Refuse(symbol, notPermitted); },
             }) {}

CREDI::~CREDI() = default;

std::unique_ptr<pf::Wnd> CREDI::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    // The captions have ids of their own in this form; the shared window lays them out under
    // the other books' ids.
    if (item.id == IDC_INCA_BID_CAPTION || item.id == IDC_INCA_ASK_CAPTION) {
        // The template is const, so a copy carries the new id; its other fields stay as the form
        // defines them.
        pf::ControlTemplate caption = item;
        caption.id = item.id == IDC_INCA_BID_CAPTION ? IDC_BOOK_BID_CAPTION : IDC_BOOK_ASK_CAPTION;
        return CEcnBookView::CreateFormControl(caption, pixelRect);
    }
    return CEcnBookView::CreateFormControl(item, pixelRect);
}

void CREDI::SetupList(CColorListCtrl& list) {
    // Column 0 has no width: it is there for the order reference and not for reading.
    list.InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, 0);
    list.InsertColumn(1, "Price", pf::LVCFMT_RIGHT, 60);
    list.InsertColumn(2, "Shares", pf::LVCFMT_RIGHT, 60);
    list.InsertColumn(3, "Routed", pf::LVCFMT_CENTER, 40);
    for (int c = 4; c < CRediBookListCtrl::kColumns; ++c) list.InsertColumn(c, "", pf::LVCFMT_LEFT, 20);
    // The cast holds because BidListCtrl and AskListCtrl hand out only CRediBookListCtrl objects.
    static_cast<CRediBookListCtrl&>(list).ClearBook();
}

void CREDI::SizeColumns(CColorListCtrl& list, int clientWidth) {
    // The smaller of two limits keeps the three visible columns inside the list: at a client width
    // of 300 with 120 free beside the scroll bar, min(50, 40) gives 40 each.
    const int sixth = std::min(clientWidth / 6, RoomBesideScrollBar(list) / 3);
    list.SetColumnWidth(0, 0);
    for (int c = 1; c <= 3; ++c) list.SetColumnWidth(c, sixth);
}

void CREDI::ClearBooks() {
    m_BidList.ClearBook();
    m_AskList.ClearBook();
}

void CREDI::ApplyLevelColors(const std::array<pf::COLORREF, 7>& colors) {
    for (CRediBookListCtrl* list : {&m_BidList, &m_AskList}) {
        for (int i = 0; i < 7; ++i) list->SetLevelColor(i, colors[static_cast<size_t>(i)]);
        list->RefreshLevelColors();
    }
}

bool CREDI::AcceptMessage(const char* message, int length) { return m_Book.Accepts(message, length); }

void CREDI::ApplyMessage(const char* message, int length) { m_Book.Apply(message, length); }

// Reached from the worker through the host callback, which is why the redraw and the notice are
// posted.
void CREDI::Refuse(const std::string& symbol, bool notPermitted) {
    // With this flag down the book's Awaited turns false, so later 'O' rows are dropped both on
    // acceptance and on application.
    m_bSnapshotAwaited.store(0);
    m_bClearOnFirstRow.store(0);
    // Drawing comes back with one repaint of whatever the lists hold.
    pf::PostMessage(GetSafeHwnd(), kWorkerMessage, kRedrawOn, 0);
    g_MainSubscriptions.Remove(symbol, this, kTraits.mask);
    PostNotice(notPermitted ? CIncaBook::NotPermittedText(symbol) : CIncaBook::UnknownSymbolText(symbol), pf::MB_OK);
}

void CREDI::EmptyLists() {
    SetRedraw(false);
    ClearBooks();
    SetRedraw(true);
    Invalidate();
}

int32_t CREDI::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    // Emptied before the new subscription, so no row of the new snapshot is lost.
    if (instrumentType == 0 && symbolKey != nullptr && *symbolKey != '\0') EmptyLists();
    return CEcnBookView::SetSymbol(symbolKey, instrumentType);
}

void CREDI::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // A linked key equal to the current symbol leaves the lists filled.
    if (instrumentType == 0 && symbolKey != nullptr && *symbolKey != '\0' && GetSymbol() != symbolKey) EmptyLists();
    CEcnBookView::ReceiveLinkedSymbol(symbolKey, instrumentType);
}

void CREDI::OnInitialUpdate() {
    CEcnBookView::OnInitialUpdate();
    // A stored key is shown without its market code, whatever the market.
    const std::string symbol = GetSymbol();
    if (!symbol.empty()) SymbolEntry().SetWindowText(DisplayLinkedSymbol(symbol));
}

bool CREDI::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    // In Win32 a zero lParam means a menu or accelerator command and not a control's notification;
    // the low word is the command id.
    if (lParam == 0 && static_cast<pf::UINT>(wParam & 0xFFFF) == kTraits.fontCommand) {
        // Kept for comparison, so that closing the font dialog without a change leaves the column
        // widths alone.
        const pf::LogFont before = GetLogFont();
        OnFont();
        if (!(GetLogFont() == before)) {
            // A new font widens price and shares to a quarter each; the routed mark keeps its width.
            const pf::RECT rc = GetClientRect();
            // A width of 400 gives 100 each for price and shares.
            const int w = rc.right - rc.left;
            for (CRediBookListCtrl* list : {&m_BidList, &m_AskList}) {
                if (list->GetSafeHwnd() == pf::HWND{}) continue;
                list->SetColumnWidth(1, w / 4);
                list->SetColumnWidth(2, w / 4);
            }
        }
        return true;
    }
    return CEcnBookView::OnCommand(wParam, lParam);
}
