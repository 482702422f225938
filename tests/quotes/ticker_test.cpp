// The ticker: its ".tic" document and the stored symbol entries byte for byte, and the window
// headless: frames through the dispatcher into its rows, the subscriptions its symbol list,
// links and level-2 setting make, refused symbols, and the column widths after a font change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/QuoteKinds.h"
#include "quotes/SymbolEditDlg.h"
#include "quotes/Ticker.h"
#include "quotes/TickerSettingsDlg.h"
#include "quotes/TickerSymbol.h"
#include "quotes/TickerViewDoc.h"
#include "res/ResourceIds.h"
#include "shell/controls/FractionPrice.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Bytes = ArchiveBytes;

// A symbol entry as the file holds it. The tests use type 0 for stocks, 1 for options and 2 for
// futures; the type decides which server and which request digit a symbol gets.
struct Sym {
    std::string key;
    int32_t type;
};

// A symbol list: the first entry carries the class record, the others refer to it.
Bytes& SymbolList(Bytes& b, const std::vector<Sym>& list) {
    // The count takes two bytes, so an empty list is just two zero bytes.
    b.u16(static_cast<uint16_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        // The first object is written with a new-class mark, the schema number, the length of the
        // class name and the 13 letters of the name. Later objects carry 0x8001: the high bit
        // marks a reference, the 1 is the index of that class.
        if (i == 0) b.u16(0xFFFF).u16(1).u16(13).raw("CTickerSymbol", 13);
        else b.u16(0x8001);
        b.str(list[i].key).i32(list[i].type);
    }
    return b;
}

// The defaults are those of a newly created document, so Document() without arguments must equal
// what an untouched CTickerViewDoc writes.
struct DocFields {
    int32_t level1 = 1, level2 = 0, showTrades = 1, showBids = 0, showAsks = 0;
    int32_t minSize = 1;
    int32_t step = 1;
    std::vector<int32_t> order = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<Sym> symbols;
};

// Offsets for damaging a default document at known places.
constexpr size_t kFontAt = 12 * 4;
// Bytes between font and step: font record 60, minimum size 4, nine colours 36, four participant
// flags 16, empty text 1, then link id, background and always on top with 4 each. This puts the
// step at 48 + 129 = 177.
constexpr size_t kStepAt = kFontAt + 60 + 4 + 36 + 16 + 1 + 4 + 4 + 4;
// Skips the step and six widths of 4 bytes: 177 + 28 = 205.
constexpr size_t kOrderAt = kStepAt + 4 + 24;
// Skips eight order entries and the two currency fields: 205 + 40 = 245.
constexpr size_t kListAt = kOrderAt + 32 + 8;

// Builds the expected file by hand, field by field, so that a change in the document's layout
// shows as a byte difference. The offset constants above hold only while the participant text is
// empty. Colours have red in the low byte, so 0x0000FF is red.
Bytes Document(const DocFields& f = {}) {
    Bytes b;
    b.i32(1).i32(f.level1).i32(f.level2).i32(f.showTrades).i32(f.showBids).i32(f.showAsks);
    // The Currency column has no flag here; its width and flag come after the column order.
    for (int s : {1, 1, 1, 1, 1, 0}) b.i32(s);   // Symbol, Price, Volume, Time, Exchange, MMID
    // "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
    static const char face[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    char field[32] = {};
    // Copies the name without its terminating zero into the zeroed field, which leaves the rest as
    // padding.
    std::memcpy(field, face, sizeof face - 1);
    b.u8(128).u8(2).i32(0).raw(field, 32).i32(-12).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
    b.i32(f.minSize);
    // Below bid, at bid red; at ask, above ask green; between white; level-1 and level-2 bid
    // green, ask red.
    for (uint32_t c : {0x0000FFu, 0x0000FFu, 0x00FF00u, 0x00FF00u, 0xFFFFFFu, 0x00FF00u, 0x0000FFu, 0x00FF00u, 0x0000FFu})
        b.i32(static_cast<int32_t>(c));
    // An empty text is a single length byte of 0, the 1 counted in kStepAt.
    b.i32(1).i32(0).i32(0).i32(0).str("");   // MMID filter: all; no text
    b.i32(-1).i32(0).i32(0).i32(f.step);      // link id, background, always on top, step
    // The widths do not follow the order of the shown flags: the last one, 70, is Exchange, while
    // the flags end with MMID.
    for (int w : {80, 92, 80, 80, 80, 70}) b.i32(w);
    for (int32_t o : f.order) b.i32(o);
    b.i32(70).i32(0);                         // Currency width and shown flag
    return SymbolList(b, f.symbols);
}

// ---------------------------------------------------------------- the document

TEST(TickerDocTest, DefaultsAndASymbolListAreTheBytesOfTheFile) {
    CTickerViewDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), Document().v);
    // Ties the offset constants to the real layout: with no symbols, only the two count bytes
    // follow kListAt.
    ASSERT_EQ(Document().v.size(), kListAt + 2);

    DocFields f;
    f.level2 = 1;
    f.showBids = 1;
    f.minSize = 500;
    f.step = 5;
    // Columns 1 and 2 and columns 6 and 7 trade places. It is still a permutation of 0 to 7, as
    // loading requires.
    f.order = {0, 2, 1, 3, 4, 5, 7, 6};
    f.symbols = {{"USMSFT", 0}, {"USAB", 1}, {"USESZ6", 2}};
    const Bytes file = Document(f);
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file.v, &err)) << err;
    EXPECT_EQ(doc.GetLevel2(), 1);
    EXPECT_EQ(doc.GetShowBids(), 1);
    EXPECT_EQ(doc.GetMinSize(), 500);
    EXPECT_EQ(doc.GetPriceStep(), 5);
    EXPECT_EQ(doc.GetShown(kTkExchange), 1);
    EXPECT_EQ(doc.GetShown(kTkMmid), 0);
    EXPECT_EQ(doc.GetWidth(kTkExchange), 70);
    EXPECT_EQ(doc.GetColumnOrder()[6], 7);
    ASSERT_EQ(doc.GetSymbolList().size(), 3u);
    EXPECT_EQ(doc.GetSymbolList()[1]->GetSymbol(), "USAB");
    EXPECT_EQ(doc.GetSymbolList()[2]->GetType(), 2);
    // Written back, byte for byte.
    EXPECT_EQ(doc.StoreToBytes(), file.v);
}

TEST(TickerDocTest, SymbolEntriesStandAloneAsTheirClassRecordKeyAndType) {
    CTickerSymbolList list;
    list.push_back(std::make_unique<CTickerSymbol>("USMSFT", 0));
    list.push_back(std::make_unique<CTickerSymbol>("USAB", 1));
    pf::Archive ar = pf::Archive::ForStoring();
    StoreTickerSymbolList(ar, list);
    Bytes expected;
    // The expected bytes come from the same helper that the document tests use, so the list has
    // one format whether it is stored alone or inside a document.
    EXPECT_EQ(ar.Bytes(), SymbolList(expected, {{"USMSFT", 0}, {"USAB", 1}}).v);

    pf::Archive in = pf::Archive::ForLoading(ar.Bytes());
    const CTickerSymbolList back = LoadTickerSymbolList(in);
    ASSERT_EQ(back.size(), 2u);
    // Compares the entries themselves; the pointers differ, as loading creates new objects.
    EXPECT_EQ(*back[0], *list[0]);
    EXPECT_EQ(*back[1], *list[1]);
}

TEST(TickerDocTest, DamagedFilesAreRefusedWholeAndAStepOutsideItsRangeIsClamped) {
    DocFields two;
    // Two symbols make the list contain both forms of entry, the one with the class record and the
    // one that refers to it.
    two.symbols = {{"USMSFT", 0}, {"USIBM", 0}};
    const std::vector<uint8_t> full = Document(two).v;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    // The cuts fall in different parts: nothing at all, inside the first number, in the font,
    // before the step, in the column order, before the list count, right after the first class
    // mark, and one byte before the end.
    for (size_t cut : {size_t{0}, size_t{3}, kFontAt + 10, kStepAt, kOrderAt + 5, kListAt, kListAt + 4, full.size() - 1})
        damaged.push_back({"truncated", std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(cut))});
    auto trailing = full;
    trailing.push_back(0);
    damaged.push_back({"a byte after the list", trailing});
    auto twice = full;
    // Numbers are stored low byte first, so this turns the second entry from 1 into 0 and leaves
    // column 1 without a place.
    twice[kOrderAt + 4] = 0;   // column 0 twice
    damaged.push_back({"column order", twice});
    auto outside = full;
    outside[kOrderAt] = 8;
    damaged.push_back({"column order entry 8", outside});
    auto count = full;
    // The low byte of the count now announces 240 entries where two follow, so loading must run
    // out of data and fail.
    count[kListAt] = 0xF0;
    damaged.push_back({"list count past the end", count});
    auto foreign = full;
    // The class name starts 8 bytes into the list, after count, mark, schema and name length. Only
    // its last letter changes, so the length still fits and just the name can be refused.
    std::memcpy(&foreign[kListAt + 8], "CTickerSymbox", 13);
    damaged.push_back({"unknown class", foreign});
    Bytes nullEntry = Document();
    nullEntry.v.resize(kListAt);
    // One entry whose mark is 0, which is how the archive writes a null object.
    nullEntry.u16(1).u16(0);
    damaged.push_back({"null entry", nullEntry.v});

    for (const auto& [what, bytes] : damaged) {
        CTickerViewDoc doc;
        // A value that is in none of the files. It must still be there after the failed load, so
        // loading may not change the document until the whole file has been accepted.
        doc.SetMinSize(77);
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(bytes, &err)) << what;
        EXPECT_FALSE(err.empty()) << what;
        EXPECT_EQ(doc.GetMinSize(), 77) << what;
    }

    // Unlike a bad column order, a step outside 1 to 99 does not refuse the file: 0 and -5 load as
    // 1, 150 as 99.
    for (const auto& [stored, taken] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-5, 1}, {99, 99}, {150, 99}}) {
        CTickerViewDoc doc;
        DocFields f;
        f.step = stored;
        ASSERT_TRUE(doc.LoadFromBytes(Document(f).v));
        EXPECT_EQ(doc.GetPriceStep(), taken) << stored;
    }
}

// ---------------------------------------------------------------- the window

std::vector<std::string> Drain(CSendQueue& queue) {
    std::vector<std::string> out;
    // Holds the queue's lock over the whole loop, so each Peek and its Pop see the same front
    // entry.
    pf::CsGuard g(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        // The text is taken by its stated length and not up to a zero byte.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}
// For checks where the set of frames counts but not the order in which they were sent.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
// Builds a subscription request: 'A' adds and 'D' removes. Digits "1" and "2" ask the main server
// for level 1 and level 2, "3" and "5" ask the option server for options and futures. Adding level
// 1 for MSFT gives the text "A,1,1,USMSFT" between the start and end bytes.
std::string Req(char action, const char* digit, const std::string& key) {
    return std::string("\x01") + action + "," + digit + ",1," + key + "\x03";
}

// A level-1 record of 26 comma-separated fields, of which only the given ones are filled. A full
// record has the byte 0x04 before its end byte, a partial one does not.
std::string Level1(const std::string& key, std::vector<std::pair<int, std::string>> fields, bool full) {
    std::vector<std::string> f(26);
    f[0] = key;
    for (auto& [i, v] : fields) f[static_cast<size_t>(i)] = v;
    // The literal is split because a hex escape takes in all the hex digits after it: "\x016"
    // would be one character. In Participant no split is needed, since 'P' is no hex digit.
    std::string body = "\x01" "6";
    for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
    return body + (full ? "\x04" : "") + "\x03";
}
// A '2' trade at 09:30:05.
std::string Trade(char subKind, const std::string& key, const std::string& price, const std::string& size) {
    // Hour, minute and second travel as one character each, the number plus 45.
    const std::string time{static_cast<char>(9 + 45), static_cast<char>(30 + 45), static_cast<char>(5 + 45)};
    return std::string("\x01" "2") + subKind + key + ",Q," + price + "," + size + "," + time + "\x03";
}
std::string BidAsk(const std::string& key, const std::string& bid, const std::string& bidSize, const std::string& ask,
                   const std::string& askSize) {
    return "\x01" "3" + key + ",Q," + bid + "," + bidSize + "," + ask + "," + askSize + "\x03";
}
std::string Participant(const std::string& key, const std::string& mmid, const std::string& bid, const std::string& ask) {
    return "\x01P" + key + "," + mmid + "," + bid + ",100," + ask + ",200\x03";
}

// Opens real ticker windows without a screen. Frames go in through the dispatcher, the window's
// worker turns them into rows, and requests are read back from the global send queues.
class TickerTest : public test_support::DataWindowTest {
protected:
    TickerTest() : DataWindowTest(31767, "TickerTest") {}
    void RegisterKinds() override {
        RegisterQuoteKinds();
        // The option subscriptions and their queue are global, so whatever an earlier test left
        // there would show up in this one's counts.
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        // The old responder has to be gone before the new one is installed. With the assignment
        // alone the new one would be constructed first and the old one destroyed after it.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) boxes_.push_back(r.text);
            // The test's action works on the dialog before its loop runs. A click on OK or Cancel
            // in the action is what lets the loop end.
            if (r.kind == pf::ModalKind::Dialog && dialogAction_ && r.dialog != nullptr) {
                dialogAction_(*r.dialog);
                return pf::kModalRunLoop;
            }
            // Acts as a user who picks another font and presses OK, which the font test depends
            // on.
            if (r.kind == pf::ModalKind::Font && r.font != nullptr) {
                r.font->font.faceName = "Noto Sans CJK JP";
                r.font->font.height = -20;
                return pf::IDOK;
            }
            return pf::ModalDefaultResult(r);
        });
    }
    void TearDown() override {
        // The base class goes first, so the option state that is cleared next includes anything
        // its cleanup puts there.
        DataWindowTest::TearDown();
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }

    static CTicker* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Ticker);
        // The lock covers only the lookup. The pointer stays usable afterwards because these tests
        // close windows on the same thread.
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTicker*>(reg.WindowAtLocked(slot));
    }
    CTicker* Open() {
        // The opening call does not say which slot it used, so the ten slots are noted before and
        // compared after; the one that changed holds the new window.
        std::vector<CTicker*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot(i));
        if (OpenNewWindow("Ticker") != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CTicker* v = InSlot(i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    CTicker* OpenFile(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir_ / "data" / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the window opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.v.data()),
                                                    static_cast<std::streamsize>(bytes.v.size()));
        if (OpenWindowFile("Ticker", path) != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CTicker* v = InSlot(i); v != nullptr && v->GetTickerDoc()->GetFilePath() == path) return v;
        return nullptr;
    }
    // Frames through the dispatcher (tag '1' main, '2' option server).
    void Feed(CTicker* v, const std::vector<std::string>& frames, char tag = '1') {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame(tag, f));
        // An empty ring is not enough: the worker may have taken a message and not applied it yet.
        // Only when the applied count equals the taken count are the rows final.
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Applied() == v->Ring()->GetStats().taken; }));
    }
    // Runs the print settings dialog: `change` acts on it, then OK.
    void Customize(CTicker* v, const std::function<void(pf::Dialog&)>& change) {
        dialogAction_ = [&](pf::Dialog& d) {
            ASSERT_NE(dynamic_cast<CTickerSettingsDlg*>(&d), nullptr);
            change(d);
            EXPECT_TRUE(d.ClickDlgButton(pf::IDOK));
        };
        // SendMessage returns after the dialog has closed, so the action may safely refer to
        // `change` by reference. It is reset right after, so that a later dialog does not run it.
        v->SendMessage(pf::WM_COMMAND, ID_TK_CUSTOMIZE, 0);
        dialogAction_ = nullptr;
    }
    static std::string Text(const char* field) { return field; }

    CPutDataToWindowThread dispatcher_;
    std::function<void(pf::Dialog&)> dialogAction_;
    std::vector<std::string> boxes_;
};

TEST_F(TickerTest, ANewWindowLaysOutItsListAndWritesItsDocument) {
    CTicker* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->WorkerRunning());
    EXPECT_EQ(v->GetWindowName(), "Ticker1");
    CTickerListCtrl& list = v->List();
    const std::vector<std::string> titles = {"", "Symbol", "Price", "Volume", "Time", "MMID", "Exchange", "Currency"};
    for (size_t i = 0; i < titles.size(); ++i) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT;
        ASSERT_TRUE(list.GetColumn(static_cast<int>(i), &col));
        EXPECT_EQ(col.text, titles[i]);
    }
    // Stored widths, hidden columns closed.
    for (const auto& [col, width] : std::vector<std::pair<int, int>>{{0, 0}, {1, 80}, {5, 0}, {6, 70}, {7, 0}})
        EXPECT_EQ(list.GetColumnWidth(col), width) << col;
    EXPECT_EQ(list.GetItemCount(), CTickerListCtrl::kRowCount);
    // The document is already on disk when the opening call returns, without a save by the test.
    std::ifstream in(dir_ / "data" / "Ticker1.tic", std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes expected = Document();
    // The link id the window took is the one thing a new document does not hold.
    std::vector<uint8_t> got = written;
    ASSERT_EQ(got.size(), expected.v.size());
    // The link id lies 12 bytes before the step, followed by background and always on top. Setting
    // it to -1 makes it equal to the new document's value, so all other bytes can be compared
    // directly.
    std::memset(&got[kStepAt - 12], 0xFF, 4);
    EXPECT_EQ(got, expected.v);
}

TEST_F(TickerTest, RestoredSymbolsAreSubscribedByTypeAndLevel2Setting) {
    struct Case {
        int32_t level2;
        std::vector<std::string> main;
    };
    for (const Case& c : {Case{0, {Req('A', "1", "USMSFT")}}, Case{1, {Req('A', "1", "USMSFT"), Req('A', "2", "USMSFT")}}}) {
        DocFields f;
        f.level2 = c.level2;
        // Two of the five must not be subscribed: type 7 is not known, and the comma in "US,BAD"
        // would split the request into wrong fields.
        f.symbols = {{"USMSFT", 0}, {"USOPT1", 1}, {"USESZ6", 2}, {"USODD", 7}, {"US,BAD", 0}};
        CTicker* v = OpenFile("Ticker" + std::to_string(5 + c.level2) + ".tic", Document(f));
        ASSERT_NE(v, nullptr);
        // Level 2 adds a second request for the stock only. The option and the future send the
        // same single request in both cases.
        EXPECT_EQ(Drain(g_MainSendQueue), c.main);
        EXPECT_EQ(Drain(g_OptionSendQueue), (std::vector<std::string>{Req('A', "3", "USOPT1"), Req('A', "5", "USESZ6")}));
        // Every symbol is in the quote table, whether subscribed or not.
        for (const char* key : {"USMSFT", "USOPT1", "USESZ6", "USODD", "US,BAD"}) EXPECT_TRUE(v->List().HasSymbol(key));
        // Mask 2 is the level-2 share of a subscription, mask 1 the level-1 share.
        EXPECT_EQ(g_MainSubscriptions.HasMask("USMSFT", 2), c.level2 != 0);
        // Closes the window and throws its removal requests away, so that the next case starts
        // with empty queues and no earlier subscription.
        v->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
    }
}

TEST_F(TickerTest, ASymbolListEditSendsExactlyTheFramesOfEachType) {
    DocFields f;
    f.level2 = 1;
    f.symbols = {{"USMSFT", 0}, {"USOPT1", 1}, {"USESZ6", 2}};
    CTicker* v = OpenFile("Ticker3.tic", Document(f));
    ASSERT_NE(v, nullptr);
    // Puts a row into the list so that the clearing after the edit can be seen.
    Feed(v, {Trade('2', "USMSFT", "25.50", "100")});
    EXPECT_STREQ(v->List().GetRow(0).symbol, "USMSFT");
    Drain(g_MainSendQueue);
    Drain(g_OptionSendQueue);

    dialogAction_ = [](pf::Dialog& d) {
        auto* dlg = dynamic_cast<CSymbolEditDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        auto* list = dynamic_cast<pf::ListBox*>(d.GetDlgItem(IDC_SE_LIST));
        EXPECT_EQ(list->GetCount(), 3);
        // MSFT stays; the option and the future go; a stock, an option and a future come.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DOWN));
        // After the move down the option is selected. Deleting it selects the entry that follows,
        // so the second click removes the future.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE));
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE));
        // The first character decides the type: a dot makes an option, a backslash a future,
        // anything else here a stock. The list then holds the keys with "US" in front and without
        // the mark.
        for (const char* text : {"IBM", ".OPT2", "\\NQZ6"}) {
            d.SetDlgItemText(IDC_SE_SYMBOL, text);
            EXPECT_TRUE(d.ClickDlgButton(IDC_SE_ADD));
        }
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_OK));
    };
    v->SendMessage(pf::WM_COMMAND, ID_TK_SYMBOLS, 0);
    dialogAction_ = nullptr;

    // Every old symbol is removed and every new one subscribed, MSFT included.
    EXPECT_EQ(Sorted(Drain(g_MainSendQueue)),
              Sorted({Req('D', "1", "USMSFT"), Req('D', "2", "USMSFT"), Req('A', "1", "USMSFT"), Req('A', "2", "USMSFT"),
                      Req('A', "1", "USIBM"), Req('A', "2", "USIBM")}));
    EXPECT_EQ(Sorted(Drain(g_OptionSendQueue)), Sorted({Req('D', "3", "USOPT1"), Req('D', "5", "USESZ6"),
                                                        Req('A', "3", "USOPT2"), Req('A', "5", "USNQZ6")}));
    // The document has the symbols in the dialog's order: the kept MSFT, then IBM, the option and
    // the future.
    const CTickerSymbolList& list = v->GetTickerDoc()->GetSymbolList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->GetSymbol(), "USIBM");
    EXPECT_EQ(list[3]->GetType(), 2);
    EXPECT_FALSE(v->List().HasSymbol("USOPT1"));
    EXPECT_TRUE(v->List().HasSymbol("USNQZ6"));
    EXPECT_STREQ(v->List().GetRow(0).symbol, "");   // rows cleared

    // Cancel changes nothing and sends nothing.
    dialogAction_ = [](pf::Dialog& d) {
        // The dialog works on its own copy of the list, so deleting everything there is without
        // effect once it is cancelled.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE_ALL));
        EXPECT_TRUE(d.ClickDlgButton(pf::IDCANCEL));
    };
    v->SendMessage(pf::WM_COMMAND, ID_TK_SYMBOLS, 0);
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    EXPECT_EQ(v->GetTickerDoc()->GetSymbolList().size(), 4u);
}

TEST_F(TickerTest, TradesAndQuotesBecomeRowsThroughTheFilters) {
    DocFields f;
    f.showBids = 1;
    f.showAsks = 1;
    f.minSize = 100;
    f.symbols = {{"USMSFT", 0}};
    CTicker* v = OpenFile("Ticker2.tic", Document(f));
    ASSERT_NE(v, nullptr);
    CTickerListCtrl& list = v->List();
    // The record sets bid 25.49, ask 25.51 and volume 5,000. The 5,350 trade makes no row but
    // moves the volume, so 5,500 counts 150 and not 200. A bid of 0, a bid with size 0 and a bid
    // of 0.0000001 neither make rows nor replace 25.49, so the later trade at 25.49 still counts
    // as at the bid.
    Feed(v, {
                Level1("USMSFT", {{1, "Q  "}, {7, "25.49"}, {8, "25.51"}, {11, "5000"}, {25, "TUSD"}}, true),
                Trade('1', "USMSFT", "25.50", "5300"),   // 300 since the record's 5,000
                Trade('1', "USMSFT", "25.50", "5350"),   // 50: below the minimum, volume still taken
                Trade('1', "USMSFT", "25.52", "5500"),   // 150
                BidAsk("USMSFT", "0", "500", "25.60", "200"),
                BidAsk("USMSFT", "25.40", "0", "0", "0"),
                Level1("USMSFT", {{1, "Q  "}, {7, "0.0000001"}}, false),
                Trade('2', "USMSFT", "25.49", "200"),    // still at the first bid
                Trade('3', "USMSFT", "25.49", "900"),    // a trade of no known kind
            });
    struct Want {
        const char* price;
        const char* size;
        const char* time;
        pf::COLORREF colour;
    };
    // Newest first. The trade at 25.52 was coloured against the ask of 25.51, since the ask of
    // 25.60 arrived after it; 25.50 lies between bid and ask and is white.
    const std::vector<Want> want = {
        {"T25.4900", "200", "09:30:05", pf::RGB(255, 0, 0)},   // at the bid
        {"A25.6000", "200", "", pf::RGB(255, 0, 0)},           // level-1 ask
        {"T25.5200", "150", "09:30:05", pf::RGB(0, 255, 0)},     // above the ask of 25.51
        {"T25.5000", "300", "09:30:05", pf::RGB(255, 255, 255)},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        const CTickerListCtrl::TickerRow row = list.GetRow(static_cast<int>(i));
        EXPECT_STREQ(row.price, want[i].price) << i;
        EXPECT_STREQ(row.size, want[i].size) << i;
        EXPECT_STREQ(row.time, want[i].time) << i;
        EXPECT_STREQ(row.exchange, "Q") << i;
        // The record carries "TUSD" in its last field; the rows show it without the first letter.
        EXPECT_STREQ(row.currency, "USD") << i;
        EXPECT_EQ(list.GetRowColor(static_cast<int>(i)), want[i].colour) << i;
    }
    // Four rows and no more: the dropped trades and quotes left no trace.
    EXPECT_STREQ(list.GetRow(static_cast<int>(want.size())).price, "");
    EXPECT_DOUBLE_EQ(list.GetBestBid("USMSFT"), 25.49);
    EXPECT_DOUBLE_EQ(list.GetBestAsk("USMSFT"), 25.60);

    // A linked symbol's first cumulative volume makes no row: it is what later sizes count from.
    v->ReceiveLinkedSymbol("USIBM", 0);
    // The first trade only stores 1,000, the second gives 1,250 - 1,000 = 250. The row below is
    // still the last MSFT trade, so the first one really made no row.
    Feed(v, {Trade('1', "USIBM", "130.00", "1000"), Trade('1', "USIBM", "130.05", "1250")});
    EXPECT_STREQ(list.GetRow(0).size, "250");
    EXPECT_STREQ(list.GetRow(0).symbol, "USIBM");
    EXPECT_STREQ(list.GetRow(1).price, "T25.4900");
}

// A futures contract's prints show in decimals through the one notation table, before the
// contract's own record too; while nobody knows its notation they make no row.
TEST_F(TickerTest, FuturesPricesGoThroughTheNotationTable) {
    // The notation table is shared by the whole process. It is emptied here and again at the end,
    // so that no other test finds these contracts known.
    ForgetFuturesNotations();
    DocFields f;
    f.showBids = 1;
    f.showAsks = 1;
    f.symbols = {{"USZBZ6", 2}, {"USZNZ6", 2}, {"USESZ6", 2}};
    CTicker* v = OpenFile("Ticker3.tic", Document(f));
    ASSERT_NE(v, nullptr);
    CTickerListCtrl& list = v->List();
    auto frame = [](char kind, const std::string& body) { return std::string("\x01") + kind + body + "\x03"; };
    // Futures arrive from the option server, hence tag '2'.
    Feed(v, {Trade('2', "USZBZ6", "10508", "3")}, '2');   // names nothing, known nowhere
    EXPECT_STREQ(list.GetRow(0).price, "");
    NoteFuturesNotation("USZBZ6", "CcF", true);   // another window's record
    // The ZB prices are points and 32nds: 10508 is 105 + 8/32 = 105.25, and 10507 is 105.21875. In
    // 112257 the final 7 means three quarters of a 32nd: 112 + 25.75/32 = 112.8046875. The ZN and
    // ES frames name their notation themselves, so no earlier record is needed. One bid and ask
    // frame makes two rows, the bid first and so the ask above it.
    Feed(v, {Trade('2', "USZBZ6", "10508", "3"), BidAsk("USZBZ6", "10507", "5", "10510", "7"),
             frame('2', "2USZNZ6,OeF,112257,4,\x36\x4b\x32"), frame('3', "USESZ6,C2F,6026.75,5,6027,7")},
         '2');
    const std::vector<std::pair<std::string, std::string>> want = {
        {"USESZ6", "A6027.0000"}, {"USESZ6", "B6026.7500"}, {"USZNZ6", "T112.8047"},
        {"USZBZ6", "A105.3125"},  {"USZBZ6", "B105.2188"},  {"USZBZ6", "T105.2500"},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_STREQ(list.GetRow(static_cast<int>(i)).symbol, want[i].first.c_str()) << i;
        EXPECT_STREQ(list.GetRow(static_cast<int>(i)).price, want[i].second.c_str()) << i;
    }
    // The quote table keeps the exact value, while the row's text is rounded to 105.2188.
    EXPECT_DOUBLE_EQ(list.GetBestBid("USZBZ6"), 105.21875);
    EXPECT_DOUBLE_EQ(list.GetBestAsk("USZBZ6"), 105.3125);
    ForgetFuturesNotations();
}

TEST_F(TickerTest, Level2SwitchesItsRequestsAndParticipantQuotesPassTheMmidFilter) {
    DocFields f;
    // Bids are shown and asks stay hidden, so a participant quote with both sides can make one row
    // at most.
    f.showBids = 1;
    f.symbols = {{"USMSFT", 0}};
    CTicker* a = OpenFile("Ticker2.tic", Document(f));
    CTicker* b = OpenFile("Ticker3.tic", Document(f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Drain(g_MainSendQueue);

    // Level 2 off: participant quotes are not even queued.
    const uint64_t put = a->Ring()->GetStats().put;
    // Feed still returns at once, because with nothing queued the applied and taken counts are
    // equal already.
    Feed(a, {Participant("USMSFT", "ARCA", "25.40", "25.60")});
    EXPECT_EQ(a->Ring()->GetStats().put, put);

    Customize(a, [](pf::Dialog& d) {
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL2));
        EXPECT_TRUE(d.ClickDlgButton(IDC_TS_MMID_ONE));
        d.SetDlgItemText(IDC_TS_MMID_TEXT, "ARCA");
    });
    // Only the level-2 request goes out; the level-1 subscription made on opening is not sent
    // again.
    EXPECT_EQ(Drain(g_MainSendQueue), (std::vector<std::string>{Req('A', "2", "USMSFT")}));
    EXPECT_TRUE(a->GetFilter().level2);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USMSFT", 2));
    // The filter compares the participant exactly.
    Feed(a, {Participant("USMSFT", "arca", "25.41", "25.61"), Participant("USMSFT", "ARCA", "25.42", "25.62")});
    // "arca" fails against "ARCA", and the ask of 25.62 is hidden, so the bid at 25.42 is the only
    // row.
    EXPECT_STREQ(a->List().GetRow(0).price, "B25.4200");
    EXPECT_STREQ(a->List().GetRow(0).mmid, "ARCA");
    EXPECT_STREQ(a->List().GetRow(1).price, "");

    // The second window sends its own request although the first already has level 2 for this
    // symbol. Removal is different: only the last holder to leave sends one.
    Customize(b, [](pf::Dialog& d) { EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL2)); });
    EXPECT_EQ(Drain(g_MainSendQueue), (std::vector<std::string>{Req('A', "2", "USMSFT")}));
    // The first to switch off leaves the other holding level 2: nothing goes out.
    Customize(a, [](pf::Dialog& d) { EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL1)); });
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    Customize(b, [](pf::Dialog& d) { EXPECT_TRUE(d.ClickDlgButton(IDC_TS_LEVEL1)); });
    EXPECT_EQ(Drain(g_MainSendQueue), (std::vector<std::string>{Req('D', "2", "USMSFT")}));
    EXPECT_EQ(a->GetTickerDoc()->GetLevel2(), 0);
}

TEST_F(TickerTest, ARefusedSymbolShowsItsBoxPerReplyStaysListedAndIsUnsubscribed) {
    DocFields f;
    f.symbols = {{"USZZZZ", 0}, {"USNOPE", 0}};
    CTicker* v = OpenFile("Ticker2.tic", Document(f));
    ASSERT_NE(v, nullptr);
    Drain(g_MainSendQueue);
    // Field 1 of the record is a status: "*" says that the symbol does not exist, "$" that its
    // data is not permitted. The first refusal comes twice to show that each reply gets its own
    // box.
    Feed(v, {Level1("USZZZZ", {{1, "*"}}, true), Level1("USZZZZ", {{1, "*"}}, true), Level1("USNOPE", {{1, "$"}}, true)});
    // The boxes are opened on the user-interface thread, so its messages must be pumped until all
    // three have come.
    ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 3; }));
    EXPECT_EQ(boxes_, (std::vector<std::string>{"'USZZZZ' シンボルが見つかりません.", "'USZZZZ' シンボルが見つかりません.",
                                                "このシンボルのデータは許可されていません 'USNOPE'"}));
    EXPECT_EQ(v->GetTickerDoc()->GetSymbolList().size(), 2u);
    // The refusal ends the subscription but not the entry in the document. The second reply finds
    // nothing left to remove, so USZZZZ gets a single removal request.
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USZZZZ", 1));
    EXPECT_EQ(Sorted(Drain(g_MainSendQueue)), Sorted({Req('D', "1", "USZZZZ"), Req('D', "1", "USNOPE")}));
}

TEST_F(TickerTest, ALinkedSymbolIsTakenOnceAndClosingStopsTheWorkerAndUnsubscribes) {
    CTicker* v = Open();
    ASSERT_NE(v, nullptr);
    Drain(g_MainSendQueue);
    v->ReceiveLinkedSymbol("USIBM", 0);
    v->ReceiveLinkedSymbol("USIBM", 0);
    v->ReceiveLinkedSymbol("US,X", 0);   // no frame can carry it
    // The repeated symbol and the one with a comma were both left out, so one entry and one
    // request remain.
    EXPECT_EQ(v->GetTickerDoc()->GetSymbolList().size(), 1u);
    EXPECT_EQ(Drain(g_MainSendQueue), (std::vector<std::string>{Req('A', "1", "USIBM")}));
    // The shared pointer keeps the ring alive after the window is gone, so it can still be
    // examined below.
    const std::shared_ptr<CMessageRing> ring = v->Ring();
    v->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    EXPECT_EQ(InSlot(0), nullptr);
    EXPECT_EQ(Drain(g_MainSendQueue), (std::vector<std::string>{Req('D', "1", "USIBM")}));
    // Nothing is routed to the closed window any more.
    EXPECT_TRUE(dispatcher_.DispatchFrame('1', Trade('2', "USIBM", "100", "100")));
    EXPECT_EQ(ring->Pending(), 0);
}

TEST_F(TickerTest, AFontChangeGivesTheColumnsTheirStoredWidthsAgain) {
    CTicker* v = Open();
    ASSERT_NE(v, nullptr);
    CTickerListCtrl& list = v->List();
    list.SetColumnWidth(kTkPrice, 133);
    // This message makes the window copy the list's current widths into the document.
    v->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    EXPECT_EQ(v->GetTickerDoc()->GetWidth(kTkPrice), 133);
    // Set without the message, so the document still has 133 and the font change has something to
    // restore.
    list.SetColumnWidth(kTkPrice, 5);   // as if the new font's layout had squeezed it
    // The responder from SetUp answers the font dialog with the new face and a height of -20.
    v->SendMessage(pf::WM_COMMAND, ID_TK_FONT, 0);
    EXPECT_EQ(v->GetTickerDoc()->GetLogFont().height, -20);
    EXPECT_EQ(v->GetLogFont().faceName, "Noto Sans CJK JP");
    EXPECT_EQ(list.GetColumnWidth(kTkPrice), 133);
    // The hidden column stays closed: only columns that are shown get their stored width back.
    EXPECT_EQ(list.GetColumnWidth(kTkMmid), 0);
    EXPECT_EQ(list.GetColumnWidth(kTkExchange), 70);
}

}  // namespace
