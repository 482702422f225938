/*
 * Turns script text into a flat list of tokens in one left-to-right pass, each marked with the
 * line and column where it starts. Run alternates between skipping blanks and calling Scan, which
 * picks a routine from the first character; all of them move the shared pos_, line_ and col_.
 * Lexical errors become tokens too and the pass goes on, so the list always ends with an End
 * token. Line breaks are kept as tokens, except where a continuation joins two lines.
 */
#include "platform/script/Lexer.h"

#include <cmath>
#include <cstdlib>

#include "platform/script/Convert.h"
#include "platform/script/Errors.h"

namespace pf::script {

namespace {

// ASCII only and independent of the locale. Plain comparisons also accept negative char values,
// which the standard isalpha does not.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Scan must consume at least one character per call, or this loop would not end. A Lexer is
    // good for one Run, since the token list is moved out at the end.
    std::vector<Token> Run() {
        while (true) {
            bool space = SkipBlanks();
            Token t;
            // Taken after the blanks are skipped, so the position is that of the token itself; a
            // Newline token carries the number of the line it ends.
            t.line = line_;
            t.col = col_;
            t.spaceBefore = space;
            if (pos_ >= s_.size()) {
                t.kind = Tok::End;
                out_.push_back(std::move(t));
                break;
            }
            Scan(t);
            out_.push_back(std::move(t));
        }
        return std::move(out_);
    }

private:
    // Returns NUL past the end, so lookahead needs no bounds check. A NUL inside the text looks
    // the same, which is why loops that accept arbitrary characters also test pos_.
    char Peek(size_t k = 0) const { return pos_ + k < s_.size() ? s_[pos_ + k] : '\0'; }

    // Requires pos_ to be inside the text. UTF-8 continuation bytes do not count, so a two-byte
    // letter such as é moves the column by one.
    void Advance() {
        unsigned char c = static_cast<unsigned char>(s_[pos_++]);
        if ((c & 0xC0) != 0x80) ++col_;
    }

    // Call only with pos_ on a line break. CR LF counts as one break, and a lone CR or LF as one
    // each.
    void NewLine() {
        if (Peek() == '\r' && Peek(1) == '\n') ++pos_;
        ++pos_;
        ++line_;
        col_ = 1;
    }

    void SkipToLineEnd() {
        while (pos_ < s_.size() && Peek() != '\n' && Peek() != '\r') Advance();
    }

    // Blanks, comments and line continuations. Returns whether anything was skipped.
    bool SkipBlanks() {
        bool any = false;
        while (pos_ < s_.size()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                Advance();
                any = true;
            } else if (c == '\'') {
                SkipToLineEnd();
                any = true;
            } else if (c == '_') {
                // An underscore continues the line only if nothing but spaces or tabs stand
                // between it and the line break or the end of the text. Otherwise it is left for
                // Scan, which reports it as an invalid character.
                size_t k = 1;
                while (Peek(k) == ' ' || Peek(k) == '\t') ++k;
                char n = Peek(k);
                if (n != '\n' && n != '\r' && n != '\0') return any;
                for (size_t i = 0; i < k; ++i) Advance();
                if (n != '\0') NewLine();
                any = true;
            } else {
                return any;
            }
        }
        return any;
    }

    // Leaves the position alone: each caller decides how much text the error covers and where
    // scanning resumes.
    void Error(Token& t, int number) {
        t.kind = Tok::Error;
        t.number = number;
    }

    void Scan(Token& t) {
        char c = Peek();
        if (c == '\n' || c == '\r') {
            t.kind = Tok::Newline;
            NewLine();
            return;
        }
        if (IsAlpha(c)) return Ident(t);
        // Tested before the switch so that .5 is read as a number, while a dot without a digit
        // after it becomes Dot.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return Number(t);
        if (c == '"') return String(t);
        if (c == '#') return DateLit(t);
        // An & directly followed by h, o or a digit starts a literal. Concatenation with a name
        // beginning with h therefore needs a space after the operator.
        if (c == '&' && (Peek(1) == 'h' || Peek(1) == 'H' || Peek(1) == 'o' || Peek(1) == 'O' ||
                         IsDigit(Peek(1))))
            return Radix(t);
        if (c == '[') return Bracketed(t);
        // The character is consumed first, so Peek in the cases below sees the one after it.
        Advance();
        switch (c) {
        case ':': t.kind = Tok::Colon; return;
        case '(': t.kind = Tok::LParen; return;
        case ')': t.kind = Tok::RParen; return;
        case ',': t.kind = Tok::Comma; return;
        case '.': t.kind = Tok::Dot; return;
        case '+': t.kind = Tok::Plus; return;
        case '-': t.kind = Tok::Minus; return;
        case '*': t.kind = Tok::Star; return;
        case '/': t.kind = Tok::Slash; return;
        case '\\': t.kind = Tok::Backslash; return;
        case '^': t.kind = Tok::Caret; return;
        case '&': t.kind = Tok::Amp; return;
        case '=': t.kind = Tok::Eq; return;
        case '<':
            if (Peek() == '>') { Advance(); t.kind = Tok::Ne; }
            else if (Peek() == '=') { Advance(); t.kind = Tok::Le; }
            else t.kind = Tok::Lt;
            return;
        // Both <> and >< give Ne. A pair starting with = is not merged: =< yields Eq and then Lt.
        case '>':
            if (Peek() == '=') { Advance(); t.kind = Tok::Ge; }
            else if (Peek() == '<') { Advance(); t.kind = Tok::Ne; }
            else t.kind = Tok::Gt;
            return;
        default:
            // Skip the rest of a multi-byte character so one error covers it.
            while (pos_ < s_.size() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) ++pos_;
            Error(t, err::InvalidCharacter);
            return;
        }
    }

    void Ident(Token& t) {
        size_t start = pos_;
        while (IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '_') Advance();
        t.text = std::string(s_.substr(start, pos_ - start));
        t.lower = Lower8(t.text);
        // The whole word has been read by now, so remark stays an identifier, and any letter case
        // of Rem matches.
        if (t.lower == "rem") {
            SkipToLineEnd();
            // A Rem comment ends the statement like a line end; the Newline follows.
            t.kind = Tok::Newline;
            if (pos_ < s_.size()) NewLine();
            return;
        }
        t.kind = t.text.size() > 255 ? Tok::Error : Tok::Ident;
        if (t.kind == Tok::Error) t.number = err::IdentifierTooLong;
    }

    // Brackets allow names with spaces or other characters, and [rem] becomes an identifier
    // instead of a comment. The brackets are not part of text. If the closing one is missing,
    // scanning stops at the line break, which still yields its own token.
    void Bracketed(Token& t) {
        Advance();
        size_t start = pos_;
        while (pos_ < s_.size() && Peek() != ']' && Peek() != '\n' && Peek() != '\r') Advance();
        if (Peek() != ']') return Error(t, err::ExpectedIdentifier);
        t.text = std::string(s_.substr(start, pos_ - start));
        Advance();
        t.lower = Lower8(t.text);
        t.kind = t.text.size() > 255 ? Tok::Error : Tok::Ident;
        if (t.kind == Tok::Error) t.number = err::IdentifierTooLong;
    }

    void Number(Token& t) {
        size_t start = pos_;
        bool real = false;
        while (IsDigit(Peek())) Advance();
        if (Peek() == '.' && IsDigit(Peek(1))) {
            real = true;
            Advance();
            while (IsDigit(Peek())) Advance();
        } else if (Peek() == '.' && !IsAlpha(Peek(1))) {
            real = true;
            Advance();
        }
        // The exponent is taken only when a digit follows, after an optional sign. In 1e+ the e
        // stays unread and triggers the error below.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            real = true;
            Advance();
            if (Peek() == '+' || Peek() == '-') Advance();
            while (IsDigit(Peek())) Advance();
        }
        std::string text(s_.substr(start, pos_ - start));
        // Swallows the attached word so that 12abc gives a single error rather than a number and
        // an identifier.
        if (IsAlpha(Peek()) || Peek() == '_') {
            while (IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '_') Advance();
            return Error(t, err::ExpectedEndOfStatement);
        }
        t.kind = Tok::Number;
        if (text.size() > 400) return Error(t, err::InvalidNumber);
        double d = std::strtod(text.c_str(), nullptr);
        // Catches literals beyond the range of a double, such as 1e999, which strtod turns into
        // infinity.
        if (!std::isfinite(d)) return Error(t, err::InvalidNumber);
        // 2147483647 is passed on as a whole number, while 2147483648 and 5.0 become Doubles.
        if (!real && d <= 2147483647.0) t.value = Value::Number(static_cast<int64_t>(d));
        else t.value = Value::Double(d);
    }

    void Radix(Token& t) {
        Advance();  // &
        // Octal is the default, so both &O17 and &17 give 15.
        int base = 8;
        if (Peek() == 'h' || Peek() == 'H') { base = 16; Advance(); }
        else if (Peek() == 'o' || Peek() == 'O') { Advance(); }
        uint64_t v = 0;
        int digits = 0;
        while (true) {
            char c = Peek();
            // 99 is above both bases, so any other character ends the literal, as does an 8 in
            // octal.
            int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
            if (d >= base) break;
            Advance();
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            // Without this cap a very long literal could wrap around 64 bits and pass the range
            // check below.
            if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // marks overflow, stays bounded
            ++digits;
        }
        if (Peek() == '&') Advance();
        // Also catches a prefix with no valid digit, such as &8.
        if (digits == 0 || v > 0xFFFFFFFFull) return Error(t, err::InvalidNumber);
        // For example, &H10000 gives 65536 and &HFFFFFFFF gives -1.
        t.kind = Tok::Number;
        // Literals of up to 16 bits are Integers (so &HFFFF is -1), wider ones Longs.
        if (v <= 0xFFFF) t.value = Value::Int(static_cast<int16_t>(static_cast<uint16_t>(v)));
        else t.value = Value::Long(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }

    void String(Token& t) {
        Advance();
        std::string raw;
        while (true) {
            // The line break is not consumed, so the next token is a Newline and later lines are
            // scanned normally.
            if (pos_ >= s_.size() || Peek() == '\n' || Peek() == '\r')
                return Error(t, err::UnterminatedString);
            char c = Peek();
            Advance();
            if (c == '"') {
                // A doubled quote stands for one quote character: "a""b" yields a"b.
                if (Peek() == '"') {
                    Advance();
                    raw.push_back('"');
                    continue;
                }
                break;
            }
            raw.push_back(c);
        }
        t.kind = Tok::String;
        t.value = Value::Str8(raw);
    }

    void DateLit(Token& t) {
        Advance();
        size_t start = pos_;
        while (pos_ < s_.size() && Peek() != '#' && Peek() != '\n' && Peek() != '\r') Advance();
        if (Peek() != '#') return Error(t, err::SyntaxError);
        std::u16string body = ToU16(s_.substr(start, pos_ - start));
        Advance();
        double serial;
        // The closing # is already consumed here, so after a bad date scanning resumes behind it.
        if (!ParseDate(body, serial)) return Error(t, err::SyntaxError);
        t.kind = Tok::Date;
        t.value = Value::Date(serial);
    }

    // A view, not a copy: the source must stay alive until Run returns.
    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1, col_ = 1;
    std::vector<Token> out_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source) { return Lexer(source).Run(); }

}  // namespace pf::script
