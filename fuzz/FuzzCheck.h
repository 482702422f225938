#pragma once
// A property check inside a fuzz target: a failure aborts, which libFuzzer reports as a crash
// with the input that caused it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                        \
    do {                                                                        \
        if (!(cond)) {                                                          \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)
