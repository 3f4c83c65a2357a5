#pragma once
// The notification-area icon and what it tells of unread messages: while
// anything is unread it blinks every 500 ms between the program's icon and
// the one with the red dot, and its tip names who wrote; each message that
// becomes unread is told in a balloon (those within 2 s in one). It follows
// the main window's UnreadMessages, whose changes the owner passes on. Its
// timers run on a message-only window of its own. Windows thread only.
#include "ui/notify_icon.h"
#include "ui/window.h"
#include "unread/balloon_group.h"
#include "unread/unread_messages.h"

struct UserChoices;

class CUnreadTray : public CWindow {
public:
    static constexpr UINT kBlinkMs = 500;

    // `window` gets the icon's mouse messages as `callbackMessage`.
    CUnreadTray(const UnreadMessages& unread, UINT id, UINT callbackMessage);
    ~CUnreadTray() override;

    // Before any other call: the timers' window and the two icons.
    bool Create(HWND window);
    // Adds the icon unless it is there; from then on it stays until Remove,
    // which takes it away for good (the owner's window goes). False when
    // the icon is not there: the shell refused it (a later Add tries again).
    bool Add();
    void Remove();
    bool IsAdded() const { return m_icon.IsAdded(); }
    // The shell has started anew (its "TaskbarCreated"), without our icon:
    // an icon that was there is added again, as the unread messages are now.
    void OnShellRestarted();
    // What changed in the unread messages: an arrival brings a balloon, a
    // read takes the contact's away; then the tip and the blinking follow.
    void OnUnreadChange(const std::string& userName, UnreadMessages::Change change);
    // The user's choices: balloons without the messages' texts when asked.
    // A quiet contact's messages bring no balloon and no blinking.
    void SetChoices(const UserChoices* choices) { m_pChoices = choices; }

protected:
    const MessageMap& GetMessageMap() const override;

private:
    LRESULT OnTimer(WPARAM, LPARAM);
    // Tip, blinking and icon as the unread messages are now.
    void Update();
    void ShowDueBalloon();

    const UnreadMessages& m_unread;
    const UserChoices* m_pChoices = nullptr;
    CNotifyIcon m_icon;
    BalloonGroup m_balloons;
    HWND m_window = nullptr;
    HICON m_appIcon = nullptr;
    HICON m_unreadIcon = nullptr;
    bool m_blinking = false;
    bool m_dotShown = false;  // the icon shows the red dot now
    bool m_removed = false;
    std::string m_tip;        // the tip the shell has
};
