"""A private X display with a Wine virtual desktop, and vesk.exe run in it.

Everything started here is ended by process id; Wine's own background
processes end with `wineserver -k` for our prefix only.
"""
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
STATE = ROOT / "build" / "state"
WINEPREFIX = Path(os.environ.get("VESK_WINEPREFIX", STATE / "wineprefix"))
DRIVER = ROOT / "build" / "win" / "tests" / "e2e" / "driver" / "vesk_driver.exe"
PROGRAM = ROOT / "dist" / "vesk.exe"


def wine_environment(extra=None):
    env = dict(os.environ)
    env.update({"WINEPREFIX": str(WINEPREFIX), "WINEDEBUG": "-all", "WINEARCH": "win64",
                "LC_ALL": "zh_CN.UTF-8"})
    env.update(extra or {})
    return env


def free_displays():
    for n in range(141, 240):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            yield n


def display_owner(number):
    """The process id in the display's lock file, or None."""
    try:
        return int(Path(f"/tmp/.X{number}-lock").read_text().strip())
    except (OSError, ValueError):
        return None


class Xvfb:
    def __init__(self, width=1920, height=1080):
        # Another test run may take the same free number at the same moment:
        # then ours ends at once and the next number is tried.
        for number in free_displays():
            self.number, self.display = number, f":{number}"
            self.log = open(STATE / f"xvfb-{number}.log", "w")
            self.process = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                stdout=self.log, stderr=subprocess.STDOUT)
            if self._started():
                return
            self.log.close()
        raise RuntimeError("Xvfb did not start on any free display number")

    def _started(self):
        """Ours once the display's lock file names our process: the socket
        alone may be another run's server, which took the number first and
        whose end would take our program's display with it."""
        deadline = time.time() + 10
        while time.time() < deadline and self.process.poll() is None:
            if display_owner(self.number) == self.process.pid and Path(f"/tmp/.X11-unix/X{self.number}").exists():
                return True
            time.sleep(0.1)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        return False

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", str(path)], check=True)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()


def clear_cookies():
    """Cookies with an expiry date survive runs inside the prefix."""
    users = WINEPREFIX / "drive_c" / "users"
    for cache in users.glob("*/AppData/Roaming/Microsoft/Windows/Cookies"):
        shutil.rmtree(cache, ignore_errors=True)
    for cache in users.glob("*/AppData/Local/Microsoft/Windows/INetCookies"):
        shutil.rmtree(cache, ignore_errors=True)


# The prefix's font settings, as scripts/lib/wine_fonts.sh writes them.
FONTS_REG = STATE / "wine-fonts.reg"
_dpi = None  # as set_dpi left it; None: the default, 96
_fonts_set_for = None  # the code page and DPI the fonts were last set under


def keep_fonts(env):
    """Wine rewrites the prefix's font settings whenever a program starts
    under another code page or DPI than the last: they are set again then,
    by a program of that code page and DPI, before the next one runs."""
    global _fonts_set_for
    wanted = (env.get("LC_ALL"), _dpi)
    if wanted == _fonts_set_for or not FONTS_REG.exists():
        return
    subprocess.run(["wine", "reg", "import", "Z:" + str(FONTS_REG).replace("/", "\\")], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)
    _fonts_set_for = wanted


class ProgramRun:
    """vesk.exe copied into a fresh program folder and started in a virtual desktop."""

    def __init__(self, xvfb, endpoints, program=PROGRAM, desktop="vesk", folder=None, locale=None,
                 before_start=None, prefix=None):
        """before_start: called with the folder once the exe and the log are in it.
        prefix: another Wine prefix than the test run's (another machine and user)."""
        self.xvfb = xvfb
        self.desktop = desktop
        self.folder = Path(folder or tempfile.mkdtemp(prefix="vesk-run-", dir=STATE))
        self.folder.mkdir(parents=True, exist_ok=True)
        self.exe = self.folder / program.name
        shutil.copy(program, self.exe)
        clear_cookies()
        # The locale picks the system's code page: zh_CN 936, en_US 1252.
        self.env = wine_environment({"DISPLAY": xvfb.display, **endpoints, **({"LC_ALL": locale} if locale else {}),
                                     **({"WINEPREFIX": str(prefix)} if prefix else {})})
        keep_fonts(self.env)
        self.log = open(self.folder / "wine.log", "w")
        if before_start:
            before_start(self.folder)
        self.started = time.time()
        self.process = subprocess.Popen(
            ["wine", "explorer", f"/desktop={desktop},1920x1080", str(self.exe)],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def driver(self):
        from .driver import Driver
        return Driver(self.env, self.desktop, self.folder)

    def program_pid(self):
        """The Linux process id of this run's vesk.exe (explorer stays for the
        desktop), found by the copy's path, which is this run's alone; or None."""
        found = subprocess.run(["pgrep", "-f", str(self.folder)], capture_output=True, text=True).stdout.split()
        for pid in found:
            try:
                argv0 = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
            if argv0 == str(self.exe):
                return int(pid)
        return None

    def running(self):
        return self.program_pid() is not None

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # Until the server has gone: a program started while it is going
        # down is not started ("ShellExecuteEx 失败").
        try:
            subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=15)
        except subprocess.TimeoutExpired:
            pass
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def set_dpi(dpi):
    """The prefix's system DPI (its LogPixels) for programs started from now
    on; None restores the default, 96."""
    global _dpi
    _dpi = dpi
    key = r"HKCU\Control Panel\Desktop"
    args = (["add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"] if dpi
            else ["delete", key, "/v", "LogPixels", "/f"])
    subprocess.run(["wine", "reg", *args], env=wine_environment(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)


def ensure_prefix():
    if not (WINEPREFIX / "system.reg").exists():
        raise RuntimeError(f"no Wine prefix at {WINEPREFIX}: run scripts/test (it creates it)")
