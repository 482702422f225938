/*
 * Drives pf::FtpSession against a real local FTP server, once with passive and once with active
 * data connections. One server and its folder tree serve the whole suite, while each FtpTest gets
 * a local folder of its own and opens its own sessions. The central path is that of an update:
 * find a file by pattern, download the path that was found, then compare the bytes and look for
 * leftover temporaries. Failures arrive through FtpError, whose kind, number, server reply and
 * text are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/ftp/Ftp.h"
#include "tests/platform/ftp/FtpServer.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with expected content also
// catches a missing file.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Looks for .part anywhere in the name, but only directly in dir and not in its subfolders.
bool HasPartFiles(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".part") != std::string::npos) return true;
    return false;
}

// The parameter selects active mode when true. The static members are built once and shared by
// both modes, so tests must leave the served tree as they found it; local_ is the place for
// writing.
class FtpTest : public ::testing::TestWithParam<bool> {
protected:
    // Without pyftpdlib this returns with the three pointers still null. SetUp then fails each
    // test before server_ is used, and the suite's tear-down copes with the nulls.
    static void SetUpTestSuite() {
        if (!ftptest::HaveFtpServer()) return;
        root_ = new fs::path(fs::temp_directory_path() / ("kv_ftp_root_" + std::to_string(::getpid())));
        fs::create_directories(*root_ / "pro/KestrelvanePRO/Japanese");
        std::ofstream(*root_ / "pro/futuresInfo.txt") << "ES,50\n";
        std::ofstream(*root_ / "pro/currency.csv") << "USD,1\n";
        // A listed name with a backslash would be fetched from the folder "sub".
        fs::create_directories(*root_ / "odd/sub");
        // A backslash is an ordinary character in a Linux file name, so this is a single file
        // directly in odd, beside the folder sub.
        std::ofstream(*root_ / "odd/sub\\version.txt") << "9.9\n999\n";
        std::ofstream(*root_ / "odd/sub/version.txt") << "9.9\n999\n";
        std::ofstream(*root_ / "pro/KestrelvanePRO/Japanese/version.txt") << "2.1\n210\n";
        std::string big;
        // Steps of 7 through 26 letters give a, h, o, v, c and so on, repeating after 26 bytes.
        // The fixed content can be compared exactly, and 300000 bytes are enough for several
        // progress calls.
        for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + (i * 7) % 26);
        std::ofstream(*root_ / "pro/KestrelvanePRO/Japanese/KestrelvanePRO_Japanese_Update.bin", std::ios::binary) << big;
        big_ = new std::string(std::move(big));
        server_ = new ftptest::FtpServer(*root_, "kvuser", "s3cret");
    }
    static void TearDownTestSuite() {
        // The server has to stop first, because it is still serving the folder that is removed
        // next.
        delete server_;
        server_ = nullptr;
        if (root_) fs::remove_all(*root_);
        delete root_;
        delete big_;
        root_ = nullptr;
        big_ = nullptr;
    }
    void SetUp() override {
        // The set-up installs pyftpdlib: without it these tests fail rather than pass unseen.
        ASSERT_TRUE(ftptest::HaveFtpServer())
            << "FTP tests need /usr/bin/python3 with pyftpdlib (apt-get install python3-pyftpdlib)";
        ASSERT_TRUE(server_->Running()) << "pyftpdlib did not start";
        // The name of a parameterised test contains a slash, as in
        // FailedDownloadsGiveNumberedErrors/Active, so this path is two levels deep and needs
        // create_directories. The process id keeps parallel runs apart.
        local_ = fs::temp_directory_path() / ("kv_ftp_local_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(local_);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed; local_ is then still empty and
        // there is nothing to remove.
        if (!local_.empty()) fs::remove_all(local_);
    }

    // The default password is the one the server was started with, so a test passes another only
    // to have its login refused.
    pf::FtpSettings Settings(std::string password = "s3cret") const {
        pf::FtpSettings s;
        s.host = "127.0.0.1";
        s.port = server_->Port();
        s.user = "kvuser";
        s.password = std::move(password);
        s.connectTimeoutSec = 5;
        s.activeMode = GetParam();
        return s;
    }

    static inline fs::path* root_ = nullptr;
    static inline std::string* big_ = nullptr;
    static inline ftptest::FtpServer* server_ = nullptr;
    fs::path local_;
};

// The file on the server ends in .bin, so the extension is learned from the search and the
// download uses found->path.
constexpr const char* kInstaller = "//pro/KestrelvanePRO/Japanese/KestrelvanePRO_Japanese_Update.*";

TEST_P(FtpTest, LogInWithGoodAndBadPassword) {
    pf::FtpSession good(Settings());
    pf::FtpError err;
    EXPECT_TRUE(good.Connect(&err)) << err.detail;
    EXPECT_FALSE(err);

    pf::FtpSession bad(Settings("wrong"));
    EXPECT_FALSE(bad.Connect(&err));
    EXPECT_EQ(err.kind, pf::FtpError::Kind::Internet);
    EXPECT_EQ(err.number, pf::kInetExtendedError);
    EXPECT_EQ(err.response.substr(0, 3), "530");
    // Finding the text at position 0 means that it starts with it; the rest of the server's reply
    // may vary.
    EXPECT_EQ(err.Text().rfind("Internet Exception Error 12003 530", 0), 0u) << err.Text();
    EXPECT_EQ(err.Text().find("wrong"), std::string::npos);  // the password never shows

    pf::FtpSettings closed = Settings();
    // Nothing listens on a port fresh from FreePort, so the connection itself fails. That gives
    // 12029, unlike the refused login above, which has a server reply and gives 12003.
    closed.port = ftptest::FreePort();
    pf::FtpSession none(closed);
    EXPECT_FALSE(none.Connect(&err));
    EXPECT_EQ(err.number, pf::kInetCannotConnect);
    EXPECT_EQ(err.Text(), "Internet Exception Error 12029");
}

TEST_P(FtpTest, FindFirstFileMatchesThePatternInItsFolder) {
    pf::FtpSession s(Settings());
    struct Case {
        const char* pattern;
        const char* name;  // nullptr: nothing matches
        // Sizes count the line ends: "ES,50" and its newline make 6 bytes, and the two lines of
        // version.txt make 4 + 4 = 8.
        int64_t size;
    } cases[] = {
        {"//pro/futuresInfo.*", "futuresInfo.txt", 6},
        {"/pro/currency.*", "currency.csv", 6},
        {"pro/cur?ency.[c]sv", "currency.csv", 6},
        {"//pro/KestrelvanePRO/Japanese/version.*", "version.txt", 8},
        {"//pro/FuturesInfo.*", nullptr, 0},       // names are compared as the server spells them
        {"//pro/nothing.*", nullptr, 0},
        {"//no/such/folder/version.*", nullptr, 0},
        {"//odd/*.txt", nullptr, 0},
    };
    for (const Case& c : cases) {
        pf::FtpError err;
        const auto found = s.FindFirstFile(c.pattern, &err);
        EXPECT_FALSE(err) << c.pattern << ": " << err.Text() << " " << err.detail;
        // No match and a missing folder both count as "not found": the optional is empty and err
        // stays clear, as checked just above.
        if (c.name == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.pattern;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.pattern;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->size, c.size) << c.pattern;
    }
    const auto big = s.FindFirstFile(kInstaller, nullptr);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->size, static_cast<int64_t>(big_->size()));

    // A pattern that tries to slip a second command onto the control connection.
    pf::FtpError err;
    // The line break would end the FTP command and make DELE a command of its own. The pattern
    // must be refused as an invalid URL, and the file still being there shows that nothing was
    // deleted.
    EXPECT_FALSE(s.FindFirstFile("//pro/x\r\nDELE futuresInfo.txt", &err).has_value());
    EXPECT_EQ(err.number, pf::kInetInvalidUrl);
    EXPECT_TRUE(fs::exists(*root_ / "pro/futuresInfo.txt"));
}

TEST_P(FtpTest, DownloadReportsProgressAndWritesTheWholeFile) {
    pf::FtpSession s(Settings());
    const auto found = s.FindFirstFile(kInstaller, nullptr);
    ASSERT_TRUE(found.has_value());
    const fs::path dest = local_ / "KestrelvanePRO_Update.exe";
    // Existing content makes the test cover replacing a file, not just creating one.
    std::ofstream(dest) << "old";
    std::vector<std::pair<int64_t, int64_t>> calls;
    pf::FtpError err;
    ASSERT_TRUE(s.Download(found->path, dest.string(),
                           [&](int64_t done, int64_t total) {
                               calls.emplace_back(done, total);
                               return true;
                           },
                           &err))
        << err.Text() << " " << err.detail;
    EXPECT_EQ(ReadAll(dest), *big_);
    ASSERT_GE(calls.size(), 2u);
    // Progress must grow strictly, so a repeated byte count fails too. The last call has to report
    // the full size for both numbers.
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
    EXPECT_EQ(calls.back().first, static_cast<int64_t>(big_->size()));
    EXPECT_EQ(calls.back().second, static_cast<int64_t>(big_->size()));
    EXPECT_FALSE(HasPartFiles(local_));

    // The same session goes on to the next file over its kept connection.
    EXPECT_TRUE(s.Download("//pro/futuresInfo.txt", (local_ / "futuresInfo.txt").string(), nullptr, &err));
    EXPECT_EQ(ReadAll(local_ / "futuresInfo.txt"), "ES,50\n");
}

TEST_P(FtpTest, CancelFromTheCallbackLeavesTheOldFileAndNoTemporary) {
    pf::FtpSession s(Settings());
    const fs::path dest = local_ / "KestrelvanePRO_Update.exe";
    std::ofstream(dest) << "old";
    int calls = 0;
    pf::FtpError err;
    EXPECT_FALSE(s.Download(kInstaller + std::string(), dest.string(), nullptr, &err));  // a pattern is no file
    EXPECT_FALSE(s.Download("//pro/KestrelvanePRO/Japanese/KestrelvanePRO_Japanese_Update.bin", dest.string(),
                            [&](int64_t, int64_t) { return ++calls < 2; }, &err));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(err.kind, pf::FtpError::Kind::Cancelled);
    EXPECT_EQ(err.Text(), "User Cancelled Download Operation");
    EXPECT_EQ(ReadAll(dest), "old");
    EXPECT_FALSE(HasPartFiles(local_));
    // Cancelled stays cancelled: nothing further is fetched.
    EXPECT_FALSE(s.Download("//pro/futuresInfo.txt", (local_ / "f.txt").string(), nullptr, &err));
    EXPECT_EQ(err.kind, pf::FtpError::Kind::Cancelled);
    EXPECT_FALSE(fs::exists(local_ / "f.txt"));
}

TEST_P(FtpTest, FailedDownloadsGiveNumberedErrors) {
    pf::FtpSession s(Settings());
    const fs::path dest = local_ / "currency.csv";
    std::ofstream(dest) << "kept";
    pf::FtpError err;
    EXPECT_FALSE(s.Download("//pro/missing.csv", dest.string(), nullptr, &err));
    EXPECT_EQ(err.kind, pf::FtpError::Kind::Internet);
    EXPECT_EQ(err.number, pf::kInetExtendedError);
    // 550 is the server's reply for a file it cannot provide. It travels in response, while number
    // holds the general code for a server-side error.
    EXPECT_EQ(err.response.substr(0, 3), "550");
    EXPECT_EQ(ReadAll(dest), "kept");
    EXPECT_FALSE(HasPartFiles(local_));

    // The parent folders do not exist, so the failure is on the local side and is reported as
    // CreateFile, with the path in its text.
    const std::string nowhere = (local_ / "no/such/dir/currency.csv").string();
    EXPECT_FALSE(s.Download("//pro/currency.csv", nowhere, nullptr, &err));
    EXPECT_EQ(err.kind, pf::FtpError::Kind::CreateFile);
    EXPECT_EQ(err.number, pf::kFileNotFound);
    EXPECT_EQ(err.Text(), "Unable to create file " + nowhere);

    // After the failures the session still works.
    EXPECT_TRUE(s.Download("//pro/currency.csv", dest.string(), nullptr, &err)) << err.Text() << err.detail;
    EXPECT_EQ(ReadAll(dest), "USD,1\n");
}

// The generator turns the parameter into a readable suffix, so a failure shows its mode: false is
// Passive and true is Active.
INSTANTIATE_TEST_SUITE_P(Modes, FtpTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Active" : "Passive"; });

TEST(FtpFileName, PatternsMatchAsFileNames) {
    EXPECT_TRUE(pf::MatchFileName("version.*", "version.txt"));
    EXPECT_TRUE(pf::MatchFileName("a?c", "abc"));
    EXPECT_FALSE(pf::MatchFileName("version.*", "Version.txt"));
    // The dot in the pattern is literal and has to be present, even though the star may match
    // nothing.
    EXPECT_FALSE(pf::MatchFileName("version.*", "version"));
}

}  // namespace
