#pragma once
// A lock that its holder may take again; every Lock needs its Unlock.
// Also meets the standard Lockable requirements, so std::scoped_lock works with it.
#include <mutex>

namespace pf {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    bool TryLock() { return m_.try_lock(); }

    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

// Holds a CriticalSection for its scope.
class CsGuard {
public:
    explicit CsGuard(CriticalSection& cs) : cs_(cs) { cs_.Lock(); }
    ~CsGuard() { cs_.Unlock(); }
    CsGuard(const CsGuard&) = delete;
    CsGuard& operator=(const CsGuard&) = delete;

private:
    CriticalSection& cs_;
};

}  // namespace pf
