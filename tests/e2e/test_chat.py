"""Chat windows, history files, sending, the sync-check loop and the tray,
with one logged-in program started against vesk-sim.

The tests run in the order of their numbers on the same program: each leaves
the windows as a user would, and the last one ends the program.
"""
import json
import re
import time
import unittest

from harness.flow import gbk, wait_for
from harness.headers import header_set, own_lines
from harness.session import (LOGIN_TITLE, SCANNED, WAITING, OneLoggedInRun, Session, accepted, chat_title,
                             display_name, without_unread_count)
from harness.sim import api_name

WM_SYSCOMMAND, SC_MINIMIZE = 0x112, 0xF020
WM_TRAY_ICON, WM_RBUTTONDOWN = 0x469, 0x204
IDOK, IDYES, IDNO = 1, 6, 7
NICKNAME = "青岚用户"
STORED = [f"[SELF]{NICKNAME}（2026-12-1 9:5:7）", "你好<br/>第二行"]  # the remark contact's old history


def stamped(name):
    return re.compile(re.escape(name) + r"（\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}）")


class ChatAndTray(OneLoggedInRun):
    @classmethod
    def start(cls):
        return Session("chat", contacts=10, prepare=cls.prepare, shared_uin=(8, 9))

    @classmethod
    def prepare(cls, sim, folder, account):
        contacts = account["contacts"]
        cls.remark = next(c for c in contacts if c["remarkName"])      # A: a contact with a remark name
        cls.plain = next(c for c in contacts if not c["remarkName"])   # B: one without
        cls.third = [c for c in contacts if c not in (cls.remark, cls.plain)][0]
        cls.opened = [c for c in contacts if c not in (cls.remark, cls.plain, cls.third)][0]
        cls.twins = contacts[8], contacts[9]  # two contacts with one Uin
        cls.quiet = contacts[4]               # sends only a status message
        (folder / "chat").mkdir()
        stored = STORED + [f"{display_name(cls.remark)}（2026-12-1 9:6:0）", "收到"]
        (folder / "chat" / f"{cls.remark['uin']}.rec").write_bytes(b"".join(gbk(line) + b"\r\n" for line in stored))

    # --- helpers --------------------------------------------------------------

    def title(self, contact):
        return chat_title(display_name(contact))

    def view(self, contact):
        text = self.s.text(self.title(contact), 2222).replace("\r\n", "\n").replace("\r", "\n")
        return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")

    def history(self, contact):
        path = self.s.folder / "chat" / f"{contact['uin']}.rec"
        return path.read_bytes().decode("gb18030").split("\r\n")[:-1] if path.exists() else []

    def wait_view_ends(self, contact, *lines, timeout=40):
        return wait_for(lambda: (lambda v: v if v[-len(lines):] == list(lines) else None)(self.view(contact)),
                        timeout, f"{self.title(contact)!r} to end with {lines}")

    def chat_windows(self):
        titles = (without_unread_count(w.get("title", "")) for w in self.d.lines("windows") if w.get("visible"))
        return sorted(t for t in titles if t.startswith("与 "))

    def assert_incoming(self, lines, contact, text):
        self.assertRegex(lines[0], stamped(display_name(contact)))
        self.assertEqual(lines[1], "  " + text)

    def main_window(self):
        return self.d.window("main")

    def wait_main(self, shown):
        """Shown: visible and not minimised. Put away: hidden, or minimised as
        well (the system's own minimise then shows it as an icon off the screen)."""
        def state(w):
            return w and (w["visible"] and not w["iconic"]) == shown
        return wait_for(lambda: (lambda w: w if state(w) else None)(self.main_window()),
                        20, f"the main window to be {'shown' if shown else 'put away'}")

    def send_typed(self, contact, text):
        title = self.title(contact)
        self.d.one("set-text", title, 1008, "hex:" + text.encode("utf-8").hex())
        self.d.one("command", title, IDOK)

    # --- messages from contacts --------------------------------------------------

    def test_01_message_opens_chat_window_with_stored_history_first(self):
        self.s.sim.queue({"from": self.remark["userName"], "content": "第一条消息"})
        self.d.wait_window(self.title(self.remark), timeout=40)
        lines = self.wait_view_ends(self.remark, "  第一条消息")
        self.assertEqual(lines[:5], [f"{NICKNAME}（2026-12-1 9:5:7）", "  你好", "第二行",
                                     f"{display_name(self.remark)}（2026-12-1 9:6:0）", "  收到"])
        self.assert_incoming(lines[5:], self.remark, "第一条消息")
        history = self.history(self.remark)
        self.assertEqual(len(history), 6, history)
        self.assertRegex(history[4], "^" + stamped(display_name(self.remark)).pattern + "$")
        self.assertEqual(history[5], "第一条消息")

    def test_02_next_message_reaches_the_same_window(self):
        self.s.sim.queue({"from": self.remark["userName"], "content": "第二条"})
        lines = self.wait_view_ends(self.remark, "  第二条")
        self.assert_incoming(lines[-2:], self.remark, "第二条")
        self.assertEqual(self.d.one("count", self.title(self.remark))["count"], 1)
        self.assertEqual(self.history(self.remark)[-1], "第二条")

    def test_03_batch_from_several_contacts_is_delivered_in_order(self):
        a, b, c = self.remark, self.plain, self.third
        self.s.sim.queue({"from": a["userName"], "content": "批一"}, {"from": b["userName"], "content": "批二"},
                         {"from": a["userName"], "content": "批三"}, {"from": c["userName"], "content": "批四"})
        self.wait_view_ends(a, "  批三")
        self.assertEqual([line for line in self.view(a) if line.startswith("  批")], ["  批一", "  批三"])
        self.wait_view_ends(b, "  批二")
        self.wait_view_ends(c, "  批四")
        self.assertEqual(self.history(a)[-3::2], ["批一", "批三"])
        self.assertEqual(self.history(b)[1::2], ["批二"])
        self.assertEqual(self.history(c)[1::2], ["批四"])

    def test_04_message_from_unknown_sender_opens_nothing(self):
        before = self.chat_windows()
        self.s.sim.queue({"from": "@0123456789abcdef0123456789abcdef", "content": "陌生人"},
                         {"from": self.remark["userName"], "content": "之后"})
        self.wait_view_ends(self.remark, "  之后")
        self.assertEqual(self.chat_windows(), before)
        self.assertNotIn("  陌生人", sum((self.view(c) for c in (self.remark, self.plain, self.third)), []))

    def test_04a_contacts_sharing_a_uin_each_have_their_own_window(self):
        first, second = self.twins
        self.assertEqual(first["uin"], second["uin"])
        self.assertNotIn(first, (self.remark, self.plain, self.third, self.opened))
        self.s.sim.queue({"from": first["userName"], "content": "甲的消息"})
        self.wait_view_ends(first, "  甲的消息")
        self.s.sim.queue({"from": second["userName"], "content": "乙的消息"})
        lines = self.wait_view_ends(second, "  乙的消息")
        self.assert_incoming(lines[-2:], second, "乙的消息")
        self.s.sim.queue({"from": first["userName"], "content": "甲又来了"})
        lines = self.wait_view_ends(first, "  甲又来了")
        self.assertNotIn("  乙的消息", lines)
        self.assertNotIn("  甲又来了", self.view(second))
        for contact in self.twins:
            self.assertEqual(self.d.one("count", self.title(contact))["count"], 1)
        for contact, reply in ((second, "回乙"), (first, "回甲")):
            self.send_typed(contact, reply)
            sent = wait_for(lambda: [m for m in self.s.sim.sent() if m["content"] == reply], 30, f"{reply} sent")
            self.assertEqual(sent[0]["to"], contact["userName"])
        for contact in self.twins:
            self.d.one("command", self.title(contact), 2)

    def test_04b_messages_show_and_are_stored_by_their_kind(self):
        # One answer: a text, a picture, a status message and a text, from one contact.
        c = self.third
        self.s.sim.queue({"from": c["userName"], "content": "先看这个"}, {"from": c["userName"], "type": 3},
                         {"from": c["userName"], "type": 51}, {"from": c["userName"], "content": "好看吗"})
        lines = self.wait_view_ends(c, "  好看吗")
        self.assertEqual(lines[-5::2], ["  先看这个", "  [图片]", "  好看吗"], lines)
        for header in lines[-6::2]:
            self.assertRegex(header, stamped(display_name(c)))
        self.assertEqual(self.history(c)[-5::2], ["先看这个", "[图片]", "好看吗"])
        # A status message alone opens no window and leaves no history.
        before = self.chat_windows()
        self.s.sim.queue({"from": self.quiet["userName"], "type": 51})
        self.s.sim.queue({"from": c["userName"], "content": "状态之后"})
        self.wait_view_ends(c, "  状态之后")
        self.assertEqual(self.chat_windows(), before)
        self.assertEqual(self.history(self.quiet), [])

    # --- opening from the list and sending ------------------------------------------

    def test_05_double_click_opens_then_brings_forward_without_a_second_window(self):
        index = self.session.account["contacts"].index(self.opened)
        row = self.d.rows(index, 1)[1][0]
        centre = (row["x"] + 60, row["y"] + row["height"] // 2)
        title = self.title(self.opened)
        self.s.double_click(*centre)
        window = self.d.wait_window(title, timeout=20)
        self.s.double_click(*centre)  # again while it is open
        time.sleep(1)
        self.assertEqual(self.d.one("count", title)["count"], 1)
        self.d.one("post", title, WM_SYSCOMMAND, SC_MINIMIZE, 0)
        wait_for(lambda: self.d.window(title)["iconic"], 10, "the chat window to be minimised")
        self.s.double_click(*centre)
        again = wait_for(lambda: (lambda w: w if not w["iconic"] and w["visible"] else None)(self.d.window(title)),
                         20, "the chat window to be restored")
        self.assertEqual(again["hwnd"], window["hwnd"])
        self.assertEqual(self.d.one("count", title)["count"], 1)
        self.assertEqual(self.d.one("foreground")["hwnd"], window["hwnd"])

    def test_06_typed_text_reaches_the_service_exactly_then_one_sync(self):
        text = '他说："你好" \\ back\\slash\r\n第二行\r\n  third line'
        since = max(r["seq"] for r in self.s.sim.requests())
        self.send_typed(self.opened, text)
        sent = wait_for(lambda: [m for m in self.s.sim.sent() if m["content"] == text], 30, "the message sent")
        self.assertEqual(sent[0]["to"], self.opened["userName"])
        self.assertTrue(sent[0]["accepted"])
        lines = self.wait_view_ends(self.opened, "  " + text.split("\r\n")[0], *text.split("\r\n")[1:])
        self.assertRegex(lines[-4], stamped(NICKNAME))
        self.assertEqual(self.s.text(self.title(self.opened), 1008), "")
        web = wait_for(lambda: (lambda r: r if len(r) >= 2 else None)(
            [r for r in self.s.sim.requests(since) if r["endpoint"] == "web" and r["method"] == "POST"]),
            20, "the send and its sync")
        send, sync = web[0], web[1]
        self.assertEqual(api_name(send), "webwxsendmsg")
        self.assertEqual(json.loads(send["body"])["Msg"]["Content"], text)
        endpoints = self.s.sim.endpoints()
        self.assertEqual(own_lines(send), header_set("send", endpoints, self.opened["userName"]))
        self.assertEqual(api_name(sync), "webwxsync")
        self.assertEqual(own_lines(sync), header_set("sync", endpoints))
        self.assertEqual([api_name(r) for r in web].count("webwxsync"), 1)
        history = self.history(self.opened)
        self.assertRegex(history[-2], "^" + re.escape("[SELF]") + stamped(NICKNAME).pattern + "$")
        self.assertEqual(history[-1], text.replace("\r\n", "<br/>"))

    def test_06a_keys_taken_by_the_views_menu_reach_no_dialog(self):
        """Esc closes the menu, not the window; C chooses 复制(&C), not 关闭(&C)."""
        title = self.title(self.opened)
        self.d.one("set-text", title, 1008, "hex:" + "还没发".encode("utf-8").hex())
        window = self.d.window(title)
        view = next(c for c in self.d.lines("layout", title)[1:] if c["id"] == 2222)
        at = (window["x"] + view["x"] + view["width"] // 2, window["y"] + view["y"] + view["height"] // 2)

        def menu_shown(shown):
            return wait_for(lambda: any(w.get("class") == "#32768" and w["visible"]
                                        for w in self.d.lines("windows")) == shown or None,
                            10, f"the view's menu to be {'shown' if shown else 'gone'}")

        for key in ("Escape", "a", "c"):  # 全选(&A) first, so that 复制(&C) copies everything
            self.s.xdotool("mousemove", *at, "click", 3)
            menu_shown(True)
            self.s.xdotool("key", key)
            menu_shown(False)
            time.sleep(0.3)  # a key passed on would act now
            self.assertIsNotNone(self.d.window(title), f"{key} reached the chat window")
            self.assertEqual(self.s.text(title, 1008), "还没发")
        self.assertEqual(self.d.one("clipboard")["text"], self.s.text(title, 2222))

    def test_07_refused_send_shows_failure_and_keeps_the_text(self):
        self.s.sim.refuse_sends(1)
        history = self.history(self.opened)
        self.send_typed(self.opened, "被拒绝的消息")
        box = wait_for(lambda: self.d.message_box(""),
                       30, "the message box")
        self.assertEqual(box["text"], "发送失败")
        self.assertEqual(box["owner"], self.d.window(self.title(self.opened))["hwnd"])
        self.d.one("message-box", "", IDOK)
        self.assertEqual(self.s.text(self.title(self.opened), 1008), "被拒绝的消息")
        self.assertEqual(self.history(self.opened), history)
        self.assertNotIn("  被拒绝的消息", self.view(self.opened))

    def test_07a_closed_chat_window_reopens_with_its_history_and_an_empty_input(self):
        title = self.title(self.opened)
        self.d.one("command", title, 2)  # 关闭(&C), with the refused text still in the input box
        wait_for(lambda: self.d.one("count", title)["count"] == 0, 10, "the chat window to close")
        row = self.d.rows(self.session.account["contacts"].index(self.opened), 1)[1][0]
        self.s.double_click(row["x"] + 60, row["y"] + row["height"] // 2)
        self.d.wait_window(title, timeout=20)
        history = self.history(self.opened)
        expected = []
        for header, content in zip(history[0::2], history[1::2]):
            expected += [header.replace("[SELF]", "")] + ("  " + content).split("<br/>")
        self.assertEqual(self.view(self.opened), expected)
        self.assertEqual(self.s.text(title, 1008), "")

    def test_07b_send_held_by_the_service_leaves_every_window_working(self):
        a, b = self.opened, self.remark
        title_a, title_b = self.title(a), self.title(b)
        self.d.wait_window(title_a)
        self.d.wait_window(title_b)
        self.s.sim.hold_sends(True)
        try:
            self.send_typed(a, "慢慢发出的消息")
            wait_for(lambda: self.s.sim.state()["sendsHeld"] == 1, 20, "the send to be held")
            self.assertFalse(self.d.one("text", title_a, 1008)["enabled"], "the input box is disabled meanwhile")
            self.assertFalse(self.d.one("text", title_a, IDOK)["enabled"], "发送 is disabled meanwhile")
            # Both windows answer at once (a frozen one would answer only after the hold).
            self.assertLess(self.d.one("responsive", 1000, title_a, title_b)["longestMs"], 5000)
            before = self.d.window(title_a)
            self.s.xdotool("mousemove", before["x"] + 80, before["y"] + 10, "mousedown", 1,
                           "mousemove", before["x"] + 140, before["y"] + 60, "mouseup", 1)
            wait_for(lambda: self.d.window(title_a)["x"] != before["x"], 10, "the window to move by its caption")
            self.d.one("set-text", title_b, 1008, "hex:" + "在另一个窗口里打字".encode("utf-8").hex())
            self.assertEqual(self.s.text(title_b, 1008), "在另一个窗口里打字")
            self.assertEqual(self.s.text(title_a, 1008), "慢慢发出的消息")
        finally:
            self.s.sim.hold_sends(False)
        self.wait_view_ends(a, "  慢慢发出的消息")
        wait_for(lambda: self.d.one("text", title_a, 1008)["enabled"], 10, "the input box enabled again")
        self.assertEqual(self.s.text(title_a, 1008), "")
        self.assertEqual(self.history(a)[-1], "慢慢发出的消息")
        self.assertTrue([m for m in self.s.sim.sent() if m["content"] == "慢慢发出的消息" and m["accepted"]])
        self.d.one("set-text", title_b, 1008, "")

    def test_08_network_failing_and_coming_back_loses_no_message(self):
        sim = self.s.sim
        sim.fault("drop", match="synccheck", endpoint="push", count=-1)
        sim.queue({"from": self.plain["userName"], "content": "断网期间"})
        time.sleep(4)
        sim.clear_faults()
        sim.fault("drop", match="webwxsync", endpoint="web", count=1)
        self.wait_view_ends(self.plain, "  断网期间", timeout=60)
        self.assertEqual(self.view(self.plain).count("  断网期间"), 1)
        self.assertEqual(self.history(self.plain)[-1], "断网期间")

    # --- the tray and the close question ------------------------------------------

    def test_09_minimise_commands_and_no_put_the_window_into_the_tray(self):
        main = self.wait_main(True)
        self.d.one("command", "main", 1009)                      # the round minimise button
        self.wait_main(False)
        self.d.one("tray-click", "main")
        self.wait_main(True)
        self.d.one("post", "main", WM_SYSCOMMAND, SC_MINIMIZE, 0)  # the system's minimise command
        self.wait_main(False)
        self.d.one("tray-click", "main")
        self.wait_main(True)
        self.d.one("command", "main", 1010)                      # the close question, answered No
        box = wait_for(lambda: self.d.message_box("关闭"),
                       20, "the close question")
        self.assertEqual(box["text"], "确定关闭？点【否】最小化到托盘。")
        self.assertEqual(box["owner"], main["hwnd"])
        self.d.one("message-box", "关闭", IDNO)
        self.wait_main(False)
        # The icon's menu: it opens at the cursor; "退出青岚" asks the close
        # question as the close button does, "显示青岚" brings the window back.
        self.click_tray_menu_item(2)
        box = wait_for(lambda: self.d.message_box("关闭"), 20, "the close question from the menu")
        self.assertEqual(box["text"], "确定关闭？点【否】最小化到托盘。")
        self.d.one("message-box", "关闭", IDNO)
        time.sleep(1)
        self.assertFalse(self.main_window()["visible"], "No keeps the window in the tray")
        self.click_tray_menu_item(0)
        self.wait_main(True)

    def click_tray_menu_item(self, index, items=3):
        """Opens the icon's menu at the cursor and clicks its item `index`
        (the items share the menu's height; another process cannot read them)."""
        self.s.xdotool("mousemove", 1500, 900)
        self.d.one("post", "main", WM_TRAY_ICON, 100, WM_RBUTTONDOWN)
        menu = wait_for(lambda: [w for w in self.d.lines("windows") if w.get("class") == "#32768" and w["visible"]],
                        10, "the icon's menu")[0]
        self.s.xdotool("mousemove", menu["x"] + menu["width"] // 2,
                       menu["y"] + menu["height"] * (2 * index + 1) // (2 * items), "click", 1)

    def test_10_an_ended_session_is_logged_in_again_in_place(self):
        sim, d, chat = self.s.sim, self.d, self.remark  # its chat window is open since test 01
        title, main = self.title(chat), self.main_window()
        old = sim.state()
        history = self.history(chat)
        self.assertTrue(sim.logout().get("ok"))
        box = wait_for(lambda: d.message_box("青岚"), 40, "the message box of the ended session")
        self.assertEqual(box["text"], "登录已失效，请重新扫码登录。")
        self.assertEqual(box["owner"], main["hwnd"])
        self.assertFalse(d.one("text", title, IDOK)["enabled"], "发送 while logged out")
        self.assertEqual(self.view(chat)[-1], "未登录，请扫码登录。")
        d.one("message-box", "青岚", IDOK)

        # The login window comes back with a new code; the main window goes.
        d.wait_window(LOGIN_TITLE, timeout=30)
        new_uuid = wait_for(lambda: (lambda u: u if u != old["uuid"] else None)(sim.state()["uuid"]), 30,
                            "a new login page")
        wait_for(lambda: (self.s.folder / "vesk.jpg").read_bytes() == sim.qr_code(new_uuid), 30, "the new code")
        self.assertEqual(self.s.text(LOGIN_TITLE, 1010), WAITING)
        wait_for(lambda: not self.main_window()["visible"], 20, "the main window to go")
        self.assertIsNone(d.message_box("青岚"), "told more than once")
        self.assertTrue(d.window(title)["visible"], "the chat window stays open")
        # A send while logged out is not attempted; nothing is stored.
        sends = len(sim.sent())
        self.send_typed(chat, "登出时")
        time.sleep(1)
        self.assertEqual(len(sim.sent()), sends)
        self.assertEqual(self.history(chat), history)
        d.one("set-text", title, 1008, "")

        accepted(sim.scan(), "scan")
        self.s.wait_text(LOGIN_TITLE, 1010, SCANNED)
        accepted(sim.confirm(), "confirm")
        d.wait_window("main", timeout=60)
        new_sid = sim.state()["sid"]
        self.assertNotEqual(new_sid, old["sid"])
        wait_for(lambda: d.one("text", title, IDOK)["enabled"], 60, "发送 enabled after the new login")
        rows = [(r["col0"], r["col1"], r["col2"]) for r in d.rows()[1]]
        self.assertEqual(rows, [(c["nickName"] + "||||" + c["remarkName"], c["uin"], c["userName"])
                                for c in self.session.account["contacts"]], "the rows are replaced, not added")
        self.assertNotIn("未登录，请扫码登录。", self.view(chat))
        self.assertEqual(self.history(chat), history)

        # The window is bound to the new session: it gets its contact's
        # messages and its reply goes out with the new sid.
        sim.queue({"from": chat["userName"], "content": "重新登录后"})
        self.wait_view_ends(chat, "  重新登录后")
        self.assertEqual(d.one("count", title)["count"], 1)
        self.send_typed(chat, "新会话的回复")
        sent = wait_for(lambda: [m for m in sim.sent() if m["content"] == "新会话的回复"], 30, "the reply")
        self.assertEqual(sent[0]["to"], chat["userName"])
        self.assertTrue(sent[0]["accepted"])
        send = [r for r in sim.requests() if api_name(r) == "webwxsendmsg"][-1]
        self.assertIn("sid=" + new_sid + "&", send["requestLine"])
        wait_for(lambda: self.history(chat)[-1] == "新会话的回复", 20, "the reply in the history")

    def test_11_yes_to_the_close_question_ends_the_program(self):
        self.d.one("command", "main", 1010)
        wait_for(lambda: self.d.message_box("关闭"), 20, "the close question")
        self.d.one("message-box", "关闭", IDYES)
        wait_for(lambda: not self.s.run.running(), 20, "vesk.exe to end")
        self.assertIsNone(self.d.window("main"))
        self.assertIsNone(self.d.window(self.title(self.opened)), "its chat windows end with it")


if __name__ == "__main__":
    unittest.main()
