// The outside alert window with fake controls: what it tells the control when it opens, the
// reading of the control's lists through events 16 and 15, the fixed lists, the intake (0x04,
// 0x05, 0x06, 'k'), the control's events, the symbol list dialog's OK written back, and the
// document. Also the dispatch ids the wrappers use, the session token, and our stand-in.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "alerts/StandInAlertControl.h"
#include "alerts/SymbolListDlg.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Sha256.h"
#include "platform/ui/Input.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ids/OutsideAlerts.h"
#include "shell/LinkRegistry.h"
#include "tests/alerts/outside_alerts_fixture.h"
#include "trading/PositionList.h"

namespace {

using namespace outside_test;
using IdNames = std::vector<std::pair<int32_t, std::string>>;
using Strings = std::vector<std::string>;

// Wraps a body as the engine does: a 0x01 byte, the type byte, the body, then 0x03.
std::string Frame(char type, const std::string& body) { return std::string("\x01") + type + body + "\x03"; }
// What the engine sends when a fill opens or closes a position.
std::string Position(bool add, const std::string& key, int kind, char side) {
    // For example, Position(true, "USMSFT", 0, 'L') gives type 0x04 with the body "USMSFT,0,L".
    return Frame(add ? '\x04' : '\x05', key + "," + std::to_string(kind) + "," + side);
}

// ---------------------------------------------------------------- dispatch ids

struct RecordingObject : IAlertDispatch {
    std::vector<std::tuple<int, DispKind, std::vector<DispValue>>> calls;
    DispValue result;
    DispValue Invoke(int id, DispKind kind, std::span<const DispValue> args) override {
        // The arguments arrive as a span over the caller's storage, so they are copied to be
        // compared after the call has returned.
        calls.emplace_back(id, kind, std::vector<DispValue>(args.begin(), args.end()));
        return result;
    }
};

// A control that forwards every Invoke to one recorder and makes no window, which is why the test
// can create it without a parent.
struct RecordingControl : IAlertControl {
    std::shared_ptr<RecordingObject> rec = std::make_shared<RecordingObject>();
    DispValue Invoke(int id, DispKind kind, std::span<const DispValue> args) override {
        return rec->Invoke(id, kind, args);
    }
    bool CreateControlWindow(pf::Wnd*, const pf::RECT&, pf::UINT) override { return true; }
    pf::Wnd* GetControlWindow() override { return nullptr; }
    void Advise(AlertEventSink) override {}
};

// Runs each wrapper method once against a recorder and compares the id, the kind of access and the
// arguments. A changed id would still compile and only fail against a real control, so the table
// spells the numbers out instead of using the named constants.
TEST(AlertControlDispatch, WrappersCallEveryMemberByItsDispatchId) {
    auto control = std::make_shared<RecordingControl>();
    ASSERT_TRUE(RegisterAlertControlClass(kAlertWindowClassId, [control] { return control; }));
    CTradeIdeasWindowX window;
    ASSERT_TRUE(window.Create(nullptr, {}, IDC_AX_ALERT_CONTROL, {}));
    auto rec = control->rec;
    // The three wrappers share the window's recorder, so a single call log serves the whole table.
    CAlertSessionDispatch session(rec);
    CAlertListCollectionDispatch collection(rec);
    CAlertSymbolListDispatch list(rec);
    using K = DispKind;
    // One row: the call, what it should send, and the result the recorder hands back so that the
    // wrapper can convert it.
    struct Case {
        const char* what;
        std::function<void()> call;
        int id;
        K kind;
        std::vector<DispValue> args;
        DispValue result;
    };
    const std::string s = "X";
    const Case cases[] = {
        {"GetDataConfig", [&] { window.GetDataConfig(); }, 2, K::Get, {}, s},
        {"SetDataConfig", [&] { window.SetDataConfig(s); }, 2, K::Put, {s}, {}},
        {"GetWindowConfig", [&] { window.GetWindowConfig(); }, 10, K::Get, {}, s},
        {"SetWindowConfig", [&] { window.SetWindowConfig(s); }, 10, K::Put, {s}, {}},
        {"GetSession", [&] { window.GetSession(); }, 18, K::Get, {}, DispObject{}},
        {"GetSelectedSymbol", [&] { window.GetSelectedSymbol(); }, 20, K::Get, {}, s},
        {"AddMenuItem", [&] { window.AddMenuItem(s, 33300); }, 30, K::Call, {s, int32_t{33300}}, {}},
        {"SetUserName", [&] { session.SetUserName(s); }, 1, K::Put, {s}, {}},
        {"SetPassword", [&] { session.SetPassword(s); }, 2, K::Put, {s}, {}},
        {"GetList", [&] { session.GetList(7); }, 3, K::Get, {int32_t{7}}, DispObject{}},
        {"GetListCollection", [&] { session.GetListCollection(); }, 12, K::Call, {}, DispObject{}},
        {"Reset", [&] { collection.Reset(); }, 2, K::Call, {}, {}},
        {"GetNext", [&] { collection.GetNext(); }, 3, K::Call, {}, {}},
        {"GetChanged", [&] { collection.GetChanged(); }, 4, K::Get, {}, true},
        {"SetChanged", [&] { collection.SetChanged(false); }, 4, K::Put, {false}, {}},
        {"AddSymbol", [&] { list.AddSymbol(s); }, 1, K::Call, {s}, {}},
        {"RemoveSymbol", [&] { list.RemoveSymbol(s); }, 2, K::Call, {s}, {}},
        {"RequestSymbols", [&] { list.RequestSymbols(); }, 3, K::Call, {}, {}},
        {"GetId", [&] { list.GetId(); }, 4, K::Get, {}, int32_t{5}},
        {"GetName", [&] { list.GetName(); }, 6, K::Get, {}, s},
        {"SetName", [&] { list.SetName(s); }, 6, K::Put, {s}, {}},
        {"Clear", [&] { list.Clear(); }, 7, K::Call, {}, {}},
        {"CommitList", [&] { list.CommitList(); }, 9, K::Call, {}, {}},
        {"GetSymbolsReady", [&] { list.GetSymbolsReady(); }, 10, K::Get, {}, true},
        {"GetSymbolAt", [&] { list.GetSymbolAt(3); }, 11, K::Call, {int32_t{3}}, s},
        {"GetCount", [&] { list.GetCount(); }, 12, K::Get, {}, int32_t{2}},
        {"Delete", [&] { list.Delete(); }, 13, K::Call, {}, {}},
        {"GetSymbolsBusy", [&] { list.GetSymbolsBusy(); }, 14, K::Get, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec->calls.clear();
        // A getter throws when the result has the wrong type, so the fitting value must be in
        // place before the call.
        rec->result = c.result;
        ASSERT_NO_THROW(c.call());
        // Exactly one Invoke per wrapper call: a hidden second round trip to the control would
        // fail here.
        ASSERT_EQ(rec->calls.size(), 1u);
        EXPECT_EQ(std::get<0>(rec->calls[0]), c.id);
        EXPECT_EQ(std::get<1>(rec->calls[0]), c.kind);
        // Compares type as well as value, so 33300 has to arrive as an int32_t and false as a
        // bool.
        EXPECT_EQ(std::get<2>(rec->calls[0]), c.args);
    }
    // A result of the wrong type is a failed call, not a guess.
    rec->result = std::string("seven");
    EXPECT_THROW(list.GetId(), CDispatchException);
    window.Destroy();
    // The registration is process-wide; without the reset, later tests would get this recorder as
    // their alert control.
    ResetAlertControlClasses();
}

// Goes the other way from the test above: raw Invoke calls have to reach the named virtual methods
// of the control, session and list classes, and an unknown id, a wrong kind or a wrong argument
// type has to throw.
TEST(AlertControlDispatch, NamedBasesRouteIdsAndRefuseUnknownMembers) {
    auto store = std::make_shared<CStandInAlertStore>();
    store->Commit(4, "TECH");
    store->AddSymbol(4, "MSFT");
    // Through the stand-in's session: the raw Invoke entry a plug-in sees.
    auto control = std::dynamic_pointer_cast<CAlertWindowControlObject>(MakeStandInAlertControl(kAlertWindowClassId, store));
    ASSERT_TRUE(control);
    // Invoke takes a span of arguments, so even a single value needs an array to live in.
    const DispValue config[] = {std::string("O=1")};
    control->Invoke(alert_dispid::kDataConfig, DispKind::Put, config);
    EXPECT_EQ(std::get<std::string>(control->Invoke(alert_dispid::kDataConfig, DispKind::Get, {})), "O=1");
    auto session = std::get<DispObject>(control->Invoke(alert_dispid::kSession, DispKind::Get, {}));
    // The list property is a Get that takes an argument, the list id, unlike the plain properties.
    const DispValue four[] = {int32_t{4}};
    auto list = std::get<DispObject>(session->Invoke(alert_dispid::kList, DispKind::Get, four));
    EXPECT_EQ(std::get<int32_t>(list->Invoke(alert_dispid::kCount, DispKind::Get, {})), 1);
    // Used three ways below: as a valid index, as a value for a property that can only be read,
    // and as an argument of the wrong type.
    const DispValue zero[] = {int32_t{0}};
    EXPECT_EQ(std::get<std::string>(list->Invoke(alert_dispid::kSymbolAt, DispKind::Call, zero)), "MSFT");
    EXPECT_THROW(list->Invoke(99, DispKind::Call, {}), CDispatchException);
    // The id is known but has no Put, so the kind is checked along with the number.
    EXPECT_THROW(list->Invoke(alert_dispid::kCount, DispKind::Put, zero), CDispatchException);
    EXPECT_THROW(list->Invoke(alert_dispid::kAddSymbol, DispKind::Call, zero), CDispatchException);   // not a string
    EXPECT_FALSE(RegisterAlertControlClass("{00000000-0000-0000-0000-000000000000}", nullptr));
    EXPECT_EQ(CreateAlertControl("{00000000-0000-0000-0000-000000000000}"), nullptr);
    // Nothing was registered in this test, so the control comes from the default for the class id.
    EXPECT_NE(CreateAlertControl("{e940966a-5fee-47aa-8edf-324e45d9afae}"), nullptr);   // case ignored
}

// ---------------------------------------------------------------- the session token

TEST(AlertSessionToken, IsAOneWayDigestThatNeverHoldsThePassword) {
    // Known SHA-256 results come first, so a broken digest is told apart from a broken token.
    EXPECT_EQ(pf::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This text is 56 bytes long. With the padding byte and the 8-byte length it no longer fits
    // one 64-byte block, so the step from block to block is tested too.
    EXPECT_EQ(pf::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(pf::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    const std::string token = CActiveXAlerts::SessionToken("trader1", "s3cret-Pw");
    // A 32-byte digest written as hex gives 64 characters.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(token.find("s3cret"), std::string::npos);
    // The same user and password must give the same token within a run; the opening test relies on
    // this when it computes the expected token again.
    EXPECT_EQ(token, CActiveXAlerts::SessionToken("trader1", "s3cret-Pw"));
    // One changed character in either the password or the user name has to change the token.
    EXPECT_NE(token, CActiveXAlerts::SessionToken("trader1", "s3cret-Px"));
    EXPECT_NE(token, CActiveXAlerts::SessionToken("trader2", "s3cret-Pw"));
    // Not the plain digest of the password either: a secret of the run goes in.
    EXPECT_NE(token, pf::Sha256Hex("s3cret-Pw"));
}

// ---------------------------------------------------------------- opening

TEST_F(OutsideAlertsTest, OpeningGivesConfigsMenuUserAndTokenAndWritesTheDocument) {
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    // The fake starts with empty strings, so both configs can only have come from the window's new
    // document.
    EXPECT_EQ(state_->dataConfig, "O=c00000000030_3d_0");
    EXPECT_EQ(state_->windowConfig, "A,1,40,2,64,3,64,4,64,5,64,6,64");
    // Without floating windows the control's menu has no "Always On Top".
    EXPECT_EQ(state_->menu, (std::vector<std::pair<std::string, int32_t>>{{"Edit Symbol List", 33300},
                                                                          {"Save As ...", 57604}}));
    EXPECT_EQ(state_->user, "trader1");
    EXPECT_EQ(state_->token, CActiveXAlerts::SessionToken("trader1", "s3cret-Pw"));
    EXPECT_EQ(state_->token.find("s3cret-Pw"), std::string::npos);
    // Slot 0 and an unread set: the list collection was asked for.
    EXPECT_EQ(state_->Calls("collection").size(), 1u);
    // 1 means the window is waiting for an answer from the control; it returns to 0 when reading
    // ends.
    EXPECT_EQ(w->GetListsRequested(), 1);

    const auto path = dir_ / "data" / "TradeIdeasAlerts1.tra";
    ASSERT_TRUE(std::filesystem::exists(path));
    ActiveXAlertsDocData read;
    auto bytes = pf::ReadFileBytes(path.string());
    ASSERT_TRUE(bytes);
    pf::Archive ar = pf::Archive::ForLoading(*bytes);
    // The file is read back through the document's own loader, so this checks what a later open
    // would see and not just that a file exists.
    ActiveXAlertsDocData::Load(read, ar);
    EXPECT_EQ(read.dataConfig, "O=c00000000030_3d_0");
    EXPECT_EQ(read.layoutId, w->GetLinkId());
    // The version is the first integer in the file, stored low byte first.
    EXPECT_EQ(bytes->at(0), 2);   // version 2

    // A second window takes number 2 and does not ask for the lists again.
    CActiveXAlerts* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "TradeIdeasAlerts2.tra"));
    // The set is still unread, as no event has fired yet. The second window stays quiet because it
    // is not in slot 0, which keeps two windows from reading the same lists.
    EXPECT_EQ(second->GetListsRequested(), 0);
    EXPECT_EQ(state_->Calls("collection").size(), 1u);
}

TEST_F(OutsideAlertsTest, FloatingWindowsAddAlwaysOnTopToTheControlsMenu) {
    // Has to be set before Open, because the window hands its menu entries to the control while it
    // opens.
    g_FloatingWindows.store(1);
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(state_->menu.size(), 3u);
    // The entry goes between the other two, so the order of the menu is checked as well as its
    // content.
    EXPECT_EQ(state_->menu[1], (std::pair<std::string, int32_t>{"Always On Top", 33299}));
}

TEST_F(OutsideAlertsTest, ARightClickOnTheBarShowsTheAlarmMenu) {
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    int menus = 0;
    uint32_t onTopState = 0;
    bool dialog = false;
    // Answers both modal requests in turn: the context menu with the edit command, and then the
    // dialog that command opens with Cancel.
    pf::ScopedModalResponder r([&](pf::ModalRequest& q) -> pf::INT_PTR {
        if (q.kind == pf::ModalKind::ContextMenu) {
            ++menus;
            // The state must be read inside the responder, while the menu is on show.
            onTopState = q.menu->menu->GetMenuState(ID_AX_ALWAYS_ON_TOP, pf::MF_BYCOMMAND);
            return ID_AX_EDIT_SYMBOL_LIST;
        }
        // Overwritten by each request that is not a menu, so the check below also requires the
        // list dialog to be the last one.
        dialog = q.kind == pf::ModalKind::Dialog && q.templateId == IDD_SYMBOL_LIST;
        return pf::IDCANCEL;
    });
    pf::InputInjector input;
    input.MouseDown(w->BarControl().GetWindow(), {5, 5}, pf::MB_RIGHT);
    EXPECT_EQ(menus, 1);
    EXPECT_NE(onTopState & pf::MF_GRAYED, 0u);   // no floating windows
    EXPECT_TRUE(dialog);
    // Anywhere else: no menu.
    input.MouseDown(w->AlertControl().GetWindow(), {5, 5}, pf::MB_RIGHT);
    EXPECT_EQ(menus, 1);
}

TEST_F(OutsideAlertsTest, TheFrameMenusEditSymbolListOpensTheListDialog) {
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    // While the window is active its own menu stands in the menu bar.
    pf::Menu* bar = main_->GetEffectiveMenu();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuString(ID_AX_EDIT_SYMBOL_LIST, pf::MF_BYCOMMAND), "シンボルリスト編集");
    bool dialog = false;
    pf::ScopedModalResponder r([&](pf::ModalRequest& q) -> pf::INT_PTR {
        dialog = dialog || (q.kind == pf::ModalKind::Dialog && q.templateId == IDD_SYMBOL_LIST);
        return pf::IDCANCEL;
    });
    // The command goes to the main frame, as a menu pick would, and has to find its way to the
    // active alert window.
    main_->SendMessage(pf::WM_COMMAND, ID_AX_EDIT_SYMBOL_LIST, 0);
    EXPECT_TRUE(dialog);
}

// ---------------------------------------------------------------- reading the lists

TEST_F(OutsideAlertsTest, ListsAreReadThroughEvents16And15ThenThePositionListsAreBuilt) {
    // "LONG POSITION" already exists under id 9 with a stale entry. The window must keep that list
    // and its id and replace only the content.
    state_->lists = {{7, "TECH", {"MSFT", "IBM"}}, {9, "LONG POSITION", {"OLD"}}};
    // Account keys carry a market prefix: "USAAPL" is listed as "AAPL", and the futures key
    // "USESM5" as "/ESM5".
    engine_->GetStockCashLongs()->AddTranche({}, "USAAPL");
    engine_->GetStockMarginLongs()->AddTranche({}, "USAAPL");   // held twice, listed once
    engine_->GetFuturesLongs()->AddTranche({}, "USESM5");
    engine_->GetStockShorts()->AddTranche({}, "FRXYZ");         // not a US key: left out
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);

    FireNotifier(alert_dispid::kEventListsChanged);
    // The control's lists, then the fixed lists that were missing, under free ids.
    EXPECT_EQ(SetIdsAndNames(),
              (IdNames{{7, "TECH"}, {9, "LONG POSITION"}, {1, "SHORT POSITION"}, {2, "RECENT TRADE"}}));
    // Only the two missing fixed lists are created. Ids 7 and 9 are taken, so the lowest free ones
    // are 1 and 2.
    EXPECT_EQ(state_->Calls("commit"), (Strings{"commit 1 SHORT POSITION", "commit 2 RECENT TRADE"}));
    // Contents are requested one list at a time, starting with the first; the next request waits
    // for the answer to this one.
    EXPECT_EQ(state_->Calls("request"), (Strings{"request 7"}));
    // The window clears the flag once it has read the names, so another event does not read them
    // twice.
    EXPECT_FALSE(state_->changed);
    EXPECT_EQ(Lists().GetLoaded(), 1);

    FireNotifier(alert_dispid::kEventListContents);
    EXPECT_EQ(Entries("TECH"), (Strings{"MSFT", "IBM"}));
    // Reading list 7 triggers the request for 9. The lists the window made itself, 1 and 2, need
    // no request, so reading ends after 9.
    EXPECT_EQ(state_->Calls("request"), (Strings{"request 7", "request 9"}));

    // Unanswered: nothing is read and nothing else requested until a later event 15.
    state_->busy = true;
    FireNotifier(alert_dispid::kEventListContents);
    EXPECT_EQ(w->GetListsRequested(), 1);
    // The busy answer must not be taken as content: "OLD" has not been copied.
    EXPECT_EQ(Entries("LONG POSITION"), Strings{});
    state_->busy = false;
    FireNotifier(alert_dispid::kEventListContents);

    // All read: the position lists are built from the account, here and in the control.
    EXPECT_EQ(w->GetListsRequested(), 0);
    EXPECT_EQ(Lists().GetAllRead(), 1);
    // "AAPL" appears once although it is held in both cash and margin, and the stale "OLD" is
    // gone.
    EXPECT_EQ(Entries("LONG POSITION"), (Strings{"AAPL", "/ESM5"}));
    // The control's own copy under id 9 has to end up the same as the local one.
    EXPECT_EQ(state_->Find(9)->symbols, (Strings{"AAPL", "/ESM5"}));
    // The only stock short has a key outside the US market, so this list stays empty.
    EXPECT_EQ(Entries("SHORT POSITION"), Strings{});
    // Later events change nothing.
    FireNotifier(alert_dispid::kEventListsChanged);
    FireNotifier(alert_dispid::kEventListContents);
    EXPECT_EQ(SetIdsAndNames().size(), 4u);
}

TEST_F(OutsideAlertsTest, AControlWithoutListsGetsTheFixedListsAndPositionsAtOnce) {
    engine_->GetStockShorts()->AddTranche({}, "USIBM");
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    // One event is enough: the control has no lists whose contents would need a request, so the
    // position lists are built straight away.
    FireNotifier(alert_dispid::kEventListsChanged);
    EXPECT_EQ(SetIdsAndNames(), (IdNames{{1, "LONG POSITION"}, {2, "SHORT POSITION"}, {3, "RECENT TRADE"}}));
    // The ids must match on both sides, because later changes address the control's lists by the
    // local list's id.
    EXPECT_EQ(state_->IdsAndNames(), SetIdsAndNames());
    EXPECT_EQ(w->GetListsRequested(), 0);
    // The short came from the account, not from a message: it was added before the window opened.
    EXPECT_EQ(Entries("SHORT POSITION"), Strings{"IBM"});
    EXPECT_EQ(state_->Find(2)->symbols, Strings{"IBM"});
}

TEST_F(OutsideAlertsTest, ListsAreReadOnlyWhenAskedAndChanged) {
    state_->lists = {{1, "A", {}}};
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    // Opening asked for the collection, which set this flag in the fake. Clearing it makes an
    // event with nothing new to read.
    state_->changed = false;
    FireNotifier(alert_dispid::kEventListsChanged);
    EXPECT_EQ(Lists().Count(), 0);
    EXPECT_EQ(Lists().GetLoaded(), 0);
    // A session object the control does not give: nothing is asked, nothing breaks.
    state_->noSession = true;
    state_->changed = true;
    FireNotifier(alert_dispid::kEventListsChanged);
    // The names are still read without a session, through the collection the window got when it
    // opened. Only the first list is checked here.
    EXPECT_EQ(SetIdsAndNames().front(), (std::pair<int32_t, std::string>{1, "A"}));
    // Contents can only be requested through a session, so the window must not be left waiting for
    // an answer.
    EXPECT_EQ(w->GetListsRequested(), 0);
}

// ---------------------------------------------------------------- intake

class OutsideAlertsIntakeTest : public OutsideAlertsTest {
protected:
    CActiveXAlerts* OpenWithFixedLists() {
        CActiveXAlerts* w = Open();
        if (w == nullptr) return nullptr;
        // The fake has no lists, so this one event creates the fixed lists with ids 1, 2 and 3 for
        // long, short and recent. The log is then cleared so that a test sees only its own calls.
        FireNotifier(alert_dispid::kEventListsChanged);
        state_->calls.clear();
        return w;
    }
};

TEST_F(OutsideAlertsIntakeTest, PositionAndLinkMessagesKeepTheFixedListsAndTheControlInStep) {
    CActiveXAlerts* w = OpenWithFixedLists();
    ASSERT_NE(w, nullptr);
    // A message and the full content of all three lists after it. The rows build on each other, so
    // their order matters.
    struct Step {
        std::string message;
        Strings longs, shorts, recent;
    };
    // Kind 2 puts "/" before the symbol, so "USES" with kind 2 is "/ES" but with kind 0 it is
    // "ES"; a removal with the wrong kind therefore finds nothing. A 0x04 message without a valid
    // side goes to the recent list, while a 0x05 message without one is dropped.
    const Step steps[] = {
        {Position(true, "USMSFT", 0, 'L'), {"MSFT"}, {}, {}},
        {Position(true, "USMSFT", 0, 'L'), {"MSFT"}, {}, {}},   // already there
        {Position(true, "USES", 2, 'S'), {"MSFT"}, {"/ES"}, {}},
        {Position(false, "USIBM", 0, 'L'), {"MSFT"}, {"/ES"}, {}},   // not in the list
        {Position(false, "USES", 0, 'S'), {"MSFT"}, {"/ES"}, {}},    // the stock form is another text
        {Position(false, "USES", 2, 'S'), {"MSFT"}, {}, {}},
        {Position(true, "USQQQ", 0, 'X'), {"MSFT"}, {}, {"QQQ"}},   // no side: the recent list
        {Position(false, "USMSFT", 0, 'X'), {"MSFT"}, {}, {"QQQ"}},  // removal needs a side
        {Frame('\x06', "USIBM,0"), {"MSFT"}, {}, {"QQQ", "IBM"}},
        {Frame('\x06', "USIBM,0"), {"MSFT"}, {}, {"QQQ", "IBM"}},
        {Frame('\x06', "USESM5,2"), {"MSFT"}, {}, {"QQQ", "IBM", "/ESM5"}},
        {Frame('\x06', "FRABC,0"), {"MSFT"}, {}, {"QQQ", "IBM", "/ESM5", "FRABC"}},
        {Frame('\x07', "USAAA,0,L"), {"MSFT"}, {}, {"QQQ", "IBM", "/ESM5", "FRABC"}},   // not taken
        {Frame('\x04', "US,0,L"), {"MSFT"}, {}, {"QQQ", "IBM", "/ESM5", "FRABC"}},     // no symbol
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        Feed(w, s.message);
        EXPECT_EQ(Entries("LONG POSITION"), s.longs);
        EXPECT_EQ(Entries("SHORT POSITION"), s.shorts);
        EXPECT_EQ(Entries("RECENT TRADE"), s.recent);
    }
    // Fourteen messages lead to seven calls: repeats, failed removals and refused messages must
    // not reach the control. The numbers are the ids of the fixed lists.
    EXPECT_EQ(state_->calls, (Strings{"add 1 MSFT", "add 2 /ES", "remove 2 /ES", "add 3 QQQ", "add 3 IBM",
                                      "add 3 /ESM5", "add 3 FRABC"}));
    // The entry's number is the instrument kind.
    EXPECT_EQ(Lists().FindFirst("RECENT TRADE")->At(2)->number, 2);
}

TEST_F(OutsideAlertsIntakeTest, LinkedSymbolsAreQueuedAsType6AndOptionsAreIgnored) {
    CActiveXAlerts* w = OpenWithFixedLists();
    ASSERT_NE(w, nullptr);
    // Kind 1 marks an option. It must not be queued at all, so the first message taken from the
    // ring is the one for the stock.
    w->ReceiveLinkedSymbol("USMSFTA", 1);
    w->ReceiveLinkedSymbol("USMSFT", 0);
    std::string queued;
    // Taken straight from the ring without pumping the loop; otherwise the window would drain the
    // message first.
    ASSERT_TRUE(w->Ring()->Take(queued));
    EXPECT_EQ(queued, "\x01\x06USMSFT,0\x03");
    EXPECT_EQ(w->Ring()->Pending(), 0);
}

TEST_F(OutsideAlertsIntakeTest, LoginDataDoneRebuildsThePositionLists) {
    CActiveXAlerts* w = OpenWithFixedLists();
    ASSERT_NE(w, nullptr);
    // Puts a symbol in the long list that the account does not hold, so a rebuild that only added
    // entries would leave "GONE" behind.
    Feed(w, Position(true, "USGONE", 0, 'L'));
    engine_->GetStockCashLongs()->AddTranche({}, "USNEW");
    engine_->GetFuturesShorts()->AddTranche({}, "USNQM5");
    state_->calls.clear();
    // Type 'k' needs no body; the account, not the message, supplies the positions.
    Feed(w, "\x01k\x03");
    EXPECT_EQ(Entries("LONG POSITION"), Strings{"NEW"});
    EXPECT_EQ(Entries("SHORT POSITION"), Strings{"/NQM5"});
    // Each control list is cleared before it is filled, long before short. The recent list is not
    // part of the rebuild and gets no call.
    EXPECT_EQ(state_->calls, (Strings{"clear 1", "add 1 NEW", "clear 2", "add 2 /NQM5"}));
}

TEST_F(OutsideAlertsIntakeTest, AControlThatFailsLeavesTheLocalListChanged) {
    CActiveXAlerts* w = OpenWithFixedLists();
    ASSERT_NE(w, nullptr);
    // Every AddSymbol call on the control now throws, after the window has opened normally.
    state_->addSymbolThrows = true;
    Feed(w, Position(true, "USMSFT", 0, 'L'));
    EXPECT_EQ(Entries("LONG POSITION"), Strings{"MSFT"});
    // The failure is counted and does not escape the message handler, so later messages can still
    // be processed.
    EXPECT_EQ(w->ControlFailures(), 1u);
}

// Calls the parser directly with no window, to pin down its limits on length and number range.
TEST(OutsideAlertIntake, TheParserTakesOnlyWellFormedMessagesOfItsFourTypes) {
    // For a refused message only taken counts; the other columns are placeholders.
    struct Case {
        std::string message;
        bool taken;
        char type;
        std::string symbol;
        int32_t kind;
        char side;
    };
    // Types 4 and 5 drop the two-letter prefix, so "USAB" gives "AB", while type 6 keeps the whole
    // key. A symbol of 100 letters is cut to 63, and a number too large for 32 bits becomes
    // INT32_MAX. A message with no symbol, an unknown type or no leading 0x01 is refused.
    const Case cases[] = {
        {"\x01\x04USAB,2,S\x03", true, 4, "AB", 2, 'S'},
        {"\x01\x05USAB,0,L", true, 5, "AB", 0, 'L'},         // without its ETX
        {"\x01\x06USAB,2\x03", true, 6, "USAB", 2, ' '},      // the whole key
        {"\x01k,anything\x03", true, 'k', "", 0, ' '},
        {"\x01\x04US" + std::string(100, 'A') + ",0,L\x03", true, 4, std::string(63, 'A'), 0, 'L'},
        {"\x01\x04USAB,99999999999,L\x03", true, 4, "AB", INT32_MAX, 'L'},
        {"\x01\x05US", false, 0, "", 0, ' '},
        {"\x01\x06,0\x03", false, 0, "", 0, ' '},
        {"x\x04USAB,0,L", false, 0, "", 0, ' '},
        {"\x01\x07USAB,0,L", false, 0, "", 0, ' '},
        {"\x01", false, 0, "", 0, ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto m = ParseOutsideAlertMessage(c.message.data(), static_cast<int>(c.message.size()));
        ASSERT_EQ(m.has_value(), c.taken);
        if (!m) continue;
        EXPECT_EQ(m->type, c.type);
        EXPECT_EQ(m->symbol, c.symbol);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->side, c.side);
    }
}

// ---------------------------------------------------------------- the control's events

TEST_F(OutsideAlertsTest, APickedSymbolGoesToTheLinkGroup) {
    // Opening order fixes the indexes used below: the owner's controls have slot 0 and the
    // member's slot 1.
    CActiveXAlerts* owner = Open();
    CActiveXAlerts* member = Open();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(member, nullptr);
    FireNotifier(alert_dispid::kEventListsChanged);   // the fixed lists, for the member's intake
    // Builds the link record by hand: it names the second window and is bound, and AddMember then
    // files it under the first window as parent.
    auto child = std::make_unique<CLinkedOb>();
    child->window = member->GetLinkId();
    child->layoutId = member->GetLinkId();
    child->bound = 1;
    child->SetName("Alerts");
    ASSERT_TRUE(g_LinkRegistry.AddMember(std::move(child), owner->GetLinkId()));

    // The event carries an object argument, but the window asks the control for the selected
    // symbol, so an empty object will do.
    const DispValue object[] = {DispObject{}};
    state_->selected = "/ESM5";
    FireAlert(alert_dispid::kEventSymbolSelected, object, 0);
    // The symbol passes from the owner through the link group into the member's ring and is only
    // applied when that is drained, hence the pumping.
    ASSERT_TRUE(PumpUntil([&] { return Entries("RECENT TRADE") == Strings{"/ESM5"}; }));
    state_->selected = "IBM";
    FireAlert(alert_dispid::kEventSymbolSelected, object, 0);
    ASSERT_TRUE(PumpUntil([&] { return Entries("RECENT TRADE") == (Strings{"/ESM5", "IBM"}); }));
    const auto group = g_LinkRegistry.Snapshot();
    bool found = false;
    for (const LinkGroupCopy& g : group)
        if (g.parent.window == owner->GetLinkId()) {
            found = true;
            // The link record holds the key form: the picked "IBM" is stored with the market
            // prefix as "USIBM".
            EXPECT_STREQ(g.parent.symbol, "USIBM");
        }
    // Without this check the loop would pass when no group has the owner as its parent.
    EXPECT_TRUE(found);
    // Nothing, or a text that could not stand in a link record, is not broadcast.
    for (const char* bad : {"", "/", "A,B", "A\x01"}) {
        state_->selected = bad;
        FireAlert(alert_dispid::kEventSymbolSelected, object, 0);
    }
    // Gives a wrongly broadcast symbol the chance to arrive before the lists are compared.
    loop_.PumpPending();
    EXPECT_EQ(Entries("RECENT TRADE"), (Strings{"/ESM5", "IBM"}));
}

TEST_F(OutsideAlertsTest, MenuCommandsOfTheControl) {
    // "Always On Top" belongs to the floating mode, so the mode is switched on before the window
    // opens.
    g_FloatingWindows.store(1);
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    MenuCommand(33299);
    EXPECT_EQ(w->GetAlertsDoc()->alwaysOnTop, 1);
    // An id the window did not add must be ignored and not treated as a toggle; the flag stays at
    // 1.
    MenuCommand(12345);   // not one of ours
    EXPECT_EQ(w->GetAlertsDoc()->alwaysOnTop, 1);
    // 33300 opens the symbol list dialog; Save As asks for a file and writes it.
    std::vector<pf::ModalKind> asked;
    const auto target = dir_ / "saved.tra";
    pf::ScopedModalResponder r([&](pf::ModalRequest& q) -> pf::INT_PTR {
        asked.push_back(q.kind);
        if (q.kind == pf::ModalKind::FileSave) {
            EXPECT_EQ(q.file->filter, "TradeIdeas Files (*.tra)|*.tra|All Files (*.*)|*.*||");
            // The chosen name goes back through the request, as the file dialog would return it.
            q.file->fileName = target.string();
            return pf::IDOK;
        }
        return pf::IDCANCEL;
    });
    MenuCommand(33300);
    // Changed in the control only, so the saved document can have this value only if the window
    // asks the control again before it writes.
    state_->dataConfig = "O=changed";
    MenuCommand(57604);
    EXPECT_EQ(asked, (std::vector<pf::ModalKind>{pf::ModalKind::Dialog, pf::ModalKind::FileSave}));
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(w->GetAlertsDoc()->GetTitle(), "saved.tra");
    EXPECT_EQ(w->GetAlertsDoc()->dataConfig, "O=changed");   // read back from the control

    // A file that cannot be written is reported, and the document keeps its name.
    std::vector<std::string> messages;
    // Takes over from the responder above while both are in scope, so the second Save As gets the
    // name that cannot be written.
    pf::ScopedModalResponder bad([&](pf::ModalRequest& q) -> pf::INT_PTR {
        if (q.kind == pf::ModalKind::MessageBox) messages.push_back(q.text);
        if (q.kind != pf::ModalKind::FileSave) return pf::IDOK;
        // The folder "missing" was never created, so writing the file fails.
        q.file->fileName = (dir_ / "missing" / "x.tra").string();
        return pf::IDOK;
    });
    MenuCommand(57604);
    EXPECT_EQ(messages, std::vector<std::string>{CActiveXAlerts::kNotSavedText});
    EXPECT_EQ(w->GetAlertsDoc()->GetTitle(), "saved.tra");
}

// ---------------------------------------------------------------- the dialog's lists written back

class OutsideAlertsDialogTest : public OutsideAlertsTest {
protected:
    // A window whose set and control hold "A" (1: X, Y), "B" (2), "C" (3: Z).
    CActiveXAlerts* OpenWithLists() {
        state_->lists = {{1, "A", {"X", "Y"}}, {2, "B", {}}, {3, "C", {"Z"}}};
        CActiveXAlerts* w = Open();
        if (w == nullptr) return nullptr;
        FireNotifier(alert_dispid::kEventListsChanged);
        // Each event answers one request and there are three lists, so six is more than enough.
        // The surplus events change nothing.
        for (int i = 0; i < 6; ++i) FireNotifier(alert_dispid::kEventListContents);
        state_->calls.clear();
        return w;
    }
    // Runs the dialog: deletes list "B", adds list "NEW" with symbol "Q", then `end` (a button).
    void EditAndEnd(CActiveXAlerts* w, pf::UINT end) {
        pf::ScopedModalResponder r([this, end](pf::ModalRequest& q) -> pf::INT_PTR {
            // Error boxes are kept for the test to compare; they can only appear after the dialog
            // has ended.
            if (q.kind == pf::ModalKind::MessageBox) messages_.push_back(q.text);
            if (q.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(q);
            pf::Dialog& d = *q.dialog;
            SelectLine(d, IDC_SL_NAMES, 1);
            d.ClickDlgButton(IDC_SL_DELETE_LIST);
            d.GetDlgItem(IDC_SL_NAME_EDIT)->SetWindowText("NEW");
            d.ClickDlgButton(IDC_SL_NEW_LIST);
            d.GetDlgItem(IDC_SL_SYMBOL_EDIT)->SetWindowText("Q");
            // In this dialog IDOK adds the typed symbol and leaves the dialog open; the button
            // that accepts the changes is IDC_SL_OK.
            d.ClickDlgButton(pf::IDOK);
            d.ClickDlgButton(end);
            return pf::kModalRunLoop;
        });
        w->OnEditSymbolList();
    }
    std::vector<std::string> messages_;
};

TEST_F(OutsideAlertsDialogTest, OkWritesTheNewListsUnderFreeIdsBeforeDeletingTheOldOnes) {
    CActiveXAlerts* w = OpenWithLists();
    ASSERT_NE(w, nullptr);
    // The fixed lists were made at the first reading (ids 4, 5, 6).
    ASSERT_EQ(SetIdsAndNames().size(), 6u);
    EditAndEnd(w, IDC_SL_OK);
    // Ids 1 to 6 are all still in use while the new lists are written, even 2, whose list was
    // deleted in the dialog. The six remaining lists therefore get 7 to 12.
    const IdNames expected{{7, "A"}, {8, "C"}, {9, "LONG POSITION"}, {10, "SHORT POSITION"}, {11, "RECENT TRADE"},
                           {12, "NEW"}};
    EXPECT_EQ(SetIdsAndNames(), expected);
    EXPECT_EQ(state_->IdsAndNames(), expected);
    EXPECT_EQ(Entries("A"), (Strings{"X", "Y"}));
    EXPECT_EQ(Entries("NEW"), Strings{"Q"});
    EXPECT_EQ(state_->Find(12)->symbols, Strings{"Q"});
    // Every new list was in place before the first old one went.
    const auto& calls = state_->calls;
    // Gives the position of a call in the log, or the size of the log when the call is absent.
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    // Proves that the delete really happened. A missing call would give the log's size, and the
    // comparison below would then pass for nothing.
    ASSERT_LT(at("delete 1"), static_cast<std::ptrdiff_t>(calls.size()));
    // The symbol of list 12 is the last thing written for the new lists, so it marks the end of
    // that phase.
    EXPECT_LT(at("add 12 Q"), at("delete 1"));

    // The next OK numbers them again from the lowest free ids, in the dialog's order.
    pf::ScopedModalResponder r([](pf::ModalRequest& q) -> pf::INT_PTR {
        q.dialog->ClickDlgButton(IDC_SL_OK);
        return pf::kModalRunLoop;
    });
    // Ids 7 to 12 are now the ones in use, so the lowest free ones are 1 to 6 again and "NEW"
    // becomes 6.
    w->OnEditSymbolList();
    EXPECT_EQ(SetIdsAndNames(), (IdNames{{1, "A"}, {2, "C"}, {3, "LONG POSITION"}, {4, "SHORT POSITION"},
                                         {5, "RECENT TRADE"}, {6, "NEW"}}));
    EXPECT_EQ(state_->IdsAndNames(), SetIdsAndNames());
}

TEST_F(OutsideAlertsDialogTest, AFailureMidwayKeepsTheListsAndIsReported) {
    CActiveXAlerts* w = OpenWithLists();
    ASSERT_NE(w, nullptr);
    const IdNames before = SetIdsAndNames();
    const IdNames controlBefore = state_->IdsAndNames();
    // Opening already committed the three fixed lists, so the count starts again for the dialog's
    // writes.
    state_->commits = 0;
    // "A" and "C" are written as 7 and 8, then the commit for "LONG POSITION" throws. Those two
    // have to be deleted again.
    state_->commitFailsAt = 2;   // the third new list
    EditAndEnd(w, IDC_SL_OK);
    EXPECT_EQ(SetIdsAndNames(), before);
    EXPECT_EQ(Entries("A"), (Strings{"X", "Y"}));
    EXPECT_EQ(state_->IdsAndNames(), controlBefore);   // the two written lists are gone again
    // No old list may go before all the new ones are in place, so list 1 must never have been
    // deleted.
    EXPECT_TRUE(state_->Calls("delete 1").empty());
    EXPECT_EQ(messages_, Strings{CActiveXAlerts::kListsNotSavedText});
}

TEST_F(OutsideAlertsDialogTest, CancelLeavesTheSetAndTheControlAlone) {
    CActiveXAlerts* w = OpenWithLists();
    ASSERT_NE(w, nullptr);
    const IdNames before = SetIdsAndNames();
    EditAndEnd(w, pf::IDCANCEL);
    EXPECT_EQ(SetIdsAndNames(), before);
    // Edits stay inside the dialog until it is accepted; even the deletion of "B" must not have
    // reached the control.
    EXPECT_TRUE(state_->calls.empty());
}

// ---------------------------------------------------------------- the document

std::vector<uint8_t> DocBytes(int32_t version, std::initializer_list<int32_t> ints, std::initializer_list<std::string> texts) {
    // Builds a file image by hand in the order the document uses: the version, then the integers,
    // then the strings. Tests can so write old versions that the document itself no longer saves.
    pf::Archive ar = pf::Archive::ForStoring();
    ar << version;
    for (const int32_t i : ints) ar << i;
    for (const std::string& t : texts) ar << t;
    return ar.Bytes();
}

TEST(ActiveXAlertsDocument, ReadsVersionsOneAndTwoAndRefusesDamagedFiles) {
    // The input and the state the document should have afterwards. For a refused file that is the
    // default state plus the layoutId of 5 set in the loop.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
        int32_t onTop, layoutId;
        const char* data;
        const char* window;
    };
    const char* kData = ActiveXAlertsDocData::kDefaultDataConfig;
    const char* kWindow = ActiveXAlertsDocData::kDefaultWindowConfig;
    // One byte short, so the last string ends before its stated length.
    std::vector<uint8_t> truncated = DocBytes(2, {1, 77}, {"D=1", "W=2"});
    truncated.pop_back();
    // A valid version 1 file plus one byte: a file must be used up completely to be accepted.
    std::vector<uint8_t> extra = DocBytes(1, {1, 77}, {});
    extra.push_back(0);
    // Version 2 has both integers and both strings, version 1 lacks the strings and version 0 has
    // nothing after the version, so missing values get defaults. The on-top flag may only be 0 or
    // 1, which is why "flag 2" is refused.
    const Case cases[] = {
        {"version 2", DocBytes(2, {1, 77}, {"D=1", "W=2"}), true, 1, 77, "D=1", "W=2"},
        {"version 1", DocBytes(1, {1, 77}, {}), true, 1, 77, kData, kWindow},
        {"version 0", DocBytes(0, {}, {}), true, 0, -1, kData, kWindow},
        {"version 3", DocBytes(3, {1, 77}, {"D=1", "W=2"}), false, 0, 5, kData, kWindow},
        {"flag 2", DocBytes(2, {2, 77}, {"D=1", "W=2"}), false, 0, 5, kData, kWindow},
        {"control byte", DocBytes(2, {0, 77}, {"D\x01", "W=2"}), false, 0, 5, kData, kWindow},
        {"too long", DocBytes(2, {0, 77}, {std::string(5000, 'D'), "W=2"}), false, 0, 5, kData, kWindow},
        {"truncated", truncated, false, 0, 5, kData, kWindow},
        {"bytes after", extra, false, 0, 5, kData, kWindow},
        {"empty", {}, false, 0, 5, kData, kWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CActiveXAlertsDoc doc;
        doc.layoutId = 5;   // a refused file leaves the document as it was
        std::string error;
        // The error text is printed when the outcome differs, which tells apart the many reasons
        // for refusing a file.
        EXPECT_EQ(doc.LoadFromBytes(c.bytes, &error), c.taken) << error;
        EXPECT_EQ(doc.alwaysOnTop, c.onTop);
        EXPECT_EQ(doc.layoutId, c.layoutId);
        EXPECT_EQ(doc.dataConfig, c.data);
        EXPECT_EQ(doc.windowConfig, c.window);
    }
    // Whatever was read, a save writes version 2 with both strings.
    CActiveXAlertsDoc doc;
    // Version 1 has no strings, so the ones in the saved file below have to be the defaults.
    ASSERT_TRUE(doc.LoadFromBytes(DocBytes(1, {0, 9}, {})));
    EXPECT_EQ(doc.StoreToBytes(), DocBytes(2, {0, 9}, {kData, kWindow}));
}

TEST_F(OutsideAlertsTest, AVersionOneFileOpensWithDefaultStringsAndSavesTheControlsOnes) {
    const auto path = dir_ / "data" / "Mine.tra";
    // The layout id is -1 here, so the window's own link id can be recognised when the file is
    // written again.
    ASSERT_TRUE(pf::WriteFileAtomic(path.string(), DocBytes(1, {0, -1}, {})));
    ASSERT_EQ(OpenWindowFile("TradeIdeasAlerts", path.string()), 1);
    loop_.PumpPending();
    CActiveXAlerts* w = At(0);
    ASSERT_NE(w, nullptr);
    // The window takes its name from the file name without the extension.
    EXPECT_EQ(w->GetWindowName(), "Mine");
    EXPECT_EQ(state_->dataConfig, ActiveXAlertsDocData::kDefaultDataConfig);
    // The open wrote the file again, now as version 2 with the document's strings.
    auto bytes = pf::ReadFileBytes(path.string());
    ASSERT_TRUE(bytes);
    // Compared byte for byte: the version went from 1 to 2, and -1 was replaced by the window's
    // link id.
    EXPECT_EQ(*bytes, DocBytes(2, {0, w->GetLinkId()}, {ActiveXAlertsDocData::kDefaultDataConfig,
                                                        ActiveXAlertsDocData::kDefaultWindowConfig}));
    // Later saves take the control's strings.
    state_->dataConfig = "O=new";
    state_->windowConfig = "A,9";
    pf::Archive ar = pf::Archive::ForStoring();
    // Storing asks the control for its current strings first, so the document's older copies do
    // not end up in the file.
    w->GetAlertsDoc()->Serialize(ar);
    EXPECT_EQ(ar.Bytes(), DocBytes(2, {0, w->GetLinkId()}, {"O=new", "A,9"}));
}

// ---------------------------------------------------------------- the stand-in

class StandInAlertsTest : public OutsideAlertsTest {
protected:
    void SetUp() override {
        OutsideAlertsTest::SetUp();
        ResetAlertControlClasses();   // the stand-ins, on the process's store
        // The store outlives a single test, so lists from an earlier one are removed here and
        // again in TearDown.
        StandInAlertStore()->RemoveAll();
        engine_->GetStockCashLongs()->AddTranche({}, "USMSFT");
    }
    void TearDown() override {
        // The windows go first, and the store is emptied once nothing should be writing to it.
        OutsideAlertsTest::TearDown();
        StandInAlertStore()->RemoveAll();
    }
    // Null when the window holds some other control, such as one of the fakes, so callers check
    // the result.
    static CStandInAlertControl* StandIn(CActiveXAlerts* w) {
        return dynamic_cast<CStandInAlertControl*>(w->AlertControl().Control().get());
    }
};

TEST_F(StandInAlertsTest, TheStandInHoldsAndShowsTheListsAndFiresItsEvents) {
    CActiveXAlerts* w = Open();
    ASSERT_NE(w, nullptr);
    CStandInAlertControl* control = StandIn(w);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->SessionUserName(), "trader1");
    // Only the presence of a token can be asked for here; its value is checked in the tests with
    // the fake session.
    EXPECT_TRUE(control->SessionHasToken());
    EXPECT_EQ(control->GetDataConfig(), ActiveXAlertsDocData::kDefaultDataConfig);
    // Events 16 and then 15 come on their own: the fixed lists end up in the store, filled.
    ASSERT_TRUE(PumpUntil([&] { return w->GetListsRequested() == 0 && StandInAlertStore()->Lists().size() == 3; }));
    const auto lists = StandInAlertStore()->Lists();
    EXPECT_EQ(lists[0].name, "LONG POSITION");
    // The symbol comes from the cash position added in SetUp, so the whole path from the account
    // to the store has run.
    EXPECT_EQ(lists[0].symbols, Strings{"MSFT"});
    // The control's window shows every list, one row per symbol.
    auto* list = dynamic_cast<pf::ListCtrl*>(control->GetControlWindow()->GetDlgItem(CStandInAlertWnd::kListId));
    ASSERT_NE(list, nullptr);
    // Three rows for one symbol: each of the two empty lists still takes a row of its own.
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 3 && list->GetItemText(0, CStandInAlertWnd::kColSymbol) == "MSFT"; }));

    // A linked symbol reaches the store through the window.
    w->ReceiveLinkedSymbol("USIBM", 0);
    // The recent list has id 3, because the empty store gave the fixed lists the ids 1 to 3.
    ASSERT_TRUE(PumpUntil([&] { return StandInAlertStore()->Find(3)->symbols == Strings{"IBM"}; }));
    // The count stays at 3, as "IBM" fills the row that stood for the empty recent list.
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 3 && list->GetItemText(2, CStandInAlertWnd::kColSymbol) == "IBM"; }));

    // A click on a symbol selects it; a right click offers the window's entries, and
    // "Edit Symbol List" comes back to the window as event 52 and opens the dialog.
    pf::RECT row{};
    ASSERT_TRUE(list->GetItemRect(2, &row, pf::LVIR_BOUNDS));
    // A point just inside the left edge and halfway down the row, so the click lands on that row
    // whatever its height.
    const pf::POINT at{row.left + 5, (row.top + row.bottom) / 2};
    pf::InputInjector input;
    input.Click(list, at);
    EXPECT_EQ(control->GetSelectedSymbol(), "IBM");
    std::vector<uint32_t> offered;
    bool dialog = false;
    pf::ScopedModalResponder r([&](pf::ModalRequest& q) -> pf::INT_PTR {
        if (q.kind == pf::ModalKind::ContextMenu) {
            // Collects the ids in menu order before the pick is answered, so both the order and
            // the absence of further entries can be checked.
            for (int i = 0; i < q.menu->menu->GetMenuItemCount(); ++i) offered.push_back(q.menu->menu->GetMenuItemID(i));
            return ID_AX_EDIT_SYMBOL_LIST;
        }
        dialog = q.kind == pf::ModalKind::Dialog && q.templateId == IDD_SYMBOL_LIST;
        return pf::IDCANCEL;
    });
    input.MouseDown(list, at, pf::MB_RIGHT);
    // Floating windows are off in this test, so "Always On Top" is not offered.
    EXPECT_EQ(offered, (std::vector<uint32_t>{ID_AX_EDIT_SYMBOL_LIST, pf::ID_FILE_SAVE_AS}));
    EXPECT_TRUE(dialog);
    // An id that was never added to the menu is refused and no event is sent for it.
    EXPECT_FALSE(control->PickMenuCommand(4242));
}

}  // namespace
