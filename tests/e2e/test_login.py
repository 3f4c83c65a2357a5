"""From the start of vesk.exe to a filled contact list, against vesk-sim.

Each class is one program start; its steps run once and its tests check what
they saw. The classes differ in the account and in what goes wrong on the way.
"""
import time
import unittest
import zipfile

from harness.flow import Flow, jpeg_size, pixels, wait_for
from harness.headers import header_set, own_lines
from harness.session import (BAD_REDIRECT, LOGGED_IN, LOGIN_TITLE, QR_REFRESHED, RETRYING, SCANNED, WAITING,
                             ProtocolChecked, Session, accepted, log_in, wait_heads_stored, wait_loaded,
                             wait_qr_shown)
from harness.sim import api_name, request_path
from harness.wine_desktop import ROOT, STATE


def packaged_program():
    """vesk.exe as dist/vesk.zip (scripts/package) holds it, unpacked beside the test state."""
    package = ROOT / "dist" / "vesk.zip"
    if not package.exists():
        return package  # reported as not built when the class starts
    target = STATE / "packaged"
    with zipfile.ZipFile(package) as z:
        z.extract("vesk.exe", target)
    return target / "vesk.exe"


class LoadedChecks:
    """What every login that ends with a loaded list must show."""
    name = "login"
    contacts = 12
    missing_heads = 0  # the head images of the first n contacts are served empty
    program = None     # the exe to run; dist/vesk.exe by default

    @classmethod
    def prepare(cls, sim, folder, account):
        for c in account["contacts"][:cls.missing_heads]:
            sim.fault("empty", match=f"username={c['userName']}", endpoint="web")

    @staticmethod
    def before_scan(flow, s):
        pass

    @staticmethod
    def before_confirm(flow, s):
        pass

    @staticmethod
    def after_confirm(flow, s):
        pass

    settings_file = False  # the endpoints in vesk.ini rather than the environment

    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(cls.name, contacts=cls.contacts,
                                                             prepare=cls.prepare, program=cls.program,
                                                             settings_file=cls.settings_file))
        if cls.session:
            log_in(cls.flow, cls.session, cls.before_scan, cls.before_confirm)
            cls.after_confirm(cls.flow, cls.session)
            wait_loaded(cls.flow, cls.session)
            not_served = {c["userName"] for c in cls.session.account["contacts"][:cls.missing_heads]}
            cls.flow.step("heads", lambda: wait_heads_stored(cls.session, not_served=not_served))
            cls.flow.step("screenshot", lambda: cls.session.screenshot(f"e2e-{cls.name}"))

    def test_main_window_stands_at_the_right_edge_and_the_login_window_is_hidden(self):
        before = self.seen("main window before login")
        self.assertFalse(before and before["visible"], "the main window showed before the login")
        main = self.seen("main window loaded")
        self.assertEqual((main["x"], main["y"], main["width"], main["height"]), (1610, 100, 260, 500))
        login = self.seen("login window after login")
        self.assertIsNotNone(login, "the login window should stay, hidden")
        self.assertFalse(login["visible"])

    def test_list_holds_one_row_per_contact_in_three_columns(self):
        rows = [(r["col0"], r["col1"], r["col2"]) for r in self.seen("rows")]
        expected = [(c["nickName"] + "||||" + c["remarkName"], c["uin"], c["userName"])
                    for c in self.session.account["contacts"]]
        self.assertEqual(rows, expected)

    def test_nickname_and_signature_shown(self):
        nickname, signature = self.seen("nickname"), self.seen("signature")
        me = self.session.account["self"]
        self.assertEqual(nickname, me["nickName"])
        self.assertEqual(signature, me["signature"])

    def test_head_images_hold_what_was_served(self):
        self.seen("rows")
        heads = self.session.folder / "heads"
        sim = self.session.sim
        for i, c in enumerate(self.session.account["contacts"]):
            path = heads / f"{c['uin']}.jpg"
            if i < self.missing_heads:
                self.assertFalse(path.exists() and path.stat().st_size, f"{path.name}: an empty answer is no image")
                continue
            self.assertTrue(path.exists(), f"{path.name} missing")
            self.assertEqual(path.read_bytes(), sim.head_image(c["userName"]), path.name)
        mine = heads / "mine.jpg"
        self.assertTrue(mine.exists(), "heads/mine.jpg missing")
        self.assertEqual(mine.read_bytes(), sim.head_image(self.session.account["self"]["userName"]))

    def test_init_asked_twice_then_three_first_syncs_then_sync_checks(self):
        records = self.seen("requests")
        names = [api_name(r) for r in records]
        self.assertEqual(names.count("webwxinit"), 2, names)
        # The read state, once the profile has come, goes beside the first syncs.
        posts = [r for r in records if r["method"] == "POST" and api_name(r) != "webwxstatusnotify"]
        kinds = [api_name(r) for r in posts]
        self.assertEqual(kinds[:3], ["webwxsync"] * 3, kinds)
        self.assertGreaterEqual(len(kinds), 4, kinds)
        self.assertEqual(set(kinds[3:]), {"synccheck"}, "only sync checks follow while nothing is new")
        endpoints = self.session.sim.endpoints()
        for r in posts[:3]:
            self.assertEqual(own_lines(r), header_set("first-sync", endpoints))
        self.assertEqual(own_lines(posts[3]), header_set("sync-check", endpoints))
        # The own head image's webwxinit runs beside the loading and may come later.
        first_init = min(i for i, n in enumerate(names) if n == "webwxinit")
        self.assertLess(first_init, records.index(posts[0]), "the sync starts after the profile is loaded")


class FullDirectory(LoadedChecks, ProtocolChecked):
    name = "login-full"

    @staticmethod
    def before_scan(flow, s):
        flow.step("login screenshot", lambda: s.screenshot("e2e-login-window"))

    def test_login_window_shows_the_qr_code_as_served(self):
        window = self.seen("login window")
        self.assertTrue(window["visible"])
        served = self.seen("qr served")
        self.assertEqual(self.seen("qr file"), served, "vesk.jpg is not the QR code the service gave")
        picture = self.seen("qr picture")
        self.assertEqual((picture["width"], picture["height"]), jpeg_size(served),
                         "the picture control does not show the code at its own size")

    def test_status_line_follows_scan_and_confirm(self):
        self.assertEqual(self.seen("first status"), WAITING)
        self.assertTrue(self.seen("scanned status"))
        self.assertEqual(self.seen("last status"), LOGGED_IN)


class EmptyDirectory(LoadedChecks, ProtocolChecked):
    """Run with the exe of the release zip, as a user unpacks it."""
    name = "login-empty"
    contacts = 0
    program = packaged_program()


class MissingHeadImage(LoadedChecks, ProtocolChecked):
    name = "login-nohead"
    contacts = 5
    missing_heads = 1
    ROW_BACKGROUND = (245, 245, 245)

    def test_missing_head_leaves_its_area_in_the_row_background(self):
        rows, shot = self.seen("rows"), self.seen("screenshot")

        def head_area(row):  # inside the image rectangle: x up to 36, 2 px in from the row's edges
            return pixels(shot, row["x"] + 6, row["y"] + 6, 26, row["height"] - 12)

        missing, present = head_area(rows[0]), head_area(rows[1])
        self.assertEqual(set(missing), {self.ROW_BACKGROUND})
        self.assertNotEqual(set(present), {self.ROW_BACKGROUND}, "a head image that was served is not drawn")


class NetworkFailsDuringLoginPolls(LoadedChecks, ProtocolChecked):
    """Both polls lose the network for a while; the login goes on after it."""
    name = "login-network"
    contacts = 3

    @staticmethod
    def _outage(flow, s, name):
        flow.step(f"outage {name}", lambda: s.sim.fault("drop", match="/cgi-bin/mmwebwx-bin/login",
                                                        endpoint="login", count=-1))
        flow.step(f"retrying {name}", lambda: s.wait_text(LOGIN_TITLE, 1010, RETRYING, timeout=40))
        flow.step(f"network back {name}", s.sim.clear_faults)

    @classmethod
    def before_scan(cls, flow, s):
        cls._outage(flow, s, "before scan")

    @classmethod
    def before_confirm(cls, flow, s):
        cls._outage(flow, s, "before confirm")

    def test_status_line_tells_of_the_retries_and_the_login_goes_on(self):
        self.assertTrue(self.seen("retrying before scan"))
        self.assertTrue(self.seen("scanned status"))
        self.assertTrue(self.seen("retrying before confirm"))
        self.assertEqual(self.seen("last status"), LOGGED_IN)


def expire_and_see_the_new_code(flow, s, when, empty_pages=0):
    """The code expires; the login window shows a new one. Each stage observed.
    The first `empty_pages` login pages of the refresh come without a uuid."""
    picture = lambda: s.driver.one("text", LOGIN_TITLE, 1000)  # noqa: E731
    if empty_pages:
        flow.step(f"empty pages {when}", lambda: s.sim.fault("empty", match="/qrlogin", endpoint="login",
                                                            count=empty_pages))
    flow.step(f"old uuid {when}", lambda: s.sim.state()["uuid"])
    flow.step(f"old shot {when}", lambda: s.screenshot(f"e2e-qr-old-{when}"))
    flow.step(f"old picture {when}", picture)
    flow.step(f"requests before expiry {when}", lambda: s.sim.requests()[-1]["seq"])
    flow.step(f"expire {when}", lambda: accepted(s.sim.expire_qr(), "expiry"))
    flow.step(f"refreshed status {when}", lambda: s.wait_text(LOGIN_TITLE, 1010, QR_REFRESHED, timeout=40))
    flow.step(f"new uuid {when}", lambda: s.sim.state()["uuid"])
    flow.step(f"new qr file {when}", lambda: (s.folder / "vesk.jpg").read_bytes())
    flow.step(f"new qr served {when}", lambda: s.sim.qr_code(flow.seen[f"new uuid {when}"]))
    flow.step(f"new shot {when}", lambda: s.screenshot(f"e2e-qr-new-{when}"))
    flow.step(f"new picture {when}", picture)


class ExpiryChecks(LoadedChecks):
    """The code expires while the login waits; a new one is shown and the
    login completes with it."""
    contacts = 3
    when = None
    empty_pages = 0  # refresh pages that come without a uuid and are asked again

    def test_a_new_code_is_shown_and_vesk_jpg_holds_it(self):
        when = self.when
        old, new = self.seen(f"old uuid {when}"), self.seen(f"new uuid {when}")
        self.assertNotEqual(old, new)
        self.assertEqual(self.seen(f"new qr file {when}"), self.seen(f"new qr served {when}"))
        self.assertEqual(self.seen(f"refreshed status {when}"), True)

        def drawn(shot, rect):
            return pixels(shot, rect["x"], rect["y"], rect["width"], rect["height"])
        self.assertNotEqual(drawn(self.seen(f"old shot {when}"), self.seen(f"old picture {when}")),
                            drawn(self.seen(f"new shot {when}"), self.seen(f"new picture {when}")),
                            "the picture still shows the expired code")

    def test_the_login_completes_with_the_new_code_and_the_old_one_is_not_asked_again(self):
        self.assertEqual(self.seen("last status"), LOGGED_IN)
        old, after = self.seen(f"old uuid {self.when}"), self.seen(f"requests before expiry {self.when}")
        records = self.session.sim.requests(after)
        asked = [r["requestLine"] for r in records if r["endpoint"] == "login" and old in r["requestLine"]]
        # Only a poll that was already on its way may still name it.
        self.assertLessEqual(len(asked), 1, asked)
        pages = [r for r in records if request_path(r) == "/qrlogin"]
        self.assertEqual(len(pages), 1 + self.empty_pages, "one refresh for one expiry")
        for before, again in zip(pages, pages[1:]):
            self.assertGreaterEqual(again["timeMs"] - before["timeMs"], 900, "a failed page is asked again after a pause")
        later = records[records.index(pages[0]):]
        self.assertEqual([r for r in later if old in r["requestLine"]], [], "the expired uuid was asked for again")


class QrExpiresBeforeScan(ExpiryChecks, ProtocolChecked):
    name = "login-expiry-waiting"
    when = "before scan"

    @staticmethod
    def before_scan(flow, s):
        expire_and_see_the_new_code(flow, s, "before scan")


class QrExpiresAfterScan(ExpiryChecks, ProtocolChecked):
    """Also: the first page of the refresh holds no uuid."""
    name = "login-expiry-scanned"
    when = "after scan"
    empty_pages = 1

    @classmethod
    def before_confirm(cls, flow, s):
        expire_and_see_the_new_code(flow, s, "after scan", cls.empty_pages)
        flow.step("scan again", lambda: accepted(s.sim.scan(), "scan of the new code"))
        flow.step("scanned again", lambda: s.wait_text(LOGIN_TITLE, 1010, SCANNED))


class ForeignRedirect(ProtocolChecked):
    """The service hands out a redirect to a host outside its domain (an
    address where the service's name belongs): the login stops there, and
    the session's cookies go nowhere."""

    @classmethod
    def setUpClass(cls):
        cls.flow = flow = Flow()
        cls.session = s = flow.step("start", lambda: Session("login-redirect", contacts=2, sim_host="127.0.0.1"))
        if s:
            flow.step("login window", lambda: s.driver.wait_window(LOGIN_TITLE, timeout=90))
            flow.step("qr shown", lambda: wait_qr_shown(s))
            flow.step("scan", lambda: accepted(s.sim.scan(), "scan"))
            flow.step("scanned status", lambda: s.wait_text(LOGIN_TITLE, 1010, SCANNED))
            flow.step("confirm", lambda: accepted(s.sim.confirm(), "confirm"))
            flow.step("status", lambda: s.wait_text(LOGIN_TITLE, 1010, BAD_REDIRECT))
            flow.step("settled", lambda: time.sleep(3))
            flow.step("main window", lambda: s.driver.window("main"))
            flow.step("requests", s.sim.requests)

    def test_login_stops_with_the_redirect_refused(self):
        self.assertTrue(self.flow.get(self, "status"))
        main = self.flow.get(self, "main window")
        self.assertFalse(main and main["visible"], "the main window showed after a refused redirect")
        paths = [request_path(r) for r in self.flow.get(self, "requests")]
        self.assertNotIn("/cgi-bin/mmwebwx-bin/webwxnewloginpage", paths, "the redirect was followed")
        self.assertNotIn("/cgi-bin/mmwebwx-bin/webwxgetcontact", paths)


if __name__ == "__main__":
    unittest.main()


class ProfileFailsAtFirst(LoadedChecks, ProtocolChecked):
    """webwxinit cannot be had at first: the own head image stays empty, the
    profile is asked again after a pause, and only then does the sync begin."""
    name = "login-profile"
    contacts = 3

    @classmethod
    def prepare(cls, sim, folder, account):
        sim.fault("drop", match="webwxinit", endpoint="web", count=-1)

    @staticmethod
    def after_confirm(flow, s):
        # The own head image's and the profile's first requests have failed.
        flow.step("inits failed", lambda: wait_for(
            lambda: [api_name(r) for r in s.sim.requests()].count("webwxinit") >= 2, 30, "two webwxinit requests"))
        flow.step("init back", s.sim.clear_faults)

    def test_head_images_hold_what_was_served(self):
        self.seen("rows")
        heads = self.session.folder / "heads"
        for c in self.session.account["contacts"]:
            self.assertEqual((heads / f"{c['uin']}.jpg").read_bytes(),
                             self.session.sim.head_image(c["userName"]))
        self.assertEqual((heads / "mine.jpg").read_bytes(), b"", "a failed fetch must leave no old image")

    def test_init_asked_twice_then_three_first_syncs_then_sync_checks(self):
        records = self.seen("requests")
        names = [api_name(r) for r in records]
        self.assertGreaterEqual(names.count("webwxinit"), 3, names)  # the own head image's, then the profile's tries
        posts = [r for r in records if r["method"] == "POST" and api_name(r) != "webwxstatusnotify"]
        self.assertEqual([api_name(r) for r in posts[:3]], ["webwxsync"] * 3)
        # The own head image's webwxinit runs beside the loading and may come later.
        first_init = min(i for i, n in enumerate(names) if n == "webwxinit")
        self.assertLess(first_init, records.index(posts[0]), "the sync starts after the profile is loaded")
