// The overlay and study parameter dialogs and the small chart dialogs, driven headless through
// the modal responder against a fake chart window that records what it is asked to do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "charts/ChartIniSettings.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/IndicatorParamDlg.h"
#include "charts/OverlayDlg.h"
#include "chartdata/ChartPara.h"
#include "platform/base/Ini.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "charts/StudyParamText.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// A chart window that keeps its overlays and study panes the way the real one does, and
// notes every call.
class FakeChartView : public IChartViewOps {
public:
    // The call is noted before the early return, so a test also sees a request for the style
    // already in use.
    void SetChartStyle(int style) override {
        calls.push_back("style " + std::to_string(style));
        if (style == host.ChartStyle) return;
        host.ChartStyle = style;
        if (style == 4 && !tick) {   // point and figure drops every study and overlay
            overlays.clear();
            studies.clear();
        }
    }
    void AddOverlay(const CChartPara& para) override {
        calls.push_back("add overlay " + std::to_string(para.GetKind()));
        overlays.push_back(para);
    }
    // Removes every overlay of the kind, not just the first one.
    void RemoveOverlay(int kind) override {
        calls.push_back("remove overlay " + std::to_string(kind));
        overlays.remove_if([kind](const CChartPara& p) { return p.GetKind() == kind; });
    }
    void AddStudyPane(const CChartPara& para) override {
        calls.push_back("add pane " + std::to_string(para.GetKind()));
        studies.push_back(para);
    }
    // Positions count from 1, so position 2 erases the element at index 1. A position outside the
    // list erases nothing but is still noted in calls.
    void RemoveStudyPane(int position) override {
        calls.push_back("remove pane " + std::to_string(position));
        if (position >= 1 && position <= static_cast<int>(studies.size()))
            studies.erase(std::next(studies.begin(), position - 1));
    }
    void AddSupportLine(double price, pf::COLORREF colour) override { lines.emplace_back(price, colour); }
    void RecomputeStudies() override { calls.push_back("recompute"); }
    void ReloadChartData() override { calls.push_back("reload"); }
    CChartHost& GetHost() override { return host; }
    // The records are handed out as copies, so a dialog can change the fake's lists only through
    // the calls above.
    std::vector<CChartPara> GetOverlayRecords() override { return {overlays.begin(), overlays.end()}; }
    std::vector<CChartPara> GetStudyPaneRecords() override { return {studies.begin(), studies.end()}; }
    bool IsTickChart() const override { return tick; }
    bool IsChartValid() override { return host.IsValid != 0; }

    ChartTestHost host;
    bool tick = false;
    std::list<CChartPara> overlays, studies;
    // Fills the list without going through AddOverlay, so calls holds just what the dialog did
    // afterwards. SetStudies does the same for panes.
    void SetOverlays(std::initializer_list<CChartPara> l) {
        overlays.clear();
        for (const CChartPara& p : l) overlays.emplace_back(p);
    }
    void SetStudies(std::initializer_list<CChartPara> l) {
        studies.clear();
        for (const CChartPara& p : l) studies.emplace_back(p);
    }
    std::vector<std::string> calls;
    std::vector<std::pair<double, pf::COLORREF>> lines;
};

// Stores the values as integer parameters 0, 1, 2 and so on; parameters past the end of the list
// keep what the constructor gave them.
CChartPara Study(int kind, std::initializer_list<int> ints) {
    CChartPara p(kind);
    int i = 0;
    for (int v : ints) p.SetIntParam(i++, v);
    return p;
}

class ChartDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // Stands in for the user. DoModal reaches this responder, which runs the test's action on
        // the dialog, presses the button the action returned, and makes sure the dialog has ended
        // before its loop runs.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            switch (r.kind) {
                case pf::ModalKind::MessageBox:
                    // Messages that come from a string resource are noted as "#" and the resource
                    // number, so expectations do not depend on the resource's text.
                    messages.push_back(r.templateId != 0 ? "#" + std::to_string(r.templateId) : r.text);
                    return pf::IDOK;
                case pf::ModalKind::Color:
                    // A negative nextColor means that the user cancels the colour dialog. It is a
                    // long so that -1 stays apart from real colour values.
                    if (nextColor < 0) return pf::IDCANCEL;
                    r.color->color = static_cast<pf::COLORREF>(nextColor);
                    return pf::IDOK;
                case pf::ModalKind::Dialog: {
                    // The action returns the button to press, or 0 when it has clicked everything
                    // itself. Without an action the dialog is simply confirmed with OK.
                    const int button = drive ? drive(*r.dialog) : pf::IDOK;
                    if (!r.dialog->IsEnded() && button != 0) r.dialog->ClickDlgButton(button);
                    if (!r.dialog->IsEnded()) {   // refused or stays open: leave like the user
                        stayedOpen = true;
                        // Cancel is tried first, as a user would; EndDialog is the fallback when
                        // the dialog stays open even then. A refused OK therefore shows up in a
                        // test as stayedOpen and a DoModal result of IDCANCEL.
                        r.dialog->ClickDlgButton(pf::IDCANCEL);
                        if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
                    }
                    return pf::kModalRunLoop;
                }
                default:
                    return pf::IDCANCEL;
            }
        });
        // The dialogs write these program-wide settings, so they are saved here and put back in
        // TearDown to keep one test from changing the next.
        savedMinutes_ = g_ChartMinuteList;
        savedLevels_ = g_FibonacciDefaults;
        savedWidth_ = g_FibonacciWidth;
        // The process id keeps test processes running side by side from sharing the file. Removing
        // any leftover lets a test assert that a refused dialog wrote no file.
        ini = (std::filesystem::temp_directory_path() /
               ("chart_dialogs_" + std::to_string(::getpid()) + ".ini")).string();
        std::filesystem::remove(ini);
    }
    void TearDown() override {
        // The responder captures this fixture, so it has to be replaced before the fixture goes
        // away.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        g_ChartMinuteList = savedMinutes_;
        g_FibonacciDefaults = savedLevels_;
        g_FibonacciWidth = savedWidth_;
        std::filesystem::remove(ini);
    }

    // Runs one dialog to its end and returns DoModal's result. stayedOpen starts afresh each time,
    // but messages keeps growing, so a test that loops over cases clears it itself. The action
    // stays in drive until the next Run.
    pf::INT_PTR Run(pf::Dialog& dlg, std::function<int(pf::Dialog&)> act) {
        drive = std::move(act);
        stayedOpen = false;
        return dlg.DoModal();
    }

    // Combo and List need the id of an existing control of exactly that type, since the cast
    // result is dereferenced unchecked.
    static pf::ComboBox& Combo(pf::Wnd& w, uint32_t id) { return *dynamic_cast<pf::ComboBox*>(w.GetDlgItem(id)); }
    static pf::ListBox& List(pf::Wnd& w, uint32_t id) { return *dynamic_cast<pf::ListBox*>(w.GetDlgItem(id)); }
    static std::vector<std::string> Lines(pf::Wnd& w, uint32_t id) {
        std::vector<std::string> out;
        pf::ListBox& l = List(w, id);
        for (int i = 0; i < l.GetCount(); ++i) out.push_back(l.GetText(i));
        return out;
    }
    static bool Visible(pf::Wnd& w, uint32_t id) { return w.GetDlgItem(id)->IsWindowVisible(); }
    static bool Enabled(pf::Wnd& w, uint32_t id) { return w.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Checked(pf::Dialog& d, uint32_t id) { return d.IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED; }
    static std::string Text(pf::Wnd& w, uint32_t id) { return w.GetDlgItemText(static_cast<int>(id)); }
    static void Set(pf::Wnd& w, uint32_t id, const std::string& t) { w.SetDlgItemText(static_cast<int>(id), t); }
    static void Click(pf::Dialog& d, uint32_t id) { EXPECT_TRUE(d.ClickDlgButton(static_cast<int>(id))) << id; }
    // Sends the parent the same WM_COMMAND a static control sends when clicked: the control id in
    // the low word, STN_CLICKED in the high word, and the control's handle in the other parameter.
    static void ClickSample(pf::Wnd& d, uint32_t id) {
        d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(id), pf::STN_CLICKED),
                      d.GetDlgItem(id)->GetSafeHwnd().ToLParam());
    }

    pf::MessageLoop loop_;
    FakeChartView view;
    std::function<int(pf::Dialog&)> drive;
    std::vector<std::string> messages;
    long nextColor = -1;
    bool stayedOpen = false;
    std::string ini;

private:
    std::vector<int> savedMinutes_;
    std::array<int, kFibonacciLevelCount> savedLevels_{};
    int savedWidth_ = 1;
};

// ---- overlay dialog ---------------------------------------------------------------------------

TEST_F(ChartDialogsTest, OverlayAddsEachIndicatorWithTheShownDefaults) {
    struct Case {
        int index;
        int kind;
        std::vector<int> ints;   // int 0.. expected
        double double0;          // -1: not checked
        std::vector<std::string> labels;
    };
    // Entries 13 to 15 are the same kind 17 and differ in integer 5, which holds the type 0, 1 or
    // 2. Only the third type shows a third row, yet its value 5 is stored for all of them. Entry
    // 19 has no rows, so just its kind is checked.
    const Case cases[] = {
        {1, 4, {10}, 2.0, {"Period", "n"}},
        {3, 24, {20}, -1, {"Period"}},
        {6, 19, {12, 26, 9}, -1, {"FastMA", "SlowMA", "MacdMA"}},
        {12, 6, {14, 30, 70}, -1, {"Short", "Oversold", "Overbought"}},
        {13, 17, {14, 3, 5, 80, 20, 0}, -1, {"X:", "Y:"}},
        {14, 17, {14, 3, 5, 80, 20, 1}, -1, {"X:", "Y:"}},
        {15, 17, {14, 3, 5, 80, 20, 2}, -1, {"X:", "Y:", "Z"}},
        {16, 7, {7, 14, 28}, -1, {"Short", "Middle", "Long"}},
        {19, 11, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case gets its own view, because a pane left by the case before would break the
        // count of one study.
        FakeChartView v;
        COverlayDlg dlg(v);
        std::vector<std::string> lines;
        Run(dlg, [&](pf::Dialog& d) {
            Combo(d, IDC_COV_INDICATORS).PickItem(c.index);
            const uint32_t labels[3] = {IDC_COV_ROW1_LABEL, IDC_COV_ROW2_LABEL, IDC_COV_ROW3_LABEL};
            for (size_t r = 0; r < 3; ++r) {
                // Checks both directions: rows with a label must be visible and the remaining ones
                // hidden, so rows left over from another indicator would be noticed.
                EXPECT_EQ(Visible(d, labels[r]), r < c.labels.size()) << r;
                if (r < c.labels.size()) {
                    EXPECT_EQ(Text(d, labels[r]), c.labels[r]);
                }
            }
            Click(dynamic_cast<pf::Dialog&>(d), IDC_COV_ADD);
            lines = Lines(d, IDC_COV_CURRENT);
            return pf::IDOK;
        });
        ASSERT_EQ(v.studies.size(), 1u);
        EXPECT_EQ(v.studies.front().GetKind(), c.kind);
        for (size_t i = 0; i < c.ints.size(); ++i) EXPECT_EQ(v.studies.front().GetIntParam(static_cast<int>(i)), c.ints[i]) << i;
        if (c.double0 >= 0) {
            EXPECT_DOUBLE_EQ(v.studies.front().GetDoubleParam(0), c.double0);
        }
        ASSERT_EQ(lines.size(), 1u);
        if (c.index == 14) {
            // The line names the type and shows just the first two integers; the stored third one,
            // 5, is left out for the slow type.
            EXPECT_EQ(lines[0], "Stochastic slow(14,3)");
        }
    }
}

TEST_F(ChartDialogsTest, OverlayAddRefusesNothingChosenAndTextThatIsNotANumber) {
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        Click(d, IDC_COV_ADD);   // "Select an indicator..."
        Combo(d, IDC_COV_INDICATORS).PickItem(1);
        Set(d, IDC_COV_ROW2_EDIT, "wide");
        Click(d, IDC_COV_ADD);
        Set(d, IDC_COV_ROW2_EDIT, "-1.5");   // negative values are the user's to keep
        Click(d, IDC_COV_ADD);
        return pf::IDOK;
    });
    // Three clicks on Add give one message and one pane: the click with nothing chosen is silent,
    // "wide" is refused with this message, and -1.5 goes through.
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number."});
    ASSERT_EQ(view.studies.size(), 1u);
    EXPECT_DOUBLE_EQ(view.studies.front().GetDoubleParam(0), -1.5);
}

TEST_F(ChartDialogsTest, OverlayDeletesTheSelectedLineAndAllLines) {
    view.SetStudies({Study(6, {14, 30, 70}), Study(10, {14}), Study(24, {20})});
    COverlayDlg dlg(view);
    std::vector<std::string> afterDelete, afterAll;
    Run(dlg, [&](pf::Dialog& d) {
        Click(d, IDC_COV_DELETE);   // no selection: nothing
        // List index 1 is pane position 2, since positions count from 1.
        List(d, IDC_COV_CURRENT).SetCurSel(1);
        Click(d, IDC_COV_DELETE);
        afterDelete = Lines(d, IDC_COV_CURRENT);
        // Added straight to the fake, so the dialog's list does not know about this pane and goes
        // on showing two lines.
        view.studies.push_back(Study(5, {14}));
        Click(d, IDC_COV_DELETE_ALL);   // the list still shows two lines: two removals
        afterAll = Lines(d, IDC_COV_CURRENT);
        return pf::IDOK;
    });
    // Delete all asks for position 1 once per line shown, as each removal moves the remaining
    // panes up by one. The two listed panes go, and the pane of kind 5 is left in place.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"remove pane 2", "remove pane 1", "remove pane 1"}));
    EXPECT_EQ(afterDelete.size(), 2u);
    EXPECT_EQ(afterAll.size(), 1u);   // the pane added behind the dialog's back stays
}

TEST_F(ChartDialogsTest, OverlayDeleteAllWithThreeLinesLeavesOnlyThePricePane) {
    view.SetStudies({Study(6, {14, 30, 70}), Study(10, {14}), Study(24, {20})});
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        // Removing by rising positions would skip panes here: after position 1 goes, the old
        // second pane is the first. Three lines are enough to show such a slip.
        Click(d, IDC_COV_DELETE_ALL);
        EXPECT_TRUE(Lines(d, IDC_COV_CURRENT).empty());
        return pf::IDOK;
    });
    EXPECT_TRUE(view.studies.empty());
}

TEST_F(ChartDialogsTest, OverlayBoxesAddAndRemoveOverlaysAndShowTheExistingOnes) {
    // Kind 53 belongs to the EMA box and 57 to the VWAP box, so both must start checked; kind 36,
    // which the Bollinger box adds, is absent.
    view.SetOverlays({CChartPara(53), CChartPara(57)});
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_TRUE(Checked(dynamic_cast<pf::Dialog&>(d), IDC_COV_EMA));
        EXPECT_TRUE(Checked(d, IDC_COV_VWAP));
        EXPECT_FALSE(Checked(d, IDC_COV_BOLLINGER));
        EXPECT_TRUE(Checked(d, IDC_COV_STYLE_CANDLES));
        Click(d, IDC_COV_BOLLINGER);
        Click(d, IDC_COV_EMA);
        return pf::IDOK;
    });
    // Each click reaches the chart at once, in click order, and needs no OK to take effect.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"add overlay 36", "remove overlay 53"}));
    // The checks follow the order of the boxes: Bollinger is element 0 and now set, EMA was
    // cleared again, and VWAP in element 6 was left alone.
    EXPECT_EQ(dlg.m_checks, (std::array<int, 7>{1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ChartDialogsTest, OverlayPointAndFigureClearsAndDisablesAndLeavingEnablesAgain) {
    view.SetOverlays({CChartPara(36), CChartPara(52)});
    view.SetStudies({Study(6, {14, 30, 70})});
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        // Picks an indicator first so that its parameter rows are showing; the switch to point and
        // figure then has a selection to reset and rows to hide.
        Combo(d, IDC_COV_INDICATORS).PickItem(12);
        Click(d, IDC_COV_STYLE_PF);
        for (int i = 0; i < COverlayDlg::kOverlayCount; ++i) {
            EXPECT_FALSE(Checked(d, COverlayDlg::OverlayBox(i))) << i;
            EXPECT_FALSE(Enabled(d, COverlayDlg::OverlayBox(i))) << i;
        }
        for (uint32_t id : {IDC_COV_INDICATORS, IDC_COV_ADD, IDC_COV_DELETE, IDC_COV_DELETE_ALL})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(Combo(d, IDC_COV_INDICATORS).GetCurSel(), 0);
        EXPECT_FALSE(Visible(d, IDC_COV_ROW1_EDIT));
        EXPECT_TRUE(Lines(d, IDC_COV_CURRENT).empty());
        // Leaving point and figure enables the controls again but brings nothing back: the studies
        // and overlays are gone.
        Click(d, IDC_COV_STYLE_BARS);
        EXPECT_TRUE(Enabled(d, IDC_COV_INDICATORS));
        EXPECT_TRUE(Enabled(d, IDC_COV_SMA));
        return pf::IDOK;
    });
    // Only the style changes are sent. The chart drops its studies and overlays itself when it
    // gets style 4, so the dialog must not also ask for each removal.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"style 4", "style 1"}));
    EXPECT_EQ(dlg.m_checks, (std::array<int, 7>{}));
}

TEST_F(ChartDialogsTest, OverlayOpensDisabledOnAPointAndFigureChart) {
    // The style is set before the dialog exists, so the disabled state has to come from its
    // initialisation and not from a click on the style button.
    view.host.ChartStyle = 4;
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_TRUE(Checked(d, IDC_COV_STYLE_PF));
        EXPECT_FALSE(Enabled(d, IDC_COV_ADD));
        EXPECT_FALSE(Enabled(d, IDC_COV_BOLLINGER));
        return pf::IDOK;
    });
}

TEST_F(ChartDialogsTest, OverlayInTheTickChartHidesBarsPointAndFigureAndVwap) {
    view.tick = true;
    view.host.ChartStyle = 3;
    // Kind 57 is on the chart although its VWAP box is hidden in a tick chart. The dialog leaves
    // that box unchecked, so only element 3, the reversals box for kind 39, is set at the end.
    view.SetOverlays({CChartPara(57), CChartPara(39)});
    COverlayDlg dlg(view);
    Run(dlg, [&](pf::Dialog& d) {
        for (uint32_t id : {IDC_COV_STYLE_BARS, IDC_COV_STYLE_PF, IDC_COV_VWAP}) EXPECT_FALSE(Visible(d, id)) << id;
        EXPECT_TRUE(Visible(d, IDC_COV_STYLE_CANDLES));
        EXPECT_TRUE(Checked(d, IDC_COV_STYLE_CLOSE));
        EXPECT_TRUE(Checked(d, IDC_COV_REVERSALS));
        EXPECT_FALSE(Checked(d, IDC_COV_VWAP));
        return pf::IDOK;
    });
    EXPECT_EQ(dlg.m_checks, (std::array<int, 7>{0, 0, 0, 1, 0, 0, 0}));
}

// ---- study parameters dialog ------------------------------------------------------------------

TEST_F(ChartDialogsTest, ParamsShowRsiLevelsAgainstTheirOwnLabelsAndWriteThemBack) {
    // For this kind, integer 0 is the period, 1 the oversold level and 2 the overbought level. Row
    // 3 is not edited, so its 70 must come back unchanged from the text of the edit.
    CChartPara rsi = Study(6, {14, 30, 70});
    CIndicatorParamDlg dlg(rsi);
    const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Text(d, IDC_CIP_GROUP), "Relative Strength Index");
        EXPECT_EQ(Text(d, IDC_CIP_ROW2_LABEL), "oversold");
        EXPECT_EQ(Text(d, IDC_CIP_ROW2_EDIT), "30");
        EXPECT_EQ(Text(d, IDC_CIP_ROW3_LABEL), "overbought");
        EXPECT_EQ(Text(d, IDC_CIP_ROW3_EDIT), "70");
        EXPECT_TRUE(Visible(d, IDC_CIP_SAMPLE0));
        EXPECT_FALSE(Visible(d, IDC_CIP_SAMPLE1));
        EXPECT_FALSE(Visible(d, IDC_CIP_TYPE));
        Set(d, IDC_CIP_ROW1_EDIT, "9");
        Set(d, IDC_CIP_ROW2_EDIT, "25");
        return pf::IDOK;
    });
    EXPECT_EQ(rc, pf::IDOK);
    EXPECT_EQ(rsi.GetIntParam(0), 9);
    EXPECT_EQ(rsi.GetIntParam(1), 25);
    EXPECT_EQ(rsi.GetIntParam(2), 70);
}

TEST_F(ChartDialogsTest, ParamsStochasticRowsFollowTheType) {
    // Integer 3 is the overbought level, 4 the oversold level and 5 the type.
    CChartPara st = Study(17, {14, 3, 0, 80, 20, 0});   // fast, int 2 = 0
    CIndicatorParamDlg dlg(st);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Combo(d, IDC_CIP_TYPE).GetCurSel(), 0);
        EXPECT_FALSE(Visible(d, IDC_CIP_ROW3_EDIT));
        EXPECT_EQ(Text(d, IDC_CIP_ROW2_RIGHT), "-day SMA for %D(fast)");
        EXPECT_EQ(Text(d, IDC_CIP_OVERBOUGHT), "80");
        EXPECT_TRUE(Visible(d, IDC_CIP_OVERSOLD_PCT));
        Combo(d, IDC_CIP_TYPE).PickItem(1);
        EXPECT_EQ(Text(d, IDC_CIP_ROW2_RIGHT), "-day SMA for %D(slow)");
        Combo(d, IDC_CIP_TYPE).PickItem(2);
        EXPECT_TRUE(Visible(d, IDC_CIP_ROW3_EDIT));
        // The record held 0 for this row, so once the full type shows it the dialog offers 5, and
        // OK stores that 5 in integer 2.
        EXPECT_EQ(Text(d, IDC_CIP_ROW3_EDIT), "5");
        EXPECT_EQ(Text(d, IDC_CIP_ROW3_RIGHT), "-day SMA for %K(full)");
        Set(d, IDC_CIP_OVERSOLD, "15");
        return pf::IDOK;
    });
    EXPECT_EQ(st.GetIntParam(2), 5);
    EXPECT_EQ(st.GetIntParam(4), 15);
    EXPECT_EQ(st.GetIntParam(5), 2);
}

TEST_F(ChartDialogsTest, ParamsWithoutRowsWriteColourZeroOnly) {
    // The integers 7 and 8 have no row in the dialog; they are there to show that OK leaves
    // parameters it does not display alone.
    CChartPara ad = Study(11, {7, 8});
    ad.SetColor(0, 0x111111);
    ad.SetColor(1, 0x222222);
    nextColor = 0x00AA00;
    CIndicatorParamDlg dlg(ad);
    Run(dlg, [&](pf::Dialog& d) {
        for (uint32_t id : {IDC_CIP_ROW1_EDIT, IDC_CIP_SAMPLE1, IDC_CIP_SAMPLE2, IDC_CIP_CHECK0, IDC_CIP_TYPE})
            EXPECT_FALSE(Visible(d, id)) << id;
        EXPECT_TRUE(Visible(d, IDC_CIP_SAMPLE0));
        ClickSample(d, IDC_CIP_SAMPLE0);
        return pf::IDOK;
    });
    EXPECT_EQ(ad.GetColor(0), 0x00AA00u);
    // The second colour has no visible sample for this kind, so it must keep its value.
    EXPECT_EQ(ad.GetColor(1), 0x222222u);
    EXPECT_EQ(ad.GetIntParam(0), 7);
}

TEST_F(ChartDialogsTest, ParamsDirectionalMovementWritesItsSwitches) {
    // The three switches start as on, on, off. Clicking the first and third gives off, on, on, and
    // the untouched second shows that each box writes to its own switch.
    CChartPara dmi = Study(18, {14});
    dmi.SetEnabled(0, 1);
    dmi.SetEnabled(1, 1);
    dmi.SetEnabled(2, 0);
    CIndicatorParamDlg dlg(dmi);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Text(d, IDC_CIP_CHECK2), "Adx");
        EXPECT_TRUE(Checked(d, IDC_CIP_CHECK0));
        Click(d, IDC_CIP_CHECK0);
        Click(d, IDC_CIP_CHECK2);
        return pf::IDOK;
    });
    EXPECT_EQ(dmi.GetEnabled(0), 0);
    EXPECT_EQ(dmi.GetEnabled(1), 1);
    EXPECT_EQ(dmi.GetEnabled(2), 1);
}

TEST_F(ChartDialogsTest, ParamsRefuseTextThatIsNotANumberAndCancelKeepsTheRecord) {
    CChartPara bb = Study(4, {10});
    bb.SetDoubleParam(0, 2.0);
    CIndicatorParamDlg dlg(bb);
    const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Text(d, IDC_CIP_ROW2_EDIT), "2.00");
        // This row is valid but comes before the refused one. All rows must be read and checked
        // before the first is written, or the record would end up half changed with a period of
        // 30.
        Set(d, IDC_CIP_ROW1_EDIT, "30");
        Set(d, IDC_CIP_ROW2_EDIT, "two");
        return pf::IDOK;
    });
    // The refused OK leaves the dialog open, and the responder then cancels it.
    EXPECT_EQ(rc, pf::IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(bb.GetIntParam(0), 10);   // nothing written, not even the valid row
}

// Typed integer parameters go through one checked conversion in both dialogs: a number beyond
// what the studies compute with is refused with its range, with the focus back on its edit; the
// decimal band width takes any finite number.
TEST_F(ChartDialogsTest, BothDialogsRefuseIntegerParametersOutOfRange) {
    struct Case {
        const char* text;
        bool taken;
        int32_t value;   // when taken
    };
    // Covers the values one past each end of the 32-bit range, the ends themselves, and both sides
    // of the accepted limit: 100000 is taken and 100001 is not. Accepted decimals are cut toward
    // zero, so " 14.9 " gives 14, and exponents are read, so "2e1" gives 20.
    const Case cases[] = {
        {"1e10", false, 0},         {"-3e9", false, 0},          {"2147483648", false, 0},
        {"-2147483649", false, 0},  {"1e308", false, 0},         {"2147483647", false, 0},
        {"-2147483648", false, 0},  {"100001", false, 0},        {"-100001", false, 0},
        {"100000", true, 100000},   {"-100000", true, -100000},  {" 14.9 ", true, 14}, {"2e1", true, 20},
    };
    const std::vector<std::string> refused{"Please enter an integer between -100000 and 100000."};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The indicator parameter dialog: the RSI's middle row.
        messages.clear();
        CChartPara rsi = Study(6, {14, 30, 70});
        CIndicatorParamDlg params(rsi);
        bool focused = false;
        Run(params, [&](pf::Dialog& d) {
            Set(d, IDC_CIP_ROW2_EDIT, c.text);
            // OK is clicked inside the action so that the focus can be read while the refused
            // dialog is still open.
            Click(d, pf::IDOK);
            focused = pf::GetFocus() == d.GetDlgItem(IDC_CIP_ROW2_EDIT);
            // A second OK from the responder would be refused again and add a second message.
            return 0;   // clicked already
        });
        if (c.taken) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(rsi.GetIntParam(1), c.value);
        } else {
            EXPECT_EQ(messages, refused);
            EXPECT_TRUE(focused);
            EXPECT_EQ(rsi.GetIntParam(1), 30);
        }

        // The overlay dialog: the band's period; its width is a decimal and takes the same text.
        messages.clear();
        FakeChartView v;
        COverlayDlg overlay(v);
        Run(overlay, [&](pf::Dialog& d) {
            Combo(d, IDC_COV_INDICATORS).PickItem(1);
            Set(d, IDC_COV_ROW1_EDIT, c.text);
            Click(d, IDC_COV_ADD);
            // The first Add tries the text as the period, the second as the width with a good
            // period of 10. The second is expected to succeed for every case, so a refused text
            // leaves one study and a taken one leaves two.
            Set(d, IDC_COV_ROW1_EDIT, "10");
            Set(d, IDC_COV_ROW2_EDIT, c.text);
            Click(d, IDC_COV_ADD);
            return pf::IDOK;
        });
        ASSERT_EQ(v.studies.size(), c.taken ? 2u : 1u);
        EXPECT_EQ(messages, c.taken ? std::vector<std::string>{} : refused);
        if (c.taken) EXPECT_EQ(v.studies.front().GetIntParam(0), c.value);
        // The last study is the one with the text as its width, which is not cut: " 14.9 " is
        // stored as 14.9 here and as 14 in the period.
        EXPECT_DOUBLE_EQ(v.studies.back().GetDoubleParam(0), std::strtod(c.text, nullptr));
    }
    EXPECT_EQ(StudyIntFromText("abc"), std::nullopt);
    EXPECT_EQ(StudyIntFromText("nan"), std::nullopt);
    // Cutting toward zero turns -0.5 into 0, which is a number and therefore differs from the
    // empty result for "abc" and "nan".
    EXPECT_EQ(StudyIntFromText("-0.5"), 0);
}

TEST_F(ChartDialogsTest, ParamsWriteNothingForKindsTwentyOneToTwentyThree) {
    // Kind 22 stands for the three kinds here. OK must leave both the colour and the integer as
    // they were.
    CChartPara p = Study(22, {3});
    p.SetColor(0, 0x123456);
    nextColor = 0x00FF00;
    CIndicatorParamDlg dlg(p);
    Run(dlg, [&](pf::Dialog&) { return pf::IDOK; });
    EXPECT_EQ(p.GetColor(0), 0x123456u);
    EXPECT_EQ(p.GetIntParam(0), 3);
}

// ---- error tick -------------------------------------------------------------------------------

std::vector<CChartSingleQuote> Bars() {
    // Three daily bars for 5 to 7 January, each falling from 13 to 9 within a range of 8 to 14.
    // The label is built by appending one digit, so the loop must stay within single-digit days.
    std::vector<CChartSingleQuote> bars;
    for (int i = 0; i < 3; ++i) {
        CChartSingleQuote b(13.0, 9.0, 14.0, 8.0, 100);   // open, close, high, low
        b.SetDate(2026, 1, 5 + i);
        b.SetTimeText("2026010" + std::to_string(5 + i));
        bars.push_back(b);
    }
    return bars;
}

TEST_F(ChartDialogsTest, ErrorTickAppliesOnlyAHighNotBelowTheLow) {
    struct Case {
        const char *high, *low;
        double open, close, newHigh, newLow;
        bool applied;
    };
    // With high 12 and low 10, the open of 13 is pulled down to 12 and the close of 9 is lifted to
    // 10, so the bar stays within its range. Equal values are allowed and flatten the bar to 11.
    // High 10 under low 12 leaves all four prices alone.
    const Case cases[] = {
        {"10", "12", 13, 9, 14, 8, false},
        {"12", "10", 12, 10, 12, 10, true},
        {"11", "11", 11, 11, 11, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        std::vector<CChartSingleQuote> bars = Bars();
        FakeChartView v;
        std::vector<double> recorded;
        CErrorTickDlg dlg(1, &bars, "MSFT", &v);
        // Replaces the dialog's recording step, so the test can count the corrections. A refused
        // pair must be neither recorded nor followed by a recompute.
        dlg.m_recordCorrection = [&](const CChartSingleQuote& b) { recorded.push_back(b.GetHigh()); };
        Run(dlg, [&](pf::Dialog& d) {
            EXPECT_EQ(Text(d, IDC_CET_TITLE), "MSFT");
            EXPECT_EQ(Text(d, IDC_CET_TIME), "20260106");
            EXPECT_EQ(Text(d, IDC_CET_HIGH), "14");
            Set(d, IDC_CET_HIGH, c.high);
            Set(d, IDC_CET_LOW, c.low);
            Click(d, pf::IDOK);
            EXPECT_FALSE(dynamic_cast<pf::Dialog&>(d).IsEnded());   // "適用" stays open
            return pf::IDCANCEL;
        });
        const CChartSingleQuote& b = bars[1];
        EXPECT_DOUBLE_EQ(b.GetOpen(), c.open);
        EXPECT_DOUBLE_EQ(b.GetClose(), c.close);
        EXPECT_DOUBLE_EQ(b.GetHigh(), c.newHigh);
        EXPECT_DOUBLE_EQ(b.GetLow(), c.newLow);
        EXPECT_EQ(recorded.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(v.calls, c.applied ? std::vector<std::string>{"recompute"} : std::vector<std::string>{});
        if (c.applied) {
            // The change has to be computed after the open and close were pulled into the range:
            // 10 - 12 = -2 in the second case, not the 9 - 13 = -4 of the old bar.
            EXPECT_DOUBLE_EQ(b.GetChange(), b.GetClose() - b.GetOpen());
        }
    }
    // Refusing a high below the low is silent; no message box appears.
    EXPECT_TRUE(messages.empty());
}

TEST_F(ChartDialogsTest, ErrorTickStepsThroughTheBars) {
    std::vector<CChartSingleQuote> bars = Bars();
    // Gives the middle bar a high of its own, since all bars start with 14 and stepping could not
    // be told from standing still.
    bars[1].SetHigh(20);
    CErrorTickDlg dlg(2, &bars, "MSFT", &view);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_FALSE(Enabled(d, IDC_CET_NEXT));
        EXPECT_TRUE(Enabled(d, IDC_CET_PREV));
        Set(d, IDC_CET_HIGH, "99");
        Click(d, IDC_CET_PREV);
        EXPECT_TRUE(Enabled(d, IDC_CET_NEXT));
        EXPECT_EQ(Text(d, IDC_CET_HIGH), "20");   // typed value discarded
        Click(d, IDC_CET_PREV);
        EXPECT_FALSE(Enabled(d, IDC_CET_PREV));
        EXPECT_EQ(Text(d, IDC_CET_TIME), "20260105");
        return pf::IDCANCEL;
    });
    EXPECT_EQ(dlg.GetIndex(), 0);
    // Stepping away does not apply typed text, so the 99 never reaches the last bar.
    EXPECT_DOUBLE_EQ(bars[2].GetHigh(), 14.0);
}

TEST_F(ChartDialogsTest, ErrorTickWithoutABarDisablesEverything) {
    std::vector<CChartSingleQuote> bars = Bars();
    // With three bars, -1 and 3 are the first indexes outside either end. The dialog must open
    // anyway, with both step buttons and OK disabled.
    for (int index : {-1, 3}) {
        CErrorTickDlg dlg(index, &bars, "", &view);
        Run(dlg, [&](pf::Dialog& d) {
            for (uint32_t id : {IDC_CET_PREV, IDC_CET_NEXT, static_cast<uint32_t>(pf::IDOK)})
                EXPECT_FALSE(Enabled(d, id)) << index << " " << id;
            return pf::IDCANCEL;
        });
    }
}

// ---- Fibonacci --------------------------------------------------------------------------------

TEST_F(ChartDialogsTest, FibonacciBoxesShowTheLevelPrices) {
    // Each price is 100 plus the percentage of the span of 10: 61.8% gives 106.18, -38.2% gives
    // 96.18 and 261.8% gives 126.18. Levels can lie below 0% and above 100%.
    ChartFibonacciLevels f{110.0, 100.0, {}, 2};
    f.levels[8] = 1;
    CFibonacciDlg dlg(f);
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Text(d, kFibonacciLevelBoxes[8]), "61.8% (106.18)");
        EXPECT_EQ(Text(d, kFibonacciLevelBoxes[1]), "-38.2% (96.18)");
        EXPECT_EQ(Text(d, kFibonacciLevelBoxes[3]), "0% (100.00)");
        EXPECT_EQ(Text(d, kFibonacciLevelBoxes[17]), "261.8% (126.18)");
        EXPECT_TRUE(Checked(d, kFibonacciLevelBoxes[8]));
        EXPECT_FALSE(Checked(d, kFibonacciLevelBoxes[3]));
        EXPECT_EQ(Text(d, IDC_CFB_WIDTH), "2");
        Click(d, kFibonacciLevelBoxes[3]);
        Set(d, IDC_CFB_WIDTH, "3");
        return pf::IDOK;
    });
    EXPECT_EQ(f.levels[3], 1);
    EXPECT_EQ(f.levels[8], 1);
    EXPECT_EQ(f.width, 3);
}

TEST_F(ChartDialogsTest, FibonacciDefaultsAreWrittenAndTakenAtTheNextStart) {
    ChartFibonacciLevels f{1.0, 0.0, {}, 1};
    CFibonacciDlg dlg(f);
    dlg.m_iniPath = ini;
    const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
        Click(d, kFibonacciLevelBoxes[3]);
        Click(d, kFibonacciLevelBoxes[12]);
        Set(d, IDC_CFB_WIDTH, "2");
        // The defaults button saves and leaves the dialog open. Cancelling afterwards keeps the
        // file but not the drawing's own change.
        Click(d, IDC_CFB_DEFAULTS);
        EXPECT_FALSE(dynamic_cast<pf::Dialog&>(d).IsEnded());
        return pf::IDCANCEL;
    });
    EXPECT_EQ(rc, pf::IDCANCEL);
    EXPECT_EQ(f.levels, (std::array<int, 18>{}));   // the drawing only changes on OK
    EXPECT_EQ(pf::GetPrivateProfileString("CHART", "FibonacciLevels", "", ini), "0,0,0,1,0,0,0,0,0,0,0,0,1,0,0,0,0,0");
    EXPECT_EQ(pf::GetPrivateProfileString("CHART", "FibonacciWidth", "", ini), "2");
    // Puts the built-in values back in memory first, so the values checked below can only come
    // from the file.
    g_FibonacciDefaults = kInitialFibonacciLevels;
    g_FibonacciWidth = 1;
    LoadChartIniSettings(ini);
    std::array<int, 18> expected{};
    expected[3] = expected[12] = 1;
    EXPECT_EQ(g_FibonacciDefaults, expected);
    EXPECT_EQ(g_FibonacciWidth, 2);
}

TEST_F(ChartDialogsTest, FibonacciRefusesAWidthOutsideOneToThree) {
    struct Case {
        const char* width;
        const char* message;
    };
    // Text that is no whole number gets a different message from a whole number outside the range,
    // so "1.5" is not reported as a range error.
    const Case cases[] = {{"4", "Please enter an integer between 1 and 3."},
                          {"0", "Please enter an integer between 1 and 3."},
                          {"1.5", "Please enter an integer."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        messages.clear();
        g_FibonacciWidth = 1;
        ChartFibonacciLevels f{1.0, 0.0, {}, 1};
        CFibonacciDlg dlg(f);
        dlg.m_iniPath = ini;
        const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
            Set(d, IDC_CFB_WIDTH, c.width);
            Click(d, kFibonacciLevelBoxes[0]);
            Click(d, IDC_CFB_DEFAULTS);
            return pf::IDOK;
        });
        EXPECT_EQ(rc, pf::IDCANCEL);
        // The same message comes twice, once from the defaults button and once from OK. Both check
        // the width before they store anything, so drawing, defaults and file all stay as they
        // were.
        EXPECT_EQ(messages, (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(f.width, 1);
        EXPECT_EQ(f.levels[0], 0);
        EXPECT_EQ(g_FibonacciWidth, 1);
        EXPECT_FALSE(std::filesystem::exists(ini));
    }
}

// ---- minute list ------------------------------------------------------------------------------

TEST_F(ChartDialogsTest, MinuteListKeepsAnAscendingListWithoutDuplicates) {
    g_ChartMinuteList = {1, 5, 15};
    CMinuteListDlg dlg;
    dlg.m_iniPath = ini;
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Lines(d, IDC_CML_LIST), (std::vector<std::string>{"1 Min", "5 Mins", "15 Mins"}));
        EXPECT_EQ(Text(d, IDC_CML_VALUE), "1");
        // Only 10 and 20 get in. The duplicate 5 and the out-of-range 501 and 0 are dropped
        // silently, and "ten" gives the single message. 10 must land between 5 and 15, not at the
        // end.
        for (const char* v : {"10", "5", "501", "0", "ten", "20"}) {
            Set(d, IDC_CML_VALUE, v);
            Click(d, IDC_CML_ADD);
        }
        EXPECT_EQ(Lines(d, IDC_CML_LIST), (std::vector<std::string>{"1 Min", "5 Mins", "10 Mins", "15 Mins", "20 Mins"}));
        Click(d, IDC_CML_DELETE);   // no selection
        // Index 4 is the 20 just added, so the list confirmed with OK is 1, 5, 10, 15.
        List(d, IDC_CML_LIST).SetCurSel(4);
        Click(d, IDC_CML_DELETE);
        EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{1, 5, 15}));   // a copy until OK
        return pf::IDOK;
    });
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{1, 5, 10, 15}));
    EXPECT_EQ(pf::GetPrivateProfileString("CHART", "MinSelectString", "?", ini), "1,5,10,15");
}

TEST_F(ChartDialogsTest, MinuteListEmptiedGivesTheDefaultsAtTheNextStart) {
    g_ChartMinuteList = {1, 5};
    CMinuteListDlg dlg;
    dlg.m_iniPath = ini;
    Run(dlg, [&](pf::Dialog& d) {
        for (int i = 0; i < 2; ++i) {
            // Selects index 0 both times, because the second value moves up once the first is
            // deleted.
            List(d, IDC_CML_LIST).SetCurSel(0);
            Click(d, IDC_CML_DELETE);
        }
        EXPECT_TRUE(Lines(d, IDC_CML_LIST).empty());
        return pf::IDOK;
    });
    EXPECT_TRUE(g_ChartMinuteList.empty());
    // The fallback "?" tells an empty value that was written from a key that is missing, which
    // would read as "?".
    EXPECT_EQ(pf::GetPrivateProfileString("CHART", "MinSelectString", "?", ini), "");
    LoadChartIniSettings(ini);
    // An empty list can be saved, but at the next load it is replaced by the default list rather
    // than leaving the program without minutes.
    EXPECT_EQ(g_ChartMinuteList, DefaultChartMinuteList());
}

TEST_F(ChartDialogsTest, MinuteListStopsAtWhatMinSelectStringHolds) {
    g_ChartMinuteList.clear();
    // Starts with 49 values, 10 to 490, so a single addition reaches the limit of 50.
    for (int m = 1; m <= 49; ++m) g_ChartMinuteList.push_back(m * 10);
    CMinuteListDlg dlg;
    dlg.m_iniPath = ini;
    Run(dlg, [&](pf::Dialog& d) {
        for (const char* v : {"5", "7", "490"}) {   // 50th value fits; the 51st does not; a duplicate is silent
            Set(d, IDC_CML_VALUE, v);
            Click(d, IDC_CML_ADD);
        }
        return pf::IDOK;
    });
    // One message for three tries: 5 fits, 7 is refused as the 51st, and 490 is recognised as a
    // duplicate before the full list is reported.
    EXPECT_EQ(messages, std::vector<std::string>{"#" + std::to_string(IDS_CHART_MINUTE_LIST_FULL)});
    ASSERT_EQ(g_ChartMinuteList.size(), 50u);
    EXPECT_EQ(g_ChartMinuteList.front(), 5);
    const std::string written = pf::GetPrivateProfileString("CHART", "MinSelectString", "", ini);
    std::string note;
    // The written string must parse back to all 50 values without a note. This ties the dialog's
    // limit to what the loader accepts, so the two have to change together.
    EXPECT_EQ(ParseMinuteList(written, &note), g_ChartMinuteList);
    EXPECT_TRUE(note.empty()) << note;
}

TEST_F(ChartDialogsTest, MinutesComboFollowsTheList) {
    pf::Wnd frame;
    ASSERT_TRUE(frame.Create(nullptr, pf::MakeRect(0, 0, 200, 200), 0, pf::WS_OVERLAPPEDWINDOW, "frame"));
    pf::ComboBox combo;
    ASSERT_TRUE(combo.Create(&frame, pf::MakeRect(0, 0, 80, 100), 1, pf::WS_CHILD | 3));
    // Returns the minutes actually selected. 5 is in the list and stays, at index 1; the fourth
    // entry is the "Custom" line added after the three values.
    EXPECT_EQ(FillChartMinutesCombo(combo, {1, 5, 10}, 5), 5);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_EQ(combo.GetLBText(0), "1 Min");
    EXPECT_EQ(combo.GetLBText(3), "Custom");
    EXPECT_EQ(combo.GetCurSel(), 1);
    // The combo is refilled, not added to. As 5 is no longer offered, the caller gets 2 back and
    // has to go on with that value.
    EXPECT_EQ(FillChartMinutesCombo(combo, {2, 10}, 5), 2);   // gone: the first is taken
    EXPECT_EQ(combo.GetCurSel(), 0);
    frame.DestroyWindow();
}

// ---- support line -----------------------------------------------------------------------------

TEST_F(ChartDialogsTest, SupportLineDrawsEachPriceAndRefusesText) {
    CSupportLineDlg dlg(view);
    dlg.m_price = 101.25;
    Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Text(d, IDC_CSL_PRICE), "101.25");
        EXPECT_EQ(Combo(d, IDC_CSL_COLOR).GetCurSel(), 9);
        // OK draws a line and keeps the dialog open, so several lines can be drawn in a row; the
        // test leaves with Cancel.
        Click(d, pf::IDOK);
        Set(d, IDC_CSL_PRICE, "high");
        Click(d, pf::IDOK);
        Set(d, IDC_CSL_PRICE, "99");
        Combo(d, IDC_CSL_COLOR).PickItem(12);
        Click(d, pf::IDOK);
        EXPECT_FALSE(dynamic_cast<pf::Dialog&>(d).IsEnded());
        return pf::IDCANCEL;
    });
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number."});
    // Three clicks on OK but two lines: the text "high" gives the message and draws nothing. The
    // colours are looked up in the palette by the selected index.
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0], std::make_pair(101.25, CColorPickerCombo::kPalette[9]));
    EXPECT_EQ(view.lines[1], std::make_pair(99.0, CColorPickerCombo::kPalette[12]));
}

// ---- spread chart -----------------------------------------------------------------------------

TEST_F(ChartDialogsTest, SpreadRefusesEqualTickersAndClosesOnDifferentOnes) {
    CSpreadChartDlg dlg;
    dlg.m_tickerA = "msft";
    const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
        EXPECT_EQ(Combo(d, IDC_CSP_PRICE_TYPE).GetCurSel(), 2);
        EXPECT_EQ(Text(d, IDC_CSP_MULT_A), "1");
        Set(d, IDC_CSP_TICKER_B, "");
        Click(d, pf::IDOK);   // empty: silently nothing
        // Tickers are compared without regard to case, so this equals the "msft" in the first box.
        // The refusal has no message; it moves the focus to the second ticker and selects its four
        // characters for overtyping.
        Set(d, IDC_CSP_TICKER_B, "MSFT");
        Click(d, pf::IDOK);
        auto* b = dynamic_cast<pf::Edit*>(d.GetDlgItem(IDC_CSP_TICKER_B));
        EXPECT_EQ(pf::Wnd::GetFocus(), b);
        int s = 0, e = 0;
        b->GetSel(s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 4);
        // The tickers differ now, so the multiplier "x" is what keeps the dialog open, with the
        // only message of the test.
        Set(d, IDC_CSP_MULT_B, "x");
        Set(d, IDC_CSP_TICKER_B, "ibm");
        Click(d, pf::IDOK);
        EXPECT_FALSE(dynamic_cast<pf::Dialog&>(d).IsEnded());
        Set(d, IDC_CSP_MULT_B, "0.5");
        Combo(d, IDC_CSP_PRICE_TYPE).PickItem(3);
        return pf::IDOK;
    });
    EXPECT_EQ(rc, pf::IDOK);
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number."});
    // Both tickers come back in upper case, whatever was typed.
    EXPECT_EQ(dlg.m_tickerA, "MSFT");
    EXPECT_EQ(dlg.m_tickerB, "IBM");
    EXPECT_EQ(dlg.m_priceType, 3);
    EXPECT_DOUBLE_EQ(dlg.m_multiplierB, 0.5);

    // With 0 minutes the stored request gets one-minute bars and period code 5 in place of the 61
    // passed in. The second call, with 15 and 3, is stored as given. The keys carry a "US" prefix
    // in front of the ticker.
    StorePendingSpreadChart(dlg, 0, 61);
    EXPECT_EQ(g_PendingSpreadChart.tickerA.key, "USMSFT");
    EXPECT_EQ(g_PendingSpreadChart.tickerA.type, 1);
    EXPECT_EQ(g_PendingSpreadChart.tickerB.key, "USIBM");
    EXPECT_EQ(g_PendingSpreadChart.priceType, 3);
    EXPECT_EQ(g_PendingSpreadChart.dataKind, 3);
    EXPECT_EQ(g_PendingSpreadChart.barMinutes, 1);
    EXPECT_EQ(g_PendingSpreadChart.periodCode, 5);
    StorePendingSpreadChart(dlg, 15, 3);
    EXPECT_EQ(g_PendingSpreadChart.barMinutes, 15);
    EXPECT_EQ(g_PendingSpreadChart.periodCode, 3);
    // TearDown does not restore this global, so the test empties it for the ones that follow.
    g_PendingSpreadChart = {};
}

}  // namespace
