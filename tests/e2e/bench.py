"""Benchmark figures of the real vesk.exe under Wine against vesk-sim.

Prints medians of several runs, each figure beside its target; never fails
because something is slow.
    VESK_BENCH_RUNS       runs of each start-up measurement (default 5)
    VESK_BENCH_LIST_RUNS  runs of the 2,000-contact list measurement (default 3)
    VESK_BENCH_HEAD_DELAY_MS  how much slower each head image is served (default 20)
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.driver import Driver  # noqa: E402
from harness.flow import wait_for  # noqa: E402
from harness.session import LOGIN_TITLE, SCANNED, chat_title, display, display_name  # noqa: E402
from harness.sim import Sim, api_name  # noqa: E402
from harness.wine_desktop import DRIVER, PROGRAM, ROOT, STATE, ProgramRun, wine_environment  # noqa: E402

TRIVIAL = ROOT / "build" / "win" / "tests" / "e2e" / "driver" / "trivial_dialog.exe"
TRIVIAL_TITLE = "Trivial dialog"
WM_CLOSE = 0x10
IDOK = 1
RUNS = int(os.environ.get("VESK_BENCH_RUNS", "5"))
LIST_RUNS = int(os.environ.get("VESK_BENCH_LIST_RUNS", "3"))
CONTACTS = 2000
BIG = 10000
HEAD_DELAY_MS = int(os.environ.get("VESK_BENCH_HEAD_DELAY_MS", "20"))
LATENCY_MS = 2000
GROUPS, GROUP_MEMBERS, GROUP_LATENCY_MS = 200, 500, 20
SCREENFUL = 10  # rows of the list on screen at once


class Waiter:
    """A driver wait command started before what it waits for, timed inside the desktop."""

    def __init__(self, env, desktop, *command):
        self.out = STATE / f"bench-waiter-{desktop}-{command[0]}.out"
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
        # A program still polling would take the next run's login away.
        wait_for(lambda: not run.running(), 20, "vesk.exe to end")
        run.log.close()
    except (subprocess.TimeoutExpired, TimeoutError):
        run.close()


def memory_fields(run):
    """The smaps_rollup fields of the program's Linux process, in bytes."""
    pid = run.program_pid()
    try:
        rollup = Path(f"/proc/{pid}/smaps_rollup").read_text() if pid else ""
    except OSError:
        return {}
    fields = dict(line.split(":", 1) for line in rollup.splitlines() if ":" in line)
    return {k: int(v.split()[0]) * 1024 for k, v in fields.items() if v.strip().endswith("kB")}


def private_memory(run):
    """Private memory (clean and dirty pages of its own) of the program's
    Linux process, in bytes. Wine gives no private figure for another process.
    Pages of a library count as private only while no other process maps
    them, so this figure grows when no other Wine program runs."""
    fields = memory_fields(run)
    return sum(fields.get(k, 0) for k in ("Private_Clean", "Private_Dirty")) or None


def anonymous_memory(run):
    """The program's own memory that no file backs (heap, stacks, written
    pages), in bytes: unlike the private figure, independent of what other
    processes map."""
    return memory_fields(run).get("Anonymous") or None


def kinds_grown(before, after):
    """The kinds (of the driver's gdiKinds or handleKinds) whose count
    changed, as "bitmap +3, font -1"."""
    return ", ".join(f"{k} {after.get(k, 0) - before.get(k, 0):+d}" for k in sorted(set(before) | set(after))
                     if after.get(k, 0) != before.get(k, 0))


def names_grown(before, after):
    """The named handles (the driver's handleNames, names by kind) held at
    the end and not at the start, as "Thread tid 312, Key \\REGISTRY\\..."; those
    closed meanwhile with a "-" in front."""
    def held(names):
        return Counter(f"{kind} {name}" for kind, listed in names.items() for name in listed)
    b, a = held(before), held(after)
    return ", ".join([*sorted((a - b).elements()), *("-" + n for n in sorted((b - a).elements()))])


def start_to_window(xvfb, program, title, endpoints, n):
    """Seconds from the start to the window, for vesk.exe to its QR code
    shown and to its login window shown (None for the trivial dialog)."""
    desktop = f"bench-start-{program.stem}-{n}"
    env = wine_environment({"DISPLAY": xvfb.display})
    waiter = Waiter(env, desktop, "wait-code" if program == PROGRAM else "wait-window", title, 60000)
    run = ProgramRun(xvfb, endpoints, program=program, desktop=desktop)
    times = waiter.result(70)
    shown = times["unixMs"] / 1000 - run.started
    window_shown = times["windowUnixMs"] / 1000 - run.started if "windowUnixMs" in times else None
    driver = run.driver()
    memory = private_memory(run)
    end(run, driver, title)
    return shown, memory, window_shown


ASK_PHONE = "请在手机上确认登录"


def start_to_phone_prompt(xvfb, sim, folder, n):
    """Seconds from a start with a saved sign-in (in `folder`) to the push
    login answered and the login window saying so."""
    desktop = f"bench-phone-{n}"
    env = wine_environment({"DISPLAY": xvfb.display})
    waiter = Waiter(env, desktop, "wait-text", LOGIN_TITLE, 1010, "hex:" + ASK_PHONE.encode("utf-8").hex(), 60000)
    run = ProgramRun(xvfb, sim.endpoints(), desktop=desktop, folder=folder)
    shown = waiter.result(70)["unixMs"] / 1000 - run.started
    end(run, run.driver(), LOGIN_TITLE)
    return shown


def scan(driver, sim, uuid_before):
    """The scan of this run's code: a scan before the code has come would
    scan the login of the run before, which the new code then replaces. A
    start with the sign-in of an earlier run in its folder asks the phone
    instead: nothing to scan, its confirm follows."""
    driver.wait_window(LOGIN_TITLE, timeout=90)
    login = wait_for(lambda: (lambda st: st["login"] if st["uuid"] != uuid_before and
                              st["login"] in ("waiting", "push-waiting") else None)(sim.state()), 60, "this run's login")
    if login == "push-waiting":
        return
    driver.one("wait-code", LOGIN_TITLE, 50000)
    wait_for(lambda: sim.scan().get("ok"), 60, "a login to scan")
    wait_for(lambda: driver.text(LOGIN_TITLE, 1010) == SCANNED, 30, "the scan")


def stored_times(folder, contacts):
    """When each contact's head image file was last written (0 when missing)."""
    heads = Path(folder) / "heads"
    return [(heads / f"{c['uin']}.jpg").stat().st_mtime if (heads / f"{c['uin']}.jpg").exists() else 0
            for c in contacts]


def fill_list(xvfb, sim, contacts, n, folder=None):
    """One login into a list of len(contacts) rows; the figures of its loading."""
    desktop = f"bench-list-{len(contacts)}-{n}"
    folder = folder or tempfile.mkdtemp(prefix="bench-", dir=STATE)
    earlier = len(list((Path(folder) / "heads").glob("*.jpg"))) if (Path(folder) / "heads").exists() else 0
    uuid_before = sim.state()["uuid"]
    run = ProgramRun(xvfb, sim.endpoints(), desktop=desktop, folder=folder)
    driver = run.driver()
    try:
        scan(driver, sim, uuid_before)
        since = max(r["seq"] for r in sim.requests())
        waiter = Waiter(run.env, desktop, "wait-rows", len(contacts), 600000)
        confirmed = time.time()
        sim.confirm()
        times = waiter.result(620)
        figures = {"filled": times["filledUnixMs"] / 1000 - confirmed,
                   "profile": times["profileUnixMs"] / 1000 - confirmed if times["profileUnixMs"] else None,
                   "earlier": earlier, "folder": folder}
        # Every image in (rewritten in this run), or the time is up.
        wait_for(lambda: min(stored_times(folder, contacts)) > confirmed, 600, "every head image stored",
                 interval=0.5)
        stored = stored_times(folder, contacts)
        figures["screenful"] = max(stored[:SCREENFUL]) - confirmed
        figures["allImages"] = max(stored) - confirmed
        checks = [r for r in sim.requests(since) if api_name(r) == "synccheck"]
        figures["syncCheck"] = checks[0]["timeMs"] / 1000 - confirmed if checks else None
        figures["resources"] = driver.one("resources", "main")
        figures["private"] = private_memory(run)
        figures["anonymous"] = anonymous_memory(run)
        figures["paintList"] = driver.one("paint-time", "main", 1111, 20)["medianMs"]
        figures["paintWindow"] = driver.one("paint-time", "main", 0, 20)["medianMs"]
        figures["delivery"] = delivery_time(run, driver, sim, contacts[-1])
        end(run, driver, "main")
        return figures
    except Exception:
        run.close()
        raise


def delivery_time(run, driver, sim, contact):
    """Seconds from the sync answer that brings a message of the last row's
    contact to the message in its (newly opened) chat window."""
    text = f"测量{time.time():.0f}"
    since = max(r["seq"] for r in sim.requests())
    waiter = Waiter(run.env, run.desktop, "wait-text", chat_title(display_name(contact)), 2222,
                    "hex:" + text.encode("utf-8").hex(), 60000)
    sim.queue({"from": contact["userName"], "content": text})
    shown = waiter.result(70)["unixMs"] / 1000
    syncs = [r for r in sim.requests(since) if api_name(r) == "webwxsync"]
    return shown - syncs[0]["timeMs"] / 1000 if syncs else None


def group_figures(xvfb):
    """A real account of CONTACTS people and GROUPS groups of up to
    GROUP_MEMBERS members: the confirm to every row (the unsaved groups come
    with the login's status message), a message of a member the program does
    not know yet (a saved group's, whose members were never asked for) from
    the sync answer to its text under the member's name, with every answer
    GROUP_LATENCY_MS late, and the private memory then."""
    sim = Sim(contacts=CONTACTS, hold_ms=1500, name="bench-sim-groups", account="real", groups=GROUPS,
              group_members=GROUP_MEMBERS)
    desktop = "bench-groups"
    run = ProgramRun(xvfb, sim.endpoints(), desktop=desktop, folder=tempfile.mkdtemp(prefix="bench-", dir=STATE))
    driver = run.driver()
    try:
        scan(driver, sim)
        account = sim.account()
        saved = len([g for g in account["groups"] if g["saved"]])
        directory = Waiter(run.env, desktop, "wait-rows", len(account["contacts"]) + saved, 600000)
        every = Waiter(run.env, desktop, "wait-rows", len(account["contacts"]) + len(account["groups"]), 600000)
        confirmed = time.time()
        sim.confirm()
        listed = directory.result(620)["filledUnixMs"] / 1000 - confirmed
        filled = every.result(620)["filledUnixMs"] / 1000 - confirmed
        sim.latency(GROUP_LATENCY_MS)
        groups = sorted((g for g in sim.account()["groups"] if g["saved"]), key=lambda g: -len(g["members"]))
        group = groups[0]
        member = next(m for m in group["members"] if m["id"] != "self" and m["id"].startswith("s"))
        name = member["displayName"] or member["nickName"]
        text = f"群里测量{time.time():.0f}"
        since = max(r["seq"] for r in sim.requests())
        shown_waiter = Waiter(run.env, desktop, "wait-text", chat_title(group["nickName"]), 2222,
                              "hex:" + text.encode("utf-8").hex(), 60000)
        queued = sim.queue({"from": group["userName"], "member": member["userName"], "content": text})
        if not queued.get("ok"):
            raise RuntimeError(f"vesk-sim took no message of {member} in {group['id']}: {queued}")
        shown = shown_waiter.result(70)["unixMs"] / 1000
        view = driver.text(chat_title(group["nickName"]), 2222).replace("\r\n", "\n").split("\n")
        named = any(line.startswith(name + "（") for line in view)
        syncs = [r for r in sim.requests(since) if api_name(r) == "webwxsync"]
        figures = {"listed": listed, "filled": filled, "named": named, "private": private_memory(run),
                   "members": len(group["members"]),
                   "memberShown": shown - syncs[0]["timeMs"] / 1000 - GROUP_LATENCY_MS / 1000 if syncs else None}
        end(run, driver, "main")
        return figures
    except Exception:
        run.close()
        raise
    finally:
        sim.close()


def responsiveness(xvfb):
    """With every answer LATENCY_MS late: the longest any window of the
    program takes to answer a message through the login, the loading and a
    send."""
    sim = Sim(contacts=CONTACTS, hold_ms=1500, name="bench-sim-slow")
    try:
        sim.latency(LATENCY_MS)
        sim.head_delay(HEAD_DELAY_MS)
        contact = sim.account()["contacts"][0]
        title = chat_title(display_name(contact))
        uuid_before = sim.state()["uuid"]
        run = ProgramRun(xvfb, sim.endpoints(), desktop="bench-slow")
        probe = Waiter(run.env, "bench-slow", "responsive", 60000, LOGIN_TITLE, "main", title)
        driver = run.driver()
        try:
            scan(driver, sim, uuid_before)
            sim.confirm()
            # Messages go out once the sync check runs (the first syncs come before it).
            wait_for(lambda: any(api_name(r) == "synccheck" for r in sim.requests()), 90, "the first sync check")
            sim.queue({"from": contact["userName"], "content": "慢网络"})
            driver.wait_window(title, timeout=60)
            driver.one("set-text", title, 1008, "hex:" + "回复".encode("utf-8").hex())
            driver.one("command", title, IDOK)
            wait_for(lambda: [m for m in sim.sent() if m["content"] == "回复"], 60, "the send")
            watched = probe.result(70)
            longest = watched["longestMs"] if watched["samples"] else None
            end(run, driver, "main")
            return longest
        except Exception:
            run.close()
            raise
    finally:
        sim.close()


def history_search(xvfb):
    """A program folder of 100 MiB of history: the main window's search, from
    the text set to its first row and to its last, and the longest the main
    window takes to answer meanwhile."""
    sim = Sim(contacts=30, hold_ms=1500, name="bench-sim-search")
    folder = Path(tempfile.mkdtemp(prefix="bench-search-", dir=STATE))
    try:
        contacts = sim.account()["contacts"]
        (folder / "chat").mkdir()
        marked, n = 0, 0
        per_file = (100 << 20) // len(contacts)
        for c in contacts:
            parts, size = [], 0
            while size < per_file:
                mark = n % 2000 == 1000
                text = "这个文件你看一下，明天开会要用的材料都在里面了。" + ("项目ＡＬＰＨＡ进度" if mark else "")
                part = f"{display_name(c)}（2020-3-4 12:{n % 60}:5）\r\n{text}\r\n".encode("gb18030")
                parts.append(part)
                size += len(part)
                marked += mark
                n += 1
            (folder / "chat" / f"{c['uin']}.rec").write_bytes(b"".join(parts))
        run = ProgramRun(xvfb, sim.endpoints(), desktop="bench-search", folder=folder)
        driver = run.driver()
        try:
            scan(driver, sim)
            sim.confirm()
            driver.one("wait-rows", len(contacts), 60000)
            first = Waiter(run.env, "bench-search", "wait-items", "main", 1016, 1, 20000)
            last = Waiter(run.env, "bench-search", "wait-items", "main", 1016, marked, 20000)
            probe = Waiter(run.env, "bench-search", "responsive", 5000, "main")
            set_at = driver.one("set-text", "main", 1015, "hex:" + "项目alpha".encode("utf-8").hex())["setUnixMs"]
            figures = {"first": first.result(30)["unixMs"] - set_at, "all": last.result(30)["unixMs"] - set_at,
                       "matches": marked}
            watched = probe.result(30)
            figures["longest"] = watched["longestMs"] if watched["samples"] else None
            end(run, driver, "main")
            return figures
        except Exception:
            run.close()
            raise
    finally:
        sim.close()


def history_file(records):
    """A history file's bytes: (own, header, text) records, text lines joined by <br/>."""
    return b"".join((("[SELF]" if own else "") + header + "\r\n" + text + "\r\n").encode("gb18030")
                    for own, header, text in records)


def view_stalls(xvfb):
    """The longest the window thread takes to answer (ms): while a chat
    window opens on a history whose last record has 20,000 lines, and while
    a message comes into a view that holds a whole history of about 1 MB
    (every page scrolled in); and whether the program still runs."""
    sim = Sim(contacts=40, name="bench-sim-view")
    folder = Path(tempfile.mkdtemp(prefix="bench-view-", dir=STATE))
    try:
        contacts = sim.account()["contacts"]
        long_one, big = contacts[1], contacts[2]
        (folder / "chat").mkdir()
        lines = "<br/>".join(f"第{i}行" for i in range(20000))
        (folder / "chat" / f"{long_one['uin']}.rec").write_bytes(
            history_file([(False, f"{display_name(long_one)}（2026-1-2 3:4:5）", lines)]))
        records = [(i % 2 == 0, f"红姐（2026-1-2 3:{i // 60 % 60}:{i % 60}）",
                    f"第{i}条消息，今天晚上一起吃饭吗？我们去那家新开的店看看怎么样 ok 😀 " + "x" * 40)
                   for i in range(7700)]
        (folder / "chat" / f"{big['uin']}.rec").write_bytes(history_file(records))
        run = ProgramRun(xvfb, sim.endpoints(), desktop="bench-view", folder=str(folder))
        driver = run.driver()
        try:
            scan(driver, sim)
            sim.confirm()
            wait_for(lambda: any(api_name(r) == "synccheck" for r in sim.requests()), 90, "the first sync check")
            probe = Waiter(run.env, "bench-view", "responsive", 10000, "main")
            sim.queue({"from": long_one["userName"], "content": "长消息之后"})
            opening = probe.result(30)["longestMs"]
            driver.wait_window(chat_title(display_name(long_one)), timeout=30)

            title = chat_title(display_name(big))
            sim.queue({"from": big["userName"], "content": "打开"})
            driver.wait_window(title, timeout=60)
            driver.one("scroll-top", title, 2222, len(records) // 100 + 2)  # every page in
            probe = Waiter(run.env, "bench-view", "responsive", 10000, "main", title)
            sim.queue({"from": big["userName"], "content": "全部载入之后的新消息"})
            arriving = probe.result(30)["longestMs"]
            alive = run.running()
            if alive:
                end(run, driver, "main")
            else:
                run.close()
            return opening, arriving, alive
        except Exception:
            run.close()
            raise
    finally:
        sim.close()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def mib(n):
    return f"{n / 1048576:.1f} MiB" if n else "n/a"


def secs(v):
    return f"{v:.2f} s" if v is not None else "n/a"


def row(figure, today, now, target):
    print(f"| {figure} | {today} | {now} | {target} |", flush=True)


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
              f"{os.cpu_count()} cores; medians of {RUNS} start-ups and {LIST_RUNS} list fills; "
              f"{CONTACTS} contacts, each head image {HEAD_DELAY_MS} ms slower", flush=True)
        starts = {}
        for program, title in ((TRIVIAL, TRIVIAL_TITLE), (PROGRAM, LOGIN_TITLE)):
            start_to_window(xvfb, program, title, sim.endpoints(), 0)  # warm-up, not counted
            starts[program.stem] = [start_to_window(xvfb, program, title, sim.endpoints(), n + 1)
                                    for n in range(RUNS)]
        trivial = median([s for s, _, _ in starts[TRIVIAL.stem]])
        vesk = median([s for s, _, _ in starts[PROGRAM.stem]])
        vesk_window = median([w for _, _, w in starts[PROGRAM.stem]])
        small = fill_list(xvfb, sim, sim.account()["contacts"], 0)
        # That login was kept: each start in its folder asks the phone.
        start_to_phone_prompt(xvfb, sim, small["folder"], 0)  # warm-up, not counted
        phone = median([start_to_phone_prompt(xvfb, sim, small["folder"], n + 1) for n in range(RUNS)])
        sim.close()

        sim = Sim(contacts=CONTACTS, hold_ms=1500, name="bench-sim-list")
        sim.head_delay(HEAD_DELAY_MS)
        contacts = sim.account()["contacts"]
        fills = [fill_list(xvfb, sim, contacts, n) for n in range(LIST_RUNS)]
        again = fill_list(xvfb, sim, contacts, LIST_RUNS, folder=fills[-1]["folder"])
        in_flight = sim.state()["maxHeadsInFlight"]
        sim.close()

        sim = Sim(contacts=BIG, hold_ms=1500, name="bench-sim-big")
        big = fill_list(xvfb, sim, sim.account()["contacts"], 0)
        sim.close()
        sim = None
        groups = group_figures(xvfb)
        try:
            slow = responsiveness(xvfb)
        except Exception as e:  # noqa: BLE001 - a figure that could not be taken is shown as such
            slow = None
            print(f"the slow-network run failed: {e}", flush=True)
        try:
            search = history_search(xvfb)
            print(f"search of 100 MiB of history from the main window ({search['matches']} records): first row "
                  f"{search['first']} ms (target <= 300), all rows {search['all']} ms (target <= 2000), the main "
                  f"window's longest answer meanwhile {search['longest']} ms (target <= 100)", flush=True)
        except Exception as e:  # noqa: BLE001 - a figure that could not be taken is shown as such
            print(f"the history search run failed: {e}", flush=True)
        try:
            view_opening, view_arriving, view_alive = view_stalls(xvfb)
        except Exception as e:  # noqa: BLE001 - a figure that could not be taken is shown as such
            view_opening = view_arriving = view_alive = None
            print(f"the chat view run failed: {e}", flush=True)

        f = {k: median([x[k] for x in fills]) for k in ("filled", "profile", "syncCheck", "screenful", "allImages",
                                                        "private", "anonymous", "paintList", "paintWindow")}
        print()
        print("| figure | today | now | target |")
        print("|---|---|---|---|")
        row("start -> QR code shown, as a ratio to the trivial dialog", "1.6-2.0",
            f"{vesk / trivial:.2f} ({vesk * 1000:.0f} ms / {trivial * 1000:.0f} ms)", "<= 1.3")
        row("start with a saved sign-in -> the phone's prompt asked (\"请在手机上确认登录\"), as a ratio to the "
            "trivial dialog", "a new code at every start",
            f"{phone / trivial:.2f} ({phone * 1000:.0f} ms / {trivial * 1000:.0f} ms)" if phone else "n/a", "<= 1.3")
        row("confirm -> all rows shown", "74-86 s", secs(f["filled"]), "<= 1 s")
        row("confirm -> first sync check sent", "74-86 s", secs(f["syncCheck"]), "<= 1.5 s")
        row("confirm -> the first screenful of rows has its images", "74-86 s", secs(f["screenful"]), "<= 1 s")
        row("confirm -> every head image stored (a row on screen is redrawn as its image lands)", "74-86 s",
            secs(f["allImages"]), "<= 8 s")
        row("second start of the same account (the phone asked): all images drawn", "same as first",
            f"with the rows, {secs(again['filled'])} after the confirm ({again['earlier']} earlier images "
            f"on disk; the visible rows draw in {again['paintList']:.1f} ms; the new ones all in after "
            f"{secs(again['allImages'])})", "<= 1 s after the rows")
        row("private memory, list filled", "28-30 MiB", f"{mib(f['private'])} ({mib(big['private'])} with {BIG})",
            f"<= 30 MiB (<= 45 MiB with {BIG})")
        row(f"confirm -> every row, with {GROUPS} groups of up to {GROUP_MEMBERS} members besides {CONTACTS} "
            "people", "no groups", f"{secs(groups['filled'])} (the directory's rows, saved groups among them, "
            f"{secs(groups['listed'])})", "<= 1 s")
        row(f"sync answer -> a message of a member not known yet, under the member's name, answers "
            f"{GROUP_LATENCY_MS} ms late", "dropped",
            (f"{groups['memberShown'] * 1000:.0f} ms" if groups["memberShown"] is not None else "n/a") +
            ("" if groups["named"] else " (not under the member's name)"), "<= 500 ms")
        row(f"private memory, {CONTACTS} people and {GROUPS} groups", "n/a", mib(groups["private"]), "<= 45 MiB")
        row(f"longest answer of a window with every answer {LATENCY_MS} ms late (login, loading, a send)",
            ">= 2,000 ms", f"{slow:.0f} ms" if slow is not None else "n/a",
            "<= 100 ms")
        row("longest answer of the window thread while a chat window opens on a 20,000-line record",
            "6,800 ms", f"{view_opening:.0f} ms" if view_opening is not None else "n/a", "<= 100 ms")
        row("longest answer while a message comes into a view holding a whole 1 MB history",
            "> 10,000 ms, the program ended in 1 of 2 tries",
            f"{view_arriving:.0f} ms, the program {'still runs' if view_alive else 'ENDED'}"
            if view_arriving is not None else "n/a", "<= 100 ms, still running")
        print()
        core_bench = ROOT / "build" / "native" / "tests" / "bench" / "vesk_core_bench"
        print(subprocess.run([str(core_bench)], capture_output=True, text=True).stdout.strip(), flush=True)
        print(f"start -> login window shown (the code follows): {vesk_window / trivial:.2f} "
              f"({vesk_window * 1000:.0f} ms / {trivial * 1000:.0f} ms)")
        print(f"anonymous memory (heap, stacks, written pages), list filled: {mib(f['anonymous'])} "
              f"({mib(big['anonymous'])} with {BIG})")
        print(f"head-image requests in flight at most: {in_flight}")
        print(f"the {BIG}-contact list: rows shown {secs(big['filled'])} after the confirm, first sync check "
              f"{secs(big['syncCheck'])}, every head image {secs(big['allImages'])}")
        print(f"sync answer -> message in a new chat window (last row's contact): "
              f"{small['delivery'] * 1000:.0f} ms with 40 rows, {big['delivery'] * 1000:.0f} ms with {BIG} rows")
        print(f"profile shown after {secs(f['profile'])}; private memory at the login window: "
              f"trivial dialog {mib(median([m for _, m, _ in starts[TRIVIAL.stem]]))}, "
              f"vesk.exe {mib(median([m for _, m, _ in starts[PROGRAM.stem]]))}")
        gdi = median([x["resources"]["gdiTable"] for x in fills]) if gdi_ok else None
        print(f"once filled: GDI objects {gdi if gdi is not None else 'n/a'}; drawing the visible list once "
              f"{f['paintList']:.1f} ms (the whole main window {f['paintWindow']:.1f} ms)")
    finally:
        if sim:
            sim.close()
        subprocess.run(["wineserver", "-k"], env=env, check=False)


if __name__ == "__main__":
    main()
