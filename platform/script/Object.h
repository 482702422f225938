#pragma once
// An object a script can reach: the host's named items, the Err object. Member names
// arrive lower-cased (the language ignores case).
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Errors.h"
#include "platform/script/Value.h"

namespace pf::script {

enum class InvokeKind {
    Method,  // obj.Name args  /  Call obj.Name(args): the result is dropped
    Get,     // x = obj.Name  /  x = obj.Name(args)
    Put,     // obj.Name = v  /  obj.Name(args) = v: the value is the last argument
};

class Object {
public:
    virtual ~Object() = default;
    virtual std::string TypeName() const = 0;
    virtual bool HasMember(std::string_view lname) const = 0;
    // Throws ScriptException (438 unknown member, 450 wrong argument count, ...).
    virtual Value Invoke(std::string_view lname, InvokeKind kind, std::vector<Value>& args) = 0;
    // The default member, read where a plain value is needed ("If Err Then").
    virtual bool HasDefault() const { return false; }
    virtual Value Default() { Throw(err::NotSupported); }
};

}  // namespace pf::script
