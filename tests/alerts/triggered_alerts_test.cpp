// The triggered-alerts window headless: the prepared event logs it shows when it opens, the
// events it takes live (from several threads, rows added on the user-interface thread only),
// P&L events in their colours, recolouring through the colour dialog, its 128-byte document, and
// the ways it opens (a new window, an ".ale" file, events arriving while it opens).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "alerts/AlertChildWnd.h"
#include "alerts/AlertEvents.h"
#include "alerts/AlertsView.h"
#include "alerts/AlertsViewDoc.h"
#include "alerts/PriceAlertView.h"
#include "platform/base/Codepage.h"
#include "platform/base/File.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/Frame.h"
#include "res/ids/TriggeredAlerts.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "trading/AlertRecords.h"

// Drives the triggered-alerts window without a screen, from event frames and log files to rows,
// colours and the stored document. A test writes logs if it needs them, opens a window, delivers
// frames to its view, and then pumps the message loop, since rows reach the lists only there.
// General events go to the upper list and engine events to the lower one, and both are compared
// top down, newest first. Logs have to be written before the window opens, and derived fixtures
// swap the registered factories to change the view or the frame.
void RegisterTriggeredAlertsKind();   // alerts/TriggeredAlertsKind.cpp

namespace {

using pf::COLORREF;
using pf::RGB;

// Expected colours come from the document class's own table, indexed by AlertColour, so a changed
// default does not break the row checks.
const AlertColours& Defaults() { return AlertsViewDocData::kDefaultColours; }

// Builds a general event with a fixed seven-character header: byte 1 is 'w', byte 3 is 'e', byte 5
// is 'g', and the kind starts at byte 7. The tests read frame[7] and e[5] directly, so the header
// must keep its length. Unused values stay as empty fields, which keeps the later ones in their
// places.
std::string General(const std::string& kind, const std::string& key, const std::string& v2 = "",
                    const std::string& v3 = "", const std::string& v4 = "", const std::string& v5 = "") {
    return "\x01w,e,g," + kind + "," + key + "," + v2 + "," + v3 + "," + v4 + "," + v5 + "\x03";
}

// The events the trade engine writes when a specific alert fires.
std::string PriceEvent(const char* symbol, int condition, double value, double trigger) {
    CPriceAlert a;
    a.SetSymbol(symbol);
    a.SetPriceKind(kAlertLastTrade);
    a.SetCondition(condition);
    a.SetValue(value);
    a.SetTriggerPrice(trigger);
    return FormatPriceAlertEvent(a);
}
// Leaves value and trigger price unset, because the profit or loss goes to the formatter as its
// own argument.
std::string PnlEvent(const char* symbol, int kind, int condition, double pnl) {
    CPriceAlert a;
    a.SetSymbol(symbol);
    a.SetPriceKind(kind);
    a.SetCondition(condition);
    return FormatPnlAlertEvent(a, pnl);
}
// The shown text of an engine event: the text after the event header, up to its condition.
std::string TextOf(const std::string& event) {
    // The header of an engine event is also seven characters. The text ends at the first comma or,
    // for a P&L event without a condition field, at the closing \x03, so a symbol or text
    // containing a comma would be cut short.
    std::string t = event.substr(7);
    return t.substr(0, t.find_first_of(",\x03"));
}

void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    // Opens for appending, so a second call on the same log adds newer lines below the older ones.
    // Binary mode keeps the bytes of the server's code page and the bare line feed unchanged.
    std::ofstream out(name, std::ios::binary | std::ios::app);
    for (const std::string& l : lines) out << l << '\n';
}

// One list row reduced to what the tests compare. The defaulted equality lets whole lists be
// compared in a single check, covering order and count as well as content.
struct ShownRow {
    std::string text;
    char kind;
    COLORREF colour;
    friend bool operator==(const ShownRow&, const ShownRow&) = default;
};
// Lets the test library print rows when a comparison fails. Hex output stays set on a stream, so
// it is switched back to decimal for whatever is printed next.
std::ostream& operator<<(std::ostream& o, const ShownRow& r) {
    return o << "{" << r.text << ", " << r.kind << ", " << std::hex << r.colour << std::dec << "}";
}
// Copies the rows from index 0, the top of the list, downwards. The result is a snapshot that
// later events do not change.
std::vector<ShownRow> Rows(CAlertListCtrl& list) {
    std::vector<ShownRow> out;
    for (int i = 0; i < list.GetRowCount(); ++i) {
        const CAlertListCtrl::Row r = list.GetRow(i);
        out.push_back({r.text, r.kind, r.colour});
    }
    return out;
}

// The kind with a view of the test's own; `floatingOnly`: only the floating frame.
void RegisterAlertsKindWith(pf::ViewFactory view, bool floatingOnly = false) {
    // With floatingOnly the ordinary frame factory is left empty, so a window that opens at all
    // has to come from the CAlertChildWnd1 factory.
    SetWindowKindFactories(WindowKind::Alerts,
                           WindowKindFactories{[]() -> std::unique_ptr<pf::Document> { return std::make_unique<CAlertsViewDoc>(); },
                                               floatingOnly ? pf::FrameFactory{} : [] { return new CAlertChildWnd; },
                                               [] { return new CAlertChildWnd1; }, std::move(view)});
}

class TriggeredAlertsTest : public test_support::DataWindowTest {
protected:
    TriggeredAlertsTest() : DataWindowTest(31953, "TriggeredAlertsTest") {}
    void RegisterKinds() override { RegisterTriggeredAlertsKind(); }

    // The registry lock is held for the lookup only; the returned pointer is used after it is
    // released. The cast gives null when the slot is empty or holds another type of window, which
    // callers check before going on.
    static CAlertsView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Alerts);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CAlertsView*>(reg.WindowAtLocked(slot));
    }
    // The slot does not steer the opening, it only says where the new window is expected: 0 for
    // the first, 1 for a second one opened beside it. Pending messages are run before the slot is
    // looked up.
    CAlertsView* Open(int slot = 0) {
        if (OpenNewWindow("Alerts") == 0) return nullptr;
        loop_.PumpPending();
        return InSlot(slot);
    }
    // The length travels as a short behind a pointer, so a frame must stay below 32,768 bytes. It
    // touches no fixture state, which lets the worker threads call it as well.
    static void Deliver(CAlertsView* v, const std::string& frame) {
        short n = static_cast<short>(frame.size());
        v->OnServerMessage(frame.data(), &n, 0);
    }
    // Delivered as the engine does, then waited for until the rows are shown (frames that are
    // not alert events stay out of the ring).
    void Feed(CAlertsView* v, const std::vector<std::string>& frames) {
        // The count is read before the first delivery, because the view may handle a frame while
        // later ones are still being sent. Reading it afterwards could set a target that is never
        // reached.
        uint64_t target = v->Handled();
        for (const std::string& f : frames) {
            // Adds one for an event frame and nothing for others. The size test comes first so
            // that bytes 1 and 3 exist. An event that ends up showing no row still counts as
            // handled.
            target += f.size() >= 6 && f[1] == 'w' && f[3] == 'e';
            Deliver(v, f);
        }
        // A failed assertion leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(PumpUntil([&] { return v->Handled() >= target; }));
        // Being handled is not yet being shown: the rows are added by messages on this thread, so
        // the loop runs once more before anyone reads the lists.
        loop_.PumpPending();
    }
    static CAlertListCtrl& Lower(CAlertsView* v) { return v->GetSpecificPane()->GetList(); }
};

TEST_F(TriggeredAlertsTest, GeneralEventsShowTheirKindsTextAndColourLiveAndReloaded) {
    // One frame with the text expected from live delivery and from the log. They are kept apart
    // because a key outside the US market shows its market code only when read from the log.
    struct Case {
        std::string frame;
        const char* live;     // nullptr: shown nowhere
        const char* logged;
        AlertColour colour;
    };
    // The last four cases must give no row: an unknown kind, a kind of two letters that begins
    // with a known one, a frame that is not an event, and an event of an unknown category.
    const std::vector<Case> cases = {
        {General("c", "USMSFT", "25.10", "25.00"), "MSFT crossed on bid price 25.10 and ask price 25.00 !",
         "MSFT crossed on bid price 25.10 and ask price 25.00 !", kAlertColourCrossed},
        {General("l", "USIBM", "130.5"), "IBM locked on price 130.5 !", "IBM locked on price 130.5 !", kAlertColourLocked},
        {General("h", "USAAPL", "", "", "190.25"), "AAPL reached intraday high on price 190.25 !",
         "AAPL reached intraday high on price 190.25 !", kAlertColourIntradayHigh},
        {General("w", "USAAPL", "", "", "150.5"), "AAPL reached intraday low on price 150.5 !",
         "AAPL reached intraday low on price 150.5 !", kAlertColourIntradayLow},
        {General("r", "USMSFT", "", "", "", "1000000"), "MSFT trading volume reached 1000000",
         "MSFT trading volume reached 1000000", kAlertColourVolumeReached},
        {General("u", "USMSFT", "", "", "25.50"), "MSFT trading price up reached 25.50",
         "MSFT trading price up reached 25.50", kAlertColourPriceUp},
        // Another market: the live text drops the market code, the reloaded one shows it.
        {General("d", "EUXYZ", "", "", "9.5"), "XYZ trading price down reached 9.5",
         "EU:XYZ trading price down reached 9.5", kAlertColourPriceDown},
        // The server's code page, in the frame and in the log alike.
        {General("u", "JP" + pf::Utf8ToCp932("トヨタ"), "", "", "2500"), "トヨタ trading price up reached 2500",
         "JP:トヨタ trading price up reached 2500", kAlertColourPriceUp},
        {General("x", "USMSFT", "1", "2", "3", "4"), nullptr, nullptr, kAlertColourCrossed},
        {General("uu", "USMSFT", "", "", "1"), nullptr, nullptr, kAlertColourCrossed},
        {"\x01w,s,x,MSFT\x03", nullptr, nullptr, kAlertColourCrossed},
        {"\x01w,e,q,u,USMSFT,,,1,\x03", nullptr, nullptr, kAlertColourCrossed},
    };
    std::vector<std::string> frames;
    for (const Case& c : cases) frames.push_back(c.frame);
    // The same frames serve first as the log and then as live events, so the two ways of reading
    // them are checked against one table.
    WriteLines(kGeneralAlertLogName, frames);

    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    std::vector<ShownRow> want;
    // Walks backwards because the last line of the log is the newest and belongs on top. The row's
    // kind is the letter at byte 7 of the frame.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        if (it->logged != nullptr) want.push_back({it->logged, it->frame[7], Defaults()[it->colour]});
    EXPECT_EQ(Rows(v->GetList()), want);

    ASSERT_NO_FATAL_FAILURE(Feed(v, frames));
    std::vector<ShownRow> live;
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        if (it->live != nullptr) live.push_back({it->live, it->frame[7], Defaults()[it->colour]});
    // Live rows go above those loaded from the log, which keep their order below, so eight live
    // and eight logged rows make sixteen.
    live.insert(live.end(), want.begin(), want.end());
    EXPECT_EQ(Rows(v->GetList()), live);
    EXPECT_EQ(Lower(v).GetRowCount(), 0);
}

TEST_F(TriggeredAlertsTest, PreparedLogsShowTheirLastThirtyEventsNewestFirstInTheirColours) {
    std::vector<std::string> general;
    for (int i = 0; i < 45; ++i) general.push_back(General("u", "USMSFT", "", "", std::to_string(i)));
    // This last line is no event. It must neither show nor use up one of the thirty places, so
    // number 44 is still on top and number 15 at the bottom.
    general.push_back("too short");
    WriteLines(kGeneralAlertLogName, general);
    std::vector<std::string> specific;
    // The condition cycles through 0, 1 and 2 while the trigger price rises from 25 to 64, so each
    // row can be traced back to its index.
    for (int i = 0; i < 40; ++i) specific.push_back(PriceEvent("USMSFT", i % 3, 1.0, 25.0 + i));
    specific.push_back(PnlEvent("USMSFT", kAlertSharePnl, kAlertGains, 12.5));
    specific.push_back(PnlEvent("USIBM", kAlertTradePnl, kAlertLoses, -40.25));
    // Three lines that give no row: a condition outside the known ones, a text without a condition
    // that is not a P&L event, and a line cut off after its header began. Being the newest, they
    // would push out valid rows if they were counted.
    specific.push_back("\x01w,e,\x04,MSFT odd condition,5,\x03");
    specific.push_back("\x01w,e,\x04,MSFT no condition\x03");
    specific.push_back("\x01w,e");
    WriteLines(kSpecificAlertLogName, specific);

    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    const std::vector<ShownRow> upper = Rows(v->GetList());
    ASSERT_EQ(upper.size(), 30u);
    for (size_t r = 0; r < upper.size(); ++r)
        EXPECT_EQ(upper[r], (ShownRow{"MSFT trading price up reached " + std::to_string(44 - r), 'u',
                                      Defaults()[kAlertColourPriceUp]}));

    const std::vector<ShownRow> lower = Rows(Lower(v));
    ASSERT_EQ(lower.size(), 30u);
    // The P&L events, which carry no condition field, show in the Loses and Gains colours.
    EXPECT_EQ(lower[0], (ShownRow{"IBM Trade P&L Loses -40.2500", '4', Defaults()[kAlertColourLoses]}));
    EXPECT_EQ(lower[1], (ShownRow{"MSFT Share P&L Gains 12.5000", '3', Defaults()[kAlertColourGains]}));
    // Indexed by the condition number, so the order here has to match conditions 0, 1 and 2 as the
    // events carry them.
    const AlertColour byCondition[] = {kAlertColourIncreasesBy, kAlertColourDecreasesBy, kAlertColourEqualsTo};
    for (size_t r = 2; r < lower.size(); ++r) {
        // Two P&L rows sit on top, leaving 28 price rows. Row 2 is event 39, and row 29 is event
        // 12.
        const int i = 39 - static_cast<int>(r - 2);
        EXPECT_EQ(lower[r], (ShownRow{TextOf(specific[static_cast<size_t>(i)]), static_cast<char>('0' + i % 3),
                                      Defaults()[byCondition[i % 3]]}))
            << r;
    }
    // Spells out one text in full, since the loop compares against the formatter's own output.
    // Event 39 has condition 39 % 3 = 0 and trigger price 25 + 39 = 64.
    EXPECT_EQ(lower[2].text, "MSFT Last Trade Increases by 1.0000 Dollars to a price of 64.0000");
}

TEST_F(TriggeredAlertsTest, WithoutLogsBothListsStartEmptyAndEngineEventsShowLive) {
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetList().GetRowCount(), 0);
    EXPECT_EQ(Lower(v).GetRowCount(), 0);
    const std::string gains = PnlEvent("USMSFT", kAlertSharePnl, kAlertGains, 3.0);
    const std::string loses = PnlEvent("USMSFT", kAlertTradePnl, kAlertLoses, -3.0);
    const std::string equals = PriceEvent("USIBM", kAlertEquals, 30.0, 30.0);
    // The second event has an unknown condition: it is counted as handled, so the wait ends, but
    // it leaves no row between its neighbours.
    ASSERT_NO_FATAL_FAILURE(Feed(v, {gains, "\x01w,e,\x04,MSFT odd,5,\x03", loses, equals}));
    EXPECT_EQ(Rows(Lower(v)), (std::vector<ShownRow>{
                                  {TextOf(equals), '2', Defaults()[kAlertColourEqualsTo]},
                                  {"MSFT Trade P&L Loses -3.0000", '4', Defaults()[kAlertColourLoses]},
                                  {"MSFT Share P&L Gains 3.0000", '3', Defaults()[kAlertColourGains]},
                              }));
    EXPECT_EQ(v->GetList().GetRowCount(), 0);
}

TEST_F(TriggeredAlertsTest, EventsFromSeveralThreadsKeepTheirOrderAndReachTheListsOnTheInterfaceThreadOnly) {
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    constexpr int kThreads = 3;
    constexpr int kEach = 400;   // together more than the ring's 1,000 slots
    // Each thread alternates between a general and an engine event, so 3 threads with 400 rounds
    // send 2,400 events, 1,200 for each list.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([v, t] {
            for (int i = 0; i < kEach; ++i) {
                Deliver(v, General("u", "UST" + std::to_string(t), "", "", std::to_string(i)));
                Deliver(v, "\x01w,e,\x04,T" + std::to_string(t) + " " + std::to_string(i) + ",1,\x03");
            }
        });
    // The message loop is not running here, so delivery has to finish without help from this
    // thread even when the ring fills up.
    for (std::thread& th : threads) th.join();
    // Every event was handled by the worker, and none reached a list without the loop.
    ASSERT_TRUE(test_support::WaitUntil([&] { return v->Handled() >= 2u * kThreads * kEach; }));
    // The wait above accepts more than the target; this excludes an event being counted twice.
    EXPECT_EQ(v->Handled(), 2u * kThreads * kEach);
    EXPECT_EQ(v->Ring()->GetStats().droppedMarketData, 0u);
    EXPECT_EQ(v->GetList().GetRowCount(), 0);
    EXPECT_EQ(Lower(v).GetRowCount(), 0);

    // Both lists stop at thirty rows although 1,200 events were sent to each, so older rows must
    // give way to newer ones.
    ASSERT_TRUE(PumpUntil([&] { return v->GetList().GetRowCount() == 30 && Lower(v).GetRowCount() == 30; }));
    // Top to bottom, each thread's events count down.
    auto check = [&](CAlertListCtrl& list, bool general) {
        // Starts at 400, one above the highest number sent, so the first row seen of each thread
        // passes. From then on a number must be strictly smaller than the one above it, which
        // catches repeats as well as swaps. Nothing is said about the order between threads, which
        // is not fixed.
        std::vector<int> last(kThreads, kEach);
        for (const ShownRow& r : Rows(list)) {
            int t = 0, i = 0;
            ASSERT_EQ(std::sscanf(r.text.c_str(), general ? "T%d trading price up reached %d" : "T%d %d", &t, &i), 2)
                << r.text;
            ASSERT_TRUE(t >= 0 && t < kThreads);
            EXPECT_LT(i, last[static_cast<size_t>(t)]) << r.text;
            last[static_cast<size_t>(t)] = i;
        }
    };
    check(v->GetList(), true);
    check(Lower(v), false);
    // The newest of all is on top.
    const std::string top = v->GetList().GetRow(0).text;
    // Whichever thread delivers last, its final general event carries number 399, so the top row
    // must contain that number for any interleaving.
    EXPECT_NE(top.find(std::to_string(kEach - 1)), std::string::npos) << top;
}

TEST_F(TriggeredAlertsTest, TheColourDialogRecoloursTheRowsAlreadyShown) {
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_NO_FATAL_FAILURE(Feed(v, {General("u", "USMSFT", "", "", "1"), General("c", "USIBM", "1", "2"),
                                     PriceEvent("USMSFT", kAlertIncreasesBy, 1.0, 26.0),
                                     PnlEvent("USMSFT", kAlertSharePnl, kAlertGains, 2.0)}));
    struct Pick {
        pf::UINT combo;
        int entry;
    };
    // Opens the colour dialog through the menu command, makes the picks and presses the given
    // button. The command is sent, not posted, so the dialog is finished when this returns.
    auto runDialog = [&](std::vector<Pick> picks, int button) {
        // Without this the new responder would be constructed while the old one still lived, and
        // the old one's destructor would run after it.
        responder_.reset();
        // The picks and the button are captured by copy because the responder stays installed
        // after this call, when the parameters are gone.
        responder_ = std::make_unique<pf::ScopedModalResponder>([&, picks, button](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind != pf::ModalKind::Dialog || r.templateId != IDD_ALERT_COLOR) return pf::ModalDefaultResult(r);
            for (const Pick& p : picks) dynamic_cast<pf::ComboBox*>(r.dialog->GetDlgItem(p.combo))->PickItem(p.entry);
            r.dialog->ClickDlgButton(button);
            return pf::kModalRunLoop;
        });
        v->SendMessage(pf::WM_COMMAND, ID_TA_COLORS, 0);
    };

    // Cancel changes nothing.
    runDialog({{IDC_AC_PRICE_UP, 9}}, pf::IDCANCEL);
    EXPECT_EQ(v->GetAlertsDoc()->colours, Defaults());
    // Row 1 is the price-up event: the crossed event was fed after it and took row 0.
    EXPECT_EQ(v->GetList().GetRow(1).colour, Defaults()[kAlertColourPriceUp]);

    runDialog({{IDC_AC_PRICE_UP, 9}, {IDC_AC_GAINS, 10}, {IDC_AC_GENERAL_BACK, 7}, {IDC_AC_SPECIFIC_TEXT, 12}}, pf::IDOK);
    const CAlertsViewDoc* doc = v->GetAlertsDoc();
    EXPECT_EQ(doc->GetColour(kAlertColourPriceUp), RGB(255, 0, 0));
    EXPECT_EQ(doc->GetColour(kAlertColourGains), RGB(0, 255, 0));
    // Only the row of the changed kind turns red; the crossed row keeps its default, so
    // recolouring goes by kind and not over the whole list.
    EXPECT_EQ(Rows(v->GetList()), (std::vector<ShownRow>{
                                      {"IBM crossed on bid price 1 and ask price 2 !", 'c', Defaults()[kAlertColourCrossed]},
                                      {"MSFT trading price up reached 1", 'u', RGB(255, 0, 0)},
                                  }));
    EXPECT_EQ(Lower(v).GetRow(0).colour, RGB(0, 255, 0));
    EXPECT_EQ(Lower(v).GetRow(1).colour, Defaults()[kAlertColourIncreasesBy]);
    // The background was picked for the general list and the text colour for the specific one, so
    // each setting is checked on the list it belongs to.
    EXPECT_EQ(v->GetList().GetListBackColor(), RGB(192, 192, 192));
    EXPECT_EQ(Lower(v).GetListTextColor(), RGB(0, 128, 255));

    // Later events take the new colours too.
    ASSERT_NO_FATAL_FAILURE(Feed(v, {General("u", "USMSFT", "", "", "2"), PnlEvent("USIBM", kAlertTradePnl, kAlertGains, 1.0)}));
    EXPECT_EQ(v->GetList().GetRow(0).colour, RGB(255, 0, 0));
    EXPECT_EQ(Lower(v).GetRow(0).colour, RGB(0, 255, 0));
}

TEST_F(TriggeredAlertsTest, TheDocumentIsA128ByteFileNamedByTheFirstFreeNumber) {
    CAlertsView* first = Open(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWindowName(), "Alerts1");
    const auto bytes = pf::ReadFileBytes(GetWindowDocumentPath("Alerts1.ale"));
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 128u);
    // Copies the four bytes instead of casting the pointer, since offsets such as 6 and 42 are not
    // aligned for a 32-bit read.
    auto i32 = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes->data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(0), 0);                 // always on top
    EXPECT_EQ((*bytes)[4], 128);          // character set
    EXPECT_EQ((*bytes)[5], 2);            // clip precision
    EXPECT_EQ(i32(6), 0);                 // escapement
    // The face name is stored in code page 932, not UTF-8. It takes 15 bytes here, so its closing
    // zero lies at 10 + 15 = 25, within the space before the height at 42.
    const std::string face = pf::Utf8ToCp932("ＭＳ Ｐゴシック");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()) + 10, face.size()), face);
    EXPECT_EQ((*bytes)[10 + face.size()], 0);
    EXPECT_EQ(i32(42), -12);              // height
    EXPECT_EQ((*bytes)[51], 3);           // output precision
    EXPECT_EQ((*bytes)[52], 50);          // pitch and family
    EXPECT_EQ((*bytes)[53], 1);           // quality
    EXPECT_EQ(i32(56), 400);              // weight
    // The colours fill the rest of the file, four bytes each from offset 64 in AlertColour order.
    // Reordering that enumeration would change the meaning of stored files.
    for (int c = 0; c < kAlertColourCount; ++c)
        EXPECT_EQ(static_cast<COLORREF>(i32(64 + 4 * static_cast<size_t>(c))), Defaults()[static_cast<size_t>(c)]) << c;

    CAlertsView* second = Open(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWindowName(), "Alerts2");
    EXPECT_TRUE(pf::ReadFileBytes(GetWindowDocumentPath("Alerts2.ale")).has_value());

    // The first closes: the next window takes its slot and its number again.
    first->GetParentFrame()->DestroyWindow();
    // Lets the closing run to its end, so that slot and number are free before the next window
    // asks for them.
    loop_.PumpPending();
    CAlertsView* third = Open(0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetWindowName(), "Alerts1");
}

TEST_F(TriggeredAlertsTest, DamagedDocumentsAreRefusedWhole) {
    // Values that differ from the defaults, so a load that quietly kept the defaults would fail
    // the round trip below.
    CAlertsViewDoc saved;
    saved.alwaysOnTop = 1;
    saved.SetColour(kAlertColourLoses, RGB(1, 2, 3));
    saved.font.height = -16;
    const std::vector<uint8_t> good = saved.StoreToBytes();
    ASSERT_EQ(good.size(), CAlertsViewDoc::kFileBytes);
    CAlertsViewDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes(good));
    EXPECT_EQ(doc.StoreToBytes(), good);

    // Returns a copy of the good file with four bytes replaced, so each case is damaged in one
    // place and is refused for that reason alone.
    auto with = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Covers wrong lengths on both sides and single fields out of range. The last case hits the
    // final colour, at 64 + 4 * 15 = 124, so the colour check has to run to the end of the file.
    const std::vector<Case> damaged = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one byte more", [&] { auto b = good; b.push_back(0); return b; }()},
        {"always on top 2", with(0, 2)},
        {"font height", with(42, 5000)},
        {"font weight", with(56, -1)},
        {"colour beyond 24 bits", with(64 + 4 * 15, 0x01000000)},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.what);
        CAlertsViewDoc d;
        // A colour unlike both the default and the file's makes a partial load or a reset visible:
        // after a refusal the document must store the same bytes as before.
        d.SetColour(kAlertColourCrossed, RGB(9, 9, 9));
        const std::vector<uint8_t> before = d.StoreToBytes();
        std::string err;
        EXPECT_FALSE(d.LoadFromBytes(c.bytes, &err));
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(d.StoreToBytes(), before);
    }

    // A damaged file opens the window from the defaults under a new name; the file stays.
    const std::string path = GetWindowDocumentPath("Alerts7.ale");
    const std::vector<uint8_t> broken = with(0, 7);
    ASSERT_TRUE(pf::WriteFileAtomic(path, broken));
    // Opening still reports 1 for the refused file, because a window does appear, only with
    // default settings.
    ASSERT_EQ(OpenWindowFile("Alerts", path), 1);
    loop_.PumpPending();
    CAlertsView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetAlertsDoc()->colours, Defaults());
    EXPECT_EQ(v->GetAlertsDoc()->alwaysOnTop, 0);
    // The window is not named Alerts7, so its own document does not land on the damaged file,
    // whose bytes are compared next.
    EXPECT_EQ(v->GetWindowName(), "Alerts1");
    EXPECT_EQ(pf::ReadFileBytes(path), broken);
    EXPECT_FALSE(Boxes().empty());
}

TEST_F(TriggeredAlertsTest, ResizingKeepsTheCaptionsTwentyHighAndTheTextColumnThirtyNarrower) {
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    // Both panes are handled through their common base class, so the same layout rules are checked
    // for the upper and the lower one.
    for (CFormViewUpdateWnd* pane : {static_cast<CFormViewUpdateWnd*>(v), static_cast<CFormViewUpdateWnd*>(v->GetSpecificPane())}) {
        pane->MoveWindow(0, 0, 420, 180, true);
        CAlertListCtrl& list = pane == v ? v->GetList() : Lower(v);
        EXPECT_EQ(list.GetColumnWidth(0), 0);
        // 420 wide less 30 leaves 390 for the text. Column 0 has no width and so stays out of
        // sight.
        EXPECT_EQ(list.GetColumnWidth(1), 390);
        const pf::RECT caption = pane->GetDlgItem(IDC_TA_CAPTION)->GetRectInParent();
        EXPECT_EQ(caption.Height(), 20);
        EXPECT_EQ(caption.Width(), 420);
        EXPECT_EQ(list.GetRectInParent().top, 20);
        EXPECT_EQ(pane->GetDlgItem(IDC_TA_CAPTION)->GetWindowText(), pane == v ? "General Alerts" : "Specific Alerts");
    }
}

TEST_F(TriggeredAlertsTest, TheContextMenuGreysAlwaysOnTopWithoutFloatingFrames) {
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    std::vector<std::string> items;
    uint32_t topState = 0;
    responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::ContextMenu) return pf::ModalDefaultResult(r);
        const pf::Menu& m = *r.menu->menu;
        // Read by position because a separator has no command; it shows up as the empty string in
        // the expected list.
        for (int i = 0; i < m.GetMenuItemCount(); ++i) items.push_back(m.GetMenuString(static_cast<uint32_t>(i), pf::MF_BYPOSITION));
        topState = m.GetMenuState(ID_TA_ALWAYS_ON_TOP, pf::MF_BYCOMMAND);
        // Zero chooses no command, so the menu closes without changing the window.
        return 0;
    });
    v->SendMessage(pf::WM_CONTEXTMENU, 0, 0);
    EXPECT_EQ(items, (std::vector<std::string>{"フォント", "色", "", "常に上部に", "名前をつけて 保存..."}));
    EXPECT_NE(topState & pf::MF_GRAYED, 0u);
}

// ---------------------------------------------------------------- opening

// An ".ale" file of either alert window opens the triggered-alerts window.
class AlertsFileOpenTest : public TriggeredAlertsTest {
protected:
    void RegisterKinds() override {
        RegisterTriggeredAlertsKind();
        // A stand-in for the setup window, whose files are ".ale" too.
        SetWindowKindFactories(WindowKind::AlertSetupView,
                               WindowKindFactories{[]() -> std::unique_ptr<pf::Document> { return std::make_unique<CAlertsViewDoc>(); },
                                                   [] { return new CChildFrame; }, [] { return new CChildFrame1; },
                                                   [] { return new CFormViewUpdateWnd; }});
    }
};

TEST_F(AlertsFileOpenTest, FileOpenOfAnAleFileOpensTheTriggeredAlertsWindow) {
    CAlertsViewDoc saved;
    saved.SetColour(kAlertColourPriceUp, RGB(4, 5, 6));
    // The file is named after the setup window and that kind is registered too, so neither the
    // name nor a missing rival explains why the alerts window opens.
    const std::string path = GetWindowDocumentPath("AlertSetupView3.ale");
    ASSERT_TRUE(saved.WriteToFile(path));
    ASSERT_NE(pf::GetDocManager()->OpenDocumentFile(path), nullptr);
    loop_.PumpPending();
    CAlertsView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    // A colour that only the file holds shows that its content was loaded, not just that a window
    // opened.
    EXPECT_EQ(v->GetAlertsDoc()->GetColour(kAlertColourPriceUp), RGB(4, 5, 6));
    EXPECT_NE(GetAlertFrameCore(v->GetParentFrame()), nullptr);
    EXPECT_EQ(GetWindowRegistry(WindowKind::AlertSetupView).OpenCount(), 0);
}

// Events that reach the window while it opens are in the logs it reads: each shows once, and
// one the log missed shows too.
std::vector<std::string> g_OpeningLogged;
// Globals, because the view factory takes no arguments and the view needs its events while it is
// being created. The test fills them before opening.
std::vector<std::string> g_OpeningUnlogged;

// Plays the part of events arriving during creation: it delivers them to itself from OnCreate,
// before the opening has finished.
class COpeningAlertsView : public CAlertsView {
protected:
    int OnCreate(pf::CREATESTRUCT* cs) override {
        // The base class creates its parts first, since the deliveries below go to its message
        // handler.
        const int r = CAlertsView::OnCreate(cs);
        for (const std::string& e : g_OpeningLogged) {
            // Byte 5 tells the two logs apart: 'g' for a general event, otherwise an engine event.
            // The line is written before the delivery, so the log already holds what then also
            // arrives live.
            WriteLines(e[5] == 'g' ? kGeneralAlertLogName : kSpecificAlertLogName, {AlertEventLogLine(e)});
            short n = static_cast<short>(e.size());
            OnServerMessage(e.data(), &n, 0);
        }
        for (const std::string& e : g_OpeningUnlogged) {
            short n = static_cast<short>(e.size());
            OnServerMessage(e.data(), &n, 0);
        }
        return r;
    }
};

class AlertsOpeningTest : public TriggeredAlertsTest {
protected:
    void RegisterKinds() override {
        RegisterAlertsKindWith([] { return new COpeningAlertsView; });
    }
};

TEST_F(AlertsOpeningTest, EventsDeliveredWhileTheWindowOpensShowOnce) {
    const std::string before = General("u", "USAAA", "", "", "1");
    WriteLines(kGeneralAlertLogName, {before});
    // The same BBB event occurs twice on purpose. Both are real events and must show as two rows,
    // so dropping repeats by text alone would fail.
    g_OpeningLogged = {General("u", "USBBB", "", "", "2"), PriceEvent("USCCC", kAlertDecreasesBy, 1.0, 9.0),
                       General("u", "USBBB", "", "", "2")};
    g_OpeningUnlogged = {General("d", "USDDD", "", "", "3")};
    CAlertsView* v = Open();
    ASSERT_NE(v, nullptr);
    loop_.PumpPending();
    // The log holds AAA, BBB, BBB and the live side brings BBB, BBB, DDD. Six entries become four
    // rows, with the unlogged DDD as the newest on top.
    EXPECT_EQ(Rows(v->GetList()), (std::vector<ShownRow>{
                                      {"DDD trading price down reached 3", 'd', Defaults()[kAlertColourPriceDown]},
                                      {"BBB trading price up reached 2", 'u', Defaults()[kAlertColourPriceUp]},
                                      {"BBB trading price up reached 2", 'u', Defaults()[kAlertColourPriceUp]},
                                      {"AAA trading price up reached 1", 'u', Defaults()[kAlertColourPriceUp]},
                                  }));
    EXPECT_EQ(Rows(Lower(v)), (std::vector<ShownRow>{{TextOf(g_OpeningLogged[1]), '1', Defaults()[kAlertColourDecreasesBy]}}));
    // Emptied because they outlive the test, and another view of this class would deliver them
    // again.
    g_OpeningLogged.clear();
    g_OpeningUnlogged.clear();
}

}  // namespace

namespace {

// With floating windows on, the window opens in the floating frame.
class FloatingAlertsTest : public TriggeredAlertsTest {
protected:
    void RegisterKinds() override {
        // Switched on before the kind is registered and the window opened, and set back in
        // TearDown, because the flag is shared by all tests of the process.
        g_FloatingWindows.store(1);
        RegisterAlertsKindWith([] { return new CAlertsView; }, true);
    }
    void TearDown() override {
        // The base class cleans up while the switch is still on, so a floating window is closed
        // under the setting it was opened with.
        TriggeredAlertsTest::TearDown();
        g_FloatingWindows.store(0);
    }
};

TEST_F(FloatingAlertsTest, TheFloatingFrameHoldsBothPanesAndTakesTheAlwaysOnTopSwitch) {
    CAlertsViewDoc saved;
    saved.alwaysOnTop = 1;
    const std::string path = GetWindowDocumentPath("Alerts5.ale");
    ASSERT_TRUE(saved.WriteToFile(path));
    ASSERT_EQ(OpenWindowFile("Alerts", path), 1);
    loop_.PumpPending();
    CAlertsView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    auto* frame = dynamic_cast<CAlertChildWnd1*>(v->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CSpecificAlertView* lower = frame->Core().GetSpecificView();
    // Frame and panes must agree on who belongs together: the frame's lower view is the one the
    // upper pane knows, it points back, and both use one document.
    ASSERT_EQ(lower, v->GetSpecificPane());
    EXPECT_EQ(lower->GetGeneralPane(), v);
    EXPECT_EQ(lower->GetAlertsDoc(), v->GetAlertsDoc());
    // The halves may differ by no more than the splitter's gap, as the height left over need not
    // divide evenly.
    EXPECT_LE(std::abs(v->GetClientRect().Height() - lower->GetClientRect().Height()), frame->Core().Splitter().GetSplitterGap());
    EXPECT_NE(frame->GetExStyle() & pf::WS_EX_TOPMOST, 0u);

    // The command has to change both the frame's style and the stored value; with one alone, the
    // window would come back differently when reopened.
    v->SendMessage(pf::WM_COMMAND, ID_TA_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(frame->GetExStyle() & pf::WS_EX_TOPMOST, 0u);
    EXPECT_EQ(v->GetAlertsDoc()->alwaysOnTop, 0);
}

}  // namespace
