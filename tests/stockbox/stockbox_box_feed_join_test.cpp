// The box and its feed together: the montage columns from the document, and the feed's hooks
// reaching the box's own state on the user-interface thread.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(bidWidths, (std::vector<int>{25, 61, 62, 63}));
    EXPECT_EQ(askWidths, (std::vector<int>{26, 64, 65, 66}));
    EXPECT_EQ(box->m_BidList.GetColumnWidth(0), 0);
    EXPECT_EQ(box->m_BidList.GetColumnWidth(5), 0);
    EXPECT_EQ(box->m_BidList.GetColumnOrderArray(), (std::vector<int>{0, 2, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(box->m_AskList.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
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

}  // namespace
}  // namespace boxtest
