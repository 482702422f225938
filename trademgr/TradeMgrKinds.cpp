/*
 * Tells the window system how to build the account manager and trade manager windows. For both
 * kinds it registers four functions that make the document, two frame classes and the view;
 * nothing is built until one is called.
 */
#include "trademgr/TradeMgrKinds.h"

#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"
#include "trademgr/AccountManager.h"
#include "trademgr/AccountManagerDoc.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMngChildWnd.h"

void RegisterTradeMgrKinds() {
    SetWindowKindFactories(WindowKind::AccountManager,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CAccountManagerDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CAccountManager; },
                           });
    // Same order as above: document, the two frames, view. The document comes back in a
    // unique_ptr, the others as raw pointers the caller takes over.
    SetWindowKindFactories(WindowKind::TradeManager,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CTradeManagerDoc>(); },
                               [] { return new CTradeMngChildWnd; },
                               [] { return new CTradeMngChildWnd1; },
                               [] { return new CTradeManager; },
                           });
}
