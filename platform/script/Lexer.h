#pragma once
// Splits script text into tokens. Keywords stay identifiers: the parser knows them by their
// lower-case spelling. Line continuations (" _" at a line end) and comments never reach it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Value.h"

namespace pf::script {

enum class Tok {
    End, Newline, Colon, Ident, Number, String, Date, LParen, RParen, Comma, Dot,
    Plus, Minus, Star, Slash, Backslash, Caret, Amp, Eq, Ne, Lt, Gt, Le, Ge,
    Error,  // a lexical error; number holds the error number
};

struct Token {
    Tok kind = Tok::End;
    int line = 1, col = 1;
    std::string text;   // identifiers: as written
    std::string lower;  // identifiers: lower-cased
    Value value;        // numbers, strings, dates
    int number = 0;     // Tok::Error: the error number
    bool spaceBefore = false;
};

std::vector<Token> Tokenize(std::string_view source);

}  // namespace pf::script
