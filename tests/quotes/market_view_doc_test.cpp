// The market view's ".mar" document: its bytes against hand-built files, a round trip, the
// refusal of damaged files, and the symbol map the worker and the grid share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/MarketViewDoc.h"
#include "quotes/MarketViewRow.h"
#include "shell/controls/SessionState.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Bytes = ArchiveBytes;

// Sizes of the fixed part, for damaging files at known places.
constexpr size_t kColumnOrderAt = 28 * 4 + 6 * 4 + 4 + 28 * 4 + 60 + 28 * 4 + 4 + 4;   // 432
// 400 is the hundred column-order integers of 4 bytes and 16 the four integers after them. Both
// offsets follow from what DefaultSettings writes, so a field added, dropped or resized there must
// be carried into these sums, or the damage cases patch the wrong bytes.
constexpr size_t kMapCountAt = kColumnOrderAt + 400 + 16;                               // 848

// Writes the fixed part by hand instead of through the document, so a change in what StoreToBytes
// produces shows up as a byte difference. The result is 848 bytes long and ends just before the
// row count.
Bytes DefaultSettings() {
    Bytes b;
    // Show flags in the file's groups: Symbol..Earn/Shr; Div/Shr..Bid Size; P/E, Mkt_Cap; Hi App..VWAP.
    for (int f : {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}) b.i32(f);
    // The four flag groups hold 18, 5, 2 and 3 values, 28 in all. Currency is not among them; its
    // flag and width stand at the end of the settings.
    for (int f : {0, 0, 0, 1, 1}) b.i32(f);
    for (int f : {0, 0}) b.i32(f);
    for (int f : {1, 1, 1}) b.i32(f);
    // Alternate background, background, downtick, text, text background, uptick.
    b.i32(0xFFFFFF).i32(0x808080).i32(0x0000FF).i32(0).i32(0xC0C0C0).i32(0x008000);
    // The alternation period, the single integer between the six colours and the column ranks in
    // the offset sum.
    b.i32(1);
    // Shown columns are numbered 1 to 17 and hidden ones hold -1. The slots are not in the flags'
    // order: ranks 13 to 17 fill the last five slots, while two of the last five flags are 0.
    for (int r : {1, -1, 2, 3, -1, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, 13, 14, 15, 16, 17})
        b.i32(r);
    // "ＭＳ Ｐゴシック" in code page 932, zero-padded to 32 bytes.
    static const char face[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
    // Zeroed first because the whole 32-byte field is compared; the name fills 15 bytes and the
    // other 17 must be zero.
    char field[32] = {};
    // sizeof counts the literal's terminator, hence the minus one.
    std::memcpy(field, face, sizeof face - 1);
    // The font block must come to the 60 bytes counted in kColumnOrderAt: 1+1+4+32, then 4+1+4,
    // then five single bytes, then 4+4.
    b.u8(128).u8(2).i32(0).raw(field, 32).i32(-12).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
    // Widths come in groups of 14, 4, 9 and 1, which makes 28 integers like the flags.
    for (int w : {70, 180, 80, 80, 80, 80, 80, 80, 96, 80, 96, 90, 80, 80}) b.i32(w);
    for (int w : {70, 70, 80, 80}) b.i32(w);
    for (int w : {70, 80, 80, 70, 80, 80, 80, 80, 80}) b.i32(w);
    b.i32(80);
    b.i32(-1).i32(0);                         // link key, always on top
    for (int i = 0; i < 100; ++i) b.i32(i);   // column order
    b.i32(1).i32(0).i32(-1).i32(80);          // grid lines, Currency shown, reserved, Currency width
    return b;
}

// What the tests vary in a row; AppendRow writes fixed values for the other fields. The defaults
// agree with a newly built row, so a case names just what differs.
struct RowFields {
    std::string key = {};
    int32_t listRow = 0;
    int32_t kind = 0;
    std::string name = {};
    double last = 0.0;
    int32_t volume = 0;
    std::string time = {};
    int32_t fraction = 0;
    char code = ' ';
    const char* currency = "USD";
};

// Writes one map entry: the key, a class tag, then the row's fields. The first row spells out the
// class (marker 0xFFFF, schema 2, name length 14, name); later ones refer back to it with 0x8001,
// the class bit plus index 1, as MFC archives do.
void AppendRow(Bytes& b, const RowFields& r, bool firstOfClass) {
    b.str(r.key);
    if (firstOfClass)
        b.u16(0xFFFF).u16(2).u16(14).raw("CMarketViewRow", 14);
    else
        b.u16(0x8001);
    b.f64(0).i32(0).f64(0).f64(0).i32(0);                // ask, ask size, average volume, bid, bid size
    for (int i = 0; i < 6; ++i) b.f64(0);               // changes, dividend, earnings
    b.f64(0).f64(r.last).f64(0);                        // high, last, low
    b.str(r.name).i32(r.listRow).f64(0).f64(0).f64(0);  // name, list row, open, P/E, previous close
    // The key is written a second time inside the row. A file whose two copies differ is refused,
    // which the "key of another row" case checks by changing the first copy.
    b.str(r.key).str(r.time).i32(r.volume);
    b.f64(0).f64(0).f64(0).i32(-1).u8(0);               // yield, year high, year low, saved list row, snapshot
    b.f64(0).f64(0).i32(r.kind).i32(r.fraction).u8(static_cast<uint8_t>(r.code)).f64(0);
    // The field goes out as 8 raw bytes. Zeroing it and copying at most 7 keeps a terminator and
    // leaves no stray bytes behind a short code.
    char cur[8] = {};
    std::strncpy(cur, r.currency, 7);
    b.raw(cur, 8);
}

// The settings, then the rows in the order given (which must be the map's order).
std::vector<uint8_t> DocBytes(const std::vector<RowFields>& rows) {
    Bytes b = DefaultSettings();
    // The count is 16 bits wide here, and for an empty list it is still written as 0, giving a
    // document of 850 bytes.
    b.u16(static_cast<uint16_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) AppendRow(b, rows[i], i == 0);
    return b.v;
}

// Builds in memory the same row that AppendRow writes as bytes. A field added to RowFields has to
// be handled in both, or the byte comparisons fail.
std::unique_ptr<CMarketViewRow> MakeRow(const RowFields& s) {
    auto row = std::make_unique<CMarketViewRow>(s.key, s.listRow, s.kind);
    row->m_strName = s.name;
    row->m_dLast = s.last;
    row->m_nVolume = s.volume;
    row->m_strTime = s.time;
    row->m_nFractionPrices = s.fraction;
    row->m_cFractionCode = s.code;
    row->SetCurrency(s.currency);
    return row;
}

// USMSFT and USIBM share a bucket of the map, USAAPL sits before them.
const RowFields kMsft{.key = "USMSFT", .listRow = 0, .name = "Microsoft", .last = 27.5, .volume = 1234, .time = "10:15:00"};
// Kind, fraction flag, code and currency all differ from the defaults here, so a loader that drops
// one of them is noticed in the round trip.
const RowFields kIbm{.key = "USIBM", .listRow = 1, .kind = 2, .last = 105.5, .fraction = 1, .code = 'c', .currency = "JPY"};
const RowFields kAapl{.key = "USAAPL", .listRow = 2, .kind = 1};

// List rows are 0, 1 and 2 without a gap, as a loadable file requires. The order of adding matters
// too: USIBM goes in after USMSFT and therefore comes before it in their shared bucket.
void FillThreeRows(CMarketViewDoc& doc) {
    for (const RowFields& s : {kMsft, kIbm, kAapl}) ASSERT_NE(doc.GetSymbolMap().Add(MakeRow(s)), nullptr);
}

// An untouched document must equal the hand-built settings followed by a row count of 0.
TEST(MarketViewDocTest, DefaultDocumentBytes) {
    CMarketViewDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), DocBytes({}));
}

TEST(MarketViewDocTest, RowsAreStoredInTheMapsOrderAndStoringResetsTheirSnapshot) {
    CMarketViewDoc doc;
    FillThreeRows(doc);
    // Moves the rows to a nonzero state first; otherwise the check after storing could not tell a
    // reset from a value that was 0 all along.
    for (CMarketViewRow* r : doc.GetSymbolMap().Rows()) r->m_nSnapshotState = CMarketViewRow::kSnapshotApplied;
    // Bucket by bucket, the newer of two keys in one bucket first.
    EXPECT_EQ(doc.StoreToBytes(), DocBytes({kAapl, kIbm, kMsft}));
    // Storing changes the rows in memory as well as writing 0 to the file.
    for (CMarketViewRow* r : doc.GetSymbolMap().Rows()) EXPECT_EQ(r->m_nSnapshotState, 0) << r->m_strSymbol;
}

TEST(MarketViewDocTest, DefaultColumnsAndAddedRows) {
    CMarketViewDoc doc;
    std::vector<std::string> shown;
    for (int c = 0; c < kMarketViewColumns; ++c)
        if (doc.GetShowFlag(c) != 0) shown.push_back(kMarketViewColumnTable[static_cast<size_t>(c)].title);
    EXPECT_EQ(shown, (std::vector<std::string>{"Symbol", "Last", "Pre_Cls", "Hi", "Low", "Change Close",
                                               "%Change Close", "Change Open", "%Change Open", "Volume", "Ask",
                                               "Bid", "Ask Size", "Bid Size", "Hi App", "Low App", "VWAP"}));
    // A column number on either side of the valid range reads as hidden instead of indexing the
    // flags.
    EXPECT_EQ(doc.GetShowFlag(-1), 0);
    EXPECT_EQ(doc.GetShowFlag(kMarketViewColumns), 0);

    const CMarketViewRow added("FRXYZ", 3, CMarketViewRow::kKindOption);
    // A new row starts at 0xFF, which differs from the 0 that a stored or loaded row has.
    EXPECT_EQ(added.m_nSnapshotState, 0xFF);
    EXPECT_EQ(added.m_nListRow, 3);
    EXPECT_EQ(added.m_nSavedListRow, -1);
    EXPECT_EQ(added.m_cFractionCode, ' ');
    EXPECT_EQ(added.GetCurrency(), "USD");
}

// Changes settings from different parts of the file, stores, and loads into a second document. The
// values differ from the defaults, so a field that is skipped or read from the wrong place cannot
// pass by chance.
TEST(MarketViewDocTest, RoundTripKeepsSettingsAndRows) {
    CMarketViewDoc doc;
    FillThreeRows(doc);
    doc.SetShowFlag(kMvName, 1);
    doc.SetShowFlag(kMvVWAP, 0);
    doc.SetShowFlag(kMvCurrency, 1);
    // Currency travels in the last integers of the settings, apart from the other 28 widths, so it
    // needs its own check.
    doc.SetColumnWidth(kMvCurrency, 41);
    doc.SetColumnWidth(kMvBidSize, 33);
    doc.SetUptickColor(0x00112233);
    doc.SetBkColor(0x00445566);
    doc.SetPeriod(3);
    doc.SetGridLines(0);
    doc.SetAlwaysOnTop(1);
    doc.SetLinkKey(77);
    // Three entries replace the start of the hundred; the rest keep their defaults 3 to 99. The
    // full order is compared after loading.
    const std::vector<int> order{2, 0, 1};
    doc.SetColumnOrder(order);
    pf::LogFont lf = doc.GetLogFont();
    lf.faceName = "Arial";
    lf.height = -20;
    lf.italic = 1;
    doc.SetLogFont(lf);
    doc.GetSymbolMap().Lookup("USMSFT")->m_dPE = 12.25;
    doc.GetSymbolMap().Lookup("USMSFT")->m_nSavedListRow = 4;

    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    CMarketViewDoc back;
    std::string err;
    ASSERT_TRUE(back.LoadFromBytes(bytes, &err)) << err;
    for (int c = 0; c < kMarketViewColumns; ++c) {
        EXPECT_EQ(back.GetShowFlag(c), doc.GetShowFlag(c)) << c;
        EXPECT_EQ(back.GetColumnWidth(c), doc.GetColumnWidth(c)) << c;
    }
    EXPECT_EQ(back.GetUptickColor(), 0x00112233u);
    EXPECT_EQ(back.GetBkColor(), 0x00445566u);
    // The downtick colour was left alone, so this catches an uptick value that spills into its
    // neighbour.
    EXPECT_EQ(back.GetDowntickColor(), doc.GetDowntickColor());
    EXPECT_EQ(back.GetPeriod(), 3);
    EXPECT_EQ(back.GetGridLines(), 0);
    EXPECT_EQ(back.GetAlwaysOnTop(), 1);
    EXPECT_EQ(back.GetLinkKey(), 77);
    EXPECT_EQ(back.GetColumnOrder(), doc.GetColumnOrder());
    EXPECT_EQ(back.GetLogFont().faceName, "Arial");
    EXPECT_EQ(back.GetLogFont().height, -20);
    EXPECT_EQ(back.GetLogFont().italic, 1);

    ASSERT_EQ(back.GetSymbolMap().GetCount(), 3u);
    const CMarketViewRow* msft = back.GetSymbolMap().Lookup("USMSFT");
    const CMarketViewRow* ibm = back.GetSymbolMap().Lookup("USIBM");
    ASSERT_NE(msft, nullptr);
    ASSERT_NE(ibm, nullptr);
    EXPECT_EQ(msft->m_strName, "Microsoft");
    EXPECT_EQ(msft->m_strTime, "10:15:00");
    EXPECT_EQ(msft->m_nVolume, 1234);
    EXPECT_DOUBLE_EQ(msft->m_dLast, 27.5);
    EXPECT_DOUBLE_EQ(msft->m_dPE, 12.25);
    EXPECT_EQ(msft->m_nSavedListRow, 4);
    EXPECT_EQ(ibm->m_nKind, 2);
    EXPECT_EQ(ibm->m_nFractionPrices, 1);
    EXPECT_EQ(ibm->m_cFractionCode, 'c');
    EXPECT_EQ(ibm->GetCurrency(), "JPY");
    EXPECT_EQ(ibm->m_nListRow, 1);
    // Loaded rows come back at 0, the state storing gave them, and not at the 0xFF of a newly
    // built row.
    for (const CMarketViewRow* r : back.GetSymbolMap().Rows()) EXPECT_EQ(r->m_nSnapshotState, 0);
}

// Each case damages the file of three rows (or builds a bad one) in one way.
TEST(MarketViewDocTest, DamagedFilesAreRefusedWhole) {
    // USAAPL is the first row in the file, so the patches below hit its key and the one full class
    // description.
    const std::vector<uint8_t> good = DocBytes({kAapl, kIbm, kMsft});
    // Skips the count (2), the key USAAPL with its length byte (7), and the marker, schema and
    // name length (6): 848 + 15 = 863. The schema is thus at 859, four bytes before the name.
    const size_t classNameAt = kMapCountAt + 2 + 7 + 6;
    // Overwrites bytes in a copy without changing its length, so a case fails for the patched
    // value and not for a shifted layout.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Moved to list row 1 so that the repeated key is the one thing wrong with the file.
    RowFields msftAgain = kMsft;
    msftAgain.listRow = 1;
    RowFields ibmOnItemZero = kIbm;
    ibmOnItemZero.listRow = 0;
    // With two rows the valid list rows are 0 and 1, so 2 is the first value out of range.
    RowFields ibmPastTheRows = kIbm;
    ibmPastTheRows.listRow = 2;
    std::vector<uint8_t> nullRow = DocBytes({});
    // Sets the low byte of the count to 1. The key and a tag of 0, the archive's null object, are
    // appended below.
    nullRow[kMapCountAt] = 1;
    Bytes tail;
    tail.str("USMSFT").u16(0);
    nullRow.insert(nullRow.end(), tail.v.begin(), tail.v.end());

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"foreign class name", patched(classNameAt + 13, {'X'})},
        {"schema 1", patched(classNameAt - 4, {1, 0})},
        {"count above the rows", patched(kMapCountAt, {4, 0})},
        {"count below the rows", patched(kMapCountAt, {2, 0})},
        {"no count at all", patched(kMapCountAt, {0xFF, 0xFF})},
        {"key of another row", patched(kMapCountAt + 3, {'B'})},
        {"column order past 99", patched(kColumnOrderAt, {100, 0, 0, 0})},
        {"negative column order", patched(kColumnOrderAt + 4 * 99, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a byte left over", [&] { auto b = good; b.push_back(0); return b; }()},
        {"a key twice", DocBytes({kMsft, msftAgain})},
        {"two rows on one item", DocBytes({kMsft, ibmOnItemZero})},
        {"a row past the rows", DocBytes({kMsft, ibmPastTheRows})},
        {"a null row", nullRow},
    };
    // Starts from a document with content of its own, so a load that changes something before it
    // fails is visible in the stored bytes.
    CMarketViewDoc doc;
    doc.SetPeriod(9);
    ASSERT_NE(doc.GetSymbolMap().Add(MakeRow(kMsft)), nullptr);
    const std::vector<uint8_t> before = doc.StoreToBytes();
    std::string err;
    for (const auto& c : cases) {
        // The string is reused, so without clearing it a message from the previous case would
        // satisfy the check.
        err.clear();
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_EQ(doc.StoreToBytes(), before) << c.what;
    }
    // Tries each proper prefix, from no bytes to one byte short, so a cut is tested inside each
    // field and on each boundary between fields.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(doc.LoadFromBytes(std::span<const uint8_t>(good.data(), n))) << "cut at " << n;
    EXPECT_EQ(doc.StoreToBytes(), before);
    // After all the refusals the same document still loads a good file, and its single row is
    // replaced by the three from the file.
    ASSERT_TRUE(doc.LoadFromBytes(good, &err)) << err;
    EXPECT_EQ(doc.GetSymbolMap().GetCount(), 3u);
}

// Gives file tests a directory of their own, named by process id, and answers the modal boxes
// while counting them.
class MarketViewFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kv_mvdoc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    pf::MessageLoop loop_;   // the failure boxes are answered on this thread
    int boxes_ = 0;
    // Declared last and so destroyed first, while the counter its callback writes to still exists.
    pf::ScopedModalResponder responder_{[this](pf::ModalRequest& r) {
        ++boxes_;
        return pf::ModalDefaultResult(r);
    }};
};

TEST_F(MarketViewFileTest, ARefusedFileOpensTheWindowFromDefaults) {
    const std::string good = (dir_ / "MarketView1.mar").string();
    const std::string bad = (dir_ / "MarketView2.mar").string();
    ASSERT_TRUE(pf::WriteFileAtomic(good, DocBytes({kAapl, kIbm, kMsft})));
    std::vector<uint8_t> damaged = DocBytes({kAapl, kIbm, kMsft});
    // Cuts into the last row's 8-byte currency field, so the damage is met only at the very end of
    // the load.
    damaged.resize(damaged.size() - 3);
    ASSERT_TRUE(pf::WriteFileAtomic(bad, damaged));

    CMarketViewDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(good));
    EXPECT_EQ(doc.GetFilePath(), good);
    EXPECT_EQ(doc.GetSymbolMap().GetCount(), 3u);

    // The open still succeeds, but the document holds defaults, has no rows of the earlier file,
    // and has no path, so it no longer names either file.
    EXPECT_TRUE(doc.OnOpenDocument(bad));
    EXPECT_EQ(doc.GetFilePath(), "");
    EXPECT_TRUE(doc.GetSymbolMap().IsEmpty());
    EXPECT_EQ(doc.StoreToBytes(), DocBytes({}));
    // One box in total: the good file raised none and the refused one raised exactly one.
    EXPECT_EQ(boxes_, 1);
}

TEST_F(MarketViewFileTest, ADocumentThatCannotBeWrittenIsLogged) {
    const std::string log = (dir_ / "ConnectionStatus.txt").string();
    ASSERT_TRUE(g_ConnectionLog.Open(log, pf::LogStream::Mode::Truncate));
    CMarketViewDoc doc;
    FillThreeRows(doc);
    const std::string ok = (dir_ / "MarketView1.mar").string();
    EXPECT_TRUE(doc.OnSaveDocument(ok));
    EXPECT_EQ(pf::ReadFileBytes(ok).value(), DocBytes({kAapl, kIbm, kMsft}));

    // The parent directory does not exist, so the write has to fail.
    EXPECT_FALSE(doc.OnSaveDocument((dir_ / "missing" / "MarketView2.mar").string()));
    // Closed before reading so the text is on disk, and before teardown removes the directory the
    // global log writes into.
    g_ConnectionLog.Close();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("market view document not written: " + (dir_ / "missing").string()), std::string::npos)
        << text;
}

// HeaderOrder(n) returns the first n stored entries if they are a permutation of 0 to n-1, and an
// empty vector otherwise.
TEST(MarketViewDocTest, HeaderOrderIsUsedOnlyWhenItIsAnOrder) {
    CMarketViewDoc doc;
    const std::vector<int> wide{3, 2, 1, 0};
    doc.SetColumnOrder(wide);
    EXPECT_EQ(doc.HeaderOrder(4), wide);
    // The header shrank to 2 columns and was dragged: entries 2 and 3 still hold 1 and 0.
    const std::vector<int> narrow{1, 0};
    doc.SetColumnOrder(narrow);
    // The stored entries now begin 1, 0, 1, 0. The first two form an order; the first four repeat
    // both values, so asking for 4 gives nothing.
    EXPECT_EQ(doc.HeaderOrder(2), narrow);
    EXPECT_TRUE(doc.HeaderOrder(4).empty());
    EXPECT_EQ(doc.HeaderOrder(100).size(), 0u);
    EXPECT_TRUE(doc.HeaderOrder(0).empty());
    // There are a hundred stored entries, so 101 cannot be answered.
    EXPECT_TRUE(doc.HeaderOrder(101).empty());
    EXPECT_EQ(CMarketViewDoc().HeaderOrder(100).size(), 100u);
}

TEST(MarketViewDocTest, SymbolMapOwnsOneRowPerKey) {
    CMarketViewRowMap map;
    CMarketViewRow* msft = map.Add(MakeRow(kMsft));
    ASSERT_NE(msft, nullptr);
    // A second row with the same key is refused and the first stays in place: the lookup below
    // still returns the original pointer.
    EXPECT_EQ(map.Add(MakeRow(kMsft)), nullptr);
    EXPECT_EQ(map.Add(nullptr), nullptr);
    ASSERT_NE(map.Add(MakeRow(kIbm)), nullptr);
    EXPECT_EQ(map.Lookup("USMSFT"), msft);
    // Keys are matched with their case, so callers have to pass them in upper case.
    EXPECT_EQ(map.Lookup("usmsft"), nullptr);
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_TRUE(map.Remove("USMSFT"));
    EXPECT_FALSE(map.Remove("USMSFT"));
    EXPECT_EQ(map.Lookup("USMSFT"), nullptr);
    ASSERT_EQ(map.Rows().size(), 1u);
    EXPECT_EQ(map.Rows()[0]->m_strSymbol, "USIBM");
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
}

// Seven characters fit, and the eighth byte stays a terminator.
TEST(MarketViewDocTest, CurrencyFieldIsBoundedAndZeroPadded) {
    CMarketViewRow row;
    row.SetCurrency("ABCDEFGHIJ");
    EXPECT_EQ(row.GetCurrency(), "ABCDEFG");
    EXPECT_EQ(row.m_currency[7], '\0');
    // Setting a shorter code after a longer one must clear the old tail, because the file stores
    // all eight bytes as they are.
    row.SetCurrency("EUR");
    EXPECT_EQ(row.GetCurrency(), "EUR");
    for (size_t i = 3; i < 8; ++i) EXPECT_EQ(row.m_currency[i], '\0') << i;
}

}  // namespace
