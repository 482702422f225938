// Linked into every test program that can open a modal window: a modal call made on a feed
// thread (the socket reactor, the dispatcher, a window's worker) fails the test that made it.
// The call itself is refused at once, so the test goes on rather than hanging.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dlg/ModalHost.h"

namespace {

const bool g_installed = [] {
    pf::SetFeedThreadModalCheck([](const char* role, const std::string& what) {
        ADD_FAILURE() << what << " was opened on the " << role << " thread, which never waits for a person";
    });
    return true;
}();

}  // namespace
