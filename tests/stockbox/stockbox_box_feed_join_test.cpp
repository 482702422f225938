// The box and its feed together: the montage columns from the document, and the feed's hooks
// reaching the box's own state on the user-interface thread.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ResourceIds.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/SessionState.h"
#include "stockbox_box_fixture.h"

namespace boxtest {
namespace {

class BoxFeedJoinTest : public BoxTest {
protected:
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            loop_.PumpPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop_.PumpPending();
        return done();
    }
    static void Send(CStockBox* box, const std::string& frame) {
        short n = static_cast<short>(frame.size());
        box->OnServerMessage(frame.data(), &n, 0);
    }
    // A complete Level I record with the short status `shortStatus`.
    static std::string CompleteLevel1(const std::string& key, const std::string& shortStatus) {
        return Frame("6" + key + ",Q,10,11,9,10,10.5,10.4,10.6,3,4,1000,,,,,,,,,SIM CO,,," + shortStatus +
                     ",10.2,USD\x04");
    }
};

TEST_F(BoxFeedJoinTest, MontageColumnsTakeTheDocumentsWidthsAndAValidStoredOrder) {
    const std::string path = WriteDoc("Montage.sto", [](CStockBoxDoc& d) {
        const int widths[8] = {25, 61, 62, 63, 26, 64, 65, 66};
        for (int i = 0; i < 8; ++i) d.SetLevel2ColumnWidth(i, widths[i]);
        // Bid: MMID and "=" swapped. Ask: a damaged order that is no permutation of the columns.
        d.SetLevel2ColumnOrder(CStockBoxDoc::BidList, 1, 2);
        d.SetLevel2ColumnOrder(CStockBoxDoc::BidList, 2, 1);
        d.SetLevel2ColumnOrder(CStockBoxDoc::AskList, 1, 0);
    });
    CStockBox* box = OpenFile(path);
    ASSERT_NE(box, nullptr);
    const std::vector<int> bidWidths = {box->m_BidList.GetColumnWidth(1), box->m_BidList.GetColumnWidth(2),
                                        box->m_BidList.GetColumnWidth(3), box->m_BidList.GetColumnWidth(4)};
    const std::vector<int> askWidths = {box->m_AskList.GetColumnWidth(1), box->m_AskList.GetColumnWidth(2),
                                        box->m_AskList.GetColumnWidth(3), box->m_AskList.GetColumnWidth(4)};
    // The price columns, narrower than a price needs, are widened by what MMID gives.
    EXPECT_EQ(bidWidths, (std::vector<int>{25, 51, 72, 63}));
    EXPECT_EQ(askWidths, (std::vector<int>{26, 57, 72, 66}));
    EXPECT_EQ(box->m_BidList.GetColumnWidth(0), 0);
    EXPECT_EQ(box->m_BidList.GetColumnWidth(5), 0);
    EXPECT_EQ(box->m_BidList.GetColumnOrderArray(), (std::vector<int>{0, 2, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(box->m_AskList.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// A price column never cuts a price: a stored width below a price's room is raised to it, the
// MMID column and then the volume column giving the room down to their captions'; a wide one,
// or a column hidden on purpose, stays as stored.
TEST_F(BoxFeedJoinTest, APriceColumnKeepsRoomForAPriceAndTheOtherColumnsGive) {
    struct Case {
        int stored[4];   // "=", MMID, price, VOL
        int shown[4];
    };
    const Case cases[] = {
        {{20, 60, 60, 60}, {20, 48, 72, 60}},   // an older layout's widths
        {{20, 44, 50, 60}, {20, 40, 72, 42}},   // MMID at its least: the volume column gives the rest
        {{20, 40, 30, 40}, {20, 40, 72, 36}},   // nothing left to give: the list grows
        {{20, 60, 90, 60}, {20, 60, 90, 60}},
        {{20, 60, 0, 60}, {20, 60, 0, 60}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = WriteDoc("Price" + std::to_string(n++) + ".sto", [&](CStockBoxDoc& d) {
            for (int i = 0; i < 4; ++i) {
                d.SetLevel2ColumnWidth(i, c.stored[i]);
                d.SetLevel2ColumnWidth(4 + i, c.stored[i]);
            }
        });
        CStockBox* box = OpenFile(path);
        ASSERT_NE(box, nullptr);
        for (pf::ListCtrl* list : {static_cast<pf::ListCtrl*>(&box->m_BidList), static_cast<pf::ListCtrl*>(&box->m_AskList)}) {
            const std::vector<int> widths = {list->GetColumnWidth(1), list->GetColumnWidth(2), list->GetColumnWidth(3),
                                             list->GetColumnWidth(4)};
            EXPECT_EQ(widths, std::vector<int>(std::begin(c.shown), std::end(c.shown)));
        }
    }
}

TEST_F(BoxFeedJoinTest, HooksRefillTheRoutesAndApplyTheShortStatusOnTheBoxThread) {
    SetAvailableRoutes({"ARCA", "NYSE"});
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    box->m_ShortButton.EnableWindow(true);
    Send(box, CompleteLevel1("USMSFT", "T"));
    // Nasdaq listing: NYSE is not offered; the short status closes the Short button.
    ASSERT_TRUE(PumpUntil([&] { return box->m_RouteCombo.GetCount() == 1 && box->m_cListingExchange == 'Q'; }));
    EXPECT_EQ(box->m_RouteCombo.GetLBText(0), "ARCA");
    EXPECT_TRUE(PumpUntil([&] { return !box->m_ShortButton.IsWindowEnabled(); }));
    EXPECT_EQ(box->m_Feed.ShortStatus(), 'T');
}

TEST_F(BoxFeedJoinTest, TradesLeaveThePriceEditToTheUser) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    Send(box, CompleteLevel1("USMSFT", ""));
    ASSERT_TRUE(PumpUntil([&] { return box->m_PriceEdit.GetWindowText() == "10.5000"; }));
    auto trade = [&](const std::string& price, const std::string& shown) {
        Send(box, Frame("22USMSFT,Q," + price + ",100,ABC,5000"));
        return PumpUntil([&] { return box->m_Last.GetWindowText() == shown; });
    };
    // The default source is "Null": neither a trade nor a Level I update moves the price.
    EXPECT_EQ(box->m_Feed.Options().priceSource, "Null");
    ASSERT_TRUE(trade("11.00", "11.0000"));
    Send(box, Frame("6USMSFT,Q,0,0,0,0,11.20,0,0,0,0,0,,,,,,,,,,,,,,"));
    ASSERT_TRUE(PumpUntil([&] { return box->m_Last.GetWindowText() == "11.20"; }));
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "10.5000");

    // "Last" follows trades only until the user takes the price.
    CStockBoxFeedOptions o = box->m_Feed.Options();
    o.priceSource = "Last";
    box->m_Feed.SetOptions(o);
    ASSERT_TRUE(trade("11.50", "11.5000"));
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "11.5000");
    box->m_PriceEdit.SetFocus();
    ASSERT_TRUE(trade("12.00", "12.0000"));
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "11.5000");   // focused: left alone
    box->m_PriceEdit.SetSel(0, -1);
    pf::InputInjector keys;
    keys.TypeText("11.25");
    ASSERT_TRUE(trade("12.50", "12.5000"));
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "11.25");
    box->m_SymbolEdit.SetFocus();
    ASSERT_TRUE(trade("13.00", "13.0000"));
    EXPECT_EQ(box->m_PriceEdit.GetWindowText(), "11.25");     // typed: kept after the focus left
    box->m_dPrice = 0;
    ASSERT_TRUE(box->UpdateData(true));
    EXPECT_DOUBLE_EQ(box->m_dPrice, 11.25);

    // A new symbol gives the price back to its source.
    ASSERT_EQ(box->SetSymbol("USIBM", 0), 1);
    Send(box, CompleteLevel1("USIBM", ""));
    ASSERT_TRUE(PumpUntil([&] { return box->m_PriceEdit.GetWindowText() == "10.5000"; }));
    Send(box, Frame("22USIBM,Q,14.00,100,ABC,5000"));
    EXPECT_TRUE(PumpUntil([&] { return box->m_PriceEdit.GetWindowText() == "14.0000"; }));
}

// The price base picked in "Set Default" drives the price field at once, not from the next
// time something else reloads the feed's options.
TEST_F(BoxFeedJoinTest, APriceBaseSetAsDefaultFollowsAtOnce) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    Send(box, CompleteLevel1("USMSFT", ""));
    ASSERT_TRUE(PumpUntil([&] { return box->m_PriceEdit.GetWindowText() == "10.5000"; }));
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* sheet = dynamic_cast<pf::PropertySheet*>(r.dialog);
        if (sheet == nullptr) return pf::ModalDefaultResult(r);
        auto* base = dynamic_cast<pf::ComboBox*>(sheet->GetActivePage()->GetDlgItem(IDC_TG_PRICE_BASE));
        if (base != nullptr) base->PickItem(base->FindStringExact(-1, "Last"));
        sheet->PressButton(pf::PSBTN_OK);
        return pf::kModalRunLoop;
    });
    box->SendMessage(pf::WM_COMMAND, ID_SB_ORDER_DEFAULTS, 0);
    EXPECT_EQ(box->m_Feed.Options().priceSource, "Last");
    Send(box, Frame("22USMSFT,Q,11.00,100,ABC,5000"));
    EXPECT_TRUE(PumpUntil([&] { return box->m_PriceEdit.GetWindowText() == "11.0000"; }));
}

TEST_F(BoxFeedJoinTest, PositionTextStaysInTheTitlesTheFramesShow) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    box->m_strDescription = "SIM CO";
    box->UpdatePositionText("USMSFT");
    const std::string title = box->GetWindowName() + " --  SIM CO";
    ASSERT_TRUE(PumpUntil([&] { return box->GetDocument()->GetTitle() == title; }));
    pf::FrameWnd* frame = box->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // A frame that refreshes its title (activation, a new document name) keeps the text.
    frame->OnUpdateFrameTitle(true);
    EXPECT_EQ(frame->GetWindowText(), title);
    main_->OnUpdateFrameTitle(true);
    if (main_->GetStyle() & pf::FWS_ADDTOTITLE) {
        EXPECT_NE(main_->GetWindowText().find(title), std::string::npos);
    }
}

}  // namespace
}  // namespace boxtest
