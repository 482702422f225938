#pragma once
// The position monitor's handling of one message from its ring (its worker's body): trades,
// level-1 bids and asks, level-1 records and participant quotes become rows or symbol-table
// updates in the monitor's list; the end of the log-in position snapshot asks the window to
// subscribe its whole table again.
//
// Threading: the worker thread of one monitor (or the user-interface thread in its place);
// the filter is the caller's copy.
#include "quotes/PositionMonitorListCtrl.h"
#include "quotes/PrintFilters.h"

enum class PositionMonitorAction {
    None,
    SubscribeAll,   // the position snapshot ended: the table is subscribed again
};

// `message` runs from SOH to ETX (length bytes). A message that is too short or of another
// kind does nothing.
PositionMonitorAction HandlePositionMonitorMessage(CPositionMonitorListCtrl& list, const prints::PrintFilter& filter,
                                                   const char* message, int length);
