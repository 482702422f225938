// Opening stock boxes: file names in the registry, settings taken from a file, the file written
// at once, and what goes to the server at opening.
#include <functional>

#include "stockbox_box_fixture.h"

namespace boxtest {
namespace {

TEST_F(BoxTest, NewBoxesAreNumberedByTheirSlotAndWriteTheirFileAtOnce) {
    CStockBox* a = OpenBox();
    CStockBox* b = OpenBox();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetWindowName(), "Stock1");
    EXPECT_EQ(b->GetWindowName(), "Stock2");
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
    EXPECT_EQ(reg.GetName(0), "Stock1");
    EXPECT_EQ(reg.GetName(1), "Stock2");
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Stock1.sto"));
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Stock2.sto"));
    EXPECT_EQ(a->GetStockDoc()->GetTitle(), "Stock1");

    // The first slot is free again: the next box takes it and its number.
    Close(a);
    CStockBox* c = OpenBox();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRegistrySlot(), 0);
    EXPECT_EQ(c->GetWindowName(), "Stock1");
    EXPECT_TRUE(DrainMain().empty());   // no symbol, nothing asked
}

TEST_F(BoxTest, ANameHeldByABoxOpenedFromAFileIsSkipped) {
    const std::string path = WriteDoc("Stock2.sto", [](CStockBoxDoc&) {});
    CStockBox* fromFile = OpenFile(path);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetRegistrySlot(), 0);
    EXPECT_EQ(fromFile->GetWindowName(), "Stock2");
    CStockBox* fresh = OpenBox();   // slot 1 would be "Stock2"
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetWindowName(), "Stock3");
}

TEST_F(BoxTest, ABoxFromAFileTakesItsSettingsAndRewritesTheFile) {
    const std::string path = WriteDoc("Mine.sto", [](CStockBoxDoc& d) {
        d.SetSymbol("USMSFT");
        d.SetTif("XYZ");   // not in the TIF list
        d.SetRoute("INET");
        d.SetDefaultQuantity(300);
        d.SetTifPeriod(7);
        d.SetHideVwapLine(1);
        d.SetBookSwitch(CStockBoxDoc::ARCA, 1);
        d.SetLinkId(-1);
    });
    const auto before = fs::last_write_time(path);
    CStockBox* box = OpenFile(path);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetWindowName(), "Mine");
    EXPECT_EQ(GetWindowRegistry(WindowKind::Stocks).GetName(box->GetRegistrySlot()), "Mine");
    EXPECT_STREQ(box->m_Settings.tif, "DAY");
    EXPECT_STREQ(box->m_Settings.route, "INET");
    EXPECT_EQ(box->m_Settings.quantity, 300);
    EXPECT_EQ(box->m_QuantityEdit.GetWindowText(), "300");
    EXPECT_EQ(box->m_TifPeriodEdit.GetWindowText(), "7");
    EXPECT_EQ(box->m_Settings.hideVwap, 1);
    EXPECT_FALSE(box->m_VwapLine.IsWindowVisible());
    EXPECT_STREQ(box->GetSymbolKey(), "USMSFT");
    EXPECT_EQ(box->m_SymbolEdit.GetWindowText(), "MSFT");
    EXPECT_EQ(box->SubscriptionMask(), kSubLevel1 | kSubLevel2 | kSubArcaBook);

    EXPECT_EQ(DrainMain(), (std::vector<std::string>{Frame("A,1,0,USMSFT"), Frame("A,2,0,USMSFT"),
                                                     Frame("A,4,1,USMSFT"), Frame("T0USMSFT")}));
    EXPECT_EQ(g_MainSubscriptions.Symbols(), std::vector<std::string>{"USMSFT"});

    // Written again at once: the link id the box got is in the file.
    CStockBoxDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_NE(reread.GetLinkId(), -1);
    EXPECT_EQ(reread.GetLinkId(), box->GetStockDoc()->GetLinkId());
    EXPECT_GE(fs::last_write_time(path), before);
}

// A box opening on its stored symbol (at start or from a layout) asks for everything a box
// whose user types that symbol asks for, whatever it shows, and locks its order buttons until
// the symbol's first Level I as that one does.
TEST_F(BoxTest, OpeningOnAStoredSymbolAsksWhatTypingItAsks) {
    struct Case {
        const char* name;
        std::function<void(CStockBoxDoc&)> edit;
    };
    const Case cases[] = {
        {"Quiet.sto", [](CStockBoxDoc& d) {
             d.SetBookSwitch(CStockBoxDoc::NasdaqL1, 0);
             d.SetBookSwitch(CStockBoxDoc::NasdaqL2, 0);
             d.SetHideTimeSales(1);
         }},
        {"Books.sto", [](CStockBoxDoc& d) {
             d.SetBookSwitch(CStockBoxDoc::ARCA, 1);
             d.SetBookSwitch(CStockBoxDoc::NYSE, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteDoc(c.name, [&](CStockBoxDoc& d) {
            c.edit(d);
            d.SetSymbol("USIBM");
        });
        CStockBox* opened = OpenFile(path);
        ASSERT_NE(opened, nullptr);
        const std::vector<std::string> atOpening = DrainMain();
        EXPECT_FALSE(opened->m_BuyButton.IsWindowEnabled());
        EXPECT_FALSE(opened->m_SellButton.IsWindowEnabled());
        const uint32_t mask = opened->SubscriptionMask();

        const std::string blank = WriteDoc(std::string("Typed") + c.name, [&](CStockBoxDoc& d) { c.edit(d); });
        CStockBox* typed = OpenFile(blank);
        ASSERT_NE(typed, nullptr);
        EXPECT_TRUE(DrainMain().empty());
        ASSERT_EQ(typed->SetSymbol("USIBM", 0), 1);
        EXPECT_EQ(atOpening, DrainMain());
        EXPECT_EQ(mask, typed->SubscriptionMask());
        Close(opened);
        Close(typed);
        DrainMain();
    }
}

TEST_F(BoxTest, EveryBookIsAskedForInItsOrder) {
    const std::string path = WriteDoc("Books.sto", [](CStockBoxDoc& d) {
        d.SetSymbol("USQQQ");
        for (int b : {CStockBoxDoc::INET, CStockBoxDoc::ARCA, CStockBoxDoc::NYSE, CStockBoxDoc::INCA})
            d.SetBookSwitch(b, 1);
    });
    CStockBox* box = OpenFile(path);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->SubscriptionMask(), 0x5Fu);
    EXPECT_EQ(DrainMain(), (std::vector<std::string>{Frame("A,1,0,USQQQ"), Frame("A,2,0,USQQQ"),
                                                     Frame("A,4,1,USQQQ"), Frame("A,3,1,USQQQ"),
                                                     Frame("A,7,1,USQQQ"), Frame("A,5,1,USQQQ"),
                                                     Frame("T0USQQQ")}));
}

TEST_F(BoxTest, AStoredSymbolThatCouldBreakAFrameIsDropped) {
    const std::string path = WriteDoc("Bad.sto", [](CStockBoxDoc& d) { d.SetSymbol("USA,1,0,X"); });
    CStockBox* box = OpenFile(path);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetSymbolKey(), "");
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
}

}  // namespace
}  // namespace boxtest
