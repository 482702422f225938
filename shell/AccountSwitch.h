#pragma once
// The account switch: the command that asks the main server for another of the offered
// accounts, and the reset of every account-dependent state when the server accepts (reply '5').
//
// ResetAccountState, in this order:
//   1. the requested account becomes the selected one; g_AccountSwitchRequested and
//      g_LoginDataDone are cleared (order windows refuse orders until the server sends the new
//      account's data);
//   2. the reset hooks of the ChartData phase (the chart data service's account values);
//   3. the hooks of the WindowSubscriptions phase (trade-manager, account-manager and bullet
//      windows leave the position symbols of the old account), then every trade-manager window
//      gets the internal message SOH 0x1D ETX and refreshes its pages;
//   4. the hooks of the TradeEngine phase (the engine's lists in their order, general alerts,
//      price alerts; the price alerts' subscriptions are released with ReleasePriceAlertSymbols;
//      the reserve and trigger orders stay on a new log-in to the same account, see
//      AccountResetKeepsClientOrders);
//   5. g_ServerLock and g_OrderSnapshotStarted cleared;
//   6. the available routes emptied: no route until the server sends the list again;
//   7. the order windows ("Stocks", "Options", "OptionOrderBox", "Futures", "FuturesDome",
//      bullet) get SOH '!' 'U' ETX and SOH '!' ',' ETX, the info bars SOH 0x07 ETX.
// Subsystems built later (trade engine, alerts, chart data, order windows) register their hooks
// at start-up; each registry and list is locked by its own code, one at a time.
//
// Threading: hooks are added at start-up (any thread, under a lock); ResetAccountState runs on
// the dispatcher thread and calls the hooks there, outside that lock. RunAccountSwitchCommand
// runs on the user-interface thread.
#include <functional>
#include <string>
#include <vector>

enum class AccountResetPhase { ChartData, WindowSubscriptions, TradeEngine };

// Adds a hook; hooks of one phase run in the order they were added.
void AddAccountResetHook(std::function<void()> hook, AccountResetPhase phase = AccountResetPhase::TradeEngine);
// Removes every hook and forgets the last account (tests, shutdown).
void ClearAccountResetHooks();

// Reply '5' after a requested switch, on the dispatcher thread.
void ResetAccountState();

// True only while the reset's hooks run for a new log-in of the same user to the same account as
// the last reset (a reconnect): the server still works the orders of the client-held reserve and
// trigger orders, so those stay. A switch, another user or the first log-in resets them.
bool AccountResetKeepsClientOrders();

// For the price alerts' reset: sends the Level I cancellation "SOH D,1,1,<symbol> ETX" to the
// main server for each symbol that no window of the main table holds with Level I and that no
// chart or quote-exchange client uses. Returns the number sent.
int ReleasePriceAlertSymbols(const std::vector<std::string>& symbols);

// Command 33068 (口座切り替え): marks the switch as requested and runs the account selection
// without its stop-on-close; a cancelled selection withdraws the request.
void RunAccountSwitchCommand();
