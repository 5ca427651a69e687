/*
 * Works out steps that turn one id list into another while keeping as many rows as possible in
 * place, and replays such steps on an id list. Repeated ids are matched by occurrence, so the
 * second A before pairs with the second A after. Steps come as removals from the end, then single
 * moves or one full reorder, then insertions at their final positions.
 */
#include "Zandle/Grid/ItemListDiff.h"

#include <algorithm>
#include <unordered_map>

namespace zandle {
namespace {

// An id together with how many times it occurred before in its list.
struct Key {
    Uuid id;
    std::size_t occurrence;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
        return UuidHash()(key.id) ^ (key.occurrence * 0x9e3779b9u);
    }
};

// Example: ids {A, B, A} give keys (A, 0), (B, 0), (A, 1).
std::vector<Key> keysOf(const std::vector<Uuid>& ids) {
    std::unordered_map<Uuid, std::size_t, UuidHash> seen;
    std::vector<Key> keys;
    keys.reserve(ids.size());
    for (const Uuid& id : ids) keys.push_back({id, seen[id]++});
    return keys;
}

// Positions (into `values`) of one longest strictly increasing subsequence.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& values) {
    // tails[k] is the index of the smallest value ending an increasing run of length k + 1, and
    // previous links each index to the one before it in its run. lower_bound replacing an equal
    // tail keeps runs strictly increasing. Example: {2, 0, 1, 3} marks positions 1, 2 and 3.
    std::vector<std::size_t> tails;  // index into values of the smallest tail of each length
    std::vector<std::size_t> previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](std::size_t t, std::size_t v) { return values[t] < v; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(values.size(), false);
    // Empty input leaves tails empty and marks nothing.
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i])
        kept[i] = true;
    return kept;
}

}  // namespace

std::vector<ListStep> diffItemLists(const std::vector<Uuid>& before, const std::vector<Uuid>& after,
                                    std::size_t moveLimit) {
    const std::vector<Key> oldKeys = keysOf(before);
    const std::vector<Key> newKeys = keysOf(after);
    std::unordered_map<Key, std::size_t, KeyHash> newPosition;
    // Keys are unique by occurrence, so each new key gets exactly one position.
    for (std::size_t i = 0; i < newKeys.size(); ++i) newPosition.emplace(newKeys[i], i);

    std::vector<ListStep> steps;

    // Removals, from the end so that earlier indices stay valid; neighbours go together.
    std::vector<Key> kept;
    std::vector<bool> stays(oldKeys.size());
    for (std::size_t i = 0; i < oldKeys.size(); ++i) stays[i] = newPosition.count(oldKeys[i]) != 0;
    // Example: stays {T, F, F, T, F} gives a removal of 1 at index 4, then of 2 at index 1.
    for (std::size_t end = oldKeys.size(); end > 0;) {
        if (stays[end - 1]) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && !stays[first - 1]) --first;
        steps.push_back({ListStep::Kind::remove, first, end - first, 0, {}});
        end = first;
    }
    for (std::size_t i = 0; i < oldKeys.size(); ++i)
        if (stays[i]) kept.push_back(oldKeys[i]);

    // Moves: the longest run already in the new order stays; every other id moves behind the id
    // that precedes it in the new order.
    std::vector<std::size_t> target(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) target[i] = newPosition.at(kept[i]);
    const std::vector<bool> inPlace = longestIncreasing(target);
    const auto toMove = std::size_t(std::count(inPlace.begin(), inPlace.end(), false));
    // Each move scans the list, so past moveLimit moves one reorder step is emitted instead;
    // order[i] is the kept index whose new position ranks i-th.
    if (toMove > moveLimit) {
        std::vector<std::size_t> order(kept.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return target[a] < target[b]; });
        steps.push_back({ListStep::Kind::reorder, 0, kept.size(), 0, std::move(order)});
    } else if (toMove > 0) {
        // Moved ids go in ascending new position, so each lands behind settled ids that already
        // increase. Example: targets {2, 0, 1} keep 0 and 1, and the id bound for 2 moves from
        // index 0 to index 2.
        std::vector<std::size_t> current = target;  // new positions, in the list's current order
        std::vector<std::size_t> moving;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!inPlace[i]) moving.push_back(target[i]);
        std::sort(moving.begin(), moving.end());
        std::vector<bool> settled(newKeys.size(), false);
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (inPlace[i]) settled[target[i]] = true;
        for (const std::size_t value : moving) {
            // from counts in the list before the erase and to in the list after it, which is how
            // applyListSteps and the model replay a move.
            const auto from = std::size_t(std::find(current.begin(), current.end(), value) - current.begin());
            current.erase(current.begin() + std::ptrdiff_t(from));
            // Behind the nearest settled id that comes before it in the new order.
            std::size_t to = 0;
            for (std::size_t j = 0; j < current.size(); ++j)
                if (current[j] < value && settled[current[j]]) to = j + 1;
            current.insert(current.begin() + std::ptrdiff_t(to), value);
            settled[value] = true;
            // An id already in its spot gives no step but still counts as settled.
            if (from != to) steps.push_back({ListStep::Kind::move, from, 1, to, {}});
        }
    }

    // Insertions in ascending order of their final position; neighbours go together.
    std::vector<bool> isNew(newKeys.size(), true);
    // Positions no kept id takes are new. After the moves the kept ids stand in new order, so
    // inserting runs upwards puts each at its final index.
    for (const std::size_t position : target) isNew[position] = false;
    for (std::size_t i = 0; i < newKeys.size();) {
        if (!isNew[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < newKeys.size() && isNew[end]) ++end;
        steps.push_back({ListStep::Kind::insert, i, end - i, 0, {}});
        i = end;
    }
    return steps;
}

std::vector<Uuid> applyListSteps(std::vector<Uuid> list, const std::vector<ListStep>& steps,
                                 const std::vector<Uuid>& after) {
    // Steps are replayed in order, each on the list as the last one left it. An insertion copies
    // the same positions of after, since they are final positions.
    for (const ListStep& step : steps) {
        switch (step.kind) {
            case ListStep::Kind::remove:
                list.erase(list.begin() + std::ptrdiff_t(step.first),
                           list.begin() + std::ptrdiff_t(step.first + step.count));
                break;
            case ListStep::Kind::insert:
                list.insert(list.begin() + std::ptrdiff_t(step.first),
                            after.begin() + std::ptrdiff_t(step.first),
                            after.begin() + std::ptrdiff_t(step.first + step.count));
                break;
            case ListStep::Kind::move: {
                const Uuid id = list[step.first];
                list.erase(list.begin() + std::ptrdiff_t(step.first));
                list.insert(list.begin() + std::ptrdiff_t(step.to), id);
                break;
            }
            case ListStep::Kind::reorder: {
                std::vector<Uuid> reordered;
                reordered.reserve(list.size());
                // order[i] names the current index of the element that goes to position i.
                for (const std::size_t from : step.order) reordered.push_back(list[from]);
                list = std::move(reordered);
                break;
            }
        }
    }
    return list;
}

}  // namespace zandle
