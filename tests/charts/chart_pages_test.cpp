// The "Chart Default" sheet and the "Parameter" pages, driven headless through the modal
// responder: what a page shows for the values it is given, what it hands back after OK, what
// an unvisited page keeps, what each window's sheet hides, and the refusals of typed values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/ChartDefaultPages.h"
#include "charts/ChartParaPages.h"
#include "chartdata/ChartPara.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/charts/ChartTestHost.h"

namespace {

using pf::PropertySheet;

// Fixture shared by the sheet tests. Modal requests raised by the code under test land in the
// responder set up below, which reads its orders from drive_ and nextColor_ and records what it
// saw in the other members. A test therefore fills in the orders first, runs a sheet, then checks
// the records. The records pile up for the whole test, so a test that loops over cases resets the
// ones it compares.
class ChartPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // The lambda holds `this`, so the responder must be replaced before the fixture goes away;
        // TearDown does that.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            switch (r.kind) {
                case pf::ModalKind::MessageBox:
                    // A box raised from a string resource is noted as "#" and its id, any other by
                    // its text. Tests can thus check for a resource message without repeating its
                    // wording.
                    messages_.push_back(r.templateId != 0 ? "#" + std::to_string(r.templateId) : r.text);
                    return pf::IDOK;
                case pf::ModalKind::Color:
                    colorInitial_.push_back(r.color->color);
                    colorFlags_ = r.color->flags;
                    // A negative nextColor_ means the user cancels; any other value is chosen with
                    // OK.
                    if (nextColor_ < 0) return pf::IDCANCEL;
                    r.color->color = static_cast<pf::COLORREF>(nextColor_);
                    return pf::IDOK;
                case pf::ModalKind::PropertySheet: {
                    // The cast is to a reference, so a dialog of another class throws
                    // std::bad_cast here instead of yielding a null pointer.
                    auto& sheet = dynamic_cast<PropertySheet&>(*r.dialog);
                    caption_ = sheet.GetWindowText();
                    // Without a drive the sheet is left as it opened and OK is pressed, so only
                    // the page that opens first has been visited.
                    const int button = drive_ ? drive_(sheet) : pf::PSBTN_OK;
                    // The drive may have ended the sheet itself; a button is pressed only while it
                    // is still open.
                    if (!sheet.IsEnded()) sheet.PressButton(button);
                    if (!sheet.IsEnded()) {   // refused: note it and leave without the values
                        stayedOpen_ = true;
                        // A refused OK leaves the sheet open. Cancelling ends it, so the test goes
                        // on and sees IDCANCEL together with stayedOpen_ instead of waiting on an
                        // open sheet.
                        sheet.PressButton(pf::PSBTN_CANCEL);
                    }
                    // The sheet has ended by now. What a test gets from Run is IDOK or IDCANCEL,
                    // following the button that ended the sheet, not this value.
                    return pf::kModalRunLoop;
                }
                default:
                    return pf::IDCANCEL;
            }
        });
    }
    void TearDown() override {
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }

    // Runs `sheet` with `drive` acting on it; the sheet's result.
    pf::INT_PTR Run(PropertySheet& sheet, std::function<int(PropertySheet&)> drive) {
        // drive_ stays set after the run, and the tests' lambdas refer to their own local
        // variables. Another sheet run later in the same test needs its own drive set first.
        drive_ = std::move(drive);
        sheet.m_psh.dwFlags |= pf::PSH_NOAPPLYNOW;
        return sheet.DoModal();
    }
    static pf::Dialog& Show(PropertySheet& sheet, int index) {
        // Activating a page is what counts as visiting it, and many tests rest on the difference
        // between visited and unvisited pages. A failed activation is recorded but does not stop
        // the test, and the page returned is then whichever one is active.
        EXPECT_TRUE(sheet.SetActivePage(index));
        return *sheet.GetActivePage();
    }
    // The id must belong to a combo box on `w`; the result of the cast is dereferenced unchecked.
    static pf::ComboBox& Combo(pf::Wnd& w, uint32_t id) { return *dynamic_cast<pf::ComboBox*>(w.GetDlgItem(id)); }
    static std::string Selected(pf::Wnd& w, uint32_t id) {
        pf::ComboBox& c = Combo(w, id);
        return c.GetCurSel() < 0 ? std::string("<none>") : c.GetLBText(c.GetCurSel());
    }
    static bool Visible(pf::Wnd& w, uint32_t id) { return w.GetDlgItem(id)->IsWindowVisible(); }
    static bool Enabled(pf::Wnd& w, uint32_t id) { return w.GetDlgItem(id)->IsWindowEnabled(); }
    static bool IsChecked(pf::Dialog& d, uint32_t id) { return d.IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED; }
    static void ClickSample(pf::Wnd& page, uint32_t id) {
        // A click on a static control reaches its parent as WM_COMMAND with the control id in the
        // low word, STN_CLICKED in the high word and the control's handle in lParam. The message
        // is built by hand here.
        page.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(id), pf::STN_CLICKED),
                         page.GetDlgItem(id)->GetSafeHwnd().ToLParam());
    }

    pf::MessageLoop loop_;
    // Acts on the open sheet and returns the button to press afterwards.
    std::function<int(PropertySheet&)> drive_;
    std::vector<std::string> messages_;
    std::vector<pf::COLORREF> colorInitial_;
    // Flags of the latest colour dialog only, while colorInitial_ keeps the starting colour of
    // each one.
    unsigned colorFlags_ = 0;
    // Wider than a COLORREF so that -1 can mean "cancel" while each real colour, black (0)
    // included, can still be chosen.
    long long nextColor_ = -1;
    // The responder only ever sets this, so a loop that checks it clears it before each case.
    bool stayedOpen_ = false;
    std::string caption_;
};

// ---- Chart Default ---------------------------------------------------------------------------

ChartDefaultValues SomeValues() {
    // The values are picked so that a change shows: price display 5 is not what a page hands back,
    // and size 40 is not in the size list.
    ChartDefaultValues v;
    v.priceDisplay = 5;
    v.fillCandles = 0;
    v.grid = 1;
    v.border = 1;
    v.extendedHours = 1;
    v.messageFont = {"Courier New", 40, 700, 1};
    v.scaleFont = {"Tahoma", 9, 400, 0};
    // Grey levels rising by one: entry 0 is 0x010101, entry 1 is 0x020202 and so on. No two are
    // equal, so a swapped or lost entry is noticed.
    for (size_t i = 0; i < v.colors.size(); ++i) v.colors[i] = 0x010101 * static_cast<pf::COLORREF>(i + 1);
    return v;
}

// No drive is set, so the responder presses OK as soon as the sheet is up and the font and colour
// pages are never activated.
TEST_F(ChartPagesTest, UnvisitedPagesHandBackTheirValuesAndThePriceDisplayIsNormalised) {
    ChartDefaultValues v = SomeValues();
    const ChartDefaultValues before = v;
    ASSERT_TRUE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
    EXPECT_EQ(caption_, "Chart Default");
    // The general page opened first: 5 showed as "Y軸上に表示" and came back as 1.
    EXPECT_EQ(v.priceDisplay, 1);
    EXPECT_EQ(v.fillCandles, 0);
    EXPECT_EQ(v.border, 1);
    EXPECT_EQ(v.extendedHours, 1);
    // Font and colour pages were never opened: their values are the ones given, size 40 too.
    EXPECT_EQ(v.messageFont.face, before.messageFont.face);
    EXPECT_EQ(v.messageFont.size, 40);
    EXPECT_EQ(v.messageFont.weight, 700);
    EXPECT_EQ(v.colors, before.colors);
}

TEST_F(ChartPagesTest, GeneralPageRadiosAndSwitches) {
    // The last case feeds values no control stands for: price display 5 checks the axis radio and
    // returns as 1, fill 7 leaves the box unchecked and returns as 0.
    struct Case {
        int priceDisplay;
        int fill;
        bool axisChecked;
        bool fillChecked;
    } cases[] = {{0, 1, false, true}, {1, 0, true, false}, {5, 7, true, false}};
    for (const Case& c : cases) {
        ChartDefaultValues w;
        w.priceDisplay = c.priceDisplay;
        w.fillCandles = c.fill;
        bool axis = false, top = false, fill = false;
        drive_ = [&](PropertySheet& s) {
            pf::Dialog& p = Show(s, 0);
            axis = IsChecked(p, IDC_CDG_PRICE_AXIS);
            top = IsChecked(p, IDC_CDG_PRICE_TOP);
            fill = IsChecked(p, IDC_CDG_FILL_CANDLES);
            return pf::PSBTN_OK;
        };
        ASSERT_TRUE(RunChartDefaultSheet(w, ChartDefaultVariant::Chart));
        EXPECT_EQ(axis, c.axisChecked) << c.priceDisplay;
        // The two radios exclude each other, so exactly one of them must be checked whatever value
        // was given.
        EXPECT_EQ(top, !c.axisChecked) << c.priceDisplay;
        EXPECT_EQ(fill, c.fillChecked) << c.fill;
        EXPECT_EQ(w.priceDisplay, c.axisChecked ? 1 : 0);
        EXPECT_EQ(w.fillCandles, c.fillChecked ? 1 : 0);   // a value outside 0..2 comes back 0
    }
}

TEST_F(ChartPagesTest, EachWindowsSheetHidesItsControls) {
    // Expected page templates and visible controls for each variant. `extended` serves for both
    // the extended hours box and the data group, which appear and disappear together.
    struct Case {
        ChartDefaultVariant variant;
        uint32_t fontPage, colorPage;
        bool extended, fill, border, drawing;
    } cases[] = {
        {ChartDefaultVariant::Chart, IDD_CHART_DEFAULT_FONT, IDD_CHART_DEFAULT_COLOR, true, true, true, true},
        {ChartDefaultVariant::TickChart, IDD_CHART_DEFAULT_FONT, IDD_CHART_DEFAULT_COLOR, false, true, true, false},
        {ChartDefaultVariant::Compare, IDD_CHART_DEFAULT_FONT2, IDD_CHART_DEFAULT_COLOR2, true, false, false, false},
    };
    for (const Case& c : cases) {
        bool extended = false, data = false, fill = false, border = false, drawing = false;
        uint32_t font = 0, color = 0;
        drive_ = [&](PropertySheet& s) {
            EXPECT_EQ(s.GetPageCount(), 3);
            pf::Dialog& g = Show(s, 0);
            extended = Visible(g, IDC_CDG_EXTENDED_HOURS);
            data = Visible(g, IDC_CDG_DATA_GROUP);
            fill = Visible(g, IDC_CDG_FILL_CANDLES);
            border = Visible(g, IDC_CDG_BORDER);
            font = Show(s, 1).GetTemplateId();
            pf::Dialog& cp = Show(s, 2);
            color = cp.GetTemplateId();
            // The control is looked up before its visibility is asked for, because Visible
            // dereferences the lookup. A template without the drawing colour counts as hidden, the
            // same as one where the control exists but is not shown.
            drawing = cp.GetDlgItem(IDC_CDC_DRAWING) != nullptr && Visible(cp, IDC_CDC_DRAWING) &&
                      Visible(cp, IDC_CDC_DRAWING_SWATCH);
            // The pages are only looked at, so the sheet is cancelled and RunChartDefaultSheet
            // must report false.
            return pf::PSBTN_CANCEL;
        };
        ChartDefaultValues v;
        EXPECT_FALSE(RunChartDefaultSheet(v, c.variant));
        EXPECT_EQ(extended, c.extended);
        EXPECT_EQ(data, c.extended);
        EXPECT_EQ(fill, c.fill);
        EXPECT_EQ(border, c.border);
        EXPECT_EQ(drawing, c.drawing);
        EXPECT_EQ(font, c.fontPage);
        EXPECT_EQ(color, c.colorPage);
    }
}

// Covers what the font page shows for a setting and what it makes of it on OK. A face matches by
// its beginning, ignoring case, so "times" selects "Times New Roman". Weight is reduced to two
// values: 500 shows as Regular and comes back as 400.
TEST_F(ChartPagesTest, FontPageStylesSizesAndFaces) {
    struct Case {
        ChartFontSetting given;
        const char* face;
        const char* style;
        const char* size;
        // Index into the style list. Picking 1 gives weight 400 with italic, picking 3 gives
        // weight 700 with italic.
        int pickStyle;   // -1 leave
        // Sizes 40 and 4 have no list entry, so nothing is selected. With no size picked the page
        // hands back the one it was given, not a size from the list.
        ChartFontSetting back;
    } cases[] = {
        {{"Courier New", 12, 700, 1}, "Courier New", "Bold Italic", "12", 1, {"Courier New", 12, 400, 1}},
        {{"times", 5, 400, 1}, "Times New Roman", "Italic", "5", -1, {"Times New Roman", 5, 400, 1}},
        {{"Tahoma", 34, 700, 0}, "Tahoma", "Bold", "34", 3, {"Tahoma", 34, 700, 1}},
        {{"Verdana", 40, 500, 0}, "Verdana", "Regular", "<none>", -1, {"Verdana", 40, 400, 0}},   // 40 kept
        {{"Verdana", 4, 400, 0}, "Verdana", "Regular", "<none>", -1, {"Verdana", 4, 400, 0}},
    };
    for (const Case& c : cases) {
        std::string face, style, size;
        std::string firstFace;
        drive_ = [&](PropertySheet& s) {
            pf::Dialog& p = Show(s, 1);
            face = Selected(p, IDC_CDF_MESSAGE_FACE);
            style = Selected(p, IDC_CDF_MESSAGE_STYLE);
            size = Selected(p, IDC_CDF_MESSAGE_SIZE);
            // Read at run time because the first face in the list depends on the fonts installed
            // where the test runs.
            firstFace = Combo(p, IDC_CDF_SCALE_FACE).GetLBText(0);
            if (c.pickStyle >= 0) Combo(p, IDC_CDF_MESSAGE_STYLE).PickItem(c.pickStyle);
            return pf::PSBTN_OK;
        };
        ChartDefaultValues v;
        v.messageFont = c.given;
        // The scale font gets an unknown face in each case, so the fallback is checked next to the
        // message font's exact matches.
        v.scaleFont = {"no such face", 10, 400, 0};
        ASSERT_TRUE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
        EXPECT_EQ(face, c.face) << c.given.face;
        EXPECT_EQ(style, c.style) << c.given.face;
        EXPECT_EQ(size, c.size) << c.given.face;
        EXPECT_EQ(v.messageFont.face, c.back.face);
        EXPECT_EQ(v.messageFont.size, c.back.size);
        EXPECT_EQ(v.messageFont.weight, c.back.weight);
        EXPECT_EQ(v.messageFont.italic, c.back.italic);
        // A face no installed font starts with becomes the first one once the page was open.
        EXPECT_EQ(v.scaleFont.face, firstFace);
    }
}

TEST_F(ChartPagesTest, ColourPageDefaultsButtonAndColourDialog) {
    const auto& defaults = CChartDefaultColorPage::Defaults();
    // A COLORREF holds blue, green, red from the high byte down: 0x578B2E is red 0x2E, green 0x8B,
    // blue 0x57, and 0xFF0000 is pure blue.
    EXPECT_EQ(defaults[CChartDefaultColorPage::kUpWick], 0x578B2Eu);
    EXPECT_EQ(defaults[CChartDefaultColorPage::kDrawing], 0xFF0000u);

    // "初期使用" then OK: the eleven defaults whatever was set.
    ChartDefaultValues v = SomeValues();
    drive_ = [&](PropertySheet& s) {
        Show(s, 2).ClickDlgButton(IDC_CDC_DEFAULTS);
        return pf::PSBTN_OK;
    };
    ASSERT_TRUE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
    EXPECT_EQ(v.colors, defaults);

    // "初期使用" then Cancel: the old colours stay.
    v = SomeValues();
    // The same click as above with another button: the defaults must stay on the page until OK,
    // otherwise Cancel could not leave the old colours in place.
    drive_ = [&](PropertySheet& s) {
        Show(s, 2).ClickDlgButton(IDC_CDC_DEFAULTS);
        return pf::PSBTN_CANCEL;
    };
    EXPECT_FALSE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
    EXPECT_EQ(v.colors, SomeValues().colors);

    // A colour button: the dialog shows the current colour (solid only) and OK stores the new one
    // at once, swatch included.
    v = SomeValues();
    // Must be set before the button is clicked, since the responder answers the colour dialog
    // during that click. At its initial -1 the dialog would be cancelled.
    nextColor_ = 0x123456;
    pf::COLORREF swatch = 0;
    drive_ = [&](PropertySheet& s) {
        pf::Dialog& p = Show(s, 2);
        p.ClickDlgButton(IDC_CDC_BACK);
        // Read while the sheet is still open, which shows that the swatch changes when the colour
        // is chosen and not only at OK.
        swatch = dynamic_cast<CColorEdit*>(p.GetDlgItem(IDC_CDC_BACK_SWATCH))->GetColor();
        return pf::PSBTN_OK;
    };
    ASSERT_TRUE(RunChartDefaultSheet(v, ChartDefaultVariant::Chart));
    // The records cover all three runs of this test, so a count of one also shows that the
    // defaults button raised no colour dialog.
    ASSERT_EQ(colorInitial_.size(), 1u);
    EXPECT_EQ(colorInitial_[0], SomeValues().colors[CChartDefaultColorPage::kBack]);
    // CC_RGBINIT makes the common colour dialog start from the colour passed in; without the flag
    // that colour would be ignored.
    EXPECT_NE(colorFlags_ & pf::CC_RGBINIT, 0u);
    EXPECT_EQ(v.colors[CChartDefaultColorPage::kBack], 0x123456u);
    EXPECT_EQ(swatch, 0x123456u);
}

// The defaults button on the compare chart's colour page may touch only the colours that page
// offers; the other entries of the shared colour array must come back as given.
TEST_F(ChartPagesTest, CompareSheetEditsOnlyItsFiveColours) {
    ChartDefaultValues v = SomeValues();
    drive_ = [&](PropertySheet& s) {
        Show(s, 2).ClickDlgButton(IDC_CDC_DEFAULTS);
        return pf::PSBTN_OK;
    };
    ASSERT_TRUE(RunChartDefaultSheet(v, ChartDefaultVariant::Compare));
    using C = CChartDefaultColorPage;
    // SomeValues fills in dark greys only, so white here and light grey below can only come from
    // the defaults.
    EXPECT_EQ(v.colors[C::kBack], 0xFFFFFFu);
    EXPECT_EQ(v.colors[C::kGrid], 0xC0C0C0u);
    // The down colour keeps its SomeValues grey although the defaults button was clicked.
    EXPECT_EQ(v.colors[C::kDown], SomeValues().colors[C::kDown]);   // not the compare chart's
    EXPECT_EQ(v.fillCandles, 0);   // as given: the hidden switches are not the compare chart's
}

// Runs the overload that reads its values from a chart host and writes them back. The sheet works
// with plain positive sizes, so the sign of each host height has to be restored: in Windows fonts
// a negative height means character height and a positive one cell height.
TEST_F(ChartPagesTest, HostRoundTripKeepsTheFontHeightSign) {
    ChartTestHost host;
    host.Font1Height = -12;
    host.Font2Height = 11;
    host.PriceOnAxis = 0;
    drive_ = [&](PropertySheet& s) {
        pf::Dialog& g = Show(s, 0);
        g.ClickDlgButton(IDC_CDG_PRICE_AXIS);
        g.ClickDlgButton(IDC_CDG_EXTENDED_HOURS);
        pf::Dialog& f = Show(s, 1);
        // The size list starts at 5 and rises by one, so size 20 sits at index 15.
        Combo(f, IDC_CDF_MESSAGE_SIZE).PickItem(20 - 5);
        return pf::PSBTN_OK;
    };
    int extended = 0;
    // The extended hours switch is not taken from the host but travels through this separate int,
    // which is 0 before the call and 1 after the box is clicked.
    ASSERT_TRUE(RunChartDefaultSheet(host, ChartDefaultVariant::Chart, nullptr, &extended));
    EXPECT_EQ(host.PriceOnAxis, 1);
    EXPECT_EQ(extended, 1);
    // -12 becomes -20: the size comes from the list, the sign from the old height.
    EXPECT_EQ(host.Font1Height, -20);
    // The scale font was on the opened page but nothing was picked for it, so its positive 11 must
    // survive unchanged.
    EXPECT_EQ(host.Font2Height, 11);
}

// ---- Parameter pages ---------------------------------------------------------------------------

class ChartParaPagesTest : public ChartPagesTest {
protected:
    ChartParaPagesTest() {
        // Each overlay kind starts from the host's default parameters. Tests then change their own
        // table_ and leave the host's defaults alone.
        for (int k = 0; k < CChartHost::kOverlayKinds; ++k) table_[k] = host_.OverlayDefaults[k];
    }
    ChartTestHost host_;
    // Indexed by overlay kind. The tests here use 36 for the Bollinger bands, 38 for candle
    // patterns, 39 for reversal signals, 52 for the simple and 53 for the exponential averages.
    ChartOverlayTable table_{};
};

TEST_F(ChartParaPagesTest, CandlePatternBitsAreRebuiltOnlyWhenThePageWasOpened) {
    // 0x13 is 0x10 + 0x2 + 0x1. No check box stands for 0x2, so it shows whether the value was
    // kept whole or put together again from the boxes.
    table_[38].SetInt(0, 0x00000013);   // dark cloud, doji and an unknown bit 0x2
    table_[38].SetInt(1, 0x110);
    for (bool visit : {false, true}) {
        PropertySheet sheet("Parameter");
        // This page is here to open first. Alone in the sheet, the CPD page would open at once and
        // could not stay unvisited.
        CChartParaPageESma esma(table_);
        CChartParaPageCPD cpd(table_);
        sheet.AddPage(&esma);
        sheet.AddPage(&cpd);
        bool dark = false, doji = false, piercing = false, shooting = false;
        ASSERT_EQ(Run(sheet,
                      [&](PropertySheet& s) {
                          if (!visit) return pf::PSBTN_OK;
                          pf::Dialog& p = Show(s, 1);
                          dark = IsChecked(p, IDC_CPC_DARK_CLOUD);
                          doji = IsChecked(p, IDC_CPC_DOJI);
                          piercing = IsChecked(p, IDC_CPC_PIERCING);
                          shooting = IsChecked(p, IDC_CPC_SHOOTING_STAR);
                          p.ClickDlgButton(IDC_CPC_SHOOTING_STAR);   // off
                          p.ClickDlgButton(IDC_CPC_MORNING_STAR);    // on
                          return pf::PSBTN_OK;
                      }),
                  pf::IDOK);
        // Copied into a fresh table so that table_ still holds the starting bits for the second
        // round.
        ChartOverlayTable out = table_;
        cpd.CopyTo(out);
        if (!visit) {
            EXPECT_EQ(out[38].GetInt(0), 0x13);
            EXPECT_EQ(out[38].GetInt(1), 0x110);
        } else {
            EXPECT_TRUE(dark && doji && !piercing && shooting);
            // Rebuilt from the boxes: 0x13 loses the unknown 0x2, leaving 0x11, and the morning
            // star adds 0x10000000.
            EXPECT_EQ(static_cast<uint32_t>(out[38].GetInt(0)), 0x10000011u);
            // Unchecking the shooting star takes 0x100 out of 0x110.
            EXPECT_EQ(out[38].GetInt(1), 0x010);
        }
    }
}

TEST_F(ChartParaPagesTest, ReversalSignalBitsAndTheirColourEntries) {
    // A bit mask stored as a double: 5 is 1 + 4, which checks rows 0 and 2 of the six.
    table_[39].SetDouble(0, 5.0);
    const uint32_t colours[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    table_[39].SetColor(0, colours[0]);
    table_[39].SetColor(1, colours[1]);
    table_[39].SetColor(2, colours[2]);
    // The first three rows keep their colours in colour slots 0 to 2, the last three in the ints
    // counted downwards: row 3 in int 2, row 4 in int 1, row 5 in int 0. Six different values make
    // a mixed-up slot visible.
    table_[39].SetInt(2, static_cast<int32_t>(colours[3]));
    table_[39].SetInt(1, static_cast<int32_t>(colours[4]));
    table_[39].SetInt(0, static_cast<int32_t>(colours[5]));
    PropertySheet sheet("Parameter");
    CChartParaPage121 page(table_);
    sheet.AddPage(&page);
    std::vector<bool> checked;
    std::vector<pf::COLORREF> shown;
    nextColor_ = 0x777777;
    ASSERT_EQ(Run(sheet,
                  [&](PropertySheet& s) {
                      pf::Dialog& p = Show(s, 0);
                      for (const auto& row : CChartParaPage121::Rows()) {
                          checked.push_back(IsChecked(p, row.check));
                          shown.push_back(dynamic_cast<CLineSampleStatic*>(p.GetDlgItem(row.sample))->GetColor());
                      }
                      p.ClickDlgButton(IDC_CPC_ENGULFING);   // PPR off
                      ClickSample(p, IDC_CPC_SAMPLE4);        // the KR row: int 2
                      return pf::PSBTN_OK;
                  }),
              pf::IDOK);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(shown, (std::vector<pf::COLORREF>(colours, colours + 6)));
    page.CopyTo(table_);
    // Unchecking row 2 removes 4 from the mask 5 and leaves 1.
    EXPECT_EQ(table_[39].GetDouble(0), 1.0);
    EXPECT_EQ(table_[39].GetInt(2), 0x777777);
    // The colour of the next row stays, so only the clicked row's int was replaced.
    EXPECT_EQ(table_[39].GetInt(1), 0x55);
    // One dialog, opened with 0x44, the colour the fourth row had before the click.
    EXPECT_EQ(colorInitial_, std::vector<pf::COLORREF>{0x44});
}

TEST_F(ChartParaPagesTest, MovingAveragePriceTypesAndPeriods) {
    // The price type is an index stored as a double. 7 and -1 lie outside the list, show as
    // "Close" and come back as its index 3; valid indexes return unchanged.
    struct Case {
        double given;
        const char* shown;
        double back;
    } cases[] = {{0.0, "Open", 0.0}, {5.0, "(H+L)/2", 5.0}, {7.0, "Close", 3.0}, {-1.0, "Close", 3.0}};
    for (const Case& c : cases) {
        table_[52].SetDouble(0, c.given);
        table_[52].SetInt(1, 20);
        // Row 5 starts switched off, so the single click below must switch it on whatever the
        // host's default was.
        table_[53].SetEnabled(5, 0);
        PropertySheet sheet("Parameter");
        CChartParaPageESma page(table_);
        sheet.AddPage(&page);
        std::string shown, period;
        ASSERT_EQ(Run(sheet,
                      [&](PropertySheet& s) {
                          pf::Dialog& p = Show(s, 0);
                          shown = Selected(p, IDC_CPE_SMA_PRICE);
                          period = p.GetDlgItemText(static_cast<int>(CChartParaPageESma::SmaRows()[1].edit));
                          p.SetDlgItemText(static_cast<int>(CChartParaPageESma::EmaRows()[0].edit), "0");
                          p.ClickDlgButton(CChartParaPageESma::EmaRows()[5].check);
                          return pf::PSBTN_OK;
                      }),
                  pf::IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(period, "20");
        ChartOverlayTable out = table_;
        page.CopyTo(out);
        EXPECT_EQ(out[52].GetDouble(0), c.back);
        EXPECT_EQ(out[53].GetInt(0), 0);   // not checked for range
        EXPECT_EQ(out[53].GetEnabled(5), 1);
    }
}

TEST_F(ChartParaPagesTest, TypedValuesThatAreNotNumbersAreRefused) {
    // A message of 0 marks text that is accepted. The other cases expect exactly one message, the
    // sheet still open after OK, and IDCANCEL once the responder has closed it.
    struct Case {
        uint32_t id;
        const char* text;
        uint32_t message;
    } cases[] = {{IDC_CPB_BB_PERIOD, "1.5", pf::AFX_IDP_PARSE_INT},   // 61712 "Please enter an integer."
                 {IDC_CPB_KC_WIDTH, "abc", pf::AFX_IDP_PARSE_REAL},   // 61713 "Please enter a number."
                 {IDC_CPB_BB_WIDTH, "-2", 0}};
    for (const Case& c : cases) {
        // The fixture lives through the whole loop, so the records of the previous case must go
        // before the next one is judged.
        messages_.clear();
        stayedOpen_ = false;
        PropertySheet sheet("Parameter");
        CChartParaPageBBKC page(table_);
        sheet.AddPage(&page);
        const pf::INT_PTR result = Run(sheet, [&](PropertySheet& s) {
            Show(s, 0).SetDlgItemText(static_cast<int>(c.id), c.text);
            return pf::PSBTN_OK;
        });
        if (c.message != 0) {
            EXPECT_EQ(result, pf::IDCANCEL) << c.text;
            EXPECT_TRUE(stayedOpen_) << c.text;
            EXPECT_EQ(messages_, std::vector<std::string>{pf::DataExchangeMessage(c.message)}) << c.text;
        } else {
            EXPECT_EQ(result, pf::IDOK);
            EXPECT_EQ(page.m_bollinger.width, -2.0);   // a negative width is stored as typed
        }
    }
}

// Every period edit of the Parameter sheet's pages takes what the studies compute with and
// refuses a period beyond it ("2147483647" would overflow the averages' arithmetic).
TEST_F(ChartParaPagesTest, EveryPeriodIsRefusedBeyondWhatItsStudyComputes) {
    struct Edit {
        int page;   // 0 SMA&EMA, 1 bands
        uint32_t id;
    };
    // Two band periods plus six simple and six exponential ones: 14 edits, each tried with four
    // texts on a new sheet.
    std::vector<Edit> edits = {{1, IDC_CPB_BB_PERIOD}, {1, IDC_CPB_KC_PERIOD}};
    for (int i = 0; i < 6; ++i) {
        edits.push_back({0, CChartParaPageESma::SmaRows()[static_cast<size_t>(i)].edit});
        edits.push_back({0, CChartParaPageESma::EmaRows()[static_cast<size_t>(i)].edit});
    }
    // The expected refusal is built from the same message function with both limits filled in, so
    // the test also pins the range to -100000 through 100000.
    const std::string range = pf::DataExchangeMessage(pf::AFX_IDP_PARSE_INT_RANGE, {"-100000", "100000"});
    for (const Edit& e : edits) {
        // One step past either limit, the largest 32-bit int, and the upper limit itself.
        // 2147483647 still parses as an int, so it has to be refused by the range and not as a
        // non-number. 100000 is the one text that must be taken.
        for (const char* text : {"100001", "-100001", "2147483647", "100000"}) {
            SCOPED_TRACE(std::to_string(e.id) + " " + text);
            messages_.clear();
            PropertySheet sheet("Parameter");
            CChartParaPageESma averages(table_);
            CChartParaPageBBKC bands(table_);
            // The cast to the base class is needed because the two branches are pointers to
            // different page classes, which the conditional operator cannot bring to a common type
            // by itself. Only the page under test joins the sheet, so it is always page 0.
            sheet.AddPage(e.page == 0 ? static_cast<pf::PropertyPage*>(&averages) : &bands);
            const pf::INT_PTR result = Run(sheet, [&](PropertySheet& s) {
                Show(s, 0).SetDlgItemText(static_cast<int>(e.id), text);
                return pf::PSBTN_OK;
            });
            const bool taken = std::string(text) == "100000";
            EXPECT_EQ(result, taken ? pf::IDOK : pf::IDCANCEL);
            EXPECT_EQ(messages_, taken ? std::vector<std::string>{} : std::vector<std::string>{range});
        }
    }
}

// The Main page prepared as the chart window prepares it.
struct MainCase {
    // Handed to Prepare together with `style`. In these cases data kind 3 is a spread chart, and
    // style 4 with data kind 1 is point and figure.
    int dataKind;
    int style;
    bool spreadShown, compareShown, boxEnabled;
};

TEST_F(ChartParaPagesTest, MainPageGroupsFollowTheChart) {
    const MainCase cases[] = {
        {3, 2, true, false, false},   // spread chart
        {1, 4, false, false, true},   // point and figure
        {1, 1, false, true, false},   // bar chart
    };
    for (const MainCase& c : cases) {
        PropertySheet sheet("Parameter");
        CChartParaPageMain page(ChartMainSettings{});
        // Prepare runs before the page is opened and decides which groups it will show. Its
        // arguments are the data kind, the chart style, key and kind of both spread tickers, and
        // the compared overlay or null.
        page.Prepare(c.dataKind, c.style, "USMSFT", 1, "USIBM", 1, nullptr);
        sheet.AddPage(&page);
        bool spread = false, compare = false, box = false, boxGroup = false;
        std::string tickerA;
        Run(sheet, [&](PropertySheet& s) {
            pf::Dialog& p = Show(s, 0);
            spread = Visible(p, IDC_CPM_SPREAD_GROUP) && Visible(p, IDC_CPM_TICKER_A);
            compare = Visible(p, IDC_CPM_COMPARE_GROUP) && Visible(p, IDC_CPM_COMPARE);
            box = Enabled(p, IDC_CPM_BOX_SIZE) && Enabled(p, IDC_CPM_REVERSAL);
            // The box size is checked for visibility apart from its enabled state: it is on show
            // in each case, but can be edited only for point and figure.
            boxGroup = Visible(p, IDC_CPM_BOX_SIZE);
            tickerA = p.GetDlgItemText(IDC_CPM_TICKER_A);
            return pf::PSBTN_CANCEL;
        });
        EXPECT_EQ(spread, c.spreadShown) << c.dataKind << "/" << c.style;
        EXPECT_EQ(compare, c.compareShown) << c.dataKind << "/" << c.style;
        EXPECT_EQ(box, c.boxEnabled) << c.dataKind << "/" << c.style;
        EXPECT_TRUE(boxGroup);
        if (c.spreadShown) {
            // The edit shows the key "USMSFT" without its leading "US".
            EXPECT_EQ(tickerA, "MSFT");
        }
    }
}

TEST_F(ChartParaPagesTest, SpreadTickersBecomeKeys) {
    // What is typed against what is stored. Text is upper-cased and gets "US" in front unless it
    // names another country, as "ln:vod" does. A leading dot gives kind 3, a leading backslash
    // (written twice in C++) kind 15, neither gives kind 1. "TOOLONGXX" has nine characters, one
    // more than the edit takes.
    struct Case {
        const char* typed;
        const char* key;
        int kind;
        bool refused;
    } cases[] = {{"msft", "USMSFT", 1, false}, {".ibmaa", "USIBMAA", 3, false}, {"\\es", "USES", 15, false},
                 {"ln:vod", "LNVOD", 1, false}, {"TOOLONGXX", "", 0, true}};
    for (const Case& c : cases) {
        messages_.clear();
        stayedOpen_ = false;
        PropertySheet sheet("Parameter");
        CChartParaPageMain page(ChartMainSettings{});
        page.Prepare(3, 2, "USAAA", 1, "USBBB", 1, nullptr);
        sheet.AddPage(&page);
        const pf::INT_PTR result = Run(sheet, [&](PropertySheet& s) {
            pf::Dialog& p = Show(s, 0);
            p.SetDlgItemText(IDC_CPM_TICKER_A, c.typed);
            Combo(p, IDC_CPM_BASIS).PickItem(3);
            return pf::PSBTN_OK;
        });
        if (c.refused) {
            EXPECT_TRUE(stayedOpen_);
            EXPECT_EQ(messages_, std::vector<std::string>{pf::DataExchangeMessage(pf::AFX_IDP_PARSE_STRING_SIZE, {"8"})});
            continue;
        }
        ASSERT_EQ(result, pf::IDOK) << c.typed;
        EXPECT_EQ(page.m_tickerAKey, c.key);
        EXPECT_EQ(page.m_tickerAKind, c.kind);
        // Ticker B was not edited, so it must return from its shown form to the same key it
        // started with.
        EXPECT_EQ(page.m_tickerBKey, "USBBB");
        EXPECT_EQ(page.m_spreadBasis, 3);
    }
}

TEST_F(ChartParaPagesTest, PriceLimitSwitch) {
    // Switch on: the edits are disabled and their values are not taken.
    {
        ChartMainSettings s;
        s.limitSwitch = 1;
        s.highLimit = 50;
        s.lowLimit = 40;
        PropertySheet sheet("Parameter");
        CChartParaPageMain page(s);
        page.Prepare(1, 2, "", 1, "", 1, nullptr);
        sheet.AddPage(&page);
        bool enabled = true;
        ASSERT_EQ(Run(sheet,
                      [&](PropertySheet& sh) {
                          pf::Dialog& p = Show(sh, 0);
                          enabled = Enabled(p, IDC_CPM_HIGH_LIMIT) || Enabled(p, IDC_CPM_LOW_LIMIT);
                          // The text goes into a disabled edit, so if the page read that edit
                          // regardless, the limit would come back as 99 instead of 50.
                          p.SetDlgItemText(IDC_CPM_HIGH_LIMIT, "99");
                          return pf::PSBTN_OK;
                      }),
                  pf::IDOK);
        EXPECT_FALSE(enabled);
        EXPECT_EQ(page.Settings().highLimit, 50.0);
    }
    // Switched off with 12 and 10: the edits open and their values become the limits.
    {
        PropertySheet sheet("Parameter");
        // Default settings start with the limit switch on, which is why one click below turns it
        // off.
        CChartParaPageMain page(ChartMainSettings{});
        page.Prepare(1, 2, "", 1, "", 1, nullptr);
        sheet.AddPage(&page);
        bool enabled = false;
        ASSERT_EQ(Run(sheet,
                      [&](PropertySheet& sh) {
                          pf::Dialog& p = Show(sh, 0);
                          p.SetDlgItemText(IDC_CPM_HIGH_LIMIT, "12");
                          p.SetDlgItemText(IDC_CPM_LOW_LIMIT, "10");
                          // Clicked after the limits are typed, so opening the edits must not
                          // overwrite the text already in them.
                          p.ClickDlgButton(IDC_CPM_LIMIT_SWITCH);
                          enabled = Enabled(p, IDC_CPM_HIGH_LIMIT) && Enabled(p, IDC_CPM_LOW_LIMIT);
                          return pf::PSBTN_OK;
                      }),
                  pf::IDOK);
        EXPECT_TRUE(enabled);
        const ChartMainSettings out = page.Settings();
        EXPECT_EQ(out.limitSwitch, 0);
        EXPECT_EQ(out.highLimit, 12.0);
        EXPECT_EQ(out.lowLimit, 10.0);
    }
}

TEST_F(ChartParaPagesTest, BoxSizeAndReversalOfZeroOrBelowAreRefusedWhereTyped) {
    // A box size or reversal of zero or below is refused with IDS_CHART_BOX_NOT_POSITIVE. The
    // exception is a box size that was already 0 and is left at 0: with 0.5 given, "0" is refused,
    // with 0.0 given it is accepted.
    struct Case {
        double given;
        const char* box;
        const char* reversal;
        bool refused;
    } cases[] = {
        {0.5, "0", "3", true},   {0.5, "-1", "3", true}, {0.5, "0.25", "0", true}, {0.5, "0.25", "-2", true},
        {0.0, "0", "2", false},  // left at "chosen by the chart"
        {0.5, "0.25", "2", false},
    };
    for (const Case& c : cases) {
        messages_.clear();
        stayedOpen_ = false;
        ChartMainSettings s;
        s.boxSize = c.given;
        PropertySheet sheet("Parameter");
        CChartParaPageMain page(s);
        // Style 4 enables the box settings; under a style that disables them these texts would not
        // be looked at.
        page.Prepare(1, 4, "", 1, "", 1, nullptr);
        sheet.AddPage(&page);
        const pf::INT_PTR result = Run(sheet, [&](PropertySheet& sh) {
            pf::Dialog& p = Show(sh, 0);
            p.SetDlgItemText(IDC_CPM_BOX_SIZE, c.box);
            p.SetDlgItemText(IDC_CPM_REVERSAL, c.reversal);
            return pf::PSBTN_OK;
        });
        const std::string label = std::string(c.box) + "/" + c.reversal;
        if (c.refused) {
            EXPECT_TRUE(stayedOpen_) << label;
            EXPECT_EQ(messages_, std::vector<std::string>{"#" + std::to_string(IDS_CHART_BOX_NOT_POSITIVE)}) << label;
            EXPECT_EQ(page.m_boxSize, c.given) << label;   // a cancelled sheet's page keeps its copy
        } else {
            ASSERT_EQ(result, pf::IDOK) << label;
            EXPECT_EQ(page.m_boxSize, std::stod(c.box));
            EXPECT_EQ(page.m_reversalAmount, std::stoi(c.reversal));
        }
    }
    // Disabled box settings are neither checked nor taken.
    PropertySheet sheet("Parameter");
    CChartParaPageMain page(ChartMainSettings{});
    page.Prepare(1, 2, "", 1, "", 1, nullptr);
    sheet.AddPage(&page);
    EXPECT_EQ(Run(sheet, [](PropertySheet&) { return pf::PSBTN_OK; }), pf::IDOK);
    // 3 is the default reversal amount, unchanged by the OK.
    EXPECT_EQ(page.m_reversalAmount, 3);
}

TEST_F(ChartParaPagesTest, ComparedSymbolFromTheOverlayAndBack) {
    // The overlay supplies the whole compare group: its name is the ticker key, the compare flag
    // checks the box, double 0 is the multiplier and colour 0 the line colour.
    CChartPara overlay(56);
    overlay.SetName("USQQQ");
    overlay.SetCompareFlag(1);
    overlay.SetDoubleParam(0, 2.0);
    overlay.SetColor(0, 0x00AA00);
    PropertySheet sheet("Parameter");
    CChartParaPageMain page(ChartMainSettings{});
    page.Prepare(1, 2, "", 1, "", 1, &overlay);
    sheet.AddPage(&page);
    std::string ticker;
    bool sampleShown = false, checked = false;
    nextColor_ = 0x0000EE;
    ASSERT_EQ(Run(sheet,
                  [&](PropertySheet& s) {
                      pf::Dialog& p = Show(s, 0);
                      checked = IsChecked(p, IDC_CPM_COMPARE);
                      ticker = p.GetDlgItemText(IDC_CPM_COMPARE_TICKER);
                      sampleShown = Visible(p, IDC_CPM_COMPARE_SAMPLE);
                      p.SetDlgItemText(IDC_CPM_COMPARE_TICKER, ".spy");
                      // Raises the colour dialog, which the responder answers with nextColor_, so
                      // the colour is replaced in the same run as the ticker.
                      ClickSample(p, IDC_CPM_COMPARE_SAMPLE);
                      return pf::PSBTN_OK;
                  }),
              pf::IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(ticker, "QQQ");
    EXPECT_TRUE(sampleShown);
    // ".spy" goes through the same conversion as the spread tickers: "US" in front, upper case,
    // kind 3 for the dot.
    EXPECT_EQ(page.m_compareKey, "USSPY");
    EXPECT_EQ(page.m_compareKind, 3);
    // Nobody edited the multiplier, so it is still the overlay's 2.0.
    EXPECT_EQ(page.m_compareMultiplier, 2.0);
    EXPECT_EQ(page.m_compareColor, 0x0000EEu);

    // Unchecking disables the edits and hides the sample.
    PropertySheet sheet2("Parameter");
    CChartParaPageMain page2(ChartMainSettings{});
    // The same overlay again: the new page starts with the compare checked, so the single click
    // below unchecks it.
    page2.Prepare(1, 2, "", 1, "", 1, &overlay);
    sheet2.AddPage(&page2);
    bool editEnabled = true;
    ASSERT_EQ(Run(sheet2,
                  [&](PropertySheet& s) {
                      pf::Dialog& p = Show(s, 0);
                      p.ClickDlgButton(IDC_CPM_COMPARE);
                      editEnabled = Enabled(p, IDC_CPM_COMPARE_TICKER);
                      sampleShown = Visible(p, IDC_CPM_COMPARE_SAMPLE);
                      return pf::PSBTN_OK;
                  }),
              pf::IDOK);
    EXPECT_FALSE(editEnabled);
    EXPECT_FALSE(sampleShown);
    EXPECT_EQ(page2.m_compareOn, 0);
}

TEST_F(ChartParaPagesTest, ParameterSheetOfEachWindow) {
    // A known Bollinger period, so that 25 after OK and 20 after Cancel can be told apart.
    table_[36].SetInt(0, 20);
    table_[38].SetInt(0, 0x13);   // a bit no box stands for: kept, the CPD page is never opened
    for (bool tick : {true, false}) {
        // A new copy for each round, because the sheet writes its values into the table it is
        // given on OK.
        ChartOverlayTable table = table_;
        CChartParaPageMain main(ChartMainSettings{});
        main.Prepare(1, 2, "", 1, "", 1, nullptr);
        std::vector<std::string> titles;
        // Set directly instead of through Run, since RunChartParameterSheet builds and runs its
        // own sheet.
        drive_ = [&](PropertySheet& s) {
            // Reading a title does not open the page. Activating the pages here would have the CPD
            // bits rebuilt and break the 0x13 check below.
            for (int i = 0; i < s.GetPageCount(); ++i) titles.push_back(s.GetPage(i)->GetTitle());
            // "Others" is the last page with or without "Main", so counting from the end finds it
            // at index 3 or 4.
            pf::Dialog& others = Show(s, s.GetPageCount() - 1);
            others.SetDlgItemText(IDC_CPB_BB_PERIOD, "25");
            return pf::PSBTN_OK;
        };
        // Passing null for the main page stands for the tick chart, whose sheet has no "Main"
        // page.
        ASSERT_TRUE(RunChartParameterSheet(table, tick ? nullptr : &main));
        // The doubled ampersand is the escape for a literal one, as a single & in such a title
        // would mark a shortcut key.
        std::vector<std::string> expected = {"SMA&&EMA", "STRS", "CPD", "Others"};
        if (!tick) expected.insert(expected.begin(), "Main");
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(caption_, "Parameter");
        EXPECT_EQ(table[36].GetInt(0), 25);
        EXPECT_EQ(table[38].GetInt(0), 0x13);
    }
    // Cancel: the table stays.
    ChartOverlayTable table = table_;
    drive_ = [&](PropertySheet& s) {
        // Without "Main" there are four pages, so index 3 is "Others".
        Show(s, 3).SetDlgItemText(IDC_CPB_BB_PERIOD, "25");
        return pf::PSBTN_CANCEL;
    };
    EXPECT_FALSE(RunChartParameterSheet(table, nullptr));
    EXPECT_EQ(table[36].GetInt(0), 20);
}

TEST_F(ChartParaPagesTest, MainPageWithoutOverlayStartsWithTheDefaultCompare) {
    CChartParaPageMain page(ChartMainSettings{});
    // No sheet is run: the values checked below are in place as soon as Prepare returns. With no
    // overlay the compare is off but already filled in with QQQ, multiplier 1 and a colour, and
    // data kind 1 hides the spread group.
    page.Prepare(1, 2, "", 1, "", 1, nullptr);
    EXPECT_EQ(page.m_compareOn, 0);
    EXPECT_EQ(page.m_compareText, "QQQ");
    EXPECT_EQ(page.m_compareMultiplier, 1.0);
    EXPECT_EQ(page.m_compareColor, 0xFF0080u);
    EXPECT_EQ(page.m_spreadHidden, 1);
}

}  // namespace
