"""What a start checks before it writes a file or talks to the service.

A second start from the program folder of a running copy brings that copy's
window to the front and ends without writing anything. Settings the program
cannot use (an origin in the clear, a scheme in a host, a file that is not
a settings file) and a program folder that takes no file are told in one
message box, and the program ends after it without a request.
"""
import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness.flow import Flow, wait_for
from harness.session import LOGIN_TITLE, ProtocolChecked, Session, display, log_in, wait_loaded, wait_qr_shown
from harness.sim import Sim, request_path
from harness.wine_desktop import STATE, ProgramRun

IDOK = 1
WM_SYSCOMMAND = 0x112
SC_MINIMIZE = 0xF020
SETTINGS_CAPTION = "青岚：设置有误"
FOLDER_CAPTION = "青岚：文件夹不能写入"


def program_pids(exe):
    """The Linux processes whose program is this copy of vesk.exe."""
    found = subprocess.run(["pgrep", "-f", str(exe)], capture_output=True, text=True).stdout.split()
    pids = set()
    for pid in found:
        try:
            if Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace") == str(exe):
                pids.add(int(pid))
        except OSError:
            pass
    return pids


def start_second_copy(run):
    """vesk.exe started once more from the running copy's folder and desktop,
    as a user's double-click does; until it has ended (None after 30 s)."""
    first = program_pids(run.exe)
    with open(run.folder.parent / f"{run.folder.name}-second.log", "w") as log:
        launcher = subprocess.Popen(["wine", "explorer", f"/desktop={run.desktop},1920x1080", str(run.exe)],
                                    env=run.env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        started = time.time()
        launcher.wait(timeout=60)
        # The copy may outlive its launcher: until no process but the first is left.
        wait_for(lambda: program_pids(run.exe) == first, 30, "the second copy to end")
    return time.time() - started


def qr_fetches(sim):
    return sum(1 for r in sim.requests() if request_path(r).startswith("/qrcode/"))


def written(folder):
    """What the program keeps in its folder, with when each was last written."""
    return {str(p.relative_to(folder)): p.stat().st_mtime_ns for p in folder.rglob("*")
            if p.name not in ("wine.log", "vesk.exe") and not p.name.startswith("driver")}


class SecondCopy(ProtocolChecked):
    """One copy logged in; a second start from its folder, first while the
    login window shows, then while the main window is in the tray."""

    @classmethod
    def setUpClass(cls):
        cls.flow = flow = Flow()
        s = cls.session = flow.step("start", lambda: Session("secondcopy", contacts=6))
        if not s:
            return
        d = s.driver
        flow.step("login window", lambda: d.wait_window(LOGIN_TITLE, timeout=90))
        flow.step("qr shown", lambda: wait_qr_shown(s))
        flow.step("first pid", lambda: program_pids(s.run.exe))
        flow.step("before login: files", lambda: written(s.folder))
        flow.step("before login: qr fetches", lambda: qr_fetches(s.sim))
        flow.step("minimised", lambda: d.one("post", LOGIN_TITLE, WM_SYSCOMMAND, SC_MINIMIZE, 0))
        flow.step("iconic", lambda: wait_for(lambda: d.window(LOGIN_TITLE)["iconic"], 10, "the login window minimised"))
        flow.step("before login: second start", lambda: start_second_copy(s.run))
        flow.step("before login: foreground", lambda: wait_for(
            lambda: (lambda w: w if w.get("title") == LOGIN_TITLE and not w["iconic"] else None)(d.one("foreground")), 10,
            "the login window in front"))
        flow.step("before login: files after", lambda: written(s.folder))
        flow.step("before login: qr fetches after", lambda: qr_fetches(s.sim))
        log_in(flow, s)
        wait_loaded(flow, s)
        flow.step("to tray", lambda: d.one("command", "main", 1009))
        flow.step("hidden", lambda: wait_for(lambda: not d.window("main")["visible"], 10, "the main window hidden"))
        flow.step("in tray: files", lambda: written(s.folder))
        flow.step("in tray: second start", lambda: start_second_copy(s.run))
        flow.step("in tray: shown", lambda: d.wait_window("main", timeout=10))
        flow.step("in tray: foreground", lambda: d.one("foreground"))
        flow.step("in tray: files after", lambda: written(s.folder))
        flow.step("pids at the end", lambda: program_pids(s.run.exe))

    def test_the_login_window_comes_forward_and_the_second_writes_nothing(self):
        self.seen("before login: second start")
        front = self.seen("before login: foreground")
        self.assertEqual(front["title"], LOGIN_TITLE)
        self.assertFalse(front["iconic"], "the login window is still minimised")
        self.assertEqual(self.seen("before login: files after"), self.seen("before login: files"),
                         "the second copy wrote in the program folder")
        self.assertEqual(self.seen("before login: qr fetches after"), self.seen("before login: qr fetches"),
                         "the second copy asked the service for a QR code")

    def test_the_main_window_comes_back_from_the_tray(self):
        main = self.seen("in tray: shown")
        self.assertTrue(main["visible"])
        self.assertEqual(self.seen("in tray: foreground")["hwnd"], main["hwnd"])
        self.assertEqual(self.seen("in tray: files after"), self.seen("in tray: files"))
        self.assertEqual(self.seen("pids at the end"), self.seen("first pid"), "the first copy is still the one")


def seal(folder):
    """No file can be made in the folder any more, not even by root: root
    writes past the mode bits, so the folder is made immutable, or where the
    file system cannot, mounted read-only onto itself."""
    if os.geteuid() != 0:
        folder.chmod(0o555)
        return
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    if subprocess.run(["chattr", "+i", str(folder)], **quiet).returncode != 0:
        subprocess.run(["mount", "--bind", str(folder), str(folder)], check=True, **quiet)
        subprocess.run(["mount", "-o", "remount,bind,ro", str(folder), str(folder)], check=True, **quiet)


def unseal(folder):
    if os.geteuid() == 0:
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["chattr", "-i", str(folder)], **quiet)
        if os.path.ismount(folder):
            subprocess.run(["umount", str(folder)], **quiet)
    folder.chmod(0o755)


def seal_after_driver_files(folder):
    # The driver writes its answers beside the program: their files must be there before.
    for name in ("driver.out", "driver.err"):
        (folder / name).touch()
    seal(folder)


class StartRefused(unittest.TestCase):
    """Each row is one start that must end at its message box, without a
    request: what the vesk.ini beside the exe holds (None: none), the
    environment's endpoint settings changed, whether the folder is sealed,
    and what the box must say."""

    def start(self, name, ini, environment, sealed, caption, said):
        sim = Sim(contacts=2, name=f"sim-{name}")
        folder = Path(tempfile.mkdtemp(prefix=f"e2e-{name}-", dir=STATE))
        run = None
        try:
            p = sim.ports
            if ini is not None:
                (folder / "vesk.ini").write_bytes(ini(p))
            endpoints = {**sim.endpoints(), **{k: v(p) for k, v in environment.items()}} if environment is not None \
                else {}
            run = ProgramRun(display(), endpoints, folder=folder, desktop=name,
                             before_start=seal_after_driver_files if sealed else None)
            box = wait_for(lambda: run.driver().message_box(caption), 60, f"the message box {caption!r}")
            for part in said(p, folder):
                self.assertIn(part, box["text"])
            self.assertEqual(sim.requests(), [], "the program talked to the service")
            self.assertEqual(written(folder), {"vesk.ini": (folder / "vesk.ini").stat().st_mtime_ns} if ini else {},
                             "the program wrote in its folder")
            run.driver().one("message-box", caption, IDOK)
            wait_for(lambda: not run.running(), 10, "the program to end after the box")
        finally:
            if run:
                run.close()
            unseal(folder)
            sim.close()

    def test_settings_the_program_cannot_use_are_told_and_nothing_is_asked(self):
        settings = lambda **values: lambda p: ("[service]\r\n" + "".join(  # noqa: E731
            f"{k}={v}\r\n" for k, v in values.items())).format(**p).encode()
        cases = [
            ("iniclear", settings(LoginOrigin="http://localhost:{login}", WebOrigin="https://localhost:{web}",
                                  WebHost="localhost:{web}", PushOrigin="https://localhost:{push}",
                                  PushHost="localhost:{push}", ServiceDomain="localhost"),
             None, lambda p, f: ["vesk.ini", f"LoginOrigin=http://localhost:{p['login']}", "https://"]),
            ("envscheme", None, {"VESK_WEB_HOST": lambda p: f"https://localhost:{p['web']}"},
             lambda p, f: [f"VESK_WEB_HOST=https://localhost:{p['web']}"]),
            ("notini", lambda p: b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", {},
             lambda p, f: ["vesk.ini", "不是青岚的设置文件"]),
        ]
        for name, ini, environment, said in cases:
            with self.subTest(name):
                self.start(name, ini, environment, False, SETTINGS_CAPTION, said)

    def test_a_folder_that_takes_no_file_is_told_and_the_program_ends(self):
        self.start("readonly", None, {}, True, FOLDER_CAPTION,
                   lambda p, f: ["Z:" + str(f).replace("/", "\\"), "不能在这个文件夹里写入文件"])


if __name__ == "__main__":
    unittest.main()
