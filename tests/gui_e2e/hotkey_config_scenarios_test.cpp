// The hotkey configuration dialog under a private X display against the simulated servers (the
// child's script in HotkeyConfigScenarios.inc): a key added to "STOCK BUY" with route INET and
// OK clicked; the program's "KeyBoard.txt" and "KeyBoardPara.txt" then hold the binding and its
// template. Screenshots of every step: <build>/artifacts/gui/hotkey_config.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class HotkeyConfigGuiE2e : public GuiE2eTest {};

TEST_F(HotkeyConfigGuiE2e, AKeyAddedInTheDialogIsWrittenWithItsTemplate) {
    StartSim(BaseConfig());
    WriteIni("[HotKey]\nEnable=1\n");
    const std::string folder = dir;
    ChildOptions o;
    o.shots = "hotkey_config";
    const ChildRun run = RunChild("hotkey_config", [folder](const std::string& sync) -> std::string {
        if (sync != "hotkey_config_saved") return "fail unexpected sync " + sync;
        std::ifstream in(folder + "/KeyBoard.txt", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<uint32_t> words;
        if (!CAcceleratorManager::DecodeWords(bytes, words)) return "fail KeyBoard.txt is missing or not a key file";
        CAcceleratorManager keys;
        for (const HotkeyCommand& h : g_HotkeyCommands) keys.RegisterCommand(h.id, h.name);
        if (!keys.ApplyWords(words)) return "fail KeyBoard.txt holds no valid bindings";
        if (!keys.IsKeyBoundToCommand("Ctrl+B", ID_HK_STOCK_BUY)) return "fail Ctrl+B is not bound to STOCK BUY";
        CAccelOrderList templates;
        if (!LoadHotkeyOrderTemplates(folder + "/KeyBoardPara.txt", templates)) return "fail KeyBoardPara.txt unreadable";
        const CAccelOrderOb* t = FindHotkeyOrder(templates, "Ctrl+B");
        if (t == nullptr) return "fail no template of Ctrl+B";
        if (t->GetRoute() != "INET" || t->GetOrderType() != "LMT" || t->GetTif() != 'D')
            return "fail the template is " + t->GetRoute() + " " + t->GetOrderType() + " " + std::string(1, t->GetTif());
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
