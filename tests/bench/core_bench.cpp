// Prints how long the core takes for work whose time the user waits on, one
// line per figure with its target. It never fails: a slow machine is no fault.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "directory/contact_book.h"
#include "directory/local_keys.h"
#include "files/program_folder.h"
#include "service/contact_records.h"
#include "text/gb18030.h"

#include <filesystem>
#include <stdlib.h>

namespace {

// 10,000 contacts of a real account (Uin 0), a few with the same nickname,
// some renamed since the keys were saved.
std::vector<ContactRecord> Contacts(int n, bool renamed) {
    std::vector<ContactRecord> contacts(n);
    for (int i = 0; i < n; ++i) {
        ContactRecord& c = contacts[i];
        c.uin = "0";
        c.userName = "@" + std::to_string(i * 7919);
        c.nickName = "联系人" + std::to_string(i % 9000);
        c.remarkName = i % 3 == 0 ? "备注" + std::to_string(i) : "";
        if (renamed && i % 10 == 0) c.nickName += "改";
        c.attrStatus = std::to_string(100000 + i * 13);
        c.sex = std::to_string(i % 3);
        c.province = "广东";
        c.city = i % 2 ? "深圳" : "广州";
    }
    return contacts;
}

// A webwxbatchgetcontact answer of `groups` groups of `members` members each, in UTF-8.
std::string GroupsAnswer(int groups, int members, int first) {
    std::string list;
    for (int g = 0; g < groups; ++g) {
        std::string memberList;
        for (int m = 0; m < members; ++m) {
            memberList += std::string(m ? "," : "") + "{\"Uin\": 0, \"UserName\": \"@" + std::to_string(g * 1000 + m) +
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"NickName\": \"" + Gb18030ToUtf8("成员") +
                          std::to_string(m) + "\", \"AttrStatus\": 1, \"DisplayName\": \"\", \"KeyWord\": \"\"}";
        }
        list += std::string(g ? "," : "") + "{\"Uin\": 0, \"UserName\": \"@@" + std::to_string(first + g) +
                "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\", \"NickName\": \"" +
                Gb18030ToUtf8("群") + std::to_string(first + g) + "\", \"MemberCount\": " + std::to_string(members) +
                ", \"MemberList\": [" + memberList + "], \"EncryChatRoomId\": \"@e" + std::to_string(g) + "\"}";
    }
    return "{\"BaseResponse\": {\"Ret\": 0, \"ErrMsg\": \"\"}, \"Count\": " + std::to_string(groups) +
           ", \"ContactList\": [" + list + "]}";
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// 200 groups of 500 members asked for after the login, beside 2,000
// contacts: the four answers read, and the groups put into the session's
// book (the key file written once).
void GroupFigures() {
    std::string folder = (std::filesystem::temp_directory_path() / "vesk-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    OverrideProgramFolder(folder);
    std::vector<std::string> answers;
    for (int i = 0; i < 4; ++i) answers.push_back(GroupsAnswer(50, 500, i * 50));
    auto start = std::chrono::steady_clock::now();
    std::vector<ContactRecord> groups;
    for (const std::string& answer : answers) {
        std::vector<ContactRecord> read;
        ReadBatchContactAnswer(answer, read);
        groups.insert(groups.end(), read.begin(), read.end());
    }
    const double reading = Ms(start);
    ContactBook book;
    book.StartSession(Contacts(2000, false));
    start = std::chrono::steady_clock::now();
    book.PutAll(groups);
    const double putting = Ms(start);
    std::printf("200 groups of 500 members: the four batch answers (%.1f MiB) read in %.1f ms, put into a book of "
                "2,000 contacts in %.1f ms; target: both within the 1 s from the confirm to every row\n",
                answers.size() * answers[0].size() / 1048576.0, reading, putting);
    OverrideProgramFolder(std::string());
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    constexpr int kContacts = 10000;
    std::vector<ContactRecord> first = Contacts(kContacts, false);
    LocalKeys keys({}, nullptr);
    keys.Assign(first);
    std::vector<KnownContact> saved;
    ReadKeyFile(KeyFileText(keys.Entries()), saved);

    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        std::vector<ContactRecord> next = Contacts(kContacts, true);
        const auto start = std::chrono::steady_clock::now();
        LocalKeys again(saved, [](const std::string&) { return false; });
        again.Assign(next);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("matching %d contacts (Uin 0, a tenth renamed) against their keys: %.1f ms (median of 5), target <= 50 ms\n",
                kContacts, times[times.size() / 2]);
    GroupFigures();
    return 0;
}
