/*
 * Checks the bar cache files and the chart log by writing them into temporary folders and then
 * reading back both the parsed result and the raw bytes. The cache tests send bars through
 * WriteBarFile to ReadBarFile, or hand altered bytes straight to ReadBarBytes, and expect either
 * the whole list of bars or nothing. Path tests settle which file or folder a key maps to before
 * anything is opened. The log tests share a fixture whose manual clock makes the time stamps
 * exact, so that clock has to be installed before the first line is written.
 */
#include "chartdata/ChartDiskCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "chartdata/ChartPara.h"
#include "platform/archive/ObArray.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "tests/chartdata/bar_compare.h"
#include "tests/platform/base/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Makes a bar whose fields differ enough to show a swapped one. The volume of 4000000000 is above
// the signed 32-bit maximum of 2147483647, so it survives only as an unsigned value. ComputeChange
// comes last because it works from the prices set above it: Bar(14, -1, 0, 3) has a zero open,
// hence an infinite percent change that must still make the round trip. The time text stays the
// same whatever day and hour are passed.
CChartSingleQuote Bar(int day, int hour, double open, double close) {
    CChartSingleQuote q;
    q.SetDate(2026, 2, day);
    q.SetTime(hour, 31);
    q.SetTimeText("20260213 10:31");
    q.SetOpen(open);
    q.SetHigh(open + 2);
    q.SetLow(close - 1);
    q.SetClose(close);
    q.SetVolume(4000000000u);
    q.SetValue(0.25);
    q.ComputeChange();
    return q;
}

// An unreadable file gives an empty vector, so a failed read shows up in the caller's size check.
std::vector<uint8_t> FileBytes(const std::string& path) {
    return pf::ReadFileBytes(path).value_or(std::vector<uint8_t>{});
}

// Sorted because directory iteration has no set order, and the callers compare the whole list.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ChartDiskCacheTest, BarsRoundTripInTheFrameworkArrayForm) {
    pftest::TempDir dir;
    const std::string path = dir / "USQQQ.m";
    const std::vector<CChartSingleQuote> bars = {Bar(13, 10, 10.5, 11.25), Bar(14, -1, 0, 3)};
    ASSERT_TRUE(WriteBarFile(path, bars));

    const auto back = ReadBarFile(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    for (size_t i = 0; i < bars.size(); ++i) ExpectSameBar((*back)[i], bars[i]);

    // One CObArray object (schema 0) whose elements are tagged bars: the class name and
    // schema 1 before the first record, a back reference to that class before the second.
    const auto bytes = FileBytes(path);
    const uint8_t head[] = {0xFF, 0xFF, 0, 0, 8, 0, 'C', 'O', 'b', 'A', 'r', 'r', 'a', 'y', 2, 0,
                            0xFF, 0xFF, 1, 0, 17, 0};
    ASSERT_GT(bytes.size(), sizeof head + 17);
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    EXPECT_EQ(std::string(bytes.begin() + sizeof head, bytes.begin() + sizeof head + 17), "CChartSingleQuote");
    // One record is 20 + 20 + 32 + 4 + 24 = 100 bytes. With 22 bytes of head and 17 letters of
    // class name, the second bar's tag starts at 22 + 17 + 100 = 139, and the file is 139 + 2 +
    // 100 = 241 bytes long. A field added to the record changes all of these.
    const size_t record = 5 * 4 + 20 + 4 * 8 + 4 + 3 * 8;
    const size_t second = sizeof head + 17 + record;
    ASSERT_EQ(bytes.size(), second + 2 + record);
    // The tag is 0x8003 with the low byte first: the high bit marks a reference to a class and the
    // rest is its index.
    EXPECT_EQ(bytes[second], 0x03);  // class index 3 (array class, array, bar class)
    EXPECT_EQ(bytes[second + 1], 0x80);
    int32_t year = 0;
    std::memcpy(&year, bytes.data() + sizeof head + 17, 4);
    EXPECT_EQ(year, 2026);
}

TEST(ChartDiskCacheTest, DamagedOrForeignFilesAreRefused) {
    pftest::TempDir dir;
    const std::vector<CChartSingleQuote> bars = {Bar(13, 10, 1, 2), Bar(13, 11, 2, 3)};
    ASSERT_TRUE(WriteBarFile(dir / "good.m", bars));
    const auto good = FileBytes(dir / "good.m");

    // Every cut of a good file is refused whole, never half read.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(ReadBarBytes(std::span<const uint8_t>(good.data(), n))) << n;

    EXPECT_FALSE(ReadBarFile(dir / "missing.m"));

    // Wraps a single object as a complete, well-formed archive, so that a refusal comes from what
    // the object is and not from broken framing. The bytes are returned as a copy, since the
    // archive ends with the call.
    auto storeOne = [](const pf::Object& obj) {
        auto ar = pf::Archive::ForStoring();
        ar.WriteObject(&obj);
        return ar.Bytes();
    };
    pf::ObArray empty;
    EXPECT_FALSE(ReadBarBytes(storeOne(empty)));

    // An array of something else, or with a null element, is not a bar file.
    pf::ObArray foreign;
    foreign.items.push_back(std::make_shared<CChartPara>());
    EXPECT_FALSE(ReadBarBytes(storeOne(foreign)));
    pf::ObArray withNull;
    withNull.items.push_back(std::make_shared<CChartSingleQuote>(Bar(1, 1, 1, 1)));
    withNull.items.push_back(nullptr);
    EXPECT_FALSE(ReadBarBytes(storeOne(withNull)));

    // A bare bar instead of the array.
    EXPECT_FALSE(ReadBarBytes(storeOne(Bar(1, 1, 1, 1))));

    // A count far beyond the bytes is refused before anything is allocated for it.
    auto huge = good;
    // Bytes 14 and 15 hold the array's count: the class tag, schema and name length take 6 bytes
    // and the name CObArray takes 8.
    huge[14] = 0xFF;
    huge[15] = 0xFF;
    EXPECT_FALSE(ReadBarBytes(huge));
}

TEST(ChartDiskCacheTest, AFileWithAPriceThatIsNotAFiniteNumberIsRefused) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::nan("");
    struct Row {
        const char* what;
        void (CChartSingleQuote::*set)(double);
        double value;
        bool taken;
    };
    // Only the four prices have to be finite. Each row changes one field through its setter, and
    // the last two rows show that a computed or relative figure may be infinite or NaN without
    // costing the file.
    const Row rows[] = {
        {"infinite open", &CChartSingleQuote::SetOpen, kInf, false},
        {"negative infinite high", &CChartSingleQuote::SetHigh, -kInf, false},
        {"NaN low", &CChartSingleQuote::SetLow, kNaN, false},
        {"NaN close", &CChartSingleQuote::SetClose, kNaN, false},
        // A zero open gives an infinite percent change, stored as computed: not a price.
        {"zero open", &CChartSingleQuote::SetOpen, 0.0, true},
        {"NaN relative change", &CChartSingleQuote::SetValue, kNaN, true},
    };
    pftest::TempDir dir;
    for (const Row& r : rows) {
        CChartSingleQuote odd = Bar(13, 11, 2, 3);
        (odd.*r.set)(r.value);
        odd.ComputeChange();
        const std::string path = dir / "odd.m";
        // The first bar is sound and only the second is odd, so a refusal shows that one bad price
        // rejects the whole file. Writing succeeds in each case: the check belongs to reading.
        ASSERT_TRUE(WriteBarFile(path, std::vector<CChartSingleQuote>{Bar(13, 10, 1, 2), odd})) << r.what;
        const auto back = ReadBarFile(path);
        EXPECT_EQ(back.has_value(), r.taken) << r.what;
        if (back && r.taken) {
            EXPECT_EQ(back->size(), 2u) << r.what;
        }
    }
}

TEST(ChartDiskCacheTest, WritesReplaceWholeFilesOnly) {
    pftest::TempDir dir;
    const std::string folder = dir / "data/buf";
    const std::string path = folder + "/USQQQ.d";
    // The folder (and "data" above it) is made on the first write.
    ASSERT_TRUE(WriteBarFile(path, std::vector<CChartSingleQuote>{Bar(1, -1, 1, 2)}));
    ASSERT_TRUE(WriteBarFile(path, std::vector<CChartSingleQuote>{Bar(2, -1, 1, 2), Bar(3, -1, 1, 2)}));
    EXPECT_EQ(ReadBarFile(path)->size(), 2u);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"USQQQ.d"});

    // A target that cannot be replaced leaves what is there and no temporary behind.
    fs::create_directory(folder + "/USQQQ.m");
    fs::create_directory(folder + "/USQQQ.m/inside");
    // A directory with something in it stands where the file should go, so the final replacement
    // must fail. The listing below then has just the two known names, which shows that the
    // temporary was removed too.
    EXPECT_FALSE(WriteBarFile(folder + "/USQQQ.m", std::vector<CChartSingleQuote>{Bar(1, 1, 1, 1)}));
    EXPECT_TRUE(fs::is_directory(folder + "/USQQQ.m/inside"));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"USQQQ.d", "USQQQ.m"}));
}

TEST(ChartDiskCacheTest, CacheFilePathsStayInTheFolder) {
    pftest::TempDir dir;
    const std::string f = dir.path();
    struct Row {
        const char* key;
        ChartClass cls;
        const char* name;  // nullptr: no file
    } rows[] = {
        {"USQQQ", kChartClassMinute, "USQQQ.m"},
        {"USQQQ", kChartClassThirty, "USQQQ.a"},
        {"USQQQ", kChartClassDaily, "USQQQ.d"},
        {"___sUSQQQ_1_3", kChartClassComposite, "___sUSQQQ_1_3.s"},
        {"1.00_sUSIBM_2.00_sUSQQQ_5_2", kChartClassComposite, "1.00_sUSIBM_2.00_sUSQQQ_5_2.s"},
        {"USQQQ", kChartClassLive, nullptr},
        {"USQQQ", kChartClassNone, nullptr},
        {"", kChartClassMinute, nullptr},
        {"../USQQQ", kChartClassMinute, nullptr},
        {"US/QQQ", kChartClassMinute, nullptr},
        {"US\\QQQ", kChartClassMinute, nullptr},
        {"/etc/passwd", kChartClassDaily, nullptr},
        {"US\x01QQQ", kChartClassMinute, nullptr},
    };
    // The live and none classes have no file at all. An empty key, a separator of either kind or a
    // control character also gives no path, while dots and underscores inside composite keys pass
    // unchanged.
    for (const Row& r : rows) {
        const auto p = ChartCacheFilePath(f, r.key, r.cls);
        if (r.name == nullptr)
            EXPECT_FALSE(p) << r.key;
        else
            EXPECT_EQ(p.value_or("<none>"), f + "/" + r.name) << r.key;
    }

    // A file of another case is the key's file.
    std::ofstream(f + "/usqqq.M") << "x";
    // This has to follow the table, whose first row expects the spelling USQQQ.m; once usqqq.M
    // exists, the lookup returns that name instead.
    EXPECT_EQ(ChartCacheFilePath(f, "USQQQ", kChartClassMinute).value_or(""), f + "/usqqq.M");
}

TEST(ChartDiskCacheTest, BufferFolderBelowTheWorkingDirectory) {
    pftest::TempDir dir;
    EXPECT_EQ(ChartBufferFolder(dir.path()), dir / "data/buf");
    fs::create_directories(dir / "DATA/Buf");
    EXPECT_EQ(ChartBufferFolder(dir.path()), dir / "DATA/Buf");
    // A result of 0 from rfind with start 0 means "begins with", so the default folder lies below
    // the current directory.
    EXPECT_EQ(ChartBufferFolder().rfind(fs::current_path().string() + "/", 0), 0u);

    const std::string folder = dir / "w/data/buf";
    EXPECT_TRUE(EnsureChartBufferFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(EnsureChartBufferFolder(folder));
    // The folder w exists only because of the EnsureChartBufferFolder call above. A plain file at
    // the wanted path counts as failure, whereas an existing folder counts as success.
    std::ofstream(dir / "w/file") << "x";
    EXPECT_FALSE(EnsureChartBufferFolder(dir / "w/file"));
}

class ChartLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::SetClockSource(&clock_);
        clock_.SetNow({2026, 2, 13, 9, 5, 7, 0, 5});
    }
    // The clock is a member of the fixture and dies after TearDown, so the global source must let
    // go of it here.
    void TearDown() override { pf::SetClockSource(nullptr); }
    static std::string Text(const std::string& path) { return pf::ReadFileText(path).value_or("<none>"); }

    pftest::TempDir dir_;
    pf::ManualClock clock_;
};

TEST_F(ChartLogTest, LinesKeepTheTextAsItIs) {
    const std::string folder = dir_ / "data/buf";
    {
        CChartLog log(folder);
        EXPECT_EQ(log.Path(), folder + "/log.txt");
        // The literal is split because A is a hex digit and would otherwise become part of the
        // \x01 escape. The log adds the time and " : " in front, and a space and newline behind.
        log.Write("\x01" "A,1,0,USQQQ\x03");
        // Flushed per line: visible while the log is still open.
        EXPECT_EQ(Text(log.Path()), "09:05:07 : \x01" "A,1,0,USQQQ\x03 \n");
        clock_.Advance(3600 * 1000 + 1000);
        // The string is 15 characters long with a zero as the eleventh; the log keeps the 10
        // before it and drops "tail". The clock moved on by one hour and one second, hence
        // 10:05:08.
        log.Write(std::string("\x01TUSQQQ,@\x03\0tail", 15));
    }
    EXPECT_EQ(Text(folder + "/log.txt"),
              "09:05:07 : \x01" "A,1,0,USQQQ\x03 \n10:05:08 : \x01TUSQQQ,@\x03 \n");
    // A later log appends to the file.
    CChartLog again(folder);
    again.Write("x");
    EXPECT_TRUE(Text(folder + "/log.txt").ends_with("@\x03 \n10:05:08 : x \n"));
}

TEST_F(ChartLogTest, StartedAnewOnlyAboveTheLimit) {
    struct Row {
        uint64_t size;
        bool emptied;
    } rows[] = {{CChartLog::kMaxBytes, false}, {CChartLog::kMaxBytes + 1, true}};
    for (const Row& r : rows) {
        pftest::TempDir dir;
        {
            std::ofstream out(dir / "log.txt", std::ios::binary);
            out << std::string(r.size, 'z');
        }
        CChartLog log(dir.path());
        log.Write("first");
        log.Write("second");  // the size rule applies only on opening
        // The two lines take 18 + 19 = 37 bytes. A file of exactly kMaxBytes is kept and grows by
        // 37, while one byte more empties it first and leaves just 37.
        const uint64_t lines = std::string("09:05:07 : first \n09:05:07 : second \n").size();
        EXPECT_EQ(fs::file_size(dir / "log.txt"), (r.emptied ? 0 : r.size) + lines) << r.size;
    }
}

TEST_F(ChartLogTest, FailedOpenSkipsTheLineAndRetries) {
    const std::string folder = dir_ / "buf";
    // A plain file occupies the folder's path, so the log cannot create its folder. The first line
    // is lost for good, not queued, and the next Write tries the open again.
    std::ofstream(folder) << "in the way";
    CChartLog log(folder);
    log.Write("lost");
    fs::remove(folder);
    log.Write("kept");
    EXPECT_EQ(Text(folder + "/log.txt"), "09:05:07 : kept \n");
}

TEST_F(ChartLogTest, WritersFromManyThreadsGiveWholeLines) {
    CChartLog log(dir_.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) log.Write(std::string(40, static_cast<char>('a' + t)));
        });
    for (auto& th : threads) th.join();
    std::istringstream in(Text(log.Path()));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // 11 characters of time and separator, 40 letters and the trailing space make 52, as
        // getline drops the newline. Two writers mixing would change a length or put two letters
        // in one line. The assertion also guards the line[11] access below.
        ASSERT_EQ(line.size(), 11u + 40 + 1);
        EXPECT_EQ(line.substr(11, 40), std::string(40, line[11]));
    }
    EXPECT_EQ(count, 800);
}

}  // namespace

namespace {

// A cache file laid out byte by byte in the framework's form (not written by this code).
TEST(ChartDiskCacheTest, ReadsAFileOfTheFrameworkForm) {
    const auto bars = ReadBarFile(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/chart_cache_file/two_minute_bars");
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->size(), 2u);
    EXPECT_STREQ((*bars)[0].GetTimeText(), "20260213 10:31");
    EXPECT_EQ((*bars)[0].GetHour(), 10);
    EXPECT_EQ((*bars)[0].GetClose(), 11.25);
    EXPECT_EQ((*bars)[0].GetChange(), 0.75);
    // Minute 32 is a value the Bar helper never sets, so these expectations rest on the stored
    // file alone.
    EXPECT_EQ((*bars)[1].GetMinute(), 32);
    EXPECT_EQ((*bars)[1].GetVolume(), 200u);
    EXPECT_FALSE(ReadBarFile(std::string(KV_SOURCE_DIR) + "/fuzz/corpus/chart_cache_file/empty_array"));
}

}  // namespace
