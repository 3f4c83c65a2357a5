// What a chat view holds: pages above and records below, and what it cuts
// when it holds too many, always whole pieces, never below what it keeps.
#include "history/held_records.h"

#include <gtest/gtest.h>

namespace {

TEST(HeldRecords, OlderPagesAndNewRecordsAreCountedAndCutWhole) {
    HeldRecords held;
    held.Reset(1000);  // the history has 1,000 records
    held.PutAbove(200, 5000);  // the last 200, on opening
    EXPECT_EQ(held.NextOlder(), 800u);
    for (int i = 0; i < 601; ++i) {
        held.PutBelow(10);
    }
    ASSERT_EQ(held.Count(), 801u);
    EXPECT_EQ(held.DropOldest(900), 0) << "nothing goes while fewer are held";
    // The page goes whole, then new records one by one until 200 stay.
    EXPECT_EQ(held.DropOldest(200), 5000 + 401 * 10);
    EXPECT_EQ(held.Count(), 200u);
    EXPECT_EQ(held.NextOlder(), 1000u + 401);
    // Scrolled back: older pages come above, the next one before them.
    held.PutAbove(200, 4000);
    held.PutAbove(200, 3000);
    EXPECT_EQ(held.NextOlder(), 1000u + 401 - 400);
    EXPECT_EQ(held.Count(), 600u);
    EXPECT_EQ(held.DropOldest(250), 3000);  // a page goes whole or not at all
    EXPECT_EQ(held.Count(), 400u);
}

TEST(HeldRecords, TheFirstRecordsOfTheFileLeaveNothingOlder) {
    HeldRecords held;
    held.Reset(150);
    held.PutAbove(150, 900);
    EXPECT_EQ(held.NextOlder(), 0u);
    held.PutAbove(0, 0);  // an empty page changes nothing
    EXPECT_EQ(held.Count(), 150u);
    held.Reset(0);  // cleared
    EXPECT_EQ(held.Count(), 0u);
    EXPECT_EQ(held.DropOldest(0), 0);
}

}  // namespace
