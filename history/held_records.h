#pragma once
// Which records of a contact's history a chat view holds, counted in the
// pieces they went in as: a page of older records put in above, or one new
// record put in at the end, each with its length in the view's positions.
// The view cuts whole pieces, so what it cuts always ends where a record
// begins. Portable: it only counts; the view does the cutting.
#include <cstddef>
#include <deque>

class HeldRecords {
public:
    // Nothing held; older records are those before record number `nextOlder`
    // of the file (its first is 0).
    void Reset(std::size_t nextOlder);
    // `records` records of `length` positions put in above the others: the
    // ones right before NextOlder().
    void PutAbove(std::size_t records, long length);
    // One record of `length` positions put in at the end.
    void PutBelow(long length);
    // Forgets the oldest pieces while at least `keep` records stay; gives the
    // positions they held at the view's start (0 when nothing goes). They are
    // older records again.
    long DropOldest(std::size_t keep);

    std::size_t NextOlder() const { return m_nextOlder; }
    std::size_t Count() const { return m_count; }

private:
    struct Piece {
        std::size_t records;
        long length;
    };
    std::deque<Piece> m_pieces;  // oldest first
    std::size_t m_nextOlder = 0;
    std::size_t m_count = 0;
};
