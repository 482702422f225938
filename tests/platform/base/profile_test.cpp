/*
 * Checks the application profile, a store of strings, integers and binary values kept in a single
 * INI file whose name and folder are set by SetRegistryKey. That setting is shared by the whole
 * process, so it has to come before any read or write, and the fixture sets it for a temporary
 * folder and clears it again. One test runs with no store set.
 */
#include "platform/base/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/base/Ini.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { pf::SetRegistryKey("OBRI", dir.path()); }
    // Runs while dir still exists, and unsets the store so that a later test can't use a folder
    // that is gone.
    void TearDown() override { pf::SetRegistryKey(""); }
    pftest::TempDir dir;
};

TEST_F(ProfileTest, RoundTripInOneIniFile) {
    EXPECT_EQ(pf::ProfilePath(), dir / "OBRI.ini");
    EXPECT_EQ(pf::GetProfileString("Settings", "Name", "none"), "none");
    EXPECT_EQ(pf::GetProfileInt("Settings", "Count", -3), -3);
    EXPECT_EQ(pf::GetProfileBinary("Settings", "Bar"), std::nullopt);

    ASSERT_TRUE(pf::WriteProfileString("Recent File List", "File1", "data/a.sto"));
    ASSERT_TRUE(pf::WriteProfileInt("Settings", "Count", -42));
    const std::vector<uint8_t> blob{0x00, 0x7F, 0x80, 0xFF, 0x1A};
    ASSERT_TRUE(pf::WriteProfileBinary("Settings", "Bar", blob));
    // An empty value is stored and reads back as an empty vector, which differs from the nullopt
    // of a missing key.
    ASSERT_TRUE(pf::WriteProfileBinary("Settings", "Empty", nullptr, 0));

    EXPECT_EQ(pf::GetProfileString("recent file list", "file1"), "data/a.sto");
    EXPECT_EQ(pf::GetProfileInt("Settings", "Count", 0), -42);
    EXPECT_EQ(pf::GetProfileBinary("Settings", "Bar"), blob);
    EXPECT_EQ(pf::GetProfileBinary("Settings", "Empty"), std::vector<uint8_t>{});
    // Read past the profile functions to fix the stored form: two upper-case hex digits per byte,
    // so 00 7F 80 FF 1A becomes "007F80FF1A".
    EXPECT_EQ(pf::GetPrivateProfileString("Settings", "Bar", "", dir / "OBRI.ini"), "007F80FF1A");

    struct stat st;
    ASSERT_EQ(::stat((dir / "OBRI.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Without a value the key is deleted, and without a key the whole section; the other section
    // must survive both.
    ASSERT_TRUE(pf::WriteProfileString("Settings", "Count", std::nullopt));
    EXPECT_EQ(pf::GetProfileInt("Settings", "Count", 5), 5);
    ASSERT_TRUE(pf::WriteProfileString("Settings", std::nullopt, std::nullopt));
    EXPECT_EQ(pf::GetProfileBinary("Settings", "Bar"), std::nullopt);
    EXPECT_EQ(pf::GetProfileString("Recent File List", "File1"), "data/a.sto");
}

// The rows are an odd number of digits, a letter beyond F, a blank inside and a lone sign. None
// gives a partial result. Lower-case digits are accepted on reading although writing uses upper
// case.
TEST_F(ProfileTest, BadHexReadsAsMissing) {
    for (const char* bad : {"0", "0G", "12 3", "-"}) {
        ASSERT_TRUE(pf::WriteProfileString("S", "b", bad));
        EXPECT_EQ(pf::GetProfileBinary("S", "b"), std::nullopt) << bad;
    }
    ASSERT_TRUE(pf::WriteProfileString("S", "b", "0aFf"));
    EXPECT_EQ(pf::GetProfileBinary("S", "b"), (std::vector<uint8_t>{0x0A, 0xFF}));
}

TEST(ProfileUnset, NoStoreGivesDefaultsAndRefusesWrites) {
    // An empty name leaves no file to work on: reads fall back to their defaults and writes report
    // failure.
    pf::SetRegistryKey("");
    EXPECT_EQ(pf::ProfilePath(), "");
    EXPECT_EQ(pf::GetProfileString("S", "k", "d"), "d");
    EXPECT_EQ(pf::GetProfileInt("S", "k", 9), 9);
    EXPECT_FALSE(pf::WriteProfileInt("S", "k", 1));
    EXPECT_FALSE(pf::WriteProfileBinary("S", "k", std::vector<uint8_t>{1}));
}

}  // namespace
