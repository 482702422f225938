// Basket saves a client sends to the simulated main server, one frame a line: the readers accept
// only what the client's composer writes, a filed line goes back as an 'r' frame the client keeps
// with exactly the R frame's fields from the basket name on (the line index left out), and no
// copy outgrows its limit.
// link: sim net platform_threads platform_base
#include <cstdint>
#include <string>
#include <string_view>

#include "net/ServerFrame.h"
#include "sim/OrderProtocol.h"
#include "sim/SimBaskets.h"
#include "sim/SimProtocol.h"

#include "FuzzCheck.h"

namespace {

void ReadOne(std::string_view f) {
    if (const auto account = ReadBasketSaveStart(f)) {
        FUZZ_CHECK(!account->empty() && IsSafeFieldText(*account));
        FUZZ_CHECK("\x01Q," + *account + "\x03" == f);
    }
    std::string why;
    const auto saved = ReadBasketSaveLine(f, why);
    if (!saved) {
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(saved->line.size() == kBasketLineFields && saved->index >= 0);
    const auto r = ComposeStoredBasketLine(saved->line);
    FUZZ_CHECK(r && r->size() <= kMaxMainFrame);
    const auto sent = SplitFrameFields(f.substr(3, f.size() - 4));
    const auto back = SplitFrameFields(std::string_view(*r).substr(3, r->size() - 4));
    FUZZ_CHECK(sent.size() == kBasketSaveFields && back.size() == kBasketLineFields);
    FUZZ_CHECK(sent[0] == saved->account && back[0] == sent[1]);
    for (size_t i = 1; i < kBasketLineFields; ++i) FUZZ_CHECK(back[i] == sent[i + 2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CSimBasketCopies copies;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view frame = input.substr(start, end - start);
        start = end + 1;
        ReadOne(frame);
        std::string why;
        // A session on ACC1 and a connection without one, which files nothing.
        copies.OnSave(1, "ACC1", frame, why);
        why.clear();
        copies.OnSave(2, "", frame, why);
    }
    FUZZ_CHECK(!copies.Copy(""));
    if (const auto copy = copies.Copy("ACC1")) {
        FUZZ_CHECK(copy->size() <= kMaxBasketCopyLines);
        for (const SimBasketLine& l : *copy) FUZZ_CHECK(ComposeStoredBasketLine(l));
        FUZZ_CHECK(ComposeBasketList(*copy).size() == copy->size() + 2);
    }
    return 0;
}
