/*
 * Registers how to build the document, frames and view of five book window kinds. Four share one
 * template, while ADAP brings its own factories.
 */
#include "books/BookKinds.h"

#include <memory>

#include "books/ADAPKind.h"
#include "books/ARCA.h"
#include "books/INET.h"
#include "books/INCA.h"
#include "books/INCADoc.h"
#include "books/NYSE.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

namespace {

// Only the document and view types differ between kinds; the two frame classes are the same. Both
// types must be constructible without arguments.
template <class Doc, class View>
WindowKindFactories BookFactories() {
    return WindowKindFactories{
        [] { return std::make_unique<Doc>(); },
        [] { return new CChildFrame; },
        [] { return new CChildFrame1; },
        [] { return new View; },
    };
}

}  // namespace

void RegisterBookKinds() {
    SetWindowKindFactories(WindowKind::ARCA, BookFactories<CARCADoc, CARCA>());
    SetWindowKindFactories(WindowKind::ISLD, BookFactories<CECNBooksISLDViewDoc, CECNBooksISLDView>());
    SetWindowKindFactories(WindowKind::INCA, BookFactories<CREDIDoc, CREDI>());
    SetWindowKindFactories(WindowKind::NYSE, BookFactories<CNYSEDoc, CNYSE>());
    SetWindowKindFactories(WindowKind::ADAP, AdapKindFactories());
}
