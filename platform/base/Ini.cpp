/*
 * Parses ini text into a list of lines, answers lookups and makes edits on that list, and serves
 * the profile functions from a cache of parsed files. Lookups find a section's range of lines,
 * then a key's line within it, and classify that line again to get the value, so the stored text
 * stays the one source of truth. An optional index gives the same answers as the scans and is
 * dropped before an edit. The file functions hold one lock while they load, read or edit a cached
 * document, and a write replaces the file before the cache entry is brought up to date.
 */
#include "platform/base/Ini.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>

#include "platform/base/File.h"

namespace pf {

namespace {

enum class Kind { Blank, Comment, Section, Key, Bare };

// The views point into the text given to Classify, so they are good only until that line is
// changed or freed.
struct Parsed {
    Kind kind = Kind::Blank;
    std::string_view name;     // section or key name, trimmed
    std::string_view value;    // raw value, trimmed (Key only)
    size_t valueStart = 0;     // offset in the line where the value begins (Key only)
};

// CR counts as blank, so a stray CR at the end of a last line without LF is trimmed from the
// value. LF is left out because Parse has already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names pass through as
// they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Uses the same Lower as EqualNoCase, so a lookup by folded name in the index matches the same
// names as the line scan does.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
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
    // Counted from the start of the whole line, mark included, because Set cuts the stored text at
    // this offset. For "  a = 5" the '=' is at 4, the blank at 5 is skipped and valueStart is 6.
    // With nothing but blanks after '=' it equals the line's length.
    p.valueStart = offset + v;
    p.value = Trim(body.substr(v));
    return p;
}

// Takes off one pair at most. The value was trimmed before this, so blanks inside the quotes
// survive: "' a '" gives " a ". A lone quote or two different ones stay as written.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The length 3 is given because a view made from the bare literal would stop before the NUL and
// never look for it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool ValidSection(std::string_view s) { return !s.empty() && s.find(']') == std::string_view::npos && !HasLineBreakOrNul(s); }

// Expects a name that is already trimmed: the tests on the first character would miss a ';' behind
// a blank.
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
    // The magnitude is gathered as a positive number, so the negative limit is one larger:
    // 2147483648 against 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        // Clamping after each digit keeps n * 10 + 9 far inside 64 bits however many digits
        // follow. "99999999999" reaches 9999999999, is cut to 2147483647, and is cut to that again
        // after the last digit.
        if (n > limit) n = limit;
    }
    return static_cast<int>(negative ? -n : n);
}

// Splits without losing a byte: "a\r\nb" becomes "a" with ending "\r\n" and "b" with an empty
// ending. Input that ends in a newline gets no extra empty line, and empty input gives no lines.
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
            // The end > pos test keeps an empty first line from reading the byte before the
            // buffer.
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

// The empty name always yields a span, perhaps an empty one, while another name yields none when
// no header matches. Spans are line numbers, so they hold only until lines are inserted or erased.
std::optional<IniDocument::Span> IniDocument::FindSection(std::string_view section) const {
    section = Trim(section);
    if (const Index* idx = index_.p.get()) {
        if (section.empty()) return Span{0, idx->firstHeader};
        const auto it = idx->sections.find(Fold(section));
        if (it == idx->sections.end()) return std::nullopt;
        return it->second;
    }
    std::optional<Span> found;
    if (section.empty()) found = Span{0, 0};   // the lines before the first header
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = Classify(lines_[i].text, i == 0);
        if (p.kind != Kind::Section) continue;
        // Any header ends the section found, even one with an empty name or a repeat of the same
        // name.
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
    // The lookup is const but fills the index's key map on first use, so even concurrent reads of
    // one indexed document need a lock.
    if (Index* idx = index_.p.get()) {
        auto [at, fresh] = idx->keys.try_emplace({span.begin, span.end});
        if (fresh) {
            for (size_t i = span.begin; i < span.end; ++i) {
                const Parsed p = Classify(lines_[i].text, i == 0);
                // try_emplace leaves an existing entry alone, so the first of several equal names
                // wins, as in the scan below.
                if ((p.kind == Kind::Key || p.kind == Kind::Bare) && !p.name.empty()) at->second.try_emplace(Fold(p.name), i);
            }
        }
        const auto it = at->second.find(Fold(key));
        if (it == at->second.end()) return std::nullopt;
        return it->second;
    }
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
    // A line without '=' still takes the match: with "x" above "x=1" the answer is none, and the
    // second line is not consulted.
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

// The empty name is ruled out first because FindSection gives it a span in every document.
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

namespace {

// The value is unquoted before the test, so a password key set to a bare pair of quotes does not
// count.
bool IsSecretKey(const Parsed& p) {
    return p.kind == Kind::Key && Fold(p.name).find("password") != std::string::npos && !Unquote(p.value).empty();
}

}  // namespace

void IniDocument::BuildIndex() {
    auto idx = std::make_unique<Index>();
    idx->firstHeader = lines_.size();
    std::optional<std::string> open;   // the section whose end is not known yet
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = Classify(lines_[i].text, i == 0);
        if (p.kind == Kind::Key) {
            idx->secret = idx->secret || IsSecretKey(p);
            continue;
        }
        if (p.kind != Kind::Section) continue;
        // The line count stands for "no header yet", as no line has that number.
        if (idx->firstHeader == lines_.size()) idx->firstHeader = i;
        if (open) idx->sections[*open].end = i;
        open.reset();
        std::string name = Fold(p.name);
        // The section is left open only when it was really inserted; a repeated header must not
        // move the end of the first one.
        if (!name.empty() && idx->sections.try_emplace(name, Span{i, lines_.size()}).second) open = std::move(name);
    }
    index_.p = std::move(idx);
}

bool IniDocument::HoldsSecret() const {
    if (const Index* idx = index_.p.get()) return idx->secret;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (IsSecretKey(Classify(lines_[i].text, i == 0))) return true;
    return false;
}

std::string IniDocument::NewLineEnding() const {
    for (const Line& l : lines_)
        if (!l.eol.empty()) return l.eol;
    return "\n";
}

// Without this, a line added after an unterminated last line would run on from it in the
// serialized text.
void IniDocument::EnsureEndsWithNewline() {
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = NewLineEnding();
}

// The checks come before any change, so a refused call leaves both lines and index as they were.
// The value is stored as given, without added quotes.
bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (!ValidSection(section) || !ValidKey(key) || HasLineBreakOrNul(value)) return false;
    const std::string eol = NewLineEnding();
    const std::string newLine = std::string(key) + "=" + std::string(value);

    // Both lookups run while the index still exists. Their results are copied line numbers, so
    // they outlive the reset below.
    const auto span = FindSection(section);
    const auto found = span ? FindKey(*span, key) : std::nullopt;
    index_.p.reset();   // every branch below changes the lines
    if (!span) {
        EnsureEndsWithNewline();
        // The blank separator is added only when the last line is not blank already. A document
        // holding just a byte-order mark counts as blank, which is why the first-line flag is
        // passed here.
        if (!lines_.empty() && Classify(lines_.back().text, lines_.size() == 1).kind != Kind::Blank)
            lines_.push_back({"", eol});
        lines_.push_back({"[" + std::string(section) + "]", eol});
        lines_.push_back({newLine, eol});
        return true;
    }
    if (const auto at = found) {
        Line& line = lines_[*at];
        const Parsed p = Classify(line.text, *at == 0);
        if (p.kind == Kind::Key) {
            // Cuts everything from the old value on, its closing quote and trailing blanks
            // included, and keeps the text before it.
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
    index_.p.reset();
    if (*at == 0 && lines_[0].text.substr(0, kBom.size()) == kBom) {
        lines_[0].text = std::string(kBom);   // keep the mark, drop the key
        return true;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

// A later section with the same name becomes the first match once this one is gone.
bool IniDocument::DeleteSection(std::string_view section) {
    if (Trim(section).empty()) return false;
    auto span = FindSection(section);
    if (!span) return false;
    index_.p.reset();
    // Must be worked out before the erase, which takes the mark away with the header. It is then
    // put in front of whichever line comes first, or on a line of its own when none is left.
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

// Guards g_cache and g_useCounter, and is held across the disk access too. It is not recursive, so
// the functions that take it must not call each other.
std::mutex g_iniLock;

// What a file looked like when it was read: a change on disk changes one of these.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& st) { return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

// Strict on purpose: equal times mean the write and the read may share a clock tick, which must
// not count as settled.
bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The clock the file system stamps files with: a file written after this moment gets a time
// at or after it.
timespec CoarseNow() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

size_t HashBytes(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

struct CachedFile {
    IniDocument doc;
    bool missing = false;
    FileStamp stamp;
    // The stamp alone proves the file unchanged only when its time is older than the moment
    // it was read; otherwise a second write in the same clock tick could keep every field of
    // it, and the bytes are compared (by their hash) before the parsed copy is used again.
    bool settled = false;
    size_t hash = 0;
    // Value of g_useCounter at the latest Load; the smallest one in the cache is evicted first.
    uint64_t lastUse = 0;
};

constexpr size_t kMaxCachedFiles = 16;
std::map<std::string, CachedFile, std::less<>> g_cache;
uint64_t g_useCounter = 0;

// A chmod changes neither size nor modification time, so the stamp taken before it still matches
// the file afterwards.
void BringToPrivate(const std::string& path, const struct stat& st, const IniDocument& doc) {
    if ((st.st_mode & 077) != 0 && doc.HoldsSecret()) ::chmod(path.c_str(), 0600);
}

// Replacing an entry evicts nothing; only a new path on a full cache does. The entry is moved
// because copying a document would drop its index.
CachedFile& Remember(const std::string& path, CachedFile entry) {
    if (g_cache.size() >= kMaxCachedFiles && g_cache.find(path) == g_cache.end()) {
        auto oldest = g_cache.begin();
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        g_cache.erase(oldest);
    }
    CachedFile& slot = g_cache[path];
    slot = std::move(entry);
    return slot;
}

// The parsed file, read from disk only when it changed. Null when the file exists but cannot
// be read. Valid while g_iniLock is held and no other call is made.
const CachedFile* Load(std::string_view pathView) {
    const std::string path(pathView);
    // Taken before the stat and the read, so a file time older than this shows that the last write
    // came before both.
    const timespec before = CoarseNow();
    struct stat st1;
    const bool exists = ::stat(path.c_str(), &st1) == 0;
    const int statErr = exists ? 0 : errno;
    auto it = g_cache.find(path);
    if (it != g_cache.end()) {
        CachedFile& c = it->second;
        c.lastUse = ++g_useCounter;
        // A remembered missing file is answered without trying to read it as long as stat still
        // reports that it is not there.
        if (!exists && c.missing && (statErr == ENOENT || statErr == ENOTDIR)) return &c;
        if (exists && !c.missing && c.stamp == StampOf(st1) && c.settled) return &c;
    }
    CachedFile fresh;
    fresh.lastUse = ++g_useCounter;
    bool notFound = false;
    const auto text = ReadFileText(path, nullptr, &notFound);
    if (!text) {
        // The old entry goes in both cases. A file that cannot be read gives null, so readers fall
        // back to defaults and the writer refuses; a file that is not there is remembered as an
        // empty document.
        g_cache.erase(path);
        if (!notFound) return nullptr;
        fresh.missing = true;
        fresh.settled = true;
        return &Remember(path, std::move(fresh));
    }
    struct stat st2;
    // Equal stamps on both sides of the read show no change during it. If they differ, or the file
    // appeared only after the first stat, the entry stays unsettled and the next call reads again.
    const bool same = exists && ::stat(path.c_str(), &st2) == 0 && StampOf(st1) == StampOf(st2);
    fresh.stamp = exists ? StampOf(st1) : FileStamp{};
    fresh.hash = HashBytes(*text);
    fresh.settled = same && Before(st1.st_mtim, before);
    // Keeps the parsed document and its index. If the file time is 100.004 s and the first read
    // came in that same tick, a later call compares the hash here, marks the entry settled, and
    // calls after that need only the stat.
    if (it != g_cache.end() && same && !it->second.missing && it->second.stamp == fresh.stamp &&
        it->second.hash == fresh.hash) {
        // Only the time was too recent: the bytes are the ones parsed before.
        it->second.settled = fresh.settled;
        return &it->second;
    }
    fresh.doc = IniDocument::Parse(*text);
    fresh.doc.BuildIndex();
    if (exists) BringToPrivate(path, st1, fresh.doc);
    return &Remember(path, std::move(fresh));
}

}  // namespace

// The result is a copy made under the lock, so nothing returned refers to the cache. The other
// readers below work the same way.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    const CachedFile* f = Load(path);
    return f ? f->doc.GetString(section, key, def) : std::string(def);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    const CachedFile* f = Load(path);
    return f ? f->doc.GetInt(section, key, def) : def;
}

std::vector<std::string> GetPrivateProfileSection(std::string_view section, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    const CachedFile* f = Load(path);
    return f ? f->doc.SectionLines(section) : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    const CachedFile* f = Load(path);
    return f ? f->doc.SectionNames() : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    const CachedFile* f = Load(path);
    return f ? f->doc.KeyNames(section) : std::vector<std::string>{};
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view path) {
    std::lock_guard<std::mutex> lock(g_iniLock);
    // The delete calls return false both for a bad name and for an absent one, so bad names are
    // turned away here first. Set makes its own checks. A value passed without a key is ignored.
    if (!key) {
        if (!ValidSection(Trim(section))) return false;
    } else if (!value) {
        if (!ValidSection(Trim(section)) || !ValidKey(Trim(*key))) return false;
    }
    const CachedFile* loaded = Load(path);
    if (loaded == nullptr) return false;   // never replace a file we could not read
    const std::string target(path);
    // Load returned an entry, so the path is in the cache, even for a missing file. The edit is
    // made directly in that cached document.
    CachedFile& entry = g_cache.at(target);

    bool changed;
    if (!key) changed = entry.doc.DeleteSection(section);
    else if (!value) changed = entry.doc.DeleteKey(section, *key);
    else if (!entry.doc.Set(section, *key, *value)) return false;
    else changed = true;
    // Deleting from a missing file ends here too, so it does not create one.
    if (!changed) return true;

    const std::string bytes = entry.doc.Serialize();
    WriteOptions options;
    options.privateToUser = true;   // a new file may hold a secret later
    // Asked after the edit, so a password set by this very call already counts. The edit dropped
    // the index, so this scans the lines.
    options.forcePrivate = entry.doc.HoldsSecret();
    const timespec before = CoarseNow();
    const IoResult written = WriteFileAtomic(target, bytes, options);
    struct stat st;
    if (!written || ::stat(target.c_str(), &st) != 0) {
        g_cache.erase(target);   // the parsed copy no longer matches the disk
        // True when the write succeeded and only the stat after it failed: the data is on disk,
        // and the next call reads it afresh.
        return static_cast<bool>(written);
    }
    entry.missing = false;
    entry.stamp = StampOf(st);
    entry.hash = HashBytes(bytes);
    // A file just written normally has a time at or after "before", so the entry starts unsettled
    // and the next Load checks the bytes by hash.
    entry.settled = Before(st.st_mtim, before);
    // The edit dropped the index; it is rebuilt here because Load does not do so when it reuses an
    // entry.
    entry.doc.BuildIndex();
    return true;
}

}  // namespace pf
