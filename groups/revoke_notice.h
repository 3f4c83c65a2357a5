#pragma once
// A revoke (message kind 10002) names the message taken back and the
// sentence to show in its place. Its content is HTML-escaped XML:
//   <sysmsg type="revokemsg"><revokemsg>…<msgid>ID</msgid>
//   <replacemsg><![CDATA["名字" 撤回了一条消息]]></replacemsg></revokemsg></sysmsg>
// with stray "<br/>" anywhere. Texts are the program's GB18030.
#include <optional>
#include <string>

struct RevokeNotice {
    std::string revokedMsgId;  // digits
    std::string notice;        // the sentence, GB18030
};

// The revoke's message id and sentence; nothing when the content is not a
// revoke, names no message id of digits, or holds no sentence.
std::optional<RevokeNotice> ReadRevokeNotice(const std::string& content);
