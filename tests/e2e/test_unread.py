"""Unread messages, with one logged-in program started against vesk-sim: the
blinking tray icon and its tip, the balloon, the click that goes straight to
the chat, the count in a chat window's title, the badge in the list, and chat
windows that open without taking the user's window.

The tests run in the order of their numbers on the same program.
"""
import time
import unittest

from harness.flow import wait_for
from harness.session import OneLoggedInRun, Session, chat_title, display_name

WM_TRAY_ICON, NIN_BALLOONUSERCLICK = 0x469, 0x405
IDCANCEL = 2


class UnreadMarks(OneLoggedInRun):
    @classmethod
    def start(cls):
        session = Session("unread", contacts=10)
        cls.a, cls.b, cls.c, cls.d_, cls.e = session.account["contacts"][:5]  # self.d is the driver
        return session

    # --- helpers --------------------------------------------------------------

    def title(self, contact, unread=0):
        base = chat_title(display_name(contact))
        return f"({unread}) {base}" if unread else base

    def chat(self, contact):
        return self.d.window(self.title(contact))  # found with or without a count in front

    def wait_title(self, contact, unread):
        want = self.title(contact, unread)
        return wait_for(lambda: (lambda w: w if w and w["title"] == want else None)(self.chat(contact)),
                        30, f"the title {want!r}")

    def tray_tool(self):
        """The program's icon in the notification area: its tip and rectangle."""
        tools = [t for t in self.d.lines("tooltips") if "tool" in t and t["text"].startswith("青岚")]
        return tools[0] if tools else None

    def wait_tip(self, tip):
        return wait_for(lambda: (lambda t: t if t and t["text"] == tip else None)(self.tray_tool()),
                        30, f"the tip {tip!r}")

    def unread_tip(self, count, *contacts):
        return f"青岚 - {count} 条未读消息：" + "、".join(display_name(c) for c in contacts)

    def red_samples(self, rect, seconds):
        """Red pixels in a screen rectangle, sampled for a while."""
        samples, end = [], time.time() + seconds
        while time.time() < end:
            samples.append(self.d.one("red-pixels", rect["x"], rect["y"], rect["width"], rect["height"])["red"])
            time.sleep(0.1)
        return samples

    def balloon(self, text):
        def shown():
            lines = self.d.lines("tooltips")
            balloons = {b["hwnd"] for b in lines if b.get("balloon") and b["visible"]}
            return [t for t in lines if t.get("of") in balloons and t["text"] == text]
        return wait_for(shown, 10, f"a balloon with {text!r}")[0]

    def foreground_title(self):
        return self.d.one("foreground").get("title")

    def row(self, contact):
        return self.d.rows(self.s.account["contacts"].index(contact), 1)[1][0]

    def badge_red(self, contact):
        row = self.row(contact)
        # The right part of the row, where the badge is; the names end before it.
        area = {"x": row["x"] + 170, "y": row["y"], "width": 70, "height": row["height"]}
        return self.d.one("red-pixels", area["x"], area["y"], area["width"], area["height"])["red"]

    def wait_main(self, visible):
        return wait_for(lambda: (lambda w: w if w and w["visible"] == visible else None)(self.d.window("main")),
                        20, f"the main window to be {'shown' if visible else 'in the tray'}")

    # --- the tray -----------------------------------------------------------------

    def test_01_message_in_the_tray_blinks_the_icon_names_the_contact_and_shows_a_balloon(self):
        self.d.one("command", "main", 1009)
        self.wait_main(False)
        self.assertEqual(self.tray_tool()["text"], "青岚")
        self.s.sim.queue({"from": self.a["userName"], "content": "在吗？有急事找你"})
        tool = self.wait_tip(self.unread_tip(1, self.a))
        window = self.wait_title(self.a, 1)
        self.assertTrue(window["visible"])
        self.assertNotEqual(self.d.one("foreground")["hwnd"], window["hwnd"], "the window did not take the front")
        samples = self.red_samples(tool, 1.6)
        self.assertIn(0, samples, f"the icon never showed without its red dot: {samples}")
        self.assertTrue(any(samples), f"the icon never showed its red dot: {samples}")
        self.balloon("在吗？有急事找你")

    def test_02_left_click_on_the_icon_brings_the_chat_to_the_front_and_stops_the_blinking(self):
        tool = self.tray_tool()
        self.s.xdotool("mousemove", tool["x"] + tool["width"] // 2, tool["y"] + tool["height"] // 2, "click", 1)
        wait_for(lambda: self.foreground_title() == self.title(self.a), 20, "the chat window in front")
        view = self.s.text(self.title(self.a), 2222)
        self.assertTrue(view.rstrip("\r\n").endswith("  在吗？有急事找你"), view)
        self.wait_tip("青岚")
        time.sleep(0.6)  # a blink that was on its way
        self.assertEqual(set(self.red_samples(self.tray_tool(), 1.2)), {0}, "the blinking goes on")
        self.assertTrue(self.d.window("main")["visible"], "the main window comes back too")

    # --- chat windows behind others, and opened for a message ------------------------

    def test_03_message_behind_another_window_counts_in_its_title_until_activated(self):
        a = self.chat(self.a)
        row = self.row(self.b)
        self.s.double_click(row["x"] + 60, row["y"] + row["height"] // 2)
        b = self.d.wait_window(self.title(self.b), timeout=20)
        wait_for(lambda: self.foreground_title() == self.title(self.b), 20, "b's window in front")
        self.assertEqual((b["x"] - a["x"], b["y"] - a["y"]), (24, 24), "a new window steps off the last one")

        self.s.sim.queue({"from": self.a["userName"], "content": "第一条"})
        self.wait_title(self.a, 1)
        self.s.sim.queue({"from": self.a["userName"], "content": "第二条"})
        self.wait_title(self.a, 2)
        self.wait_tip(self.unread_tip(2, self.a))
        self.assertEqual(self.foreground_title(), self.title(self.b))

        self.s.xdotool("mousemove", a["x"] + 60, a["y"] + 10, "click", 1)  # its caption, above b's window
        self.wait_title(self.a, 0)
        self.wait_tip("青岚")

    def test_04_window_opened_for_a_message_leaves_the_foreground_and_the_focus_alone(self):
        a = self.chat(self.a)
        wait_for(lambda: self.d.one("foreground")["hwnd"] == a["hwnd"], 10, "a's window in front")
        focus = self.d.one("focus", self.title(self.a))
        self.assertEqual(focus["active"], a["hwnd"])
        self.s.sim.queue({"from": self.c["userName"], "content": "新窗口"})
        c = self.wait_title(self.c, 1)
        self.assertTrue(c["visible"])
        time.sleep(0.5)
        self.assertEqual(self.d.one("foreground")["hwnd"], a["hwnd"])
        self.assertEqual(self.d.one("focus", self.title(self.a)), focus, "the keyboard stays where it was")
        b = self.chat(self.b)
        self.assertEqual((c["x"] - b["x"], c["y"] - b["y"]), (24, 24))

    # --- the list ------------------------------------------------------------------

    def test_05_the_badge_shows_on_the_row_and_goes_when_the_chat_is_activated(self):
        order = [r["col2"] for r in self.d.rows()[1]]
        wait_for(lambda: self.badge_red(self.c) > 20, 10, "the badge on c's row")
        self.assertEqual(self.badge_red(self.a), 0)
        self.assertEqual([r["col2"] for r in self.d.rows()[1]], order, "rows keep their places")
        row = self.row(self.c)
        self.s.double_click(row["x"] + 60, row["y"] + row["height"] // 2)
        self.wait_title(self.c, 0)
        wait_for(lambda: self.badge_red(self.c) == 0, 10, "the badge to go")

    # --- the balloon's click ---------------------------------------------------------

    def test_06_balloon_click_goes_to_the_first_unread_contact_also_when_its_window_was_closed(self):
        self.d.one("command", "main", 1009)
        self.wait_main(False)
        self.s.sim.queue({"from": self.d_["userName"], "content": "先来的"})
        self.wait_title(self.d_, 1)
        self.s.sim.queue({"from": self.e["userName"], "content": "后来的"})
        self.wait_tip(self.unread_tip(2, self.d_, self.e))
        self.d.one("command", self.title(self.d_), IDCANCEL)  # closed unseen: still unread
        wait_for(lambda: self.chat(self.d_) is None, 10, "d's window to close")
        self.d.one("post", "main", WM_TRAY_ICON, 100, NIN_BALLOONUSERCLICK)
        wait_for(lambda: self.foreground_title() == self.title(self.d_), 20, "d's window opened and in front")
        self.assertIn("  先来的", self.s.text(self.title(self.d_), 2222))
        self.wait_tip(self.unread_tip(1, self.e))
        self.d.one("tray-click", "main")
        wait_for(lambda: self.foreground_title() == self.title(self.e), 20, "e's window in front")
        self.wait_tip("青岚")

    # --- the shell's restart ---------------------------------------------------------

    def test_07_a_restarted_shell_gets_the_icon_again_and_it_brings_the_window_back(self):
        self.d.one("command", "main", 1009)
        self.wait_main(False)
        self.assertTrue(self.d.one("tray-icon", "main")["present"])
        self.assertTrue(self.d.one("shell-restart", "main")["removed"])
        wait_for(lambda: self.d.one("tray-icon", "main")["present"], 10, "the icon back in the new shell")
        self.wait_tip("青岚")
        self.d.one("tray-click", "main")
        self.wait_main(True)


if __name__ == "__main__":
    unittest.main()
