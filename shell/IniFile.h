#pragma once
// CIniFile: a reader of ini-style files held whole in memory ("dictionary.ini" of the
// chart windows' function dictionary). Every line's key and value are kept in file order,
// so repeated keys and repeated sections survive; lookups compare exactly or without regard
// to case. It never writes the file.
//
// Lines are taken as they are: no trimming, no comments. "[name]" (first and last character)
// starts a section; any other line splits at its first '=' (none: the whole line is the key
// and the value is empty). Lines before the first header belong to section 0, whose name is
// empty and which the section queries never report.
//
// Threading: loaded on the user-interface thread; afterwards the const queries may run on
// any thread as long as nobody loads again.
#include <string>
#include <string_view>
#include <vector>

class CIniFile {
public:
    // The key whose values form the categories (spelled as the dictionary spells it).
    static constexpr std::string_view kCategoryKey = "Catagetory";

    explicit CIniFile(int growthStep = 500);

    // Reads the file. With `create`, a missing file is created empty (an existing one is
    // never truncated). 1 when the file was opened, else 0. A read error part way keeps what
    // was read, puts the error's cause in GetError() and still answers 1. The write-back and
    // backup flags are kept; nothing is ever written back.
    int Load(const std::string& path, int writeBack, int create, int caseInsensitive, int backup);
    // The same on text already in memory (no file, no path).
    void LoadFromText(std::string_view text, bool caseInsensitive = true);

    // The value of the last occurrence of `key` in the first section called `section`;
    // `def` when there is no such section or key.
    std::string GetValue(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // Append to `out`: the names of sections 1 to the last; the categories in order of first
    // appearance; the sections whose category equals `category`.
    void GetSectionNames(std::vector<std::string>& out) const;
    void GetCategories(std::vector<std::string>& out) const;
    void GetSectionsOfCategory(std::string_view category, std::vector<std::string>& out) const;

    const std::string& GetError() const { return m_strError; }
    const std::string& GetPath() const { return m_strPath; }
    int GetLastSection() const { return m_nLastSection; }
    bool IsCaseInsensitive() const { return m_bCaseInsensitive; }
    size_t GetCapacity() const { return m_Keys.capacity(); }

private:
    void Clear();
    void Parse(std::string_view text);
    bool Equal(std::string_view a, std::string_view b) const;
    int FindSection(std::string_view name) const;

    std::string m_strError;
    std::vector<std::vector<std::string>> m_Keys;     // per section, in file order
    std::vector<std::vector<std::string>> m_Values;
    std::vector<std::string> m_SectionNames;          // by section number
    std::vector<std::string> m_Categories;
    int m_nLastSection = 0;
    int m_nGrowthStep;
    bool m_bCaseInsensitive = true;
    bool m_bWriteBack = false;
    bool m_bBackup = false;
    std::string m_strBackupPath;
    std::string m_strPath;
    bool m_bModified = false;
    bool m_bLoaded = false;
};

// The function dictionary of the chart windows, loaded by the main frame from
// "dictionary.ini" when it is created.
extern CIniFile g_DictionaryIni;
