/*
 * Pins down how INI text is parsed, edited and stored, from documents held in memory up to real
 * files written by several threads. The reading and editing tests push literal text through
 * IniDocument and compare the strings it gives back; the file tests use the private profile
 * functions on a temporary folder and check both the bytes and the permission bits on disk. A
 * separate test runs identical lookups and edits on an indexed and a plain document and expects
 * equal answers. Within a file test the steps build on each other, since a write starts from the
 * file that the step before it left.
 */
#include "platform/base/Ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"

namespace {

using pf::IniDocument;

// Binary mode returns the bytes as they lie on disk, so CRLF and a missing final newline show up
// in comparisons. A file that can't be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates and rewrites the file in place instead of renaming a new one over it, which the tests
// of changes on disk depend on. The temporary stream dies at the end of the statement, so the
// bytes are flushed and the file closed before Put returns.
void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// ---- Reading ----

const char kSample[] =
    "; comment=1\n"
    "top=pre\n"
    "[Main]\n"
    "Key1 = value with spaces  \n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Mismatch=\"abc'\n"
    "Lone=\"\n"
    "Empty=\n"
    "flag\n"
    "dup=first\n"
    "dup=second\n"
    "  ; hidden=1\n"
    "# alsohidden=1\n"
    "eq=a=b ; not a comment\n"
    "[main]\n"
    "other=2\n"
    "[ Spaced ] trailing text\n"
    "a=1\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;   // with the default "DEF"
};

// "DEF" occurs nowhere in the sample, so getting it back proves that the lookup fell through to
// the default. That is what separates "Empty=", which gives "", from "flag", which has no '=' and
// gives "DEF".
TEST(IniRead, TableOfLookups) {
    const ReadCase cases[] = {
        {"Main", "Key1", "value with spaces"},      // blanks around value trimmed
        {"MAIN", "key1", "value with spaces"},      // case-insensitive section and key
        {" main ", " KEY1 ", "value with spaces"},  // names asked for are trimmed
        {"Main", "Quoted", "  padded  "},           // quotes removed, inner blanks kept
        {"Main", "Single", "x"},
        {"Main", "Mismatch", "\"abc'"},             // unmatched quotes stay
        {"Main", "Lone", "\""},
        {"Main", "Empty", ""},                      // present but empty: not the default
        {"Main", "flag", "DEF"},                    // key without '='
        {"Main", "dup", "first"},                   // first key wins
        {"Main", "; hidden", "DEF"},                // comments are never keys
        {"Main", "# alsohidden", "DEF"},
        {"Main", "eq", "a=b ; not a comment"},      // split at the first '='
        {"Main", "other", "DEF"},                   // only the first [main] is searched
        {"Spaced", "a", "1"},                       // header name trimmed, text after ']' ignored
        {"", "top", "pre"},                         // lines before the first header
        {"Missing", "Key1", "DEF"},
        {"Main", "Missing", "DEF"},
        {"Main", "", "DEF"},
    };
    // One const document serves all the rows, so a row can't influence the ones after it.
    const IniDocument doc = IniDocument::Parse(kSample);
    for (const ReadCase& c : cases)
        EXPECT_EQ(doc.GetString(c.section, c.key, "DEF"), c.expected) << "[" << c.section << "] " << c.key;
}

// Listing keeps file order and duplicates: "Main" and "main" are both named although a lookup
// treats them as equal, and "dup" appears twice. Comment lines are left out of the keys, and
// asking for "main" lists the first match, the section spelled "Main".
TEST(IniRead, ListsSectionsKeysAndLines) {
    const IniDocument doc = IniDocument::Parse(kSample);
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"Main", "main", "Spaced"}));
    EXPECT_EQ(doc.KeyNames("main"), (std::vector<std::string>{"Key1", "Quoted", "Single", "Mismatch", "Lone",
                                                              "Empty", "flag", "dup", "dup", "eq"}));
    // Ten lines, because comments don't count: index 0 is Key1, 1 is Quoted, 5 is Empty, 6 is
    // flag, 7 and 8 are the two dup lines and 9 is eq. The size is asserted before indexing so
    // that a short list fails the test and isn't read past its end.
    const auto lines = doc.SectionLines("MAIN");
    ASSERT_EQ(lines.size(), 10u);
    // The source line is "Key1 = value with spaces  ": blanks around the '=' and at the end are
    // dropped, and name and value are joined again with a bare '='.
    EXPECT_EQ(lines[0], "Key1=value with spaces");
    EXPECT_EQ(lines[1], "Quoted=\"  padded  \"");   // raw value, as the platform listed it
    EXPECT_EQ(lines[6], "flag");
    EXPECT_TRUE(doc.HasSection("spaced"));
    EXPECT_FALSE(doc.HasSection("nope"));
}

// If the byte order mark weren't skipped, the first line wouldn't start with '[' and section A
// would be lost. The '\r' must go before the value is trimmed into "1", and "y=two" counts as a
// line although no newline follows it.
TEST(IniRead, CrlfBomAndUnterminatedLastLine) {
    const IniDocument doc = IniDocument::Parse("\xEF\xBB\xBF[A]\r\nx = 1 \r\ny=two");
    EXPECT_EQ(doc.GetString("a", "x", ""), "1");
    EXPECT_EQ(doc.GetString("a", "y", ""), "two");
    EXPECT_EQ(doc.SectionNames(), std::vector<std::string>{"A"});
}

// The value is pasted straight after "k=", so its blanks, signs and quotes reach the parser as
// written.
struct IntCase {
    const char* value;
    int expected;   // with the default 77
};

// Quotes and outer blanks go first, then an optional sign and the leading digits are read: "3.9"
// gives 3, "0x1F" stops at the 'x' and gives 0, and "- 5" gives 0 because the blank ends the
// number. An empty value, also as a pair of quotes, gives the default 77, while "abc" gives 0.
// Numbers out of range stick at the limit: 4294967297 is 2^32 + 1 and would become 1 if it
// wrapped, but INT_MAX is expected.
TEST(IniRead, IntegersTable) {
    const IntCase cases[] = {
        {"12", 12}, {"12abc", 12}, {"abc", 0}, {"-5", -5}, {"+7", 7}, {"", 77}, {"\"\"", 77},
        {"  42", 42}, {"- 5", 0}, {"0x1F", 0}, {"3.9", 3}, {"'42'", 42}, {"\"-3\"", -3}, {"007", 7},
        {"+", 0}, {"-", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"4294967297", INT_MAX},
    };
    for (const IntCase& c : cases) {
        const IniDocument doc = IniDocument::Parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(doc.GetInt("S", "k", 77), c.expected) << "value '" << c.value << "'";
    }
    // A missing key, a key without '=' and a missing section all lead to the default. The default
    // -1 can't be confused with the 0 that text without digits gives.
    const IniDocument doc = IniDocument::Parse("[S]\nbare\n");
    EXPECT_EQ(doc.GetInt("S", "missing", -1), -1);
    EXPECT_EQ(doc.GetInt("S", "bare", -1), -1);
    EXPECT_EQ(doc.GetInt("T", "k", 5), 5);
}

// ---- Editing ----

enum class Op { Set, DeleteKey, DeleteSection };

// One edit on a fresh document. The after text is the whole document, and in the rows whose result
// is false it equals the before text: a refused or pointless edit must leave no trace. Arguments
// that an operation doesn't take are null.
struct EditCase {
    const char* name;
    const char* before;
    Op op;
    const char* section;
    const char* key;
    const char* value;
    bool result;
    const char* after;
};

// Whole documents are compared, so a change to an unrelated line fails the row as well. In the
// first row "  Key = old  " becomes "  Key = new": indent, spelling and the blanks around '='
// stay, and the blanks after the old value go. New lines take the line ending of the document:
// adding y to "[A]\r\nx=1" first ends the open line with "\r\n" and then writes "y=2\r\n".
TEST(IniEdit, TableOfEdits) {
    const EditCase cases[] = {
        {"replace keeps every other byte",
         "; head\r\n[Main]\r\n  Key = old  \r\n# c\r\n\r\n[Other]\r\nkey=1\r\n", Op::Set, "main", "KEY", "new", true,
         "; head\r\n[Main]\r\n  Key = new\r\n# c\r\n\r\n[Other]\r\nkey=1\r\n"},
        {"new key after the section's last key",
         "[A]\nx=1\n\n; about B\n[B]\ny=2\n", Op::Set, "a", "z", "3", true,
         "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
        {"new key in a section without keys", "[A]\n; only a comment\n[B]\n", Op::Set, "A", "k", "v", true,
         "[A]\nk=v\n; only a comment\n[B]\n"},
        {"new key in the last section, no final newline", "[A]\r\nx=1", Op::Set, "A", "y", "2", true,
         "[A]\r\nx=1\r\ny=2\r\n"},
        {"new section appended after a blank line", "[A]\nx=1", Op::Set, "B", "k", "v", true,
         "[A]\nx=1\n\n[B]\nk=v\n"},
        {"new section in a CRLF file", "[A]\r\nx=1\r\n", Op::Set, "B", "k", "v", true,
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after a blank last line", "[A]\nx=1\n\n", Op::Set, "B", "k", "v", true,
         "[A]\nx=1\n\n[B]\nk=v\n"},
        {"empty document", "", Op::Set, "A", "k", "v", true, "[A]\nk=v\n"},
        {"first of duplicate sections: replace", "[sec]\na=1\n[SEC]\na=2\n", Op::Set, "Sec", "a", "9", true,
         "[sec]\na=9\n[SEC]\na=2\n"},
        {"first of duplicate sections: add", "[sec]\na=1\n[SEC]\na=2\n", Op::Set, "Sec", "b", "3", true,
         "[sec]\na=1\nb=3\n[SEC]\na=2\n"},
        {"first of duplicate keys", "[A]\nk=1\nk=2\n", Op::Set, "A", "k", "3", true, "[A]\nk=3\nk=2\n"},
        {"key without '=' gets its value", "[A]\nflag  \n", Op::Set, "A", "FLAG", "1", true, "[A]\nflag=1\n"},
        {"spaces and quotes written as given", "[A]\n", Op::Set, "A", "k", "\"a b\"", true, "[A]\nk=\"a b\"\n"},
        {"names are trimmed", "", Op::Set, " A ", " k ", "v", true, "[A]\nk=v\n"},
        {"delete key", "[A]\nx=1\ny=2\n", Op::DeleteKey, "a", "X", nullptr, true, "[A]\ny=2\n"},
        {"delete missing key", "[A]\nx=1\n", Op::DeleteKey, "A", "z", nullptr, false, "[A]\nx=1\n"},
        {"delete section with its comments", "[A]\nx=1\n; c\n\n[B]\ny=2\n", Op::DeleteSection, "a", nullptr,
         nullptr, true, "[B]\ny=2\n"},
        {"delete only the first duplicate section", "[A]\nx=1\n[a]\nx=2\n", Op::DeleteSection, "A", nullptr,
         nullptr, true, "[a]\nx=2\n"},
        {"delete missing section", "[A]\n", Op::DeleteSection, "B", nullptr, nullptr, false, "[A]\n"},
        {"refused: line break in value", "[A]\n", Op::Set, "A", "k", "a\nb", false, "[A]\n"},
        {"refused: '=' in key", "[A]\n", Op::Set, "A", "k=x", "1", false, "[A]\n"},
        {"refused: comment key", "[A]\n", Op::Set, "A", ";k", "1", false, "[A]\n"},
        {"refused: ']' in section", "[A]\n", Op::Set, "A]x", "k", "1", false, "[A]\n"},
        {"refused: empty section", "", Op::Set, "", "k", "1", false, ""},
        {"refused: empty key", "", Op::Set, "A", " ", "1", false, ""},
    };
    for (const EditCase& c : cases) {
        IniDocument doc = IniDocument::Parse(c.before);
        bool r = false;
        // The null pointers of the delete rows stay in the table: DeleteKey is given no value, and
        // DeleteSection neither key nor value.
        switch (c.op) {
            case Op::Set: r = doc.Set(c.section, c.key, c.value); break;
            case Op::DeleteKey: r = doc.DeleteKey(c.section, c.key); break;
            case Op::DeleteSection: r = doc.DeleteSection(c.section); break;
        }
        EXPECT_EQ(r, c.result) << c.name;
        // Checked for refused edits too, since the return value alone wouldn't show a half-made
        // change.
        EXPECT_EQ(doc.Serialize(), c.after) << c.name;
    }
}

// The quotes around the old value belong to that value and go with it; if they stayed, the new
// text would be read differently. Setting "" keeps the key present with an empty value, so the
// second read gives "" and not the default "D".
TEST(IniEdit, ValueReadsBackAfterSet) {
    IniDocument doc = IniDocument::Parse("[A]\nk = 'old'\n");
    ASSERT_TRUE(doc.Set("A", "k", "new value"));
    EXPECT_EQ(doc.GetString("A", "k", ""), "new value");
    ASSERT_TRUE(doc.Set("A", "k", ""));
    EXPECT_EQ(doc.GetString("A", "k", "D"), "");
}

// ---- Files ----

class IniFile : public ::testing::Test {
protected:
    // Must be declared before path, whose initializer uses it: members are initialized in the
    // order of declaration. GoogleTest builds a new fixture object for each test, so the tests
    // don't share these members.
    pftest::TempDir dir;
    std::string path = dir / "Test.ini";
};

// A missing value means "delete the key" and a missing key "delete the section". On a file that
// doesn't exist both report success, although IniDocument::DeleteKey returns false for a key it
// can't find: what was to be removed is already absent.
TEST_F(IniFile, MissingFileGivesDefaultsAndIsNotCreatedByReadsOrDeletes) {
    EXPECT_EQ(pf::GetPrivateProfileString("A", "k", "def", path), "def");
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 12, path), 12);
    EXPECT_TRUE(pf::GetPrivateProfileSectionNames(path).empty());
    EXPECT_TRUE(pf::GetPrivateProfileSection("A", path).empty());
    EXPECT_TRUE(pf::WritePrivateProfileString("A", "k", std::nullopt, path));
    EXPECT_TRUE(pf::WritePrivateProfileString("A", std::nullopt, std::nullopt, path));
    struct stat st;
    // A failing stat shows that neither the reads nor the two deletes created the file.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

// Keeps just the permission bits, without the file type. A file that can't be examined gives 0,
// which matches no mode expected in these tests.
unsigned ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
}

// The steps depend on their order: Host is written while the file holds no secret, so 0644
// survives, and once Password is in, the mode goes to 0600. The chmod back to 0644 before the last
// write matters, since without it the file would still be 0600 and the check would prove nothing.
// That last write stores a harmless key, so it is the secret already in the file that narrows the
// mode.
TEST_F(IniFile, WriteCreatesPrivateFileAndASecretIsNeverLeftReadableByOthers) {
    ASSERT_TRUE(pf::WritePrivateProfileString("FTP", "Enable", "1", path));
    EXPECT_EQ(ModeOf(path), 0600u);

    // Without a secret an existing file keeps the mode its user gave it.
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(pf::WritePrivateProfileString("FTP", "Host", "ftp.example", path));
    EXPECT_EQ(ModeOf(path), 0644u);

    // A write that puts a secret in it, and any later write, makes it the user's only.
    ASSERT_TRUE(pf::WritePrivateProfileString("FTP", "Password", "s3cret", path));
    EXPECT_EQ(ModeOf(path), 0600u);
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(pf::WritePrivateProfileString("FTP", "Active", "0", path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Slurp(path), "[FTP]\nEnable=1\nHost=ftp.example\nPassword=s3cret\nActive=0\n");
    EXPECT_EQ(pf::GetPrivateProfileInt("ftp", "ENABLE", 0, path), 1);
}

// Asks for Host, not for the secret itself, to show that reading any value is enough to narrow the
// mode. The second row has no Host at all and holds its secret under a longer, lower-case name,
// and is narrowed just the same.
TEST_F(IniFile, ReadingAFileThatHoldsASecretMakesItTheUsersOnly) {
    struct Case {
        const char* text;
        unsigned mode;
    };
    const Case cases[] = {
        {"[FTP]\nHost=h\nPassword=s3cret\n", 0600u},
        {"[FTP]\nftp_password = 'x'\n", 0600u},
        {"[FTP]\nHost=h\nPassword=\n", 0644u},      // an empty value is no secret
        {"[FTP]\n;Password=old\n", 0644u},         // nor is a comment
        {"[Web]\nQuotePermission=http://h/\n", 0644u},
    };
    for (const Case& c : cases) {
        // The pointer difference is the row's index, which gives the names c0.ini, c1.ini and so
        // on. With a file of its own, a row can't inherit a mode or a parsed copy from the row
        // before.
        const std::string file = dir / ("c" + std::to_string(&c - cases) + ".ini");
        Put(file, c.text);
        ::chmod(file.c_str(), 0644);
        (void)pf::GetPrivateProfileString("FTP", "Host", "", file);
        EXPECT_EQ(ModeOf(file), c.mode) << c.text;
    }
}

// The file functions keep a parsed copy: whatever changes the file on disk must be seen at
// the next read, also a rewrite of the same size at once (within one tick of the file clock).
TEST_F(IniFile, ChangesOnDiskAreSeenAtTheNextRead) {
    // This text and the next are both 8 bytes long and are written to the same file within
    // moments, so neither size, file identity nor a coarse time stamp is sure to tell them apart.
    Put(path, "[A]\nk=1\n");
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 0, path), 1);
    Put(path, "[A]\nk=2\n");   // in place, same size
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 0, path), 2);
    Put(path, "[A]\nk=33\n");
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 0, path), 33);

    // "k=44" makes the new file as long as the old one with "k=33", 9 bytes, so after the rename
    // the size again gives no hint that another file now sits at the path.
    const std::string other = dir / "other.ini";
    Put(other, "[A]\nk=44\n");
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);   // replaced by another program
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 0, path), 44);

    // Our write leaves "k=44" and "j=5", 13 bytes, and the text put over it has 13 bytes too. A
    // copy kept from our own write must not hide the foreign one: k has to read 55, and the write
    // of j=7 has to keep that 55.
    ASSERT_TRUE(pf::WritePrivateProfileString("A", "j", "5", path));
    Put(path, "[A]\nk=55\nj=6\n");   // our write, then someone else's of the same size
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", 0, path), 55);
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "j", 0, path), 6);
    ASSERT_TRUE(pf::WritePrivateProfileString("A", "j", "7", path));
    EXPECT_EQ(Slurp(path), "[A]\nk=55\nj=7\n");   // the write started from what was on disk

    // With the file gone the kept copy must not answer any more, so the default -1 comes back. The
    // file created afterwards has to be read afresh and shows section B alone.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(pf::GetPrivateProfileInt("A", "k", -1, path), -1);
    EXPECT_TRUE(pf::GetPrivateProfileSectionNames(path).empty());
    Put(path, "[B]\nk=9\n");
    EXPECT_EQ(pf::GetPrivateProfileSectionNames(path), std::vector<std::string>{"B"});
}

// The index the file functions look up through answers exactly what a scan of the lines does.
TEST(IniIndex, AnswersLikeTheScan) {
    // Gathers the awkward spots for an index: a byte order mark before the first key, keys ahead
    // of any header, an empty header "[]", sections and keys repeated in another case, a key
    // without '=', a quoted value and a last line without a newline.
    const std::string text =
        "\xEF\xBB\xBFtop=0\r\n"
        "bare\r\n"
        "[ Alpha ]\r\n"
        "Key = 1\r\n"
        "key=2\r\n"
        "[]\r\n"
        "lost=3\r\n"
        "[alpha]\r\n"
        "key=4\r\n"
        "[Beta]\r\n"
        "; k=5\r\n"
        "k\r\n"
        "x='q'\r\n"
        "[ beta ]\r\n"
        "x=6";
    // The plain document isn't given an index and serves as the reference for the indexed one, so
    // a change to the lookup rules has to reach both ways of searching.
    const IniDocument plain = IniDocument::Parse(text);
    IniDocument indexed = IniDocument::Parse(text);
    indexed.BuildIndex();
    for (const char* section : {"", " ", "alpha", "ALPHA ", "beta", "Gamma", "[]"})
        for (const char* key : {"top", "bare", "key", "KEY", "lost", "k", "x", "; k", "", "missing"}) {
            EXPECT_EQ(indexed.Get(section, key), plain.Get(section, key)) << "[" << section << "] " << key;
            EXPECT_EQ(indexed.KeyNames(section), plain.KeyNames(section)) << section;
            EXPECT_EQ(indexed.SectionLines(section), plain.SectionLines(section)) << section;
        }
    EXPECT_EQ(indexed.SectionNames(), plain.SectionNames());
    // Edits through the index land where the scan would put them.
    IniDocument edited = IniDocument::Parse(text);
    // Both documents get the same edits in the same order. The first three run through the index
    // in one and by scan in the other, which is where the two could part.
    for (IniDocument* d : {&indexed, &edited}) {
        d->Set("ALPHA", "key", "9");
        d->Set("beta", "new", "n");
        d->DeleteKey("", "bare");
        // From here on both documents have an index, built after lines were added and removed. The
        // two edits below then change the document once more without another build.
        d->BuildIndex();
        d->DeleteSection("BETA");
        d->Set("Gamma", "g", "1");
    }
    EXPECT_EQ(indexed.Serialize(), edited.Serialize());
    // Section Gamma was added after the last BuildIndex, so finding it shows that lookups keep up
    // with edits made since.
    EXPECT_EQ(indexed.Get("gamma", "G"), "1");
}

// Replacing keeps the name as spelled in the file, "CurLayOut", not as asked for. Init goes right
// after the section's last key, ahead of the blank line. Deleting the section takes everything up
// to the next header or the end of the file, so the blank line and "# end" go with it, while ";
// settings" above the header stays.
TEST_F(IniFile, RewriteKeepsCommentsAndCrlf) {
    const std::string before = "; settings\r\n[LayOut]\r\nCurLayOut=Default\r\n\r\n# end\r\n";
    Put(path, before);
    ASSERT_TRUE(pf::WritePrivateProfileString("layout", "curlayout", "Mine", path));
    EXPECT_EQ(Slurp(path), "; settings\r\n[LayOut]\r\nCurLayOut=Mine\r\n\r\n# end\r\n");
    ASSERT_TRUE(pf::WritePrivateProfileString("LayOut", "Init", "1", path));
    EXPECT_EQ(Slurp(path), "; settings\r\n[LayOut]\r\nCurLayOut=Mine\r\nInit=1\r\n\r\n# end\r\n");
    ASSERT_TRUE(pf::WritePrivateProfileString("LAYOUT", std::nullopt, std::nullopt, path));
    EXPECT_EQ(Slurp(path), "; settings\r\n");
    EXPECT_EQ(pf::GetPrivateProfileSectionNames(path), std::vector<std::string>{});
}

// A folder at the path can be neither read as a file nor treated as a missing one. The write must
// report failure and leave the folder in place, and a read gives the default.
TEST_F(IniFile, UnreadableTargetIsNotReplaced) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);   // a folder where the file should be
    EXPECT_FALSE(pf::WritePrivateProfileString("A", "k", "v", path));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(pf::GetPrivateProfileString("A", "k", "d", path), "d");
}

// The threads use different sections of one file, so they don't compete for a key but for the file
// as a whole. If two of them read the same old text and both wrote it back, the later one would
// wipe out the other's key.
TEST_F(IniFile, ConcurrentWritersLoseNothing) {
    constexpr int kPerThread = 60;
    auto writer = [this](const char* section) {
        for (int i = 0; i < kPerThread; ++i)
            pf::WritePrivateProfileString(section, "k" + std::to_string(i), std::to_string(i), path);
    };
    std::thread a(writer, "One"), b(writer, "Two"), c(writer, "Three");
    a.join();
    b.join();
    c.join();
    auto names = pf::GetPrivateProfileSectionNames(path);
    // The section order depends on which thread wrote first, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Three", "Two"}));
    for (const char* section : {"One", "Two", "Three"}) {
        // The 60 keys per section have different names, so a complete run gives exactly 60 lines;
        // a lost or failed write shows up as a smaller count. The loop below then checks that the
        // values went to the right keys.
        const auto lines = pf::GetPrivateProfileSection(section, path);
        ASSERT_EQ(lines.size(), static_cast<size_t>(kPerThread)) << section;
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(pf::GetPrivateProfileInt(section, "k" + std::to_string(i), -1, path), i);
    }
}

}  // namespace
