#include "baskets/BasketKinds.h"

#include <memory>

#include "baskets/Baskets.h"
#include "baskets/BasketsDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

void RegisterBulletKind();  // baskets/BulletKinds.cpp

void RegisterBasketKinds() {
    // Opened by the main menu's and tool bar's command, from layouts and from ".bas" files; the
    // kind's limit keeps it to one window.
    SetWindowKindFactories(WindowKind::Baskets,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CBasketsDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CBaskets; },
                           });
    RegisterBulletKind();
}
