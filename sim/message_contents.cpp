/*
 * Supplies ready-made content strings for a message type number, with the caller's user name as
 * the one variable part. A switch picks the string, and nothing is kept between calls, so the same
 * arguments give the same text. Angle brackets are written as entities while quotes stay plain,
 * and a client has to unescape the text before it can parse it as XML.
 */
#include "sim/message_contents.h"

namespace sim {

std::string RawContent(int msgType, const std::string &fromUserName) {
  // Built once for the types that carry the sender as an attribute (34, 43, 62 and 47). The name
  // goes in as given, without escaping.
  const std::string from = "fromusername=\"" + fromUserName + "\"";
  switch (msgType) {
    case 3:
      return "&lt;?xml version=\"1.0\"?&gt;<br/>&lt;msg&gt;<br/>\t&lt;img aeskey=\"5fbf5e6a9965efb09f29a0da80f1bf27\" "
             "encryver=\"1\" cdnthumbaeskey=\"5fbf5e6a9965efb09f29a0da80f1bf27\" cdnthumburl=\"3057020100044b3049"
             "0201000204\" cdnthumblength=\"4412\" cdnthumbheight=\"120\" cdnthumbwidth=\"90\" length=\"208944\" "
             "md5=\"c2a1e3f0b9d84c7e\" /&gt;<br/>&lt;/msg&gt;<br/>";
    case 34:
      return "&lt;msg&gt;&lt;voicemsg endflag=\"1\" cancelflag=\"0\" forwardflag=\"0\" voiceformat=\"4\" "
             "voicelength=\"3260\" length=\"5312\" bufid=\"0\" clientmsgid=\"41\" " + from + " /&gt;&lt;/msg&gt;";
    case 42:
      return "&lt;?xml version=\"1.0\"?&gt;<br/>&lt;msg bigheadimgurl=\"\" smallheadimgurl=\"\" "
             "username=\"wxid_k2j9x8c7v6b5\" nickname=\"李娜\" alias=\"lina_1990\" province=\"广东\" city=\"深圳\" "
             "sex=\"2\" certflag=\"0\" /&gt;<br/>";
    case 43:
    // Both numbers share one video body, so a change here alters both.
    case 62:
      return "&lt;?xml version=\"1.0\"?&gt;<br/>&lt;msg&gt;<br/>\t&lt;videomsg aeskey=\"7e2d9c\" "
             "cdnthumbaeskey=\"7e2d9c\" length=\"1843201\" playlength=\"12\" " + from +
             " md5=\"0a9f3e\" /&gt;<br/>&lt;/msg&gt;<br/>";
    case 47:
      return "&lt;msg&gt;&lt;emoji " + from + " tousername=\"\" type=\"2\" md5=\"9b1c7d0e\" len=\"40238\" "
             "width=\"240\" height=\"240\" cdnurl=\"http://emoji.qpic.cn/wx_emoji/x/\" /&gt;&lt;/msg&gt;";
    // Not XML: the address stands before the colon and the link after the line break.
    case 48:
      return "广东省深圳市南山区科技园:<br/>/cgi-bin/mmwebwx-bin/webwxgetpubliclinkimg?url=xxx&amp;msgid=1&amp;"
             "pictype=location";
    case 49:
      return "&lt;?xml version=\"1.0\"?&gt;<br/>&lt;msg&gt;<br/>\t&lt;appmsg appid=\"\" sdkver=\"0\"&gt;<br/>\t\t"
             "&lt;title&gt;周末去哪儿玩&lt;/title&gt;<br/>\t\t&lt;des&gt;精选十条路线&lt;/des&gt;<br/>\t\t"
             "&lt;type&gt;5&lt;/type&gt;<br/>\t\t&lt;url&gt;https://mp.weixin.qq.com/s?__biz=MzA3&amp;mid=2650"
             "&lt;/url&gt;<br/>\t&lt;/appmsg&gt;<br/>&lt;/msg&gt;<br/>";
    case 51:
      return "2";
    case 10000:
      return "你已添加了对方，现在可以开始聊天了。";
    // Here the user name is element text, not an attribute, so it is joined in directly instead of
    // through from.
    case 10002:
      return "&lt;sysmsg type=\"revokemsg\"&gt;&lt;revokemsg&gt;&lt;session&gt;" + fromUserName +
             "&lt;/session&gt;&lt;msgid&gt;1&lt;/msgid&gt;&lt;replacemsg&gt;&lt;![CDATA[对方撤回了一条消息]]&gt;"
             "&lt;/replacemsg&gt;&lt;/revokemsg&gt;&lt;/sysmsg&gt;";
    // A type without a sample gives an empty string, not an error.
    default:
      return std::string();
  }
}

}  // namespace sim
