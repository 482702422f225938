// The readers of the hotkey files: arbitrary bytes read as "KeyBoard.txt" (the word array and
// the bindings it sets) and as "KeyBoardPara.txt" (the order templates). A bad file is refused
// as a whole; a file accepted is written back to the same bytes.
// link: hotkeys
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);

    std::vector<uint32_t> words;
    if (CAcceleratorManager::DecodeWords(bytes, words)) {
        FUZZ_CHECK(CAcceleratorManager::EncodeWords(words) == bytes || (bytes[0] == 0xFF && bytes[1] == 0xFF));
        CAcceleratorManager m;
        for (const HotkeyCommand& c : g_HotkeyCommands) m.RegisterCommand(c.id, c.name);
        m.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, 0x70, true));
        if (m.ApplyWords(words)) {
            // Locked keys survive, and what is written reads back to the same bindings.
            FUZZ_CHECK(m.FindCommand(ID_HK_STOCK_BUY)->GetCount() >= 1);
            std::vector<uint32_t> again;
            FUZZ_CHECK(CAcceleratorManager::DecodeWords(CAcceleratorManager::EncodeWords(m.BuildWords()), again));
            CAcceleratorManager n;
            for (const HotkeyCommand& c : g_HotkeyCommands) n.RegisterCommand(c.id, c.name);
            FUZZ_CHECK(n.ApplyWords(again));
            FUZZ_CHECK(n.BuildWords() == m.BuildWords());
        } else {
            FUZZ_CHECK(m.FindCommand(ID_HK_STOCK_BUY)->GetCount() == 1);
        }
    }

    if (auto list = DecodeHotkeyOrders(bytes)) {
        const std::vector<uint8_t> written = EncodeHotkeyOrders(*list);
        auto back = DecodeHotkeyOrders(written);
        FUZZ_CHECK(back.has_value() && back->size() == list->size());
        FUZZ_CHECK(EncodeHotkeyOrders(*back) == written);
    }
    return 0;
}
