#pragma once
// The hotkey-script engine: runs programs in the VBScript subset that hotkey scripts use.
//
//   pf::script::Engine engine;
//   engine.SetSite(&site);                             // message boxes, errors
//   engine.AddNamedItem("HotkeyScriptObject", obj);    // a pf::script::HostObject
//   if (engine.Load(text)) engine.Run();               // top-level code
//   engine.Call("Main", args);                         // or one Sub / Function
//
// One engine is used by one thread at a time; Cancel() may be called from any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Errors.h"
#include "platform/script/Object.h"
#include "platform/script/Value.h"

namespace pf::script {

// What a run may use. A run past a budget or a cap ends with an error of kind Stopped
// (memory: "Out of memory", nesting: "Out of stack space") that On Error cannot catch.
struct Limits {
    uint64_t maxSteps = 0;                  // statements and loop turns; 0: unlimited
    std::chrono::milliseconds maxTime{0};   // wall time of one Run / Call; 0: unlimited
    size_t maxStringLength = size_t{1} << 22;   // characters in one string ("Out of string space")
    size_t maxArrayElements = size_t{1} << 22;  // elements in one array
    size_t maxMemory = size_t{256} << 20;       // bytes held by the script's variables
    int maxCallDepth = 200;                 // nested Sub / Function calls
    size_t maxStackBytes = size_t{2} << 20; // native stack the interpreter may use
    int maxNesting = 100;                   // nesting of blocks and parentheses in the text
};

// The host side of message boxes and error reports. Headless hosts answer them.
class ScriptSite {
public:
    virtual ~ScriptSite() = default;
    // Returns the button pressed (vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7, ...).
    virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
        return 1;
    }
    // The text entered, or nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt,
                                                const std::string& title,
                                                const std::string& defaultText) {
        return std::nullopt;
    }
    // Every compile error of Load and every run-time error that ends a run.
    virtual void OnError(const ScriptError& error) {}
};

class Interpreter;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void SetSite(ScriptSite* site);  // not owned; null: no boxes, errors only in LastError
    void SetLimits(const Limits& limits);
    const Limits& GetLimits() const;
    // Local time as a date serial (days since 1899-12-30, time as the fraction), used by
    // Now, Date, Time, Timer and Randomize. Default: the system's local time.
    void SetClock(std::function<double()> now);

    // A host object reachable by name from scripts (case ignored). With globalMembers its
    // members are also reachable without the name.
    void AddNamedItem(const std::string& name, ObjectPtr object, bool globalMembers = false);
    void ClearNamedItems();

    // Test-compile: parses without running; every error with line and column, none if fine.
    std::vector<ScriptError> Compile(std::string_view source) const;

    // Parses and keeps the program, replacing any earlier one and its variables. Compile
    // errors go to the site (the first one) and LastError.
    bool Load(std::string_view source);
    // Runs the loaded program's top-level code. False after an error (see LastError).
    bool Run();
    bool Execute(std::string_view source) { return Load(source) && Run(); }
    // Calls a Sub or Function of the loaded program. ByRef parameters write back into args.
    bool Call(std::string_view name, std::vector<Value>& args, Value* result = nullptr);
    bool Call(std::string_view name) {
        std::vector<Value> none;
        return Call(name, none);
    }
    bool HasProcedure(std::string_view name) const;
    // A global variable of the loaded program after Run (Empty when absent).
    Value GetGlobal(std::string_view name) const;

    // Stops the run in progress as soon as it reaches its next step. Any thread.
    void Cancel();

    const std::optional<ScriptError>& LastError() const;
    uint64_t StepsUsed() const;

private:
    std::unique_ptr<Interpreter> impl_;
};

// Word lists for the script editor's colouring: each word preceded and followed by a space.
std::string_view KeywordList();
std::string_view ConstantList();
std::string_view FunctionList();

// A date serial for a local date and time (for clocks in tests and hosts).
double MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace pf::script
