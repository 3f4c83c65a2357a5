#pragma once
// The Windows list-view control in report view (Unicode); its texts are the
// program's text.
#include "ui/window.h"

#include <commctrl.h>

class CListViewCtrl : public CWindow {
public:
    bool Create(DWORD style, const RECT& rect, HWND parent, int id);

    int InsertColumn(int column, const std::string& heading, int width);
    // Inserts a row with the given text in column 0; returns its index or -1.
    int InsertItem(int row, const std::string& text);
    bool SetItemText(int row, int column, const std::string& text);
    // Safe to call from any thread: it only sends the control messages.
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const;
    bool GetItemRect(int row, RECT* rect, int part) const;
    bool GetSubItemRect(int row, int column, int part, RECT* rect) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    // An owner-drawn list asks for its row height (MeasureItem) only when its
    // size changes; call this once its report style is set.
    void RemeasureItems();

protected:
    // A virtual list (LVS_OWNERDATA) keeps no texts: the control asks for
    // them (LVN_GETDISPINFO, passed back by the parent) and gets these.
    virtual std::string VirtualItemText(int, int) const { return std::string(); }
    virtual void DrawItem(const DRAWITEMSTRUCT*) {}
    virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
