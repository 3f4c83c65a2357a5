#include "service/header_sets.h"

#include "service/endpoints.h"

namespace {

const char kTemplatePath[] = "/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=";

const char kJsonBody[] = "application/json; charset=utf-8";

std::string HeaderSet(bool requestedWith, const std::string& referer, const char* contentType = kJsonBody) {
    std::string set = "Accept:application/json, text/javascript, */*; q=0.01\r\n"
                      "Content-Type:" + std::string(contentType) + "\r\n";
    if (requestedWith) {
        set += "X-Requested-With:XMLHttpRequest\r\n";
    }
    set += "Referer:" + referer + "\r\n";
    set += "Accept-Language:zh-cn\r\n"
           "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
           "Connection:Keep-Alive\r\n"
           "Cache-Control:no-cache";
    return set;
}

std::string WebTemplate(const char* what) { return CurrentEndpoints().webOrigin + kTemplatePath + what; }

}  // namespace

std::string SendHeaders(const std::string& recipient) {
    return HeaderSet(true, WebTemplate("chat#chat?userName=") + recipient);
}

std::string SyncHeaders() { return HeaderSet(false, WebTemplate("chat#chat")); }

std::string FirstSyncHeaders() { return HeaderSet(true, WebTemplate("chat")); }

std::string LogoutHeaders() {
    return HeaderSet(false, CurrentEndpoints().webOrigin + "/", "application/x-www-form-urlencoded");
}

std::string SyncCheckHeaders() {
    const Endpoints& e = CurrentEndpoints();
    return HeaderSet(false, e.pushOrigin + kTemplatePath + "domain&d=" + e.serviceDomain);
}
