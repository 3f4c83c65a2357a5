"""Runs vesk_driver.exe inside the program's virtual desktop."""
import json
import subprocess

from .flow import wait_for


class DriverError(RuntimeError):
    pass


class Driver:
    def __init__(self, env, desktop, folder):
        from .wine_desktop import DRIVER
        self.env = env
        self.desktop = desktop
        self.out = folder / "driver.out"
        self.exe = str(DRIVER)

    # Commands that only look: asked again when a run of the driver printed
    # nothing (under load a Wine start now and then ends before the program
    # runs). Commands that click or type are never repeated.
    LOOKS = {"window", "text", "selection", "rows", "layout", "tooltips", "focus", "red-pixels", "windows", "count",
             "foreground", "clipboard", "resources", "heap-use", "responsive", "paint-time", "tray-icon",
             "char-at"}

    def _run(self, args):
        # Wine's output goes to files, never a pipe (see the Wine notes).
        err = self.out.with_suffix(".err")
        with open(self.out, "w") as out, open(err, "w") as errors:
            done = subprocess.run(["wine", self.exe, "--desktop", self.desktop, *map(str, args)],
                                  env=self.env, stdout=out, stderr=errors,
                                  stdin=subprocess.DEVNULL, timeout=60)
        text = self.out.read_text(encoding="utf-8", errors="replace")
        found = [json.loads(line) for line in text.splitlines() if line.startswith("{")]
        return found, done.returncode, err.read_text(encoding="utf-8", errors="replace")

    def lines(self, *args):
        looks = args[0] in self.LOOKS or str(args[0]).startswith("wait-") or \
            (args[0] == "message-box" and len(args) == 2)
        found, code, errors = self._run(args)
        if not found and looks:
            found, code, errors = self._run(args)
        if not found:
            tail = errors.strip().splitlines()[-3:]
            raise DriverError(f"driver gave nothing for {args} (exit code {code}; {' / '.join(tail) or 'no output'})")
        return found

    def one(self, *args):
        return self.lines(*args)[0]

    def start(self, *args):
        """A command left running while the test goes on (close-when), with
        its own output file; see Watcher."""
        return Watcher(self, args)

    def window(self, name):
        answer = self.one("window", name)
        return answer if answer.get("ok") else None

    def heap_use(self, name):
        """What the heaps of the window's process hold, summed over them:
        {"inUse", "free", "committed"} in bytes, the last the process's private
        committed bytes read at the same moment; None when they could not be read."""
        answer = self.one("heap-use", name)
        if not answer.get("ok"):
            return None
        heaps = answer["heaps"]
        return {"inUse": sum(h["inUse"] for h in heaps), "free": sum(h["free"] for h in heaps),
                "committed": answer["privateCommitted"]}

    def message_box(self, caption):
        """The open message box with this caption (its text and owner), or None."""
        answer = self.one("message-box", caption)
        return answer if answer.get("ok") else None

    def wait_window(self, name, timeout=30, visible=True):
        def probe():
            w = self.window(name)
            return w if w and (w["visible"] or not visible) else None
        return wait_for(probe, timeout, f"window {name!r}", interval=0.5)

    def text(self, name, control):
        answer = self.one("text", name, control)
        if not answer.get("ok"):
            raise DriverError(f"no control {control} in {name!r}")
        return answer["text"]

    def rows(self, first=0, count=-1):
        lines = self.lines("rows", first, count)
        if not lines or not lines[0].get("ok"):
            raise DriverError("no contact list")
        return lines[0], lines[1:]


class Watcher:
    """A driver command that runs beside the test: it prints a first line
    once it watches, and its result when it ends."""

    def __init__(self, driver, args):
        self.driver, self.args = driver, args
        self.out = driver.out.with_name(f"{driver.out.stem}-{args[0]}.out")
        self._start()

    def _start(self):
        with open(self.out, "w") as out:
            self.process = subprocess.Popen(["wine", self.driver.exe, "--desktop", self.driver.desktop,
                                             *map(str, self.args)], env=self.driver.env, stdout=out,
                                            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    def lines(self):
        text = self.out.read_text(encoding="utf-8", errors="replace")
        return [json.loads(line) for line in text.splitlines() if line.startswith("{") and line.endswith("}")]

    def watching(self, timeout=60):
        """Its first line, once it watches; started again once when a run
        ended having printed nothing (a Wine start that ended before it ran)."""
        def first():
            found = self.lines()
            return found[0] if found else ("ended" if self.process.poll() is not None else None)
        what = f"the driver to watch ({self.args[0]})"
        line = wait_for(first, timeout, what, interval=0.05)
        if line == "ended":
            self._start()
            line = wait_for(first, timeout, what, interval=0.05)
        if line == "ended" or not line.get("ok"):
            raise DriverError(f"driver gave no watching line for {self.args}: {line}")
        return line

    def result(self, timeout=60):
        """Its last line, once it has ended."""
        self.process.wait(timeout=timeout)
        found = self.lines()
        if not found or not found[-1].get("ok"):
            raise DriverError(f"{self.args}: {found}")
        return found[-1]
