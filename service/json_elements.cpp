#include "service/json_elements.h"

#include "service/value_scan.h"

namespace {

constexpr std::size_t npos = std::string::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipSpace(const std::string& text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace

std::size_t ValueEnd(const std::string& text, std::size_t at) {
    at = SkipSpace(text, at);
    if (at >= text.size()) {
        return npos;
    }
    if (text[at] == '"') {
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                return i + 1;
            }
        }
        return npos;
    }
    if (text[at] == '{' || text[at] == '[') {
        std::string closers;  // what each open bracket still waits for
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                const std::size_t end = ValueEnd(text, i);
                if (end == npos) {
                    return npos;
                }
                i = end - 1;
            } else if (c == '{' || c == '[') {
                closers.push_back(c == '{' ? '}' : ']');
            } else if (c == '}' || c == ']') {
                if (c != closers.back()) {
                    return npos;
                }
                closers.pop_back();
                if (closers.empty()) {
                    return i + 1;
                }
            }
        }
        return npos;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']') {
        ++end;
    }
    // A bare value that runs into the end of the text may have been cut.
    return end == at || end == text.size() ? npos : end;
}

bool Elements(const std::string& text, std::size_t at, char open, const ElementFn& each) {
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != open || ValueEnd(text, at) == npos) {
        return false;
    }
    const char close = open == '{' ? '}' : ']';
    std::size_t i = at + 1;
    for (;;) {
        i = SkipSpace(text, i);
        while (i < text.size() && text[i] == ',') {
            i = SkipSpace(text, i + 1);  // a trailing or doubled comma is passed over
        }
        if (i >= text.size()) {
            return false;
        }
        if (text[i] == close) {
            return true;
        }
        std::string name;
        if (open == '{') {
            const std::size_t nameEnd = ValueEnd(text, i);
            if (text[i] != '"' || nameEnd == npos) {
                return false;
            }
            name = DecodeJsonString(text.substr(i + 1, nameEnd - i - 2));
            i = SkipSpace(text, nameEnd);
            if (i >= text.size() || text[i] != ':') {
                return false;
            }
            i = SkipSpace(text, i + 1);
        }
        const std::size_t end = ValueEnd(text, i);
        if (end == npos) {
            return false;
        }
        each(name, i, end);
        i = end;
    }
}

std::size_t MemberValue(const std::string& text, const std::string& name) {
    const std::string key = KeyText(name);
    const std::size_t at = text.find(key);
    return at == npos ? npos : SkipSpace(text, at + key.size());
}

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == npos;
}

std::string StringValue(const std::string& raw) {
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        return DecodeJsonString(raw.substr(1, raw.size() - 2));
    }
    return raw;  // a bare value (a number)
}

bool RetIsZero(const std::string& answer) {
    const std::size_t at = MemberValue(answer, "Ret");
    if (at == npos) {
        return false;
    }
    const std::size_t end = ValueEnd(answer, at);
    return end != npos && answer.compare(at, end - at, "0") == 0;
}

