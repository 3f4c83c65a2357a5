"""The loading after the login against vesk-sim holding the head images back:
the list, the profile and messages come first; the images come eight at a
time, the rows on screen first, each once, whole, and an earlier run's images
stay on screen until a new one has come.

Each class is one program start; its steps run once and its tests check what
they saw.
"""
import unittest

from harness.flow import Flow, pixels, wait_for
from harness.session import ProtocolChecked, Session, chat_title, display_name, log_in
from harness.sim import api_name
from harness.wine_desktop import ROOT

EARLIER_IMAGE = (ROOT / "tests" / "win" / "fixtures" / "head-blue.jpg").read_bytes()
ROW_BACKGROUND = (245, 245, 245)
CONTACTS = 60


def head_requests(sim):
    """(sequence number, user name) of each head-image request, in the order they came."""
    return [(r["seq"], r["requestLine"].split("username=", 1)[1].split("&", 1)[0].split(" ", 1)[0])
            for r in sim.requests() if api_name(r) == "webwxgeticon"]


def head_area(shot, row):
    """The pixels inside a row's head-image rectangle (x up to 36, 2 px in from the row's edges)."""
    return pixels(shot, row["x"] + 6, row["y"] + 6, 26, row["height"] - 12)


def mean_colour(area):
    return tuple(sum(c[i] for c in area) / len(area) for i in range(3))


def shows_image(area, image_path):
    """Whether a screen area shows the image scaled into it: their mean colours are close."""
    image = pixels(image_path, 0, 0, 10**4, 10**4)
    return all(abs(a - b) < 24 for a, b in zip(mean_colour(area), mean_colour(image)))


def own_head_area(shot, main):
    """The pixels of the top band's own head image (0, 0)-(100, 100), 4 px in from its edges."""
    return pixels(shot, main["x"] + 4, main["y"] + 4, 92, 92)


def is_blue(area):
    return sum(1 for r, g, b in area if b > 200 and r < 80 and g < 80) > len(area) * 0.9


class HeadImagesHeldBack(ProtocolChecked):
    @classmethod
    def setUpClass(cls):
        cls.flow = flow = Flow()
        cls.session = s = flow.step("start", lambda: Session("loading-held", contacts=CONTACTS, prepare=cls.prepare))
        if not s:
            return
        d, sim = s.driver, s.sim
        log_in(flow, s)
        flow.step("rows", lambda: wait_for(lambda: (lambda r: r if len(r) == CONTACTS else None)(d.rows()[1]),
                                           30, f"{CONTACTS} rows"))
        flow.step("nickname", lambda: wait_for(lambda: s.text("main", 1003), 30, "the nickname"))
        flow.step("sync check", lambda: wait_for(
            lambda: any(api_name(r) == "synccheck" for r in sim.requests()), 30, "the first sync check"))
        flow.step("held", sim.state)
        flow.step("files while held", lambda: sorted(p.name for p in (s.folder / "heads").iterdir()))
        flow.step("shot while held", lambda: s.screenshot("e2e-loading-held"))

        # A message while the images are still coming.
        sender = cls.contacts[3]
        flow.step("queue", lambda: sim.queue({"from": sender["userName"], "content": "图片还在路上"}))
        flow.step("chat", lambda: wait_for(
            lambda: "  图片还在路上" in s.text(chat_title(display_name(sender)), 2222).replace("\r", "\n").split("\n"),
            40, "the message in its chat window"))

        # The last rows come into view, then every image but the first row's is let go.
        flow.step("last before scroll", lambda: max(r["seq"] for r in sim.requests()))
        flow.step("scrolled", lambda: d.one("show-row", CONTACTS - 1))
        flow.step("scrolled drawn", lambda: d.one("paint-time", "main", 1111, 1))
        flow.step("last before release", lambda: max(r["seq"] for r in sim.requests()))
        flow.step("release", lambda: sim.hold_heads(False))
        flow.step("stored", lambda: wait_for(cls.stored_except_first, 60, "every image but the first row's"))
        flow.step("back at the top", lambda: d.one("show-row", 0))
        flow.step("top drawn", lambda: d.one("paint-time", "main", 1111, 1))
        flow.step("first rows", lambda: d.rows(0, 3)[1])
        # Images are decoded away from the window's thread: drawn a moment after they have landed.
        flow.step("shot released", lambda: wait_for(lambda: (lambda shot: shot if not is_blue(
            head_area(shot, cls.flow.seen["first rows"][1])) else None)(s.screenshot("e2e-loading-released")),
            10, "the second row's new image drawn"))
        flow.step("own head drawn", lambda: wait_for(lambda: shows_image(
            own_head_area(s.screenshot("e2e-loading-own-head"), d.window("main")), s.folder / "heads" / "mine.jpg"),
            10, "the own head image drawn in the band"))
        flow.step("release first", lambda: sim.hold_heads(False, cls.contacts[0]["userName"]))
        flow.step("first stored", lambda: wait_for(
            lambda: cls.file(cls.contacts[0]) == sim.head_image(cls.contacts[0]["userName"]), 30, "the first image"))
        flow.step("first drawn", lambda: wait_for(
            lambda: not set(head_area(s.screenshot("e2e-loading-all"), d.rows(0, 1)[1][0])) <= {ROW_BACKGROUND},
            10, "the first row's image drawn"))
        flow.step("requests", lambda: head_requests(sim))
        flow.step("state", sim.state)

    @classmethod
    def prepare(cls, sim, folder, account):
        cls.contacts = account["contacts"]
        cls.me = account["self"]
        (folder / "heads").mkdir()
        for c in cls.contacts[1:3]:  # images of an earlier run
            (folder / "heads" / f"{c['uin']}.jpg").write_bytes(EARLIER_IMAGE)
        sim.fault("drop", match=f"username={cls.contacts[2]['userName']}", endpoint="web", count=-1)
        sim.hold_heads(True)
        sim.hold_heads(True, cls.contacts[0]["userName"])

    @classmethod
    def file(cls, contact):
        path = cls.session.folder / "heads" / f"{contact['uin']}.jpg"
        return path.read_bytes() if path.exists() else None

    @classmethod
    def stored_except_first(cls):
        sim = cls.session.sim
        return (all(cls.file(c) == sim.head_image(c["userName"]) for c in cls.contacts[3:] + cls.contacts[1:2]) and
                (cls.session.folder / "heads" / "mine.jpg").read_bytes() == sim.head_image(cls.me["userName"]))

    def test_list_profile_and_sync_check_come_before_any_head_image(self):
        self.assertEqual(len(self.seen("rows")), CONTACTS)
        self.assertEqual(self.seen("nickname"), self.me["nickName"])
        self.assertTrue(self.seen("sync check"))
        self.assertGreater(self.seen("held")["headsInFlight"], 0, "the images are still being asked for")
        earlier = sorted(f"{c['uin']}.jpg" for c in self.contacts[1:3])
        self.assertEqual(self.seen("files while held"), earlier, "no image was answered, none written")

    def test_a_message_reaches_its_chat_window_while_the_images_come(self):
        self.assertTrue(self.seen("chat"))

    def test_eight_at_a_time_the_own_image_and_the_rows_on_screen_first(self):
        names = [c["userName"] for c in self.contacts]
        self.assertLessEqual(self.seen("state")["maxHeadsInFlight"], 8)
        failing = self.contacts[2]["userName"]  # its failed fetch may be made again by the transport
        first = [(seq, n) for seq, n in self.seen("requests") if n != failing][:8]
        self.assertIn(self.me["userName"], [n for _, n in first], "the own image comes with the first batch")
        # A slot that the failing fetch held until the list was scrolled goes
        # to the rows on screen then.
        before_scroll = self.seen("last before scroll")
        rows = [names.index(n) for seq, n in first if n != self.me["userName"] and seq <= before_scroll]
        self.assertGreaterEqual(len(rows), 6, f"the first batch: {first}")
        self.assertTrue(all(i <= 10 for i in rows), f"rows on screen (0 to 10) first: {rows}")

    def test_rows_scrolled_into_view_come_next(self):
        names = [c["userName"] for c in self.contacts]
        top = self.seen("scrolled")["top"]
        failing = self.contacts[2]["userName"]  # its failed fetch may be made again by the transport
        after = [names.index(n) for seq, n in self.seen("requests")
                 if seq > self.seen("last before release") and n in names and n != failing][:8]
        self.assertEqual(len(after), 8)
        self.assertTrue(all(i >= top for i in after), f"after the scroll to row {top}: {after}")

    def test_each_image_once_and_stored_as_served(self):
        requests = [n for _, n in self.seen("requests")]
        for c in self.contacts[:2] + self.contacts[3:] + [self.me]:
            self.assertEqual(requests.count(c["userName"]), 1, c["userName"])
            if c is not self.me:
                self.assertEqual(self.file(c), self.session.sim.head_image(c["userName"]))
        self.assertEqual(list((self.session.folder / "heads").glob("*.tmp")), [])

    def test_own_head_image_is_drawn_in_the_band_once_it_has_come(self):
        self.assertTrue(self.seen("own head drawn"))

    def test_held_image_leaves_the_background_until_it_comes(self):
        shot, rows = self.seen("shot released"), self.seen("first rows")
        self.assertEqual(set(head_area(shot, rows[0])), {ROW_BACKGROUND})
        self.assertTrue(self.seen("first drawn"))

    def test_earlier_image_drawn_at_once_replaced_when_the_new_one_has_come_kept_when_the_fetch_fails(self):
        rows = self.seen("first rows")
        held = self.seen("shot while held")
        self.assertTrue(is_blue(head_area(held, rows[1])), "the earlier image is drawn while its fetch is held")
        self.assertTrue(is_blue(head_area(held, rows[2])))
        released = self.seen("shot released")
        self.assertFalse(is_blue(head_area(released, rows[1])), "the new image replaces it")
        self.assertNotEqual(set(head_area(released, rows[1])), {ROW_BACKGROUND})
        self.assertTrue(is_blue(head_area(released, rows[2])), "a failed fetch keeps the earlier image")
        self.assertEqual(self.file(self.contacts[2]), EARLIER_IMAGE)


if __name__ == "__main__":
    unittest.main()
