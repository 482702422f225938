#pragma once
// Level I quotes of one symbol for a window that values the account's positions (trade
// manager, account manager, info bar): the trade engine subscribes the window when a position
// opens and removes it when the position closes. Kinds: 0 stock (main table, 0x01), 1 option
// (option table, 0x100), 3 futures (option table, 0x200); any other kind does nothing.
//
// SubscribeQuoteForWindow lives with the subscription tables (net/Subscriptions.h): it adds
// the window and sends the request every time, also when the symbol is held already.
//
// Threading: any thread; the tables take their own locks, so a caller may hold a window
// registry's lock.
#include <string_view>

#include "net/Subscriptions.h"

// Removes the window's subscription of the symbol. Sends nothing itself: the table cancels
// the data when no window, chart, quote-exchange client or price alert uses it any more.
void UnsubscribeQuoteForWindow(CFormViewUpdateWnd* window, std::string_view symbol, int kind);
