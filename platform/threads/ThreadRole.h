#pragma once
// The role of a thread that must never wait for a person. Whoever starts a feed thread (the
// socket reactor, the dispatcher, the windows' workers) names its role on it; a modal call
// (platform/ui/dlg/ModalHost.h) made on a thread with a role is refused instead of waiting.
// An ordinary thread has no role.
//
// Threading: the role is the calling thread's own (thread-local); set it on the thread itself.

namespace pf {

// `role` must outlive the thread (a string literal); null clears it.
void SetFeedThreadRole(const char* role);
// The calling thread's role, or null.
const char* FeedThreadRole();

// A role for a scope, the previous one back at its end.
class ScopedFeedThreadRole {
public:
    explicit ScopedFeedThreadRole(const char* role) : prev_(FeedThreadRole()) { SetFeedThreadRole(role); }
    ~ScopedFeedThreadRole() { SetFeedThreadRole(prev_); }
    ScopedFeedThreadRole(const ScopedFeedThreadRole&) = delete;
    ScopedFeedThreadRole& operator=(const ScopedFeedThreadRole&) = delete;

private:
    const char* prev_;
};

}  // namespace pf
