/*
 * Times user-interface work: callers take Now() before it and pass that to Span() after it, which
 * writes one line.
 */
#include "gui/qt/UiTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kvqt {
namespace {
std::FILE* File() {
    // Set up once, on the first call; a failed open leaves null, so tracing stays off until the
    // process ends.
    static std::FILE* f = [] {
        const char* path = std::getenv("KV_UI_TRACE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    return f;
}
}  // namespace

bool UiTrace::On() { return File() != nullptr; }

int64_t UiTrace::Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void UiTrace::Span(const char* what, int64_t start, uint64_t count) {
    std::FILE* f = File();
    if (f == nullptr) return;
    std::fprintf(f, "%s %lld %lld %llu\n", what, static_cast<long long>(start),
                 static_cast<long long>((Now() - start) / 1000), static_cast<unsigned long long>(count));
}

}  // namespace kvqt
