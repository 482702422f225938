// The European book reader on arbitrary frames (as given, and wrapped in SOH..ETX): no crash,
// no read past the frame, and a record that composes again reads back the same.
// link: net platform_threads platform_base
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "net/MarketData.h"

#include "FuzzCheck.h"

namespace {

void Try(std::string_view frame) {
    CEuroBookMsg rec;
    const bool read = ReadEuroBook(frame, rec);
    if (read) FUZZ_CHECK(IsEuroBookFrame(frame));
    if (!read) return;
    FUZZ_CHECK(rec.level >= 0 && rec.level <= 4);
    const auto again = ComposeEuroBook(rec);
    if (!again) return;
    CEuroBookMsg back;
    FUZZ_CHECK(ReadEuroBook(*again, back));
    FUZZ_CHECK(back == rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copies so that a read past the frame is caught.
    std::unique_ptr<char[]> raw(new char[size ? size : 1]);
    if (size) std::memcpy(raw.get(), data, size);
    Try(std::string_view(raw.get(), size));

    std::unique_ptr<char[]> framed(new char[size + 2]);
    framed[0] = '\x01';
    if (size) std::memcpy(framed.get() + 1, data, size);
    framed[size + 1] = '\x03';
    Try(std::string_view(framed.get(), size + 2));
    return 0;
}
