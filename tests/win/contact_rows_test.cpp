// The contact list's rows from the session's records: the row model's three
// columns (names, local key, user name), the head image of the key; rows
// changed in place, added before the official accounts, and removed during
// a session; the first row of a user name is the one found for it.
#include "app/contact_load_thread.h"
#include "contacts/wx_list_ctrl.h"
#include "directory/contact_directory.h"
#include "ui/dialog.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ContactRecord Contact(std::string key, std::string userName, std::string nick, std::string remark = "",
                      std::string verifyFlag = "0") {
    ContactRecord c;
    c.key = std::move(key);
    c.userName = std::move(userName);
    c.nickName = std::move(nick);
    c.remarkName = std::move(remark);
    c.verifyFlag = std::move(verifyFlag);
    c.headImgUrl = "/icon/" + c.key;
    return c;
}

struct ListFixture {
    struct CParent : CDialogBase {
        CParent() : CDialogBase(IDD_LOGIN) {}
    } parent;
    CWXListCtrl list;
    ListFixture() {
        parent.Create(nullptr);
        RECT rect{0, 0, 260, 300};
        list.CreateContactList(rect, parent.GetSafeHwnd(), IDC_CONTACT_LIST);
    }
    ~ListFixture() { parent.DestroyWindow(); }
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            rows.push_back({list.GetItemText(row, 0), list.GetItemText(row, 1), list.GetItemText(row, 2)});
        }
        return rows;
    }
};

TEST(ContactRows, OneRowPerRecordNamedByItsKey) {
    ListFixture f;
    const std::vector<ContactRecord> contacts = {Contact("c1", "@a", "小明"), Contact("c2", "@b", "小红", "红姐"),
                                                 Contact("c3", "@a", "小明二号"), Contact("NUL", "@n", "怪名")};
    const std::vector<ContactRow> rows = ContactRowsOf(contacts);
    f.list.FillRows(rows);
    EXPECT_EQ(f.Rows(), (std::vector<std::vector<std::string>>{{"小明||||", "c1", "@a"},
                                                               {"小红||||红姐", "c2", "@b"},
                                                               {"小明二号||||", "c3", "@a"},
                                                               {"怪名||||", "NUL", "@n"}}));
    EXPECT_EQ(f.list.FindRowOfUserName("@a"), 0);  // the first row of a user name
    EXPECT_EQ(f.list.RowAt(3)->headPath, HeadImagePath("NUL"));
    EXPECT_EQ(HeadImagePath("NUL").find("NUL.jpg"), std::string::npos);
    EXPECT_EQ(f.list.RowAt(4), nullptr);

    const std::vector<HeadImageJob> jobs = HeadImageJobsOf(contacts, rows);
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[1].url, "/icon/c2");
    EXPECT_EQ(jobs[1].path, HeadImagePath("c2"));
}

TEST(ContactRows, RowsChangeInPlaceComeBeforeOfficialAccountsAndGo) {
    ListFixture f;
    f.list.FillRows(ContactRowsOf({Contact("c1", "@a", "小明"), Contact("c9", "@@news", "新闻", "", "24")}));
    struct Step {
        const char* what;
        std::function<void(CWXListCtrl&)> change;
        std::vector<std::vector<std::string>> rows;
    };
    const Step steps[] = {
        {"renamed in place", [](CWXListCtrl& l) { l.PutRow(ContactRowOf(Contact("c1", "@a", "明哥", "同学"), "h")); },
         {{"明哥||||同学", "c1", "@a"}, {"新闻||||", "c9", "@@news"}}},
        {"a new friend before the official accounts",
         [](CWXListCtrl& l) { l.PutRow(ContactRowOf(Contact("c2", "@b", "小红"), "h")); },
         {{"明哥||||同学", "c1", "@a"}, {"小红||||", "c2", "@b"}, {"新闻||||", "c9", "@@news"}}},
        {"a new official account at the end",
         [](CWXListCtrl& l) { l.PutRow(ContactRowOf(Contact("c3", "@@shop", "商城", "", "8"), "h")); },
         {{"明哥||||同学", "c1", "@a"}, {"小红||||", "c2", "@b"}, {"新闻||||", "c9", "@@news"},
          {"商城||||", "c3", "@@shop"}}},
        {"removed", [](CWXListCtrl& l) { EXPECT_TRUE(l.RemoveRow("@a")); EXPECT_FALSE(l.RemoveRow("@a")); },
         {{"小红||||", "c2", "@b"}, {"新闻||||", "c9", "@@news"}, {"商城||||", "c3", "@@shop"}}},
    };
    for (const Step& step : steps) {
        step.change(f.list);
        EXPECT_EQ(f.Rows(), step.rows) << step.what;
        for (std::size_t row = 0; row < step.rows.size(); ++row) {
            EXPECT_EQ(f.list.FindRowOfUserName(step.rows[row][2]), int(row)) << step.what;
        }
    }
    EXPECT_EQ(f.list.FindRowOfUserName("@a"), -1);
}

}  // namespace
