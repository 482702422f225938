// The configuration command with its real dialog installed: what the user does in the dialog
// reaches the program, its frame table and both files only through OK.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "appcore/HotkeyDialogs.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyConfigDlg.h"
#include "hotkeys/HotkeyControls.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

namespace fs = std::filesystem;

// Drives the configuration command through the real dialog and checks each place a change can
// land. The fixture loads a frame, starts the hotkeys and points both file paths into a temporary
// directory; a modal responder then works the dialog's controls before its loop runs. Results are
// read from the accelerator manager, from the frame by translating a key, and from the two files.
// The manager, the template list and the installed runner are global, so SetUp and TearDown have
// to set and clear them around each test.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes TranslateAccelerator callable from the fixture, so a test can ask the frame which command
// a key gives without sending it through a message loop.
struct KeyFrame : pf::FrameWnd {
    using pf::FrameWnd::TranslateAccelerator;
};

class HotkeyConfigDialogCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        // Key state is shared between tests: a modifier left down by an earlier one could turn a
        // plain F9 into a combination.
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_hkcdlg_XXXXXX";
        // mkdtemp fills in the X's in place, so the name has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        frame = std::make_unique<KeyFrame>();
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 400, 300}));
        StartHotkeys(frame.get());
        // Both paths are redirected before a command can run, so OK writes into this test's
        // directory.
        GetAppAcceleratorManager()->SetKeyboardFilePath((dir / "KeyBoard.txt").string());
        SetHotkeyOrderFilePath((dir / "KeyBoardPara.txt").string());
        g_HotkeyOrderList.clear();
        InstallHotkeyConfigDialog();
    }
    void TearDown() override {
        SetHotkeyConfigRunner({});
        pf::SetModalResponder({});
        // The hotkeys were started on this frame, so they are released while it still exists.
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
        g_HotkeyOrderWorkList.clear();
        if (frame && frame->IsWindow()) frame->DestroyWindow();
        frame.reset();
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
        fs::remove_all(dir);
    }

    // Runs the command; `act` works in the dialog and returns the button that ends it.
    int Command(const std::function<int(pf::Dialog&)>& act) {
        // act runs first and the button it returns is clicked last; kModalRunLoop then lets the
        // dialog's loop finish with that result. A modal that is not a dialog, such as a message
        // box, is answered with IDOK.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind != pf::ModalKind::Dialog) return pf::IDOK;
            EXPECT_EQ(req.templateId, IDD_HOTKEY_CONFIG);
            EXPECT_TRUE(req.dialog->ClickDlgButton(act(*req.dialog)));
            return pf::kModalRunLoop;
        });
        return RunHotkeyConfigurationCommand(frame.get());
    }
    // Selecting in code stands in for a click, so the LBN_SELCHANGE that a click would give is
    // sent by hand for the dialog to react to. A failed ASSERT leaves just this helper; the test
    // goes on.
    static void PickList(pf::Dialog& d, pf::UINT id, const std::string& text) {
        auto* l = dynamic_cast<pf::ListBox*>(d.GetDlgItem(id));
        ASSERT_NE(l, nullptr);
        const int at = l->FindStringExact(-1, text);
        ASSERT_GE(at, 0) << text;
        l->SetCurSel(at);
        d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::LBN_SELCHANGE), l->GetSafeHwnd().ToLParam());
    }
    // Hands the key-down and key-up straight to the edit's PreTranslateMessage, so neither focus
    // nor the message queue matters.
    static void Press(pf::Dialog& d, pf::UINT vk) {
        auto* edit = dynamic_cast<CHotkeyEdit*>(d.GetDlgItem(IDC_HKC_NEW_KEY));
        ASSERT_NE(edit, nullptr);
        pf::MSG msg;
        msg.message = pf::WM_KEYDOWN;
        msg.wParam = vk;
        edit->PreTranslateMessage(&msg);
        msg.message = pf::WM_KEYUP;
        msg.lParam = pf::MakeKeyLParam(1, 0, false, false, true, true);
        edit->PreTranslateMessage(&msg);
    }
    // Returns the command id the frame's current table holds for the key, or 0 when no entry
    // matches.
    uint32_t Translate(pf::UINT vk) const {
        pf::MSG msg;
        msg.message = pf::WM_KEYDOWN;
        msg.wParam = vk;
        return frame->TranslateAccelerator(msg, frame->GetAccelTableId());
    }

    pf::MessageLoop loop;
    fs::path dir;
    std::unique_ptr<KeyFrame> frame;
};

TEST_F(HotkeyConfigDialogCommandTest, OkWritesTheAddedKeyAndTemplateToBothFiles) {
    EXPECT_TRUE(HasHotkeyConfigRunner());
    // Cancel first: nothing is taken over and no file is written.
    EXPECT_EQ(Command([](pf::Dialog& d) {
                  PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
                  Press(d, pf::VK_F9);
                  EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_ADD));
                  return pf::IDCANCEL;
              }),
              pf::IDCANCEL);
    // ADD was clicked before Cancel, so the new key must have stayed in the dialog's copy.
    EXPECT_FALSE(GetAppAcceleratorManager()->IsKeyTextBound("F9"));
    EXPECT_FALSE(fs::exists(dir / "KeyBoard.txt"));

    EXPECT_EQ(Command([](pf::Dialog& d) {
                  PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
                  d.SetDlgItemText(IDC_HKC_NAME, "Buy F9");
                  Press(d, pf::VK_F9);
                  EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_ADD));
                  return pf::IDOK;
              }),
              pf::IDOK);
    EXPECT_TRUE(GetAppAcceleratorManager()->IsKeyBoundToCommand("F9", ID_HK_STOCK_BUY));
    // Asks the frame instead of the manager, so it fails if OK binds the key without rebuilding
    // the table.
    EXPECT_EQ(Translate(pf::VK_F9), ID_HK_STOCK_BUY);
    ASSERT_EQ(g_HotkeyOrderList.size(), 1u);
    EXPECT_EQ(g_HotkeyOrderList[0]->GetKeyText(), "F9");

    CAccelOrderList reread;
    ASSERT_TRUE(LoadHotkeyOrderTemplates((dir / "KeyBoardPara.txt").string(), reread));
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]->GetKeyText(), "F9");
    EXPECT_EQ(reread[0]->GetName(), "Buy F9");
    // No step above picks a route, so this pins the one a template gets when the user leaves it
    // alone.
    EXPECT_EQ(reread[0]->GetRoute(), "ARCA");
    // A fresh manager has no keys, so F9 can be bound in it only by what the file holds. It is
    // given the command ids before the words are applied.
    CAcceleratorManager keys;
    for (const HotkeyCommand& c : g_HotkeyCommands) keys.RegisterCommand(c.id, c.name);
    std::vector<uint32_t> words;
    const std::string bytes = Read(dir / "KeyBoard.txt");
    ASSERT_TRUE(CAcceleratorManager::DecodeWords(std::vector<uint8_t>(bytes.begin(), bytes.end()), words));
    ASSERT_TRUE(keys.ApplyWords(words));
    EXPECT_TRUE(keys.IsKeyBoundToCommand("F9", ID_HK_STOCK_BUY));
}

TEST_F(HotkeyConfigDialogCommandTest, RemovingTheLastKeyLeavesAnEmptyFrameTable) {
    GetAppAcceleratorManager()->FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F6, false));
    ASSERT_TRUE(GetAppAcceleratorManager()->UpdateFrameTable());
    // Proves F6 works beforehand; otherwise the 0 expected after the deletion would show nothing.
    ASSERT_EQ(Translate(pf::VK_F6), ID_HK_STOCK_SELL);
    auto t = std::make_unique<CAccelOrderOb>();
    // The template belongs to the binding through its key text alone, and deleting the key has to
    // drop it too.
    t->SetKeyText("F6");
    g_HotkeyOrderList.push_back(std::move(t));

    EXPECT_EQ(Command([](pf::Dialog& d) {
                  PickList(d, IDC_HKC_COMMANDS, "STOCK SELL");
                  PickList(d, IDC_HKC_KEYS, "F6");
                  EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_DELETE));
                  return pf::IDOK;
              }),
              pf::IDOK);
    EXPECT_TRUE(GetAppAcceleratorManager()->GetFrameTable().empty());
    EXPECT_EQ(Translate(pf::VK_F6), 0u);
    EXPECT_TRUE(g_HotkeyOrderList.empty());
    CAccelOrderList reread;
    // Saving no templates still has to leave a loadable file: the load succeeds and gives zero
    // entries, which differs from a failed read.
    EXPECT_TRUE(LoadHotkeyOrderTemplates((dir / "KeyBoardPara.txt").string(), reread));
    EXPECT_TRUE(reread.empty());
}

}  // namespace
