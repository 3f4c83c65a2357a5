"""Messages that come while their chat window closes, with one logged-in
program started against vesk-sim.

Round after round, three contacts send a batch of messages at once, one
answer of the held sync check, each contact's messages one after the other.
The driver closes each contact's chat window the moment the window has taken
the first of them (its title's unread count goes up), while the rest are
still being handed to it one by one: most closes come between the sync
check finding the window for the next message and the window taking it.
Every message is stored once, in order; whatever came after a close is
shown in a window opened anew; and the rounds leave no handles or memory
behind.
"""
import re
import unittest

from bench import anonymous_memory
from harness.flow import wait_for
from harness.session import (OneLoggedInRun, Session, chat_title, close_chat_windows, display_name,
                             without_unread_count)

SENDERS = 3
ROUNDS = 5
PER_ROUND = 5  # messages from each contact in a round's batch; the histories stay well under a view's worth
VIEW = 2222
TOKEN = re.compile(r"^closing (\d+) ([a-z]+\d) #(\d+)$")
# The handles of a program that shows and closes windows move by a few
# (WinInet's pooled connections come and go); a handle left by each closed
# window would be more than three times as many.
HANDLE_SLACK = 5
# Wine's rich edit takes about 16 KB a record shown, and its heap keeps what
# the largest views took after they closed: memory may follow the views.
MEMORY_PER_RECORD_SHOWN = 20 * 2**10
MEMORY_SLACK = 2**20


def stored(folder, contact):
    """The messages in the contact's history that this test sent, in order."""
    path = folder / "chat" / f"{contact['uin']}.rec"
    lines = path.read_bytes().decode("gb18030").split("\r\n")[1::2] if path.exists() else []
    return [line for line in lines if TOKEN.match(line)]


def shown(driver, title):
    """The messages of this test that the window's view shows, in order."""
    text = driver.text(title, VIEW).replace("\r\n", "\n").replace("\r", "\n")
    return [line[2:] for line in text.split("\n") if TOKEN.match(line[2:])]


class MessagesWhileTheirWindowCloses(OneLoggedInRun):
    maxDiff = None

    @classmethod
    def start(cls):
        return Session("closing", contacts=6)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        s, flow = cls.session, cls.flow
        if s is None:
            return
        cls.senders = s.account["contacts"][:SENDERS]
        cls.titles = [chat_title(display_name(c)) for c in cls.senders]
        cls.queued = {c["uin"]: [] for c in cls.senders}
        # Taken after the first windows' opening, which loads what stays.
        flow.step("windows", lambda: cls.open_windows("open"))
        flow.step("resources before", cls.resources)
        flow.step("windows again", lambda: cls.open_windows("reopen"))
        flow.step("rounds", cls.race)
        flow.step("resources after", cls.resources)

    # --- the rounds -------------------------------------------------------------

    @classmethod
    def queue(cls, number, which, contacts, count=1):
        """One batch: `count` messages from each contact, one contact after the other."""
        batch = []
        for c in contacts:
            for i in range(1, count + 1):
                text = f"closing {number} {which}{cls.senders.index(c)} #{i}"
                cls.queued[c["uin"]].append(text)
                batch.append({"from": c["userName"], "content": text})
        cls.session.sim.queue(*batch)
        return batch

    @classmethod
    def opened_anew(cls, old):
        """For each title, whether a window other than the old one is open
        under it; None while an old one is still there."""
        titles = {}
        for w in cls.session.driver.lines("windows"):
            if "title" in w:
                titles.setdefault(without_unread_count(w["title"]), set()).add(w["hwnd"])
        now = [titles.get(title, set()) for title in cls.titles]
        return None if any(hwnd in there for hwnd, there in zip(old, now)) else [bool(there) for there in now]

    @classmethod
    def unread_counts(cls):
        """The count in each title: every message a chat window took while
        not in front, whichever window of the contact it was."""
        counts = {without_unread_count(w["title"]): int(re.match(r"^\((\d+)\) ", w["title"]).group(1))
                  for w in cls.session.driver.lines("windows") if re.match(r"^\(\d+\) 与 ", w.get("title", ""))}
        return [counts.get(title, 0) for title in cls.titles]

    @classmethod
    def open_windows(cls, which):
        """A message from each sender opens its window."""
        cls.queue(0, which, cls.senders)
        return wait_for(lambda: (lambda anew: anew and all(anew))(cls.opened_anew([])), 40, "the chat windows")

    @classmethod
    def race(cls):
        s, d = cls.session, cls.session.driver
        rounds = []
        for number in range(1, ROUNDS + 1):
            # Each window closes the moment it has taken the first of its
            # contact's messages: its title's count goes one up.
            counts = rounds[-1]["unread"] if rounds else cls.unread_counts()
            watched = [x for title, n in zip(cls.titles, counts)
                       for x in (title, "hex:" + f"({n + 1}) {title}".encode().hex())]
            watcher = d.start("close-when", 40000, *watched)
            old = watcher.watching()["watching"]
            cls.queue(number, "batch", cls.senders, PER_ROUND)
            watcher.result(60)
            # Once the old windows have gone, one open under its title was
            # opened anew by a message of the batch that came after the close.
            met = wait_for(lambda: cls.opened_anew(old), 30, "the old windows to close")
            # One more message from each comes after the whole batch, into a
            # window opened anew either way.
            cls.queue(number, "after", cls.senders)
            last = {c["uin"]: cls.queued[c["uin"]][-1] for c in cls.senders}
            wait_for(lambda: all(last[c["uin"]] in stored(s.folder, c) for c in cls.senders) or None,
                     60, f"round {number}'s last messages stored")
            rounds.append({"met": met, "unread": cls.unread_counts(),
                           "views": [(shown(d, title), stored(s.folder, c)) for c, title in zip(cls.senders, cls.titles)]})
        return rounds

    @classmethod
    def resources(cls):
        s = cls.session
        close_chat_windows(s.driver, cls.titles)
        r = s.driver.one("resources", "main")
        return {"handles": r["handles"], "memory": anonymous_memory(s.run)}

    # --- what the rounds showed ---------------------------------------------------

    def test_1_every_message_is_stored_once_in_order(self):
        rounds = self.seen("rounds")
        for contact in self.senders:
            got, sent = stored(self.s.folder, contact), self.queued[contact["uin"]]
            lost = [t for t in sent if t not in got]
            twice = sorted({t for t in got if got.count(t) > 1})
            self.assertEqual((lost, twice), ([], []), f"lost and stored twice, {display_name(contact)}")
            self.assertEqual(got, sent, f"the order of {display_name(contact)}'s history")
        # Closes that met their batch on its way: without them the rounds tested nothing.
        met = sum(sum(r["met"]) for r in rounds)
        print(f"\n  {met} of {len(rounds) * SENDERS} closes came while their batch was on its way", flush=True)
        self.assertGreater(met, 0, "no close came before its batch had been handed over")

    def test_2_what_came_after_a_close_is_shown_in_a_window_opened_anew(self):
        for number, r in enumerate(self.seen("rounds"), 1):
            for contact, (view, history) in zip(self.senders, r["views"]):
                # The window opened anew shows the stored history, then what came to it.
                self.assertEqual(view, history, f"round {number}, {display_name(contact)}")
            # No window is ever brought forward: each message a window took
            # is counted as unread, and every one was taken by a window.
            self.assertEqual(r["unread"], [len(history) for _, history in r["views"]],
                             f"round {number}: messages that came to a window, per contact")

    def test_3_the_rounds_leave_no_handles_or_memory_behind(self):
        before, after = self.seen("resources before"), self.seen("resources after")
        shown_at_most = sum(map(len, self.queued.values()))  # the last views held every record
        print(f"\n  handles {before['handles']} -> {after['handles']}; anonymous memory "
              f"{before['memory'] / 2**20:.1f} -> {after['memory'] / 2**20:.1f} MiB "
              f"({shown_at_most} records in the last views)", flush=True)
        self.assertLessEqual(after["handles"], before["handles"] + HANDLE_SLACK)
        self.assertLessEqual(after["memory"], before["memory"] + shown_at_most * MEMORY_PER_RECORD_SHOWN + MEMORY_SLACK)


if __name__ == "__main__":
    unittest.main()
