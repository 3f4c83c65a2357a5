#pragma once
// A base for in-process fake transports that only answer POSTs, as the send,
// sync and sync-check tests need: no GET can be made and no cookie is held.
#include "platform/http_transport.h"

class CPostOnlyTransport : public HttpTransport {
public:
    bool Get(const std::string&, TransferKind, std::string& body) override {
        body.clear();
        return false;
    }
    bool Open(const std::string&, std::string& location, std::string& body) override {
        location.clear();
        body.clear();
        return false;
    }
    std::string GetCookie(const std::string&) override { return std::string(); }
    void KeepCookie(const std::string&, const std::string&) override {}
};
