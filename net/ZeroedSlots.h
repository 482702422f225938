#pragma once
// The slots of a large fixed queue, zero-filled by the system: it maps each page when it is
// first used, so a queue that keeps up touches only its first few. A fill up front (megabytes
// for the receive ring or a send queue) would fault in every page at once and, on a busy
// machine, hold up whatever made it for tens of milliseconds.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct CFreeZeroedSlots {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using CZeroedSlots = std::unique_ptr<T[], CFreeZeroedSlots>;

// Zero bytes are what every slot of T starts as (its members' defaults are zero) and a slot is
// only ever copied over, so plain zero pages are slots.
template <class T>
CZeroedSlots<T> MakeZeroedSlots(size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    void* p = std::calloc(count, sizeof(T));
    if (!p) throw std::bad_alloc();
    return CZeroedSlots<T>(static_cast<T*>(p));
}
