// The interpreter on arbitrary scripts under a small step budget and memory cap.
// link: platform_script
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/script/Engine.h"
#include "platform/script/HostObject.h"

namespace {

struct QuietSite : pf::script::ScriptSite {
    // Only the low three bits choose the answer: buttons 36 leaves 4 and gives 6, while 16 leaves
    // 0 and gives 1.
    int MsgBox(const std::string&, int buttons, const std::string&) override { return buttons & 7 ? 6 : 1; }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string& d) override {
        return d;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pf::script;
    if (size > 16384) return 0;
    static QuietSite site;
    static auto host = [] {
        auto o = std::make_shared<HostObject>("HotkeyScriptObject");
        o->Method("Print", 0, 8, [](Args) { return Value(); });
        o->Method("Buy", 2, 2, [](Args a) { return Value::Long(a[0].ToInt32()); });
        // The argument is optional, so emptiness is tested before a[0] is read; Buy takes exactly
        // two and needs no test.
        o->Method("GetBid", 0, 1, [](Args a) { return Value::Double(a.empty() ? 1.5 : a[0].ToNumber()); });
        o->Property("Last", [] { return Value::Double(12.5); });
        static Value qty;
        // The static value outlives the engine that set it, so an object is replaced by an empty
        // value instead of being kept.
        o->Property("Qty", [] { return qty; }, [](const Value& v) { qty = v.IsObject() ? Value() : CopyForStore(v); });
        return o;
    }();
    Engine engine;
    Limits l;
    l.maxSteps = 20000;
    l.maxTime = std::chrono::milliseconds(500);
    l.maxStringLength = 1 << 16;
    l.maxArrayElements = 1 << 16;
    l.maxMemory = 8 << 20;
    // Recursion is bounded twice, by 64 nested calls and by 512 KiB of stack, since a few deep
    // frames can cost more than many small ones.
    l.maxCallDepth = 64;
    l.maxStackBytes = 512 * 1024;
    engine.SetLimits(l);
    engine.SetSite(&site);
    // A fixed clock gives scripts that read the time the same result on every replay.
    engine.SetClock([] { return MakeDate(2026, 12, 14, 9, 30, 15); });
    engine.AddNamedItem("HotkeyScriptObject", host, true);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine.Load(text)) {
        // Top-level code runs before Main, which may rely on what it set up. The outcome is not
        // examined, so Main is called even after a failed run.
        engine.Run();
        if (engine.HasProcedure("Main")) {
            std::vector<Value> args;
            engine.Call("Main", args);
        }
    }
    return 0;
}
