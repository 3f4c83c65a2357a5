#include "directory/local_keys.h"

#include "files/file_io.h"

namespace {

const char kFirstLine[] = "vesk contact keys 1";
const char kLastLine[] = "end ";
constexpr std::size_t kFields = 7;

bool IsUinKey(const std::string& uin) {
    return !uin.empty() && uin != "0" && uin.find_first_not_of("0123456789") == std::string::npos;
}

// The three ways of being the same contact, most exact first.
enum class Fit { All, NicknameChanged, RemarkChanged };
constexpr Fit kFits[] = {Fit::All, Fit::NicknameChanged, Fit::RemarkChanged};

std::string Signature(Fit fit, const std::string& remark, const std::string& nick, const KnownContact& rest) {
    // A tab cannot stand in a value from the key file, and a value with one
    // from the service fails to match, which only costs a new key.
    std::string s = rest.attrStatus + '\t' + rest.sex + '\t' + rest.province + '\t' + rest.city;
    if (fit != Fit::NicknameChanged) s += '\t' + nick;
    if (fit != Fit::RemarkChanged) s += '\t' + remark;
    return s;
}

std::string SignatureOf(Fit fit, const KnownContact& c) { return Signature(fit, c.remarkName, c.nickName, c); }

std::string Escape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

bool Unescape(std::string_view field, std::string& value) {
    value.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            value.push_back(field[i]);
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
            case '\\': value.push_back('\\'); break;
            case 't': value.push_back('\t'); break;
            case 'r': value.push_back('\r'); break;
            case 'n': value.push_back('\n'); break;
            default: return false;
        }
    }
    return true;
}

bool ReadEntry(std::string_view line, KnownContact& entry) {
    std::string* fields[kFields] = {&entry.key,      &entry.remarkName, &entry.nickName, &entry.attrStatus,
                                    &entry.sex,      &entry.province,   &entry.city};
    std::size_t from = 0;
    for (std::size_t f = 0; f < kFields; ++f) {
        const std::size_t tab = line.find('\t', from);
        const bool last = f + 1 == kFields;
        if ((tab == std::string_view::npos) != last) return false;
        const std::size_t end = last ? line.size() : tab;
        if (!Unescape(line.substr(from, end - from), *fields[f])) return false;
        from = end + 1;
    }
    return !entry.key.empty();
}

}  // namespace

KnownContact KnownContactOf(const ContactRecord& c) {
    return {c.key, c.remarkName, c.nickName, c.attrStatus, c.sex, c.province, c.city};
}

std::string KeyFileText(const std::vector<KnownContact>& entries) {
    std::string text = std::string(kFirstLine) + "\r\n";
    for (const KnownContact& e : entries) {
        for (const std::string* v : {&e.key, &e.remarkName, &e.nickName, &e.attrStatus, &e.sex, &e.province}) {
            text += Escape(*v) + '\t';
        }
        text += Escape(e.city) + "\r\n";
    }
    return text + kLastLine + std::to_string(entries.size()) + "\r\n";
}

bool ReadKeyFile(const std::string& text, std::vector<KnownContact>& entries) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    // A file cut anywhere lacks its last line or its line end.
    if (lines.size() < 2 || lines.front() != kFirstLine || text.size() < 2 || text.back() != '\n') {
        return false;
    }
    const std::string_view last = lines.back();
    const std::string count = std::to_string(lines.size() - 2);
    if (last.substr(0, sizeof kLastLine - 1) != kLastLine || last.substr(sizeof kLastLine - 1) != count) {
        return false;
    }
    std::vector<KnownContact> read(lines.size() - 2);
    std::unordered_set<std::string> keys;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!ReadEntry(lines[i + 1], read[i]) || !keys.insert(read[i].key).second) {
            return false;
        }
    }
    entries = std::move(read);
    return true;
}

LocalKeys::LocalKeys(std::vector<KnownContact> earlier, NameInUse nameInUse)
    : m_entries(std::move(earlier)), m_taken(m_entries.size(), false), m_nameInUse(std::move(nameInUse)) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entryOfKey.emplace(m_entries[i].key, i);
    }
}

std::string LocalKeys::NewKey() {
    // Never digits alone, which a Uin could be.
    for (;; ++m_nextKey) {
        std::string key = "c" + std::to_string(m_nextKey);
        if (m_entryOfKey.count(key) == 0 && !(m_nameInUse && m_nameInUse(key))) {
            ++m_nextKey;
            return key;
        }
    }
}

void LocalKeys::Take(std::size_t entry, const ContactRecord& contact) {
    m_taken[entry] = true;
    m_entries[entry] = KnownContactOf(contact);
}

void LocalKeys::TakeKey(ContactRecord& contact, const std::string& key) {
    contact.key = key;
    const auto known = m_entryOfKey.find(key);
    if (known != m_entryOfKey.end()) {
        Take(known->second, contact);
        return;
    }
    m_entryOfKey.emplace(key, m_entries.size());
    m_entries.push_back(KnownContactOf(contact));
    m_taken.push_back(true);
}

void LocalKeys::Assign(std::vector<ContactRecord>& contacts) {
    // Uins first: a key that is a Uin is that contact's, whoever matched it before.
    std::unordered_map<std::string, int> uinCount;
    for (const ContactRecord& c : contacts) {
        if (IsUinKey(c.uin)) ++uinCount[c.uin];
    }
    std::vector<ContactRecord*> open;
    for (ContactRecord& c : contacts) {
        const bool ownKey = IsUinKey(c.uin) && uinCount[c.uin] == 1 && m_sessionUins.count(c.uin) == 0;
        const auto known = m_entryOfKey.find(c.uin);
        if (ownKey && (known == m_entryOfKey.end() || !m_taken[known->second])) {
            m_sessionUins.insert(c.uin);
            TakeKey(c, c.uin);
        } else {
            open.push_back(&c);
        }
    }
    for (const Fit fit : kFits) {
        std::unordered_map<std::string, std::vector<std::size_t>> entriesOf;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (!m_taken[i]) entriesOf[SignatureOf(fit, m_entries[i])].push_back(i);
        }
        std::unordered_map<std::string, int> contactsOf;
        std::vector<std::string> signatures(open.size());
        for (std::size_t i = 0; i < open.size(); ++i) {
            signatures[i] = SignatureOf(fit, KnownContactOf(*open[i]));
            ++contactsOf[signatures[i]];
        }
        std::vector<ContactRecord*> still;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const auto fits = entriesOf.find(signatures[i]);
            if (fits != entriesOf.end() && fits->second.size() == 1 && contactsOf[signatures[i]] == 1) {
                TakeKey(*open[i], m_entries[fits->second.front()].key);
            } else {
                still.push_back(open[i]);
            }
        }
        open = std::move(still);
    }
    for (ContactRecord* c : open) {
        TakeKey(*c, NewKey());
    }
}

void LocalKeys::Update(const ContactRecord& contact) {
    const auto known = m_entryOfKey.find(contact.key);
    if (known != m_entryOfKey.end()) {
        m_entries[known->second] = KnownContactOf(contact);
    }
}
