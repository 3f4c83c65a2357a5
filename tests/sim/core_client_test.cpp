// The program's own protocol core, over its HTTP seam on real HTTPS, against
// vesk-sim: every request it builds is answered, and every scan of it finds
// every value.
#include <cstdlib>
#include <memory>

#include "platform/file_system.h"
#include "directory/contact_directory.h"
#include "service/head_image_fetcher.h"
#include "service/endpoints.h"
#include "service/header_sets.h"
#include "files/file_io.h"
#include "service/login_protocol.h"
#include "service/messaging.h"
#include "files/program_folder.h"
#include "service/sync_check.h"
#include "service/user_profile.h"
#include "tests/sim/core_text.h"
#include "tests/sim/https_transport.h"
#include "tests/sim/jpeg_reader.h"
#include "tests/sim/sim_fixture.h"
#include "tests/unit/temp_folder.h"

namespace simtest {
namespace {

// Runs the program's client code through one whole session against the simulated service, from the
// login code to the end of the session. The suite setup points the program's endpoints at the
// simulator's ports through environment variables, and each test gets a temporary program folder
// for the files the code writes. One CWebSession goes through the steps in a fixed order, since
// each builds on what the last one left in it: sid, user name, sync keys. Expected values come
// from the control interface in UTF-8, and Local turns them into GB18030 before they are compared
// with the program's.
std::string ReadFile(const std::string &path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

class CoreClientTest : public SimTest {
 protected:
  // The base setup has to come first, because the ports are read from the simulator it provides.
  // The origins carry a scheme and the hosts do not, but both carry the port; the last argument of
  // setenv replaces a value already set.
  static void SetUpTestSuite() {
    SimTest::SetUpTestSuite();
    const Ports &p = sim_->ports();
    const std::string login = std::to_string(p.login), web = std::to_string(p.web), push = std::to_string(p.push);
    setenv("VESK_LOGIN_ORIGIN", ("https://localhost:" + login).c_str(), 1);
    setenv("VESK_WEB_ORIGIN", ("https://localhost:" + web).c_str(), 1);
    setenv("VESK_WEB_HOST", ("localhost:" + web).c_str(), 1);
    setenv("VESK_PUSH_ORIGIN", ("https://localhost:" + push).c_str(), 1);
    setenv("VESK_PUSH_HOST", ("localhost:" + push).c_str(), 1);
    setenv("VESK_SERVICE_DOMAIN", "localhost", 1);
  }
  void SetUp() override {
    SimTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    folder_ = std::make_unique<TempProgramFolder>();
    // Stops the test before its first request if the endpoints did not take the values from the
    // environment.
    ASSERT_EQ(CurrentEndpoints().webHost, "localhost:" + std::to_string(ports().web));
  }
  void TearDown() override { folder_.reset(); }
  std::unique_ptr<TempProgramFolder> folder_;
};

TEST_F(CoreClientTest, WholeCycleFromLoginToSyncCheckAndSend) {
  CWebSession session(std::make_unique<HttpsTransport>(CaPath()));

  // Login.
  ASSERT_TRUE(FetchLoginQrCode(session));
  EXPECT_EQ(session.uuid, State()["uuid"]);
  GreyImage qr;
  EXPECT_TRUE(DecodeJpeg(folder_->Read("vesk.jpg"), qr));
  // Each poll is made before and after the control call that plays the phone's part, so both
  // answers are seen: Waiting first, then Done.
  EXPECT_EQ(PollForScan(session), PollResult::Waiting);
  Control("/api/scan", nlohmann::json::object());
  EXPECT_EQ(PollForScan(session), PollResult::Done);
  std::string redirect;
  EXPECT_EQ(PollForConfirmation(session, redirect), PollResult::Waiting);
  Control("/api/confirm", nlohmann::json::object());
  ASSERT_EQ(PollForConfirmation(session, redirect), PollResult::Done);
  ASSERT_EQ(CompleteLogin(session, redirect), PollResult::Done);
  EXPECT_EQ(session.sid, State()["sid"]);

  // The contact directory, as written to contact.dat and read back.
  const nlohmann::json account = Control("/api/contacts");
  // A reference into account, which therefore has to live as long as contacts is used.
  const nlohmann::json &contacts = account["contacts"];
  ContactDirectory directory;
  ASSERT_TRUE(ReadContactDirectory(directory));
  // Fatal, because the loop below indexes the directory's parallel lists and the expected contacts
  // with the same i.
  ASSERT_EQ(directory.uins.size(), contacts.size());
  for (size_t i = 0; i < contacts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(directory.uins[i], contacts[i]["uin"]);
    EXPECT_EQ(directory.userNames[i], contacts[i]["userName"]);
    EXPECT_EQ(directory.nickNames[i], Local(contacts[i]["nickName"]));
    EXPECT_EQ(directory.remarkNames[i], Local(contacts[i]["remarkName"]));
    CUserProfile profile;
    // Searches again by Uin alone, so the checks on the profile hold only while no two contacts in
    // this account share one.
    EXPECT_EQ(LookupContact(profile, directory.uins[i]), 1);
    EXPECT_EQ(profile.userName, contacts[i]["userName"]);
    EXPECT_EQ(profile.signature, Local(contacts[i]["signature"]));
    EXPECT_EQ(profile.city, Local(contacts[i]["city"]));
    // The service gives sex as a number and MapSex takes text, so 1 is passed as "1".
    EXPECT_EQ(profile.sex, MapSex(std::to_string(contacts[i]["sex"].get<int>())));
  }

  // Head images, the contacts' and the user's own.
  std::vector<HeadImageJob> jobs;
  for (std::size_t i = 0; i < directory.uins.size(); ++i)
    jobs.push_back({directory.headImgUrls[i], HeadImagePath(directory.uins[i])});
  MakeDirectory(HeadsFolder());
  HeadImageFetcher heads;
  ASSERT_TRUE(heads.Start(session, jobs, 0, 0, nullptr));
  ASSERT_TRUE(heads.Wait(std::chrono::seconds(30)));
  // The jobs list names only the contacts' images; with 20 contacts, 21 have to land.
  EXPECT_EQ(heads.TakeLanded().size(), contacts.size() + 1);  // every contact's and the own
  for (const HeadImageJob &job : jobs) {
    GreyImage head;
    EXPECT_TRUE(DecodeJpeg(ReadFile(job.path), head)) << job.path;
  }
  GreyImage mine;
  EXPECT_TRUE(DecodeJpeg(folder_->Read("heads/mine.jpg"), mine));

  // The own profile and the first sync keys.
  CUserProfile me;
  // Fills the session as well as the profile: the user name and the first sync keys that the later
  // syncs and sends need come from here.
  ASSERT_TRUE(LoadOwnProfile(session, me));
  EXPECT_EQ(session.uin, account["self"]["uin"]);
  EXPECT_EQ(session.userName, account["self"]["userName"]);
  EXPECT_EQ(session.nickName, Local(account["self"]["nickName"]));
  EXPECT_EQ(session.signature, Local(account["self"]["signature"]));
  EXPECT_EQ(session.province, Local(account["self"]["province"]));
  EXPECT_EQ(session.sex, MapSex("1"));
  // Asks the service for its keys again at each call, so it can be used after every step that
  // moves them. Val gives text, hence dump() on the service's numbers; keys "1" to "3" are
  // expected at indexes 0 to 2.
  auto keysMatchServer = [&] {
    const nlohmann::json keys = State()["syncKeys"];
    const SyncKeys held = session.ReadSyncKeys();
    return held.Val("1") == keys[0]["Val"].dump() && held.Val("2") == keys[1]["Val"].dump() &&
           held.Val("3") == keys[2]["Val"].dump();
  };
  EXPECT_TRUE(keysMatchServer());

  // The loop's first cycles move the keys along with the service's.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RunSyncCycle(session, session.CurrentLogin(), FirstSyncHeaders(), nullptr), SyncOutcome::Done);
  EXPECT_TRUE(keysMatchServer());
  // The held keys have caught up and nothing is queued, so the check has nothing to report.
  EXPECT_EQ(SyncCheck(session, session.CurrentLogin()), SyncCheckResult::NoNews);

  // Several messages in one sync answer, every one delivered in order.
  const std::string text = u8"你好，\"老朋友\" \\ 第一行\n第二行";
  // Both messages are queued by one call, before the check, so that a single sync answer has to
  // carry the two.
  Control("/api/messages", {{"messages", {{{"from", contacts[4]["userName"]}, {"content", text}},
                                          {{"from", contacts[5]["userName"]}, {"content", "second"}}}}});
  // The check only tells that there is news; the messages themselves come with the sync after it.
  EXPECT_EQ(SyncCheck(session, session.CurrentLogin()), SyncCheckResult::News);
  std::vector<SyncedMessage> messages;
  ASSERT_TRUE(SyncMessages(session, messages));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].fromUserName, contacts[4]["userName"]);
  EXPECT_EQ(messages[0].msgType, 1);
  // The line end was queued as "\n" and is delivered as "\r\n", while quotes and the backslash
  // come through unchanged.
  EXPECT_EQ(messages[0].content, Local(u8"你好，\"老朋友\" \\ 第一行\r\n第二行"));
  EXPECT_EQ(messages[1].fromUserName, contacts[5]["userName"]);
  EXPECT_EQ(messages[1].content, "second");
  EXPECT_TRUE(keysMatchServer());

  // A send: the text arrives exactly; a refused send gives 0.
  const std::string typed = u8"回复 \"引号\" \\ 反斜杠\r\n下一行";
  EXPECT_EQ(SendTextMessage(session, session.CurrentLogin(), contacts[4]["userName"], Local(typed)), 1);
  const nlohmann::json sent = Control("/api/sent")["sent"];
  // The text went in as GB18030 and has to arrive as the same UTF-8, with its "\r\n" kept. back()
  // is the latest send.
  EXPECT_EQ(sent.back()["content"], typed);
  EXPECT_EQ(sent.back()["to"], contacts[4]["userName"]);
  EXPECT_EQ(sent.back()["from"], account["self"]["userName"]);
  EXPECT_TRUE(keysMatchServer()) << "the follow-up sync moved the keys";
  Control("/api/refuse-sends", {{"count", 1}});
  EXPECT_EQ(SendTextMessage(session, session.CurrentLogin(), contacts[4]["userName"], "x"), 0);

  // The session ends.
  Control("/api/logout", nlohmann::json::object());
  EXPECT_EQ(SyncCheck(session, session.CurrentLogin()), SyncCheckResult::SessionEnded);
}

}  // namespace
}  // namespace simtest
