#pragma once
// Scenario scripts: the exact steps an end-to-end test wants the simulated servers to take.
//
// One step per line; '#' starts a comment line; blank lines are skipped. Servers are named
// gateway, main, option or chart. Times are milliseconds (0..600000).
//
//   send <server> "<frame>"              send a frame (SOH and ETX are added when missing)
//   expect <server> "<pattern>" [ms]     wait (default 2000 ms) for the next request from the
//                                        client on that server matching the pattern: '*' any
//                                        run, '?' any one byte, matched against the frame
//                                        without SOH and ETX
//   connected <server> [ms]              wait for a new client connection on that server
//   drop <server>                        close the client connections of that server
//   refuse <server> <ms>                 stop listening for a while: connects are refused
//   stall <server> <ms>                  stop reading and sending for a while
//   slow <server> <ms>                   delay every later frame to that server by ms (0: off)
//   logoff                               the forced log-off to every main connection
//   clock [REGION]                       a market-clock frame (default US) to the main server's
//                                        sessions
//   auto on|off                          automatic answers (session, market data) on or off
//   wait <ms>                            sleep
//
// Quoted texts take the escapes \xHH, \\ and \". A request frame is at most 2,048 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerFrame.h"

enum class ScenarioOp { Send, Expect, Connected, Drop, Refuse, Stall, Slow, Auto, Wait, Logoff, Clock };

struct ScenarioStep {
    ScenarioOp op = ScenarioOp::Wait;
    ServerConnection server = ServerConnection::Main;
    std::string text;  // Send: the whole frame, SOH..ETX; Expect: the pattern; Clock: the region
    int ms = 0;
    bool on = true;    // Auto
    int line = 0;      // line of the script, from 1
};

struct ScenarioScript {
    std::vector<ScenarioStep> steps;
    std::string error;  // empty when the script was read whole
    int errorLine = 0;
    bool Ok() const { return error.empty(); }
};

inline constexpr size_t kMaxScenarioSteps = 10000;
inline constexpr int kMaxScenarioMs = 600000;

ScenarioScript ParseScenario(std::string_view text);

// Glob match of `text` against `pattern` ('*' any run, '?' any one byte); no escapes.
bool MatchPattern(std::string_view pattern, std::string_view text);

// The frame without its SOH and ETX, as patterns see it.
std::string_view FrameBody(std::string_view frame);

const char* ServerName(ServerConnection c);
