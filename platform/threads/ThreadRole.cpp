/*
 * Keeps one role pointer per thread; the text itself is not copied.
 */
#include "platform/threads/ThreadRole.h"

namespace pf {

namespace {
thread_local const char* t_role = nullptr;
}  // namespace

void SetFeedThreadRole(const char* role) { t_role = role; }

const char* FeedThreadRole() { return t_role; }

}  // namespace pf
