// The order defaults sheet and the default settings dialog, driven headless: what the page
// shows for the defaults it is given, the route, TIF and short-mode handling, the values it
// hands back, its range prompts, and the hidden condition and TIF of the settings dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/OrderDefaultsSheet.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "trading/AccountRecord.h"

namespace {

// Each test fills a dialog object, stores a script in drive_ and calls DoModal. The responder set
// up here runs that script on the live dialog, and the test then checks the object's fields and
// boxes_. The script has to be stored before DoModal, because that call is what runs it.
class OrderDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                // Recording and answering at once keeps a prompt from blocking the test. Just the
                // flags are kept, so these tests can tell how many boxes came up and with which
                // icon.
                boxes_.push_back(r.flags);
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // A script that leaves the dialog open, or an OK that was refused, ends here as a
            // cancel, so DoModal still returns.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            // This is not the dialog's result: DoModal reports what EndDialog was given, IDOK
            // after an accepted OK and IDCANCEL after the fallback above.
            return pf::kModalRunLoop;
        });
    }
    void TearDown() override {
        // The responder captures this, so it is removed before the fixture is destroyed.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }
    static pf::ComboBox& Combo(pf::Wnd& w, uint32_t id) { return *dynamic_cast<pf::ComboBox*>(w.GetDlgItem(id)); }
    static std::vector<std::string> Items(pf::Wnd& w, uint32_t id) {
        std::vector<std::string> out;
        for (int i = 0; i < Combo(w, id).GetCount(); ++i) out.push_back(Combo(w, id).GetLBText(i));
        return out;
    }
    static std::string Selected(pf::Wnd& w, uint32_t id) {
        pf::ComboBox& c = Combo(w, id);
        return c.GetCurSel() < 0 ? std::string("<none>") : c.GetLBText(c.GetCurSel());
    }
    static void Pick(pf::Wnd& w, uint32_t id, std::string_view text) {
        // Starting from -1 searches the whole list, and the match is on the full text, so
        // "Default" does not find "Default or Closing Position".
        const int index = Combo(w, id).FindStringExact(-1, text);
        // A failed assertion leaves only this helper: the calling script goes on with its next
        // step and the test is still marked as failed.
        ASSERT_GE(index, 0) << text;
        Combo(w, id).PickItem(index);
    }
    // The stock box's defaults as it would copy them in.
    static void Defaults(CTradeGeneralPage& p) {
        p.m_closingFlag = 1;
        p.m_defaultQty = 200;
        p.m_qtyStep = 100;
        p.m_priceBase = "Ask";
        p.m_priceOffset = 0.02;
        p.m_route = "BRUT";
        p.m_qualifier = "AON";
        p.m_tifText = "MIN";
        p.m_type = "PNP";
        p.m_minutes = 15;
        p.m_upStep = 0.1;
        p.m_downStep = 0.05;
        p.m_leftStep = 0.01;
        p.m_rightStep = 0.02;
        p.m_shortMode = 1;
        p.m_bidOffset = 0.01;
        p.m_levelWidth = 5;
        p.m_marketLetter = 'Q';
    }
    // The responder hands over the sheet, but the controls sit on its page, so scripts look them
    // up through the active page and press OK on the sheet.
    static pf::PropertyPage& Page(pf::Dialog& sheet) {
        return *dynamic_cast<pf::PropertySheet&>(sheet).GetActivePage();
    }

    pf::MessageLoop loop_;
    // Scripts capture the test's locals by reference, so they may run only while DoModal is on the
    // stack. Tests that loop over cases store a new one for each case.
    std::function<void(pf::Dialog&)> drive_;
    std::vector<unsigned> boxes_;
};

TEST_F(OrderDefaultsTest, PageShowsTheDefaultsItIsGivenAndHandsThemBackOnOk) {
    CAccountRecord account;
    // The page derives the trade type from this letter: 'C' selects CASH, while the fallback test
    // expects MARGIN for 'M' and 'D'.
    account.Update([](CAccountFigures& f) { f.accountType = 'C'; });
    CTradePropertySheet sheet("Set Default");
    Defaults(sheet.m_generalPage);
    sheet.m_generalPage.m_pAccount = &account;
    std::vector<std::string> texts;
    drive_ = [&](pf::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Set Default");
        pf::PropertyPage& p = Page(d);
        // The ids are read in the order of the expected list after DoModal, which compares by
        // position; the right step comes before the left one, hence 0.02 and then 0.01.
        for (uint32_t id : {IDC_TG_DEFAULT_QTY, IDC_TG_QTY_STEP, IDC_TG_PRICE_OFFSET, IDC_TG_UP_STEP, IDC_TG_DOWN_STEP,
                            IDC_TG_RIGHT_STEP, IDC_TG_LEFT_STEP, IDC_TG_BID_OFFSET, IDC_TG_LEVEL_WIDTH, IDC_TG_MINUTES})
            texts.push_back(p.GetDlgItemText(id));
        EXPECT_EQ(Selected(p, IDC_TG_ROUTE), "BRUT");
        EXPECT_EQ(Items(p, IDC_TG_TYPE), (std::vector<std::string>{"LMT", "MKT", "PNP"}));
        EXPECT_EQ(Selected(p, IDC_TG_TYPE), "PNP");
        EXPECT_EQ(Selected(p, IDC_TG_QUALIFIER), "AON");
        EXPECT_EQ(Selected(p, IDC_TG_TIF), "MIN");
        EXPECT_TRUE(p.GetDlgItem(IDC_TG_MINUTES)->IsWindowEnabled());
        // The field and the list use different words: "Ask" in m_priceBase appears as "Best Ask",
        // and picking "Best Bid" below hands back "Bid".
        EXPECT_EQ(Selected(p, IDC_TG_PRICE_BASE), "Best Ask");
        // A closing flag of 1 selects this entry; picking "Default" further down brings the flag
        // back as 0.
        EXPECT_EQ(Selected(p, IDC_TG_QTY_MODE), "Default or Closing Position");
        EXPECT_EQ(Selected(p, IDC_TG_TRADE_TYPE), "CASH");
        // The trade type is filled in although the user can't see it, and it is still handed back
        // as CASH on OK.
        EXPECT_FALSE(p.GetDlgItem(IDC_TG_TRADE_TYPE)->IsWindowVisible());
        EXPECT_EQ(p.IsDlgButtonChecked(IDC_TG_SHORT_AT_BID), pf::BST_CHECKED);
        EXPECT_TRUE(p.GetDlgItem(IDC_TG_BID_OFFSET)->IsWindowEnabled());

        // The user's changes.
        Pick(p, IDC_TG_ROUTE, "NYSE");
        // LOO is not among BRUT's types listed above, so this works only after the route has
        // changed to NYSE and the type list has been rebuilt.
        Pick(p, IDC_TG_TYPE, "LOO");
        Pick(p, IDC_TG_PRICE_BASE, "Best Bid");
        Pick(p, IDC_TG_QTY_MODE, "Default");
        p.SetDlgItemText(IDC_TG_DEFAULT_QTY, "300");
        p.SetDlgItemText(IDC_TG_UP_STEP, "0.25");
        p.SetDlgItemText(IDC_TG_LEVEL_WIDTH, "10");
        p.ClickDlgButton(IDC_TG_SHORT_AT_BID);   // the checked one: the mode toggles to 0
        dynamic_cast<pf::PropertySheet&>(d).PressButton(pf::PSBTN_OK);
    };
    ASSERT_EQ(sheet.DoModal(), pf::IDOK);
    EXPECT_EQ(texts, (std::vector<std::string>{"200", "100", "0.0200", "0.10", "0.05", "0.02", "0.01", "0.0100", "5",
                                               "15"}));
    const CTradeGeneralPage& p = sheet.m_generalPage;
    EXPECT_EQ(p.m_route, "NYSE");
    EXPECT_EQ(p.m_type, "LOO");
    // The script never touches the TIF or the qualifier, so MIN and AON have to survive the
    // rebuilding of the lists for NYSE.
    EXPECT_EQ(p.m_tifText, "MIN");
    EXPECT_EQ(p.m_qualifier, "AON");
    EXPECT_EQ(p.m_priceBase, "Bid");
    EXPECT_EQ(p.m_closingFlag, 0);
    EXPECT_EQ(p.m_defaultQty, 300);
    EXPECT_DOUBLE_EQ(p.m_upStep, 0.25);
    EXPECT_EQ(p.m_levelWidth, 10);
    EXPECT_EQ(p.m_shortMode, 0);
    EXPECT_EQ(p.m_tradeType, "CASH");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(OrderDefaultsTest, PageFallsBackToTheFirstEntryWhereTheDefaultIsNotOffered) {
    // The route, TIF and account letter go in; the remaining members are what the page should show
    // when it opens.
    struct Case {
        const char* name;
        const char* route;
        const char* tif;
        char account;
        std::string routeShown, tifShown, tradeType;
        bool minutesOn;
    };
    const std::vector<Case> cases = {
        {"REDI is not a page route", "REDI", "DAY", 'M', "ARCA", "DAY", "MARGIN", false},
        {"MIN is not an SMON TIF", "SMON", "MIN", 'D', "SMON", "DAY", "MARGIN", false},
        {"SEC on INET opens greyed", "INET", "SEC", 'C', "INET", "SEC", "CASH", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountRecord account;
        account.Update([&](CAccountFigures& f) { f.accountType = c.account; });
        CTradePropertySheet sheet("Set Default");
        // Defaults fills everything first, and the case's route and TIF then replace BRUT and MIN.
        // Called later, it would undo them.
        Defaults(sheet.m_generalPage);
        sheet.m_generalPage.m_route = c.route;
        sheet.m_generalPage.m_tifText = c.tif;
        sheet.m_generalPage.m_pAccount = &account;
        // Both start at the opposite of what is expected, so a script that never ran would fail
        // the checks rather than pass them.
        bool minutesOn = true, minutesAfterSec = false;
        drive_ = [&](pf::Dialog& d) {
            pf::PropertyPage& p = Page(d);
            EXPECT_EQ(Selected(p, IDC_TG_ROUTE), c.routeShown);
            EXPECT_EQ(Selected(p, IDC_TG_TIF), c.tifShown);
            EXPECT_EQ(Selected(p, IDC_TG_TRADE_TYPE), c.tradeType);
            minutesOn = p.GetDlgItem(IDC_TG_MINUTES)->IsWindowEnabled();
            // Just the routes whose TIF list has SEC can take this step, as Pick would fail on the
            // others.
            if (Combo(p, IDC_TG_TIF).FindStringExact(-1, "SEC") >= 0) {
                // SEC may already be selected at open, with the minutes greyed. Going through DAY
                // makes the second pick a real change, and that change enables the minutes.
                Pick(p, IDC_TG_TIF, "DAY");
                Pick(p, IDC_TG_TIF, "SEC");
                minutesAfterSec = p.GetDlgItem(IDC_TG_MINUTES)->IsWindowEnabled();
            }
            dynamic_cast<pf::PropertySheet&>(d).PressButton(pf::PSBTN_OK);
        };
        ASSERT_EQ(sheet.DoModal(), pf::IDOK);
        EXPECT_EQ(minutesOn, c.minutesOn);
        // The fallback replaces the caller's value: REDI goes in and ARCA comes back after OK.
        EXPECT_EQ(sheet.m_generalPage.m_route, c.routeShown);
        if (std::string(c.route) == "INET") {
            EXPECT_TRUE(minutesAfterSec);
        }
    }
}

// The two buttons show one mode between them, and a click on either flips it, even on the one
// already checked. Starting from 0, three clicks give 1, 0 and 1.
TEST_F(OrderDefaultsTest, ShortModeButtonsToggleWhicheverIsClicked) {
    CTradePropertySheet sheet("Set Default");
    Defaults(sheet.m_generalPage);
    sheet.m_generalPage.m_shortMode = 0;
    std::vector<int> states;
    drive_ = [&](pf::Dialog& d) {
        pf::PropertyPage& p = Page(d);
        auto state = [&] {
            // Packs three facts into one number: tens for the refuse button, units for the at-bid
            // button and 100 for an enabled bid offset. So 10 is refuse with the offset greyed,
            // and 101 is at bid with the offset open.
            states.push_back(static_cast<int>(p.IsDlgButtonChecked(IDC_TG_SHORT_REFUSE)) * 10 +
                             static_cast<int>(p.IsDlgButtonChecked(IDC_TG_SHORT_AT_BID)) +
                             (p.GetDlgItem(IDC_TG_BID_OFFSET)->IsWindowEnabled() ? 100 : 0));
        };
        state();
        p.ClickDlgButton(IDC_TG_SHORT_REFUSE);   // already checked: switches to best bid
        state();
        p.ClickDlgButton(IDC_TG_SHORT_REFUSE);
        state();
        p.ClickDlgButton(IDC_TG_SHORT_AT_BID);
        state();
        dynamic_cast<pf::PropertySheet&>(d).PressButton(pf::PSBTN_OK);
    };
    ASSERT_EQ(sheet.DoModal(), pf::IDOK);
    EXPECT_EQ(states, (std::vector<int>{10, 101, 10, 101}));
    EXPECT_EQ(sheet.m_generalPage.m_shortMode, 1);
}

TEST_F(OrderDefaultsTest, PageRangePromptsKeepTheSheetOpenAndCancelKeepsTheCallersValues) {
    for (const auto& typed : std::vector<std::pair<uint32_t, std::string>>{
             {IDC_TG_BID_OFFSET, "1000000"}, {IDC_TG_LEVEL_WIDTH, "100000"}, {IDC_TG_DEFAULT_QTY, "12x"}}) {
        const uint32_t id = typed.first;
        const std::string text = typed.second;
        SCOPED_TRACE(text);
        // The list belongs to the fixture and would otherwise carry over the previous case's
        // prompt, breaking the count of one.
        boxes_.clear();
        CTradePropertySheet sheet("Set Default");
        Defaults(sheet.m_generalPage);
        bool stayed = false;
        drive_ = [&](pf::Dialog& d) {
            Page(d).SetDlgItemText(id, text);
            dynamic_cast<pf::PropertySheet&>(d).PressButton(pf::PSBTN_OK);
            // Has to be read inside the script, because the responder cancels the dialog as soon
            // as the script returns.
            stayed = !d.IsEnded();
        };
        EXPECT_EQ(sheet.DoModal(), pf::IDCANCEL);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes_.size(), 1u);
        // The mask keeps the icon bits and drops the button set, which shares the same flags word.
        EXPECT_EQ(boxes_[0] & 0xF0, pf::MB_ICONEXCLAMATION);
        // These are still the values from Defaults, so the refused text never reached the caller's
        // fields.
        EXPECT_EQ(sheet.m_generalPage.m_defaultQty, 200);
        EXPECT_EQ(sheet.m_generalPage.m_levelWidth, 5);
    }
}

TEST_F(OrderDefaultsTest, DefaultSettingsKeepTheHiddenConditionAndTif) {
    struct Case {
        const char* name;
        int32_t sharesLabel, userEnter;
        bool clickUserEnter;
        // A null text leaves the quantity as the dialog showed it; the first case relies on this
        // to get 3 back from a greyed field.
        const char* typed;
        std::string label;
        bool editOnAtOpen;
        int32_t quantity, userEnterAfter;
    };
    const std::vector<Case> cases = {
        {"contracts, unchecked: the shown quantity", 0, 0, false, nullptr, "Contracts", false, 3, 0},
        {"shares, checked, typed", 1, 1, false, "450", "Shares", true, 450, 1},
        {"checked by the user", 0, 0, true, "25", "Contracts", false, 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDefaultSettingsDlg dlg;
        dlg.m_sharesLabel = c.sharesLabel;
        dlg.m_userEnter = c.userEnter;
        // Starts at 1 and is clicked once in the script, which is why 0 is expected in each case.
        dlg.m_openPosition = 1;
        dlg.m_quantity = 3;
        dlg.m_tradeCondition = "STOP LMT";
        dlg.m_tifLetter = 'D';
        std::string label;
        bool editOn = false, editOnAfterClick = false;
        std::vector<bool> visible;
        drive_ = [&](pf::Dialog& d) {
            label = d.GetDlgItemText(IDC_DS_QTY_GROUP);
            editOn = d.GetDlgItem(IDC_DS_QUANTITY)->IsWindowEnabled();
            for (uint32_t id : {IDC_DS_CONDITION_GROUP, IDC_DS_CONDITION_LABEL, IDC_DS_TIF_LABEL, IDC_DS_CONDITION,
                                IDC_DS_TIF})
                visible.push_back(d.GetDlgItem(id)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(IDC_DS_CONDITION)->IsWindowEnabled());
            EXPECT_EQ(d.GetDlgItemText(IDC_DS_QUANTITY), "3");
            // The click comes before the typing because it opens the quantity field, which is
            // greyed while the box is unchecked.
            if (c.clickUserEnter) {
                d.ClickDlgButton(IDC_DS_USER_ENTER);
                editOnAfterClick = d.GetDlgItem(IDC_DS_QUANTITY)->IsWindowEnabled();
            }
            if (c.typed != nullptr) d.SetDlgItemText(IDC_DS_QUANTITY, c.typed);
            d.ClickDlgButton(IDC_DS_OPEN_POSITION);
            d.ClickDlgButton(pf::IDOK);
        };
        ASSERT_EQ(dlg.DoModal(), pf::IDOK);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(editOn, c.editOnAtOpen);
        if (c.clickUserEnter) {
            EXPECT_TRUE(editOnAfterClick);
        }
        // Comparing with five entries also proves that the script ran, since an empty list would
        // not match.
        EXPECT_EQ(visible, std::vector<bool>(5, false));
        EXPECT_EQ(dlg.m_quantity, c.quantity);
        EXPECT_EQ(dlg.m_userEnter, c.userEnterAfter);
        EXPECT_EQ(dlg.m_openPosition, 0);
        // The script can't reach these through visible controls, so OK has to return them exactly
        // as they were set.
        EXPECT_EQ(dlg.m_tradeCondition, "STOP LMT");
        EXPECT_EQ(dlg.m_tifLetter, 'D');
    }
}

}  // namespace
