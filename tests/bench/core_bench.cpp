// Prints how long the core takes for work whose time the user waits on, one
// line per figure with its target. It never fails: a slow machine is no fault.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "directory/local_keys.h"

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
    return 0;
}
