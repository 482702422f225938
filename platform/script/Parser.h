#pragma once
// Parses script text into a Program. Errors carry the language's compile error numbers and
// the line and column where they were found; after an error the parser skips to the next line
// and goes on, so one pass reports every independent error.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/Errors.h"

namespace pf::script {

struct ParseResult {
    std::unique_ptr<Program> program;  // null when there were errors
    std::vector<ScriptError> errors;
};

// maxDepth bounds the nesting of expressions and blocks (the parser and the interpreter
// recurse on it); maxErrors stops the report early.
ParseResult Parse(std::string_view source, int maxDepth = 100, size_t maxErrors = 20);

}  // namespace pf::script
