#pragma once
// The header sets of the POST requests: fixed lines in a fixed order, no blank
// after a colon, each line ending with CR LF except the last. Built afresh for
// every request from CurrentEndpoints().
#include <string>

// For webwxsendmsg; the Referer ends with the recipient exactly as given.
// The caller makes sure the recipient holds no CR or LF.
std::string SendHeaders(const std::string& recipient);
// For webwxsync after a send and on news.
std::string SyncHeaders();
// For the first three webwxsync cycles of the sync-check loop.
std::string FirstSyncHeaders();
// For synccheck.
std::string SyncCheckHeaders();
// For webwxlogout, whose body is a form.
std::string LogoutHeaders();
