/*
 * Tests reading and writing whole files through pf, each test in its own temporary folder.
 * WriteFileAtomic prepares the data in a temporary file and renames it over the target, so the
 * tests look at the content, the permission bits and the folder listing, where no temporary may
 * remain. KeepCopyAside is checked for the names it picks and for leaving the original as it was.
 */
#include "platform/base/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TempDir.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    // Every entry of the folder except the ones named: temporaries must not be left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to make comparisons
        // stable.
        std::sort(out.begin(), out.end());
        return out;
    }
    static unsigned Mode(const std::string& p) {
        struct stat st;
        // The mask drops the file type and keeps the permission bits. A failed stat gives 0, which
        // none of the expected modes equals.
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    }
    pftest::TempDir dir;
};

TEST_F(FileTest, WriteThenReadBack) {
    const std::string p = dir / "a.bin";
    // The explicit length keeps the zero byte and what follows it; a plain literal would end after
    // the x.
    const std::string data("x\0y\r\n", 5);
    ASSERT_TRUE(pf::WriteFileAtomic(p, data));
    EXPECT_EQ(pf::ReadFileText(p), data);
    EXPECT_EQ(pf::ReadFileBytes(p), (std::vector<uint8_t>{'x', 0, 'y', '\r', '\n'}));
    ASSERT_TRUE(pf::WriteFileAtomic(p, std::string("shorter")));
    EXPECT_EQ(pf::ReadFileText(p), "shorter");
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.bin"});
    EXPECT_TRUE(pf::FileExists(p));
}

TEST_F(FileTest, ReadMissingAndFolder) {
    std::string error;
    bool notFound = false;
    EXPECT_FALSE(pf::ReadFileText(dir / "none", &error, &notFound));
    EXPECT_TRUE(notFound);
    EXPECT_NE(error.find("none"), std::string::npos);
    // The folder exists, so this is an error of another kind. notFound is still true from the read
    // above, and the call has to clear it.
    EXPECT_FALSE(pf::ReadFileText(dir.path(), &error, &notFound));
    EXPECT_FALSE(notFound);
    EXPECT_FALSE(pf::FileExists(dir.path()));
}

TEST_F(FileTest, ModesOfNewAndExistingFiles) {
    const std::string priv = dir / "secret.ini";
    pf::WriteOptions options;
    options.privateToUser = true;
    ASSERT_TRUE(pf::WriteFileAtomic(priv, std::string("a"), options));
    EXPECT_EQ(Mode(priv), 0600u);

    const std::string shared = dir / "shared.txt";
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0640);
    // The options still ask for a private file, but that applies when the file is created.
    ASSERT_TRUE(pf::WriteFileAtomic(shared, std::string("new"), options));
    EXPECT_EQ(Mode(shared), 0640u);   // an existing file keeps its mode
    EXPECT_EQ(pf::ReadFileText(shared), "new");
}

TEST_F(FileTest, NewFilesAreTheUsersOnlyUnlessAskedOtherwise) {
    const std::string p = dir / "LinkManager.txt";
    ASSERT_TRUE(pf::WriteFileAtomic(p, std::string("a")));
    EXPECT_EQ(Mode(p), 0600u);
    pf::WriteOptions shared;
    // Without the private option the umask decides: 0666 with 022 removed is 0644.
    shared.privateToUser = false;
    const std::string q = dir / "q.txt";
    ::umask(022);
    ASSERT_TRUE(pf::WriteFileAtomic(q, std::string("a"), shared));
    EXPECT_EQ(Mode(q), 0644u);
    pf::WriteOptions secret;
    // Unlike privateToUser, this also tightens a file that already exists, here from 0644 to 0600.
    secret.forcePrivate = true;
    ASSERT_TRUE(pf::WriteFileAtomic(q, std::string("b"), secret));
    EXPECT_EQ(Mode(q), 0600u);
}

TEST_F(FileTest, KeepCopyAsideLeavesTheOriginalAndNeverOverwritesAnEarlierCopy) {
    const std::string p = dir / "KeyBoard.txt";
    std::ofstream(p) << "first";
    ::chmod(p.c_str(), 0640);
    EXPECT_EQ(pf::KeepCopyAside(p), p + ".bad");
    EXPECT_EQ(pf::KeepCopyAside(p), p + ".bad");   // the same bytes: the same copy
    // The content now differs from the copy in .bad, so a new name is needed. Writing through the
    // stream leaves the mode at 0640.
    std::ofstream(p) << "second";
    EXPECT_EQ(pf::KeepCopyAside(p), p + ".bad2");
    EXPECT_EQ(pf::ReadFileText(p + ".bad"), "first");
    EXPECT_EQ(pf::ReadFileText(p + ".bad2"), "second");
    EXPECT_EQ(pf::ReadFileText(p), "second");
    EXPECT_EQ(Mode(p), 0640u);
    EXPECT_EQ(Mode(p + ".bad"), 0600u);
    std::string error;
    EXPECT_FALSE(pf::KeepCopyAside(dir / "absent", &error));
    EXPECT_NE(error.find("absent"), std::string::npos);
}

TEST_F(FileTest, FailedRenameKeepsTargetAndRemovesTemporary) {
    // A non-empty folder cannot be replaced by a file: the rename fails after the data was written.
    const std::string target = dir / "target";
    ::mkdir(target.c_str(), 0755);
    std::ofstream(target + "/keep") << "kept";
    const pf::IoResult r = pf::WriteFileAtomic(target, std::string("data"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("target"), std::string::npos) << r.error;
    EXPECT_EQ(pf::ReadFileText(target + "/keep"), "kept");
    // The listing shows the folder alone, so the temporary written before the failed rename is
    // gone.
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
}

TEST_F(FileTest, MissingFolderFailsCleanly) {
    const pf::IoResult r = pf::WriteFileAtomic(dir / "no/such/file", std::string("x"));
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    // The missing parent folders are not created on the way to the error.
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
