#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ZandleCore/Model/Fence.h"

namespace zandle {

struct DocumentChange;

// Copies of the fences for the writer thread, made again only for the fences changed since the
// last copy: a save after a fence was moved copies that one fence, not the whole document. The
// copies are immutable and shared with the writes that still use them. Main thread only.
class FenceCopies {
public:
    void noteChange(const DocumentChange& change);
    // Copies of `fences`, in their order.
    std::vector<std::shared_ptr<const Fence>> copy(const std::vector<Fence>& fences);

private:
    std::unordered_map<Uuid, std::shared_ptr<const Fence>, UuidHash> copies_;
    std::unordered_set<Uuid, UuidHash> changed_;
    bool allChanged_ = true;  // nothing copied yet
};

}  // namespace zandle
