// The option chain window: the chain request bytes, rows shown at the end marker, the rows'
// quote subscriptions through the real lists, the order line (row click, Buy, Cancel and
// their refusals, double click at the box limit), the underlying's header and title, links,
// and the ".optChain" document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "options/OptionChainListCtrl.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "ordertools/OrderDefaultsDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "options/StockBoxOptionsView.h"
#include "options/StockBoxOptionsViewDoc.h"
#include "platform/archive/Archive.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "shell/controls/TextRow.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/MDI.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/ThreeDButton.h"
#include "tests/support/DataWindowTest.h"
#include "tests/options/option_gate_table.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

// Wraps a record body in the wire's framing, start byte 0x01 and end byte 0x03. Helpers that
// compare whole frames go through it, so an expected frame here is exactly what the queue must
// hold, with nothing before or after it.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// An 'O' chain row of USMSFT: option symbol, then the option's Level I fields 1 to 19.
std::string ChainRow(const std::string& option, const std::string& ask = "2.55", const std::string& strike = "100") {
    // Only the ask and the strike vary. The tests lean on the fixed values: the row's last price
    // 2.50 is what a market order carries, its expiration DEC25 appears in the status line and the
    // ticket, and the default ask 2.55 becomes the limit price after a row click.
    return F("O0USMSFT," + option + ",C O,2.10,2.60,2.05,2.00,2.50,2.45," + ask +
             ",10,12,345,a12,a13,DEC25,a15,a16,a17,777," + strike);
}

// A Level I record ('6') of 26 fields given by number; a snapshot ends with 0x04.
std::string Level1(const std::string& key, const std::string& status, const std::vector<std::pair<int, std::string>>& fields,
                   bool snapshot) {
    // Fields are addressed by their number, so slot 0 is the key, slot 1 the status and unset
    // slots go out empty. The numbers passed in must lie within 0 to 25, because the indexing
    // below is unchecked.
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = status;
    for (const auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    std::string body = "6";
    // The key follows the kind character directly and a comma precedes every later field, so the
    // body always has 25 commas. For example key USMSFT with field 6 set to 101.5 gives "6USMSFT,Q
    // ,,,,,101.5," and then the remaining empty fields.
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return F(body + (snapshot ? "\x04" : ""));
}

// Empties the option queue and returns its frames in sending order. The lock is held for the whole
// loop so that Peek and Pop act on the same slot. Besides reading what a step sent, tests call it
// to throw away earlier frames so the next comparison sees only new ones.
std::vector<std::string> DrainOption() {
    std::vector<std::string> out;
    pf::CsGuard guard(g_OptionSendQueue.Lock());
    CSendSlot slot;
    while (g_OptionSendQueue.Peek(slot) == 1) {
        // The frame is copied by its stored length before Pop gives up the slot, so the result
        // doesn't depend on a terminating zero or on the slot staying filled.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_OptionSendQueue.Pop();
    }
    return out;
}

// The subscription bits a window holds for a symbol in the option table, or 0 when the symbol has
// no subscriber list. The lock covers both Find and MaskOf, since the list pointer refers to an
// entry of the shared table.
uint32_t OptionMask(const std::string& key, const CFormViewUpdateWnd* w) {
    pf::CsGuard g(g_OptionSubscriptions.Lock());
    const CSubscriberList* list = g_OptionSubscriptions.Find(key);
    return list != nullptr ? list->MaskOf(w) : 0;
}

// The same lookup in the main table, which carries the underlying's stock quotes. A chain window
// appears in both tables under its underlying, so tests check the two masks separately.
uint32_t MainMask(const std::string& key, const CFormViewUpdateWnd* w) {
    pf::CsGuard g(g_MainSubscriptions.Lock());
    const CSubscriberList* list = g_MainSubscriptions.Find(key);
    return list != nullptr ? list->MaskOf(w) : 0;
}

// Tells whether a frame was sent without fixing its position, for cases where the order between
// the two lists' requests is not part of the rule.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// ---------------------------------------------------------------- pure helpers

TEST(OptionChainRequest, EveryMonthCodeAndTheDecemberRequestByteForByte) {
    // The position in the string is the month list's selection: 0 gives 'D', 3 gives '1' and 14,
    // the last of the fifteen entries, gives 'C' for December.
    const char codes[] = "DEF123456789ABC";
    for (int sel = 0; sel < 15; ++sel) {
        SCOPED_TRACE(sel);
        EXPECT_EQ(ChainMonthCode(sel), codes[sel]);
        // The start byte is a literal of its own because a hex escape takes in every hex digit
        // after it: written together with the 'A', "\x01A" would be read as one escape instead of
        // two characters.
        EXPECT_EQ(BuildChainRequest(sel, "USIBM", 3), std::string("\x01" "A,4,") + codes[sel] + ",USIBM,1.6,3,1\x03");
    }
    EXPECT_EQ(BuildChainRequest(14, "USIBM", 12), std::string("\x01" "A,4,C,USIBM,1.6,12,1\x03"));
    // One past the last selection has no code, and the builder answers with an empty string. An
    // empty symbol does the same, so an incomplete choice yields no bytes to queue rather than a
    // malformed request.
    EXPECT_EQ(ChainMonthCode(15), 0);
    EXPECT_EQ(BuildChainRequest(15, "USIBM", 1), "");
    EXPECT_EQ(BuildChainRequest(0, "", 1), "");
}

// The side depends on the character before the last one. 'L' is the last call letter and 'M' the
// first put letter, which is why both sides of that border are tested. A symbol of fewer than two
// characters has no such character and belongs to neither list.
TEST(OptionChainRouting, TheCallPutRuleAndTheTitleCut) {
    struct Case {
        const char* symbol;
        ChainSide side;
    } cases[] = {{"MSQLA", ChainSide::Calls}, {"MSQMA", ChainSide::Puts}, {"LX", ChainSide::Calls},
                 {"ZX", ChainSide::Puts},     {"X", ChainSide::None},      {"", ChainSide::None}};
    for (const Case& c : cases) EXPECT_EQ(ChainSideOfSymbol(c.symbol), c.side) << c.symbol;

    // A company name is put after " -- ", and whatever already stands from the separator on is
    // replaced, so repeated symbol changes don't make the title grow. A title that begins with a
    // dash keeps nothing in front of the separator.
    EXPECT_EQ(ChainTitleWithCompany("OptionChain1", "IBM Corp"), "OptionChain1 -- IBM Corp");
    EXPECT_EQ(ChainTitleWithCompany("OptionChain1 -- IBM Corp", "Microsoft"), "OptionChain1 -- Microsoft");
    EXPECT_EQ(ChainTitleWithCompany("-x", "Y"), " -- Y");
}

// ---------------------------------------------------------------- the document

std::vector<uint8_t> DefaultFixture() {
    // Built by hand from the file's layout, independent of the document's own code.
    pf::Archive ar = pf::Archive::ForStoring();
    // Each value is written with an explicit width because the archive layout is made of exactly
    // these sizes. The damage offsets in the test below are counted from them, so a field added
    // here moves every patched position after it.
    ar << uint8_t{128} << uint8_t{2} << int32_t{0};
    const std::string face = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";   // ＭＳ Ｐゴシック
    // The face name takes a fixed 32-byte slot. Its 15 bytes are copied to the front and the
    // remaining 17 stay zero, so the fields after it start at the same offset whatever the name's
    // length.
    std::vector<uint8_t> faceBytes(32, 0);
    std::copy(face.begin(), face.end(), faceBytes.begin());
    ar.Write(faceBytes.data(), faceBytes.size());
    ar << int32_t{-12} << uint8_t{0} << int32_t{0} << uint8_t{3} << uint8_t{0x32} << uint8_t{1} << uint8_t{0}
       << uint8_t{0} << int32_t{400} << int32_t{0};
    // An empty string takes a single byte, which the test's offset arithmetic counts as the 1
    // between the font block and the link id.
    ar << std::string();          // symbol
    ar << int32_t{-1};            // link id
    // Of these seven selections the sixth is the month and the seventh the chain count, which is
    // how the damage table finds them at 5 * 4 and 6 * 4 past the start of the block.
    for (int i = 0; i < 7; ++i) ar << int32_t{0};
    ar << int32_t{0};             // always on top
    // The two column orders are interleaved, calls entry then puts entry, 50 pairs in all. Both
    // start as the identity, so the stream reads 0, 0, 1, 1, 2, 2 and so on.
    for (int32_t i = 0; i < 50; ++i) ar << i << i;
    // Thirteen widths for the calls and then thirteen for the puts: 80 for the first column, 90
    // for columns 2 and 12, and 70 for the others.
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 13; ++c) ar << int32_t{c == 0 ? 80 : c == 2 || c == 12 ? 90 : 70};   // expiration whole
    ar << int32_t{1} << int32_t{1} << int32_t{0};
    // The lists-shown byte, 3 when both lists are shown. Exactly three 32-bit values follow it, so
    // it sits 13 bytes from the end of the file, and the damage test finds it by that distance.
    ar << uint8_t{3};
    ar << int32_t{1} << int32_t{0} << int32_t{1};
    return ar.Bytes();
}

// The first comparison is against the hand-built bytes, not against a reload. A mistake made alike
// in storing and loading would survive a round trip but not this check.
TEST(OptionChainDoc, DefaultBytesRoundTripAndDamagedFilesRefusedWhole) {
    CStockBoxOptionsViewDoc doc;
    const std::vector<uint8_t> fixture = DefaultFixture();
    EXPECT_EQ(doc.StoreToBytes(), fixture);

    doc.symbol = "USIBM";
    doc.monthSelection = 14;
    doc.chainCount = 12;
    doc.listsShown = 1;
    // Entries 0 and 2 trade places so that the order stays a permutation. A loader that refuses
    // repeated columns would reject the file if only one of them were changed.
    doc.callsColumnOrder[0] = 2;
    doc.callsColumnOrder[2] = 0;
    doc.putsColumnWidth[5] = 33;
    doc.defaultQuantity = 7;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    CStockBoxOptionsViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    EXPECT_EQ(back.StoreToBytes(), bytes);
    EXPECT_EQ(back.symbol, "USIBM");
    EXPECT_EQ(back.callsColumnOrder[0], 2);

    // Each damage refuses the whole file and leaves the document as it was.
    auto patchInt = [&](size_t offset, int32_t v) {
        std::vector<uint8_t> b = fixture;
        // Stores the value low byte first, matching the archive's integers. The cast to unsigned
        // keeps the shift well defined for negative values too. For 15 the four bytes become 0x0F,
        // 0, 0, 0.
        for (int i = 0; i < 4; ++i) b[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return b;
    };
    // Header, face slot and metrics add up to 60 bytes. The selections therefore start at 65,
    // after the one-byte empty symbol and the four-byte link id. These sums must follow any change
    // to the fixture's layout.
    const size_t fontBytes = 1 + 1 + 4 + 32 + 4 + 1 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 4;
    const size_t selections = fontBytes + 1 + 4;   // after the empty symbol and the link id
    std::vector<uint8_t> trailing = fixture;
    trailing.push_back(0);
    std::vector<uint8_t> badLists = fixture;
    // The lists-shown byte, 13 from the end. The value 4 lies just above 3, the both-lists value,
    // so this tests the upper limit of the field.
    badLists[fixture.size() - 13] = 4;
    // The two cut files end one byte short and inside the font block, and the third has one byte
    // too many. A load therefore has to use up the file exactly, and the remaining entries each
    // break the range or the uniqueness of a single field.
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(fixture.begin(), fixture.end() - 1),   // truncated
        std::vector<uint8_t>(fixture.begin(), fixture.begin() + 40),
        trailing,
        patchInt(selections + 5 * 4, 15),                            // month selection
        patchInt(selections + 6 * 4, 100),                           // chain count
        patchInt(selections + 7 * 4, 2),                             // always on top
        patchInt(selections + 8 * 4, 1),                             // calls order repeats 1
        badLists,
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        CStockBoxOptionsViewDoc d;
        // A marker that differs from the fixture's stored count of 0. If the loader wrote fields
        // before it had checked the whole file, the marker would be overwritten and the last
        // expectation would fail.
        d.chainCount = 5;
        std::string error;
        EXPECT_FALSE(d.LoadFromBytes(damaged[i], &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(d.chainCount, 5);
    }
}

// ---------------------------------------------------------------- the window

class OptionChainTest : public test_support::DataWindowTest {
protected:
    OptionChainTest() : DataWindowTest(39215, "OptionChainTest") {}

    void RegisterKinds() override {
        SetWindowKindFactories(WindowKind::Options,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<CStockBoxOptionsViewDoc>(); },
                                   [] { return new CChildFrame; },
                                   [] { return new CChildFrame1; },
                                   [] { return new CStockBoxOptionsView; },
                               });
        // The order box is registered next to the chain itself because a double click on a row
        // opens one. Each kind supplies a document, its two frame types and its view.
        SetWindowKindFactories(WindowKind::OptionOrderBox,
                               WindowKindFactories{
                                   []() -> std::unique_ptr<pf::Document> { return std::make_unique<COptionOrderBoxDoc>(); },
                                   [] { return new CChildFrame; },
                                   [] { return new CChildFrame1; },
                                   [] { return new COptionOrderBox; },
                               });
    }

    void SetUp() override {
        DataWindowTest::SetUp();
        ResetSessionState();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
        // These three values are what the order line needs to let an order through: main
        // connection up, log-in data complete and no server lock. Refusal tests change one of them
        // and expect the matching status text.
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        // Orders go out without a question unless a test turns confirmation on, so the basic order
        // tests don't depend on the prepared answer.
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        // The counter is raised before use, so the first order of a test gets reference 42. Tests
        // look the ticket up under "42", which breaks if a test sends another order first or this
        // start value changes.
        SetOrderRefIdCounter(41);
        // The old responder is released before the new one is built. With a plain assignment the
        // new one would be constructed while the old one still existed, and the old one's
        // destructor would run last.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            // Message boxes are recorded and answered without anyone at the screen. A box without
            // Yes and No gets OK. For a confirmation, whileAsked_ runs first, so that the world
            // can change while the question is open, and only then is answer_ returned.
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.text);
                if ((r.flags & pf::MB_YESNO) == 0) return pf::IDOK;
                if (whileAsked_) whileAsked_();
                return answer_;
            }
            // Dialogs go to onDialog_ when a test has set one, which lets it fill in the members
            // as a user would. Without it they get the platform's default result.
            if (r.kind == pf::ModalKind::Dialog && onDialog_) return onDialog_(r);
            return pf::ModalDefaultResult(r);
        });
        DrainOption();
    }

    void TearDown() override {
        // The base teardown runs while the engine still exists, so code it triggers can still
        // reach it through the global pointer.
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
        // The global is cleared before the engine is destroyed, so at no moment does it point at a
        // deleted object.
        g_TradeEngine = nullptr;
        engine_.reset();
        ResetSessionState();
        DrainOption();
    }

    // Opens a chain window through the normal command and finds its view in the registry, since
    // the command returns only success or failure. Of several chain views it returns the one in
    // the highest slot. The result is null when the window could not be opened.
    CStockBoxOptionsView* Open() {
        if (OpenNewWindow("Options") == 0) return nullptr;
        loop_.PumpPending();
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Options);
        // WindowAtLocked expects the caller to hold the registry's lock, which here covers the
        // entire scan.
        pf::CsGuard g(reg.Lock());
        CStockBoxOptionsView* last = nullptr;
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* v = dynamic_cast<CStockBoxOptionsView*>(reg.WindowAtLocked(i))) last = v;
        return last;
    }

    // A view showing USMSFT (typed), its requests drained.
    CStockBoxOptionsView* OpenOnMsft() {
        CStockBoxOptionsView* v = Open();
        if (v == nullptr) return nullptr;
        v->SetSymbol("USMSFT", 0);
        // The order line compares the entry's text with the window's symbol and refuses an order
        // when they differ. The entry must therefore read MSFT, the symbol without its US prefix,
        // before any Buy or Sell can pass.
        if (pf::Wnd* e = v->GetDlgItem(IDC_CHN_SYMBOL)) e->SetWindowText("MSFT");
        test_support::DrainMainQueue();
        DrainOption();
        return v;
    }

    // From a second thread, as the dispatcher sends them; then pumps until the ring is empty.
    bool Feed(CStockBoxOptionsView* v, const std::vector<std::string>& frames, int source) {
        // The view receives the frames on another thread, while the rows change on the test thread
        // when it pumps. Capturing by reference is sound because the thread is joined before the
        // function goes on.
        std::thread t([&] {
            for (const std::string& f : frames) {
                short n = static_cast<short>(f.size());
                v->OnServerMessage(f.data(), &n, source);
            }
        });
        // Joining first means that every frame has been handed over before the wait starts.
        // Otherwise the ring could look empty between two frames and the pump would stop too
        // early. The result is false if the ring doesn't empty in time.
        t.join();
        return PumpUntil([&] { return v->Ring()->Pending() == 0; });
    }

    // Hands one frame to the view directly on the test thread, past the ring, so its effect can be
    // checked on the next line without pumping.
    void Apply(CStockBoxOptionsView* v, const std::string& f) { v->ApplyMessage(f.data(), static_cast<int>(f.size())); }

    // A chain of calls C0..C(n-1) and puts P0..P(m-1), shown at its end marker.
    void Chain(CStockBoxOptionsView* v, int calls, int puts) {
        // The letter before the last decides the list: "MSQ10AL" has 'A' and is a call, "MSQ10MX"
        // has 'M' and is a put. Numbers start at 10 to keep two digits, so text order and row
        // order agree.
        std::vector<std::string> frames;
        for (int i = 0; i < calls; ++i) frames.push_back(ChainRow("MSQ" + std::to_string(10 + i) + "AL"));
        for (int i = 0; i < puts; ++i) frames.push_back(ChainRow("MSQ" + std::to_string(10 + i) + "MX"));
        frames.push_back(F("O0USMSFT,@"));
        // A failed assertion inside this helper returns from the helper alone. The calling test
        // continues, so later failures in it may be mere consequences of this one.
        ASSERT_TRUE(Feed(v, frames, 1));
        loop_.PumpPending();
    }

    // Selects and focuses the row and then sends the list's own notification to the view, so the
    // list state and the row in the message agree. Passing NM_DBLCLK instead of the default takes
    // the path that opens an order box.
    void ClickRow(CStockBoxOptionsView* v, COptionChainListCtrl* list, int row, pf::UINT code = pf::NM_CLICK) {
        list->SetItemState(row, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
        pf::NMITEMACTIVATE n;
        n.hdr.hwndFrom = list->GetSafeHwnd();
        n.hdr.idFrom = static_cast<pf::UINT_PTR>(list->GetDlgCtrlID());
        n.hdr.code = code;
        n.iItem = row;
        v->SendMessage(pf::WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<pf::LPARAM>(&n));
    }

    std::unique_ptr<CTradeEngine> engine_;
    std::vector<std::string> boxes_;
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    pf::INT_PTR answer_ = pf::IDYES;
    // Runs while a confirmation is open, before it is answered (the gate closing meanwhile).
    std::function<void()> whileAsked_;
};

TEST_F(OptionChainTest, NewWindowSendsNothingAndWritesItsFileAtOnce) {
    CStockBoxOptionsView* v = Open();
    ASSERT_NE(v, nullptr);
    // Without a symbol there is nothing to subscribe to and no chain to ask for, so both queues
    // must be empty.
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_TRUE(DrainOption().empty());
    const std::filesystem::path file = dir_ / "data" / "OptionChain1.optChain";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The defaults, with the window's link identity.
    CStockBoxOptionsViewDoc expected;
    // The link identity belongs to the open window, so it is copied over from the view. Every
    // other byte must equal an untouched document's.
    expected.linkId = LinkIdOf(v);
    EXPECT_EQ(bytes, expected.StoreToBytes());
    EXPECT_FALSE(v->IsControlEnabled(IDC_CHN_BUY));
}

// The Level I rows of a narrow chain (a default layout's tile): each label is as wide as its text
// ("出来高:" wrapped in a share of w / 18) and the row ends inside the window.
TEST_F(OptionChainTest, LevelOneLabelsHoldTheirTextsInsideANarrowWindow) {
    CStockBoxOptionsView* v = Open();
    ASSERT_NE(v, nullptr);
    for (const int w : {500, 800}) {
        v->MoveWindow(0, 0, w, 400, false);
        const int cx = v->GetClientRect().right;
        // Makes sure that the window really took a usable width. In a collapsed client area the
        // checks below would say nothing about the layout.
        ASSERT_GT(cx, 400);
        for (const pf::UINT id : {IDC_CHN_HIGH_LABEL, IDC_CHN_LOW_LABEL, IDC_CHN_CLOSE_LABEL, IDC_CHN_OPEN_LABEL, IDC_CHN_T_LABEL,
                                  IDC_CHN_LAST_LABEL, IDC_CHN_CHANGE_LABEL, IDC_CHN_SIZES_LABEL, IDC_CHN_EXCHANGE_LABEL,
                                  IDC_CHN_VOLUME_LABEL, IDC_CHN_T, IDC_CHN_VOLUME}) {
            const pf::Wnd* c = v->GetDlgItem(id);
            ASSERT_NE(c, nullptr);
            const pf::RECT r = c->GetRectInParent();
            // The two value cells in the list have no fixed caption to hold, so they are tested
            // for the right edge alone. Labels must satisfy both conditions at both widths.
            if (id != IDC_CHN_T && id != IDC_CHN_VOLUME)
                EXPECT_GE(r.right - r.left, TextWidthOf(*c)) << "label " << id << " \"" << c->GetWindowText() << "\" at " << cx;
            EXPECT_LE(r.right, cx) << "control " << id << " at " << cx;
        }
    }
}

TEST_F(OptionChainTest, ASymbolSubscribesAndTheDecemberCountTwelveRequestGoesOut) {
    CStockBoxOptionsView* v = Open();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetSymbol("USIBM", 0), 1);
    // One symbol change feeds two queues: the stock quote subscription goes to the main queue and
    // the chain request to the option queue. The 'D' and the 0 in the request are the untouched
    // month selection and count.
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,1,0,USIBM")});
    EXPECT_EQ(DrainOption(), std::vector<std::string>{F("A,4,D,USIBM,1.6,0,1")});
    EXPECT_EQ(MainMask("USIBM", v), 1u);
    // The window holds a different bit in each table, 1 for the stock quotes and 0x100 for the
    // options. Both are keyed by the underlying at this point, as no rows have arrived.
    EXPECT_EQ(OptionMask("USIBM", v), 0x100u);
    EXPECT_TRUE(v->IsControlEnabled(IDC_CHN_BUY));

    auto* month = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_CHN_MONTH));
    ASSERT_NE(month, nullptr);
    month->SetCurSel(14);   // "DEC"
    v->OnMonthClosed();
    v->RequestChain(12);
    // Only the last frame is compared, because closing the month list may send a request of its
    // own before the one with count 12.
    const std::vector<std::string> sent = DrainOption();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), std::string("\x01" "A,4,C,USIBM,1.6,12,1\x03"));
    EXPECT_EQ(v->GetChainDoc()->monthSelection, 14);
    EXPECT_EQ(v->GetChainDoc()->chainCount, 12);

    // The count stays within 0..99 and a refused step sends nothing.
    v->RequestChain(99);
    // The requests that set up each border value are discarded, so an empty queue afterwards shows
    // that the step beyond 99, or below 0, was refused. The step from 0 to 1 then shows that the
    // control still works and kept December's 'C'.
    DrainOption();
    v->OnCountUp();
    EXPECT_TRUE(DrainOption().empty());
    EXPECT_EQ(v->GetChainCount(), 99);
    v->RequestChain(0);
    DrainOption();
    v->OnCountDown();
    EXPECT_TRUE(DrainOption().empty());
    v->OnCountUp();
    EXPECT_EQ(DrainOption(), std::vector<std::string>{F("A,4,C,USIBM,1.6,1,1")});

    // Leaving the symbol drops both subscriptions.
    v->SetSymbol("USMSFT", 0);
    EXPECT_EQ(MainMask("USIBM", v), 0u);
    EXPECT_EQ(OptionMask("USIBM", v), 0u);
}

TEST_F(OptionChainTest, RowsShowAtTheEndMarkerAndVisibleRowsGetQuoteSubscriptions) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    COptionChainListCtrl* calls = v->GetCallsList();
    COptionChainListCtrl* puts = v->GetPutsList();
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(puts, nullptr);

    // Without the end marker the rows are stored but not shown, so GetRowCount already counts them
    // while GetItemCount stays 0. The put goes to its own list even though it arrives between two
    // calls.
    ASSERT_TRUE(Feed(v, {ChainRow("MSQ10AL"), ChainRow("MSQ10MX"), ChainRow("MSQ11AL")}, 1));
    EXPECT_EQ(calls->GetItemCount(), 0);
    EXPECT_EQ(calls->GetRowCount(), 2);
    EXPECT_EQ(puts->GetRowCount(), 1);
    ASSERT_TRUE(Feed(v, {F("O0USMSFT,@")}, 1));
    loop_.PumpPending();
    EXPECT_EQ(calls->GetItemCount(), 2);
    EXPECT_EQ(puts->GetItemCount(), 1);
    EXPECT_EQ(calls->GetItemText(1, 0), "MSQ11AL");

    // The shown rows' quotes are subscribed in the view's name, with their frames.
    const std::vector<std::string> subs = DrainOption();
    // The frames are searched for rather than compared as a list, since calls and puts subscribe
    // independently of each other.
    EXPECT_TRUE(Contains(subs, F("A,3,0,MSQ10AL"))) << subs.size();
    EXPECT_TRUE(Contains(subs, F("A,3,0,MSQ11AL")));
    EXPECT_TRUE(Contains(subs, F("A,3,0,MSQ10MX")));
    EXPECT_EQ(OptionMask("MSQ11AL", v), 0x100u);

    // A quote for a shown row reaches it through the view's routing; a two-character symbol
    // is dropped before any ring.
    ASSERT_TRUE(Feed(v, {F("3MSQ11AL,C O,3.10,5,3.20,6"), F("3AL,C O,9,9,9,9")}, 1));
    // A second wait is needed because a quote passes through two rings: Feed returns once the
    // view's ring is empty, but the list applies the quote from its own ring afterwards.
    EXPECT_TRUE(PumpUntil([&] { return std::string(calls->GetRow(1)->Field(COptionChainRow::kBid)) == "3.10"; }));
    // Of the two quotes just one was put into a list's ring. By its letters "AL" would count as a
    // call, so it is the length of the symbol that stops the other one.
    EXPECT_EQ(calls->QuoteRing().GetStats().put + puts->QuoteRing().GetStats().put, 1u);

    // A new symbol clears the rows and their subscriptions.
    v->SetSymbol("USIBM", 0);
    EXPECT_EQ(calls->GetItemCount(), 0);
    // The mask and the frame are checked separately: the table entry must be gone, and the server
    // must have been told to stop sending.
    EXPECT_EQ(OptionMask("MSQ11AL", v), 0u);
    const std::vector<std::string> unsubs = DrainOption();
    EXPECT_TRUE(std::any_of(unsubs.begin(), unsubs.end(), [](const std::string& f) {
        return f.rfind("\x01" "D,", 0) == 0 && f.find(",MSQ11AL\x03") != std::string::npos;
    }));

    // "$" empties both lists and says so.
    Chain(v, 1, 1);
    ASSERT_TRUE(Feed(v, {F("O0USIBM,$")}, 1));
    EXPECT_EQ(calls->GetItemCount(), 0);
    EXPECT_EQ(puts->GetItemCount(), 0);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), pf::LoadString(IDS_DATA_NOT_PERMITTED) + " 'USIBM'.(Option)");
}

TEST_F(OptionChainTest, BothListsUncheckedAreHiddenWhileTheChainIsStillKept) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    v->OnTogglePuts();
    v->OnToggleCalls();
    EXPECT_FALSE(v->GetCallsList()->IsWindowVisible());
    EXPECT_FALSE(v->GetPutsList()->IsWindowVisible());
    EXPECT_EQ(v->GetChainDoc()->listsShown, 0);
    v->RequestChain(2);
    // The request goes out with both lists hidden. Visibility decides what is drawn, not whether
    // the chain is fetched or its rows are kept.
    EXPECT_EQ(DrainOption(), std::vector<std::string>{F("A,4,D,USMSFT,1.6,2,1")});
    Chain(v, 2, 0);
    EXPECT_EQ(v->GetCallsList()->GetItemCount(), 2);
    v->OnToggleCalls();
    EXPECT_TRUE(v->GetCallsList()->IsWindowVisible());
}

TEST_F(OptionChainTest, RowClickBuyAndCancelFollowTheServersId) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 2, 1);
    DrainOption();
    // Row 1 is the second call, so a handler that took the first row regardless would show
    // MSQ10AL. The price field takes the row's ask, 2.55, and not its last price of 2.50.
    ClickRow(v, v->GetCallsList(), 1);
    EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), "MSQ11AL   DEC25   100   CALL");
    EXPECT_EQ(v->ControlText(IDC_CHN_PRICE), "2.55");
    EXPECT_EQ(v->ControlText(IDC_CHN_QUANTITY), "1");

    // Supplies what the ticket needs from the underlying: field 6, its last price, becomes the
    // second price 101.5, and field 25 gives the currency with its first letter dropped, so "TUSD"
    // becomes USD.
    Apply(v, Level1("USMSFT", "Q  ", {{6, "101.5"}, {25, "TUSD"}}, true));
    v->OnBuy();
    const std::vector<std::string> frames = test_support::DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u);
    // The first order of the test, found under the reference that follows the counter's start
    // value of 41.
    const std::shared_ptr<CTicketList> versions = engine_->GetWorkingOrders()->FindEntry("42");
    ASSERT_NE(versions, nullptr);
    const CTicketPtr t = versions->GetNewest();
    EXPECT_EQ(t->GetOrderKind(), 'O');
    EXPECT_STREQ(t->GetSymbol(), "MSQ11AL");
    EXPECT_STREQ(t->GetUnderlying(), "USMSFT");
    EXPECT_STREQ(t->GetRoute(), "SIS");
    EXPECT_STREQ(t->GetMMID(), "CBOE");
    EXPECT_STREQ(t->GetOpenCloseCode(), "OP");
    EXPECT_STREQ(t->GetContractText(), "DEC25");
    EXPECT_STREQ(t->GetCurrency(), "USD");
    EXPECT_EQ(t->GetOptionRight(), '1');
    EXPECT_EQ(t->GetSide(), 'B');
    EXPECT_DOUBLE_EQ(t->GetPrice(), 2.55);
    EXPECT_DOUBLE_EQ(t->GetStrike(), 100);
    EXPECT_DOUBLE_EQ(t->GetSecondPrice(), 101.5);
    // Dark red marks an order that is still on its way or merely accepted. It turns green with the
    // execution further down, so the colour tells a fill from a confirmation.
    EXPECT_EQ(v->statusColor, pf::RGB(128, 0, 0));

    // Another window's confirmation changes nothing; ours swaps in the server's id.
    Apply(v, F("oS,77,SRV77,other"));
    // The record named reference 77, which is not this window's order, so the reference must still
    // be 42. Without that comparison, Cancel would later aim at another window's order.
    EXPECT_EQ(v->lastOrderRefText, "42");
    Apply(v, F("oS,42,SRV42,accepted"));
    EXPECT_EQ(v->lastOrderRefText, "SRV42");
    EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), "accepted");
    EXPECT_EQ(v->statusColor, pf::RGB(128, 0, 0));
    Apply(v, F("mE,SRV42,filled"));
    EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), "filled");
    EXPECT_EQ(v->statusColor, pf::RGB(0, 128, 0));

    // Cancel follows the swapped id (the engine keeps the entry under it).
    ASSERT_EQ(engine_->GetWorkingOrders()->RenameEntry("42", "SRV42"), 1);
    v->OnCancelOrder();
    const std::vector<std::string> cancel = test_support::DrainMainQueue();
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].substr(0, 3), "\x01" "C,");
    // The order stays in the working list after the cancel request. Its newest version has status
    // 'A', which is how the pending cancel is recorded.
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("SRV42")->GetNewest()->GetStatus(), 'A');
}

// The form's owner-drawn Buy and Sell are the window's colour buttons: they paint their
// captions on their faces, and a click on one reaches the order line.
TEST_F(OptionChainTest, BuyAndSellAreDrawnInTheirColoursAndTheirClicksOrder) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    struct Case {
        pf::UINT id;
        const char* caption;
        pf::COLORREF face;
    } const cases[] = {{IDC_CHN_BUY, "買い", pf::RGB(0, 174, 0)}, {IDC_CHN_SELL, "売り", pf::RGB(255, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* b = dynamic_cast<C3dButton*>(v->GetDlgItem(c.id));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->IsWindowEnabled());
        // Repaints at once, so the picture read next shows the button in its enabled state and not
        // one drawn before the symbol was set.
        b->Invalidate();
        b->UpdateWindow();
        const auto picture = b->GetPicture();
        ASSERT_NE(picture, nullptr);
        const pf::RECT rc = b->GetClientRect();
        // Samples the middle of the button. The value 0xABCDEF equals neither of the expected
        // faces, so a button that painted nothing can't pass by chance.
        EXPECT_EQ(pf::ColorAt(*picture, pf::POINT{rc.right / 2, rc.bottom / 2}, 0xABCDEF), c.face);
        const auto texts = pf::FindText(*picture, c.caption);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->color, pf::RGB(1, 1, 1));
    }

    Chain(v, 1, 0);
    ClickRow(v, v->GetCallsList(), 0);
    test_support::DrainMainQueue();
    // Clicks the button itself instead of calling OnBuy, which also tests the route from the
    // control to the order line. Pumping delivers what the click posted.
    dynamic_cast<C3dButton*>(v->GetDlgItem(IDC_CHN_BUY))->Click();
    loop_.PumpPending();
    EXPECT_EQ(test_support::DrainMainQueue().size(), 1u);
    const std::shared_ptr<CTicketList> versions = engine_->GetWorkingOrders()->FindEntry("42");
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->GetNewest()->GetSide(), 'B');
}

TEST_F(OptionChainTest, OrderLineRefusalsLeaveNoWorkingOrder) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 1);
    // Selects an entry by its text, so the cases don't depend on the order of the list, and then
    // calls the view's handler so that its open/close code follows the combo.
    auto selectOpenClose = [&](const char* item) {
        auto* combo = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_CHN_OPEN_CLOSE));
        combo->SetCurSel(combo->FindStringExact(-1, item));
        v->OnOrderComboChanged(IDC_CHN_OPEN_CLOSE);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool buy;
        std::string text;
    };
    const std::string mismatch =
        "Current symbol does not match current quote.Please Enter Symbol and Press ENTER button to make order.";
    // Each case breaks one precondition and names the text it must produce. "no row" also types a
    // price, so an empty price can't be the reason for the refusal. "quantity 0" steps down once
    // from the 1 that the row click has set.
    const std::vector<Case> cases = {
        {"login", [] { g_LoginDataDone.store(0); }, true, pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"main down", [] { g_MainConnected.store(0); }, false, pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"lock", [] { g_ServerLock.store(1); }, true, pf::LoadString(IDS_SERVER_LOCKED)},
        {"typed", [&] { v->GetDlgItem(IDC_CHN_SYMBOL)->SetWindowText("IBM"); }, true, mismatch},
        {"no row", [&] { v->ResetOrderFields(); v->SetControlText(IDC_CHN_PRICE, "1"); }, true,
         pf::LoadString(IDS_CHN_SELECT_ITEM)},
        {"quantity 0", [&] { v->OnQuantityDown(); }, true, pf::LoadString(IDS_QUANTITY_ZERO)},
        {"price 0", [&] { v->SetControlText(IDC_CHN_PRICE, "0"); }, false, pf::LoadString(IDS_PRICE_ZERO)},
        {"price below 0", [&] { v->SetControlText(IDC_CHN_PRICE, "-0.05"); }, true, pf::LoadString(IDS_PRICE_ZERO)},
        {"cover by buy", [&] { selectOpenClose("COVER"); }, true, pf::LoadString(IDS_CHN_NO_COVER_BY_BUY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an order that would pass: gate open, entry matching the symbol,
        // row chosen with its price and quantity filled in. Only then does arrange spoil one
        // thing, so the cases don't affect each other.
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        v->GetDlgItem(IDC_CHN_SYMBOL)->SetWindowText("MSFT");
        ClickRow(v, v->GetCallsList(), 0);
        c.arrange();
        if (c.buy) v->OnBuy(); else v->OnSell();
        EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), c.text);
        EXPECT_TRUE(test_support::DrainMainQueue().empty());
        // A refused order must leave no ticket. One that stayed in the working list would look
        // like a live order although no frame was queued for it.
        EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
        // COVER would outlast its own case, because this choice belongs to the combo, so it is set
        // back to OPEN after each one.
        selectOpenClose("OPEN");
    }

    // Sell with "COVER" goes; a put row turns "COVER" back to "OPEN".
    ClickRow(v, v->GetCallsList(), 0);
    selectOpenClose("COVER");
    EXPECT_EQ(v->GetChainDoc()->openCloseSelection, 2);   // "COVER" in the window's first order
    v->OnSell();
    EXPECT_EQ(test_support::DrainMainQueue().size(), 1u);
    ClickRow(v, v->GetPutsList(), 0);
    EXPECT_EQ(v->openCloseCode, "OP");
    EXPECT_EQ(v->right, "PUT");

    // A confirmation answered No, and then a throttled second buy on "AMEX", leave no trace.
    g_ConfirmOrders.store(1);
    // With confirmation on and the answer No, the order has passed all checks and is stopped only
    // by the question, so the queue has to stay empty.
    answer_ = pf::IDNO;
    ClickRow(v, v->GetCallsList(), 0);
    v->OnBuy();
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    answer_ = pf::IDYES;
    auto* exchange = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_CHN_EXCHANGE_COMBO));
    exchange->SetCurSel(1);   // "AMEX"
    v->OnOrderComboChanged(IDC_CHN_EXCHANGE_COMBO);
    // The earlier sale is still in the working list, so the counts are compared with this starting
    // value and not with fixed numbers.
    const int before = engine_->GetWorkingOrders()->Count();
    v->OnBuy();
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), before + 1);
    ClickRow(v, v->GetCallsList(), 0);
    v->OnBuy();
    // The first AMEX buy went out and the second follows at once. It is refused with its own text,
    // and the count stays at one more than before.
    EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), pf::LoadString(IDS_CHN_THROTTLED));
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), before + 1);
}

// The order line's Buy and Sell, its Cancel and the cancel-last command against every refusal
// of the order gate: the status line says why, nothing is queued, no order or cancel version
// stays behind, and nothing goes once the connection and the log-in data are back.
TEST_F(OptionChainTest, OrderLineAndCancelsAreRefusedByEveryGateConditionAndNothingGoesLater) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 1);
    // One order that left, for the cancels to reach.
    ClickRow(v, v->GetCallsList(), 0);
    v->OnBuy();
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << v->ControlText(IDC_CHN_STATUS);
    // Builds an action that sends the view the same command message as a button press. The control
    // is looked up when the action runs, not when the table is built.
    auto click = [v](pf::UINT id) {
        return [v, id] {
            pf::Wnd* b = v->GetDlgItem(id);
            ASSERT_NE(b, nullptr);
            v->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::BN_CLICKED), b->GetSafeHwnd().ToLParam());
        };
    };
    auto priceZero = [v] { v->SetControlText(IDC_CHN_PRICE, "0"); };
    test_support::GateTable table;
    table.entries = {
        {"Buy", click(IDC_CHN_BUY), priceZero},
        {"Sell", click(IDC_CHN_SELL), priceZero},
        {"Cancel", click(IDC_CHN_CANCEL), nullptr},
        {"cancel last", [v] { v->SendMessage(pf::WM_COMMAND, 249, 0); }, nullptr},
    };
    // Runs before the table's attempts. It chooses a row, so the order line is complete, and
    // clears the status, the boxes and the queue, so that whatever is found afterwards comes from
    // the attempt being tested.
    table.arrange = [this, v] {
        ClickRow(v, v->GetCallsList(), 0);
        v->SetControlText(IDC_CHN_STATUS, "");
        boxes_.clear();
        test_support::TakeQueuedOrders();
    };
    // A refusal may appear in the status line or in a message box, so both are joined before the
    // table looks for the reason.
    table.said = [this, v] { return test_support::LineAndBoxes(v->ControlText(IDC_CHN_STATUS), boxes_); };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    test_support::RunGateTable(table);
}

// The gate closes while a confirmation is open (the connection lost, the log-in data asked for
// again, a server lock, the queue filled). A cancel then refused: the status line says why, the
// order stays working and stays the window's last, nothing is queued, and nothing goes after
// the reconnect and log-in. A buy then refused takes no throttle slot: the same buy goes at
// once when the gate opens, and only that one, having left, holds the slot.
TEST_F(OptionChainTest, RequestsRefusedAfterTheirConfirmationSayWhyAndChangeNothing) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 1);
    ClickRow(v, v->GetCallsList(), 0);
    v->OnBuy();
    ASSERT_EQ(test_support::TakeQueuedOrders().size(), 1u) << v->ControlText(IDC_CHN_STATUS);
    // Kept for comparison: a refused cancel must leave this reference alone, or a later Cancel
    // would no longer reach the order that is still working.
    const std::string lastOrder = v->lastOrderRefText;
    g_ConfirmOrders.store(1);
    // Gives the shared tables their access to this window: how to read and clear the status line,
    // the recorded boxes, the hook the responder runs while a question is open, the pump and the
    // working orders.
    const test_support::AskingWindow window{[v] { return v->ControlText(IDC_CHN_STATUS); },
                                            [v] { v->SetControlText(IDC_CHN_STATUS, ""); },
                                            &boxes_,
                                            &whileAsked_,
                                            [this] { loop_.PumpPending(); },
                                            [this] { return engine_->GetWorkingOrders().get(); }};
    test_support::RunGateTable(test_support::AskedTable(
        window,
        {{"Cancel", [v] { v->OnCancelOrder(); }, nullptr},
         {"cancel last", [v] { v->SendMessage(pf::WM_COMMAND, 249, 0); }, nullptr}},
        {}, [v, &lastOrder] { EXPECT_EQ(v->lastOrderRefText, lastOrder); }));

    // The buys go on AMEX, one order of a direction in 15 seconds: the second buy of each row
    // would be throttled had the refused one taken the slot.
    auto* exchange = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_CHN_EXCHANGE_COMBO));
    ASSERT_NE(exchange, nullptr);
    exchange->SetCurSel(exchange->FindStringExact(-1, "AMEX"));
    v->OnOrderComboChanged(IDC_CHN_EXCHANGE_COMBO);
    // The throttle runs on time, so the test moves the clock itself. With the real clock the
    // outcome would depend on how fast the rows run.
    pf::ManualClock clock;
    clock.SetNow(pf::LocalDateTime{2026, 3, 2, 10, 15, 0, 0, 1});
    pf::SetClockSource(&clock);
    // The global clock source points at a local object. This guard is declared after the clock and
    // so is destroyed before it, which takes the pointer back even when an assertion leaves the
    // test early.
    struct RestoreClock {
        ~RestoreClock() { pf::SetClockSource(nullptr); }
    } restore;
    option_gate::RunRefusedBuyTable(
        clock, window,
        {"Buy",
         [this, v] {
             // The row is chosen anew for every buy, so price and quantity are filled in even if
             // the previous attempt changed the order line.
             ClickRow(v, v->GetCallsList(), 0);
             v->OnBuy();
         },
         nullptr},
        [this] {
            // Removes what the previous row of the table left, in the engine as well as in the
            // queue, so each row counts its own orders from zero.
            engine_->ResetWorkingOrders();
            test_support::TakeQueuedOrders();
        },
        pf::LoadString(IDS_CHN_THROTTLED));
}

// The price field is disabled for a market order: whatever it holds, the order goes, carrying
// the option's last price from its row.
TEST_F(OptionChainTest, MarketOrderIsNotRefusedForItsDisabledPriceField) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 1);
    auto* type = dynamic_cast<pf::ComboBox*>(v->GetDlgItem(IDC_CHN_ORDER_TYPE));
    type->SetCurSel(type->FindStringExact(-1, "MKT"));
    v->OnOrderComboChanged(IDC_CHN_ORDER_TYPE);
    EXPECT_FALSE(v->GetDlgItem(IDC_CHN_PRICE)->IsWindowEnabled());
    int sent = 0;
    // Both values are refused for a priced order, as the refusal cases show, so an order that goes
    // out here proves that the field was not consulted.
    for (const char* typed : {"0", "-0.05"}) {
        SCOPED_TRACE(typed);
        ClickRow(v, v->GetPutsList(), 0);
        v->SetControlText(IDC_CHN_PRICE, typed);
        v->OnSell();
        const std::vector<std::string> frames = test_support::DrainMainQueue();
        ASSERT_EQ(frames.size(), 1u) << v->ControlText(IDC_CHN_STATUS);
        // The row's last price of 2.50, written with seven decimals, then quantity 1 and side S.
        // Its ask is 2.55, so the frame also shows which of the two prices was taken.
        EXPECT_NE(frames[0].find(",2.5000000,1,S,"), std::string::npos) << frames[0];
        EXPECT_NE(frames[0].find(",MKT,SIS,"), std::string::npos) << frames[0];
        EXPECT_EQ(engine_->GetWorkingOrders()->Count(), ++sent);
    }
}

TEST_F(OptionChainTest, QuickShareAndContractDefaultSettingsSetTheQuantity) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    CStockBoxOptionsViewDoc* doc = v->GetChainDoc();
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickShareDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        d->m_quantity = 9;
        return pf::IDOK;
    };
    // The dialog runs inside this call through the responder, so the new quantity is already in
    // the field and in the document when it returns.
    v->SendMessage(pf::WM_COMMAND, 481, 0);
    EXPECT_EQ(v->ControlText(IDC_CHN_QUANTITY), "9");
    EXPECT_EQ(doc->quantity, 9);

    struct Case {
        int userEnter, openPosition, typed, expected;
    };
    // With both flags set the typed 7 becomes the default quantity. With both clear the same 7 is
    // dropped and the default falls back to 1, in the document as well as in the order line.
    for (const Case& c : {Case{1, 1, 7, 7}, Case{0, 0, 7, 1}}) {
        onDialog_ = [&c](pf::ModalRequest& r) -> pf::INT_PTR {
            auto* d = dynamic_cast<CDefaultSettingsDlg*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            // "Contracts", without trade condition and time in force.
            EXPECT_EQ(d->m_sharesLabel, 0);
            EXPECT_EQ(d->m_hide, 1);
            d->m_quantity = c.typed;
            d->m_userEnter = c.userEnter;
            d->m_openPosition = c.openPosition;
            return pf::IDOK;
        };
        v->SendMessage(pf::WM_COMMAND, ID_CHN_DEFAULT_SETTINGS, 0);
        EXPECT_EQ(doc->userEnterQuantity, c.userEnter);
        EXPECT_EQ(doc->openPosition, c.openPosition);
        EXPECT_EQ(doc->defaultQuantity, c.expected);
        EXPECT_EQ(v->ControlText(IDC_CHN_QUANTITY), std::to_string(c.expected));
    }
}

// The hotkey cancels the newest open order of any window; an SNET order off the ECNs only
// after 6 whole seconds.
TEST_F(OptionChainTest, CancelLastOrderTakesTheNewestOpenOrderOfAnyWindow) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    pf::ManualClock clock;
    clock.SetNow(pf::LocalDateTime{2026, 3, 2, 10, 15, 0, 0, 1});
    pf::SetClockSource(&clock);
    struct ClockReset {
        ~ClockReset() { pf::SetClockSource(nullptr); }
    } reset;
    // Puts a ticket straight into the engine, as if some other window had sent it. AddFront makes
    // each one the newest, and the send time comes from the test's clock, so all three are the
    // same age.
    auto add = [&](const char* id, const char* route, int unfilled) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol("USIBM");
        t.SetRoute(route);
        t.SetMMID("MLCO");
        t.SetOrderId(id);
        t.SetQuantity(100);
        t.SetUnfilledQty(unfilled);
        t.SetStatus('S');
        t.SetSendTime(OrderTimeNow());
        engine_->GetWorkingOrders()->AddFront(t, id);
    };
    add("70", "ARCA", 100);
    add("71", "SNET", 100);
    // Although it is the newest, this order has nothing unfilled and is passed over, which makes
    // 71 the candidate.
    add("72", "ARCA", 0);   // nothing left to cancel
    // At 5,999 ms only 5 whole seconds have passed, so the cancel is refused with a message. It
    // doesn't fall back to order 70 either, as the empty queue shows. One more millisecond reaches
    // 6 seconds and the same command goes through.
    clock.Advance(5'999);
    v->SendMessage(pf::WM_COMMAND, 249, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], pf::LoadString(IDS_CANCEL_TOO_SOON));
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    clock.Advance(1);
    v->SendMessage(pf::WM_COMMAND, 249, 0);
    const std::vector<std::string> frames = test_support::DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "\x01" "C,71,,,,\x03");
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry("71")->GetNewest()->GetStatus(), 'A');
}

TEST_F(OptionChainTest, OpenPositionFlagTakesTheFreeLong) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 0);
    // With this flag a row click looks at the position held before it uses the default. The 4
    // differs from the usual 1 and from the 3 expected later, so each result can come from one
    // source only.
    v->GetChainDoc()->openPosition = 1;
    v->GetChainDoc()->defaultQuantity = 4;
    ClickRow(v, v->GetCallsList(), 0);
    EXPECT_EQ(v->ControlText(IDC_CHN_QUANTITY), "4");   // no long, no short

    // A long of 5 contracts with 2 pending sells leaves 3 free.
    CPositionTranche lot;
    lot.quantity = 5;
    lot.kind = 'O';
    lot.tradeType = 'C';
    ASSERT_TRUE(engine_->GetOptionCashLongs()->AddTranche(lot, "MSQ10AL"));
    // The total is set as well as the lot, so that the list reports 5 contracts for the symbol.
    ASSERT_TRUE(engine_->GetOptionCashLongs()->SetQuantity("MSQ10AL", 5));
    COrderTicket sell;
    sell.SetOrderKind('O');
    sell.SetSymbol("MSQ10AL");
    sell.SetSide('S');
    // The sell closes the position and none of it is filled, so its 2 contracts are already spoken
    // for. Offering all 5 again would oversell, hence 5 - 2 = 3.
    sell.SetOpenCloseCode("CL");
    sell.SetQuantity(2);
    sell.SetUnfilledQty(2);
    ASSERT_TRUE(engine_->GetWorkingOrders()->AddFront(sell, "900"));
    ClickRow(v, v->GetCallsList(), 0);
    EXPECT_EQ(v->ControlText(IDC_CHN_QUANTITY), "3");
}

TEST_F(OptionChainTest, DoubleClickOpensABoxOnlyWithinItsLimit) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    Chain(v, 1, 0);
    CWindowRegistry& boxes = GetWindowRegistry(WindowKind::OptionOrderBox);
    // A limit of 0 makes the first double click the refused one. The shared box symbol must stay
    // empty, or a box opened later could pick up a symbol that was meant for this one.
    boxes.SetLimit(0);
    ClickRow(v, v->GetCallsList(), 0, pf::NM_DBLCLK);
    loop_.PumpPending();
    EXPECT_EQ(boxes.OpenCount(), 0);
    EXPECT_EQ(g_OptionBoxSymbol.Get(), "");
    EXPECT_EQ(v->ControlText(IDC_CHN_STATUS), CStockBoxOptionsView::kBoxLimitText);
    EXPECT_EQ(pf::Wnd::GetFocus(), v->GetDlgItem(IDC_CHN_SYMBOL)) << "at the limit the focus returns to the symbol entry";

    boxes.SetLimit(1);
    ClickRow(v, v->GetCallsList(), 0, pf::NM_DBLCLK);
    loop_.PumpPending();
    EXPECT_EQ(boxes.OpenCount(), 1);
    // The new box learns its symbol through this shared value, which is set only when the limit
    // lets a box open.
    EXPECT_EQ(g_OptionBoxSymbol.Get(), "MSQ10AL");
    // The box the double click opened is the active child, in front, with the focus.
    pf::Wnd* box = nullptr;
    {
        pf::CsGuard g(boxes.Lock());
        for (int i = 0; i < boxes.Limit() && box == nullptr; ++i) box = boxes.WindowAtLocked(i);
    }
    ASSERT_NE(box, nullptr);
    pf::MDIChildWnd* active = main_->MDIGetActive();
    ASSERT_NE(active, nullptr);
    // The active child is a frame while the registry holds the view inside it, so the two are
    // compared by parentage and not by pointer.
    EXPECT_TRUE(active->IsChild(box));
    EXPECT_EQ(main_->GetClient().GetChildFrames().front(), active) << "the box's frame is not the top child";
    // The focus is on the box's first field, its text selected, so digits typed at once replace it.
    pf::Wnd* quantity = box->GetDlgItem(IDC_OB_QUANTITY);
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(pf::Wnd::GetFocus(), quantity);
    EXPECT_FALSE(quantity->GetWindowText().empty());
    // Typing replaces the quantity because the text is selected. If the box had only the focus,
    // the digits would join the old text and the result would not be "25".
    pf::InputInjector().TypeText("25");
    EXPECT_EQ(quantity->GetWindowText(), "25");
}

TEST_F(OptionChainTest, ChainWindowsBeyondTheLimitTakeNoSlotAndFreeNone) {
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Options);
    // With one slot, the second window has to close without touching the registry. If its closing
    // released a slot it never had, the first window would vanish from slot 0 while still open.
    reg.SetLimit(1);
    CStockBoxOptionsView* first = Open();
    ASSERT_NE(first, nullptr);
    OpenNewWindow("Options");   // refused: its frame closes itself
    loop_.PumpPending();
    EXPECT_EQ(reg.OpenCount(), 1);
    pf::CsGuard g(reg.Lock());
    EXPECT_EQ(reg.WindowAtLocked(0), first);
}

TEST_F(OptionChainTest, HeaderStatesFromTheUnderlyingsQuotes) {
    CStockBoxOptionsView* v = OpenOnMsft();
    ASSERT_NE(v, nullptr);
    v->GetDocument()->SetTitle("OptionChain1");
    Apply(v, Level1("USMSFT", "Q  ",
                    {{2, "0"}, {3, "0"}, {4, "0"}, {5, "100"}, {6, "101"}, {7, "100.9"}, {8, "101.1"}, {9, "3"},
                     {10, "4"}, {11, "5000"}, {20, "Microsoft"}, {25, "TUSD"}},
                    true));
    // Every price of the underlying in one notation, the record's as the updates'.
    EXPECT_EQ(v->ControlText(IDC_CHN_OPEN), "0.0000");
    EXPECT_EQ(v->ControlText(IDC_CHN_LOW), "0.0000");
    EXPECT_EQ(v->ControlText(IDC_CHN_LAST), "101.0000");
    EXPECT_EQ(v->ControlText(IDC_CHN_BID), "100.9000");
    EXPECT_EQ(v->ControlText(IDC_CHN_ASK), "101.1000");
    EXPECT_EQ(v->ControlText(IDC_CHN_SIZES), "3x4");
    // Last 101 less previous close 100 gives 1.0000, shown in green. The sizes in fields 9 and 10
    // are joined as "3x4", and the company name in field 20 goes into the title.
    EXPECT_EQ(v->ControlText(IDC_CHN_CHANGE), "1.0000");
    EXPECT_EQ(v->changeColor, pf::RGB(0, 128, 0));
    EXPECT_EQ(v->GetDocument()->GetTitle(), "OptionChain1 -- Microsoft");
    EXPECT_STREQ(v->quote.GetCurrency(), "USD");

    // A later snapshot is ignored; a non-snapshot with zeros leaves the values.
    Apply(v, Level1("USMSFT", "Q  ", {{6, "50"}, {20, "Other"}}, true));
    // The first snapshot fills the header and a second one for the same symbol is dropped whole,
    // so neither the 50 nor the other company name appears.
    EXPECT_EQ(v->ControlText(IDC_CHN_LAST), "101.0000");
    Apply(v, Level1("USMSFT", "Q  ", {{5, "0"}, {6, "0"}}, false));
    EXPECT_EQ(v->ControlText(IDC_CHN_LAST), "101.0000");

    // Trades: the low of 0 is set, a lower trade replaces it; volume by sub-kind.
    Apply(v, F("21USMSFT,x,99.5,100,x,6000"));
    // A stored low of 0 means that there is none yet, so the first trade at 99.5 sets it. Compared
    // as a plain number, 99.5 would not be below 0 and the low would stay at zero.
    EXPECT_EQ(v->ControlText(IDC_CHN_LOW), "99.5000");
    // For sub-kind 1 the fourth field is the day's volume itself, so 100 replaces the 5000 from
    // the snapshot and the later 6000 is not used. The sub-kind 2 trade that follows adds its
    // size, giving 200.
    EXPECT_EQ(v->ControlText(IDC_CHN_VOLUME), "100");
    EXPECT_EQ(v->ControlText(IDC_CHN_CHANGE), "-0.5000");
    EXPECT_EQ(v->changeColor, pf::RGB(255, 0, 0));
    Apply(v, F("22USMSFT,x,99.4,100"));
    EXPECT_EQ(v->ControlText(IDC_CHN_LOW), "99.4000");
    EXPECT_EQ(v->ControlText(IDC_CHN_VOLUME), "200");
    // The underlying's latest trade is also kept as the number an order carries as its second
    // price, so it must move with each trade and not just with the snapshot.
    EXPECT_DOUBLE_EQ(v->secondPrice, 99.4);

    // A bid equal to the previous one is red; sizes and the exchange cell.
    Apply(v, F("3USMSFT,QN ,100.9,7,101.2,8"));
    // The new bid equals the 100.9 from the snapshot. Only a rise is green: the next bid of 101.0
    // turns it, while an unchanged one counts as red.
    EXPECT_EQ(v->bidColor, pf::RGB(255, 0, 0));
    EXPECT_EQ(v->ControlText(IDC_CHN_ASK), "101.2000");
    EXPECT_EQ(v->ControlText(IDC_CHN_SIZES), "7x8");
    EXPECT_EQ(v->ControlText(IDC_CHN_EXCHANGE), "QN");
    Apply(v, F("3USMSFT,QN ,101.0,0,101.2,0"));
    EXPECT_EQ(v->bidColor, pf::RGB(0, 128, 0));

    // '4' "V" with 0 changes nothing; "V" with a value shows it.
    Apply(v, F("4VUSMSFT,x,0"));
    EXPECT_EQ(v->ControlText(IDC_CHN_VOLUME), "200");
    Apply(v, F("4VUSMSFT,x,777"));
    EXPECT_EQ(v->ControlText(IDC_CHN_VOLUME), "777");

    // Another symbol's quote is not applied.
    Apply(v, F("3USIBM,QN ,1,1,1,1"));
    EXPECT_EQ(v->ControlText(IDC_CHN_BID), "101.0000");

    // A later symbol replaces the company name rather than appending it.
    v->SetSymbol("USIBM", 0);
    // This snapshot is accepted although snapshots were being ignored before, because the change
    // of symbol starts the header afresh.
    Apply(v, Level1("USIBM", "N  ", {{6, "150"}, {20, "IBM"}}, true));
    EXPECT_EQ(v->GetDocument()->GetTitle(), "OptionChain1 -- IBM");

    // "*" disables the order buttons and says so.
    Apply(v, Level1("USIBM", "*", {}, false));
    EXPECT_FALSE(v->IsControlEnabled(IDC_CHN_BUY));
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "'USIBM' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND));
}

TEST_F(OptionChainTest, LinkPendingIsClearedOnEveryLoadAndLinkedSymbolsAreFiltered) {
    CStockBoxOptionsView* v = Open();
    ASSERT_NE(v, nullptr);
    v->SetSymbol("USMSFT", 0);
    // A symbol set in the window waits for its first quote before it is passed to linked windows,
    // and this flag records the wait. The end of the test shows the quote clearing it.
    EXPECT_TRUE(v->IsLinkPending());
    // A linked stock arrives before the typed symbol's quote: it is not passed on again.
    v->ReceiveLinkedSymbol("USIBM", 0);
    // The linked symbol replaces the typed one and clears the flag. If the flag survived, the
    // quote for USIBM would send the symbol back to the windows it came from.
    EXPECT_EQ(v->GetSymbol(), "USIBM");
    EXPECT_FALSE(v->IsLinkPending());
    EXPECT_EQ(v->ControlText(IDC_CHN_SYMBOL), "IBM");

    struct Case {
        const char* key;
        int kind;
    } ignored[] = {{"USAAPL", 1}, {"USAAPL", 2}, {"FRABC", 0}, {"US", 0}, {"USIBM", 0}, {"USA,B", 0}};
    // Refused here are other kinds, a key from another market, a bare prefix, the symbol already
    // shown, and a key with a comma, which would add a field to a comma-separated request. The
    // window has to keep USIBM through all of them.
    for (const Case& c : ignored) {
        v->ReceiveLinkedSymbol(c.key, c.kind);
        EXPECT_EQ(v->GetSymbol(), "USIBM") << c.key << " " << c.kind;
    }

    v->SetSymbol("USAAPL", 0);
    EXPECT_TRUE(v->IsLinkPending());
    Apply(v, Level1("USAAPL", "Q  ", {{6, "1"}}, true));
    EXPECT_FALSE(v->IsLinkPending());
}

TEST_F(OptionChainTest, AStoredSymbolLoadsWithTheWindow) {
    CStockBoxOptionsViewDoc doc;
    doc.symbol = "USIBM";
    doc.monthSelection = 14;
    doc.chainCount = 12;
    const std::string path = (dir_ / "data" / "saved.optChain").string();
    ASSERT_TRUE(doc.WriteToFile(path));
    ASSERT_EQ(OpenWindowFile("Options", path), 1);
    loop_.PumpPending();
    // Loading alone must send both requests, with the stored month and count: selection 14 becomes
    // 'C' and the count is 12. No call in this test sets the symbol by hand.
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{F("A,1,0,USIBM")});
    EXPECT_EQ(DrainOption(), std::vector<std::string>{F("A,4,C,USIBM,1.6,12,1")});

    // A damaged file opens a window from the defaults, which sends nothing.
    std::ofstream(dir_ / "data" / "bad.optChain", std::ios::binary) << "short";
    // The stream above was a temporary, so the file is already closed and complete when the window
    // reads it.
    OpenWindowFile("Options", (dir_ / "data" / "bad.optChain").string());
    loop_.PumpPending();
    EXPECT_TRUE(test_support::DrainMainQueue().empty());
    EXPECT_TRUE(DrainOption().empty());
}

TEST_F(OptionChainTest, ARestoredChainAskedAgainOrAnsweredTwiceListsEachOptionOnce) {
    CStockBoxOptionsViewDoc doc;
    doc.symbol = "USMSFT";
    const std::string path = (dir_ / "data" / "restored.optChain").string();
    ASSERT_TRUE(doc.WriteToFile(path));
    ASSERT_EQ(OpenWindowFile("Options", path), 1);
    loop_.PumpPending();
    CStockBoxOptionsView* v = nullptr;
    {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Options);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* w = dynamic_cast<CStockBoxOptionsView*>(reg.WindowAtLocked(i))) v = w;
    }
    ASSERT_NE(v, nullptr);
    DrainOption();
    auto symbols = [](const COptionChainListCtrl* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetRowCount(); ++i) out.emplace_back(list->GetRow(i)->symbol);
        return out;
    };
    // Takes its argument by value, so sorting leaves the caller's list as it was.
    auto sorted = [](std::vector<std::string> s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    const std::vector<std::string> calls = {"MSQ10AL", "MSQ11AL", "MSQ12AL", "MSQ13AL", "MSQ14AL"};
    const std::vector<std::string> puts = {"MSQ10MX", "MSQ11MX", "MSQ12MX", "MSQ13MX"};

    // The layout gives the window its own symbol again while the document's request is still
    // being answered: the rest of that answer and the whole second one name each option once.
    ASSERT_TRUE(Feed(v, {ChainRow(calls[0]), ChainRow(calls[1])}, 1));
    // The symbol is the one already shown, yet it counts as a new load: it returns 1 and sends the
    // chain request again, while the rest of the first answer is still to come.
    ASSERT_EQ(v->SetSymbol("USMSFT", 0), 1);
    EXPECT_TRUE(Contains(DrainOption(), F("A,4,D,USMSFT,1.6,0,1")));
    std::vector<std::string> rest;
    for (size_t i = 2; i < calls.size(); ++i) rest.push_back(ChainRow(calls[i]));
    for (const std::string& p : puts) rest.push_back(ChainRow(p));
    rest.push_back(F("O0USMSFT,@"));
    ASSERT_TRUE(Feed(v, rest, 1));
    Chain(v, 5, 4);
    // Compared after sorting, because the end of the first answer arrived after the reset. Calls
    // 12 to 14 were therefore stored before 10 and 11, which came with the second answer.
    EXPECT_EQ(sorted(symbols(v->GetCallsList())), calls);
    EXPECT_EQ(sorted(symbols(v->GetPutsList())), puts);
    EXPECT_EQ(v->GetCallsList()->GetItemCount(), 5);

    // An answer that reaches the window twice (every chain window of the underlying receives
    // every answer): one set of rows, in the server's order, the later quotes kept.
    v->RequestChain(0);
    Chain(v, 5, 4);
    // A single row sent again with another ask between two full answers. It must update the
    // existing row, and the next full answer then brings the ask back to 2.55.
    ASSERT_TRUE(Feed(v, {ChainRow(calls[2], "9.99")}, 1));
    Chain(v, 5, 4);
    // Compared without sorting this time. The new request started with empty lists, so the first
    // full answer fixes the order and the repeated rows must not move or add anything.
    EXPECT_EQ(symbols(v->GetCallsList()), calls);
    EXPECT_EQ(symbols(v->GetPutsList()), puts);
    EXPECT_STREQ(v->GetCallsList()->GetRow(2)->Field(COptionChainRow::kAsk), "2.55");
    EXPECT_EQ(v->GetPutsList()->GetItemCount(), 4);
}

}  // namespace
