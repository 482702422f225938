#pragma once
// The load probe: what a measuring script (scripts/busy_minute.py) needs from inside the running
// program, off unless KV_PROBE_LOG names a file. It writes to that file, one line per event,
// times on the machine's monotonic clock in nanoseconds (the simulator's stamps and the
// script's keys read the same clock):
//
//   kinds <name>...                            once: the order of the kinds in a tally line
//   tally <ns> <received...> <dispatched...> <window-lost...> <ring received taken dropped
//         rejected pending>                    every second: the frame counts by kind
//   window <ns> <kind> <symbol>                each window the probe opened
//   xwindow <ns> <id>                          the main frame's X window, given the keyboard
//   ready <ns> <windows>                       the windows are open and the keys may start
//   press <ns> B|S                             a key from the X server reached a widget
//   row <ns> <price> <volume> <painted ns>     a trade row of the first time-and-sales window:
//                                              when the repaint that first painted it flushed
//                                              the frame's pixels (and when it was painted)
//
// KV_PROBE_WINDOWS=<n> opens the first n (at most 50) of a fixed set of live windows once the
// log-in is done: a stock box, a time-and-sales window, a market view of 200 symbols, the four
// books, the trade manager, the ticker, the futures DOM, charts and tick charts, then more of
// each. KV_PROBE_KEYS=<ms> readies the first stock box for keys that the script sends through
// the X server: F6 buys 100 at the ask + 0.25 and F7 sells 100 at the bid - 0.25 (the probe
// writes the two bindings and their templates to the working folder's hotkey files before the
// start); every ms it writes what the box said and keeps its symbol entry focused.
//
// Threading: Start and Stop on the user-interface thread; the probe's thread only posts to it.
#include <memory>

class CClientApp;
namespace kvqt {
class Presenter;
}

class CLoadProbe;
struct LoadProbeDeleter {
    // Stops the probe's thread and closes the log; before the presenter goes.
    void operator()(CLoadProbe* probe) const;
};
using LoadProbePtr = std::unique_ptr<CLoadProbe, LoadProbeDeleter>;

// Null when KV_PROBE_LOG is not set. Call before the application's InitInstance (the hotkey
// files are written then) and reset it once the loop has ended.
LoadProbePtr StartLoadProbe(CClientApp& app, kvqt::Presenter& presenter);
