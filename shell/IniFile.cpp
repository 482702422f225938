/*
 * Reads ini text into parallel arrays indexed by section number, where slot 0 takes the lines
 * before the first header. Load and LoadFromText drop earlier content, set the case flag and hand
 * the text to Parse. That order matters, since Parse already compares keys and categories through
 * Equal. Lookups go through FindSection and Equal, so they follow the same flag.
 */
#include "shell/IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/File.h"

CIniFile g_DictionaryIni(500);

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Parse casts the step to size_t for reserve, where a negative value would become a huge request;
// anything below 1 therefore counts as 1.
CIniFile::CIniFile(int growthStep) : m_nGrowthStep(growthStep > 0 ? growthStep : 1) {}

void CIniFile::Clear() {
    m_Keys.clear();
    m_Values.clear();
    m_SectionNames.clear();
    // The categories go too: a reloaded file must not offer categories it no longer has.
    m_Categories.clear();
    m_nLastSection = 0;
    m_strPath.clear();
    m_strError.clear();
}

int CIniFile::Load(const std::string& path, int writeBack, int create, int caseInsensitive, int backup) {
    // Earlier content goes before the new file is read, so a failed reload leaves no sections and
    // GetValue answers with its default.
    if (m_bLoaded) Clear();
    m_bWriteBack = writeBack != 0;
    m_bBackup = backup != 0;
    m_bCaseInsensitive = caseInsensitive != 0;
    m_bModified = false;

    std::string error;
    bool notFound = false;
    auto text = pf::ReadFileText(path, &error, &notFound);
    if (!text && notFound && create != 0) {
        // Created empty, never truncated: O_EXCL leaves a file that appeared meanwhile alone.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        // Read again even when the open failed: a file that appeared meanwhile is then loaded, and
        // otherwise the error reported is that of this second read.
        text = pf::ReadFileText(path, &error);
    }
    if (!text) {
        m_strError = error;
        return 0;
    }
    m_strPath = path;
    Parse(*text);
    return 1;
}

void CIniFile::LoadFromText(std::string_view text, bool caseInsensitive) {
    if (m_bLoaded) Clear();
    m_bCaseInsensitive = caseInsensitive;
    Parse(text);
}

void CIniFile::Parse(std::string_view text) {
    m_bLoaded = true;
    const size_t step = static_cast<size_t>(m_nGrowthStep);
    m_Keys.reserve(step);
    m_Values.reserve(step);
    m_Keys.assign(1, {});
    m_Values.assign(1, {});
    m_SectionNames.assign(1, {});
    m_nLastSection = 0;
    std::string current;   // the name of the section being read

    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // The brackets must be the first and last characters; "[A] " with a trailing space is
        // stored as a key line.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ++m_nLastSection;
            if (m_Keys.size() == m_Keys.capacity()) {
                m_Keys.reserve(m_Keys.capacity() + step);
                m_Values.reserve(m_Values.capacity() + step);
            }
            m_Keys.emplace_back();
            m_Values.emplace_back();
            m_SectionNames.emplace_back();   // named once a key line is read
            current.assign(line.substr(1, line.size() - 2));
            continue;
        }
        // Every line that is not a header is stored untrimmed, blank ones included. Only the first
        // '=' splits, so "a=b=c" gives key "a" and value "b=c"; without '=' the whole line is the
        // key and the value is empty.
        const size_t eq = line.find('=');
        std::string key(line.substr(0, eq));
        std::string value(eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1));
        m_SectionNames[static_cast<size_t>(m_nLastSection)] = current;
        if (Equal(key, kCategoryKey)) {
            const bool known = std::any_of(m_Categories.begin(), m_Categories.end(),
                                           [&](const std::string& c) { return Equal(c, value); });
            if (!known) m_Categories.push_back(value);
        }
        m_Keys[static_cast<size_t>(m_nLastSection)].push_back(std::move(key));
        m_Values[static_cast<size_t>(m_nLastSection)].push_back(std::move(value));
    }
}

bool CIniFile::Equal(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    if (!m_bCaseInsensitive) return a == b;
    // Only ASCII letters fold; every byte of a UTF-8 multibyte character is above 0x7F and is
    // compared as it is, so no part of one character can match another.
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int CIniFile::FindSection(std::string_view name) const {
    // The first section of a repeated name wins, so keys that stand only in a later one are not
    // found by name.
    for (size_t i = 0; i < m_SectionNames.size(); ++i)
        if (Equal(m_SectionNames[i], name)) return static_cast<int>(i);
    return -1;
}

std::string CIniFile::GetValue(std::string_view section, std::string_view key, std::string_view def) const {
    const int s = FindSection(section);
    if (s < 0) return std::string(def);
    const auto& keys = m_Keys[static_cast<size_t>(s)];
    // Searched from the end, so the last duplicate wins: "a=1" followed by "a=2" gives "2".
    for (size_t i = keys.size(); i-- > 0;)
        if (Equal(keys[i], key)) return m_Values[static_cast<size_t>(s)][i];
    return std::string(def);
}

void CIniFile::GetSectionNames(std::vector<std::string>& out) const {
    // Names are appended to what the caller's list already holds. Slot 0 is left out because no
    // header opened it.
    for (size_t i = 1; i < m_SectionNames.size(); ++i) out.push_back(m_SectionNames[i]);
}

void CIniFile::GetCategories(std::vector<std::string>& out) const {
    out.insert(out.end(), m_Categories.begin(), m_Categories.end());
}

void CIniFile::GetSectionsOfCategory(std::string_view category, std::vector<std::string>& out) const {
    // A section without a category key yields an empty value here, and so matches an empty
    // category.
    for (size_t i = 1; i < m_SectionNames.size(); ++i)
        if (Equal(GetValue(m_SectionNames[i], kCategoryKey, {}), category)) out.push_back(m_SectionNames[i]);
}
