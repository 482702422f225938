#!/usr/bin/env python3
"""The busiest minute of a trading day, measured in the real program.

Starts Kestrelvane PRO under Xvfb against kvsim, logged in, with 50 live windows (stock boxes,
the four books, a market view of 200 symbols, time and sales, the ticker, the futures DOM, charts
and tick charts, the trade manager; the program's load probe opens them, app/LoadProbe.h), then
drives kvsim's feed at each of the given rates (market data frames a second over all
subscriptions) for a phase each, while a hotkey buys or sells 100 shares in the first stock box
every few hundred milliseconds (marketable limits, so fills follow): the key is pressed and
released through the X server (the XTest extension, as a keyboard's key comes; libXtst), into
the program's main window. For each phase it reports:

  - the feed rate asked and the rate kvsim sent (what the program received a second; what
    kvsim dropped for a slow reader, over the whole run, is in "lost");
  - CPU of each of the program's threads and of kvsim, as a share of one core;
  - resident memory (highest and at the end);
  - frames by kind: received from the sockets, handed on by the dispatcher, lost in the
    receive ring (received - dispatched) and lost in the windows' rings;
  - keypress to order: from the key's being sent to the X server to the order's arrival in
    kvsim (p50, p99, max), and of it the wait until Qt handed the key to a widget;
  - trade to screen: from kvsim queueing a trade of MSFT to the flush of the pixels of the
    repaint that first painted its row in the time-and-sales window (p50, p99, max);

and the goals at the first rate: nothing but quotes lost, keypress to order p99 under
20 ms, trade to screen p99 under 100 ms, the user-interface thread under 60% of a core,
resident memory under 300 MB. Times are on the machine's monotonic clock in both programs.

  scripts/busy_minute.py [build-dir]      (default build/release; KV_BUILD_DIR also works)

Options: --rates 44000,100000  --seconds 60  --settle 45 (seconds from start to the first
phase)  --windows 50  --key-ms 250  --display :N (default: a free display Xvfb picks)
--keep DIR (keep the logs there)  --check (exit 1 when a protected frame was lost, a
measurement has no samples, or the measurement cannot run; the test command's smoke uses it).
Without Xvfb, libXtst or the built programs, or with the display given taken, it says so and
exits 0 (1 with --check).
"""
import ctypes
import ctypes.util
import threading
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAMP_SYMBOL = "USMSFT"
GOALS = {"key_p99_ms": 20.0, "screen_p99_ms": 100.0, "ui_core_pct": 60.0, "rss_mb": 300.0}


def now_ns():
    return time.monotonic_ns()


def percentile(values, p):
    if not values:
        return None
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p / 100.0))]


def fmt_ms(ns):
    return "-" if ns is None else "%.2f ms" % (ns / 1e6)


class Threads:
    """utime+stime of every thread of a process, from /proc."""

    @staticmethod
    def snapshot(pid):
        out = {}
        try:
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            return out
        for tid in tids:
            try:
                with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                    stat = f.read()
                with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                    comm = f.read().strip()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            out[int(tid)] = (int(fields[11]) + int(fields[12]), comm)
        return out

    @staticmethod
    def process_ticks(pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                stat = f.read()
        except OSError:
            return 0
        fields = stat[stat.rindex(")") + 2:].split()
        return int(fields[11]) + int(fields[12])


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class XKeys:
    """Keys through the X server: the XTest extension of libXtst, on a connection of our own."""

    XK = {"F6": 0xFFC3, "F7": 0xFFC4}

    def __init__(self, display):
        self.x11 = self.xtst = None
        self.dpy = None
        x11 = ctypes.util.find_library("X11")
        xtst = ctypes.util.find_library("Xtst")
        if not x11 or not xtst:
            raise OSError("libX11 or libXtst is not installed")
        self.x11 = ctypes.CDLL(x11)
        self.xtst = ctypes.CDLL(xtst)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XFlush", "XCloseDisplay", "XSync"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        self.xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise OSError("cannot open display " + display)
        n = [ctypes.c_int() for _ in range(4)]
        if not self.xtst.XTestQueryExtension(self.dpy, *[ctypes.byref(x) for x in n]):
            raise OSError("the X server has no XTest extension")
        self.codes = {k: self.x11.XKeysymToKeycode(self.dpy, v) for k, v in self.XK.items()}

    def focus(self):
        w, r = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.dpy, ctypes.byref(w), ctypes.byref(r))
        return w.value

    def set_focus(self, window):
        self.x11.XSetInputFocus(self.dpy, window, 2, 0)  # RevertToParent, CurrentTime
        self.x11.XSync(self.dpy, 0)

    def press(self, name):
        code = self.codes[name]
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


class KeySender(threading.Thread):
    """Once the probe says the windows are ready, F6 (buy) and F7 (sell) in turn every period,
    each timed just before it goes to the X server; the main window keeps the keyboard."""

    def __init__(self, keys, probe_log, period_ms):
        super().__init__(daemon=True)
        self.x, self.probe_log, self.period = keys, probe_log, period_ms / 1000.0
        self.sent = []          # (ns, B|S)
        self.refocused = 0      # times the keyboard had gone elsewhere
        self.stop = threading.Event()

    def ready_window(self):
        window = ready = None
        if os.path.exists(self.probe_log):
            with open(self.probe_log, errors="replace") as f:
                for line in f:
                    w = line.split()
                    if w[:1] == ["xwindow"] and len(w) == 3:
                        window = int(w[2])
                    elif w[:1] == ["ready"]:
                        ready = True
        return window if ready else None

    def run(self):
        window = None
        while window is None and not self.stop.wait(0.2):
            window = self.ready_window()
        if window is None:
            return
        self.x.set_focus(window)
        nxt = time.monotonic() + self.period
        seq = 0
        while not self.stop.wait(max(0.0, nxt - time.monotonic())):
            if self.x.focus() != window:
                self.refocused += 1
                self.x.set_focus(window)
            buy = seq % 2 == 0
            self.sent.append((now_ns(), "B" if buy else "S"))
            self.x.press("F6" if buy else "F7")
            seq += 1
            nxt += self.period


def read_probe(path):
    kinds, tallies, keys, rows, ready = [], [], [], [], None
    read_probe.rings = []
    read_probe.presses = []
    if not os.path.exists(path):
        return kinds, tallies, keys, rows, ready
    with open(path, errors="replace") as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "kinds":
                kinds = w[1:]
            elif w[0] == "tally" and kinds and len(w) == 2 + 3 * len(kinds) + 5:
                tallies.append((int(w[1]), [int(x) for x in w[2:]]))
            elif w[0] == "key" and len(w) == 4:
                keys.append((int(w[1]), w[3]))
            elif w[0] == "row" and len(w) == 5:
                rows.append((int(w[1]), w[2], w[3], int(w[4])))
            elif w[0] == "press" and len(w) == 3:
                read_probe.presses.append((int(w[1]), w[2]))
            elif w[0] == "rings" and len(w) % 2 == 0:
                read_probe.rings.append((int(w[1]), dict(zip(w[2::2], (int(x) for x in w[3::2])))))
            elif w[0] == "ready":
                ready = int(w[1])
    return kinds, tallies, keys, rows, ready


def read_stamps(path):
    orders, trades, connections = [], [], []
    if not os.path.exists(path):
        return orders, trades, connections
    last_volume = None
    with open(path, errors="replace") as f:
        for line in f:
            w = line.split(" ", 3)
            if w[0] == "order" and len(w) >= 3:
                # S,<symbol>,<underlying>,<account>,<price>,<quantity>,<side>,...
                f_ = w[2].split(",")
                orders.append((int(w[1]), f_[6] if len(f_) > 6 else "?"))
            elif w[0] == "trade" and len(w) == 4:
                # 2<sub-kind><symbol>,<centre>,<price>,<size or the day's volume>,<time>[,<volume>]
                f_ = w[3].strip().split(",")
                if len(f_) < 5 or len(f_[0]) < 2:
                    continue
                try:
                    price = float(f_[2])
                    third = int(f_[3])
                except ValueError:
                    continue
                if f_[0][1] == "1":
                    size = third - last_volume if last_volume is not None else None
                    last_volume = third
                else:
                    size = third
                    if len(f_) > 5:
                        try:
                            last_volume = int(f_[5])
                        except ValueError:
                            pass
                trades.append((int(w[1]), price, size))
            elif w[0] == "connection":
                connections.append(line.strip())
    return orders, trades, connections


def key_latencies(keys, orders, t0, t1, window_ns=5 * 10**9):
    """Each key's order: the orders come in the keys' order, buys and sells taking turns, so a
    key takes the next order after it when that one is of its side (within five seconds)."""
    out, lost = [], 0
    oi = 0
    for t, side in keys:
        while oi < len(orders) and orders[oi][0] < t:
            oi += 1
        found = oi < len(orders) and orders[oi][1] == side and orders[oi][0] - t < window_ns
        if found:
            oi += 1
        if not (t0 <= t < t1):
            continue
        if found:
            out.append(orders[oi - 1][0] - t)
        else:
            lost += 1
    return out, lost


def screen_latencies(trades, rows, t0, t1):
    """Rows matched in order to the trades they show (price and size); a trade the tape did not
    show (dropped, filtered, a bad print) is passed over."""
    out = []
    ti = 0
    lookahead = 400
    for t, price_text, volume_text, _painted in rows:
        try:
            price = float(price_text)
            volume = int(volume_text)
        except ValueError:
            continue
        for j in range(ti, min(len(trades), ti + lookahead)):
            tt, p, s = trades[j]
            if tt > t:
                break
            if abs(p - price) < 1e-6 and (s is None or s == volume):
                if t0 <= tt < t1:
                    out.append(t - tt)
                ti = j + 1
                break
    shown = sum(1 for tt, _p, _s in trades if t0 <= tt < t1)
    return out, shown


def tally_at(tallies, t):
    best = None
    for ts, vals in tallies:
        if ts <= t:
            best = (ts, vals)
        else:
            break
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build", nargs="?", default=os.environ.get("KV_BUILD_DIR", os.path.join(HERE, "build/release")))
    ap.add_argument("--rates", default="44000,100000")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--settle", type=float, default=45)
    ap.add_argument("--windows", type=int, default=50)
    ap.add_argument("--key-ms", type=int, default=250)
    ap.add_argument("--base-rate", type=int, default=1000)
    ap.add_argument("--display", default="auto")
    ap.add_argument("--keep")
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    build = a.build if os.path.isabs(a.build) else os.path.join(HERE, a.build)
    program = os.path.join(build, "app/KestrelvanePRO")
    sim = os.path.join(build, "sim/main/kvsim")
    rates = [int(r) for r in a.rates.split(",") if r]

    def skip(why):
        print("busy-minute measurement cannot run: " + why)
        sys.exit(1 if a.check else 0)

    if shutil.which("Xvfb") is None:
        skip("Xvfb is not installed")
    if not ctypes.util.find_library("Xtst") or not ctypes.util.find_library("X11"):
        skip("libXtst or libX11 is not installed (the keys go through the X server)")
    for p in (program, sim):
        if not os.access(p, os.X_OK):
            skip(p + " is not built")
    if a.display != "auto" and os.path.exists("/tmp/.X11-unix/X" + a.display.lstrip(":")):
        skip("display %s is in use" % a.display)

    work = a.keep or tempfile.mkdtemp(prefix="kv-busy-")
    os.makedirs(work, exist_ok=True)
    procs = []

    a.stoppers = []

    def cleanup():
        # The keys' connection goes before its X server does (Xlib ends a program whose server went).
        for stop in a.stoppers:
            stop()
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)

    try:
        rc = run(a, work, procs, program, sim, rates)
    finally:
        cleanup()
    if rc == 2:
        skip("the X server could not be started or reached")
    return rc


def start_xvfb(a, work, procs):
    """The display Xvfb serves, or None. "auto": a free one, which Xvfb picks and writes to a pipe."""
    log = open(os.path.join(work, "xvfb.log"), "w")
    args = ["-screen", "0", "1920x1200x24", "-nolisten", "tcp"]
    if a.display != "auto":
        xsock = "/tmp/.X11-unix/X" + a.display.lstrip(":")
        x = subprocess.Popen(["Xvfb", a.display] + args, stdout=log, stderr=subprocess.STDOUT)
        procs.append(x)
        for _ in range(100):
            if os.path.exists(xsock):
                return a.display
            if x.poll() is not None:
                break
            time.sleep(0.1)
        return None
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w)] + args, stdout=log, stderr=subprocess.STDOUT, pass_fds=(w,))
    procs.append(x)
    os.close(w)
    text = b""
    deadline = time.time() + 15
    while time.time() < deadline and not text.endswith(b"\n"):
        chunk = os.read(r, 32)
        if not chunk:
            break
        text += chunk
    os.close(r)
    return ":" + text.decode().strip() if text.strip().isdigit() else None


def run(a, work, procs, program, sim, rates):
    display = start_xvfb(a, work, procs)
    if display is None:
        print(open(os.path.join(work, "xvfb.log"), errors="replace").read()[-2000:])
        return 2
    try:
        xkeys = XKeys(display)
    except OSError as e:
        print("keys through the X server: %s" % e)
        return 2
    a.stoppers.append(xkeys.close)

    scenario = os.path.join(work, "phases.txt")
    with open(scenario, "w") as f:
        f.write("wait %d\n" % int(a.settle * 1000))
        for r in rates:
            f.write("rate %d\nwait %d\n" % (r, int(a.seconds * 1000)))
        f.write("rate 0\nwait 600000\n")
    stamps = os.path.join(work, "stamps.log")
    sim_log = os.path.join(work, "kvsim.log")
    sim_out = os.path.join(work, "kvsim.ports")
    kv = subprocess.Popen([sim, "--gateway-port", "0", "--market-rate", str(a.base_rate), "--stamps", stamps,
                           "--stamp-symbol", STAMP_SYMBOL, "--scenario", scenario],
                          cwd=work, stdout=open(sim_out, "w"), stderr=open(sim_log, "w"))
    procs.append(kv)
    port = None
    for _ in range(100):
        with open(sim_out) as f:
            m = re.search(r"^gateway (\d+)", f.read(), re.M)
        if m:
            port = m.group(1)
            break
        if kv.poll() is not None:
            break
        time.sleep(0.1)
    if port is None:
        print("kvsim did not start:\n" + open(sim_log).read())
        return 1
    with open(os.path.join(work, "KestrelvanePRO.ini"), "w") as f:
        # The link server on any free port: two runs at once (or a GUI suite beside) never share one.
        f.write("[Gateway]\nCount=1\nHost1=127.0.0.1\nPort1=%s\n[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=0\n"
                "[LinkServer]\nPort=0\n" % port)
    for name in ("Currency.csv", "FuturesInfo.txt", "dictionary.ini"):
        src = os.path.join(HERE, "sim/data", name)
        if os.path.exists(src):
            shutil.copy(src, work)
    probe_log = os.path.join(work, "probe.log")
    env = dict(os.environ, DISPLAY=display, KV_DEMO_USER="demo", KV_DEMO_ACCOUNT="DEMO0001", KV_PROBE_LOG=probe_log,
               KV_PROBE_WINDOWS=str(a.windows), KV_PROBE_KEYS=str(a.key_ms))
    client = subprocess.Popen([program], cwd=work, env=env, stdout=open(os.path.join(work, "program.log"), "w"),
                              stderr=subprocess.STDOUT)
    procs.append(client)
    pid = client.pid
    started = now_ns()
    sender = KeySender(xkeys, probe_log, a.key_ms)
    a.stoppers.insert(0, lambda: (sender.stop.set(), sender.join(5)))
    sender.start()

    # Phase marks: kvsim's log says each rate as it takes it.
    marks = []       # (ns, rate)
    samples = []     # (ns, threads snapshot, process ticks, kvsim ticks)
    rss = []         # (ns, kB)
    seen = 0
    deadline = time.time() + a.settle + len(rates) * a.seconds + 120
    while time.time() < deadline:
        if client.poll() is not None:
            print("the program ended early (exit %s); its log:" % client.returncode)
            print(open(os.path.join(work, "program.log"), errors="replace").read()[-4000:])
            return 1
        with open(sim_log, errors="replace") as f:
            lines = f.read().splitlines()
        for line in lines[seen:]:
            m = re.search(r"market rate (\d+) a second", line)
            if m:
                t = now_ns()
                marks.append((t, int(m.group(1))))
                samples.append((t, Threads.snapshot(pid), Threads.process_ticks(pid), Threads.process_ticks(kv.pid)))
        seen = len(lines)
        rss.append((now_ns(), rss_kb(pid)))
        if len(marks) == len(rates) + 1:
            break
        time.sleep(0.25)
    else:
        print("kvsim did not run its phases in time")
        return 1
    # Let the rings drain, then the last tally shows what was lost for good.
    time.sleep(3)
    sender.stop.set()
    sender.join(5)
    rss.append((now_ns(), rss_kb(pid)))
    marks.append((now_ns(), -1))
    kv.send_signal(signal.SIGTERM)
    try:
        kv.wait(10)
    except subprocess.TimeoutExpired:
        pass
    client.send_signal(signal.SIGTERM)
    try:
        client.wait(15)
    except subprocess.TimeoutExpired:
        client.kill()

    return report(a, work, rates, marks, samples, rss, probe_log, stamps, started, sender)


def report(a, work, rates, marks, samples, rss, probe_log, stamps, started, sender):
    hz = os.sysconf("SC_CLK_TCK")
    kinds, tallies, _probe_keys, rows, ready = read_probe(probe_log)
    keys = sender.sent
    # The keys' send times, beside the program's trace (KV_UI_TRACE) and probe log.
    with open(os.path.join(work, "keys.log"), "w") as f:
        for t, side in keys:
            f.write("%d %s\n" % (t, side))
    orders, trades, connections = read_stamps(stamps)
    nk = len(kinds)
    failures = []
    print("Kestrelvane PRO under a busy feed: %d windows, a key through the X server every %d ms, logs in %s"
          % (a.windows, a.key_ms, work if a.keep else "(removed)"))
    print("Machine: %d cores, load average %s at the end" % (os.cpu_count() or 0, " ".join("%.1f" % x for x in os.getloadavg())))
    if sender.refocused:
        print("note: the main window had lost the keyboard %d times and was given it back" % sender.refocused)
    # What kvsim could not send the program's main connection (its outbound buffer full: a slow
    # reader), over the whole run; kvsim says it only as it ends.
    sim_dropped = sim_sent = None
    for c in connections:
        m = re.match(r"connection \d+ main sent (\d+) dropped (\d+)", c)
        if m:
            sim_sent = (sim_sent or 0) + int(m.group(1))
            sim_dropped = (sim_dropped or 0) + int(m.group(2))
    if ready is None:
        failures.append("the probe never said its windows were ready")
    elif ready > marks[0][0]:
        print("note: the windows were ready %.1f s after the first phase began" % ((ready - marks[0][0]) / 1e9))
    first = {}
    keys_matched = rows_matched = 0
    for i, rate in enumerate(rates):
        t0, t1 = marks[i][0], marks[i + 1][0]
        secs = (t1 - t0) / 1e9
        (_, s0, p0, k0), (_, s1, p1, k1) = samples[i], samples[i + 1]
        a0, a1 = tally_at(tallies, t0), tally_at(tallies, t1)
        sent_rate = None
        if a0 and a1 and nk:
            sent_rate = sum(y - x for x, y in zip(a0[1][0:nk], a1[1][0:nk])) / (((a1[0] - a0[0]) / 1e9) or 1)
        # What the program received of kvsim's feed: kvsim's own drops for a slow reader are
        # whole-run counts, given apart below.
        print("\n== %d market frames a second asked, %s received from kvsim, %.1f s"
              % (rate, "-" if sent_rate is None else "%.0f" % sent_rate, secs))
        print("CPU, share of one core:")
        threads = []
        for tid, (ticks, comm) in s1.items():
            before = s0.get(tid, (0, comm))[0]
            threads.append((100.0 * (ticks - before) / hz / secs, comm, tid))
        threads.sort(reverse=True)
        # The main thread (the lowest id, the process's own) runs the user interface.
        ui_tid = min(s1) if s1 else -1
        ui = next((pct for pct, _c, tid in threads if tid == ui_tid), 0.0)
        shown = [t for t in threads if t[0] >= 0.5][:15]
        for pct, comm, tid in shown:
            print("  %7.2f%%  %s (tid %d)%s" % (pct, comm, tid, "  <- user-interface thread" if tid == ui_tid else ""))
        rest = threads[len(shown):]
        if rest:
            print("  %7.2f%%  %d other threads" % (sum(t[0] for t in rest), len(rest)))
        print("  %7.2f%%  KestrelvanePRO, all threads" % (100.0 * (p1 - p0) / hz / secs))
        print("  %7.2f%%  kvsim" % (100.0 * (k1 - k0) / hz / secs))
        phase_rss = [kb for t, kb in rss if t0 <= t <= t1] or [0]
        print("Resident memory: highest %.1f MB, at the end %.1f MB" % (max(phase_rss) / 1024, phase_rss[-1] / 1024))
        lost_protected = trades_lost = books_lost = ring_dropped = 0
        if a0 and a1 and nk:
            d = [y - x for x, y in zip(a0[1], a1[1])]
            span = (a1[0] - a0[0]) / 1e9 or 1
            print("Frames (%.1f s between tallies; %.0f received a second):" % (span, sum(d[0:nk]) / span))
            print("  %-16s %12s %12s %12s %12s" % ("kind", "received", "dispatched", "ring lost", "window lost"))
            for k in range(nk):
                rec, dis, win = d[k], d[nk + k], d[2 * nk + k]
                if rec or dis or win:
                    print("  %-16s %12d %12d %12d %12d" % (kinds[k], rec, dis, rec - dis, win))
                if k >= 5 and win:
                    lost_protected += win
                if kinds[k] == "trade":
                    trades_lost = win
                if kinds[k] == "book":
                    books_lost = win
            r0, r1 = tally_at(read_probe.rings, t0), tally_at(read_probe.rings, t1)
            if r0 and r1:
                by_window = ["%s %d" % (k, r1[1][k] - r0[1].get(k, 0)) for k in r1[1] if r1[1][k] - r0[1].get(k, 0)]
                print("  window lost in: " + (", ".join(by_window) if by_window else "none of the market view, tapes, ticker, DOMs") +
                      " (market data of every kind, of %d in all)" % sum(d[2 * nk:3 * nk]))
            ring = d[3 * nk:]
            print("  receive ring: %d dropped, %d rejected; %d waiting at the end (received - dispatched above)"
                  % (ring[2], ring[3], a1[1][3 * nk + 4]))
            ring_dropped = ring[2] + ring[3]
        kl, klost = key_latencies(keys, orders, t0, t1)
        print("Keypress (X server) to order in kvsim: %d keys, %d without an order; p50 %s, p99 %s, max %s"
              % (len(kl) + klost, klost, fmt_ms(percentile(kl, 50)), fmt_ms(percentile(kl, 99)), fmt_ms(max(kl) if kl else None)))
        # Of that, the wait until the user-interface thread took the key from the X server.
        waits, _ = key_latencies(keys, read_probe.presses, t0, t1)
        if waits:
            print("  of which until Qt handed the key to a widget: p50 %s, p99 %s, max %s"
                  % (fmt_ms(percentile(waits, 50)), fmt_ms(percentile(waits, 99)), fmt_ms(max(waits))))
        sl, traded = screen_latencies(trades, rows, t0, t1)
        flushes = [t - painted for t, _p, _v, painted in rows if t0 <= painted < t1]
        print("Trade to screen (%s, row flushed): %d trades, %d rows matched; p50 %s, p99 %s, max %s"
              % (STAMP_SYMBOL[2:], traded, len(sl), fmt_ms(percentile(sl, 50)), fmt_ms(percentile(sl, 99)),
                 fmt_ms(max(sl) if sl else None)))
        if flushes:
            print("  of which from the row's paint to the flush: p50 %s, p99 %s"
                  % (fmt_ms(percentile(flushes, 50)), fmt_ms(percentile(flushes, 99))))
        if i == 0:
            first = {"ui": ui, "rss": max(phase_rss) / 1024, "key": percentile(kl, 99), "screen": percentile(sl, 99),
                     "lost": lost_protected, "trades_lost": trades_lost, "books_lost": books_lost, "ring": ring_dropped,
                     "sent": sent_rate}
        keys_matched += len(kl)
        rows_matched += len(sl)

    if not keys_matched:
        failures.append("no key reached kvsim as an order")
    if not rows_matched:
        failures.append("no trade of %s was matched to a row on screen" % STAMP_SYMBOL[2:])
    # Whatever protected frame came in went on (or still waited in the receive ring), and no
    # window lost one, over the whole run, as the last tally before kvsim stopped says.
    at_end = tally_at(tallies, marks[-1][0])
    final = at_end[1] if at_end else None
    if final and nk:
        waiting = final[3 * nk + 4]
        for k in range(5, nk):
            rec, dis, win = final[k], final[nk + k], final[2 * nk + k]
            if rec - dis > waiting or win:
                failures.append("%s frames lost: received %d, dispatched %d, lost in windows %d" % (kinds[k], rec, dis, win))
        print("\nWhole run, protected frames: " + ", ".join("%s %d" % (kinds[k], final[k]) for k in range(5, nk)) +
              ("; none lost" if not any("frames lost" in f for f in failures) else ""))
    else:
        failures.append("the probe wrote no tally")
    for c in connections:
        print("kvsim " + c)
    if sim_dropped is None:
        print("kvsim did not say what it sent (it ended before its report)")
    elif sim_dropped:
        print("kvsim dropped %d market frames (quotes and trades alike) of the main connection for a slow reader"
              % sim_dropped)

    if first:
        def goal(name, ok, text):
            print("  %-4s %s" % ("met" if ok else "MISS", text))
        print("\nGoals at %d a second%s:" % (rates[0], " (they hold for the release build at full rates; --check looks only at the"
                                             " report and the protected frames)" if a.check else ""))
        goal("lost", first["lost"] == 0 and first["trades_lost"] == 0 and first["books_lost"] == 0 and first["ring"] == 0
             and not sim_dropped and not any("frames lost" in f for f in failures),
             "nothing but quotes lost (windows lost %d trades and %d book messages; the receive ring %d frames;"
             " kvsim dropped %s for a slow reader over the whole run)"
             % (first["trades_lost"], first["books_lost"], first["ring"], "-" if sim_dropped is None else sim_dropped))
        if first["sent"] is not None and first["sent"] < rates[0] * 0.9:
            print("  note: kvsim sent %.0f a second of the %d asked" % (first["sent"], rates[0]))
        goal("key", first["key"] is not None and first["key"] < GOALS["key_p99_ms"] * 1e6,
             "keypress to order p99 under 20 ms (%s)" % fmt_ms(first["key"]))
        goal("screen", first["screen"] is not None and first["screen"] < GOALS["screen_p99_ms"] * 1e6,
             "trade to screen p99 under 100 ms (%s)" % fmt_ms(first["screen"]))
        goal("ui", first["ui"] < GOALS["ui_core_pct"], "user-interface thread under 60%% of a core (%.1f%%)" % first["ui"])
        goal("rss", first["rss"] < GOALS["rss_mb"], "resident memory under 300 MB (%.1f MB)" % first["rss"])
    if failures:
        print("\nProblems:\n  " + "\n  ".join(failures))
    return 1 if a.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
