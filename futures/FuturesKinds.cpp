#include "futures/FuturesKinds.h"

#include <memory>

#include "futures/FuturesBoxFrame.h"
#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/FuturesDomeFrame.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "shell/controls/WindowKinds.h"

void RegisterFuturesKinds() {
    // The DOM frame: "トレードツール > 注文ボックス > 先物ドーム", layouts and ".dom" files. The
    // template's view is the DOM pane; the frame makes the ladder and the time and sales below it.
    SetFuturesDomePaneFactories([] { return new CFuturesDepth; }, [] { return new CFuturesTimeOfSale; });
    SetWindowKindFactories(WindowKind::FuturesDome,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CFuturesDomeDoc>(); },
                               [] { return new CFuturesDomeChildFrame; },
                               [] { return new CFuturesDomeChildFrame1; },
                               [] { return new CFuturesDome; },
                           });

    // The order box: "トレードツール > 注文ボックス > 先物", layouts and ".fut" files. The
    // template's view is the box; the frame makes the bid, ask and time-and-sales panes below it.
    SetWindowKindFactories(WindowKind::Futures,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> {
                                   return std::make_unique<CStockBoxFuturesViewDoc>();
                               },
                               [] { return new CFuturesChildFrame; },
                               [] { return new CFuturesChildFrame1; },
                               [] { return new CStockBoxFuturesView; },
                           });
}
