#pragma once
// Saved work as the items the state file holds: written out into a list of
// names and values, and read back from one.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/saved_work.h"

namespace fincalc::test {

using Items = std::vector<std::pair<std::string, std::string>>;

class CollectItems final : public SavedItemSink {
public:
    void item(std::string_view name, std::string_view value) override { items.emplace_back(name, value); }
    Items items;
};

inline Items items_of(const SavedWork& work) {
    CollectItems c;
    write_saved_items(work, c);
    return c.items;
}

inline SavedItemsCheck read_items(const Items& items, SavedWork& work) {
    std::vector<SavedItem> list;
    for (const auto& [n, v] : items) list.push_back({n, v});
    return read_saved_items(list, work);
}

}  // namespace fincalc::test
