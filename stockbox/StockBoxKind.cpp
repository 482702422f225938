/*
 * Registers the factories for the stocks window kind, each building a new object per call: the
 * document is handed over in a unique_ptr, the two frames and the box as raw pointers.
 */
#include "stockbox/StockBoxKind.h"

#include <memory>

#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

void RegisterStockBoxKind() {
    SetWindowKindFactories(WindowKind::Stocks, WindowKindFactories{
                                                   [] { return std::make_unique<CStockBoxDoc>(); },
                                                   [] { return new CChildFrame; },
                                                   [] { return new CChildFrame1; },
                                                   [] { return new CStockBox; },
                                               });
}
