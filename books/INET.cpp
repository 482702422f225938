/*
 * Fits the shared ECN order book window to the INET ECN by giving it a traits record, the ECN's
 * wire code and the texts of the two refusals; the book handling itself comes from the base class.
 */
#include "books/INET.h"

#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"

const CEcnBookView::Traits CECNBooksISLDView::kTraits = {
    "INET", WindowKind::ISLD, ".isl", kSubIsldBook, CMessageRing::kCapacityISLD,
    IDD_ISLD, IDR_ISLD_CONTEXT, ID_ISLD_FONT, ID_ISLD_COLORS, ID_ISLD_ALWAYS_ON_TOP,
    /*redrawWholeView=*/true, /*linksBeforeSubscription=*/true,
};

CECNBooksISLDView::CECNBooksISLDView() : CEcnOrderBookView(kTraits, "ISLD", 'K') {}

void CECNBooksISLDView::ReportUnknownSymbol(const std::string& symbol) {
    PostNotice("'" + symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND) + ".", pf::MB_OK | pf::MB_ICONERROR);
}

void CECNBooksISLDView::ReportNotPermitted(const std::string& symbol) {
    // Unlike the unknown-symbol notice, this one has no icon.
    PostNotice(pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + symbol + "'.(ISLAND)", pf::MB_OK);
}
