// Colouring a 64 KB hotkey script in the script editor: the whole text set (fresh colours and
// letter-case rewrites) and a recolouring of text already coloured (nothing to change).
// Goal: under 20 ms for the 64 KB text.
// link: hotkeys
#include <benchmark/benchmark.h>

#include <string>

#include "hotkeys/ScriptEditCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace {

// Times a script edit control on text built from one repeated twelve-line block. Each benchmark
// makes its own Host, whose control gets the script setup before any text is set, and builds its
// text before the timed loop. One replaces the whole text on each pass, one recolours unchanged
// text, and one types and deletes a character in the middle.
std::string Script(size_t bytes, bool lowerCase) {
    const char* block =
        "' buy on strength\r\n"
        "Dim qty, px\r\n"
        "qty = 100\r\n"
        "If Last > BestBid And GetBidCount() > 2 Then\r\n"
        "\tSetQty qty\r\n"
        "\tSetRoute \"ARCA\"\r\n"
        "\tpx = Round(BestAsk * 1.5e-2 + 0.01, 2)\r\n"
        "\tStockBuy\r\n"
        "ElseIF Symbol = \"MSFT\" Then\r\n"
        "\tMsgBox \"no trade \" & vbCrLf & Volume\r\n"
        "End If\r\n"
        "Rem done\r\n";
    std::string s;
    while (s.size() < bytes) s += block;
    s.resize(bytes);
    if (lowerCase)
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Host {
    // Members are destroyed in reverse order, so the edit control goes before its parent, and the
    // loop goes last.
    pf::MessageLoop loop;
    pf::Wnd parent;
    CScriptEditCtrl edit;
    Host() {
        parent.Create(nullptr, pf::MakeRect(0, 0, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW, "bench");
        edit.Create(&parent, pf::MakeRect(0, 0, 300, 200), 1002, pf::WS_CHILD | pf::WS_VISIBLE | pf::ES_MULTILINE, "");
        InstallHotkeyScriptSetup(edit);
    }
};

void BM_SetScriptText(benchmark::State& state) {
    Host host;
    const std::string text = Script(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        host.edit.SetWindowText(text);
        // Emptied on each pass so that undo records cannot pile up from one pass to the next.
        host.edit.EmptyUndoBuffer();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SetScriptText)->Args({64 * 1024, 0})->Args({64 * 1024, 1})->Unit(benchmark::kMillisecond);

void BM_RecolourAll(benchmark::State& state) {
    Host host;
    host.edit.SetWindowText(Script(64 * 1024, false));
    for (auto _ : state) host.edit.ColorizeAll();
}
BENCHMARK(BM_RecolourAll)->Unit(benchmark::kMillisecond);

void BM_TypeOneCharacter(benchmark::State& state) {
    Host host;
    host.edit.SetWindowText(Script(64 * 1024, false));
    host.edit.SetSel(32 * 1024, 32 * 1024);
    for (auto _ : state) {
        host.edit.SendMessage(pf::WM_CHAR, 'x', 0);
        // 0x08 is backspace: it takes the x out again, so the text does not grow, and the reported
        // time covers both keystrokes.
        host.edit.SendMessage(pf::WM_CHAR, 0x08, 0);
    }
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
