/*
 * Turns the text of a scenario script into a list of checked steps, and supplies the glob match,
 * frame trimming and server names that go with them. ParseScenario cuts the text at newlines,
 * SplitWords breaks a line into words that remember whether they were quoted, and a chain of
 * branches on the first word fills one ScenarioStep through the small Parse helpers. The first
 * fault ends the reading: its message and line number are kept and the steps gathered so far are
 * dropped, so a caller gets a whole script or none. Nothing is run here, and no state outlives a
 * call.
 */
#include "sim/Scenario.h"

#include <charconv>
#include <cmath>

namespace {

// The carriage return counts as a blank, so a script with CRLF line ends leaves no stray byte on
// the last word of a line.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into words; a word in double quotes may hold spaces and escapes.
struct Word {
    // Can be empty only for a quoted word (""): a bare word has at least one byte.
    std::string text;
    // Kept because the steps care about the form: server names and numbers must be bare, frames
    // and field lists must be quoted.
    bool quoted = false;
};

bool HexDigit(char c, int& v) {
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}

// Appends to `words`; on false `error` is set and `words` may already hold the words before the
// fault. A quote opens a quoted word only at the start of a word, so ab"c is a bare word with a
// quote in it.
bool SplitWords(std::string_view line, std::vector<Word>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        // Blanks at the end of the line would otherwise add an empty bare word.
        if (i >= line.size()) break;
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last byte of the line leaves the loop with `closed` still
                    // false, so it is reported as an unterminated quote.
                    if (i + 1 >= line.size()) break;
                    const char e = line[i + 1];
                    if (e == '\\' || e == '"') {
                        w.text.push_back(e);
                        i += 2;
                    } else if (e == 'x') {
                        int hi = 0, lo = 0;
                        // The range test comes first and guards both reads: the escape needs four
                        // bytes, i to i + 3.
                        if (i + 3 >= line.size() || !HexDigit(line[i + 2], hi) || !HexDigit(line[i + 3], lo)) {
                            error = "bad \\x escape";
                            return false;
                        }
                        // \x41 gives 4 * 16 + 1 = 65, the letter A. This is how a script writes
                        // control bytes.
                        w.text.push_back(static_cast<char>(hi * 16 + lo));
                        i += 4;
                    } else {
                        error = "unknown escape";
                        return false;
                    }
                    continue;
                }
                w.text.push_back(c);
                ++i;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // Refuses "a"b, so that a typing slip does not silently become two words.
            if (i < line.size() && !IsSpace(line[i])) {
                error = "text after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !IsSpace(line[i])) w.text.push_back(line[i++]);
        }
        words.push_back(std::move(w));
    }
    return true;
}

// Names are matched exactly, in lower case; `out` is written only on a match.
bool ParseServer(const Word& w, ServerConnection& out) {
    if (w.quoted) return false;
    if (w.text == "gateway") out = ServerConnection::Gateway;
    else if (w.text == "main") out = ServerConnection::Main;
    else if (w.text == "option") out = ServerConnection::Option;
    else if (w.text == "chart") out = ServerConnection::Chart;
    else return false;
    return true;
}

bool ParseMs(const Word& w, int& out) {
    if (w.quoted || w.text.empty()) return false;
    int v = 0;
    const auto [p, ec] = std::from_chars(w.text.data(), w.text.data() + w.text.size(), v);
    // from_chars stops at the first byte that is no digit, so the end pointer test is what refuses
    // 500ms; a number too large for int comes back in `ec`. `out` keeps its old value on failure.
    if (ec != std::errc{} || p != w.text.data() + w.text.size() || v < 0 || v > kMaxScenarioMs) return false;
    out = v;
    return true;
}

// Both limits are inclusive, and `out` is left alone unless the whole word is a number within
// them.
bool ParseInt(const Word& w, int lo, int hi, int& out) {
    if (w.quoted || w.text.empty()) return false;
    int v = 0;
    const auto [p, ec] = std::from_chars(w.text.data(), w.text.data() + w.text.size(), v);
    if (ec != std::errc{} || p != w.text.data() + w.text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseNumber(const Word& w, double& out) {
    if (w.quoted || w.text.empty()) return false;
    double v = 0;
    const auto [p, ec] = std::from_chars(w.text.data(), w.text.data() + w.text.size(), v);
    // from_chars also reads inf and nan, which the finite test refuses; exponents such as 1e3 are
    // accepted.
    if (ec != std::errc{} || p != w.text.data() + w.text.size() || !std::isfinite(v) || v < -1e12 || v > 1e12) return false;
    out = v;
    return true;
}

// The frame a send step means: SOH and ETX added when missing, nothing else inside.
bool MakeFrame(const std::string& text, std::string& frame, std::string& error) {
    std::string f = text;
    if (f.empty() || f.front() != kFrameSoh) f.insert(f.begin(), kFrameSoh);
    if (f.size() < 2 || f.back() != kFrameEtx) f.push_back(kFrameEtx);
    // SOH and ETX alone make two bytes, so a frame needs at least one byte between them; an empty
    // text ends here.
    if (f.size() < 3) {
        error = "empty frame";
        return false;
    }
    // Looks at the inner bytes only, from the second to the last but one. A marker inside would
    // make the receiver cut the frame in the wrong place.
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        if (f[i] == kFrameSoh || f[i] == kFrameEtx) {
            error = "SOH or ETX inside a frame";
            return false;
        }
    }
    // The limit counts SOH and ETX, which leaves 2,046 bytes for the body.
    if (f.size() > static_cast<size_t>(kMaxRequestLength)) {
        error = "frame longer than 2048 bytes";
        return false;
    }
    frame = std::move(f);
    return true;
}

}  // namespace

// Returns the same spellings that ParseServer reads; the question mark is for a value outside the
// enum.
const char* ServerName(ServerConnection c) {
    switch (c) {
    case ServerConnection::Gateway: return "gateway";
    case ServerConnection::Main: return "main";
    case ServerConnection::Option: return "option";
    case ServerConnection::Chart: return "chart";
    }
    return "?";
}

// Each end is trimmed on its own and by one byte at most, so a pattern with only one of the
// markers works too. The result points into the caller's bytes and lives no longer than they do.
std::string_view FrameBody(std::string_view frame) {
    if (!frame.empty() && frame.front() == kFrameSoh) frame.remove_prefix(1);
    if (!frame.empty() && frame.back() == kFrameEtx) frame.remove_suffix(1);
    return frame;
}

bool MatchPattern(std::string_view pattern, std::string_view text) {
    // Greedy with one back-track point: linear in practice, O(n*m) at worst.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where its run began; at first the run is empty and matching
            // goes on behind the star.
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // A mismatch after a star lengthens its run by one byte and tries the rest again. With
            // a*c on abcc, the run grows to b, then to bc, before the last c ends both texts
            // together.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so the match holds only if the pattern is too; ab?c does not match
    // ab.
    return p == pattern.size();
}

ScenarioScript ParseScenario(std::string_view text) {
    ScenarioScript script;
    int lineNo = 0;
    // Uses the current `lineNo`, and clears the steps so that a failed script cannot be run in
    // part.
    auto fail = [&](std::string message) {
        script.error = std::move(message);
        script.errorLine = lineNo;
        script.steps.clear();
        return script;
    };
    size_t pos = 0;
    // The <= lets the loop see the empty rest after a final newline, which is skipped as a blank
    // line; `pos` is then set past the size, and that ends the loop.
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;

        std::vector<Word> w;
        std::string error;
        if (!SplitWords(line, w, error)) return fail(error);
        // Only the first word is looked at for '#'; further along the line it is part of an
        // ordinary word.
        if (w.empty() || (!w[0].quoted && !w[0].text.empty() && w[0].text[0] == '#')) continue;
        if (w[0].quoted) return fail("a step begins with its name");
        // Tested before the step is read, so blank and comment lines do not count towards the
        // limit.
        if (script.steps.size() >= kMaxScenarioSteps) return fail("too many steps");

        ScenarioStep s;
        s.line = lineNo;
        const std::string& op = w[0].text;
        const size_t n = w.size();
        if (op == "send") {
            s.op = ScenarioOp::Send;
            // The word count has to be tested first, here and in the branches below: it guards the
            // indexes into `w` that follow.
            if (n != 3 || !ParseServer(w[1], s.server) || !w[2].quoted) return fail("usage: send <server> \"<frame>\"");
            if (!MakeFrame(w[2].text, s.text, error)) return fail(error);
        } else if (op == "expect") {
            s.op = ScenarioOp::Expect;
            // The default is set first; ParseMs replaces it only when a fourth word is there.
            s.ms = 2000;
            if ((n != 3 && n != 4) || !ParseServer(w[1], s.server) || !w[2].quoted || (n == 4 && !ParseMs(w[3], s.ms)))
                return fail("usage: expect <server> \"<pattern>\" [ms]");
            if (w[2].text.size() > static_cast<size_t>(kMaxRequestLength)) return fail("pattern too long");
            // Stored without SOH and ETX, because a pattern is matched against the frame's body.
            s.text = std::string(FrameBody(w[2].text));
        } else if (op == "connected") {
            s.op = ScenarioOp::Connected;
            s.ms = 2000;
            if ((n != 2 && n != 3) || !ParseServer(w[1], s.server) || (n == 3 && !ParseMs(w[2], s.ms)))
                return fail("usage: connected <server> [ms]");
        } else if (op == "drop") {
            s.op = ScenarioOp::Drop;
            if (n != 2 || !ParseServer(w[1], s.server)) return fail("usage: drop <server>");
        } else if (op == "refuse" || op == "stall" || op == "slow") {
            s.op = op == "refuse" ? ScenarioOp::Refuse : op == "stall" ? ScenarioOp::Stall : ScenarioOp::Slow;
            if (n != 3 || !ParseServer(w[1], s.server) || !ParseMs(w[2], s.ms)) return fail("usage: " + op + " <server> <ms>");
        } else if (op == "auto") {
            s.op = ScenarioOp::Auto;
            if (n != 2 || w[1].quoted || (w[1].text != "on" && w[1].text != "off")) return fail("usage: auto on|off");
            s.on = w[1].text == "on";
        } else if (op == "lock") {
            s.op = ScenarioOp::Lock;
            s.server = ServerConnection::Main;
            if (n != 2 || w[1].quoted || (w[1].text != "on" && w[1].text != "off")) return fail("usage: lock on|off");
            s.on = w[1].text == "on";
        } else if (op == "logoff") {
            s.op = ScenarioOp::Logoff;
            s.server = ServerConnection::Main;
            if (n != 1) return fail("usage: logoff");
        } else if (op == "clock") {
            s.op = ScenarioOp::Clock;
            s.server = ServerConnection::Main;
            // Stays when no region is given.
            s.text = "US";
            if (n > 2 || (n == 2 && (w[1].quoted || w[1].text.size() != 2 || !IsSafeFieldText(w[1].text))))
                return fail("usage: clock [<two-letter region>]");
            if (n == 2) s.text = w[1].text;
        } else if (op == "orders") {
            s.op = ScenarioOp::Orders;
            // A missing or quoted mode becomes an empty string, which no branch below takes, so
            // `ok` stays false and the usage is reported.
            const std::string mode = n >= 2 && !w[1].quoted ? w[1].text : "";
            s.text = mode;
            bool ok = false;
            if (mode == "auto" || mode == "fill" || mode == "hold" || mode == "default") {
                ok = n == 2;
            } else if (mode == "refuse" || mode == "market-refuse") {
                // The default reason, replaced by a third word from -1000 to 0.
                s.count = -5;
                ok = n == 2 || (n == 3 && ParseInt(w[2], -1000, 0, s.count));
            } else if (mode == "parts") {
                ok = n == 4 && ParseInt(w[2], 1, 1000, s.count) && ParseMs(w[3], s.ms);
            }
            if (!ok) return fail("usage: orders auto|fill|hold|default|refuse [reason]|market-refuse [reason]|parts <n> <ms>");
        } else if (op == "fill") {
            s.op = ScenarioOp::Fill;
            // Without a price numbers[0] stays 0, which is how the step says that none was given.
            if ((n != 3 && n != 4) || w[1].quoted || !IsSafeFieldText(w[1].text) || !ParseInt(w[2], 1, 100000000, s.count) ||
                (n == 4 && !ParseNumber(w[3], s.numbers[0])))
                return fail("usage: fill <tradeid|last> <shares> [price]");
            // An empty text stands for the last order. It cannot clash with a trade id, since a
            // bare word is never empty.
            s.text = w[1].text == "last" ? "" : w[1].text;
        } else if (op == "expire") {
            s.op = ScenarioOp::Expire;
            if (n != 2 || w[1].quoted || w[1].text.empty() || !IsSafeFieldText(w[1].text)) return fail("usage: expire <tradeid>");
            s.text = w[1].text;
        } else if (op == "account" || op == "alert") {
            s.op = op == "account" ? ScenarioOp::Account : ScenarioOp::Alert;
            // The length test guards the look at the first byte. An alert kind must be g, s or e;
            // an account kind may be any single byte that IsSafeFieldText accepts.
            const bool kindOk = n == 3 && !w[1].quoted && w[1].text.size() == 1 &&
                                (op == "account" ? IsSafeFieldText(w[1].text)
                                                 : std::string_view("gse").find(w[1].text[0]) != std::string_view::npos);
            if (!kindOk || !w[2].quoted)
                return fail("usage: " + op + (op == "account" ? " <kind>" : " g|s|e") + " \"<fields>\"");
            s.letter = w[1].text[0];
            s.text = w[2].text;
        } else if (op == "basket") {
            s.op = ScenarioOp::Basket;
            if (n != 2 || !w[1].quoted || w[1].text.empty()) return fail("usage: basket \"<fields>\"");
            s.text = w[1].text;
        } else if (op == "balance") {
            s.op = ScenarioOp::Balance;
            if (n != 4 || !ParseNumber(w[1], s.numbers[0]) || !ParseNumber(w[2], s.numbers[1]) || !ParseNumber(w[3], s.numbers[2]))
                return fail("usage: balance <daytrading> <overnight> <cash>");
        } else if (op == "bullet" || op == "grant") {
            s.op = op == "bullet" ? ScenarioOp::Bullet : ScenarioOp::Grant;
            // The count may be negative, unlike the shares of fill and dropcopy, which start at 1.
            if (n != 3 || w[1].quoted || w[1].text.empty() || !IsSafeFieldText(w[1].text) ||
                !ParseInt(w[2], -100000000, 100000000, s.count))
                return fail("usage: " + op + " <symbol> <shares>");
            s.text = w[1].text;
        } else if (op == "dropcopy") {
            s.op = ScenarioOp::DropCopy;
            const bool ok = n == 6 && !w[1].quoted && (w[1].text == "U" || w[1].text == "T" || w[1].text == "V") &&
                            !w[2].quoted && !w[2].text.empty() && IsSafeFieldText(w[2].text) && !w[3].quoted &&
                            (w[3].text == "B" || w[3].text == "S" || w[3].text == "T") &&
                            ParseInt(w[4], 1, 100000000, s.count) && ParseNumber(w[5], s.numbers[0]);
            if (!ok) return fail("usage: dropcopy U|T|V <symbol> B|S|T <shares> <price>");
            s.letter = w[1].text[0];
            s.text = w[2].text;
            s.side = w[3].text[0];
        } else if (op == "alertevent") {
            s.op = ScenarioOp::AlertEvent;
            s.server = ServerConnection::Main;
            // The name may be bare or quoted, since alert names can hold blanks. Without one the
            // text stays empty.
            if (n > 2 || (n == 2 && (w[1].text.empty() || w[1].text.size() > 51 || !IsSafeFieldText(w[1].text))))
                return fail("usage: alertevent [<name>|\"<name>\"]");
            if (n == 2) s.text = w[1].text;
        } else if (op == "steer") {
            s.op = ScenarioOp::Steer;
            s.server = ServerConnection::Main;
            if (n != 3 || w[1].quoted || w[1].text.empty() || !IsSafeFieldText(w[1].text) || !ParseNumber(w[2], s.numbers[0]) ||
                s.numbers[0] < 0)
                return fail("usage: steer <symbol> <price>");
            s.text = w[1].text;
        } else if (op == "rate") {
            s.op = ScenarioOp::Rate;
            // Fractions are allowed, so 0.5 is a valid rate.
            if (n != 2 || w[1].quoted || !ParseNumber(w[1], s.numbers[0]) || s.numbers[0] < 0 || s.numbers[0] > 10000000)
                return fail("usage: rate <frames a second>");
        } else if (op == "wait") {
            s.op = ScenarioOp::Wait;
            if (n != 2 || !ParseMs(w[1], s.ms)) return fail("usage: wait <ms>");
        } else {
            // substr stops at the end of a shorter word, so this only keeps a very long one from
            // swelling the message.
            return fail("unknown step '" + op.substr(0, 40) + "'");
        }
        // Reached only by a step whose branch found no fault.
        script.steps.push_back(std::move(s));
    }
    return script;
}
