#include "options/OptionKinds.h"

#include <memory>

#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "shell/PersistFrames.h"
#include "options/OrderForms.h"
#include "shell/controls/WindowKinds.h"
// ---- option chain includes ----
#include "options/StockBoxOptionsView.h"
#include "options/StockBoxOptionsViewDoc.h"
// ---- end option chain includes ----

void RegisterOptionKinds() {
    // ---- option order box ----
    // "トレードツール > 注文ボックス > オプション", the chain's double click, layouts and ".optBox" files.
    SetWindowKindFactories(WindowKind::OptionOrderBox,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<COptionOrderBoxDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new COptionOrderBox; },
                           });
    // ---- end option order box ----

    // ---- option chain ----
    // "オプションチェーン" (32957), layouts and ".optChain" files.
    SetWindowKindFactories(WindowKind::Options,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CStockBoxOptionsViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CStockBoxOptionsView; },
                           });
    // ---- end option chain ----

    // ---- layout-only order forms ----
    RegisterOrderFormKinds();
    // ---- end layout-only order forms ----
}
