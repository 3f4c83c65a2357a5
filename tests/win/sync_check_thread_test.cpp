// The sync-check thread of the program: a stop ends it at once although its
// long poll in flight never wakes (as closing a handle does not wake it
// under Wine), and a session that the service has ended is told to the main
// window once, with the loop ended, also when the first syncs tell it.
#include "app/sync_check_thread.h"
#include "app/window_messages.h"
#include "contacts/wx_list_ctrl.h"
#include "service/web_session.h"
#include "ui/dialog.h"
#include "ui/worker_thread.h"

#include "res/resource.h"
#include "post_only_transport.h"
#include "test_windows.h"
#include "tests/unit/sync_answers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Syncs answer at once; a sync check either answers `checkAnswer` at once or,
// when it is empty, is held like the service's long poll, for 20 s, whatever
// is closed meanwhile.
class CLongPollTransport : public CPostOnlyTransport {
public:
    std::string checkAnswer;
    std::string syncRet = "0";
    std::atomic<int> checks{0}, syncs{0};

    ~CLongPollTransport() override { CloseHandle(m_answered); }
    bool Post(const std::string&, const std::string& path, const std::string&, const std::string&,
              std::string& answer) override {
        answer.clear();
        if (path.find("synccheck") == std::string::npos) {
            ++syncs;
            answer = "{\n\"BaseResponse\": {\n\"Ret\": " + syncRet + "\n},\n\"SyncKey\": {\n\"Count\": 3,\n\"List\": [\n"
                     "{\n\"Key\": 1,\n\"Val\": 1\n},\n{\n\"Key\": 2,\n\"Val\": 2\n},\n{\n\"Key\": 3,\n\"Val\": 3\n}\n]\n}\n}\n";
            return true;
        }
        ++checks;
        if (!checkAnswer.empty()) {
            answer = checkAnswer;
            return true;
        }
        WaitForSingleObject(m_answered, 20000);
        return false;
    }
    void Close() override {}
    void Answer() { SetEvent(m_answered); }

private:
    HANDLE m_answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

class CMainStandIn : public CDialogBase {
public:
    CMainStandIn() : CDialogBase(IDD_LOGIN) {}
    int sessionEnded = 0;

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_SESSION_ENDED, &CMainStandIn::OnSessionEnded)};
        return map;
    }

private:
    LRESULT OnSessionEnded(WPARAM, LPARAM) {
        ++sessionEnded;
        return 0;
    }
};

struct SyncCheckThreadTest : ::testing::Test {
    void SetUp() override {
        auto transport = std::make_unique<CLongPollTransport>();
        fake = transport.get();
        session = std::make_unique<CWebSession>(std::move(transport));
        session->sid = "sid1";
        session->uin = "77";
        session->BeginLogin(NumberedKeys({"1", "2", "3"}));
        ASSERT_TRUE(main.Create(nullptr));
    }
    void TearDown() override {
        fake->Answer();  // the helper of a request left behind may end now
        workers.StopAll(2000);
        main.DestroyWindow();
    }

    CLongPollTransport* fake = nullptr;
    std::unique_ptr<CWebSession> session;
    CMainStandIn main;
    CWXListCtrl contacts;
    CWorkerGroup workers;
};

TEST_F(SyncCheckThreadTest, StopBreaksOffTheLongPollAndTheThreadEnds) {
    CSyncCheckThread thread;
    ASSERT_TRUE(thread.Start(workers, session.get(), main.GetSafeHwnd(), contacts));
    EXPECT_FALSE(thread.Start(workers, session.get(), main.GetSafeHwnd(), contacts));  // once per run
    ASSERT_TRUE(PumpUntil([this] { return fake->checks > 0; }));

    const DWORD before = GetTickCount();
    EXPECT_TRUE(thread.Stop(1000));
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(fake->checks, 1);
    EXPECT_EQ(main.sessionEnded, 0);
}

TEST_F(SyncCheckThreadTest, SessionEndedByTheServiceIsToldOnceAndTheLoopEnds) {
    const struct {
        const char* where;
        const char* checkRetcode;
        const char* syncRet;
        int checks, syncs;
    } cases[] = {
        {"in a check", "1101", "0", 1, 3},
        {"in the first sync", "0", "1101", 0, 1},  // the phase that used to retry for ever
    };
    for (const auto& c : cases) {
        fake->checkAnswer = std::string("window.synccheck={\"retcode\":\"") + c.checkRetcode + "\",\"selector\":\"0\"}";
        fake->syncRet = c.syncRet;
        fake->checks = 0;
        fake->syncs = 0;
        main.sessionEnded = 0;
        session->BeginLogin(NumberedKeys({"1", "2", "3"}));
        CSyncCheckThread thread;
        ASSERT_TRUE(thread.Start(workers, session.get(), main.GetSafeHwnd(), contacts)) << c.where;
        ASSERT_TRUE(PumpUntil([this] { return main.sessionEnded > 0; })) << c.where;
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(main.sessionEnded, 1) << c.where;
        EXPECT_EQ(fake->checks, c.checks) << c.where;
        EXPECT_EQ(fake->syncs, c.syncs) << c.where;
        EXPECT_TRUE(thread.Stop(1000)) << c.where;
    }
}

}  // namespace
