/*
 * Builds the script's values, lays out its arrays and converts text between the UTF-16 held inside
 * and the UTF-8 that hosts use. ToUtf8, ToNumber and ToInt32 turn a ScriptException into an empty
 * or zero result, so a host can't tell a failed conversion from a real one. Make and FromList set
 * bounds and data together, and Index relies on that match to turn subscripts into a position in
 * data.
 */
#include "platform/script/Value.h"

#include "platform/base/Codepage.h"

#include <cmath>
#include <limits>

#include "platform/script/Convert.h"
#include "platform/script/Errors.h"

namespace pf::script {

Value Value::Str8(std::string_view utf8) { return Str(ToU16(utf8)); }

// Tested from narrow to wide: 32767 becomes an Integer, 32768 a Long and 2147483648 a Double.
// Beyond 2^53 in size a Double may round the integer.
Value Value::Number(int64_t v) {
    if (v >= INT16_MIN && v <= INT16_MAX) return Int(static_cast<int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Long(static_cast<int32_t>(v));
    return Double(static_cast<double>(v));
}

VarType Value::Type() const {
    // Entries follow the order of the alternatives in Rep, because the variant's index picks the
    // entry; a change to one needs the same change in the other.
    static constexpr VarType kTypes[] = {VarType::Empty,  VarType::Null,   VarType::Integer,
                                         VarType::Long,   VarType::Single, VarType::Double,
                                         VarType::Date,   VarType::String, VarType::Object,
                                         VarType::Boolean, VarType::Array};
    return kTypes[v_.index()];
}

bool Value::IsNumeric() const {
    switch (Type()) {
    case VarType::Empty: case VarType::Integer: case VarType::Long: case VarType::Single:
    case VarType::Double: case VarType::Date: case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

std::string Value::ToUtf8() const {
    try {
        if (IsNull() || IsObject() || IsArray()) return {};
        return ToU8(ToStr(*this));
    } catch (const ScriptException&) {
        return {};
    }
}

double Value::ToNumber() const {
    try {
        if (IsObject() || IsArray() || IsNull()) return 0;
        return ToDouble(*this);
    } catch (const ScriptException&) {
        return 0;
    }
}

int32_t Value::ToInt32() const {
    try {
        if (IsObject() || IsArray() || IsNull()) return 0;
        return ToLong(*this);
    } catch (const ScriptException&) {
        return 0;
    }
}

ArrayPtr Array::Make(std::vector<int32_t> ubounds) {
    auto a = std::make_shared<Array>();
    size_t n = ubounds.empty() ? 0 : 1;
    // Bounds are inclusive: {2, 3} makes 3 * 4 = 12 elements, all Empty.
    for (int32_t u : ubounds) n *= static_cast<size_t>(u + 1);
    a->ubounds = std::move(ubounds);
    a->data.resize(n);
    return a;
}

ArrayPtr Array::FromList(std::vector<Value> items) {
    auto a = std::make_shared<Array>();
    // An empty list gets the bound -1: one dimension without elements, unlike the empty ubounds of
    // an array not dimensioned yet.
    a->ubounds.push_back(static_cast<int32_t>(items.size()) - 1);
    // One more than the deepest array among the items, so a list holding an array of depth 2 gets
    // 3. Must be worked out before items is moved from.
    int depth = 1;
    for (const Value& v : items)
        if (v.IsArray() && v.AsArr()) depth = std::max(depth, v.AsArr()->depth + 1);
    a->depth = depth;
    a->data = std::move(items);
    return a;
}

size_t Array::Index(const std::vector<int32_t>& subs) const {
    if (subs.size() != ubounds.size()) Throw(err::SubscriptRange);
    size_t idx = 0, mul = 1;
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i] < 0 || subs[i] > ubounds[i]) Throw(err::SubscriptRange);
        // mul is how many elements one step in this dimension skips. With bounds {2, 3},
        // subscripts (1, 2) give 1 * 1 + 2 * 3 = 7.
        idx += static_cast<size_t>(subs[i]) * mul;
        mul *= static_cast<size_t>(ubounds[i]) + 1;
    }
    return idx;
}

// Nested arrays are copied by recursion; an object element is copied as a pointer and stays
// shared. The copy's fixed keeps its default, false.
Value CopyForStore(const Value& v) {
    if (!v.IsArray() || !v.AsArr()) return v;
    const Array& src = *v.AsArr();
    auto a = std::make_shared<Array>();
    a->ubounds = src.ubounds;
    a->depth = src.depth;
    a->data.reserve(src.data.size());
    for (const Value& e : src.data) a->data.push_back(CopyForStore(e));
    return Value::Arr(std::move(a));
}

std::u16string ToU16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // The mask keeps the payload bits of the lead byte. E2 82 AC starts with 2, then
            // becomes 0x82 and finally 0x20AC.
            uint32_t v = c & (0x7F >> len);
            for (size_t k = 1; ok && k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            // Smallest code point for each length; C0 80 decodes to 0, below 0x80, and is refused
            // as overlong.
            static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                // Skips only the lead byte, so the bytes after it are looked at again: C3 41 gives
                // U+FFFD and then 'A'.
                len = 1;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToU8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An
            // unpaired half becomes U+FFFD below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        pf::AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace pf::script
