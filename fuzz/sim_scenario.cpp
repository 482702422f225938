// Scenario scripts of the simulated servers: any text is read whole or refused with a line,
// every step read is within its limits, and pattern matching stays bounded.
// link: sim net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/Scenario.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScenarioScript s = ParseScenario(text);
    if (!s.Ok()) {
        FUZZ_CHECK(s.steps.empty());
        FUZZ_CHECK(s.errorLine >= 1);
    }
    FUZZ_CHECK(s.steps.size() <= kMaxScenarioSteps);
    int lastLine = 0;
    for (const ScenarioStep& step : s.steps) {
        FUZZ_CHECK(step.line > lastLine);
        lastLine = step.line;
        FUZZ_CHECK(step.ms >= 0 && step.ms <= kMaxScenarioMs);
        if (step.op == ScenarioOp::Send) {
            FUZZ_CHECK(step.text.size() >= 3 && step.text.size() <= static_cast<size_t>(kMaxRequestLength));
            FUZZ_CHECK(step.text.front() == '\x01' && step.text.back() == '\x03');
            FUZZ_CHECK(step.text.find_first_of("\x01\x03", 1) == step.text.size() - 1);
        }
        if (step.op == ScenarioOp::Expect) {
            // A pattern always matches itself when it holds no wildcard; matching the script
            // text against it must terminate either way.
            if (step.text.find_first_of("*?") == std::string::npos) FUZZ_CHECK(MatchPattern(step.text, step.text));
            (void)MatchPattern(step.text, text.substr(0, 4096));
        }
    }
    return 0;
}
