#pragma once
// The message view of a chat window: a read-only rich edit with a context
// menu on the right button — copy, select all, and clear, which asks first and
// then also deletes the contact's history file.
#include "ui/rich_edit.h"

#include <string>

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

protected:
    const MessageMap& GetMessageMap() const override;

private:
    LRESULT OnRButtonUp(WPARAM, LPARAM);
};
