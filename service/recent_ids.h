#pragma once
// The ids of the messages delivered last, so that a message the service
// brings again is recognised: the newest `capacity` ids are kept, the oldest
// forgotten first.
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>

class RecentIds {
public:
    explicit RecentIds(std::size_t capacity = 1000) : capacity_(capacity) {}

    // True when `id` is new (it is kept from now on); false when it is among
    // the kept ones.
    bool Add(const std::string& id);

private:
    std::size_t capacity_;
    std::deque<std::string> order_;
    std::unordered_set<std::string> kept_;
};
