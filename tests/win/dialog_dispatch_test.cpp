// The dialog base and the dispatch tables: messages, commands and
// notifications reach their handlers, everything else the default processing;
// modal and modeless dialogs end as they should.
#include "ui/dialog.h"
#include "ui/main_window.h"
#include "ui/worker_thread.h"

#include "res/resource.h"
#include "test_windows.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

const UINT kPing = WM_APP + 7;

class CRecordingDlg : public CDialogBase {
public:
    CRecordingDlg() : CDialogBase(IDD_LOGIN) {}

    int initCalls = 0;
    bool controlsAtInit = false;
    int pings = 0;
    int clicks = 0;
    UINT notifiedCode = 0;
    std::string textSeenAfterDefault;
    bool endOnInit = false;

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {
            MapMessage(kPing, &CRecordingDlg::OnPing),
            MapMessage(WM_SETTEXT, &CRecordingDlg::OnSetText),
            MapCommand(IDC_HOW_TO_SCAN, STN_CLICKED, &CRecordingDlg::OnClickHowToScan),
            MapNotify(IDC_ABOUT, NM_DBLCLK, &CRecordingDlg::OnNotifyAbout),
        };
        return map;
    }
    BOOL OnInitDialog() override {
        ++initCalls;
        controlsAtInit = GetDlgItem(IDC_LOGIN_STATUS) != nullptr;
        if (endOnInit) {
            PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return TRUE;
    }

private:
    LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
        ++pings;
        return LRESULT(wParam + lParam);
    }
    LRESULT OnSetText(WPARAM, LPARAM) {
        LRESULT result = Default();
        textSeenAfterDefault = GetWindowText();
        return result;
    }
    void OnClickHowToScan() { ++clicks; }
    LRESULT OnNotifyAbout(NMHDR* header) {
        notifiedCode = header->code;
        return 5;
    }
};

// A modeless window that deletes itself once its window is gone; its close
// command destroys the window and then goes on using the object.
class CSelfDeletingDlg : public CDialogBase {
public:
    struct Record {
        int deleted = 0;
        bool handlerDoneAtDelete = false;
    };
    explicit CSelfDeletingDlg(Record* record) : CDialogBase(IDD_LOGIN), m_record(record) {}
    ~CSelfDeletingDlg() override {
        ++m_record->deleted;
        m_record->handlerDoneAtDelete = m_handlerDone;
    }

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapCommand(IDC_ABOUT, STN_CLICKED, &CSelfDeletingDlg::OnClose)};
        return map;
    }
    void PostNcDestroy() override { delete this; }

private:
    void OnClose() {
        DestroyWindow();
        m_handlerDone = true;
    }
    Record* m_record;
    bool m_handlerDone = false;
};

TEST(DialogDispatch, RoutesMessagesCommandsAndNotificationsThroughTheTable) {
    CRecordingDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_TRUE(dlg.controlsAtInit);

    EXPECT_EQ(dlg.SendMessage(kPing, 40, 2), 42);
    EXPECT_EQ(dlg.pings, 1);

    // A command with another code, or from another control, is not this handler's.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOW_TO_SCAN, STN_DBLCLK), 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT, STN_CLICKED), 0);
    EXPECT_EQ(dlg.clicks, 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOW_TO_SCAN, STN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_HOW_TO_SCAN)));
    EXPECT_EQ(dlg.clicks, 1);

    NMHDR other{dlg.GetDlgItem(IDC_ABOUT), IDC_ABOUT, UINT(NM_CLICK)};
    dlg.SendMessage(WM_NOTIFY, IDC_ABOUT, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(dlg.notifiedCode, 0u);
    NMHDR header{dlg.GetDlgItem(IDC_ABOUT), IDC_ABOUT, UINT(NM_DBLCLK)};
    EXPECT_EQ(dlg.SendMessage(WM_NOTIFY, IDC_ABOUT, reinterpret_cast<LPARAM>(&header)), 5);
    EXPECT_EQ(dlg.notifiedCode, UINT(NM_DBLCLK));

    // Default() inside a handler runs the window's own processing.
    dlg.SetWindowText("new caption");
    EXPECT_EQ(dlg.textSeenAfterDefault, "new caption");
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST(DialogDispatch, ModelessCancelHidesAndPostNcDestroyMayDeleteTheObject) {
    CSelfDeletingDlg::Record record;
    auto* dlg = new CSelfDeletingDlg(&record);
    ASSERT_TRUE(dlg->Create(nullptr));
    HWND hwnd = dlg->GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW);
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(record.deleted, 0);
    DestroyWindow(hwnd);
    EXPECT_EQ(record.deleted, 1);

    // Destroyed from its own handler: deleted once that handler has returned.
    dlg = new CSelfDeletingDlg(&record);
    ASSERT_TRUE(dlg->Create(nullptr));
    hwnd = dlg->GetSafeHwnd();
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT, STN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(record.deleted, 2);
    EXPECT_TRUE(record.handlerDoneAtDelete);
}

TEST(DialogDispatch, ModalDialogEndsWithTheCodeOfItsButton) {
    CRecordingDlg dlg;
    dlg.endOnInit = true;
    EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);

    // WM_CLOSE (the close box) ends a modal dialog as IDCANCEL.
    struct CClosingDlg : CDialogBase {
        CClosingDlg() : CDialogBase(IDD_HELP) {}
        BOOL OnInitDialog() override {
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
            return TRUE;
        }
    } closing;
    EXPECT_EQ(closing.DoModal(nullptr), IDCANCEL);
}

TEST(DialogDispatch, MissingTemplateFails) {
    struct CNoTemplate : CDialogBase {
        CNoTemplate() : CDialogBase(4321) {}
    } dlg;
    EXPECT_FALSE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.DoModal(nullptr), -1);
}

TEST(WorkerThread, ReachesTheMainWindowAndEveryWorkerStopsWithinTheOneWait) {
    CRecordingDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    SetAppMainWindow(&dlg);
    CWorkerGroup workers;
    std::atomic<bool> done{false};
    LRESULT answer = 0;
    ASSERT_TRUE(workers.Start([&](const StopSignal&) {
        answer = SendMessageA(GetAppMainWindowHandle(), kPing, 1, 2);  // waits for the handler
        done = true;
    }));
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(dlg.pings, 1);

    // Three workers, each waiting on its signal, one of them sending to our
    // window once stopped: all end within the one wait, which answers it.
    std::atomic<int> ended{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(workers.Start([&, i](const StopSignal& stop) {
            EXPECT_EQ(ThreadStopSignal(), &stop);
            stop.WaitFor(std::chrono::milliseconds(60000));
            if (i == 0) {
                SendMessageA(dlg.GetSafeHwnd(), kPing, 1, 2);
            }
            ++ended;
        }));
    }
    const DWORD before = GetTickCount();
    EXPECT_TRUE(workers.StopAll(1000));
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(dlg.pings, 2);
    EXPECT_EQ(workers.Start([](const StopSignal&) {}), nullptr);  // nothing starts after the end
    SetAppMainWindow(nullptr);
    EXPECT_EQ(GetAppMainWindowHandle(), nullptr);
    dlg.DestroyWindow();
}

}  // namespace
