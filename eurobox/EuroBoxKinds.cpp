/*
 * Hands the shell the factories from which a Euronext or Xetra order box is built: document, two
 * frame classes and view. Both kinds share the frames and differ in document and view.
 */
#include "eurobox/EuroBoxKinds.h"

#include <memory>

#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

// No window is made here: each lambda creates a new object when the shell calls it. The document
// comes owned by a unique_ptr, the others as raw pointers.
void RegisterEuroBoxKinds() {
    // Opened from ".eur" and ".xet" files, from layouts and (Xetra) from the default layout.
    SetWindowKindFactories(WindowKind::Euronext,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CEuronextDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CEuronext; },
                           });
    SetWindowKindFactories(WindowKind::Xetra,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> {
                                   return std::make_unique<CStockBoxXetraViewDoc>();
                               },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CStockBoxXetraView; },
                           });
}
