"""The program started against its own simulator, logged in as a user would.

One private X display serves every run of a test process; each run gets its
own simulator, its own program folder and its own virtual desktop.
"""
import atexit
import json
import re
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from .flow import Flow, wait_for
from .sim import Sim, api_name
from .wine_desktop import PROGRAM, STATE, ProgramRun, Xvfb, ensure_prefix

LOGIN_TITLE = "扫描二维码"
WAITING = "请用手机端微信扫描该二维码"
SCANNED = "扫描成功！请在手机端确认登录。"
LOGGED_IN = "登录成功"
RETRYING = "网络连接失败，正在重试…"
BAD_REDIRECT = "登录失败：跳转地址无效"
QR_REFRESHED = "二维码已过期，已刷新，请重新扫描。"

_display = None
# The settings file's keys for the endpoints' environment variables.
KEYS = {"VESK_LOGIN_ORIGIN": "LoginOrigin", "VESK_WEB_ORIGIN": "WebOrigin", "VESK_WEB_HOST": "WebHost",
        "VESK_PUSH_ORIGIN": "PushOrigin", "VESK_PUSH_HOST": "PushHost", "VESK_SERVICE_DOMAIN": "ServiceDomain"}


def display():
    global _display
    if _display is None:
        ensure_prefix()
        _display = Xvfb()
        atexit.register(_display.close)
    return _display


def chat_title(name):
    return f"与 {name} 微信"


def without_unread_count(title):
    """A chat window's title without the "(N) " it carries while N messages are unread."""
    return re.sub(r"^\(\d+\) ", "", title)


WM_CLOSE = 0x10


def close_chat_windows(driver, titles, timeout=120):
    """Closes the chat windows of these titles until none is open, also when a
    message still on its way opens one again just after (looked at twice, a
    second apart)."""
    def all_closed():
        still_open = [title for title in titles if driver.window(title)]
        for title in still_open:
            driver.one("post", title, WM_CLOSE, 0, 0)
        return not still_open
    wait_for(lambda: all_closed() and (time.sleep(1) or all_closed()), timeout, "every chat window to close")


WM_RBUTTONDOWN = 0x0204
WM_TRAY_ICON = 0x0400 + 105
TRAY_MENU_ITEMS = ("显示青岚", "通知中不显示消息内容", "退出登录", "退出青岚")


def click_tray_menu_item(s, item):
    """Opens the icon's menu at the cursor and clicks the item of that text
    (the items share the menu's height; another process cannot read them)."""
    s.xdotool("mousemove", 1500, 900)
    s.driver.one("post", "main", WM_TRAY_ICON, 100, WM_RBUTTONDOWN)
    menu = wait_for(lambda: [w for w in s.driver.lines("windows") if w.get("class") == "#32768" and w["visible"]],
                    10, "the icon's menu")[0]
    index, items = TRAY_MENU_ITEMS.index(item), len(TRAY_MENU_ITEMS)
    s.xdotool("mousemove", menu["x"] + menu["width"] // 2,
              menu["y"] + menu["height"] * (2 * index + 1) // (2 * items), "click", 1)


def display_name(contact):
    return contact["remarkName"] or contact["nickName"]


class Session:
    """A simulator and the program started against it, with its driver."""

    def __init__(self, name, contacts=12, hold_ms=1500, prepare=None, sim_host="localhost", program=None,
                 shared_uin=(), locale=None, settings_file=False, sim_options=None):
        """settings_file: the endpoints go into vesk.ini beside the exe instead
        of the environment; sim_options: more of vesk-sim's options (Sim's
        keyword arguments)."""
        program = program or PROGRAM
        if not program.exists():
            raise RuntimeError(f"{program} is not built (scripts/build makes it from app/)")
        self.sim = Sim(contacts=contacts, hold_ms=hold_ms, name=f"sim-{name}", host=sim_host, **(sim_options or {}))
        try:
            self.folder = Path(tempfile.mkdtemp(prefix=f"e2e-{name}-", dir=STATE))
            if shared_uin:
                self.sim.set_account(contacts, shared_uin)
            self.account = self.sim.account()
            if prepare:
                prepare(self.sim, self.folder, self.account)
            endpoints = self.sim.endpoints()
            if settings_file:
                (self.folder / "vesk.ini").write_text(
                    "\ufeff; written by the test\r\n[service]\r\n" +
                    "".join(f"{KEYS[k]} = {v}\r\n" for k, v in endpoints.items()), encoding="utf-8")
                endpoints = {}
            self.run = ProgramRun(display(), endpoints, program=program, folder=self.folder,
                                  desktop=name, locale=locale)
        except Exception:
            self.sim.close()
            raise
        self.driver = self.run.driver()

    def screenshot(self, name):
        path = STATE / f"{name}.png"
        self.run.xvfb.screenshot(path)
        return path

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={"DISPLAY": self.run.xvfb.display}, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)

    def double_click(self, x, y):
        self.xdotool("mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1")

    def text(self, window, control):
        return self.driver.text(window, control)

    def wait_text(self, window, control, expected, timeout=30):
        return wait_for(lambda: self.text(window, control) == expected, timeout,
                        f"control {control} of {window!r} to read {expected!r}")

    def close(self):
        try:
            self.run.close()
        finally:
            self.sim.close()


class ProtocolChecked(unittest.TestCase):
    """A test of the class's session that ends with vesk-sim's protocol-fault
    log empty: every value the program sent back was one the service gave."""
    session = None

    @classmethod
    def tearDownClass(cls):
        if cls.session:
            cls.session.close()

    def seen(self, name):
        return self.flow.get(self, name)

    def tearDown(self):
        session = type(self).session
        if session and session.sim.process.poll() is None:
            self.assertEqual(session.sim.protocol_faults(), [], "the program sent back values the service never gave")


class OneLoggedInRun(ProtocolChecked):
    """One program started and logged in for the whole class; its tests run
    on it in the order of their names, each leaving the windows as a user would."""

    @classmethod
    def start(cls):
        return Session(cls.__name__.lower(), contacts=10)

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", cls.start)
        if cls.session:
            log_in(cls.flow, cls.session)
            wait_loaded(cls.flow, cls.session)

    def setUp(self):
        self.flow.get(self, "requests")  # the program got as far as the running loop
        self.s = self.session
        self.d = self.session.driver


def log_in(flow, s, before_scan=None, before_confirm=None):
    """The login as the user does it on the phone, each stage observed."""
    d = s.driver
    flow.step("login window", lambda: d.wait_window(LOGIN_TITLE, timeout=90))
    flow.step("qr shown", lambda: wait_qr_shown(s))
    flow.step("main window before login", lambda: d.window("main"))
    flow.step("first status", lambda: s.text(LOGIN_TITLE, 1010))
    flow.step("qr picture", lambda: d.one("text", LOGIN_TITLE, 1000))
    flow.step("qr file", lambda: (s.folder / "vesk.jpg").read_bytes())
    flow.step("qr served", lambda: s.sim.qr_code(s.sim.state()["uuid"]))
    if before_scan:
        before_scan(flow, s)
    flow.step("scan", lambda: accepted(s.sim.scan(), "scan"))
    flow.step("scanned status", lambda: s.wait_text(LOGIN_TITLE, 1010, SCANNED))
    if before_confirm:
        before_confirm(flow, s)
    flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
    flow.step("main window", lambda: d.wait_window("main", timeout=60))
    flow.step("login window after login", lambda: d.window(LOGIN_TITLE))
    flow.step("last status", lambda: s.text(LOGIN_TITLE, 1010))


def wait_loaded(flow, s, timeout=120):
    """Until the list is filled, the profile shown and the sync checks begun."""
    d = s.driver
    flow.step("nickname", lambda: wait_for(lambda: s.text("main", 1003), timeout, "the nickname (control 1003)"))
    flow.step("signature", lambda: s.text("main", 1004))
    flow.step("main window loaded", lambda: d.window("main"))
    flow.step("rows", lambda: d.rows()[1])
    flow.step("requests", lambda: wait_for(
        lambda: (lambda r: r if any(api_name(x) == "synccheck" for x in r) else None)(s.sim.requests()),
        60, "the first sync check"))


def wait_qr_shown(s, timeout=30):
    """Until the login window shows the code the service gave: the window
    opens at once, the code comes when its requests have been answered (the
    picture then takes the code's square shape, at any display scale)."""
    def shown():
        uuid = s.sim.state()["uuid"]
        path = s.folder / "vesk.jpg"
        picture = s.driver.one("text", LOGIN_TITLE, 1000)
        return (uuid and path.exists() and path.read_bytes() == s.sim.qr_code(uuid) and
                picture["width"] > 0 and picture["width"] == picture["height"])
    return wait_for(shown, timeout, "the QR code in the login window")


def wait_heads_stored(s, timeout=60, not_served=()):
    """Until every contact's head image and the own one are in their files
    (no temporary file left), and a moment for their rows to be drawn: the
    images come in after the list is shown. The contacts of `not_served`
    (user names) get no image: an answer that is no image is not stored."""
    heads = s.folder / "heads"
    names = [f"{c['uin']}.jpg" for c in s.account["contacts"] if c["userName"] not in not_served] + ["mine.jpg"]

    def stored():
        return heads.is_dir() and all((heads / n).exists() for n in names) and not list(heads.glob("*.tmp"))
    wait_for(stored, timeout, "every head image stored")
    time.sleep(0.5)
    return True


def accepted(answer, what):
    if not answer.get("ok"):
        raise RuntimeError(f"the simulator refused the {what}: {json.dumps(answer, ensure_ascii=False)}")
    return answer
