"""The leak probe: vesk.exe under Wine against vesk-sim, driven through one
use at a time, with the program's GDI objects, handles, threads, file
descriptors and private memory taken before and after each, so that what
grows can be told apart.

    python3 tests/e2e/leak_probe.py [--messages N] [--cycles K] [--faults F] [--rounds R] [--phases a,b,...]

Phases: open (messages into an open chat window), tray (messages while the
main window is in the tray: unread counts, the blinking icon, the flash),
together (messages to every contact at once, their chat windows drawn by
their threads at the same time), cycles (a message opens a chat window,
which is then closed), sends (sends
from a chat window), faults (failed sync checks and syncs), boxes (K sends
the service refuses, each "发送失败" box answered), relogin (the service
ends the session; its box answered, the new code scanned, the list loaded
again). Each phase runs R times; the first round may fill caches once, the
later ones show what each use costs. The start is counted after every
window opened once and Wine's warm-up (soak.warm_up_wine). A GDI growth is
followed by the kinds of objects it is made of. It prints figures and never fails.
"""
import argparse
import re
import signal
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from bench import kinds_grown, names_grown, private_memory  # noqa: E402
from harness.flow import Flow, wait_for  # noqa: E402
from harness.session import Session, chat_title, close_chat_windows, display_name, log_in, wait_loaded  # noqa: E402
from soak import log_in_again, warm_up_wine  # noqa: E402

WM_CLOSE, WM_COMMAND, IDOK = 0x10, 0x111, 1
IDC_INPUT, IDC_TO_TRAY = 1008, 1009
BATCH = 10
PHASES = ("open", "together", "tray", "cycles", "sends", "faults", "boxes", "relogin")
SHOWN_APART = ("private", "committed", "heapInUse", "maps", "gdiKinds", "handleKinds", "handleNames")  # not on the start and end lines
FAULT_KINDS = ["drop", "500", "empty", "garbage", "stall", "cut", "refuse"]


class Probe:
    def __init__(self, session, maps=False, fault_kinds=FAULT_KINDS):
        self.s, self.d, self.sim = session, session.driver, session.sim
        self.fault_kinds = fault_kinds
        self.maps = maps
        self.contacts = session.account["contacts"][:4]
        self.titles = [chat_title(display_name(c)) for c in self.contacts]
        self.numbers = {}

    # --- what the program holds ------------------------------------------------------------

    def sample(self):
        """Taken with every chat window closed, after a moment to settle."""
        close_chat_windows(self.d, self.titles)
        time.sleep(1.5)
        r = self.d.one("resources", "main")
        heaps = self.d.heap_use("main") or {}
        pid = self.s.run.program_pid()
        count = (lambda path: len(list(path.iterdir())) if pid and path.exists() else None)
        return {"gdi": r.get("gdiTable"), "gdiKinds": r.get("gdiKinds", {}), "handles": r.get("handles"),
                "handleKinds": r.get("handleKinds", {}), "handleNames": r.get("handleNames", {}),
                "threads": count(Path(f"/proc/{pid}/task")),
                "fds": count(Path(f"/proc/{pid}/fd")), "private": private_memory(self.s.run),
                "committed": r.get("committedPrivate"),
                # Wine's heaps keep freed blocks committed; what is in use in them tells a leak from that.
                "heapInUse": heaps.get("inUse"),
                "maps": mappings(pid) if pid and self.maps else None}

    # --- the uses ----------------------------------------------------------------------------

    def stored(self, i):
        path = self.s.folder / "chat" / f"{self.contacts[i]['uin']}.rec"
        if not path.exists():
            return 0
        return sum(1 for line in path.read_bytes().decode("gb18030", "replace").split("\r\n")[1::2]
                   if re.match(r"^probe \d+ #\d+$", line))

    def deliver(self, i, n):
        """n messages from contact i, in batches, each batch waited for in its history."""
        for first in range(0, n, BATCH):
            batch = []
            for _ in range(min(BATCH, n - first)):
                self.numbers[i] = self.numbers.get(i, 0) + 1
                batch.append({"from": self.contacts[i]["userName"], "content": f"probe {i} #{self.numbers[i]}"})
            self.sim.queue(*batch)
            want = self.numbers[i]
            wait_for(lambda: self.stored(i) >= want, 60, f"message #{want} of contact {i} stored", interval=0.1)
        return n

    def open_window(self, i):
        self.deliver(i, 1)
        return self.d.wait_window(self.titles[i], timeout=30, visible=False)

    def phase_open(self, n, cycles, faults):
        self.open_window(0)
        return {"messages": 1 + self.deliver(0, n)}

    def phase_together(self, n, cycles, faults):
        for first in range(0, n, BATCH):
            batch = []
            for i in range(len(self.contacts)):
                for _ in range(min(BATCH, n - first)):
                    self.numbers[i] = self.numbers.get(i, 0) + 1
                    batch.append({"from": self.contacts[i]["userName"], "content": f"probe {i} #{self.numbers[i]}"})
            self.sim.queue(*batch)
            for i in range(len(self.contacts)):
                want = self.numbers[i]
                wait_for(lambda: self.stored(i) >= want, 60, f"message #{want} of contact {i} stored", interval=0.1)
        return {"messages": n * len(self.contacts)}

    def phase_tray(self, n, cycles, faults):
        self.d.one("command", "main", IDC_TO_TRAY)
        wait_for(lambda: not self.d.window("main")["visible"], 20, "the main window in the tray")
        got = self.deliver(1, n)
        self.d.one("tray-click", "main")  # the chat comes to the front: nothing unread any more
        wait_for(lambda: self.d.window("main")["visible"], 20, "the main window back")
        return {"messages": got}

    def phase_cycles(self, n, cycles, faults):
        for _ in range(cycles):
            self.open_window(2)
            self.d.one("post", self.titles[2], WM_CLOSE, 0, 0)
            wait_for(lambda: self.d.window(self.titles[2]) is None, 20, "the chat window to close")
        return {"messages": cycles, "cycles": cycles}

    def phase_sends(self, n, cycles, faults):
        self.open_window(0)
        sent = len(self.sim.sent())
        for k in range(n):
            self.d.one("set-text", self.titles[0], IDC_INPUT, "hex:" + f"probe reply {k}".encode().hex())
            self.d.one("post", self.titles[0], WM_COMMAND, IDOK, 0)
            wait_for(lambda: len(self.sim.sent()) > sent + k, 30, f"send {k} at the service", interval=0.1)
        return {"messages": 1, "sends": n}

    def phase_boxes(self, n, cycles, faults):
        self.open_window(0)
        for k in range(cycles):
            self.sim.refuse_sends(1)
            self.d.one("set-text", self.titles[0], IDC_INPUT, "hex:" + f"probe refused {k}".encode().hex())
            self.d.one("post", self.titles[0], WM_COMMAND, IDOK, 0)
            box = wait_for(lambda: self.d.message_box(""), 30, f"the box of refused send {k}")
            assert box["text"] == "发送失败", box
            self.d.one("message-box", "", IDOK)
            wait_for(lambda: self.d.message_box("") is None, 20, f"the box of refused send {k} to close")
        return {"messages": 1, "boxes": cycles}

    def phase_relogin(self, n, cycles, faults):
        rows = len(self.d.rows()[1])
        self.sim.logout()
        log_in_again(self.s)
        wait_for(lambda: self.d.window("main") and self.d.window("main")["visible"], 60, "the main window again")
        wait_for(lambda: len(self.d.rows()[1]) >= rows, 60, "the list loaded again")
        time.sleep(3)  # the head images of the new list
        return {"messages": self.deliver(0, 1), "logins": 1}

    def phase_faults(self, messages, cycles, n):
        injected = lambda: sum(self.sim.faults_injected().values())  # noqa: E731
        before, started = injected(), time.time()
        self.sim.schedule_faults(7, 1.0, self.fault_kinds, ["synccheck", "webwxsync"], limit=n, stall_ms=500,
                                 refuse_ms=1000)
        # The sync check's growing pause spaces the failures: a few seconds each at most.
        while injected() < before + n and time.time() < started + 5 * n:
            time.sleep(0.5)
        self.sim.schedule_faults(7, 0, self.fault_kinds, ["synccheck", "webwxsync"])
        return {"messages": self.deliver(0, 1), "faults": injected() - before,
                "seconds": round(time.time() - started)}


def mappings(pid):
    """Private bytes of each mapping of the process, by its start and name."""
    found, key = {}, None
    try:
        lines = Path(f"/proc/{pid}/smaps").read_text().splitlines()
    except OSError:
        return found
    for line in lines:
        parts = line.split()
        if parts and "-" in parts[0] and not parts[0].endswith(":"):
            key = (parts[0].split("-")[0], parts[5] if len(parts) > 5 else "[anon]")
            found[key] = 0
        elif key and parts and parts[0] in ("Private_Clean:", "Private_Dirty:"):
            found[key] += int(parts[1]) * 1024
    return found


def grown_mappings(before, after, say, top=6):
    """The mappings whose private bytes grew most, and how many are new."""
    growth = sorted(((after[k] - before.get(k, 0), k) for k in after), reverse=True)[:top]
    new = [k for k in after if k not in before]
    say("           grew most: " + ", ".join(f"{k[1].rsplit('/', 1)[-1]}@{k[0][-8:]} {g / 2**10:+.0f} KiB"
                                           for g, k in growth if g > 0) +
        f"; {len(new)} new mappings ({sum(after[k] for k in new) / 2**10:.0f} KiB)")


def delta(a, b, key):
    return None if a.get(key) is None or b.get(key) is None else b[key] - a[key]


def row(name, before, after, done, say):
    def memory(key):
        mib = delta(before, after, key)
        mib = None if mib is None else mib / 2**20
        per_k = f"{mib / done['messages'] * 1000:+8.2f}" if mib is not None and done.get("messages") else "       -"
        return f"{mib if mib is not None else float('nan'):+7.2f} MiB ({per_k} per 1,000 messages)"
    counts = "  ".join(f"{k} {delta(before, after, k):+4d}" if delta(before, after, k) is not None else f"{k}    -"
                       for k in ("gdi", "handles", "threads", "fds"))
    what = ", ".join(f"{v} {k}" for k, v in done.items())
    say(f"{name:<10} {counts}  private {memory('private')}  committed (Windows side) {memory('committed')}  "
        f"in use in the heaps {memory('heapInUse')}  [{what}]")
    for what, label in (("gdiKinds", "gdi"), ("handleKinds", "handles")):
        kinds = kinds_grown(before.get(what, {}), after.get(what, {}))
        if kinds:
            say(f"           {label} by kind: {kinds}")
    names = names_grown(before.get("handleNames", {}), after.get("handleNames", {}))
    if names:
        say(f"           named handles: {names}")


def probe(messages=200, cycles=20, faults=40, rounds=2, phases=PHASES, maps=False, fault_kinds=FAULT_KINDS,
          say=print):
    flow = Flow()
    session = Session("leak-probe", contacts=8, hold_ms=25000)
    try:
        log_in(flow, session)
        if flow.stopped:
            raise RuntimeError(flow.stopped)
        wait_loaded(flow, session)
        if flow.stopped:
            raise RuntimeError(flow.stopped)
        p = Probe(session, maps, fault_kinds)
        for i in range(len(p.contacts)):  # every window once, so that the counts start from a settled program
            p.open_window(i)
        warm_up_wine(session, p.titles, p.contacts[0])  # and what Wine makes once and keeps
        start = p.sample()
        say("start      " + "  ".join(f"{k} {v}" for k, v in start.items() if k not in SHOWN_APART) +
            f"  private {start['private'] / 2**20:.1f} MiB  committed {(start['committed'] or 0) / 2**20:.1f} MiB")
        before = start
        for r in range(1, rounds + 1):
            for name in phases:
                done = getattr(p, f"phase_{name}")(messages, cycles, faults)
                after = p.sample()
                row(f"{name}.{r}", before, after, done, say)
                if maps:
                    grown_mappings(before["maps"], after["maps"], say)
                before = after
        say("end        " + "  ".join(f"{k} {v}" for k, v in before.items() if k not in SHOWN_APART) +
            f"  private {before['private'] / 2**20:.1f} MiB  committed {(before['committed'] or 0) / 2**20:.1f} MiB")
        return start, before
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--messages", type=int, default=200, help="messages (or sends) per phase")
    parser.add_argument("--cycles", type=int, default=20, help="open-close cycles of the cycles phase")
    parser.add_argument("--faults", type=int, default=40, help="failed sync checks and syncs of the faults phase")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--phases", default=",".join(PHASES))
    parser.add_argument("--fault-kinds", default=",".join(FAULT_KINDS),
                        help="the faults of the faults phase, on sync checks and syncs")
    parser.add_argument("--maps", action="store_true", help="name the memory mappings that grew most")
    args = parser.parse_args()
    phases = [p for p in args.phases.split(",") if p]
    unknown = set(phases) - set(PHASES)
    if unknown:
        parser.error(f"unknown phases {sorted(unknown)}; known: {', '.join(PHASES)}")
    # Ended from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    started = time.time()
    probe(args.messages, args.cycles, args.faults, args.rounds, phases, args.maps, args.fault_kinds.split(","))
    print(f"(leak probe: {args.messages} messages and sends per phase, {args.cycles} cycles, {args.faults} faults, "
          f"{args.rounds} rounds, "
          f"in {time.time() - started:.0f} s)")


if __name__ == "__main__":
    main()
