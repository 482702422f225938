#pragma once
// Script errors: what the host sees (ScriptError) and what the interpreter throws inside
// itself (ScriptException). Numbers and texts are the language's own.
#include <exception>
#include <string>

namespace pf::script {

enum class ErrorKind {
    Compile,   // found by the parser; the script did not start
    Runtime,   // raised while running; On Error Resume Next may catch it
    Stopped,   // the host's budget, memory cap or cancel flag ended the run
};

// Language error numbers the engine raises.
namespace err {
inline constexpr int InvalidCall = 5, Overflow = 6, OutOfMemory = 7, SubscriptRange = 9,
                     ArrayFixed = 10, DivisionByZero = 11, TypeMismatch = 13, OutOfStringSpace = 14,
                     OutOfStack = 28, SubNotDefined = 35, ObjectNotSet = 91, ForNotInit = 92,
                     InvalidNull = 94, SetNotSupported = 382, ObjectRequired = 424,
                     CannotCreateObject = 429, NotSupported = 438, WrongArgs = 450,
                     NotCollection = 451, Undefined = 500, IllegalAssignment = 501,
                     Stopped = 65535;
// Compile errors.
inline constexpr int SyntaxError = 1002, ExpectedLParen = 1005, ExpectedRParen = 1006,
                     ExpectedIdentifier = 1010, ExpectedEquals = 1011, ExpectedIf = 1012,
                     ExpectedTo = 1013, ExpectedEnd = 1014, ExpectedFunction = 1015,
                     ExpectedSub = 1016, ExpectedThen = 1017, ExpectedWend = 1018,
                     ExpectedLoop = 1019, ExpectedNext = 1020, ExpectedCase = 1021,
                     ExpectedSelect = 1022, ExpectedExpression = 1023, ExpectedStatement = 1024,
                     ExpectedEndOfStatement = 1025, ExpectedInteger = 1026,
                     ExpectedWhileUntil = 1027, ExpectedWhileUntilEos = 1028,
                     IdentifierTooLong = 1030, InvalidNumber = 1031, InvalidCharacter = 1032,
                     UnterminatedString = 1033, InvalidExit = 1039, InvalidForVariable = 1040,
                     NameRedefined = 1041, ParenthesesOnSubCall = 1044, ExpectedLiteral = 1045,
                     ExpectedIn = 1046, TooComplex = 28;  // nesting deeper than the engine allows
}  // namespace err

// The language's text for an error number ("Unknown runtime error" when it has none).
std::string ErrorText(int number);

struct ScriptError {
    ErrorKind kind = ErrorKind::Runtime;
    int number = 0;
    std::string description;  // the language's text, as Err.Description gives it
    std::string detail;       // the name involved ("x" in "Variable is undefined: 'x'"), may be empty
    std::string source;       // "VBScript compilation error" / "VBScript runtime error" / Err.Source
    int line = 0;             // 1-based
    int column = 0;           // 1-based
    std::string lineText;     // the source line, without its line break

    // "Variable is undefined: 'x'" - description with the detail, as an error box shows it.
    std::string Message() const;
};

// Thrown inside the interpreter and its built-ins; the engine turns it into a ScriptError.
struct ScriptException : std::exception {
    explicit ScriptException(int n, std::string d = {}) : number(n), detail(std::move(d)) {}
    const char* what() const noexcept override { return "script error"; }
    int number;
    std::string detail;
    std::string description;  // set by Err.Raise; otherwise ErrorText(number)
    std::string source;       // set by Err.Raise
    bool stopped = false;     // budget / cancel / memory: never caught by On Error Resume Next
    int line = -1, column = -1;
};

[[noreturn]] inline void Throw(int number, std::string detail = {}) {
    throw ScriptException(number, std::move(detail));
}

}  // namespace pf::script
