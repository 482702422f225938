#include "platform/base/Ini.h"

#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/base/File.h"

namespace pf {

namespace {

enum class Kind { Blank, Comment, Section, Key, Bare };

struct Parsed {
    Kind kind = Kind::Blank;
    std::string_view name;     // section or key name, trimmed
    std::string_view value;    // raw value, trimmed (Key only)
    size_t valueStart = 0;     // offset in the line where the value begins (Key only)
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

Parsed Classify(std::string_view text, bool firstLine) {
    size_t offset = 0;
    if (firstLine && text.substr(0, kBom.size()) == kBom) offset = kBom.size();
    std::string_view body = text.substr(offset);
    std::string_view t = Trim(body);
    Parsed p;
    if (t.empty()) return p;
    if (t.front() == ';' || t.front() == '#') {
        p.kind = Kind::Comment;
        return p;
    }
    if (t.front() == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            p.kind = Kind::Section;
            p.name = Trim(t.substr(1, close - 1));
            return p;
        }
    }
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
        p.kind = Kind::Bare;
        p.name = t;
        return p;
    }
    p.kind = Kind::Key;
    p.name = Trim(body.substr(0, eq));
    size_t v = eq + 1;
    while (v < body.size() && IsBlank(body[v])) ++v;
    p.valueStart = offset + v;
    p.value = Trim(body.substr(v));
    return p;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool ValidSection(std::string_view s) { return !s.empty() && s.find(']') == std::string_view::npos && !HasLineBreakOrNul(s); }

bool ValidKey(std::string_view k) {
    return !k.empty() && k.find('=') == std::string_view::npos && k.front() != '[' && k.front() != ';' &&
           k.front() != '#' && !HasLineBreakOrNul(k);
}

}  // namespace

int ParseProfileInt(std::string_view value, int def) {
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    if (i == value.size()) return def;
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
    int64_t n = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > limit) n = limit;
    }
    return static_cast<int>(negative ? -n : n);
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text.assign(bytes.substr(pos));
            pos = bytes.size();
        } else {
            size_t end = nl;
            if (end > pos && bytes[end - 1] == '\r') --end;
            line.text.assign(bytes.substr(pos, end - pos));
            line.eol.assign(bytes.substr(end, nl + 1 - end));
            pos = nl + 1;
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string out;
    size_t total = 0;
    for (const Line& l : lines_) total += l.text.size() + l.eol.size();
    out.reserve(total);
    for (const Line& l : lines_) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

std::optional<IniDocument::Span> IniDocument::FindSection(std::string_view section) const {
    section = Trim(section);
    std::optional<Span> found;
    if (section.empty()) found = Span{0, 0};   // the lines before the first header
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = Classify(lines_[i].text, i == 0);
        if (p.kind != Kind::Section) continue;
        if (found) {
            found->end = i;
            return found;
        }
        if (EqualNoCase(p.name, section)) found = Span{i, i};
    }
    if (found) found->end = lines_.size();
    return found;
}

std::optional<size_t> IniDocument::FindKey(const Span& span, std::string_view key) const {
    key = Trim(key);
    if (key.empty()) return std::nullopt;
    for (size_t i = span.begin; i < span.end; ++i) {
        const Parsed p = Classify(lines_[i].text, i == 0);
        if ((p.kind == Kind::Key || p.kind == Kind::Bare) && EqualNoCase(p.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    auto span = FindSection(section);
    if (!span) return std::nullopt;
    auto at = FindKey(*span, key);
    if (!at) return std::nullopt;
    const Parsed p = Classify(lines_[*at].text, *at == 0);
    if (p.kind != Kind::Key) return std::nullopt;
    return std::string(Unquote(p.value));
}

std::string IniDocument::GetString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Get(section, key);
    return v ? *v : std::string(def);
}

int IniDocument::GetInt(std::string_view section, std::string_view key, int def) const {
    auto v = Get(section, key);
    return v ? ParseProfileInt(*v, def) : def;
}

bool IniDocument::HasSection(std::string_view section) const {
    return !Trim(section).empty() && FindSection(section).has_value();
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = Classify(lines_[i].text, i == 0);
        if (p.kind == Kind::Section && !p.name.empty()) out.emplace_back(p.name);
    }
    return out;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> out;
    if (auto span = FindSection(section)) {
        for (size_t i = span->begin; i < span->end; ++i) {
            const Parsed p = Classify(lines_[i].text, i == 0);
            if ((p.kind == Kind::Key || p.kind == Kind::Bare) && !p.name.empty()) out.emplace_back(p.name);
        }
    }
    return out;
}

std::vector<std::string> IniDocument::SectionLines(std::string_view section) const {
    std::vector<std::string> out;
    if (auto span = FindSection(section)) {
        for (size_t i = span->begin; i < span->end; ++i) {
            const Parsed p = Classify(lines_[i].text, i == 0);
            if (p.kind == Kind::Key) out.push_back(std::string(p.name) + "=" + std::string(p.value));
            else if (p.kind == Kind::Bare) out.emplace_back(p.name);
        }
    }
    return out;
}

std::string IniDocument::NewLineEnding() const {
    for (const Line& l : lines_)
        if (!l.eol.empty()) return l.eol;
    return "\n";
}

void IniDocument::EnsureEndsWithNewline() {
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = NewLineEnding();
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (!ValidSection(section) || !ValidKey(key) || HasLineBreakOrNul(value)) return false;
    const std::string eol = NewLineEnding();
    const std::string newLine = std::string(key) + "=" + std::string(value);

    auto span = FindSection(section);
    if (!span) {
        EnsureEndsWithNewline();
        if (!lines_.empty() && Classify(lines_.back().text, lines_.size() == 1).kind != Kind::Blank)
            lines_.push_back({"", eol});
        lines_.push_back({"[" + std::string(section) + "]", eol});
        lines_.push_back({newLine, eol});
        return true;
    }
    if (auto at = FindKey(*span, key)) {
        Line& line = lines_[*at];
        const Parsed p = Classify(line.text, *at == 0);
        if (p.kind == Kind::Key) {
            line.text.resize(p.valueStart);
            line.text += value;
        } else {
            // A key written without '=': keep the line as written and give it its value.
            size_t end = line.text.size();
            while (end > 0 && IsBlank(line.text[end - 1])) --end;
            line.text.resize(end);
            line.text += "=";
            line.text += value;
        }
        return true;
    }
    size_t insertAt = span->begin + 1;
    for (size_t i = span->begin + 1; i < span->end; ++i) {
        const Kind k = Classify(lines_[i].text, i == 0).kind;
        if (k == Kind::Key || k == Kind::Bare) insertAt = i + 1;
    }
    if (insertAt == lines_.size()) EnsureEndsWithNewline();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{newLine, eol});
    return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    if (Trim(section).empty()) return false;
    auto span = FindSection(section);
    if (!span) return false;
    auto at = FindKey(*span, key);
    if (!at) return false;
    if (*at == 0 && lines_[0].text.substr(0, kBom.size()) == kBom) {
        lines_[0].text = std::string(kBom);   // keep the mark, drop the key
        return true;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
    if (Trim(section).empty()) return false;
    auto span = FindSection(section);
    if (!span) return false;
    const bool keepBom = span->begin == 0 && lines_[0].text.substr(0, kBom.size()) == kBom;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->begin),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
    if (keepBom) {
        if (lines_.empty()) lines_.push_back({std::string(kBom), ""});
        else lines_[0].text.insert(0, kBom);
    }
    return true;
}

// ---- File functions ----

namespace {

std::mutex g_iniLock;

IniDocument LoadForRead(std::string_view path) {
    auto text = ReadFileText(path);
    return text ? IniDocument::Parse(*text) : IniDocument();
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    return LoadForRead(path).GetString(section, key, def);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    return LoadForRead(path).GetInt(section, key, def);
}

std::vector<std::string> GetPrivateProfileSection(std::string_view section, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    return LoadForRead(path).SectionLines(section);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    return LoadForRead(path).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    return LoadForRead(path).KeyNames(section);
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    bool notFound = false;
    auto text = ReadFileText(path, nullptr, &notFound);
    if (!text && !notFound) return false;   // never replace a file we could not read
    IniDocument doc = text ? IniDocument::Parse(*text) : IniDocument();

    bool changed;
    if (!key) {
        if (!ValidSection(Trim(section))) return false;
        changed = doc.DeleteSection(section);
    } else if (!value) {
        if (!ValidSection(Trim(section)) || !ValidKey(Trim(*key))) return false;
        changed = doc.DeleteKey(section, *key);
    } else {
        if (!doc.Set(section, *key, *value)) return false;
        changed = true;
    }
    if (!changed) return true;
    WriteOptions options;
    options.privateToUser = true;   // applies only when the file is new
    return static_cast<bool>(WriteFileAtomic(path, doc.Serialize(), options));
}

}  // namespace pf
