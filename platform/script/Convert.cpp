// Conversions between variant types, number and date text forms.
#include "platform/script/Convert.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/script/Errors.h"
#include "platform/script/Object.h"

namespace pf::script {

Value Deref(const Value& v) {
    if (!v.IsObject()) return v;
    if (!v.AsObj()) Throw(err::ObjectNotSet);
    if (!v.AsObj()->HasDefault()) Throw(err::NotSupported);
    Value d = v.AsObj()->Default();
    if (d.IsObject()) Throw(err::TypeMismatch);
    return d;
}

namespace {

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

// The result is a view into the caller's text, so it must not outlive that text. Text of spaces
// alone comes back empty.
std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only a, so b must be given in lower case ASCII. Both texts must end together: neither
// "tru" nor "trues" equals "true".
bool EqualsNoCase(std::u16string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
        if (c != static_cast<char16_t>(b[i])) return false;
    }
    return i == a.size() && !b[i];
}

}  // namespace

// Checks the grammar by hand and hands strtod only the characters it accepted, so forms strtod
// knows by itself, such as "inf" or "nan", are refused. out is written only on success.
bool ParseNumber(std::u16string_view s, double& out) {
    s = Trimmed(s);
    if (s.empty() || s.size() > 400) return false;
    if (s[0] == '&' && s.size() > 2) {
        char16_t k = s[1];
        int base = (k == 'h' || k == 'H') ? 16 : (k == 'o' || k == 'O') ? 8 : 0;
        if (!base) return false;
        uint64_t v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            char16_t c = s[i];
            // 99 marks a character that is no digit and fails against either base, just as 8 does
            // in octal.
            int d = (c >= '0' && c <= '9') ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
            if (d >= base) return false;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            // Tested after each digit, so v fits in 32 bits before the next multiplication and
            // can't wrap in 64.
            if (v > 0xFFFFFFFFull) return false;
        }
        // Values with the top bit of 32 set are read as negative: &HFFFFFFFF is 4294967295 -
        // 4294967296 = -1.
        out = v > 0x7FFFFFFF ? static_cast<double>(static_cast<int64_t>(v) - 0x100000000ll)
                             : static_cast<double>(v);
        return true;
    }
    std::string buf;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') buf.push_back(static_cast<char>(s[i++]));
    bool digits = false;
    // Commas are dropped wherever they follow a first digit, without checking groups of three:
    // "1,234" gives 1234, while ",5" is refused.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits))) {
        if (s[i] != ',') buf.push_back(static_cast<char>(s[i]));
        digits = true;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        buf.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            buf.push_back(static_cast<char>(s[i++]));
            digits = true;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass, but a lone sign or
    // point does not.
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // strtod does not know the exponent letter d, so both letters are written as e: "1.5D3"
        // becomes "1.5e3", or 1500.
        buf.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf.push_back(static_cast<char>(s[i++]));
        bool exp = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            buf.push_back(static_cast<char>(s[i++]));
            exp = true;
        }
        if (!exp) return false;
    }
    if (i != s.size()) return false;
    double d = std::strtod(buf.c_str(), nullptr);
    // An exponent too large for a double, as in "1e999", comes back as infinity and is refused
    // here.
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool IsNumericValue(const Value& v) {
    switch (v.Type()) {
    case VarType::Empty: case VarType::Integer: case VarType::Long: case VarType::Single:
    case VarType::Double: case VarType::Boolean:
        return true;
    case VarType::String: {
        double d;
        return ParseNumber(v.AsStr(), d);
    }
    case VarType::Object:
        if (v.AsObj() && v.AsObj()->HasDefault()) {
            try {
                return IsNumericValue(v.AsObj()->Default());
            } catch (const ScriptException&) {
                // A script error raised by the default member means "not numeric" here and does
                // not reach the caller.
                return false;
            }
        }
        return false;
    default:
        return false;
    }
}

// The common path of the numeric conversions: ToLong, ToInt, ToBool and ToDate come here for types
// they don't handle themselves. True becomes -1, and an object is converted through its default
// member.
double ToDouble(const Value& v) {
    switch (v.Type()) {
    case VarType::Empty: return 0;
    case VarType::Null: Throw(err::InvalidNull);
    case VarType::Boolean: return v.AsBool() ? -1 : 0;
    case VarType::Integer: return v.AsInt();
    case VarType::Long: return v.AsLong();
    case VarType::Single: return v.AsSingle();
    case VarType::Double: return v.AsDouble();
    case VarType::Date: return v.AsDate();
    case VarType::String: {
        double d;
        if (!ParseNumber(v.AsStr(), d)) Throw(err::TypeMismatch);
        return d;
    }
    case VarType::Object: return ToDouble(Deref(v));
    default: Throw(err::TypeMismatch);
    }
}

// Works from the floor, so negative halves also go to the even neighbour: 2.5 gives 2, 3.5 gives
// 4, and -2.5 has floor -3, which is odd, and gives -2.
double RoundHalfEven(double d) {
    double f = std::floor(d);
    double diff = d - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

int32_t ToLong(const Value& v) {
    switch (v.Type()) {
    case VarType::Integer: return v.AsInt();
    case VarType::Long: return v.AsLong();
    case VarType::Boolean: return v.AsBool() ? -1 : 0;
    case VarType::Empty: return 0;
    default: break;
    }
    double d = RoundHalfEven(ToDouble(v));
    // The range is tested after rounding and before the cast, which is undefined for values that
    // don't fit. 2147483647.5 rounds up to 2147483648 and overflows. The negated form also catches
    // NaN, which fails every comparison.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) Throw(err::Overflow);
    return static_cast<int32_t>(d);
}

int16_t ToInt(const Value& v) {
    int32_t l = 0;
    if (v.Type() == VarType::Long) {
        l = v.AsLong();
    } else {
        double d = v.Type() == VarType::Integer ? v.AsInt() : RoundHalfEven(ToDouble(v));
        if (!(d >= -32768.0 && d <= 32767.0)) Throw(err::Overflow);
        l = static_cast<int32_t>(d);
    }
    // Needed for the Long branch, which has had no range test yet; the other branch was checked as
    // a double.
    if (l < -32768 || l > 32767) Throw(err::Overflow);
    return static_cast<int16_t>(l);
}

bool ToBool(const Value& v) {
    switch (v.Type()) {
    case VarType::Boolean: return v.AsBool();
    case VarType::String: {
        auto t = Trimmed(v.AsStr());
        if (EqualsNoCase(t, "true")) return true;
        if (EqualsNoCase(t, "false")) return false;
        double d;
        if (!ParseNumber(t, d)) Throw(err::TypeMismatch);
        return d != 0;
    }
    case VarType::Object: return ToBool(Deref(v));
    default: return ToDouble(v) != 0;
    }
}

bool Truth(const Value& v) {
    if (v.IsNull()) return false;
    if (v.IsObject()) {
        // The default member is read before the Null test, so an object whose default is Null
        // counts as false too, where ToBool would throw.
        Value d = Deref(v);
        return d.IsNull() ? false : ToBool(d);
    }
    return ToBool(v);
}

double ToDate(const Value& v) {
    double d;
    switch (v.Type()) {
    case VarType::Date: return v.AsDate();
    case VarType::String:
        // The date form is tried first, so "1.2.2024" is a date, while "1.5" fails there for want
        // of a third number and is then taken as serial 1.5.
        if (ParseDate(v.AsStr(), d)) return d;
        if (ParseNumber(v.AsStr(), d) && DateInRange(d)) return d;
        Throw(err::TypeMismatch);
    case VarType::Null: Throw(err::InvalidNull);
    default:
        d = ToDouble(v);
        // A number out of range is an overflow, whereas text holding the same number ends as a
        // type mismatch above.
        if (!DateInRange(d)) Throw(err::Overflow);
        return d;
    }
}

std::u16string FormatDouble(double d, int precision) {
    // Also catches negative zero, which would otherwise print as "-0".
    if (d == 0) return u"0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", precision, d);
    std::u16string out;
    for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::u16string ToStr(const Value& v) {
    switch (v.Type()) {
    case VarType::Empty: return {};
    case VarType::Null: Throw(err::InvalidNull);
    case VarType::Boolean: return v.AsBool() ? u"True" : u"False";
    case VarType::Integer: return Ascii(std::to_string(v.AsInt()));
    case VarType::Long: return Ascii(std::to_string(v.AsLong()));
    // Seven digits hide the noise of widening a float: 0.1 held as a Single is about 0.10000000149
    // as a double, yet prints as 0.1.
    case VarType::Single: return FormatDouble(v.AsSingle(), 7);
    case VarType::Double: return FormatDouble(v.AsDouble(), 15);
    case VarType::Date: return FormatDate(v.AsDate());
    case VarType::String: return v.AsStr();
    case VarType::Object: return ToStr(Deref(v));
    default: Throw(err::TypeMismatch);
    }
}

// Differs from ToStr only for Null, given directly or as an object's default member, which becomes
// empty text instead of an error.
std::u16string ToStrOrEmpty(const Value& v) {
    if (v.IsNull()) return {};
    if (v.IsObject()) {
        Value d = Deref(v);
        return d.IsNull() ? std::u16string() : ToStr(d);
    }
    return ToStr(v);
}

// ---- dates --------------------------------------------------------------------------

namespace {

constexpr int64_t kEpochOffset = 25569;  // 1899-12-30 .. 1970-01-01

// The fraction counts forward in time even when the day is negative, so it is subtracted there:
// day -1 at 06:00 is -1.25, not -0.75.
double MakeSerial(double days, double time) { return days >= 0 ? days + time : days - time; }

}  // namespace

// The upper bound is exclusive so that times during the last day, 9999-12-31 (2958465), still
// pass. NaN fails both comparisons.
bool DateInRange(double serial) { return serial >= -657434.0 && serial < 2958466.0; }

double DateSerial(int64_t y, int64_t m, int64_t d) {
    // Applied to the year as given, before months are carried into it: 29 means 2029 and 30 means
    // 1930.
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    // These limits are far wider than the valid dates, so large offsets can still balance out, but
    // they keep the integer arithmetic below from overflowing.
    if (y < -100000 || y > 100000 || m < -1200000 || m > 1200000 || d < -40000000 || d > 40000000)
        Throw(err::InvalidCall);
    int64_t m0 = m - 1;
    // Division rounded towards minus infinity, because C++ division truncates. Month 14 of 2023
    // has m0 = 13 and becomes February 2024; month 0 has m0 = -1 and becomes December of the year
    // before.
    y += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    // Counts from the first of the month, so days outside it roll over: day 0 of March 2024 is 29
    // February.
    double serial = static_cast<double>(pf::DaysFromCivil(y, m0 + 1, 1) + kEpochOffset + d - 1);
    if (!DateInRange(serial)) Throw(err::InvalidCall);
    return serial;
}

double TimeSerial(int64_t h, int64_t m, int64_t s) {
    if (h < -1000000 || h > 1000000 || m < -60000000 || m > 60000000 || s < -3600000000ll ||
        s > 3600000000ll)
        Throw(err::InvalidCall);
    int64_t total = h * 3600 + m * 60 + s;
    // Rounds down so that rest stays within 0 to 86399. For -1 hour, total is -3600, days is -1
    // and rest is 82800, which MakeSerial turns into about -1.9583, or 23:00 on day -1.
    int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    int64_t rest = total - days * 86400;
    double t = static_cast<double>(rest) / 86400.0;
    if (days == 0) return t;
    return MakeSerial(static_cast<double>(days), t);
}

void SplitDate(double serial, int& y, int& mo, int& d, int& h, int& mi, int& s) {
    if (!std::isfinite(serial) || !DateInRange(serial)) serial = 0;  // a host's stray value
    double days = std::trunc(serial);
    double frac = std::fabs(serial - days);
    // Rounding to whole seconds absorbs the error of binary fractions; truncation could show a
    // time one second early.
    int64_t secs = static_cast<int64_t>(std::llround(frac * 86400.0));
    int64_t di = static_cast<int64_t>(days);
    // A fraction just short of a full day can round up to 86400 seconds, which must become
    // midnight of the next day and not hour 24.
    if (secs >= 86400) {
        secs -= 86400;
        di += 1;
    }
    pf::CivilFromDays(di - kEpochOffset, y, mo, d);
    h = static_cast<int>(secs / 3600);
    mi = static_cast<int>(secs / 60 % 60);
    s = static_cast<int>(secs % 60);
}

int WeekdayOf(double serial) {
    if (!std::isfinite(serial) || !DateInRange(serial)) serial = 0;
    int64_t di = static_cast<int64_t>(std::floor(serial));
    // The day of a negative serial is its truncated part: -1.25 lies on day -1, while floor would
    // give -2.
    if (serial < 0) di = static_cast<int64_t>(std::trunc(serial));
    // 1899-12-30 was a Saturday (7).
    int64_t w = ((di % 7) + 7 + 6) % 7;
    return static_cast<int>(w + 1);
}

std::u16string FormatDate(double serial) {
    int y, mo, d, h, mi, s;
    SplitDate(serial, y, mo, d, h, mi, s);
    bool hasTime = h || mi || s;
    // A time on day 0 is printed without a date. Without a time the date is printed even for day
    // 0, so the result is never empty.
    bool hasDate = std::trunc(serial) != 0 || !hasTime;
    char buf[64];
    std::string out;
    if (hasDate) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d", mo, d, y);
        out = buf;
    }
    if (hasTime) {
        std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d %s", hasDate ? " " : "",
                      h % 12 == 0 ? 12 : h % 12, mi, s, h < 12 ? "AM" : "PM");
        out += buf;
    }
    return std::u16string(out.begin(), out.end());
}

// Splits the text into numbers and separators, decides which numbers are date and which are time,
// then checks each part strictly. Bad text returns false and leaves serial untouched.
bool ParseDate(std::u16string_view text, double& serial) {
    text = Trimmed(text);
    if (text.empty() || text.size() > 64) return false;
    // Tokens: numbers and the separators between them.
    std::vector<int64_t> nums;
    std::vector<char> seps;  // separator before each number after the first
    bool pm = false, am = false;
    size_t i = 0;
    char pending = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c >= '0' && c <= '9') {
            int64_t v = 0;
            size_t start = i;
            // Six digits at most go into one number, which keeps v small however long the run is.
            while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6)
                v = v * 10 + (text[i++] - '0');
            if (!nums.empty()) seps.push_back(pending ? pending : ' ');
            nums.push_back(v);
            pending = 0;
        } else if (c == '/' || c == '-' || c == ':' || c == '.') {
            // Two separators in a row are refused, even with spaces between them.
            if (pending) return false;
            pending = static_cast<char>(c);
            ++i;
        } else if (IsSpace(c)) {
            ++i;
        } else {
            std::u16string_view rest = text.substr(i);
            if (rest.size() >= 2 && (EqualsNoCase(rest.substr(0, 2), "am") ||
                                     EqualsNoCase(rest.substr(0, 2), "pm"))) {
                if (am || pm) return false;
                (rest[0] == 'p' || rest[0] == 'P') ? pm = true : am = true;
                i += 2;
                // The text is already trimmed, so am or pm must be its very end.
                if (i != text.size()) return false;
            } else {
                return false;
            }
        }
    }
    if (pending || nums.empty()) return false;
    // Split into a date part (separators / or -) and a time part (separator :).
    size_t firstColon = seps.size();
    for (size_t k = 0; k < seps.size(); ++k)
        if (seps[k] == ':') {
            firstColon = k;
            break;
        }
    size_t timeStart = nums.size();
    // seps[k] stands between nums[k] and nums[k + 1], so the number before the first colon is the
    // hour. In "1/2/2024 3:04" the colon is seps[3] and the time starts at nums[3].
    if (firstColon < seps.size()) timeStart = firstColon;  // number index where time begins
    else if ((am || pm) && nums.size() == 1) timeStart = 0;
    else if ((am || pm) && nums.size() > 3) timeStart = 3;
    std::vector<int64_t> dn(nums.begin(), nums.begin() + static_cast<long>(timeStart));
    std::vector<int64_t> tn(nums.begin() + static_cast<long>(timeStart), nums.end());
    for (size_t k = 1; k < dn.size(); ++k)
        if (seps[k - 1] != '/' && seps[k - 1] != '-' && seps[k - 1] != '.') return false;
    for (size_t k = 1; k < tn.size(); ++k)
        if (seps[timeStart + k - 1] != ':') return false;
    if (!dn.empty() && dn.size() != 3) return false;
    if (tn.size() > 3 || (dn.empty() && tn.empty())) return false;
    // Date and time must be parted by space alone, so "1/2/2024-3:04" is refused.
    if (!dn.empty() && !tn.empty() && timeStart > 0 && seps[timeStart - 1] != ' ') return false;
    double days = 0;
    if (!dn.empty()) {
        int64_t y, m, d;
        // A first number above 31 can be neither month nor day, so it must be the year.
        if (dn[0] > 31) {  // yyyy-mm-dd
            y = dn[0]; m = dn[1]; d = dn[2];
        } else {           // m/d/yyyy
            m = dn[0]; d = dn[1]; y = dn[2];
        }
        if (y < 100) y += y < 30 ? 2000 : 1900;
        // Checked here because DateSerial would quietly roll bad parts over, turning 30 February
        // into a day in March. These limits also keep its result in range, so it does not throw.
        if (m < 1 || m > 12 || d < 1 || y > 9999) return false;
        static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
        days = DateSerial(y, m, d);
    }
    double t = 0;
    if (!tn.empty()) {
        int64_t h = tn[0], mi = tn.size() > 1 ? tn[1] : 0, s = tn.size() > 2 ? tn[2] : 0;
        if (am || pm) {
            if (h < 1 || h > 12) return false;
            // Taking 12 as 0 first makes 12 AM hour 0 and 12 PM hour 12, while 3 PM becomes 15.
            h = h % 12 + (pm ? 12 : 0);
        }
        if (h > 23 || mi > 59 || s > 59) return false;
        t = static_cast<double>(h * 3600 + mi * 60 + s) / 86400.0;
    } else if (am || pm) {
        // am or pm after a date with no hour, as in "1/2/2024 PM", has nothing to apply to.
        return false;
    }
    serial = MakeSerial(days, t);
    return true;
}

// ---- text helpers -------------------------------------------------------------------

std::u16string LowerAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

std::u16string UpperAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
    return out;
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences survive. AddNamedItem builds its
// lookup keys with this.
std::string Lower8(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

int CompareStrings(std::u16string_view a, std::u16string_view b, bool text) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (text) {
            // Folding to upper case also fixes the order against the characters between Z and a:
            // "a" sorts before "_" here, but after it in a binary comparison.
            if (x >= 'a' && x <= 'z') x = static_cast<char16_t>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char16_t>(y - 32);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first, so "ab" is less than "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace pf::script
