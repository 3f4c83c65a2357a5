"""The program against a service that misbehaves as real networks do: no
spinning and nothing lost or shown twice, with long polls held as long as
the real service holds them (25 s). The end in each state: test_end.py.

Each class is one program start; its tests run in the order of their numbers.
"""
import time
import unittest

from harness.flow import Flow, wait_for
from harness.session import (LOGIN_TITLE, SCANNED, ProtocolChecked, Session, accepted, chat_title, display_name,
                             log_in, wait_loaded)
from harness.sim import api_name

HOLD_MS = 25000  # as long as the real service holds a long poll


def requests_named(sim, name, since):
    return [r for r in sim.requests(since) if api_name(r) == name]


def last_seq(sim):
    records = sim.requests()
    return records[-1]["seq"] if records else 0


class HeldPolls(ProtocolChecked):
    """Logged in with every long poll held 25 s; a message sent while the
    program logs in; failing and cut syncs."""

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

    def test_4_a_sync_answer_that_keeps_coming_on_a_slow_link_is_taken(self):
        # Every sync's answer takes 20 s to come, a piece a second: longer in
        # all than the 15 s a sync may fall silent, but never silent that long.
        self.sim.fault("slow", match="webwxsync", endpoint="web", count=-1, ms=20000)
        since = last_seq(self.sim)
        self.sim.queue({"from": self.contact["userName"], "content": "慢慢地来了"})
        try:
            self.wait_shown("慢慢地来了", timeout=90)
        finally:
            self.sim.clear_faults()
        syncs = requests_named(self.sim, "webwxsync", since)
        self.assertEqual(self.view().count("  慢慢地来了"), 1)
        self.assertEqual(self.history().count("慢慢地来了"), 1)
        self.assertEqual(len(syncs), 1, "the first slow answer was taken, not given up and asked again")


class SessionEndedInTheFirstSyncs(ProtocolChecked):
    """The service ends the session (the user logs out on the phone) while
    the first syncs after the login run: the program says so and logs in
    again in place, as when a sync check tells it, instead of syncing on for
    ever with a list that looks alive."""

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(
            "firstsyncs", contacts=4, hold_ms=HOLD_MS,
            prepare=lambda sim, folder, account: sim.fault("logout", match="webwxsync", endpoint="web", count=1)))
        if cls.session:
            log_in(cls.flow, cls.session)

    def test_1_the_end_is_told_and_a_new_login_brings_messages(self):
        s, sim, d = self.session, self.session.sim, self.session.driver
        old = self.flow.get(self, "main window") and sim.state()
        box = wait_for(lambda: d.message_box("青岚"), 60, "the message box of the ended session")
        self.assertEqual(box["text"], "登录已失效，请重新扫码登录。")
        self.assertEqual(sim.faults_injected().get("logout"), 1)
        self.assertEqual([r for r in sim.requests() if api_name(r) == "synccheck"], [],
                         "the first syncs told of the end; no check came after them")
        d.one("message-box", "青岚", 1)
        wait_for(lambda: (sim.state()["uuid"] or old["uuid"]) != old["uuid"], 30, "a new login page")
        wait_for(lambda: d.window(LOGIN_TITLE) and d.window(LOGIN_TITLE)["visible"], 30, "the login window")
        accepted(sim.scan(), "scan")
        s.wait_text(LOGIN_TITLE, 1010, SCANNED)
        accepted(sim.confirm(), "confirm")
        wait_for(lambda: any(api_name(r) == "synccheck" for r in sim.requests()), 120, "the new session's sync check")
        contact = s.account["contacts"][1]
        sim.queue({"from": contact["userName"], "content": "重新登录以后"})
        wait_for(lambda: "重新登录以后" in s.text(chat_title(display_name(contact)), 2222), 60,
                 "the message after the new login")
        self.assertIsNone(d.message_box("青岚"), "told once")


class LoginPollsAnsweredAtOnce(ProtocolChecked):
    """A service that does not hold the login poll (an error page at once):
    the polls keep their pace."""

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


if __name__ == "__main__":
    unittest.main()
