// The in-memory ini reader of the function dictionary: sections and keys in file order,
// repeated keys and sections, categories, exact and case-blind matching, and the file itself.
#include "shell/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/File.h"

namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

constexpr const char* kDictionary =
    "Version=1\n"                 // before any header: section 0
    "[MACD]\n"
    "Catagetory=Trend\n"
    "Title=first\n"
    "Title=second\n"              // repeated key: the last one counts
    "Formula=a=b+c\n"             // split at the first '='
    "NoValue\n"
    " Padded = x \n"              // taken as it is
    "\n"
    "[Empty]\n"                   // no key lines: no name is stored for it
    "[RSI]\n"
    "CATAGETORY=trend\n"          // the same category in another case
    "Title=rsi\r\n"
    "[MACD]\n"                    // a second section of the same name is never searched
    "Title=shadowed\n"
    "[出来高]\n"
    "catagetory=出来高系\n"
    "Title=volume\n";

CIniFile Parsed(bool caseInsensitive) {
    CIniFile ini(2);   // a tiny growth step makes the tables grow several times
    ini.LoadFromText(kDictionary, caseInsensitive);
    return ini;
}

TEST(IniFile, ValuesFollowTheFileOrderRules) {
    const CIniFile ini = Parsed(true);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } const cases[] = {
        {"MACD", "Title", "second"},         {"macd", "TITLE", "second"},  {"MACD", "Formula", "a=b+c"},
        {"MACD", "NoValue", ""},              {"MACD", " Padded ", " x "},  {"MACD", "Padded", "<def>"},
        {"MACD", "", ""},                     // the empty line is an empty key
        {"RSI", "Title", "rsi"},              // CRLF: the CR is not part of the value
        {"", "Version", "1"},                 // section 0 has the empty name
        {"Empty", "Title", "<def>"},          {"Nowhere", "Title", "<def>"},
        {"出来高", "title", "volume"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.GetValue(c.section, c.key, "<def>"), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(ini.GetLastSection(), 5);
}

TEST(IniFile, SectionNamesAndCategories) {
    const CIniFile ini = Parsed(true);
    Names sections{"kept"};
    ini.GetSectionNames(sections);   // appends; section 0 is never reported
    EXPECT_EQ(sections, (Names{"kept", "MACD", "", "RSI", "MACD", "出来高"}));
    Names categories;
    ini.GetCategories(categories);
    EXPECT_EQ(categories, (Names{"Trend", "出来高系"}));   // "trend" is the same category; the first spelling stays
    Names trend;
    ini.GetSectionsOfCategory("TREND", trend);
    // Each name is looked up again, so the second "MACD" answers with the first one's category.
    EXPECT_EQ(trend, (Names{"MACD", "RSI", "MACD"}));
}

TEST(IniFile, ExactMatchingWhenAskedFor) {
    const CIniFile ini = Parsed(false);
    EXPECT_EQ(ini.GetValue("macd", "Title", "<def>"), "<def>");
    EXPECT_EQ(ini.GetValue("MACD", "title", "<def>"), "<def>");
    EXPECT_EQ(ini.GetValue("MACD", "Title", "<def>"), "second");
    Names categories;
    ini.GetCategories(categories);
    EXPECT_EQ(categories, (Names{"Trend"}));   // only the exactly spelled key counts
    Names trend;
    ini.GetSectionsOfCategory("trend", trend);
    EXPECT_TRUE(trend.empty());
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_inifile_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(IniFileOnDisk, AMissingFileIsCreatedEmptyOnlyWhenAskedTo) {
    CIniFile ini;
    EXPECT_EQ(ini.Load(Path("absent.ini"), 1, 0, 1, 0), 0);
    EXPECT_FALSE(pf::FileExists(Path("absent.ini")));

    EXPECT_EQ(ini.Load(Path("dictionary.ini"), 1, 1, 1, 0), 1);
    EXPECT_TRUE(pf::FileExists(Path("dictionary.ini")));
    EXPECT_EQ(pf::ReadFileText(Path("dictionary.ini")).value_or("x"), "");
    EXPECT_EQ(ini.GetPath(), Path("dictionary.ini"));
    EXPECT_EQ(ini.GetValue("MACD", "Title", "none"), "none");
    Names out;
    ini.GetSectionNames(out);
    ini.GetCategories(out);
    ini.GetSectionsOfCategory("", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(IniFileOnDisk, LoadingNeverWritesAndAReloadForgetsTheOldFile) {
    std::ofstream(Path("a.ini")) << kDictionary;
    std::ofstream(Path("b.ini")) << "[Stoch]\nCatagetory=Oscillator\n";
    ::chmod(Path("a.ini").c_str(), 0444);   // a read-only dictionary still loads
    CIniFile ini;
    ASSERT_EQ(ini.Load(Path("a.ini"), 1, 1, 1, 1), 1);
    EXPECT_EQ(pf::ReadFileText(Path("a.ini")).value_or(""), kDictionary);   // create never truncates
    EXPECT_EQ(ini.GetValue("RSI", "Title"), "rsi");

    ASSERT_EQ(ini.Load(Path("b.ini"), 1, 1, 1, 0), 1);
    EXPECT_EQ(ini.GetValue("RSI", "Title", "gone"), "gone");
    Names categories;
    ini.GetCategories(categories);
    EXPECT_EQ(categories, (Names{"Oscillator"}));   // no category of the old file is offered
    ::chmod(Path("a.ini").c_str(), 0644);
}

}  // namespace
