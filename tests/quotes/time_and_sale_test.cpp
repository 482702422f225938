// The time and sales window: its message handling on a list of its own, then the window
// headless with frames through the dispatcher (history, trades, Level 1 and 2, the title, the
// subscriptions it asks for and leaves), and its document against bytes built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/Subscriptions.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/PrintListCtrl.h"
#include "quotes/QuoteKinds.h"
#include "quotes/TimeAndSale.h"
#include "quotes/TimeAndSaleDoc.h"
#include "quotes/TimeAndSaleFeed.h"
#include "res/ResourceIds.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Rows_t = std::vector<std::string>;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// hh:mm:ss as the server carries it (each value plus 45).
std::string Time(int h, int m, int s) {
    return {static_cast<char>(h + 45), static_cast<char>(m + 45), static_cast<char>(s + 45)};
}

std::string Trade(char subKind, const std::string& key, const std::string& price, const std::string& size,
                  const std::string& total = "") {
    std::string body = std::string("2") + subKind + key + ",Q," + price + "," + size + "," + Time(9, 30, 5);
    if (!total.empty()) body += "," + total;
    return F(body);
}

// A '6' record; `fields` sets fields by number, the rest empty.
std::string Level1(const std::string& key, std::vector<std::pair<int, std::string>> fields, bool complete) {
    std::vector<std::string> f(26);
    f[0] = key;
    for (auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
    return F(body + (complete ? "\x04" : ""));
}

std::string History(const std::string& key, const std::string& exchange, const std::string& price,
                    const std::string& size) {
    return F("I" + key + "," + exchange + "," + Time(9, 31, 0) + "," + price + "," + size);
}

// Price, volume, time, exchange and market maker of the top `n` rows.
Rows_t Top(const CPrintListCtrl& list, int n) {
    Rows_t out;
    for (int i = 0; i < n; ++i) {
        const CPrintListCtrl::PrintRow r = list.GetRow(i);
        out.push_back(std::string(r.price) + "|" + r.volume + "|" + r.time + "|" + r.exchange + "|" + r.mmid);
    }
    return out;
}

// ---------------------------------------------------------------- the message handling

class TasFeedTest : public ::testing::Test {
protected:
    TasFeedTest() { feed_.BeginSymbol("USMSFT"); }
    void Apply(const std::vector<std::string>& frames) {
        for (const std::string& f : frames) feed_.Apply(f.data(), static_cast<int>(f.size()));
    }
    void Filter(const std::function<void(CTimeAndSaleFilter&)>& change) {
        CTimeAndSaleFilter f;
        change(f);
        feed_.SetFilter(f);
    }
    CPrintListCtrl list_;
    CTimeAndSaleFeed feed_{list_};
};

TEST_F(TasFeedTest, TradeSizesComeFromBothSubKindsAndTheDaysVolume) {
    // Unknown volume: the first sub-kind '1' trade only tells the volume.
    Apply({Trade('1', "USMSFT", "10.00", "900")});
    EXPECT_EQ(list_.GetRow(0).price[0], '\0');
    EXPECT_EQ(feed_.GetLastVolume(), 900);

    Apply({Level1("USMSFT", {{11, "1000"}}, true), Trade('1', "USMSFT", "10.00", "1200"),
           Trade('1', "USMSFT", "10.01", "1500"), Trade('2', "USMSFT", "10.02", "100", "1600"),
           Trade('1', "USMSFT", "10.03", "1700")});
    EXPECT_EQ(Top(list_, 4), (Rows_t{"T10.0300|100|09:30:05|Q|", "T10.0200|100|09:30:05|Q|",
                                     "T10.0100|300|09:30:05|Q|", "T10.0000|200|09:30:05|Q|"}));

    // A volume that went down, a negative size and a foreign sub-kind make no row.
    Apply({Trade('1', "USMSFT", "10.04", "1650"), Trade('2', "USMSFT", "10.05", "-5"),
           Trade('7', "USMSFT", "10.06", "500")});
    EXPECT_STREQ(list_.GetRow(0).price, "T10.0300");
}

TEST_F(TasFeedTest, TradeFiltersKeepTheVolumeGoing) {
    Filter([](CTimeAndSaleFilter& f) { f.minSize = 250; });
    Apply({Level1("USMSFT", {{11, "1000"}}, true), Trade('1', "USMSFT", "10.00", "1200"),   // 200: too small
           Trade('1', "USMSFT", "0", "1500"),                                               // price 0
           Trade('1', "USMSFT", "10.00", "1800")});                                         // 300
    EXPECT_EQ(Top(list_, 2), (Rows_t{"T10.0000|300|09:30:05|Q|", "||||"}));
    Filter([](CTimeAndSaleFilter& f) { f.showTrades = 0; });
    Apply({Trade('2', "USMSFT", "10.00", "5000")});
    EXPECT_STREQ(list_.GetRow(1).price, "");
    // Another symbol's trade (left in flight by a change) is not applied.
    Apply({Trade('2', "USIBM", "20.00", "5000")});
    EXPECT_STREQ(list_.GetRow(1).price, "");
}

TEST_F(TasFeedTest, Level1QuotesMoveTheBestPricesAndShowByTheSettings) {
    // Show bids off: the bid still moves the best bid; a bid of 0 or size 0 changes nothing.
    Filter([](CTimeAndSaleFilter& f) { f.showAsks = 1; });
    Apply({F("3USMSFT,Q,10.00,300,10.05,400")});
    EXPECT_EQ(list_.GetBestBid(), 10.00);
    EXPECT_EQ(list_.GetBestAsk(), 10.05);
    EXPECT_EQ(Top(list_, 2), (Rows_t{"A10.0500|400||Q|", "||||"}));
    Apply({F("3USMSFT,Q,0,300,10.06,0"), F("3USMSFT,Q,9.99,0,,")});
    EXPECT_EQ(list_.GetBestBid(), 10.00);
    EXPECT_EQ(list_.GetBestAsk(), 10.05);

    // Level 2: no level-1 rows, the best prices still move.
    Filter([](CTimeAndSaleFilter& f) {
        f.level1 = 0;
        f.level2 = 1;
        f.showBids = f.showAsks = 1;
    });
    Apply({F("3USMSFT,Q,10.01,300,10.04,400")});
    EXPECT_EQ(list_.GetBestBid(), 10.01);
    EXPECT_STREQ(list_.GetRow(0).price, "A10.0500");

    // A complete record sets both; an update without them keeps them.
    Apply({Level1("USMSFT", {{7, "9.90"}, {8, "9.95"}, {11, "10"}}, true), Level1("USMSFT", {{11, "20"}}, false)});
    EXPECT_EQ(list_.GetBestBid(), 9.90);
    EXPECT_EQ(list_.GetBestAsk(), 9.95);
    EXPECT_EQ(feed_.GetLastVolume(), 20);
}

TEST_F(TasFeedTest, MarketMakerQuotesFollowTheLevelAndTheMmidFilter) {
    struct Case {
        const char* name;
        int level2;
        std::array<int, 4> mmid;
        const char* text;
        Rows_t rows;   // top three after quotes of NITE and ARCA
    };
    const Case cases[] = {
        {"level 1 ignores them", 0, {1, 0, 0, 0}, "", {"||||", "||||", "||||"}},
        {"all", 1, {1, 0, 0, 0}, "", {"A10.1000|400|||ARCA", "B10.0000|300|||ARCA", "A10.2000|200|||NITE"}},
        {"ECN only", 1, {0, 1, 0, 0}, "", {"A10.1000|400|||ARCA", "B10.0000|300|||ARCA", "||||"}},
        {"except ECN", 1, {0, 0, 1, 0}, "", {"A10.2000|200|||NITE", "B9.9000|100|||NITE", "||||"}},
        {"one, exactly", 1, {0, 0, 0, 1}, "NITE", {"A10.2000|200|||NITE", "B9.9000|100|||NITE", "||||"}},
        {"one, other case", 1, {0, 0, 0, 1}, "nite", {"||||", "||||", "||||"}},
        {"one with no text", 1, {0, 0, 0, 1}, "", {"||||", "||||", "||||"}},
        {"no choice", 1, {0, 0, 0, 0}, "", {"||||", "||||", "||||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed_.BeginSymbol("USMSFT");
        Filter([&](CTimeAndSaleFilter& f) {
            f.level1 = c.level2 ? 0 : 1;
            f.level2 = c.level2;
            f.showBids = f.showAsks = 1;
            f.mmid = c.mmid;
            f.mmidText = c.text;
        });
        EXPECT_EQ(feed_.Accepts("\x01PUSMSFT\x03", 9), c.level2 != 0);
        Apply({F("PUSMSFT,NITE,9.90,100,10.20,200"), F("PUSMSFT,ARCA,10.00,300,10.10,400")});
        EXPECT_EQ(Top(list_, 3), c.rows);
        // Market makers do not move the best prices.
        EXPECT_EQ(list_.GetBestBid(), 0.0);
    }
}

TEST_F(TasFeedTest, HistoryRowsGoBelowUntilTheEndMarkerAndRefusalsComeBack) {
    EXPECT_TRUE(feed_.IsHistoryPending());
    Apply({History("USMSFT", "Q", "10.00", "100"), History("USMSFT", "N", "9.99", "200")});
    EXPECT_EQ(Top(list_, 2), (Rows_t{"10.0000|100|09:31:00|Q|", "9.9900|200|09:31:00|N|"}));
    Apply({History("USMSFT", "@", "", "")});
    EXPECT_FALSE(feed_.IsHistoryPending());
    EXPECT_FALSE(feed_.Accepts("\x01IUSMSFT\x03", 9));
    Apply({History("USMSFT", "Q", "11.00", "1")});
    EXPECT_EQ(list_.GetHistoryCount(), 2) << "a print after the end is not taken";

    for (char marker : {'*', '$'}) {
        feed_.BeginSymbol("USMSFT");
        const std::string m = History("USMSFT", std::string(1, marker), "", "");
        const CTimeAndSaleFeed::Outcome out = feed_.Apply(m.data(), static_cast<int>(m.size()));
        EXPECT_EQ(out.kind, marker == '*' ? CTimeAndSaleFeed::Outcome::Kind::UnknownSymbol
                                          : CTimeAndSaleFeed::Outcome::Kind::NotPermitted);
        EXPECT_EQ(out.symbol, "USMSFT");
        EXPECT_FALSE(feed_.IsHistoryPending());
    }
}

TEST(TimeAndSaleTitle, IsTheNameAndCurrencyAfterTheWindowsName) {
    EXPECT_EQ(CTimeAndSaleFeed::BuildTitle("TimeOfSale1", "Microsoft", "TUSD"), "TimeOfSale1 -- Microsoft(Currency:USD)");
    EXPECT_EQ(CTimeAndSaleFeed::BuildTitle("TimeOfSale1 -- Microsoft(Currency:USD)", "MSFT Corp", "JPY"),
              "TimeOfSale1 -- MSFT Corp(Currency:JPY)");
    EXPECT_EQ(CTimeAndSaleFeed::BuildTitle("TimeOfSale2", "", ""), "TimeOfSale2 -- (Currency:)");
    EXPECT_EQ(CTimeAndSaleFeed::BuildTitle("-x", "N", "FEUR"), " -- N(Currency:EUR)");
}

// ---------------------------------------------------------------- the window

class TimeAndSaleTest : public test_support::DataWindowTest {
protected:
    TimeAndSaleTest() : DataWindowTest(31781, "TimeAndSaleTest") {}
    void RegisterKinds() override { RegisterQuoteKinds(); }

    static CTimeAndSaleView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TimeOfSale);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTimeAndSaleView*>(reg.WindowAtLocked(slot));
    }
    CTimeAndSaleView* Open(const std::string& path = {}) {
        std::vector<CTimeAndSaleView*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        const int opened = path.empty() ? OpenNewWindow("TimeOfSale") : OpenWindowFile("TimeOfSale", path);
        if (opened != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CTimeAndSaleView* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    // A window on USMSFT, its requests taken out of the queue.
    CTimeAndSaleView* OpenOnMsft() {
        CTimeAndSaleView* v = Open();
        EXPECT_NE(v, nullptr);
        if (v == nullptr) return nullptr;
        EXPECT_EQ(v->SetSymbol("USMSFT", 0), 1);
        test_support::DrainMainQueue();
        return v;
    }
    static void Close(CTimeAndSaleView* v) { v->GetDocument()->OnCloseDocument(); }

    // Frames from the main server through the dispatcher; waits until the worker has applied
    // everything its ring took.
    void Feed(CTimeAndSaleView* v, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f));
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Applied() == v->Ring()->GetStats().taken; }));
    }

    // Runs the settings dialog of `v`, clicking `button` (a level radio) before OK.
    void Customize(CTimeAndSaleView* v, pf::UINT button) {
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind != pf::ModalKind::Dialog || req.dialog == nullptr) return pf::ModalDefaultResult(req);
            EXPECT_TRUE(req.dialog->ClickDlgButton(static_cast<int>(button)));
            EXPECT_TRUE(req.dialog->ClickDlgButton(pf::IDOK));
            return pf::kModalRunLoop;
        });
        v->OnCustomize();
    }

    static uint32_t MaskOf(const std::string& key, const CFormViewUpdateWnd* w) {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find(key);
        return list != nullptr ? list->MaskOf(w) : 0;
    }

    CPutDataToWindowThread dispatcher_;
};

TEST_F(TimeAndSaleTest, AnEmptyWindowAsksNothingAndATypedSymbolAsksItsHistoryFirst) {
    CTimeAndSaleView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_EQ(v->SetSymbol("USABC", 0), 1);
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("T0USABC"), F("A,1,1,USABC")}));
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "ABC");
    EXPECT_EQ(v->GetTimeAndSaleDoc()->Data().symbol, "USABC");
    EXPECT_EQ(MaskOf("USABC", v), kSubLevel1);

    // Options, and keys that could not stand in a frame, are not taken.
    for (const char* key : {"", "USA,B", "US\x01X"}) EXPECT_EQ(v->SetSymbol(key, 0), 0) << key;
    EXPECT_EQ(v->SetSymbol("USMSFT", 1), 0);
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
}

TEST_F(TimeAndSaleTest, HistoryShowsAtItsEndThenLiveTradesGoOnTop) {
    CTimeAndSaleView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    const uint64_t drawn = v->PrintList().GetChangeCount();
    Feed(v, {History("USMSFT", "Q", "10.00", "100"), History("USMSFT", "N", "9.99", "200")});
    EXPECT_TRUE(v->Feed().IsHistoryPending());
    EXPECT_EQ(v->PrintList().GetChangeCount(), drawn) << "history rows wait for the end marker";
    Feed(v, {History("USMSFT", "@", "", "")});
    EXPECT_GT(v->PrintList().GetChangeCount(), drawn);
    Feed(v, {Level1("USMSFT", {{11, "1000"}}, true),
             Trade('1', "USMSFT", "10.01", "1200"), Trade('2', "USMSFT", "10.02", "50", "1250")});
    EXPECT_FALSE(v->Feed().IsHistoryPending());
    EXPECT_EQ(Top(v->PrintList(), 4), (Rows_t{"T10.0200|50|09:30:05|Q|", "T10.0100|200|09:30:05|Q|",
                                              "10.0000|100|09:31:00|Q|", "9.9900|200|09:31:00|N|"}));

    // After the end prints are not even queued.
    const uint64_t put = v->Ring()->GetStats().put;
    Feed(v, {History("USMSFT", "Q", "11.00", "1")});
    EXPECT_EQ(v->Ring()->GetStats().put, put);

    // A new symbol starts over: empty list, its history awaited again.
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    EXPECT_STREQ(v->PrintList().GetRow(0).price, "");
    EXPECT_TRUE(v->Feed().IsHistoryPending());
    EXPECT_FALSE(v->Feed().GetLastVolume().has_value());
}

TEST_F(TimeAndSaleTest, ARefusedHistoryShowsItsBox) {
    CTimeAndSaleView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Feed(v, {History("USMSFT", "*", "", "")});
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes()[0].text, "'USMSFT' シンボルが見つかりません.");
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    Feed(v, {History("USIBM", "$", "", "")});
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
    EXPECT_EQ(Boxes()[1].text, "このシンボルのデータは許可されていません 'USIBM'");
}

TEST_F(TimeAndSaleTest, ACompleteLevel1RecordTitlesTheWindowAndARefusalLeavesTheSymbol) {
    CTimeAndSaleView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    pf::Document* doc = v->GetDocument();
    EXPECT_EQ(doc->GetTitle(), "TimeOfSale1");
    Feed(v, {Level1("USMSFT", {{20, "Microsoft"}, {25, "TUSD"}}, true)});
    ASSERT_TRUE(PumpUntil([&] { return doc->GetTitle() != "TimeOfSale1"; }));
    EXPECT_EQ(doc->GetTitle(), "TimeOfSale1 -- Microsoft(Currency:USD)");
    // An update does not title; the next complete record keeps the form.
    Feed(v, {Level1("USMSFT", {{20, "Other"}}, false), Level1("USMSFT", {{20, "MSFT"}, {25, "USD"}}, true)});
    ASSERT_TRUE(PumpUntil([&] { return doc->GetTitle() == "TimeOfSale1 -- MSFT(Currency:USD)"; }));

    Feed(v, {Level1("USMSFT", {{1, "*"}}, false)});
    EXPECT_EQ(MaskOf("USMSFT", v), 0u);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("D,1,1,USMSFT")});
}

TEST_F(TimeAndSaleTest, Level2IsAskedWhenSwitchedOnAndCancelledOnlyByItsLastHolder) {
    CTimeAndSaleView* a = OpenOnMsft();
    CTimeAndSaleView* b = OpenOnMsft();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    Customize(a, IDC_TS_LEVEL2);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,2,1,USMSFT")});
    EXPECT_EQ(MaskOf("USMSFT", a), kSubLevel1 | kSubLevel2);
    EXPECT_EQ(a->GetTimeAndSaleDoc()->Data().level2, 1);
    Customize(b, IDC_TS_LEVEL2);
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,2,1,USMSFT")});

    // Level 2 rows reach the window only now.
    Feed(a, {F("PUSMSFT,NITE,9.90,100,10.20,200")});
    EXPECT_EQ(a->Ring()->GetStats().put, 1u);

    Customize(a, IDC_TS_LEVEL1);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "the other window still holds Level II";
    EXPECT_EQ(MaskOf("USMSFT", a), kSubLevel1);
    Customize(a, IDC_TS_LEVEL1);   // the ticked radio switches back to level 2
    EXPECT_EQ(test_support::DrainMainQueue(), Rows_t{F("A,2,1,USMSFT")});
    Customize(a, IDC_TS_LEVEL1);
    test_support::DrainMainQueue();

    // The last holder leaves by a linked symbol: its Level II goes with the mask it held, and
    // the new symbol is asked at its level.
    b->ReceiveLinkedSymbol("USIBM", 0);
    EXPECT_EQ(test_support::DrainMainQueue(),
              (Rows_t{F("D,2,1,USMSFT"), F("T0USIBM"), F("A,1,1,USIBM"), F("A,2,1,USIBM")}));
    EXPECT_EQ(b->SymbolEntry().GetWindowText(), "IBM");
    EXPECT_EQ(MaskOf("USIBM", b), kSubLevel1 | kSubLevel2);
    b->ReceiveLinkedSymbol("USIBM", 0);
    b->ReceiveLinkedSymbol("USMSFT", 1);
    EXPECT_TRUE(test_support::DrainMainQueue().empty()) << "the same symbol and options change nothing";

    // Closing joins the worker and leaves the symbol with its mask.
    const std::weak_ptr<CMessageRing> ring = b->Ring();
    Close(b);
    loop_.PumpPending();
    EXPECT_TRUE(ring.expired());
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("D,1,1,USIBM"), F("D,2,1,USIBM")}));
    EXPECT_EQ(GetWindowRegistry(WindowKind::TimeOfSale).OpenCount(), 1);
}

// ---------------------------------------------------------------- the document

using Bytes = ArchiveBytes;

// A document with a value of its own in every field but the font, as bytes.
std::vector<uint8_t> Fixture(int32_t priceStep = 5) {
    // "ＭＳ Ｐゴシック" in code page 932, padded to 32 bytes.
    std::vector<uint8_t> face = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    face.resize(32, 0);
    Bytes b;
    b.str("USMSFT");
    b.u8(128).u8(2).i32(0).raw(face).i32(-12).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
    b.i32(7);                                                    // link id
    b.i32(0).i32(1);                                             // level 1, level 2
    b.i32(1).i32(1).i32(0).i32(0);                               // trades, bids, asks, reserved
    b.i32(1).i32(0).i32(1).i32(1).i32(1);                        // shown: price, volume, time, exchange, mmid
    for (int32_t c = 1; c <= 9; ++c) b.i32(c * 0x10);            // colours
    b.i32(300);                                                  // minimum size
    b.i32(0).i32(0).i32(0).i32(1);                               // one MMID
    b.str("NITE");
    b.i32(0x202020).i32(1).i32(priceStep);                       // background, on top, step
    b.i32(81).i32(82).i32(83).i32(84).i32(85);                   // widths
    for (int32_t o : {0, 2, 1, 3, 5, 4, 6, 7}) b.i32(o);        // order
    return b.v;
}

TEST(TimeAndSaleDoc, BytesAreTheHandBuiltFixtureAndDamagedFilesAreRefused) {
    CTimeAndSaleViewDoc doc;
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(Fixture(), &err)) << err;
    const CTimeAndSaleDocData& d = doc.Data();
    EXPECT_EQ(d.symbol, "USMSFT");
    EXPECT_EQ(d.linkId, 7);
    EXPECT_EQ(d.level2, 1);
    EXPECT_EQ(d.shown[CTimeAndSaleDocData::kShowVolume], 0);
    EXPECT_EQ(d.colours[CTimeAndSaleDocData::kLevel2Ask], 0x90u);
    EXPECT_EQ(d.minSize, 300);
    EXPECT_EQ(d.mmid[CTimeAndSaleDocData::kMmidOne], 1);
    EXPECT_EQ(d.mmidText, "NITE");
    EXPECT_EQ(d.priceStep, 5);
    EXPECT_EQ(d.widths[CTimeAndSaleDocData::kWidthExchange], 85);
    EXPECT_EQ(doc.HeaderOrder(6), (std::vector<int>{0, 2, 1, 3, 5, 4}));
    EXPECT_EQ(doc.StoreToBytes(), Fixture()) << "round trip";

    // The defaults against the same layout.
    CTimeAndSaleViewDoc fresh;
    const std::vector<uint8_t> defaults = fresh.StoreToBytes();
    CTimeAndSaleViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(defaults));
    EXPECT_EQ(back.Data().level1, 1);
    EXPECT_EQ(back.Data().widths, (std::array<int32_t, 5>{80, 80, 80, 80, 70}));
    EXPECT_EQ(back.Data().linkId, -1);

    // Cut anywhere or with bytes after it: refused whole, the document unchanged.
    const std::vector<uint8_t> full = Fixture();
    for (size_t n : {size_t{0}, size_t{3}, size_t{60}, full.size() / 2, full.size() - 1}) {
        EXPECT_FALSE(back.LoadFromBytes(std::span<const uint8_t>(full.data(), n), &err)) << n;
        EXPECT_EQ(back.StoreToBytes(), defaults);
    }
    std::vector<uint8_t> longer = full;
    longer.push_back(0);
    EXPECT_FALSE(back.LoadFromBytes(longer, &err));

    // A step the list cannot use is read as the nearest it can.
    for (auto [stored, read] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{150, 99}}) {
        ASSERT_TRUE(back.LoadFromBytes(Fixture(stored)));
        EXPECT_EQ(back.Data().priceStep, read);
    }
}

TEST_F(TimeAndSaleTest, AStoredDocumentOpensWithItsSettingsAndSymbol) {
    const std::string path = (dir_ / "data" / "TimeOfSale9.tim").string();
    {
        std::ofstream out(path, std::ios::binary);
        const std::vector<uint8_t> bytes = Fixture();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CTimeAndSaleView* v = Open(path);
    ASSERT_NE(v, nullptr);
    // Level 2 from the file: both kinds asked for after the history.
    EXPECT_EQ(test_support::DrainMainQueue(), (Rows_t{F("T0USMSFT"), F("A,1,1,USMSFT"), F("A,2,1,USMSFT")}));
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "MSFT");
    EXPECT_EQ(v->PrintList().GetPriceStep(), 5);
    EXPECT_EQ(v->PrintList().GetColumnWidth(CPrintListCtrl::kColVolume), 0) << "hidden";
    EXPECT_EQ(v->PrintList().GetColumnWidth(CPrintListCtrl::kColExchange), 85);
    EXPECT_EQ(v->PrintList().GetColumnOrderArray(), (std::vector<int>{0, 2, 1, 3, 5, 4}));
    // One MMID "NITE", bids only, minimum size 300.
    Feed(v, {F("PUSMSFT,ARCA,10.00,300,10.10,400"), F("PUSMSFT,NITE,9.90,200,10.20,400"),
             F("PUSMSFT,NITE,9.80,300,10.30,400")});
    EXPECT_EQ(Top(v->PrintList(), 2), (Rows_t{"B9.8000|300|||NITE", "||||"}));

    // A resize keeps the stored widths; a width the user changes is stored for its own column.
    v->PrintList().SetColumnWidth(CPrintListCtrl::kColExchange, 120);
    v->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    v->GetParentFrame()->MoveWindow(0, 0, 500, 300);
    loop_.PumpPending();
    EXPECT_EQ(v->GetTimeAndSaleDoc()->Data().widths, (std::array<int32_t, 5>{81, 82, 83, 84, 120}));
    EXPECT_EQ(v->PrintList().GetColumnWidth(CPrintListCtrl::kColMmid), 84);
}

}  // namespace
