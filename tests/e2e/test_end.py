"""The end of the program within two seconds in every state it can be in:
logging in, loading, long-polling, sending. Each row of the table below is
one program start brought to its state against vesk-sim holding the request
of that state as a real service does (a long poll 25 s, a long contact list
or profile late, a send stalled); then the user ends it (the close
question's Yes, or closing the login window). The time runs from the moment
the driver posted that click (its wall clock, which under Wine is ours) to
the moment vesk.exe is gone. After the end no head image is left half
written and every history file is whole; what the service handed over
before the end is stored once, and a send the end broke off is kept, marked
as not sent.
"""
import re
import time
import unittest
from pathlib import Path
from typing import Callable, NamedTuple

from harness.flow import Flow, wait_for
from harness.session import (LOGIN_TITLE, SCANNED, ProtocolChecked, Session, accepted, chat_title, display_name,
                             log_in, wait_loaded, wait_qr_shown)
from harness.sim import api_name

IDOK = 1
IDYES = 6
WM_CLOSE = 0x10
HOLD_MS = 25000  # as long as the real service holds a long poll
END_WITHIN_S = 2.0
# A history record: the header (name and time, and a mark for a send the end
# broke off) and the content, each ending in CR LF.
HEADER = re.compile(r"^.+（\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}）(（未发送）)?$")
NOT_SENT = "（未发送）"
# Messages that the service hands over while the user says Yes.
BACKLOG = [f"结束时到的第{n}条" for n in range(1, 31)]


def requests_named(sim, name):
    return [r for r in sim.requests() if api_name(r) == name]


def gone(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().split(") ", 1)[1].startswith("Z")
    except (OSError, IndexError):
        return True


def seconds_to_end(run, click):
    """From the moment `click()` posted its click (the driver's postedAt)
    until this run's vesk.exe is gone, polled every 10 ms; None after 10 s."""
    pid = run.program_pid()
    assert pid is not None, "vesk.exe is not running"
    posted = click()["postedAt"]
    while not gone(pid):
        if time.time() - posted > 10:
            return None
        time.sleep(0.01)
    return time.time() - posted


# --- how each state is reached -------------------------------------------------

TYPED = "结束时还在发"


def wait_held(s, name):
    """Until a request of that name has reached the service (which holds it), and a moment more."""
    wait_for(lambda: requests_named(s.sim, name), 60, f"a {name} request held by the service")
    time.sleep(1)
    return True


def scan_poll_held(flow, s):
    flow.step("login window", lambda: s.driver.wait_window(LOGIN_TITLE, timeout=90))
    flow.step("qr shown", lambda: wait_qr_shown(s))
    flow.step("held", lambda: wait_held(s, "login"))


def contacts_held(flow, s):
    flow.step("login window", lambda: s.driver.wait_window(LOGIN_TITLE, timeout=90))
    flow.step("qr shown", lambda: wait_qr_shown(s))
    flow.step("scan", lambda: accepted(s.sim.scan(), "scan"))
    flow.step("scanned status", lambda: s.wait_text(LOGIN_TITLE, 1010, SCANNED))
    flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
    flow.step("held", lambda: wait_held(s, "webwxgetcontact"))


def profile_held(flow, s):
    log_in(flow, s)
    flow.step("held", lambda: wait_held(s, "webwxinit"))


def images_coming(flow, s):
    log_in(flow, s)
    flow.step("held", lambda: wait_for(lambda: len(list((s.folder / "heads").glob("*.jpg"))) > 16, 60,
                                       "some head images stored while the rest still come"))


def message_stored(flow, s):
    """Logged in and loaded, with one message shown and stored, so that a history is open for writing."""
    contact = s.account["contacts"][1]
    log_in(flow, s)
    wait_loaded(flow, s)
    flow.step("message", lambda: s.sim.queue({"from": contact["userName"], "content": "结束前收到的"}))
    flow.step("message stored", lambda: wait_for(
        lambda: "结束前收到的" in s.text(chat_title(display_name(contact)), 2222), 60, "the message in its chat window"))
    return chat_title(display_name(contact))


def sync_check_held(flow, s):
    message_stored(flow, s)
    flow.step("held", lambda: wait_held(s, "synccheck"))


def send_held(flow, s):
    title = message_stored(flow, s)
    flow.step("hold sends", lambda: s.sim.hold_sends(True))
    flow.step("typed", lambda: s.driver.one("set-text", title, 1008, "hex:" + TYPED.encode("utf-8").hex()))
    flow.step("send", lambda: s.driver.one("command", title, IDOK))
    flow.step("held", lambda: wait_for(lambda: s.sim.state()["sendsHeld"] == 1, 30, "the send held by the service"))


# --- how the user ends it ----------------------------------------------------------

def close_login_window(s):
    return s.driver.one("post", LOGIN_TITLE, WM_CLOSE, 0, 0)


def yes_to_the_close_question(s):
    s.driver.one("command", "main", 1010)
    wait_for(lambda: s.driver.message_box("关闭"), 20, "the close question")
    return s.driver.one("message-box", "关闭", IDYES)


def yes_while_a_backlog_is_coming(s):
    """The close question is open; a backlog comes from two contacts, and
    once the program's sync for it has reached the service (which answers
    it late, as over a slow network), the user says Yes."""
    s.driver.one("command", "main", 1010)
    wait_for(lambda: s.driver.message_box("关闭"), 20, "the close question")
    senders = s.account["contacts"][1:3]
    s.sim.queue(*({"from": senders[n % 2]["userName"], "content": text} for n, text in enumerate(BACKLOG)))
    since = s.sim.requests()[-1]["seq"]  # a sync asked after this has the backlog
    wait_for(lambda: any(api_name(r) == "webwxsync" for r in s.sim.requests(since)), 30, "the sync of the backlog")
    return s.driver.one("message-box", "关闭", IDYES)


class State(NamedTuple):
    name: str
    start: dict          # the session's options: what the service holds back
    reach: Callable      # brings the run to the state
    end: Callable        # the user's click; gives the driver's answer
    images_still_coming: bool = False  # at the end
    received: bool = False  # a message was stored before the end
    backlog: bool = False   # BACKLOG was on its way at the end
    send_broken_off: bool = False  # TYPED was on its way at the end


STATES = [
    State("LoggingInScanPollHeld", {}, scan_poll_held, close_login_window),
    State("LoggingInContactListHeld", {"prepare": lambda sim, f, a: sim.hold_loading("contacts")}, contacts_held,
          close_login_window),
    State("LoadingProfileHeld", {"prepare": lambda sim, f, a: sim.hold_loading("profile")}, profile_held,
          yes_to_the_close_question),
    State("LoadingHeadImagesComing", {"contacts": 400, "prepare": lambda sim, f, a: sim.head_delay(100)},
          images_coming, yes_to_the_close_question, images_still_coming=True),
    State("LongPollHeld", {}, sync_check_held, yes_to_the_close_question, received=True),
    State("SendHeld", {}, send_held, yes_to_the_close_question, received=True, send_broken_off=True),
    # Each answer 700 ms late: the sync's answer comes while the program ends.
    State("ABacklogIsComing", {"prepare": lambda sim, f, a: sim.latency(700)}, message_stored,
          yes_while_a_backlog_is_coming, received=True, backlog=True),
]


class EndChecks:
    """One row of the table: its program start, brought to its state, ended."""
    state = None

    @classmethod
    def setUpClass(cls):
        cls.flow = flow = Flow()
        state = cls.state
        options = {"contacts": 6, "hold_ms": HOLD_MS, **state.start}
        cls.session = s = flow.step("start", lambda: Session(cls.__name__.lower(), **options))
        if not s:
            return
        state.reach(flow, s)
        flow.step("ended after", lambda: seconds_to_end(s.run, lambda: state.end(s)))
        flow.step("head images", lambda: sorted(p.name for p in (s.folder / "heads").glob("*")))
        flow.step("histories", lambda: {p.name: p.read_bytes() for p in (s.folder / "chat").glob("*.rec")})

    def test_1_the_program_ends_within_two_seconds_of_the_click(self):
        elapsed = self.flow.get(self, "ended after")
        self.assertIsNotNone(elapsed, "vesk.exe was still there 10 s after the click")
        print(f"\n  {type(self).__name__}: ended {elapsed:.2f} s after the click", flush=True)
        self.assertLessEqual(elapsed, END_WITHIN_S)

    def test_2_no_head_image_is_left_half_written(self):
        names = self.flow.get(self, "head images")
        self.assertEqual([n for n in names if not n.endswith(".jpg")], [])
        if self.state.images_still_coming:
            self.assertLess(len(names), 401, "it ended while images were still coming")

    def test_3_every_history_file_is_whole(self):
        for name, data in self.flow.get(self, "histories").items():
            text = data.decode("gb18030")  # a record cut inside a character fails here
            self.assertTrue(text.endswith("\r\n"), name)
            lines = text.split("\r\n")[:-1]
            self.assertEqual(len(lines) % 2, 0, f"{name}: every header has its content")
            for header in lines[0::2]:
                self.assertRegex(header, HEADER, name)
        records = [(header, content) for data in self.flow.get(self, "histories").values()
                   for header, content in zip(*[iter(data.decode("gb18030").split("\r\n")[:-1])] * 2)]
        contents = [content for _, content in records]
        if self.state.received:
            self.assertEqual(contents.count("结束前收到的"), 1)
        for text in BACKLOG if self.state.backlog else []:
            self.assertEqual(contents.count(text), 1, f"{text}: handed over before the end, stored once")
        if self.state.send_broken_off:
            kept = [header for header, content in records if content == TYPED]
            self.assertEqual(len(kept), 1, "the typed text is kept")
            self.assertTrue(kept[0].endswith(NOT_SENT), kept[0])
        else:
            self.assertEqual([h for h, _ in records if h.endswith(NOT_SENT)], [])


for _state in STATES:
    globals()[f"EndWhile{_state.name}"] = type(f"EndWhile{_state.name}", (EndChecks, ProtocolChecked), {
        "state": _state, "__doc__": f"The end while {_state.reach.__name__.replace('_', ' ')}."})


if __name__ == "__main__":
    unittest.main()
