/*
 * Checks what a log stream leaves on disk: the file's mode, whole lines under concurrent writers,
 * the append and truncate modes, long formatted text and the time prefix. The tests write through
 * LogStream, by WriteLine or Printf, and read the file back as lines, in some cases while the
 * stream is still open, so written text must be in the file without a Close. The prefix test swaps
 * the process's clock source for a manual one and has to put it back.
 */
#include "platform/base/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/base/Clock.h"

namespace {

// A last line without a newline still counts as a line, and a file that can't be opened gives an
// empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A log holds what the user did (trades, key strokes): only its user may read it.
TEST(LogStream, CreatesTheFileForItsUserOnly) {
    pftest::TempDir dir;
    for (auto mode : {pf::LogStream::Mode::Append, pf::LogStream::Mode::Truncate}) {
        // Two names, so that both modes have to create their file; an existing one would already
        // have a mode.
        const std::string path = dir / (mode == pf::LogStream::Mode::Append ? "KeyStroke.txt" : "TradeLog.txt");
        pf::LogStream log(path, mode);
        ASSERT_TRUE(log.IsOpen());
        log.WriteLine("x");
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

TEST(LogStream, LinesFromManyThreadsComeOutWhole) {
    pftest::TempDir dir;
    pf::LogStream log(dir / "TradeLog.txt", pf::LogStream::Mode::Truncate);
    ASSERT_TRUE(log.IsOpen());
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs. The log is shared by reference, which is the point of the test.
        threads.emplace_back([&log, t] {
            // Length and letter both follow from the thread number: thread 2 writes 300 times 'c'.
            // A line mixed from two threads therefore can't match its own tag.
            const std::string pad(200 + t * 50, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) {
                // Mixes the two ways of writing in one file. WriteLine ends the line itself, while
                // Printf needs the newline in its format.
                if (i % 2) log.WriteLine("T" + std::to_string(t) + " " + std::to_string(i) + " " + pad);
                else log.Printf("T%d %d %s\n", t, i, pad.c_str());
            }
        });
    }
    for (auto& th : threads) th.join();

    const auto lines = Lines(dir / "TradeLog.txt");
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        char tag;
        int t = -1, i = -1;
        std::string pad;
        in >> tag >> t >> i >> pad;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(pad, std::string(200 + t * 50, static_cast<char>('a' + t))) << line;
        // The set drops repeats, so reaching 4 * 300 = 1200 entries means that no line was lost or
        // written twice.
        seen.insert(std::to_string(t) + "/" + std::to_string(i));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST(LogStream, AppendTruncateAndClosed) {
    pftest::TempDir dir;
    const std::string p = dir / "ConnectionStatus.txt";
    {
        pf::LogStream log(p);
        log.WriteLine("one");
    }
    {
        pf::LogStream log(p, pf::LogStream::Mode::Append);
        log.Printf("%s=%d\n", "two", 2);
    }
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"one", "two=2"}));
    {
        pf::LogStream log(p, pf::LogStream::Mode::Truncate);
        log.WriteLine("three");
        log.Close();
        log.WriteLine("after close");   // ignored
    }
    EXPECT_EQ(Lines(p), std::vector<std::string>{"three"});

    // The folders on the way aren't created. A stream that failed to open accepts both kinds of
    // write and ignores them.
    pf::LogStream failed(dir / "no/such/folder/log.txt");
    EXPECT_FALSE(failed.IsOpen());
    failed.WriteLine("nothing happens");
    failed.Printf("%d", 1);
}

TEST(LogStream, LongPrintfIsNotCut) {
    pftest::TempDir dir;
    pf::LogStream log(dir / "k.txt");
    const std::string big(5000, 'z');
    log.Printf("[%s]\n", big.c_str());
    EXPECT_EQ(Lines(dir / "k.txt"), std::vector<std::string>{"[" + big + "]"});
}

TEST(LogStream, TimePrefixFromTheClock) {
    pf::ManualClock clock;
    // The source is a plain pointer to a local object, so it must be reset before the clock goes
    // out of scope.
    pf::SetClockSource(&clock);
    clock.SetNow({2026, 3, 2, 7, 5, 9, 0, 0});
    EXPECT_EQ(pf::LogTimePrefix(), "[07:05:09]");
    // Adds 17 hours and one second: 07:05:09 becomes 24:05:10, which is 00:05:10 on the next day.
    clock.Advance(3600 * 1000 * 17 + 1000);
    EXPECT_EQ(pf::LogTimePrefix(), "[00:05:10]");
    pf::SetClockSource(nullptr);
}

}  // namespace
