#include "service/recent_ids.h"

bool RecentIds::Add(const std::string& id) {
    if (!kept_.insert(id).second) {
        return false;
    }
    order_.push_back(id);
    if (order_.size() > capacity_) {
        kept_.erase(order_.front());
        order_.pop_front();
    }
    return true;
}
