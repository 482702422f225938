#pragma once
// A small backtracking regular-expression engine: literals, . [set] [^set] ^ $ ( ) | * + ?
// and backslash escapes, compared byte for byte (case-sensitive). The function dictionary's
// search upper-cases both sides before it matches.
//
// Texts are UTF-8: a multi-byte character in a literal run is matched whole, and a
// repetition after one repeats that whole character; under '.' and inside sets the engine
// steps one byte at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSimpleRegex {
public:
    static constexpr int kGroups = 10;  // group 0 is the whole match
    // Bound on the backtracking work of one Match (nested repetitions can otherwise take
    // exponential time); a match that needs more is reported as no match.
    static constexpr uint64_t kMaxSteps = 2'000'000;
    static constexpr int kMaxDepth = 4000;

    CSimpleRegex() = default;

    // Returns this on success and nullptr on any error; the previous program stays in use
    // when the new pattern is invalid.
    CSimpleRegex* Compile(const char* pattern);
    bool IsCompiled() const { return m_compiled; }

    // Byte offset of the leftmost match, or -1 (no match, null subject, nothing compiled,
    // or the work bound reached).
    int Match(const char* subject);
    int Match(const std::string& subject) { return Match(subject.c_str()); }

    // The last successful match: its text and the groups' byte offsets in the subject
    // (-1 for a group that took no part).
    const std::string& GetMatchText() const { return m_matchText; }
    int GetGroupStart(int group) const;
    int GetGroupEnd(int group) const;
    // True when the last Match gave up on the work bound.
    bool HitWorkLimit() const { return m_hitLimit; }

    // The compiled program (node kinds as the engine documents them) and its hints, for
    // tests and diagnostics.
    const std::vector<uint8_t>& GetProgram() const { return m_program; }
    uint8_t GetFirstCharHint() const { return m_firstChar; }
    bool IsAnchored() const { return m_anchored; }
    std::string GetMustContain() const;

private:
    struct Matcher;

    bool m_compiled = false;
    std::vector<uint8_t> m_program;
    std::string m_matchText;
    int m_groupStart[kGroups] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int m_groupEnd[kGroups] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t m_firstChar = 0;
    bool m_anchored = false;
    long m_mustOffset = -1;  // offset of the must-contain literal in the program, -1 none
    size_t m_mustLength = 0;
    bool m_hitLimit = false;
};
