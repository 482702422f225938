// The password-change request as the server reads it: any bytes given to the reader never
// crash it; the transform round-trips every input both ways and never makes a framing byte;
// whatever the reader accepts composes back to a frame it reads the same.
// link: net shell_controls platform_threads platform_base
#include <cstdint>
#include <string>
#include <string_view>

#include "net/PasswordTransform.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    const std::string obscured = ObscurePasswordPayload(in);
    FUZZ_CHECK(obscured.size() == in.size());
    FUZZ_CHECK(RevealPasswordPayload(obscured) == in);
    FUZZ_CHECK(ObscurePasswordPayload(RevealPasswordPayload(in)) == in);
    for (size_t i = 0; i < in.size(); ++i) {
        const bool framing = obscured[i] == '\x01' || obscured[i] == '\x03' || obscured[i] == '\0';
        FUZZ_CHECK(!framing || obscured[i] == in[i]);
    }

    // As a whole frame, and as a payload wrapped into one.
    for (const std::string& frame : {std::string(in), "\x01g" + std::string(in) + "\x03"}) {
        const auto read = ReadChangePasswordRequest(frame);
        if (!read) continue;
        const auto again = ComposeChangePasswordRequest(*read);
        if (!again) continue;   // a field the code page cannot carry back
        const auto reread = ReadChangePasswordRequest(*again);
        FUZZ_CHECK(reread.has_value());
        FUZZ_CHECK(reread->userName == read->userName && reread->account == read->account &&
                   reread->oldPassword == read->oldPassword && reread->newPassword == read->newPassword);
    }
    return 0;
}
