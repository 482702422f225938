// The dual-axis, ticker-list and tick-chart configuration dialogs, driven headless through the
// modal responder like a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/ChartTickDialogs.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// Runs the chart dialogs without a real user by installing a modal responder that receives each
// dialog as it opens. A test hands Run a callable, which the responder invokes on the live dialog
// to type text, read controls or click. The callable's result is the button to press next, with 0
// meaning that it has done its own clicking. The responder leaves the caption and whether the
// dialog refused to close in the fixture, where the test reads them after DoModal returns.
class ChartTickDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            // Any request that is not a dialog is cancelled before r.dialog is touched.
            if (r.kind != pf::ModalKind::Dialog) return pf::IDCANCEL;
            caption = r.dialog->GetWindowText();
            const int button = drive ? drive(*r.dialog) : pf::IDOK;
            // The callable may already have closed the dialog, so the button is clicked only while
            // it is still open.
            if (!r.dialog->IsEnded() && button != 0) r.dialog->ClickDlgButton(button);
            stayedOpen = !r.dialog->IsEnded();
            // stayedOpen is recorded first, because ending the dialog here would hide that it had
            // refused to close.
            if (stayedOpen) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }
    void TearDown() override {
        // The responder captures this, so it is removed before the fixture is destroyed.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }
    pf::INT_PTR Run(pf::Dialog& dlg, std::function<int(pf::Dialog&)> act) {
        // The callable remains in drive after the return and may refer to locals of the test, so
        // each dialog needs its own Run.
        drive = std::move(act);
        stayedOpen = false;
        return dlg.DoModal();
    }

    pf::MessageLoop loop_;
    std::function<int(pf::Dialog&)> drive;
    std::string caption;
    bool stayedOpen = false;
};

struct DualAxisCase {
    const char* t1;
    const char* t2;
    bool accepted;
    const char* out1;
    const char* out2;
};

TEST_F(ChartTickDialogsTest, DualAxisNeedsTwoDifferentTickersAndReturnsThemInUpperCase) {
    const DualAxisCase cases[] = {
        {"msft", "ibm", true, "MSFT", "IBM"},
        {"msft", "MSFT", false, "", ""},     // the same ticker in another case
        {"", "ibm", false, "", ""},
        {"msft", "", false, "", ""},
        {"トヨタ", "7203.t", true, "トヨタ", "7203.T"},   // multibyte text kept whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.t1) + " / " + c.t2);
        CDualAxisDlg dlg;
        // Both stay at -1 when the dialog closes, since the selection is read only from one that
        // is still open.
        int start = -1, end = -1;
        const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
            d.SetDlgItemText(IDC_CDA_TICKER1, c.t1);
            d.SetDlgItemText(IDC_CDA_TICKER2, c.t2);
            d.ClickDlgButton(pf::IDOK);
            if (!d.IsEnded()) dynamic_cast<pf::Edit*>(d.GetDlgItem(IDC_CDA_TICKER2))->GetSel(start, end);
            return 0;
        });
        EXPECT_EQ(rc == pf::IDOK, c.accepted);
        EXPECT_EQ(stayedOpen, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dlg.ticker1, c.out1);
            // Rows with an empty ticker are checked only for refusal, not for where the selection
            // lands.
            EXPECT_EQ(dlg.ticker2, c.out2);
        } else if (c.t1[0] != '\0' && c.t2[0] != '\0') {
            // Equal tickers: the second is selected whole for correction.
            EXPECT_EQ(start, 0);
            // The end is a byte count: "MSFT" gives a selection from 0 to 4.
            EXPECT_EQ(end, static_cast<int>(std::string(c.t2).size()));
        }
    }
}

TEST_F(ChartTickDialogsTest, DualAxisShowsItsTitleAndTheCallersTickers) {
    CDualAxisDlg plain;
    Run(plain, [](pf::Dialog&) { return pf::IDCANCEL; });
    EXPECT_EQ(caption, "Dual Axis Chart");

    CDualAxisDlg dlg;
    dlg.title = "チャート比較";
    dlg.ticker1 = "IBM";
    std::string shown;
    Run(dlg, [&](pf::Dialog& d) {
        shown = d.GetDlgItemText(IDC_CDA_TICKER1);
        return pf::IDCANCEL;
    });
    EXPECT_EQ(caption, "チャート比較");
    EXPECT_EQ(shown, "IBM");
}

class RecordingOwner : public ITickerListOwner {
public:
    void ApplyTickerVisibility(const TickerListEntry* entries, int count) override {
        ++calls;
        // The entries are copied so that the checks can run after the dialog has returned.
        applied.assign(entries, entries + count);
    }
    int calls = 0;
    std::vector<TickerListEntry> applied;
};

TickerListEntry Entry(const std::string& name, int shown) {
    TickerListEntry e;
    // std::string::copy adds no terminator, so this relies on the rest of name already being zero;
    // longer names are cut to leave the last byte free.
    name.copy(e.name, sizeof(e.name) - 1);
    e.shown = shown;
    return e;
}

TEST_F(ChartTickDialogsTest, TickerListMakesOneCheckBoxPerTickerAndAppliesThemOnClose) {
    const TickerListEntry in[] = {Entry("MSFT", 1), Entry("IBM", 0), Entry("ORCL", 1)};
    RecordingOwner owner;
    CTickerListDlg dlg;
    dlg.owner = &owner;
    dlg.SetTickers(in, 3);
    struct Box {
        pf::UINT id;
        pf::RECT rc;
        std::string text;
        int check;
    };
    std::vector<Box> boxes;
    Run(dlg, [&](pf::Dialog& d) {
        for (pf::Wnd* w : d.GetChildren()) {
            // The id limit keeps out the dialog's other buttons with lower ids.
            if (auto* b = dynamic_cast<pf::Button*>(w); b != nullptr && b->GetDlgCtrlID() >= 34817)
                boxes.push_back({b->GetDlgCtrlID(), b->GetRectInParent(), b->GetWindowText(), b->GetCheck()});
        }
        EXPECT_TRUE(d.ClickDlgButton(34817));   // MSFT off
        EXPECT_TRUE(d.ClickDlgButton(34818));   // IBM on
        // Clicking a box alone must not reach the owner; the single call comes with the close.
        EXPECT_EQ(owner.calls, 0);
        d.SendMessage(pf::WM_SYSCOMMAND, pf::SC_CLOSE, 0);   // the close box
        return 0;
    });
    ASSERT_EQ(boxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].id, 34817u + i);
        EXPECT_EQ(boxes[i].rc.left, 10);
        // The rows are 20 apart, so the three tops are 20, 40 and 60.
        EXPECT_EQ(boxes[i].rc.top, 20 + 20 * i);
        EXPECT_EQ(boxes[i].rc.Width(), 100);
        EXPECT_EQ(boxes[i].rc.Height(), 10);
        EXPECT_EQ(boxes[i].text, in[i].name);
        EXPECT_EQ(boxes[i].check, in[i].shown == 1 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    }
    EXPECT_FALSE(stayedOpen);
    ASSERT_EQ(owner.calls, 1);
    ASSERT_EQ(owner.applied.size(), 3u);
    // The shown flags went in as 1, 0, 1 and, with the first two toggled, come out as 0, 1, 1.
    EXPECT_EQ(owner.applied[0].shown, 0);
    EXPECT_EQ(owner.applied[1].shown, 1);
    EXPECT_EQ(owner.applied[2].shown, 1);
    EXPECT_STREQ(owner.applied[2].name, "ORCL");
}

TEST_F(ChartTickDialogsTest, TickerListKeepsItsCapacityAndTerminatesLongNames) {
    // Twelve entries exceed kMaxTickers, so the count must be clamped.
    std::vector<TickerListEntry> in(12, Entry("A", 1));
    std::fill(std::begin(in[0].name), std::end(in[0].name), 'X');   // no terminator at all
    CTickerListDlg dlg;
    dlg.SetTickers(in.data(), 12);
    EXPECT_EQ(dlg.tickerCount, CTickerListDlg::kMaxTickers);
    EXPECT_EQ(std::string(dlg.tickers[0].name), std::string(63, 'X'));
    // A negative count is treated as an empty list.
    dlg.SetTickers(in.data(), -3);
    EXPECT_EQ(dlg.tickerCount, 0);
}

TEST_F(ChartTickDialogsTest, TickChartConfigShowsTheCountAndReturnsTheTypedText) {
    CTickChartConfigDlg dlg;
    dlg.ticksText = "20";
    std::string shown;
    const pf::INT_PTR rc = Run(dlg, [&](pf::Dialog& d) {
        shown = d.GetDlgItemText(IDC_CTC_TICKS);
        d.SetDlgItemText(IDC_CTC_TICKS, "abc");   // the tick chart decides what it accepts
        return pf::IDOK;
    });
    EXPECT_EQ(shown, "20");
    EXPECT_EQ(caption, "ティックチャートコンフィギュア...");
    EXPECT_EQ(rc, pf::IDOK);
    EXPECT_EQ(dlg.ticksText, "abc");
}

}  // namespace
