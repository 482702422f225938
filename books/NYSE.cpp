#include "books/NYSE.h"

#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/WindowLinks.h"

const CEcnBookView::Traits CNYSE::kTraits = {
    "NYSE", WindowKind::NYSE, ".nys", kSubNyseBook, CMessageRing::kCapacityStandard,
    IDD_NYSE, IDR_NYSE_CONTEXT, ID_NYSE_FONT, ID_NYSE_COLORS, ID_NYSE_ALWAYS_ON_TOP,
    /*redrawWholeView=*/false, /*linksBeforeSubscription=*/false,
};

// The ECN code and snapshot kind of the order-book base are not used: '9' and 'H' are
// handled here.
CNYSE::CNYSE() : CEcnOrderBookView(kTraits, "NYSE", 'H'), m_Book(BidList(), AskList()), m_Steps(*this) {}

void CNYSE::OnInitialUpdate() {
    m_Book.ResetMarkerPrices();
    CEcnOrderBookView::OnInitialUpdate();
    // The entry shows the key without its market code, whatever the code.
    const std::string symbol = GetSymbol();
    if (!symbol.empty()) SymbolEntry().SetWindowText(DisplayLinkedSymbol(symbol));
}

int32_t CNYSE::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    if (CEcnOrderBookView::SetSymbol(symbolKey, instrumentType) != 1) return 0;
    // The old symbol's ring is emptied by now; what it left in the marker prices goes too.
    m_Book.ResetMarkerPrices();
    // The group hears of the symbol now, not at the snapshot; once, whoever takes the flag.
    if (m_bBroadcastPending.exchange(0) != 0) BroadcastLinkSymbol(this, symbolKey, 0);
    return 1;
}

void CNYSE::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string before = GetSymbol();
    CEcnOrderBookView::ReceiveLinkedSymbol(symbolKey, instrumentType);
    if (GetSymbol() != before) m_Book.ResetMarkerPrices();
}

bool CNYSE::AcceptMessage(const char* message, int length) {
    return CNyseBook::Accepts(message, length, m_bSnapshotAwaited.load() != 0);
}

void CNYSE::ApplyMessage(const char* message, int length) { m_Book.Apply(message, length, m_Steps); }

void CNYSE::ReportUnknownSymbol(const std::string& symbol) {
    PostNotice("'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND) + ".(NYSE)", pf::MB_OK | pf::MB_ICONERROR);
}

bool CNYSE::Steps::SnapshotAwaited() const { return m_View.IsSnapshotAwaited(); }
bool CNYSE::Steps::IsCurrentSymbol(std::string_view symbol) const { return m_View.IsCurrentSymbol(symbol); }
void CNYSE::Steps::BeginRow(const std::string& symbol) { m_View.BeginSnapshotRow(symbol); }
void CNYSE::Steps::End(const std::string& symbol) { m_View.EndSnapshot(symbol); }
void CNYSE::Steps::Refuse(const std::string& symbol, bool notPermitted) { m_View.RefuseSnapshot(symbol, notPermitted); }
