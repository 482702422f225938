#include "quotes/QuoteKinds.h"

#include <memory>

#include "quotes/MarketView.h"
#include "quotes/MarketViewDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

void RegisterQuoteKinds() {
    SetWindowKindFactories(WindowKind::MarketView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CMarketViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CMarketView; },
                           });
}
