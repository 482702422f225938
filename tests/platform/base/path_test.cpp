/*
 * Covers the path helpers: joining, the check that a name stays inside its folder, lookups that
 * ignore case, and finding the program's own folder. The name checks work on strings alone, while
 * the lookup tests build a small tree with mixed-case names in a temporary folder. They assume a
 * file system that distinguishes case, as one test puts "data" and "DATA" side by side.
 */
#include "platform/base/Path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "TempDir.h"

namespace {

TEST(Path, JoinPath) {
    EXPECT_EQ(pf::JoinPath("a", "b"), "a/b");
    EXPECT_EQ(pf::JoinPath("a/", "/b"), "a/b");
    EXPECT_EQ(pf::JoinPath("", "b"), "b");
    EXPECT_EQ(pf::JoinPath("a", ""), "a");
    EXPECT_EQ(pf::JoinPath("/", "etc"), "/etc");
    EXPECT_EQ(pf::JoinPath({"w", "data", "buf", "x.m"}), "w/data/buf/x.m");
}

// The name is a std::string because one row holds a NUL byte, at which a C string would end.
struct ConfineCase {
    std::string name;
    bool ok;
};

// Both separators are refused, whichever the platform uses, and so are control characters, but
// ".." is refused just as a whole name: "..a" and "a.." pass. The length limit is inclusive, 255
// bytes pass and 256 don't.
TEST(Path, ConfinementTable) {
    const ConfineCase cases[] = {
        {"USMSFT", true}, {"con", true}, {"layout 1.ini", true}, {"..a", true}, {"a..", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC", true},   // UTF-8 text is fine
        {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"a\\b", false}, {"/etc", false},
        {"/etc/passwd", false}, {"..\\..\\x", false}, {"../x", false}, {"\\\\server", false},
        {std::string("a\0b", 3), false}, {"a\nb", false}, {"tab\tname", false}, {"del\x7F", false},
        {std::string(255, 'x'), true}, {std::string(256, 'x'), false},
    };
    for (const ConfineCase& c : cases) {
        const std::string why = pf::CheckConfinedName(c.name);
        EXPECT_EQ(why.empty(), c.ok) << "name '" << c.name << "': " << why;
        EXPECT_EQ(pf::IsConfinedName(c.name), c.ok);
    }
    std::string error;
    EXPECT_FALSE(pf::ConfinedPath("data/buf", "../../etc/passwd", &error));
    EXPECT_NE(error.find("path separator"), std::string::npos) << error;
    EXPECT_NE(error.find("../../etc/passwd"), std::string::npos) << error;
    // Reuses the string that still holds the message from the refused name; the check below shows
    // that success clears it.
    EXPECT_EQ(pf::ConfinedPath("data/buf", "USMSFT.m", &error), "data/buf/USMSFT.m");
    EXPECT_TRUE(error.empty());
    // The message spells the newline as \x0A, so a refused name can't break the line it is
    // reported on.
    EXPECT_NE(pf::CheckConfinedName("a\nb").find("\\x0A"), std::string::npos);
}

class PathLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((dir / "data").c_str(), 0755);
        ::mkdir((dir / "data/Buf").c_str(), 0755);
        std::ofstream(dir / "data/Buf/x.M") << "1";
    }
    pftest::TempDir dir;
};

TEST_F(PathLookup, FindFileNoCase) {
    EXPECT_EQ(pf::FindFileNoCase(dir.path(), "DATA"), "data");
    EXPECT_EQ(pf::FindFileNoCase(dir / "data", "buf"), "Buf");
    EXPECT_EQ(pf::FindFileNoCase(dir / "data/Buf", "X.m"), "x.M");
    EXPECT_EQ(pf::FindFileNoCase(dir.path(), "nothing"), std::nullopt);
    EXPECT_EQ(pf::FindFileNoCase(dir / "missing-folder", "x"), std::nullopt);

    ::mkdir((dir / "DATA").c_str(), 0755);    // both spellings: the exact one wins
    EXPECT_EQ(pf::FindFileNoCase(dir.path(), "DATA"), "DATA");
    EXPECT_EQ(pf::FindFileNoCase(dir.path(), "data"), "data");
    // Neither spelling matches exactly, and 'A' sorts before 'a' in bytes, so "DATA" is chosen
    // whatever order the folder is listed in.
    EXPECT_EQ(pf::FindFileNoCase(dir.path(), "Data"), "DATA");   // smallest in byte order
}

// Backslashes and slashes both separate components, and leading, trailing and "." components add
// nothing. What exists is replaced by its spelling on disk: "Data/NewLayout/layout.ini" becomes
// "data/NewLayout/layout.ini".
TEST_F(PathLookup, ResolvePathNoCase) {
    EXPECT_EQ(pf::ResolvePathNoCase(dir.path(), "DATA\\buf\\X.m"), dir / "data/Buf/x.M");
    EXPECT_EQ(pf::ResolvePathNoCase(dir.path(), "\\DATA\\BUF\\"), dir / "data/Buf");
    // From the first missing component on, the given spelling is kept.
    EXPECT_EQ(pf::ResolvePathNoCase(dir.path(), "Data/NewLayout/layout.ini"), dir / "data/NewLayout/layout.ini");
    EXPECT_EQ(pf::ResolvePathNoCase(dir.path(), "data/./buf/new.m"), dir / "data/Buf/new.m");
    EXPECT_EQ(pf::ResolvePathNoCase(dir.path(), ""), dir.path());
}

}  // namespace

namespace {

// The program's own folder, whatever the working directory: the test program's, here.
TEST(Path, ExecutableDirectoryIsTheProgramsFolder) {
    const std::string dir = pf::ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    struct stat st {};
    // Ties the test to the name of its own program file: renaming the test program means changing
    // it here too.
    ASSERT_EQ(::stat(pf::JoinPath(dir, "test_platform_base").c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
