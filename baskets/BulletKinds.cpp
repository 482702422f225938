// The bullet window kind (declared where the basket kinds call it).
void RegisterBulletKind();

#include <memory>

#include "baskets/Bullet.h"
#include "baskets/BulletDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

// Opened from layouts and from ".bul" files; no menu command opens it.
void RegisterBulletKind() {
    SetWindowKindFactories(WindowKind::Bullet,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CBulletDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CBullet; },
                           });
}
