// The futures DOM window: where its controls go, the typed and picked symbol, the
// time-and-sales switch, the context menu's states, the column widths that come back, and
// what closing leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "futures/FuturesDepth.h"
#include "futures/FuturesTimeOfSale.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColumnChooserDlg.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "tests/futures/FuturesDomeFixture.h"

namespace {

using futures_dome_test::DomeWindowTest;

// The two numbers differ, so each fixture in this file hands DomeWindowTest a title of its own and
// neither reuses the other's.
constexpr pf::UINT kAloneTitle = 64801;
constexpr pf::UINT kFrameTitle = 64802;

// Runs the window with the fixture's last argument false. These tests drive the form alone and do
// not wait for a depth or time-and-sales pane; tests that need the panes belong in
// FuturesDomeFrameTest below.
class FuturesDomeWindowTest : public DomeWindowTest {
protected:
    FuturesDomeWindowTest() : DomeWindowTest(kAloneTitle, "FuturesDomeWindow", false) {}

    // A missing control gives a rectangle of -1s instead of a null dereference. Its left edge is
    // then -1 and its width 0, which match no row of the layout table, so the test reports the
    // control's id rather than crashing.
    static pf::RECT RectOf(CFuturesDome* dome, int id) {
        const pf::Wnd* c = dome->GetDlgItem(id);
        return c != nullptr ? c->GetRectInParent() : pf::RECT{-1, -1, -1, -1};
    }
    // Reads the control's own style bit, not whether its parents are on screen. A control
    // therefore counts as shown even when the test's frame is hidden.
    static bool Visible(const pf::Wnd* w) { return (w->GetStyle() & pf::WS_VISIBLE) != 0; }
};

// With a width of 800 a sixteenth is 50 and an eighth is 100. The value fields of the top row are
// an eighth wide with 5 pixels before the next label: the high field runs from 140 to 240 and the
// low label starts at 245. A change to either fraction or to the gap moves the items after it.
TEST_F(FuturesDomeWindowTest, LayoutFollowsTheWidthInSixteenthsAndEighths) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    // q = 50, e = 100; the height is not used. A label narrower than its text in its font takes
    // what it needs from the item after it (" 出来高:", "ポジション" push their neighbours).
    dome->LayoutControls(800, 37);
    struct Place {
        int id, x, y, w, h;
    };
    // Some rows depend on one another. The volume label grows from 45 to 50, so its field starts
    // at 515 and shrinks to 95, still ending at 610. The quantity arrows stack, 75 + 12 = 87. The
    // picker and the symbol entry share one rectangle because one takes the other's place on
    // screen.
    const Place table[] = {
        {IDC_FD_HIGH_LABEL, 90, 5, 50, 20},    {IDC_FD_HIGH, 140, 5, 100, 20},
        {IDC_FD_LOW_LABEL, 245, 5, 45, 20},    {IDC_FD_LOW, 290, 5, 100, 20},
        {IDC_FD_CLOSE_LABEL, 395, 5, 45, 20},  {IDC_FD_CLOSE, 440, 5, 100, 20},
        {IDC_FD_OPEN_LABEL, 545, 5, 45, 20},   {IDC_FD_OPEN, 590, 5, 100, 20},
        {IDC_FD_LAST_LABEL, 10, 30, 50, 25},   {IDC_FD_LAST, 60, 30, 100, 25},
        {IDC_FD_SPACER, 165, 30, 45, 25},      {IDC_FD_CHANGE, 210, 30, 100, 25},
        {IDC_FD_SIZE_LABEL, 315, 30, 45, 25},  {IDC_FD_SIZE, 360, 30, 100, 25},
        {IDC_FD_VOLUME_LABEL, 465, 30, 50, 25}, {IDC_FD_VOLUME, 515, 30, 95, 25},
        {IDC_FD_VWAP_LABEL, 610, 30, 50, 25},  {IDC_FD_VWAP, 660, 30, 100, 25},
        {IDC_FD_MAINT_LABEL, 0, 55, 100, 20},  {IDC_FD_PNL_LABEL, 482, 55, 68, 20},
        {IDC_FD_STOP_LABEL, 550, 55, 110, 20}, {IDC_FD_QUANTITY, 300, 75, 50, 25},
        {IDC_FD_MAINT, 0, 75, 100, 25},        {IDC_FD_INITIAL, 100, 75, 100, 25},
        {IDC_FD_SPREAD, 200, 75, 100, 25},
        {IDC_FD_QUANTITY_UP, 350, 75, 20, 12}, {IDC_FD_QUANTITY_DOWN, 350, 87, 20, 12},
        {IDC_FD_POSITION, 420, 74, 50, 25},    {IDC_FD_PNL, 470, 74, 80, 25},
        {IDC_FD_STOP_DOWN, 600, 86, 20, 13},   {IDC_FD_MARKER, 375, 55, 40, 44},
        {IDC_FD_PICKER, 5, 5, 75, 20},         {IDC_FD_SYMBOL, 5, 5, 75, 20},
    };
    for (const Place& p : table) {
        // Names the control's id in a failure, since the four comparisons below read the same for
        // every row.
        SCOPED_TRACE(p.id);
        const pf::RECT r = RectOf(dome, p.id);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        EXPECT_EQ(r.right - r.left, p.w);
        EXPECT_EQ(r.bottom - r.top, p.h);
    }
    // The stop-price field is placed but never shown.
    EXPECT_FALSE(Visible(dome->GetDlgItem(IDC_FD_STOP)));
}

// Follows one typed symbol from the first key to the subscription. The picker and the entry swap
// visibility on the way in and again on Enter, so both are checked at each stage.
TEST_F(FuturesDomeWindowTest, TypedKeyOpensTheEntryAndEnterSubscribes) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    pf::Wnd* picker = dome->GetDlgItem(IDC_FD_PICKER);
    pf::Wnd* edit = dome->GetDlgItem(IDC_FD_SYMBOL);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(Visible(picker));
    EXPECT_FALSE(Visible(edit));

    // Injected keys follow the focus. Starting on the form, not in the entry, is what makes the
    // first key open the entry.
    dome->SetFocus();
    pf::InputInjector in;
    in.PressKey('E');
    EXPECT_TRUE(dome->IsEntryActive());
    EXPECT_FALSE(Visible(picker));
    EXPECT_TRUE(Visible(edit));
    EXPECT_EQ(edit->GetWindowText(), "E");   // the key's letter replaces the whole text
    // The remaining letters are appended after the "E", which shows that opening the entry also
    // moved the focus and left the caret behind the first letter. If the letter stayed selected,
    // the text would end as "SZ6".
    in.TypeText("SZ6");
    EXPECT_EQ(edit->GetWindowText(), "ESZ6");

    // Empties the queue so that the frames read after Enter are the ones Enter caused.
    DrainOptionQueue();
    in.PressKey(pf::VK_RETURN);
    // The typed text gains the "US" prefix to become the key. The picker drops it again for
    // display, so "ESZ6" is typed, "USESZ6" is subscribed and "ESZ6" is shown.
    EXPECT_EQ(dome->GetSymbol(), "USESZ6");
    EXPECT_FALSE(dome->IsEntryActive());
    EXPECT_TRUE(Visible(picker));
    EXPECT_FALSE(Visible(edit));
    EXPECT_EQ(dome->ControlText(IDC_FD_PICKER), "ESZ6");
    EXPECT_EQ(MaskOf("USESZ6", dome), CFuturesDome::kMaskDome);
    const std::vector<std::string> sent = DrainOptionQueue();
    // The literal is split after \x01 because A is a hexadecimal digit and would otherwise be read
    // as part of the escape. The search accepts other frames around this one.
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("\x01" "A,6,1,USESZ6\x03")), sent.end());
    ASSERT_NE(dome->GetDomeDoc(), nullptr);
    EXPECT_EQ(dome->GetDomeDoc()->symbol, "USESZ6");
}

// Guards the line between two uses of the same keys: a digit in the quantity field is a quantity,
// while a key on the picker or the bare form starts a symbol. Both halves run in one window, so
// the second also shows that the first left no state behind.
TEST_F(FuturesDomeWindowTest, AKeyTypedIntoTheQuantityLandsThereAndOnlyTheOtherPlacesOpenTheEntry) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    pf::Wnd* quantity = dome->GetDlgItem(IDC_FD_QUANTITY);
    pf::Wnd* picker = dome->GetDlgItem(IDC_FD_PICKER);
    pf::Wnd* edit = dome->GetDlgItem(IDC_FD_SYMBOL);
    ASSERT_NE(quantity, nullptr);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(edit, nullptr);
    pf::InputInjector in;
    // Fresh, then again once a contract is picked: the trader empties the field and types 5.
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "after a pick" : "fresh");
        // The second pass repeats the typing with a contract in place, since a pick changes the
        // picker and the entry text and could also move where keys are sent.
        if (picked) dome->PickContract("ESZ6");
        quantity->SetFocus();
        in.PressKey(pf::VK_END);
        // Six backspaces from the end clear a quantity of up to six characters; extra ones on an
        // empty field do nothing. A longer default quantity would leave digits in front of the 5
        // and fail the comparison below.
        for (int i = 0; i < 6; ++i) in.PressKey(pf::VK_BACK);
        in.PressKey('5');
        EXPECT_EQ(quantity->GetWindowText(), "5");
        EXPECT_FALSE(dome->IsEntryActive());
        EXPECT_FALSE(Visible(edit));
        // The focus must stay here as well, or the next digit of a longer quantity would land
        // somewhere else.
        EXPECT_EQ(pf::Wnd::GetFocus(), quantity);
    }
    // Where no field takes the key, a letter or a digit still begins a symbol.
    const std::pair<const char*, pf::Wnd*> places[] = {{"picker", picker}, {"window", dome}};
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        // Setting a symbol closes the entry that the previous place left open with an "N" in it.
        // Without this the second place would start with an active entry and prove nothing.
        dome->SetSymbol("USESZ6", 2);
        ASSERT_FALSE(dome->IsEntryActive());
        place->SetFocus();
        in.PressKey('N');
        EXPECT_TRUE(dome->IsEntryActive());
        EXPECT_EQ(edit->GetWindowText(), "N");
    }
}

// The key's first two letters decide the shown text: "US" is dropped, while "EU" stays and is set
// off with a colon. SetSymbol answers 1 for both keys.
TEST_F(FuturesDomeWindowTest, PickerTextByPrefix) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"USESZ6", "ESZ6"},
        {"EUFGBL", "EU:FGBL"},
    };
    for (const auto& [key, shown] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(dome->SetSymbol(key, 2), 1);
        EXPECT_EQ(dome->ControlText(IDC_FD_PICKER), shown);
    }
}

// Walks one window through a first pick, a repeat, a change and an empty pick. Each step starts
// from the state the one before it left, so their order matters.
TEST_F(FuturesDomeWindowTest, ContractPicksMoveTheSubscription) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    dome->PickContract("ESZ6");
    EXPECT_EQ(dome->GetSymbol(), "USESZ6");
    EXPECT_EQ(dome->GetCommittedKey(), "USESZ6");
    // The entry's text follows the pick although the entry is hidden, so it already agrees with
    // the picker when it is next opened.
    EXPECT_EQ(dome->GetDlgItem(IDC_FD_SYMBOL)->GetWindowText(), "ESZ6");
    EXPECT_EQ(MaskOf("USESZ6", dome), CFuturesDome::kMaskDome);
    DrainOptionQueue();

    // The contract already shown: nothing at all.
    dome->PickContract("ESZ6");
    // The whole queue must be empty, not just free of a new subscription: an unsubscribe followed
    // by a subscribe for the same key would also fail here.
    EXPECT_TRUE(DrainOptionQueue().empty());

    // Another one: the old key is left, the new one subscribed and requested.
    dome->PickContract("ESH7");
    // A mask of 0 means this window holds no bits for the old key any more. Left behind, the old
    // contract would stay subscribed for a window that no longer shows it.
    EXPECT_EQ(MaskOf("USESZ6", dome), 0u);
    EXPECT_EQ(MaskOf("USESH7", dome), CFuturesDome::kMaskDome);
    EXPECT_EQ(dome->ControlText(IDC_FD_PICKER), "ESH7");
    const std::vector<std::string> sent = DrainOptionQueue();
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("\x01" "A,6,1,USESH7\x03")), sent.end());

    // A pick without a symbol (a group item) changes nothing.
    dome->PickContract("");
    EXPECT_EQ(dome->GetSymbol(), "USESH7");
}

TEST_F(FuturesDomeWindowTest, ContextMenuStates) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    CFuturesDomeDoc* doc = dome->GetDomeDoc();
    ASSERT_NE(doc, nullptr);
    struct Case {
        int floating, ladderEntry, hideButtons, tasToggles;
        bool topGrey, ladderCheck, hideCheck, tasCheck;
    };
    // The rows run in order on one window. The toggle count is added to what earlier rows did: the
    // first row leaves time-and-sales on, the second switches it off once. A further row would
    // start from the switched-off state.
    const Case cases[] = {
        {0, 1, 0, 0, true, true, false, false},
        {1, 0, 1, 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        g_FloatingWindows.store(c.floating);
        doc->ladderOrderEntry = c.ladderEntry;
        doc->hideButtons = c.hideButtons;
        for (int i = 0; i < c.tasToggles; ++i) dome->OnToggleTimeOfSale();
        // A fresh menu is loaded for each row, so a check mark or grey state set for the previous
        // row cannot pass for the result of this one.
        pf::Menu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_FUTURES_DOME_CONTEXT));
        pf::Menu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        dome->PrepareContextMenu(*popup);
        auto state = [&](pf::UINT id) { return popup->GetMenuState(id, pf::MF_BYCOMMAND); };
        EXPECT_EQ((state(ID_FD_ALWAYS_ON_TOP) & pf::MF_GRAYED) != 0, c.topGrey);
        EXPECT_EQ((state(ID_FD_LADDER_ENTRY) & pf::MF_CHECKED) != 0, c.ladderCheck);
        EXPECT_EQ((state(ID_FD_HIDE_BUTTONS) & pf::MF_CHECKED) != 0, c.hideCheck);
        // The item is the command to disable the pane, so its check mark is the opposite of
        // IsTimeOfSaleEnabled: one toggle switches the pane off and checks the item.
        EXPECT_EQ((state(ID_FD_TAS_DISABLE) & pf::MF_CHECKED) != 0, c.tasCheck);
    }
    // The floating flag is a process-wide global that outlives this window, so it goes back to 0
    // for the tests that follow.
    g_FloatingWindows.store(0);
}

TEST_F(FuturesDomeWindowTest, MenuTogglesReachTheDocument) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    CFuturesDomeDoc* doc = dome->GetDomeDoc();
    ASSERT_NE(doc, nullptr);
    // The starting values are read instead of assumed, so the test holds whatever the document's
    // defaults are. The expectation 1 - value relies on these flags being 0 or 1.
    const int entry = doc->ladderOrderEntry, hidden = doc->hideButtons, top = doc->alwaysOnTop;
    dome->SendMessage(pf::WM_COMMAND, ID_FD_LADDER_ENTRY, 0);
    dome->SendMessage(pf::WM_COMMAND, ID_FD_HIDE_BUTTONS, 0);
    EXPECT_EQ(doc->ladderOrderEntry, 1 - entry);
    EXPECT_EQ(doc->hideButtons, 1 - hidden);
    // "常に上部に" is greyed in an MDI frame, so the command does not run there.
    dome->SendMessage(pf::WM_COMMAND, ID_FD_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(doc->alwaysOnTop, top);
    // The flag is raised just around the command, which SendMessage runs before it returns. The
    // same command that did nothing in the MDI frame now flips the document's value.
    g_FloatingWindows.store(1);
    dome->SendMessage(pf::WM_COMMAND, ID_FD_ALWAYS_ON_TOP, 0);
    g_FloatingWindows.store(0);
    EXPECT_EQ(doc->alwaysOnTop, 1 - top);
}

// A column that is shown but has a stored width of 0 could not be seen, so confirming the column
// chooser gives it a default width and leaves a width that is already set alone.
TEST_F(FuturesDomeWindowTest, ShownColumnsComeBackAtTheirWidths) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    CFuturesDomeDoc* doc = dome->GetDomeDoc();
    ASSERT_NE(doc, nullptr);
    doc->timeOfSaleShowPrice = doc->timeOfSaleShowVolume = doc->timeOfSaleShowTime = 1;
    doc->timeOfSaleShowMmid = doc->timeOfSaleShowExchange = 1;
    doc->timeOfSaleColumnWidth = {0, 0, 0, 0, 0};
    doc->timeOfSaleColumnWidth[2] = 75;   // a stored width stays
    // Answers the column chooser with OK without changing its choices, and gives other modals
    // their default result. It has to stay in scope until SendMessage returns, because the dialog
    // runs inside that call.
    pf::ScopedModalResponder ok([](pf::ModalRequest& r) -> pf::INT_PTR {
        return r.kind == pf::ModalKind::Dialog && r.templateId == CColumnChooserDlg::IDD ? pf::IDOK
                                                                                        : pf::ModalDefaultResult(r);
    });
    dome->SendMessage(pf::WM_COMMAND, ID_FD_TAS_COLUMNS, 0);
    // The four zeros become 72, 48, 50 and 58 in column order, while the 75 stored at index 2 is
    // kept.
    const std::array<int32_t, 5> expected{72, 48, 75, 50, 58};
    EXPECT_EQ(doc->timeOfSaleColumnWidth, expected);
}

TEST_F(FuturesDomeWindowTest, ClosingLeavesTheSubscriptionAndKeepsTheFile) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    dome->PickContract("ESZ6");
    CFuturesDomeDoc* doc = dome->GetDomeDoc();
    ASSERT_NE(doc, nullptr);
    // The path is a copy, so the file can be measured after the close without going through the
    // document again.
    const std::string path = doc->GetPathName();
    ASSERT_FALSE(path.empty());
    const auto before = std::filesystem::file_size(path);   // written at opening, empty symbol
    // Makes sure the worker is alive at this point, so that the close below has to deal with a
    // running one.
    EXPECT_TRUE(dome->WorkerRunning());
    // The close goes to the parent frame, as it would from its title bar. The pending messages are
    // pumped afterwards so that deferred destruction finishes before the checks, and the dome
    // pointer is not used again.
    dome->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop_.PumpPending();
    // Counts the symbols of all subscribers, so a subscription left under any window would show
    // here.
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), before);
}

// ---------------------------------------------------------------- in its own frame

class FuturesDomeFrameTest : public DomeWindowTest {
protected:
    // Passing true opens the window in its own frame, where the depth and time-and-sales panes
    // exist beside the form. They may register after Open has returned, so tests that use them
    // wait with PumpUntil first.
    FuturesDomeFrameTest() : DomeWindowTest(kFrameTitle, "FuturesDomeFrame", true) {}
};

TEST_F(FuturesDomeFrameTest, PanesRegisterAndFollowTheSymbol) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    // The pane pointers are null until the panes have registered, so they are fetched after this
    // wait.
    ASSERT_TRUE(PumpUntil([&] { return dome->GetDepthPane() != nullptr && dome->GetTimeOfSalePane() != nullptr; }));
    CFuturesDepth* depth = dome->GetDepthPane();
    CFuturesTimeOfSale* tas = dome->GetTimeOfSalePane();

    dome->PickContract("ESZ6");
    // The window's mask is compared whole. The panes are tested through a bit mask, so they may
    // hold further bits: the depth pane needs both bits of 0x600, the time-and-sales pane needs
    // 0x200.
    EXPECT_EQ(MaskOf("USESZ6", dome), 0x600u);
    EXPECT_EQ(MaskOf("USESZ6", depth) & 0x600u, 0x600u);
    EXPECT_EQ(MaskOf("USESZ6", tas) & 0x200u, 0x200u);

    // Switched off: the pane leaves; a symbol change neither subscribes it nor asks for prints.
    dome->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    EXPECT_FALSE(dome->IsTimeOfSaleEnabled());
    EXPECT_EQ(MaskOf("USESZ6", tas) & 0x200u, 0u);
    DrainOptionQueue();
    dome->PickContract("ESH7");
    EXPECT_EQ(MaskOf("USESH7", tas) & 0x200u, 0u);
    // A search with rfind from position 0 can match only at the start of the frame, so this
    // refuses frames that begin with the prints request and ignores the same characters further
    // in.
    for (const std::string& f : DrainOptionQueue()) EXPECT_EQ(f.rfind("\x01T2", 0), std::string::npos) << f;

    // Switched on again: subscribed, with the futures Level I and the day's prints.
    dome->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    EXPECT_TRUE(dome->IsTimeOfSaleEnabled());
    // The pane was off while the contract changed, so it must join the current key, USESH7, and
    // not the one it left when it was switched off.
    EXPECT_EQ(MaskOf("USESH7", tas) & 0x200u, 0x200u);
    const std::vector<std::string> sent = DrainOptionQueue();
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("\x01" "A,5,1,USESH7\x03")), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("\x01T2USESH7\x03")), sent.end());

    // Closing drops all three.
    dome->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop_.PumpPending();
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

// A contract typed where the trader last clicked in the time-and-sales pane (its list, or the
// pane around it) begins the DOM's entry as typed on its form.
TEST_F(FuturesDomeFrameTest, AContractTypedIntoTheTimeAndSalesPaneOpensTheEntry) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dome->GetTimeOfSalePane() != nullptr; }));
    CFuturesTimeOfSale* tas = dome->GetTimeOfSalePane();
    pf::Wnd* edit = dome->GetDlgItem(IDC_FD_SYMBOL);
    ASSERT_NE(edit, nullptr);
    pf::InputInjector in;
    const std::pair<const char*, pf::Wnd*> places[] = {{"list", &tas->PrintList()}, {"pane", tas}};
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        dome->SetSymbol("USESZ6", 2);
        ASSERT_FALSE(dome->IsEntryActive());
        place->SetFocus();
        // The first letter reaches the pane and the other three reach the entry. If the focus
        // stayed in the pane after the first key, the entry would not end up with the whole
        // "ZBZ6".
        in.TypeText("ZBZ6");
        EXPECT_TRUE(dome->IsEntryActive());
        EXPECT_EQ(edit->GetWindowText(), "ZBZ6");
        // Escape abandons the typed text before the next place is tried; the assertion after
        // SetSymbol then confirms that the entry is closed.
        in.PressKey(pf::VK_ESCAPE);
    }
}

TEST_F(FuturesDomeFrameTest, QuotesApplyOnceBothPanesAreReady) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dome->GetDepthPane() != nullptr && dome->GetTimeOfSalePane() != nullptr; }));
    dome->PickContract("ZBZ6");
    // The prices arrive in compact 32nds: "10516" is 105 and 16/32, or 105.5, and "10500" is 105.
    // The change is therefore 0.5, which is 16/32 and is shown as "0 16".
    ASSERT_TRUE(FeedAndApply(dome, {futures_dome_test::Level1("USZBZ6", "OcF", {{5, "10500"}, {6, "10516"}}, true)}, 1));
    EXPECT_EQ(dome->ControlText(IDC_FD_LAST), "105 16");
    EXPECT_EQ(dome->ControlText(IDC_FD_CHANGE), "0 16");
}

TEST_F(FuturesDomeFrameTest, LinkedFuturesSymbolIsTakenOthersAreNot) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dome->GetDepthPane() != nullptr && dome->GetTimeOfSalePane() != nullptr; }));
    // The stock symbol leaves the window empty, as it was opened. The futures symbol that follows
    // then shows that the refusal did not block later links.
    dome->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_EQ(dome->GetSymbol(), "");
    dome->ReceiveLinkedSymbol("USNQZ6", 2);
    EXPECT_EQ(dome->GetSymbol(), "USNQZ6");
    EXPECT_EQ(dome->ControlText(IDC_FD_PICKER), "NQZ6");
    // A linked symbol is not passed back to the group.
    EXPECT_EQ(dome->symbolChanged, 0);
}

// Every symbol change asks for the Level I (its product record carries margins and the
// fraction code) before the depth, once, whatever the time-and-sales switch says.
TEST_F(FuturesDomeFrameTest, EverySymbolChangeAsksForTheLevelIOnceBeforeTheDepth) {
    CFuturesDome* dome = Open();
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dome->GetDepthPane() != nullptr && dome->GetTimeOfSalePane() != nullptr; }));
    const auto check = [](const std::vector<std::string>& sent, const std::string& key) {
        const std::string level1 = "\x01" "A,5,1," + key + "\x03", depth = "\x01" "A,6,1," + key + "\x03";
        EXPECT_EQ(std::count(sent.begin(), sent.end(), level1), 1);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), depth), 1);
        EXPECT_LT(std::find(sent.begin(), sent.end(), level1), std::find(sent.begin(), sent.end(), depth));
    };
    DrainOptionQueue();
    {
        SCOPED_TRACE("picked, time-and-sales on");
        dome->PickContract("ESZ6");
        check(DrainOptionQueue(), "USESZ6");
    }
    dome->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    ASSERT_FALSE(dome->IsTimeOfSaleEnabled());
    // Drops what switching the pane off may have queued, so the next check counts the frames of
    // the pick alone.
    DrainOptionQueue();
    {
        SCOPED_TRACE("picked, time-and-sales off");
        dome->PickContract("ZBZ6");
        check(DrainOptionQueue(), "USZBZ6");
    }
    {
        SCOPED_TRACE("linked, time-and-sales off");
        dome->ReceiveLinkedSymbol("USNQZ6", 2);
        check(DrainOptionQueue(), "USNQZ6");
    }
}

TEST_F(FuturesDomeFrameTest, ReopenedFileWithTimeAndSalesOffAsksForTheLevelI) {
    // This document is not attached to a window. It serves to produce the bytes of a saved file,
    // with the symbol set and time-and-sales already off.
    CFuturesDomeDoc stored;
    stored.SetSymbol("USZBZ6");
    stored.timeOfSaleEnabled = 0;
    const std::vector<uint8_t> bytes = stored.StoreToBytes();
    const std::filesystem::path path = std::filesystem::current_path() / "data" / "Saved.dom";
    {
        // The inner block closes the stream, so the bytes are on disk before the file is opened.
        // The stream does not create folders: "data" must already exist under the current
        // directory, or the open below fails.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DrainOptionQueue();
    ASSERT_NE(pf::GetDocManager()->OpenDocumentFile(path.string()), nullptr);
    loop_.PumpPending();
    const std::vector<std::string> sent = DrainOptionQueue();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("\x01" "A,5,1,USZBZ6\x03")), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("\x01T2USZBZ6\x03")), 0);
}

}  // namespace
