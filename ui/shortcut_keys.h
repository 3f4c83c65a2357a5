#pragma once
// A window whose keys come to it before the dialog keys do (Tab, Enter, Esc,
// mnemonics): a top-level window implements it, and the thread's key hook
// asks it first about each key meant for the window or its controls.
#include <windows.h>

class CShortcutKeys {
public:
    virtual ~CShortcutKeys() = default;
    // True when the key message was taken; nothing else then sees it.
    virtual bool TakeShortcut(const MSG& message) = 0;
};

// Whether Ctrl (and not Alt) is held while this key message is handled.
inline bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000); }
inline bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
