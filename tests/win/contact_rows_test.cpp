// Filling the contact list after the login: one row per Uin with the row
// model's three columns, the head-image path and the head image's job; lists
// of unequal lengths never read past an end, a missing entry reads as empty;
// the first row of a user name is the one found for it.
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

TEST(ContactRows, OneRowPerUinNeverPastTheEndOfAList) {
    const RowsCase cases[] = {
        {"equal lengths",
         Directory({"1", "2"}, {"@a", "@b"}, {"小明", "小红"}, {"", "红姐"}),
         {{"小明||||", "1", "@a"}, {"小红||||红姐", "2", "@b"}}},
        {"shorter lists than the Uins",
         Directory({"1", "2", ".."}, {"@a"}, {"小明", "小红"}, {}),
         {{"小明||||", "1", "@a"}, {"小红||||", "2", ""}, {"||||", "..", ""}}},
        {"a user name in two rows",
         Directory({"1", "2"}, {"@a", "@a"}, {"小明", "小明二号"}, {"", ""}),
         {{"小明||||", "1", "@a"}, {"小明二号||||", "2", "@a"}}},
        {"an empty directory", Directory({}, {}, {}, {}), {}},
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

        list.FillRows(ContactRowsOf(c.directory));

        ASSERT_EQ(list.GetItemCount(), int(c.expectedRows.size()));
        for (std::size_t row = 0; row < c.expectedRows.size(); ++row) {
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(list.GetItemText(int(row), column), c.expectedRows[row][column])
                    << "row " << row << " column " << column;
            }
            ASSERT_NE(list.RowAt(int(row)), nullptr);
            EXPECT_EQ(list.RowAt(int(row))->headPath, HeadImagePath(c.expectedRows[row][1]));
            int first = 0;  // the first row of this user name is the one found
            while (c.expectedRows[first][2] != c.expectedRows[row][2]) {
                ++first;
            }
            EXPECT_EQ(list.FindRowOfUserName(c.expectedRows[row][2]), first);
        }
        EXPECT_EQ(list.RowAt(int(c.expectedRows.size())), nullptr);

        // Each row's head image: its URL while the URL list lasts, its file.
        const std::size_t half = c.directory.headImgUrls.size() / 2;
        std::vector<std::string> urls(c.directory.headImgUrls.begin(), c.directory.headImgUrls.begin() + half);
        const std::vector<HeadImageJob> jobs = HeadImageJobsOf(std::move(urls), ContactRowsOf(c.directory));
        ASSERT_EQ(jobs.size(), c.expectedRows.size());
        for (std::size_t row = 0; row < jobs.size(); ++row) {
            EXPECT_EQ(jobs[row].url, row < half ? "/icon" : "") << "row " << row;
            EXPECT_EQ(jobs[row].path, HeadImagePath(c.expectedRows[row][1])) << "row " << row;
        }
        parent.DestroyWindow();
    }
}

}  // namespace
