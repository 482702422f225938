// The print colours and filters dialog driven through a modal responder: what it shows of the
// owner's settings, what the user's clicks, picks and typing do to the members, the
// participant filter's radio behaviour, and the restricted form of the stock order box.
#include "DlgFixture.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "quotes/TickerSettingsDlg.h"

namespace {

using pf::RGB;

// Runs the real dialog without a user: a callback works its controls while it is open, and the
// tests then read the settings members.
class TickerSettingsDlgTest : public quotestest::DlgFixture {
protected:
    // Gives null when the id belongs to no combo box, so a wrong id shows up as a crash at the
    // first use.
    static pf::ComboBox* Combo(pf::Dialog& d, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }
    static bool Checked(pf::Dialog& d, pf::UINT id) { return d.IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED; }
    static bool Enabled(pf::Dialog& d, pf::UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The callback's return value ends the dialog and becomes the result: IDOK stores the controls
    // into the members, IDCANCEL is reported as a cancel.
    pf::INT_PTR Run(CTickerSettingsDlg& dlg, std::function<int(CTickerSettingsDlg&)> act) {
        return DlgFixture::Run<CTickerSettingsDlg>(dlg, std::move(act));
    }
};

TEST_F(TickerSettingsDlgTest, OpensWithTheOwnersSettingsAndOkReturnsThemAsTheUserLeftThem) {
    CTickerSettingsDlg dlg(&frame_);
    dlg.m_showBids = 1;
    dlg.m_showAsks = 0;
    dlg.m_showTrades = 1;
    dlg.m_level1 = 1;
    dlg.m_level2 = 1;   // contradicts level 1: the dialog makes it the opposite
    dlg.m_minSize = 300;
    dlg.m_priceStep = 5;
    dlg.m_colorBelowBid = RGB(255, 0, 0);
    dlg.m_colorAtAsk = RGB(0, 128, 255);
    dlg.m_colorBetween = RGB(1, 2, 3);   // not in the table
    const auto result = Run(dlg, [](CTickerSettingsDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "優先");
        EXPECT_TRUE(Checked(d, IDC_TS_SHOW_BID));
        EXPECT_FALSE(Checked(d, IDC_TS_SHOW_ASK));
        EXPECT_TRUE(Checked(d, IDC_TS_SHOW_TRADE));
        EXPECT_TRUE(Checked(d, IDC_TS_LEVEL1));
        EXPECT_FALSE(Checked(d, IDC_TS_LEVEL2));
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIN_SIZE), "300");
        pf::ComboBox* steps = Combo(d, IDC_TS_PRICE_STEP);
        // The combo holds the steps 1 to 99, so an item's index is its step minus 1: step 5 is
        // item 4, and item 98 reads "99".
        EXPECT_EQ(steps->GetCount(), 99);
        EXPECT_EQ(steps->GetLBText(98), "99");
        EXPECT_EQ(steps->GetCurSel(), 4);
        // Colours are found by value in a table of 16. One that is not in it, like RGB(1, 2, 3),
        // shows item 0.
        EXPECT_EQ(Combo(d, IDC_TS_COLOR_BELOW_BID)->GetCurSel(), 9);
        EXPECT_EQ(Combo(d, IDC_TS_COLOR_AT_ASK)->GetCurSel(), 12);
        EXPECT_EQ(Combo(d, IDC_TS_COLOR_BETWEEN)->GetCurSel(), 0);
        EXPECT_EQ(Combo(d, IDC_TS_COLOR_AT_BID)->GetCount(), 16);

        // The user: a colour, the boxes, the size, the step.
        Combo(d, IDC_TS_COLOR_AT_BID)->PickItem(14);
        // One box starts ticked and the other clear, so the two clicks cover both directions.
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_SHOW_BID));
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_SHOW_ASK));
        EXPECT_FALSE(Checked(d, IDC_TS_SHOW_BID));
        EXPECT_TRUE(Checked(d, IDC_TS_SHOW_ASK));
        d.SetDlgItemText(IDC_TS_MIN_SIZE, "1200");
        // Item 19 is step 20, the value expected in m_priceStep below.
        steps->PickItem(19);
        return pf::IDOK;
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(dlg.m_level1, 1);
    EXPECT_EQ(dlg.m_level2, 0);
    EXPECT_EQ(dlg.m_showBids, 0);
    EXPECT_EQ(dlg.m_showAsks, 1);
    EXPECT_EQ(dlg.m_showTrades, 1);
    EXPECT_EQ(dlg.m_minSize, 1200);
    EXPECT_EQ(dlg.m_priceStep, 20);
    // Item 14 of the colour table, picked above. The untouched combos leave their members as they
    // were.
    EXPECT_EQ(dlg.m_colorAtBid, RGB(255, 237, 190));
    EXPECT_EQ(dlg.m_colorBelowBid, RGB(255, 0, 0));
    EXPECT_EQ(dlg.m_colorBetween, RGB(1, 2, 3));   // unchanged although its combo showed item 0
}

TEST_F(TickerSettingsDlgTest, PriceStepAndMinimumSizeEdges) {
    struct StepCase {
        int step;
        int selected;
        int after;
    };
    // A step of 0 selects nothing, and OK then leaves the member at 0. Steps above 99 fall back to
    // the first item and come back as 1, unlike in the list, where 150 is clamped to 99.
    for (const StepCase c : {StepCase{0, -1, 0}, StepCase{150, 0, 1}, StepCase{100, 0, 1}, StepCase{99, 98, 99},
                             StepCase{1, 0, 1}}) {
        CTickerSettingsDlg dlg(&frame_);
        dlg.m_priceStep = c.step;
        Run(dlg, [&](CTickerSettingsDlg& d) {
            EXPECT_EQ(Combo(d, IDC_TS_PRICE_STEP)->GetCurSel(), c.selected) << c.step;
            return pf::IDOK;
        });
        EXPECT_EQ(dlg.m_priceStep, c.after) << c.step;
    }

    struct SizeCase {
        const char* text;
        int size;
    };
    // The number is read up to the first character that is no digit, with leading blanks and a
    // sign allowed; no digits give 0. Both overlong texts stop at the largest int, even the
    // 22-digit one that would not fit in 64 bits.
    for (const SizeCase c : {SizeCase{"abc", 0}, SizeCase{"", 0}, SizeCase{"12x", 12}, SizeCase{" -7", -7},
                             SizeCase{"99999999999", 2147483647}, SizeCase{"1234567890123456789012", 2147483647}}) {
        CTickerSettingsDlg dlg(&frame_);
        // A start value other than any expected result proves that OK writes the member, also for
        // an empty text.
        dlg.m_minSize = 55;
        Run(dlg, [&](CTickerSettingsDlg& d) {
            d.SetDlgItemText(IDC_TS_MIN_SIZE, c.text);
            return pf::IDOK;
        });
        EXPECT_EQ(dlg.m_minSize, c.size) << c.text;
    }
}

TEST_F(TickerSettingsDlgTest, LevelRadiosAlwaysHoldOppositeValues) {
    CTickerSettingsDlg dlg(&frame_);
    // Both members start at 0, a pair the two radios cannot show, so opening the dialog has to
    // settle it from level 1 alone.
    dlg.m_level1 = 0;
    dlg.m_level2 = 0;
    Run(dlg, [](CTickerSettingsDlg& d) {
        EXPECT_TRUE(Checked(d, IDC_TS_LEVEL2));   // level 1 off ticks level 2 whatever it was
        EXPECT_FALSE(Checked(d, IDC_TS_LEVEL1));
        d.ClickDlgButton(IDC_TS_LEVEL1);
        EXPECT_TRUE(Checked(d, IDC_TS_LEVEL1));
        EXPECT_FALSE(Checked(d, IDC_TS_LEVEL2));
        d.ClickDlgButton(IDC_TS_LEVEL1);           // the ticked radio switches to the other
        EXPECT_FALSE(Checked(d, IDC_TS_LEVEL1));
        EXPECT_TRUE(Checked(d, IDC_TS_LEVEL2));
        // The swap works from this side too: clicking the ticked level 2 ticks level 1, and OK
        // stores that pair as 1 and 0.
        d.ClickDlgButton(IDC_TS_LEVEL2);
        EXPECT_TRUE(Checked(d, IDC_TS_LEVEL1));
        return pf::IDOK;
    });
    EXPECT_EQ(dlg.m_level1, 1);
    EXPECT_EQ(dlg.m_level2, 0);
}

TEST_F(TickerSettingsDlgTest, ParticipantFilterChoicesAreExclusiveAndTheSetOneUnsetsOnClick) {
    CTickerSettingsDlg dlg(&frame_);
    dlg.m_mmidExceptEcn = 1;
    dlg.m_mmidOne = 1;   // applied after "except ECN", which emptied the text: it wins
    dlg.m_mmidText = "GSCO";
    Run(dlg, [](CTickerSettingsDlg& d) {
        EXPECT_FALSE(Checked(d, IDC_TS_MMID_EXCEPT_ECN));
        EXPECT_TRUE(Checked(d, IDC_TS_MMID_ONE));
        // "GSCO" is gone because the choices are applied one after the other, and "except ECN"
        // clears the text before "one" is set. The box stays enabled, so a new text can be typed.
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MMID_TEXT), "");
        EXPECT_TRUE(Enabled(d, IDC_TS_MMID_TEXT));
        d.SetDlgItemText(IDC_TS_MMID_TEXT, "MLCO");
        return pf::IDOK;
    });
    EXPECT_EQ(dlg.m_mmidText, "MLCO");
    EXPECT_EQ(dlg.m_mmidOne, 1);

    // With "one" as the only choice set, nothing clears the text, and it passes through the dialog
    // unchanged.
    CTickerSettingsDlg one(&frame_);
    one.m_mmidOne = 1;
    one.m_mmidText = "GSCO";
    Run(one, [](CTickerSettingsDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MMID_TEXT), "GSCO");
        return pf::IDOK;
    });
    EXPECT_EQ(one.m_mmidText, "GSCO");

    // "All" clears and disables the text. From there the clicks go through no choice, then "one"
    // with a typed text, then "ECN only", which has to undo both the choice and the text.
    CTickerSettingsDlg dlg2(&frame_);
    dlg2.m_mmidAll = 1;
    dlg2.m_mmidText = "GSCO";
    Run(dlg2, [](CTickerSettingsDlg& d) {
        EXPECT_TRUE(Checked(d, IDC_TS_MMID_ALL));
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MMID_TEXT), "");
        EXPECT_FALSE(Enabled(d, IDC_TS_MMID_TEXT));
        d.ClickDlgButton(IDC_TS_MMID_ALL);   // the ticked choice: none is left
        EXPECT_FALSE(Checked(d, IDC_TS_MMID_ALL));
        d.ClickDlgButton(IDC_TS_MMID_ONE);
        EXPECT_TRUE(Enabled(d, IDC_TS_MMID_TEXT));
        d.SetDlgItemText(IDC_TS_MMID_TEXT, "NITE");
        d.ClickDlgButton(IDC_TS_MMID_ECN_ONLY);   // empties and disables the text
        EXPECT_TRUE(Checked(d, IDC_TS_MMID_ECN_ONLY));
        EXPECT_FALSE(Checked(d, IDC_TS_MMID_ONE));
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MMID_TEXT), "");
        EXPECT_FALSE(Enabled(d, IDC_TS_MMID_TEXT));
        return pf::IDOK;
    });
    // Exactly one of the four members is 1 after the whole sequence, and "NITE" did not reach the
    // text member.
    EXPECT_EQ(dlg2.m_mmidAll, 0);
    EXPECT_EQ(dlg2.m_mmidOne, 0);
    EXPECT_EQ(dlg2.m_mmidEcnOnly, 1);
    EXPECT_EQ(dlg2.m_mmidExceptEcn, 0);
    EXPECT_EQ(dlg2.m_mmidText, "");

    // The choice here comes from the member and not from a click; clicking it must still clear it,
    // so the sum of the four flags is 0.
    CTickerSettingsDlg dlg3(&frame_);
    dlg3.m_mmidExceptEcn = 1;
    Run(dlg3, [](CTickerSettingsDlg& d) {
        d.ClickDlgButton(IDC_TS_MMID_EXCEPT_ECN);
        return pf::IDOK;
    });
    EXPECT_EQ(dlg3.m_mmidAll + dlg3.m_mmidEcnOnly + dlg3.m_mmidExceptEcn + dlg3.m_mmidOne, 0);
}

TEST_F(TickerSettingsDlgTest, WithoutLevelTwoChoicesTheLevelAndParticipantControlsCannotBeUsed) {
    CTickerSettingsDlg dlg(&frame_);
    // Set before the dialog opens, this flag disables both level radios, the level-2 colours and
    // all participant controls.
    dlg.m_level2Choices = 0;
    dlg.m_level1 = 1;
    dlg.m_mmidOne = 1;
    dlg.m_mmidText = "GSCO";
    Run(dlg, [](CTickerSettingsDlg& d) {
        for (pf::UINT id : {IDC_TS_LEVEL1, IDC_TS_LEVEL2, IDC_TS_COLOR_L2_BID, IDC_TS_COLOR_L2_ASK, IDC_TS_MMID_ALL,
                            IDC_TS_MMID_ECN_ONLY, IDC_TS_MMID_EXCEPT_ECN, IDC_TS_MMID_ONE, IDC_TS_MMID_TEXT}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
        }
        // ClickDlgButton returns false for a disabled button, so the attempts change nothing.
        EXPECT_FALSE(d.ClickDlgButton(IDC_TS_LEVEL1));
        EXPECT_FALSE(d.ClickDlgButton(IDC_TS_MMID_ALL));
        // The rest stays usable.
        for (pf::UINT id : {IDC_TS_COLOR_L1_BID, IDC_TS_SHOW_BID, IDC_TS_MIN_SIZE, IDC_TS_PRICE_STEP}) {
            EXPECT_TRUE(Enabled(d, id)) << id;
        }
        return pf::IDOK;
    });
    // The level pair is still stored on OK although its radios could not be used.
    EXPECT_EQ(dlg.m_level1, 1);
    EXPECT_EQ(dlg.m_level2, 0);
}

TEST_F(TickerSettingsDlgTest, CancelEndsWithCancel) {
    CTickerSettingsDlg dlg(&frame_);
    // The unrestricted form is the default, so an owner has to ask for the restricted one.
    EXPECT_EQ(dlg.m_level2Choices, 1);
    const auto result = Run(dlg, [](CTickerSettingsDlg& d) {
        d.SetDlgItemText(IDC_TS_MIN_SIZE, "5");
        return pf::IDCANCEL;
    });
    EXPECT_EQ(result, pf::IDCANCEL);
}

}  // namespace
