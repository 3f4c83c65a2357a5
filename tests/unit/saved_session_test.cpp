// The saved sign-in: what is kept of a login (the Uin and the long-lived
// cookies, never the session's), the file's strict reading, and a file that
// cannot be opened or read counting as none.
#include "service/saved_session.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

// Stands in for the system's sealing: a mark, then the bytes turned around
// with a sum, so that a cut or changed file does not open.
class TestSealer : public DataSealer {
public:
    bool refuse = false;
    bool Seal(const std::string& plain, std::string& sealed) const override {
        sealed.clear();
        if (refuse) return false;
        sealed = "SEALED" + std::string(plain.rbegin(), plain.rend()) + Sum(plain);
        return true;
    }
    bool Unseal(const std::string& sealed, std::string& plain) const override {
        plain.clear();
        if (sealed.size() < 7 || sealed.compare(0, 6, "SEALED") != 0) return false;
        const std::string body = sealed.substr(6, sealed.size() - 7);
        const std::string candidate(body.rbegin(), body.rend());
        if (Sum(candidate) != sealed.substr(sealed.size() - 1)) return false;
        plain = candidate;
        return true;
    }

private:
    static std::string Sum(const std::string& text) {
        unsigned char sum = 0;
        for (const char c : text) sum = static_cast<unsigned char>(sum * 31 + static_cast<unsigned char>(c));
        return std::string(1, static_cast<char>(sum));
    }
};

TEST(SavedSession, KeepsTheUinAndOnlyTheLongLivedCookies) {
    const auto kept = SessionToKeep(
        "2183000001", "wxuin=2183000001; wxsid=S1+/; webwx_data_ticket=D1; webwxuvid=U1; mm_lang=zh_CN; "
                      "webwx_auth_ticket=A1+/=; webwxuvid=second");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->uin, "2183000001");
    EXPECT_EQ(kept->cookies, (std::vector<std::pair<std::string, std::string>>{{"webwxuvid", "U1"},
                                                                               {"webwx_auth_ticket", "A1+/="}}));
    // Nothing to keep: no Uin, or none of the long-lived cookies.
    EXPECT_FALSE(SessionToKeep("", "webwxuvid=U1"));
    EXPECT_FALSE(SessionToKeep("21a3", "webwxuvid=U1"));
    EXPECT_FALSE(SessionToKeep("2183", "wxsid=S1; wxuin=2183"));
    EXPECT_FALSE(SessionToKeep("2183", "webwxuvid=bad value; webwx_auth_ticket=a\"b"));
}

TEST(SavedSession, TextReadsBackAndAnythingElseIsNone) {
    const SavedSession saved{"2183", {{"webwxuvid", "U1"}, {"webwx_auth_ticket", "A1+/="}}};
    const std::string text = SavedSessionText(saved);
    const auto back = ParseSavedSession(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uin, saved.uin);
    EXPECT_EQ(back->cookies, saved.cookies);

    const std::pair<const char*, std::string> broken[] = {
        {"empty", ""},
        {"cut before the end", text.substr(0, text.find("end"))},
        {"cut inside the end", text.substr(0, text.size() - 1)},
        {"another first line", "vesk saved sign-in 2" + text.substr(text.find('\n'))},
        {"a session cookie", "vesk saved sign-in 1\nuin=2183\ncookie=wxsid=S1\nend\n"},
        {"no cookie", "vesk saved sign-in 1\nuin=2183\nend\n"},
        {"a letter in the Uin", "vesk saved sign-in 1\nuin=21x3\ncookie=webwxuvid=U1\nend\n"},
        {"a Uin line cut short", "vesk saved sign-in 1\nui\ncookie=webwxuvid=U1\nend\n"},
        {"a cookie twice", "vesk saved sign-in 1\nuin=2183\ncookie=webwxuvid=U1\ncookie=webwxuvid=U2\nend\n"},
        {"a line after the end", text + "cookie=webwxuvid=U3\n"},
        {"a blank in a value", "vesk saved sign-in 1\nuin=2183\ncookie=webwxuvid=U 1\nend\n"},
        {"a zero byte", std::string("vesk saved sign-in 1\nuin=2183\ncookie=webwxuvid=U\0" "1\nend\n", 46)},
    };
    for (const auto& c : broken) {
        EXPECT_FALSE(ParseSavedSession(c.second)) << c.first;
    }
}

TEST(SavedSession, FileIsSealedAndOneThatCannotBeOpenedIsNone) {
    TempProgramFolder folder;
    TestSealer sealer;
    const std::string path = folder.File("session.dat");
    const SavedSession saved{"2183", {{"webwxuvid", "UVID-VALUE"}, {"webwx_auth_ticket", "TICKET-VALUE"}}};
    ASSERT_TRUE(SaveSession(saved, sealer, path));
    const std::string bytes = folder.Read("session.dat");
    EXPECT_EQ(bytes.find("UVID-VALUE"), std::string::npos);
    EXPECT_EQ(bytes.find("TICKET-VALUE"), std::string::npos);
    const auto loaded = LoadSavedSession(sealer, path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cookies, saved.cookies);

    // Cut, changed, or sealed by someone else: none, and no crash.
    const std::string unreadable[] = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 3),
                                      std::string(bytes).replace(8, 1, "#"), "not sealed at all"};
    for (const std::string& other : unreadable) {
        folder.Write("session.dat", other);
        EXPECT_FALSE(LoadSavedSession(sealer, path));
    }
    // The next login replaces it.
    ASSERT_TRUE(SaveSession(saved, sealer, path));
    EXPECT_TRUE(LoadSavedSession(sealer, path));

    // A login that cannot be sealed leaves no older sign-in behind.
    sealer.refuse = true;
    EXPECT_FALSE(SaveSession(saved, sealer, path));
    EXPECT_FALSE(folder.Exists("session.dat"));

    EXPECT_FALSE(LoadSavedSession(sealer, folder.File("missing.dat")));
    sealer.refuse = false;
    ASSERT_TRUE(SaveSession(saved, sealer, path));
    EXPECT_TRUE(ForgetSavedSession(path));
    EXPECT_FALSE(folder.Exists("session.dat"));
    EXPECT_TRUE(ForgetSavedSession(path)) << "forgetting what is gone is fine";
}

}  // namespace
