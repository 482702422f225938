/*
 * Supplies the ADAP window kind's factories: each call builds a new document, frame or window.
 */
#include "books/ADAPKind.h"

#include <memory>

#include "books/ADAP.h"
#include "books/ADAPDoc.h"
#include "shell/PersistFrames.h"

WindowKindFactories AdapKindFactories() {
    return WindowKindFactories{
        [] { return std::make_unique<CADAPDoc>(); },
        [] { return new CChildFrame; },
        [] { return new CChildFrame1; },
        [] { return new CADAP; },
    };
}
