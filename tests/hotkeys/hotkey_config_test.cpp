// The hotkey configuration dialog, driven the way a user drives it: commands and keys picked in
// the lists, keys pressed into the capture edit, combos chosen, buttons clicked; message boxes
// answered by the test's responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyConfigDlg.h"
#include "hotkeys/HotkeyControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/controls/KeyNames.h"

namespace {

using Strings = std::vector<std::string>;

// Holds what the dialog works on: a manager with the commands registered and the list of order
// templates, both passed by pointer so that a test can look at them during and after the run.
// Tests set these up, then call Run with a lambda that drives the controls through the static
// helpers and returns the closing button. Message boxes pass through the same responder and end up
// in boxes_. The startup templates and the keyboard state are global, so they are reset before and
// after a test.
class HotkeyConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        // Both key tables are filled before a dialog opens, as the tests name keys by texts such
        // as "Ctrl+B".
        InitKeyNameTable();
        InitHotkeyKeyTable();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 600, 400), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
        // Commands start without keys. Saving the defaults right after makes "no keys" the default
        // state and is what enables the reset button; tests that need other defaults build their
        // own manager.
        for (const HotkeyCommand& c : g_HotkeyCommands) manager_.RegisterCommand(c.id, c.name);
        manager_.SaveDefaults();
        g_StartupHotkeyOrders.clear();
    }
    void TearDown() override {
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
        g_StartupHotkeyOrders.clear();
    }

    // Runs the dialog; `act` sees it open and returns the button that ends it. Message boxes
    // are answered OK and their texts kept.
    pf::INT_PTR Run(const std::function<int(CHotkeyConfigDlg&)>& act) {
        CHotkeyConfigDlg dlg(&manager_, &frame_, &templates_);
        // One key, scriptKey_, counts as taken by a script; any other text is free as far as this
        // check goes.
        dlg.SetScriptKeyCheck([this](std::string_view k) { return k == scriptKey_; });
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            // A box raised while `act` clicks a button comes back into this same lambda, so it
            // must be answered here, before the dialog branch, or `act` would run a second time
            // inside itself.
            if (req.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(req.text);
                return pf::IDOK;
            }
            EXPECT_EQ(req.dialog, &dlg);
            const int button = act(dlg);
            // The closing click happens before the responder returns, so the loop that
            // kModalRunLoop asks for finds the dialog already ended.
            EXPECT_TRUE(dlg.ClickDlgButton(button));
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }

    // Gives null when the id is missing or belongs to another kind of control. The helpers that
    // take the result use it unchecked, so a wrong id crashes the test.
    static pf::ComboBox* Combo(CHotkeyConfigDlg& d, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }
    static pf::ListBox* List(CHotkeyConfigDlg& d, pf::UINT id) { return dynamic_cast<pf::ListBox*>(d.GetDlgItem(id)); }
    static bool Enabled(CHotkeyConfigDlg& d, pf::UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static Strings Items(pf::ComboBox* c) {
        Strings out;
        for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetLBText(i));
        return out;
    }
    static Strings Items(pf::ListBox* l) {
        Strings out;
        for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetText(i));
        return out;
    }
    // GetCurSel is negative when nothing is chosen; that becomes an empty text instead of a bad
    // index.
    static std::string Selected(pf::ComboBox* c) { return c->GetCurSel() < 0 ? "" : c->GetLBText(c->GetCurSel()); }
    // The qualifier, type and TIF combos sort their items, while the route table lists them in its
    // own order; expected lists go through here before they are compared.
    static Strings Sorted(Strings s) {
        std::sort(s.begin(), s.end());
        return s;
    }
    // A list selection as the user makes it: the list tells the dialog.
    static void PickList(CHotkeyConfigDlg& d, pf::UINT id, const std::string& text) {
        pf::ListBox* l = List(d, id);
        const int at = l->FindStringExact(-1, text);
        ASSERT_GE(at, 0) << text;
        // Setting the selection from code sends no notification, so the LBN_SELCHANGE a real click
        // would cause is sent by hand on the next line. Without it the dialog would keep showing
        // the previous choice.
        l->SetCurSel(at);
        d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::LBN_SELCHANGE), l->GetSafeHwnd().ToLParam());
    }
    static void PickCombo(CHotkeyConfigDlg& d, pf::UINT id, const std::string& text) {
        pf::ComboBox* c = Combo(d, id);
        const int at = c->FindStringExact(-1, text);
        ASSERT_GE(at, 0) << text;
        // PickItem makes the choice as a user would, so the dialog reacts to it; the tests count
        // on the dependent lists and controls having changed when this returns.
        c->PickItem(at);
    }
    // Presses and releases a combination in the capture edit.
    static void PressKeys(CHotkeyConfigDlg& d, std::vector<pf::UINT> keys) {
        auto* edit = dynamic_cast<CHotkeyEdit*>(d.GetDlgItem(IDC_HKC_NEW_KEY));
        ASSERT_NE(edit, nullptr);
        auto send = [&](pf::UINT vk, bool down) {
            // The messages go straight to the edit and bypass the input queue, so the state of
            // Shift, Ctrl and Alt has to be set by hand for a combination to be seen.
            if (vk == pf::VK_SHIFT || vk == pf::VK_CONTROL || vk == pf::VK_MENU) pf::SetKeyDown(vk, down);
            pf::MSG msg;
            msg.message = down ? pf::WM_KEYDOWN : pf::WM_KEYUP;
            msg.wParam = vk;
            // The last two flags are set on release only, matching the previous-state and
            // transition bits of a key-up message.
            msg.lParam = pf::MakeKeyLParam(1, 0, false, false, !down, !down);
            edit->PreTranslateMessage(&msg);
        };
        for (pf::UINT k : keys) send(k, true);
        // Releases in reverse order: Ctrl and B go down as Ctrl, B and come up as B, Ctrl, so the
        // modifier is still held when the key itself is let go.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) send(*it, false);
    }

    pf::MessageLoop loop_;
    pf::Wnd frame_;
    CAcceleratorManager manager_;
    // Owns its templates through unique_ptr. Buttons of the open dialog change it at once, so a
    // reference to an element does not outlast a delete or a reset.
    CAccelOrderList templates_;
    // Collects over all Run calls of a test; one that counts boxes per run has to clear it first.
    Strings boxes_;
    std::string scriptKey_ = "Ctrl+S";
};

// ---- routes ----

struct RouteCase {
    const char* route;
    Strings qualifiers;   // empty: the list is left as it was
    Strings types;
    Strings tifs;
    // Whether the route opens the MMID edit. Where it is false, the edit must also lose the text
    // typed before.
    bool mmid;
};

TEST_F(HotkeyConfigDlgTest, EachRouteSetsItsListsMmidAndDisplay) {
    // SNET is the one route here with an MMID and the one offering just AON, which makes it a good
    // starting point: a list or edit that a route fails to set shows up as a leftover.
    const std::vector<RouteCase> cases = {
        {"ARCA", {"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}, false},
        {"SNET", {"AON"}, {"LMT"}, {"DAY", "MIN", "IOC"}, true},
        {"INET", {"ANY"}, {"LMT"}, {"DAY", "SEC", "IOC"}, false},
        {"REDI", {"ANY"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}, false},
        {"GNET", {"ANY"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}, false},
        {"CME", {}, {"LMT", "MKT"}, {"DAY", "IOC"}, false},
        {"LIFF", {}, {"LMT", "MKT"}, {"DAY", "IOC"}, false},
        {"MLNJ", {"ANY", "AON"}, {"LMT", "MKT", "MOC"}, {"DAY", "MIN", "IOC"}, false},
        {"NYSE", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO"}, {"DAY", "MIN", "IOC"}, false},
        {"HELN", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, {"DAY", "MIN", "IOC"}, false},
        {"AMEX", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}, false},
        {"HELA", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}, false},
        {"NITE", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}, false},
        {"SMON", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "IOC"}, false},
        {"BRUT", {"ANY", "AON"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}, false},
        {"BAMM", {"ANY", "AON"}, {"LMT", "MKT", "MOO", "MOC"}, {"DAY", "MIN", "IOC"}, false},
        {"INCA", {"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}, false},
        {"ATDS", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}, false},
        {"HEL+", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}, false},
    };
    Run([&](CHotkeyConfigDlg& d) {
        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
        for (const RouteCase& c : cases) {
            SCOPED_TRACE(c.route);
            // From SNET with an MMID typed; a qualifier list the route leaves alone keeps SNET's.
            PickCombo(d, IDC_HKC_ROUTE, "SNET");
            d.SetRouteLists("SNET");   // the combo may have been on SNET already
            // Typed after SNET is in place, since any other route in the table closes and empties
            // this edit. SNET's own row expects the text to survive.
            d.SetDlgItemText(IDC_HKC_MMID, "ABCD");
            pf::ComboBox* routes = Combo(d, IDC_HKC_ROUTE);
            // The combo holds the stock routes and may lack some of the table's, so those go
            // straight to the method that fills the lists.
            if (routes->FindStringExact(-1, c.route) >= 0) PickCombo(d, IDC_HKC_ROUTE, c.route);
            else d.SetRouteLists(c.route);
            // CME and LIFF have no qualifiers in the table, so SNET's "AON" must still be there
            // after switching to them.
            EXPECT_EQ(Items(Combo(d, IDC_HKC_QUALIFIER)), Sorted(c.qualifiers.empty() ? Strings{"AON"} : c.qualifiers));
            EXPECT_EQ(Items(Combo(d, IDC_HKC_ORDER_TYPE)), Sorted(c.types));
            EXPECT_EQ(Items(Combo(d, IDC_HKC_TIF)), Sorted(c.tifs));
            // The first item of each sorted list is the one selected.
            EXPECT_EQ(Selected(Combo(d, IDC_HKC_ORDER_TYPE)), "LMT");
            // Sorting turns DAY, MIN, IOC into DAY, IOC, MIN, so DAY is first in each row, as LMT
            // is among the order types.
            EXPECT_EQ(Selected(Combo(d, IDC_HKC_TIF)), "DAY");
            EXPECT_EQ(Enabled(d, IDC_HKC_MMID), c.mmid);
            EXPECT_EQ(d.GetDlgItemText(IDC_HKC_MMID), c.mmid ? "ABCD" : "");
            // Closed because DAY is selected; the minutes edit opens for a TIF such as SEC.
            EXPECT_FALSE(Enabled(d, IDC_HKC_MINUTES));
            EXPECT_EQ(Enabled(d, IDC_HKC_DISPLAY), std::string(c.route) == "INET");
        }
        // An empty route changes nothing.
        PickCombo(d, IDC_HKC_ROUTE, "SNET");
        // Called while SNET's lists are showing, so the unchanged "AON" proves that nothing was
        // refilled.
        d.SetRouteLists("");
        EXPECT_EQ(Items(Combo(d, IDC_HKC_QUALIFIER)), Strings{"AON"});
        return pf::IDCANCEL;
    });
}

// ---- command classes ----

TEST_F(HotkeyConfigDlgTest, CommandClassesOpenTheirControlsAndRouteLists) {
    // The controls that a stock order command opens together. Shares, MMID, minutes, display and
    // the percent offset are left out because they depend on a further choice and are checked on
    // their own.
    const pf::UINT all[] = {IDC_HKC_NAME,     IDC_HKC_SHARES_MODE,    IDC_HKC_PRICE_BASE, IDC_HKC_PLUS,
                            IDC_HKC_MINUS,    IDC_HKC_DOLLAR,         IDC_HKC_PERCENT,    IDC_HKC_DOLLAR_OFFSET,
                            IDC_HKC_FREQUENCY, IDC_HKC_SEPARATE,      IDC_HKC_ROUTE,      IDC_HKC_ORDER_TYPE,
                            IDC_HKC_QUALIFIER, IDC_HKC_TIF,           IDC_HKC_ADVANCED,   IDC_HKC_ROUTES_OFF,
                            IDC_HKC_ROUTES_SCAN};
    Run([&](CHotkeyConfigDlg& d) {
        // The sorted command list opens on its first command; "CANCEL LAST ORDER" opens nothing.
        EXPECT_EQ(List(d, IDC_HKC_COMMANDS)->GetText(List(d, IDC_HKC_COMMANDS)->GetCurSel()), "CANCEL LAST ORDER");
        // A blank marks a command that places no order; 'S' and 'F' below are the stock and
        // futures classes.
        EXPECT_EQ(d.GetCommandClass(), ' ');
        for (pf::UINT id : all) EXPECT_FALSE(Enabled(d, id)) << id;

        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
        EXPECT_EQ(d.GetCommandClass(), 'S');
        for (pf::UINT id : all) EXPECT_TRUE(Enabled(d, id)) << id;
        Strings stock(kHotkeyStockRoutes.begin(), kHotkeyStockRoutes.end());
        // Compared without sorting, because the route combo keeps the order of the route table.
        // The futures list shows the same: CME, CBOT, LIFF.
        EXPECT_EQ(Items(Combo(d, IDC_HKC_ROUTE)), stock);
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ROUTE)), "ARCA");
        EXPECT_EQ(Items(Combo(d, IDC_HKC_QUALIFIER)), Strings{"ANY"});
        EXPECT_EQ(Items(Combo(d, IDC_HKC_ORDER_TYPE)), (Strings{"LMT", "MKT", "PNP"}));
        EXPECT_EQ(Items(Combo(d, IDC_HKC_TIF)), (Strings{"DAY", "IOC", "MIN"}));
        EXPECT_FALSE(Enabled(d, IDC_HKC_MMID));
        EXPECT_EQ(Items(Combo(d, IDC_HKC_SHARES_MODE)),
                  (Strings{"Default", "Default or Closing Position", "Shares Amount"}));
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_SHARES_MODE)), "Default");
        // The edit opens with "Shares Amount" alone; with "Default" it stays closed but already
        // holds "1".
        EXPECT_FALSE(Enabled(d, IDC_HKC_SHARES));
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_SHARES), "1");
        EXPECT_FALSE(Enabled(d, IDC_HKC_PERCENT_OFFSET));   // the dollar flag is on
        // The four scan buttons follow the advanced mode and stay closed in the mode a newly
        // picked command starts with.
        for (pf::UINT id : {IDC_HKC_MOVE_ONE, IDC_HKC_MOVE_ALL, IDC_HKC_BACK_ONE, IDC_HKC_BACK_ALL})
            EXPECT_FALSE(Enabled(d, id));
        // Also prepares the next step: the shares edit is open when the exit command is picked.
        PickCombo(d, IDC_HKC_SHARES_MODE, "Shares Amount");
        EXPECT_TRUE(Enabled(d, IDC_HKC_SHARES));

        // An exit: no advanced mode, frequency or shares mode; the shares edit as it was.
        PickList(d, IDC_HKC_COMMANDS, "STOCK EXIT ALL POSITIONS");
        EXPECT_EQ(d.GetCommandClass(), 'S');
        for (pf::UINT id : {IDC_HKC_ROUTE, IDC_HKC_QUALIFIER, IDC_HKC_ORDER_TYPE, IDC_HKC_TIF, IDC_HKC_PRICE_BASE,
                            IDC_HKC_DOLLAR, IDC_HKC_SEPARATE, IDC_HKC_PLUS})
            EXPECT_TRUE(Enabled(d, id)) << id;
        for (pf::UINT id : {IDC_HKC_ADVANCED, IDC_HKC_FREQUENCY, IDC_HKC_SHARES_MODE}) EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(Items(Combo(d, IDC_HKC_ROUTE)), stock);

        // A futures command: the disabled route combo on CME, only "Shares Amount".
        PickList(d, IDC_HKC_COMMANDS, "FUTURE BUY");
        EXPECT_EQ(d.GetCommandClass(), 'F');
        EXPECT_EQ(Items(Combo(d, IDC_HKC_ROUTE)), (Strings{"CME", "CBOT", "LIFF"}));
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ROUTE)), "CME");
        // The combo is closed but still has CME selected, and that selection sets the other lists:
        // DAY and IOC below are the TIFs of the CME row in the route table.
        EXPECT_FALSE(Enabled(d, IDC_HKC_ROUTE));
        EXPECT_EQ(Items(Combo(d, IDC_HKC_SHARES_MODE)), Strings{"Shares Amount"});
        EXPECT_TRUE(Enabled(d, IDC_HKC_SHARES));
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_SHARES), "1");
        EXPECT_EQ(Items(Combo(d, IDC_HKC_TIF)), (Strings{"DAY", "IOC"}));
        for (pf::UINT id : {IDC_HKC_QUALIFIER, IDC_HKC_DISPLAY, IDC_HKC_ADVANCED}) EXPECT_FALSE(Enabled(d, id)) << id;
        for (pf::UINT id : {IDC_HKC_ORDER_TYPE, IDC_HKC_TIF, IDC_HKC_FREQUENCY, IDC_HKC_PRICE_BASE})
            EXPECT_TRUE(Enabled(d, id)) << id;
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyConfigDlgTest, AKeyAddedToAnOtherCommandTakesTheControlsTexts) {
    Run([&](CHotkeyConfigDlg& d) {
        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");   // fills the lists
        PickList(d, IDC_HKC_COMMANDS, "CANCEL LAST ORDER");
        PressKeys(d, {pf::VK_F9});
        // This command opens none of the order controls, yet Add builds a template from them. The
        // values checked below are the ones STOCK BUY left in the closed controls.
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_ADD));
        return pf::IDOK;
    });
    EXPECT_TRUE(manager_.IsKeyBoundToCommand("F9", ID_HK_CANCEL_LAST));
    ASSERT_EQ(templates_.size(), 1u);
    const CAccelOrderOb& t = *templates_[0];
    EXPECT_EQ(t.GetKeyText(), "F9");
    EXPECT_EQ(t.GetRoute(), "ARCA");
    EXPECT_EQ(t.GetOrderType(), "LMT");
    EXPECT_EQ(t.GetQualifier(), "ANY");
    // Choices are stored as one letter: "DAY" gives 'D' here and "SEC" gives 'S' in the next test;
    // for the shares mode "Default" gives 'D' and "Shares Amount" 'S'.
    EXPECT_EQ(t.GetTif(), 'D');
    EXPECT_EQ(t.GetSharesMode(), 'D');
    EXPECT_EQ(t.GetPriceBase(), 'B');
    EXPECT_EQ(t.GetDisplay(), 'N');
    EXPECT_EQ(t.GetFrequency(), 1);
}

// ---- add, show, edit, delete ----

TEST_F(HotkeyConfigDlgTest, AddStoresTheControlsAndTheKeyShowsThemAgain) {
    // Fills the controls with values that differ from the defaults, adds a key, moves away and
    // comes back, so that whatever shows again must have come from the stored template. The
    // template is then checked field by field.
    Run([&](CHotkeyConfigDlg& d) {
        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
        // The route goes first: INET brings SEC into the TIF list and opens the display combo, and
        // a later change of route would refill those lists.
        PickCombo(d, IDC_HKC_ROUTE, "INET");
        PickCombo(d, IDC_HKC_TIF, "SEC");
        EXPECT_TRUE(Enabled(d, IDC_HKC_MINUTES));
        d.SetDlgItemText(IDC_HKC_MINUTES, "5");
        PickCombo(d, IDC_HKC_DISPLAY, "Subscriber Only");
        PickCombo(d, IDC_HKC_SHARES_MODE, "Shares Amount");
        d.SetDlgItemText(IDC_HKC_SHARES, "300");
        PickCombo(d, IDC_HKC_PRICE_BASE, "Best Ask");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_MINUS));
        // Dollar and percent exclude each other: choosing one opens its offset edit and closes the
        // other's, as plus and minus also replace each other.
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_PERCENT));
        EXPECT_TRUE(Enabled(d, IDC_HKC_PERCENT_OFFSET));
        EXPECT_FALSE(Enabled(d, IDC_HKC_DOLLAR_OFFSET));
        d.SetDlgItemText(IDC_HKC_PERCENT_OFFSET, "1.5");
        d.SetDlgItemText(IDC_HKC_FREQUENCY, "3");
        d.SetDlgItemText(IDC_HKC_NAME, "Buy300");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_SEPARATE));
        PressKeys(d, {pf::VK_CONTROL, 'B'});
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_ADD));
        EXPECT_EQ(Items(List(d, IDC_HKC_KEYS)), Strings{"Ctrl+B"});

        // Another command, then back: the key shows its template.
        PickList(d, IDC_HKC_COMMANDS, "STOCK SELL");
        // Picking a command sets the route back to ARCA, so the INET seen further down cannot be a
        // leftover on the screen.
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ROUTE)), "ARCA");
        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
        // The command alone shows defaults; choosing the key in the list is what loads its
        // template into the controls.
        PickList(d, IDC_HKC_KEYS, "Ctrl+B");
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_NEW_KEY), "Ctrl+B");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ROUTE)), "INET");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_TIF)), "SEC");
        EXPECT_TRUE(Enabled(d, IDC_HKC_MINUTES));
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_MINUTES), "5");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_SHARES_MODE)), "Shares Amount");
        EXPECT_TRUE(Enabled(d, IDC_HKC_SHARES));
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_SHARES), "300");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_DISPLAY)), "Subscriber Only");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_PRICE_BASE)), "Best Ask");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_HKC_MINUS), pf::BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_HKC_PERCENT), pf::BST_CHECKED);
        // The percent offset is shown with four decimals, so "1.5" returns as "1.5000" although
        // the stored number is the same.
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_PERCENT_OFFSET), "1.5000");
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_DOLLAR_OFFSET), "0");
        EXPECT_EQ(d.GetDlgItemText(IDC_HKC_NAME), "Buy300");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_HKC_SEPARATE), pf::BST_CHECKED);
        return pf::IDOK;
    });
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(manager_.IsKeyBoundToCommand("Ctrl+B", ID_HK_STOCK_BUY));
    ASSERT_EQ(templates_.size(), 1u);
    const CAccelOrderOb& t = *templates_[0];
    EXPECT_EQ(t.GetKeyText(), "Ctrl+B");
    EXPECT_EQ(t.GetRoute(), "INET");
    EXPECT_EQ(t.GetTif(), 'S');
    EXPECT_EQ(t.GetMinutes(), 5);
    EXPECT_EQ(t.GetSharesMode(), 'S');
    EXPECT_EQ(t.GetShares(), 300);
    EXPECT_EQ(t.GetPriceBase(), 'A');
    EXPECT_EQ(t.GetDisplay(), 'S');
    EXPECT_EQ(t.GetPlus(), 0);
    EXPECT_EQ(t.GetMinus(), 1);
    EXPECT_EQ(t.GetDollarMode(), 0);
    EXPECT_EQ(t.GetPercentMode(), 1);
    EXPECT_DOUBLE_EQ(t.GetPercentOffset(), 1.5);
    EXPECT_EQ(t.GetFrequency(), 3);
    EXPECT_EQ(t.GetName(), "Buy300");
    EXPECT_EQ(t.GetSeparateWindow(), 1);
    // No advanced mode was picked, so the template keeps mode 0 and its route applies, not a scan.
    EXPECT_EQ(t.GetAdvancedMode(), 0);
}

TEST_F(HotkeyConfigDlgTest, EditStoresIntoTheKeysTemplateAndDeleteRemovesBoth) {
    // Binds two keys directly in the manager but gives a template to F5 alone, so the test covers
    // a key with order settings and one without.
    manager_.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F5, false));
    manager_.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F6, false));
    auto t = std::make_unique<CAccelOrderOb>();
    t->SetKeyText("F5");
    t->SetRoute("SNET");
    t->SetName("Sell");
    // The move leaves `t` empty, so from here on the template is reached through templates_[0].
    templates_.push_back(std::move(t));
    Run([&](CHotkeyConfigDlg& d) {
        PickList(d, IDC_HKC_COMMANDS, "STOCK SELL");
        PickList(d, IDC_HKC_KEYS, "F5");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ROUTE)), "SNET");
        EXPECT_TRUE(Enabled(d, IDC_HKC_MMID));
        d.SetDlgItemText(IDC_HKC_MMID, "MLCO");
        d.SetDlgItemText(IDC_HKC_NAME, "Sell more");
        d.SetDlgItemText(IDC_HKC_FREQUENCY, "2");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_EDIT));
        // Edit writes into the existing template while the dialog is open, and the key text stays
        // as it was.
        EXPECT_EQ(templates_[0]->GetKeyText(), "F5");
        EXPECT_EQ(templates_[0]->GetName(), "Sell more");
        EXPECT_EQ(templates_[0]->GetMmid(), "MLCO");
        EXPECT_EQ(templates_[0]->GetFrequency(), 2);
        // The test set no qualifier on the template; AON is what SNET's list offers, and Edit
        // stores what the controls show.
        EXPECT_EQ(templates_[0]->GetQualifier(), "AON");
        // A value the exchange refuses changes nothing.
        d.SetDlgItemText(IDC_HKC_FREQUENCY, "1001");
        d.SetDlgItemText(IDC_HKC_NAME, "never");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_EDIT));
        // The name was valid but was not stored either: the values are checked before the first of
        // them is written, so a refusal leaves no half-changed template.
        EXPECT_EQ(templates_[0]->GetName(), "Sell more");
        // Puts an accepted value back so that the clicks below cannot raise a second box; the end
        // of the test expects exactly one.
        d.SetDlgItemText(IDC_HKC_FREQUENCY, "2");

        // F6 has no template: edit does nothing, delete removes only the binding.
        PickList(d, IDC_HKC_KEYS, "F6");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_EDIT));
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_DELETE));
        PickList(d, IDC_HKC_KEYS, "F5");
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_DELETE));
        EXPECT_EQ(List(d, IDC_HKC_KEYS)->GetCount(), 0);
        EXPECT_TRUE(templates_.empty());
        return pf::IDOK;
    });
    ASSERT_EQ(boxes_.size(), 1u);   // the refused frequency
    // The box names the limit of 1000, which 1001 exceeds by one.
    EXPECT_NE(boxes_[0].find("1000"), std::string::npos);
    EXPECT_FALSE(manager_.IsKeyTextBound("F5"));
    EXPECT_FALSE(manager_.IsKeyTextBound("F6"));
}

// ---- refusals ----

TEST_F(HotkeyConfigDlgTest, RefusedValuesAndKeysAddNothing) {
    // Takes Ctrl+B for another command, for the case below that tries to add it to STOCK BUY.
    manager_.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual | kKeyFlagCtrl, 'B', false));
    // One way to be refused: `set` changes the controls after STOCK BUY is picked, `keys` goes
    // into the capture edit, and `boxHas` is a piece of text the message must contain.
    struct Refusal {
        const char* what;
        std::function<void(CHotkeyConfigDlg&)> set;
        std::vector<pf::UINT> keys;
        const char* boxHas;
    };
    // The value cases use F7, which is free, so that the value alone can be the reason; the last
    // two leave the values at their defaults and use a taken key. Numbers sit at the edge: 0
    // shares, and 100000 against a limit of 99999.
    const std::vector<Refusal> cases = {
        {"MMID over 4", [](CHotkeyConfigDlg& d) { PickCombo(d, IDC_HKC_ROUTE, "SNET"); d.SetDlgItemText(IDC_HKC_MMID, "ABCDE"); },
         {pf::VK_F7}, "4"},
        {"shares 0", [](CHotkeyConfigDlg& d) { PickCombo(d, IDC_HKC_SHARES_MODE, "Shares Amount"); d.SetDlgItemText(IDC_HKC_SHARES, "0"); },
         {pf::VK_F7}, "2147483647"},
        {"minutes over", [](CHotkeyConfigDlg& d) { PickCombo(d, IDC_HKC_ROUTE, "INET"); PickCombo(d, IDC_HKC_TIF, "SEC"); d.SetDlgItemText(IDC_HKC_MINUTES, "100000"); },
         {pf::VK_F7}, "99999"},
        {"not a number", [](CHotkeyConfigDlg& d) { d.SetDlgItemText(IDC_HKC_DOLLAR_OFFSET, "abc"); }, {pf::VK_F7}, ""},
        {"key of another command", [](CHotkeyConfigDlg&) {}, {pf::VK_CONTROL, 'B'}, "STOCK SELL"},
        {"key of a script", [](CHotkeyConfigDlg&) {}, {pf::VK_CONTROL, 'S'}, "Ctrl+S"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        // A new dialog per case, so that a bad value from one cannot cause the refusal of the
        // next.
        Run([&](CHotkeyConfigDlg& d) {
            PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
            c.set(d);
            PressKeys(d, c.keys);
            EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_ADD));
            EXPECT_EQ(List(d, IDC_HKC_KEYS)->GetCount(), 0);
            // A key in use names its command in red.
            const bool inUse = std::string(c.what) == "key of another command";
            // Only a key held by another command turns the label red. The script's key is refused
            // with a box too, but the label stays black.
            EXPECT_EQ(d.GetLabelColor(), inUse ? CHotkeyConfigDlg::kLabelRed : CHotkeyConfigDlg::kLabelBlack);
            if (inUse) {
                EXPECT_EQ(d.GetDlgItemText(IDC_HKC_USED_BY), "STOCK SELL");
                EXPECT_TRUE(d.GetDlgItem(IDC_HKC_USED_BY)->IsWindowVisible());
            }
            return pf::IDCANCEL;
        });
        // Exactly one box: no refusal passes silently and none is reported twice. The ASSERT also
        // protects the read of boxes_[0] below.
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find(c.boxHas), std::string::npos) << boxes_[0];
        EXPECT_TRUE(templates_.empty());
        // A refused Add must leave neither a template nor a binding, since one without the other
        // would be a key without its order settings or settings without a key.
        EXPECT_EQ(manager_.FindCommand(ID_HK_STOCK_BUY)->GetCount(), 0u);
    }
}

// ---- reset all and the route scan ----

TEST_F(HotkeyConfigDlgTest, ResetAllRestoresTheStartupTemplatesAndDefaultKeys) {
    // Defaults are taken from the keys bound when SaveDefaults is called, so a second manager is
    // given F2, saved and copied over the fixture's. F3 is bound afterwards and is therefore no
    // default.
    CAcceleratorManager fresh;
    for (const HotkeyCommand& c : g_HotkeyCommands) fresh.RegisterCommand(c.id, c.name);
    fresh.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F2, false));
    fresh.SaveDefaults();
    manager_.CopyFrom(fresh);
    manager_.FindCommand(ID_HK_STOCK_SELL)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F3, false));
    // F4 is bound to no command, yet its template has to come back too: the reset copies the
    // startup list as a whole.
    for (const char* key : {"F2", "F4"}) {
        auto s = std::make_unique<CAccelOrderOb>();
        s->SetKeyText(key);
        s->SetRoute("NYSE");
        s->SetShares(500);
        // The display, mode and scan route are set to show which of them the reset carries over:
        // the mode does, the other two do not.
        s->SetDisplay('D');
        s->SetAdvancedMode(3);
        s->SetScanRoute(0, "INCA");
        g_StartupHotkeyOrders.push_back(std::move(s));
    }
    // A template for the key that is no default; the reset must drop it along with its binding.
    auto other = std::make_unique<CAccelOrderOb>();
    other->SetKeyText("F3");
    templates_.push_back(std::move(other));

    Run([&](CHotkeyConfigDlg& d) {
        EXPECT_TRUE(Enabled(d, IDC_HKC_RESET_ALL));
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_RESET_ALL));
        return pf::IDOK;
    });
    EXPECT_TRUE(manager_.IsKeyBoundToCommand("F2", ID_HK_STOCK_BUY));
    EXPECT_FALSE(manager_.IsKeyTextBound("F3"));
    ASSERT_EQ(templates_.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CAccelOrderOb& t = *templates_[i];
        // The copies keep the order of the startup list, which is why both lists can be compared
        // by the same index.
        EXPECT_EQ(t.GetKeyText(), g_StartupHotkeyOrders[i]->GetKeyText());
        EXPECT_EQ(t.GetRoute(), "NYSE");
        EXPECT_EQ(t.GetShares(), 500);
        EXPECT_EQ(t.GetAdvancedMode(), 3);
        // The display falls back to 'N' and the scan routes come back empty, while route, shares
        // and advanced mode 3 are copied.
        EXPECT_EQ(t.GetDisplay(), 'N');
        for (int s = 0; s < CAccelOrderOb::kScanRoutes; ++s) EXPECT_EQ(t.GetScanRoute(s), "");
    }
    // The snapshot itself is left as it was, so a second reset gives the same.
    EXPECT_EQ(g_StartupHotkeyOrders[0]->GetDisplay(), 'D');
}

TEST_F(HotkeyConfigDlgTest, ResetAllIsOffUntilDefaultsWereSaved) {
    CAcceleratorManager unsaved;
    for (const HotkeyCommand& c : g_HotkeyCommands) unsaved.RegisterCommand(c.id, c.name);
    // SetUp has already saved defaults in manager_, so it is overwritten with a manager that has
    // none. CopyFrom carries that state over, which is what turns the button off.
    manager_.CopyFrom(unsaved);
    Run([&](CHotkeyConfigDlg& d) {
        EXPECT_FALSE(Enabled(d, IDC_HKC_RESET_ALL));
        EXPECT_TRUE(Enabled(d, IDC_HKC_ADD));
        return pf::IDCANCEL;
    });
}

TEST_F(HotkeyConfigDlgTest, RouteScanListShowsMovesAndStoresTheScannedBooks) {
    manager_.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(kKeyFlagVirtual, pf::VK_F8, false));
    auto t = std::make_unique<CAccelOrderOb>();
    t->SetKeyText("F8");
    // Mode 3 is the entry the advanced combo shows as "Scan Direct Key"; it makes the scan list
    // count and closes the route controls.
    t->SetAdvancedMode(3);
    t->SetScanRoute(0, "INCA");
    templates_.push_back(std::move(t));
    Run([&](CHotkeyConfigDlg& d) {
        Strings books(kHotkeyScanBooks.begin(), kHotkeyScanBooks.end());
        // No key is chosen yet, so all books are on the left, in the order of kHotkeyScanBooks.
        EXPECT_EQ(Items(List(d, IDC_HKC_ROUTES_OFF)), books);
        PickList(d, IDC_HKC_COMMANDS, "STOCK BUY");
        PickList(d, IDC_HKC_KEYS, "F8");
        EXPECT_EQ(Selected(Combo(d, IDC_HKC_ADVANCED)), "Scan Direct Key");
        EXPECT_EQ(Items(List(d, IDC_HKC_ROUTES_SCAN)), Strings{"INCA"});
        // A book stands in one of the two lists at a time: INCA left the first when the template
        // put it in the second.
        books.erase(std::find(books.begin(), books.end(), "INCA"));
        EXPECT_EQ(Items(List(d, IDC_HKC_ROUTES_OFF)), books);
        EXPECT_EQ(List(d, IDC_HKC_ROUTES_OFF)->GetCurSel(), 0);
        for (pf::UINT id : {IDC_HKC_MOVE_ONE, IDC_HKC_MOVE_ALL, IDC_HKC_BACK_ONE, IDC_HKC_BACK_ALL})
            EXPECT_TRUE(Enabled(d, id));
        for (pf::UINT id : {IDC_HKC_ROUTE, IDC_HKC_QUALIFIER, IDC_HKC_TIF, IDC_HKC_ORDER_TYPE})
            EXPECT_FALSE(Enabled(d, id));

        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_MOVE_ONE));   // "arbk" after "INCA"
        EXPECT_EQ(Items(List(d, IDC_HKC_ROUTES_SCAN)), (Strings{"INCA", "arbk"}));
        EXPECT_EQ(List(d, IDC_HKC_ROUTES_SCAN)->GetCurSel(), 0);
        // Stores the scan list as it stands now, INCA and arbk. Emptying it afterwards is not
        // followed by another Edit, so the template must still hold both at the end, even though
        // the dialog closes with OK.
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_EDIT));
        EXPECT_TRUE(d.ClickDlgButton(IDC_HKC_BACK_ALL));
        EXPECT_EQ(List(d, IDC_HKC_ROUTES_SCAN)->GetCount(), 0);
        // With the scan list emptied, all 12 books are back on the left.
        EXPECT_EQ(List(d, IDC_HKC_ROUTES_OFF)->GetCount(), 12);

        // Mode 0 opens the order controls and closes the scan buttons.
        PickCombo(d, IDC_HKC_ADVANCED, "Null");
        EXPECT_TRUE(Enabled(d, IDC_HKC_ROUTE));
        EXPECT_FALSE(Enabled(d, IDC_HKC_MOVE_ONE));
        return pf::IDOK;
    });
    ASSERT_EQ(templates_.size(), 1u);
    EXPECT_EQ(templates_[0]->GetScanRoute(0), "INCA");
    EXPECT_EQ(templates_[0]->GetScanRoute(1), "arbk");
    // Slots after the stored books read as empty, which is how the end of a scan list shows.
    EXPECT_EQ(templates_[0]->GetScanRoute(2), "");
}

TEST_F(HotkeyConfigDlgTest, WithoutAManagerTheDialogCancels) {
    CHotkeyConfigDlg dlg(nullptr, &frame_, &templates_);
    // Run cannot serve here, as it passes the fixture's manager and clicks a button. This
    // responder touches nothing, so the IDCANCEL must come from the dialog itself; if it stayed
    // open, DoModal would not return.
    pf::ScopedModalResponder r([](pf::ModalRequest&) -> pf::INT_PTR { return pf::kModalRunLoop; });
    EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
}

}  // namespace
