"""The program at the display scales its users run (96, 120, 144 and 192 DPI,
set as the Wine prefix's LogPixels for one program start and restored after
it), and its contact list reaching its last row with few and many contacts.

Each class is one program start. The scaled classes compare what they see with
what the 96 DPI class saw in the same run, so they run after it (classes run in
the order of their names).
"""
import time
import unittest

from harness.flow import Flow, wait_for
from harness.session import ProtocolChecked, Session, chat_title, display_name, log_in, wait_loaded
from harness.wine_desktop import set_dpi

IDNO = 7
WM_CLOSE = 0x10
CONTACT_LIST, MINIMIZE, CLOSE, VIEW, INPUT, HISTORY_SEARCH = 1111, 1009, 1010, 2222, 1008, 1015
AT_96 = {}  # what the 96 DPI start saw: the controls' overlaps per window


def scaled(px, dpi):
    """px at dpi, rounded as the program rounds (MulDiv)."""
    return (px * dpi + 48) // 96


def overlaps(controls):
    """{(id, id): pixels} for every pair of controls that share pixels."""
    found = {}
    for i, a in enumerate(controls):
        for b in controls[i + 1:]:
            width = min(a["x"] + a["width"], b["x"] + b["width"]) - max(a["x"], b["x"])
            height = min(a["y"] + a["height"], b["y"] + b["height"]) - max(a["y"], b["y"])
            if width > 0 and height > 0:
                found[tuple(sorted((a["id"], b["id"])))] = width * height
    return found


# Where each pinyin initial's run begins among GB2312's first-level
# characters (0xB0A1-0xD7F9), as the published table gives it.
INITIAL_RUNS = [(0xB0A1, "a"), (0xB0C5, "b"), (0xB2C1, "c"), (0xB4EE, "d"), (0xB6EA, "e"), (0xB7A2, "f"),
                (0xB8C1, "g"), (0xB9FE, "h"), (0xBBF7, "j"), (0xBFA6, "k"), (0xC0AC, "l"), (0xC2E8, "m"),
                (0xC4C3, "n"), (0xC5B6, "o"), (0xC5BE, "p"), (0xC6DA, "q"), (0xC8BB, "r"), (0xC8F6, "s"),
                (0xCBFA, "t"), (0xCDDA, "w"), (0xCEF4, "x"), (0xD1B9, "y"), (0xD4D1, "z")]


def initial(character):
    try:
        code = int.from_bytes(character.encode("gbk"), "big")
    except UnicodeEncodeError:
        return None
    if not 0xB0A1 <= code <= 0xD7F9 or code & 0xFF < 0xA1:
        return None
    return [letter for start, letter in INITIAL_RUNS if code >= start][-1]


def search_targets(contacts):
    """(initials, contact): the last contact in the second half whose nickname
    begins with two first-level characters no other name begins with by
    initials; and (latin, contact): the last one with a Latin word of four or
    more letters in no other name."""
    names = [n for c in contacts for n in (c["nickName"], c["remarkName"]) if n]

    def initials(name):
        return "".join(initial(ch) or ch.lower() for ch in name)

    by_initials = by_text = None
    for contact in contacts[len(contacts) // 2:]:
        nick = contact["nickName"]
        two = initials(nick[:2])
        if all(initial(ch) for ch in nick[:2]) and sum(initials(n).startswith(two) or two in n.lower()
                                                       for n in names) == 1:
            by_initials = (two, contact)
        word = "".join(ch for ch in nick if ch.isascii() and ch.isalpha())
        if len(word) >= 4 and sum(word.lower() in n.lower() for n in names) == 1:
            by_text = (word.lower(), contact)
    if not by_initials or not by_text:
        raise AssertionError("the account has no contact to find by initials or by Latin text")
    return by_initials, by_text


class Scaled:
    """One program start at `dpi`: its main and chat windows' layout, rows and buttons."""
    dpi = 96
    contacts = 40

    @classmethod
    def setUpClass(cls):
        cls.flow = flow = Flow()
        set_dpi(cls.dpi if cls.dpi != 96 else None)
        cls.session = s = flow.step("start", lambda: Session(f"dpi-{cls.dpi}", contacts=cls.contacts))
        if not s:
            return
        log_in(flow, s)
        wait_loaded(flow, s)
        flow.step("main layout", lambda: s.driver.lines("layout", "main"))
        friend = s.account["contacts"][0]
        title = chat_title(display_name(friend))
        flow.step("message", lambda: s.sim.queue({"from": friend["userName"], "content": "缩放"}))
        flow.step("chat window", lambda: s.driver.wait_window(title, timeout=30))
        flow.step("chat layout", lambda: s.driver.lines("layout", title))

        def read_and_closed():
            # Read first, as a user reads it: a chat closed unseen stays unread,
            # and a click on the tray icon then opens it again, over the list
            # the later clicks aim at (a newly shown window is drawn over the
            # topmost main window in the virtual desktop).
            chat = s.driver.window(title)
            s.xdotool("mousemove", chat["x"] + chat["width"] // 2, chat["y"] + 10, "click", 1)
            wait_for(lambda: s.driver.window(title)["title"] == title, 10, "the chat's message read")
            s.driver.one("command", title, 2)
            wait_for(lambda: not s.driver.window(title), 10, "the chat to close")
        flow.step("chat closed", read_and_closed)

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.session:
                cls.session.close()
        finally:
            set_dpi(None)

    def layout(self, name):
        window, *controls = self.seen(name)
        self.assertEqual(window["dpi"], self.dpi, "the prefix's DPI did not reach the program")
        return window, controls

    def test_1_every_control_lies_inside_its_windows_shape(self):
        main, controls = self.layout("main layout")
        self.assertTrue(main["shaped"])
        self.assertEqual((main["width"], main["height"]), (scaled(260, self.dpi), scaled(500, self.dpi)))
        corner = scaled(4, self.dpi)
        for control in controls:
            # The list fills the bottom of the window, whose corners the shape cuts off.
            allowed = corner * corner if control["id"] == CONTACT_LIST else 0
            self.assertLessEqual(control["outsideShape"], allowed, control)
        ids = {c["id"] for c in controls}
        self.assertTrue({CONTACT_LIST, MINIMIZE, CLOSE} <= ids, ids)
        _, chat = self.layout("chat layout")
        for control in chat:
            self.assertEqual(control["outsideShape"], 0, control)

    def test_2_controls_cover_each_other_no_more_than_at_96_dpi(self):
        for name in ("main layout", "chat layout"):
            found = overlaps(self.layout(name)[1])
            if self.dpi == 96:
                AT_96[name] = found
                continue
            self.assertIn(name, AT_96, "DisplayAt096 must run first, in the same run (VESK_E2E_ONLY=DisplayAt)")
            for pair, pixels in found.items():
                self.assertLessEqual(pixels, AT_96[name].get(pair, 0) * (self.dpi / 96) ** 2, (name, pair))

    def test_3_list_fills_the_window_below_the_search_entry_and_rows_are_scaled(self):
        main, controls = self.layout("main layout")
        band, entry = scaled(100, self.dpi), scaled(22, self.dpi)
        search = next(c for c in controls if c["id"] == HISTORY_SEARCH)
        self.assertEqual((search["x"], search["y"], search["width"], search["height"]),
                         (0, band, main["width"], entry))
        rect = next(c for c in controls if c["id"] == CONTACT_LIST)
        self.assertEqual((rect["x"], rect["y"], rect["width"], rect["height"]),
                         (0, band + entry, main["width"], main["height"] - band - entry))
        rows = self.session.driver.rows(0, 3)[1]
        self.assertEqual([r["height"] for r in rows], [scaled(40, self.dpi)] * 3)

    def test_4_last_row_can_be_reached_and_opened(self):
        s = self.session
        self.seen("chat closed")
        main = s.driver.window("main")
        top = s.driver.rows(0, 0)[0]["top"]  # the first row in view
        first = s.driver.rows(top, 1)[1][0]
        s.xdotool("mousemove", first["x"] + 60, first["y"] + first["height"] // 2, "click", 1)
        s.xdotool("key", "End")
        last_index = len(s.account["contacts"]) - 1
        bottom = main["y"] + main["height"]
        last = wait_for(lambda: (lambda r: r if r["y"] >= main["y"] and r["y"] + r["height"] <= bottom else None)(
            s.driver.rows(last_index, 1)[1][0]), 20, "the last row inside the window after End")
        s.double_click(last["x"] + 60, last["y"] + last["height"] // 2)
        title = chat_title(display_name(s.account["contacts"][last_index]))
        s.driver.wait_window(title, timeout=20)
        s.driver.one("command", title, 2)
        wait_for(lambda: not s.driver.window(title), 10, "the chat window to close")

    def test_6_typing_finds_a_contact_and_enter_opens_it(self):
        s = self.session
        self.seen("chat closed")
        contacts = s.account["contacts"]
        by_initials, by_text = search_targets(contacts)

        def typed_selects(keys, contact):
            s.xdotool("type", "--delay", "50", keys)
            index = contacts.index(contact)
            main = s.driver.window("main")
            return wait_for(lambda: (lambda r: r if r["selected"] and main["y"] <= r["y"] and
                                     r["y"] + r["height"] <= main["y"] + main["height"] else None)(
                s.driver.rows(index, 1)[1][0]), 10, f"{keys!r} to select {contact['nickName']} in view")

        top = s.driver.rows(0, 0)[0]["top"]  # the first row in view
        first = s.driver.rows(top, 1)[1][0]
        s.xdotool("mousemove", first["x"] + 60, first["y"] + first["height"] // 2, "click", 1)
        typed_selects(*by_initials)            # pinyin initials, far below the first screenful
        time.sleep(1.2)                        # the typed text starts anew
        typed_selects(by_text[0].upper(), by_text[1])  # Latin inside a name, either case
        s.xdotool("key", "Escape")             # clears the text; the program stays
        time.sleep(0.5)
        self.assertIsNotNone(s.driver.window("main"))
        typed_selects(*by_initials)
        s.xdotool("key", "Return")
        title = chat_title(display_name(by_initials[1]))
        s.driver.wait_window(title, timeout=20)
        self.assertIsNotNone(s.driver.window("main"), "Enter on a found row ended the program")
        s.driver.one("command", title, 2)
        wait_for(lambda: not s.driver.window(title), 10, "the chat window to close")

    def test_7_enter_opens_the_selected_row_and_only_the_close_question_ends_the_program(self):
        """A click on the first row, Home, Enter: its chat opens, the program
        stays. Esc without a search does nothing; a close of the main window
        asks first, and No puts it away into the tray."""
        s = self.session
        self.seen("chat closed")
        d = s.driver
        main = wait_for(lambda: (lambda w: w if w and w["visible"] else None)(d.window("main")), 20,
                        "the main window shown")
        top = d.rows(0, 0)[0]["top"]
        first = d.rows(top, 1)[1][0]
        s.xdotool("mousemove", first["x"] + 60, first["y"] + first["height"] // 2, "click", 1)
        s.xdotool("key", "Home")
        wait_for(lambda: d.rows(0, 1)[1][0]["selected"], 10, "Home to select the first row")
        s.xdotool("key", "Escape")
        time.sleep(0.5)
        self.assertTrue(d.window("main")["visible"], "Esc put the main window away or ended the program")
        s.xdotool("key", "Return")
        title = chat_title(display_name(s.account["contacts"][0]))
        d.wait_window(title, timeout=20)
        self.assertTrue(d.window("main")["visible"], "Enter ended the program")
        d.one("command", title, 2)
        wait_for(lambda: not d.window(title), 10, "the chat window to close")
        d.one("post", "main", WM_CLOSE, 0, 0)
        box = wait_for(lambda: d.message_box("关闭"), 20, "the close question")
        self.assertEqual(box["text"], "确定关闭？点【否】最小化到托盘。")
        d.one("message-box", "关闭", IDNO)
        wait_for(lambda: (lambda w: w if w and not w["visible"] else None)(d.window("main")), 20,
                 "the main window in the tray")
        d.one("tray-click", "main")
        wait_for(lambda: (lambda w: w if w and w["visible"] else None)(d.window("main")), 20,
                 "the main window back from the tray")
        self.assertEqual((main["x"], main["y"]), (d.window("main")["x"], d.window("main")["y"]))

    def test_5_round_buttons_can_be_clicked(self):
        s = self.session
        self.seen("chat closed")
        d = s.driver

        def shown(visible):
            return wait_for(lambda: (lambda w: w if w and w["visible"] == visible else None)(d.window("main")),
                            20, f"the main window {'shown' if visible else 'hidden'}")

        def click(control):
            main = shown(True)
            button = next(c for c in d.lines("layout", "main")[1:] if c["id"] == control)
            s.xdotool("mousemove", main["x"] + button["x"] + button["width"] // 2,
                      main["y"] + button["y"] + button["height"] // 2, "click", 1)

        click(MINIMIZE)
        shown(False)
        d.one("tray-click", "main")
        click(CLOSE)
        box = wait_for(lambda: d.message_box("关闭"), 20, "the close question")
        self.assertEqual(box["text"], "确定关闭？点【否】最小化到托盘。")
        d.one("message-box", "关闭", IDNO)
        shown(False)
        d.one("tray-click", "main")
        shown(True)


class DisplayAt096(Scaled, ProtocolChecked):
    dpi = 96


class DisplayAt120(Scaled, ProtocolChecked):
    dpi = 120


class DisplayAt144(Scaled, ProtocolChecked):
    dpi = 144


class DisplayAt192(Scaled, ProtocolChecked):
    dpi = 192


class LongListReachesItsLastRow(ProtocolChecked):
    """2,000 contacts at 96 DPI: End brings the last row into the window, and it opens."""

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session("long-list", contacts=2000))
        if cls.session:
            log_in(cls.flow, cls.session)
            wait_loaded(cls.flow, cls.session, timeout=300)
            cls.flow.step("chat closed", lambda: True)

    test_last_row_can_be_reached_and_opened = Scaled.test_4_last_row_can_be_reached_and_opened


if __name__ == "__main__":
    unittest.main()
