#pragma once
// The find bar of a chat window: a strip over the top of the message view
// with the text to find and what has been found ("3/17", "无结果"), two
// controls of the chat window itself (which gets the text's EN_CHANGE).
// It is only the strip: what to find and where, the chat window decides.
#include <windows.h>

#include <string>

class CFindBar {
public:
    static constexpr int kTextId = 3001;    // the edit the text is typed in
    static constexpr int kResultId = 3002;  // what has been found

    // Created hidden over the top of `area` (client coordinates of `parent`).
    bool Create(HWND parent, const RECT& area);
    bool IsCreated() const { return m_text != nullptr; }
    // Shown with the keyboard focus in its text, all of it selected.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // The edit of its text has the keyboard focus.
    bool HasFocus() const;
    std::string Text() const;
    void ShowResult(const std::string& result);

private:
    HWND m_text = nullptr;
    HWND m_result = nullptr;
    bool m_open = false;
};
