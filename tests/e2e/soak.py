"""The soak run: vesk.exe under Wine against vesk-sim with faults on a seeded
schedule, messages queued from several contacts (in batches, some while a
send is on its way), chat windows closed and opened again, and halfway the
end of the program (Yes to the close question while a backlog is on its
way) and a new start in the same folder; then what the program stored is
read back and counted.

    python3 tests/e2e/soak.py [--messages N] [--faults N] [--seed N]

The start is counted after a warm-up that opens the chat windows and
makes what Wine keeps once it is used (warm_up_wine). It prints its figures
and never fails; tests/e2e/test_soak.py runs a short
form and checks that nothing was lost, repeated or reordered.
"""
import argparse
import json
import random
import re
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from bench import anonymous_memory, kinds_grown, names_grown, private_memory  # noqa: E402
from harness.driver import DriverError  # noqa: E402
from harness.flow import Flow, wait_for  # noqa: E402
from harness.session import (LOGIN_TITLE, SCANNED, Session, accepted, chat_title, close_chat_windows, display_name,  # noqa: E402
                             log_in, wait_loaded)
from harness.sim import api_name  # noqa: E402
from harness.wine_desktop import ROOT, STATE, ProgramRun, wine_environment  # noqa: E402

KINDS = ["drop", "500", "empty", "garbage", "cut", "stall", "refuse"]
IDYES = 6
BACKLOG = 40  # messages queued while the close question is open
MATCH = ["synccheck", "webwxsync", "webwxsendmsg"]
SENDERS = 4
WM_CLOSE = 0x10
IDOK = 1
TOKEN = re.compile(r"^soak (\d+) #(\d+)$")
WARM_UP_LINES = 40  # more than a chat view shows
DROPPED_REQUEST_COST = ROOT / "build" / "win" / "tests" / "win" / "dropped_request_cost.exe"


def resources(session, titles):
    """Handles (by kind too), file descriptors, GDI objects and private memory of the
    program, taken with every chat window closed, so that the start and the
    end compare the same program. The handles are the driver's count from the
    system's handle list; the Linux process's descriptors (its files and
    sockets) are printed beside them."""
    d = session.driver
    close_chat_windows(d, titles)
    r = d.one("resources", "main")
    heaps = d.heap_use("main") or {}
    pid = session.run.program_pid()
    descriptors = len(list(Path(f"/proc/{pid}/fd").iterdir())) if pid else None
    return {"handles": r.get("handles"), "descriptors": descriptors, "gdi": r.get("gdiTable"),
            "gdiKinds": r.get("gdiKinds", {}), "handleKinds": r.get("handleKinds", {}),
            "handleNames": r.get("handleNames", {}), "private": private_memory(session.run),
            "anonymous": anonymous_memory(session.run), "committed": r.get("committedPrivate"),
            "allocations": r.get("committedByAllocation", {}),
            "dropped": session.sim.connections_dropped()["atTheirFirstRequest"],
            # Of one moment: the private committed bytes and the heaps' free part.
            "walkedCommitted": heaps.get("committed"), "heapFree": heaps.get("free"),
            "heapInUse": heaps.get("inUse")}


def dropped_request_cost(sim):
    """The committed bytes Wine's WinInet keeps of each request whose connection
    the service dropped before answering it, measured in a process of its own
    with plain WinInet calls (and through the program's transport, to compare):
    Wine 8 never frees such a connection's TLS buffers, whoever made the
    request. None when it could not be measured."""
    sim.fault("drop", match="droppedrequestcost", count=-1)
    try:
        out = subprocess.run(["wine", str(DROPPED_REQUEST_COST), sim.endpoints()["VESK_WEB_HOST"],
                              "/cgi-bin/mmwebwx-bin/webwxsync?droppedrequestcost=1", "200"],
                             env=wine_environment(), capture_output=True, text=True, timeout=300)
        return json.loads(out.stdout.strip().splitlines()[-1])
    except (OSError, ValueError, IndexError, subprocess.TimeoutExpired):
        return None
    finally:
        sim.clear_faults()


def allocations_grown(before, after, top=5):
    """The private allocations (by base address) that grew most from `before`
    to `after`, and what came and went: a heap that keeps growing shows as one
    allocation, blocks and stacks as ones that come and go."""
    kib = lambda n: f"{n / 1024:,.0f} KiB"  # noqa: E731
    grown = sorted(((after[k] - before[k], k) for k in after if k in before and after[k] != before[k]), reverse=True)
    new = [k for k in after if k not in before]
    gone = [k for k in before if k not in after]
    return (", ".join(f"{int(k):#x} {g / 1024:+,.0f} KiB (now {kib(after[k])})" for g, k in grown[:top] if g > 0)
            or "none grew") + (f"; {len(new)} new ({kib(sum(after[k] for k in new))}), "
                               f"{len(gone)} gone ({kib(sum(before[k] for k in gone))})")


def warm_up_wine(session, titles, contact):
    """Once before the start is counted, what makes Wine keep GDI objects for
    the rest of the process (shown with the driver's gdi-first-use): the
    icon of each message box the run shows, three bitmaps each (a refused
    send's "发送失败", the ended session's box, after which the run logs in
    again), and the first scroll bar drawn, six bitmaps (messages enough for
    the view of `contact`, whose chat window `titles[0]` is, to scroll), so
    that what grows after it is the program's. Wine's cache of window DCs
    also grows to the most DCs in use at once and never shrinks; no warm-up
    reaches that peak for sure, so the report shows those entries apart.

    The new login's session then takes its first message and makes its
    first send: a session keeps a few handles made on first use and closed
    only with it (shown by kind and name in the driver's resources): a
    message queue for the sync check's thread, which Wine makes at the
    thread's first message to a window; two semaphores of a condition
    variable and the event of a mutex that the MinGW thread library makes
    on the first wait and the first contention. Counted after them, the
    soak's start and end compare sessions that have both been used."""
    d, sim = session.driver, session.sim
    sim.queue(*({"from": contact["userName"], "content": f"warm-up line {k}"} for k in range(WARM_UP_LINES)))
    d.wait_window(titles[0], timeout=60)
    wait_for(lambda: sum(1 for line in history_lines(session.folder, contact) if line.startswith("warm-up line"))
             >= WARM_UP_LINES, 60, "the warm-up lines stored", interval=0.2)
    sim.refuse_sends(1)
    d.one("set-text", titles[0], 1008, "hex:" + "warm-up send".encode().hex())
    d.one("post", titles[0], 0x111, IDOK, 0)
    box = wait_for(lambda: d.message_box(""), 30, "the box of the refused warm-up send")
    assert box["text"] == "发送失败", box
    d.one("message-box", "", IDOK)
    rows = len(d.rows()[1])
    sim.logout()
    log_in_again(session)
    wait_for(lambda: d.window("main") and d.window("main")["visible"], 60, "the main window after the new login")
    wait_for(lambda: len(d.rows()[1]) >= rows, 60, "the list loaded again")
    stored = len(history_lines(session.folder, contact))
    sim.queue({"from": contact["userName"], "content": "warm-up after the new login"})
    d.wait_window(titles[0], timeout=60)
    wait_for(lambda: len(history_lines(session.folder, contact)) > stored, 60, "the new login's first message stored",
             interval=0.2)
    sent = len(sim.sent())
    d.one("set-text", titles[0], 1008, "hex:" + "warm-up send after the new login".encode().hex())
    d.one("post", titles[0], 0x111, IDOK, 0)
    wait_for(lambda: len(sim.sent()) > sent, 30, "the new login's first send at the service", interval=0.2)


def history_lines(folder, contact):
    """The texts of the contact's stored messages."""
    path = folder / "chat" / f"{contact['uin']}.rec"
    if not path.exists():
        return []
    return path.read_bytes().decode("gb18030", errors="replace").split("\r\n")[1::2]


def stored_tokens(folder, contact):
    return [line for line in history_lines(folder, contact) if TOKEN.match(line)]


def count(queued, stored, unconfirmed=frozenset()):
    """Per contact: queued in order; stored as the history holds them. A
    message of an ended session that the program's keys never passed and
    that it does not hold is unreachable (not lost): the service kept it
    from the program."""
    figures = {"queued": 0, "once": 0, "lost": 0, "unreachable": 0, "twice": 0, "out_of_order": 0}
    for contact, texts in queued.items():
        got = stored.get(contact, [])
        figures["queued"] += len(texts)
        seen = {}
        for text in got:
            seen[text] = seen.get(text, 0) + 1
        figures["once"] += sum(1 for t in texts if seen.get(t) == 1)
        figures["lost"] += sum(1 for t in texts if t not in seen and t not in unconfirmed)
        figures["unreachable"] += sum(1 for t in texts if t not in seen and t in unconfirmed)
        figures["twice"] += sum(n - 1 for n in seen.values() if n > 1)
        numbers = [int(TOKEN.match(t).group(2)) for t in got]
        figures["out_of_order"] += sum(1 for a, b in zip(numbers, numbers[1:]) if b < a)
    return figures


def poll_rate(records, start_ms, end_ms):
    """The largest number of sync checks and syncs a second in any 5 s window
    of the storm, and where that window begins; a send's own follow-up sync
    is the user's, not the poll's."""
    times = []
    after_send = False
    for r in records:
        name = api_name(r)
        if name == "webwxsendmsg":
            after_send = True
            continue
        if name == "webwxsync" and after_send:
            after_send = False
            continue
        if name in ("synccheck", "webwxsync") and start_ms <= r["timeMs"] <= end_ms:
            times.append(r["timeMs"])
    best, first, where = 0, 0, start_ms
    for last, t in enumerate(times):
        while times[first] < t - 5000:
            first += 1
        if last - first + 1 > best:
            best, where = last - first + 1, times[first]
    return best / 5, where


def keep_evidence(session, name="soak-stuck"):
    """What the run looked like when it failed: the requests, the windows,
    the faults, a screenshot (build/state)."""
    pid = session.run.program_pid()
    evidence = {
        "requests": [(r["timeMs"], api_name(r)) for r in session.sim.requests()[-2000:]],
        "windows": session.driver.lines("windows"),
        "faults": session.sim._call("GET", "/api/faults"),
        "threads": len(list(Path(f"/proc/{pid}/task").iterdir())) if pid else None,
    }
    (STATE / f"{name}.json").write_text(json.dumps(evidence, indent=1, default=str))
    session.screenshot(name)


def answer_send_failures(d):
    """The user answers each "发送失败" box; returns how many there were. (A
    click the driver gave no word about is not repeated: a box it missed is
    there to be found the next time.)"""
    answered = 0
    while answered < 10 and d.message_box("") is not None:
        try:
            d.one("message-box", "", IDOK)
        except DriverError:
            break
        answered += 1
    return answered


def act(d, *args):
    """A step of the run that clicks, types or closes; false when it was not
    made: the window went meanwhile, or under load a Wine start of the
    driver ended before it ran. The run goes on without it."""
    try:
        return bool(d.one(*args).get("ok"))
    except DriverError:
        return False


def log_in_again(session):
    """After the service ended the session: the user answers the program's
    box, scans the new code and confirms on the phone, as at the first login.
    Returns how many "发送失败" boxes the user answered meanwhile."""
    d, sim = session.driver, session.sim
    old = sim.state()
    box = wait_for(lambda: d.message_box("青岚"), 60, "the message box of the ended session")
    assert box["text"] == "登录已失效，请重新扫码登录。", box
    d.one("message-box", "青岚", IDOK)
    answered = 0

    def new_login_page():
        # A send that failed just before the session ended opens its box
        # before the session's box is first shown, in front of it; the
        # program goes on once the user has answered that one too.
        nonlocal answered
        answered += answer_send_failures(d)
        uuid = sim.state()["uuid"]
        return uuid and uuid != old["uuid"]
    wait_for(new_login_page, 60, "a new login page")
    wait_for(lambda: d.window(LOGIN_TITLE) and d.window(LOGIN_TITLE)["visible"], 30, "the login window")
    accepted(sim.scan(), "scan")
    session.wait_text(LOGIN_TITLE, 1010, SCANNED, timeout=30)
    since = sim.requests()[-1]["seq"]
    accepted(sim.confirm(), "confirm")
    wait_for(lambda: sim.state()["loggedIn"], 60, "the new session")
    wait_for(lambda: any(api_name(r) == "synccheck" for r in sim.requests(since)), 120,
             "the new session's first sync check")
    return answered


def gone(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().split(") ", 1)[1].startswith("Z")
    except (OSError, IndexError):
        return True


def end_while_a_backlog_comes(session, backlog):
    """The user opens the close question; the backlog comes meanwhile, and
    once the program's sync for it has reached the service, the user says
    Yes. Returns once vesk.exe has gone."""
    d, sim = session.driver, session.sim
    answer_send_failures(d)
    d.one("command", "main", 1010)
    wait_for(lambda: d.message_box("关闭"), 30, "the close question")
    accepted(sim.queue(*backlog), "backlog")
    since = sim.requests()[-1]["seq"]  # a sync asked after this has the backlog
    wait_for(lambda: any(api_name(r) == "webwxsync" for r in sim.requests(since)), 60, "the sync of the backlog")
    pid = session.run.program_pid()
    d.one("message-box", "关闭", IDYES)
    wait_for(lambda: gone(pid), 30, "vesk.exe gone after the Yes")


def start_again(session):
    """A new start of the program in the same folder, logged in anew."""
    old = session.run
    old.close()
    session.run = ProgramRun(old.xvfb, session.sim.endpoints(), folder=session.folder, desktop=old.desktop)
    session.driver = session.run.driver()
    flow = Flow()
    log_in(flow, session)
    wait_loaded(flow, session)
    if flow.stopped:
        raise RuntimeError(f"the new start's login: {flow.stopped}")


def soak(messages=300, faults=100, seed=9, fault_share=0.8, say=print):
    rng = random.Random(seed)
    flow = Flow()
    session = Session("soak", contacts=8, hold_ms=25000)
    try:
        log_in(flow, session)
        wait_loaded(flow, session)
        if flow.stopped:
            raise RuntimeError(f"the login: {flow.stopped}")
        sim, d = session.sim, session.driver
        contacts = session.account["contacts"][:SENDERS]
        titles = [chat_title(display_name(c)) for c in contacts]
        def settled():
            """The windows open once, and Wine makes what it keeps, so that
            the counts start from a settled program."""
            sim.queue(*({"from": c["userName"], "content": "soak warm-up"} for c in contacts))
            for title in titles:
                session.driver.wait_window(title, timeout=60)
            warm_up_wine(session, titles, contacts[0])
            return resources(session, titles)
        before = settled()

        # Faults are drawn until the storm ends, so that the recovery is
        # measured from the last of them; besides, the service ends the
        # session now and then (a logout after 25 faults, then every 50).
        sim.schedule_faults(seed, fault_share, KINDS, MATCH, stall_ms=1000, refuse_ms=1000)
        storm_start = sim.requests()[-1]["timeMs"]
        queued = {i: [] for i in range(SENDERS)}
        next_number = [0] * SENDERS
        sent = failed = closed = opened = logouts = logouts_asked = 0
        rounds_since_send = 3
        mid = None
        backlog = []  # what was queued while the user said Yes, halfway
        # Committed memory with every chat window closed, at each 1,000 queued,
        # to show whether it levels off.
        samples = []

        def faults_so_far():
            return sum(sim.faults_injected().values())

        def queue(batch):
            """Queues the batch, logging in again first when the service has ended the session."""
            nonlocal logouts, failed
            while not sim.queue(*batch).get("ok"):
                if not sim.state()["loggedOut"]:
                    raise RuntimeError("vesk-sim refused the messages")
                failed += log_in_again(session)
                logouts += 1

        while sum(map(len, queued.values())) < messages or faults_so_far() < faults:
            batch, texts = [], []
            for _ in range(rng.randint(1, 5)):
                i = rng.randrange(SENDERS)
                next_number[i] += 1
                texts.append((i, f"soak {i} #{next_number[i]}"))
                batch.append({"from": contacts[i]["userName"], "content": texts[-1][1]})
            if rounds_since_send < 3:  # a failed send's box comes soon after it
                failed += answer_send_failures(d)
            rounds_since_send += 1
            step = rng.random()
            if step < 0.15:
                # A send on its way while the batch comes.
                i = rng.randrange(SENDERS)
                if d.window(titles[i]) and act(d, "set-text", titles[i], 1008,
                                               "hex:" + f"reply {sent}".encode().hex()) and \
                        act(d, "post", titles[i], 0x111, IDOK, 0):
                    sent += 1
                    rounds_since_send = 0
            elif step < 0.25:
                # A chat window closed: the contact's next message opens it anew.
                i = rng.randrange(SENDERS)
                if d.window(titles[i]) and act(d, "post", titles[i], WM_CLOSE, 0, 0):
                    closed += 1
            if faults_so_far() >= 25 + 50 * logouts_asked:
                # The next sync check ends the session at the service.
                sim.fault("logout", match="synccheck")
                logouts_asked += 1
            queue(batch)
            for i, text in texts:
                queued[i].append(text)
            so_far = sum(map(len, queued.values()))
            if not backlog and so_far >= messages // 2:
                # The end and a new start, with the storm paused (the
                # schedule draws again from where it was afterwards).
                sim.schedule_faults(seed, 0, KINDS, MATCH)
                sim.clear_faults()
                wait_for(lambda: not sim._call("GET", "/api/faults")["refusing"], 10, "the ports to answer")
                if sim.state()["loggedOut"]:
                    failed += log_in_again(session)
                    logouts += 1
                batch = []
                for _ in range(BACKLOG):
                    i = rng.randrange(SENDERS)
                    next_number[i] += 1
                    backlog.append((i, f"soak {i} #{next_number[i]}"))
                    batch.append({"from": contacts[i]["userName"], "content": backlog[-1][1]})
                end_while_a_backlog_comes(session, batch)
                for i, text in backlog:
                    queued[i].append(text)
                start_again(session)
                d = session.driver
                # The figures of resources are the new process's from here on.
                before, mid = settled(), None
                sim.schedule_faults(seed, fault_share, KINDS, MATCH, stall_ms=1000, refuse_ms=1000)
                so_far = sum(map(len, queued.values()))
            if mid is None and backlog and so_far >= messages // 2 + min(1000, messages // 4):
                mid = resources(session, titles)
                mid["queued"] = so_far
            if so_far >= 1000 * (len(samples) + 1):
                taken = mid if mid and mid["queued"] == so_far else resources(session, titles)
                samples.append((so_far, taken["committed"], taken["walkedCommitted"], taken["heapFree"],
                                taken["dropped"]))
            time.sleep(rng.uniform(0.1, 0.6))
        failed += answer_send_failures(d)
        sim.schedule_faults(seed, 0, KINDS, MATCH)
        sim.clear_faults()  # a logout not yet taken
        storm_end = time.time() * 1000
        injected = sim.faults_injected()
        wait_for(lambda: not sim._call("GET", "/api/faults")["refusing"], 10, "the ports to answer")
        # Recovery: from the service answering again until a message sent now
        # is stored (the ones queued before come with it or earlier).
        next_number[0] += 1
        marker = f"soak 0 #{next_number[0]}"
        queued[0].append(marker)
        answering = time.time()
        queue([{"from": contacts[0]["userName"], "content": marker}])
        # A request cut short by the storm may wait for its rest until the answer timeout (60 s).
        wait_for(lambda: marker in stored_tokens(session.folder, contacts[0]), 240,
                 "the message after the storm", interval=0.05)
        recovery = time.time() - answering
        # The requests around the storm's end, to see what the recovery waited for.
        (STATE / "soak-recovery.json").write_text(json.dumps(
            {"stormEndMs": storm_end, "markerQueuedMs": answering * 1000, "storedAfterS": recovery,
             "requests": [(r["timeMs"], api_name(r)) for r in sim.requests() if r["timeMs"] >= storm_end - 10000]},
            indent=1))
        # Messages queued to a session that ended before the program's keys
        # had passed them: the service never gives them to the new session.
        unconfirmed = {m["content"] for m in sim._call("GET", "/api/unconfirmed")["unconfirmed"]}
        total = sum(1 for texts in queued.values() for t in texts if t not in unconfirmed)

        def stored_all():
            got = {i: stored_tokens(session.folder, contacts[i]) for i in range(SENDERS)}
            return got if sum(len(set(v) - unconfirmed) for v in got.values()) >= total else None
        wait_for(stored_all, 240, "every queued message stored", interval=0.2)
        time.sleep(3)  # anything twice would have come by now
        stored = {i: stored_tokens(session.folder, contacts[i]) for i in range(SENDERS)}
        for title in titles:
            opened += 1 if d.window(title) else 0
        after = resources(session, titles)
        cost = dropped_request_cost(sim) if DROPPED_REQUEST_COST.exists() else None
        figures = count(queued, stored, unconfirmed)
        requests = sim.requests()
        rate, worst = poll_rate(requests, storm_start, storm_end)
        (STATE / "soak-worst-window.json").write_text(json.dumps(
            [(r["timeMs"] - worst, api_name(r)) for r in requests if worst - 2000 <= r["timeMs"] <= worst + 7000],
            indent=1))
        backlog_texts = [text for _, text in backlog]
        figures["backlog"] = {"queued": len(backlog_texts),
                              "once": sum(1 for t in backlog_texts if stored[int(t.split()[1])].count(t) == 1),
                              "unreachable": sum(1 for t in backlog_texts
                                                 if t in unconfirmed and t not in stored[int(t.split()[1])])}
        figures.update(logouts=logouts, injected=injected, rate=rate,
                       recovery=recovery, before=before, mid=mid or before, after=after, sent=sent, failed=failed,
                       closed=closed, open_at_end=opened, samples=samples, cost=cost)
        return figures
    except Exception:
        try:
            keep_evidence(session)
        except Exception as e:  # noqa: BLE001 - the run's own failure is the one to report
            say(f"(no evidence kept: {e})")
        raise
    finally:
        session.close()


def report(f, say=print):
    per_k = max(1, f["queued"]) / 1000
    say(f"messages queued:            {f['queued']}")
    say(f"delivered exactly once:     {f['once']}")
    say(f"lost / duplicated / out of order: {f['lost']} / {f['twice']} / {f['out_of_order']}")
    b = f["backlog"]
    say(f"the end halfway (Yes while {b['queued']} messages came) and a new start: {b['once']} of them stored once, "
        f"{b['unreachable']} never handed over before the end")
    say(f"sessions ended by the service: {f['logouts']}, each logged in again; messages queued to an ended "
        f"session that it never handed over (not counted as lost): {f['unreachable']}")
    say("faults injected:            " + ", ".join(f"{k} {v}" for k, v in f["injected"].items() if v) +
        f" (total {sum(f['injected'].values())})")
    say(f"poll requests a second, largest 5 s window of the storm: {f['rate']:.1f}")
    say(f"recovery after the faults end (a message sent then, until stored): {f['recovery']:.1f} s")
    for what, label in (("handles", "handles"), ("descriptors", "file descriptors"), ("gdi", "GDI objects")):
        b, a = f["before"][what], f["after"][what]
        say(f"{label}: start {b}, end {a}" + (f" ({(a - b) / per_k:+.1f} per 1,000 messages)" if None not in (a, b)
                                               else ""))
    # A cache entry of Wine's window DCs is a DC, a region and an object of
    # type 5; the cache grows to the most DCs in use at once and never shrinks.
    entry = ("dc", "region", "type 5")
    kinds = [f[at]["gdiKinds"] for at in ("before", "after")]
    if all(kinds):
        others = [f[at]["gdi"] - sum(k.get(x, 0) for x in entry) for at, k in zip(("before", "after"), kinds)]
        say(f"Wine's window-DC cache: start {kinds[0].get('dc', 0)}, end {kinds[1].get('dc', 0)} entries; "
            f"GDI objects besides DCs, regions and type 5: start {others[0]}, end {others[1]}")
    for what, label in (("gdiKinds", "GDI objects"), ("handleKinds", "handles")):
        early = kinds_grown(f["before"][what], f["mid"][what]) or "none"
        late = kinds_grown(f["mid"][what], f["after"][what]) or "none"
        say(f"{label} grown by kind: after the first messages {early}; from then to the end {late}")
    say("named handles grown: " + (names_grown(f["before"]["handleNames"], f["after"]["handleNames"]) or "none"))
    # The growth after the first messages, per 1,000 of those that came after them.
    after_k = max(1, f["queued"] - f["mid"].get("queued", 0)) / 1000
    # The Linux process's private figure also counts pages of Wine's
    # libraries read in as new code runs; the anonymous one is the heap,
    # stacks and written pages, Wine's Unix side (its C library's heap, the
    # TLS library) included. The committed one is what Windows would count
    # as the program's private bytes: its own heaps and stacks alone.
    for key, label in (("private", "private memory"), ("anonymous", "anonymous memory"),
                       ("committed", "committed private memory (Windows side)")):
        b, m, a = f["before"][key], f["mid"][key], f["after"][key]
        if None not in (b, m, a):
            say(f"{label}: start {b / 2**20:.1f} MiB, after the first messages {m / 2**20:.1f} MiB, "
                f"end {a / 2**20:.1f} MiB ({(a - m) / 2**20 / after_k:+.2f} MiB per 1,000 messages after them)")
    if f["mid"].get("allocations") and f["after"].get("allocations"):
        say("committed private memory by allocation, from after the first messages to the end: " +
            allocations_grown(f["mid"]["allocations"], f["after"]["allocations"]))
    if f.get("samples") and None not in (sample[1] for sample in f["samples"]):
        say("committed private memory at each 1,000 queued: " +
            ", ".join(f"{sample[0]:,} {sample[1] / 2**20:.1f}" for sample in f["samples"]) + " MiB")
    # Two parts of the committed figure are Wine's, not the program's, and
    # are taken out for the program's own growth. Wine's heaps keep the
    # blocks freed committed (a closed view's 20 KiB a record stays, free,
    # at its peak), where Windows gives them back; the driver walks the
    # heaps inside the program to tell their free part. And Wine's WinInet
    # never frees the connection of a request that failed because the
    # service dropped it unanswered (one kept from an earlier answer is
    # freed when the request goes again on another), at the cost measured
    # in a process of its own.
    points = ("before", "mid", "after")
    dropped = [f[at]["dropped"] for at in points]
    say(f"requests failed for good on a connection the service dropped: {dropped[2] - dropped[0]:,} "
        f"({dropped[2] - dropped[1]:,} after the first messages)")
    cost = f.get("cost")
    say("what Wine's WinInet keeps of each: " + (
        f"{cost['plainWinInet'] / 1024:.1f} KiB with plain WinInet calls, {cost['programTransport'] / 1024:.1f} KiB "
        f"through the program's transport (over {cost['requests']} dropped requests each)" if cost else "not measured"))
    if None not in [f[at][key] for at in points for key in ("heapFree", "heapInUse", "walkedCommitted")]:
        say("the heaps, walked inside the program: in use " +
            ", ".join(f"{f[at]['heapInUse'] / 2**20:.1f}" for at in points) + " MiB, free and kept committed " +
            ", ".join(f"{f[at]['heapFree'] / 2**20:.1f}" for at in points) + " MiB (start, after the first messages, end)")
        if cost:
            own = [f[at]["walkedCommitted"] - f[at]["heapFree"] - (n - dropped[0]) * cost["plainWinInet"]
                   for at, n in zip(points, dropped)]
            say(f"committed private memory, read with the heaps, less their free blocks and what Wine's WinInet keeps of the "
                f"dropped requests: start {own[0] / 2**20:.1f} MiB, after the first messages {own[1] / 2**20:.1f} MiB, "
                f"end {own[2] / 2**20:.1f} MiB ({(own[2] - own[1]) / 2**20 / after_k:+.2f} MiB per 1,000 messages "
                f"after them)")
            if f.get("samples") and None not in (x for sample in f["samples"] for x in sample):
                say("the same at each 1,000 queued: " + ", ".join(
                    f"{q:,} {(walked - free - (n - dropped[0]) * cost['plainWinInet']) / 2**20:.1f}"
                    for q, _, walked, free, n in f["samples"]) + " MiB")
    say(f"sends on their way meanwhile: {f['sent']} ({f['failed']} failed, 发送失败 answered); chat windows closed {f['closed']} times, each opened "
        f"again by its next message ({f['open_at_end']} open at the end)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--faults", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=9)
    parser.add_argument("--fault-share", type=float, default=0.8,
                        help="the share of the storm's requests that meet a fault (0 with --faults 0: no storm)")
    args = parser.parse_args()
    started = time.time()
    figures = soak(args.messages, args.faults, args.seed, args.fault_share)
    report(figures)
    print(f"(soak of {args.messages} messages and {args.faults} faults, seed {args.seed}, "
          f"in {time.time() - started:.0f} s)")


if __name__ == "__main__":
    main()
