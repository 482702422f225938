// The quick share and limit value dialogs, driven headless: the quantity's range, the limit
// price's fraction notations both ways, the tick steps and the refusal of a price not above 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ordertools/LimitValueDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// A message box seen by the fixture's responder: the id, text and flags it was raised with, kept
// so a test can check it after DoModal has returned.
struct Box {
    uint32_t id;
    std::string text;
    unsigned flags;
};

class QuickValueTest : public ::testing::Test {
protected:
    // Resources are registered and the thread bound before any dialog is made. The responder then
    // stands in for the user: message boxes are recorded and answered with OK, and dialogs are
    // handed to the test's drive_ function.
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back({r.templateId, r.text, r.flags});
                return pf::IDOK;
            }
            // A modal request that is neither a message box nor backed by a dialog object has
            // nothing to drive, so it is cancelled.
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // A dialog still open after drive_ has refused the OK. Ending it here keeps DoModal
            // from waiting for input that never comes, and it is why the tests read IDCANCEL as a
            // refusal.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }
    // The responder captures this fixture, so it is replaced with an empty one before the fixture
    // goes away.
    void TearDown() override {
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }
    pf::MessageLoop loop_;
    // Set by each test before DoModal. The lambdas capture locals by reference, so a test with
    // several cases assigns a new one on each pass.
    std::function<void(pf::Dialog&)> drive_;
    std::vector<Box> boxes_;
};

TEST_F(QuickValueTest, QuickShareTakesAWholeNumberWithinItsRange) {
    struct Case {
        const char* text;
        bool accepted;
        int32_t quantity;
    };
    // The accepted range is 0 to 99999999, both ends included, and blanks around the number are
    // allowed. A refused text leaves the opening 700 in the quantity.
    const std::vector<Case> cases = {
        {"0", true, 0},          {"99999999", true, 99999999}, {" 2500 ", true, 2500},
        {"100000000", false, 700}, {"-1", false, 700},          {"12a", false, 700},
        {"", false, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One fixture serves the whole loop, so boxes left by the previous case would spoil the
        // count of exactly one.
        boxes_.clear();
        CQuickShareDlg dlg;
        dlg.m_quantity = 700;
        std::string shown;
        drive_ = [&](pf::Dialog& d) {
            // Read before typing, to prove that the dialog opened with the member's 700 and not
            // with an empty field.
            shown = d.GetDlgItemText(IDC_QS_QUANTITY);
            d.SetDlgItemText(IDC_QS_QUANTITY, c.text);
            d.ClickDlgButton(pf::IDOK);
        };
        EXPECT_EQ(dlg.DoModal(), c.accepted ? pf::IDOK : pf::IDCANCEL);
        EXPECT_EQ(shown, "700");
        if (c.accepted) {
            EXPECT_EQ(dlg.m_quantity, c.quantity);
            EXPECT_TRUE(boxes_.empty());
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            // The mask keeps only the icon bits, so the button bits of the flags do not matter to
            // the comparison.
            EXPECT_EQ(boxes_[0].flags & 0xF0, pf::MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(QuickValueTest, LimitValueNotationsReadAndWriteBothWays) {
    struct Case {
        double value;
        char code;
        const char* text;
    };
    // The text each value shows as, and the value the same text gives back.
    const std::vector<Case> cases = {
        {98.5, 'c', "9816"},       {98.53125, 'c', "9817"},   {101.375, 'a', "10103"},
        {101.0, 'a', "10100"},     {7.9375, 'b', "715"},      {110.5, 'd', "110160"},
        {110.5, 'f', "110160"},    {110.5, 'e', "110160"},
    };
    // The whole part is followed by a fixed number of digits. In 'a' 10103 is 101 + 3/8, in 'b'
    // 715 is 7 + 15/16 and in 'c' 9817 is 98 + 17/32. In 'd', 'e' and 'f' three digits count
    // tenths of a thirty-second: 110160 is 110 + 16.0/32.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CLimitValueDlg::FormatValue(c.value, true, c.code), c.text);
        EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue(c.text, true, c.code, -1), c.value);
    }
    // A last digit 2 or 7 in 'e' adds half a thirty-second.
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("110162", true, 'e', 0), 110.5078125);
    // The 7 stands for 16.75 thirty-seconds, as the 2 above stands for 16.25: 16.25 * 0.03125 =
    // 0.5078125.
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("110167", true, 'e', 0), 110 + (16.7 + 0.05) * 0.03125);
    // A last digit 'e' does not know gives 0, not the 7 passed in; the passed value comes back
    // only for an unknown code.
    EXPECT_EQ(CLimitValueDlg::ParseValue("110163", true, 'e', 7), 0);
    // An unknown code leaves the value as it was; without the flag the text is a decimal.
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("123", true, 'z', 4.25), 4.25);
    // As the ladder shows a price: the blank is not the end of the number.
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("105 16", true, 'c', 0), 105.5);
    // After a blank a single digit is a full count, so this is 105 + 5/32. Without the blank two
    // digits are needed.
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("105 5", true, 'c', 0), 105.15625);
    // A count at or above the denominator is no price, blank or not.
    for (const char* bad : {"105.16", "105 1 6", "10a16", "-10516", "105 40", "10540", "105 123"})
        EXPECT_EQ(CLimitValueDlg::ParseValue(bad, true, 'c', 7), 0) << bad;
    EXPECT_DOUBLE_EQ(CLimitValueDlg::ParseValue("1.5", false, 'c', 0), 1.5);
    EXPECT_EQ(CLimitValueDlg::FormatValue(1.5, false, 'c'), "1.500000");
}

// The plus and minus buttons work on the price in the field, and OK hands the result back through
// m_value. With a step of 1/32, one plus takes 98.5 to 98.53125, shown as 9817.
TEST_F(QuickValueTest, LimitValueStepsByOneTickAndHandsBackTheTypedPrice) {
    CLimitValueDlg dlg;
    dlg.m_fractionFlag = 1;
    dlg.m_fractionCode = 'c';
    dlg.m_step = 0.03125;
    dlg.m_value = 98.5;
    std::vector<std::string> shown;
    drive_ = [&](pf::Dialog& d) {
        shown.push_back(d.GetDlgItemText(IDC_LV_PRICE));
        d.ClickDlgButton(IDC_LV_PLUS);
        shown.push_back(d.GetDlgItemText(IDC_LV_PRICE));
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"9816", "9817"}));
    EXPECT_DOUBLE_EQ(dlg.m_value, 98.53125);

    // Without the flag: "%f", and "-" from below one tick does nothing.
    CLimitValueDlg plain;
    plain.m_step = 0.25;
    plain.m_value = 0.2;
    shown.clear();
    drive_ = [&](pf::Dialog& d) {
        // 0.2 - 0.25 would fall below zero, so the field must still show 0.200000.
        d.ClickDlgButton(IDC_LV_MINUS);
        shown.push_back(d.GetDlgItemText(IDC_LV_PRICE));
        // Two steps up and one down from 0.2 give 0.45: the minus works again once the price is
        // above one tick.
        d.ClickDlgButton(IDC_LV_PLUS);
        d.ClickDlgButton(IDC_LV_PLUS);
        d.ClickDlgButton(IDC_LV_MINUS);
        shown.push_back(d.GetDlgItemText(IDC_LV_PRICE));
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(plain.DoModal(), pf::IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"0.200000", "0.450000"}));
    EXPECT_DOUBLE_EQ(plain.m_value, 0.45);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(QuickValueTest, LimitValueRefusesAPriceNotAboveZero) {
    struct Case {
        int32_t flag;
        char code;
        const char* text;
    };
    // Text that is no number, infinity and NaN are refused just like zero and negative prices,
    // with and without the fraction flag.
    const std::vector<Case> cases = {
        {0, 'a', "0"}, {0, 'a', "-2.5"}, {0, 'a', "abc"}, {0, 'a', "inf"}, {0, 'a', "nan"},
        {1, 'c', "0"}, {1, 'a', "-5"},   {1, 'c', "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes_.clear();
        CLimitValueDlg dlg;
        dlg.m_fractionFlag = c.flag;
        dlg.m_fractionCode = c.code;
        dlg.m_step = 0.25;
        dlg.m_value = 12.0;
        drive_ = [&](pf::Dialog& d) {
            d.SetDlgItemText(IDC_LV_PRICE, c.text);
            d.ClickDlgButton(pf::IDOK);
        };
        EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
        // The member keeps its 12.0, so a caller that gets no OK still has the price it passed in.
        EXPECT_DOUBLE_EQ(dlg.m_value, 12.0);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].id, IDS_ENTER_PRICE);
        EXPECT_EQ(boxes_[0].flags & 0xF0, pf::MB_ICONERROR);
    }
}

}  // namespace
