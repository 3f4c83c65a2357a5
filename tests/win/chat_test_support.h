#pragma once
// What the chat window tests share: a session over an in-memory transport
// whose sends are accepted or refused, a program folder with contact.dat, and
// a watcher that answers the next message box of a window.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "post_only_transport.h"
#include "service/web_session.h"
#include "temp_program_folder.h"

// Answers every POST like the service: sends with "Ret": 0 unless refused,
// syncs with "Ret": 0; no GET can be made.
class CFakeTransport : public CPostOnlyTransport {
public:
    std::vector<std::string> postPaths, postBodies;
    bool acceptSends = true;
    std::string nextSyncMessages;  // message objects the next webwxsync answer brings

    bool Post(const std::string&, const std::string& path, const std::string&, const std::string& body,
              std::string& answer) override {
        {
            // The read notices come from workers of their own, beside the sends.
            std::lock_guard<std::mutex> guard(m_lock);
            postPaths.push_back(path);
            postBodies.push_back(body);
        }
        const bool refused = path.find("webwxsendmsg") != std::string::npos && !acceptSends;
        answer = std::string("{\n\"BaseResponse\": {\n\"Ret\": ") + (refused ? "1205" : "0") + ",\n}\n";
        if (path.find("webwxsync") != std::string::npos) {
            answer += ",\n\"AddMsgList\": [\n" + nextSyncMessages + "],\n\"SyncKey\": {\n\"Count\": 3,\n\"List\": [\n" +
                      "{\n\"Key\": 1,\n\"Val\": 1\n},\n{\n\"Key\": 2,\n\"Val\": 2\n},\n{\n\"Key\": 3,\n\"Val\": 3\n}\n]\n}\n";
            nextSyncMessages.clear();
        }
        answer += "}\n";
        return true;
    }
    void Close() override {}

    // The body of the n-th send (webwxsendmsg), or "" when there were fewer.
    std::string SendBody(std::size_t n = 0) const {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t i = 0; i < postPaths.size(); ++i) {
            if (postPaths[i].find("webwxsendmsg") != std::string::npos && n-- == 0) {
                return postBodies[i];
            }
        }
        return std::string();
    }
    // How many times the service was told that a chat was read.
    int ReadNotices() const {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (std::size_t i = 0; i < postPaths.size(); ++i) {
            n += postPaths[i].find("webwxstatusnotify") != std::string::npos &&
                 postBodies[i].find("\"Code\":1,") != std::string::npos;
        }
        return n;
    }

    std::string LastBody() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return postBodies.empty() ? std::string() : postBodies.back();
    }

    int Sends() const {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (const std::string& path : postPaths) {
            n += path.find("webwxsendmsg") != std::string::npos;
        }
        return n;
    }

private:
    mutable std::mutex m_lock;
};

struct CFakeSession {
    CFakeTransport* transport;
    CWebSession session;
    CFakeSession() : CFakeSession(std::make_unique<CFakeTransport>()) {}

private:
    explicit CFakeSession(std::unique_ptr<CFakeTransport> t) : transport(t.get()), session(std::move(t)) {}
};

// The child windows of `parent` of the class `className`.
inline int ChildWindowsOfClass(HWND parent, const wchar_t* className) {
    int count = 0;
    for (HWND child = FindWindowExW(parent, nullptr, className, nullptr); child != nullptr;
         child = FindWindowExW(parent, child, className, nullptr)) {
        ++count;
    }
    return count;
}

// One contact of contact.dat as the service lays it out, one key per line.
inline std::string ContactGroup(const std::string& uin, const std::string& userName, const std::string& nickName,
                                const std::string& remarkName) {
    return "{\n\"Uin\": " + uin + ",\n\"UserName\": \"" + userName + "\",\n\"NickName\": \"" + nickName +
           "\",\n\"HeadImgUrl\": \"/icon\",\n\"ContactFlag\": 3,\n\"MemberCount\": 0,\n\"MemberList\": [],\n"
           "\"RemarkName\": \"" + remarkName + "\",\n\"Sex\": 1,\n\"Signature\": \"\",\n\"Province\": \"\",\n"
           "\"City\": \"\",\n},\n";
}

// Answers the first message box that `owner` shows with the given button (OK
// unless told), from a thread of its own while the window's thread waits in
// the box; keeps the box's text.
class CMessageBoxAnswerer {
public:
    explicit CMessageBoxAnswerer(HWND owner, UINT answer = IDOK)
        : m_owner(owner), m_answer(answer), m_thread(GetWindowThreadProcessId(owner, nullptr)) {
        m_worker = std::thread([this] { Run(); });
    }
    ~CMessageBoxAnswerer() {
        m_stop = true;
        m_worker.join();
    }
    // Valid once the box has been answered.
    bool Answered() const { return m_answered; }
    std::string Text() const { return m_answered ? m_text : std::string(); }

private:
    void Run() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_stop && !m_answered && std::chrono::steady_clock::now() < end) {
            EnumThreadWindows(m_thread, &CMessageBoxAnswerer::Visit, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static BOOL CALLBACK Visit(HWND window, LPARAM param) {
        auto* self = reinterpret_cast<CMessageBoxAnswerer*>(param);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::string(className) != "#32770" || GetWindow(window, GW_OWNER) != self->m_owner ||
            !IsWindowVisible(window)) {
            return TRUE;
        }
        char text[256] = {};
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // the box's text control
        self->m_text = text;
        self->m_answered = true;
        PostMessageA(window, WM_COMMAND, self->m_answer, 0);
        return FALSE;
    }

    HWND m_owner;
    UINT m_answer;
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::string m_text;
    std::thread m_worker;
};
