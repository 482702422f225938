// The language's built-in functions and constants.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/script/Convert.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Object.h"

namespace pf::script {

namespace {

using A = std::vector<Value>;

// Decides whether an optional argument was given: one that is absent or Empty counts as left out,
// so the caller's default applies. Null is a different type and passes this test, going on to the
// conversion like any other value.
bool Has(const A& a, size_t i) { return a.size() > i && !a[i].IsEmpty(); }
// Resolves an object argument through Deref before it is converted, and copies anything else. The
// helpers S, L and D go through here, so functions built on them accept objects; code that reads
// a[i] directly sees the object itself.
Value Plain(const Value& v) { return v.IsObject() ? Deref(v) : v; }
std::u16string S(const Value& v) { return ToStr(Plain(v)); }
int32_t L(const Value& v) { return ToLong(Plain(v)); }
double D(const Value& v) { return ToDouble(Plain(v)); }
// Only a mode that converts to 1 selects case-insensitive matching. An omitted mode, 0 or any
// other number compares exactly.
bool TextCompare(const A& a, size_t i) { return Has(a, i) && L(a[i]) == 1; }

// First occurrence of needle in hay at or after from (0-based), KMP so that the time stays
// linear whatever the text; npos when absent.
size_t Find(std::u16string_view hay, std::u16string_view needle, size_t from) {
    // An empty needle matches right where the search starts, even at the very end of hay. Callers
    // that loop on matches must rule it out first, because the position would not advance.
    if (needle.empty()) return from <= hay.size() ? from : std::u16string::npos;
    // The first test has to come before the subtraction: with from beyond the end, the unsigned
    // difference would wrap to a huge value and the length check would pass.
    if (from >= hay.size() || hay.size() - from < needle.size()) return std::u16string::npos;
    // fail[i] holds the length of the longest proper prefix of needle that also ends at i, so
    // "abab" gives 0, 0, 1, 2. After a mismatch the match resumes from that length instead of
    // starting again.
    std::vector<size_t> fail(needle.size(), 0);
    for (size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k && needle[i] != needle[k]) k = fail[k - 1];
        if (needle[i] == needle[k]) ++k;
        fail[i] = k;
    }
    // k counts the needle characters matched so far, and i never moves back, which is what keeps
    // the scan linear.
    for (size_t i = from, k = 0; i < hay.size(); ++i) {
        while (k && hay[i] != needle[k]) k = fail[k - 1];
        if (hay[i] == needle[k]) ++k;
        // i is on the last matched character, so the start lies needle.size() - 1 before it:
        // "abab" in "xabab" completes at i = 4 and gives 4 + 1 - 4 = 1.
        if (k == needle.size()) return i + 1 - needle.size();
    }
    return std::u16string::npos;
}

// Case-insensitive search is done by folding both texts and comparing exactly. Callers use
// positions found in the folded text to cut the unfolded one, so folding must not change the
// length.
std::u16string Fold(std::u16string_view s, bool text) { return text ? UpperAscii(s) : std::u16string(s); }

// ---- conversions --------------------------------------------------------------------

Value FnCInt(Interpreter&, A& a) { return Value::Int(ToInt(Plain(a[0]))); }
Value FnCLng(Interpreter&, A& a) { return Value::Long(L(a[0])); }
Value FnCDbl(Interpreter&, A& a) { return Value::Double(D(a[0])); }
Value FnCSng(Interpreter&, A& a) {
    double d = D(a[0]);
    // Tested before the cast, since converting a double outside the range of float is undefined
    // behaviour in C++.
    if (std::fabs(d) > FLT_MAX) Throw(err::Overflow);
    return Value::Single(static_cast<float>(d));
}
Value FnCStr(Interpreter&, A& a) { return Value::Str(S(a[0])); }
Value FnCBool(Interpreter&, A& a) { return Value::Bool(ToBool(Plain(a[0]))); }
Value FnCDate(Interpreter&, A& a) { return Value::Date(ToDate(Plain(a[0]))); }

// ---- strings ------------------------------------------------------------------------

Value FnLen(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    // Null in gives Null out here and in most of the string functions below, so this test must
    // come before ToStr.
    if (v.IsNull()) return v;
    // Counts UTF-16 units of the text form: a number is measured by its printed characters, and a
    // character outside the basic plane counts as 2.
    return Value::Long(static_cast<int32_t>(ToStr(v).size()));
}
Value FnLeft(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    int32_t n = L(a[1]);
    if (n < 0) Throw(err::InvalidCall, "Left");
    // substr cuts an overlong count down to what is there, so n may exceed the length. The
    // negative check above matters because the cast would turn -1 into a huge count.
    return Value::Str(ToStr(v).substr(0, static_cast<size_t>(n)));
}
Value FnRight(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    int32_t n = L(a[1]);
    if (n < 0) Throw(err::InvalidCall, "Right");
    std::u16string s = ToStr(v);
    // Limiting the count to the length first keeps s.size() - k from wrapping below zero; asking
    // for 10 characters of "abc" returns all of "abc".
    size_t k = std::min(s.size(), static_cast<size_t>(n));
    return Value::Str(s.substr(s.size() - k));
}
Value FnMid(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    // Start and length are checked before the Null test further down, so a bad position raises an
    // error even when the text is Null.
    int32_t start = L(a[1]);
    if (start < 1) Throw(err::InvalidCall, "Mid");
    // Without a length, INT32_MAX stands for the rest of the text, as substr stops at the end
    // anyway.
    int32_t len = Has(a, 2) ? L(a[2]) : INT32_MAX;
    if (len < 0) Throw(err::InvalidCall, "Mid");
    if (v.IsNull()) return v;
    std::u16string s = ToStr(v);
    // substr throws std::out_of_range for a position beyond the end, so that case is answered
    // here. Otherwise the 1-based start is shifted by one: start 2 and length 3 on "hello" give
    // "ell".
    if (static_cast<size_t>(start) > s.size()) return Value::Str(u"");
    return Value::Str(s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(len)));
}
Value FnInStr(Interpreter&, A& a) {
    size_t i = 0;
    int32_t start = 1;
    // With three or more arguments the first one is the start position and the texts move up to
    // a[1] and a[2]. A compare mode can therefore be given only together with a start.
    if (a.size() >= 3) {
        if (a[0].IsNull()) Throw(err::InvalidNull);
        start = L(a[0]);
        if (start < 1) Throw(err::InvalidCall, "InStr");
        i = 1;
    }
    Value s1 = Plain(a[i]), s2 = Plain(a[i + 1]);
    bool text = a.size() == 4 && TextCompare(a, 3);
    if (s1.IsNull() || s2.IsNull()) return Value::Null();
    std::u16string h = Fold(ToStr(s1), text), n = Fold(ToStr(s2), text);
    // A start past the end finds nothing, whatever the needle. This also covers an empty text with
    // the default start of 1.
    if (static_cast<size_t>(start) > h.size()) return Value::Long(0);
    // Converts from 1-based to 0-based and back: start 4, "banana" and "n" search from index 3,
    // hit index 4 and return 5. Zero is left free to mean not found.
    size_t p = Find(h, n, static_cast<size_t>(start) - 1);
    return Value::Long(p == std::u16string::npos ? 0 : static_cast<int32_t>(p + 1));
}
Value FnInStrRev(Interpreter&, A& a) {
    Value s1 = Plain(a[0]), s2 = Plain(a[1]);
    int32_t start = Has(a, 2) ? L(a[2]) : -1;
    // -1 means search from the end of the text; zero and the other negative values are errors.
    if (start == 0 || start < -1) Throw(err::InvalidCall, "InStrRev");
    bool text = TextCompare(a, 3);
    if (s1.IsNull() || s2.IsNull()) return Value::Null();
    std::u16string h = Fold(ToStr(s1), text), n = Fold(ToStr(s2), text);
    // end is the number of leading characters that take part, so a match has to finish at or
    // before that position.
    size_t end = start == -1 ? h.size() : static_cast<size_t>(start);
    if (n.empty()) return Value::Long(static_cast<int32_t>(std::min(end, h.size() + 1)));
    // This must precede the reversed copy below, where an end beyond the text would step the
    // iterator outside the string.
    if (end > h.size()) return Value::Long(0);
    // Last occurrence wholly inside the first `end` characters: the first one in the
    // reversed texts, so the search stays linear.
    std::u16string rh(h.rend() - static_cast<std::ptrdiff_t>(end), h.rend());
    std::u16string rn(n.rbegin(), n.rend());
    size_t p = Find(rh, rn, 0);
    if (p == std::u16string::npos) return Value::Long(0);
    // Maps the reversed hit back to a 1-based position. For "an" in "banana", end is 6, "na" is
    // found in "ananab" at p = 1, and 6 - 1 - 2 + 1 = 4.
    return Value::Long(static_cast<int32_t>(end - p - n.size() + 1));
}
Value FnLCase(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    return Value::Str(LowerAscii(ToStr(v)));
}
Value FnUCase(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    return Value::Str(UpperAscii(ToStr(v)));
}
// Moves two bounds inward and copies once at the end. Only the space character is removed; tabs
// and line breaks stay. On an all-blank text the bounds meet and the result is empty.
Value TrimImpl(A& a, bool left, bool right) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    std::u16string s = ToStr(v);
    size_t b = 0, e = s.size();
    if (left) while (b < e && s[b] == ' ') ++b;
    if (right) while (e > b && s[e - 1] == ' ') --e;
    return Value::Str(s.substr(b, e - b));
}
Value FnTrim(Interpreter&, A& a) { return TrimImpl(a, true, true); }
Value FnLTrim(Interpreter&, A& a) { return TrimImpl(a, true, false); }
Value FnRTrim(Interpreter&, A& a) { return TrimImpl(a, false, true); }

Value FnReplace(Interpreter& in, A& a) {
    Value ex = Plain(a[0]);
    if (ex.IsNull()) return ex;
    std::u16string s = ToStr(ex), find = S(a[1]), with = S(a[2]);
    int32_t start = Has(a, 3) ? L(a[3]) : 1;
    int32_t count = Has(a, 4) ? L(a[4]) : -1;
    if (start < 1 || count < -1) Throw(err::InvalidCall, "Replace");
    bool text = TextCompare(a, 5);
    // The result starts at the start position, so the text before it is dropped rather than
    // copied. A start past the end thus leaves an empty string.
    if (static_cast<size_t>(start) > s.size()) return Value::Str(u"");
    std::u16string src = s.substr(static_cast<size_t>(start) - 1);
    // An empty search text has to leave here: Find would match it at pos each time, and with count
    // -1 the loop would go on inserting without advancing.
    if (find.empty() || count == 0) return Value::Str(src);
    // Matching runs on the folded copies while output is taken from src, so replaced text
    // disappears but everything kept retains its case.
    std::u16string hay = Fold(src, text), needle = Fold(find, text);
    std::u16string out;
    size_t pos = 0;
    int32_t done = 0;
    while (count == -1 || done < count) {
        size_t p = Find(hay, needle, pos);
        if (p == std::u16string::npos) break;
        out.append(src, pos, p - pos);
        // Checked before each append, so that a short text with many matches and a long
        // replacement is stopped at the limit before the string grows past it.
        in.CheckString(out.size() + with.size());
        out += with;
        // Searching resumes behind the match in the source, so inserted text is not searched
        // again. Each hit also uses up needle.size() characters, which pays for Find rebuilding
        // its table per call.
        pos = p + needle.size();
        ++done;
    }
    in.CheckString(out.size() + src.size() - pos);
    out.append(src, pos, std::u16string::npos);
    return Value::Str(std::move(out));
}

Value FnSplit(Interpreter& in, A& a) {
    Value ex = Plain(a[0]);
    if (ex.IsNull()) Throw(err::InvalidNull);
    std::u16string s = ToStr(ex);
    std::u16string delim = Has(a, 1) ? S(a[1]) : u" ";
    int32_t limit = Has(a, 2) ? L(a[2]) : -1;
    if (limit < -1) Throw(err::InvalidCall, "Split");
    bool text = TextCompare(a, 3);
    std::vector<Value> parts;
    // An empty text or a limit of 0 gives an array without elements, not one holding an empty
    // string.
    if (!s.empty() && limit != 0) {
        if (delim.empty()) {
            parts.push_back(Value::Str(s));
        } else {
            std::u16string hay = Fold(s, text), needle = Fold(delim, text);
            size_t pos = 0;
            // The loop stops one part short of the limit, because the remainder is added after it
            // as the last part. With limit 2, "a,b,c" becomes "a" and "b,c".
            while (limit == -1 || static_cast<int32_t>(parts.size()) < limit - 1) {
                size_t p = Find(hay, needle, pos);
                if (p == std::u16string::npos) break;
                // Counts this part plus the final remainder that will follow, hence 2 more than
                // are stored now.
                in.CheckArray(parts.size() + 2);
                parts.push_back(Value::Str(s.substr(pos, p - pos)));
                pos = p + needle.size();
            }
            // Runs even when nothing is left after the last delimiter, so "a," yields "a" and an
            // empty string, and a text without the delimiter comes back as one part.
            parts.push_back(Value::Str(s.substr(pos)));
        }
    }
    // The budget is charged for the element slots and for the text, which the parts together
    // cannot exceed since delimiters are dropped.
    in.Charge(parts.size() * sizeof(Value) + s.size() * sizeof(char16_t));
    return Value::Arr(Array::FromList(std::move(parts)));
}

Value FnJoin(Interpreter& in, A& a) {
    Value v = Plain(a[0]);
    if (!v.IsArray() || v.AsArr()->Dims() != 1) Throw(err::TypeMismatch, "Join");
    std::u16string delim = Has(a, 1) ? S(a[1]) : u" ";
    std::u16string out;
    bool first = true;
    for (const Value& e : v.AsArr()->data) {
        // The delimiter goes before each element but the first, so none trails. The flag is needed
        // because out can still be empty after a first element with no text.
        if (!first) {
            in.CheckString(out.size() + delim.size());
            out += delim;
        }
        first = false;
        std::u16string part = ToStrOrEmpty(e);
        in.CheckString(out.size() + part.size());
        out += part;
    }
    return Value::Str(std::move(out));
}

Value FnSpace(Interpreter& in, A& a) {
    int32_t n = L(a[0]);
    if (n < 0) Throw(err::InvalidCall, "Space");
    // Both limits are consulted before the string is built, so a huge count is refused without
    // allocating it.
    in.CheckString(static_cast<size_t>(n));
    in.Charge(static_cast<size_t>(n) * sizeof(char16_t));
    return Value::Str(std::u16string(static_cast<size_t>(n), u' '));
}

Value FnString(Interpreter& in, A& a) {
    int32_t n = L(a[0]);
    if (n < 0) Throw(err::InvalidCall, "String");
    Value c = Plain(a[1]);
    if (c.IsNull()) return c;
    char16_t ch;
    if (c.IsString()) {
        // Without this test an empty string would be taken as a character code of zero by the
        // indexing below.
        if (c.AsStr().empty()) Throw(err::InvalidCall, "String");
        ch = c.AsStr()[0];
    } else {
        // A number is used as a character code and reduced to its low 8 bits: 321 is 0x141, leaves
        // 0x41 and repeats "A".
        ch = static_cast<char16_t>(ToLong(c) & 0xFF);
    }
    in.CheckString(static_cast<size_t>(n));
    in.Charge(static_cast<size_t>(n) * sizeof(char16_t));
    return Value::Str(std::u16string(static_cast<size_t>(n), ch));
}

Value FnStrComp(Interpreter&, A& a) {
    Value x = Plain(a[0]), y = Plain(a[1]);
    if (x.IsNull() || y.IsNull()) return Value::Null();
    return Value::Int(static_cast<int16_t>(CompareStrings(ToStr(x), ToStr(y), TextCompare(a, 2))));
}
Value FnStrReverse(Interpreter&, A& a) {
    std::u16string s = S(a[0]);
    return Value::Str(std::u16string(s.rbegin(), s.rend()));
}
Value FnChr(Interpreter&, A& a) {
    int32_t n = L(a[0]);
    // Accepts codes in signed as well as unsigned 16-bit form. A negative one is moved up by
    // 65536, so -3 becomes 65533; this makes the result of FnAsc usable here.
    if (n < -32768 || n > 65535) Throw(err::InvalidCall, "Chr");
    if (n < 0) n += 65536;
    return Value::Str(std::u16string(1, static_cast<char16_t>(n)));
}
Value FnAsc(Interpreter&, A& a) {
    std::u16string s = S(a[0]);
    if (s.empty()) Throw(err::InvalidCall, "Asc");
    // The unit is returned as a signed 16-bit number, so those from 0x8000 up come out negative:
    // 65533 is returned as -3.
    return Value::Int(static_cast<int16_t>(s[0]));
}

// ---- numbers ------------------------------------------------------------------------

Value FnAbs(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    switch (v.Type()) {
    case VarType::Null: return v;
    case VarType::Empty: return Value::Int(0);
    // True counts as -1 in this language's numbers, as IntFix and FnRound show, so its absolute
    // value is 1.
    case VarType::Boolean: return Value::Int(v.AsBool() ? 1 : 0);
    // Widened first because the magnitude of -32768 does not fit in 16 bits.
    case VarType::Integer: return Value::Number(std::abs(static_cast<int64_t>(v.AsInt())));
    case VarType::Long: {
        int64_t x = std::abs(static_cast<int64_t>(v.AsLong()));
        // The one Long whose magnitude does not fit is -2147483648; 2147483648 is returned as a
        // Double instead of overflowing.
        return x > INT32_MAX ? Value::Double(static_cast<double>(x)) : Value::Long(static_cast<int32_t>(x));
    }
    case VarType::Single: return Value::Single(std::fabs(v.AsSingle()));
    default: return Value::Double(std::fabs(ToDouble(v)));
    }
}

// Shared by Int and Fix, which differ only for negative fractions: floor takes -2.5 to -3, trunc
// takes it to -2. Whole numbers and Null return unchanged, and a numeric string ends up as a
// Double.
Value IntFix(A& a, bool floorMode) {
    Value v = Plain(a[0]);
    auto f = [&](double d) { return floorMode ? std::floor(d) : std::trunc(d); };
    switch (v.Type()) {
    case VarType::Null: case VarType::Integer: case VarType::Long: return v;
    case VarType::Empty: return Value::Int(0);
    case VarType::Boolean: return Value::Int(v.AsBool() ? -1 : 0);
    case VarType::Single: return Value::Single(static_cast<float>(f(v.AsSingle())));
    case VarType::Date: return Value::Date(f(v.AsDate()));
    default: return Value::Double(f(ToDouble(v)));
    }
}
Value FnInt(Interpreter&, A& a) { return IntFix(a, true); }
Value FnFix(Interpreter&, A& a) { return IntFix(a, false); }

Value FnRound(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    int32_t places = Has(a, 1) ? L(a[1]) : 0;
    // Rejects negative places, so digits to the left of the decimal point cannot be rounded.
    if (places < 0 || places > 22) Throw(err::InvalidCall, "Round");
    switch (v.Type()) {
    case VarType::Integer: case VarType::Long: return v;
    case VarType::Empty: return Value::Int(0);
    case VarType::Boolean: return Value::Int(v.AsBool() ? -1 : 0);
    default: break;
    }
    double d = ToDouble(v);
    double scale = std::pow(10.0, places);
    double x = d * scale;
    if (!std::isfinite(x)) return Value::Double(d);  // too large to have those places
    // Decimal halves that binary doubles miss by a hair still round to even.
    double fl = std::floor(x), diff = x - fl;
    double r;
    // An exact half goes to the even neighbour: 2.5 has fl = 2, which is even, and gives 2, while
    // 3.5 has fl = 3 and gives 4.
    if (std::fabs(diff - 0.5) < 1e-9 * std::max(1.0, std::fabs(x))) r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    else r = std::round(x);
    r /= scale;
    if (v.Type() == VarType::Single) return Value::Single(static_cast<float>(r));
    if (v.Type() == VarType::Date) return Value::Date(r);
    return Value::Double(r);
}

// Common exit for functions whose result can leave the range of a double. Infinity and NaN become
// an Overflow error, so Exp(1000) fails instead of handing the script an infinity.
Value Real(double r) {
    if (!std::isfinite(r)) Throw(err::Overflow);
    return Value::Double(r);
}
Value FnSqr(Interpreter&, A& a) {
    double d = D(a[0]);
    if (d < 0) Throw(err::InvalidCall, "Sqr");
    return Value::Double(std::sqrt(d));
}
Value FnSgn(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    double d = ToDouble(v);
    return Value::Int(static_cast<int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}
Value FnExp(Interpreter&, A& a) { return Real(std::exp(D(a[0]))); }
Value FnLog(Interpreter&, A& a) {
    double d = D(a[0]);
    // Zero is refused along with the negatives, because std::log(0) is minus infinity and this
    // function does not go through Real.
    if (d <= 0) Throw(err::InvalidCall, "Log");
    return Value::Double(std::log(d));
}
Value FnSin(Interpreter&, A& a) { return Real(std::sin(D(a[0]))); }
Value FnCos(Interpreter&, A& a) { return Real(std::cos(D(a[0]))); }
Value FnTan(Interpreter&, A& a) { return Real(std::tan(D(a[0]))); }
Value FnAtn(Interpreter&, A& a) { return Real(std::atan(D(a[0]))); }
// Calling without an argument is the same as passing 1. The generator state lives in the
// interpreter, which FnRandomize reseeds.
Value FnRnd(Interpreter& in, A& a) { return Value::Single(in.Rnd(a.empty() ? 1.0 : D(a[0]))); }
Value FnRandomize(Interpreter& in, A& a) {
    in.Randomize(a.empty() ? std::nullopt : std::optional<double>(D(a[0])));
    return {};
}

// Prints the two's complement bits of the value. fmt must consume exactly one unsigned int; even
// in octal 32 bits need just 11 digits, well within buf.
Value Radix(A& a, const char* fmt) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    if (v.IsEmpty()) return Value::Str(u"0");
    int32_t n = ToLong(v);
    uint32_t u = static_cast<uint32_t>(n);
    // The width follows the argument's own type, since n is already 32 bits wide. An Integer -1
    // prints as FFFF in hexadecimal, a Long -1 as FFFFFFFF.
    bool small = (v.Type() == VarType::Integer || v.Type() == VarType::Boolean) && n < 0;
    if (small) u &= 0xFFFF;
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, u);
    std::string s(buf);
    return Value::Str(std::u16string(s.begin(), s.end()));
}
Value FnHex(Interpreter&, A& a) { return Radix(a, "%X"); }
Value FnOct(Interpreter&, A& a) { return Radix(a, "%o"); }

// ---- inspection ---------------------------------------------------------------------

Value FnIsNumeric(Interpreter&, A& a) { return Value::Bool(!a[0].IsNull() && a[0].Type() != VarType::Date && IsNumericValue(a[0])); }
Value FnIsEmpty(Interpreter&, A& a) { return Value::Bool(a[0].IsEmpty()); }
Value FnIsNull(Interpreter&, A& a) { return Value::Bool(a[0].IsNull()); }
Value FnIsArray(Interpreter&, A& a) { return Value::Bool(a[0].IsArray()); }
Value FnIsObject(Interpreter&, A& a) { return Value::Bool(a[0].IsObject()); }
Value FnIsDate(Interpreter&, A& a) {
    if (a[0].Type() == VarType::Date) return Value::Bool(true);
    double d;
    // Only whether the text parses matters; the parsed serial in d is discarded.
    if (a[0].IsString()) return Value::Bool(ParseDate(a[0].AsStr(), d));
    return Value::Bool(false);
}

std::string TypeNameOf(const Value& v) {
    switch (v.Type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Boolean: return "Boolean";
    case VarType::Array: return "Variant()";
    // An object variable may hold no object, so the pointer is tested before the object is asked
    // for its name.
    case VarType::Object: return v.AsObj() ? v.AsObj()->TypeName() : "Nothing";
    }
    return "Unknown";
}
Value FnTypeName(Interpreter&, A& a) { return Value::Str8(TypeNameOf(a[0])); }
// The enum's own number is what the script sees, so renumbering VarType would change script
// results and break comparisons with constants such as vbinteger.
Value FnVarType(Interpreter&, A& a) { return Value::Int(static_cast<int16_t>(a[0].Type())); }

// ---- arrays -------------------------------------------------------------------------

const Array& ArrayArg(const Value& v, const char* fn) {
    // The dereference on the next line relies on Throw not returning. The reference returned
    // points into the array held by v and must not outlive it.
    if (!v.IsArray()) Throw(err::TypeMismatch, fn);
    return *v.AsArr();
}
// Returns the 1-based dimension a script asked for, 1 by default, after checking it against the
// array. An array without dimensions is a subscript error, not a bound of -1.
int32_t Dimension(const Array& arr, const A& a) {
    int32_t dim = Has(a, 1) ? L(a[1]) : 1;
    if (arr.ubounds.empty() || dim < 1 || static_cast<size_t>(dim) > arr.ubounds.size())
        Throw(err::SubscriptRange);
    return dim;
}
Value FnUBound(Interpreter&, A& a) {
    const Array& arr = ArrayArg(a[0], "UBound");
    return Value::Long(arr.ubounds[static_cast<size_t>(Dimension(arr, a)) - 1]);
}
Value FnLBound(Interpreter&, A& a) {
    const Array& arr = ArrayArg(a[0], "LBound");
    // Called just for its checks, so that a wrong dimension fails in the same way as in FnUBound.
    // Lower bounds are 0 in every dimension.
    Dimension(arr, a);
    return Value::Long(0);
}
Value FnArray(Interpreter& in, A& a) {
    in.CheckArray(a.size());
    std::vector<Value> items;
    items.reserve(a.size());
    size_t bytes = 0;
    for (const Value& v : a) {
        // Each level of arrays inside arrays adds to depth, and the new array sits one above its
        // deepest item. Capping it at 32 bounds the nesting that recursive code has to walk.
        if (v.IsArray() && v.AsArr()->depth + 1 > 32) in.Stop(err::OutOfMemory, "");
        items.push_back(CopyForStore(v));
        // Strings are charged two bytes per UTF-16 unit on top of their slot; for a nested array
        // just the slot is added here.
        bytes += sizeof(Value) + (v.IsString() ? v.AsStr().size() * 2 : 0);
    }
    in.Charge(bytes);
    return Value::Arr(Array::FromList(std::move(items)));
}

// ---- dates --------------------------------------------------------------------------

struct Parts { int y, mo, d, h, mi, s; };
Parts PartsOf(double serial) {
    Parts p;
    SplitDate(serial, p.y, p.mo, p.d, p.h, p.mi, p.s);
    return p;
}
double TimeOf(double serial) { return std::fabs(serial - std::trunc(serial)); }

Value FnNow(Interpreter& in, A&) { return Value::Date(in.Now()); }
Value FnDate(Interpreter& in, A&) { return Value::Date(std::floor(in.Now())); }
Value FnTime(Interpreter& in, A&) { return Value::Date(TimeOf(in.Now())); }
Value FnTimer(Interpreter& in, A&) {
    double t = TimeOf(in.Now()) * 86400.0;
    // Rounds the seconds since midnight to hundredths before narrowing them to a Single.
    return Value::Single(static_cast<float>(std::round(t * 100.0) / 100.0));
}

// The field is chosen at compile time by a pointer to member, so one body serves hour, minute,
// second, year, month and day in the table below.
template <int Parts::*F>
Value DatePartFn(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    return Value::Int(static_cast<int16_t>(PartsOf(ToDate(v)).*F));
}

Value FnWeekday(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) return v;
    int first = Has(a, 1) ? L(a[1]) : 1;
    if (first < 0 || first > 7) Throw(err::InvalidCall, "Weekday");
    // 0 stands for the system setting and is taken as Sunday.
    if (first == 0) first = 1;
    int w = WeekdayOf(ToDate(v));
    // Adding 7 keeps the remainder from going negative. A Sunday is w = 1; counted from Monday,
    // first = 2, it gives (1 - 2 + 7) % 7 + 1 = 7.
    return Value::Int(static_cast<int16_t>((w - first + 7) % 7 + 1));
}

// m must be 1 to 12, as it indexes the table unchecked. Century years are leap only when divisible
// by 400: 2000 is, 1900 is not.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// Works on a running month number so that any number of months, forward or back, carries into the
// year. January 31, 2023 plus 1 gives total 24277, hence year 2023 and month 2, and the day is cut
// to 28.
double AddMonths(double serial, int64_t months) {
    Parts p = PartsOf(serial);
    int64_t total = static_cast<int64_t>(p.y) * 12 + (p.mo - 1) + months;
    // Rounds down for negative totals too, which keeps m within 1 to 12: a total of -1 is year -1,
    // month 12.
    int64_t y = total >= 0 ? total / 12 : -((-total + 11) / 12);
    int m = static_cast<int>(total - y * 12) + 1;
    if (y < 100 || y > 9999) Throw(err::InvalidCall, "DateAdd");
    int d = std::min(p.d, DaysInMonth(static_cast<int>(y), m));
    double day = DateSerial(y, m, d);
    double t = static_cast<double>(p.h * 3600 + p.mi * 60 + p.s) / 86400.0;
    // The time is added away from zero to match the serial form that TimeOf reads; on a negative
    // day, adding it would move to another day.
    return day >= 0 ? day + t : day - t;
}

// Turns a serial into a plain count of seconds that rises evenly across day 0, so times can be
// added and subtracted as integers. -1.25 becomes -86400 + 21600 = -64800. Times are rounded to
// the nearest second.
int64_t SecondsOf(double serial) {
    double days = std::trunc(serial);
    double t = TimeOf(serial);
    return static_cast<int64_t>(days) * 86400 + std::llround(t * 86400.0);
}

double FromSeconds(int64_t secs) {
    // The inverse of SecondsOf needs the day rounded down, so that the time left over is not
    // negative: -64800 gives day -1 with 21600 seconds remaining, and so -1.25 again.
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    double t = static_cast<double>(secs - days * 86400) / 86400.0;
    double d = static_cast<double>(days);
    return d >= 0 ? d + t : d - t;
}

std::string IntervalArg(const Value& v) { return Lower8(ToU8(ToStr(Plain(v)))); }

Value FnDateAdd(Interpreter&, A& a) {
    std::string iv = IntervalArg(a[0]);
    double nd = D(a[1]);
    // Limits the amount before the cast to an integer, and keeps the later products far inside 64
    // bits: 1e9 weeks is about 6e14 seconds.
    if (std::fabs(nd) > 1e9) Throw(err::InvalidCall, "DateAdd");
    // Fractions are cut toward zero, so 1.9 adds 1 and -1.9 subtracts 1.
    int64_t n = static_cast<int64_t>(std::trunc(nd));
    Value dv = Plain(a[2]);
    if (dv.IsNull()) return dv;
    double d = ToDate(dv);
    double r;
    // Years and quarters are whole months, so they share the shortening of the day at month end:
    // February 29 plus one year is February 28. Units of a week or less have a fixed length and
    // are added as seconds.
    if (iv == "yyyy") r = AddMonths(d, n * 12);
    else if (iv == "q") r = AddMonths(d, n * 3);
    else if (iv == "m") r = AddMonths(d, n);
    else if (iv == "y" || iv == "d" || iv == "w") r = FromSeconds(SecondsOf(d) + n * 86400);
    else if (iv == "ww") r = FromSeconds(SecondsOf(d) + n * 7 * 86400);
    else if (iv == "h") r = FromSeconds(SecondsOf(d) + n * 3600);
    else if (iv == "n") r = FromSeconds(SecondsOf(d) + n * 60);
    else if (iv == "s") r = FromSeconds(SecondsOf(d) + n);
    else Throw(err::InvalidCall, "DateAdd");
    if (!DateInRange(r)) Throw(err::InvalidCall, "DateAdd");
    return Value::Date(r);
}

// Division rounding down, for b > 0. Plain division would give both -1 and 1 second the minute 0
// and lose the boundary between them; here -1 / 60 is -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Value FnDateDiff(Interpreter&, A& a) {
    std::string iv = IntervalArg(a[0]);
    Value v1 = Plain(a[1]), v2 = Plain(a[2]);
    if (v1.IsNull() || v2.IsNull()) return Value::Null();
    double d1 = ToDate(v1), d2 = ToDate(v2);
    Parts p1 = PartsOf(d1), p2 = PartsOf(d2);
    int64_t s1 = SecondsOf(d1), s2 = SecondsOf(d2);
    int64_t r;
    // Except for "w", intervals count calendar boundaries crossed, not elapsed time: December 31
    // to January 1 is one year, one quarter and one month. The result is negative when the second
    // date is earlier. "w" counts full spans of seven days.
    if (iv == "yyyy") r = p2.y - p1.y;
    else if (iv == "q") r = (p2.y * 4 + (p2.mo - 1) / 3) - (p1.y * 4 + (p1.mo - 1) / 3);
    else if (iv == "m") r = (p2.y * 12 + p2.mo) - (p1.y * 12 + p1.mo);
    else if (iv == "y" || iv == "d") r = FloorDiv(s2, 86400) - FloorDiv(s1, 86400);
    else if (iv == "w") r = (FloorDiv(s2, 86400) - FloorDiv(s1, 86400)) / 7;
    else if (iv == "ww") {
        int first = Has(a, 3) ? L(a[3]) : 1;
        if (first < 0 || first > 7) Throw(err::InvalidCall, "DateDiff");
        if (first == 0) first = 1;
        // Gives the day number on which the week of d begins, so the difference of two is a
        // multiple of 7. From a Saturday to the next day, with weeks starting on Sunday, the
        // starts are 7 apart and one week is counted.
        auto weekStart = [&](double d) {
            int64_t day = FloorDiv(SecondsOf(d), 86400);
            int w = (WeekdayOf(d) - first + 7) % 7;
            return day - w;
        };
        r = (weekStart(d2) - weekStart(d1)) / 7;
    } else if (iv == "h") r = FloorDiv(s2, 3600) - FloorDiv(s1, 3600);
    else if (iv == "n") r = FloorDiv(s2, 60) - FloorDiv(s1, 60);
    else if (iv == "s") r = s2 - s1;
    else Throw(err::InvalidCall, "DateDiff");
    return Value::Number(r);
}

Value FnDatePart(Interpreter&, A& a) {
    std::string iv = IntervalArg(a[0]);
    Value v = Plain(a[1]);
    if (v.IsNull()) return v;
    double d = ToDate(v);
    Parts p = PartsOf(d);
    int r;
    // Quarters come from integer division: May is (5 - 1) / 3 + 1 = 2. Week 1 is the one
    // containing January 1 and weeks change on Sunday, so when January 1 is a Wednesday, January 5
    // opens week 2.
    if (iv == "yyyy") r = p.y;
    else if (iv == "q") r = (p.mo - 1) / 3 + 1;
    else if (iv == "m") r = p.mo;
    else if (iv == "y") r = static_cast<int>(std::floor(d) - DateSerial(p.y, 1, 1)) + 1;
    else if (iv == "d") r = p.d;
    else if (iv == "w") r = WeekdayOf(d);
    else if (iv == "ww") r = static_cast<int>((std::floor(d) - DateSerial(p.y, 1, 1) + WeekdayOf(DateSerial(p.y, 1, 1)) - 1) / 7) + 1;
    else if (iv == "h") r = p.h;
    else if (iv == "n") r = p.mi;
    else if (iv == "s") r = p.s;
    else Throw(err::InvalidCall, "DatePart");
    return Value::Int(static_cast<int16_t>(r));
}

int64_t WholeArg(const Value& v) {
    double d = D(v);
    // The bound keeps the cast to int64_t defined and leaves DateSerial and TimeSerial room for
    // their arithmetic.
    if (std::fabs(d) > 1e12) Throw(err::Overflow);
    // Fractional arguments are rounded to the nearest whole number with halves going to even, not
    // cut off.
    return static_cast<int64_t>(RoundHalfEven(d));
}
Value FnDateSerial(Interpreter&, A& a) {
    return Value::Date(DateSerial(WholeArg(a[0]), WholeArg(a[1]), WholeArg(a[2])));
}
Value FnTimeSerial(Interpreter&, A& a) {
    return Value::Date(TimeSerial(WholeArg(a[0]), WholeArg(a[1]), WholeArg(a[2])));
}
Value FnDateValue(Interpreter&, A& a) { return Value::Date(std::trunc(ToDate(Plain(a[0])))); }
Value FnTimeValue(Interpreter&, A& a) { return Value::Date(TimeOf(ToDate(Plain(a[0])))); }

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

Value FnMonthName(Interpreter&, A& a) {
    int32_t m = L(a[0]);
    if (m < 1 || m > 12) Throw(err::InvalidCall, "MonthName");
    std::string s = kMonths[m - 1];
    // Abbreviations are the first three letters, which works because the names are plain ASCII.
    if (Has(a, 1) && ToBool(Plain(a[1]))) s = s.substr(0, 3);
    return Value::Str8(s);
}
Value FnWeekdayName(Interpreter&, A& a) {
    int32_t w = L(a[0]);
    int first = Has(a, 2) ? L(a[2]) : 1;
    if (w < 1 || w > 7 || first < 0 || first > 7) Throw(err::InvalidCall, "WeekdayName");
    if (first == 0) first = 1;
    // w is relative to the chosen first day, and both are 1-based: w = 1 with first = 2 gives
    // index 1, Monday.
    std::string s = kDays[(w - 1 + first - 1) % 7];
    if (Has(a, 1) && ToBool(Plain(a[1]))) s = s.substr(0, 3);
    return Value::Str8(s);
}

// ---- formatting ---------------------------------------------------------------------

Value FnFormatNumber(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) Throw(err::InvalidNull);
    double d = ToDouble(v);
    int32_t digits = Has(a, 1) ? L(a[1]) : -1;
    // -1 asks for the default number of digits, which is 2.
    if (digits == -1) digits = 2;
    if (digits < 0 || digits > 255) Throw(err::InvalidCall, "FormatNumber");
    // These three settings start at -2, meaning default, and are each compared with one value
    // below: lead with 0, parens with -1, group with 0. Any other number therefore behaves like
    // the default.
    int32_t lead = Has(a, 2) ? L(a[2]) : -2, parens = Has(a, 3) ? L(a[3]) : -2,
            group = Has(a, 4) ? L(a[4]) : -2;
    double scale = std::pow(10.0, std::min(digits, 15));
    double r = std::round(std::fabs(d) * scale + 1e-9 * std::fabs(d) * scale) / scale;
    // The upper bound also guards the buffer: 1e300 prints 301 digits, and with the point, 60
    // decimals and the terminator that is 363 of 400 characters.
    if (!std::isfinite(r) || r > 1e300) Throw(err::Overflow);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(std::min(digits, 60)), r);
    std::string num = buf;
    size_t dot = num.find('.');
    std::string ip = num.substr(0, dot), fp = dot == std::string::npos ? "" : num.substr(dot);
    if (group != 0) {
        std::string g;
        for (size_t i = 0; i < ip.size(); ++i) {
            // A comma is placed where the digits still to come are a multiple of three: in
            // "1234567" before the second and the fifth digit, giving "1,234,567".
            if (i && (ip.size() - i) % 3 == 0) g.push_back(',');
            g.push_back(ip[i]);
        }
        ip = g;
    }
    // The leading zero goes only if decimals follow, so 0.5 can become ".50" but a lone "0" is
    // kept.
    if (ip == "0" && lead == 0 && !fp.empty()) ip.clear();
    std::string out = ip + fp;
    // The sign is decided after rounding, so -0.001 with two digits prints "0.00" without a minus.
    // r itself was computed from the absolute value.
    bool neg = d < 0 && r != 0;
    if (neg) out = parens == -1 ? "(" + out + ")" : "-" + out;
    return Value::Str8(out);
}

Value FnFormatPercent(Interpreter& in, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) Throw(err::InvalidNull);
    // Works on a copy of the arguments, so the caller's list keeps the unscaled value while the
    // formatting options pass through unchanged.
    A scaled(a);
    scaled[0] = Value::Double(ToDouble(v) * 100);
    Value r = FnFormatNumber(in, scaled);
    return Value::Str(r.AsStr() + u"%");
}

Value FnFormatDateTime(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    if (v.IsNull()) Throw(err::InvalidNull);
    double d = ToDate(v);
    int32_t fmt = Has(a, 1) ? L(a[1]) : 0;
    Parts p = PartsOf(d);
    char buf[96];
    switch (fmt) {
    case 0: return Value::Str(FormatDate(d));
    case 1:
        std::snprintf(buf, sizeof buf, "%s, %s %d, %d", kDays[WeekdayOf(d) - 1], kMonths[p.mo - 1], p.d, p.y);
        return Value::Str8(buf);
    case 2:
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.mo, p.d, p.y);
        return Value::Str8(buf);
    case 3:
        // Twelve-hour clock: hours 0 and 12 both show as 12, told apart by AM and PM, and 13 shows
        // as 1.
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", p.h % 12 == 0 ? 12 : p.h % 12, p.mi, p.s, p.h < 12 ? "AM" : "PM");
        return Value::Str8(buf);
    case 4:
        std::snprintf(buf, sizeof buf, "%02d:%02d", p.h, p.mi);
        return Value::Str8(buf);
    default:
        Throw(err::InvalidCall, "FormatDateTime");
    }
}

Value FnFilter(Interpreter& in, A& a) {
    Value src = Plain(a[0]);
    if (!src.IsArray() || src.AsArr()->Dims() != 1) Throw(err::TypeMismatch, "Filter");
    std::u16string match = S(a[1]);
    bool include = Has(a, 2) ? ToBool(Plain(a[2])) : true;
    bool text = TextCompare(a, 3);
    std::u16string needle = Fold(match, text);
    std::vector<Value> out;
    size_t bytes = 0;
    for (const Value& e : src.AsArr()->data) {
        std::u16string s = ToStrOrEmpty(e);
        // An empty match text is found in every element, so it keeps all of them when including
        // and none when excluding.
        bool found = Find(Fold(s, text), needle, 0) != std::u16string::npos;
        if (found != include) continue;
        // The size has to be read before the string is moved into the result on the next line.
        bytes += sizeof(Value) + s.size() * sizeof(char16_t);
        out.push_back(Value::Str(std::move(s)));
    }
    in.Charge(bytes);
    return Value::Arr(Array::FromList(std::move(out)));
}

// ---- host interaction ---------------------------------------------------------------

Value FnMsgBox(Interpreter& in, A& a) {
    std::string prompt = ToU8(ToStrOrEmpty(Plain(a[0])));
    int32_t buttons = Has(a, 1) ? L(a[1]) : 0;
    std::string title = Has(a, 2) ? ToU8(ToStrOrEmpty(Plain(a[2]))) : std::string();
    // With no host attached nothing can be shown, and the script gets 1, the value of vbok, as if
    // the box had been confirmed.
    int r = in.site ? in.site->MsgBox(prompt, buttons, title) : 1;
    return Value::Int(static_cast<int16_t>(r));
}
Value FnInputBox(Interpreter& in, A& a) {
    std::string prompt = ToU8(ToStrOrEmpty(Plain(a[0])));
    std::string title = Has(a, 1) ? ToU8(ToStrOrEmpty(Plain(a[1]))) : std::string();
    std::string def = Has(a, 2) ? ToU8(ToStrOrEmpty(Plain(a[2]))) : std::string();
    // A missing host is handled like an input box that returned no value: the script receives a
    // default Value instead of a string.
    std::optional<std::string> r = in.site ? in.site->InputBox(prompt, title, def) : std::nullopt;
    if (!r) return {};
    return Value::Str8(*r);
}
// Scripts reach nothing outside the program: no object factories.
Value FnCreateObject(Interpreter&, A& a) {
    Value v = Plain(a[0]);
    Throw(err::CannotCreateObject, v.IsString() ? ToU8(v.AsStr()) : std::string("CreateObject"));
}
Value FnGetObject(Interpreter&, A& a) {
    std::string what = "GetObject";
    // Picks the name to show in the error: a non-empty first argument, else a string in the
    // second, else the function's own name. No branch looks anything up.
    if (!a.empty() && a[0].IsString() && !a[0].AsStr().empty()) what = ToU8(a[0].AsStr());
    else if (a.size() > 1 && a[1].IsString()) what = ToU8(a[1].AsStr());
    Throw(err::CannotCreateObject, what);
}
Value FnRGB(Interpreter&, A& a) {
    int32_t r = L(a[0]), g = L(a[1]), b = L(a[2]);
    auto c = [](int32_t x) { return std::clamp(x, 0, 255); };
    // Red is in the low byte, then green, then blue, matching the colour constants below. Parts
    // are first limited to 0 to 255, so 300 counts as 255 and cannot spill into the next byte;
    // 255, 128, 0 gives 33023.
    return Value::Long(c(r) + c(g) * 256 + c(b) * 65536);
}
Value FnScriptEngine(Interpreter&, A&) { return Value::Str(u"VBScript"); }
Value FnMajor(Interpreter&, A&) { return Value::Long(5); }
Value FnMinor(Interpreter&, A&) { return Value::Long(8); }
Value FnBuild(Interpreter&, A&) { return Value::Long(1); }

}  // namespace

// Maps each name to its function and its least and greatest argument count. The functions index
// their required arguments unchecked, so a caller must enforce the counts first. Keys are lower
// case and have to be looked up that way. The map is built once on first use and the reference
// stays valid.
const std::unordered_map<std::string, Builtin>& Builtins() {
    static const std::unordered_map<std::string, Builtin> k = {
        {"cint", {FnCInt, 1, 1}}, {"clng", {FnCLng, 1, 1}}, {"cdbl", {FnCDbl, 1, 1}},
        {"csng", {FnCSng, 1, 1}}, {"cstr", {FnCStr, 1, 1}}, {"cbool", {FnCBool, 1, 1}},
        {"cdate", {FnCDate, 1, 1}}, {"len", {FnLen, 1, 1}}, {"left", {FnLeft, 2, 2}},
        {"right", {FnRight, 2, 2}}, {"mid", {FnMid, 2, 3}}, {"instr", {FnInStr, 2, 4}},
        {"instrrev", {FnInStrRev, 2, 4}}, {"lcase", {FnLCase, 1, 1}}, {"ucase", {FnUCase, 1, 1}},
        {"trim", {FnTrim, 1, 1}}, {"ltrim", {FnLTrim, 1, 1}}, {"rtrim", {FnRTrim, 1, 1}},
        {"replace", {FnReplace, 3, 6}}, {"split", {FnSplit, 1, 4}}, {"join", {FnJoin, 1, 2}},
        {"space", {FnSpace, 1, 1}}, {"string", {FnString, 2, 2}}, {"strcomp", {FnStrComp, 2, 3}},
        {"strreverse", {FnStrReverse, 1, 1}}, {"chr", {FnChr, 1, 1}}, {"chrw", {FnChr, 1, 1}},
        {"asc", {FnAsc, 1, 1}}, {"ascw", {FnAsc, 1, 1}}, {"abs", {FnAbs, 1, 1}},
        {"int", {FnInt, 1, 1}}, {"fix", {FnFix, 1, 1}}, {"round", {FnRound, 1, 2}},
        {"sqr", {FnSqr, 1, 1}}, {"sgn", {FnSgn, 1, 1}}, {"exp", {FnExp, 1, 1}},
        {"log", {FnLog, 1, 1}}, {"sin", {FnSin, 1, 1}}, {"cos", {FnCos, 1, 1}},
        {"tan", {FnTan, 1, 1}}, {"atn", {FnAtn, 1, 1}}, {"rnd", {FnRnd, 0, 1}},
        {"randomize", {FnRandomize, 0, 1}}, {"hex", {FnHex, 1, 1}}, {"oct", {FnOct, 1, 1}},
        {"isnumeric", {FnIsNumeric, 1, 1}}, {"isempty", {FnIsEmpty, 1, 1}},
        {"isnull", {FnIsNull, 1, 1}}, {"isarray", {FnIsArray, 1, 1}},
        {"isobject", {FnIsObject, 1, 1}}, {"isdate", {FnIsDate, 1, 1}}, {"now", {FnNow, 0, 0}},
        {"date", {FnDate, 0, 0}}, {"time", {FnTime, 0, 0}}, {"timer", {FnTimer, 0, 0}},
        {"hour", {DatePartFn<&Parts::h>, 1, 1}}, {"minute", {DatePartFn<&Parts::mi>, 1, 1}},
        {"second", {DatePartFn<&Parts::s>, 1, 1}}, {"year", {DatePartFn<&Parts::y>, 1, 1}},
        {"month", {DatePartFn<&Parts::mo>, 1, 1}}, {"day", {DatePartFn<&Parts::d>, 1, 1}},
        {"weekday", {FnWeekday, 1, 2}}, {"dateadd", {FnDateAdd, 3, 3}},
        {"datediff", {FnDateDiff, 3, 5}}, {"datepart", {FnDatePart, 2, 4}},
        {"dateserial", {FnDateSerial, 3, 3}}, {"timeserial", {FnTimeSerial, 3, 3}},
        {"datevalue", {FnDateValue, 1, 1}}, {"timevalue", {FnTimeValue, 1, 1}},
        {"monthname", {FnMonthName, 1, 2}}, {"weekdayname", {FnWeekdayName, 1, 3}},
        {"formatnumber", {FnFormatNumber, 1, 5}}, {"formatpercent", {FnFormatPercent, 1, 5}},
        {"formatdatetime", {FnFormatDateTime, 1, 2}}, {"filter", {FnFilter, 2, 4}}, {"ubound", {FnUBound, 1, 2}},
        {"lbound", {FnLBound, 1, 2}}, {"array", {FnArray, 0, 1 << 20}},
        {"typename", {FnTypeName, 1, 1}}, {"vartype", {FnVarType, 1, 1}},
        {"msgbox", {FnMsgBox, 1, 5}}, {"inputbox", {FnInputBox, 1, 7}},
        {"createobject", {FnCreateObject, 1, 2}}, {"getobject", {FnGetObject, 0, 2}},
        {"rgb", {FnRGB, 3, 3}}, {"scriptengine", {FnScriptEngine, 0, 0}},
        {"scriptenginemajorversion", {FnMajor, 0, 0}},
        {"scriptengineminorversion", {FnMinor, 0, 0}},
        {"scriptenginebuildversion", {FnBuild, 0, 0}},
    };
    return k;
}

// Predefined names under lower-case keys, built once on first use. Many numbers are tied to the
// functions above, such as the compare modes, first weekdays and date formats, and must change
// together with them.
const std::unordered_map<std::string, Value>& BuiltinConstants() {
    static const std::unordered_map<std::string, Value> k = [] {
        std::unordered_map<std::string, Value> m;
        auto s = [&](const char* n, std::u16string v) { m[n] = Value::Str(std::move(v)); };
        auto i = [&](const char* n, int64_t v) { m[n] = Value::Number(v); };
        s("vbcrlf", u"\r\n"); s("vbcr", u"\r"); s("vblf", u"\n"); s("vbnewline", u"\r\n");
        // The null character is built with an explicit length because a literal would be read as
        // ending at its first zero and give an empty string.
        s("vbtab", u"\t"); s("vbnullstring", u""); s("vbnullchar", std::u16string(1, u'\0'));
        s("vbformfeed", u"\f"); s("vbverticaltab", u"\v");
        // Button set, icon, default button and modality use separate ranges so that a script can
        // add them: vbyesno + vbquestion is 36. FnMsgBox hands the sum to the host undivided.
        i("vbokonly", 0); i("vbokcancel", 1); i("vbabortretryignore", 2); i("vbyesnocancel", 3);
        i("vbyesno", 4); i("vbretrycancel", 5); i("vbcritical", 16); i("vbquestion", 32);
        i("vbexclamation", 48); i("vbinformation", 64); i("vbdefaultbutton1", 0);
        i("vbdefaultbutton2", 256); i("vbdefaultbutton3", 512); i("vbdefaultbutton4", 768);
        i("vbapplicationmodal", 0); i("vbsystemmodal", 4096);
        // These are the answers a message box returns, a separate numbering from the button sets
        // above.
        i("vbok", 1); i("vbcancel", 2); i("vbabort", 3); i("vbretry", 4); i("vbignore", 5);
        i("vbyes", 6); i("vbno", 7);
        i("vbbinarycompare", 0); i("vbtextcompare", 1); i("vbdatabasecompare", 2);
        i("vbusesystemdayofweek", 0); i("vbsunday", 1); i("vbmonday", 2); i("vbtuesday", 3);
        i("vbwednesday", 4); i("vbthursday", 5); i("vbfriday", 6); i("vbsaturday", 7);
        i("vbusesystem", 0); i("vbfirstjan1", 1); i("vbfirstfourdays", 2); i("vbfirstfullweek", 3);
        i("vbgeneraldate", 0); i("vblongdate", 1); i("vbshortdate", 2); i("vblongtime", 3);
        i("vbshorttime", 4);
        i("vbobjecterror", -2147221504);
        i("vbblack", 0); i("vbred", 0xFF); i("vbgreen", 0xFF00); i("vbyellow", 0xFFFF);
        i("vbblue", 0xFF0000); i("vbmagenta", 0xFF00FF); i("vbcyan", 0xFFFF00);
        i("vbwhite", 0xFFFFFF);
        i("vbempty", 0); i("vbnull", 1); i("vbinteger", 2); i("vblong", 3); i("vbsingle", 4);
        i("vbdouble", 5); i("vbcurrency", 6); i("vbdate", 7); i("vbstring", 8);
        i("vbobject", 9); i("vberror", 10); i("vbboolean", 11); i("vbvariant", 12);
        i("vbdataobject", 13); i("vbdecimal", 14); i("vbbyte", 17); i("vbarray", 8192);
        // The same -2 that FnFormatNumber uses when an option is left out.
        i("vbusedefault", -2);
        // Stored as Integers, not Booleans, so FnVarType reports 2 for them if the enum follows
        // the constants above.
        m["vbtrue"] = Value::Int(-1);
        m["vbfalse"] = Value::Int(0);
        return m;
    }();
    return k;
}

}  // namespace pf::script
