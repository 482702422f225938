// The general alert dialogs driven headless: the filter the conditions need (306), the radio
// pairs, the bounds' order (312) and characters, the mode's enabled edits, the name checks
// against both lists of the window (313) and the symbol list manager's two lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alerts/AlertFilterDlg.h"
#include "alerts/AlertNameDlg.h"
#include "alerts/GeneralAlertDlg.h"
#include "alerts/SymbolListManagerDlg.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "res/ResourceIds.h"
#include "tests/alerts/alert_setup_fixture.h"

namespace {

using namespace alerttest;
using Strings = std::vector<std::string>;

// Opens a dialog, lets a lambda act on it as the user would, then checks three things: the modal
// result, the values left in the dialog object and the message boxes recorded meanwhile. Run joins
// the two halves by registering the lambda under the dialog's template id before the modal call. A
// refused OK leaves the dialog open, and a dialog its driver leaves open comes back as IDCANCEL,
// so that result stands for a refusal in the tests below. The recorded boxes outlast a single run,
// so tests that loop over cases clear them first.
class GeneralAlertDialogsTest : public AlertSetupWindowTest {
protected:
    GeneralAlertDialogsTest() : AlertSetupWindowTest(32602, "GeneralAlertDialogsTest") {}

    // Runs `dlg` with `driver` acting on it; returns its result.
    pf::INT_PTR Run(pf::Dialog& dlg, Driver driver) {
        // The driver has to be registered before DoModal, which returns only once the dialog has
        // ended. The key is the template id, so a driver answers for a template, not for one
        // dialog object.
        OnDialog(dlg.GetTemplateId(), std::move(driver));
        return dlg.DoModal();
    }
    static bool Enabled(pf::Dialog& d, pf::UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The cast gives null for a control that is missing or is no combo box, and the tests use the
    // result unchecked, so this fits the filter dialog only.
    static pf::ComboBox* Mode(pf::Dialog& d) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(IDC_AF_MODE)); }
};

// An exchange or a nonzero bound is enough by itself: nyse 0 with bound "5" passes, and so does
// nyse 1 with "0", while nyse 0 with "0" is refused.
TEST_F(GeneralAlertDialogsTest, ConditionsNeedAnExchangeOrABound) {
    struct Case {
        const char* label;
        int nyse;
        const char* first;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, "0", false},
        {"NYSE with both bounds 0", 1, "0", true},
        {"a bound without an exchange", 0, "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearBoxes();
        CGeneralAlertDlg dlg;
        dlg.m_values.filter.nyse = c.nyse;
        dlg.m_values.filter.firstBound = c.first;
        // Taken inside the driver, right after OK, because once DoModal has returned the dialog
        // has ended whether it was accepted or not.
        bool stayedOpen = false;
        const pf::INT_PTR result = Run(dlg, [&](pf::Dialog& d) {
            d.ClickDlgButton(pf::IDOK);
            stayedOpen = !d.IsEnded();
        });
        EXPECT_EQ(result, c.accepted ? pf::IDOK : pf::IDCANCEL);
        EXPECT_EQ(stayedOpen, !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_ALERT_FILTER_REQUIRED));
            // This refusal carries no icon, unlike the bound and name refusals further down, which
            // show the stop icon.
            EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, 0u);
        }
    }
}

TEST_F(GeneralAlertDialogsTest, RadioPairsChooseTheClickedButtonAndValuesComeBack) {
    CGeneralAlertDlg dlg;
    dlg.m_values.filter.nyse = 1;
    dlg.m_values.volume = 42;
    dlg.m_values.upAmount = 1.25;
    std::string volumeShown, upShown;
    ASSERT_EQ(Run(dlg,
                  [&](pf::Dialog& d) {
                      volumeShown = d.GetDlgItemText(IDC_GA_VOLUME);
                      upShown = d.GetDlgItemText(IDC_GA_UP);
                      // The chosen "$" clicked again stays chosen.
                      d.ClickDlgButton(IDC_GA_UP_DOLLAR);
                      // A second click on the chosen radio button must not clear it, nor pass the
                      // choice to its partner; the percent button below is clicked twice for the
                      // same reason.
                      EXPECT_TRUE(d.IsDlgButtonChecked(IDC_GA_UP_DOLLAR));
                      EXPECT_FALSE(d.IsDlgButtonChecked(IDC_GA_UP_PERCENT));
                      d.ClickDlgButton(IDC_GA_DOWN_PERCENT);
                      d.ClickDlgButton(IDC_GA_DOWN_PERCENT);
                      EXPECT_TRUE(d.IsDlgButtonChecked(IDC_GA_DOWN_PERCENT));
                      EXPECT_FALSE(d.IsDlgButtonChecked(IDC_GA_DOWN_DOLLAR));
                      // Crossed and locked are independent toggles, not a pair: two clicks bring
                      // crossed back to 0, one click sets locked to 1.
                      d.ClickDlgButton(IDC_GA_CROSSED);
                      d.ClickDlgButton(IDC_GA_CROSSED);
                      d.ClickDlgButton(IDC_GA_LOCKED);
                      d.SetDlgItemText(IDC_GA_DOWN, "0.75");
                      d.ClickDlgButton(pf::IDOK);
                  }),
              pf::IDOK);
    EXPECT_EQ(volumeShown, "42");
    // Amounts are shown with four decimals, so 1.25 reads "1.2500".
    EXPECT_EQ(upShown, "1.2500");
    const GeneralAlertValues& v = dlg.m_values;
    // The unit letter for dollars is 'P', the one for percent is '%'.
    EXPECT_EQ(v.UpUnit(), 'P');
    EXPECT_EQ(v.DownUnit(), '%');
    // The two flags of a pair must add up to 1: a sum of 0 would mean no unit chosen, 2 would mean
    // both.
    EXPECT_EQ(v.upDollars + v.upPercent, 1);
    EXPECT_EQ(v.downDollars + v.downPercent, 1);
    EXPECT_EQ(v.crossed, 0);
    EXPECT_EQ(v.locked, 1);
    EXPECT_EQ(v.volume, 42);
    // Exact comparison holds although the amounts pass through text, since 1.25 and 0.75 have
    // exact binary forms. A value such as 0.1 would depend on how the text is parsed.
    EXPECT_EQ(v.upAmount, 1.25);
    EXPECT_EQ(v.downAmount, 0.75);
}

TEST_F(GeneralAlertDialogsTest, VolumeAndAmountsMustBeNumbersInRange) {
    for (const auto& [id, text] : std::vector<std::pair<pf::UINT, const char*>>{
             {IDC_GA_VOLUME, "100000000"}, {IDC_GA_VOLUME, "-1"}, {IDC_GA_VOLUME, "12a"}, {IDC_GA_UP, "1,5"}}) {
        SCOPED_TRACE(text);
        ClearBoxes();
        CGeneralAlertDlg dlg;
        // With an exchange set the filter condition is met, so the one box expected below comes
        // from the number check and not from the missing filter.
        dlg.m_values.filter.nyse = 1;
        // The lambda copies id and text through init captures because before C++20 structured
        // bindings may not be captured directly.
        EXPECT_EQ(Run(dlg,
                      [&, id = id, text = text](pf::Dialog& d) {
                          d.SetDlgItemText(id, text);
                          d.ClickDlgButton(pf::IDOK);
                      }),
                  pf::IDCANCEL);
        EXPECT_EQ(Boxes().size(), 1u);
    }
}

TEST_F(GeneralAlertDialogsTest, FilterRefusesALowUpperBoundAndBoundsThatAreNoPrices) {
    struct Case {
        const char* first;
        const char* second;
        int mode;
        // A value of 1 marks a refusal where one box is expected but its text and icon are not
        // compared.
        pf::UINT refusal;   // 0: accepted
    };
    // In mode 0 the first bound is the upper one: "5" with "10" is refused as high below low,
    // while "10" with "5" passes. Mode 1 accepts "5" with "10", as the order no longer matters.
    const std::vector<Case> cases = {
        {"5", "10", 0, IDS_ALERT_HIGH_BELOW_LOW},
        {"10", "5", 0, 0},
        {"5", "10", 1, 0},                           // ABOVE reads only the first bound's order
        {"1,5", "0", 1, IDS_ALERT_BOUND_CHARACTER},  // a comma would split the request
        {"5\t", "0", 1, IDS_ALERT_BOUND_CHARACTER},
        {"100000000", "0", 1, 1},                    // the framework's range refusal
        {"abc", "0", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        ClearBoxes();
        CAlertFilterDlg dlg;
        dlg.m_values.mode = '0';
        const pf::INT_PTR result = Run(dlg, [&](pf::Dialog& d) {
            Mode(d)->PickItem(c.mode);
            d.SetDlgItemText(IDC_AF_FIRST, c.first);
            d.SetDlgItemText(IDC_AF_SECOND, c.second);
            d.ClickDlgButton(pf::IDOK);
        });
        EXPECT_EQ(result, c.refusal == 0 ? pf::IDOK : pf::IDCANCEL);
        if (c.refusal == 0) {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(dlg.m_values.firstBound, c.first);
            // The second bound comes back even in mode 1, where its edit is disabled: the third
            // case still returns "10".
            EXPECT_EQ(dlg.m_values.secondBound, c.second);
            // The mode is kept as a digit character, not a number: list item 1 becomes '1'.
            EXPECT_EQ(dlg.m_values.mode, static_cast<char>('0' + c.mode));
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        if (c.refusal != 1) {
            EXPECT_EQ(Boxes()[0].text, pf::LoadString(c.refusal));
            EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, pf::MB_ICONSTOP);
        }
    }
}

TEST_F(GeneralAlertDialogsTest, ModeEnablesItsBoundsAndReopensWithBothEnabled) {
    CAlertFilterDlg dlg;
    dlg.m_values.mode = '0';
    dlg.m_values.firstBound = "7";
    ASSERT_EQ(Run(dlg,
                  [&](pf::Dialog& d) {
                      EXPECT_EQ(d.GetDlgItemText(IDC_AF_FIRST), "7");
                      Mode(d)->PickItem(1);
                      EXPECT_TRUE(Enabled(d, IDC_AF_FIRST));
                      EXPECT_FALSE(Enabled(d, IDC_AF_SECOND));
                      Mode(d)->PickItem(2);
                      EXPECT_FALSE(Enabled(d, IDC_AF_FIRST));
                      EXPECT_TRUE(Enabled(d, IDC_AF_SECOND));
                      // Back to item 1 before OK, so that the saved mode is '1' and not the '2' of
                      // the last check.
                      Mode(d)->PickItem(1);
                      d.ClickDlgButton(IDC_AF_SMALL_CAP);
                      d.ClickDlgButton(pf::IDOK);
                  }),
              pf::IDOK);
    EXPECT_EQ(dlg.m_values.mode, '1');
    EXPECT_EQ(dlg.m_values.smallCap, 1);

    CAlertFilterDlg again;
    again.m_values = dlg.m_values;
    // Enabling follows a pick, not the stored value: reopened with mode '1', the dialog selects
    // item 1 yet leaves the second edit enabled until the user picks a mode. The driver presses no
    // button, and the result is not checked.
    Run(again, [&](pf::Dialog& d) {
        EXPECT_EQ(Mode(d)->GetCurSel(), 1);
        EXPECT_TRUE(Enabled(d, IDC_AF_FIRST));
        EXPECT_TRUE(Enabled(d, IDC_AF_SECOND));
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_AF_SMALL_CAP));
    });
}

TEST_F(GeneralAlertDialogsTest, NameDialogRefusesNamesInUseEmptyOrUnsafe) {
    // One name goes into each list before the window opens, so a clash can be tested against
    // either of them.
    engine_->AddGeneralAlert(General("Gap"));
    engine_->AddPriceAlert(Specific("Spike", "USMSFT"));
    CAlertSetupView* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        std::string name;
        pf::UINT refusal;   // 0: accepted
    };
    // Requests are comma-separated fields between \x01 and \x03, so a name holding one of these
    // would break the record: "a,b" would read as two fields. The \x01 literal is split in two
    // because "\x01b" would be taken as a single hex escape. "Spike2" passes because whole names
    // are compared, not their beginnings.
    const std::vector<Case> cases = {
        {"spike", IDS_ALERT_NAME_EXISTS},   // only in the specific list, other case
        {"GAP", IDS_ALERT_NAME_EXISTS},
        {"", IDS_ALERT_NAME_EMPTY},
        {"a,b", IDS_ALERT_NAME_CHARACTER},
        {"a\x01" "b", IDS_ALERT_NAME_CHARACTER},
        {"a\x03", IDS_ALERT_NAME_CHARACTER},
        {"tab\t", IDS_ALERT_NAME_CHARACTER},
        // The records hold 50 bytes of the wire's code page: 2 a full-width character.
        {"急騰アラーム急騰アラーム急騰アラーム急騰アラーム急騰", IDS_ALERT_NAME_TOO_LONG},   // 26
        {"急騰アラーム急騰アラーム急騰アラーム急騰アラーム急", 0},                          // 25
        {"upð", IDS_ALERT_NAME_CHARACTER},   // no form in the code page
        {"Spike2", 0},
        {"急騰", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoxes();
        CAlertNameDlg dlg(w);
        dlg.m_pOwner = w;
        std::string caption, prompt;
        const pf::INT_PTR result = Run(dlg, [&](pf::Dialog& d) {
            caption = d.GetWindowText();
            prompt = d.GetDlgItemText(IDC_AN_PROMPT);
            d.SetDlgItemText(IDC_AN_NAME, c.name);
            d.ClickDlgButton(pf::IDOK);
        });
        EXPECT_EQ(caption, "Alert Name");
        EXPECT_EQ(prompt, "Enter the new alerts list name :");
        EXPECT_EQ(result, c.refusal == 0 ? pf::IDOK : pf::IDCANCEL);
        if (c.refusal == 0) {
            // An accepted name comes back exactly as typed, full-width characters included,
            // although its length is measured in the wire's code page.
            EXPECT_EQ(dlg.m_strName, c.name);
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        // The name-in-use message starts with the name as the user typed it, so "GAP" is reported
        // as "GAP" and not as the stored "Gap". The other refusals are fixed texts.
        const std::string expected =
            c.refusal == IDS_ALERT_NAME_EXISTS ? c.name + pf::LoadString(c.refusal) : pf::LoadString(c.refusal);
        EXPECT_EQ(Boxes()[0].text, expected);
        EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, pf::MB_ICONSTOP);
    }
}

TEST_F(GeneralAlertDialogsTest, SymbolListManagerShowsTheStoreAndLeavesItAlone) {
    auto lists = [](pf::Dialog& d, pf::UINT id) {
        return Entries(dynamic_cast<pf::ListBox*>(d.GetDlgItem(id)));
    };
    // The store is global and outlives a test, so it is emptied here for the empty-dialog check
    // and again at the end for whatever runs next.
    g_SymbolListStore.Clear();
    {
        CSymbolListManagerDlg dlg;
        Run(dlg, [&](pf::Dialog& d) {
            EXPECT_TRUE(lists(d, IDC_SLM_LISTS).empty());
            EXPECT_TRUE(lists(d, IDC_SLM_SYMBOLS).empty());
        });
    }
    g_SymbolListStore.SetList("Tech", {"MSFT", "AAPL", "IBM"});
    g_SymbolListStore.SetList("Banks", {"JPM"});
    CSymbolListManagerDlg dlg;
    Strings shown;
    Run(dlg, [&](pf::Dialog& d) {
        auto* names = dynamic_cast<pf::ListBox*>(d.GetDlgItem(IDC_SLM_LISTS));
        // Names are listed in alphabetical order, not as they were added, which puts "Tech" in the
        // second row. The click relies on this: a y of one item height plus 3 falls 3 pixels into
        // that row.
        ASSERT_EQ(Entries(names), (Strings{"Banks", "Tech"}));
        // The user's click on "Tech".
        names->SendMessage(pf::WM_LBUTTONDOWN, 0, pf::MAKELPARAM(5, pf::ListBox::kItemHeight + 3));
        shown = lists(d, IDC_SLM_SYMBOLS);
        d.ClickDlgButton(IDC_SLM_DELETE_ALL);   // no action
        d.ClickDlgButton(pf::IDOK);
    });
    // Unlike the list names, the symbols keep the order they were stored in.
    EXPECT_EQ(shown, (Strings{"MSFT", "AAPL", "IBM"}));
    // Both lists are still there after the delete-all click and OK, so the dialog has not changed
    // the store.
    EXPECT_EQ(g_SymbolListStore.Count(), 2u);
    g_SymbolListStore.Clear();
}

}  // namespace
