// The stock box's order-entry band (route list, title, steps), its layout and pane switches,
// and the time-and-sales pane settings.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/TextMetrics.h"
#include "quotes/TickerSettingsDlg.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/TextRow.h"
#include "stockbox_box_fixture.h"

namespace boxtest {
namespace {

// Opens a stock box through the fixture, drives it by calling its handlers or sending it menu
// commands, and compares the outcome in the child windows, in the box's m_Settings and in its
// document. Several cases check that a change reaches more than one of these. Where requests to
// the server matter, DrainMain is called after the symbol is set, so that the later comparison
// holds just the frames of the step under test. Items reads a combo box by index, so the list
// comparisons check the order too.
std::vector<std::string> Items(pf::ComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetLBText(i));
    return out;
}

TEST_F(BoxTest, TheRouteListKeepsWhatTheListingMarketAllows) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    SetAvailableRoutes({"ARCA", "NYSE", "AMEX", "HRZG", "SNET", "CME"});
    struct Case {
        char exchange;
        std::vector<std::string> routes;
    } cases[] = {
        {'Q', {"ARCA", "HRZG", "SNET"}},
        {'N', {"ARCA", "NYSE", "HRZG"}},
        {'A', {"ARCA", "AMEX", "HRZG"}},
        {'U', {"HRZG"}},
        {'X', {"ARCA", "NYSE", "AMEX", "HRZG", "SNET"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        // FillRouteList writes its choice back into m_Settings.route, so the route is set anew for
        // each market. Without this the 'U' round would leave HRZG, which 'X' offers too, and the
        // box would keep it instead of ARCA.
        CopyBoxText(box->m_Settings.route, "ARCA");
        box->FillRouteList(c.exchange);
        EXPECT_EQ(Items(box->m_RouteCombo), c.routes);
        // The box's route when offered, else the first item.
        EXPECT_STREQ(box->m_Settings.route, c.exchange == 'U' ? "HRZG" : "ARCA");
    }
    SetAvailableRoutes({});
    box->FillRouteList('Q');
    EXPECT_EQ(box->m_RouteCombo.GetCount(), 0);
    EXPECT_STREQ(box->m_Settings.route, "");
    EXPECT_FALSE(box->m_BuyButton.IsWindowEnabled());
}

TEST_F(BoxTest, ThePositionTextReplacesTheTitleTailAndTheDefaultQuantityStays) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->m_strDescription = "MICROSOFT CORP";
    // The title is the window name, a separator and the description. The tail has to be built anew
    // from the name at each call; appending to the current title would give the description twice
    // on the second call.
    box->UpdatePositionText("USMSFT");
    EXPECT_EQ(box->GetTitleText(), "Stock1 --  MICROSOFT CORP");
    box->UpdatePositionText("USMSFT");   // no piling up
    EXPECT_EQ(box->GetTitleText(), "Stock1 --  MICROSOFT CORP");
    EXPECT_EQ(box->m_QuantityEdit.GetWindowText(), "100");
    // Nothing to show: nothing changes.
    box->m_strDescription.clear();
    box->UpdatePositionText("");
    EXPECT_EQ(box->GetTitleText(), "Stock1 --  MICROSOFT CORP");
}

TEST_F(BoxTest, StepButtonsStopAtTheirLowestValue) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->m_QuantityEdit.SetWindowText("1");
    box->OnQuantityDown();
    EXPECT_EQ(box->m_QuantityEdit.GetWindowText(), "1");
    box->OnQuantityUp();
    EXPECT_EQ(box->m_QuantityEdit.GetWindowText(), "2");
    box->m_PriceEdit.SetWindowText("0.01");
    box->OnPriceDown();
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "0.01");
    box->m_PriceEdit.SetWindowText("0.03");
    // Steps of 0.01 lead from 0.03 to 0.02 and 0.01; the third would reach zero and is refused. A
    // step that is carried out writes four decimals.
    for (int i = 0; i < 3; ++i) box->OnPriceDown();   // never a crumb above zero
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "0.0100");
    box->OnPriceUp();
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "0.0200");
}

TEST_F(BoxTest, HiddenBandsMoveTheStatusLineAndTheLevel2PaneUp) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->m_Settings.hideMarketData = 1;
    box->m_Settings.hideOrderEntry = 1;
    box->m_Settings.hideVwap = 1;
    box->m_Settings.hideColorBand = 1;
    box->LayoutBands(600, 400, 30);
    // With the four bands hidden the status line starts at the given top, 30. It is 20 pixels
    // high, so the captions follow at 50, and the lists at 70 run down to the given bottom, 400.
    EXPECT_EQ(box->m_StatusEdit.GetRectInParent().top, 30);
    EXPECT_EQ(box->m_BidCaption.GetRectInParent().top, 50);
    EXPECT_EQ(box->m_BidList.GetRectInParent().top, 70);
    EXPECT_EQ(box->m_BidList.GetRectInParent().bottom, 400);
    // Default fractions 0.3 and 0.6: captions of the width less 2, lists of the whole width
    // (the splitter bars then take their few pixels at the pane edges).
    EXPECT_EQ(box->m_BidCaption.GetRectInParent().right, 179);
    EXPECT_EQ(box->m_AskCaption.GetRectInParent().left, 179);
    EXPECT_EQ(box->m_AskCaption.GetRectInParent().right, 358);
    EXPECT_EQ(box->m_TimeSalesCaption.GetRectInParent().right, 599);
    EXPECT_EQ(box->m_BidList.GetRectInParent().left, 0);
    EXPECT_NEAR(box->m_BidList.GetRectInParent().right, 180, CSplitterBar::kFrameSize);
    EXPECT_NEAR(box->m_AskList.GetRectInParent().right, 360, CSplitterBar::kFrameSize);
    EXPECT_EQ(box->m_TimeSales.GetRectInParent().right, 599);

    // Everything shown: two rows of market data, two of order entry, then the lines.
    box->m_Settings.hideMarketData = box->m_Settings.hideOrderEntry = 0;
    box->m_Settings.hideVwap = box->m_Settings.hideColorBand = 0;
    box->LayoutBands(600, 400, 30);
    EXPECT_EQ(box->m_StatusEdit.GetRectInParent().top, 95);
    EXPECT_EQ(box->m_VwapLine.GetRectInParent().top, 115);
    EXPECT_EQ(box->m_LevelTotals[0].GetRectInParent().top, 130);
    EXPECT_EQ(box->m_LevelTotals[9].GetRectInParent().right, 600);
    EXPECT_EQ(box->m_BidList.GetRectInParent().top, 165);
}

// The Level I labels keep their whole text however narrow the box: a label takes what its
// text needs from the value after it, so each label and value pair keeps its place; at a
// normal width the shares are unchanged. The status line spans the box at every width.
TEST_F(BoxTest, LevelOneLabelsStayWholeAndTheStatusLineSpansTheBox) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const pf::UINT labels[] = {IDC_SB_HIGH_LABEL, IDC_SB_LOW_LABEL, IDC_SB_PREVCLOSE_LABEL, IDC_SB_OPEN_LABEL};
    const pf::UINT values[] = {IDC_SB_HIGH, IDC_SB_LOW, IDC_SB_PREVCLOSE, IDC_SB_OPEN};
    const pf::UINT row2[] = {IDC_SB_LAST_LABEL, IDC_SB_SIZES_LABEL, IDC_SB_EXCHANGE_LABEL, IDC_SB_VOLUME_LABEL};
    struct Case {
        int cx;
        int prevCloseWidth;   // "前終:" at the 12 px Level I font needs 30, and 2 for the screen font
    } const cases[] = {{500, 32}, {1000, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        box->LayoutBands(c.cx, 600, 30);
        // The width after the first 90 pixels is split into 20 shares, one for a label and four
        // for its value. At 500 that is 410 / 20 = 20 and 1640 / 20 = 82; the value multiplies
        // before it divides, as 4 * 20 would lose 2 pixels.
        const int a = (c.cx - 90) / 20, b = 4 * (c.cx - 90) / 20;
        for (int k = 0; k < 4; ++k) {
            pf::Wnd* label = box->GetDlgItem(labels[k]);
            pf::Wnd* value = box->GetDlgItem(values[k]);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(value, nullptr);
            const pf::RECT l = label->GetRectInParent(), v = value->GetRectInParent();
            EXPECT_EQ(l.left, 90 + k * (a + b));
            EXPECT_GE(l.Width(), pf::TextExtent(label->GetFont(), label->GetWindowText()).cx) << label->GetWindowText();
            // At 500 the share of 20 is too small for 前終:, so that label takes 32 and its value
            // shrinks from 82 to 70. At 1000 the share is 45, more than the text needs.
            EXPECT_EQ(l.Width(), std::max(a, TextWidthOf(*label)));
            EXPECT_EQ(v.left, l.right);
            // The right edge depends on the pair's number alone, so a widened label cannot push
            // the next pair: at 500 the second pair ends at 90 + 2 * 102 = 294 whatever its text.
            EXPECT_EQ(v.right, 90 + (k + 1) * (a + b));
        }
        EXPECT_EQ(box->GetDlgItem(IDC_SB_PREVCLOSE_LABEL)->GetRectInParent().Width(), c.prevCloseWidth);
        for (pf::UINT id : row2) {
            pf::Wnd* label = box->GetDlgItem(id);
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->GetRectInParent().Width(), pf::TextExtent(label->GetFont(), label->GetWindowText()).cx)
                << label->GetWindowText();
        }
        const pf::RECT status = box->m_StatusEdit.GetRectInParent();
        EXPECT_EQ(status.left, 1);
        EXPECT_EQ(status.Width(), c.cx - 2);
        EXPECT_EQ(status.Height(), 20);
    }
}

TEST_F(BoxTest, PaneCommandsFlipTheSwitchStoreItAndShowTheBand) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    CStockBoxDoc* doc = box->GetStockDoc();
    box->SendMessage(pf::WM_COMMAND, ID_SB_HIDE_ORDER_ENTRY, 0);
    EXPECT_EQ(doc->GetHideOrderEntry(), 1);
    EXPECT_FALSE(box->m_PriceEdit.IsWindowVisible());
    box->SendMessage(pf::WM_COMMAND, ID_SB_HIDE_ORDER_ENTRY, 0);
    EXPECT_EQ(doc->GetHideOrderEntry(), 0);
    EXPECT_TRUE(box->m_PriceEdit.IsWindowVisible());
    box->SendMessage(pf::WM_COMMAND, ID_SB_HIDE_MARKET_DATA, 0);
    EXPECT_EQ(doc->GetHideMarketData(), 1);
    EXPECT_FALSE(box->m_High.IsWindowVisible());
    box->SendMessage(pf::WM_COMMAND, ID_SB_HIDE_LEVEL2, 0);
    EXPECT_EQ(doc->GetHideLevel2(), 1);
    EXPECT_FALSE(box->m_BidList.IsWindowVisible());
    EXPECT_FALSE(box->m_TimeSales.IsWindowVisible());
    box->SendMessage(pf::WM_COMMAND, ID_SB_HIDE_CLOSED_MM, 0);   // on by default in a new document: 0 -> 1
    EXPECT_EQ(doc->GetHideClosedMarketMakers(), 1);
}

TEST_F(BoxTest, HidingTheTimeAndSalesKeepsTheMontagesAndShowingItAsksForTodaysPrints) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetSymbol("USIBM", 0);
    DrainMain();
    CStockBoxDoc* doc = box->GetStockDoc();
    box->SendMessage(pf::WM_COMMAND, ID_SB_TS_HIDE, 0);
    EXPECT_EQ(doc->GetHideTimeSales(), 1);
    // Bids and asks held 0.3 of the width each; with the third pane gone they share the whole, so
    // the fractions move to 0.5 and 1.0.
    EXPECT_DOUBLE_EQ(doc->GetSplitterFraction(0), 0.5);
    EXPECT_DOUBLE_EQ(doc->GetSplitterFraction(1), 1.0);
    EXPECT_FALSE(box->m_TimeSales.IsWindowVisible());
    EXPECT_FALSE(box->m_Splitter2.IsWindowVisible());
    EXPECT_TRUE(box->m_BidList.IsWindowVisible());
    EXPECT_TRUE(box->m_AskList.IsWindowVisible());
    EXPECT_TRUE(box->m_Splitter1.IsWindowVisible());
    EXPECT_TRUE(DrainMain().empty());
    // While hidden a symbol change asks for no prints.
    box->SetSymbol("USMSFT", 0);
    const auto sent = DrainMain();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Frame("T0USMSFT")), 0);

    box->SendMessage(pf::WM_COMMAND, ID_SB_TS_HIDE, 0);
    EXPECT_EQ(doc->GetHideTimeSales(), 0);
    EXPECT_DOUBLE_EQ(doc->GetSplitterFraction(0), 0.3);
    EXPECT_DOUBLE_EQ(doc->GetSplitterFraction(1), 0.6);
    EXPECT_TRUE(box->m_TimeSales.IsWindowVisible());
    // The one frame names USMSFT, the symbol at the time of showing, not USIBM, which was current
    // when the pane was hidden.
    EXPECT_EQ(DrainMain(), std::vector<std::string>{Frame("T0USMSFT")});
}

TEST_F(BoxTest, TimeAndSalesColumnsComeFromTheDocumentAndWidthsGoBackToIt) {
    const std::string path = WriteDoc("Cols.sto", [](CStockBoxDoc& d) {
        d.SetTsColumnSwitch(CStockBoxDoc::TsMmid, 0);
        d.SetTsColumnWidth(CStockBoxDoc::TsPrice, 70);
        d.SetTsColumnWidth(CStockBoxDoc::TsMmid, 45);
    });
    CStockBox* box = OpenFile(path);
    ASSERT_NE(box, nullptr);
    CPrintListCtrl& ts = box->m_TimeSales;
    EXPECT_EQ(ts.GetHeaderCtrl()->GetItemCount(), 6);
    // List column 0 is an extra one of no width, so the document's column c is the list's column c
    // + 1: TsPrice is column 1 and TsMmid column 4.
    EXPECT_EQ(ts.GetColumnWidth(0), 0);
    EXPECT_EQ(ts.GetColumnWidth(1), 70);
    EXPECT_EQ(ts.GetColumnWidth(4), 0);   // Mmid hidden
    // A resize of a shown column is stored; the hidden one keeps its width.
    ts.SetColumnWidth(1, 90);
    // Setting the width stands for the user's drag; this message makes the box read the widths
    // back. A hidden column must be passed over, as storing its width of 0 would lose the 45 it
    // needs when shown again.
    box->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(box->GetStockDoc()->GetTsColumnWidth(CStockBoxDoc::TsPrice), 90);
    EXPECT_EQ(box->GetStockDoc()->GetTsColumnWidth(CStockBoxDoc::TsMmid), 45);
    // A montage column dragged shut comes back narrow.
    box->m_BidList.SetColumnWidth(2, 0);
    box->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(box->m_BidList.GetColumnWidth(2), 8);
    EXPECT_EQ(box->GetStockDoc()->GetLevel2ColumnWidth(1), 8);
}

TEST_F(BoxTest, TheTimeAndSalesSettingsAreStoredAndLevel2QuotesAreAskedFor) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetSymbol("USIBM", 0);
    DrainMain();
    // The dialog: Level 2 instead of Level 1, a minimum size, OK.
    pf::ScopedModalResponder r([](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(req);
        auto* dlg = dynamic_cast<CTickerSettingsDlg*>(req.dialog);
        // Another dialog is cancelled, so it cannot pass for the settings dialog and the checks
        // below fail.
        if (dlg == nullptr) return pf::IDCANCEL;
        dlg->m_level1 = 0;
        dlg->m_level2 = 1;
        dlg->m_minSize = 500;
        return pf::IDOK;
    });
    box->SendMessage(pf::WM_COMMAND, ID_SB_TS_SETTINGS, 0);
    CStockBoxDoc* doc = box->GetStockDoc();
    EXPECT_EQ(doc->GetShowLevel2Quotes(), 1);
    EXPECT_EQ(doc->GetTsMinimumSize(), 500);
    EXPECT_EQ(box->m_Settings.tsShowLevel2, 1);
    // Only the newly wanted Level 2 quotes need a request; neither the minimum size nor dropping
    // Level 1 sends a frame.
    EXPECT_EQ(DrainMain(), std::vector<std::string>{Frame("A,2,1,USIBM")});
}

}  // namespace
}  // namespace boxtest
