#include "history/held_records.h"

void HeldRecords::Reset(std::size_t nextOlder) {
    m_pieces.clear();
    m_nextOlder = nextOlder;
    m_count = 0;
}

void HeldRecords::PutAbove(std::size_t records, long length) {
    if (records == 0) {
        return;
    }
    m_pieces.push_front({records, length});
    m_nextOlder = records < m_nextOlder ? m_nextOlder - records : 0;
    m_count += records;
}

void HeldRecords::PutBelow(long length) {
    m_pieces.push_back({1, length});
    ++m_count;
}

long HeldRecords::DropOldest(std::size_t keep) {
    long cut = 0;
    while (!m_pieces.empty() && m_count - m_pieces.front().records >= keep) {
        cut += m_pieces.front().length;
        m_nextOlder += m_pieces.front().records;
        m_count -= m_pieces.front().records;
        m_pieces.pop_front();
    }
    return cut;
}
