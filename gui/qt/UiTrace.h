#pragma once
// Where the user-interface thread's time goes, off unless KV_UI_TRACE names a file: one line
// per pump, slice, flush and top-level repaint, "<what> <start ns> <duration us> <count>", and
// for the keys the presenter posts to the model and handles there ("keydown", "keyup", "key",
// the count their virtual key), times on the machine's monotonic clock (the load probe's
// clock), for finding what a key waited behind.
#include <cstdint>

namespace kvqt {

class UiTrace {
public:
    static bool On();
    static int64_t Now();
    // Writes a line for the span that began at `start` (a Now()).
    static void Span(const char* what, int64_t start, uint64_t count = 0);
};

}  // namespace kvqt
