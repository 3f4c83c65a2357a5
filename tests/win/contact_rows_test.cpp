// Filling the contact list after the login: one row per head-image path with
// the row model's three columns; lists of unequal lengths never read past an
// end, a missing entry reads as empty.
#include "app/contact_load_thread.h"
#include "contacts/wx_list_ctrl.h"
#include "ui/dialog.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RowsCase {
    const char* what;
    ContactDirectory directory;
    std::vector<std::string> headPaths;
    std::vector<std::vector<std::string>> expectedRows;  // columns 0, 1, 2
};

ContactDirectory Directory(std::vector<std::string> uins, std::vector<std::string> userNames,
                           std::vector<std::string> nickNames, std::vector<std::string> remarkNames) {
    ContactDirectory d;
    d.uins = std::move(uins);
    d.userNames = std::move(userNames);
    d.nickNames = std::move(nickNames);
    d.headImgUrls.assign(d.uins.size(), "/icon");
    d.remarkNames = std::move(remarkNames);
    return d;
}

TEST(ContactRows, OneRowPerHeadPathNeverPastTheEndOfAList) {
    const RowsCase cases[] = {
        {"equal lengths",
         Directory({"1", "2"}, {"@a", "@b"}, {"小明", "小红"}, {"", "红姐"}),
         {"h\\1.jpg", "h\\2.jpg"},
         {{"小明||||", "1", "@a"}, {"小红||||红姐", "2", "@b"}}},
        {"more head paths than directory entries",
         Directory({"1", "2"}, {"@a"}, {"小明", "小红"}, {}),
         {"h\\1.jpg", "h\\2.jpg", "h\\3.jpg"},
         {{"小明||||", "1", "@a"}, {"小红||||", "2", ""}, {"||||", "", ""}}},
        {"fewer head paths than directory entries",
         Directory({"1", "2", "3"}, {"@a", "@b", "@c"}, {"小明", "小红", "阿强"}, {"", "", ""}),
         {"h\\1.jpg"},
         {{"小明||||", "1", "@a"}}},
        {"an empty directory", Directory({}, {}, {}, {}), {}, {}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        struct CParent : CDialogBase {
            CParent() : CDialogBase(IDD_LOGIN) {}
        } parent;
        ASSERT_TRUE(parent.Create(nullptr));
        CWXListCtrl list;
        RECT rect{0, 0, 260, 300};
        ASSERT_TRUE(list.CreateContactList(rect, parent.GetSafeHwnd(), IDC_CONTACT_LIST));

        FillContactRows(list, c.directory, c.headPaths);

        EXPECT_EQ(list.m_headPaths, c.headPaths);
        ASSERT_EQ(list.GetItemCount(), int(c.expectedRows.size()));
        for (std::size_t row = 0; row < c.expectedRows.size(); ++row) {
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(list.GetItemText(int(row), column), c.expectedRows[row][column])
                    << "row " << row << " column " << column;
            }
        }
        parent.DestroyWindow();
    }
}

}  // namespace
