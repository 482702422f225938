#pragma once
// Ini files with the platform's private-profile semantics, plus the in-memory document
// they are built on.
//
// Reading
//  - A line whose first non-blank character is '[' and that holds a ']' is a section
//    header; the name is the text between '[' and the first ']', trimmed.
//  - A line whose first non-blank character is ';' or '#' is a comment; a blank line is
//    blank. Neither is ever matched.
//  - Any other line is a key: the text before the first '=' (trimmed) is its name, the text
//    after it (trimmed) its value. A line without '=' is a key without value: reading it
//    gives the default.
//  - Lines before the first header belong to the section with the empty name.
//  - Section and key names are compared without regard to ASCII case, after trimming the
//    name asked for. Only the first matching section is used (a later section of the same
//    name, in any case, is never read or written), and within it the first matching key.
//  - A value enclosed in a matching pair of '"' or '\'' loses the pair. Everything else is
//    returned as written: no inline comments, no escapes. The default is returned unchanged.
//  - Lines end with LF or CRLF; a UTF-8 byte-order mark before the first line is ignored.
//    Bytes pass through unchanged (the program's texts are UTF-8).
//
// Integers (GetInt / GetPrivateProfileInt)
//  - No key, a key without '=', or an empty value (after trimming and unquoting): the default.
//  - Otherwise: leading blanks skipped, one optional '+' or '-', then decimal digits up to
//    the first other character. "12abc" -> 12, "abc" -> 0, "-5" -> -5, "+7" -> 7,
//    "- 5" -> 0, "0x1F" -> 0, "3.9" -> 3, "'42'" -> 42.
//  - A number outside int's range is clamped to INT_MIN / INT_MAX (the platform wrapped it).
//
// Writing
//  - Replacing keeps the line's text up to the value (indentation, the key's own spelling
//    and the blanks after '=') and puts the new value there. A new key goes after the last
//    key of the first matching section (so blank lines and comments that lead into the next
//    section stay in front of it); a new section is appended at the end of the file, after
//    a blank line, with the name as given. Every other line stays byte for byte, and new
//    lines take the line ending of the file's first line (LF for a new file).
//  - Deleting a key removes its line; deleting a section removes its header and every line
//    up to the next header (comments inside it included).
//  - Refused (false, nothing changes): an empty section or key name, a section name with ']',
//    a key name with '=' or starting with '[', ';' or '#', and a CR, LF or NUL in any of
//    section, key or value: they would not read back as written.
//
// Secrets
//  - A file holds a secret when a key whose name contains "password" (any case) has a
//    non-empty value. Such a file is brought to mode 0600 when the file functions read it
//    or write it.
//
// The file functions keep each file parsed in memory and read it again only when it changed
// on disk (device, inode, size or modification time differ, or the time is too recent to
// tell two writes apart, then the bytes are compared); a write goes to disk at once.
//
// Threading: IniDocument is a plain value (one thread at a time). The file functions take
// one process-wide lock around each read-modify-write, so concurrent writers lose nothing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument Parse(std::string_view bytes);
    std::string Serialize() const;          // Serialize(Parse(x)) == x for any bytes

    // The value (quotes removed), or none for a missing section or key, or a key without '='.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
    int GetInt(std::string_view section, std::string_view key, int def) const;

    bool HasSection(std::string_view section) const;
    // Names of the headers in file order, duplicates included, empty names left out.
    std::vector<std::string> SectionNames() const;
    // Key names of the first matching section in file order (keys without '=' included).
    std::vector<std::string> KeyNames(std::string_view section) const;
    // "key=value" (value as written, quotes kept) for each key line of the first matching
    // section; a key without '=' gives just its name.
    std::vector<std::string> SectionLines(std::string_view section) const;

    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);      // true when one was removed
    bool DeleteSection(std::string_view section);                        // true when one was removed

    size_t LineCount() const { return lines_.size(); }

    // Whether a key named like a password has a value (see Secrets above).
    bool HoldsSecret() const;
    // Makes lookups of a large document take constant time: the sections (and, on first use,
    // each section's keys) are indexed. Any change drops the index.
    void BuildIndex();

private:
    struct Line {
        std::string text;   // without its line ending
        std::string eol;    // "\n", "\r\n" or "" (last line without ending)
    };
    struct Span { size_t begin, end; };   // lines [begin, end) of one section, header included
    std::optional<Span> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Span& span, std::string_view key) const;
    std::string NewLineEnding() const;
    void EnsureEndsWithNewline();

    struct Index {
        std::map<std::string, Span> sections;   // folded name -> the first section so named
        size_t firstHeader = 0;                 // end of the lines before the first header
        bool secret = false;
        // Per section (begin, end): folded key name -> its first line; built on first use.
        std::map<std::pair<size_t, size_t>, std::map<std::string, size_t>> keys;
    };
    // A copy starts without an index: it is rebuilt where it is wanted.
    struct IndexSlot {
        std::unique_ptr<Index> p;
        IndexSlot() = default;
        IndexSlot(const IndexSlot&) {}
        IndexSlot& operator=(const IndexSlot&) {
            p.reset();
            return *this;
        }
        IndexSlot(IndexSlot&&) noexcept = default;
        IndexSlot& operator=(IndexSlot&&) noexcept = default;
    };

    std::vector<Line> lines_;
    mutable IndexSlot index_;
};

// Integer parsing of GetPrivateProfileInt, on a value already trimmed and unquoted.
int ParseProfileInt(std::string_view value, int def);

// The platform's private-profile functions. A missing or unreadable file reads as empty.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view path);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view path);
std::vector<std::string> GetPrivateProfileSection(std::string_view section, std::string_view path);
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path);
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view path);

// key == nullopt: delete the whole section; value == nullopt: delete the key; otherwise set it.
// Creates the file (mode 0600: it may hold a secret) when missing; an existing file keeps its
// mode. The rewrite is atomic. False when refused (see above), when the file exists but cannot
// be read, or when the write fails; deleting something absent is true and touches nothing.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view path);

}  // namespace pf
