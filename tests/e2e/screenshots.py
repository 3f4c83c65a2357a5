"""Takes the README's pictures: the login window, the main window with its
filled list (a row with emoji in view) and a chat window, each cut out of the private display; the main
and chat windows again at 144 DPI (150 %); the list with an unread badge and
the notice balloon from the tray icon.

    python3 tests/e2e/screenshots.py [OUTPUT-FOLDER]   (default docs/)
"""
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.flow import Flow, beyond_gbk, wait_for  # noqa: E402
from harness.session import LOGIN_TITLE, Session, chat_title, display_name, log_in, wait_loaded  # noqa: E402
from harness.wine_desktop import ROOT, set_dpi  # noqa: E402

IDOK = 1


def cut(session, window, path):
    """The window's rectangle of the screen, as a small PNG."""
    subprocess.run(["import", "-display", session.run.xvfb.display, "-window", "root",
                    "-crop", f"{window['width']}x{window['height']}+{window['x']}+{window['y']}", "+repage",
                    "-strip", "-colors", "128", f"PNG8:{path}"], check=True)
    print(f"{path} ({path.stat().st_size // 1024} KiB)")


def take(out, dpi):
    """One program start at dpi; file names get "-<dpi>dpi" except at 96."""
    suffix = "" if dpi == 96 else f"-{dpi}dpi"
    flow = Flow()
    set_dpi(None if dpi == 96 else dpi)
    s = Session(f"screenshots-{dpi}", contacts=40)
    try:
        login_shot = (lambda f, ses: cut(ses, ses.driver.window(LOGIN_TITLE), out / "login-window.png")) \
            if dpi == 96 else None
        log_in(flow, s, before_scan=login_shot)
        wait_loaded(flow, s)
        if flow.stopped:
            sys.exit(flow.stopped)
        # Nicknames and messages with emoji, as most users have them: the
        # list scrolled to the third nickname that ends in an emoji beyond
        # the BMP, so that it shows two, then back at its top.
        contacts = s.account["contacts"]
        ending_in_emoji = [i for i, c in enumerate(contacts) if ord(c["nickName"][-1]) >= 0x1F000]
        s.driver.one("show-row", ending_in_emoji[2])
        time.sleep(0.5)  # the rows are drawn
        cut(s, s.driver.window("main"), out / f"main-window{suffix}.png")
        s.driver.one("show-row", 0)
        friend = next(c for c in contacts if not c["remarkName"] and beyond_gbk(c["nickName"]))
        title = chat_title(display_name(friend))
        s.sim.queue({"from": friend["userName"], "content": "今晚一起吃饭吗？七点，老地方 🍜😋"})
        chat = s.driver.wait_window(title, timeout=30)
        # It opened behind, its message unread: the user goes to it first.
        s.xdotool("mousemove", chat["x"] + 60, chat["y"] + 10, "click", 1)
        wait_for(lambda: s.driver.window(title)["title"] == title, 20, "the message to be read")
        s.driver.one("set-text", title, 1008, "hex:" + "好的，七点见！👍".encode().hex())
        s.driver.one("command", title, IDOK)
        wait_for(lambda: s.text(title, 1008) == "", 20, "the reply to be sent")
        cut(s, s.driver.window(title), out / f"chat-window{suffix}.png")
        if dpi == 96:
            take_unread(s, out, friend)
    finally:
        s.close()
        set_dpi(None)


def take_unread(s, out, friend):
    """The list with a red badge on a row, then the balloon of a message that
    comes while the main window is in the tray."""
    d = s.driver
    boss, hiker = [c for c in s.account["contacts"] if c is not friend][1:3]
    s.sim.queue({"from": boss["userName"], "content": "方案我看过了，下午三点碰一下？"},
                {"from": boss["userName"], "content": "记得带上周报"})
    wait_for(lambda: (d.window(chat_title(display_name(boss))) or {}).get("title", "").startswith("(2) "),
             30, "two unread messages")
    time.sleep(0.5)  # the row is drawn again
    cut(s, d.window("main"), out / "main-window-unread.png")
    d.one("command", "main", 1009)
    s.sim.queue({"from": hiker["userName"], "content": "周末去爬山吗？"})

    def balloon():
        shown = [t for t in d.lines("tooltips")
                 if t.get("balloon") and t["visible"] and t["title"].endswith("周末去爬山吗？")]
        return shown[0] if shown else None
    b = wait_for(balloon, 40, "the balloon of that message")  # after an earlier one, shown for 10 s
    x, y = b["x"] - 16, b["y"] - 8  # to the corner of the 1920 x 1080 desktop, with the tray icon
    cut(s, {"x": x, "y": y, "width": 1920 - x, "height": 1080 - y}, out / "balloon.png")


def main(out):
    out.mkdir(parents=True, exist_ok=True)
    for dpi in (96, 144):
        take(out, dpi)


if __name__ == "__main__":
    main(Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "docs")
