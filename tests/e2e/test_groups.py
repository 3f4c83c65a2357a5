"""Group chats of a real account: saved groups from the directory and unsaved
ones from the login's status message in the list, each member's name on
their messages in the view and the history file, a reply reaching the
group, a mention told in the tray, a revoke's notice after the message, the
user's own messages from the phone, and a group's message that only counts."""
import inspect
import time
import unittest

from harness.flow import Flow, wait_for
from harness.session import ProtocolChecked, Session, chat_title, log_in, wait_loaded
from harness.sim import Sim, api_name

IDOK, IDCANCEL = 1, 2
GROUPS = "group_members" in inspect.signature(Sim.__init__).parameters
MENTIONED = "[有人@我]"


def member_name(member):
    return member["displayName"] or member["nickName"]


def group_name(group):
    """A group's own name, or its first three members' names."""
    if group["nickName"]:
        return group["nickName"]
    return "、".join([n for n in (member_name(m) for m in group["members"]) if n][:3])


@unittest.skipUnless(GROUPS, "this vesk-sim plays no groups")
class Groups(ProtocolChecked):
    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(
            "groups", contacts=8, sim_options={"account": "real", "groups": 4, "group_members": 6}))
        if cls.session:
            log_in(cls.flow, cls.session)
            wait_loaded(cls.flow, cls.session)

    def setUp(self):
        self.flow.get(self, "requests")
        self.s, self.d, self.sim = self.session, self.session.driver, self.session.sim

    # --- helpers ------------------------------------------------------------

    def groups(self):
        return {g["id"]: g for g in self.sim.account()["groups"]}

    def me(self):
        return self.sim.account()["self"]

    def rows(self):
        return [(r["col0"], r["col1"], r["col2"]) for r in self.d.rows()[1]]

    def key_of(self, user_name):
        keys = [key for _, key, user in self.rows() if user == user_name]
        self.assertEqual(len(keys), 1, f"one row for {user_name}")
        return keys[0]

    def history(self, user_name):
        """The history's lines: header, text, header, text ..."""
        path = self.s.folder / "chat" / f"{self.key_of(user_name)}.rec"
        return path.read_bytes().decode("gb18030").split("\r\n")[:-1] if path.exists() else []

    def view(self, title):
        text = self.s.text(title, 2222).replace("\r\n", "\n")
        return [line for line in text.split("\n") if line]

    def member(self, group, kind, named=False):
        """The first member of the group not the user whose id starts with kind
        ("c" in the directory, "s" outside it), with or without a name there."""
        return next(m for m in group["members"]
                    if m["id"] != "self" and m["id"][0] == kind and bool(m["displayName"]) == named)

    def say(self, group, member, text, **more):
        self.sim.queue({"from": group["userName"], "member": member["userName"], "content": text, **more})

    def tip(self):
        tools = [t for t in self.d.lines("tooltips") if "tool" in t and t["text"].startswith("青岚")]
        return tools[0]["text"] if tools else ""

    def balloons(self, text):
        lines = self.d.lines("tooltips")
        shown = {b["hwnd"] for b in lines if b.get("balloon") and b["visible"]}
        return [t for t in lines if t.get("of") in shown and t["text"] == text]

    def close(self, title):
        self.d.one("command", title, IDCANCEL)
        wait_for(lambda: not self.d.window(title), 20, f"{title!r} closed")

    # --- tests, in order ----------------------------------------------------

    def test_1_saved_and_unsaved_groups_in_the_list(self):
        groups = self.groups()
        self.assertEqual({g["saved"] for g in groups.values()}, {True, False})
        wait_for(lambda: {g["userName"] for g in groups.values()} <= {u for _, _, u in self.rows()}, 60,
                 "every group's row, the unsaved ones after the status message")
        names = {user: col0 for col0, _, user in self.rows()}
        for group in groups.values():
            self.assertEqual(names[group["userName"]], group_name(group) + "||||", group["id"])
        self.assertEqual(groups["g1"]["nickName"], "", "one group has no name of its own")
        asked = [r for r in self.sim.requests() if api_name(r) == "webwxbatchgetcontact"]
        self.assertTrue(asked, "the unsaved groups were asked for")

    def test_2_each_members_name_on_their_message_in_the_view_and_the_file_and_a_reply(self):
        group = self.groups()["g0"]
        title = chat_title(group_name(group))
        speakers = [(self.member(group, "c", named=True), "晚上聚餐吗"),
                    (self.member(group, "c"), "好啊，几点"),
                    (self.member(group, "s"), "我也来")]  # not in the directory
        for member, text in speakers:
            self.say(group, member, text)
            wait_for(lambda: self.d.window(title) and "  " + text in self.view(title), 60, f"{text!r} in {title!r}")
        view = self.view(title)
        lines = self.history(group["userName"])
        for member, text in speakers:
            at = view.index("  " + text)
            self.assertTrue(view[at - 1].startswith(member_name(member) + "（"), view[at - 1])
            at = lines.index(text)
            self.assertTrue(lines[at - 1].startswith(member_name(member) + "（"), lines[at - 1])
        self.assertFalse([line for line in view if "<br/>" in line or line.lstrip().startswith("@")], view)

        self.d.one("set-text", title, 1008, "hex:" + "七点，老地方".encode("utf-8").hex())
        self.d.one("command", title, IDOK)
        sent = wait_for(lambda: [m for m in self.sim.sent() if m["content"] == "七点，老地方"], 30, "the reply sent")
        self.assertEqual(sent[-1]["to"], group["userName"])
        wait_for(lambda: self.history(group["userName"])[-1:] == ["七点，老地方"], 20, "the reply stored")
        self.assertTrue(self.history(group["userName"])[-2].startswith("[SELF]"))

    def test_3_a_revoke_puts_the_services_notice_after_the_message(self):
        group = self.groups()["g0"]
        title = chat_title(group_name(group))
        revoked = self.sim._call("POST", "/api/revoke", {"chat": group["userName"]})
        self.assertTrue(revoked.get("ok"), revoked)
        notice = f"\"{member_name(self.member(group, 's'))}\" 撤回了一条消息"
        wait_for(lambda: "  " + notice in self.view(title), 60, "the revoke's notice")
        lines = self.history(group["userName"])
        self.assertEqual(lines[-1], notice)
        self.assertIn("我也来", lines, "the revoked message's record stays")
        self.assertEqual(self.view(title).count("  " + notice), 1)
        self.close(title)

    def test_4_a_mention_is_told_in_the_tray(self):
        group = self.groups()["g2"]
        title = chat_title(group_name(group))
        self.say(group, self.member(group, "c"), "看这里", mention=True)
        wait_for(lambda: self.d.window(title), 60, f"{title!r} opened for the mention")
        wait_for(lambda: MENTIONED + group_name(group) in self.tip(), 30, f"the mention in the tip: {self.tip()!r}")
        self.assertTrue([line for line in self.view(title) if line.startswith("  @") and "看这里" in line])

    def test_5_the_users_own_message_from_the_phone_is_the_users_own(self):
        group = self.groups()["g2"]
        title = chat_title(group_name(group))
        self.sim.queue({"from": self.me()["userName"], "to": group["userName"], "content": "我在路上了"})
        wait_for(lambda: "  我在路上了" in self.view(title), 60, "the own message in the group's window")
        view = self.view(title)
        self.assertTrue(view[view.index("  我在路上了") - 1].startswith(self.me()["nickName"] + "（"))
        lines = self.history(group["userName"])
        self.assertEqual(lines[-2:][1], "我在路上了")
        self.assertTrue(lines[-2].startswith("[SELF]"), lines[-2])
        self.assertEqual(lines.count("我在路上了"), 1, "stored once")
        self.close(title)

    def test_6_a_groups_message_with_its_window_closed_counts_but_calls_nobody(self):
        group = self.groups()["g1"]  # unsaved, without a name
        title = chat_title(group_name(group))
        self.assertFalse(self.d.window(title))
        self.say(group, self.member(group, "s"), "群里随便聊聊")
        window = wait_for(lambda: self.d.window(title), 60, f"{title!r} opened behind")
        wait_for(lambda: self.d.window(title)["title"] == "(1) " + title, 30, "the count in the title")
        self.assertTrue(window["visible"])
        wait_for(lambda: group_name(group) in self.tip(), 30, "the group in the tip")
        self.assertNotIn(MENTIONED + group_name(group), self.tip())
        end = time.time() + 3.5  # a balloon is due 2 s after its message
        while time.time() < end:
            self.assertFalse(self.balloons("群里随便聊聊"), "a balloon for a group's message")
            time.sleep(0.25)
        self.close(title)


if __name__ == "__main__":
    unittest.main()
