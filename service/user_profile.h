#pragma once
// A profile: the user's own (from webwxinit) or a contact's (from contact.dat).
// All fields in the program's text (GB18030).
#include <cstddef>
#include <string>

struct CUserProfile {
    std::string uin, userName, nickName, headImgUrl, remarkName, sex, signature, province, city;
};

// "1" gives "男", "2" gives "女", every other value "保密".
std::string MapSex(const std::string& sexValue);

// Scans the profile chain (Uin, UserName, NickName, HeadImgUrl, RemarkName,
// Sex, Signature, Province, City) in a UTF-8 text from `position` on and
// appends the values, converted to GB18030, to the record; the
// sex is mapped. A key that does not come gives an empty value (and so
// "保密" for the sex); the chain goes on from where it was. True when every
// key and the end of its value came: a longer text that begins with this one
// gives the same values then.
bool ScanProfileChain(const std::string& utf8Text, std::size_t position, CUserProfile& profile);
