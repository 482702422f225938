#pragma once
// HostObject: how a host exposes methods and properties to scripts.
//
//   auto obj = std::make_shared<pf::script::HostObject>("HotkeyScriptObject");
//   obj->Method("Buy", 2, 2, [&](pf::script::Args a) {
//       return pf::script::Value::Long(Send(a[0].ToInt32(), a[1].ToUtf8()));
//   });
//   obj->Property("Last", [&] { return pf::script::Value::Double(last); });      // read-only
//   obj->Property("Qty", [&] { return pf::script::Value::Long(qty); },
//                 [&](const pf::script::Value& v) { qty = v.ToInt32(); });        // read-write
//   engine.AddNamedItem("HotkeyScriptObject", obj);
//
// Member names ignore case. A callback may throw ScriptException to raise a script error.
#include <functional>
#include <map>
#include <span>
#include <string>

#include "platform/script/Object.h"

namespace pf::script {

using Args = std::span<const Value>;

class HostObject : public Object {
public:
    using MethodFn = std::function<Value(Args)>;
    using GetFn = std::function<Value()>;
    using SetFn = std::function<void(const Value&)>;

    explicit HostObject(std::string typeName) : typeName_(std::move(typeName)) {}

    // A method taking minArgs..maxArgs arguments; a Sub returns Empty.
    HostObject& Method(const std::string& name, int minArgs, int maxArgs, MethodFn fn);
    // A property; without a setter it is read-only (assigning raises error 382).
    HostObject& Property(const std::string& name, GetFn get, SetFn set = {});
    // The member read when the object is used as a plain value.
    HostObject& SetDefault(const std::string& name);

    std::string TypeName() const override { return typeName_; }
    bool HasMember(std::string_view lname) const override;
    Value Invoke(std::string_view lname, InvokeKind kind, std::vector<Value>& args) override;
    bool HasDefault() const override { return !default_.empty(); }
    Value Default() override;

private:
    struct Member {
        std::string name;
        bool isMethod = false;
        int minArgs = 0, maxArgs = 0;
        MethodFn method;
        GetFn get;
        SetFn set;
    };
    template <class F> static Value Call(F&& f);
    std::string typeName_;
    std::map<std::string, Member, std::less<>> members_;
    std::string default_;
};

}  // namespace pf::script
