"""The program against a service that misbehaves as real networks do: no
spinning, nothing lost or shown twice, and an end within two seconds, with
long polls held as long as the real service holds them (25 s).

Each class is one program start; its tests run in the order of their numbers.
"""
import time
import unittest
from pathlib import Path

from harness.flow import Flow, wait_for
from harness.session import LOGIN_TITLE, ProtocolChecked, Session, chat_title, display_name, log_in, wait_loaded
from harness.sim import api_name

IDYES = 6
WM_CLOSE = 0x10
HOLD_MS = 25000  # as long as the real service holds a long poll
# The end is due within 2 s; what is measured here also holds Wine's own end of
# the process and the driver's click going through, so it gets half a second more.
END_WITHIN_S = 2.5


def requests_named(sim, name, since):
    return [r for r in sim.requests(since) if api_name(r) == name]


def last_seq(sim):
    records = sim.requests()
    return records[-1]["seq"] if records else 0


def seconds_to_end(run, end_it):
    """From the moment `end_it()` has made its click or post (the driver, a
    Wine program of its own, has then ended) until this run's vesk.exe is gone
    (polled every 20 ms); None when it is still there after 10 s."""
    pid = run.program_pid()
    assert pid is not None, "vesk.exe is not running"
    end_it()
    start = time.monotonic()
    while Path(f"/proc/{pid}").exists():
        if time.monotonic() - start > 10:
            return None
        time.sleep(0.02)
    return time.monotonic() - start


def close_question_yes(session):
    """Asks the close question; the returned call answers it Yes."""
    session.driver.one("command", "main", 1010)
    wait_for(lambda: session.driver.message_box("关闭"), 20, "the close question")
    return lambda: session.driver.one("message-box", "关闭", IDYES)


class HeldPolls(ProtocolChecked):
    """Logged in with every long poll held 25 s; a message sent while the
    program logs in; failing and cut syncs; then the end while a poll is held."""

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session("held", contacts=6, hold_ms=HOLD_MS))
        if cls.session:
            cls.contact = cls.session.account["contacts"][2]
            log_in(cls.flow, cls.session)
            # The login is complete and the loading runs: the first syncs will bring it.
            cls.flow.step("early message", lambda: cls.session.sim.queue(
                {"from": cls.contact["userName"], "content": "登录时发来的"}))
            wait_loaded(cls.flow, cls.session)

    def setUp(self):
        self.flow.get(self, "requests")
        self.s = self.session
        self.sim = self.session.sim

    def view(self):
        text = self.s.text(chat_title(display_name(self.contact)), 2222).replace("\r\n", "\n")
        return [line for line in text.split("\n") if line.startswith("  ")]

    def history(self):
        path = self.s.folder / "chat" / f"{self.contact['uin']}.rec"
        return path.read_bytes().decode("gb18030").split("\r\n")[1::2] if path.exists() else []

    def wait_shown(self, text, timeout=60):
        wait_for(lambda: "  " + text in self.view(), timeout, f"{text!r} in the chat window")

    def test_1_a_message_sent_while_logging_in_is_shown_and_stored(self):
        self.wait_shown("登录时发来的")
        self.assertEqual(self.view().count("  登录时发来的"), 1)
        self.assertEqual(self.history().count("登录时发来的"), 1)

    def test_2_failing_syncs_after_news_pause_longer_each_time(self):
        # News that cannot be fetched: before, 873 checks and 874 syncs in 5 s.
        self.sim.fault("500", match="webwxsync", endpoint="web", count=-1)
        since = last_seq(self.sim)
        self.sim.queue({"from": self.contact["userName"], "content": "同步失败时发来的"})
        time.sleep(8)
        checks = len(requests_named(self.sim, "synccheck", since))
        syncs = len(requests_named(self.sim, "webwxsync", since))
        print(f"\n  failing syncs: {checks} sync checks and {syncs} syncs in 8 s", flush=True)
        self.assertLessEqual(checks, 6)
        self.assertLessEqual(syncs, 6)
        self.sim.clear_faults()
        self.wait_shown("同步失败时发来的")
        self.assertEqual(self.view().count("  同步失败时发来的"), 1)

    def test_3_an_answer_cut_short_brings_nothing_and_the_message_comes_once(self):
        self.sim.fault("cut", match="webwxsync", endpoint="web", count=1, cut_at=700)
        self.sim.queue({"from": self.contact["userName"], "content": "被截断后重来"})
        self.wait_shown("被截断后重来")
        time.sleep(2)
        self.assertEqual(self.view().count("  被截断后重来"), 1)
        self.assertEqual(self.history().count("被截断后重来"), 1)
        self.assertNotIn("  ", self.view(), "no empty message")

    def test_4_yes_to_the_close_question_ends_the_program_within_two_seconds_while_a_poll_is_held(self):
        since = last_seq(self.sim)
        wait_for(lambda: requests_named(self.sim, "synccheck", since), 30, "a sync check in flight")
        time.sleep(1)  # the service holds it for 25 s
        elapsed = seconds_to_end(self.s.run, close_question_yes(self.s))
        print(f"\n  end while a poll is held: {elapsed:.2f} s", flush=True)
        self.assertIsNotNone(elapsed, "vesk.exe did not end")
        self.assertLess(elapsed, END_WITHIN_S)


class LoginPollsAnsweredAtOnce(ProtocolChecked):
    """A service that does not hold the login poll (an error page at once):
    the polls keep their pace; closing the login window while the scan poll is
    held ends the program within two seconds."""

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(
            "pollpace", contacts=3, hold_ms=HOLD_MS,
            prepare=lambda sim, folder, account: sim.fault("500", match="mmwebwx-bin/login", endpoint="login",
                                                           count=-1)))
        if cls.session:
            cls.flow.step("login window", lambda: cls.session.driver.wait_window(LOGIN_TITLE, timeout=90))

    def setUp(self):
        self.flow.get(self, "login window")

    def test_1_polls_answered_at_once_start_at_least_a_second_apart(self):
        sim = self.session.sim
        since = last_seq(sim)
        time.sleep(5)
        polls = requests_named(sim, "login", since)
        print(f"\n  polls answered at once: {len(polls)} in 5 s", flush=True)
        self.assertGreaterEqual(len(polls), 2)
        self.assertLessEqual(len(polls), 6)
        times = [p["timeMs"] for p in polls]
        self.assertTrue(all(b - a >= 950 for a, b in zip(times, times[1:])), times)

    def test_2_closing_the_login_window_while_the_scan_poll_is_held_ends_within_two_seconds(self):
        sim = self.session.sim
        sim.clear_faults()
        since = last_seq(sim)
        wait_for(lambda: requests_named(sim, "login", since), 10, "a held scan poll")
        time.sleep(1)
        elapsed = seconds_to_end(self.session.run,
                                 lambda: self.session.driver.one("post", LOGIN_TITLE, WM_CLOSE, 0, 0))
        print(f"\n  end while logging in: {elapsed:.2f} s", flush=True)
        self.assertIsNotNone(elapsed, "vesk.exe did not end")
        self.assertLess(elapsed, END_WITHIN_S)


class EndWhileLoading(ProtocolChecked):
    """Head images that come slowly: the close question's Yes while they are
    still coming ends the program within two seconds."""

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(
            "endloading", contacts=8, hold_ms=HOLD_MS, prepare=lambda sim, folder, account: sim.head_delay(3000)))
        if cls.session:
            log_in(cls.flow, cls.session)

    def test_yes_during_the_loading_ends_the_program_within_two_seconds(self):
        self.flow.get(self, "main window")
        sim = self.session.sim
        # Head images still coming (each held 3 s by the service).
        wait_for(lambda: any(api_name(r) == "webwxgeticon" for r in sim.requests()), 20, "a head image asked for")
        elapsed = seconds_to_end(self.session.run, close_question_yes(self.session))
        print(f"\n  end while loading: {elapsed:.2f} s", flush=True)
        self.assertIsNotNone(elapsed, "vesk.exe did not end")
        self.assertLess(elapsed, END_WITHIN_S)


if __name__ == "__main__":
    unittest.main()
