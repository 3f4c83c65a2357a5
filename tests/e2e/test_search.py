"""Finding in the stored histories and the user's own choices, with one
logged-in program started against vesk-sim: the chat window's find bar
reaching a record of a long history that the view does not hold, the main
window's search opening the right chat at the right record, the key that
sends, a quiet contact, and notices that keep the message to themselves.

The tests run in the order of their numbers on the same program.
"""
import time

from harness.flow import gbk, wait_for
from harness.session import OneLoggedInRun, Session, chat_title, click_tray_menu_item, display_name

WM_SYSCOMMAND = 0x112
ENTER_SENDS_COMMAND, QUIET_COMMAND = 0x0010, 0x0020  # the chat window's system-menu choices
WM_TRAY_ICON, WM_RBUTTONDOWN = 0x469, 0x204
VIEW, INPUT, FIND_TEXT, FIND_RESULT = 2222, 1008, 3001, 3002
SEARCH_ENTRY, SEARCH_RESULTS, CONTACT_LIST = 1015, 1016, 1111
MARK = "远古暗号ＺＱＸ"      # in two records far back in the long history
UNIQUE = "独一无二的标记"      # in one record of another contact's history


def record(header, text):
    return gbk(header) + b"\r\n" + gbk(text) + b"\r\n"


class FindAndChoices(OneLoggedInRun):
    @classmethod
    def start(cls):
        return Session("search", contacts=10, prepare=cls.prepare)

    @classmethod
    def prepare(cls, sim, folder, account):
        cls.long, cls.marked, cls.typist, cls.quiet, cls.private = account["contacts"][:5]
        (folder / "chat").mkdir()
        # About 1 MB: records 42 and 5000 hold the mark; the view opens on the last 100.
        lines = []
        for i in range(9000):
            text = f"第{i}条 {MARK}" if i in (42, 5000) else f"第{i}条 这是一条很普通的旧消息，用来把历史写长一些。"
            lines.append(record(f"{display_name(cls.long)}（2020-5-{1 + i % 28} 10:{i % 60}:0）", text))
        (folder / "chat" / f"{cls.long['uin']}.rec").write_bytes(b"".join(lines))
        lines = [record(f"{display_name(cls.marked)}（2021-1-1 9:0:{i % 60}）",
                        f"第{i}条 " + (UNIQUE if i == 3 else "别的话")) for i in range(300)]
        (folder / "chat" / f"{cls.marked['uin']}.rec").write_bytes(b"".join(lines))
        (folder / "vesk.ini").write_bytes(f"[choices]\r\nQuiet = {cls.quiet['uin']}\r\n".encode("utf-8"))

    # --- helpers --------------------------------------------------------------

    def title(self, contact):
        return chat_title(display_name(contact))

    def view16(self, contact):
        """The view's text as UTF-16 units, a line break one, as the selection counts."""
        text = self.s.text(self.title(contact), VIEW).replace("\r\n", "\n").replace("\r", "\n")
        return text.encode("utf-16-le")

    def selected(self, contact):
        """The selected text of the view, and the text of its line before it."""
        sel = self.d.one("selection", self.title(contact), VIEW)
        units = self.view16(contact)
        before = units[:2 * sel["start"]].decode("utf-16-le").split("\n")[-1]
        return units[2 * sel["start"]:2 * sel["end"]].decode("utf-16-le"), before

    def open_chat(self, contact, text):
        self.s.sim.queue({"from": contact["userName"], "content": text})
        self.d.wait_window(self.title(contact), timeout=40)
        wait_for(lambda: self.s.text(self.title(contact), VIEW).rstrip().endswith(text), 40, f"{text!r} shown")

    def click_control(self, window, control):
        """A real click in a control, which brings its window to the front with the keyboard."""
        c = self.d.one("text", window, control)
        self.s.xdotool("mousemove", c["x"] + min(20, c["width"] // 2), c["y"] + c["height"] // 2, "click", 1)
        wait_for(lambda: self.d.one("foreground").get("title", "").endswith(self.d.window(window)["title"]), 10,
                 f"{window!r} in front")

    def keys(self, *keys):
        for key in keys:
            self.s.xdotool("key", key)
            time.sleep(0.2)

    def input_text(self, contact):
        return self.s.text(self.title(contact), INPUT)

    def sent_texts(self):
        return [m.get("content") for m in self.s.sim.sent()]

    def balloons(self):
        """(title, text) of each balloon shown."""
        lines = self.d.lines("tooltips")
        shown = {b["hwnd"]: b for b in lines if b.get("balloon") and b["visible"]}
        return [(shown[t["of"]]["balloonTitle"], t["text"]) for t in lines if t.get("of") in shown]

    # --- finding ----------------------------------------------------------------

    def test_01_find_reaches_a_record_of_a_long_history_that_the_view_does_not_hold(self):
        c, title = self.long, self.title(self.long)
        self.open_chat(c, "今天的消息")
        self.assertNotIn("远古暗号", self.s.text(title, VIEW), "the view opens on the last records only")
        self.click_control(title, INPUT)
        self.keys("ctrl+f")
        wait_for(lambda: self.d.one("text", title, FIND_TEXT)["visible"], 10, "the find bar")
        self.d.one("set-text", title, FIND_TEXT, "hex:" + "远古暗号zqx".encode("utf-8").hex())
        self.s.wait_text(title, FIND_RESULT, "2/2")  # the latest first, half-width found in full-width
        self.assertEqual(self.selected(c), (MARK, "  第5000条 "))
        self.keys("Return")  # next: round to the first
        self.s.wait_text(title, FIND_RESULT, "1/2")
        self.assertEqual(self.selected(c), (MARK, "  第42条 "))
        self.keys("shift+Return")
        self.s.wait_text(title, FIND_RESULT, "2/2")
        self.assertEqual(self.selected(c), (MARK, "  第5000条 "))
        self.keys("Return", "Escape")  # the bar goes; the view stays where the find brought it
        wait_for(lambda: not self.d.one("text", title, FIND_TEXT)["visible"], 10, "the find bar to close")
        self.assertIsNotNone(self.d.window(title), "Esc closed the bar, not the window")
        self.assertIn("第42条 " + MARK, self.s.text(title, VIEW))
        # A new message brings back the history's end, with the message last.
        self.s.sim.queue({"from": c["userName"], "content": "又一条"})
        wait_for(lambda: self.s.text(title, VIEW).rstrip().endswith("又一条"), 40, "the new message shown last")
        self.assertIn("第8999条", self.s.text(title, VIEW))

    def test_02_the_main_window_search_opens_the_right_chat_at_the_right_record(self):
        d = self.d
        d.one("set-text", "main", SEARCH_ENTRY, "hex:" + UNIQUE[:4].encode("utf-8").hex())
        wait_for(lambda: d.one("text", "main", SEARCH_RESULTS)["visible"], 10, "the results in the list's place")
        self.assertFalse(d.one("text", "main", CONTACT_LIST)["visible"])
        self.click_control("main", SEARCH_ENTRY)
        self.keys("Return")  # the first (here the only) result
        title = self.title(self.marked)
        d.wait_window(title, timeout=20)
        wait_for(lambda: UNIQUE in self.s.text(title, VIEW), 20, "the record far back brought into the view")
        self.assertEqual(self.selected(self.marked), (UNIQUE[:4], "  第3条 "))
        d.one("set-text", "main", SEARCH_ENTRY, "")
        wait_for(lambda: d.one("text", "main", CONTACT_LIST)["visible"], 10, "the list back")

    # --- keys -------------------------------------------------------------------

    def test_03_ctrl_enter_sends_and_enter_makes_a_new_line_until_the_user_swaps_them(self):
        c, title = self.typist, self.title(self.typist)
        self.open_chat(c, "按键测试")
        self.click_control(title, INPUT)
        self.s.xdotool("type", "abc")
        self.keys("Return")
        self.s.xdotool("type", "def")
        time.sleep(0.5)
        self.assertEqual(self.input_text(c), "abc\r\ndef", "Enter makes a new line")
        self.keys("ctrl+Return")
        wait_for(lambda: self.input_text(c) == "", 20, "Ctrl+Enter to send")
        wait_for(lambda: any(t and "abc" in t and "def" in t for t in self.sent_texts()), 20, "the message sent")

        self.d.one("post", title, WM_SYSCOMMAND, ENTER_SENDS_COMMAND, 0)
        wait_for(lambda: "EnterSends = 1" in (self.s.folder / "vesk.ini").read_text("utf-8"), 10,
                 "the choice kept in vesk.ini")
        self.s.xdotool("type", "ghi")
        self.keys("Return")
        wait_for(lambda: "ghi" in self.sent_texts(), 20, "Enter to send once chosen")
        self.s.xdotool("type", "jk")
        self.keys("shift+Return", "ctrl+Return")
        time.sleep(1)
        self.assertEqual(self.input_text(c), "jk\r\n\r\n", "Shift+Enter and Ctrl+Enter make new lines")
        self.keys("alt+s")  # sends either way
        wait_for(lambda: self.input_text(c) == "", 20, "Alt+S to send")
        self.d.one("post", title, WM_SYSCOMMAND, ENTER_SENDS_COMMAND, 0)  # back to Ctrl+Enter
        wait_for(lambda: "EnterSends = 0" in (self.s.folder / "vesk.ini").read_text("utf-8"), 10, "swapped back")

    # --- notices ----------------------------------------------------------------

    def test_04_a_quiet_contacts_message_gives_a_badge_and_no_balloon(self):
        quiet, loud = self.quiet, self.private
        self.s.sim.queue({"from": quiet["userName"], "content": "安静的消息"})
        wait_for(lambda: (self.d.window(self.title(quiet)) or {}).get("title", "").startswith("(1) "), 40,
                 "the count in the quiet contact's title")
        row = self.d.rows(self.s.account["contacts"].index(quiet), 1)[1][0]
        area = (row["x"] + 170, row["y"], 70, row["height"])
        wait_for(lambda: self.d.one("red-pixels", *area)["red"] > 0, 10, "the badge on its row")
        # In the tray, where balloons come: the quiet message and a loud one
        # within the same 2 s make the loud one's balloon alone.
        self.d.one("command", "main", 1009)
        wait_for(lambda: not self.d.window("main")["visible"], 20, "the main window in the tray")
        self.s.sim.queue({"from": quiet["userName"], "content": "安静的第二条"},
                         {"from": loud["userName"], "content": "响亮的消息"})
        wait_for(lambda: [b for b in self.balloons() if b[1] == "响亮的消息"], 20, "the loud message's balloon")
        tip = f"青岚 - 3 条未读消息：{display_name(quiet)}、{display_name(loud)}"
        wait_for(lambda: [t for t in self.d.lines("tooltips") if t.get("text") == tip], 10, "the tip counting both")
        self.assertFalse([b for b in self.balloons() if "安静" in b[1]])

    def test_05_a_notice_without_its_text(self):
        click_tray_menu_item(self.s, "通知中不显示消息内容")
        wait_for(lambda: "HideNoticeText = 1" in (self.s.folder / "vesk.ini").read_text("utf-8"), 10,
                 "the choice kept in vesk.ini")
        c = self.private
        self.s.sim.queue({"from": c["userName"], "content": "不该出现在气球里"})
        # (The balloon's title, the sender's name, cannot be read from another process under Wine.)
        wait_for(lambda: [b for b in self.balloons() if b[1] == "发来 1 条消息"], 20, "the balloon with the count")
        self.assertFalse([b for b in self.balloons() if "不该出现" in b[1]])
        click_tray_menu_item(self.s, "显示青岚")
        wait_for(lambda: self.d.window("main")["visible"], 20, "the main window back")

    # --- choices and keys between windows ----------------------------------------

    def test_06_quiet_is_chosen_from_a_rows_menu_and_a_chat_windows_system_menu(self):
        other = self.s.account["contacts"][5]
        row = self.d.rows(5, 1)[1][0]
        self.s.xdotool("mousemove", row["x"] + 60, row["y"] + row["height"] // 2, "click", 3)
        menu = wait_for(lambda: [w for w in self.d.lines("windows") if w.get("class") == "#32768" and w["visible"]],
                        10, "the row's menu")[0]
        self.s.xdotool("mousemove", menu["x"] + menu["width"] // 2, menu["y"] + menu["height"] // 2, "click", 1)

        def quiet_keys():
            for line in (self.s.folder / "vesk.ini").read_text("utf-8").splitlines():
                if line.startswith("Quiet = "):
                    return set(line[len("Quiet = "):].split("/")) - {""}
            return set()
        wait_for(lambda: quiet_keys() == {self.quiet["uin"], other["uin"]}, 10, "the row's contact made quiet")
        self.d.one("post", self.title(self.quiet), WM_SYSCOMMAND, QUIET_COMMAND, 0)
        wait_for(lambda: quiet_keys() == {other["uin"]}, 10, "the quiet contact made loud from its window")

    def test_07_ctrl_tab_goes_to_unread_chats_first_then_round_and_ctrl_w_closes(self):
        def front():
            return wait_for(lambda: self.d.one("foreground").get("title"), 10, "a window in front")
        row = self.d.rows(self.s.account["contacts"].index(self.typist), 1)[1][0]
        self.s.double_click(row["x"] + 60, row["y"] + row["height"] // 2)  # its window, under the later ones
        wait_for(lambda: front() == self.title(self.typist), 10, "the chat in front")
        self.keys("ctrl+Tab")  # the chat that became unread first
        wait_for(lambda: front() == self.title(self.quiet), 10, "the first unread chat in front")
        self.keys("ctrl+shift+Tab")  # the last that is still unread
        wait_for(lambda: front() == self.title(self.private), 10, "the other unread chat in front")
        self.keys("ctrl+Tab")  # nothing unread: the next in the order they opened, round
        wait_for(lambda: front() == self.title(self.long), 10, "the first opened chat in front")
        self.keys("ctrl+w")
        wait_for(lambda: self.d.window(self.title(self.long)) is None, 10, "Ctrl+W to close the chat window")
