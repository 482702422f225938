/*
 * Turns a pattern into a flat byte program of linked nodes and runs that program over a subject by
 * backtracking. Compile parses the pattern twice with the same recursive-descent code, first to
 * measure and then to write, and reads search hints off the result. Match uses those hints to rule
 * out a subject or choose start positions, then gives each start to a Matcher, which walks the
 * nodes and recurses where there is a choice. One Matcher serves all starts of a Match, so its
 * step count bounds the whole search.
 */
#include "chartdata/SimpleRegex.h"

#include <cstring>
#include <optional>

namespace {

// Node kinds.
enum : uint8_t {
    END = 0,
    BOL = 1,
    EOL = 2,
    ANY = 3,
    ANYOF = 4,
    ANYBUT = 5,
    BRANCH = 6,
    // The one kind whose offset counts towards the start of the program; NextOf, NextNode and Tail
    // all test for it.
    BACK = 7,
    EXACTLY = 8,
    NOTHING = 9,
    STAR = 10,
    PLUS = 11,
    // Group numbers are added to the kind, so 21 to 29 and 31 to 39 are taken and a new kind needs
    // a value outside them.
    OPEN = 20,   // OPEN + n, n = 1..9
    CLOSE = 30,  // CLOSE + n
};

constexpr size_t kNodeSize = 3;           // kind + 16-bit offset to the next node
constexpr size_t kMaxProgram = 0x7FFF;    // offsets are signed 16-bit

// Flags passed up while parsing.
constexpr int HASWIDTH = 1;  // never matches the empty string
constexpr int SIMPLE = 2;    // a single byte, fit for STAR and PLUS
// Compile looks for a must-contain literal when this flag reaches the top, since such a pattern
// offers no first byte to search for.
constexpr int SPSTART = 4;   // starts with * or +

bool IsMult(unsigned char c) { return c == '*' || c == '+' || c == '?'; }
// ']' is absent, so outside a set it is an ordinary literal byte.
constexpr const char* kMeta = "^$.[()|?*+\\";

// Reg calls Branch, Branch calls Piece, Piece calls Atom, and Atom calls Reg again for a group.
// Nodes are identified by their offset in the program. m_size advances the same way with or
// without an output vector, so both passes take the same path and arrive at the same size.
class Compiler {
public:
    Compiler(const char* pattern, std::vector<uint8_t>* out)
        : m_parse(reinterpret_cast<const unsigned char*>(pattern)), m_out(out) {}

    // nullopt on a syntax error; on success the flags of the whole expression.
    std::optional<int> Run() {
        int flags = 0;
        if (!Reg(false, &flags)) return std::nullopt;
        return flags;
    }
    size_t Size() const { return m_size; }

private:
    using Node = std::optional<size_t>;

    bool Emitting() const { return m_out != nullptr; }

    Node EmitNode(uint8_t op) {
        const size_t at = m_size;
        m_size += kNodeSize;
        if (Emitting()) {
            m_out->push_back(op);
            m_out->push_back(0);
            m_out->push_back(0);
        }
        return at;
    }
    void EmitByte(uint8_t b) {
        ++m_size;
        if (Emitting()) m_out->push_back(b);
    }
    // Puts a node in front of the operand at `at` (which moves right).
    void Insert(uint8_t op, size_t at) {
        // Offsets inside the moved operand are relative and travel with it, so they stay right. A
        // link from an earlier node into the moved part would not, which is why a piece is linked
        // to its predecessor only after Piece has returned.
        m_size += kNodeSize;
        if (!Emitting()) return;
        const uint8_t node[kNodeSize] = {op, 0, 0};
        m_out->insert(m_out->begin() + static_cast<ptrdiff_t>(at), node, node + kNodeSize);
    }
    size_t NextOf(size_t p) const {
        const auto& prog = *m_out;
        // The offset is stored low byte first. Zero means that no next node has been set, reported
        // as SIZE_MAX.
        const int16_t off = static_cast<int16_t>(prog[p + 1] | (prog[p + 2] << 8));
        if (off == 0) return SIZE_MAX;
        return prog[p] == BACK ? p - static_cast<size_t>(off) : p + static_cast<size_t>(off);
    }
    // Sets the next pointer of the last node of the chain starting at p.
    void Tail(Node p, Node val) {
        // While sizing there are no bytes to follow or patch, so linking does nothing.
        if (!Emitting() || !p || !val) return;
        size_t scan = *p;
        for (size_t n; (n = NextOf(scan)) != SIZE_MAX;) scan = n;
        auto& prog = *m_out;
        // The distance is stored as a positive number in both directions: a BACK node at 20 that
        // returns to 3 stores 17, and NextOf subtracts it again.
        const long off = prog[scan] == BACK ? static_cast<long>(scan) - static_cast<long>(*val)
                                            : static_cast<long>(*val) - static_cast<long>(scan);
        const auto o = static_cast<uint16_t>(static_cast<int16_t>(off));
        prog[scan + 1] = static_cast<uint8_t>(o & 0xFF);
        prog[scan + 2] = static_cast<uint8_t>(o >> 8);
    }
    // Tail on the operand of a branch; nothing for other nodes.
    void OpTail(Node p, Node val) {
        if (!Emitting() || !p || (*m_out)[*p] != BRANCH) return;
        Tail(*p + kNodeSize, val);
    }

    // Alternatives, optionally inside a group.
    Node Reg(bool paren, int* flagp) {
        *flagp = HASWIDTH;
        int parno = 0;
        Node ret;
        if (paren) {
            // Numbers 1 to 9 are available. The limit also bounds how deeply Reg can recurse
            // through nested groups.
            if (m_npar >= CSimpleRegex::kGroups) return std::nullopt;  // a tenth group
            parno = m_npar++;
            ret = EmitNode(static_cast<uint8_t>(OPEN + parno));
        }
        int flags = 0;
        Node br = Branch(&flags);
        if (!br) return std::nullopt;
        // In a group the chain begins at OPEN, otherwise at the first BRANCH. Later alternatives
        // are appended to the end of this chain.
        if (ret) Tail(ret, br);
        else ret = br;
        // One alternative that can match nothing is enough for the whole expression to lose
        // HASWIDTH.
        if (!(flags & HASWIDTH)) *flagp &= ~HASWIDTH;
        *flagp |= flags & SPSTART;
        while (*m_parse == '|') {
            ++m_parse;
            br = Branch(&flags);
            if (!br) return std::nullopt;
            Tail(ret, br);
            if (!(flags & HASWIDTH)) *flagp &= ~HASWIDTH;
            *flagp |= flags & SPSTART;
        }
        const Node ender = EmitNode(paren ? static_cast<uint8_t>(CLOSE + parno) : static_cast<uint8_t>(END));
        Tail(ret, ender);
        if (Emitting()) {
            // Each alternative's own sequence must also continue at the closing node, or a match
            // inside it would run off its end. OpTail skips the nodes in this chain that are not
            // branches.
            for (size_t b = *ret; b != SIZE_MAX; b = NextOf(b)) OpTail(b, ender);
        }
        if (paren) {
            if (*m_parse != ')') return std::nullopt;  // ( without )
            ++m_parse;
        } else if (*m_parse != '\0') {
            return std::nullopt;  // ) without (
        }
        return ret;
    }

    // One alternative: a sequence of pieces.
    Node Branch(int* flagp) {
        *flagp = 0;
        const Node ret = EmitNode(BRANCH);
        Node chain;
        while (*m_parse != '\0' && *m_parse != '|' && *m_parse != ')') {
            int flags = 0;
            const Node latest = Piece(&flags);
            if (!latest) return std::nullopt;
            *flagp |= flags & HASWIDTH;
            // Only the first piece decides whether the alternative starts with a repetition; later
            // pieces are linked behind their predecessor.
            if (!chain) *flagp |= flags & SPSTART;
            else Tail(chain, latest);
            chain = latest;
        }
        // An empty alternative, as in "a|", still needs a node that matches without consuming
        // input.
        if (!chain) EmitNode(NOTHING);
        return ret;
    }

    // An atom with an optional repetition.
    Node Piece(int* flagp) {
        int flags = 0;
        const Node ret = Atom(&flags);
        if (!ret) return std::nullopt;
        const unsigned char op = *m_parse;
        if (!IsMult(op)) {
            *flagp = flags;
            return ret;
        }
        // A loop over an operand that may match nothing could go round without advancing, so
        // "(a*)*" is refused. '?' takes its operand at most once and is exempt.
        if (!(flags & HASWIDTH) && op != '?') return std::nullopt;  // * or + of the empty string
        *flagp = op != '+' ? SPSTART : (SPSTART | HASWIDTH);
        if (op == '?') *flagp = 0;

        // A single-byte operand gets a compact node that Repeat can run in a tight loop. Anything
        // wider is built from BRANCH and BACK nodes.
        if (op == '*' && (flags & SIMPLE)) {
            Insert(STAR, *ret);
        } else if (op == '*') {
            // (r, loop back | nothing): one more r before giving up.
            Insert(BRANCH, *ret);
            // The operand's end is tied to BACK first and BACK to the new branch second; OpTail
            // finds BACK as the end of the chain, so the order matters.
            OpTail(ret, EmitNode(BACK));
            OpTail(ret, ret);
            Tail(ret, EmitNode(BRANCH));
            // The closing NOTHING separates this choice from what follows. Without it, a BRANCH
            // that starts the next piece would be read as one more alternative.
            Tail(ret, EmitNode(NOTHING));
        } else if (op == '+' && (flags & SIMPLE)) {
            Insert(PLUS, *ret);
        } else if (op == '+') {
            // r (loop back | nothing).
            const Node next = EmitNode(BRANCH);
            Tail(ret, next);
            // The loop returns to the operand itself, not to a branch in front of it, so the
            // operand has to match once before there is a choice.
            Tail(EmitNode(BACK), ret);
            Tail(next, EmitNode(BRANCH));
            Tail(ret, EmitNode(NOTHING));
        } else {
            // (r | nothing).
            Insert(BRANCH, *ret);
            Tail(ret, EmitNode(BRANCH));
            const Node next = EmitNode(NOTHING);
            Tail(ret, next);
            // Both the taken and the skipped path end at the same NOTHING node and go on from
            // there.
            OpTail(ret, next);
        }
        ++m_parse;
        if (IsMult(*m_parse)) return std::nullopt;  // an operator after an operator
        return ret;
    }

    // Reads one unit and reports whether it has width and whether it is a single byte; Piece
    // relies on both flags to choose its node layout.
    Node Atom(int* flagp) {
        *flagp = 0;
        const unsigned char c = *m_parse++;
        switch (c) {
        case '^': return EmitNode(BOL);
        case '$': return EmitNode(EOL);
        case '.':
            *flagp |= HASWIDTH | SIMPLE;
            return EmitNode(ANY);
        // The opening bracket is already consumed, so Set starts at the first byte inside it.
        case '[': return Set(flagp);
        case '(': {
            int flags = 0;
            const Node ret = Reg(true, &flags);
            if (!ret) return std::nullopt;
            *flagp |= flags & (HASWIDTH | SPSTART);
            return ret;
        }
        case '\0':
        case '|':
        case ')':
            return std::nullopt;  // cannot happen: Branch stops there
        case '?':
        case '+':
        case '*':
            return std::nullopt;  // an operator with nothing before it
        case '\\': {
            if (*m_parse == '\0') return std::nullopt;
            const Node ret = EmitNode(EXACTLY);
            EmitByte(*m_parse++);
            EmitByte(0);
            *flagp |= HASWIDTH | SIMPLE;
            return ret;
        }
        default: {
            // The byte was consumed by the switch; stepping back lets the scan measure the whole
            // literal run from its start.
            --m_parse;
            const char* start = reinterpret_cast<const char*>(m_parse);
            size_t len = std::strcspn(start, kMeta);
            if (len == 0) return std::nullopt;
            if (len > 1 && IsMult(static_cast<unsigned char>(start[len]))) {
                // The operator takes the run's last character alone (a whole UTF-8 one);
                // a run of one multi-byte character is taken whole.
                size_t last = len - 1;
                while (last > 0 && (static_cast<unsigned char>(start[last]) & 0xC0) == 0x80) --last;
                // For "abc*" the run is 3 bytes long and is cut to "ab", leaving "c" for the next
                // Atom call to pair with the '*'. For a lone two-byte character, last reaches 0
                // and the length stays 2, so the repetition covers both bytes.
                if (last > 0) len = last;
            }
            *flagp |= HASWIDTH;
            // Longer literals must not be marked, because Repeat compares just the first operand
            // byte.
            if (len == 1) *flagp |= SIMPLE;
            const Node ret = EmitNode(EXACTLY);
            for (size_t i = 0; i < len; ++i) EmitByte(static_cast<uint8_t>(start[i]));
            EmitByte(0);
            m_parse += len;
            return ret;
        }
        }
    }

    // Writes the members out one by one as a zero-terminated string, which the matcher searches
    // with strchr. Ranges are expanded here, so none remain at match time.
    Node Set(int* flagp) {
        Node ret;
        if (*m_parse == '^') {
            ret = EmitNode(ANYBUT);
            ++m_parse;
        } else {
            ret = EmitNode(ANYOF);
        }
        // A ']' or '-' in first place is a literal member. This also guarantees that a later '-'
        // has a member before it to start a range from.
        if (*m_parse == ']' || *m_parse == '-') EmitByte(*m_parse++);
        while (*m_parse != '\0' && *m_parse != ']') {
            if (*m_parse == '-') {
                ++m_parse;
                if (*m_parse == ']' || *m_parse == '\0') {
                    EmitByte('-');
                } else {
                    // The lower end was already emitted as a plain member, so the range resumes
                    // one above it: "a-c" adds b and c. For "a-a" from is to + 1, which passes the
                    // check and adds nothing.
                    int from = m_parse[-2] + 1;
                    const int to = *m_parse;
                    if (from > to + 1) return std::nullopt;  // a range running backwards
                    for (; from <= to; ++from) EmitByte(static_cast<uint8_t>(from));
                    ++m_parse;
                }
            } else {
                EmitByte(*m_parse++);
            }
        }
        EmitByte(0);
        if (*m_parse != ']') return std::nullopt;  // [ without ]
        ++m_parse;
        *flagp |= HASWIDTH | SIMPLE;
        return ret;
    }

    const unsigned char* m_parse;
    std::vector<uint8_t>* m_out;  // null while sizing
    size_t m_size = 0;
    // Starts at 1 because group 0 is the whole match.
    int m_npar = 1;
};

size_t NextNode(const std::vector<uint8_t>& prog, size_t p) {
    const int16_t off = static_cast<int16_t>(prog[p + 1] | (prog[p + 2] << 8));
    if (off == 0) return SIZE_MAX;
    return prog[p] == BACK ? p - static_cast<size_t>(off) : p + static_cast<size_t>(off);
}

// For EXACTLY, ANYOF and ANYBUT this is a zero-terminated string stored in the program, valid
// while the vector is unchanged.
const char* Operand(const std::vector<uint8_t>& prog, size_t p) {
    return reinterpret_cast<const char*>(prog.data() + p + kNodeSize);
}

}  // namespace

// State of one search. The input position is shared by all levels of recursion and may be left
// advanced after a failure, so whoever tries another path has to restore it.
struct CSimpleRegex::Matcher {
    const std::vector<uint8_t>& prog;
    const char* bol;
    const char* input = nullptr;
    const char* startp[kGroups] = {};
    const char* endp[kGroups] = {};
    uint64_t steps = 0;
    int depth = 0;
    bool exhausted = false;

    // Once the limit is passed, exhausted stays set and every further Run fails at once, which
    // unwinds the search quickly.
    bool Spend(uint64_t n) {
        steps += n;
        if (steps > kMaxSteps) exhausted = true;
        return !exhausted;
    }

    // Consumes as many bytes as possible for a single-byte node, moves input past them and returns
    // their number. The caller then gives bytes back one at a time.
    size_t Repeat(size_t node) {
        const char* opnd = Operand(prog, node);
        const char* scan = input;
        switch (prog[node]) {
        case ANY: scan += std::strlen(scan); break;
        case EXACTLY:
            while (*scan != '\0' && *opnd == *scan) ++scan;
            break;
        case ANYOF:
            while (*scan != '\0' && std::strchr(opnd, *scan) != nullptr) ++scan;
            break;
        case ANYBUT:
            while (*scan != '\0' && std::strchr(opnd, *scan) == nullptr) ++scan;
            break;
        default: break;
        }
        const size_t count = static_cast<size_t>(scan - input);
        input = scan;
        return count;
    }

    // Follows the chain from scan and returns true only when END is reached, so success means that
    // the rest of the pattern matched too. Plain nodes advance in the loop; choices, repetitions
    // and groups recurse.
    bool Run(size_t scan) {
        if (exhausted || !Spend(1)) return false;
        if (depth >= kMaxDepth) {
            // Running too deep is reported like running out of steps, so HitWorkLimit is true for
            // it as well.
            exhausted = true;
            return false;
        }
        struct DepthGuard {
            int& d;
            explicit DepthGuard(int& x) : d(x) { ++d; }
            ~DepthGuard() { --d; }
        } guard(depth);

        while (scan != SIZE_MAX) {
            size_t next = NextNode(prog, scan);
            const uint8_t op = prog[scan];
            switch (op) {
            case BOL:
                if (input != bol) return false;
                break;
            case EOL:
                if (*input != '\0') return false;
                break;
            case ANY:
                if (*input == '\0') return false;
                ++input;
                break;
            case EXACTLY: {
                const char* opnd = Operand(prog, scan);
                if (*opnd != *input) return false;
                const size_t len = std::strlen(opnd);
                if (len > 1 && std::strncmp(opnd, input, len) != 0) return false;
                input += len;
                break;
            }
            case ANYOF:
                // strchr would also find the terminating zero of the set, so the end of the
                // subject has to be excluded first.
                if (*input == '\0' || std::strchr(Operand(prog, scan), *input) == nullptr)
                    return false;
                ++input;
                break;
            case ANYBUT:
                if (*input == '\0' || std::strchr(Operand(prog, scan), *input) != nullptr)
                    return false;
                ++input;
                break;
            case NOTHING:
            case BACK:
                break;
            case BRANCH:
                if (next == SIZE_MAX || prog[next] != BRANCH) {
                    next = scan + kNodeSize;  // no choice: go straight on
                } else {
                    do {
                        const char* save = input;
                        // Alternatives are tried from left to right and the first that lets the
                        // rest match wins, even if a later one would match more text.
                        if (Run(scan + kNodeSize)) return true;
                        if (exhausted) return false;
                        input = save;
                        scan = NextNode(prog, scan);
                    } while (scan != SIZE_MAX && prog[scan] == BRANCH);
                    return false;
                }
                break;
            case STAR:
            case PLUS: {
                // If a literal follows, positions where its first byte does not appear can be
                // skipped without recursing; zero means nothing is known about what follows.
                const char nextch =
                    (next != SIZE_MAX && prog[next] == EXACTLY) ? *Operand(prog, next) : '\0';
                const size_t min = op == STAR ? 0 : 1;
                const char* save = input;
                size_t no = Repeat(scan + kNodeSize);
                if (!Spend(no)) return false;
                // Longest first. For "a*ab" on "aaab", Repeat takes three bytes, but the next one
                // is 'b' and not 'a'; after giving one back, "ab" matches.
                while (no >= min) {
                    if (nextch == '\0' || *input == nextch) {
                        if (Run(next)) return true;
                        if (exhausted) return false;
                    }
                    // The test for zero also keeps the unsigned count from wrapping around when
                    // the minimum is 0.
                    if (no == 0 || !Spend(1)) break;
                    --no;
                    input = save + no;
                }
                return false;
            }
            case END:
                return true;
            default:
                if (op > OPEN && op < OPEN + kGroups) {
                    const int no = op - OPEN;
                    const char* save = input;
                    if (!Run(next)) return false;
                    // Recorded on the way back from a successful Run, so the last pass through a
                    // repeated group is stored first and earlier ones leave it alone. "(a|b)+" on
                    // "ab" gives group 1 the range 1 to 2.
                    if (!startp[no]) startp[no] = save;
                    return true;
                }
                if (op > CLOSE && op < CLOSE + kGroups) {
                    const int no = op - CLOSE;
                    const char* save = input;
                    if (!Run(next)) return false;
                    if (!endp[no]) endp[no] = save;
                    return true;
                }
                return false;  // not a node of ours
            }
            scan = next;
        }
        return false;
    }

    bool Try(const char* at) {
        input = at;
        for (int i = 0; i < kGroups; ++i) startp[i] = endp[i] = nullptr;
        if (!Run(0)) return false;
        startp[0] = at;
        endp[0] = input;
        return true;
    }
};

CSimpleRegex* CSimpleRegex::Compile(const char* pattern) {
    if (!pattern) return nullptr;
    Compiler sizing(pattern, nullptr);
    const auto sized = sizing.Run();
    // With the total below this limit, the distance between two nodes fits the signed 16-bit
    // offset.
    if (!sized || sizing.Size() >= kMaxProgram) return nullptr;

    std::vector<uint8_t> program;
    program.reserve(sizing.Size());
    Compiler emit(pattern, &program);
    const auto flags = emit.Run();
    if (!flags || program.size() != sizing.Size()) return nullptr;

    // Reached only after both passes succeeded, so a failed compile leaves the old program
    // together with the hints that belong to it.
    m_program = std::move(program);
    m_compiled = true;
    m_firstChar = 0;
    m_anchored = false;
    m_mustOffset = -1;
    m_mustLength = 0;

    // Hints, only for a single top-level alternative.
    const size_t first = 0;  // the first BRANCH
    const size_t after = NextNode(m_program, first);
    // With one alternative the first BRANCH leads straight to END; with several it leads to the
    // next BRANCH, and no single literal is certain to occur.
    if (after != SIZE_MAX && m_program[after] == END) {
        size_t scan = first + kNodeSize;
        if (m_program[scan] == EXACTLY)
            m_firstChar = static_cast<uint8_t>(*Operand(m_program, scan));
        else if (m_program[scan] == BOL)
            m_anchored = true;
        if (*flags & SPSTART) {
            // Walks the top-level chain, so literals inside groups or under STAR are not seen.
            // "x*abc" has STAR at 3 and EXACTLY at 11, giving offset 14 and length 3. On equal
            // lengths the later literal wins.
            for (; scan != SIZE_MAX; scan = NextNode(m_program, scan)) {
                if (m_program[scan] != EXACTLY) continue;
                const size_t len = std::strlen(Operand(m_program, scan));
                if (len >= m_mustLength) {
                    m_mustOffset = static_cast<long>(scan + kNodeSize);
                    m_mustLength = len;
                }
            }
        }
    }
    return this;
}

std::string CSimpleRegex::GetMustContain() const {
    if (m_mustOffset < 0) return {};
    return std::string(reinterpret_cast<const char*>(m_program.data()) + m_mustOffset, m_mustLength);
}

int CSimpleRegex::GetGroupStart(int group) const {
    return group >= 0 && group < kGroups ? m_groupStart[group] : -1;
}

int CSimpleRegex::GetGroupEnd(int group) const {
    return group >= 0 && group < kGroups ? m_groupEnd[group] : -1;
}

int CSimpleRegex::Match(const char* subject) {
    m_matchText.clear();
    m_hitLimit = false;
    for (int i = 0; i < kGroups; ++i) m_groupStart[i] = m_groupEnd[i] = -1;
    if (!subject || !m_compiled) return -1;

    // A cheap rejection: without the required literal no start position can succeed.
    if (m_mustOffset >= 0 &&
        !std::strstr(subject, reinterpret_cast<const char*>(m_program.data()) + m_mustOffset))
        return -1;

    Matcher m{m_program, subject};
    const char* found = nullptr;
    if (m_anchored) {
        if (m.Try(subject)) found = subject;
    } else if (m_firstChar != 0) {
        // Only positions holding the first literal byte are tried, from left to right, which keeps
        // the result leftmost.
        for (const char* s = subject; (s = std::strchr(s, static_cast<char>(m_firstChar))); ++s) {
            if (m.Try(s)) {
                found = s;
                break;
            }
            if (m.exhausted) break;
        }
    } else {
        const char* s = subject;
        // The position of the terminating zero is tried too, so that "$" on "ab" matches at offset
        // 2 and an empty subject gets one attempt.
        do {
            if (m.Try(s)) {
                found = s;
                break;
            }
            // The budget is shared by all starts, so trying further ones would fail immediately.
            if (m.exhausted) break;
        } while (*s++ != '\0');
    }
    m_hitLimit = m.exhausted;
    if (!found) return -1;

    for (int i = 0; i < kGroups; ++i) {
        if (m.startp[i] && m.endp[i]) {
            m_groupStart[i] = static_cast<int>(m.startp[i] - subject);
            m_groupEnd[i] = static_cast<int>(m.endp[i] - subject);
        }
    }
    m_matchText.assign(m.startp[0], static_cast<size_t>(m.endp[0] - m.startp[0]));
    return static_cast<int>(found - subject);
}
