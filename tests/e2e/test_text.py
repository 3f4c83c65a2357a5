"""Every character survives between the service, the windows and the files:
a contact named with an emoji, messages with emoji, rare characters and
accents, on a Chinese system (code page 936) and on a Western one (1252).

Each class is one program start; the windows' texts are read back as UTF-16.
"""
import html
import subprocess
import unittest

from harness.flow import Flow, beyond_gbk, wait_for
from harness.session import (LOGGED_IN, LOGIN_TITLE, ProtocolChecked, Session, chat_title, display_name, log_in,
                             wait_loaded)

IDOK = 1
INCOMING = "喵～ 🐱😀👍 表情测试 ☀★ é ü ©"
REPLY = "回复 👍🏽☀️ 𠀀 é ü\r\n第二行 😀"


def phone_page(session, contact):
    """The phone page's chat with the contact, as a browser shows it: the text of each message."""
    url = f"{session.sim.control}/?chat={contact['userName']}"
    dom = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--virtual-time-budget=5000",
                          "--dump-dom", url], capture_output=True, text=True, timeout=60, check=True).stdout
    chat = dom[dom.index('id="chat"'):]
    return [html.unescape(item.split("</li>", 1)[0].split(">", 1)[1]) for item in chat.split("<li")[1:]]


class EveryCharacterChecks:
    name = "text"
    locale = None

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(cls.name, contacts=12, locale=cls.locale))
        s = cls.session
        if not s:
            return
        log_in(cls.flow, s)
        wait_loaded(cls.flow, s)
        cls.contact = next(c for c in s.account["contacts"] if beyond_gbk(c["nickName"]))
        title = chat_title(display_name(cls.contact))
        cls.flow.step("incoming", lambda: s.sim.queue({"from": cls.contact["userName"], "content": INCOMING}))
        cls.flow.step("chat window", lambda: s.driver.wait_window(title, timeout=40))
        cls.flow.step("view", lambda: wait_for(lambda: (lambda v: v if INCOMING in v else None)(s.text(title, 2222)),
                                                30, "the message in the view"))
        cls.flow.step("reply", lambda: s.driver.one("set-text", title, 1008, "hex:" + REPLY.encode().hex()))
        cls.flow.step("send", lambda: s.driver.one("command", title, IDOK))
        cls.flow.step("sent", lambda: wait_for(lambda: [m for m in s.sim.sent() if m["content"] == REPLY], 30,
                                               "the reply at the service"))
        cls.flow.step("view after the reply", lambda: wait_for(
            lambda: (lambda v: v if "第二行 😀" in v else None)(s.text(title, 2222)), 30, "the reply in the view"))
        cls.flow.step("phone page", lambda: phone_page(s, cls.contact))
        cls.flow.step("screenshot", lambda: s.screenshot(f"e2e-{cls.name}"))

    def test_login_window_and_band_texts(self):
        self.seen("requests")
        self.assertEqual(self.seen("last status"), LOGGED_IN)
        self.assertTrue(self.seen("login window after login"))
        self.assertEqual(self.session.text(LOGIN_TITLE, 1013), "如何扫描？")
        self.assertEqual(self.session.text(LOGIN_TITLE, 1014), "关于")
        me = self.session.account["self"]
        self.assertEqual((self.seen("nickname"), self.seen("signature")), (me["nickName"], me["signature"]))

    def test_rows_hold_every_name_whole(self):
        rows = [r["col0"] for r in self.seen("rows")]
        contacts = self.session.account["contacts"]
        self.assertEqual(rows, [c["nickName"] + "||||" + c["remarkName"] for c in contacts])
        self.assertTrue(any(beyond_gbk(r) for r in rows), "no name with emoji in the list")

    def test_title_and_view_show_the_emoji(self):
        self.assertTrue(self.seen("chat window")["visible"])
        view = self.seen("view after the reply").replace("\r\n", "\n").replace("\r", "\n").split("\n")
        self.assertIn("  " + INCOMING, view)
        self.assertEqual(view[-3:-1], ["  回复 👍🏽☀️ 𠀀 é ü", "第二行 😀"])
        self.assertTrue(view[view.index("  " + INCOMING) - 1].startswith(display_name(self.contact) + "（"))

    def test_reply_reaches_the_service_as_the_exact_utf8(self):
        sent = self.seen("sent")[0]
        self.assertEqual(sent["to"], self.contact["userName"])
        self.assertTrue(sent["accepted"])
        # The phone page shows it as sent.
        shown = [text.replace("\r\n", "\n") for text in self.seen("phone page")]
        self.assertIn(REPLY.replace("\r\n", "\n"), shown)

    def test_history_keeps_every_character_in_gb18030(self):
        self.seen("view after the reply")
        path = self.session.folder / "chat" / f"{self.contact['uin']}.rec"
        data = path.read_bytes()
        lines = data.decode("gb18030").split("\r\n")[:-1]
        self.assertEqual(len(lines), 4, lines)
        self.assertTrue(lines[0].startswith(display_name(self.contact) + "（"), lines[0])
        self.assertEqual(lines[1], INCOMING)
        self.assertTrue(lines[2].startswith("[SELF]青岚用户（"), lines[2])
        self.assertEqual(lines[3], REPLY.replace("\r\n", "<br/>"))
        # The same bytes as GB18030 writes them; the GBK part as GBK writes it.
        self.assertIn(INCOMING.encode("gb18030") + b"\r\n", data)
        self.assertIn("表情测试".encode("gbk"), data)


class ChineseSystem(EveryCharacterChecks, ProtocolChecked):
    name = "text-936"
    locale = "zh_CN.UTF-8"


class WesternSystem(EveryCharacterChecks, ProtocolChecked):
    """Code page 1252: the windows show the same characters."""
    name = "text-1252"
    locale = "en_US.UTF-8"


if __name__ == "__main__":
    unittest.main()
