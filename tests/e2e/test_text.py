"""Every character survives between the service, the windows and the files:
a contact named with an emoji, messages with emoji, rare characters and
accents, on a Chinese system (code page 936) and on a Western one (1252).

Each class is one program start; the windows' texts are read back as UTF-16.
"""
import html
import subprocess
import time
import unittest

from harness.flow import Flow, beyond_gbk, wait_for
from harness.session import (LOGGED_IN, LOGIN_TITLE, ProtocolChecked, Session, chat_title, display_name, log_in,
                             wait_loaded)

IDOK = 1
ROW_BACK = (245, 245, 245)
TEXT_LEFT = 45  # the names start there in a row, right of the head image
INCOMING = "喵～ 🐱😀👍 表情测试 ☀★ é ü ©"
REPLY = "回复 👍🏽☀️ 𠀀 é ü\r\n第二行 😀"
VIEW_EMOJI = ["🐱", "😀", "👍"]  # of INCOMING, one after the other
EMOJI_HEIGHT = 14  # the pixels below a character's top that an emoji of the view's text fills at 96 DPI


def phone_page(session, contact):
    """The phone page's chat with the contact, as a browser shows it: the text of each message."""
    url = f"{session.sim.control}/?chat={contact['userName']}"
    dom = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--virtual-time-budget=5000",
                          "--dump-dom", url], capture_output=True, text=True, timeout=60, check=True).stdout
    chat = dom[dom.index('id="chat"'):]
    return [html.unescape(item.split("</li>", 1)[0].split(">", 1)[1]) for item in chat.split("<li")[1:]]


def emoji_at_the_end(contact):
    """The single emoji beyond the BMP a nickname ends with, or None."""
    name = contact["nickName"]
    return name[-1] if not contact["remarkName"] and ord(name[-1]) >= 0x1F000 and ord(name[-2]) < 0x1F000 else None


def screen_pixels(screenshot, x, y, width, height):
    """The RGB bytes of a rectangle of the screenshot."""
    return subprocess.run(["convert", str(screenshot), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "rgb:-"],
                          capture_output=True, check=True).stdout


def emoji_places(session, title, view, emoji):
    """Where the view draws each of the emoji of its incoming line, on the
    screen: (x, y, the x of the character after it). Positions count UTF-16
    units, a line break one."""
    line = view.index("  " + INCOMING)
    places = []
    for character in emoji:
        at = view.index(character, line)
        start = len(view[:at].replace("\r\n", "\r").encode("utf-16-le")) // 2
        end = start + len(character.encode("utf-16-le")) // 2
        first, after = (session.driver.one("char-at", title, 2222, n) for n in (start, end))
        places.append((first["x"], first["y"], after["x"]))
    return places


def right_end_of_the_name(screenshot, row, columns=10):
    """The last `columns` columns of ink of a row's names on the screenshot,
    as rows of RGB bytes: where the nickname's last character is drawn."""
    x, y, width, height = row["x"] + TEXT_LEFT, row["y"] + 3, row["width"] - TEXT_LEFT - 4, row["height"] - 6
    raw = subprocess.run(["convert", str(screenshot), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "rgb:-"],
                         capture_output=True, check=True).stdout
    lines = [raw[i * width * 3:(i + 1) * width * 3] for i in range(height)]
    inked = [c for c in range(width) if any(tuple(line[c * 3:c * 3 + 3]) != ROW_BACK for line in lines)]
    if not inked:
        return None
    end = inked[-1] + 1
    return [line[(end - columns) * 3:end * 3] for line in lines]


class EveryCharacterChecks:
    name = "text"
    locale = None

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(cls.name, contacts=40, locale=cls.locale))
        s = cls.session
        if not s:
            return
        log_in(cls.flow, s)
        wait_loaded(cls.flow, s)
        # Two rows whose nicknames end in different emoji, both on the screen.
        first_of_each = {}
        for row, contact in zip(cls.flow.seen.get("rows") or [], s.account["contacts"]):
            first_of_each.setdefault(emoji_at_the_end(contact), row)
        cls.emoji_rows = [row for emoji, row in first_of_each.items() if emoji][:2]
        cls.flow.step("emoji rows shown", lambda: s.driver.one("show-row", cls.emoji_rows[1]["row"]))
        cls.flow.step("emoji rows", lambda: (time.sleep(0.5), s.driver.rows()[1])[1])
        cls.flow.step("rows screenshot", lambda: s.screenshot(f"e2e-{cls.name}-rows"))
        cls.flow.step("rows back at the top", lambda: s.driver.one("show-row", 0))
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
        cls.flow.step("emoji in the view", lambda: emoji_places(s, title, cls.flow.seen["view after the reply"],
                                                                VIEW_EMOJI))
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

    def test_rows_draw_their_emoji_not_boxes(self):
        """Drawn as boxes (one per UTF-16 unit), every emoji beyond the BMP
        looks the same: the ends of two names with different emoji differ."""
        shown = self.seen("emoji rows")
        screenshot = self.seen("rows screenshot")
        ends = []
        for wanted in self.emoji_rows[:2]:
            row = shown[wanted["row"]]
            self.assertFalse(row["selected"])
            end = right_end_of_the_name(screenshot, row)
            self.assertIsNotNone(end, row["col0"])
            ends.append(end)
        self.assertNotEqual(ends[0], ends[1], [r["col0"] for r in self.emoji_rows[:2]])

    def test_title_and_view_show_the_emoji(self):
        self.assertTrue(self.seen("chat window")["visible"])
        view = self.seen("view after the reply").replace("\r\n", "\n").replace("\r", "\n").split("\n")
        self.assertIn("  " + INCOMING, view)
        self.assertEqual(view[-3:-1], ["  回复 👍🏽☀️ 𠀀 é ü", "第二行 😀"])
        self.assertTrue(view[view.index("  " + INCOMING) - 1].startswith(display_name(self.contact) + "（"))

    def test_view_draws_its_emoji_not_boxes(self):
        """Drawn as boxes (one per UTF-16 unit, in a text face), every emoji
        beyond the BMP looks the same: each of three emoji side by side
        differs from the others on the screen."""
        places = self.seen("emoji in the view")
        screenshot = self.seen("screenshot")
        pictures = []
        for (x, y, after), emoji in zip(places, VIEW_EMOJI):
            self.assertGreater(after, x, emoji)
            picture = screen_pixels(screenshot, x, y, after - x, EMOJI_HEIGHT)
            self.assertGreater(len(set(picture[i:i + 3] for i in range(0, len(picture), 3))), 1, f"{emoji} not drawn")
            pictures.append(picture)
        self.assertEqual(len(set(pictures)), len(VIEW_EMOJI), "emoji drawn alike: boxes")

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
