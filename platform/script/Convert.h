#pragma once
// The language's conversion, comparison and operator rules over Value. Every function
// throws ScriptException with the language's number when the rules refuse.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/script/Value.h"

namespace pf::script {

// An object in a value position becomes its default member (Nothing: error 91).
Value Deref(const Value& v);

bool ParseNumber(std::u16string_view s, double& out);   // "12", " -1.5e3 ", "&HFF", "&O17"
bool IsNumericValue(const Value& v);                     // IsNumeric()
double ToDouble(const Value& v);                         // 13 / 94 on failure
int32_t ToLong(const Value& v);                          // banker's rounding, 6 on overflow
int16_t ToInt(const Value& v);
bool ToBool(const Value& v);
double ToDate(const Value& v);
std::u16string ToStr(const Value& v);                    // CStr; Null -> 94
std::u16string ToStrOrEmpty(const Value& v);             // & operand: Null -> ""
bool Truth(const Value& v);                              // an If condition: Null is False

std::u16string FormatDouble(double d, int precision = 15);
double RoundHalfEven(double d);

// Dates: serial = days since 1899-12-30; the fraction is the time of day.
double DateSerial(int64_t y, int64_t m, int64_t d);      // normalises like the language
double TimeSerial(int64_t h, int64_t m, int64_t s);
void SplitDate(double serial, int& y, int& mo, int& d, int& h, int& mi, int& s);
int WeekdayOf(double serial);                            // 1 = Sunday
std::u16string FormatDate(double serial);                // m/d/yyyy h:mm:ss AM
bool ParseDate(std::u16string_view s, double& serial);
bool DateInRange(double serial);                         // years 100..9999

// Operators. Null in gives Null out where the language says so.
enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Is,
                   And, Or, Xor, Eqv, Imp };
Value Binary(BinOp op, const Value& a, const Value& b);
Value Negate(const Value& a);
Value Not(const Value& a);
// -1, 0, 1; Null when either side is Null. text: case-insensitive string comparison.
Value Compare(const Value& a, const Value& b, bool text = false);
int CompareStrings(std::u16string_view a, std::u16string_view b, bool text);

std::u16string LowerAscii(std::u16string_view s);
std::u16string UpperAscii(std::u16string_view s);
std::string Lower8(std::string_view s);

}  // namespace pf::script
