// Message-map dispatch, command routing by (sender, id), update handlers and reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WndTestUtil.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

using namespace pf;
using wndtest::WndTest;
// Plain fixture for tests that build their own windows and routes, without the box and button of
// WndMapTest.
class WndRouteTest : public WndTest {};

namespace {

constexpr UINT WM_SERVER_DATA = WM_USER + 546;
constexpr UINT WM_BASE_ONLY = WM_USER + 1;
constexpr UINT ID_ALWAYS_ON_TOP = 33155;   // a menu command ...
constexpr UINT IDC_BUTTON = 33155;         // ... and a control with the same id
constexpr UINT ID_NO_HANDLER = 32864;
constexpr UINT ID_RANGE_FIRST = 823, ID_RANGE_LAST = 837;

// Shared log of the handlers that ran, in order. It is global, so WndMapTest::SetUp clears it, and
// tests clear it again between steps.
std::vector<std::string> calls;

// Lower level of a two-level message map. Its handlers log with a "base:" prefix and return their
// own numbers, so a test can tell which level answered.
class BaseBox : public Wnd {
public:
    int sizeCalls = 0;

protected:
    LRESULT OnServerData(WPARAM w, LPARAM) {
        calls.push_back("base:data:" + std::to_string(w));
        return 10;
    }
    LRESULT OnBaseOnly(WPARAM, LPARAM) {
        calls.push_back("base:only");
        return 11;
    }
    void OnSize(UINT type, int cx, int cy) override {
        ++sizeCalls;
        Wnd::OnSize(type, cx, cy);
    }
    void OnCloseAll() { calls.push_back("base:closeall"); }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(BaseBox, Wnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_MESSAGE(WM_BASE_ONLY, OnBaseOnly)
    ON_COMMAND(33008, OnCloseAll)
PF_END_MESSAGE_MAP()

const UINT kRegistered = RegisterWindowMessage("test.Registered");

// Upper level of the map. It redefines one base entry and adds command, range, notification and
// update entries; messages it has no entry for fall to BaseBox's map.
class StockBoxLike : public BaseBox {
public:
    bool onTop = false;
    int lastPreset = 0;
    int created = 0;

protected:
    // This is a virtual override and also has a map entry. The count shows that creation still
    // calls it just once.
    int OnCreate(CREATESTRUCT* cs) override {
        ++created;
        return BaseBox::OnCreate(cs);
    }
    LRESULT OnServerData(WPARAM w, LPARAM) {   // hides the base's: the derived entry wins
        calls.push_back("derived:data:" + std::to_string(w));
        return 20;
    }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    void OnAlwaysOnTop() {
        onTop = !onTop;
        calls.push_back("menu:ontop");
    }
    void OnUpdateAlwaysOnTop(CmdUI* ui) { ui->SetCheck(onTop ? 1 : 0); }
    void OnButtonClicked() { calls.push_back("control:clicked"); }
    void OnPreset(UINT id) { lastPreset = static_cast<int>(id); }
    // Returning false declines the command, so the search goes on to the next entry with the same
    // id, which is OnMaybeBase.
    bool OnMaybe(UINT) {
        calls.push_back("ex:declined");
        return false;
    }
    void OnMaybeBase() { calls.push_back("fallback"); }
    // The value written through the result pointer becomes what SendMessage returns for the
    // WM_NOTIFY.
    void OnListClick(NMHDR* h, LRESULT* r) {
        calls.push_back("notify:" + std::to_string(h->idFrom));
        *r = 5;
    }
    void OnAnyList(UINT id, NMHDR*, LRESULT*) { calls.push_back("range:" + std::to_string(id)); }
    PF_DECLARE_MESSAGE_MAP()
};

// Order matters for id 40001: the _EX entry stands before the plain one, so it is asked first and
// can pass the command on.
PF_BEGIN_MESSAGE_MAP(StockBoxLike, BaseBox)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_REGISTERED_MESSAGE(kRegistered, OnRegistered)
    ON_COMMAND(ID_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_BN_CLICKED(IDC_BUTTON, OnButtonClicked)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnPreset)
    ON_COMMAND_EX(40001, OnMaybe)
    ON_COMMAND(40001, OnMaybeBase)
    ON_NOTIFY(NM_CLICK, 1423, OnListClick)
    ON_NOTIFY_RANGE(NM_DBLCLK, 1423, 1424, OnAnyList)
PF_END_MESSAGE_MAP()

// A control that handles its own click first (reflection).
class SelfClickButton : public Wnd {
public:
    bool passOn = false;
    int clicks = 0;
    int rclicks = 0;

protected:
    // True means the control has dealt with its click and the parent is not told; passOn turns
    // that round.
    bool OnReflectedClick() {
        ++clicks;
        return !passOn;
    }
    void OnReflectedRClick(NMHDR*, LRESULT* r) {
        ++rclicks;
        *r = 9;
    }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(SelfClickButton, Wnd)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnReflectedRClick)
PF_END_MESSAGE_MAP()

class WndMapTest : public WndTest {
protected:
    // The box must exist before the button, which is created as its child. The button's id equals
    // the menu command's, which is the clash these tests are about.
    void SetUp() override {
        WndTest::SetUp();
        calls.clear();
        ASSERT_TRUE(MakeTop(box));
        ASSERT_TRUE(button.Create(&box, MakeRect(0, 0, 50, 20), IDC_BUTTON));
    }
    // Builds the WM_COMMAND a control sends: id in the low word, notification code in the high
    // word, and the control's handle in lParam. The handle is what sets it apart from a menu
    // command with the same id.
    LRESULT ControlNotify(Wnd& ctrl, UINT code) {
        return box.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(ctrl.GetDlgCtrlID()), static_cast<uint16_t>(code)),
                               ctrl.GetSafeHwnd().ToLParam());
    }
    // The high word carries the source and lParam is 0, since no control is involved.
    LRESULT MenuCommand(UINT id, UINT source = CMDSRC_MENU) {
        return box.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), static_cast<uint16_t>(source)), 0);
    }
    StockBoxLike box;
    SelfClickButton button;
};

}  // namespace

TEST_F(WndMapTest, DerivedEntryOverridesBaseAndBaseEntriesStillServe) {
    EXPECT_EQ(box.SendMessage(WM_SERVER_DATA, 3, 0), 20);
    EXPECT_EQ(box.SendMessage(WM_BASE_ONLY, 0, 0), 11);
    EXPECT_EQ(box.SendMessage(kRegistered, 0, 0), 77);
    EXPECT_EQ(calls, (std::vector<std::string>{"derived:data:3", "base:only"}));
    EXPECT_EQ(box.created, 1);
    EXPECT_GE(box.sizeCalls, 1);   // a virtual typed handler needs no map entry
    // The new size differs from the one at creation, so OnSize has to run again.
    box.MoveWindow(0, 0, 10, 10);
    EXPECT_GE(box.sizeCalls, 2);
}

TEST_F(WndMapTest, SameIdFromMenuAndFromControlReachesDifferentHandlers) {
    MenuCommand(ID_ALWAYS_ON_TOP);
    EXPECT_EQ(calls, std::vector<std::string>{"menu:ontop"});
    calls.clear();
    button.passOn = true;   // the reflected handler lets the parent see it
    ControlNotify(button, BN_CLICKED);
    EXPECT_EQ(calls, std::vector<std::string>{"control:clicked"});
    EXPECT_TRUE(box.onTop);   // the click did not toggle the menu command
    // An accelerator (source 1) is a command as well.
    calls.clear();
    MenuCommand(ID_ALWAYS_ON_TOP, CMDSRC_ACCELERATOR);
    EXPECT_EQ(calls, std::vector<std::string>{"menu:ontop"});
}

TEST_F(WndMapTest, ReflectionLetsTheControlKeepItsNotification) {
    ControlNotify(button, BN_CLICKED);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_TRUE(calls.empty());   // the _EX handler returned true: the parent never saw it

    // The header can live on the stack because SendMessage returns only after the handlers are
    // done with the pointer.
    NMHDR hdr{button.GetSafeHwnd(), IDC_BUTTON, NM_RCLICK};
    EXPECT_EQ(box.SendMessage(WM_NOTIFY, IDC_BUTTON, reinterpret_cast<LPARAM>(&hdr)), 9);
    EXPECT_EQ(button.rclicks, 1);
}

TEST_F(WndMapTest, RangesExEntriesAndNotifications) {
    // 830 lies within 823 to 837 and is stored; 838 is one past the end, so the stored value
    // stays.
    MenuCommand(830);
    EXPECT_EQ(box.lastPreset, 830);
    MenuCommand(838);   // outside the range
    EXPECT_EQ(box.lastPreset, 830);

    MenuCommand(40001);   // the _EX handler declines, the next entry takes it
    EXPECT_EQ(calls, (std::vector<std::string>{"ex:declined", "fallback"}));

    calls.clear();
    Wnd list;
    ASSERT_TRUE(list.Create(&box, MakeRect(0, 30, 50, 50), 1423));
    NMHDR click{list.GetSafeHwnd(), 1423, NM_CLICK};
    EXPECT_EQ(box.SendMessage(WM_NOTIFY, 1423, reinterpret_cast<LPARAM>(&click)), 5);
    // The list's own id is 1423, but this header names 1424, the last id of the range, so the
    // entry is chosen by the id in the message. 1425 falls outside and logs nothing.
    NMHDR dbl{list.GetSafeHwnd(), 1424, NM_DBLCLK};
    box.SendMessage(WM_NOTIFY, 1424, reinterpret_cast<LPARAM>(&dbl));
    NMHDR other{list.GetSafeHwnd(), 1425, NM_DBLCLK};
    box.SendMessage(WM_NOTIFY, 1425, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(calls, (std::vector<std::string>{"notify:1423", "range:1424"}));
}

TEST_F(WndMapTest, UpdateHandlersAndCommandEnabling) {
    struct Case {
        UINT id;
        bool enabled;
        int check;
    };
    box.onTop = true;
    const Case cases[] = {
        {ID_ALWAYS_ON_TOP, true, 1},   // update handler sets the check; enabled stays
        {33008, true, 0},              // no update handler, a command handler in the base map
        {ID_NO_HANDLER, false, 0},     // nobody handles it: shown disabled
        {IDC_BUTTON + 0, true, 1},     // (same id as the control: the command side decides)
    };
    for (const auto& c : cases) {
        CmdUI ui(c.id);
        // With true as the second argument, a command that nobody handles ends up disabled; the
        // call with false below leaves it enabled.
        ui.DoUpdate(&box, true);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.check, c.check) << c.id;
    }
    CmdUI keep(ID_NO_HANDLER);
    keep.DoUpdate(&box, false);
    EXPECT_TRUE(keep.enabled);
}

namespace {

// A window whose update handler disables its command: the accelerator must be dropped.
class Gated : public Wnd {
public:
    bool allowed = false;
    int runs = 0;

protected:
    void OnRun() { ++runs; }
    void OnUpdateRun(CmdUI* ui) { ui->Enable(allowed); }
    PF_DECLARE_MESSAGE_MAP()
};
PF_BEGIN_MESSAGE_MAP(Gated, Wnd)
    ON_COMMAND(249, OnRun)
    ON_UPDATE_COMMAND_UI(249, OnUpdateRun)
PF_END_MESSAGE_MAP()

// Stand-ins for a document and an application further down the route.
class Doc : public CmdTarget {
public:
    int saves = 0;
    CmdTarget* back = nullptr;   // points back up the route: must not loop
    // The base's targets come first and the back link last, so the route can lead from the
    // document to a window already visited.
    void GetCmdRouteAfter(std::vector<CmdTarget*>& out) override {
        CmdTarget::GetCmdRouteAfter(out);
        if (back) out.push_back(back);
    }

protected:
    void OnSave() { ++saves; }
    PF_DECLARE_MESSAGE_MAP()
};
PF_BEGIN_MESSAGE_MAP(Doc, CmdTarget)
    ON_COMMAND(57603, OnSave)
PF_END_MESSAGE_MAP()

class App : public WinApp {
public:
    int opened = 0;

protected:
    void OnOpenChart() { ++opened; }
    PF_DECLARE_MESSAGE_MAP()
};
PF_BEGIN_MESSAGE_MAP(App, WinApp)
    ON_COMMAND(32871, OnOpenChart)
PF_END_MESSAGE_MAP()

}  // namespace

TEST_F(WndRouteTest, DisabledCommandIsDroppedEnabledOneRuns) {
    Gated g;
    ASSERT_TRUE(MakeTop(g));
    // The high word 1 marks an accelerator. The update handler is asked before the command runs,
    // so with allowed false OnRun is not reached.
    g.SendMessage(WM_COMMAND, MAKEWPARAM(249, 1), 0);
    EXPECT_EQ(g.runs, 0);
    g.allowed = true;
    g.SendMessage(WM_COMMAND, MAKEWPARAM(249, 1), 0);
    EXPECT_EQ(g.runs, 1);
}

TEST_F(WndRouteTest, RoutingThroughPluggedTargetsAndTheApplication) {
    App app;
    Wnd frame, view;
    ASSERT_TRUE(MakeTop(frame));
    ASSERT_TRUE(view.Create(&frame, MakeRect(0, 0, 100, 100), 1));
    Doc doc;
    // The finished route runs frame, view, doc and back to frame, with the application behind the
    // frame as its main window.
    doc.back = &frame;             // a loop in the route
    view.AddCmdRoute(&doc);        // view -> its document
    frame.AddCmdRoute(&view, true);   // frame asks its active view first
    app.m_pMainWnd = &frame;       // the main window routes on to the application

    // The frame has no entry for 57603, so the command travels through the view to the document.
    // 32871 finds no taker there either and ends at the application.
    frame.SendMessage(WM_COMMAND, 57603, 0);
    EXPECT_EQ(doc.saves, 1);
    frame.SendMessage(WM_COMMAND, 32871, 0);
    EXPECT_EQ(app.opened, 1);
    EXPECT_FALSE(frame.OnCmdMsg(40000, CN_COMMAND, nullptr, nullptr));   // unknown: no endless loop

    CmdUI ui(32871);
    ui.DoUpdate(&frame);
    EXPECT_TRUE(ui.enabled);   // the application's handler counts

    // With the link cut, the same command no longer reaches the document, so the count stays at 1.
    view.RemoveCmdRoute(&doc);
    frame.SendMessage(WM_COMMAND, 57603, 0);
    EXPECT_EQ(doc.saves, 1);
    // app was declared before frame and so outlives it; clearing the pointer keeps it from
    // referring to a destroyed window.
    app.m_pMainWnd = nullptr;
}

namespace {
// A box that colours one static control, as the order boxes do.
class Colored : public Wnd {
public:
    // The handler returns this brush by address, so it is a member that lives as long as the
    // window, not a local.
    Brush band = Brush::Solid(RGB(1, 2, 3));
    // Starts at a value that is neither of the kinds the test expects, so a handler that was never
    // called would show.
    UINT lastKind = 99;

protected:
    // Control 1721 gets the brush and others get the base's answer. The kind is recorded before
    // the choice, so it is known in both cases.
    const Brush* OnCtlColor(DC* dc, Wnd* wnd, UINT kind) override {
        lastKind = kind;
        if (wnd != nullptr && wnd->GetDlgCtrlID() == 1721) return &band;
        return Wnd::OnCtlColor(dc, wnd, kind);
    }
};
}  // namespace

TEST_F(WndRouteTest, CtlColorReachesTheTypedHandler) {
    Colored box;
    Wnd band, other;
    ASSERT_TRUE(MakeTop(box));
    ASSERT_TRUE(band.Create(&box, MakeRect(0, 0, 10, 10), 1721));
    ASSERT_TRUE(other.Create(&box, MakeRect(0, 0, 10, 10), 1722));
    // The brush pointer comes back as the message result, so the address is compared. Control 1722
    // takes the base path and yields 0.
    EXPECT_EQ(box.SendMessage(WM_CTLCOLORSTATIC, 0, band.GetSafeHwnd().ToLParam()),
              reinterpret_cast<LRESULT>(&box.band));
    EXPECT_EQ(box.lastKind, CTLCOLOR_STATIC);
    EXPECT_EQ(box.SendMessage(WM_CTLCOLOREDIT, 0, other.GetSafeHwnd().ToLParam()), 0);
    EXPECT_EQ(box.lastKind, CTLCOLOR_EDIT);
}
