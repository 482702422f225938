// The VWAP calculator headless: the symbol typed into its entry, the pickers set as the user
// sets them, "計算" clicked, the request read off the chart server's send queue, and replies
// from the chart server through the dispatcher.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "quotes/QuoteKinds.h"
#include "quotes/VWAPCalculation.h"
#include "res/ResourceIds.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"

namespace {

using Frames = std::vector<std::string>;

// Drives a VWAP window through its own controls and checks both ends of its exchange with the
// chart server. Requests are taken from the global g_ChartSendQueue as whole frames, a body
// between \x01 and \x03, and replies go into the dispatcher in the same framing. A window shows a
// reply some time after it was dispatched, so the tests pump until the result text changes. The
// fixture's fixed clock decides the pickers' opening time and the age limit on the start. The
// queue and the clock source outlive a test, so both are dealt with before and after each one.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

Frames DrainChartQueue() {
    Frames out;
    // Held over the whole loop: Peek looks at the front slot and Pop removes it, so a sender or
    // reader coming in between could make the two act on different frames.
    pf::CsGuard guard(g_ChartSendQueue.Lock());
    CSendSlot slot;
    while (g_ChartSendQueue.Peek(slot) == 1) {
        // Copied by length, so a zero byte inside a frame would not cut it short.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_ChartSendQueue.Pop();
    }
    return out;
}

// Builds a time whose weekday is computed from its date, so the two cannot disagree.
pf::SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s) {
    pf::SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wDayOfWeek = static_cast<uint16_t>(pf::DayOfWeek(y, mo, d));
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    return st;
}

// Serves as the text that must not appear: the boxes shown for a missing or bad symbol are checked
// to differ from it.
const std::string kMessage322 =
    "現在のシンボルとクオートは一致しません \n シンボルを入力して注文送信のためにENTERButtonを押してください";
// The trailing space belongs to the text, because the box is compared for exact equality.
const std::string kMessage476 = "VWAP計算は過去7日間しかカバーされていません ";

class VwapTest : public test_support::DataWindowTest {
protected:
    VwapTest() : DataWindowTest(31793, "VwapTest") {}
    void RegisterKinds() override { RegisterQuoteKinds(); }

    void SetUp() override {
        // Tuesday 2026-03-10 14:00:00, local time.
        clock_.SetNow(pf::LocalDateTime{2026, 3, 10, 14, 0, 0, 0, 2});
        // Set before the base set-up, so that whatever the base class starts already reads the
        // fixed time.
        pf::SetClockSource(&clock_);
        DataWindowTest::SetUp();
        // Frames left over from set-up or an earlier test would otherwise be counted as this
        // test's requests.
        DrainChartQueue();
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        DrainChartQueue();
        // Comes last, while clock_ still exists: the global source holds its address, which would
        // dangle once the fixture is destroyed.
        pf::SetClockSource(nullptr);
    }

    // Gives null when the slot has no window of this class. The lock covers just the lookup, so
    // the pointer is good for as long as the window stays open.
    static CVWAPCalculation* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::VWAPCalculation);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CVWAPCalculation*>(reg.WindowAtLocked(slot));
    }
    // OpenNewWindow reports a status and not the window, so the new one is found by comparing the
    // ten slots before and after. When a test opens its second window, the slot of the first is
    // skipped because its pointer has not changed. Null means that the opening failed or that no
    // slot changed.
    CVWAPCalculation* Open() {
        std::vector<CVWAPCalculation*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        if (OpenNewWindow("VWAPCalculation") != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CVWAPCalculation* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    // Typed into the symbol entry, with Enter when `enter`.
    void Type(CVWAPCalculation* v, const std::string& text, bool enter = true) {
        // The injected keys name no target and go to whatever has the focus, so the focus is set
        // first. Clearing the entry makes the new text replace the old symbol instead of joining
        // it.
        v->SymbolEntry().SetFocus();
        v->SymbolEntry().SetWindowText("");
        pf::InputInjector in;
        in.TypeText(text);
        if (enter) in.PressKey(pf::VK_RETURN);
    }
    // Returns void because Google Test's fatal assertions need it. A failed assertion leaves this
    // helper and not the calling test.
    static void Pick(CVWAPCalculation* v, pf::UINT id, const pf::SYSTEMTIME& st) {
        pf::DateTimeCtrl* p = v->Picker(id);
        ASSERT_NE(p, nullptr) << id;
        p->SetTimeByUser(&st);
    }
    static void Click(CVWAPCalculation* v, pf::UINT id) {
        auto* b = dynamic_cast<pf::Button*>(v->GetDlgItem(id));
        ASSERT_NE(b, nullptr) << id;
        b->Click();
    }
    // A true result says that the frame was dispatched, not that a window has shown it yet.
    void Reply(const std::string& body) { ASSERT_TRUE(dispatcher_.DispatchFrame('3', F(body))); }

    pf::ManualClock clock_;
    CPutDataToWindowThread dispatcher_;
};

TEST_F(VwapTest, AStockAndAFuturesKeyAskTheChartServerForTheirRange) {
    CVWAPCalculation* v = Open();
    ASSERT_NE(v, nullptr);
    // The four pickers open on the current time.
    for (pf::UINT id : {IDC_VWAP_START_DATE, IDC_VWAP_START_TIME, IDC_VWAP_END_DATE, IDC_VWAP_END_TIME}) {
        pf::SYSTEMTIME st;
        ASSERT_EQ(v->Picker(id)->GetTime(st), pf::GDT_VALID);
        EXPECT_EQ(st, At(2026, 3, 10, 14, 0, 0)) << id;
    }
    // Lower case is raised and the US prefix added: "msft" shows as MSFT and is keyed as USMSFT.
    Type(v, "msft");
    EXPECT_EQ(v->GetSymbolKey(), "USMSFT");
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), "MSFT");
    // Each picker gets a full date and time, but the request takes just its own half. The start
    // date's 08:00:00 and the start time's 10 March are dropped, leaving 20260309 and 093000; the
    // end date's 07:07:07 has to vanish in the same way.
    Pick(v, IDC_VWAP_START_DATE, At(2026, 3, 9, 8, 0, 0));
    Pick(v, IDC_VWAP_START_TIME, At(2026, 3, 10, 9, 30, 0));
    Pick(v, IDC_VWAP_END_DATE, At(2026, 3, 10, 7, 7, 7));
    Pick(v, IDC_VWAP_END_TIME, At(2026, 3, 10, 16, 0, 5));
    Click(v, IDC_VWAP_CALCULATE);
    EXPECT_EQ(DrainChartQueue(), Frames{F("H1USMSFT,20260309,093000,20260310,160005")});

    // The leading backslash marks a futures symbol. It is not part of the key, but it turns the
    // request from H1 into H2. The picked range carries over from the first request.
    Type(v, "\\esz6");
    EXPECT_EQ(v->GetSymbolKey(), "USESZ6");
    EXPECT_EQ(v->GetInstrumentType(), 2);
    Click(v, IDC_VWAP_CALCULATE);
    EXPECT_EQ(DrainChartQueue(), Frames{F("H2USESZ6,20260309,093000,20260310,160005")});
    // Nothing is subscribed and nothing is asked of the other servers.
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_TRUE(Boxes().empty());

    Click(v, IDC_VWAP_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return GetWindowRegistry(WindowKind::VWAPCalculation).OpenCount() == 0; }));
}

// The limit runs from the fixed now, 10 March 14:00:00, back to the full time held by the start
// date picker, including the time of day that the request leaves out. From 2 March 14:00:01 that
// is 7 days 23:59:59, still seven whole days; one second more makes eight. The start time picker
// keeps its opening 14:00:00 throughout, so it does not separate the cases.
TEST_F(VwapTest, AStartUpToSevenWholeDaysBackPassesAndEightDaysIsRefused) {
    CVWAPCalculation* v = Open();
    ASSERT_NE(v, nullptr);
    Type(v, "ibm");
    struct Case {
        pf::SYSTEMTIME start;
        bool sent;
    };
    const Case cases[] = {
        {At(2026, 3, 2, 15, 0, 0), true},    // 7 days 23 hours back
        {At(2026, 3, 2, 14, 0, 1), true},    // a second short of 8 days
        {At(2026, 3, 2, 14, 0, 0), false},   // 8 days
        {At(2026, 2, 20, 9, 0, 0), false},
        {At(2026, 3, 12, 9, 0, 0), true},    // in the future
    };
    for (const Case& c : cases) {
        ClearBoxes();
        Pick(v, IDC_VWAP_START_DATE, c.start);
        Click(v, IDC_VWAP_CALCULATE);
        const Frames sent = DrainChartQueue();
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.start.wDay << " " << c.start.wHour;
        if (c.sent) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, kMessage476);
        EXPECT_NE(Boxes()[0].flags & pf::MB_ICONERROR, 0u);
        // The picker still shows what the user picked.
        pf::SYSTEMTIME shown;
        v->Picker(IDC_VWAP_START_DATE)->GetTime(shown);
        EXPECT_EQ(shown, c.start);
    }
}

// The cases run in order on one window, and each starts with the key left by the one before. A
// refusal leaves that key alone, which is why "MS,FT" and "fr:" both end with the USMSFT of the
// third case.
TEST_F(VwapTest, CalculateTakesASymbolTypedWithoutEnterAndAsksForOneWhenThereIsNone) {
    CVWAPCalculation* v = Open();
    ASSERT_NE(v, nullptr);
    const std::string kEnterSymbol = pf::LoadString(IDS_SA_ENTER_SYMBOL);
    const std::string kBadChars = pf::LoadString(IDS_SYMBOL_BAD_CHARS);
    struct Case {
        const char* name;
        // Called inside the loop just before the click, not while the table is built.
        std::function<void()> type;
        std::string sent;      // the request's key and kind, or empty
        std::string message;   // the box shown, or empty
        std::string key;       // the window's key afterwards
    };
    // The second case commits MSFT with Enter before typing ibm, so H1USIBM can come only from
    // reading the entry again at the click.
    const Case cases[] = {
        {"nothing typed", [] {}, "", kEnterSymbol, ""},
        {"typed without Enter", [&] { Type(v, "MSFT"); Type(v, "ibm", false); }, "H1USIBM", "", "USIBM"},
        {"set by the program", [&] { v->SymbolEntry().SetWindowText("msft"); }, "H1USMSFT", "", "USMSFT"},
        {"a separator in it", [&] { v->SymbolEntry().SetWindowText("MS,FT"); }, "", kBadChars, "USMSFT"},
        {"no symbol after the market", [&] { v->SymbolEntry().SetWindowText("fr:"); }, "", kEnterSymbol, "USMSFT"},
        {"a futures symbol", [&] { Type(v, "\\esz6", false); }, "H2USESZ6", "", "USESZ6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoxes();
        c.type();
        Click(v, IDC_VWAP_CALCULATE);
        const Frames sent = DrainChartQueue();
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            // Compares the frame mark, the kind and key, and the comma after them: 1 + 7 + 1 = 9
            // characters for H1USIBM. The comma stops a longer key from passing, and the times
            // after it are left out.
            EXPECT_EQ(sent[0].substr(0, 1 + c.sent.size() + 1), "\x01" + c.sent + ",");
        }
        if (c.message.empty()) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, c.message);
            EXPECT_NE(Boxes()[0].text, kMessage322);
            EXPECT_NE(Boxes()[0].flags & pf::MB_ICONERROR, 0u);
        }
        EXPECT_EQ(v->GetSymbolKey(), c.key);
    }
    Type(v, "MSFT");
    ClearBoxes();
    // Keys that cannot stand in the request are not taken.
    for (const char* key : {"US", "USA,B", "US\x01X", "US\x03X"}) EXPECT_EQ(v->SetSymbol(key, 0), 0) << key;
    // The refused keys leave the earlier one standing. "US" has no symbol after the market, and
    // the others hold the field separator or a frame mark, which would break up the request.
    EXPECT_EQ(v->GetSymbolKey(), "USMSFT");

    ClearBoxes();
    // A leading dot gives instrument type 1, for which the click neither sends a request nor shows
    // a box.
    Type(v, ".msft");
    EXPECT_EQ(v->GetInstrumentType(), 1);
    Click(v, IDC_VWAP_CALCULATE);
    EXPECT_TRUE(DrainChartQueue().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(VwapTest, AReplyReachesOnlyTheWindowsOfItsSymbol) {
    CVWAPCalculation* msft = Open();
    CVWAPCalculation* ibm = Open();
    ASSERT_NE(msft, nullptr);
    ASSERT_NE(ibm, nullptr);
    Type(msft, "MSFT");
    Type(ibm, "IBM");

    Reply("h1USIBM,1200,123.4567");
    ASSERT_TRUE(PumpUntil([&] { return ibm->GetResultText() == "123.4567"; }));
    EXPECT_EQ(msft->GetResultText(), "");
    // A count of zero shows that the reply was not even queued for this window, rather than queued
    // and then ignored.
    EXPECT_EQ(msft->Ring()->GetStats().put, 0u);

    // A long value is cut to 30 characters; an empty third field empties the result.
    Reply("h1USMSFT,900,1234567890123456789012345678901234567890");
    ASSERT_TRUE(PumpUntil([&] { return !msft->GetResultText().empty(); }));
    EXPECT_EQ(msft->GetResultText(), "123456789012345678901234567890");
    Reply("h1USMSFT,0,");
    ASSERT_TRUE(PumpUntil([&] { return msft->GetResultText().empty(); }));
    EXPECT_EQ(ibm->GetResultText(), "123.4567");
    // The prefix of a key is another symbol; a reply without a third field empties the result.
    const uint64_t put = ibm->Ring()->GetStats().put;
    Reply("h1USIB,1,9.99");
    EXPECT_EQ(ibm->Ring()->GetStats().put, put);
    Reply("h1USIBM");
    ASSERT_TRUE(PumpUntil([&] { return ibm->GetResultText().empty(); }));
}

// Saving writes no bytes, so empty input is what loads back. Four zero bytes are refused rather
// than skipped, with an error that names the document kind.
TEST_F(VwapTest, TheDocumentHoldsNothing) {
    CVWAPCalculationDoc doc;
    EXPECT_TRUE(doc.StoreToBytes().empty());
    EXPECT_TRUE(doc.LoadFromBytes({}));
    const std::vector<uint8_t> stray = {0, 0, 0, 0};
    std::string error;
    EXPECT_FALSE(doc.LoadFromBytes(stray, &error));
    EXPECT_NE(error.find("VWAPCalculation"), std::string::npos) << error;
}

}  // namespace
