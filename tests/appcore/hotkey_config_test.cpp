// The hotkey configuration command: the dialog works on copies, OK makes them the program's
// and writes both files, any other answer changes nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "appcore/HotkeyDialogs.h"
#include "appcore/Subsystems.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

namespace fs = std::filesystem;

// Checks how the configuration command adopts or discards edits, with a lambda as the runner in
// place of a dialog. The command passes the runner a working manager and template list; the Edit
// helper changes both and returns the answer under test, so the Cancel and OK cases differ in that
// answer and not in the edits. Outcomes are read from the global manager and template list and
// from two files that SetUp fills with marker text. The runners are global as well and have to be
// cleared after each test.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class HotkeyConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        char tmpl[] = "/tmp/kv_hkcfg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        frame = std::make_unique<pf::FrameWnd>();
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
        StartHotkeys(frame.get());
        GetAppAcceleratorManager()->SetKeyboardFilePath((dir / "KeyBoard.txt").string());
        SetHotkeyOrderFilePath((dir / "KeyBoardPara.txt").string());
        g_HotkeyOrderList.clear();
        // Only a template is set up here: no command in the manager is bound to Ctrl+B.
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetName("Buy 100");
        t->SetKeyText("Ctrl+B");
        g_HotkeyOrderList.push_back(std::move(t));
        // Both files as they were before the dialog.
        std::ofstream(dir / "KeyBoard.txt") << "old keys";
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before a test reads it.
        std::ofstream(dir / "KeyBoardPara.txt") << "old templates";
    }
    void TearDown() override {
        // A runner left installed would break the test that expects the command to be unavailable
        // at its start.
        SetHotkeyConfigRunner({});
        SetHotkeyMakerRunner({});
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
        g_HotkeyOrderWorkList.clear();
        if (frame && frame->IsWindow()) frame->DestroyWindow();
        frame.reset();
        fs::remove_all(dir);
    }

    // A dialog that binds Ctrl+Q to "cancel last order" and renames and adds a template.
    static int Edit(CAcceleratorManager& working, CAccelOrderList& templates, int answer) {
        // The edits are made whatever the answer is, so Cancel also comes back with changed copies
        // that the command has to drop. The virtual key 'Q' with FCONTROL is the binding the tests
        // look up as "Ctrl+Q".
        working.FindCommand(ID_HK_CANCEL_LAST)->AddKey(CAccelsOb(pf::FVIRTKEY | pf::FCONTROL, 'Q', false));
        // front() needs a list that is not empty; the template from SetUp provides for that.
        templates.front()->SetName("Buy 200");
        auto extra = std::make_unique<CAccelOrderOb>();
        extra->SetKeyText("Ctrl+S");
        templates.push_back(std::move(extra));
        return answer;
    }

    pf::MessageLoop loop;
    fs::path dir;
    std::unique_ptr<pf::FrameWnd> frame;
};

TEST_F(HotkeyConfigTest, WithoutARunnerTheCommandIsUnavailable) {
    CAppSubsystems subsystems;
    EXPECT_FALSE(subsystems.HasHotkeyConfiguration());
    EXPECT_FALSE(subsystems.HasHotkeyMaker());
    // With no runner the result is 0, which is neither IDOK nor IDCANCEL, so a caller can tell it
    // from an answer.
    EXPECT_EQ(RunHotkeyConfigurationCommand(nullptr), 0);
    SetHotkeyConfigRunner([](CAcceleratorManager&, CAccelOrderList&, pf::Wnd*) { return pf::IDCANCEL; });
    SetHotkeyMakerRunner([](pf::Wnd*) { return pf::IDOK; });
    // The same object answered false above: it looks at the runners when asked and keeps no
    // earlier result.
    EXPECT_TRUE(subsystems.HasHotkeyConfiguration());
    EXPECT_TRUE(subsystems.HasHotkeyMaker());
    EXPECT_EQ(RunHotkeyMakerCommand(nullptr), pf::IDOK);
}

TEST_F(HotkeyConfigTest, CancelLeavesListBindingsAndFilesUntouched) {
    // The address is kept to show that Cancel leaves the very same object in the list, not an
    // equal copy; the name check further down catches an edit made in place.
    const CAccelOrderOb* before = g_HotkeyOrderList.front().get();
    // Counted because the expectations inside the runner would pass unnoticed if it were never
    // called.
    int runs = 0;
    SetHotkeyConfigRunner([&](CAcceleratorManager& working, CAccelOrderList& templates, pf::Wnd*) {
        ++runs;
        // The dialog sees copies of the live state.
        EXPECT_EQ(templates.size(), 1u);
        EXPECT_NE(templates.front().get(), g_HotkeyOrderList.front().get());
        EXPECT_EQ(templates.front()->GetKeyText(), "Ctrl+B");
        EXPECT_NE(&working, GetAppAcceleratorManager());
        return Edit(working, templates, pf::IDCANCEL);
    });
    EXPECT_EQ(RunHotkeyConfigurationCommand(nullptr), pf::IDCANCEL);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(g_HotkeyOrderList.size(), 1u);
    EXPECT_EQ(g_HotkeyOrderList.front().get(), before);
    EXPECT_EQ(g_HotkeyOrderList.front()->GetName(), "Buy 100");
    EXPECT_FALSE(GetAppAcceleratorManager()->IsKeyTextBound("Ctrl+Q"));
    EXPECT_TRUE(g_HotkeyOrderWorkList.empty());
    // Saving even unchanged state would replace the marker text, so this catches any write on
    // Cancel.
    EXPECT_EQ(Read(dir / "KeyBoard.txt"), "old keys");
    EXPECT_EQ(Read(dir / "KeyBoardPara.txt"), "old templates");
}

TEST_F(HotkeyConfigTest, OkTakesTheCopiesAndWritesBothFiles) {
    SetHotkeyConfigRunner([](CAcceleratorManager& working, CAccelOrderList& templates, pf::Wnd*) {
        return Edit(working, templates, pf::IDOK);
    });
    EXPECT_EQ(RunHotkeyConfigurationCommand(nullptr), pf::IDOK);
    // One template from SetUp plus the one Edit appends; the ASSERT also guards the indexing
    // below.
    ASSERT_EQ(g_HotkeyOrderList.size(), 2u);
    EXPECT_EQ(g_HotkeyOrderList[0]->GetName(), "Buy 200");
    EXPECT_EQ(g_HotkeyOrderList[1]->GetKeyText(), "Ctrl+S");
    EXPECT_TRUE(g_HotkeyOrderWorkList.empty());
    EXPECT_TRUE(GetAppAcceleratorManager()->IsKeyTextBound("Ctrl+Q"));
    // The frame's table was rebuilt with the new key.
    bool inTable = false;
    // Key and command must match in the same entry, so Ctrl+Q bound to another command does not
    // count.
    for (const pf::AccelEntry& e : GetAppAcceleratorManager()->GetFrameTable())
        inTable |= e.key == 'Q' && e.cmd == ID_HK_CANCEL_LAST;
    EXPECT_TRUE(inTable);

    // The files hold the new state: read back, they give the same templates and bindings.
    CAccelOrderList reread;
    ASSERT_TRUE(LoadHotkeyOrderTemplates((dir / "KeyBoardPara.txt").string(), reread));
    ASSERT_EQ(reread.size(), 2u);
    EXPECT_EQ(reread[0]->GetName(), "Buy 200");
    std::vector<uint32_t> words;
    const std::string keys = Read(dir / "KeyBoard.txt");
    ASSERT_TRUE(CAcceleratorManager::DecodeWords(std::vector<uint8_t>(keys.begin(), keys.end()), words));
    // Comparing whole word lists covers every binding, not just Ctrl+Q: the file must decode to
    // exactly what the live manager would write now.
    EXPECT_EQ(words, GetAppAcceleratorManager()->BuildWords());
}

}  // namespace
