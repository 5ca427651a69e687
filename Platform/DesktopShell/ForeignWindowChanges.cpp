#include "Platform/DesktopShell/ForeignWindowChanges.h"

#include <algorithm>

namespace zandle {

ForeignWindowChanges::ForeignWindowChanges(OwnWindowIds own, std::uint32_t root,
                                           const std::vector<std::uint32_t>& clientList)
    : own_(own), root_(root), otherClients_(othersOf(clientList)) {}

bool ForeignWindowChanges::isOurs(std::uint32_t window) const {
    return own_.contains(window) || frames_.count(window) != 0;
}

std::vector<std::uint32_t> ForeignWindowChanges::othersOf(const std::vector<std::uint32_t>& clients) const {
    std::vector<std::uint32_t> others;
    for (const std::uint32_t window : clients)
        if (!own_.contains(window)) others.push_back(window);
    std::sort(others.begin(), others.end());
    return others;
}

void ForeignWindowChanges::note(const TopLevelEvent& event) {
    pending_ = true;
    switch (event.kind) {
        case TopLevelEvent::Kind::clientListChanged:
            clientListChanged_ = true;
            return;
        case TopLevelEvent::Kind::reparented:
            if (!own_.contains(event.window)) {
                unknown_.insert(event.window);
                frames_.erase(event.parent);  // a frame that now holds another program's window
                return;
            }
            // A window manager frames our window: the frame's comings and goings, in this burst
            // and later, are ours too, until it is destroyed (it may outlive the framing a while).
            if (event.parent == root_) return;
            frames_.insert(event.parent);
            unknown_.erase(event.parent);
            return;
        case TopLevelEvent::Kind::destroyed:
            // Its id may be handed out again, to anyone.
            if (frames_.erase(event.window) != 0) return;
            if (!own_.contains(event.window)) unknown_.insert(event.window);
            return;
        case TopLevelEvent::Kind::created:
        case TopLevelEvent::Kind::mapped:
        case TopLevelEvent::Kind::unmapped:
            if (!isOurs(event.window)) unknown_.insert(event.window);
            return;
    }
}

bool ForeignWindowChanges::settle(const std::function<std::vector<std::uint32_t>()>& readClientList) {
    bool changed = !unknown_.empty();
    if (clientListChanged_) {
        std::vector<std::uint32_t> others = othersOf(readClientList());
        changed = changed || others != otherClients_;
        otherClients_ = std::move(others);
    }
    unknown_.clear();
    clientListChanged_ = false;
    pending_ = false;
    return changed;
}

}  // namespace zandle
