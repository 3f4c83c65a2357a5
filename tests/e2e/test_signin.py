"""Staying signed in, against vesk-sim: a start after a login asks the phone
instead of showing a code; every way that does not work shows a code at
once and says why; logging out forgets the sign-in; the service's refusal
of a login is shown in its own words; a sign-in copied to another machine
counts as none.

Each class is one account over several program starts in one program
folder, as a user quits the program and starts it again.
"""
import os
import shutil
import time
import unittest
from pathlib import Path

from harness.flow import Flow, jpeg_size, wait_for
from harness.session import (LOGIN_TITLE, WAITING, ProtocolChecked, Session, accepted, chat_title,
                             click_tray_menu_item, display, display_name, log_in, wait_loaded, wait_qr_shown)
from harness.sim import api_name
from harness.wine_desktop import STATE, ProgramRun

ASK_PHONE = "请在手机上确认登录"
PHONE_DECLINED = "手机未确认，请扫码登录。"
SIGN_IN_REFUSED = "免扫码登录已失效，请扫码登录。"
IDYES = 6
WM_CLOSE = 0x10
LINK = 1017  # "切换帐号" / "重新登录"
SAVED = "session.dat"
REFUSAL = "当前登录环境异常。为了你的帐号安全，暂时不能登录web微信。你可以通过Windows微信、Mac微信或者手机客户端微信登录。"


def sign_in(s):
    """What the service set at the last login: its long-lived cookie values."""
    return s.sim._call("GET", "/api/sign-in")


def quit_program(s):
    """The close question's Yes, then the run is over."""
    s.driver.one("command", "main", 1010)
    wait_for(lambda: s.driver.message_box("关闭"), 20, "the close question")
    s.driver.one("message-box", "关闭", IDYES)
    wait_for(lambda: not s.run.running(), 20, "vesk.exe to end")
    s.run.close()
    return True


def start_again(s, name, folder=None, prefix=None):
    """The program started anew in the same folder (or another), as the user
    does; the number of the last request recorded before it."""
    before = max((r["seq"] for r in s.sim.requests()), default=0)
    s.run = ProgramRun(display(), s.sim.endpoints(), folder=folder or s.folder, desktop=name, prefix=prefix)
    s.driver = s.run.driver()
    s.driver.wait_window(LOGIN_TITLE, timeout=90)
    return before


def names_since(s, seq):
    """The names of the requests recorded after the one numbered `seq`."""
    return [api_name(r) for r in s.sim.requests(since=seq)]


def link(s):
    """The login window's "切换帐号" / "重新登录" link, or "" while it is hidden."""
    control = s.driver.one("text", LOGIN_TITLE, LINK)
    return control["text"] if control.get("visible") else ""


def wait_phone_asked(s):
    s.wait_text(LOGIN_TITLE, 1010, ASK_PHONE, timeout=30)
    return wait_for(lambda: s.sim.state()["login"] == "push-waiting", 10, "the phone's prompt")


def wait_code_with(s, status):
    wait_qr_shown(s)
    s.wait_text(LOGIN_TITLE, 1010, status, timeout=20)
    return True


class SignInChecked(ProtocolChecked):
    name = "signin"

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(cls.name, contacts=6))
        if cls.session:
            cls.steps(cls.flow, cls.session)

    @classmethod
    def first_login(cls, flow, s):
        log_in(flow, s)
        wait_loaded(flow, s)
        flow.step("own head", lambda: wait_for(
            lambda: (s.folder / "heads" / "mine.jpg").exists() and (s.folder / "heads" / "mine.jpg").stat().st_size,
            60, "the own head image"))
        flow.step("kept", lambda: wait_for(lambda: (s.folder / SAVED).exists(), 20, "the saved sign-in"))
        flow.step("sign-in", lambda: sign_in(s))


class ANewStartAsksThePhone(SignInChecked):
    """Log in, quit, start again: the phone's prompt, no code; its confirm
    logs in as a scan would. Quit, start again, and decline on the phone: a
    code at once."""
    name = "signin-again"

    @classmethod
    def steps(cls, flow, s):
        cls.first_login(flow, s)
        flow.step("quit", lambda: quit_program(s))
        flow.step("saved bytes", lambda: (s.folder / SAVED).read_bytes())
        flow.step("second start", lambda: start_again(s, "signin-again-2"))
        flow.step("phone asked", lambda: wait_phone_asked(s))
        flow.step("asked link", lambda: link(s))
        flow.step("asked screenshot", lambda: s.screenshot("e2e-login-phone"))
        flow.step("asked picture", lambda: s.driver.one("text", LOGIN_TITLE, 1000))
        flow.step("asked requests", lambda: names_since(s, flow.seen["second start"]))
        flow.step("push request", lambda: [r for r in s.sim.requests(since=flow.seen["second start"])
                                           if api_name(r) == "webwxpushloginurl"])
        flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
        flow.step("main window", lambda: s.driver.wait_window("main", timeout=60))
        flow.step("loaded rows", lambda: wait_for(lambda: len(s.driver.rows()[1]) == len(s.account["contacts"]), 60,
                                                  "the list after the phone's confirm"))
        contact = s.account["contacts"][2]
        flow.step("message", lambda: s.sim.queue({"from": contact["userName"], "content": "手机确认后"}))
        flow.step("message shown", lambda: wait_for(
            lambda: "手机确认后" in s.text(chat_title(display_name(contact)), 2222), 60, "the message in its window"))
        flow.step("confirmed requests", lambda: names_since(s, flow.seen["second start"]))
        flow.step("quit again", lambda: quit_program(s))
        flow.step("third start", lambda: start_again(s, "signin-again-3"))
        flow.step("phone asked again", lambda: wait_phone_asked(s))
        flow.step("decline", lambda: accepted(s.sim._call("POST", "/api/push-login/decline"), "decline"))
        flow.step("code after decline", lambda: wait_code_with(s, PHONE_DECLINED))
        flow.step("link after decline", lambda: link(s))
        flow.step("kept after decline", lambda: (s.folder / SAVED).exists())

    def test_saved_file_holds_no_cookie_value_in_the_clear(self):
        saved, cookies, state = self.seen("saved bytes"), self.seen("sign-in"), self.session.sim.state()
        self.assertGreater(len(saved), 32)
        folder = self.session.folder
        files = [folder / SAVED, folder / "contact.dat", folder / "wine.log", *(folder / "chat").glob("*.rec")]
        for value in (cookies["uvid"], cookies["authTicket"]):
            self.assertTrue(value)
            self.assertNotIn(value.encode(), saved)
            for path in files:
                self.assertNotIn(value.encode(), path.read_bytes(), f"{path.name} holds a cookie value")
        self.assertNotIn(state["uin"].encode(), saved, "the Uin is sealed too")

    def test_the_next_start_asks_the_phone_and_fetches_no_code(self):
        names = self.seen("asked requests")
        self.assertNotIn("qrlogin", names)
        self.assertFalse([n for n in names if n.startswith("qrcode")], names)
        push = self.seen("push request")
        self.assertEqual(len(push), 1)
        uin = self.session.sim.state()["uin"]
        self.assertIn(f"webwxpushloginurl?uin={uin} ", push[0]["requestLine"])
        self.assertEqual(self.seen("asked link"), "切换帐号")
        mine = (self.session.folder / "heads" / "mine.jpg").read_bytes()
        picture = self.seen("asked picture")
        self.assertEqual((picture["width"], picture["height"]), jpeg_size(mine), "the own head image stands there")

    def test_the_phones_confirm_loads_the_list_and_messages_come(self):
        self.assertTrue(self.seen("message shown"))
        names = self.seen("confirmed requests")
        self.assertNotIn("qrlogin", names)
        self.assertIn("webwxnewloginpage", names)
        self.assertIn("synccheck", names)

    def test_declined_on_the_phone_shows_a_code_at_once_and_keeps_the_sign_in(self):
        self.assertTrue(self.seen("code after decline"))
        self.assertEqual(self.seen("link after decline"), "")
        self.assertTrue(self.seen("kept after decline"), "the sign-in is kept: the service did not refuse it")


class TheServiceRefusesThePushLogin(SignInChecked):
    """The service refuses the saved sign-in: a code at once, the file forgotten."""
    name = "signin-refused"

    @classmethod
    def steps(cls, flow, s):
        cls.first_login(flow, s)
        flow.step("quit", lambda: quit_program(s))
        flow.step("refuse", lambda: accepted(s.sim._call("POST", "/api/push-login/refuse", {"refuse": True}),
                                             "refuse push logins"))
        flow.step("second start", lambda: start_again(s, "signin-refused-2"))
        flow.step("code", lambda: wait_code_with(s, SIGN_IN_REFUSED))
        flow.step("kept after", lambda: (s.folder / SAVED).exists())
        flow.step("refused state", lambda: sign_in(s))

    def test_a_code_comes_at_once_and_the_sign_in_is_forgotten(self):
        self.assertTrue(self.seen("code"))
        self.assertFalse(self.seen("kept after"))
        self.assertEqual(self.seen("refused state")["pushLoginsRefused"], 1)


class LoggingOutFromTheTray(SignInChecked):
    """退出登录 from the tray: asked first; the login window with a new code,
    every chat window closed, the sign-in gone; the next start shows a code."""
    name = "signin-logout"

    @classmethod
    def steps(cls, flow, s):
        cls.first_login(flow, s)
        contact = s.account["contacts"][1]
        title = chat_title(display_name(contact))
        flow.step("message", lambda: s.sim.queue({"from": contact["userName"], "content": "退出前"}))
        flow.step("chat open", lambda: wait_for(lambda: "退出前" in s.text(title, 2222), 60, "the message"))
        flow.step("old uuid", lambda: s.sim.state()["uuid"])
        flow.step("menu", lambda: click_tray_menu_item(s, "退出登录") or True)
        flow.step("question", lambda: wait_for(lambda: s.driver.message_box("退出登录"), 20, "the question"))
        flow.step("yes", lambda: s.driver.one("message-box", "退出登录", IDYES))
        flow.step("new code", lambda: wait_for(lambda: s.sim.state()["uuid"] != flow.seen["old uuid"], 30,
                                               "a new login page") and wait_qr_shown(s))
        flow.step("status", lambda: s.text(LOGIN_TITLE, 1010))
        flow.step("login window", lambda: s.driver.window(LOGIN_TITLE))
        flow.step("main window", lambda: wait_for(lambda: not s.driver.window("main")["visible"], 20,
                                                  "the main window to go") and s.driver.window("main"))
        flow.step("chat window", lambda: wait_for(lambda: s.driver.window(title) is None, 20,
                                                  "the chat window to close") or True)
        flow.step("history", lambda: (s.folder / "chat" / f"{contact['uin']}.rec").read_bytes())
        flow.step("service", lambda: (s.sim.state(), sign_in(s)))
        flow.step("kept after", lambda: (s.folder / SAVED).exists())
        # The next start: no sign-in to ask the phone with.
        flow.step("close login window", lambda: s.driver.one("post", LOGIN_TITLE, WM_CLOSE, 0, 0))
        flow.step("ended", lambda: wait_for(lambda: not s.run.running(), 20, "vesk.exe to end") and s.run.close()
                  or True)
        flow.step("second start", lambda: start_again(s, "signin-logout-2"))
        flow.step("code at the next start", lambda: wait_qr_shown(s) and s.text(LOGIN_TITLE, 1010))
        flow.step("next requests", lambda: names_since(s, flow.seen["second start"]))

    def test_the_login_window_shows_a_new_code(self):
        self.assertTrue(self.seen("new code"))
        self.assertEqual(self.seen("status"), WAITING)
        self.assertTrue(self.seen("login window")["visible"])
        self.assertFalse(self.seen("main window")["visible"])

    def test_the_service_is_told_and_the_sign_in_is_gone(self):
        state, signed = self.seen("service")
        self.assertTrue(state["loggedOut"])
        self.assertEqual(signed["logouts"], 1)
        self.assertFalse(self.seen("kept after"))

    def test_chat_windows_close_with_their_histories_stored(self):
        self.assertTrue(self.seen("chat window"))
        self.assertIn("退出前".encode("gb18030"), self.seen("history"))

    def test_the_next_start_shows_a_code(self):
        self.assertEqual(self.seen("code at the next start"), WAITING)
        self.assertNotIn("webwxpushloginurl", self.seen("next requests"))


class TheServiceRefusesTheLogin(SignInChecked):
    """1203 with the service's sentence: shown as it is, the polls end, 重新登录 gives a new code."""
    name = "signin-1203"

    @classmethod
    def steps(cls, flow, s):
        flow.step("login window", lambda: s.driver.wait_window(LOGIN_TITLE, timeout=90))
        flow.step("qr shown", lambda: wait_qr_shown(s))
        flow.step("refusal", lambda: accepted(s.sim._call("POST", "/api/login-refusal",
                                                          {"ret": 1203, "message": REFUSAL}), "refusal"))
        flow.step("scan", lambda: accepted(s.sim.scan(), "scan"))
        flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
        flow.step("status", lambda: s.wait_text(LOGIN_TITLE, 1010, REFUSAL, timeout=30))
        flow.step("link", lambda: link(s))
        flow.step("polls", lambda: max(r["seq"] for r in s.sim.requests()))
        flow.step("later", lambda: time.sleep(4) or names_since(s, flow.seen["polls"]))
        flow.step("main window", lambda: s.driver.window("main"))
        flow.step("uuid", lambda: s.sim.state()["uuid"])
        flow.step("again", lambda: s.driver.one("command", LOGIN_TITLE, LINK))
        flow.step("new code", lambda: wait_for(lambda: s.sim.state()["uuid"] != flow.seen["uuid"], 30,
                                               "a new login page") and wait_qr_shown(s))

    def test_the_services_words_are_shown_and_the_polls_end(self):
        self.assertTrue(self.seen("status"))
        self.assertEqual(self.seen("link"), "重新登录")
        self.assertEqual(self.seen("later"), [], "no request after the refusal")
        main = self.seen("main window")
        self.assertFalse(main and main["visible"], "a refused login is no login")

    def test_login_again_gives_a_new_code(self):
        self.assertTrue(self.seen("new code"))


class ASignInCopiedToAnotherMachine(SignInChecked):
    """session.dat copied into the program's folder on another machine, with
    another user (another Wine prefix): it counts as none."""
    name = "signin-copied"

    @classmethod
    def steps(cls, flow, s):
        cls.first_login(flow, s)
        flow.step("quit", lambda: quit_program(s))
        other = Path(os.environ.get("VESK_OTHER_WINEPREFIX", STATE / "wineprefix-other"))
        flow.step("other prefix", lambda: (other / "system.reg").exists() or
                  (_ for _ in ()).throw(RuntimeError(f"no Wine prefix at {other}: run scripts/test e2e")))
        copy = STATE / f"e2e-signin-copied-other-{int(time.time())}"
        flow.step("copied", lambda: copy.mkdir() or shutil.copy(s.folder / SAVED, copy / SAVED))
        flow.step("copied bytes", lambda: (copy / SAVED).read_bytes())
        s.folder = copy
        flow.step("other start", lambda: start_again(s, "signin-copied-2", prefix=other))
        flow.step("code", lambda: wait_qr_shown(s) and s.text(LOGIN_TITLE, 1010))
        flow.step("requests", lambda: names_since(s, flow.seen["other start"]))
        flow.step("running", lambda: s.run.running())
        flow.step("scan", lambda: accepted(s.sim.scan(), "scan"))
        flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
        flow.step("main window", lambda: s.driver.wait_window("main", timeout=60))
        flow.step("replaced", lambda: wait_for(lambda: (copy / SAVED).read_bytes() != flow.seen["copied bytes"], 20,
                                               "the sign-in replaced") or True)

    def test_a_code_shows_and_nothing_asks_the_phone(self):
        self.assertEqual(self.seen("code"), WAITING)
        self.assertNotIn("webwxpushloginurl", self.seen("requests"))
        self.assertTrue(self.seen("running"))

    def test_the_next_login_replaces_the_file(self):
        self.assertTrue(self.seen("replaced"))


if __name__ == "__main__":
    unittest.main()
