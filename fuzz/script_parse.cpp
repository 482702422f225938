// Lexer and parser of hotkey scripts on arbitrary text: a result or a clean error list.
// link: platform_script
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/script/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;  // the script store keeps at most 64 KiB of text
    static pf::script::Engine engine;
    auto errors = engine.Compile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& e : errors)
        if (e.line < 1 || e.description.empty()) __builtin_trap();
    return 0;
}
