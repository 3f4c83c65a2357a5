#include "service/user_profile.h"

#include "service/value_scan.h"
#include "text/gb18030.h"

std::string MapSex(const std::string& sexValue) {
    if (sexValue == "1") {
        return "男";
    }
    if (sexValue == "2") {
        return "女";
    }
    return "保密";
}

bool ScanProfileChain(const std::string& utf8Text, std::size_t position, CUserProfile& profile) {
    struct Link {
        const char* key;
        std::size_t skip;  // key text, the blank, and the opening quote of a string
        char stop;
        std::string CUserProfile::*field;
    };
    static const Link kChain[] = {
        {"Uin", 7, ',', &CUserProfile::uin},
        {"UserName", 13, '"', &CUserProfile::userName},
        {"NickName", 13, '"', &CUserProfile::nickName},
        {"HeadImgUrl", 15, '"', &CUserProfile::headImgUrl},
        {"RemarkName", 15, '"', &CUserProfile::remarkName},
        {"Sex", 7, ',', &CUserProfile::sex},
        {"Signature", 14, '"', &CUserProfile::signature},
        {"Province", 13, '"', &CUserProfile::province},
        {"City", 9, '"', &CUserProfile::city},
    };
    std::string value;
    bool whole = true;
    for (const Link& link : kChain) {
        bool stopFound = false;
        whole = ScanValue(utf8Text, KeyText(link.key), position, link.skip, link.stop, value, &stopFound) &&
                stopFound && whole;
        if (link.field == &CUserProfile::sex) {
            profile.sex += MapSex(value);
            continue;
        }
        profile.*(link.field) += Utf8ToGb18030(value);
    }
    return whole;
}
