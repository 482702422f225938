/*
 * Holds the subsystem object behind one atomic pointer; the release store pairs with the acquire
 * load, so a caller on another thread sees it fully built.
 */
#include "shell/MainFrameServices.h"

#include <atomic>

namespace {
IShellSubsystems g_defaultSubsystems;
std::atomic<IShellSubsystems*> g_subsystems{nullptr};
}  // namespace

IShellSubsystems& ShellSubsystems() {
    IShellSubsystems* s = g_subsystems.load(std::memory_order_acquire);
    return s != nullptr ? *s : g_defaultSubsystems;
}

void SetShellSubsystems(IShellSubsystems* subsystems) { g_subsystems.store(subsystems, std::memory_order_release); }
