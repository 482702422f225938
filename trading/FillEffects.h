#pragma once
// Pieces of the fill effects (CTradeEngine::ApplyFillEffects) that stand on their own: the
// outside-alert window's position message and the quote subscriptions of the windows that
// show positions.
//
// Threading: dispatcher thread; each window kind is walked under its own registry lock, one at
// a time.
#include <functional>
#include <string>
#include <string_view>

class CFormViewUpdateWnd;

// "\x01<4 add | 5 remove><symbol>,<0 stock | 2 futures>,<L | S>\x03" for the outside-alert
// window's long and short lists; a separator inside the symbol becomes a blank.
std::string WriteOutsideAlertPosition(bool add, std::string_view symbol, int market, char side);
// To the first registered outside-alert window only; 1 when there was one.
int SendOutsideAlertPosition(bool add, std::string_view symbol, int market, char side);

using CPositionMonitorHook = std::function<void(CFormViewUpdateWnd*, std::string_view symbol, int kind)>;

// Subscribes (or unsubscribes) the symbol's quotes of kind 0 stock, 1 option or 3 futures for
// every trade-manager, account-manager and info-bar window, and hands it to every position
// monitor through the hook; an option's underlying is also subscribed (kind 0) for the
// account managers.
void SubscribePositionSymbol(std::string_view symbol, int kind, std::string_view underlying,
                             const CPositionMonitorHook& monitorAdd);
void UnsubscribePositionSymbol(std::string_view symbol, int kind, std::string_view underlying,
                               const CPositionMonitorHook& monitorRemove);
