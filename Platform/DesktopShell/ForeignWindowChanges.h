#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace zandle {

// The window ids the X server hands to one client: base | (any bits of mask).
struct OwnWindowIds {
    std::uint32_t base = 0;
    std::uint32_t mask = 0;  // 0: no window counts as ours
    bool contains(std::uint32_t window) const { return mask != 0 && (window & ~mask) == base; }
};

// One change among the top-level windows, as the X server reports it on the root window.
struct TopLevelEvent {
    enum class Kind { created, destroyed, mapped, unmapped, reparented, clientListChanged };
    Kind kind = Kind::created;
    std::uint32_t window = 0;
    std::uint32_t parent = 0;  // reparented: the new parent
};

// Tells the changes of other programs' windows, which may bring or take a desktop window, from
// those of our own windows (the panels, the frames the window manager puts them in, our menus),
// which never do. Events are noted as they come; a burst ends with `settle`.
class ForeignWindowChanges {
public:
    ForeignWindowChanges(OwnWindowIds own, std::uint32_t root, const std::vector<std::uint32_t>& clientList);

    void note(const TopLevelEvent& event);
    // Whether anything was noted since the last `settle`.
    bool pending() const { return pending_; }
    // Ends the burst: whether it changed another program's top-level windows. `readClientList`
    // reads the window manager's client list; it is asked only after the list changed.
    bool settle(const std::function<std::vector<std::uint32_t>()>& readClientList);

private:
    bool isOurs(std::uint32_t window) const;
    std::vector<std::uint32_t> othersOf(const std::vector<std::uint32_t>& clients) const;

    OwnWindowIds own_;
    std::uint32_t root_;
    std::unordered_set<std::uint32_t> frames_;   // frames the window manager put our windows in
    std::unordered_set<std::uint32_t> unknown_;  // windows of this burst not known to be ours
    std::vector<std::uint32_t> otherClients_;    // sorted
    bool clientListChanged_ = false;
    bool pending_ = false;
};

}  // namespace zandle
