#pragma once
// The message view of a chat window: a read-only rich edit with a context
// menu on the right button — copy, select all, and clear, which asks first and
// then also deletes the contact's history file. It holds only the latest records
// of a long history: it tells its parent when the user has scrolled to its
// top, where older records can be put in. Its window may be made anew
// (StartAnew): whoever keeps its handle asks the object again.
#include "ui/rich_edit.h"

#include <string>

// Sent to the view's parent once a scroll, a wheel turn or a key has left the
// view's first line at its top.
constexpr UINT WM_CHAT_VIEW_AT_TOP = WM_USER + 125;
// Sent to the view's parent once the view has been cleared.
constexpr UINT WM_CHAT_VIEW_CLEARED = WM_USER + 126;
// Posted to a view made anew, with the window it replaced: that one goes.
// In the application's range: the rich edit's own messages fill WM_USER's.
constexpr UINT WM_CHAT_VIEW_RETIRED = WM_APP + 1;

class CRichEditCtrl2 : public CRichEditCtrl {
public:
    enum MenuCommand { kCopy = 100, kSelectAll = 101, kClear = 102 };

    // Set by the chat window right after creating the view; the key never
    // changes, the name does when the window is bound to a new session.
    std::string m_contactKey;
    std::string m_displayName;  // named in the question before clearing

    // The context menu, items in order: "复制(&C)", "全选(&A)", a separator,
    // "清空(&E)". The caller destroys it.
    static HMENU CreateContextMenu();
    // Carries out a command of the menu; other ids do nothing.
    void RunMenuCommand(UINT command);
    // Makes the view anew, empty, in the same place, style, id and font.
    // Wine's rich edit takes a time in the square of the text when text is
    // cut from it (minutes for a megabyte of history) but lets a whole
    // window go in a time linear in what it holds (some 80 ms a megabyte):
    // the old window is hidden at once and destroyed in a later turn of the
    // loop. False, and the view as it was, when no window could be made.
    bool StartAnew();

protected:
    const MessageMap& GetMessageMap() const override;

private:
    LRESULT OnRButtonUp(WPARAM, LPARAM);
    LRESULT OnVScroll(WPARAM, LPARAM);
    LRESULT OnWheelOrKey(WPARAM, LPARAM);
    LRESULT OnRetired(WPARAM, LPARAM);
    LRESULT OnSetFont(WPARAM, LPARAM);
    void TellParentIfAtTop();

    HFONT m_font = nullptr;  // the font given (the control reports one of its own)
};
