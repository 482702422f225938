/*
 * Declares the interpreter that executes a parsed script by recursing over its tree: the Exec
 * methods handle statements and the Eval methods compute expressions. Statements report early
 * exits through their Flow result. Variables live in a global map and in the local map of each
 * Frame, and frames_ holds the frames in call order. The public fields hold limits, host objects
 * and progress, and the service methods give built-in functions checks for size, memory and
 * errors.
 */
#pragma once
// Internal: the tree-walking interpreter behind Engine. Built-ins live in Builtins.cpp.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/Engine.h"

namespace pf::script {

struct Var {
    Value v;
    Value* ref = nullptr;  // a ByRef parameter: the caller's variable
    bool isConst = false;
    // Access goes through here because v is bypassed once ref is set; touching v directly would
    // miss the caller's variable. The variable behind ref has to outlive this one.
    Value& Get() { return ref ? *ref : v; }
};

struct Frame {
    // Not owned, so the procedure must outlive the frame.
    const Proc* proc = nullptr;  // null: top-level code
    std::unordered_map<std::string, Var> locals;
    bool resumeNext = false;
};

enum class Flow { Normal, ExitFor, ExitDo, ExitProc };

// Declared early because BuiltinFn names the class before its definition.
class Interpreter;
using BuiltinFn = Value (*)(Interpreter&, std::vector<Value>&);
struct Builtin {
    BuiltinFn fn;
    int minArgs, maxArgs;
};
const std::unordered_map<std::string, Builtin>& Builtins();
const std::unordered_map<std::string, Value>& BuiltinConstants();

class ErrObject;

class Interpreter {
public:
    Interpreter();
    ~Interpreter();

    // ---- configuration (Engine) --------------------------------------------------------
    Limits limits;
    ScriptSite* site = nullptr;
    std::function<double()> clock;
    struct Item {
        std::string name;
        ObjectPtr obj;
        bool global = false;
    };
    // Lookups must lower-case the name first, since the map itself compares keys exactly.
    std::map<std::string, Item> items;  // by lower-case name
    std::vector<std::string> globalItems;
    // Atomic, so another thread can set it while a script runs. lastError has no such protection.
    std::atomic<bool> cancel{false};
    std::optional<ScriptError> lastError;
    std::atomic<uint64_t> steps{0};  // read by other threads for progress

    bool Load(std::string_view source);
    bool Run();
    bool Call(std::string_view name, std::vector<Value>& args, Value* result);
    bool HasProcedure(std::string_view name) const;
    Value GetGlobal(std::string_view name) const;
    // Being const, it cannot replace prog_ or lastError; errors come back only in the returned
    // list.
    std::vector<ScriptError> Compile(std::string_view source) const;

    // ---- services for built-ins --------------------------------------------------------
    double Now() const;
    void CheckString(size_t length);        // 14 past the string cap
    void CheckArray(size_t elements);       // 7 past the array cap
    void Charge(size_t bytes);              // memory accounting; Stopped past the cap
    // Control does not come back to the caller, so no fallback value is needed after a call.
    [[noreturn]] void Stop(int number, const std::string& why);
    float Rnd(double arg);
    void Randomize(std::optional<double> seed);

private:
    struct ArgBinding;

    void Begin();
    bool Finish(const ScriptException* e);
    ScriptError MakeError(const ScriptException& e) const;
    void InitGlobals();

    // Needs at least one entry in frames_, because back() on an empty vector is undefined.
    Frame& Top() { return *frames_.back(); }
    void Tick();
    void CheckStack();
    size_t Measure() const;

    Flow ExecBlock(const Block& b);
    Flow Exec(const Stmt& s);
    Flow ExecFor(const ForStmt& s);
    Flow ExecForEach(const ForEachStmt& s);
    Flow ExecDo(const DoStmt& s);
    Flow ExecSelect(const SelectStmt& s);
    void ExecReDim(const ReDimStmt& s);
    void ExecCall(const CallStmt& s);
    void Assign(const Expr& target, Value v);

    Value Eval(const Expr& e);
    Value EvalName(const Expr& e);
    Value EvalCall(const Expr& e);
    ObjectPtr EvalObject(const Expr& e);
    std::vector<Value> EvalArgs(const std::vector<ExprPtr>& args);
    Value Index(const Value& container, const std::vector<Value>& subs, const std::string& name);
    // Takes unevaluated expressions, unlike CallBuiltin, because a ByRef parameter needs the
    // caller's variable and a computed Value would have lost it.
    Value CallProc(const Proc& p, const std::vector<ExprPtr>& args);
    Value Invoke(const Proc& p, std::vector<ArgBinding>& bound);
    Value CallBuiltin(const std::string& name, const Builtin& b, std::vector<Value>& args);

    Var* FindVar(const std::string& name);
    Var& CreateVar(const std::string& name);
    Var& LValueVar(const std::string& name, const std::string& spelled);
    ObjectPtr GlobalMemberOwner(const std::string& name);
    void StoreValue(Value& slot, const Value& v);
    void MakeDimmed(Var& var, const DimItem& d);

    std::unique_ptr<Program> prog_;
    std::string source_;
    std::unordered_map<std::string, Var> globals_;
    Frame topFrame_;
    // Non-owning pointers: a frame must leave this list before it is destroyed.
    std::vector<Frame*> frames_;
    std::shared_ptr<ErrObject> err_;
    // A steady clock, so changes to the system time do not distort measured durations.
    std::chrono::steady_clock::time_point start_;
    uintptr_t stackBase_ = 0;
    // Memory: what variables held at the last measure, what was allocated since, and the
    // temporaries an expression holds while it evaluates the rest (operands, arguments).
    size_t liveAtMeasure_ = 0, pending_ = 0, tempBytes_ = 0;
    struct TempHold;
    void CheckMemory();
    uint32_t rndSeed_ = 0x50000;
    float rndLast_ = 0;
    bool running_ = false;
    bool globalsReady_ = false;
};

}  // namespace pf::script
