// The option chart dialog: expiry days on fixed dates, the expiry month list, the calculator's
// models and choices, the plot's 101 values and its drawing, the volatility calculator, and
// closing through the owner. The dialog runs modeless on the test thread's loop with a fixed
// local time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/OptionChartDlg.h"
#include "charts/VolatilityCalcDlg.h"
#include "chartdata/OptionModels.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// Builds a local time from a date, at 09:30 unless told otherwise. The default hour matters to the
// dividend tests, which measure to 10:10:10 on the target day: the same date is then 40 minutes
// ahead, not behind.
pf::LocalDateTime At(int y, int m, int d, int hour = 9, int minute = 30) {
    pf::LocalDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = hour;
    t.minute = minute;
    return t;
}

// Sends a model result through three-decimal text and back to float, the same trip a number makes
// when the dialog writes it to a field and Field() reads it. 1.23456 comes back as 1.235, so
// expected and displayed values can be compared as floats.
float Round3(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::strtof(buf, nullptr);
}

// ---------------------------------------------------------------- pure parts

TEST(OptionChartDates, DaysToExpiryOnFixedDates) {
    // The count runs to the Saturday after the third Friday, so the Friday itself still has 1 day.
    // Expired months and impossible months both give 0, never a negative number. For February 2026
    // the Saturday is the 21st: 26 days left in January plus 21 make 47.
    struct Case {
        pf::LocalDateTime now;
        int month, year2, days;
    } cases[] = {
        {At(2026, 1, 5), 1, 26, 12},     // third Friday Jan 16: to Saturday 17
        {At(2026, 1, 1), 1, 26, 16},     // Jan 2 is the first Friday
        {At(2026, 1, 16), 1, 26, 1},     // on the expiry Friday
        {At(2026, 1, 17), 1, 26, 0},     // the Saturday after
        {At(2026, 1, 30), 1, 26, 0},     // a fourth and fifth Friday passed
        {At(2026, 1, 5), 2, 26, 47},     // next month
        {At(2026, 12, 20), 1, 27, 27},   // over December
        {At(2026, 12, 20), 12, 26, 0},   // this month, expired
        {At(2026, 12, 20), 11, 26, 0},   // a month gone
        {At(2026, 12, 20), 6, 25, 0},    // a year gone
        {At(2028, 2, 26), 3, 28, 21},    // over February 29
        {At(2026, 1, 5), 12, 27, 712},
        {At(2026, 1, 5), 13, 26, 0},     // no such month
    };
    for (const Case& c : cases)
        EXPECT_EQ(COptionChartDlg::DaysToExpiry(c.month, c.year2, c.now), c.days)
            << c.now.year << "-" << c.now.month << "-" << c.now.day << " for " << c.month << "/" << c.year2;
}

// Entries are MMYY text. The list opens with the first month that still has days to expiry: on
// January 16 one day is left, so 0126 leads, and on the 17th none is, so 0226 does. The 25 entries
// span two years with both end months included.
TEST(OptionChartDates, ExpiryMonthListStartsWithTheNextExpiry) {
    const std::vector<std::string> friday = COptionChartDlg::ExpiryMonths(At(2026, 1, 16));
    ASSERT_EQ(friday.size(), 25u);
    EXPECT_EQ(friday.front(), "0126");
    EXPECT_EQ(friday.back(), "0128");
    EXPECT_EQ(COptionChartDlg::ExpiryMonths(At(2026, 1, 17)).front(), "0226");

    // December's expiry has passed by the 20th, so the list opens in the next year and each step
    // of 12 entries moves the year by one.
    const std::vector<std::string> dec = COptionChartDlg::ExpiryMonths(At(2026, 12, 20));
    ASSERT_EQ(dec.size(), 25u);
    EXPECT_EQ(dec[0], "0127");
    EXPECT_EQ(dec[11], "1227");
    EXPECT_EQ(dec[12], "0128");
    EXPECT_EQ(dec[24], "0129");
    // November 2 comes before that month's expiry, so the year changes inside the list, between
    // the second and third entries.
    const std::vector<std::string> nov = COptionChartDlg::ExpiryMonths(At(2026, 11, 2));
    EXPECT_EQ(nov[0], "1126");
    EXPECT_EQ(nov[1], "1226");
    EXPECT_EQ(nov[2], "0127");
}

// The count is the time from now to 10:10:10 on the given day, cut to whole days toward zero.
// February 28 is 23 h 20 min back and gives 0; February 27 is a day more and gives -1. January 1,
// 1960 is 24166 calendar days back less 40 minutes, hence -24165.
TEST(OptionChartDates, DividendDateDays) {
    struct Case {
        const char* text;
        bool valid;
        int days;
    } cases[] = {
        {"03/20/26", true, 19},    // 10:10:10 on the 20th from 09:30 on the 1st
        {"3/1/26", true, 0},
        {"02/28/26", true, 0},     // less than a whole day gone
        {"02/27/26", true, -1},    // a date gone: negative, the model skips that payment
        {"01/01/60", true, -24165},  // 60 and above are 19yy
        {"12/31/59", true, 12358},
        {"mm/dd/yy", false, 0},
        {"13/01/26", false, 0},
        {"02/30/26", false, 0},
        {"00/10/26", false, 0},
        {"03/20/2026", false, 0},
        {"03-20-26", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a refused text must actively set the count to 0
        // and not just leave it alone.
        int days = 99;
        EXPECT_EQ(COptionChartDlg::DaysToDividendDate(c.text, At(2026, 3, 1), days), c.valid) << c.text;
        EXPECT_EQ(days, c.days) << c.text;
    }
}

TEST(OptionChartPlot, HundredAndOneValuesFollowTheModel) {
    // The plot's parameter order. The x choice is a 1-based index into this array, so x 1 varies
    // the price and x 6 the yield; reordering it would shift every x case.
    const std::array<float, 6> defaults{40, 0.5f, 0.2f, 1, 45, 0};   // S, sigma, r, T, K, q
    struct Case {
        int x, y;
        bool call;
    } cases[] = {{1, 1, true}, {1, 2, false}, {2, 3, true}, {3, 4, true}, {4, 5, false}, {5, 6, true}};
    for (const Case& c : cases) {
        std::array<float, COptionChartDlg::kPoints> values{};
        const auto range = COptionChartDlg::ComputePlot(defaults, c.x, c.y, c.call, values);
        // The plot runs from half to double the default of the chosen parameter: for a price of
        // 40, from 20 to 80.
        const float x0 = defaults[c.x - 1];
        EXPECT_FLOAT_EQ(range.low, 0.5f * x0);
        EXPECT_FLOAT_EQ(range.high, 2.0f * x0);
        // Both ends and one inner point are enough to catch a wrong step or an off-by-one in the
        // 101 points.
        for (int j : {0, 37, 100}) {
            std::array<float, 6> p = defaults;
            // Point j lies j hundredths of the way along the range. With x 1 and j 37 that is 20 +
            // 60 * 0.37 = 42.2, while the other five parameters keep their defaults.
            p[c.x - 1] = range.low + (range.high - range.low) * 0.01f * static_cast<float>(j);
            // Named copies, because the model functions take their arguments in a different order
            // from the array.
            const double S = p[0], sig = p[1], r = p[2], T = p[3], K = p[4], q = p[5];
            const int type = c.call ? 1 : 2;
            double want = 0;
            // The y choice counts from 1: value, delta, gamma, theta, vega, rho. Gamma and vega
            // take no option type, since they are equal for a call and a put.
            switch (c.y) {
                case 1: want = BlackScholesValue(type, r, T, K, S, sig, q); break;
                case 2: want = BlackScholesDelta(type, r, T, K, S, sig, q); break;
                case 3: want = BlackScholesGamma(r, T, K, S, sig, q); break;
                case 4: want = BlackScholesTheta(type, r, T, K, S, sig, q); break;
                case 5: want = BlackScholesVega(r, T, K, S, sig, q); break;
                default: want = BlackScholesRho(type, r, T, K, S, sig, q); break;
            }
            // The tolerance is absolute below 1 and relative above it, so large vegas and rhos are
            // not held to a precision that float cannot give.
            EXPECT_NEAR(values[j], want, 1e-3 * std::max(1.0, std::fabs(want)))
                << "x " << c.x << " y " << c.y << " point " << j;
        }
    }
    // Against the yield, zero by default: one x value, 101 equal values.
    std::array<float, COptionChartDlg::kPoints> flat{};
    // Half and double of a zero yield are both 0, so the range has no width and all points must be
    // exactly equal.
    const auto range = COptionChartDlg::ComputePlot(defaults, 6, 1, true, flat);
    EXPECT_EQ(range.low, 0.0f);
    EXPECT_EQ(range.high, 0.0f);
    for (float v : flat) EXPECT_EQ(v, flat[0]);
}

// ---------------------------------------------------------------- the dialog

class OptionChartTest : public ::testing::Test, public IOptionChartOwner {
protected:
    // The order matters. The clock is fixed before the dialog exists, because the dialog takes its
    // month list and days from it at start. The responder is in place before then too, so a
    // message box during start-up is recorded instead of waiting for a user. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        clock_.SetNow(At(2026, 1, 5));   // Monday: the January expiry is 12 days away
        pf::SetClockSource(&clock_);
        // Stands in for the user at every modal request. Message boxes are recorded and answered
        // with OK, a dialog is handed to volatility_ when a test has set it, and anything else is
        // counted as unexpected and cancelled.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                messages_.push_back(r.text);
                return pf::IDOK;
            }
            if (r.kind == pf::ModalKind::Dialog && volatility_) {
                ++volatilityRuns_;
                // The reference cast throws if some other dialog is opened while volatility_ is
                // set, so the wrong dialog cannot pass unnoticed.
                auto& dlg = dynamic_cast<CVolatilityCalcDlg&>(*r.dialog);
                // The calculator must open on put with a zero price every time, even when the
                // chart shows a call or an earlier run chose otherwise. Callbacks can rely on that
                // starting state.
                EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_OVC_PUT), pf::BST_CHECKED);
                EXPECT_EQ(std::stof(dlg.GetDlgItemText(IDC_OVC_PRICE)), 0.0f);
                // The callback fills in the fields and names the button to close with. The click
                // is made here, and the host is then told to run the loop, so the result comes
                // from the dialog's own handling and is not made up by the responder.
                const int button = volatility_(dlg);
                EXPECT_TRUE(dlg.ClickDlgButton(button));
                return pf::kModalRunLoop;
            }
            ++unexpected_;
            return pf::IDCANCEL;
        });
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 900, 700), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
        // The fixture is both the owner told about closing and the holder of the dialog, through
        // slot_. The frame must already exist, since the dialog centres itself on it.
        ASSERT_NE(ShowOptionChart(slot_, this, &frame_), nullptr);
    }
    // slot_ is null here if the test closed the dialog through the owner or if SetUp failed early.
    // The responder captures this fixture and the clock source points at a member, so both must be
    // cleared before the fixture is destroyed.
    void TearDown() override {
        if (slot_ && slot_->IsWindow()) slot_->DestroyWindow();
        slot_.reset();
        frame_.DestroyWindow();
        pf::SetModalResponder({});
        pf::SetClockSource(nullptr);
        pf::UnbindModalUiThread();
    }
    // Arrives after the window is gone but while the object still lives. Resetting slot_ deletes
    // the dialog, so the checks come first and nothing may use dlg after this returns.
    void OnOptionChartClosed(COptionChartDlg* dlg) override {
        ++closed_;
        EXPECT_EQ(dlg, slot_.get());
        EXPECT_FALSE(dlg->IsWindow());
        slot_.reset();
    }

    // Valid only while slot_ holds a dialog, so not after a close through the owner.
    COptionChartDlg& Dlg() { return *slot_; }
    // std::stof throws if the text does not begin with a number, so an empty result field fails
    // the test instead of reading as 0.
    float Field(pf::UINT id) { return std::stof(Dlg().GetDlgItemText(static_cast<int>(id))); }
    bool Visible(pf::UINT id) { return Dlg().GetDlgItem(id)->IsWindowVisible(); }
    bool Enabled(pf::UINT id) { return Dlg().GetDlgItem(id)->IsWindowEnabled(); }
    bool Checked(pf::UINT id) { return Dlg().IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED; }
    // The ASSERT returns from this helper alone; the calling test records the failure and carries
    // on.
    void Click(pf::UINT id) { ASSERT_TRUE(Dlg().ClickDlgButton(static_cast<int>(id))); }
    // Replaces the text without asking for a calculation; the tests follow it with a click that
    // makes the dialog read the field.
    void Type(pf::UINT id, const char* text) { Dlg().SetDlgItemText(static_cast<int>(id), text); }

    // Declared first, so it outlives the frame and the dialog when members are destroyed in
    // reverse order.
    pf::MessageLoop loop_;
    pf::ManualClock clock_;
    pf::Wnd frame_;
    // ShowOptionChart fills this, and returns the dialog already held when called again.
    std::unique_ptr<COptionChartDlg> slot_;
    std::vector<std::string> messages_;
    // Drives the volatility calculator and returns the id of the button to press. While it is
    // empty, an opened calculator counts as unexpected.
    std::function<int(CVolatilityCalcDlg&)> volatility_;
    int volatilityRuns_ = 0;
    int unexpected_ = 0;
    int closed_ = 0;
};

// Everything is checked before any click, so it shows that opening the dialog by itself calculates
// once and plots once.
TEST_F(OptionChartTest, StartsWithOneCalculationAndOnePlot) {
    auto* months = dynamic_cast<pf::ComboBox*>(Dlg().GetDlgItem(IDC_OCH_EXPIRY_MONTH));
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->GetCount(), 25);
    EXPECT_EQ(months->GetCurSel(), 0);
    EXPECT_EQ(months->GetLBText(0), "0126");
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DAYS), "12");
    // The days are derived from the chosen month here, so the field is for display until typed
    // days are selected.
    EXPECT_FALSE(Enabled(IDC_OCH_DAYS));
    EXPECT_TRUE(Checked(IDC_OCH_PUT) && Checked(IDC_OCH_EUROPEAN) && Checked(IDC_OCH_INDEX_OPTION));
    EXPECT_TRUE(Checked(IDC_OCH_PLOT_CALL) && Checked(IDC_OCH_X_FIRST) && Checked(IDC_OCH_Y_FIRST));
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DIVIDEND_LABEL), "Div Yield:");
    EXPECT_FALSE(Visible(IDC_OCH_DIVIDEND_AMOUNT));

    ASSERT_NE(Dlg().Model(), nullptr);
    // The dialog's starting values: the fourth argument is the volatility of 20 and the last is
    // the 12 days taken from 0126.
    const CEuropeanIndexModel want(90, 90, 1.61, 20, 5, 12);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), Round3(want.GetPutValue()));
    EXPECT_FLOAT_EQ(Field(IDC_OCH_DELTA), Round3(want.GetPutDelta()));
    EXPECT_FLOAT_EQ(Field(IDC_OCH_THETA), Round3(want.GetPutTheta()));   // a 7-day change, undivided
    EXPECT_EQ(want.GetThetaDays(), 7);

    EXPECT_EQ(Dlg().PlotValid(), 1);
    std::array<float, COptionChartDlg::kPoints> values{};
    // Exact array equality is fair, because the dialog runs this same function on the same float
    // inputs.
    COptionChartDlg::ComputePlot({40, 0.5f, 0.2f, 1, 45, 0}, 1, 1, true, values);
    EXPECT_EQ(Dlg().Values(), values);
    EXPECT_FLOAT_EQ(Dlg().PlotLow(), 20);
    EXPECT_FLOAT_EQ(Dlg().PlotHigh(), 80);

    // Centred across its parent.
    const pf::RECT me = Dlg().GetWindowRect(), parent = frame_.GetWindowRect();
    // One unit of slack for the integer halving.
    EXPECT_NEAR((me.left + me.right) / 2, (parent.left + parent.right) / 2, 1);

    // The paint area lies between the three group boxes; the plot rectangle leaves the margins.
    const pf::RECT area = Dlg().PaintArea();
    EXPECT_GT(area.right - area.left, 200);
    EXPECT_GT(area.bottom - area.top, 100);
    // The plot rectangle is measured from the paint area's own corner, not from the dialog's,
    // which is why its right and bottom are compared with a width and a height.
    EXPECT_EQ(Dlg().PlotRect().left, 7);
    EXPECT_EQ(Dlg().PlotRect().right, (area.right - area.left) - COptionChartDlg::kValueLabelRoom);
    EXPECT_EQ(Dlg().PlotRect().bottom, (area.bottom - area.top) - 25);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OptionChartTest, DaysTypedOrTakenFromTheMonth) {
    Click(IDC_OCH_DAYS_TYPED);
    EXPECT_TRUE(Enabled(IDC_OCH_DAYS));
    Type(IDC_OCH_DAYS, "30");
    Click(IDC_OCH_CALCULATE);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), Round3(CEuropeanIndexModel(90, 90, 1.61, 20, 5, 30).GetPutValue()));

    // Back to the month: the typed days are replaced on every calculation.
    Click(IDC_OCH_DAYS_FROM_MONTH);
    EXPECT_FALSE(Enabled(IDC_OCH_DAYS));
    auto* months = dynamic_cast<pf::ComboBox*>(Dlg().GetDlgItem(IDC_OCH_EXPIRY_MONTH));
    // Neither this selection nor the stale 30 below is acted on yet. The click on American
    // recalculates by itself and must read the month and overwrite the 30 with 47.
    months->SetCurSel(1);   // 0226: 47 days
    Type(IDC_OCH_DAYS, "30");
    Click(IDC_OCH_AMERICAN);
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DAYS), "47");
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), Round3(CAmericanIndexModel(90, 90, 1.61, 20, 5, 47).GetPutValue()));
    // Inside the last week theta is a one-day change.
    Click(IDC_OCH_DAYS_TYPED);
    Type(IDC_OCH_DAYS, "5");
    Click(IDC_OCH_CALL);
    const CAmericanIndexModel week(90, 90, 1.61, 20, 5, 5);
    // The theta period depends on the days left: 7 at 12 days, 1 at 5 days. Comparing the field
    // with the model covers the shorter period too.
    EXPECT_EQ(week.GetThetaDays(), 1);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_THETA), Round3(week.GetCallTheta()));
}

// Switching kind replaces the price and dividend fields with that kind's defaults, reuses the
// dividend text box for a date instead of a yield, and recalculates without a press of the
// calculate button.
TEST_F(OptionChartTest, StockOptionChoiceAndBack) {
    Click(IDC_OCH_STOCK_OPTION);
    EXPECT_FALSE(Checked(IDC_OCH_EUROPEAN));
    EXPECT_FALSE(Enabled(IDC_OCH_EUROPEAN));
    EXPECT_TRUE(Checked(IDC_OCH_AMERICAN));
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_PRICE), "100");
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DIVIDEND_LABEL), " Div Date:");
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DIVIDEND_TEXT), "mm/dd/yy");
    EXPECT_FALSE(Visible(IDC_OCH_DIVIDEND_PERCENT));
    EXPECT_TRUE(Visible(IDC_OCH_DIVIDEND_TEXT));
    EXPECT_TRUE(Visible(IDC_OCH_DIVIDEND_AMOUNT) && Visible(IDC_OCH_DIVIDEND_AMOUNT_LABEL));
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DIVIDEND_AMOUNT), "3");
    // No dividend date yet: no dividend is paid.
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), Round3(CStockOptionModel(100, 90, 0, 0, 20, 5, 12).GetPutValue()));

    Click(IDC_OCH_INDEX_OPTION);
    EXPECT_TRUE(Enabled(IDC_OCH_EUROPEAN));
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_PRICE), "90");
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_DIVIDEND_TEXT), "1.61");
    EXPECT_FALSE(Visible(IDC_OCH_DIVIDEND_AMOUNT));
    EXPECT_TRUE(Visible(IDC_OCH_DIVIDEND_PERCENT));
}

TEST_F(OptionChartTest, StockOptionUsesTheTypedDividendAndShowsIntrinsicAtZeroDays) {
    Click(IDC_OCH_STOCK_OPTION);
    Click(IDC_OCH_DAYS_TYPED);
    // 120 days puts the payment on day 30 inside the option's life. With the default 12 days it
    // would fall after expiry and could not affect the value.
    Type(IDC_OCH_DAYS, "120");
    Type(IDC_OCH_DIVIDEND_TEXT, "02/04/26");   // 30 days away (from 09:30 to 10:10:10)
    Type(IDC_OCH_DIVIDEND_AMOUNT, "2.5");
    Click(IDC_OCH_CALL);
    const float withDividend = Field(IDC_OCH_VALUE);
    EXPECT_FLOAT_EQ(withDividend, Round3(CStockOptionModel(100, 90, 2.5, 30, 20, 5, 120).GetCallValue()));
    // A dividend lowers the stock price and with it the call, so a strictly smaller value proves
    // the typed amount was used.
    EXPECT_LT(withDividend, Round3(CStockOptionModel(100, 90, 0, 0, 20, 5, 120).GetCallValue()));

    // Unlike an index option, a stock option with no days left still gets a model. It is worth
    // what exercise pays: 100 - 90 = 10 for the call, and nothing for the put.
    Type(IDC_OCH_DAYS, "0");
    Click(IDC_OCH_CALCULATE);
    ASSERT_NE(Dlg().Model(), nullptr);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), 10.0f);   // S 100 - K 90
    Click(IDC_OCH_PUT);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE), 0.0f);
}

TEST_F(OptionChartTest, BadInputIsRefusedAndTheCalculationGoesOn) {
    Type(IDC_OCH_VOLATILITY, "abc");
    Click(IDC_OCH_CALCULATE);
    ASSERT_EQ(messages_.size(), 1u);
    // The refused text leaves the member at its last good value, and the model is built from that.
    EXPECT_FLOAT_EQ(Dlg().m_volatility, 20);
    ASSERT_NE(Dlg().Model(), nullptr);

    // A volatility that overflows the American tree: no model, never "nan" on screen.
    const std::string value = Dlg().GetDlgItemText(IDC_OCH_VALUE);
    Type(IDC_OCH_VOLATILITY, "1000000");
    Click(IDC_OCH_AMERICAN);
    EXPECT_EQ(Dlg().Model(), nullptr);
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_VALUE), value);

    // An index option with no days left: no model, the results stay, the volatility button waits.
    Type(IDC_OCH_VOLATILITY, "20");
    Click(IDC_OCH_EUROPEAN);
    EXPECT_NE(Dlg().Model(), nullptr);
    Click(IDC_OCH_DAYS_TYPED);
    Type(IDC_OCH_DAYS, "0");
    Click(IDC_OCH_CALCULATE);
    EXPECT_EQ(Dlg().Model(), nullptr);
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_VALUE), value);
    // Set so that a calculator opened by mistake would be counted in volatilityRuns_. With no
    // model the button must open nothing.
    volatility_ = [](CVolatilityCalcDlg&) { return static_cast<int>(pf::IDOK); };
    Click(IDC_OCH_IMPLIED_VOL);
    EXPECT_EQ(volatilityRuns_, 0);

    // A plot parameter that is not a number keeps its previous value.
    Type(IDC_OCH_PLOT_PRICE, "x1");
    Click(IDC_OCH_PLOT);
    // One message came from the volatility and one from the plot price, so the overflow, the zero
    // days and the idle volatility button were all silent.
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_FLOAT_EQ(Dlg().PlotLow(), 20);
    EXPECT_EQ(unexpected_, 0);
}

TEST_F(OptionChartTest, ImpliedVolatilityFromTheCalculator) {
    // Shows call results, so the value read after the calculator's run can be compared with a
    // call.
    Click(IDC_OCH_CALL);
    const CEuropeanIndexModel model(90, 90, 1.61, 20, 5, 12);
    // Closing with "閉じる" changes nothing.
    volatility_ = [](CVolatilityCalcDlg&) { return static_cast<int>(pf::IDCANCEL); };
    Click(IDC_OCH_IMPLIED_VOL);
    EXPECT_EQ(volatilityRuns_, 1);
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_VOLATILITY), "20");

    // Has to pick call itself, since the calculator opens on put whatever the chart shows.
    volatility_ = [](CVolatilityCalcDlg& d) {
        d.ClickDlgButton(IDC_OVC_CALL);
        d.SetDlgItemText(IDC_OVC_PRICE, "3.5");
        return static_cast<int>(pf::IDOK);
    };
    Click(IDC_OCH_IMPLIED_VOL);
    // The search result is checked against -1 first, so a price without a solution stops the test
    // here and is not compared as if it were a volatility.
    const double v = model.ImpliedVolatility(3.5, 1.0);
    ASSERT_NE(v, -1.0);
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VOLATILITY), Round3(v));
    // The expected model takes the rounded volatility, not v, because the dialog recalculates from
    // the three-decimal text it has put in the field.
    EXPECT_FLOAT_EQ(Field(IDC_OCH_VALUE),
                    Round3(CEuropeanIndexModel(90, 90, 1.61, Round3(v), 5, 12).GetCallValue()));

    // A price no volatility reaches leaves everything as it was.
    const std::string before = Dlg().GetDlgItemText(IDC_OCH_VOLATILITY);
    // The calculator is left on put here. A put is never worth more than its strike, 90, so no
    // volatility can give 500.
    volatility_ = [](CVolatilityCalcDlg& d) {
        d.SetDlgItemText(IDC_OVC_PRICE, "500");
        return static_cast<int>(pf::IDOK);
    };
    Click(IDC_OCH_IMPLIED_VOL);
    EXPECT_EQ(volatilityRuns_, 3);
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_OCH_VOLATILITY), before);
}

// Copies the strings out of the display list, so the result can be searched and counted without
// pointing into the list.
std::vector<std::string> Texts(const pf::DisplayList& list) {
    std::vector<std::string> out;
    for (const pf::TextCmd* t : pf::FindText(list)) out.push_back(t->text);
    return out;
}

TEST_F(OptionChartTest, PlotDrawing) {
    // Against the price: x labels from 20 to 80 with two decimals, y labels with four.
    pf::RecordingDC dc(800, 600);
    Dlg().DrawPlot(dc);
    std::vector<std::string> texts = Texts(dc.List());
    for (const char* want : {"20.00", "30.00", "50.00", "70.00", "80.00"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    char maxText[32];
    std::snprintf(maxText, sizeof maxText, "%.4f", Dlg().PlotMax());
    EXPECT_NE(std::find(texts.begin(), texts.end(), maxText), texts.end());
    // Twelve texts in all. Seven are x labels, as the count of zeros in the flat case below
    // confirms; the other five include the maximum.
    EXPECT_EQ(texts.size(), 3u + 2u + 5u + 2u);

    // Against the yield, 0: flat; the scale is widened around the value, the curve runs
    // through the middle and every x label is 0 with four decimals.
    Click(IDC_OCH_X_FIRST + 5);
    Click(IDC_OCH_PLOT);
    EXPECT_EQ(Dlg().PlotLow(), 0.0f);
    // Equal limits would leave a scale of zero height, with no way to place the curve on it.
    EXPECT_GT(Dlg().PlotMax(), Dlg().PlotMin());
    pf::RecordingDC flat(800, 600);
    Dlg().DrawPlot(flat);
    texts = Texts(flat.List());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("0.0000")), 7);
    const pf::RECT r = Dlg().PlotRect();
    const pf::COLORREF red = pf::RGB(255, 0, 0);
    int curves = 0;
    for (const pf::Command& c : flat.List().commands) {
        const auto* line = std::get_if<pf::LineCmd>(&c);
        // The curve is told apart from axes and grid by its red pen; a null pointer means the
        // command is not a line at all.
        if (line == nullptr || line->pen.color != red) continue;
        ++curves;
        ASSERT_EQ(line->points.size(), 101u);
        EXPECT_EQ(line->points.front().x, r.left);
        EXPECT_EQ(line->points.back().x, r.right);
        for (const pf::POINT& p : line->points) EXPECT_NEAR(p.y, (r.top + r.bottom) / 2, 2);
    }
    // Without this count the loop would pass even if no curve had been drawn.
    EXPECT_EQ(curves, 1);
}

TEST_F(OptionChartTest, PaintCopiesTheBitmapUntilTheNextPlot) {
    Dlg().UpdateWindow();
    // Held by value, so it still stands for the old bitmap after the dialog has replaced its own.
    const pf::Bitmap first = Dlg().PlotBitmap();
    ASSERT_FALSE(first.IsNull());
    // Marks the window dirty so that UpdateWindow really paints; a plain repaint must reuse the
    // bitmap.
    Dlg().Invalidate();
    Dlg().UpdateWindow();
    EXPECT_EQ(Dlg().PlotBitmap(), first);
    // An offset of 3 from the first y button is y choice 4, the same number passed to ComputePlot
    // below. The x choice and the call are still the starting ones.
    Click(IDC_OCH_Y_FIRST + 3);   // theta
    Click(IDC_OCH_PLOT);
    Dlg().UpdateWindow();
    EXPECT_NE(Dlg().PlotBitmap(), first);
    std::array<float, COptionChartDlg::kPoints> theta{};
    COptionChartDlg::ComputePlot({40, 0.5f, 0.2f, 1, 45, 0}, 1, 4, true, theta);
    EXPECT_EQ(Dlg().Values(), theta);
}

TEST_F(OptionChartTest, EnterHidesAndCloseEndsThroughTheOwner) {
    COptionChartDlg* first = slot_.get();
    // The command a dialog receives for Enter. It hides the window without destroying it, so slot_
    // keeps the dialog and its state.
    Dlg().SendMessage(pf::WM_COMMAND, pf::IDOK, 0);
    EXPECT_TRUE(Dlg().IsWindow());
    EXPECT_FALSE(Dlg().IsWindowVisible());
    EXPECT_EQ(ShowOptionChart(slot_, this, &frame_), first);   // the same dialog, shown again
    EXPECT_TRUE(Dlg().IsWindowVisible());

    // Cancel destroys the window and calls the owner, which empties slot_. From here first dangles
    // and Dlg() must not be used.
    Click(pf::IDCANCEL);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(slot_, nullptr);
}

}  // namespace
