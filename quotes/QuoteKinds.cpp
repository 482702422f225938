/*
 * Registers, for eleven kinds of quote window, the functions that build the document, the two
 * frames and the view of such a window. Nothing is built during registration: the lambdas are only
 * stored, and each call of one makes a new object. The kinds share the same two frame classes and
 * differ in their document and view.
 */
#include "quotes/QuoteKinds.h"

#include <memory>

#include "quotes/ExchangeRateConverter.h"
#include "quotes/ExchangeRateConverterDoc.h"
#include "quotes/ExchangeRateTable.h"
#include "quotes/ExchangeRateTableDoc.h"
#include "quotes/HammerDoc.h"
#include "quotes/HammerView.h"
#include "quotes/InfoBarDoc.h"
#include "quotes/InfoBarView.h"
#include "quotes/MarketView.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/NewsView.h"
#include "quotes/NewsViewDoc.h"
#include "quotes/PositionMonitorDoc.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/Ticker.h"
#include "quotes/TickerViewDoc.h"
#include "quotes/TimeAndSale.h"
#include "quotes/TimeAndSaleDoc.h"
#include "quotes/TopTenView.h"
#include "quotes/TopTenViewDoc.h"
#include "quotes/VWAPCalculation.h"
#include "quotes/VWAPCalculationDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

// A kind gets its factories only when its call here has run, so this has to come before the first
// window of these kinds is opened.
void RegisterQuoteKinds() {
    // The four functions are matched by position: document, CChildFrame, CChildFrame1, view. The
    // document lambda names its return type so that the derived pointer becomes a pointer to the
    // base inside it. The document is handed over in a unique_ptr, while frames and views are bare
    // pointers that the caller must take charge of.
    SetWindowKindFactories(WindowKind::Axe,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CHammerDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CHammerView; },
                           });
    SetWindowKindFactories(WindowKind::InfoBarView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CInfoBarViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CInfoBarView; },
                           });
    // Called before the TopList factories are set, so its work is done by the time that kind can
    // be built through them. Keep it ahead of the next call.
    InstallTopLists();
    SetWindowKindFactories(WindowKind::TopList,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CTopTenViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CTopTenView; },
                           });
    // The lambdas capture nothing, so two market views opened one after the other get separate
    // documents and views.
    SetWindowKindFactories(WindowKind::MarketView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CMarketViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CMarketView; },
                           });
    // CTicker stands in the view's place although its name does not say so; the position decides
    // the role.
    SetWindowKindFactories(WindowKind::Ticker,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CTickerViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CTicker; },
                           });
    // The kind is called TimeOfSale but its classes TimeAndSale, so a search for one name misses
    // the other.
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
    // As with the ticker, the class without a suffix is the view and the one ending in Doc is its
    // document.
    SetWindowKindFactories(WindowKind::VWAPCalculation,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CVWAPCalculationDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CVWAPCalculation; },
                           });
    // Creating the objects needs the complete classes, which is why the headers of both document
    // and view are included above for each kind.
    SetWindowKindFactories(WindowKind::ExchangeRateTable,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CExchangeRateTableDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CExchangeRateTable; },
                           });
    // A kind of its own, apart from the rate table, with its own document and view.
    SetWindowKindFactories(WindowKind::ExchangeRateConverter,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CExchangeRateConverterDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CExchangeRateConverter; },
                           });
    // A further kind needs another call of this form, with its own WindowKind value and the four
    // functions in the same order.
    SetWindowKindFactories(WindowKind::News,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CNewsViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CNewsView; },
                           });
}
