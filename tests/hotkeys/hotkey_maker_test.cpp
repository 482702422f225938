// The hotkey maker: refusals and uniqueness, trimming, the compile check's error line, search
// both ways, anchors and the remembered size, OK / Cancel, the dictionary's paste.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyMakerDlg.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptFindDlg.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DragDrop.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/controls/KeyNames.h"

namespace {

// Sits apart from the standard IDOK (1) and IDCANCEL (2), so the result of Run shows whether a
// button closed the maker or Run had to end it because the click left it open.
constexpr int kStillOpen = 99;

// Gives a test its own temp folder, profile key, script file and owner frame. The script store,
// the accelerator manager, the keyboard state and the modal responder are reached through globals,
// so SetUp resets or fills them and TearDown undoes that. Otherwise one test's scripts or held
// keys would show up in the next.
class HotkeyMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        InitKeyNameTable();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        // The test's name is part of the folder, which keeps two tests of this fixture from
        // sharing files.
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_maker_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left under the same name. A leftover
        // ScriptHotkey.txt would fail the check that Cancel writes no file.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        pf::SetRegistryKey("KvMakerTest", dir_.string());
        g_ScriptHotkeys.RemoveAll();
        // OK saves the scripts to this path, so it has to point into the temp folder before a
        // maker is opened.
        g_ScriptHotkeys.SetFilePath((dir_ / "ScriptHotkey.txt").string());
        // A fatal failure in SetUp skips the test body, but googletest still calls TearDown, so
        // TearDown has to cope with a setup that stopped at this point.
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(50, 50, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
        // Has to run before the manager is fetched below, and takes the frame, so the frame must
        // exist by now.
        StartHotkeys(&frame_);
        CAcceleratorManager* app = GetAppAcceleratorManager();
        ASSERT_NE(app, nullptr);
        app->SetKeyboardFilePath({});
        // Binds Ctrl+F5 to the first command. The refusal test types the same combination as
        // "ctrl+f5" and relies on it being taken; the check below makes sure the binding is really
        // there.
        app->FindCommand(g_HotkeyCommands[0].id)->AddKey(CAccelsOb(kKeyFlagVirtual | kKeyFlagCtrl, pf::VK_F5, false));
        ASSERT_TRUE(app->IsKeyTextBound("Ctrl+F5"));
    }
    void TearDown() override {
        // Goes in the reverse order of SetUp: the hotkeys were started with the frame, so they are
        // released while it still exists.
        ReleaseHotkeys();
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
        pf::SetRegistryKey({});
        g_ScriptHotkeys.RemoveAll();
        g_ScriptHotkeys.SetFilePath("ScriptHotkey.txt");
        // Comes last, once the registry key and the script path no longer point into the folder.
        std::filesystem::remove_all(dir_);
    }

    // Runs the maker; `act` works on it while it is open and returns the button that ends it
    // (0: none, the run ends with kStillOpen). Message boxes are answered OK and recorded;
    // other dialogs go to `other_`.
    pf::INT_PTR Run(CHotkeyMakerDlg& dlg, const std::function<int(CHotkeyMakerDlg&)>& act) {
        // DoModal asks this responder before it waits. For the maker itself the responder runs
        // `act` and ends the dialog. A message box raised meanwhile comes back into the same
        // lambda and is answered at once, so nothing waits for a user.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(req.text);
                boxFlags_.push_back(req.flags);
                return pf::IDOK;
            }
            // Other dialogs are cancelled unless the test has set `other_`, so an unexpected one
            // can't block the run.
            if (req.dialog != &dlg) return other_ ? other_(req) : pf::IDCANCEL;
            const int button = act(dlg);
            // Lets messages posted by `act` be handled while the dialog is still open, before the
            // closing button is pressed.
            loop_.PumpPending();
            if (button != 0) {
                EXPECT_TRUE(dlg.ClickDlgButton(button));
            }
            // Reached with the dialog still open when `act` returned 0 or the button was refused.
            // Ending it here keeps the loop started by the return value below from waiting for
            // input that won't come.
            if (!dlg.IsEnded()) dlg.EndDialog(kStillOpen);
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }

    // Writes straight into the three fields, replacing what they held. The key goes in as text,
    // not as key presses, so a spelling such as "ctrl+f5" reaches the maker unchanged.
    static void SetFields(CHotkeyMakerDlg& dlg, const std::string& name, const std::string& key, const std::string& script) {
        dlg.SetDlgItemText(IDC_HKM_NAME, name);
        dlg.GetHotkeyEdit().SetWindowText(key);
        dlg.GetEditor().SetWindowText(script);
    }
    // Makes `row` the single selected row and then tells the dialog of a click, as the mouse
    // would. The dialog answers the click by loading the script into its fields.
    static void SelectRow(CHotkeyMakerDlg& dlg, int row) {
        // Index -1 addresses every row in a list view, so this clears an earlier selection first.
        dlg.GetScriptList().SetItemState(-1, 0, pf::LVIS_SELECTED);
        dlg.GetScriptList().SetItemState(row, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        pf::NMHDR nm{};
        nm.hwndFrom = dlg.GetScriptList().GetSafeHwnd();
        nm.idFrom = IDC_HKM_SCRIPT_LIST;
        // The notification is built by hand because setting the item state alone is not a click.
        nm.code = pf::NM_CLICK;
        dlg.SendMessage(pf::WM_NOTIFY, IDC_HKM_SCRIPT_LIST, reinterpret_cast<pf::LPARAM>(&nm));
    }
    // Part 0 carries the messages and command strings, part 4 the caret's line and column.
    static std::string Status(CHotkeyMakerDlg& dlg, int part = 0) { return dlg.GetStatusBar().GetPaneText(part); }
    // Copies the names in list order, so a comparison checks the order as well as the content.
    static std::vector<std::string> Names(const CScriptHotkeyList& list) {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.GetCount(); ++i) out.emplace_back(list.At(i).GetName());
        return out;
    }

    std::filesystem::path dir_;
    pf::MessageLoop loop_;
    pf::FrameWnd frame_;
    std::vector<std::string> boxes_;
    // Filled together with `boxes_`, but tests that clear `boxes_` between steps leave this one
    // alone. Use back() for the latest box; the indexes of the two need not match.
    std::vector<unsigned> boxFlags_;
    // Called while DoModal is running, so whatever it captures by reference must outlive the run.
    std::function<pf::INT_PTR(pf::ModalRequest&)> other_;
};

TEST_F(HotkeyMakerTest, AddRefusesWhatTheRulesForbidAndStoresTrimmedScripts) {
    // Stored before the maker opens, since the dialog starts from the scripts the store holds; the
    // first check inside the run confirms the copy.
    g_ScriptHotkeys.Add("x = 1", "Buy", "F2");
    struct Case {
        const char* name;
        const char* key;
        const char* script;
        const char* message;
    };
    // The cases run against the same one-entry list and depend on being refused: had one been
    // added, the count of 1 checked after each would fail. " Buy " shows that the name is trimmed
    // before it is compared and quoted, while the key is quoted as typed.
    const Case cases[] = {
        {"", "", "x = 1", "Name can not be empty!"},
        {"   ", "", "x = 1", "Name can not be empty!"},
        {"A", "", " \r\n ", "VB Script can not be empty!"},
        {"Buy", "", "x = 1", "Name:Buy has been used!"},
        {" Buy ", "F9", "x = 1", "Name:Buy has been used!"},
        {"Other", "ctrl+f5", "x = 1", "HotKey:ctrl+f5 has been used!"},   // a command's key, other case
        {"Other", "F2", "x = 1", "HotKey:F2 has been used!"},             // another script's key
    };
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        EXPECT_EQ(Names(d.GetWorkingList()), std::vector<std::string>{"Buy"});
        EXPECT_EQ(d.GetScriptList().GetItemText(0, 1), "F2");
        for (const Case& c : cases) {
            boxes_.clear();
            SetFields(d, c.name, c.key, c.script);
            d.ClickDlgButton(IDC_HKM_ADD);
            EXPECT_EQ(boxes_, std::vector<std::string>{c.message}) << c.name << "/" << c.key;
            // back() on an empty vector is undefined, so a missing box must be left to the check
            // above to report.
            if (!boxFlags_.empty()) {
                EXPECT_EQ(boxFlags_.back() & pf::MB_ICONMASK, pf::MB_ICONERROR);
            }
            EXPECT_EQ(d.GetWorkingList().GetCount(), 1u);
        }
        // An empty key may repeat; blanks around name and script are dropped.
        boxes_.clear();
        SetFields(d, "  NoKey1  ", "", "\t x = 1 \r\n");
        d.ClickDlgButton(IDC_HKM_ADD);
        SetFields(d, "NoKey2", "", "y = 2");
        d.ClickDlgButton(IDC_HKM_ADD);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(Names(d.GetWorkingList()), (std::vector<std::string>{"Buy", "NoKey1", "NoKey2"}));
        EXPECT_EQ(d.GetWorkingList().At(1).GetScript(), "x = 1");
        EXPECT_EQ(d.GetScriptList().GetItemCount(), 3);
        EXPECT_EQ(Status(d), "Script added!");
        EXPECT_EQ(d.GetDlgItemText(IDC_HKM_NAME), "");
        EXPECT_EQ(d.GetEditor().GetWindowText(), "");
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, UpdateKeepsItsOwnNameAndKeyButNotAnothersAndDeleteEmpties) {
    g_ScriptHotkeys.Add("x = 1", "Buy", "F2");
    g_ScriptHotkeys.Add("y = 2", "Sell", "F3");
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        d.ClickDlgButton(IDC_HKM_UPDATE);   // no selection: nothing happens
        EXPECT_TRUE(boxes_.empty());

        // Rows count from 0, so this is "Sell", the second script added.
        SelectRow(d, 1);
        EXPECT_EQ(d.GetDlgItemText(IDC_HKM_NAME), "Sell");
        EXPECT_EQ(d.GetHotkeyEdit().GetWindowText(), "F3");
        EXPECT_EQ(d.GetEditor().GetWindowText(), "y = 2");
        // Name and key stay as loaded, so the uniqueness check has to leave out the entry being
        // updated; otherwise "Sell" would clash with itself.
        d.GetEditor().SetWindowText("y = 3");
        d.ClickDlgButton(IDC_HKM_UPDATE);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(d.GetWorkingList().At(1).GetScript(), "y = 3");
        EXPECT_EQ(Status(d), "Script updated!");
        EXPECT_EQ(d.GetEditor().GetWindowText(), "");

        // The successful update emptied the fields, so the row is picked again to load them.
        SelectRow(d, 1);
        d.SetDlgItemText(IDC_HKM_NAME, "Buy");
        d.ClickDlgButton(IDC_HKM_UPDATE);
        // Puts the entry's own name back so that the key is the sole conflict. The refused update
        // kept the selection, so the row need not be clicked again.
        d.SetDlgItemText(IDC_HKM_NAME, "Sell");
        d.GetHotkeyEdit().SetWindowText("F2");
        d.ClickDlgButton(IDC_HKM_UPDATE);
        // One box for each refused update, in order; no box had been recorded before them.
        EXPECT_EQ(boxes_, (std::vector<std::string>{"Name:Buy has been used!", "HotKey:F2 has been used!"}));
        EXPECT_EQ(d.GetWorkingList().At(1).GetHotkey(), "F3");

        SelectRow(d, 0);
        d.ClickDlgButton(IDC_HKM_DELETE);
        EXPECT_EQ(Names(d.GetWorkingList()), std::vector<std::string>{"Sell"});
        EXPECT_EQ(Status(d), "Script removed!");
        EXPECT_EQ(d.GetDlgItemText(IDC_HKM_NAME), "");
        d.ClickDlgButton(IDC_HKM_DELETE_ALL);
        EXPECT_EQ(d.GetWorkingList().GetCount(), 0u);
        EXPECT_EQ(d.GetScriptList().GetItemCount(), 0);
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, CompileErrorSelectsItsLineAndTheCompileCommandReports) {
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        // "If Then" is the third line and the one that doesn't compile. The valid lines around it
        // show that the error's line number is turned into the right selection.
        SetFields(d, "Bad", "", "x = 1\r\ny = 2\r\nIf Then\r\nz = 3");
        d.ClickDlgButton(IDC_HKM_ADD);
        EXPECT_EQ(boxes_.size(), 1u);   // the site's error box, once
        if (!boxes_.empty()) {
            EXPECT_NE(boxes_[0].find("Line 3: "), std::string::npos) << boxes_[0];
        }
        EXPECT_EQ(d.GetWorkingList().GetCount(), 0u);
        EXPECT_EQ(d.GetEditor().GetSelText(), "If Then");
        EXPECT_EQ(pf::GetFocus(), &d.GetEditor());

        // The compile command reports in the status bar and leaves the caret alone.
        boxes_.clear();
        // Drops the selection left by the failed Add. The bad script is still in the editor, so if
        // the compile command selected the line again, the empty selection expected below would
        // show it.
        d.GetEditor().SetSel(0, 0);
        d.SendMessage(pf::WM_COMMAND, ID_HKM_COMPILE);
        EXPECT_EQ(Status(d), "Compiling fail.");
        EXPECT_EQ(d.GetEditor().GetSelText(), "");
        d.GetEditor().SetWindowText("HotkeyScriptObject.SetQty 100");
        d.SendMessage(pf::WM_COMMAND, ID_HKM_COMPILE);
        EXPECT_EQ(Status(d), "Compiling succeed.");
        d.GetEditor().SetWindowText("  ");
        d.SendMessage(pf::WM_COMMAND, ID_HKM_COMPILE);
        EXPECT_EQ(Status(d), "Ready");
        EXPECT_EQ(boxes_.back(), "VB Script can not be empty!");
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, SearchFindsTheClosestMatchEachWayWithItsFlags) {
    // Positions: "abc"@0, "Abc"@4, "abc"@8, "xabc"@13, "abc"@18 (the line break counts two).
    const std::string text = "abc Abc abc\r\nxabc abc";
    struct Case {
        int selStart, selEnd;
        bool down, matchCase, wholeWord;
        int found;   // -1: none
    };
    // Downward search starts at the selection's end, upward search needs a match that ends before
    // its start. From {2, 2} upward, the "abc" at 0 runs to 3 and so doesn't count. From 19
    // downward, the last "abc" began at 18 and is already passed.
    const Case cases[] = {
        {8, 11, false, false, false, 4},    // upward: the closest before the selection
        {8, 11, false, true, false, 0},     // ... with case: skips "Abc"
        {0, 3, true, false, false, 4},      // downward from the selection's end
        {11, 11, true, false, true, 18},    // whole word skips "xabc"
        {11, 11, true, false, false, 14},
        {19, 19, true, false, false, -1},
        {2, 2, false, false, false, -1},    // nothing wholly before
    };
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        d.GetEditor().SetWindowText(text);
        for (const Case& c : cases) {
            // Set anew for each case, because a hit moves the selection and would shift the next
            // starting point.
            d.GetEditor().SetSel(c.selStart, c.selEnd);
            const bool ok = d.SearchScript("abc", c.down, c.matchCase, c.wholeWord);
            EXPECT_EQ(ok, c.found >= 0) << c.selStart << (c.down ? " down" : " up");
            // Find next follows the result of the latest search, so a hit after a miss enables it
            // again.
            EXPECT_EQ(d.IsFindNextEnabled(), c.found >= 0);
            int s = 0, e = 0;
            d.GetEditor().GetSel(s, e);
            if (c.found >= 0) {
                EXPECT_EQ(s, c.found) << c.selStart << (c.down ? " down" : " up");
            }
        }
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, FindDialogSearchesThenF3RepeatsUntilNotFound) {
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        d.GetEditor().SetWindowText("Buy\r\nbuy\r\nsell");
        d.GetEditor().SetSel(0, 3);
        // The find dialog is modeless: the call returns with it still open, and `act` goes on to
        // work with both windows.
        d.SendMessage(pf::WM_COMMAND, ID_HKM_FIND);
        CScriptFindDlg* find = d.GetFindDialog();
        EXPECT_FALSE(d.IsFindEnabled());
        // The ASSERT macros return void and can't be used in a lambda that returns int, so the
        // failure is added by hand and the run left before the pointer is used.
        if (find == nullptr) {
            ADD_FAILURE() << "no find dialog";
            return pf::IDCANCEL;
        }
        EXPECT_EQ(find->GetDlgItemText(IDC_SF_WHAT), "Buy");   // the selection is the first text
        find->ClickDlgButton(pf::IDOK);
        // The dialog is gone once the pending messages have been handled, so don't use `find`
        // after this.
        loop_.PumpPending();
        EXPECT_EQ(d.GetFindDialog(), nullptr);   // closed after the search
        EXPECT_TRUE(d.IsFindEnabled());
        int s = 0, e = 0;
        d.GetEditor().GetSel(s, e);
        // "Buy" takes 0 to 2 and the line break 3 and 4, so the second line starts at 5.
        EXPECT_EQ(s, 5);   // "buy": case ignored
        EXPECT_EQ(d.GetLastSearch(), "Buy");

        // F3 in the editor repeats the search; the end says so and disables find next.
        pf::SetFocus(&d.GetEditor());
        pf::InputInjector in;
        // Starts from the end of "buy" at 8. Only "sell" follows and the search doesn't wrap round
        // to the first line, so nothing is found.
        in.PressKey(pf::VK_F3);
        EXPECT_EQ(boxes_, std::vector<std::string>{"Search string not found!"});
        EXPECT_EQ(boxFlags_.back() & pf::MB_ICONMASK, pf::MB_ICONINFORMATION);
        EXPECT_FALSE(d.IsFindNextEnabled());
        in.PressKey(pf::VK_F3);   // disabled: no second box
        EXPECT_EQ(boxes_.size(), 1u);

        // Caret position in status part 4, after the key moved it.
        pf::SetFocus(&d.GetEditor());
        d.GetEditor().SetSel(5, 5);
        in.PressKey(pf::VK_RIGHT);
        loop_.PumpPending();
        EXPECT_EQ(Status(d, 4), "Ln 2, Col 2 ");

        // Closing the find dialog by itself gives the find button back.
        d.SendMessage(pf::WM_COMMAND, ID_HKM_FIND);
        EXPECT_NE(d.GetFindDialog(), nullptr);
        if (d.GetFindDialog() != nullptr) d.GetFindDialog()->ClickDlgButton(pf::IDCANCEL);
        loop_.PumpPending();
        EXPECT_EQ(d.GetFindDialog(), nullptr);
        EXPECT_TRUE(d.IsFindEnabled());
        return pf::IDCANCEL;
    });
}

// Tab and Shift+Tab leave the hotkey field as any field of the dialog, the combination kept;
// with Ctrl held Tab is captured. A Shift pressed on the way back leaves no half combination.
TEST_F(HotkeyMakerTest, TabLeavesTheHotkeyFieldAndCtrlTabIsCaptured) {
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) {
        pf::InputInjector in;
        pf::Wnd* hotkey = &d.GetHotkeyEdit();
        d.GotoDlgCtrl(d.GetDlgItem(IDC_HKM_NAME));
        // The tab character is typed as a key, so it moves from the name to the hotkey field.
        in.TypeText("Buy\t");
        EXPECT_EQ(pf::Wnd::GetFocus(), hotkey);
        in.PressKey(pf::VK_F5);
        in.PressKey(pf::VK_TAB);
        EXPECT_EQ(d.GetHotkeyEdit().GetKeyText(), "F5");
        EXPECT_EQ(pf::Wnd::GetFocus(), &d.GetEditor());
        // Typing shows that the editor really receives the input after Tab, not just that it is
        // reported as focused.
        in.TypeText("x");
        EXPECT_EQ(d.GetEditor().GetWindowText(), "x");
        in.PressKey(pf::VK_TAB, pf::MOD_SHIFT);   // the editor keeps Tab; its Shift+Tab as well
        EXPECT_EQ(pf::Wnd::GetFocus(), &d.GetEditor());
        d.GotoDlgCtrl(hotkey);
        in.PressKey(pf::VK_TAB, pf::MOD_CONTROL);
        EXPECT_EQ(d.GetHotkeyEdit().GetKeyText(), "Ctrl+TAB");
        EXPECT_EQ(pf::Wnd::GetFocus(), hotkey);
        // Back to the name: Shift down in the field, then Tab.
        in.KeyDown(pf::VK_SHIFT);
        in.PressKey(pf::VK_TAB);
        EXPECT_EQ(pf::Wnd::GetFocus(), d.GetDlgItem(IDC_HKM_NAME));
        in.KeyUp(pf::VK_SHIFT);
        EXPECT_EQ(d.GetDlgItemText(IDC_HKM_NAME), "Buy");
        EXPECT_EQ(d.GetHotkeyEdit().GetKeyText(), "Ctrl+TAB");
        // A Shift alone, then Shift+Tab out: the field keeps nothing of it.
        d.GotoDlgCtrl(hotkey);
        d.GetHotkeyEdit().Reset();
        in.KeyDown(pf::VK_SHIFT);
        EXPECT_EQ(d.GetHotkeyEdit().GetWindowText(), "Shift");
        in.PressKey(pf::VK_TAB);
        // Released after the focus has moved on, so the hotkey field doesn't get the key-up. If it
        // still remembered Shift, the F6 below would read as a combination with Shift.
        in.KeyUp(pf::VK_SHIFT);
        EXPECT_EQ(pf::Wnd::GetFocus(), d.GetDlgItem(IDC_HKM_NAME));
        d.GotoDlgCtrl(hotkey);
        in.PressKey(pf::VK_F6);
        EXPECT_EQ(d.GetHotkeyEdit().GetKeyText(), "F6");
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, AnchorsFollowTheSizeWhichIsKeptForNextTime) {
    // Declared outside the block because the saved size and the second dialog are compared with it
    // after the first dialog is gone.
    pf::RECT before{};
    {
        CHotkeyMakerDlg dlg(&frame_);
        Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
            const pf::SIZE min = d.GetMinTrackSize();
            before = d.GetRectInParent();
            // Nothing is remembered yet, so the dialog opens at its smallest allowed size.
            EXPECT_EQ(min.cx, before.Width());
            EXPECT_EQ(min.cy, before.Height());
            const auto at = [&](pf::UINT id) { return d.GetDlgItem(id)->GetRectInParent(); };
            // Taken before the resize; `at` reads the current rectangle, so later calls give the
            // moved ones.
            const pf::RECT ed = at(IDC_HKM_SCRIPT_EDIT), grp = at(IDC_HKM_PARAM_GROUP), add = at(IDC_HKM_ADD),
                           ok = at(pf::IDOK), key = at(IDC_HKM_HOTKEY), name = at(IDC_HKM_NAME), list = at(IDC_HKM_SCRIPT_LIST);
            // Different amounts for width and height, so a control tied to the wrong edge can't
            // pass by chance. The editor and group grow both ways, the name widens, the list grows
            // down, Add moves down, the hotkey field moves right and OK moves both ways.
            d.MoveWindow(before.left, before.top, before.Width() + 100, before.Height() + 60);
            EXPECT_EQ(at(IDC_HKM_SCRIPT_EDIT), (pf::RECT{ed.left, ed.top, ed.right + 100, ed.bottom + 60}));
            EXPECT_EQ(at(IDC_HKM_PARAM_GROUP), (pf::RECT{grp.left, grp.top, grp.right + 100, grp.bottom + 60}));
            EXPECT_EQ(at(IDC_HKM_ADD), (pf::RECT{add.left, add.top + 60, add.right, add.bottom + 60}));
            EXPECT_EQ(at(pf::IDOK), (pf::RECT{ok.left + 100, ok.top + 60, ok.right + 100, ok.bottom + 60}));
            EXPECT_EQ(at(IDC_HKM_HOTKEY), (pf::RECT{key.left + 100, key.top, key.right + 100, key.bottom}));
            EXPECT_EQ(at(IDC_HKM_NAME), (pf::RECT{name.left, name.top, name.right + 100, name.bottom}));
            EXPECT_EQ(at(IDC_HKM_SCRIPT_LIST), (pf::RECT{list.left, list.top, list.right, list.bottom + 60}));
            // The bars follow the bottom and the editor.
            const pf::RECT client = d.GetClientRect();
            EXPECT_EQ(d.GetStatusBar().GetRectInParent().bottom, client.bottom);
            EXPECT_EQ(d.GetToolBar().GetRectInParent().right, ed.right + 100);
            // Never smaller than the template.
            d.MoveWindow(before.left, before.top, min.cx - 50, min.cy - 50);
            EXPECT_GE(d.GetRectInParent().Width(), min.cx);
            EXPECT_GE(d.GetRectInParent().Height(), min.cy);
            // Back to the larger size, since the size at closing is the one that is kept, even on
            // Cancel.
            d.MoveWindow(before.left, before.top, before.Width() + 100, before.Height() + 60);
            return pf::IDCANCEL;
        });
    }
    // The default of 0 makes a value that was not written fail the check.
    EXPECT_EQ(pf::GetProfileInt("81", "CX", 0), before.Width() + 100);
    EXPECT_EQ(pf::GetProfileInt("81", "CY", 0), before.Height() + 60);
    CHotkeyMakerDlg again(&frame_);
    Run(again, [&](CHotkeyMakerDlg& d) -> int {
        EXPECT_EQ(d.GetRectInParent().Width(), before.Width() + 100);
        EXPECT_EQ(d.GetRectInParent().Height(), before.Height() + 60);
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyMakerTest, OkReplacesTheStoreAndSavesCancelDiscards) {
    g_ScriptHotkeys.Add("x = 1", "Old", "F2");
    // The same edits serve both runs, so the button alone decides what becomes of them.
    const auto edit = [&](CHotkeyMakerDlg& d) {
        d.ClickDlgButton(IDC_HKM_DELETE_ALL);
        SetFields(d, "New", "F4", "HotkeyScriptObject.SetQty 100");
        d.ClickDlgButton(IDC_HKM_ADD);
    };
    CHotkeyMakerDlg cancelled(&frame_);
    EXPECT_EQ(Run(cancelled, [&](CHotkeyMakerDlg& d) -> int { edit(d); return pf::IDCANCEL; }), pf::IDCANCEL);
    EXPECT_EQ(Names(g_ScriptHotkeys), std::vector<std::string>{"Old"});
    // SetUp emptied the folder, so a file here could only come from the cancelled run.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ScriptHotkey.txt"));

    CHotkeyMakerDlg kept(&frame_);
    EXPECT_EQ(Run(kept, [&](CHotkeyMakerDlg& d) -> int { edit(d); return pf::IDOK; }), pf::IDOK);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Names(g_ScriptHotkeys), std::vector<std::string>{"New"});
    // Read into a separate list, which proves the content of the file and not just that of the
    // store in memory.
    CScriptHotkeyList reread;
    ASSERT_TRUE(reread.Load((dir_ / "ScriptHotkey.txt").string()));
    ASSERT_EQ(reread.GetCount(), 1u);
    EXPECT_EQ(reread.At(0).GetHotkey(), "F4");
    EXPECT_EQ(reread.At(0).GetScript(), "HotkeyScriptObject.SetQty 100");
}

TEST_F(HotkeyMakerTest, OkThatCannotWriteTheFileSaysSoAndKeepsTheDialogAndTheScripts) {
    g_ScriptHotkeys.Add("x = 1", "Old", "F2");
    const std::string good = g_ScriptHotkeys.GetFilePath();
    // A folder that does not exist: the file cannot be written.
    g_ScriptHotkeys.SetFilePath((dir_ / "missing" / "ScriptHotkey.txt").string());
    CHotkeyMakerDlg dlg(&frame_);
    EXPECT_EQ(Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
                  SetFields(d, "New", "F4", "HotkeyScriptObject.SetQty 100");
                  d.ClickDlgButton(IDC_HKM_ADD);
                  SetFields(d, "Typed", "F6", "x = 2");   // written but not added yet
                  // True says that the button took the click, not that the dialog closed; IsEnded
                  // tells that.
                  EXPECT_TRUE(d.ClickDlgButton(pf::IDOK));
                  EXPECT_FALSE(d.IsEnded());
                  EXPECT_EQ(boxes_.size(), 1u);
                  if (!boxes_.empty()) EXPECT_NE(boxes_[0].find("ScriptHotkey.txt"), std::string::npos) << boxes_[0];
                  EXPECT_EQ(Names(g_ScriptHotkeys), std::vector<std::string>{"Old"});
                  // "Old" and the added "New". The failed save must lose neither these nor the
                  // text still in the fields.
                  EXPECT_EQ(d.GetScriptList().GetItemCount(), 2);
                  EXPECT_EQ(d.GetDlgItemText(IDC_HKM_NAME), "Typed");
                  EXPECT_EQ(d.GetEditor().GetWindowText(), "x = 2");
                  // Once the file can be written, OK keeps what the dialog holds.
                  g_ScriptHotkeys.SetFilePath(good);
                  // Makes Run press OK a second time, now with a path that can be written, so the
                  // result is IDOK and not kStillOpen.
                  return pf::IDOK;
              }),
              pf::IDOK);
    // "Typed" is missing because text in the fields isn't part of the working list until Add is
    // pressed.
    EXPECT_EQ(Names(g_ScriptHotkeys), (std::vector<std::string>{"Old", "New"}));
    CScriptHotkeyList reread;
    ASSERT_TRUE(reread.Load(good));
    EXPECT_EQ(reread.GetCount(), 2u);
}

TEST_F(HotkeyMakerTest, DictionaryOkPastesTheClipboardCancelDoesNot) {
    pf::INT_PTR answer = pf::IDOK;
    int asked = 0;
    // Stands in for the user of the dictionary: on OK it leaves text on the clipboard, then ends
    // the dialog with `answer`, which the test changes between the two commands.
    other_ = [&](pf::ModalRequest& req) -> pf::INT_PTR {
        EXPECT_EQ(req.templateId, IDD_DICTIONARY);
        ++asked;
        if (answer == pf::IDOK) pf::Clipboard::SetText("HotkeyScriptObject.StockBuy");
        req.dialog->EndDialog(static_cast<int>(answer));
        return pf::kModalRunLoop;
    };
    CHotkeyMakerDlg dlg(&frame_);
    Run(dlg, [&](CHotkeyMakerDlg& d) -> int {
        // Text left on the clipboard from elsewhere would blur what the paste is meant to show.
        pf::Clipboard::Empty();
        d.GetEditor().SetWindowText("x = 1\r\n");
        // Five characters and the two of the line break make 7, the end of the text, so the paste
        // lands on the second line.
        d.GetEditor().SetSel(7, 7);
        answer = pf::IDCANCEL;
        d.SendMessage(pf::WM_COMMAND, ID_HKM_DICTIONARY);
        EXPECT_EQ(d.GetEditor().GetWindowText(), "x = 1\r\n");
        answer = pf::IDOK;
        d.SendMessage(pf::WM_COMMAND, ID_HKM_DICTIONARY);
        EXPECT_EQ(d.GetEditor().GetWindowText(), "x = 1\r\nHotkeyScriptObject.StockBuy");
        // The tool bar's tooltips are the commands' strings, also shown in the status bar.
        EXPECT_EQ(d.OnToolTipText(ID_HKM_DICTIONARY), "辞書");
        EXPECT_EQ(Status(d), "辞書");
        return pf::IDCANCEL;
    });
    // Without this count the Cancel half would also pass if the command never opened the
    // dictionary.
    EXPECT_EQ(asked, 2);
}

}  // namespace
