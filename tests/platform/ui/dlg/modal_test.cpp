// Message boxes, common dialogs and context menus answered by a responder, by the presenter's
// host, or by nobody; modal calls from other threads; the stop event.
#include <atomic>
#include <thread>

#include "DlgTestUtil.h"
#include "platform/threads/Event.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"

using namespace pf;
using dlgtest::DlgTest;

namespace {

// The question's id is both its key in the string table and the templateId the responder is shown,
// so a test can tell which string was asked for.
constexpr uint32_t IDS_TEST_QUESTION = 61001;
// These ids tie TestMenu's items to the handlers in MenuOwner's message map. Changing the pairing
// changes which items the update pass greys.
constexpr UINT ID_CMD_BUY = 34001;
constexpr UINT ID_CMD_SELL = 34002;
constexpr UINT ID_CMD_GREY = 34003;

// SetUp calls this before each test, but the static flag lets the table be registered only once
// per process. The array is static too, so its entries stay valid after the function returns.
void RegisterTestStrings() {
    static const StringEntry strings[] = {
        {AFX_IDS_APP_TITLE, "Kestrelvane PRO"},
        {IDS_TEST_QUESTION, "注文を取り消しますか?"},
    };
    static bool done = false;
    if (!done) {
        done = true;
        RegisterStrings(strings);
    }
}

class MessageBoxTest : public DlgTest {
protected:
    // The base fixture is set up first; the strings only have to be there before a test asks for
    // text by id or for the application title.
    void SetUp() override {
        DlgTest::SetUp();
        RegisterTestStrings();
    }
};

TEST_F(MessageBoxTest, ResponderSeesTextCaptionAndFlagsAndOwnerIsDisabledMeanwhile) {
    Wnd frame;
    ASSERT_TRUE(MakeTop(frame));
    // Starts as true so that a responder which never runs fails the check below. A missing owner
    // also gives false here, but the comparison with &frame catches that case.
    bool ownerEnabledDuring = true;
    Respond([&](ModalRequest& r) -> INT_PTR {
        ownerEnabledDuring = r.owner != nullptr && r.owner->IsWindowEnabled();
        EXPECT_EQ(r.owner, &frame);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(&frame, "Sell 100?", "Order", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(frame.IsWindowEnabled());
    auto seen = SeenRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, ModalKind::MessageBox);
    EXPECT_EQ(seen[0].text, "Sell 100?");
    EXPECT_EQ(seen[0].caption, "Order");
    EXPECT_EQ(seen[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // MB_YESNO lists Yes and then No, so MB_DEFBUTTON2 picks the second button, IDNO.
    EXPECT_EQ(MessageBoxDefaultButton(seen[0].flags), IDNO);
}

TEST_F(MessageBoxTest, AfxMessageBoxTakesStringTableTextAndTheApplicationTitle) {
    Respond([](ModalRequest&) -> INT_PTR { return IDYES; });
    EXPECT_EQ(AfxMessageBox(IDS_TEST_QUESTION, MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("plain", MB_OK), IDOK);   // the responder's IDYES is no button of MB_OK
    auto seen = SeenRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "注文を取り消しますか?");
    // A box asked for by string id carries both the looked-up text and the id itself.
    EXPECT_EQ(seen[0].templateId, IDS_TEST_QUESTION);
    EXPECT_EQ(seen[0].caption, "Kestrelvane PRO");
    EXPECT_EQ(seen[1].caption, "Kestrelvane PRO");
    ASSERT_FALSE(LogLines().empty());   // the wrong answer was reported
}

// No responder or host is installed here. The default is the cautious button: a lone OK gives
// IDOK, a box with Cancel gives IDCANCEL, Yes/No gives IDNO and Abort/Retry/Ignore gives IDABORT.
TEST_F(MessageBoxTest, WithoutAnyAnswererEachBoxGivesItsDocumentedDefault) {
    struct Case {
        unsigned flags;
        int expected;
    } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageBox("x", "y", c.flags), c.expected) << c.flags;
    // Each unanswered box logs exactly one line, so six cases must leave six lines.
    EXPECT_EQ(LogLines().size(), std::size(cases));
}

// kModalRunLoop asks for a dialog's loop to be run, which is no answer to a box. MB_YESNO
// therefore ends in IDNO, the same value as with nobody answering.
TEST_F(MessageBoxTest, AResponderReturningRunLoopForABoxMeansTheDefault) {
    Respond([](ModalRequest&) { return kModalRunLoop; });
    EXPECT_EQ(MessageBox("x", "y", MB_YESNO), IDNO);
}

// Gives one fixed answer and records the kind of each request that reaches it, so the length of
// kinds tells whether the host or a responder was asked.
class FakeHost : public ModalHost {
public:
    INT_PTR RunModal(ModalRequest& r) override {
        kinds.push_back(r.kind);
        return answer;
    }
    std::vector<ModalKind> kinds;
    INT_PTR answer = IDRETRY;
};

TEST_F(MessageBoxTest, ThePresentersHostAnswersWhenNoResponderIsInstalled) {
    FakeHost host;
    SetModalHost(&host);
    EXPECT_EQ(MessageBox("x", "y", MB_RETRYCANCEL), IDRETRY);
    // A responder comes first.
    Respond([](ModalRequest&) -> INT_PTR { return IDCANCEL; });
    EXPECT_EQ(MessageBox("x", "y", MB_RETRYCANCEL), IDCANCEL);
    // Still one entry: the second box went to the responder alone. Its IDCANCEL also differs from
    // the host's IDRETRY, so the two answers cannot be confused.
    EXPECT_EQ(host.kinds.size(), 1u);
}

// ---------------------------------------------------------------- other threads

TEST_F(MessageBoxTest, ABoxAskedFromAWorkerIsAnsweredOnTheUserInterfaceThread) {
    // The answer depends on the text, so IDYES also shows that the worker's text arrived intact.
    Respond([](ModalRequest& r) -> INT_PTR { return r.text == "reconnect?" ? IDYES : IDNO; });
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    // Taken before the worker starts, because get_id inside the lambda would name the worker
    // itself.
    const auto ui = std::this_thread::get_id();
    std::thread worker([&] {
        // The worker blocks here until the user-interface thread has answered. The answer is
        // stored before done is set, so whoever sees done also sees the answer.
        answer = MessageBox("reconnect?", "Server", MB_YESNO);
        done = true;
        PostThreadMessage(ui, WM_NULL, 0, 0);   // the loop looks at `done` after a posted message
    });
    // The loop has to run before the join. Joining first would block the only thread that can
    // answer, while the worker waits for that answer.
    ASSERT_TRUE(loop_.RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer.load(), IDYES);
    auto seen = SeenRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

TEST_F(MessageBoxTest, TheUserInterfaceThreadAnswersAWorkerWhileItWaitsForAnotherThread) {
    // The user-interface thread waits (handling sent messages) for a thread that asks it.
    Respond([](ModalRequest&) -> INT_PTR { return IDOK; });
    std::atomic<int> answer{0};
    Event finished(Event::ResetMode::Manual);
    std::thread worker([&] {
        answer = MessageBox("x", "y", MB_OKCANCEL);
        finished.Set();
    });
    // finished is set only after the box has been answered, and only this thread can answer it. A
    // wait that did not handle sent messages would therefore run into its time limit instead of
    // returning Signalled.
    EXPECT_EQ(WaitHandlingSent(finished, 5000), WaitResult::Signalled);
    worker.join();
    EXPECT_EQ(answer.load(), IDOK);
}

TEST_F(MessageBoxTest, TheStopEventRefusesAWorkersModalCallAtOnce) {
    // Created already set, so the worker's call meets the stop at entry and is never queued.
    Event stop(Event::ResetMode::Manual, true);
    SetModalStopEvent(&stop);
    bool asked = false;
    Respond([&](ModalRequest&) -> INT_PTR {
        asked = true;
        return IDYES;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox("x", "y", MB_YESNO); });
    worker.join();   // returned without the user-interface thread doing anything
    // IDCANCEL is not a button of MB_YESNO, whose unanswered default is IDNO. The value thus marks
    // a refused call, as opposed to a box that nobody answered.
    EXPECT_EQ(answer.load(), IDCANCEL);
    // Pumping gives a request left in the queue its chance to reach the responder; asked staying
    // false shows there was none.
    loop_.PumpPending();
    EXPECT_FALSE(asked);
    // The user-interface thread's own calls are still answered (a question at shutdown).
    EXPECT_EQ(MessageBox("x", "y", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, AWaitingWorkerGivesUpWhenTheStopEventIsSetAndTheCallIsDropped) {
    Event stop(Event::ResetMode::Manual);
    SetModalStopEvent(&stop);
    bool asked = false;
    Respond([&](ModalRequest&) -> INT_PTR {
        asked = true;
        return IDYES;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox("x", "y", MB_YESNO); });
    // This thread sleeps without handling messages, so the worker's call cannot be answered
    // meanwhile. Should the worker start later than this, its call is refused at entry and the
    // checks below hold just the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the call is queued, not handled
    stop.Set();
    worker.join();
    EXPECT_EQ(answer.load(), IDCANCEL);
    // The worker has already returned, so its request must not be handled now: it would ask a
    // question whose answer nobody is waiting for.
    loop_.PumpPending();
    EXPECT_FALSE(asked);
}

TEST_F(MessageBoxTest, AWorkerWithNoUserInterfaceThreadGetsTheRefusal) {
    // With no thread bound there is nowhere to send the worker's call. It must return at once with
    // the same IDCANCEL as a stopped call, or the join below would never finish.
    UnbindModalUiThread();
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox("x", "y", MB_YESNO); });
    worker.join();
    EXPECT_EQ(answer.load(), IDCANCEL);
}

// ---------------------------------------------------------------- common dialogs

TEST(FileFilterTest, ParsesThePlatformsFilterForm) {
    // The string is read as pairs of description and patterns split at the bars. Here that gives
    // "Text (*.txt)" with "*.txt" and "All (*.*)" with "*.*"; the closing double bar adds no third
    // pair.
    auto f = ParseFileFilter("Text (*.txt)|*.txt|All (*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"Text (*.txt)", "*.txt"}));
    EXPECT_EQ(f[1].second, "*.*");
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_EQ(ParseFileFilter("CSV|*.csv").size(), 1u);   // without the closing bars
    EXPECT_TRUE(ParseFileFilter("odd|").empty());   // a description without patterns
}

class CommonDialogTest : public DlgTest {};

TEST_F(CommonDialogTest, FileSaveGetsTheDefaultExtensionAndTheRequestCarriesTheSetup) {
    Respond([](ModalRequest& r) -> INT_PTR {
        EXPECT_EQ(r.kind, ModalKind::FileSave);
        EXPECT_EQ(r.file->filter, "Layout (*.lay)|*.lay||");
        EXPECT_EQ(r.file->initialDir, "data");
        EXPECT_EQ(r.file->fileName, "default");
        // Answered without an extension on purpose: the dialog adds its default "lay" after the
        // answer, making "data/morning.lay", and the name, title, extension and folder getters
        // below are all checked against that completed path.
        r.file->paths = {"data/morning"};
        return IDOK;
    });
    FileDialog dlg(false, "lay", "default", OFN_OVERWRITEPROMPT, "Layout (*.lay)|*.lay||");
    dlg.m_ofn.initialDir = "data";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), "data/morning.lay");
    EXPECT_EQ(dlg.GetFileName(), "morning.lay");
    EXPECT_EQ(dlg.GetFileTitle(), "morning");
    EXPECT_EQ(dlg.GetFileExt(), "lay");
    EXPECT_EQ(dlg.GetFolderPath(), "data");
}

TEST_F(CommonDialogTest, FileOpenMultiSelectAndCancelLeavesTheCallersDataAlone) {
    Respond([](ModalRequest& r) -> INT_PTR {
        // The paths are filled in before the answer is chosen, so the cancelled dialog below has
        // them in its record as well. Its getters must still show "keep.csv" and an empty list,
        // since only IDOK takes the answer over.
        r.file->paths = {"a/x.csv", "a/y.csv"};
        return r.file->multiSelect ? IDOK : IDCANCEL;
    });
    FileDialog multi(true, "csv", "", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "CSV|*.csv||");
    ASSERT_EQ(multi.DoModal(), IDOK);
    EXPECT_EQ(multi.GetPathNames(), (std::vector<std::string>{"a/x.csv", "a/y.csv"}));

    FileDialog single(true, "csv", "keep.csv", OFN_FILEMUSTEXIST, "CSV|*.csv||");
    EXPECT_EQ(single.DoModal(), IDCANCEL);
    EXPECT_EQ(single.GetPathName(), "keep.csv");
    EXPECT_TRUE(single.GetPathNames().empty());
}

TEST_F(CommonDialogTest, ColourFontAndPrintAreAnsweredThroughTheirRecords) {
    // One responder serves all three dialogs: it picks the record by kind, checks what the dialog
    // put in and writes the user's choice back into it.
    Respond([](ModalRequest& r) -> INT_PTR {
        switch (r.kind) {
            case ModalKind::Color:
                EXPECT_EQ(r.color->color, RGB(1, 2, 3));
                r.color->color = RGB(200, 0, 0);
                r.color->custom[0] = RGB(9, 9, 9);
                return IDOK;
            case ModalKind::Font:
                EXPECT_EQ(r.font->font.faceName, "ＭＳ ゴシック");
                r.font->font.height = -16;
                r.font->font.weight = FW_BOLD;
                r.font->color = RGB(0, 0, 255);
                return IDOK;
            case ModalKind::Print:
                r.print->printer = "Office";
                r.print->copies = 2;
                return IDOK;
            default:
                return IDCANCEL;
        }
    });
    ColorDialog cd(RGB(1, 2, 3));
    ASSERT_EQ(cd.DoModal(), IDOK);
    EXPECT_EQ(cd.GetColor(), RGB(200, 0, 0));
    // Read through the class and not through cd, as the custom colours are shared by all colour
    // dialogs.
    EXPECT_EQ(ColorDialog::CustomColors()[0], RGB(9, 9, 9));   // kept for the next one

    LogFont lf;
    lf.faceName = "ＭＳ ゴシック";
    lf.height = -12;
    FontDialog fd(&lf);
    ASSERT_EQ(fd.DoModal(), IDOK);
    EXPECT_EQ(fd.GetLogFont().weight, FW_BOLD);
    // GetSize counts tenths of a point: 16 * 72 / 96 = 12 points gives 120. The height of -12
    // passed in would give 90, so the result must come from the answer.
    EXPECT_EQ(fd.GetSize(), 120);   // 16 px at 96 dpi is 12 points
    EXPECT_EQ(fd.GetColor(), RGB(0, 0, 255));

    PrintDialog pd(true);
    ASSERT_EQ(pd.DoModal(), IDOK);
    EXPECT_EQ(pd.GetDeviceName(), "Office");
    EXPECT_EQ(pd.GetCopies(), 2);
}

TEST_F(CommonDialogTest, WithoutAnswererCommonDialogsCancel) {
    FileDialog dlg(true);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ColorDialog cd(RGB(4, 5, 6));
    EXPECT_EQ(cd.DoModal(), IDCANCEL);
    // A cancelled dialog keeps the colour it was opened with.
    EXPECT_EQ(cd.GetColor(), RGB(4, 5, 6));
}

// ---------------------------------------------------------------- context menus

class MenuOwner : public Wnd {
public:
    // Commands in the order they arrived; it stays empty until a WM_COMMAND is really delivered.
    std::vector<UINT> commands;
    // Both flags are read by the update handlers each time a menu is shown, so a test sets them
    // before calling TrackPopupMenu.
    bool greyEnabled = false;
    bool sellChecked = true;

protected:
    void OnBuy() { commands.push_back(ID_CMD_BUY); }
    void OnSell() { commands.push_back(ID_CMD_SELL); }
    void OnGrey() { commands.push_back(ID_CMD_GREY); }
    void OnUpdateGrey(CmdUI* ui) { ui->Enable(greyEnabled); }
    void OnUpdateSell(CmdUI* ui) { ui->SetCheck(sellChecked ? 1 : 0); }
    PF_DECLARE_MESSAGE_MAP()
};

// An item needs a command handler here to be shown enabled. Buy has one and no update handler, so
// it stays enabled; Sell and Grey also get their state from update handlers; 34009 has no entry at
// all and comes out greyed.
PF_BEGIN_MESSAGE_MAP(MenuOwner, Wnd)
    ON_COMMAND(ID_CMD_BUY, OnBuy)
    ON_COMMAND(ID_CMD_SELL, OnSell)
    ON_COMMAND(ID_CMD_GREY, OnGrey)
    ON_UPDATE_COMMAND_UI(ID_CMD_GREY, OnUpdateGrey)
    ON_UPDATE_COMMAND_UI(ID_CMD_SELL, OnUpdateSell)
PF_END_MESSAGE_MAP()

Menu TestMenu() {
    // The grey item sits in a submenu, so both the update pass and FindCommand have to go down
    // into popups to reach it.
    return Menu(std::vector<MenuItemTemplate>{
        MenuItem(ID_CMD_BUY, "買い(&B)"), MenuItem(ID_CMD_SELL, "売り(&S)"), MenuSeparator(),
        MenuPopup("その他", {MenuItem(ID_CMD_GREY, "無効")}), MenuItem(34009, "nobody handles this")});
}

class ContextMenuTest : public DlgTest {};

TEST_F(ContextMenuTest, ReturnCmdGivesTheIdAndTheMenuShowsTheOwnersUpdateState) {
    MenuOwner owner;
    ASSERT_TRUE(MakeTop(owner));
    const Menu* shown = nullptr;
    uint32_t sellState = 0, greyState = 0, orphanState = 0;
    POINT at;
    Respond([&](ModalRequest& r) -> INT_PTR {
        EXPECT_EQ(r.kind, ModalKind::ContextMenu);
        shown = r.menu->menu;
        at = r.menu->screenPt;
        // The flags are copied while the menu is up. The menu shown is not the caller's own
        // object, and nothing here relies on it after the call returns.
        sellState = shown->FindCommand(ID_CMD_SELL)->flags;
        greyState = shown->FindCommand(ID_CMD_GREY)->flags;
        orphanState = shown->FindCommand(34009)->flags;
        return ID_CMD_SELL;
    });
    const Menu menu = TestMenu();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 300, 200, &owner), ID_CMD_SELL);
    EXPECT_EQ(at, (POINT{300, 200}));
    EXPECT_TRUE(sellState & MF_CHECKED);
    EXPECT_TRUE(greyState & MF_GRAYED);
    EXPECT_TRUE(orphanState & MF_GRAYED);   // nobody handles it: shown disabled
    loop_.PumpPending();
    EXPECT_TRUE(owner.commands.empty());   // TPM_RETURNCMD sends nothing
    // The caller's menu is not changed by the update pass.
    EXPECT_FALSE(menu.FindCommand(ID_CMD_SELL)->flags & MF_CHECKED);
}

TEST_F(ContextMenuTest, WithoutReturnCmdTheCommandArrivesAfterTheMenuCloses) {
    MenuOwner owner;
    ASSERT_TRUE(MakeTop(owner));
    Respond([](ModalRequest&) -> INT_PTR { return ID_CMD_BUY; });
    // Without TPM_RETURNCMD the result only says that something was chosen, 1 and not the id. The
    // command itself is posted, so commands is still empty until the loop pumps.
    EXPECT_EQ(TrackPopupMenu(TestMenu(), TPM_LEFTALIGN, POINT{1, 1}, &owner), 1u);
    EXPECT_TRUE(owner.commands.empty());
    loop_.PumpPending();
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_CMD_BUY});
}

TEST_F(ContextMenuTest, AGreyedItemOrAnUnknownIdCannotBeChosen) {
    MenuOwner owner;
    ASSERT_TRUE(MakeTop(owner));
    // The first id is in the menu but greyed, the second is on no item. Both answers must be
    // turned into 0, nothing chosen.
    for (UINT pick : {ID_CMD_GREY, 99999u}) {
        Respond([pick](ModalRequest&) -> INT_PTR { return pick; });
        EXPECT_EQ(TrackPopupMenu(TestMenu(), TPM_RETURNCMD, 0, 0, &owner), 0u) << pick;
    }
    // The same pick is accepted once the item is enabled, so the refusal above came from its grey
    // state and not from its place in the submenu.
    owner.greyEnabled = true;
    Respond([](ModalRequest&) -> INT_PTR { return ID_CMD_GREY; });
    EXPECT_EQ(TrackPopupMenu(TestMenu(), TPM_RETURNCMD, 0, 0, &owner), ID_CMD_GREY);
    // Nobody answering: nothing chosen.
    SetModalResponder({});
    // The grey item is still enabled here, so the 0 comes from the missing answerer alone.
    EXPECT_EQ(TrackPopupMenu(TestMenu(), TPM_RETURNCMD, 0, 0, &owner), 0u);
}

}  // namespace
