#pragma once

#include <cstddef>
#include <vector>

#include "ZandleCore/Runtime/Uuid.h"

namespace zandle {

// One step that takes a list of item ids a little closer to its new state. Steps apply in order;
// every index is a position in the list as the earlier steps left it.
struct ListStep {
    enum class Kind {
        remove,   // [first, first + count) leave the list
        insert,   // new ids land at [first, first + count): their positions in the final list
        move,     // the id at `first` moves so that it ends at `to`
        reorder,  // many moves at once: the id now at order[i] ends at position i
    };
    Kind kind = Kind::remove;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t to = 0;
    std::vector<std::size_t> order;
    bool operator==(const ListStep&) const = default;
};

// The steps from `before` to `after`: removals (last first), then moves of the ids whose order
// changed (as few as keep the rest in place; one reorder when there are more than `moveLimit`),
// then insertions (first first). An id that occurs more than once counts each occurrence apart.
std::vector<ListStep> diffItemLists(const std::vector<Uuid>& before, const std::vector<Uuid>& after,
                                    std::size_t moveLimit = 100);

// Applies `steps` to `list`, taking inserted ids from `after`.
std::vector<Uuid> applyListSteps(std::vector<Uuid> list, const std::vector<ListStep>& steps,
                                 const std::vector<Uuid>& after);

}  // namespace zandle
