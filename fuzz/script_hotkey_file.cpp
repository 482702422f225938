// The reader of "ScriptHotkey.txt": arbitrary bytes read as the hotkey scripts' file. A bad file
// is refused as a whole; every text accepted fits its field with its terminator, and what is
// written from an accepted file reads back to the same scripts and the same bytes.
// link: hotkeys
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "hotkeys/ScriptHotkeyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto scripts = DecodeScriptHotkeys(std::span<const uint8_t>(data, size));
    if (!scripts) return 0;
    for (const auto& s : *scripts) {
        FUZZ_CHECK(s->GetName().size() < CScriptHotkeyObj::kNameSize);
        FUZZ_CHECK(s->GetHotkey().size() < CScriptHotkeyObj::kHotkeySize);
        FUZZ_CHECK(s->GetScript().size() < CScriptHotkeyObj::kScriptSize);
        FUZZ_CHECK(s->GetExtra().size() < CScriptHotkeyObj::kExtraSize);
    }
    const auto written = EncodeScriptHotkeys(*scripts);
    auto back = DecodeScriptHotkeys(written);
    FUZZ_CHECK(back.has_value() && back->size() == scripts->size());
    FUZZ_CHECK(EncodeScriptHotkeys(*back) == written);
    return 0;
}
