#pragma once
// The script's variant: Empty, Null, Boolean, Integer (16 bits), Long (32 bits), Single,
// Double, Date, String, Object (or Nothing) and arrays. Strings are UTF-16 inside, as the
// language counts characters; hosts read and write UTF-8 through Str8 / ToUtf8.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pf::script {

enum class VarType : int {
    Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Date = 7,
    String = 8, Object = 9, Boolean = 11, Array = 8204,  // an array of variants
};

class Object;
struct Array;
class Value;
using ObjectPtr = std::shared_ptr<Object>;
using ArrayPtr = std::shared_ptr<Array>;

struct NullTag { bool operator==(const NullTag&) const = default; };
struct DateTag { double serial; };  // days since 1899-12-30, time as the fraction

class Value {
public:
    Value() = default;
    static Value Null() { return Value(Tag{}, NullTag{}); }
    static Value Bool(bool b) { return Value(Tag{}, b); }
    static Value Int(int16_t v) { return Value(Tag{}, v); }
    static Value Long(int32_t v) { return Value(Tag{}, v); }
    static Value Single(float v) { return Value(Tag{}, v); }
    static Value Double(double v) { return Value(Tag{}, v); }
    static Value Date(double serial) { return Value(Tag{}, DateTag{serial}); }
    static Value Str(std::u16string s) { return Value(Tag{}, std::move(s)); }
    static Value Str8(std::string_view utf8);
    static Value Obj(ObjectPtr o) { return Value(Tag{}, std::move(o)); }
    static Value Nothing() { return Value(Tag{}, ObjectPtr{}); }
    static Value Arr(ArrayPtr a) { return Value(Tag{}, std::move(a)); }
    // Integer when it fits 16 bits, else Long, else Double.
    static Value Number(int64_t v);

    VarType Type() const;
    bool IsEmpty() const { return v_.index() == 0; }
    bool IsNull() const { return v_.index() == 1; }
    bool IsString() const { return v_.index() == 7; }
    bool IsObject() const { return v_.index() == 8; }   // Nothing too
    bool IsArray() const { return v_.index() == 10; }
    bool IsNumeric() const;  // Boolean, Integer, Long, Single, Double, Date, Empty

    bool AsBool() const { return std::get<bool>(v_); }
    int16_t AsInt() const { return std::get<int16_t>(v_); }
    int32_t AsLong() const { return std::get<int32_t>(v_); }
    float AsSingle() const { return std::get<float>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    double AsDate() const { return std::get<DateTag>(v_).serial; }
    const std::u16string& AsStr() const { return std::get<std::u16string>(v_); }
    std::u16string& AsStr() { return std::get<std::u16string>(v_); }
    const ObjectPtr& AsObj() const { return std::get<ObjectPtr>(v_); }
    const ArrayPtr& AsArr() const { return std::get<ArrayPtr>(v_); }

    // Host conveniences: the value as text (CStr rules; "" when it has none, e.g. an object),
    // as a double (0 when not numeric) and as a 32-bit integer (0 when not numeric).
    std::string ToUtf8() const;
    double ToNumber() const;
    int32_t ToInt32() const;

private:
    using Rep = std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, DateTag,
                             std::u16string, ObjectPtr, bool, ArrayPtr>;
    struct Tag {};
    template <class T> Value(Tag, T&& v) : v_(std::forward<T>(v)) {}
    Rep v_;
};

// Arrays: lower bound 0 in every dimension, stored with the first index varying fastest,
// so ReDim Preserve (which may change only the last dimension) keeps elements in place.
struct Array {
    std::vector<int32_t> ubounds;  // empty: a dynamic array not dimensioned yet
    std::vector<Value> data;
    bool fixed = false;            // declared with bounds by Dim: ReDim refuses it
    int depth = 1;                 // nesting of arrays inside arrays, bounded by the engine

    static ArrayPtr Make(std::vector<int32_t> ubounds);  // caller checks the size
    static ArrayPtr FromList(std::vector<Value> items);  // one dimension
    size_t Dims() const { return ubounds.size(); }
    // Flat index for subscripts; throws Subscript out of range.
    size_t Index(const std::vector<int32_t>& subs) const;
};

// A deep copy for arrays (assignment copies an array), the value itself otherwise.
Value CopyForStore(const Value& v);

std::u16string ToU16(std::string_view utf8);
std::string ToU8(std::u16string_view s);

}  // namespace pf::script
