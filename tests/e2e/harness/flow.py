"""A run of the real program as a sequence of observed steps.

One program start serves several tests: the steps run once (in setUpClass),
each keeps what it saw, and the tests assert on that. A step that fails stops
the steps after it; a test that needs what they would have seen fails with the
reason, so that a missing feature shows as a clear failure, never as a skip.
"""
import subprocess
import time
import traceback


class Flow:
    def __init__(self):
        self.seen = {}
        self.stopped = None

    def step(self, name, action):
        if self.stopped is not None:
            return None
        try:
            value = action()
        except Exception as e:  # noqa: BLE001 - every failure of the program is reported by the tests
            self.stopped = f"step {name!r} failed: {e}"
            self.trace = traceback.format_exc()
            return None
        self.seen[name] = value
        return value

    def get(self, case, name):
        if name not in self.seen:
            case.fail(f"{name!r} was not observed; {self.stopped or 'the step did not run'}")
        return self.seen[name]


def wait_for(probe, timeout, what, interval=0.3):
    """The first true value of probe(); raises with the last value on time-out."""
    deadline = time.time() + timeout
    last = None
    while True:
        try:
            last = probe()
        except Exception as e:  # noqa: BLE001 - a probe may fail while windows come and go
            last = e
        if last and not isinstance(last, Exception):
            return last
        if time.time() > deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}; last: {last!r}")
        time.sleep(interval)


def jpeg_size(data):
    """(width, height) from a JPEG's first frame header, or None."""
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
        i += 2 + length
    return None


def gbk(text):
    return text.encode("gbk")


def beyond_gbk(text):
    """True when the text holds a character GBK cannot (an emoji, say)."""
    try:
        text.encode("gbk")
        return False
    except UnicodeEncodeError:
        return True


def pixels(png, x, y, width, height):
    """The colours of a rectangle of a screenshot, as (r, g, b) tuples."""
    text = subprocess.run(["convert", str(png), "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "txt:-"],
                          capture_output=True, text=True, check=True).stdout
    found = []
    for line in text.splitlines()[1:]:
        colour = line.split("(", 1)[1].split(")", 1)[0].split(",")[:3] if "(" in line else []
        found.append(tuple(int(float(c)) for c in colour))
    return found
