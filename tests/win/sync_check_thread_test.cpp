// The sync-check thread of the program: at the end it is stopped cleanly —
// the long poll in flight breaks off when the transport closes and the thread
// ends by itself — and a session that the service has ended is told to the
// main window once, with the loop ended.
#include "app/sync_check_thread.h"
#include "app/window_messages.h"
#include "protocol/web_session.h"
#include "ui/dialog.h"

#include "res/resource.h"
#include "post_only_transport.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Syncs answer at once; a sync check either answers `checkAnswer` at once or,
// when it is empty, waits like the service's long poll until Close().
class CLongPollTransport : public CPostOnlyTransport {
public:
    std::string checkAnswer;
    std::atomic<int> checks{0};
    std::atomic<bool> closed{false};

    ~CLongPollTransport() override { CloseHandle(m_closed); }
    bool Post(const std::string&, const std::string& path, const std::string&, const std::string&,
              std::string& answer) override {
        answer.clear();
        if (closed) {
            return false;
        }
        if (path.find("synccheck") == std::string::npos) {
            answer = "{\n\"BaseResponse\": {\n\"Ret\": 0,\n}\n}\n";
            return true;
        }
        ++checks;
        if (!checkAnswer.empty()) {
            answer = checkAnswer;
            return true;
        }
        WaitForSingleObject(m_closed, 20000);
        return false;
    }
    void Close() override {
        closed = true;
        SetEvent(m_closed);
    }

private:
    HANDLE m_closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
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
        ASSERT_TRUE(main.Create(nullptr));
    }
    void TearDown() override { main.DestroyWindow(); }

    CLongPollTransport* fake = nullptr;
    std::unique_ptr<CWebSession> session;
    CMainStandIn main;
};

TEST_F(SyncCheckThreadTest, StopBreaksOffTheLongPollAndTheThreadEnds) {
    CSyncCheckThread thread;
    ASSERT_TRUE(thread.Start(session.get(), main.GetSafeHwnd()));
    EXPECT_FALSE(thread.Start(session.get(), main.GetSafeHwnd()));  // once per run
    ASSERT_TRUE(PumpUntil([this] { return fake->checks > 0; }));

    const DWORD before = GetTickCount();
    EXPECT_TRUE(thread.Stop(5000));
    EXPECT_LT(GetTickCount() - before, 3000u);
    EXPECT_TRUE(fake->closed);
    EXPECT_EQ(fake->checks, 1);
    EXPECT_EQ(main.sessionEnded, 0);
}

TEST_F(SyncCheckThreadTest, SessionEndedByTheServiceIsToldOnceAndTheLoopEnds) {
    fake->checkAnswer = "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}";
    CSyncCheckThread thread;
    ASSERT_TRUE(thread.Start(session.get(), main.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([this] { return main.sessionEnded > 0; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(main.sessionEnded, 1);
    EXPECT_EQ(fake->checks, 1);
    EXPECT_TRUE(thread.Stop(5000));
}

}  // namespace
