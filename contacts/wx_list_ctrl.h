#pragma once
// The contact list: a report-view list whose rows it draws itself, 40 pixels
// high, with the head image, the nickname and the remark name in italics.
// Column 0 holds nickname + "||||" + remark name, column 1 the contact's
// local key, column 2 the user name. The rows live here, not in the control: it is a virtual
// list that only knows their number and asks for the texts it needs, so that
// a list of thousands fills at once and holds each text once. A row whose
// contact has unread messages shows their count in a red badge at its right
// end; the rows keep their places.
//
// Typing while the list has the focus finds the next row whose names hold the
// typed text or whose pinyin initials start with it, and selects it; the text
// starts anew after 1 s without a key. While a text is typed Esc is the
// list's and clears it; Enter is the main window's, which opens the selected
// row's chat.
#include "directory/contact_search.h"
#include "contacts/unread_badge.h"
#include "ui/image_decoder.h"
#include "ui/image_file.h"
#include "ui/list_view.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class UnreadMessages;

// What one row shows and carries.
struct ContactRow {
    std::string column0;   // nickname + "||||" + remark name
    std::string key;       // column 1, the contact's local key
    std::string userName;  // column 2
    std::string headPath;  // its head-image file; empty: none
    bool official = false; // an official account, listed after the people
    bool group = false;    // a group chat: its row says so
};

class CWXListCtrl : public CListViewCtrl {
public:
    CWXListCtrl() = default;
    ~CWXListCtrl() override;

    // Creates the list as the main window shows it: a report view without a
    // header, one selected row at a time, grid lines, full-row selection and
    // three columns (the name column 240 pixels, the key and user name 1 each).
    bool CreateContactList(const RECT& rect, HWND parent, int id);

    // Gives the name column the list's width; after every change of size.
    void FitNameColumn();

    // Appends the rows in one go and draws the list anew. On the list's own thread.
    void FillRows(std::vector<ContactRow> rows);
    // The row, or nullptr past the end. On the list's own thread; other
    // threads read the rows' texts with GetItemText, through the control.
    const ContactRow* RowAt(int row) const;
    // The selected row, or -1.
    int SelectedRow() const;

    // A contact added or changed during the session: the row of its user
    // name takes the new texts in place (its head image stays), or a new row
    // comes, people before the official accounts. On the list's own thread.
    void PutRow(ContactRow row);
    // PutRow for many rows at once, in order; the control is told once.
    void PutRows(std::vector<ContactRow> rows);
    // The row of this user name goes; false when there was none. On the list's own thread.
    bool RemoveRow(const std::string& userName);

    // The first row whose user name (column 2) is exactly this one, or -1.
    // Any thread may ask: the rows' user names are kept beside the rows.
    int FindRowOfUserName(const std::string& userName) const;
    // The same row with a copy of its name column and key, or nullopt. Any
    // thread may ask, also once the control has gone (a message that comes
    // while the program ends): the list's thread changes the rows only under
    // the lock this takes.
    std::optional<ContactRow> FindContactOfUserName(const std::string& userName, int* row) const;

    // A new image is in the file of the row that was at this place when the
    // rows were filled: it is decoded anew, and once it is, the rows on
    // screen that show that file are drawn again, nothing else.
    void HeadImageLanded(int filledRow);

    // Told each row that is drawn (that is, on screen), e.g. to fetch its image sooner.
    std::function<void(int row)> m_rowShown;

    // The counts of the badges; set by the main window, which owns it.
    const UnreadMessages* m_pUnread = nullptr;

    // Draws again the rows of this user name that are on the screen, and no
    // other row.
    void RedrawContactRows(const std::string& userName);

    // Every row goes, with the head images it drew: the list of a session
    // that ended, before the new session's rows come.
    void RemoveAllRows();

    void MeasureItem(MEASUREITEMSTRUCT* measure) override;
    void DrawItem(const DRAWITEMSTRUCT* draw) override;

protected:
    const MessageMap& GetMessageMap() const override;
    std::string VirtualItemText(int row, int column) const override;

private:
    void DrawHeadImage(HDC dc, const std::string& path, const RECT& rect);
    LRESULT OnHeadsDecoded(WPARAM, LPARAM);
    void InvalidateRowsShowing(const std::string& path);
    LRESULT OnChar(WPARAM, LPARAM);
    LRESULT OnGetDlgCode(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    void SelectRow(int row);

    void IndexUserNames();

    std::vector<ContactRow> m_rows;
    std::vector<std::string> m_filledHeadPaths;  // the rows' head images as filled, by the image jobs' order
    TypedSearch m_search;
    wchar_t m_highSurrogate = 0;  // the first half of a character typed in two WM_CHARs

    // Kept between drawings so that a long list scrolls smoothly: the two
    // fonts, and each head image decoded at the size of its rectangle, once:
    // a file that gave no image keeps the empty image area until a new
    // image lands in it.
    HFONT m_nameFont = nullptr;
    HFONT m_remarkFont = nullptr;
    struct Head {
        int width = 0;
        int height = 0;
        std::uint64_t decoding = 0;  // the ticket of the decode under way, 0 when none
        CImageFile image;            // empty until decoded, and for a file that gave none
    };
    std::map<std::string, Head> m_heads;
    CImageDecoder m_decoder;
    CUnreadBadge m_badge;

    mutable std::mutex m_userNamesLock;  // over m_rowOfUserName, and m_rows while they change
    std::unordered_map<std::string, int> m_rowOfUserName;
};
