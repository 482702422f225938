/*
 * Describes the ARCA book in one traits table and hands it to the shared order-book view.
 */
#include "books/ARCA.h"

#include "net/Subscriptions.h"
#include "res/ResourceIds.h"

const CEcnBookView::Traits CARCA::kTraits = {
    "ARCA", WindowKind::ARCA, ".arc", kSubArcaBook, CMessageRing::kCapacityStandard,
    IDD_ARCA, IDR_ARCA_CONTEXT, ID_ARCA_FONT, ID_ARCA_COLORS, ID_ARCA_ALWAYS_ON_TOP,
    /*redrawWholeView=*/false, /*linksBeforeSubscription=*/false,
};

CARCA::CARCA() : CEcnOrderBookView(kTraits, "ARCA", 'N') {}
