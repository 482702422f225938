/*
 * Turns script error numbers into text and builds the message an error box shows. ErrorText looks
 * the number up in a constant table; the interpreter calls it when an exception carries no
 * description of its own, both for the ScriptError given to the host and for the script's Err
 * object. Message then joins that description with the detail. The table is the one piece of
 * shared state, and it does not change once built.
 */
#include "platform/script/Errors.h"

#include <map>

namespace pf::script {

// Number 28 serves both err::OutOfStack and err::TooComplex, so both give "Out of stack space". A
// number added to the err constants without an entry here falls back to the unknown text with no
// other sign.
std::string ErrorText(int number) {
    // Built on the first call and kept for later ones; C++ makes this initialization happen once
    // even if threads race to it.
    static const std::map<int, const char*> kTexts = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {48, "Error in loading DLL"},
        {51, "Internal error"},
        {91, "Object variable not set"},
        {92, "For loop not initialized"},
        {94, "Invalid use of Null"},
        {382, "Set not supported (read-only property)"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {438, "Object doesn't support this property or method"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Object not a collection"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
        {1002, "Syntax error"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1028, "Expected 'While', 'Until' or end of statement"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {65535, "The script was stopped"},
    };
    auto it = kTexts.find(number);
    return it != kTexts.end() ? it->second : "Unknown runtime error";
}

std::string ScriptError::Message() const {
    // Without a detail the colon and quotes are left out, so error 11 reads just "Division by
    // zero".
    if (detail.empty()) return description;
    return description + ": '" + detail + "'";
}

}  // namespace pf::script
