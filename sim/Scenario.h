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
//   lock on|off                          the server lock '!' 'L' / 'U' to the main server's
//                                        sessions; later sessions are told at log-in while on
//   wait <ms>                            sleep
//
// The order server (to the main server's sessions):
//   orders auto|fill|hold|default        behaviour of the orders that follow (default: as configured)
//   orders refuse|market-refuse [REASON] refused by the order server or by the market (reason -5)
//   orders parts <n> <ms>                fill in n parts, one every ms
//   fill <tradeid|last> <shares> [price] a fill of an open order (price: the simulated one)
//   expire <tradeid>                     the market cancels an open order
//   account <kind> "<fields>"            an account message 'a'
//   balance <daytrading> <overnight> <cash>   the balance of each session's account
//   alert g|s|e "<fields>"               an alert row (g, s: the session's account goes first)
//   basket "<fields>"                    a basket line
//   bullet <symbol> <shares>             shares granted for bullet orders
//   grant <symbol> <shares>              the account's grant grows; its whole grant list
//                                        between markers, then 'k'
//   dropcopy U|T|V <symbol> B|S|T <shares> <price>   an order of the account entered elsewhere
//   alertevent [<name>|"<name>"]         an event of the general alert of that name (default:
//                                        the first) of each session's account, now
//   steer <symbol> <price>               the symbol's price heads there (0: walks freely)
//   rate <n>                             market data at n update frames a second over all
//                                        subscriptions together (0: each at the configured rate)
//
// Quoted texts take the escapes \xHH, \\ and \". A request frame is at most 2,048 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerFrame.h"

enum class ScenarioOp {
    Send, Expect, Connected, Drop, Refuse, Stall, Slow, Auto, Wait, Logoff, Clock,
    Orders, Fill, Expire, Account, Balance, Alert, Basket, Bullet, DropCopy, Lock, Grant,
    AlertEvent, Steer, Rate,
};

struct ScenarioStep {
    ScenarioOp op = ScenarioOp::Wait;
    ServerConnection server = ServerConnection::Main;
    std::string text;  // Send: the whole frame, SOH..ETX; Expect: the pattern; Clock: the region;
                       // AlertEvent: the alert's name; Steer: the symbol
    int ms = 0;
    bool on = true;    // Auto, Lock
    char letter = 0;   // Account: kind; Alert: kind; DropCopy: operation; Orders: the mode's first letter
    char side = 0;     // DropCopy
    int count = 0;     // Orders: parts or reason; Fill, Bullet, Grant, DropCopy: shares
    double numbers[3] = {0, 0, 0};  // Fill, DropCopy, Steer: price; Rate: frames a second; Balance: the three figures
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
