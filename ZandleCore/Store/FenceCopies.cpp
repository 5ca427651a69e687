/*
 * Keeps one shared immutable copy per fence id between saves: noteChange gathers the ids each
 * document change touched, and copy reuses the kept copy of every other fence, so after moving B
 * in A, B, C only B is copied anew while A and C are shared.
 */
#include "ZandleCore/Store/FenceCopies.h"

#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

void FenceCopies::noteChange(const DocumentChange& change) {
    if (change.allFences) allChanged_ = true;
    if (allChanged_) return;
    changed_.insert(change.fences.begin(), change.fences.end());
}

std::vector<std::shared_ptr<const Fence>> FenceCopies::copy(const std::vector<Fence>& fences) {
    std::unordered_map<Uuid, std::shared_ptr<const Fence>, UuidHash> now;
    now.reserve(fences.size());
    std::vector<std::shared_ptr<const Fence>> result;
    result.reserve(fences.size());
    bool repeatedID = false;
    for (const Fence& fence : fences) {
        const auto kept = copies_.find(fence.id);
        std::shared_ptr<const Fence> copy;
        if (!allChanged_ && kept != copies_.end() && !changed_.count(fence.id))
            copy = kept->second;
        else
            copy = std::make_shared<const Fence>(fence);
        // Two fences with one id share a key: copy both afresh every time, they are rare.
        if (!now.emplace(fence.id, copy).second) repeatedID = true;
        result.push_back(std::move(copy));
    }
    // Rebuilt from this call's fences, so ids no longer in the document drop their copies.
    copies_ = std::move(now);
    changed_.clear();
    allChanged_ = repeatedID;
    return result;
}

}  // namespace zandle
