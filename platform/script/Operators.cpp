// Arithmetic, comparison and logical operators with the language's type rules.
#include <cfloat>
#include <cmath>

#include "platform/script/Convert.h"
#include "platform/script/Errors.h"
#include "platform/script/Object.h"

namespace pf::script {

namespace {

// Numeric rank of an operand: 1 Integer (and Boolean, Empty), 2 Long, 3 Single, 4 Double,
// 5 Date. Strings count as Double.
int Rank(const Value& v) {
    switch (v.Type()) {
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: return 1;
    case VarType::Long: return 2;
    case VarType::Single: return 3;
    case VarType::Date: return 5;
    // Strings land here, and so does Null, so callers have to settle Null before they rank an
    // operand.
    default: return 4;
    }
}

bool IsIntegral(const Value& v) { return Rank(v) <= 2 && !v.IsString(); }

int64_t AsInt64(const Value& v) {
    switch (v.Type()) {
    case VarType::Integer: return v.AsInt();
    case VarType::Long: return v.AsLong();
    case VarType::Boolean: return v.AsBool() ? -1 : 0;
    // Empty takes this way and counts as 0. Callers pass only operands that IsIntegral accepted,
    // so no fraction is lost here.
    default: return 0;
    }
}

// The result takes the narrowest type not below the operands' rank, so overflow widens instead of
// failing: Integer 32767 + 1 gives Long 32768, Long 2147483647 + 1 gives a Double, and Long 1 + 1
// stays Long.
Value FitInteger(int64_t r, int rank) {
    if (rank == 1 && r >= INT16_MIN && r <= INT16_MAX) return Value::Int(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Value::Long(static_cast<int32_t>(r));
    return Value::Double(static_cast<double>(r));
}

Value FitReal(double r, int rank) {
    if (!std::isfinite(r)) Throw(err::Overflow);
    if (rank == 5) {
        if (!DateInRange(r)) Throw(err::Overflow);
        return Value::Date(r);
    }
    // A Single result too large for the type widens to Double; casting it first would lose the
    // value.
    if (rank == 3 && std::fabs(r) <= FLT_MAX) return Value::Single(static_cast<float>(r));
    return Value::Double(r);
}

Value Arith(BinOp op, const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return Value::Null();
    if (IsIntegral(a) && IsIntegral(b)) {
        int rank = std::max(Rank(a), Rank(b));
        int64_t x = AsInt64(a), y = AsInt64(b);
        // Operands have at most 32 bits, so even the largest product, 2^62, fits int64_t and
        // FitInteger sees the exact result.
        int64_t r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        return FitInteger(r, rank);
    }
    // The higher rank decides the type: Long + Single gives Single, Single + "2" gives Double, and
    // Date + 1 gives a Date.
    int ra = a.IsString() ? 4 : Rank(a), rb = b.IsString() ? 4 : Rank(b);
    double x = ToDouble(a), y = ToDouble(b);
    double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
    int rank = std::max(ra, rb);
    if (rank == 5) {
        // Date - Date is a number of days; date arithmetic otherwise stays a date.
        if (op == BinOp::Sub && ra == 5 && rb == 5) rank = 4;
        else if (op == BinOp::Mul) rank = 4;
    } else if (rank == 3 && (ra == 4 || rb == 4)) {
        rank = 4;
    }
    return FitReal(r, rank);
}

// Operand of a logical operator: a number, or a Boolean for "True"/"False" text.
Value LogicOperand(const Value& v) {
    if (v.IsObject()) return LogicOperand(Deref(v));
    if (v.IsString()) {
        double d;
        // Numeric text is tried first, so "3" becomes Double 3 and takes part bit by bit; other
        // text is left to ToBool.
        if (ParseNumber(v.AsStr(), d)) return Value::Double(d);
        return Value::Bool(ToBool(v));
    }
    if (v.IsArray()) Throw(err::TypeMismatch);
    return v;
}

// Tests for 0, all bits clear; IsTrueLike tests for -1, all bits set. With those values an And or
// an Or has its result whatever the other side holds, which lets Logic answer in spite of a Null.
bool IsFalseLike(const Value& v) { return !v.IsNull() && ToLong(v) == 0; }
bool IsTrueLike(const Value& v) { return !v.IsNull() && ToLong(v) == -1; }

Value Logic(BinOp op, Value a, Value b) {
    a = LogicOperand(a);
    b = LogicOperand(b);
    bool boolResult = a.Type() == VarType::Boolean && b.Type() == VarType::Boolean;
    auto make = [&](int64_t r) {
        // Booleans work as -1 and 0, and so do their bitwise results: True Eqv True is ~(-1 ^ -1)
        // = -1, which reads back as True.
        if (boolResult) return Value::Bool(r != 0);
        // Bitwise results of sign-extended 16-bit operands still fit 16 bits, so the narrowing
        // cast keeps the value.
        bool small = Rank(a) == 1 && Rank(b) == 1;
        return small ? Value::Int(static_cast<int16_t>(r)) : Value::Long(static_cast<int32_t>(r));
    };
    if (a.IsNull() || b.IsNull()) {
        const Value& other = a.IsNull() ? b : a;
        // Null stays Null unless the known side settles the result: False And Null is False, Null
        // Or True is True, and both False Imp Null and Null Imp True are True. Xor and Eqv depend
        // on both sides, so they give Null.
        switch (op) {
        case BinOp::And:
            if (IsFalseLike(other)) return other.Type() == VarType::Boolean ? Value::Bool(false) : Value::Int(0);
            return Value::Null();
        case BinOp::Or:
            if (IsTrueLike(other)) return other.Type() == VarType::Boolean ? Value::Bool(true) : other;
            return Value::Null();
        case BinOp::Imp:
            if (a.IsNull() && IsTrueLike(b)) return b.Type() == VarType::Boolean ? Value::Bool(true) : Value::Int(-1);
            if (b.IsNull() && IsFalseLike(a)) return a.Type() == VarType::Boolean ? Value::Bool(true) : Value::Int(-1);
            return Value::Null();
        default:
            return Value::Null();
        }
    }
    int64_t x = ToLong(a), y = ToLong(b);
    switch (op) {
    case BinOp::And: return make(x & y);
    case BinOp::Or: return make(x | y);
    case BinOp::Xor: return make(x ^ y);
    case BinOp::Eqv: return make(~(x ^ y));
    default: return make(~x | y);
    }
}

// Integer division and Mod round their operands to whole numbers first.
Value IntOp(BinOp op, const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return Value::Null();
    int64_t x = ToLong(a), y = ToLong(b);
    // The test follows the rounding, so a divisor such as 0.2 also counts as zero.
    if (y == 0) Throw(err::DivisionByZero);
    bool small = (a.Type() == VarType::Integer || a.Type() == VarType::Boolean || a.IsEmpty()) &&
                 (b.Type() == VarType::Integer || b.Type() == VarType::Boolean || b.IsEmpty());
    int64_t r = op == BinOp::IntDiv ? x / y : x % y;
    if (r > INT32_MAX) Throw(err::Overflow);
    return FitInteger(r, small ? 1 : 2);
}

}  // namespace

// Gives Integer -1, 0 or 1 for less, equal or greater, or Null when either side is Null. Objects
// are first replaced by what Deref yields.
Value Compare(const Value& a0, const Value& b0, bool text) {
    Value a = a0.IsObject() ? Deref(a0) : a0;
    Value b = b0.IsObject() ? Deref(b0) : b0;
    if (a.IsNull() || b.IsNull()) return Value::Null();
    if (a.IsArray() || b.IsArray()) Throw(err::TypeMismatch);
    auto sign = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (a.IsString() && b.IsString()) return Value::Int(static_cast<int16_t>(CompareStrings(a.AsStr(), b.AsStr(), text)));
    if (a.IsString() || b.IsString()) {
        const Value& s = a.IsString() ? a : b;
        const Value& n = a.IsString() ? b : a;
        int r;
        if (n.IsEmpty()) {
            r = CompareStrings(s.AsStr(), u"", text);
        } else {
            double d;
            // A number and numeric text compare as numbers; other text sorts after numbers.
            if (ParseNumber(s.AsStr(), d)) r = sign(d, ToDouble(n));
            else r = 1;
        }
        // r was worked out with the string on the left, so it changes sign when the string is on
        // the right: 5 against "abc" gives -1.
        return Value::Int(static_cast<int16_t>(a.IsString() ? r : -r));
    }
    if (IsIntegral(a) && IsIntegral(b)) {
        int64_t x = AsInt64(a), y = AsInt64(b);
        return Value::Int(static_cast<int16_t>(x < y ? -1 : x > y ? 1 : 0));
    }
    return Value::Int(static_cast<int16_t>(sign(ToDouble(a), ToDouble(b))));
}

Value Binary(BinOp op, const Value& a0, const Value& b0) {
    switch (op) {
    case BinOp::Is: {
        // Is compares identity, so it must run before the Deref below, which would replace the
        // objects by plain values.
        if (!a0.IsObject() || !b0.IsObject()) Throw(err::ObjectRequired);
        return Value::Bool(a0.AsObj() == b0.AsObj());
    }
    case BinOp::Concat: {
        if (a0.IsNull() && b0.IsNull()) return Value::Null();
        return Value::Str(ToStrOrEmpty(a0) + ToStrOrEmpty(b0));
    }
    case BinOp::Eq: case BinOp::Ne: case BinOp::Lt: case BinOp::Gt: case BinOp::Le:
    case BinOp::Ge: {
        Value c = Compare(a0, b0);
        if (c.IsNull()) return c;
        int r = c.AsInt();
        bool t = op == BinOp::Eq ? r == 0 : op == BinOp::Ne ? r != 0 : op == BinOp::Lt ? r < 0
               : op == BinOp::Gt ? r > 0 : op == BinOp::Le ? r <= 0 : r >= 0;
        return Value::Bool(t);
    }
    case BinOp::And: case BinOp::Or: case BinOp::Xor: case BinOp::Eqv: case BinOp::Imp:
        return Logic(op, a0, b0);
    default:
        break;
    }
    Value a = a0.IsObject() ? Deref(a0) : a0;
    Value b = b0.IsObject() ? Deref(b0) : b0;
    if (a.IsArray() || b.IsArray()) Throw(err::TypeMismatch);
    switch (op) {
    case BinOp::Add:
        if (a.IsNull() || b.IsNull()) return Value::Null();
        if (a.IsString() && b.IsString()) return Value::Str(a.AsStr() + b.AsStr());
        // Empty adds nothing to a string, which comes back as text; Arith would try to turn it
        // into a number.
        if (a.IsString() && b.IsEmpty()) return a;
        if (b.IsString() && a.IsEmpty()) return b;
        return Arith(op, a, b);
    case BinOp::Sub: case BinOp::Mul:
        return Arith(op, a, b);
    case BinOp::Div: {
        if (a.IsNull() || b.IsNull()) return Value::Null();
        double x = ToDouble(a), y = ToDouble(b);
        if (y == 0) Throw(x == 0 ? err::Overflow : err::DivisionByZero);
        return FitReal(x / y, 4);
    }
    case BinOp::IntDiv: case BinOp::Mod:
        return IntOp(op, a, b);
    case BinOp::Pow: {
        if (a.IsNull() || b.IsNull()) return Value::Null();
        double x = ToDouble(a), y = ToDouble(b);
        // std::pow has no real result for these operands, such as (-8) ^ 0.5. The zero base is
        // tested next because its infinity would reach FitReal and be reported as Overflow.
        if (x < 0 && y != std::trunc(y)) Throw(err::InvalidCall);
        if (x == 0 && y < 0) Throw(err::DivisionByZero);
        return FitReal(std::pow(x, y), 4);
    }
    default:
        Throw(err::TypeMismatch);
    }
}

// Integers are negated in 64 bits, so the lowest value widens: -(-32768) gives Long 32768. True is
// -1 and therefore gives Integer 1.
Value Negate(const Value& a0) {
    Value a = a0.IsObject() ? Deref(a0) : a0;
    switch (a.Type()) {
    case VarType::Null: return a;
    case VarType::Empty: return Value::Int(0);
    case VarType::Boolean: return Value::Int(a.AsBool() ? 1 : 0);
    case VarType::Integer: return FitInteger(-static_cast<int64_t>(a.AsInt()), 1);
    case VarType::Long: return FitInteger(-static_cast<int64_t>(a.AsLong()), 2);
    case VarType::Single: return Value::Single(-a.AsSingle());
    case VarType::Date: return FitReal(-a.AsDate(), 5);
    default: return Value::Double(-ToDouble(a));
    }
}

Value Not(const Value& a0) {
    Value a = LogicOperand(a0);
    switch (a.Type()) {
    case VarType::Null: return a;
    case VarType::Boolean: return Value::Bool(!a.AsBool());
    case VarType::Empty: return Value::Int(-1);
    case VarType::Integer: return Value::Int(static_cast<int16_t>(~a.AsInt()));
    default: return Value::Long(~ToLong(a));
    }
}

}  // namespace pf::script
