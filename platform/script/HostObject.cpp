/*
 * Keeps a table of host callbacks and runs the right one when a script calls a method or reads or
 * writes a property. Method, Property and SetDefault fill the table under lower-cased names, and
 * Invoke expects names already lower-cased. Invoke checks the access kind and argument count
 * first, then goes through Call, which turns a callback's C++ exceptions into script errors.
 * Default is a plain read of the member named by SetDefault.
 */
#include "platform/script/HostObject.h"

#include "platform/script/Convert.h"

namespace pf::script {

HostObject& HostObject::Method(const std::string& name, int minArgs, int maxArgs, MethodFn fn) {
    Member m;
    m.name = name;
    m.isMethod = true;
    m.minArgs = minArgs;
    m.maxArgs = maxArgs;
    m.method = std::move(fn);
    // Registering a name again replaces the earlier member, even a property by a method; names
    // differing only in case count as the same.
    members_[Lower8(name)] = std::move(m);
    return *this;
}

HostObject& HostObject::Property(const std::string& name, GetFn get, SetFn set) {
    Member m;
    m.name = name;
    m.get = std::move(get);
    m.set = std::move(set);
    members_[Lower8(name)] = std::move(m);
    return *this;
}

HostObject& HostObject::SetDefault(const std::string& name) {
    default_ = Lower8(name);
    return *this;
}

bool HostObject::HasMember(std::string_view lname) const { return members_.find(lname) != members_.end(); }

Value HostObject::Default() {
    std::vector<Value> none;
    return Invoke(default_, InvokeKind::Get, none);
}

// A callback's own exception becomes script error 51, which On Error can handle.
template <class F> Value HostObject::Call(F&& f) {
    try {
        return f();
    } catch (const ScriptException&) {
        // ScriptException is itself a std::exception, so it must be caught first or its number
        // would be lost to 51.
        throw;
    } catch (const std::exception& e) {
        throw ScriptException(51, e.what());
    }
}

// Methods accept Get as well as Method, because a call inside an expression arrives as Get.
Value HostObject::Invoke(std::string_view lname, InvokeKind kind, std::vector<Value>& args) {
    auto it = members_.find(lname);
    if (it == members_.end()) Throw(err::NotSupported, typeName_ + "." + std::string(lname));
    Member& m = it->second;
    if (m.isMethod) {
        if (kind == InvokeKind::Put) Throw(err::NotSupported, m.name);
        if (static_cast<int>(args.size()) < m.minArgs || static_cast<int>(args.size()) > m.maxArgs)
            Throw(err::WrongArgs, m.name);
        // Hosts get plain values: objects with a default member give that value.
        for (Value& a : args)
            if (a.IsObject() && a.AsObj() && a.AsObj()->HasDefault()) a = Deref(a);
        return Call([&] { return m.method(Args(args.data(), args.size())); });
    }
    if (kind == InvokeKind::Put) {
        if (!m.set) Throw(err::SetNotSupported, m.name);
        // The assigned value comes last in args, so obj.Prop(1) = 5 arrives as two arguments and
        // is refused.
        if (args.size() != 1) Throw(err::WrongArgs, m.name);
        Call([&] { m.set(args[0]); return Value(); });
        return {};
    }
    Value v = Call([&] { return m.get(); });
    if (args.empty()) return v;
    // A property holding an array may be subscripted: obj.Rows(2).
    if (!v.IsArray()) Throw(err::WrongArgs, m.name);
    // The getter has already run without arguments; the subscripts then pick one element of the
    // array it returned.
    std::vector<int32_t> subs;
    for (const Value& a : args) subs.push_back(ToLong(a));
    const Array& arr = *v.AsArr();
    return arr.data[arr.Index(subs)];
}

}  // namespace pf::script
