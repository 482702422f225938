/*
 * Gives scripts a host object and a site whose effects can be read back from plain fields. A test
 * registers TestHost::obj with an engine and passes a TestSite to SetSite; script calls then run
 * the lambdas set up in the constructor, which write to out, calls and qty, while dialogs and
 * errors arrive at the site. Answers have to be queued before the script runs, and results are
 * read afterwards. Both objects must outlive the script's run.
 */
#pragma once
// A host for script tests: "Print" and "Log" collect output lines, message boxes are answered
// from a queue, and every call is recorded.
#include <deque>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/Engine.h"
#include "platform/script/HostObject.h"

namespace pf::script::test {

struct TestSite : ScriptSite {
    // Message boxes and input boxes share this list, so it also shows their order.
    std::vector<std::string> boxes;
    std::deque<int> answers;
    std::deque<std::optional<std::string>> inputs;
    std::vector<ScriptError> errors;
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
        boxes.push_back(prompt + "|" + std::to_string(buttons) + "|" + title);
        // An unprepared box returns 1 rather than reading from an empty queue.
        if (answers.empty()) return 1;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& def) override {
        boxes.push_back("input:" + prompt);
        if (inputs.empty()) return def;
        auto r = inputs.front();
        inputs.pop_front();
        return r;
    }
    void OnError(const ScriptError& e) override { errors.push_back(e); }
};

// The lambdas in obj capture this, so a copied or moved TestHost would still write to the old one.
// Keep it in place while obj is in use.
struct TestHost {
    std::string out;
    std::vector<std::string> calls;
    double last = 12.5;
    int32_t qty = 100;
    std::shared_ptr<HostObject> obj = std::make_shared<HostObject>("TestHost");

    TestHost() {
        // Joins the arguments with single spaces and ends the line; with no arguments it adds an
        // empty line.
        auto print = [this](Args a) {
            std::string line;
            for (size_t i = 0; i < a.size(); ++i) line += (i ? " " : "") + Text(a[i]);
            out += line + "\n";
            return Value();
        };
        obj->Method("Print", 0, 32, print);
        obj->Method("Log", 0, 32, print);
        obj->Method("Buy", 2, 2, [this](Args a) {
            calls.push_back("Buy(" + Text(a[0]) + "," + Text(a[1]) + ")");
            return Value::Long(static_cast<int32_t>(calls.size()));
        });
        obj->Method("GetBid", 0, 1, [this](Args a) {
            calls.push_back("GetBid");
            // The argument is in hundredths: 25 gives 10.25 - 0.25 = 10.
            return Value::Double(a.empty() ? 10.25 : 10.25 - a[0].ToNumber() / 100);
        });
        // Two ways to fail: a script exception with its own number, and a foreign C++ exception
        // that the engine has to turn into a script error.
        obj->Method("Fail", 0, 0, [](Args) -> Value { throw ScriptException(5, "Fail"); });
        obj->Method("Crash", 0, 0, [](Args) -> Value { throw std::runtime_error("host broke"); });
        obj->Property("Last", [this] { return Value::Double(last); });
        obj->Property("Qty", [this] { return Value::Long(qty); },
                      [this](const Value& v) { qty = v.ToInt32(); });
        obj->Property("Rows", [] {
            return Value::Arr(Array::FromList({Value::Str8("A"), Value::Str8("B")}));
        });
    }

    // Spells out values without a plain text form, so that Empty prints as <Empty> and cannot be
    // taken for an empty string. A null object pointer is the script's Nothing.
    static std::string Text(const Value& v) {
        switch (v.Type()) {
        case VarType::Null: return "<Null>";
        case VarType::Empty: return "<Empty>";
        case VarType::Object: return v.AsObj() ? "<Object>" : "<Nothing>";
        case VarType::Array: return "<Array>";
        default: return v.ToUtf8();
        }
    }
};

}  // namespace pf::script::test
