"""Benchmark figures of the real vesk.exe under Wine against vesk-sim.

Prints medians of several runs; never fails because something is slow.
    VESK_BENCH_RUNS       runs of each start-up measurement (default 5)
    VESK_BENCH_LIST_RUNS  runs of the 2,000-contact list measurement (default 3)
    VESK_BENCH_HEAD_DELAY_MS  how much slower each head image is served (default 20)
"""
import json
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.driver import Driver  # noqa: E402
from harness.flow import wait_for  # noqa: E402
from harness.session import LOGIN_TITLE, SCANNED, display  # noqa: E402
from harness.sim import Sim  # noqa: E402
from harness.wine_desktop import DRIVER, PROGRAM, ROOT, STATE, ProgramRun, wine_environment  # noqa: E402

TRIVIAL = ROOT / "build" / "win" / "tests" / "e2e" / "driver" / "trivial_dialog.exe"
TRIVIAL_TITLE = "Trivial dialog"
WM_CLOSE = 0x10
RUNS = int(os.environ.get("VESK_BENCH_RUNS", "5"))
LIST_RUNS = int(os.environ.get("VESK_BENCH_LIST_RUNS", "3"))
CONTACTS = 2000
HEAD_DELAY_MS = int(os.environ.get("VESK_BENCH_HEAD_DELAY_MS", "20"))


class Waiter:
    """A driver wait command started before the program, timed inside the desktop."""

    def __init__(self, env, desktop, *command):
        self.out = STATE / f"bench-waiter-{desktop}.out"
        self.file = open(self.out, "w")
        self.process = subprocess.Popen(["wine", str(DRIVER), "--desktop", desktop, *map(str, command)],
                                        env=env, stdout=self.file, stderr=subprocess.DEVNULL,
                                        stdin=subprocess.DEVNULL)
        time.sleep(1.5)  # until it polls

    def result(self, timeout):
        self.process.wait(timeout=timeout)
        self.file.close()
        lines = [json.loads(x) for x in self.out.read_text().splitlines() if x.startswith("{")]
        if not lines or not lines[0].get("ok"):
            raise RuntimeError(f"the wait failed: {lines}")
        return lines[0]


def end(run, driver, window):
    """Closes the program as a user would; Wine itself stays up for the next run."""
    driver.one("post", window, WM_CLOSE, 0, 0)
    try:
        run.process.wait(timeout=20)
        run.log.close()
    except subprocess.TimeoutExpired:
        run.close()


def private_memory(run):
    """Private memory (clean and dirty pages of its own) of the program's
    Linux process, in bytes. Wine gives no private figure for another process."""
    pid = run.program_pid()
    try:
        rollup = Path(f"/proc/{pid}/smaps_rollup").read_text() if pid else ""
    except OSError:
        return None
    fields = dict(line.split(":", 1) for line in rollup.splitlines() if ":" in line)
    return sum(int(fields.get(k, "0 kB").split()[0]) * 1024 for k in ("Private_Clean", "Private_Dirty")) or None


def start_to_window(xvfb, program, title, endpoints, n):
    desktop = f"bench-start-{program.stem}-{n}"
    env = wine_environment({"DISPLAY": xvfb.display})
    waiter = Waiter(env, desktop, "wait-window", title, 60000)
    run = ProgramRun(xvfb, endpoints, program=program, desktop=desktop)
    shown = waiter.result(70)["unixMs"] / 1000 - run.started
    driver = run.driver()
    memory = private_memory(run)
    end(run, driver, title)
    return shown, memory


def fill_list(xvfb, sim, n):
    desktop = f"bench-list-{n}"
    run = ProgramRun(xvfb, sim.endpoints(), desktop=desktop)
    driver = run.driver()
    try:
        driver.wait_window(LOGIN_TITLE, timeout=90)
        sim.scan()
        wait_for(lambda: driver.text(LOGIN_TITLE, 1010) == SCANNED, 30, "the scan")
        waiter = Waiter(run.env, desktop, "wait-rows", CONTACTS, 600000)
        confirmed = time.time()
        sim.confirm()
        times = waiter.result(620)
        figures = {"filled": times["filledUnixMs"] / 1000 - confirmed,
                   "profile": times["profileUnixMs"] / 1000 - confirmed if times["profileUnixMs"] else None}
        time.sleep(2)  # the sync checks begin; the program settles
        figures["resources"] = driver.one("resources", "main")
        figures["private"] = private_memory(run)
        figures["paintList"] = driver.one("paint-time", "main", 1111, 20)["medianMs"]
        figures["paintWindow"] = driver.one("paint-time", "main", 0, 20)["medianMs"]
        end(run, driver, "main")
        return figures
    except Exception:
        run.close()
        raise


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def mib(n):
    return f"{n / 1048576:.1f} MiB" if n else "n/a"


def main():
    for path in (PROGRAM, TRIVIAL, DRIVER):
        if not path.exists():
            sys.exit(f"{path} is missing: run scripts/build")
    xvfb = display()
    env = wine_environment({"DISPLAY": xvfb.display})
    subprocess.run(["wineserver", "-p"], env=env, check=False)  # one warm Wine for every run
    sim = Sim(contacts=40, name="bench-sim")
    gdi_check = Driver(env, "bench", STATE).one("gdi-self-check")
    gdi_ok = gdi_check.get("after", 0) - gdi_check.get("before", 0) == 100
    try:
        print(f"vesk benchmark: Wine {subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}, "
              f"{os.cpu_count()} cores; medians of {RUNS} start-ups and {LIST_RUNS} list fills", flush=True)
        starts = {}
        for program, title in ((TRIVIAL, TRIVIAL_TITLE), (PROGRAM, LOGIN_TITLE)):
            start_to_window(xvfb, program, title, sim.endpoints(), 0)  # warm-up, not counted
            starts[program.stem] = [start_to_window(xvfb, program, title, sim.endpoints(), n + 1)
                                    for n in range(RUNS)]
        trivial = median([s for s, _ in starts[TRIVIAL.stem]])
        vesk = median([s for s, _ in starts[PROGRAM.stem]])
        print(f"start -> window shown:   trivial dialog {trivial * 1000:.0f} ms, "
              f"vesk.exe (QR code in the login window) {vesk * 1000:.0f} ms, ratio {vesk / trivial:.2f}")
        print(f"private memory then:     trivial dialog {mib(median([m for _, m in starts[TRIVIAL.stem]]))}, "
              f"vesk.exe {mib(median([m for _, m in starts[PROGRAM.stem]]))}")
        sim.close()

        sim = Sim(contacts=CONTACTS, hold_ms=1500, name="bench-sim-list")
        sim.head_delay(HEAD_DELAY_MS)
        fills = [fill_list(xvfb, sim, n) for n in range(LIST_RUNS)]
        print(f"confirm -> list filled:  {median([f['filled'] for f in fills]):.2f} s for {CONTACTS} contacts, "
              f"each head image {HEAD_DELAY_MS} ms slower (at least {CONTACTS * HEAD_DELAY_MS / 1000:.0f} s "
              f"when fetched one after another); profile shown after {median([f['profile'] for f in fills]):.2f} s")
        gdi = median([f["resources"]["gdiTable"] for f in fills]) if gdi_ok else None
        print(f"once filled:             private memory {mib(median([f['private'] for f in fills]))}, "
              f"GDI objects {gdi if gdi is not None else 'n/a'}")
        print(f"drawing the visible list once: {median([f['paintList'] for f in fills]):.1f} ms "
              f"(the whole main window: {median([f['paintWindow'] for f in fills]):.1f} ms)")
    finally:
        sim.close()
        subprocess.run(["wineserver", "-k"], env=env, check=False)


if __name__ == "__main__":
    main()
