"""A real account: every contact has Uin 0 and a new user name at every login,
the directory comes in pages, and two contacts share a nickname. Each
contact's messages go to its own window and its own history file, and each
reply to the user name of now; after a login in place and after a new start
the next messages join the same files. A rename, a removal and a stranger's
message during a session reach the list and the windows."""
import unittest

from harness.flow import Flow, wait_for
from harness.session import (ProtocolChecked, Session, chat_title, display_name, log_in, wait_loaded,
                             LOGIN_TITLE, accepted)
from harness.sim import api_name
from harness.wine_desktop import ProgramRun

IDOK, IDCANCEL = 1, 2
GONE_LINE = "该联系人已不在通讯录中，消息无法发送。"


class RealAccount(ProtocolChecked):
    @classmethod
    def setUpClass(cls):
        cls.flow = Flow()
        cls.session = cls.flow.step("start", lambda: Session(
            "real", contacts=8, sim_options={"account": "real", "page_size": 3, "groups": 0}))
        if cls.session:
            log_in(cls.flow, cls.session)
            wait_loaded(cls.flow, cls.session)

    def setUp(self):
        self.flow.get(self, "requests")
        self.s, self.d, self.sim = self.session, self.session.driver, self.session.sim

    # --- helpers ------------------------------------------------------------

    def people(self):
        return {c["id"]: c for c in self.sim.account()["contacts"]}

    def rows(self):
        return [(r["col0"], r["col1"], r["col2"]) for r in self.d.rows()[1]]

    def key_of(self, contact):
        keys = [key for _, key, user in self.rows() if user == contact["userName"]]
        self.assertEqual(len(keys), 1, f"one row for {contact['userName']}")
        return keys[0]

    def history(self, key):
        path = self.s.folder / "chat" / f"{key}.rec"
        return path.read_bytes().decode("gb18030").split("\r\n")[1::2] if path.exists() else []

    def view(self, title):
        text = self.s.text(title, 2222).replace("\r\n", "\n")
        return [line for line in text.split("\n") if line]

    def talk(self, contact, text, reply):
        """A message from the contact opens its window; the reply goes back from it."""
        title = chat_title(display_name(contact))
        self.sim.queue({"from": contact["userName"], "content": text})
        wait_for(lambda: "  " + text in self.view(title), 60, f"{text!r} in {title!r}")
        self.d.one("set-text", title, 1008, "hex:" + reply.encode("utf-8").hex())
        self.d.one("command", title, IDOK)
        sent = wait_for(lambda: [m for m in self.sim.sent() if m["content"] == reply], 30, f"{reply!r} sent")
        self.assertEqual(sent[-1]["to"], contact["userName"])
        view = self.view(title)
        self.d.one("command", title, IDCANCEL)
        wait_for(lambda: not self.d.window(title), 20, f"{title!r} closed")
        return view

    def log_in_again(self, flow):
        # The login kept its sign-in: the phone is asked to confirm, no code scanned.
        wait_for(lambda: self.sim.state()["login"] == "push-waiting", 30, "the phone asked to confirm")
        accepted(self.sim.confirm(), "confirm")
        wait_loaded(flow, self.s)
        wait_for(lambda: {user for _, _, user in self.rows()} ==
                 {c["userName"] for c in self.people().values()}, 60, "the new session's rows")

    # --- tests, in order ----------------------------------------------------

    def test_1_rows_of_the_paged_directory_each_with_a_key_of_its_own(self):
        people = self.people()
        rows = self.rows()
        self.assertEqual(len(rows), len(people))
        self.assertEqual(len({key for _, key, _ in rows}), len(rows), "no two contacts share a key")
        self.assertNotIn("0", {key for _, key, _ in rows})
        self.assertEqual(people["c0"]["nickName"], people["c1"]["nickName"])
        flags = {c["userName"]: str(c.get("verifyFlag", 0)) != "0" for c in people.values()}
        official = [flags[user] for _, _, user in rows]
        self.assertEqual(official, sorted(official), "official accounts after the people")
        pages = [r for r in self.sim.requests() if api_name(r) == "webwxgetcontact"]
        self.assertGreaterEqual(len(pages), 3, "the directory in pages of 3")

    def test_2_three_contacts_each_reach_their_own_window_and_file(self):
        people = self.people()
        type(self).keys = {}
        for cid, text in (("c0", "零号的消息"), ("c1", "一号的消息"), ("c2", "二号的消息")):
            contact = people[cid]
            view = self.talk(contact, text, "回" + text)
            for other in ("零号的消息", "一号的消息", "二号的消息"):
                if other != text:
                    self.assertNotIn("  " + other, view)
            key = self.key_of(contact)
            self.assertEqual(self.history(key)[-2:], [text, "回" + text])
            type(self).keys[cid] = key
        self.assertEqual(len(set(self.keys.values())), 3)

    def test_3_after_a_rename_and_a_login_in_place_the_same_files_go_on(self):
        before = self.people()
        accepted(self.sim._call("POST", "/api/contacts/rename",
                                {"userName": before["c2"]["userName"], "nickName": "改名的二号"}), "rename")
        wait_for(lambda: any(col0.startswith("改名的二号||||") for col0, _, _ in self.rows()), 60,
                 "the renamed row")
        self.assertEqual(self.key_of(self.people()["c2"]), self.keys["c2"], "a rename keeps the key")
        accepted(self.sim.logout(), "logout")
        box = wait_for(lambda: self.d.message_box("青岚"), 40, "the message box of the ended session")
        self.assertEqual(box["text"], "登录已失效，请重新登录。")
        self.d.one("message-box", "青岚", IDOK)
        self.d.wait_window(LOGIN_TITLE, timeout=30)
        self.log_in_again(Flow())
        after = self.people()
        for cid in ("c0", "c1", "c2"):
            self.assertNotEqual(after[cid]["userName"], before[cid]["userName"], "every user name is new")
            self.assertEqual(self.key_of(after[cid]), self.keys[cid], f"{cid} keeps its key")
        for cid, text in (("c0", "登录后零号"), ("c1", "登录后一号"), ("c2", "登录后二号")):
            self.talk(after[cid], text, "再回" + text)
            history = self.history(self.keys[cid])
            self.assertEqual(history[-2:], [text, "再回" + text])
            self.assertGreater(len(history), 2, "after the earlier records")

    def test_4_a_new_start_finds_every_history_again(self):
        s = self.s
        old = s.sim.account()
        s.run.close()
        s.run = ProgramRun(s.run.xvfb, s.sim.endpoints(), folder=s.folder, desktop="real-again")
        s.driver = self.d = s.run.driver()
        self.log_in_again(Flow())
        people = self.people()
        self.assertNotEqual(people["c0"]["userName"], {c["id"]: c for c in old["contacts"]}["c0"]["userName"])
        for cid in ("c0", "c1", "c2"):
            self.assertEqual(self.key_of(people[cid]), self.keys[cid], f"{cid} keeps its key after a restart")
        self.talk(people["c1"], "重启后一号", "重启后回一号")
        self.assertEqual(self.history(self.keys["c1"])[-2:], ["重启后一号", "重启后回一号"])

    def test_5_removed_renamed_and_strangers_during_a_session(self):
        people = self.people()
        # An open window whose contact is removed says so and sends nothing.
        gone = people["c3"]
        title = chat_title(display_name(gone))
        self.sim.queue({"from": gone["userName"], "content": "删除之前"})
        wait_for(lambda: "  删除之前" in self.view(title), 60, "the message before the removal")
        key = self.key_of(gone)
        accepted(self.sim._call("POST", "/api/contacts/remove", {"userName": gone["userName"]}), "remove")
        wait_for(lambda: gone["userName"] not in {u for _, _, u in self.rows()}, 60, "the row to go")
        wait_for(lambda: GONE_LINE in self.view(title), 30, "the notice line")
        self.assertFalse(self.d.one("text", title, IDOK)["enabled"], "发送 of a removed contact")
        self.assertEqual(self.history(key), ["删除之前"], "the history stays")
        self.d.one("command", title, IDCANCEL)

        # A renamed contact's open window takes the new name in its title.
        renamed = people["c4"]
        old_title = chat_title(display_name(renamed))
        self.sim.queue({"from": renamed["userName"], "content": "改名之前"})
        wait_for(lambda: "  改名之前" in self.view(old_title), 60, "the message before the rename")
        accepted(self.sim._call("POST", "/api/contacts/rename",
                                {"userName": renamed["userName"], "remarkName": "新备注"}), "rename")
        new_title = chat_title("新备注")
        wait_for(lambda: self.d.window(new_title), 60, "the new title")
        self.assertIn("  改名之前", self.view(new_title))
        self.d.one("command", new_title, IDCANCEL)

        # A stranger's message: asked for once, listed, shown and stored.
        stranger = self.sim._call("POST", "/api/strangers", {"nickName": "陌生的人"})
        since = self.sim.requests()[-1]["seq"]
        self.sim.queue({"from": stranger["userName"], "content": "你好，我是陌生人"})
        title = chat_title("陌生的人")
        wait_for(lambda: "  你好，我是陌生人" in self.view(title), 60, "the stranger's message")
        self.assertEqual(len([r for r in self.sim.requests(since) if api_name(r) == "webwxbatchgetcontact"]), 1)
        key = self.key_of({"userName": stranger["userName"]})
        self.assertEqual(self.history(key), ["你好，我是陌生人"])
        self.d.one("command", title, IDCANCEL)


if __name__ == "__main__":
    unittest.main()
