#include "quotes/QuoteKinds.h"

#include <memory>

#include "quotes/MarketView.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/PositionMonitorDoc.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/Ticker.h"
#include "quotes/TickerViewDoc.h"
#include "quotes/TimeAndSale.h"
#include "quotes/TimeAndSaleDoc.h"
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
    SetWindowKindFactories(WindowKind::Ticker,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CTickerViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CTicker; },
                           });
    SetWindowKindFactories(WindowKind::TimeOfSale,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CTimeAndSaleViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CTimeAndSaleView; },
                           });
    SetWindowKindFactories(WindowKind::Position,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CPositionMonitorViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CPositionMonitorView; },
                           });
}
